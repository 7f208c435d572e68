// The base node's data: defaults, the layout word, the property table, serialisation, cloning.
#include <gtest/gtest.h>

#include "engine/core/ContentManager.h"
#include "engine/core/PropertyCollection.h"
#include "engine/core/PropertyData.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/NodeState.h"
#include "engine/content/ContentManager.h"

using namespace quarl;
using namespace quarl::scene;

namespace {

using NodeRef = RefHolder<CBaseNode>;

// Makes a node with no content key and no scene manager. As ConstructingWithAParentAddsTheNodeToIt
// shows, a node made with a parent has a reference count of 2, so the caller must drop its
// creation reference.
CBaseNode* makeNode(CBaseNode* parent = nullptr) { return new CBaseNode(nullptr, parent, nullptr); }

// A game-style class: its own id, clone in the standard form, and a count of onLoaded calls.
class CProbeNode : public CBaseNode {
public:
  using CBaseNode::CBaseNode;

  // Falls back to this node's own scene manager when none is given, and reuses this node's content
  // key. It copies the data with copyFrom and calls onLoaded once. With a parent, the constructor
  // has already made the parent take a reference, so dropping the creation one leaves the parent
  // as the only owner. Without a parent, the caller receives the creation reference.
  CBaseNode* clone(CBaseNode* newParent, CSceneManager* manager) override {
    if (!manager) manager = getSceneManager();
    CProbeNode* copy = new CProbeNode(&getContentKey(), newParent, manager);
    copy->copyFrom(this, manager);
    copy->onLoaded();
    if (newParent) copy->drop();
    return copy;
  }
  s32 getTypeId() const override { return NodeClassId::Scene; }
  // Accepts Scene and Control, then defers to the base. That is why nodeCast succeeds for both ids
  // and isKindOf(NodeClassId::Base) holds.
  bool isKindOf(s32 id) const override {
    return id == NodeClassId::Scene || id == NodeClassId::Control || CBaseNode::isKindOf(id);
  }
  // The clone test expects exactly 1, proving that the clone path calls onLoaded once on the copy.
  void onLoaded() override { ++loadedCount; }

  u32 loadedCount = 0;
};

// Sets a caller-owned flag when destroyed, so a test can see exactly when the last reference was
// released.
class CCountedObject : public IReferenceCounted {
public:
  explicit CCountedObject(bool* destroyed) : destroyed(destroyed) {}
  ~CCountedObject() override { *destroyed = true; }
  bool* destroyed;
};

PropertyHolder intValue(s32 v) {
  PropertyHolder h;
  makeIntProperty(h, v);
  return h;
}
PropertyHolder boolValue(bool v) {
  PropertyHolder h;
  makeBoolProperty(h, v);
  return h;
}
PropertyHolder stringValue(const char* v) {
  PropertyHolder h;
  makeStringProperty(h, v);
  return h;
}
PropertyHolder vector3Value(f32 x, f32 y, f32 z) {
  PropertyHolder h;
  makeVector3dProperty(h, vector3df(x, y, z));
  return h;
}
PropertyHolder vector2Value(f32 x, f32 y) {
  PropertyHolder h;
  makeVector2dProperty(h, vector2df(x, y));
  return h;
}
// Takes the colour as one packed u32 and wraps it in SColor.
PropertyHolder colorValue(u32 argb) {
  PropertyHolder h;
  makeColorProperty(h, SColor(argb));
  return h;
}

// Reads entries in index order, so the order in which serialize writes them can be compared.
std::vector<std::string> entryNames(const CPropertyCollection& collection) {
  std::vector<std::string> names;
  for (u32 i = 0; i < collection.getCount(); ++i) names.push_back(collection.getNameAt(i).c_str());
  return names;
}

}  // namespace

