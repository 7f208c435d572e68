// The scene node on its own: identity and cloning, the navigation-state fallbacks, completed
// states travelling up to the scene's parent, the scheduler its nodes' states run on, stopping
// states at their end, and the navigation calls that fail before reaching a scene manager.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/content/ContentManager.h"
#include "engine/core/ContentManager.h"
#include "engine/core/EngineServices.h"
#include "engine/core/Events.h"
#include "engine/core/PropertyCollection.h"
#include "engine/core/TaskScheduler.h"
#include "engine/platform/MemoryFile.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/NodeEventQueue.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/NodeState.h"
#include "engine/scene/PropertyAnimators.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneNode.h"
#include "tests/content/ContentTestSupport.h"
#include "tests/scene/SceneTestSupport.h"

using namespace quarl;
using namespace quarl::scene;
using scenetest::id;

namespace {

// Counts the completed-state notices that reach it and answers them as told.
class CompletionProbe : public CBaseNode {
public:
  // The probe is built with null key and null parent, so it stands alone until a test attaches it
  // with addChild.
  explicit CompletionProbe(bool handles) : CBaseNode(nullptr, nullptr, nullptr), handles(handles) {}

  // Counts every notice and records its state name. Returning false lets the notice go on to the
  // next ancestor: in the climb test the parent answers false and the top still receives it.
  bool onStateCompleted(CEventNodeStateCompleted* event) override {
    ++received;
    lastState = event->getStateName();
    return handles;
  }

  bool handles;
  int received = 0;
  NameId lastState;
};

// Gives tests the template root that a control builds for its template.
class SceneWithTemplateRoot : public CSceneNode {
public:
  // The template root is created in the constructor, so getTemplateRoot is already non-null when a
  // test reads it.
  SceneWithTemplateRoot() : CSceneNode(nullptr, nullptr, nullptr) { createTemplateRoot(); }
};

// A state whose end makes the node visible: shows whether the state was stopped.
void addStateShowingAtEnd(CBaseNode* node, const char* stateName) {
  // Each object is created, handed to its owner, then dropped, so the owner holds the only
  // remaining reference.
  CNodeState* state = new CNodeState(id(stateName));
  CSetPropsAnimator* atEnd = new CSetPropsAnimator();
  CPropertyCollection* values = new CPropertyCollection();
  values->setBool("Visible", true);
  atEnd->setProperties(values);
  values->drop();
  state->addEndAnimator(atEnd);
  atEnd->drop();
  node->addState(state);
  state->drop();
  // The node is hidden only after the state is added, so it can become visible again only through
  // the state's end animator.
  node->setVisible(false);
}

TEST(SceneNode, IdentityAndClone) {
  // The manager is not held by a RefHolder, which is why the test drops it by hand at the end.
  content::CContentManager* manager = new content::CContentManager(nullptr, nullptr, nullptr);
  const ContentKey key(manager, stringw(u"scenes/menu.qscn"));
  RefHolder<CSceneNode> scene(new CSceneNode(&key, nullptr, nullptr));
  EXPECT_EQ(scene->getTypeName(), stringw(u"SceneNode"));
  EXPECT_EQ(scene->getClassName(), stringw(u"SceneNode"));
  EXPECT_EQ(scene->getTypeId(), NodeClassId::Scene);
  // A scene counts as a kind of each class it derives from (Scene, Control and Base), but not as a
  // MessageBox.
  for (s32 id : {NodeClassId::Scene, NodeClassId::Control, NodeClassId::Base}) EXPECT_TRUE(scene->isKindOf(id)) << id;
  EXPECT_FALSE(scene->isKindOf(NodeClassId::MessageBox));
  EXPECT_EQ(scene->getTaskScheduler(), nullptr);
  EXPECT_EQ(scene->getPreviousScene(), nullptr);

  RefHolder<CSceneNode> below(new CSceneNode(nullptr, nullptr, nullptr));
  scene->setPreviousScene(below.get());
  scene->setName(id("Menu"));
  // The clone belongs only to the RefHolder, which is why its reference count is expected to be
  // exactly 1.
  RefHolder<CBaseNode> copy(scene->clone(nullptr, nullptr));
  CSceneNode* clone = castToSceneNode(copy.get());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->getName(), id("Menu"));
  EXPECT_EQ(clone->getContentKey().getName(), stringw(u"scenes/menu.qscn"));
  EXPECT_EQ(clone->getReferenceCount(), 1);
  // The manager's links are not part of the copy.
  EXPECT_EQ(clone->getPreviousScene(), nullptr);

