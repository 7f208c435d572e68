// The UI library's place in the engine services.
#include "engine/ui/UIServices.h"

#include "engine/content/ContentManager.h"
#include "engine/content/Dictionary.h"
#include "engine/core/EngineServices.h"
#include "engine/scene/NodeFactory.h"
#include "engine/ui/BackButtonNode.h"
#include "engine/ui/ButtonNode.h"
#include "engine/ui/CheckBoxNode.h"
#include "engine/ui/EditNode.h"
#include "engine/ui/ListNode.h"
#include "engine/ui/ProgressBarNode.h"
#include "engine/ui/SliderNode.h"
#include "engine/ui/ParticleSystemNode.h"
#include "engine/ui/SoundNode.h"
#include "engine/ui/MessageBoxNode.h"
#include "engine/ui/NineGridSpriteNode.h"
#include "engine/ui/SpawnerNode.h"
#include "engine/ui/SpriteNode.h"
#include "engine/ui/TextNode.h"

namespace quarl::scene {

namespace {

// Used as the engine services' creator for the node-type registry, so a registry created on demand
// already knows the UI types.
CNodeFactory* createNodeFactoryWithUI() {
  CNodeFactory* factory = new CNodeFactory();
  registerUINodeTypes(*factory);
  return factory;
}

}  // namespace

// Most types are registered as a name and a templated creator. Particle systems and sounds
// register through their own functions.
void registerUINodeTypes(CNodeFactory& factory) {
  factory.registerNodeType(CTextNode::staticTypeName(), &CNodeFactory::createNodeOf<CTextNode>);
  factory.registerNodeType(CSpriteNode::staticTypeName(), &CNodeFactory::createNodeOf<CSpriteNode>);
  factory.registerNodeType(CButtonNode::staticTypeName(), &CNodeFactory::createNodeOf<CButtonNode>);
  factory.registerNodeType(CBackButtonNode::staticTypeName(), &CNodeFactory::createNodeOf<CBackButtonNode>);
  factory.registerNodeType(CCheckBoxNode::staticTypeName(), &CNodeFactory::createNodeOf<CCheckBoxNode>);
  factory.registerNodeType(CEditNode::staticTypeName(), &CNodeFactory::createNodeOf<CEditNode>);
  factory.registerNodeType(CSliderNode::staticTypeName(), &CNodeFactory::createNodeOf<CSliderNode>);
  factory.registerNodeType(CProgressBarNode::staticTypeName(), &CNodeFactory::createNodeOf<CProgressBarNode>);
  factory.registerNodeType(CListNode::staticTypeName(), &CNodeFactory::createNodeOf<CListNode>);
  registerParticleSystemNode(factory);
  registerSoundNode(factory);
  factory.registerNodeType(CNineGridSpriteNode::staticTypeName(), &CNodeFactory::createNodeOf<CNineGridSpriteNode>);
  factory.registerNodeType(CSpawnerNode::staticTypeName(), &CNodeFactory::createNodeOf<CSpawnerNode>);
}

void installUIServices() {
  // Scene services are installed first; the creator below is installed after them, so registries
  // built from then on include the UI types.
  installSceneServices();
  // Registries that the services build after this point come from createNodeFactoryWithUI.
  EngineServices::installCreator<CNodeFactory>(&createNodeFactoryWithUI);
  content::installDictionaryService();
  content::installContentServices();
  // Message box hooks are installed last, after the dictionary and the content services.
  installMessageBoxHooks();
  // A registry built before this call gets the types as well.
  if (EngineServices* services = EngineServices::get())
    if (CNodeFactory* factory = services->getNodeFactory()) registerUINodeTypes(*factory);
}

}  // namespace quarl::scene
