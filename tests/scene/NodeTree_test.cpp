// The base node in a tree: children, search, transforms, colours, hit tests and drawing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/BaseNode.h"
#include "engine/scene/SceneManager.h"
#include "engine/video/QuadBatch.h"
#include "tests/support/RecordingVideoDriver.h"

using namespace quarl;
using namespace quarl::scene;

namespace {

using NodeRef = RefHolder<CBaseNode>;

// Builds a child under parent with a name; the parent holds the only reference.
CBaseNode* addNamed(CBaseNode* parent, const char* name) {
  // The constructor attaches the child to parent; dropping the reference from new leaves the
  // parent's attachment as the only one, which the tree tests read as a count of 1.
  CBaseNode* child = new CBaseNode(nullptr, parent, nullptr);
  child->setName(NameId(name));
  child->drop();
  return child;
}

// Copies the children in index order so a test can compare the whole order with one vector
// equality.
std::vector<CBaseNode*> childrenOf(const CBaseNode* node) {
  std::vector<CBaseNode*> result;
  for (u32 i = 0; i < node->getChildCount(); ++i) result.push_back(node->getChild(i));
  return result;
}

// A root that records what leaves its subtree and answers the sort flag, as a scene manager.
class CRootNode : public CBaseNode {
public:
  // Built with no parent, so it is a tree root; each test that makes one releases it with drop
  // when done.
  CRootNode() : CBaseNode(nullptr, nullptr, nullptr) {}
  // Called when a subtree leaves the tree; the removal test shows that a node detached several
  // levels down still reaches this root, and that only the top node of the subtree is reported,
  // not its descendants.
  void onNodeDetached(CBaseNode* subtreeRoot) override {
    detached.push_back(subtreeRoot);
    // Still intact when the notice arrives.
    detachedChildCounts.push_back(subtreeRoot->getChildCount());
  }
  // The render test sets this and shows that a group's draw order ignores it and follows the flag
  // of the group's own scene manager.
  bool sortsDrawList() const override { return sorting; }

  std::vector<CBaseNode*> detached;
  std::vector<u32> detachedChildCounts;
  bool sorting = false;
};

// A node whose hit area is its bounds.
class CHitNode : public CBaseNode {
public:
  // Dropping in the constructor leaves the parent holding the only reference, as addNamed does for
  // plain nodes.
  explicit CHitNode(CBaseNode* parent) : CBaseNode(nullptr, parent, nullptr) { drop(); }
  // The base class answers no hit even for a point inside its bounds, so only nodes of this type
  // can be found by getNodeAt and getChildAt.
  bool hitTest(const vector3df& point) override { return isPointInside(point); }
};

// A node that draws: one item of its own, then its children; rendering logs its name and
// whether the scissor was on, and leaves one quad pending in the batch.
class CDrawNode : public CBaseNode {
public:
  // Like CHitNode, the constructor gives up its own reference so the parent keeps the node alive;
  // log must outlive every render call.
  CDrawNode(CBaseNode* parent, const char* label, std::vector<std::string>* log)
      : CBaseNode(nullptr, parent, nullptr), label(label), log(log) {
    drop();
  }
  // Returning early for an invisible node also skips its subtree and leaves any pending transform
  // or colour change unrefreshed.
  void collectRenderItems(array<SRenderItem>& items) override {
    if (!isVisible()) return;
    // The world matrix must be current before its depth element is read below; otherwise a node
    // moved since the last refresh would be sorted at its old depth.
    if (isTransformDirty()) updateWorldTransform();
    if (isColorDirty()) updateWorldColor();
    SRenderItem item;
    item.node = this;
    // Each node's own material address is its texture key, so items of different nodes differ in
    // the texture tie-break of the item ordering.
    item.textureKey = &material;
    // Element 14 gives the node's world z: a node set to z 2 under a root at 0 yields depth 2.
    item.depth = getWorldMatrix()[14];
    items.push_back(item);
    // The node's own item goes before its children's, so in unsorted order a parent is listed
    // ahead of its subtree.
    for (u32 i = 0; i < getChildCount(); ++i) getChild(i)->collectRenderItems(items);
  }
  void render(video::IVideoDriver* driver, u32 /*flag*/) override {
    // Precondition: the driver must be a CRecordingVideoDriver, since it is cast without a check.
    const bool clipped = static_cast<test::CRecordingVideoDriver*>(driver)->isScissorEnabled();
    log->push_back(label + (clipped ? " clipped" : " unclipped"));
    const vector2df corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // The quad stays pending in the batch; the group test checks that such quads are flushed while
    // the scissor is still on.
    driver->getQuadBatch()->addQuad(&material, corners, corners, 0.0f, SColor(0xFFFFFFFF));
  }

