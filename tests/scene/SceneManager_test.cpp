// The scene manager on a device base with real task schedulers: scenes loaded from scene-file
// text whose nodes animate their navigation states, navigation and message boxes, the node
// event queue's order, input routing around transitions, and drawing through a recording driver.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Events.h"
#include "engine/core/TaskScheduler.h"
#include "engine/platform/MemoryFile.h"
#include "engine/platform/QuarlDeviceStub.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneNode.h"
#include "engine/scene/TemplateCollectionNode.h"
#include "engine/video/VideoDriver.h"
#include "engine/content/ContentManager.h"
#include "tests/support/RecordingVideoDriver.h"
#include "tests/support/ReusingAllocator.h"

using namespace quarl;
using namespace quarl::scene;

// The message box belongs to the UI nodes, which this library does not link: a stand-in with
// the identity and the result the manager relies on.
namespace quarl::scene {
class CMessageBoxNode : public CSceneNode {
public:
  CMessageBoxNode() : CSceneNode(nullptr, nullptr, nullptr) {}
  s32 getTypeId() const override { return NodeClassId::MessageBox; }
  bool isKindOf(s32 classId) const override {
    return classId == NodeClassId::MessageBox || CSceneNode::isKindOf(classId);
  }

  s32 result = 0;
  array<stringw> captions;
  stringw title;
  stringw body;
};
}  // namespace quarl::scene

namespace {

const SMessageBoxHooks kBoxHooks = {
    []() { return new CMessageBoxNode(); },
    [](CMessageBoxNode* box) -> CSceneNode* { return box; },
    [](CMessageBoxNode* box, const array<stringw>& captions) { box->captions = captions; },
    [](CMessageBoxNode* box, const stringw& title) { box->title = title; },
    [](CMessageBoxNode* box, const stringw& body) { box->body = body; },
    [](CSceneNode* box) { return static_cast<CMessageBoxNode*>(box)->result; },
};

// One line per event a node sees: "<label>:<type id>", and for 48 the result as well.
using EventLog = std::vector<std::string>;

class Recorder : public IEventHandler {
public:
  Recorder(EventLog& log, std::string label) : log(log), label(std::move(label)) {}

  bool onEvent(IEvent* event) override {
    std::string line = label + ":" + std::to_string(event->getType());
    if (event->getType() == EventTypeId::CEventMessageBoxResult)
      line += "=" + std::to_string(static_cast<CEventMessageBoxResult*>(event)->getResult());
    if (event->getType() == EventTypeId::CEventNodeStateRequest)
      line += std::string(":") + static_cast<CEventNodeStateRequest*>(event)->getStateName().getName().c_str();
    log.push_back(line);
    if (onSeen) onSeen(event);
    return false;
  }

  std::function<void(IEvent*)> onSeen;

private:
  EventLog& log;
  std::string label;
};

// A recorder on a node for the scope of the watch; the node is kept alive as long.
class Watch {
public:
  Watch(CBaseNode* node, EventLog& log, const std::string& label) : node(node), recorder(new Recorder(log, label)) {
    node->grab();
    node->addPreHandler(recorder);
  }
  ~Watch() {
    node->removePreHandler(recorder);
    node->drop();
    recorder->drop();
  }
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;

  CBaseNode* node;
  Recorder* recorder;
};

// The lines about transitions: attach, transition, finished, started and box results, and the
// navigation states scenes are asked to play (focus and hover looks are left out).
EventLog transitionsOf(const EventLog& log) {
  EventLog kept;
  for (const std::string& line : log) {
    const std::string type = line.substr(line.find(':') + 1, 2);
    if (type == "42" || type == "45" || type == "46" || type == "47" || type == "48" ||
        line.find(":82:Nav") != std::string::npos)
      kept.push_back(line);
  }
  return kept;
}

u32 countOf(const EventLog& log, const std::string& line) {
  u32 n = 0;
  for (const std::string& entry : log) n += entry == line ? 1 : 0;
  return n;
}

std::string state(const char* name, u32 ms) {
  return std::string("<State Name=\"") + name +
         "\"><Animator Type=\"KeyFrame\"><Properties><vector3d Name=\"Position\" Value=\"0;0;0\"/></Properties>"
         "<KeyFrame t=\"0\" Value0=\"0;0;0\"/><KeyFrame t=\"" +
         std::to_string(ms) + "\" i=\"0\" Value0=\"" + std::to_string(ms) + ";0;0\"/></Animator></State>";
}

// A scene whose child "Panel" plays each navigation state for ms (moving to x = ms), except
// "NavTo", which takes arriveMs when given.
std::string sceneXml(const char* name, u32 ms, u32 arriveMs = ~0u) {
  return std::string("<SceneNode Type=\"SceneNode\"><Properties><string Name=\"Name\" Value=\"") + name +
         "\"/><vector3d Name=\"Bounds\" Value=\"1000;600;0\"/></Properties>"
         "<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"Panel\"/></Properties><States>" +
         state("NavTo", arriveMs == ~0u ? ms : arriveMs) + state("NavFrom", ms) + state("NavBackTo", ms) + state("NavBackFrom", ms) +
         "</States></SceneNode></SceneNode>";
}

// Records the node it was made for being destroyed.
class LifeNode : public CBaseNode {
public:
  explicit LifeNode(bool* destroyed) : CBaseNode(nullptr, nullptr, nullptr), destroyed(destroyed) {}
  ~LifeNode() override { *destroyed = true; }

private:
  bool* destroyed;
};

// Draws itself as one rectangle whose colour is its id, so the driver's record shows the order.
class DrawNode : public CBaseNode {
public:
  DrawNode(CBaseNode* parent, u32 id, f32 z) : CBaseNode(nullptr, parent, nullptr), id(id) {
    setPositionZ(z);
  }

