// Base node events: which notices go out at once and what goes through the scene manager's
// queue, bubbling, playing a state on children, NextState chains and node lifetime during
// notices.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Events.h"
#include "engine/core/TaskScheduler.h"
#include "engine/scene/Animator.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/NodeEventQueue.h"
#include "engine/scene/NodeState.h"
#include "tests/scene/SceneTestSupport.h"

namespace quarl::scene {
namespace {

using scenetest::FakeQueue;
using scenetest::id;
using scenetest::nameOf;

// "type:node:state" for the node-state events, "type:state" for a state's own events, the
// bare type for anything else.
std::string describe(IEvent* event) {
  const u32 type = event->getType();
  // Builds the "type:node:state" text; for example a finished notice from node C about state X
  // gives "80:C:X", assuming 80 is that event's type as the tests expect.
  auto nodeState = [&](CBaseNode* node, NameId state) {
    return std::to_string(type) + ":" + nameOf(node->getName()) + ":" + nameOf(state);
  };
  switch (type) {
    case EventTypeId::CEventNodeStateEnd: {
      auto* e = static_cast<CEventNodeStateEnd*>(event);
      return nodeState(e->getNode(), e->getStateName());
    }
    case EventTypeId::CEventNodeStateFinished: {
      auto* e = static_cast<CEventNodeStateFinished*>(event);
      return nodeState(e->getNode(), e->getStateName());
    }
    case EventTypeId::CEventNodeStateRequest: {
      auto* e = static_cast<CEventNodeStateRequest*>(event);
      return nodeState(e->getNode(), e->getStateName());
    }
    case EventTypeId::CEventNodeStateCompleted: {
      auto* e = static_cast<CEventNodeStateCompleted*>(event);
      return nodeState(e->getNode(), e->getStateName());
    }
    // The entered and left notices print the name the state was entered as, which can differ from
    // the state's own name when a resolver substitutes another state.
    case EventTypeId::CEventStateEntered:
      return "76:" + nameOf(static_cast<CEventStateEntered*>(event)->getEnteredAs());
    case EventTypeId::CEventStateLeft: {
      auto* e = static_cast<CEventStateLeft*>(event);
      // The suffix tells a stop apart from a normal end, for example "77:X:aborted" against
      // "77:X".
      return "77:" + nameOf(e->getEnteredAs()) + (e->isAborted() ? ":aborted" : "");
    }
    // Every other event prints as its bare type number, such as "68" for the value-change event in
    // the children walk.
    default:
      return std::to_string(type);
  }
}

// A node that logs every event its onEvent sees, can claim event types, and can run a hook.
class ProbeNode : public CBaseNode {
public:
  // The extra mask widens the categories the node accepts; the key-input node in the queue test
  // depends on it, and the other probes take only the base categories.
  ProbeNode(const char* nodeName, CBaseNode* parentNode, u32 extraMask = 0)
      : CBaseNode(nullptr, parentNode, nullptr) {
    setName(NameId(stringc(nodeName)));
    addEventMask(extraMask);
  }
  // The flag lets a test observe the destruction after the node pointer can no longer be used.
  ~ProbeNode() override {
    if (destroyed) *destroyed = true;
  }

  // The log entry is written first, so the log keeps arrival order even when the hook sets a new
  // state and nested notices arrive before this call returns.
  bool onEvent(IEvent* event) override {
    log.push_back(describe(event));
    // A type listed more than once in claims still yields a single true.
    bool claimed = false;
    for (u32 type : claims)
      if (event->getType() == type) claimed = true;
    // The hook runs before the base handling, so a parent's hook can act on a notice, for example
    // by removing the child, before CBaseNode reacts to it.
    if (hook) hook(event);
    // The node's own handling may release it: nothing of it is touched afterwards.
    return CBaseNode::onEvent(event) || claimed;
  }

  std::vector<std::string> log;
  // Event types this probe reports as handled, on top of whatever the base class returns.
  std::vector<u32> claims;
  // An optional per-test reaction, called with every event after it is logged.
  std::function<void(IEvent*)> hook;
  // Points at a test's local flag; left null for nodes whose destruction is not checked.
  bool* destroyed = nullptr;
};

// Runs for a fixed span of scheduler time from each start of its state, then reports finishing
// (each lap when looping).
class RestartingAnimator : public CBaseAnimator {
public:
  RestartingAnimator(u32 durationMs, bool loops) : duration(durationMs), loops(loops) { interval = 0; }