  std::string label;
  std::vector<std::string>* log;
  video::SMaterial material;
};

// local is taken by value, so the transform changes only the copy; the tolerance absorbs the
// inexact sine and cosine of rotated matrices.
void expectPoint(const CBaseNode& node, vector3df local, f32 x, f32 y, f32 z) {
  node.getWorldMatrix().transformVect(local);
  EXPECT_NEAR(local.x, x, 1e-4f);
  EXPECT_NEAR(local.y, y, 1e-4f);
  EXPECT_NEAR(local.z, z, 1e-4f);
}

}  // namespace

// --- tree ---

TEST(NodeTree, AddChildMovesANodeBetweenParents) {
  NodeRef first(new CBaseNode(nullptr, nullptr, nullptr));
  NodeRef second(new CBaseNode(nullptr, nullptr, nullptr));
  CBaseNode* a = addNamed(first.get(), "a");
  CBaseNode* b = addNamed(first.get(), "b");
  // One reference only, held by first.
  EXPECT_EQ(a->getReferenceCount(), 1);

  second->addChild(a);
  // Moving between parents keeps the count at one: the old parent's reference is given up as the
  // new one is taken.
  EXPECT_EQ(a->getReferenceCount(), 1);
  EXPECT_EQ(a->getParent(), second.get());
  EXPECT_EQ(childrenOf(first.get()), std::vector<CBaseNode*>{b});
  EXPECT_EQ(childrenOf(second.get()), std::vector<CBaseNode*>{a});

  // Adding to the parent it already has moves it to the end.
  CBaseNode* c = addNamed(second.get(), "c");
  second->addChild(a);
  EXPECT_EQ(childrenOf(second.get()), (std::vector<CBaseNode*>{c, a}));
  // The move within one parent neither adds nor loses a reference.
  EXPECT_EQ(a->getReferenceCount(), 1);

  // Neither null nor the node itself is added.
  second->addChild(nullptr);
  second->addChild(second.get());
  // Both calls were ignored: the children are still c and a, and second did not become its own
  // parent.
  EXPECT_EQ(second->getChildCount(), 2u);
  EXPECT_EQ(second->getParent(), nullptr);
}

TEST(NodeTree, InsertChildAfterPlacesTheChild) {
  NodeRef parent(new CBaseNode(nullptr, nullptr, nullptr));
  CBaseNode* a = addNamed(parent.get(), "a");
  CBaseNode* b = addNamed(parent.get(), "b");
  NodeRef stranger(new CBaseNode(nullptr, nullptr, nullptr));

  struct Case {
    const char* what;
    CBaseNode* after;
    std::vector<const char*> order;
  };
  // Each case inserts a fresh x among the same a and b: with null it goes first, behind a child it
  // goes right after that child, and behind a node that is no child it is appended.
  const Case cases[] = {
      {"null after: at the front", nullptr, {"x", "a", "b"}},
      {"behind a child", a, {"a", "x", "b"}},
      {"behind the last", b, {"a", "b", "x"}},
      {"after not a child: at the end", stranger.get(), {"a", "b", "x"}},
  };
  for (const Case& c : cases) {
    CBaseNode* x = new CBaseNode(nullptr, nullptr, nullptr);
    x->setName(NameId("x"));
    // x is dropped only after insertion, so the parent's reference keeps it alive for the checks
    // below.
    parent->insertChildAfter(x, c.after);
    x->drop();
    EXPECT_EQ(x->getParent(), parent.get()) << c.what;
    ASSERT_EQ(parent->getChildCount(), c.order.size()) << c.what;
    for (u32 i = 0; i < c.order.size(); ++i) EXPECT_EQ(parent->getChild(i)->getName(), NameId(c.order[i])) << c.what;
    // Removing x returns true and restores a and b, so each case starts from the same two
    // children.
    EXPECT_TRUE(parent->removeChild(x)) << c.what;
  }
}

