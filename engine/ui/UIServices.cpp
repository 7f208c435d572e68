// The UI library's place in the engine services.
#include "engine/ui/UIServices.h"

#include "engine/content/AtlasFontProcessors.h"
#include "engine/content/Dictionary.h"
#include "engine/core/EngineServices.h"
#include "engine/scene/NodeFactory.h"
#include "engine/ui/ButtonNode.h"
#include "engine/ui/MessageBoxNode.h"
#include "engine/ui/NineGridSpriteNode.h"
#include "engine/ui/SpawnerNode.h"
#include "engine/ui/SpriteNode.h"
#include "engine/ui/TextNode.h"

namespace quarl::scene {

namespace {

CNodeFactory* createNodeFactoryWithUI() {
  CNodeFactory* factory = new CNodeFactory();
  registerUINodeTypes(*factory);
  return factory;
}

}  // namespace

void registerUINodeTypes(CNodeFactory& factory) {
  factory.registerNodeType(CTextNode::staticTypeName(), &CNodeFactory::createNodeOf<CTextNode>);
  factory.registerNodeType(CSpriteNode::staticTypeName(), &CNodeFactory::createNodeOf<CSpriteNode>);
  factory.registerNodeType(CButtonNode::staticTypeName(), &CNodeFactory::createNodeOf<CButtonNode>);
  factory.registerNodeType(CNineGridSpriteNode::staticTypeName(), &CNodeFactory::createNodeOf<CNineGridSpriteNode>);
  factory.registerNodeType(CSpawnerNode::staticTypeName(), &CNodeFactory::createNodeOf<CSpawnerNode>);
}

void installUIServices() {
  installSceneServices();
  EngineServices::installCreator<CNodeFactory>(&createNodeFactoryWithUI);
  content::installDictionaryService();
  content::installAtlasAndFontProcessors();
  installMessageBoxHooks();
  // A registry built before this call gets the types as well.
  if (EngineServices* services = EngineServices::get())
    if (CNodeFactory* factory = services->getNodeFactory()) registerUINodeTypes(*factory);
}

}  // namespace quarl::scene
