// Control node: the press modes driven by synthetic mouse input, with the notifications queued
// at the scene manager and the visual states played; the fallback chains of the visual states;
// hover following the pointer up and across the tree; the property table and serialisation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Events.h"
#include "engine/core/PropertyCollection.h"
#include "engine/core/PropertyData.h"
#include "engine/core/TaskScheduler.h"
#include "engine/scene/Animator.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/NodeEventQueue.h"
#include "engine/scene/NodeState.h"
#include "engine/scene/SceneManager.h"
#include "tests/scene/SceneTestSupport.h"

namespace quarl::scene {
namespace {

using namespace scenetest;

// A control that logs the states it plays (its own 82 requests) and the presses it completes.
class TestControl : public CControlNode {
public:
  // Names the node through id(), so the tests can compare it with nameOf() and find it in the
  // queue entries, which are written as number, colon and node name.
  TestControl(const char* nodeName, CBaseNode* parentNode) : CControlNode(nullptr, parentNode, nullptr) {
    setName(id(nodeName));
  }
  // Records the name of each state request this control receives, then still hands the event to
  // the base class and returns its answer, so recording never changes how the request is handled.
  bool onEvent(IEvent* event) override {
    if (event->getType() == EventTypeId::CEventNodeStateRequest)
      played.push_back(nameOf(static_cast<CEventNodeStateRequest*>(event)->getStateName()));
    return CControlNode::onEvent(event);
  }
  // Requests in the order received; never cleared, so each press case makes a fresh control
  // instead of reusing one.
  std::vector<std::string> played;
};

// Hit by points strictly inside its bounds, as a sprite is.
class HitNode : public CBaseNode {
public:
  // The position sets where the bounds lie. The tests rely on (50, 50) being inside a node at the
  // origin and (150, 50) outside it, and on (250, 50) hitting a node placed at x 200.
  HitNode(const char* nodeName, CBaseNode* parentNode, f32 x = 0.0f, f32 y = 0.0f)
      : CBaseNode(nullptr, parentNode, nullptr) {
    setName(id(nodeName));
    setPosition(vector3df(x, y, 0.0f));
  }
  // Hit testing depends only on the node's own bounds and position, not on its children.
  bool hitTest(const vector3df& point) override { return isPointInside(point); }
};

using Strings = std::vector<std::string>;

class ControlNodeTest : public SceneFixture {
protected:
  // Arguments are forwarded by value to the node's constructor, and every node made here is
  // recorded in owned. Nodes created with plain new in a test handle their own reference instead.
  template <typename T, typename... Args>
  T* make(Args... args) {
    T* node = new T(args...);
    owned.push_back(node);
    return node;
  }

  // An animatorMs of 0 gives a state with no animator. A nonzero value attaches a StubAnimator of
  // that length; with 100, a press that plays this state stays running until the scheduler has
  // advanced 100 ms. The local references are dropped once handed over.
  static void addState(CBaseNode* node, const char* stateName, u32 animatorMs = 0) {
    CNodeState* state = new CNodeState(id(stateName));
    if (animatorMs) {
      StubAnimator* animator = new StubAnimator(animatorMs);
      state->addAnimator(animator);
      animator->drop();
    }
    node->addState(state);
    state->drop();
  }

  // Gives the subtree the manager and a scene whose states run on the fixture's scheduler.
  void joinScene(CBaseNode* root) {
    root->setSceneManager(manager, reinterpret_cast<CSceneNode*>(scheduler));
    // World transforms are computed after joining, so positions given to HitNode count in the
    // first hit test.
    root->updateWorldTransform();
  }