TEST(NodeTree, RemoveChildClearsTheSubtreeAndNotifiesTheRoot) {
  CRootNode* root = new CRootNode();
  int managerStandIn = 0;
  CSceneManager* manager = reinterpret_cast<CSceneManager*>(&managerStandIn);
  // Nodes added below the root later report this same manager, and removal clears it through the
  // whole detached subtree.
  root->setSceneManager(manager, nullptr);
  CBaseNode* a = addNamed(root, "a");
  CBaseNode* b = addNamed(root, "b");
  CBaseNode* a1 = addNamed(a, "a1");
  CBaseNode* a11 = addNamed(a1, "a11");
  EXPECT_EQ(a11->getSceneManager(), manager);

  NodeRef stranger(new CBaseNode(nullptr, nullptr, nullptr));
  // A node that is no child is refused with false and sends no notice.
  EXPECT_FALSE(root->removeChild(stranger.get()));
  EXPECT_TRUE(root->detached.empty());

  // A node removed deep down reaches the root's notice through its ancestors.
  EXPECT_TRUE(a1->removeChild(a11));
  EXPECT_EQ(root->detached, std::vector<CBaseNode*>{a11});
  // a12 is added so that a1 still has a child when a is removed, which shows the descendants stay
  // linked to each other.
  CBaseNode* a12 = addNamed(a1, "a12");

  // The extra reference keeps a alive after removal; the count of one afterwards shows the root
  // released its own.
  a->grab();
  EXPECT_TRUE(root->removeChild(a));
  EXPECT_EQ(a->getReferenceCount(), 1);
  EXPECT_EQ(a->getParent(), nullptr);
  EXPECT_EQ(a->getSceneManager(), nullptr);
  EXPECT_EQ(a1->getSceneManager(), nullptr);
  EXPECT_EQ(a12->getSceneManager(), nullptr);
  EXPECT_EQ(a1->getParent(), a);
  EXPECT_EQ(childrenOf(root), std::vector<CBaseNode*>{b});
  // Only the top of each removed subtree is reported, in removal order: a11, then a, but neither
  // a1 nor a12.
  EXPECT_EQ(root->detached, (std::vector<CBaseNode*>{a11, a}));
  EXPECT_EQ(root->detachedChildCounts.back(), 1u);
  // The removed subtree keeps its internal links, yet no longer counts as lying under root.
  EXPECT_TRUE(a12->isInSubtreeOf(a));
  EXPECT_FALSE(a12->isInSubtreeOf(root));
  a->drop();

  root->detached.clear();
  // removeAllChildren sends one notice per direct child; only b is left at this point.
  root->removeAllChildren();
  EXPECT_EQ(root->detached, std::vector<CBaseNode*>{b});
  EXPECT_EQ(root->getChildCount(), 0u);
  root->drop();
}