// A node made with a content key keeps the key's owner and name. With no parent, its reference
// count is 1.
TEST(BaseNode, FreshNodeHasTheDefaults) {
  content::CContentManager manager(nullptr, nullptr, nullptr);
  const ContentKey key(&manager, u"scenes/a.qscn");
  NodeRef node(new CBaseNode(&key, nullptr, nullptr));

  EXPECT_EQ(node->getReferenceCount(), 1);
  EXPECT_EQ(node->getEventMask(), 0x1023u);
  EXPECT_EQ(node->getContentFlags(), 0u);
  EXPECT_EQ(node->getContentKey().getOwner(), &manager);
  EXPECT_EQ(node->getContentKey().getName(), stringw(u"scenes/a.qscn"));
  EXPECT_EQ(node->getContentType(), fourcc('s', 'n', 'o', 'd'));
  // Id -1 is the empty name, used as the default for both the name and the default state.
  EXPECT_EQ(node->getName().getId(), -1);
  EXPECT_EQ(node->getDefaultState().getId(), -1);
  // Bounds and size both start at 100,100,0.
  EXPECT_EQ(node->getBounds(), vector3df(100, 100, 0));
  EXPECT_EQ(node->getSize(), vector3df(100, 100, 0));
  EXPECT_EQ(node->getScale(), vector3df(1, 1, 1));
  EXPECT_EQ(node->getPosition(), vector3df(0, 0, 0));
  EXPECT_EQ(node->getPivotPoint(), vector2df(0, 0));
  EXPECT_EQ(node->getTintColor().value, 0xFFFFFFFFu);
  EXPECT_EQ(node->getWorldColor().value, 0xFFFFFFFFu);
  EXPECT_TRUE(node->getWorldMatrix().getIdentityFlag());
  EXPECT_TRUE(node->isTransformDirty());
  EXPECT_TRUE(node->isColorDirty());
  EXPECT_TRUE(node->isVisible());
  EXPECT_TRUE(node->getCanBeHit());
  EXPECT_FALSE(node->isChildrenClipped());
  EXPECT_FALSE(node->isDebugDataVisible());
  EXPECT_FALSE(node->getBubbleAnimStateEvents());
  EXPECT_FALSE(node->isTemplateRoot());
  EXPECT_EQ(node->getNodeLayout(), 0u);
  EXPECT_EQ(node->getParent(), nullptr);
  EXPECT_EQ(node->getSceneManager(), nullptr);
  EXPECT_EQ(node->getCurrentState(), nullptr);

  EXPECT_EQ(node->getTypeName(), stringw(u"BaseNode"));
  EXPECT_EQ(node->getClassName(), stringw(u"BaseNode"));
  EXPECT_EQ(node->getTypeId(), 0);
  EXPECT_TRUE(node->isKindOf(0));
  EXPECT_FALSE(node->isKindOf(5));

  // A fresh node writes zero entries, because serialize writes only values that differ from the
  // defaults.
  CPropertyCollection collection;
  node->serialize(collection);
  EXPECT_EQ(collection.getCount(), 0u);
}

// The parent takes a reference, so the count is 2. child->drop() at the end releases the creation
// reference and leaves the parent as the only owner. getParentOf accepts null and returns null.
TEST(BaseNode, ConstructingWithAParentAddsTheNodeToIt) {
  NodeRef parent(makeNode());
  CBaseNode* child = makeNode(parent.get());
  EXPECT_EQ(child->getReferenceCount(), 2);
  ASSERT_EQ(parent->getChildCount(), 1u);
  EXPECT_EQ(parent->getChild(0), child);
  EXPECT_EQ(child->getParent(), parent.get());
  EXPECT_EQ(CBaseNode::getParentOf(child), parent.get());
  EXPECT_EQ(CBaseNode::getParentOf(nullptr), nullptr);
  child->drop();
}

