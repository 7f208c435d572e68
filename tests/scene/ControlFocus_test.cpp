// Control focus: spreading up the parent chain and down to a default child, the arrow keys
// moving focus between siblings, and a focused child that leaves the tree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Events.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/NodeEventQueue.h"
#include "engine/scene/SceneManager.h"
#include "tests/scene/SceneTestSupport.h"

namespace quarl::scene {
namespace {

using namespace scenetest;

class Control : public CControlNode {
public:
  Control(const char* nodeName, CBaseNode* parentNode) : CControlNode(nullptr, parentNode, nullptr) {
    setName(id(nodeName));
  }
  ~Control() override {
    if (destroyed) *destroyed = true;
  }
  bool onEvent(IEvent* event) override {
    if (event->getType() == EventTypeId::CEventNodeFocus) focusRequests++;
    return CControlNode::onEvent(event);
  }
  int focusRequests = 0;
  bool* destroyed = nullptr;
};

class Plain : public CBaseNode {
public:
  Plain(const char* nodeName, CBaseNode* parentNode) : CBaseNode(nullptr, parentNode, nullptr) {
    setName(id(nodeName));
  }
};

using Strings = std::vector<std::string>;

class ControlFocus : public ::testing::Test {
protected:
  void SetUp() override {
    current = this;
    manager = new CSceneManager(nullptr, nullptr, nullptr);
    previousQueue = setEventQueueOfManager(&queueOf);
  }
  void TearDown() override {
    queue.clear();
    for (CBaseNode* node : owned) node->drop();
    owned.clear();
    manager->drop();
    setEventQueueOfManager(previousQueue);
    current = nullptr;
  }

  template <typename T>
  T* make(const char* nodeName, CBaseNode* parentNode = nullptr) {
    T* node = new T(nodeName, parentNode);
    owned.push_back(node);
    return node;
  }

  void join(CBaseNode* root) { root->setSceneManager(manager, nullptr); }

  static bool key(CBaseNode* node, u32 code) {
    CEventKeyInputDown* event = new CEventKeyInputDown(u'\0', code, false, false, false);
    const bool handled = node->sendEvent(SendMode::ChildrenThenSelf, event);
    event->drop();
    return handled;
  }

  static INodeEventQueue* queueOf(CSceneManager*) { return &current->queue; }