TEST(NodeTree, TemplateRootHasAParentButIsNoChild) {
  NodeRef control(new CBaseNode(nullptr, nullptr, nullptr));
  CBaseNode* child = addNamed(control.get(), "child");
  CBaseNode* templateRoot = new CBaseNode(nullptr, nullptr, nullptr);
  // A template root given a parent records that parent but joins neither the parent's child list
  // nor its name search.
  templateRoot->setTemplateRoot(true);
  templateRoot->setParent(control.get());
  EXPECT_EQ(templateRoot->getParent(), control.get());
  EXPECT_EQ(childrenOf(control.get()), std::vector<CBaseNode*>{child});
  // The attachment's reference is the one the control keeps.
  EXPECT_EQ(templateRoot->getReferenceCount(), 2);
  templateRoot->setName(NameId("child2"));
  EXPECT_EQ(control->findChild(NameId("child2"), -1), nullptr);
  templateRoot->drop();
  // Two drops release the reference from new and the one the attachment took.
  templateRoot->drop();
}

// --- search ---

TEST(NodeTree, FindChildHonoursTheDepth) {
  NodeRef root(new CBaseNode(nullptr, nullptr, nullptr));
  CBaseNode* child = addNamed(root.get(), "child");
  CBaseNode* grand = addNamed(child, "grand");
  CBaseNode* great = addNamed(grand, "great");

  struct Case {
    const char* name;
    s32 depth;
    CBaseNode* expected;
  };
  // Depth 1 means direct children only, and each higher depth adds one level; 0 and -1 search
  // without limit, while -5 reaches child but not grand.
  const Case cases[] = {
      {"child", 1, child},  {"grand", 1, nullptr}, {"grand", 2, grand},  {"great", 2, nullptr},
      {"great", 3, great},  {"great", 0, great},   {"great", -1, great}, {"child", -5, child},
      {"grand", -5, nullptr}, {"missing", -1, nullptr},
  };
  for (const Case& c : cases)
    EXPECT_EQ(root->findChild(NameId(c.name), c.depth), c.expected) << c.name << " at depth " << c.depth;

  // The node itself is never compared.
  root->setName(NameId("self"));
  EXPECT_EQ(root->findChild(NameId("self"), -1), nullptr);
}

TEST(NodeTree, FindChildSearchesAnEarlierSubtreeBeforeLaterGrandchildren) {
  NodeRef root(new CBaseNode(nullptr, nullptr, nullptr));
  CBaseNode* a = addNamed(root.get(), "A");
  CBaseNode* b = addNamed(root.get(), "B");
  CBaseNode* a1 = addNamed(a, "A1");
  CBaseNode* deepX = addNamed(a1, "x");
  CBaseNode* shallowX = addNamed(b, "x");
  // The search descends into A's subtree before it looks at B's children, so the x three levels
  // down under A wins over the x two levels down under B.
  EXPECT_EQ(root->findChild(NameId("x"), -1), deepX);
  EXPECT_NE(root->findChild(NameId("x"), -1), shallowX);
  // With depth 2 the deep one is out of reach.
  EXPECT_EQ(root->findChild(NameId("x"), 2), shallowX);
  // A direct child of that name beats both.
  CBaseNode* directX = addNamed(root.get(), "x");
  EXPECT_EQ(root->findChild(NameId("x"), -1), directX);
}

// --- transforms ---

TEST(NodeTree, LocalTransformTurnsAndScalesAboutThePivot) {
  NodeRef node(new CBaseNode(nullptr, nullptr, nullptr));
  node->setScale(vector3df(2, 2, 1));
  node->setPivotPoint(vector2df(50, 50));
  node->setPosition(vector3df(100, 100, 0));
  node->refreshWorldTransform();
  EXPECT_FALSE(node->isTransformDirty());
  // Scale 2 about the pivot (50,50), placed at (100,100): the pivot lands on the position; (0,0)
  // lies 50 left of and 50 above the pivot, so it moves 100 from it, to (0,0); (100,50) lies 50
  // right, so it goes to (200,100).
  expectPoint(*node.get(), vector3df(50, 50, 0), 100, 100, 0);
  expectPoint(*node.get(), vector3df(0, 0, 0), 0, 0, 0);
  expectPoint(*node.get(), vector3df(100, 50, 0), 200, 100, 0);

  // A pure z rotation: x' = x cos a - y sin a, y' = x sin a + y cos a, about the pivot.
  node->setScale(vector3df(1, 1, 1));
  node->setRotation(vector3df(0, 0, 90));
  node->refreshWorldTransform();
  expectPoint(*node.get(), vector3df(50, 50, 0), 100, 100, 0);
  // With a 90 degree turn, the offset (10,0) from the pivot becomes (0,10), giving (100,110); the
  // offset (0,10) becomes (-10,0), giving (90,100).
  expectPoint(*node.get(), vector3df(60, 50, 0), 100, 110, 0);
  expectPoint(*node.get(), vector3df(50, 60, 0), 90, 100, 0);
  // The world position is where the local origin lands, not the position that was set: its offset
  // (-50,-50) turns to (50,-50), giving (150,50).
  EXPECT_NEAR(node->getWorldPosition().x, 150, 1e-4f);
  EXPECT_NEAR(node->getWorldPosition().y, 50, 1e-4f);
}