// Each case first rebuilds both caches to clear the dirty flags, then makes one change. Transform
// setters dirty only the transform, the tint dirties only the colour, and visibility and name
// dirty neither.
TEST(BaseNode, SettersMarkTheCachesDirty) {
  NodeRef node(makeNode());
  struct Case {
    const char* what;
    void (*change)(CBaseNode&);
    bool transform;
    bool color;
  };
  const Case cases[] = {
      {"position", [](CBaseNode& n) { n.setPosition(vector3df(1, 2, 3)); }, true, false},
      {"position z", [](CBaseNode& n) { n.setPositionZ(4); }, true, false},
      {"rotation", [](CBaseNode& n) { n.setRotation(vector3df(0, 0, 9)); }, true, false},
      {"scale", [](CBaseNode& n) { n.setScale(vector3df(2, 2, 1)); }, true, false},
      {"bounds", [](CBaseNode& n) { n.setBounds(vector3df(5, 5, 0)); }, true, false},
      {"pivot", [](CBaseNode& n) { n.setPivotPoint(vector2df(1, 1)); }, true, false},
      {"tint", [](CBaseNode& n) { n.setTintColor(SColor(0x80FFFFFF)); }, false, true},
      {"visible", [](CBaseNode& n) { n.setVisible(false); }, false, false},
      {"name", [](CBaseNode& n) { n.setName(NameId("x")); }, false, false},
  };
  for (const Case& c : cases) {
    node->updateWorldTransform();
    node->updateWorldColor();
    c.change(*node.get());
    EXPECT_EQ(node->isTransformDirty(), c.transform) << c.what;
    EXPECT_EQ(node->isColorDirty(), c.color) << c.what;
  }
}

// The layout word packs six four-bit fields, from the top down: AlignmentX at bits 28-31,
// AlignmentY at 24-27, AnchorX at 20-23, AnchorY at 16-19, SizePolicyX at 12-15 and SizePolicyY at
// 8-11. For example, Y=5 and X=3 give 0x35000000.
TEST(BaseNode, LayoutSettersKeepTheOtherFields) {
  NodeRef node(makeNode());
  node->setProperty("AlignmentY", intValue(5));
  node->setProperty("AlignmentX", intValue(3));
  EXPECT_EQ(node->getNodeLayout(), 0x35000000u);

  // Only the low four bits are stored.
  node->setProperty("SizePolicyY", intValue(0x1F));
  // 0x1F is masked to 0xF and lands at bits 8-11, while the alignment fields already set are kept.
  EXPECT_EQ(node->getNodeLayout(), 0x35000F00u);

  struct Case {
    const char* key;
    s32 stored;
    s32 readBack;
    u32 bits;
  };
  // AlignmentX reads back as a signed nibble: 9 (binary 1001) reads as -7, 15 reads as -1, and 7
  // stays 7. The other fields read unsigned, so SizePolicyY stored as -1 keeps 0xF and reads back
  // 15.
  const Case cases[] = {
      {"AlignmentX", 9, -7, 0x90000000u},  // the top field reads back sign-extended
      {"AlignmentX", 7, 7, 0x70000000u},  {"AlignmentX", 15, -1, 0xF0000000u},
      {"AlignmentY", 9, 9, 0x09000000u},  {"AnchorX", 9, 9, 0x00900000u},
      {"AnchorY", 12, 12, 0x000C0000u},   {"SizePolicyX", 15, 15, 0x0000F000u},
      {"SizePolicyY", -1, 15, 0x00000F00u},
  };
  for (const Case& c : cases) {
    // Cleared before each case, so the expected bits come only from that case's field.
    node->setNodeLayout(0);
    node->setProperty(c.key, intValue(c.stored));
    EXPECT_EQ(node->getNodeLayout(), c.bits) << c.key << " " << c.stored;
    EXPECT_TRUE(node->getProperty(c.key)->equals(*intValue(c.readBack).get())) << c.key << " " << c.stored;
  }
}

// The layout word is not a row here. It appears only as the "NodeLayout" key that serialize
// writes.
TEST(BaseNode, PropertyTableHasTheNineteenRowsInOrder) {
  NodeRef node(makeNode());
  const char* expected[] = {"Name",        "Visible",      "Position",        "Rotation",         "Scale",
                            "Bounds",      "PivotPoint",   "TintColor",       "AlignmentX",       "AlignmentY",
                            "AnchorX",     "AnchorY",      "SizePolicyX",     "SizePolicyY",      "DefaultState",
                            "ChildrenClipped", "CanBeHit", "DebugDataVisible", "BubbleAnimStateEvents"};
  ASSERT_EQ(node->getPropertyCount(), 19u);
  for (u32 i = 0; i < 19; ++i) EXPECT_STREQ(node->getPropertyName(i).c_str(), expected[i]) << i;
}