  // An apply with set and time 0 happens when the state starts, so elapsed is rewound and a
  // re-entered state begins a full new span.
  void apply(f32 timeMs, bool set) override {
    if (set && timeMs == 0.0f) elapsed = 0;
  }
  f32 getElapsedTime() const override { return static_cast<f32>(elapsed); }
  s32 getDuration() const override { return static_cast<s32>(duration); }
  void readXml(io::IXMLReader*, IContentManager*, const stringw&) override {}
  void writeXml(io::IXMLWriter*, const stringw&) const override {}
  // The clone starts with no elapsed time, whatever this animator has accumulated.
  CBaseAnimator* clone() const override { return new RestartingAnimator(duration, loops); }

  // Time builds up across updates. With duration 100, an update of 150 leaves elapsed at 150; 100
  // is taken off and finish(50, loops) reports it. The return is true while the span is
  // unfinished, and after a finish it equals loops.
  bool run(u32 elapsedMs) override {
    elapsed += elapsedMs;
    if (elapsed < duration) return true;
    elapsed -= duration;
    finish(static_cast<s32>(elapsed), loops);
    return loops;
  }

private:
  u32 duration;
  bool loops;
  u32 elapsed = 0;
};

class NodeEvents : public ::testing::Test {
protected:
  // current must be set before the hooks are installed, because the static queueOf and schedulerOf
  // have no other path to this fixture.
  void SetUp() override {
    current = this;
    scheduler = new core::CTaskScheduler();
    // Each setter returns the hook it replaces, and TearDown puts that hook back.
    previousQueue = setEventQueueOfManager(&queueOf);
    previousScheduler = setSchedulerOfScene(&schedulerOf);
  }

  // The queue entries are released first, then the nodes the fixture made, then the scheduler, and
  // last the previous hooks are restored.
  void TearDown() override {
    queue.clear();
    for (CBaseNode* node : owned) node->drop();
    owned.clear();
    scheduler->drop();
    setEventQueueOfManager(previousQueue);
    setSchedulerOfScene(previousScheduler);
    current = nullptr;
  }

  // The fixture keeps the creation reference until the end of the test.
  ProbeNode* make(const char* nodeName, CBaseNode* parentNode = nullptr, u32 extraMask = 0) {
    // Passing a parent attaches the node to it. The pointer stays usable until TearDown because
    // owned keeps the creation reference.
    ProbeNode* node = new ProbeNode(nodeName, parentNode, extraMask);
    owned.push_back(node);
    return node;
  }

  // When animatorMs is 0 the state gets no animator and finishes inside its own entry. Both
  // temporary references are dropped here, so after this the node's list keeps the state alive and
  // the returned pointer is borrowed.
  static CNodeState* addState(CBaseNode* node, const char* stateName, u32 animatorMs = 0, const char* next = "") {
    CNodeState* state = new CNodeState(id(stateName));
    state->setNextState(id(next));
    if (animatorMs) {
      RestartingAnimator* animator = new RestartingAnimator(animatorMs, false);
      state->addAnimator(animator);
      animator->drop();
    }
    node->addState(state);
    state->drop();
    return state;
  }

  // Puts the subtree into a "scene" whose nodes enter their states on the fixture's scheduler.
  void joinScene(CBaseNode* root) {
    // These pointers are never real objects. The installed hooks ignore their argument and return
    // this fixture's queue and scheduler, and the root passes them on to its whole subtree.
    root->setSceneManager(reinterpret_cast<CSceneManager*>(&queue), reinterpret_cast<CSceneNode*>(scheduler));
  }

  static INodeEventQueue* queueOf(CSceneManager*) { return &current->queue; }
  static core::ITaskScheduler* schedulerOf(CSceneNode*) { return current->scheduler; }