  void collectRenderItems(array<SRenderItem>& items) override {
    if (!visible) return;
    if (transformDirty) updateWorldTransform();
    SRenderItem item;
    item.node = this;
    item.depth = worldMatrix[14];
    items.push_back(item);
    for (u32 i = 0; i < children.size(); ++i) children[i]->collectRenderItems(items);
  }

  void render(video::IVideoDriver* driver, u32 /*flag*/) override {
    driver->draw2DRectangle(SColor(id), recti(0, 0, 1, 1), nullptr);
  }

private:
  u32 id;
};

class SceneManagerTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { installSceneServices(); }

  SceneManagerTest() {
    device = new CQuarlDeviceStub(SQuarlCreationParameters());
    setDevice(device);
    scheduler = device->createTaskScheduler();
    device->addEventHandler(scheduler, 2);
    manager = device->createSceneManager();
    manager->setTaskScheduler(scheduler);
    device->addEventHandler(manager, 2);
    previousHooks = setMessageBoxHooks(&kBoxHooks);
  }

  ~SceneManagerTest() override {
    setMessageBoxHooks(previousHooks);
    kept.clear();
    device->removeEventHandler(manager);
    // The scheduler holds the manager's task.
    manager->setTaskScheduler(nullptr);
    manager->drop();
    device->removeEventHandler(scheduler);
    scheduler->drop();
    device->drop();
  }

  // A scene from scene-file text; the fixture keeps a reference until the test ends.
  CSceneNode* loadScene(const std::string& xml) { return keep(loadOwnedScene(xml)); }

  // The same, with the one reference for the caller.
  CSceneNode* loadOwnedScene(const std::string& xml) {
    u8* copy = new u8[xml.size()];
    std::memcpy(copy, xml.data(), xml.size());
    io::IReadFile* file = io::createMemoryReadFile(copy, static_cast<s32>(xml.size()), stringw(u"scene.qscn"), true);
    CBaseNode* root = loadSceneFile(file, &content, stringw(u"scene.qscn"), nullptr);
    file->drop();
    CSceneNode* scene = castToSceneNode(root);
    EXPECT_NE(scene, nullptr);
    return scene;
  }

  // The fixture takes over the reference.
  template <typename T>
  T* keep(T* node) {
    kept.push_back(RefHolder<CBaseNode>(node));
    return node;
  }

  // The frame loop's update: every scheduler runs, and the manager passes it to its scenes.
  void update(u32 ms = 50) {
    CEventSystemFlowUpdate* event = new CEventSystemFlowUpdate(ms);
    device->sendEvent(SendMode::SelfThenChildren, event);
    event->drop();
  }

  // Updates until the condition holds; false when it never did within the limit.
  bool updateUntil(const std::function<bool()>& done, u32 limit = 100) {
    for (u32 i = 0; i < limit && !done(); ++i) update();
    return done();
  }

  // Until no transition runs, then once more to deliver what their ends queued.
  bool settle() {
    if (!updateUntil([this] { return manager->getTransitions().empty(); })) return false;
    update();
    return true;
  }

  bool sendInput(IEvent* event) {
    const bool handled = device->sendEvent(SendMode::SelfThenChildren, event);
    event->drop();
    return handled;
  }

  static f32 panelX(CSceneNode* scene) { return scene->findChild(NameId(stringc("Panel")), 1)->getPosition().x; }

  CQuarlDeviceStub* device;
  core::CTaskScheduler* scheduler;
  CSceneManager* manager;
  content::CContentManager content{nullptr, nullptr, nullptr};
  const SMessageBoxHooks* previousHooks;
  // Released before the manager, which then releases what it still shows.
  std::vector<RefHolder<CBaseNode>> kept;
};

// --- queue ---