// Each case uses a fresh node. The value read back must have the same type id and compare equal.
// Name and DefaultState go in as strings and come back as strings.
TEST(BaseNode, PropertiesSetByNameReadBack) {
  struct Case {
    const char* key;
    PropertyHolder value;
  };
  const Case cases[] = {
      {"Name", stringValue("hero")},
      {"Visible", boolValue(false)},
      {"Position", vector3Value(1, 2, 3)},
      {"Rotation", vector3Value(0, 0, 45)},
      {"Scale", vector3Value(2, 3, 1)},
      {"Bounds", vector3Value(640, 480, 0)},
      {"PivotPoint", vector2Value(5, 6)},
      {"TintColor", colorValue(0x80402010)},
      {"AnchorY", intValue(4)},
      {"DefaultState", stringValue("Normal")},
      {"ChildrenClipped", boolValue(true)},
      {"CanBeHit", boolValue(false)},
      {"DebugDataVisible", boolValue(true)},
      {"BubbleAnimStateEvents", boolValue(true)},
  };
  for (const Case& c : cases) {
    NodeRef node(makeNode());
    node->setProperty(c.key, c.value);
    PropertyHolder back = node->getProperty(c.key);
    ASSERT_FALSE(back.isNull()) << c.key;
    EXPECT_EQ(back->getTypeId(), c.value->getTypeId()) << c.key;
    EXPECT_TRUE(back->equals(*c.value.get())) << c.key;
  }

  NodeRef node(makeNode());
  node->setProperty("Name", stringValue("hero"));
  node->setProperty("DefaultState", stringValue("Idle"));
  EXPECT_EQ(node->getName(), NameId("hero"));
  EXPECT_EQ(node->getDefaultState(), NameId("Idle"));
  // Naming a default state does not enter it.
  EXPECT_EQ(node->getCurrentState(), nullptr);
}

// Text "7" and a null holder both store the row's zero. PivotPoint and AlignmentY are first set to
// non-zero values, and the other rows start non-zero or compare against their own default, so a
// zero result shows a write.
TEST(BaseNode, PropertiesOfAnotherKindStoreZero) {
  struct Case {
    const char* key;
    PropertyHolder zero;
  };
  const Case cases[] = {
      {"Visible", boolValue(false)},          {"Position", vector3Value(0, 0, 0)},
      {"Scale", vector3Value(0, 0, 0)},       {"Bounds", vector3Value(0, 0, 0)},
      {"PivotPoint", vector2Value(0, 0)},     {"TintColor", colorValue(0)},
      {"CanBeHit", boolValue(false)},         {"AlignmentY", intValue(0)},
  };
  for (const Case& c : cases) {
    NodeRef node(makeNode());
    node->setProperty("PivotPoint", vector2Value(1, 1));
    node->setProperty("AlignmentY", intValue(3));
    node->setProperty(c.key, stringValue("7"));
    EXPECT_TRUE(node->getProperty(c.key)->equals(*c.zero.get())) << c.key;
    node->setProperty(c.key, PropertyHolder());
    EXPECT_TRUE(node->getProperty(c.key)->equals(*c.zero.get())) << c.key << " without a value";
  }

  // Names take the text of any kind; no value is the empty name.
  NodeRef node(makeNode());
  // The Name row stores the text of an int, so 42 becomes the name "42". A null holder gives the
  // empty name.
  node->setProperty("Name", intValue(42));
  EXPECT_EQ(node->getName(), NameId("42"));
  node->setProperty("Name", PropertyHolder());
  EXPECT_EQ(node->getName().getId(), -1);
}