TEST(NodeTree, WorldTransformComposesWithTheParentIn2D) {
  NodeRef parent(new CBaseNode(nullptr, nullptr, nullptr));
  parent->setPosition(vector3df(100, 50, 1));
  parent->setRotation(vector3df(0, 0, 90));
  CBaseNode* child = addNamed(parent.get(), "child");
  child->setPosition(vector3df(10, 0, 2));
  CBaseNode* grand = addNamed(child, "grand");
  grand->setPosition(vector3df(0, 0, 4));
  parent->updateWorldTransform();

  EXPECT_FALSE(child->isTransformDirty());
  // The child's (10,0) turned 90 degrees becomes (0,10); added to the parent's (100,50) that gives
  // (100,60), and z adds as 1 plus 2. A child-local x of 5 moves 5 further along y, giving
  // (100,65).
  expectPoint(*child, vector3df(0, 0, 0), 100, 60, 3);
  expectPoint(*child, vector3df(5, 0, 0), 100, 65, 3);
  // Depth is the sum of the z positions along the path.
  EXPECT_FLOAT_EQ(grand->getWorldPosition().z, 7);

  // A parent's x rotation does not reach the elements the 2D product leaves alone.
  NodeRef tilted(new CBaseNode(nullptr, nullptr, nullptr));
  tilted->setRotation(vector3df(90, 0, 0));
  tilted->setPosition(vector3df(1, 1, 0));
  CBaseNode* flat = addNamed(tilted.get(), "flat");
  flat->setPosition(vector3df(3, 0, 0));
  tilted->updateWorldTransform();
  // The parent's own matrix does show the tilt, with element 6 near 1, while the child's elements
  // 6, 9 and 10 keep the values of an untilted matrix.
  EXPECT_NEAR(tilted->getWorldMatrix()[6], 1, 1e-6f);
  EXPECT_FLOAT_EQ(flat->getWorldMatrix()[6], 0);
  EXPECT_FLOAT_EQ(flat->getWorldMatrix()[9], 0);
  EXPECT_FLOAT_EQ(flat->getWorldMatrix()[10], 1);
}

TEST(NodeTree, IdentityOperandsCopyTheOtherMatrix) {
  // Under an identity parent the child's world is its local matrix.
  NodeRef parent(new CBaseNode(nullptr, nullptr, nullptr));
  CBaseNode* child = addNamed(parent.get(), "child");
  child->setPosition(vector3df(4, 5, 6));
  child->setRotation(vector3df(30, 0, 0));
  parent->updateWorldTransform();
  // The matrices are compared exactly rather than with a tolerance, so an identity parent must
  // pass the child's local matrix through unchanged.
  EXPECT_TRUE(child->getWorldMatrix() == child->getLocalMatrix());

  // A child without a transform of its own takes the parent's whole matrix.
  parent->setRotation(vector3df(30, 20, 10));
  parent->setPosition(vector3df(1, 2, 3));
  child->setPosition(vector3df(0, 0, 0));
  child->setRotation(vector3df(0, 0, 0));
  parent->updateWorldTransform();
  // Also exact: an identity child must yield the parent's matrix unchanged, including its rotation
  // about all three axes.
  EXPECT_TRUE(child->getWorldMatrix() == parent->getWorldMatrix());
}