  // Valid only between SetUp and TearDown of the running test.
  static NodeEvents* current;
  FakeQueue queue;
  core::CTaskScheduler* scheduler = nullptr;
  std::vector<CBaseNode*> owned;
  EventQueueOfManager previousQueue = nullptr;
  SchedulerOfScene previousScheduler = nullptr;
};

NodeEvents* NodeEvents::current = nullptr;

using Log = std::vector<std::string>;

TEST_F(NodeEvents, EventMapRoutesExactlyTheNodesIds) {
  std::vector<u32> ids;
  // The loop collects the keys in the map's iteration order, so the comparison also checks that
  // the keys come out ascending.
  for (const auto& entry : CBaseNode::getEventMap()) ids.push_back(entry.getKey());
  EXPECT_EQ(ids, (std::vector<u32>{42, 43, 44, 74, 75, 76, 77, 80, 84}));
}

// Every state notice between a node and its parent is delivered inside the call that caused
// it; nothing reaches the queue.
TEST_F(NodeEvents, StateNoticesAreSentAtOnceNeverQueued) {
  // act performs one operation on a fresh three-level tree, and the three logs list in order what
  // each node's onEvent must record.
  struct Case {
    const char* name;
    std::function<void(ProbeNode* grandparent, ProbeNode* parent, ProbeNode* child)> act;
    Log grandparentLog;
    Log parentLog;
    Log childLog;
  };
  const Case cases[] = {
      {"missing state answers 78 then 80 to the parent",
       [](ProbeNode*, ProbeNode*, ProbeNode* child) { child->setState(id("X"), nullptr, NameId()); },
       {},
       {"78:C:X", "80:C:X"},
       {}},
      {"notify name replaces the state name in the answer",
       [](ProbeNode*, ProbeNode*, ProbeNode* child) { child->setState(id("X"), nullptr, id("Asked")); },
       {},
       {"78:C:Asked", "80:C:Asked"},
       {}},
      {"playing on a node without children reports 82 and 84 to itself only",
       [](ProbeNode*, ProbeNode*, ProbeNode* child) { child->playState(id("X"), nullptr); },
       {},
       {},
       {"82:C:X", "84:C:X"}},
      {"a state without animators is entered and left at once",
       [this](ProbeNode*, ProbeNode*, ProbeNode* child) {
         // Without an animator the state ends inside setState, so both 76 and 77 show up before
         // the call returns.
         addState(child, "X");
         child->setState(id("X"), nullptr, NameId());
       },
       {},
       {"80:C:X"},
       {"76:X", "77:X"}},
      {"playing on the parent: 82 to itself, the child's 80, then 84 climbs once",
       [this](ProbeNode*, ProbeNode* parent, ProbeNode* child) {
         // Only the child has "X", so the parent's own play reaches the child through the child
         // walk.
         addState(child, "X");
         parent->playState(id("X"), nullptr);
       },
       {"84:P:X"},
       {"82:P:X", "80:C:X", "84:P:X"},
       {"76:X", "77:X"}},
  };
  // Each case builds a new tree. Nodes from earlier cases live on in owned until TearDown, but
  // they are not connected to the new tree.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProbeNode* grandparent = make("G");
    ProbeNode* parent = make("P", grandparent);
    ProbeNode* child = make("C", parent);
    // Joining at the grandparent gives all three nodes the fake manager and scheduler.
    joinScene(grandparent);
    c.act(grandparent, parent, child);
    EXPECT_EQ(grandparent->log, c.grandparentLog);
    EXPECT_EQ(parent->log, c.parentLog);
    EXPECT_EQ(child->log, c.childLog);
    // An empty queue shows that every logged notice was delivered directly rather than posted.
    EXPECT_TRUE(queue.entries.empty());
  }
}

TEST_F(NodeEvents, QueueOperationsPostAtTheManagerAndDeliverNothingYet) {
  ProbeNode* parent = make("P");
  ProbeNode* a = make("A", parent);
  // Of the children, only K takes key input, so it alone can be a target for the key event.
  ProbeNode* keys = make("K", parent, EventCategory::KeyInput);
  ProbeNode* b = make("B", parent);
  joinScene(parent);

  struct Case {
    const char* name;
    std::function<void(IEvent* nodeEvent, IEvent* keyEvent)> act;
    std::vector<IEventHandler*> targets;
    u32 mode;
  };
  const Case cases[] = {
      {"to a target", [&](IEvent* e, IEvent*) { a->queueEvent(parent, 0, e); }, {parent}, 0},
      {"to the parent", [&](IEvent* e, IEvent*) { a->queueEventToParent(3, e); }, {parent}, 3},
      {"from a root to its parent", [&](IEvent* e, IEvent*) { parent->queueEventToParent(3, e); }, {}, 3},
      {"to the children, last first", [&](IEvent* e, IEvent*) { parent->queueEventToChildren(2, e); }, {b, keys, a}, 2},
      {"only to children that take the category",
       [&](IEvent*, IEvent* k) { parent->queueEventToChildren(1, k); },
       {keys},
       1},
      {"not to a target that does not take it", [&](IEvent*, IEvent* k) { a->queueEvent(b, 0, k); }, {}, 0},
      {"not to a null target", [&](IEvent* e, IEvent*) { a->queueEvent(nullptr, 0, e); }, {}, 0},
  };
  // A fresh pair of events is made for each case, so the caller holds exactly one reference to
  // each before the action.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CEventValueChanged* nodeEvent = new CEventValueChanged(a);
    CEventKeyInputDown* keyEvent = new CEventKeyInputDown(u'a', 'A', false, false, false);
    c.act(nodeEvent, keyEvent);
    std::vector<IEventHandler*> targets;
    for (const FakeQueue::Entry& entry : queue.entries) {
      targets.push_back(entry.target);
      EXPECT_EQ(entry.mode, c.mode);
    }
    EXPECT_EQ(targets, c.targets);
    // One reference of the caller's and one per entry.
    for (const FakeQueue::Entry& entry : queue.entries)
      EXPECT_EQ(entry.event->getReferenceCount(), static_cast<s32>(1 + queue.entries.size()));
    for (ProbeNode* node : {parent, a, keys, b}) EXPECT_TRUE(node->log.empty());
    nodeEvent->drop();
    keyEvent->drop();
    // Clearing the entries gives back their references before the next case checks its counts.
    queue.clear();
  }
  // Child a never joined the scene itself; it reports the manager that joinScene set on its
  // parent.
  EXPECT_EQ(a->getSceneManager(), reinterpret_cast<CSceneManager*>(&queue));
}