// Position 0.0000005 is within the tolerance and is skipped, while Scale 1.00001 is written.
// Bounds is never changed and so is absent. AnchorX 1 is written as the whole NodeLayout word,
// 0x00100000, not as its own key. Entries follow the fixed order shown in the expected list.
TEST(BaseNode, SerializeWritesOnlyValuesThatDifferFromTheDefaults) {
  NodeRef node(makeNode());
  node->setName(NameId("panel"));
  node->setVisible(false);
  node->setPosition(vector3df(0.0000005f, 0, 0));  // within the tolerance: not written
  node->setRotation(vector3df(0, 0, 30));
  node->setScale(vector3df(1.00001f, 1, 1));
  node->setPivotPoint(vector2df(0, 2));
  node->setTintColor(SColor(0xFFFFFFFE));
  node->setProperty("AnchorX", intValue(1));
  node->setDefaultState(NameId("Normal"));
  node->setChildrenClipped(true);
  node->setCanBeHit(false);
  node->setDebugDataVisible(true);
  node->setBubbleAnimStateEvents(true);

  CPropertyCollection collection;
  node->serialize(collection);
  const std::vector<std::string> expected = {"Name",         "Visible",         "Rotation", "Scale",
                                             "PivotPoint",   "TintColor",       "NodeLayout", "DefaultState",
                                             "ChildrenClipped", "CanBeHit",     "DebugDataVisible",
                                             "BubbleAnimStateEvents"};
  EXPECT_EQ(entryNames(collection), expected);
  EXPECT_EQ(collection.getInt("NodeLayout"), 0x00100000);
  EXPECT_EQ(collection.getString("Name"), stringc("panel"));
  EXPECT_EQ(collection.getString("DefaultState"), stringc("Normal"));
}

// The debug flag is written by serialize but ignored by deserialize, so it stays false. Rotation
// is absent from the collection and keeps 5. Both caches are cleared just before, so the dirty
// checks show that deserialize marks them dirty again.
TEST(BaseNode, DeserializeReadsPresentKeysAndSkipsTheDebugFlag) {
  NodeRef source(makeNode());
  source->setName(NameId("panel"));
  source->setPosition(vector3df(10, 20, 1));
  source->setBounds(vector3df(30, 40, 0));
  source->setTintColor(SColor(0x80FF0000));
  source->setProperty("SizePolicyX", intValue(2));
  source->setDefaultState(NameId("Normal"));
  source->setDebugDataVisible(true);
  source->setBubbleAnimStateEvents(true);
  source->setCanBeHit(false);
  CPropertyCollection collection;
  source->serialize(collection);

  NodeRef node(makeNode());
  node->setRotation(vector3df(0, 0, 5));  // absent from the collection: stays
  node->updateWorldTransform();
  node->updateWorldColor();
  node->deserialize(collection);
  EXPECT_EQ(node->getName(), NameId("panel"));
  EXPECT_EQ(node->getPosition(), vector3df(10, 20, 1));
  EXPECT_EQ(node->getBounds(), vector3df(30, 40, 0));
  EXPECT_EQ(node->getRotation(), vector3df(0, 0, 5));
  EXPECT_EQ(node->getTintColor().value, 0x80FF0000u);
  EXPECT_EQ(node->getNodeLayout(), source->getNodeLayout());
  EXPECT_EQ(node->getDefaultState(), NameId("Normal"));
  EXPECT_TRUE(node->getBubbleAnimStateEvents());
  EXPECT_FALSE(node->getCanBeHit());
  EXPECT_FALSE(node->isDebugDataVisible());
  EXPECT_TRUE(node->isTransformDirty());
  EXPECT_TRUE(node->isColorDirty());

  // A key of the wrong kind reads as that kind's zero.
  CPropertyCollection wrong;
  // Text for the vector key Bounds gives the zero vector, and an int for the bool key Visible
  // gives false.
  wrong.setString("Bounds", "1, 2, 3");
  wrong.setInt("Visible", 1);
  node->deserialize(wrong);
  EXPECT_EQ(node->getBounds(), vector3df(0, 0, 0));
  EXPECT_FALSE(node->isVisible());
}