TEST_F(SceneManagerTest, QueueDeliversOlderEntriesOldestFirstAndEntriesRaisedDuringDeliveryNewestFirst) {
  CSceneNode* scene = loadScene(sceneXml("A", 0));
  ASSERT_TRUE(manager->setScene(scene, NameId()));
  ASSERT_TRUE(settle());
  CBaseNode* target = scene->findChild(NameId(stringc("Panel")), 1);

  EventLog log;
  Watch watch(target, log, "T");
  // The handler of the first entry raises two more, A (10) then B (11).
  watch.recorder->onSeen = [&](IEvent* event) {
    if (event->getType() != EventTypeId::CEventMessageBoxResult) return;
    if (static_cast<CEventMessageBoxResult*>(event)->getResult() != 1) return;
    for (s32 value : {10, 11}) {
      CEventMessageBoxResult* raised = new CEventMessageBoxResult(value);
      target->queueEvent(target, SendMode::Self, raised);
      raised->drop();
    }
  };
  log.clear();

  for (s32 value : {1, 2, 3}) {
    CEventMessageBoxResult* event = new CEventMessageBoxResult(value);
    scene->queueEvent(target, SendMode::Self, event);
    event->drop();
  }
  EXPECT_EQ(manager->getQueuedEventCount(), 3u);
  EXPECT_TRUE(log.empty());  // nothing before the next update

  update();
  EventLog results;
  for (const std::string& line : log)
    if (line.rfind("T:48", 0) == 0) results.push_back(line);
  EXPECT_EQ(results, (EventLog{"T:48=1", "T:48=11", "T:48=10", "T:48=2", "T:48=3"}));
  EXPECT_EQ(manager->getQueuedEventCount(), 0u);
}

TEST_F(SceneManagerTest, NodeRemovedWhileItsEventWaitsStillGetsItAndThenGoes) {
  CSceneNode* scene = loadScene(sceneXml("A", 0));
  ASSERT_TRUE(manager->setScene(scene, NameId()));
  ASSERT_TRUE(settle());

  bool destroyed = false;
  LifeNode* node = new LifeNode(&destroyed);
  scene->addChild(node);
  node->drop();
  EventLog log;
  // Not a Watch: that would keep the node alive.
  RefHolder<Recorder> recorder(new Recorder(log, "N"));
  node->addPreHandler(recorder.get());

  CEventMessageBoxResult* event = new CEventMessageBoxResult(7);
  node->queueEvent(node, SendMode::Self, event);
  event->drop();
  scene->removeChild(node);
  EXPECT_FALSE(destroyed);  // the queue holds it

  update();
  EXPECT_EQ(countOf(log, "N:48=7"), 1u);
  EXPECT_TRUE(destroyed);
}

TEST_F(SceneManagerTest, ManagerDestroyedWithWaitingEntriesReleasesThem) {
  bool destroyed = false;
  LifeNode* node = new LifeNode(&destroyed);
  CSceneManager* other = device->createSceneManager();
  CEventMessageBoxResult* event = new CEventMessageBoxResult(1);
  other->queueEvent(node, SendMode::Self, event);
  event->drop();
  node->drop();
  EXPECT_FALSE(destroyed);
  other->drop();
  EXPECT_TRUE(destroyed);
}

// --- navigation ---

TEST_F(SceneManagerTest, SetSceneGivesTheSceneASchedulerAndEndsItsArrivalAfterTheStateHasPlayed) {
  CSceneNode* scene = loadScene(sceneXml("A", 200));
  EventLog log;
  Watch watch(scene, log, "A");

  ASSERT_TRUE(manager->setScene(scene, NameId()));
  EXPECT_EQ(manager->getCurrentScene(), scene);
  EXPECT_EQ(scene->getParent(), manager);
  EXPECT_EQ(scene->getSceneManager(), manager);
  ASSERT_NE(scene->getTaskScheduler(), nullptr);
  EXPECT_EQ(manager->getSceneTaskScheduler(scene), scene->getTaskScheduler());
  EXPECT_TRUE(manager->isInTransition(scene));
  EXPECT_EQ(transitionsOf(log), (EventLog{"A:42", "A:45", "A:47", "A:82:NavTo"}));

  ASSERT_TRUE(settle());
  EXPECT_FLOAT_EQ(panelX(scene), 200.0f);
  update();  // the queued finish arrives with the next delivery
  EXPECT_EQ(countOf(log, "A:46"), 1u);
  EXPECT_TRUE(scene->isFocused());
}

TEST_F(SceneManagerTest, NavigateToHidesTheOldSceneUnlessKept) {
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "keep" : "replace");
    CSceneNode* a = loadScene(sceneXml("A", 100));
    CSceneNode* b = loadScene(sceneXml("B", 100));
    ASSERT_TRUE(manager->setScene(a, NameId()));
    ASSERT_TRUE(settle());

    EventLog log;
    Watch watchA(a, log, "A");
    Watch watchB(b, log, "B");
    ASSERT_TRUE(manager->navigateTo(a, b, NameId(), NameId(), keep));
    EXPECT_EQ(manager->getCurrentScene(), b);
    EXPECT_EQ(b->getPreviousScene(), a);
    ASSERT_EQ(manager->getChildCount(), 2u);
    EXPECT_EQ(manager->getChild(1), b);
    EXPECT_EQ(manager->getTransitions().size(), 2u);
    EXPECT_EQ(transitionsOf(log), (EventLog{"A:45", "A:47", "B:42", "B:45", "B:47", "A:82:NavFrom", "B:82:NavTo"}));

    ASSERT_TRUE(settle());
    update();
    EXPECT_EQ(countOf(log, "A:46"), 1u);
    EXPECT_EQ(countOf(log, "B:46"), 1u);
    EXPECT_TRUE(b->isVisible());
    EXPECT_EQ(a->isVisible(), keep);
    EXPECT_EQ(a->getTaskScheduler()->isEnabled(), keep);
    EXPECT_TRUE(b->getTaskScheduler()->isEnabled());
  }
}

