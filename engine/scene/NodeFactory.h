// The node-type registry: turns the type names of scene files into new nodes and the type names
// of state animators into new animators. One instance lives in the engine services.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/ContentKey.h"
#include "engine/core/EventHandler.h"
#include "engine/core/Map.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace quarl::scene {

class CBaseNode;
class CBaseAnimator;

// A new node of one class, built with (key, no parent, no manager), count 1.
using NodeCreator = CBaseNode* (*)(const ContentKey* key);
// A new animator of one kind, count 1.
using AnimatorCreator = CBaseAnimator* (*)();

class CNodeFactory : public IEventHandler {
public:
  // Registers the engine's node and animator types.
  CNodeFactory();
  ~CNodeFactory() override;

  CNodeFactory(const CNodeFactory&) = delete;
  CNodeFactory& operator=(const CNodeFactory&) = delete;

  // The first creator of a name stays: a later one is ignored, so nothing replaces an engine type.
  void registerNodeType(const stringw& typeName, NodeCreator creator);
  void registerActionType(const stringw& typeName, AnimatorCreator creator);
  void unregisterNodeType(const stringw& typeName);
  void unregisterActionType(const stringw& typeName);

  // Null for a name that is not registered (names are exact and case-sensitive).
  CBaseNode* createNode(const stringw& typeName, const ContentKey* key) const;
  // The key is not passed on: animators have none.
  CBaseAnimator* createAction(const stringw& typeName, const ContentKey* key) const;

  // Every registered node type name, in key order.
  array<stringw> getNodeTypeNames() const;

  // Creators for classes constructed as (key, parent, manager) and default-constructed
  // animators: registerNodeType(u"SpriteNode", &CNodeFactory::createNodeOf<CSpriteNode>).
  template <typename T>
  static CBaseNode* createNodeOf(const ContentKey* key) {
    return new T(key, nullptr, nullptr);
  }
  template <typename T>
  static CBaseAnimator* createAnimatorOf() {
    return new T();
  }

private:
  map<stringw, NodeCreator> nodeTypes;
  map<stringw, AnimatorCreator> animatorTypes;
};

// Installs the node-type registry's creator into the engine services.
void installSceneServices();

}  // namespace quarl::scene
