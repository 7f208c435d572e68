// The message box over a real scene manager: parts found in its template, captions, a press
// closing the box and the result reaching the covered scene after the box has left.
#include "engine/ui/MessageBoxNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Events.h"
#include "engine/core/TaskScheduler.h"
#include "engine/platform/QuarlDeviceStub.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/TemplateCollectionNode.h"
#include "engine/ui/ButtonNode.h"
#include "engine/ui/TextNode.h"
#include "engine/ui/UIServices.h"

using namespace quarl;
using namespace quarl::scene;

namespace {

// Gathers the values carried by message-box result events sent to the node it is attached to, so a
// test can check how many arrived and in what order.
class ResultLog : public IEventHandler {
public:
  // The type id is checked before the downcast, so other events are ignored. Returning false
  // leaves each event unconsumed, so the node's other handlers still receive it.
  bool onEvent(IEvent* event) override {
    if (event->getType() == EventTypeId::CEventMessageBoxResult)
      results.push_back(static_cast<CEventMessageBoxResult*>(event)->getResult());
    return false;
  }
  std::vector<s32> results;
};

// Creates a part of type T under parent and gives it the name. drop releases the reference that
// new created, which leaves the parent's hold on the node.
template <typename T>
T* part(CBaseNode* parent, const char* name) {
  T* node = new T(nullptr, parent, nullptr);
  node->setName(NameId(stringc(name)));
  node->drop();
  return node;
}

class MessageBoxTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { installUIServices(); }

  // The device is made current before the scheduler and scene manager are created from it. Both
  // are registered as device handlers, so flow updates sent to the device reach them.
  MessageBoxTest() {
    device = new CQuarlDeviceStub(SQuarlCreationParameters());
    setDevice(device);
    scheduler = device->createTaskScheduler();
    device->addEventHandler(scheduler, 2);
    manager = device->createSceneManager();
    manager->setTaskScheduler(scheduler);
    device->addEventHandler(manager, 2);

    // The "MsgBox" template has six parts in this order: TitleText, Button (a button), Button (a
    // text), Button (a button), Other (a button), Button (a button).
    collection = new CTemplateCollectionNode(nullptr, nullptr, nullptr);
    CBaseNode* boxTemplate = new CBaseNode(nullptr, collection, nullptr);
    boxTemplate->setName(NameId(stringc("MsgBox")));
    boxTemplate->setBounds(vector3df(200.0f, 100.0f, 0.0f));
    boxTemplate->drop();
    part<CTextNode>(boxTemplate, "TitleText");
    part<CButtonNode>(boxTemplate, "Button");
    part<CTextNode>(boxTemplate, "Button");  // not a button
    part<CButtonNode>(boxTemplate, "Button");
    part<CButtonNode>(boxTemplate, "Other");  // a button of another name
    part<CButtonNode>(boxTemplate, "Button");
    // onLoaded runs only after every part has been added, and before the manager is given the
    // collection.
    collection->onLoaded();
    manager->setTemplateCollection(collection);

    owner = new CSceneNode(nullptr, nullptr, nullptr);
    owner->setBounds(vector3df(1000.0f, 600.0f, 0.0f));
    // The result is expected to reach the covered scene, so the log listens on the owner.
    owner->addPreHandler(&log);
  }

  // Teardown runs in the reverse order of setup. The handler is detached before the owner is
  // dropped, and the manager is unregistered and unlinked before the collection, scheduler and
  // device are released.
  ~MessageBoxTest() override {
    owner->removePreHandler(&log);
    owner->drop();
    device->removeEventHandler(manager);
    manager->setTemplateCollection(nullptr);
    manager->setTaskScheduler(nullptr);
    manager->drop();
    collection->drop();
    device->removeEventHandler(scheduler);
    scheduler->drop();
    device->drop();
  }

  void update(u32 ms = 50) {
    CEventSystemFlowUpdate* event = new CEventSystemFlowUpdate(ms);
    device->sendEvent(SendMode::SelfThenChildren, event);
    event->drop();
  }
  void settle() {
    // Runs up to 100 updates while transitions are pending, then one more, so work queued as the
    // last transition ends still runs.
    for (int i = 0; i < 100 && !manager->getTransitions().empty(); ++i) update();
    update();
  }

  // Uses the first captionCount of the three captions, in order.
  CMessageBoxNode* show(u32 captionCount) {
    array<stringw> captions;
    const char16_t* names[] = {u"Yes", u"No", u"Maybe"};
    for (u32 i = 0; i < captionCount; ++i) captions.push_back(stringw(names[i]));
    const stringw title(u"Title");
    const stringw body(u"Body");
    const NameId name(stringc("MsgBox"));
    return manager->showMessageBox(owner, &name, &captions, &title, &body);
  }