TEST_F(NodeEvents, QueueingWithoutSceneManagerKeepsNothing) {
  // No joinScene in this test, so neither node has a scene manager to queue at.
  ProbeNode* parent = make("P");
  ProbeNode* child = make("C", parent);
  CEventValueChanged* event = new CEventValueChanged(child);
  child->queueEventToParent(3, event);
  parent->queueEventToChildren(3, event);
  child->queueEvent(parent, 3, event);
  EXPECT_TRUE(queue.entries.empty());
  // Still only the creation reference: none of the three calls took a reference.
  EXPECT_EQ(event->getReferenceCount(), 1);
  event->drop();
}

TEST_F(NodeEvents, StateNoticesBubbleWithMode3UntilHandled) {
  struct Case {
    bool bubble;
    bool parentClaims80;
    Log grandparentLog;
  };
  // Without bubbling the grandparent hears nothing. With bubbling, an unclaimed notice passes the
  // parent; a claimed 80 stops at the parent, while the unclaimed 78 still goes up.
  const Case cases[] = {
      {false, false, {}},
      {true, false, {"78:C:X", "80:C:X"}},
      {true, true, {"78:C:X"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "bubble " << c.bubble << ", parent claims 80 " << c.parentClaims80);
    ProbeNode* grandparent = make("G");
    ProbeNode* parent = make("P", grandparent);
    ProbeNode* child = make("C", parent);
    child->setBubbleAnimStateEvents(c.bubble);
    if (c.parentClaims80) parent->claims.push_back(EventTypeId::CEventNodeStateFinished);
    // The child has no "X", so it answers with 78 and 80 right away; no scene is joined here.
    child->setState(id("X"), nullptr, NameId());
    EXPECT_EQ(parent->log, (Log{"78:C:X", "80:C:X"}));
    EXPECT_EQ(grandparent->log, c.grandparentLog);
  }
}

TEST_F(NodeEvents, PlayedStateCompletesOnceAllChildrenAreDone) {
  ProbeNode* grandparent = make("G");
  ProbeNode* parent = make("P", grandparent);
  ProbeNode* quick = make("Q", parent);
  // W has no "X", so during the play it answers 78 and 80 at once and is counted as done.
  make("W", parent);  // has no "X"
  ProbeNode* slow = make("S", parent);
  addState(quick, "X", 100);
  addState(slow, "X", 300);
  joinScene(grandparent);

  parent->playState(id("X"), nullptr);
  // The child without the state counts as done at once; the others are still running.
  EXPECT_EQ(parent->log, (Log{"82:P:X", "78:W:X", "80:W:X"}));

  // After 150 ms Q's 100 ms animator has finished (150 ≥ 100), while S is at 150 of 300 ms, so the
  // play is not complete yet.
  scheduler->update(150);
  EXPECT_EQ(quick->log, (Log{"76:X", "75", "77:X"}));
  EXPECT_EQ(parent->log.back(), "80:Q:X");
  EXPECT_TRUE(grandparent->log.empty());

  // S now stands at 350 ms, past its 300. The last outstanding child is done, and the parent
  // reports 84 to itself and then upward.
  scheduler->update(200);
  EXPECT_EQ(parent->log, (Log{"82:P:X", "78:W:X", "80:W:X", "80:Q:X", "80:S:X", "84:P:X"}));
  // Not handled by the parent, so it goes on to the grandparent (mode 0: no further).
  EXPECT_EQ(grandparent->log, (Log{"84:P:X"}));

  // Later notices of the same name find the count at 0 and raise nothing.
  slow->setState(id("X"), nullptr, NameId());
  // This 80 is logged by the parent, but the play's count is already spent, so no second 84
  // appears.
  slow->stopState(id("X"), false);
  EXPECT_EQ(parent->log.back(), "80:S:X");
  EXPECT_EQ(grandparent->log.size(), 1u);
}

TEST_F(NodeEvents, ChildStateNoticeCountsOnlyForDirectChildren) {
  ProbeNode* parent = make("P");
  ProbeNode* first = make("C1", parent);
  ProbeNode* second = make("C2", parent);
  // O has no parent, so its notice cannot count as a child's.
  ProbeNode* stranger = make("O");
  addState(first, "X", 100);
  addState(second, "X", 100);
  joinScene(parent);
  parent->playState(id("X"), nullptr);

  // An 80 from a node that is not a child, or of a name not played, counts for nothing.
  for (auto [node, state] : {std::pair{stranger, "X"}, std::pair{first, "Y"}}) {
    CEventNodeStateFinished* finished = new CEventNodeStateFinished(node, id(state));
    parent->onEvent(finished);
    finished->drop();
  }
  // Both 100 ms animators finish within this 150 ms update; the 84 follows only after the second
  // genuine 80.
  scheduler->update(150);
  EXPECT_EQ(parent->log, (Log{"82:P:X", "80:O:X", "80:C1:Y", "80:C1:X", "80:C2:X", "84:P:X"}));
}

// The resolver maps "Pressed" to "Normal" and writes a default NameId for any other request.
NameId& pressedFallsBackToNormal(NameId& out, NameId requested) {
  out = requested == id("Pressed") ? id("Normal") : NameId();
  return out;
}

TEST_F(NodeEvents, ResolverFallbackStillReportsTheRequestedName) {
  ProbeNode* parent = make("P");
  ProbeNode* child = make("C", parent);
  CNodeState* normal = addState(child, "Normal");
  joinScene(parent);

  // The child has no "Pressed", so the resolver's "Normal" is entered, while every notice still
  // carries "Pressed".
  parent->playState(id("Pressed"), &pressedFallsBackToNormal);
  EXPECT_EQ(child->getCurrentState(), normal);
  EXPECT_EQ(child->log, (Log{"76:Pressed", "77:Pressed"}));
  EXPECT_EQ(parent->log, (Log{"82:P:Pressed", "80:C:Pressed", "84:P:Pressed"}));
}

TEST_F(NodeEvents, NextStateFollowsOnlyAnUnhandledNormalEnd) {
  struct Case {
    const char* name;
    bool parentClaims80;
    bool abort;
    const char* expectedCurrent;
  };
  // Only a normal finish that no receiver claims moves the child on to its NextState; either a
  // claim or an abort keeps it on "A".
  const Case cases[] = {
      {"finished, not handled", false, false, "B"},
      {"finished, handled by the parent", true, false, "A"},
      {"aborted", false, true, "A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProbeNode* parent = make("P");
    ProbeNode* child = make("C", parent);
    // "A" runs 50 ms and names "B" as its successor; "B" also runs 50 ms.
    addState(child, "A", 50, "B");
    addState(child, "B", 50);
    if (c.parentClaims80) parent->claims.push_back(EventTypeId::CEventNodeStateFinished);
    joinScene(parent);
    child->setState(id("A"), nullptr, NameId());
    if (c.abort)
      child->stopState(id("A"), false);
    else
      scheduler->update(60);
    ASSERT_NE(child->getCurrentState(), nullptr);
    EXPECT_EQ(nameOf(child->getCurrentState()->getName()), c.expectedCurrent);
  }
}

TEST_F(NodeEvents, NodeReleasedByItsParentDuringTheNoticeIsNotTouchedAfterwards) {
  ProbeNode* parent = make("P");
  bool destroyed = false;
  // Made without make, so the fixture holds no reference; after the drop below, the parent's
  // reference is the only one.
  ProbeNode* child = new ProbeNode("C", parent);
  child->destroyed = &destroyed;
  // The next state would be entered if the node were still wanted.
  addState(child, "A", 0, "B");
  addState(child, "B");
  child->drop();
  joinScene(parent);
  Log childHeard;
  // The record lives outside the child, so it outlasts the child's destruction during the notice.
  child->hook = [&childHeard](IEvent* event) { childHeard.push_back(describe(event)); };
  // Removing the child on its 80 gives up the last reference while the child is still inside its
  // own setState.
  parent->hook = [parent](IEvent* event) {
    if (event->getType() == EventTypeId::CEventNodeStateFinished)
      parent->removeChild(static_cast<CEventNodeStateFinished*>(event)->getNode());
  };

  child->setState(id("A"), nullptr, NameId());
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(parent->getChildCount(), 0u);
  EXPECT_EQ(parent->log, (Log{"80:C:A"}));
  // Nobody else wanted it, so it did not go on to its next state.
  EXPECT_EQ(childHeard, (Log{"76:A", "77:A"}));
}

TEST_F(NodeEvents, SetStateEdges) {
  ProbeNode* parent = make("P");
  ProbeNode* child = make("C", parent);
  CNodeState* x = addState(child, "X", 100);
  joinScene(parent);

  // A default NameId enters nothing and sends no notice.
  child->setState(NameId(), nullptr, NameId());
  EXPECT_EQ(child->getCurrentState(), nullptr);
  EXPECT_TRUE(child->log.empty());

  child->setState(id("X"), nullptr, NameId());
  // Setting "X" again while its 100 ms animator still runs aborts the running entry before the new
  // one starts; the parent logs a single 80 over both calls.
  child->setState(id("X"), nullptr, NameId());
  // The running state is stopped while still current, so the parent hears it left.
  EXPECT_EQ(child->log, (Log{"76:X", "77:X:aborted", "76:X"}));
  EXPECT_EQ(parent->log, (Log{"80:C:X"}));
  EXPECT_EQ(child->getCurrentState(), x);

  // Aborts the child's running "X" and leaves it with no current state.
  parent->stopChildStates(false);
  EXPECT_EQ(child->getCurrentState(), nullptr);
  EXPECT_EQ(child->log.back(), "77:X:aborted");
}

TEST_F(NodeEvents, DefaultStateIsEnteredWhenJoiningAScene) {
  ProbeNode* parent = make("P");
  ProbeNode* child = make("C", parent);
  CNodeState* idle = addState(child, "Idle", 100);
  // Naming a default has no effect before the node is in a scene.
  child->setDefaultState(id("Idle"));
  EXPECT_EQ(child->getCurrentState(), nullptr);
  joinScene(parent);
  EXPECT_EQ(child->getCurrentState(), idle);
  // A running count of 1 shows that the 100 ms animator was started on the fixture's scheduler.
  EXPECT_EQ(idle->getRunningCount(), 1u);
}

TEST_F(NodeEvents, ChildrenAreAskedFromTheLastAndTheWalkStopsAtTheFirstTaker) {
  // No scene is joined: sendEventToChildren delivers directly, without a queue.
  ProbeNode* parent = make("P");
  ProbeNode* first = make("A", parent);
  ProbeNode* middle = make("B", parent);
  ProbeNode* last = make("C", parent);
  middle->claims.push_back(EventTypeId::CEventValueChanged);

  CEventValueChanged* event = new CEventValueChanged(parent);
  // The walk goes C, then B; B claims the event, so the call returns true and A is never asked.
  EXPECT_TRUE(parent->sendEventToChildren(0, event));
  event->drop();
  EXPECT_EQ(last->log, (Log{"68"}));
  EXPECT_EQ(middle->log, (Log{"68"}));
  EXPECT_TRUE(first->log.empty());

  // A category none of them takes reaches nobody.
  CEventKeyInputDown* key = new CEventKeyInputDown(u'a', 'A', false, false, false);
  // None of the children take key input, and neither does the parent, so both sends return false
  // and log nothing.
  EXPECT_FALSE(parent->sendEventToChildren(0, key));
  EXPECT_FALSE(first->sendEventToParent(0, key));
  key->drop();
  EXPECT_EQ(last->log.size(), 1u);
  EXPECT_TRUE(parent->log.empty());
}

TEST_F(NodeEvents, StatesAndAnimatorsBelongToTheirNode) {
  ProbeNode* node = make("N");
  CNodeState* a = addState(node, "A");
  // A second state of the same name is refused.
  CNodeState* duplicate = new CNodeState(id("A"));
  node->addState(duplicate);
  EXPECT_EQ(duplicate->getReferenceCount(), 1);
  EXPECT_EQ(duplicate->getOwner(), nullptr);
  duplicate->drop();
  EXPECT_EQ(node->getState(id("A")), a);
  EXPECT_EQ(a->getOwner(), node);

  RestartingAnimator* animator = new RestartingAnimator(10, false);
  // Refused for an unknown state name, a default name and a null animator; only the call that
  // names an existing state with a real animator succeeds.
  EXPECT_FALSE(node->addAnimator(id("Missing"), animator));
  EXPECT_FALSE(node->addAnimator(NameId(), animator));
  EXPECT_FALSE(node->addAnimator(id("A"), nullptr));
  EXPECT_TRUE(node->addAnimator(id("A"), animator));
  EXPECT_EQ(animator->getTarget(), node);
  EXPECT_EQ(animator->getOwnerState(), a);

  // A state still held elsewhere forgets its node when the node lets it go.
  a->grab();
  node->removeAllStates();
  EXPECT_EQ(node->getState(id("A")), nullptr);
  EXPECT_EQ(a->getOwner(), nullptr);
  // The animator loses its target together with its state's owner.
  EXPECT_EQ(animator->getTarget(), nullptr);
  a->drop();
  animator->drop();
}

// A state notice as its receiver saw it: what it said, which object carried it and how many
// held it then.
struct Seen {
  std::string text;
  IEvent* event;
  s32 count;
};

// The hover highlight's pattern: the same changes over and over. Once the first round has made
// the events, every later round is carried by the same objects, each held only by its producer
// while it is delivered, in the same order.
TEST_F(NodeEvents, RepeatedStateChangesReuseTheirEventObjects) {
  struct Case {
    const char* name;
    std::function<void(ProbeNode* parent, ProbeNode* child)> round;
    Log heard;
  };
  const Case cases[] = {
      {"states without animators, Hit then Normal",
       [](ProbeNode*, ProbeNode* child) {
         child->setState(id("Hit"), nullptr, NameId());
         child->setState(id("Normal"), nullptr, NameId());
       },
       {"C 76:Hit", "C 77:Hit", "P 80:C:Hit", "C 76:Normal", "C 77:Normal", "P 80:C:Normal"}},
      {"a state the node lacks", [](ProbeNode*, ProbeNode* child) { child->setState(id("X"), nullptr, NameId()); },
       {"P 78:C:X", "P 80:C:X"}},
      {"playing on a node without children",
       [](ProbeNode*, ProbeNode* child) { child->playState(id("X"), nullptr); }, {"C 82:C:X", "C 84:C:X"}},
      {"playing on the parent",
       [](ProbeNode* parent, ProbeNode*) { parent->playState(id("Hit"), nullptr); },
       {"P 82:P:Hit", "C 76:Hit", "C 77:Hit", "P 80:C:Hit", "P 84:P:Hit"}},
      {"a running state whose animator finishes",
       [this](ProbeNode*, ProbeNode* child) {
         // The 10 ms animator finishes exactly on this update, because 10 ≥ 10.
         child->setState(id("Fade"), nullptr, NameId());
         scheduler->update(10);
       },
       {"C 76:Fade", "C 75", "C 77:Fade", "P 80:C:Fade"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProbeNode* parent = make("P");
    ProbeNode* child = make("C", parent);
    // Every case gets the same three states, whichever of them it uses.
    addState(child, "Hit");
    addState(child, "Normal");
    addState(child, "Fade", 10);
    joinScene(parent);
    std::vector<std::vector<Seen>> rounds;
    for (ProbeNode* node : {parent, child}) {
      // Each hook appends to the round running at that moment, prefixed with its node's name.
      node->hook = [&rounds, node](IEvent* event) {
        rounds.back().push_back({nameOf(node) + " " + describe(event), event, event->getReferenceCount()});
      };
    }
    // Round 0 creates the event objects; rounds 1 and 2 must be carried by those same objects.
    for (int round = 0; round < 3; ++round) {
      rounds.emplace_back();
      c.round(parent, child);
    }
    for (size_t round = 0; round < rounds.size(); ++round) {
      SCOPED_TRACE("round " + std::to_string(round));
      Log heard;
      for (const Seen& seen : rounds[round]) heard.push_back(seen.text);
      EXPECT_EQ(heard, c.heard);
      // Equal sizes are asserted before rounds[0] is indexed with the same positions.
      ASSERT_EQ(rounds[round].size(), rounds[0].size());
      for (size_t i = 0; i < rounds[round].size(); ++i) {
        EXPECT_EQ(rounds[round][i].count, 1) << rounds[round][i].text;
        if (round > 0) {
          EXPECT_EQ(rounds[round][i].event, rounds[0][i].event) << rounds[round][i].text;
        }
      }
    }
  }
}

// A notice that someone still holds when the node changes state again keeps what it said and
// its count, whether a handler grabbed it, the manager's queue keeps it, or it is still being
// delivered while its handler changes the state.
TEST_F(NodeEvents, AStateNoticeSomeoneHoldsIsNeverReusedUnderThem) {
  struct Case {
    const char* name;
    // Called with the child's first "76:A"; returns the event as it is held afterwards.
    std::function<IEvent*(ProbeNode* child, IEvent* entered)> hold;
    // The count expected on the held event after the second state change; the third case holds
    // nothing, so its 0 is never checked.
    s32 heldCount;
    Log childHeard;
    Log parentHeard;
  };
  const Case cases[] = {
      {"grabbed by a handler",
       [](ProbeNode*, IEvent* entered) {
         entered->grab();
         return entered;
       },
       1, {"76:A", "77:A", "76:B", "77:B"}, {"80:C:A", "80:C:B"}},
      {"queued at the scene manager",
       [](ProbeNode* child, IEvent* entered) {
         // The queued entry keeps its own reference to the event after delivery is over.
         child->queueEventToParent(SendMode::Self, entered);
         return entered;
       },
       1, {"76:A", "77:A", "76:B", "77:B"}, {"80:C:A", "80:C:B"}},
      {"still being delivered while its handler changes the state",
       [](ProbeNode* child, IEvent* entered) {
         // Changing the state while 76:A is still being delivered: nested notices for B arrive
         // before 77:A, and the object in hand must still read 76:A.
         child->setState(id("B"), nullptr, NameId());
         EXPECT_EQ(describe(entered), "76:A");
         EXPECT_EQ(entered->getReferenceCount(), 1);
         return nullptr;
       },
       0, {"76:A", "76:B", "77:B", "77:A"}, {"80:C:B"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProbeNode* parent = make("P");
    ProbeNode* child = make("C", parent);
    CNodeState* a = addState(child, "A");
    addState(child, "B");
    joinScene(parent);
    IEvent* held = nullptr;
    std::vector<IEvent*> laterEntered;
    child->hook = [&](IEvent* event) {
      if (event->getType() != EventTypeId::CEventStateEntered) return;
      // Only the first 76:A goes to the case's hold; every later entered event is recorded so it
      // can be compared with the held one.
      if (describe(event) == "76:A" && !held && laterEntered.empty()) {
        laterEntered.push_back(event);
        held = c.hold(child, event);
        return;
      }
      laterEntered.push_back(event);
    };

    child->setState(id("A"), nullptr, NameId());
    // The third case already changed the state inside its hook, so a second setState runs only
    // when something is held.
    if (held) child->setState(id("B"), nullptr, NameId());

    EXPECT_EQ(child->log, c.childHeard);
    EXPECT_EQ(parent->log, c.parentHeard);
    if (held) {
      EXPECT_EQ(describe(held), "76:A");
      EXPECT_EQ(static_cast<CEventStateEntered*>(held)->getState(), a);
      EXPECT_EQ(held->getReferenceCount(), c.heldCount);
      ASSERT_EQ(laterEntered.size(), 2u);
      // B's entry notice must be a different object from the held one.
      EXPECT_NE(laterEntered[1], held);
    }
    // Only the grab is dropped by hand; a queued event is released by queue.clear instead.
    if (held && queue.entries.empty()) held->drop();
    queue.clear();
  }
}

}  // namespace
}  // namespace quarl::scene