TEST_F(SceneManagerTest, NavigateToDuringAnArrivalEndsTheArrivalFirst) {
  CSceneNode* a = loadScene(sceneXml("A", 100, 10000));
  CSceneNode* b = loadScene(sceneXml("B", 100));
  ASSERT_TRUE(manager->setScene(a, NameId()));
  update();
  ASSERT_TRUE(manager->isInTransition(a));
  EXPECT_LT(panelX(a), 10000.0f);

  EventLog log;
  Watch watchPanel(a->findChild(NameId(stringc("Panel")), 1), log, "P");
  ASSERT_TRUE(manager->navigateTo(a, b, NameId(), NameId(), false));
  // The arrival was left aborted (77), at its last key frame, before "NavFrom" began (76).
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[0], "P:77");
  EXPECT_EQ(log.back(), "P:76");
  // The arrival jumped to its end and completed; only the new transition's two records remain.
  ASSERT_EQ(manager->getTransitions().size(), 2u);
  EXPECT_EQ(manager->getTransitions()[0].from, a);
  EXPECT_EQ(manager->getTransitions()[0].to, b);
  EXPECT_EQ(manager->getCurrentScene(), b);

  ASSERT_TRUE(settle());
  EXPECT_FALSE(a->isVisible());
}

TEST_F(SceneManagerTest, NavigationInvolvingASceneInTransitionIsRefused) {
  CSceneNode* a = loadScene(sceneXml("A", 100));
  CSceneNode* b = loadScene(sceneXml("B", 100));
  CSceneNode* c = loadScene(sceneXml("C", 100));
  ASSERT_TRUE(manager->setScene(a, NameId()));
  ASSERT_TRUE(settle());
  ASSERT_TRUE(manager->navigateTo(a, b, NameId(), NameId(), false));

  EXPECT_FALSE(manager->navigateTo(c, b, NameId(), NameId(), false));
  EXPECT_FALSE(manager->navigateTo(a, nullptr, NameId(), NameId(), false));
  EXPECT_FALSE(manager->setScene(b, NameId()));
  EXPECT_FALSE(manager->navigateBack(b, a, NameId(), NameId()));
  EXPECT_EQ(manager->getCurrentScene(), b);
  EXPECT_EQ(manager->getChildCount(), 2u);

  ASSERT_TRUE(settle());
  // Not below b on its chain.
  EXPECT_FALSE(manager->navigateBack(b, c, NameId(), NameId()));
  EXPECT_FALSE(manager->navigateBack(a, b, NameId(), NameId()));
}

TEST_F(SceneManagerTest, NavigateBackTwoLevelsRemovesTheSceneBetweenAtOnceAndTheTopOneAfterItsState) {
  CSceneNode* a = loadScene(sceneXml("A", 100));
  CSceneNode* b = loadScene(sceneXml("B", 100));
  CSceneNode* c = loadScene(sceneXml("C", 100));
  ASSERT_TRUE(manager->setScene(a, NameId()));
  ASSERT_TRUE(settle());
  ASSERT_TRUE(manager->navigateTo(a, b, NameId(), NameId(), false));
  ASSERT_TRUE(settle());
  ASSERT_TRUE(manager->navigateTo(b, c, NameId(), NameId(), false));
  ASSERT_TRUE(settle());
  ASSERT_FALSE(a->isVisible());
  ASSERT_FALSE(a->getTaskScheduler()->isEnabled());

  EventLog log;
  Watch watchA(a, log, "A");
  Watch watchC(c, log, "C");
  ASSERT_TRUE(manager->navigateBack(c, a, NameId(), NameId()));
  EXPECT_EQ(manager->getCurrentScene(), a);
  EXPECT_EQ(c->getPreviousScene(), a);
  EXPECT_TRUE(a->isVisible());
  EXPECT_TRUE(a->getTaskScheduler()->isEnabled());
  EXPECT_EQ(transitionsOf(log), (EventLog{"C:45", "A:45", "C:47", "A:47", "C:82:NavBackFrom", "A:82:NavBackTo"}));

  update();
  // b went with the first delivery; c waits for its state.
  EXPECT_EQ(b->getParent(), nullptr);
  EXPECT_EQ(manager->getSceneTaskScheduler(b), nullptr);
  EXPECT_EQ(c->getParent(), manager);

  ASSERT_TRUE(settle());
  EXPECT_FLOAT_EQ(panelX(c), 100.0f);
  EXPECT_FLOAT_EQ(panelX(a), 100.0f);
  update();
  // c saw its finish before it was taken out.
  EXPECT_EQ(countOf(log, "C:46"), 1u);
  EXPECT_EQ(c->getParent(), nullptr);
  EXPECT_EQ(c->getSceneManager(), nullptr);
  EXPECT_EQ(manager->getSceneTaskScheduler(c), nullptr);
  ASSERT_EQ(manager->getChildCount(), 1u);
  EXPECT_EQ(manager->getChild(0), a);
}