  static ControlFocus* current;
  FakeQueue queue;
  CSceneManager* manager = nullptr;
  std::vector<CBaseNode*> owned;
  EventQueueOfManager previousQueue = nullptr;
};

ControlFocus* ControlFocus::current = nullptr;

constexpr u32 kLeft = 37, kUp = 38, kRight = 39, kDown = 40;

// A scene S with a panel P holding buttons A and B; A names B on its right.
TEST_F(ControlFocus, FocusClimbsTheChainAndArrowKeysMoveItBetweenSiblings) {
  Control* s = make<Control>("S");
  Control* p = make<Control>("P", s);
  Control* a = make<Control>("A", p);
  Control* b = make<Control>("B", p);
  a->setNavRightObjectName(id("B"));
  b->setNavLeftObjectName(id("A"));
  join(s);

  a->setFocused(true);
  EXPECT_TRUE(a->isFocused());
  EXPECT_TRUE(p->isFocused());
  EXPECT_TRUE(s->isFocused());
  EXPECT_FALSE(b->isFocused());
  EXPECT_EQ(p->getFocusedChild(), a);
  EXPECT_EQ(s->getFocusedChild(), p);
  EXPECT_EQ(queue.log, (Strings{"61:S", "61:P", "61:A"}));
  EXPECT_NE(a->getEventMask() & EventCategory::KeyInput, 0u);
  queue.clear();

  // The key passes the focused chain down to A, which has no focused child; P takes it.
  EXPECT_TRUE(key(s, kRight));
  EXPECT_TRUE(b->isFocused());
  EXPECT_FALSE(a->isFocused());
  EXPECT_EQ(p->getFocusedChild(), b);
  // B's request reaches P, which unfocuses A before B's own notification is queued.
  EXPECT_EQ(queue.log, (Strings{"63:A", "61:B"}));

  EXPECT_TRUE(key(s, kLeft));
  EXPECT_TRUE(a->isFocused());
  EXPECT_FALSE(b->isFocused());

  // Names that are not set, other keys.
  EXPECT_FALSE(key(s, kLeft));
  EXPECT_FALSE(key(s, kUp));
  EXPECT_FALSE(key(s, 13));
  EXPECT_TRUE(a->isFocused());
}

TEST_F(ControlFocus, NavigationTargets) {
  Control* p = make<Control>("P");
  Control* a = make<Control>("A", p);
  Control* up = make<Control>("Up", p);
  Control* down = make<Control>("Down", p);
  Control* shy = make<Control>("Shy", p);
  make<Plain>("Sprite", p);
  Plain* group = make<Plain>("Group", p);
  make<Control>("Deep", group);
  shy->setWantFocus(false);
  join(p);

  struct Case {
    u32 code;
    const char* name;
    bool handled;
    Control* focusedAfter;
  };
  const Case cases[] = {
      {kUp, "Up", true, up},
      {kDown, "Down", true, down},
      {kRight, "Shy", false, a},      // does not want focus
      {kRight, "Sprite", false, a},   // not a control
      {kRight, "Deep", false, a},     // a grandchild is not found
      {kRight, "Missing", false, a},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    a->setFocused(true);
    a->setNavUpObjectName(NameId());
    a->setNavDownObjectName(NameId());
    a->setNavRightObjectName(NameId());
    if (c.code == kUp) a->setNavUpObjectName(id(c.name));
    if (c.code == kDown) a->setNavDownObjectName(id(c.name));
    if (c.code == kRight) a->setNavRightObjectName(id(c.name));
    EXPECT_EQ(key(p, c.code), c.handled);
    EXPECT_EQ(p->getFocusedChild(), c.focusedAfter);
    EXPECT_TRUE(c.focusedAfter->isFocused());
  }
}

TEST_F(ControlFocus, FocusingIsIdempotentAndRespectsWantFocus) {
  Control* p = make<Control>("P");
  Control* a = make<Control>("A", p);
  join(p);

  a->setFocused(true);
  a->setFocused(true);
  EXPECT_EQ(p->focusRequests, 1);
  EXPECT_EQ(queue.log, (Strings{"61:P", "61:A"}));
  queue.clear();

  Control* shy = make<Control>("Shy", p);
  shy->setWantFocus(false);
  shy->setFocused(true);
  EXPECT_FALSE(shy->isFocused());
  EXPECT_EQ(p->getFocusedChild(), a);
  EXPECT_TRUE(queue.log.empty());
  EXPECT_EQ(shy->getEventMask() & EventCategory::KeyInput, 0u);

  // A request is still taken, so it climbs no further.
  CEventNodeFocus* request = new CEventNodeFocus(nullptr, nullptr);
  EXPECT_TRUE(shy->onEvent(request));
  request->drop();
  EXPECT_FALSE(shy->isFocused());
}

TEST_F(ControlFocus, DefaultChildOnGainingFocus) {
  // Without a default name the last control child decides.
  Control* p = make<Control>("P");
  Control* first = make<Control>("First", p);
  Control* last = make<Control>("Last", p);
  make<Plain>("Sprite", p);
  join(p);
  p->setFocused(true);
  EXPECT_TRUE(last->isFocused());
  EXPECT_FALSE(first->isFocused());
  EXPECT_EQ(p->getFocusedChild(), last);

  // The last control not wanting focus still takes the request: nobody is focused.
  Control* q = make<Control>("Q");
  Control* q1 = make<Control>("Q1", q);
  Control* q2 = make<Control>("Q2", q);
  q2->setWantFocus(false);
  q->setFocused(true);
  EXPECT_FALSE(q1->isFocused());
  EXPECT_FALSE(q2->isFocused());
  EXPECT_EQ(q->getFocusedChild(), nullptr);

  // A default name picks its child.
  Control* r = make<Control>("R");
  Control* r1 = make<Control>("R1", r);
  make<Control>("R2", r);
  r->setDefaultFocusObject(id("R1"));
  r->setFocused(true);
  EXPECT_TRUE(r1->isFocused());
  EXPECT_EQ(r->getFocusedChild(), r1);
}

TEST_F(ControlFocus, RefocusedPanelKeepsItsFocusedChild) {
  Control* s = make<Control>("S");
  Control* p = make<Control>("P", s);
  Control* a = make<Control>("A", p);
  Control* b = make<Control>("B", p);
  p->setDefaultFocusObject(id("B"));
  join(s);

  a->setFocused(true);
  p->setFocused(false);
  EXPECT_FALSE(p->isFocused());
  EXPECT_TRUE(a->isFocused());
  EXPECT_EQ(p->getFocusedChild(), a);

  p->setFocused(true);
  EXPECT_TRUE(a->isFocused());
  EXPECT_FALSE(b->isFocused());
}

// An unfocused control is passed over by key input even when it remembers a focused child of
// its own that could navigate.
TEST_F(ControlFocus, KeyInputSkipsUnfocusedControls) {
  Control* p = make<Control>("P");
  Control* a = make<Control>("A", p);
  Control* a1 = make<Control>("A1", a);
  Control* a2 = make<Control>("A2", a);
  Control* b = make<Control>("B", p);
  a1->setNavRightObjectName(id("A2"));
  join(p);

  a1->setFocused(true);
  EXPECT_TRUE(key(p, kRight));
  EXPECT_TRUE(a2->isFocused());
  a2->setNavLeftObjectName(id("A1"));

  b->setFocused(true);
  EXPECT_FALSE(a->isFocused());
  EXPECT_TRUE(a2->isFocused());
  EXPECT_FALSE(key(p, kLeft));
  EXPECT_TRUE(a2->isFocused());
  EXPECT_FALSE(a1->isFocused());
}

TEST_F(ControlFocus, RemovedFocusedChildIsForgotten) {
  Control* s = make<Control>("S");
  Control* p = make<Control>("P", s);
  Control* b = make<Control>("B", p);
  join(s);

  // A lives only in the tree, so removing it destroys it.
  bool aDestroyed = false;
  Control* a = new Control("A", nullptr);
  a->destroyed = &aDestroyed;
  a->setNavRightObjectName(id("B"));
  p->addChild(a);
  a->drop();
  a->setFocused(true);
  ASSERT_EQ(p->getFocusedChild(), a);
  queue.clear();  // the queue holds A too

  p->removeChild(a);
  ASSERT_TRUE(aDestroyed);
  EXPECT_EQ(p->getFocusedChild(), nullptr);
  EXPECT_EQ(s->getFocusedChild(), p);

  // Keys find no focused child; the next focus gain picks a default instead.
  EXPECT_FALSE(key(s, kRight));
  p->setFocused(false);
  p->setFocused(true);
  EXPECT_TRUE(b->isFocused());
  EXPECT_EQ(p->getFocusedChild(), b);
}

TEST_F(ControlFocus, FocusedDescendantLeavingWithItsBranchIsForgotten) {
  Control* p = make<Control>("P");
  Plain* group = new Plain("Group", p);
  group->drop();
  Control* a = make<Control>("A", group);
  join(p);

  a->setFocused(true);
  // The plain node between them does not take the request: P records A itself.
  EXPECT_EQ(p->getFocusedChild(), a);

  p->removeAllChildren();
  EXPECT_EQ(p->getFocusedChild(), nullptr);

  Control* q = make<Control>("Q");
  Control* q1 = make<Control>("Q1", q);
  q1->setFocused(true);
  // Moving the child elsewhere detaches it too.
  p->addChild(q1);
  EXPECT_EQ(q->getFocusedChild(), nullptr);
}

TEST_F(ControlFocus, FocusedChildMovedWithinTheControlIsKept) {
  Control* p = make<Control>("P");
  Plain* left = new Plain("Left", p);
  left->drop();
  Plain* right = new Plain("Right", p);
  right->drop();
  Control* a = make<Control>("A", left);
  join(p);
  a->setFocused(true);
  ASSERT_EQ(p->getFocusedChild(), a);

  // To the front among its siblings, into another group, up to the control, back down.
  left->addChild(a);
  EXPECT_EQ(p->getFocusedChild(), a);
  right->addChild(a);
  EXPECT_EQ(p->getFocusedChild(), a);
  p->addChild(a);
  EXPECT_EQ(p->getFocusedChild(), a);
  a->setParent(left);
  EXPECT_EQ(p->getFocusedChild(), a);
  right->insertChildAfter(a, nullptr);
  EXPECT_EQ(p->getFocusedChild(), a);
  p->addChild(right);
  EXPECT_EQ(p->getFocusedChild(), a);
  EXPECT_TRUE(a->isFocused());

  // Out of the control it is forgotten, as when it is removed.
  Control* other = make<Control>("Other");
  other->addChild(a);
  EXPECT_EQ(p->getFocusedChild(), nullptr);
}

}  // namespace
}  // namespace quarl::scene