// --- colours ---

TEST(NodeTree, WorldColourIsTheChannelProductOfTheTints) {
  struct Case {
    u32 parentTint;
    u32 childTint;
    u32 expected;
  };
  // Each channel is multiplied separately: 0x80 times 0x80 gives 0x40, 0xFF leaves the other value
  // unchanged even when it is 0x01, and 0x00 clears the channel.
  const Case cases[] = {
      {0x80FFFFFF, 0x80FFFFFF, 0x40FFFFFF},
      {0xFFFFFFFF, 0x12345678, 0x12345678},
      {0xFF808080, 0xFF000080, 0xFF000040},
      {0x01010101, 0xFFFFFFFF, 0x01010101},
      {0xFFFFFFFF, 0x00000000, 0x00000000},
  };
  for (const Case& c : cases) {
    NodeRef parent(new CBaseNode(nullptr, nullptr, nullptr));
    parent->setTintColor(SColor(c.parentTint));
    CBaseNode* child = addNamed(parent.get(), "child");
    child->setTintColor(SColor(c.childTint));
    parent->updateWorldColor();
    // The parent has no parent, so its world colour is its tint.
    EXPECT_EQ(parent->getWorldColor().value, c.parentTint);
    EXPECT_EQ(child->getWorldColor().value, c.expected) << std::hex << c.parentTint << " x " << c.childTint;
    EXPECT_FALSE(child->isColorDirty());
  }
}

// --- hit tests ---