TEST_F(SceneManagerTest, SetSceneNullEmptiesTheManagerAtTheNextUpdate) {
  CSceneNode* a = loadScene(sceneXml("A", 100));
  CSceneNode* b = loadScene(sceneXml("B", 100));
  ASSERT_TRUE(manager->setScene(a, NameId()));
  ASSERT_TRUE(manager->navigateTo(nullptr, b, NameId(), NameId(), true));
  // Without a from the new scene goes on top and the current scene stays.
  EXPECT_EQ(manager->getCurrentScene(), a);
  ASSERT_TRUE(settle());

  EventLog log;
  Watch watchA(a, log, "A");
  ASSERT_TRUE(manager->setScene(nullptr, NameId()));
  EXPECT_EQ(manager->getCurrentScene(), nullptr);
  EXPECT_EQ(transitionsOf(log), (EventLog{"A:45", "A:47"}));
  EXPECT_EQ(manager->getChildCount(), 2u);

  update();
  EXPECT_EQ(manager->getChildCount(), 0u);
  EXPECT_EQ(manager->getSceneTaskScheduler(a), nullptr);
  EXPECT_EQ(manager->getSceneTaskScheduler(b), nullptr);
}

// A removed scene forgets the scene it was opened over: shown again (a scene file's scene stays
// in the content cache), it has nothing under it, and its old link would name a freed scene.
TEST_F(SceneManagerTest, ASceneTheManagerRemovesLosesTheSceneUnderIt) {
  CSceneNode* a = loadOwnedScene(sceneXml("A", 100));
  CSceneNode* b = loadScene(sceneXml("B", 100));
  ASSERT_TRUE(manager->setScene(a, NameId()));
  a->drop();
  ASSERT_TRUE(settle());
  ASSERT_TRUE(manager->navigateTo(a, b, NameId(), NameId(), false));
  ASSERT_TRUE(settle());
  ASSERT_EQ(b->getPreviousScene(), a);

  ASSERT_TRUE(manager->setScene(nullptr, NameId()));
  update();
  // a had only the manager's reference: it is gone.
  EXPECT_EQ(manager->getChildCount(), 0u);
  EXPECT_EQ(b->getPreviousScene(), nullptr);

  ASSERT_TRUE(manager->setScene(b, NameId()));
  ASSERT_TRUE(settle());
  EXPECT_FALSE(b->navigateBack(0, NameId(), NameId()));
  // Both are plain scenes: the walk down the chain would read the freed one.
  EXPECT_FALSE(b->navigateBackToType(b->getTypeId(), NameId(), NameId()));
  EXPECT_EQ(manager->getCurrentScene(), b);
}

TEST_F(SceneManagerTest, MessageBoxOpensCentredAndClosesWithItsResultToTheOwner) {
  CTemplateCollectionNode* collection = new CTemplateCollectionNode(nullptr, nullptr, nullptr);
  CBaseNode* boxTemplate = new CBaseNode(nullptr, collection, nullptr);
  boxTemplate->setName(NameId(stringc("MsgBox")));
  boxTemplate->setBounds(vector3df(200.0f, 100.0f, 0.0f));
  boxTemplate->drop();
  collection->onLoaded();
  manager->setTemplateCollection(collection);

  CSceneNode* owner = loadScene(sceneXml("A", 0));
  owner->setPosition(vector3df(10.0f, 20.0f, 3.0f));
  ASSERT_TRUE(manager->setScene(owner, NameId()));
  ASSERT_TRUE(settle());

  const NameId missing(stringc("NoSuchBox"));
  EXPECT_EQ(manager->showMessageBox(owner, &missing, nullptr, nullptr, nullptr), nullptr);

  EventLog log;
  Watch watchOwner(owner, log, "A");
  const NameId name(stringc("MsgBox"));
  array<stringw> captions;
  captions.push_back(stringw(u"Yes"));
  const stringw title(u"Title");
  const stringw body(u"Body");
  CMessageBoxNode* box = manager->showMessageBox(owner, &name, &captions, &title, &body);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->captions.size(), 1u);
  EXPECT_EQ(box->title, title);
  EXPECT_EQ(box->body, body);
  EXPECT_EQ(box->getPosition(), vector3df(10.0f + 400.0f, 20.0f + 250.0f, 3.0f));
  EXPECT_EQ(box->getPreviousScene(), owner);
  EXPECT_EQ(manager->getChild(1), box);
  EXPECT_EQ(manager->getCurrentScene(), box);
  EXPECT_NE(box->getTaskScheduler(), nullptr);
  ASSERT_TRUE(settle());
  EXPECT_EQ(box->getReferenceCount(), 1);  // only the parent's, once the queue is delivered
  EXPECT_TRUE(owner->isVisible());

  box->result = 2;
  ASSERT_TRUE(manager->navigateBack(box, owner, NameId(), NameId()));
  EXPECT_EQ(manager->getCurrentScene(), owner);
  ASSERT_TRUE(settle());
  update();
  EXPECT_EQ(countOf(log, "A:48=2"), 1u);
  for (const char* transition : {"A:45", "A:46", "A:47"}) EXPECT_EQ(countOf(log, transition), 0u) << transition;
  ASSERT_EQ(manager->getChildCount(), 1u);
  EXPECT_EQ(manager->getChild(0), owner);

  manager->setTemplateCollection(nullptr);
  collection->drop();
}