TEST(BaseNode, CloneCopiesFieldsChildrenAndStates) {
  content::CContentManager manager(nullptr, nullptr, nullptr);
  const ContentKey key(&manager, u"scenes/b.qscn");
  NodeRef source(new CProbeNode(&key, nullptr, nullptr));
  source->setName(NameId("root"));
  source->setVisible(false);
  source->setPosition(vector3df(3, 4, 5));
  source->setRotation(vector3df(0, 0, 90));
  source->setScale(vector3df(2, 2, 1));
  source->setBounds(vector3df(7, 8, 0));
  source->setPivotPoint(vector2df(1, 2));
  source->setTintColor(SColor(0x11223344));
  source->setNodeLayout(0x12345600);
  source->setCanBeHit(false);
  source->setChildrenClipped(true);
  source->setDebugDataVisible(true);
  source->setBubbleAnimStateEvents(true);
  source->updateWorldTransform();
  source->updateWorldColor();

  // Made with the source as parent, so dropping the creation references leaves the source owning
  // first, and first owning grandChild.
  CBaseNode* first = new CProbeNode(nullptr, source.get(), nullptr);
  first->setName(NameId("first"));
  CBaseNode* grandChild = makeNode(first);
  grandChild->setName(NameId("grand"));
  grandChild->drop();
  first->drop();
  // A template root is a control's private copy: it is not cloned.
  CBaseNode* hidden = makeNode();
  hidden->setTemplateRoot(true);
  // A template root attached through setParent is skipped by clone, so the copy has one child, not
  // two.
  hidden->setParent(source.get());
  CNodeState* state = new CNodeState(NameId("Normal"));
  source->addState(state);
  // addState keeps its own reference, so the source remains the state's only owner.
  state->drop();

  // No parent is given, so the copy's count is 1 and the test's holder is the only owner. The
  // probe's own clone override supplies the Scene id and a loadedCount of 1.
  NodeRef copy(source->clone(nullptr, nullptr));
  ASSERT_NE(copy.get(), source.get());
  EXPECT_EQ(copy->getReferenceCount(), 1);
  EXPECT_EQ(copy->getTypeId(), NodeClassId::Scene);
  EXPECT_EQ(static_cast<CProbeNode*>(copy.get())->loadedCount, 1u);
  EXPECT_EQ(copy->getContentKey().getOwner(), &manager);
  EXPECT_EQ(copy->getContentKey().getNameId(), key.getNameId());
  EXPECT_EQ(copy->getName(), NameId("root"));
  EXPECT_FALSE(copy->isVisible());
  EXPECT_EQ(copy->getPosition(), vector3df(3, 4, 5));
  EXPECT_EQ(copy->getRotation(), vector3df(0, 0, 90));
  EXPECT_EQ(copy->getScale(), vector3df(2, 2, 1));
  EXPECT_EQ(copy->getBounds(), vector3df(7, 8, 0));
  EXPECT_EQ(copy->getPivotPoint(), vector2df(1, 2));
  EXPECT_EQ(copy->getTintColor().value, 0x11223344u);
  EXPECT_EQ(copy->getNodeLayout(), 0x12345600u);
  EXPECT_FALSE(copy->getCanBeHit());
  EXPECT_TRUE(copy->isChildrenClipped());
  EXPECT_TRUE(copy->isDebugDataVisible());
  EXPECT_TRUE(copy->getBubbleAnimStateEvents());
  EXPECT_TRUE(copy->getWorldMatrix() == source->getWorldMatrix());
  // The caches are not copied: both stay to be rebuilt.
  EXPECT_EQ(copy->getWorldColor().value, 0xFFFFFFFFu);
  EXPECT_TRUE(copy->isTransformDirty());
  EXPECT_TRUE(copy->isColorDirty());

  ASSERT_EQ(copy->getChildCount(), 1u);
  CBaseNode* firstCopy = copy->getChild(0);
  // The child is a fresh object, cloned through its own override, so it keeps the Scene id. It is
  // owned only by the copied parent, with count 1, and its own child is cloned too.
  EXPECT_NE(firstCopy, source->getChild(0));
  EXPECT_EQ(firstCopy->getName(), NameId("first"));
  EXPECT_EQ(firstCopy->getTypeId(), NodeClassId::Scene);
  EXPECT_EQ(firstCopy->getReferenceCount(), 1);
  EXPECT_EQ(firstCopy->getParent(), copy.get());
  ASSERT_EQ(firstCopy->getChildCount(), 1u);
  EXPECT_EQ(firstCopy->getChild(0)->getName(), NameId("grand"));

  CNodeState* copiedState = copy->getState(NameId("Normal"));
  ASSERT_NE(copiedState, nullptr);
  // The state is a new object with count 1, not the source's state shared.
  EXPECT_NE(copiedState, state);
  EXPECT_EQ(copiedState->getReferenceCount(), 1);

  // The creation reference and the one the attachment took.
  hidden->drop();
  hidden->drop();
}