TEST(NodeTree, PointsOnTheBorderAreOutside) {
  NodeRef node(new CBaseNode(nullptr, nullptr, nullptr));
  node->setPosition(vector3df(10, 20, 0));
  node->setBounds(vector3df(100, 50, 0));
  node->refreshWorldTransform();
  struct Case {
    f32 x, y;
    bool inside;
  };
  // The node spans x 10 to 110 and y 20 to 70; points exactly on an edge count as outside, while
  // points half a unit in count as inside.
  const Case cases[] = {
      {60, 45, true},  {10, 45, false},   {110, 45, false}, {60, 20, false},   {60, 70, false},
      {10.5f, 20.5f, true}, {109.5f, 69.5f, true}, {5, 45, false}, {60, 71, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(node->isPointInside(vector3df(c.x, c.y, 0)), c.inside) << c.x << ", " << c.y;
  // The base hitTest answers false even for an inside point.
  EXPECT_FALSE(node->hitTest(vector3df(60, 45, 0)));

  // Without an inverse the point is tested as it is.
  node->setScale(vector3df(0, 0, 0));
  node->refreshWorldTransform();
  // A zero scale leaves the world matrix without an inverse, so the point is compared
  // untransformed with bounds 0 to 100: (5,5) is inside even though it lies left of the node's
  // position at x 10.
  EXPECT_TRUE(node->isPointInside(vector3df(5, 5, 0)));
  EXPECT_FALSE(node->isPointInside(vector3df(105, 5, 0)));
}

TEST(NodeTree, GetNodeAtAnswersInArrayOrderAndGetChildAtFromTheTop) {
  NodeRef root(new CBaseNode(nullptr, nullptr, nullptr));
  CHitNode* first = new CHitNode(root.get());
  CHitNode* second = new CHitNode(root.get());
  second->setPosition(vector3df(50, 50, 1));
  CHitNode* inner = new CHitNode(first);
  inner->setBounds(vector3df(10, 10, 0));
  root->updateWorldTransform();
  const vector3df overlap(60, 60, 0);

  // At the overlap, getNodeAt returns the first hit in child order, while getChildAt checks from
  // the last child, so the two answers differ.
  EXPECT_EQ(root->getNodeAt(overlap), first);
  EXPECT_EQ(root->getChildAt(overlap), second);
  // The node itself before its children.
  EXPECT_EQ(root->getNodeAt(vector3df(5, 5, 0)), first);
  EXPECT_EQ(first->getChildAt(vector3df(5, 5, 0)), inner);
  EXPECT_EQ(root->getNodeAt(vector3df(300, 300, 0)), nullptr);

  // A node that cannot be hit, or that is invisible, is passed over and the next candidate
  // answers; an invisible root hides its whole subtree.
  first->setCanBeHit(false);
  EXPECT_EQ(root->getNodeAt(overlap), second);
  first->setCanBeHit(true);
  first->setVisible(false);
  EXPECT_EQ(root->getNodeAt(overlap), second);
  root->setVisible(false);
  EXPECT_EQ(root->getNodeAt(overlap), nullptr);
}

// --- drawing ---

TEST(NodeTree, RenderItemsOrderByDepthThenTexture) {
  int textures[2];
  const void* low = &textures[0];
  const void* high = &textures[1];
  struct Case {
    SRenderItem a, b;
    bool aFirst;
  };
  // Items order by depth first; only at equal depth does the texture key decide, by address, with
  // null before any other key; two equal items are not less than each other.
  const Case cases[] = {
      {{nullptr, high, 1.0f}, {nullptr, low, 2.0f}, true},
      {{nullptr, low, 2.0f}, {nullptr, high, 1.0f}, false},
      {{nullptr, low, 1.0f}, {nullptr, high, 1.0f}, true},
      {{nullptr, nullptr, 1.0f}, {nullptr, low, 1.0f}, true},
      {{nullptr, low, 1.0f}, {nullptr, low, 1.0f}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.a < c.b, c.aFirst);
}

TEST(NodeTree, CollectRenderItemsSkipsInvisibleNodesAndGroupsClippedChildren) {
  std::vector<std::string> log;
  NodeRef root(new CBaseNode(nullptr, nullptr, nullptr));
  CDrawNode* sprite = new CDrawNode(root.get(), "sprite", &log);
  sprite->setPositionZ(2);
  CBaseNode* hidden = addNamed(root.get(), "hidden");
  new CDrawNode(hidden, "under hidden", &log);
  hidden->setVisible(false);
  CBaseNode* group = addNamed(root.get(), "group");
  group->setChildrenClipped(true);
  group->setPositionZ(5);
  new CDrawNode(group, "clipped", &log);
  CBaseNode* emptyGroup = addNamed(root.get(), "empty group");
  emptyGroup->setChildrenClipped(true);

  array<SRenderItem> items;
  root->collectRenderItems(items);
  // The hidden subtree adds nothing; the clipped group lists one item for itself instead of its
  // child, with no texture key and its own depth 5; the clipped group without children lists none.
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].node, sprite);
  EXPECT_FLOAT_EQ(items[0].depth, 2);
  EXPECT_EQ(items[1].node, group);
  EXPECT_EQ(items[1].textureKey, nullptr);
  EXPECT_FLOAT_EQ(items[1].depth, 5);

  // An invisible node is not refreshed: a change made since stays pending.
  items.setUsed(0);
  // Moving the hidden node marks its transform dirty, and because collection skips invisible
  // nodes, it stays dirty.
  hidden->setPositionZ(3);
  root->collectRenderItems(items);
  EXPECT_TRUE(hidden->isTransformDirty());
  root->setVisible(false);
  root->setPositionZ(1);
  items.setUsed(0);
  root->collectRenderItems(items);
  EXPECT_EQ(items.size(), 0u);
  // An invisible root yields no items and leaves its own change pending as well.
  EXPECT_TRUE(root->isTransformDirty());
}

TEST(NodeTree, RenderDrawsAClippedGroupInsideItsScissor) {
  std::vector<std::string> log;
  CRootNode* root = new CRootNode();
  CBaseNode* group = addNamed(root, "group");
  group->setChildrenClipped(true);
  group->setPosition(vector3df(-5.5f, 20.2f, 0));
  group->setBounds(vector3df(100.9f, 50, 0));
  CDrawNode* far = new CDrawNode(group, "far", &log);
  far->setPositionZ(3);
  CDrawNode* near = new CDrawNode(group, "near", &log);
  near->setPositionZ(1);
  CDrawNode* nested = new CDrawNode(near, "nested", &log);
  nested->setPositionZ(1);
  // After this refresh, far sits at z 3, near at 1 and nested at 1 plus 1; the sorted case below
  // orders them by these values.
  root->updateWorldTransform();

  test::CRecordingVideoDriver driver;
  video::IQuadBatch* batch = driver.getQuadBatch();
  // Something drawn before the group is flushed before the scissor goes on. (Its material
  // differs from the children's, so only that first flush can draw it unclipped.)
  video::SMaterial before;
  // The different thickness makes this material unlike the children's, so its quad cannot join
  // their batch.
  before.thickness = 2.0f;
  const vector2df corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  batch->addQuad(&before, corners, corners, 0.0f, SColor(0xFFFFFFFF));

  group->render(&driver, 0);
  // Unsorted, the items go in collection order, each node before its children, and every child
  // sees the scissor on.
  EXPECT_EQ(log, (std::vector<std::string>{"far clipped", "near clipped", "nested clipped"}));
  ASSERT_FALSE(driver.draws.empty());
  // The first draw is the quad queued before the group, flushed before the scissor is enabled.
  EXPECT_FALSE(driver.draws[0].scissorEnabled);
  // The children's pending quads are drawn before the scissor goes off.
  EXPECT_TRUE(driver.draws.back().scissorEnabled);
  ASSERT_EQ(driver.scissorRects.size(), 1u);
  // The rectangle comes from position and bounds: -5.5 gives -5, 20.2 gives 20, the right edge
  // -5.5+100.9=95.4 gives 95, and the bottom 20.2+50=70.2 gives 70.
  EXPECT_EQ(driver.scissorRects[0], recti(-5, 20, 95, 70));
  // The scissor is switched on once and off once per render, which leaves it off.
  EXPECT_EQ(driver.scissorEnables, (std::vector<bool>{true, false}));
  EXPECT_FALSE(driver.isScissorEnabled());

  // The flag is the node's scene manager's, whatever the tree's root answers.
  log.clear();
  // The group has no scene manager yet, so the root's sort flag does not change its order.
  root->sorting = true;
  group->render(&driver, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"far clipped", "near clipped", "nested clipped"}));
  CSceneManager* manager = new CSceneManager(nullptr, nullptr, nullptr);
  group->setSceneManager(manager, nullptr);
  log.clear();
  group->render(&driver, 0);
  // A manager whose sort flag was never set leaves the order unsorted.
  EXPECT_EQ(log, (std::vector<std::string>{"far clipped", "near clipped", "nested clipped"}));
  // With the manager's sort flag the items go in depth order.
  manager->setSortDrawList(true);
  root->sorting = false;
  log.clear();
  group->render(&driver, 0);
  // Sorted by world depth: near at 1, nested at 2, far at 3.
  EXPECT_EQ(log, (std::vector<std::string>{"near clipped", "nested clipped", "far clipped"}));
  // The manager is detached from the group before it is dropped, so the node keeps no pointer to
  // it.
  group->setSceneManager(nullptr, nullptr);
  manager->drop();

  // A clipped node without children, or a node that is not clipped, draws nothing at all.
  driver.reset();
  CBaseNode* emptyGroup = addNamed(root, "empty");
  emptyGroup->setChildrenClipped(true);
  emptyGroup->render(&driver, 0);
  group->setChildrenClipped(false);
  group->render(&driver, 0);
  // Neither render left any recorded call on the driver.
  EXPECT_TRUE(driver.calls.empty());
  root->drop();
}