// --- scenes that go while named ---

// "NavTo" and "NavFrom" take 100 ms; going back, the scene plays "NavBackTo" for backToMs and
// "NavBackFrom" for backFromMs.
std::string backXml(const char* name, u32 backToMs, u32 backFromMs) {
  return std::string("<SceneNode Type=\"SceneNode\"><Properties><string Name=\"Name\" Value=\"") + name +
         "\"/><vector3d Name=\"Bounds\" Value=\"1000;600;0\"/></Properties>"
         "<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"Panel\"/></Properties><States>" +
         state("NavTo", 100) + state("NavFrom", 100) + state("NavBackTo", backToMs) + state("NavBackFrom", backFromMs) +
         "</States></SceneNode></SceneNode>";
}

// Runs the action when a key of that code goes down on the scene it is installed on, as a
// scene's press handler would; the key counts as taken.
class KeyAction : public IEventHandler {
public:
  KeyAction(u32 key, std::function<void()> action) : key(key), action(std::move(action)) {}
  bool onEvent(IEvent* event) override {
    if (event->getType() != EventTypeId::CEventKeyInputDown) return false;
    if (static_cast<CEventKeyInputDown*>(event)->getKeyCode() != key) return false;
    action();
    return true;
  }

private:
  u32 key;
  std::function<void()> action;
};

constexpr u32 kEscape = 27;
constexpr u32 kMenu = 77;

// Menu opens B over A; Escape on B goes back; Menu on A then opens C, a new scene that the
// allocator places at B's address once B is gone. The Escape is tried from escapeFrame on and
// the press from pressFrame on (after the Escape), each frame until a scene takes it, as a player
// tries again. Every press that reaches A opens C, and A hears the end of its return once.
TEST_F(SceneManagerTest, APressAtEveryFrameOfAReturnAndTheArrivalAfterItOpensTheNewScene) {
  struct Durations {
    u32 backTo;    // A's return
    u32 backFrom;  // B's leaving
  };
  const Durations durations[] = {{150, 50}, {50, 150}, {100, 100}, {150, 0}, {0, 150}, {0, 0}};
  u32 reused = 0;
  for (const Durations& d : durations) {
    for (u32 escapeFrame = 0; escapeFrame < 4; ++escapeFrame) {
      for (u32 pressFrame = 0; pressFrame < 7; ++pressFrame) {
        SCOPED_TRACE("back to " + std::to_string(d.backTo) + " ms, back from " + std::to_string(d.backFrom) +
                     " ms, Escape from frame " + std::to_string(escapeFrame) + ", press from frame " +
                     std::to_string(pressFrame));
        CSceneNode* a = loadScene(backXml("A", d.backTo, 100));
        ASSERT_TRUE(manager->setScene(a, NameId()));
        ASSERT_TRUE(settle());
        CSceneNode* b = loadOwnedScene(backXml("B", 100, d.backFrom));
        ASSERT_TRUE(manager->navigateTo(a, b, NameId(), NameId(), false));
        reuseAddressOf(b, sizeof(CSceneNode));
        const CSceneNode* bAddress = b;
        b->drop();

        u32 escapes = 0;
        RefHolder<KeyAction> escape(new KeyAction(kEscape, [&] { escapes += manager->navigateBack(b, a, NameId(), NameId()); }));
        b->addPreHandler(escape.get());
        CSceneNode* c = nullptr;
        u32 pressesTaken = 0;
        u32 opened = 0;
        RefHolder<KeyAction> menu(new KeyAction(kMenu, [&] {
          ++pressesTaken;
          c = loadOwnedScene(backXml("C", 100, 100));
          opened += manager->navigateTo(manager->getCurrentScene(), c, NameId(), NameId(), false);
          c->drop();
        }));
        a->addPreHandler(menu.get());
        EventLog log;
        RefHolder<Recorder> recorder(new Recorder(log, "A"));
        a->addPreHandler(recorder.get());
        u32 finishesOfReturn = 0;
        recorder->onSeen = [&](IEvent* event) {
          if (event->getType() != EventTypeId::CEventSceneTransitionFinished) return;
          auto* finished = static_cast<CEventSceneTransitionFinished*>(event);
          if (finished->getTo() == a && !finished->isForward()) ++finishesOfReturn;
        };

        for (u32 frame = 0; frame < 20 && escapes == 0; ++frame) {
          if (frame >= escapeFrame) sendInput(new CEventKeyInputDown(0, kEscape, false, false, false));
          if (escapes == 0) update();
        }
        ASSERT_EQ(escapes, 1u);
        for (u32 frame = 0; frame < 20 && pressesTaken == 0; ++frame) {
          if (frame >= pressFrame) sendInput(new CEventKeyInputDown(0, kMenu, false, false, false));
          if (pressesTaken == 0) update();
        }
        EXPECT_EQ(pressesTaken, 1u);
        EXPECT_EQ(opened, pressesTaken) << "a press that reached A was lost";
        ASSERT_TRUE(settle());
        if (c == bAddress) ++reused;
        EXPECT_EQ(manager->getCurrentScene(), c);
        EXPECT_FALSE(a->isVisible());
        EXPECT_EQ(finishesOfReturn, 1u);
        a->removePreHandler(menu.get());
        a->removePreHandler(recorder.get());
        stopReusing();
        ASSERT_TRUE(manager->setScene(nullptr, NameId()));
        update();
        kept.clear();
      }
    }
  }
  // The new scene took the address of the one gone back from at least once.
  EXPECT_GT(reused, 0u);
}