  RefHolder<CNodeFactory> factory(new CNodeFactory());
  // The factory builds the node from the type name "SceneNode" plus a content key, and the result
  // is checked by its type id.
  RefHolder<CBaseNode> created(factory->createNode(stringw(u"SceneNode"), &key));
  ASSERT_NE(created.get(), nullptr);
  EXPECT_EQ(created->getTypeId(), NodeClassId::Scene);
  manager->drop();
}

TEST(SceneNode, FallbackStatesOfNavigation) {
  struct Case {
    const char* requested;
    const char* expected;
  };
  // Each case names the requested state and the state expected back. For example, a missing
  // "NavBackTo" falls back to "NavTo", and a missing "NavTo" falls back to "Normal".
  for (const Case& c : {Case{"NavTo", "Normal"}, Case{"NavBackTo", "NavTo"}, Case{"NavBackFrom", "NavFrom"}}) {
    NameId out;
    EXPECT_EQ(CSceneNode::fallbackState(out, id(c.requested)), id(c.expected)) << c.requested;
    // The fallback comes back twice, as the return value and through the out parameter, and both
    // must match.
    EXPECT_EQ(out, id(c.expected)) << c.requested;
  }
  // Everything else is the control's answer.
  for (const char* other : {"Pressed", "FocusKillHover", "NavFrom", "Unheard"}) {
    NameId fromScene;
    NameId fromControl;
    EXPECT_EQ(CSceneNode::fallbackState(fromScene, id(other)), CControlNode::fallbackState(fromControl, id(other)))
        << other;
  }
  // These accessors must give the same names that the fallback table above uses.
  EXPECT_EQ(CSceneNode::navToState(), id("NavTo"));
  EXPECT_EQ(CSceneNode::navFromState(), id("NavFrom"));
  EXPECT_EQ(CSceneNode::navBackToState(), id("NavBackTo"));
  EXPECT_EQ(CSceneNode::navBackFromState(), id("NavBackFrom"));
}

TEST(SceneNode, CompletedStatesClimbPastTheParentUntilHandled) {
  RefHolder<CompletionProbe> top(new CompletionProbe(true));
  RefHolder<CompletionProbe> parent(new CompletionProbe(false));
  top->addChild(parent.get());
  RefHolder<CSceneNode> scene(new CSceneNode(nullptr, parent.get(), nullptr));
  // Bubbling is off, yet the completed notice still reaches the top node, as the checks below
  // show.
  ASSERT_FALSE(scene->getBubbleAnimStateEvents());

  // Without children the scene completes at once and passes 84 up, bubbling.
  scene->playState(id("NavTo"), nullptr);
  // The parent sees the notice first. Because it answers false, the notice goes on to the top
  // node, which answers true.
  EXPECT_EQ(parent->received, 1);
  EXPECT_EQ(top->received, 1);
  EXPECT_EQ(top->lastState, id("NavTo"));
}

TEST(SceneNode, NodesOfAShownSceneRunStatesOnItsScheduler) {
  RefHolder<core::CTaskScheduler> scheduler(new core::CTaskScheduler());
  RefHolder<CSceneNode> scene(new CSceneNode(nullptr, nullptr, nullptr));
  // Before a scheduler is set, the lookup from the scene gives null.
  EXPECT_EQ(getSchedulerOf(scene.get()), nullptr);
  scene->setTaskScheduler(scheduler.get());
  EXPECT_EQ(getSchedulerOf(scene.get()), scheduler.get());

  // An animator that never finishes stays counted only when it was started on a scheduler.
  CBaseNode* child = new CBaseNode(nullptr, scene.get(), nullptr);
  // The scene keeps the child alive after this drop. The test's own pointer stays usable for as
  // long as the scene holds the child.
  child->drop();
  CNodeState* state = new CNodeState(id("Idle"));
  CSetPropsAnimator* animator = new CSetPropsAnimator();
  state->addAnimator(animator);
  animator->drop();
  child->addState(state);
  state->drop();
  child->setDefaultState(id("Idle"));

  // Giving the scene a manager link starts each child's default state. Here that runs "Idle" on
  // the scene's scheduler.
  scene->setSceneManager(nullptr, scene.get());
  ASSERT_EQ(child->getCurrentState(), child->getState(id("Idle")));
  // The animator never finishes, so it is still counted as running: the count is 1.
  EXPECT_EQ(child->getCurrentState()->getRunningCount(), 1u);
  // The running state is stopped before the scene and scheduler are released.
  child->stopAllStates(false);
}

