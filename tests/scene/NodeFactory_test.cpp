// The node-type registry: creation by exact name, first registration wins, the animator kinds,
// and its place in the engine services.
#include <gtest/gtest.h>

#include "engine/core/EngineServices.h"
#include "engine/scene/Animator.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/NodeFactory.h"
#include "engine/content/ContentManager.h"

using namespace quarl;
using namespace quarl::scene;

namespace {

// Its type id 1000 shows which creator built a node, and the kind check also accepts every kind
// the base accepts.
class CMarkedNode : public CBaseNode {
public:
  using CBaseNode::CBaseNode;
  s32 getTypeId() const override { return 1000; }
  bool isKindOf(s32 id) const override { return id == 1000 || CBaseNode::isKindOf(id); }
};

}  // namespace

TEST(NodeFactory, CreatesRegisteredNodesByExactName) {
  RefHolder<CNodeFactory> factory(new CNodeFactory());
  // The manager is built with null dependencies and only serves as the owner of the content key.
  content::CContentManager manager(nullptr, nullptr, nullptr);
  const ContentKey key(&manager, u"scenes/menu.qscn");

  // The new node comes back holding one reference for the caller, with no parent and no scene
  // manager, and carries the key's owner and name.
  CBaseNode* node = factory->createNode(u"BaseNode", &key);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->getTypeId(), NodeClassId::Base);
  EXPECT_EQ(node->getReferenceCount(), 1);
  EXPECT_EQ(node->getParent(), nullptr);
  EXPECT_EQ(node->getSceneManager(), nullptr);
  EXPECT_EQ(node->getContentKey().getOwner(), &manager);
  EXPECT_EQ(node->getContentKey().getNameId(), key.getNameId());
  node->drop();

  // Lookup is by exact name: changing the case, adding a trailing space, a partial name or a name
  // not registered here all give null.
  const char16_t* unknown[] = {u"basenode", u"BASENODE", u"BaseNode ", u"", u"Base", u"MessageBoxNode",
                               u"SceneManager"};
  for (const char16_t* name : unknown) EXPECT_EQ(factory->createNode(name, &key), nullptr);
}

TEST(NodeFactory, FirstRegistrationOfANameStays) {
  RefHolder<CNodeFactory> factory(new CNodeFactory());
  // "BaseNode" is already registered, so this registration is ignored and the node stays of base
  // type.
  factory->registerNodeType(u"BaseNode", &CNodeFactory::createNodeOf<CMarkedNode>);
  CBaseNode* node = factory->createNode(u"BaseNode", nullptr);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->getTypeId(), NodeClassId::Base);
  node->drop();

  factory->registerNodeType(u"GMarkedScene", &CNodeFactory::createNodeOf<CMarkedNode>);
  node = factory->createNode(u"GMarkedScene", nullptr);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->getTypeId(), 1000);
  EXPECT_TRUE(node->isKindOf(NodeClassId::Base));
  node->drop();

  // Names come back in key order.
  factory->registerNodeType(u"AaNode", &CNodeFactory::createNodeOf<CMarkedNode>);
  const array<stringw> names = factory->getNodeTypeNames();
  const array<stringw> expected = [] {
    array<stringw> list;
    for (const char16_t* name : {u"AaNode", u"BaseNode", u"ControlNode", u"GMarkedScene", u"SceneNode",
                                 u"TemplateCollectionNode"})
      list.push_back(stringw(name));
    return list;
  }();
  ASSERT_EQ(names.size(), expected.size());
  for (u32 i = 0; i < expected.size(); ++i) EXPECT_EQ(names[i], expected[i]) << i;

  factory->unregisterNodeType(u"GMarkedScene");
  // Unregistering a name that was never registered changes nothing; the count drops by one only
  // for the name that was removed.
  factory->unregisterNodeType(u"NeverRegistered");
  EXPECT_EQ(factory->createNode(u"GMarkedScene", nullptr), nullptr);
  EXPECT_EQ(factory->getNodeTypeNames().size(), expected.size() - 1);
  node = factory->createNode(u"AaNode", nullptr);
  ASSERT_NE(node, nullptr);
  node->drop();
}

TEST(NodeFactory, CreatesTheThreeAnimatorKinds) {
  RefHolder<CNodeFactory> factory(new CNodeFactory());
  const ContentKey key;
  struct Case {
    const char16_t* name;
    s32 typeId;
  };
  // Each kind is created under its own registered name, and the test expects getTypeName to report
  // that same name.
  const Case cases[] = {{u"KeyFrame", EAT_KEY_FRAME}, {u"SetProps", EAT_SET_PROPS}, {u"SetStates", EAT_SET_STATES}};
  for (const Case& c : cases) {
    CBaseAnimator* animator = factory->createAction(c.name, &key);
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(animator->getTypeId(), c.typeId);
    EXPECT_EQ(animator->getTypeName(), stringw(c.name));
    EXPECT_EQ(animator->getReferenceCount(), 1);
    animator->drop();
  }
  // "Base" is not a creatable kind, and the lookup is case-sensitive.
  EXPECT_EQ(factory->createAction(u"Base", &key), nullptr);
  EXPECT_EQ(factory->createAction(u"keyframe", &key), nullptr);

  // Removing one kind leaves the others creatable.
  factory->unregisterActionType(u"SetProps");
  EXPECT_EQ(factory->createAction(u"SetProps", &key), nullptr);
  CBaseAnimator* animator = factory->createAction(u"SetStates", &key);
  ASSERT_NE(animator, nullptr);
  animator->drop();
}

TEST(NodeFactory, InstalledAsAnEngineService) {
  // Once the scene services are installed, an EngineServices object supplies a factory that can
  // already create base nodes.
  installSceneServices();
  EngineServices services;
  CNodeFactory* factory = services.getNodeFactory();
  ASSERT_NE(factory, nullptr);
  CBaseNode* node = factory->createNode(u"BaseNode", nullptr);
  ASSERT_NE(node, nullptr);
  node->drop();
}