// The scene left takes itself out of the manager as its leaving starts, and goes: no record
// may keep its address, or a new scene made there would count as in transition, and the scene
// arriving would wait for a leaving that never ends.
TEST_F(SceneManagerTest, ASceneThatLeavesTheManagerAsItsLeavingStartsLeavesNoRecordBehind) {
  CSceneNode* a = loadOwnedScene(sceneXml("A", 100));
  CSceneNode* b = loadScene(sceneXml("B", 100));
  ASSERT_TRUE(manager->setScene(a, NameId()));
  ASSERT_TRUE(settle());
  EventLog log;
  RefHolder<Recorder> recorder(new Recorder(log, "A"));
  recorder->onSeen = [&](IEvent* event) {
    if (event->getType() == EventTypeId::CEventSceneTransitionStarted) a->removeFromParent();
  };
  a->addPreHandler(recorder.get());
  ASSERT_TRUE(manager->navigateTo(a, b, NameId(), NameId(), false));
  a->removePreHandler(recorder.get());
  EXPECT_EQ(a->getParent(), nullptr);
  EXPECT_TRUE(settle());
  EXPECT_FALSE(manager->isInTransition(b));

  reuseAddressOf(a, sizeof(CSceneNode));
  const CSceneNode* aAddress = a;
  a->drop();
  CSceneNode* c = keep(loadOwnedScene(sceneXml("C", 100)));
  stopReusing();
  ASSERT_EQ(c, aAddress) << "the allocator did not hand the address on";
  EXPECT_FALSE(manager->isInTransition(c));
  // Kept under c: b's link to the scene below it still holds the old address, and hiding
  // follows those links.
  EXPECT_TRUE(manager->navigateTo(b, c, NameId(), NameId(), true));
  ASSERT_TRUE(settle());
  EXPECT_EQ(manager->getCurrentScene(), c);
}

// --- routing ---

TEST_F(SceneManagerTest, InputReachesOnlyTheCurrentSceneAndNothingDuringATransition) {
  CSceneNode* a = loadScene(sceneXml("A", 100));
  CSceneNode* b = loadScene(sceneXml("B", 100));

  // No scene: the device offers the input to its next handler.
  CEventMouseInputLMouseDown* early = new CEventMouseInputLMouseDown(5, 5);
  EXPECT_FALSE(manager->sendEvent(SendMode::SelfThenChildren, early));
  early->drop();

  ASSERT_TRUE(manager->setScene(a, NameId()));
  ASSERT_TRUE(settle());
  EventLog log;
  Watch watchA(a, log, "A");
  Watch watchB(b, log, "B");
  ASSERT_TRUE(manager->navigateTo(a, b, NameId(), NameId(), true));

  log.clear();
  sendInput(new CEventMouseInputLMouseDown(5, 5));
  sendInput(new CEventMouseInputLMouseUp(5, 5));
  sendInput(new CEventKeyInputDown(u'a', 65, false, false, false));
  update();
  for (const std::string& line : log) {
    EXPECT_EQ(line.find(":27"), std::string::npos) << line;
    EXPECT_EQ(line.find(":30"), std::string::npos) << line;
    EXPECT_EQ(line.find(":37"), std::string::npos) << line;
  }
  // Updates still reach both scenes.
  EXPECT_EQ(countOf(log, "A:19"), 1u);
  EXPECT_EQ(countOf(log, "B:19"), 1u);

  ASSERT_TRUE(settle());
  log.clear();
  sendInput(new CEventKeyInputDown(u'a', 65, false, false, false));
  EXPECT_EQ(log, (EventLog{"B:37"}));
}