TEST(SceneNode, AbortStateStopsItOnChildrenAndTemplateCopy) {
  RefHolder<SceneWithTemplateRoot> scene(new SceneWithTemplateRoot());
  CControlNode* root = scene->getTemplateRoot();
  ASSERT_NE(root, nullptr);
  CBaseNode* inTemplate = new CBaseNode(nullptr, root, nullptr);
  inTemplate->drop();
  CBaseNode* child = new CBaseNode(nullptr, scene.get(), nullptr);
  child->drop();
  CBaseNode* other = new CBaseNode(nullptr, scene.get(), nullptr);
  other->drop();
  addStateShowingAtEnd(inTemplate, "NavFrom");
  addStateShowingAtEnd(child, "NavFrom");
  addStateShowingAtEnd(other, "NavTo");

  // Neither state was ever played, yet aborting still runs the end animator of each "NavFrom"
  // state. That makes both the template node and the direct child visible, while the "NavTo" node
  // stays hidden.
  scene->abortState(id("NavFrom"));
  EXPECT_TRUE(inTemplate->isVisible());
  EXPECT_TRUE(child->isVisible());
  EXPECT_FALSE(other->isVisible());
}

class SceneNavigation : public ::testing::Test {
protected:
  // Services are installed once for the whole suite, before any fixture is built. This matters
  // because each fixture's bed reads the node factory from EngineServices when it is constructed.
  static void SetUpTestSuite() {
    installSceneServices();
    content::installContentServices();
  }

  // Writes a scene file where the manager reads it.
  void addSceneFile(const char16_t* path, const std::string& xml) { bed.write(test::narrow(stringw(path)), xml); }

  bool isCached(const char16_t* path) const {
    // The lookup key carries a null manager; only the content type and path are used to find the
    // entry.
    return bed.manager->findCached(ContentTypes::SceneNode, ContentKey(nullptr, stringw(path))) != nullptr;
  }

  // The bed is declared before the manager alias, so it is built first and the alias copies a
  // pointer that is already set.
  test::ContentBed bed{nullptr, EngineServices::get()->getNodeFactory()};
  content::CContentManager* manager = bed.manager;
};

TEST_F(SceneNavigation, NavigateToFailsWithoutPathManagerOrSceneRoot) {
  addSceneFile(u"scenes/sprite.qscn", "<SceneNode Type=\"BaseNode\"/>");
  addSceneFile(u"scenes/next.qscn", "<SceneNode Type=\"SceneNode\"/>");
  const ContentKey key(manager, stringw(u"scenes/current.qscn"));
  RefHolder<CSceneNode> scene(new CSceneNode(&key, nullptr, nullptr));

  // An empty path fails before anything is read, so the cache stays empty.
  EXPECT_EQ(scene->navigateTo(stringw()), nullptr);
  EXPECT_EQ(manager->getCachedCount(), 0u);

  // The root is not a scene.
  EXPECT_EQ(scene->navigateTo(stringw(u"scenes/sprite.qscn")), nullptr);
  // A scene, but no scene manager takes it.
  EXPECT_EQ(scene->navigateTo(stringw(u"scenes/next.qscn")), nullptr);
  // A file that does not exist also gives null and leaves nothing cached, so only the two files
  // that were read count.
  EXPECT_EQ(scene->navigateTo(stringw(u"scenes/missing.qscn")), nullptr);
  // Each file was read through the manager and its root kept as the prototype.
  EXPECT_TRUE(isCached(u"scenes/sprite.qscn"));
  EXPECT_TRUE(isCached(u"scenes/next.qscn"));
  EXPECT_EQ(manager->getCachedCount(), 2u);

  RefHolder<CSceneNode> orphan(new CSceneNode(nullptr, nullptr, nullptr));
  // A scene with no content key has no manager to load through, so navigation fails even to a file
  // that exists.
  EXPECT_EQ(orphan->navigateTo(stringw(u"scenes/next.qscn")), nullptr);
}

TEST_F(SceneNavigation, BackAndMessageBoxNeedASceneManager) {
  RefHolder<CSceneNode> bottom(new CSceneNode(nullptr, nullptr, nullptr));
  RefHolder<CSceneNode> scene(new CSceneNode(nullptr, nullptr, nullptr));
  scene->setPreviousScene(bottom.get());
  // A previous scene is set, but with no scene manager every navigation call gives false and the
  // message box call gives null.
  EXPECT_FALSE(scene->navigateToNode(bottom.get()));
  EXPECT_FALSE(scene->navigateBack());
  EXPECT_FALSE(scene->navigateBackTo(bottom.get()));
  EXPECT_FALSE(scene->navigateBackToType(NodeClassId::Scene));
  EXPECT_FALSE(scene->navigateBackToType(NodeClassId::MessageBox));
  EXPECT_EQ(scene->showMessageBox(nullptr, nullptr, nullptr, nullptr), nullptr);
}

}  // namespace