// Uses the base clone. With a parent, the copy ends with count 1 held by the parent, at child
// index 0.
TEST(BaseNode, CloneWithAParentLeavesTheParentTheOnlyOwner) {
  NodeRef source(makeNode());
  NodeRef parent(makeNode());
  CBaseNode* copy = source->clone(parent.get(), nullptr);
  EXPECT_EQ(copy->getReferenceCount(), 1);
  EXPECT_EQ(copy->getParent(), parent.get());
  ASSERT_EQ(parent->getChildCount(), 1u);
  EXPECT_EQ(parent->getChild(0), copy);

  // cloneContent hands back a new object with one reference, content type 'snod', which the caller
  // must drop.
  IContentObject* content = source->cloneContent();
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(content->getReferenceCount(), 1);
  EXPECT_EQ(content->getContentType(), fourcc('s', 'n', 'o', 'd'));
  content->drop();
}

// setAttachedObject takes one reference per distinct object. Replacing the object releases the old
// one, which is destroyed here because the test had already dropped its own. Destroying the node
// releases the current one.
TEST(BaseNode, AttachedObjectLivesAsLongAsTheNode) {
  bool firstGone = false;
  bool secondGone = false;
  CCountedObject* first = new CCountedObject(&firstGone);
  CCountedObject* second = new CCountedObject(&secondGone);
  {
    NodeRef node(makeNode());
    node->setAttachedObject(first);
    node->setAttachedObject(first);  // the same object: no second reference
    EXPECT_EQ(first->getReferenceCount(), 2);
    first->drop();
    EXPECT_FALSE(firstGone);
    node->setAttachedObject(second);
    EXPECT_TRUE(firstGone);
    EXPECT_EQ(node->getAttachedObject(), second);
    second->drop();
    EXPECT_FALSE(secondGone);
  }
  EXPECT_TRUE(secondGone);
}

// nodeCast returns null for null input or when isKindOf(id) is false. A plain base node is not
// Scene, while the probe passes both Scene and Control. castToSceneNode accepts the probe and
// castToSceneManager rejects it.
TEST(BaseNode, SafeCastsFollowIsKindOf) {
  NodeRef plain(makeNode());
  NodeRef probe(new CProbeNode(nullptr, nullptr, nullptr));
  EXPECT_EQ(nodeCast<CProbeNode>(plain.get(), NodeClassId::Scene), nullptr);
  EXPECT_EQ(nodeCast<CProbeNode>(probe.get(), NodeClassId::Scene), probe.get());
  EXPECT_EQ(nodeCast<CProbeNode>(probe.get(), NodeClassId::Control), probe.get());
  EXPECT_EQ(nodeCast<CProbeNode>(nullptr, NodeClassId::Base), nullptr);
  EXPECT_EQ(castToSceneNode<CProbeNode>(probe.get()), probe.get());
  EXPECT_EQ(castToSceneManager<CProbeNode>(probe.get()), nullptr);
  EXPECT_TRUE(probe->isKindOf(NodeClassId::Base));
}