TEST_F(SceneManagerTest, NewTemplateCollectionReachesEveryNodeChildrenBeforeTheirScene) {
  CSceneNode* a = loadScene(sceneXml("A", 0));
  CSceneNode* b = loadScene(sceneXml("B", 0));
  ASSERT_TRUE(manager->setScene(a, NameId()));
  ASSERT_TRUE(manager->navigateTo(nullptr, b, NameId(), NameId(), true));
  ASSERT_TRUE(settle());

  EventLog log;
  Watch watchA(a, log, "A");
  Watch watchPanelA(a->findChild(NameId(stringc("Panel")), 1), log, "PA");
  Watch watchB(b, log, "B");
  Watch watchPanelB(b->findChild(NameId(stringc("Panel")), 1), log, "PB");

  manager->setTemplateCollection(nullptr);
  EXPECT_TRUE(log.empty());

  CTemplateCollectionNode* collection = new CTemplateCollectionNode(nullptr, nullptr, nullptr);
  manager->setTemplateCollection(collection);
  EXPECT_EQ(collection->getReferenceCount(), 2);
  EventLog changes;
  for (const std::string& line : log)
    if (line.find(":43") != std::string::npos) changes.push_back(line);
  EXPECT_EQ(changes, (EventLog{"PA:43", "A:43", "PB:43", "B:43"}));
  // Setting the one already held keeps it alive.
  manager->setTemplateCollection(collection);
  EXPECT_EQ(collection->getReferenceCount(), 2);
  manager->setTemplateCollection(nullptr);
  EXPECT_EQ(collection->getReferenceCount(), 1);
  collection->drop();
}

// --- drawing ---

TEST_F(SceneManagerTest, ScenesDrawInTreeOrderOrSortedByDepth) {
  CSceneNode* a = keep(new CSceneNode(nullptr, nullptr, nullptr));
  CSceneNode* b = keep(new CSceneNode(nullptr, nullptr, nullptr));
  // Scene a: ids 1 (z 5) with child 2 (z 5 + 1 = 6), then 3 (z 0); scene b: 4 (z 2).
  DrawNode* one = new DrawNode(a, 1, 5.0f);
  new DrawNode(one, 2, 1.0f);
  new DrawNode(a, 3, 0.0f);
  new DrawNode(b, 4, 2.0f);
  for (u32 i = 0; i < a->getChildCount(); ++i) a->getChild(i)->drop();
  one->getChild(0)->drop();
  b->getChild(0)->drop();
  ASSERT_TRUE(manager->setScene(a, NameId()));
  ASSERT_TRUE(manager->navigateTo(nullptr, b, NameId(), NameId(), true));

  test::CRecordingVideoDriver* driver = new test::CRecordingVideoDriver();
  auto drawnIds = [&] {
    driver->reset();
    manager->render(driver);
    std::vector<u32> ids;
    for (const auto& call : driver->rectangles) ids.push_back(call.colors[0].value);
    return ids;
  };
  EXPECT_EQ(drawnIds(), (std::vector<u32>{1, 2, 3, 4}));
  EXPECT_EQ(manager->getRenderPhase(), 4u);

  manager->setSortDrawList(true);
  EXPECT_EQ(drawnIds(), (std::vector<u32>{3, 4, 1, 2}));
  EXPECT_EQ(drawnIds(), (std::vector<u32>{3, 4, 1, 2}));

  // Hidden scenes draw nothing; no driver, nothing at all.
  b->setVisible(false);
  EXPECT_EQ(drawnIds(), (std::vector<u32>{3, 1, 2}));
  manager->render(nullptr);

  driver->drop();
}

TEST_F(SceneManagerTest, ManagerInsideAnotherTreeIsOneItemDrawnByItself) {
  CSceneNode* outerScene = keep(new CSceneNode(nullptr, nullptr, nullptr));
  new DrawNode(outerScene, 1, 1.0f);
  outerScene->getChild(0)->drop();
  CSceneManager* inner = new CSceneManager(nullptr, outerScene, nullptr);
  inner->setPositionZ(0.5f);
  inner->drop();
  ASSERT_TRUE(manager->setScene(outerScene, NameId()));
  CSceneNode* innerScene = keep(new CSceneNode(nullptr, nullptr, nullptr));
  new DrawNode(innerScene, 2, 9.0f);
  innerScene->getChild(0)->drop();
  ASSERT_TRUE(inner->setScene(innerScene, NameId()));

  manager->setSortDrawList(true);
  test::CRecordingVideoDriver* driver = new test::CRecordingVideoDriver();
  manager->render(driver);
  std::vector<u32> ids;
  for (const auto& call : driver->rectangles) ids.push_back(call.colors[0].value);
  // The inner manager sorts at its own depth 0.5, before node 1 at depth 1.
  EXPECT_EQ(ids, (std::vector<u32>{2, 1}));

  driver->drop();
}

}  // namespace