  CQuarlDeviceStub* device;
  core::CTaskScheduler* scheduler;
  CSceneManager* manager;
  CTemplateCollectionNode* collection;
  CSceneNode* owner;
  ResultLog log;
};

TEST_F(MessageBoxTest, FindsItsButtonsAndGivesThemTheCaptions) {
  ASSERT_TRUE(manager->setScene(owner, NameId()));
  settle();
  CMessageBoxNode* box = show(2);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->getTypeName(), stringw(u"MessageBoxNode"));
  EXPECT_TRUE(box->isKindOf(NodeClassId::Scene));
  // Only the CButtonNode parts named "Button" count. The text named "Button" and the button named
  // "Other" are left out.
  ASSERT_EQ(box->getButtons().size(), 3u);
  EXPECT_EQ(box->getButtons()[0]->getText(), stringw(u"Yes"));
  EXPECT_EQ(box->getButtons()[1]->getText(), stringw(u"No"));
  // Two captions were given for three buttons, so the third button's text stays empty.
  EXPECT_TRUE(box->getButtons()[2]->getText().empty());
  ASSERT_NE(box->getTitleChild(), nullptr);
  EXPECT_EQ(box->getTitleChild()->getText(), stringw(u"Title"));
  // No "BodyText" in this template: the body stays in the box only.
  EXPECT_EQ(box->getBodyChild(), nullptr);
  EXPECT_EQ(box->getBody(), stringw(u"Body"));
  EXPECT_EQ(manager->getCurrentScene(), box);
  // The box is centred in the owner: (1000 - 200) / 2 = 400 and (600 - 100) / 2 = 250.
  EXPECT_EQ(box->getPosition(), vector3df(400.0f, 250.0f, 0.0f));
}

TEST_F(MessageBoxTest, SecondButtonAnswersOneAfterTheBoxHasLeft) {
  ASSERT_TRUE(manager->setScene(owner, NameId()));
  settle();
  CMessageBoxNode* box = show(2);
  ASSERT_NE(box, nullptr);
  settle();

  // A press of a part that is not one of its buttons closes nothing.
  CBaseNode* other = box->getTemplateRoot()->findChild(NameId(stringc("Other")), 1);
  ASSERT_NE(other, nullptr);
  CEventNodePressedNotify* stray = new CEventNodePressedNotify(other);
  // Returning false means the event was not consumed.
  EXPECT_FALSE(box->onEvent(stray));
  stray->drop();
  EXPECT_EQ(manager->getCurrentScene(), box);

  CEventNodePressedNotify* pressed = new CEventNodePressedNotify(box->getButtons()[1]);
  EXPECT_TRUE(box->onEvent(pressed));
  pressed->drop();
  // Index 1 is the second button, which was pressed.
  EXPECT_EQ(box->getResult(), 1);
  EXPECT_EQ(manager->getCurrentScene(), owner);
  // The press brings the owner back at once, but the result arrives only after the transitions
  // settle.
  EXPECT_TRUE(log.results.empty());
  settle();
  ASSERT_EQ(log.results.size(), 1u);
  EXPECT_EQ(log.results[0], 1);
  // Once the box has left, the owner is the manager's only child.
  EXPECT_EQ(manager->getChildCount(), 1u);
}

TEST_F(MessageBoxTest, ButtonsInTheTemplateRootReceiveRoutedEvents) {
  ASSERT_TRUE(manager->setScene(owner, NameId()));
  settle();
  CMessageBoxNode* box = show(1);
  ASSERT_NE(box, nullptr);
  ResultLog seen;
  CButtonNode* last = box->getButtons()[2];
  last->addPreHandler(&seen);
  CEventMessageBoxResult* probe = new CEventMessageBoxResult(7);
  // With SendMode::Self, the event still reaches the last button inside the template root.
  box->sendEventToChildren(SendMode::Self, probe);
  last->removePreHandler(&seen);
  EXPECT_EQ(seen.results.size(), 1u);
  // Once the box is disabled, nothing more is routed to its children, so the count stays at one.
  box->setEnabled(false);
  last->addPreHandler(&seen);
  box->sendEventToChildren(SendMode::Self, probe);
  last->removePreHandler(&seen);
  // The same probe was sent twice and is dropped once, here.
  probe->drop();
  EXPECT_EQ(seen.results.size(), 1u);
}

}  // namespace
