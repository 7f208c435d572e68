// The node-type registry and its place in the engine services.
#include "engine/scene/NodeFactory.h"

#include "engine/core/EngineServices.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/KeyFrameAnimator.h"
#include "engine/scene/PropertyAnimators.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneNode.h"
#include "engine/scene/TemplateCollectionNode.h"

namespace quarl::scene {

namespace {

// The map has no single-entry removal: rebuild it without the name. Registrations are made at
// start-up and hardly ever undone, so the cost does not matter.
template <typename Creator>
void eraseEntry(map<stringw, Creator>& types, const stringw& typeName) {
  if (types.find(typeName).atEnd()) return;
  array<stringw> names;
  array<Creator> creators;
  for (auto& entry : types) {
    if (entry.getKey() == typeName) continue;
    names.push_back(entry.getKey());
    creators.push_back(entry.getValue());
  }
  types.clear();
  for (u32 i = 0; i < names.size(); ++i) types.insert(names[i], creators[i]);
}

CNodeFactory* createNodeFactory() { return new CNodeFactory(); }

}  // namespace

CNodeFactory::CNodeFactory() {
  // Engine node types in their fixed order. The classes of the control node, scenes,
  // template collections and UI nodes add themselves here as they are built.
  registerNodeType(u"BaseNode", &createNodeOf<CBaseNode>);
  registerNodeType(u"TemplateCollectionNode", &createNodeOf<CTemplateCollectionNode>);
  registerNodeType(u"ControlNode", &createNodeOf<CControlNode>);
  registerNodeType(u"SceneNode", &createNodeOf<CSceneNode>);

  registerActionType(u"KeyFrame", &createAnimatorOf<CKeyFrameAnimator>);
  registerActionType(u"SetProps", &createAnimatorOf<CSetPropsAnimator>);
  registerActionType(u"SetStates", &createAnimatorOf<CSetStatesAnimator>);
}

CNodeFactory::~CNodeFactory() {
  nodeTypes.clear();
  animatorTypes.clear();
}

void CNodeFactory::registerNodeType(const stringw& typeName, NodeCreator creator) {
  nodeTypes.insert(typeName, creator);
}

void CNodeFactory::registerActionType(const stringw& typeName, AnimatorCreator creator) {
  animatorTypes.insert(typeName, creator);
}

void CNodeFactory::unregisterNodeType(const stringw& typeName) { eraseEntry(nodeTypes, typeName); }

void CNodeFactory::unregisterActionType(const stringw& typeName) { eraseEntry(animatorTypes, typeName); }

CBaseNode* CNodeFactory::createNode(const stringw& typeName, const ContentKey* key) const {
  auto it = nodeTypes.find(typeName);
  if (it.atEnd() || !it->getValue()) return nullptr;
  return it->getValue()(key);
}

CBaseAnimator* CNodeFactory::createAction(const stringw& typeName, const ContentKey* /*key*/) const {
  auto it = animatorTypes.find(typeName);
  if (it.atEnd() || !it->getValue()) return nullptr;
  return it->getValue()();
}

array<stringw> CNodeFactory::getNodeTypeNames() const {
  array<stringw> names;
  for (const auto& entry : nodeTypes) names.push_back(entry.getKey());
  return names;
}

void installSceneServices() {
  EngineServices::installCreator<CNodeFactory>(&createNodeFactory);
  installSceneManagerFactory();
}

}  // namespace quarl::scene