  // E must be constructible from two coordinates, as the mouse events are. The result is whether
  // any node in the subtree reported the event handled.
  template <typename E>
  static bool send(CBaseNode* node, s32 x, s32 y) {
    E* event = new E(x, y);
    // As the scene manager passes input: children first, then the node.
    const bool handled = node->sendEvent(SendMode::ChildrenThenSelf, event);
    event->drop();
    return handled;
  }

};

TEST_F(ControlNodeTest, IdentityMaskAndEventMap) {
  TestControl* control = make<TestControl>("C", nullptr);
  // The control reports 5 as its own type and is a kind of 0 as well, but not of 6.
  EXPECT_EQ(control->getTypeId(), 5);
  EXPECT_TRUE(control->isKindOf(5));
  EXPECT_TRUE(control->isKindOf(0));
  EXPECT_FALSE(control->isKindOf(6));
  EXPECT_TRUE(control->getTypeName() == stringw(u"ControlNode"));
  EXPECT_EQ(castToControlNode(control), control);
  EXPECT_EQ(control->getEventMask(), 0x102Bu);

  std::vector<u32> ids;
  for (const auto& entry : CControlNode::getEventMap()) ids.push_back(entry.getKey());
  // The expected ids are ascending, so this comparison also fixes the order in which the event map
  // is iterated.
  EXPECT_EQ(ids, (std::vector<u32>{26, 27, 30, 37, 38, 42, 43, 44, 52, 54, 56, 58, 60, 62, 66, 74, 75, 76, 77, 80, 84}));
}

// Each case drives one control through the real input entry and then lets every running state
// end. The control's only child is its hit area and defines a running "Press" state, so a
// press stays running until the scheduler has advanced.
TEST_F(ControlNodeTest, PressModes) {
  // DownOn and UpOn use (50, 50), which lies inside the hit area, while DownOff and UpOff use
  // (150, 50), which lies outside it. Disable only calls setEnabled(false) and sends no input.
  enum Step { DownOn, DownOff, UpOn, UpOff, Disable };
  struct Case {
    const char* name;
    u32 mode;
    std::vector<Step> steps;
    // Disable steps add no entry, so this list is shorter than steps whenever a case disables the
    // control.
    std::vector<bool> handled;  // per mouse step
    Strings queued;
    Strings played;
    bool pressedAfter;
    bool focusedAfter;
  };
  // Worked case "0: click": the down on the area queues 53 and 61 and plays Pressed. The up on the
  // area starts the press, queuing 65 and playing Press. scheduler->update(100) then ends the 100
  // ms Press state, which queues 67 and plays FocusKillHover. In mode 0 the up step itself is
  // reported unhandled.
  const Case cases[] = {
      {"0: click", 0, {DownOn, UpOn}, {true, false}, {"53:C", "61:C", "65:C", "67:C"},
       {"Pressed", "Press", "FocusKillHover"}, false, true},
      {"0: down on, up elsewhere", 0, {DownOn, UpOff}, {true, false}, {"53:C", "61:C", "55:C"}, {"Pressed"}, false, true},
      {"0: down elsewhere", 0, {DownOff, UpOn}, {false, false}, {}, {}, false, false},
      {"0: disabled", 0, {Disable, DownOn, UpOn}, {false, false}, {}, {"NormalDisable"}, false, false},
      {"0: disabled while held, up on it releases", 0, {DownOn, Disable, UpOn}, {true, false},
       {"53:C", "61:C", "55:C"}, {"Pressed", "FocusDisable"}, false, true},
      {"1: fires on down", 1, {DownOn, UpOn}, {true, false}, {"53:C", "61:C", "65:C", "67:C"},
       {"Pressed", "Press", "FocusKillHover"}, false, true},
      {"1: up elsewhere changes nothing", 1, {DownOn, UpOff}, {true, false}, {"53:C", "61:C", "65:C", "67:C"},
       {"Pressed", "Press", "FocusKillHover"}, false, true},
      {"1: second down while the press runs", 1, {DownOn, DownOn}, {true, true}, {"53:C", "61:C", "65:C", "67:C"},
       {"Pressed", "Press", "FocusKillHover"}, false, true},
      {"1: disabled", 1, {Disable, DownOn, UpOff}, {false, false}, {}, {"NormalDisable"}, false, false},
      {"2: down does nothing, up on fires", 2, {DownOn, UpOn}, {true, true}, {"53:C", "61:C", "65:C", "67:C"},
       {"Pressed", "Press", "FocusKillHover"}, false, true},
      {"2: up elsewhere", 2, {DownOn, UpOff}, {true, false}, {}, {}, false, false},
      {"2: disabled", 2, {Disable, DownOn, UpOn}, {false, false}, {}, {"NormalDisable"}, false, false},
      // The second press is refused while the first runs; the held press shows when it ends.
      {"3: down fires, up on holds again", 3, {DownOn, UpOn}, {true, true},
       {"53:C", "61:C", "65:C", "53:C", "67:C"}, {"Pressed", "Press", "Pressed"}, true, true},
      {"3: up elsewhere", 3, {DownOn, UpOff}, {true, false}, {"53:C", "61:C", "65:C", "67:C"},
       {"Pressed", "Press", "FocusKillHover"}, false, true},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new control named C in each case keeps every queued entry named C. queue.clear() at the
    // end of the loop keeps one case's entries out of the next.
    TestControl* control = make<TestControl>("C", nullptr);
    HitNode* area = make<HitNode>("Area", control);
    // The hit area is the only participant, and its 100 ms Press state holds the press running
    // until the scheduler advances.
    addState(area, "Press", 100);
    control->setPressMode(c.mode);
    joinScene(control);

    std::vector<bool> handled;
    for (Step step : c.steps) {
      switch (step) {
        case DownOn:
          handled.push_back(send<CEventMouseInputLMouseDown>(control, 50, 50));
          break;
        case DownOff:
          handled.push_back(send<CEventMouseInputLMouseDown>(control, 150, 50));
          break;
        case UpOn:
          handled.push_back(send<CEventMouseInputLMouseUp>(control, 50, 50));
          break;
        case UpOff:
          handled.push_back(send<CEventMouseInputLMouseUp>(control, 150, 50));
          break;
        case Disable:
          control->setEnabled(false);
          break;
      }
    }
    // Advancing by exactly the animator length ends any running press before the checks, which the
    // isPressRunning check below requires.
    scheduler->update(100);

    EXPECT_EQ(handled, c.handled);
    EXPECT_EQ(queue.describe(), c.queued);
    EXPECT_EQ(control->played, c.played);
    EXPECT_EQ(control->isPressed(), c.pressedAfter);
    EXPECT_EQ(control->isFocused(), c.focusedAfter);
    EXPECT_FALSE(control->isPressRunning());
    queue.clear();
  }
}

// Without participants a press completes inside press() itself.
TEST_F(ControlNodeTest, PressWithoutParticipantsCompletesAtOnce) {
  TestControl* control = make<TestControl>("C", nullptr);
  joinScene(control);

  EXPECT_TRUE(control->press());
  EXPECT_FALSE(control->isPressRunning());
  // With no child defining Press, the start (65) and the completion (67) are both queued before
  // press() returns. The control then plays NormalKillHover because it is not focused.
  EXPECT_EQ(queue.describe(), (Strings{"65:C", "67:C"}));
  EXPECT_EQ(control->played, (Strings{"Press", "NormalKillHover"}));
}

TEST_F(ControlNodeTest, RunningPressRefusesAnotherAndQueuesNothing) {
  TestControl* control = make<TestControl>("C", nullptr);
  HitNode* area = make<HitNode>("Area", control);
  addState(area, "Press", 100);
  joinScene(control);

  EXPECT_TRUE(control->press());
  // A second press() while the first runs returns false, and the queue still holds only the first
  // start.
  EXPECT_FALSE(control->press());
  EXPECT_EQ(queue.describe(), (Strings{"65:C"}));
  // A button down meanwhile takes focus but does not hold the press.
  EXPECT_TRUE(send<CEventMouseInputLMouseDown>(control, 50, 50));
  EXPECT_FALSE(control->isPressed());

  // Half the animator length leaves the press running; the second 50 ms completes it.
  scheduler->update(50);
  EXPECT_TRUE(control->isPressRunning());
  scheduler->update(50);
  EXPECT_FALSE(control->isPressRunning());
  // The focus notification from the button down (61) lands between the press start and its
  // completion.
  EXPECT_EQ(queue.describe(), (Strings{"65:C", "61:C", "67:C"}));
}

// The completed press reaches the control first; a control that takes it does not notify.
TEST_F(ControlNodeTest, CompletedPressGoesToTheParentWhenTheControlDoesNotTakeIt) {
  struct SilentControl : TestControl {
    using TestControl::TestControl;
    // Returning false leaves the completed press untaken, so it moves on to the parent.
    bool OnEventScenePress(CEventNodePressed*) override { return false; }
  };
  struct Catcher : TestControl {
    using TestControl::TestControl;
    // Records which node completed the press and takes the event.
    bool OnEventScenePress(CEventNodePressed* event) override {
      caught.push_back(nameOf(event->getNode()));
      return true;
    }
    Strings caught;
  };
  Catcher* parent = make<Catcher>("P", nullptr);
  SilentControl* child = make<SilentControl>("C", parent);
  joinScene(parent);
  // Clearing after joining means only entries caused by press() are checked.
  queue.clear();

  child->press();
  EXPECT_EQ(parent->caught, (Strings{"C"}));
  // Only the start is queued: because the parent took the completed press, no completion
  // notification (67) appears.
  EXPECT_EQ(queue.describe(), (Strings{"65:C"}));
}

TEST_F(ControlNodeTest, FallbackChains) {
  // Follows fallbackState from a starting state until it yields an id of -1. The guard stops after
  // 10 steps in case the chain never ends. Example: FocusDisable gives NormalDisable, then Normal,
  // then -1, so the result is {NormalDisable, Normal}.
  auto chain = [](const char* start) {
    Strings out;
    NameId state = id(start);
    for (int guard = 0; guard < 10; ++guard) {
      // fallbackState writes the next state into this variable, so it is fresh on each step.
      NameId next;
      CControlNode::fallbackState(next, state);
      if (next.getId() == -1) break;
      out.push_back(nameOf(next));
      state = next;
    }
    return out;
  };
  EXPECT_EQ(chain("Focus"), (Strings{"Normal"}));
  EXPECT_EQ(chain("KillFocus"), (Strings{"Normal"}));
  EXPECT_EQ(chain("NormalDisable"), (Strings{"Normal"}));
  EXPECT_EQ(chain("FocusDisable"), (Strings{"NormalDisable", "Normal"}));
  EXPECT_EQ(chain("Pressed"), (Strings{"Focus", "Normal"}));
  EXPECT_EQ(chain("KillPressed"), (Strings{"Focus", "Normal"}));
  EXPECT_EQ(chain("Press"), (Strings{"Focus", "Normal"}));
  EXPECT_EQ(chain("NormalKillHover"), (Strings{"Normal"}));
  EXPECT_EQ(chain("FocusHover"), (Strings{"NormalHover"}));
  EXPECT_EQ(chain("FocusKillHover"), (Strings{"Focus", "Normal"}));
  // These three states have no fallback, so their chains are empty.
  EXPECT_EQ(chain("Normal"), Strings{});
  EXPECT_EQ(chain("NormalHover"), Strings{});
  EXPECT_EQ(chain("NavTo"), Strings{});
}

// A child that defines only "Normal" shows it for every look that falls back to it, keeps its
// look for "NormalHover", and never holds the control's state up.
TEST_F(ControlNodeTest, ChildWithOnlyNormalShowsNormalOrKeepsItsLook) {
  TestControl* control = make<TestControl>("C", nullptr);
  HitNode* child = make<HitNode>("K", control);
  // Other is only a reset target; Normal is the only look that any fallback chain can reach on
  // this child.
  addState(child, "Normal");
  addState(child, "Other");
  joinScene(control);

  // Logs the name of each state the control reports as completed. It returns false so that it
  // takes nothing from other handlers.
  struct Completion : IEventHandler {
    bool onEvent(IEvent* event) override {
      if (event->getType() == EventTypeId::CEventNodeStateCompleted)
        done.push_back(nameOf(static_cast<CEventNodeStateCompleted*>(event)->getStateName()));
      return false;
    }
    Strings done;
  };
  Completion* listener = new Completion();
  control->addPostHandler(listener);

  for (const char* look : {"Focus", "KillFocus", "NormalDisable", "FocusKillHover"}) {
    SCOPED_TRACE(look);
    // Resetting the child to Other before each look means that seeing Normal afterwards proves the
    // fallback reached it.
    child->setState(id("Other"), nullptr, NameId());
    control->playState(id(look), &CControlNode::fallbackState);
    ASSERT_NE(child->getCurrentState(), nullptr);
    EXPECT_EQ(nameOf(child->getCurrentState()->getName()), "Normal");
    // The completion carries the requested look's name, not the Normal the child actually showed.
    EXPECT_EQ(listener->done.back(), look);
  }
  child->setState(id("Other"), nullptr, NameId());
  // NormalHover has no fallback and the child lacks it, so the child keeps Other, while the
  // control still completes the state.
  control->playState(id("NormalHover"), &CControlNode::fallbackState);
  EXPECT_EQ(nameOf(child->getCurrentState()->getName()), "Other");
  EXPECT_EQ(listener->done.back(), "NormalHover");

  // The handler is removed before its reference is dropped.
  control->removePostHandler(listener);
  listener->drop();
}

// Hovering a node hovers every control up its chain; each of them clears the hover of its
// other direct children.
TEST_F(ControlNodeTest, HoverFollowsThePointerUpAndAcrossTheTree) {
  TestControl* scene = make<TestControl>("S", nullptr);
  TestControl* panel = make<TestControl>("P", scene);
  TestControl* a = make<TestControl>("A", panel);
  make<HitNode>("AreaA", a, 0.0f, 0.0f);
  TestControl* b = make<TestControl>("B", panel);
  make<HitNode>("AreaB", b, 200.0f, 0.0f);
  joinScene(scene);

  EXPECT_TRUE(send<CEventMouseInputMove>(scene, 50, 50));
  EXPECT_TRUE(a->isHovered());
  EXPECT_TRUE(panel->isHovered());
  EXPECT_TRUE(scene->isHovered());
  EXPECT_FALSE(b->isHovered());
  // Hover is queued from the outermost control inward: scene, then panel, then A.
  EXPECT_EQ(queue.describe(), (Strings{"57:S", "57:P", "57:A"}));
  EXPECT_EQ(a->played, (Strings{"NormalHover"}));
  queue.clear();

  // B is asked first (children from the last) only when the pointer is over it.
  EXPECT_TRUE(send<CEventMouseInputMove>(scene, 250, 50));
  EXPECT_TRUE(b->isHovered());
  EXPECT_FALSE(a->isHovered());
  EXPECT_TRUE(panel->isHovered());
  // A's unhover (59) is queued before B's hover (57). Panel and scene stay hovered, so nothing is
  // queued for them.
  EXPECT_EQ(queue.describe(), (Strings{"59:A", "57:B"}));
  EXPECT_EQ(a->played, (Strings{"NormalHover", "NormalKillHover"}));
  queue.clear();

  // Nothing is hit, so the move is unhandled. Unhovers are queued from the innermost control
  // outward.
  EXPECT_FALSE(send<CEventMouseInputMove>(scene, 500, 500));
  EXPECT_FALSE(b->isHovered());
  EXPECT_FALSE(panel->isHovered());
  EXPECT_FALSE(scene->isHovered());
  EXPECT_EQ(queue.describe(), (Strings{"59:B", "59:P", "59:S"}));
}

TEST_F(ControlNodeTest, HoverTrackOffAndFocusOnHover) {
  TestControl* parent = make<TestControl>("P", nullptr);
  TestControl* still = make<TestControl>("Still", parent);
  make<HitNode>("Area", still);
  joinScene(parent);

  still->setHoverTrack(false);
  CEventMouseInputMove* over = new CEventMouseInputMove(50, 50);
  // With tracking off, a move over the area is neither handled nor turns hover on.
  EXPECT_FALSE(still->onEvent(over));
  over->drop();
  EXPECT_FALSE(still->isHovered());

  // Hover set some other way is not cleared by moves either.
  still->setHovered(true);
  CEventMouseInputMove* away = new CEventMouseInputMove(500, 500);
  EXPECT_FALSE(still->onEvent(away));
  away->drop();
  EXPECT_TRUE(still->isHovered());

  TestControl* eager = make<TestControl>("Eager", parent);
  make<HitNode>("Area", eager);
  // Joining again gives the newly added child the manager too.
  joinScene(parent);
  eager->setIsFocusOnHover(true);
  // With focus on hover set, the move that hovers the control also focuses it, and the focus
  // climbs to the parent.
  EXPECT_TRUE(send<CEventMouseInputMove>(eager, 50, 50));
  EXPECT_TRUE(eager->isFocused());
  EXPECT_TRUE(parent->isFocused());
  EXPECT_EQ(parent->getFocusedChild(), eager);
}

TEST_F(ControlNodeTest, DisabledOrHiddenControlKeepsInputFromItsChildren) {
  TestControl* panel = make<TestControl>("P", nullptr);
  TestControl* button = make<TestControl>("B", panel);
  make<HitNode>("Area", button);
  joinScene(panel);

  // A disabled panel still hovers itself, but its children get no move or button input, and the
  // button down is reported unhandled.
  panel->setEnabled(false);
  // The panel itself still follows the pointer over its children.
  EXPECT_TRUE(send<CEventMouseInputMove>(panel, 50, 50));
  EXPECT_TRUE(panel->isHovered());
  EXPECT_FALSE(send<CEventMouseInputLMouseDown>(panel, 50, 50));
  EXPECT_FALSE(button->isHovered());
  EXPECT_FALSE(button->isPressed());
  EXPECT_FALSE(button->isFocused());

  panel->setEnabled(true);
  // Once hidden, the panel does not handle the move at all.
  panel->setVisible(false);
  EXPECT_FALSE(send<CEventMouseInputMove>(panel, 60, 60));
  EXPECT_FALSE(button->isHovered());

  // Node events still pass.
  CEventNodeUnhover* unhover = new CEventNodeUnhover(nullptr, nullptr);
  button->setHovered(true);
  // Self mode delivers the unhover to the direct children, and the button takes it despite the
  // hidden parent.
  panel->sendEventToChildren(SendMode::Self, unhover);
  unhover->drop();
  EXPECT_FALSE(button->isHovered());
}

TEST_F(ControlNodeTest, NotificationsNeedASceneManager) {
  // This control is never joined, so it has no scene manager: hover, press, focus and press() all
  // leave the queue empty, though press() still reports true.
  TestControl* control = make<TestControl>("C", nullptr);
  control->setHovered(true);
  control->setPressed(true);
  control->setFocused(true);
  EXPECT_TRUE(control->press());
  EXPECT_TRUE(queue.entries.empty());
}

TEST_F(ControlNodeTest, PropertyTableRows) {
  TestControl* control = make<TestControl>("C", nullptr);
  const u32 base = CBaseNode::staticPropertyTable().size();
  const char* rows[] = {"DefaultFocusObject", "NavLeftObjectName", "NavRightObjectName", "NavDownObjectName",
                        "NavUpObjectName", "TemplateName", "Enabled", "PressMode", "WantFocus", "IsFocusOnHover",
                        "HoverTrack"};
  // The control adds exactly 11 rows after the base node's rows, in the order listed.
  ASSERT_EQ(control->getPropertyCount(), base + 11);
  for (u32 i = 0; i < 11; ++i) EXPECT_STREQ(control->getPropertyName(base + i).c_str(), rows[i]);

  PropertyHolder value;
  makeIntProperty(value, 2);
  control->setProperty("PressMode", value);
  makeIntProperty(value, 7);
  // 7 is refused as a press mode, so the earlier 2 stays in effect.
  control->setProperty("PressMode", value);
  EXPECT_EQ(control->getPressMode(), 2u);
  EXPECT_EQ(propertyToInt(control->getProperty("PressMode")), 2);

  // Name rows take any kind by its text and answer a string.
  makeStringWProperty(value, stringw(u"Next"));
  control->setProperty("NavRightObjectName", value);
  EXPECT_EQ(control->getNavRightObjectName(), id("Next"));
  EXPECT_STREQ(propertyAsString(control->getProperty("NavRightObjectName")).c_str(), "Next");

  // Enabled goes through setEnabled, which refreshes the look even when unchanged.
  makeBoolProperty(value, true);
  control->setProperty("Enabled", value);
  makeBoolProperty(value, false);
  control->setProperty("Enabled", value);
  EXPECT_FALSE(control->isEnabled());
  // The first Enabled (true) leaves the flag unchanged yet still plays KillFocus; the second plays
  // NormalDisable.
  EXPECT_EQ(control->played, (Strings{"KillFocus", "NormalDisable"}));
}

TEST_F(ControlNodeTest, SerialisationWritesOnlyWhatDiffers) {
  TestControl* control = make<TestControl>("C", nullptr);
  CPropertyCollection plain;
  control->serialize(plain);
  EXPECT_EQ(plain.getCount(), 1u);  // the base node's "Name"

  control->setIsFocusOnHover(true);
  CPropertyCollection one;
  control->serialize(one);
  // Only the field that now differs from its default is added to the base node's Name.
  EXPECT_EQ(one.getCount(), 2u);
  EXPECT_TRUE(one.getBool("IsFocusOnHover"));

  control->setDefaultFocusObject(id("First"));
  control->setPressMode(3);
  control->setWantFocus(false);
  control->setHoverTrack(false);
  control->setEnabled(false);
  CPropertyCollection all;
  control->serialize(all);
  // The default focus object is written under DefaultFocusObjectName, not under its property row
  // name.
  EXPECT_STREQ(all.getString("DefaultFocusObjectName").c_str(), "First");
  EXPECT_FALSE(all.hasProperty("DefaultFocusObject"));
  EXPECT_EQ(all.getInt("PressMode"), 3);
  // These flags are written because their values now differ from the defaults.
  EXPECT_TRUE(all.hasProperty("WantFocus"));
  EXPECT_TRUE(all.hasProperty("HoverTrack"));
  EXPECT_TRUE(all.hasProperty("Enabled"));

  TestControl* copy = make<TestControl>("D", nullptr);
  // A fresh control restores every written field, including IsFocusOnHover, which was set before
  // the second serialise.
  copy->deserialize(all);
  EXPECT_EQ(copy->getDefaultFocusObject(), id("First"));
  EXPECT_EQ(copy->getPressMode(), 3u);
  EXPECT_FALSE(copy->getWantFocus());
  EXPECT_FALSE(copy->getHoverTrack());
  EXPECT_FALSE(copy->isEnabled());
  EXPECT_TRUE(copy->getIsFocusOnHover());
}

TEST_F(ControlNodeTest, PressModeFromAFile) {
  TestControl* control = make<TestControl>("C", nullptr);
  control->setPressMode(2);

  CPropertyCollection tooHigh;
  // An out-of-range mode from a collection is ignored and the current mode kept.
  tooHigh.setInt("PressMode", 7);
  control->deserialize(tooHigh);
  EXPECT_EQ(control->getPressMode(), 2u);

  CPropertyCollection asText;
  asText.setString("PressMode", "1");
  control->deserialize(asText);
  // Unlike the out-of-range integer, the text "1" does not keep the current 2 but yields mode 0.
  EXPECT_EQ(control->getPressMode(), 0u);

  // A flag stored as text reads as false.
  CPropertyCollection flagText;
  flagText.setString("WantFocus", "true");
  control->deserialize(flagText);
  EXPECT_FALSE(control->getWantFocus());
}

TEST_F(ControlNodeTest, CloneCopiesTheControlFields) {
  TestControl* control = make<TestControl>("C", nullptr);
  control->setPressMode(1);
  control->setWantFocus(false);
  control->setNavUpObjectName(id("Up"));
  control->setEnabled(false);
  make<HitNode>("Area", control);

  // The clone is not recorded in owned, so the test drops it itself. The checks show it carries
  // the control fields and the one child but no template root.
  CBaseNode* copy = control->clone(nullptr, nullptr);
  CControlNode* cloned = castToControlNode(copy);
  ASSERT_NE(cloned, nullptr);
  EXPECT_EQ(cloned->getPressMode(), 1u);
  EXPECT_FALSE(cloned->getWantFocus());
  EXPECT_FALSE(cloned->isEnabled());
  EXPECT_EQ(cloned->getNavUpObjectName(), id("Up"));
  EXPECT_EQ(cloned->getChildCount(), 1u);
  EXPECT_EQ(cloned->getTemplateRoot(), nullptr);
  copy->drop();
}

}  // namespace
}  // namespace quarl::scene
