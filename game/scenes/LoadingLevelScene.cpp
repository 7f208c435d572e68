#include "game/scenes/LoadingLevelScene.h"

#include <string>

#include "engine/content/AtlasTextureCollection.h"
#include "engine/content/ContentManager.h"
#include "engine/core/Logger.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/SpriteNode.h"
#include "game/app/GameController.h"
#include "game/app/GameSceneRegistry.h"
#include "game/scenes/SceneFlow.h"

namespace game {

using namespace quarl;
using namespace quarl::scene;

namespace {

constexpr f32 kLoadingMs = 3000.0f;

// Cleared by the first update after an arrival in a program run, loaded or not, and never set
// again.
bool gLevelCollectionsPending = true;

}  // namespace

GLoadingLevelScene::GLoadingLevelScene(const ContentKey* key, CBaseNode* parentNode, CSceneManager* manager)
    : GBaseScene(key, parentNode, manager),
      emptyBar(nullptr),
      bar(nullptr),
      elapsed(0.0f),
      duration(100.0f),
      levelRequested(false),
      collectionsDue(false) {}

GLoadingLevelScene::~GLoadingLevelScene() = default;

const stringw& GLoadingLevelScene::staticTypeName() {
  static const stringw typeName(u"GLoadingLevelScene");
  return typeName;
}

CBaseNode* GLoadingLevelScene::clone(CBaseNode* newParent, CSceneManager* manager) {
  if (!manager) manager = sceneManager;
  GLoadingLevelScene* copy = new GLoadingLevelScene(&getContentKey(), newParent, manager);
  copy->copyFrom(this, manager);
  copy->onLoaded();
  if (newParent) copy->drop();
  return copy;
}

const stringw& GLoadingLevelScene::getTypeName() const { return staticTypeName(); }
const stringw& GLoadingLevelScene::getClassName() const { return staticTypeName(); }
s32 GLoadingLevelScene::getTypeId() const { return GameSceneClassId::LoadingLevelScene; }
bool GLoadingLevelScene::isKindOf(s32 classId) const {
  return classId == GameSceneClassId::LoadingLevelScene || GBaseScene::isKindOf(classId);
}

void GLoadingLevelScene::onLoaded() {
  GBaseScene::onLoaded();
  emptyBar = nullptr;
  bar = nullptr;
  if (CBaseNode* stage = namedChild(this, sceneChildName())) {
    emptyBar = castToSpriteNode(namedChild(stage, sceneName("ProgressEmpty")));
    bar = castToSpriteNode(namedChild(stage, sceneName("Progress")));
  }
  elapsed = 1.0f;
  duration = kLoadingMs;
}

bool GLoadingLevelScene::OnEventMessageBoxResult(CEventMessageBoxResult* event) {
  GBaseScene::OnEventMessageBoxResult(event);
  return true;
}

bool GLoadingLevelScene::OnEventSceneTransitionStarted(CEventSceneTransitionStarted* event) {
  if (GBaseScene::OnEventSceneTransitionStarted(event)) return true;
  if (event->getTo() == this) {
    // Loaded at the first update: the scene that was left is still alive now (its removal comes
    // with the manager's next update), and its pages would stay beside the ones decoded.
    collectionsDue = gLevelCollectionsPending;
    return true;
  }
  return event->getFrom() == this;
}

bool GLoadingLevelScene::OnEventSceneTransitionFinished(CEventSceneTransitionFinished* event) {
  GBaseScene::OnEventSceneTransitionFinished(event);
  return event->getTo() == this || event->getFrom() == this;
}

void GLoadingLevelScene::loadLevelCollections() {
  static const struct {
    const char16_t* path;
    const char* loaded;
  } kCollections[] = {{u"atlasCollection/animation.xml", "add3"}, {u"atlasCollection/other.xml", "add5"}};
  GGameController* controller = getGameController();
  // What the scenes left behind (the main menu's backdrop) goes before the largest pages of the
  // run are decoded and uploaded, so their memory serves them.
  if (controller) controller->collectGarbage();
  array<stringw> paths;
  for (const auto& entry : kCollections) paths.push_back(stringw(entry.path));
  // Together, so the pages of both decode side by side.
  array<content::CAtlasTextureCollection*> collections;
  content::loadAtlasCollections(getContentManager(), paths, true, collections);
  for (u32 i = 0; i < collections.size(); ++i) {
    if (!collections[i]) continue;
    // The controller keeps the levels' collections loaded for the rest of the run.
    if (controller) controller->addAtlasCollection(collections[i]);
    collections[i]->drop();
    CLogger::getInstance()->log(kCollections[i].loaded, ELL_INFORMATION);
  }
  gLevelCollectionsPending = false;
}

bool GLoadingLevelScene::areLevelCollectionsPending() { return gLevelCollectionsPending; }
void GLoadingLevelScene::resetLevelCollections() { gLevelCollectionsPending = true; }

bool GLoadingLevelScene::run(u32 elapsedMs) {
  GBaseScene::run(elapsedMs);
  if (collectionsDue) {
    collectionsDue = false;
    if (gLevelCollectionsPending) loadLevelCollections();
  }
  return advance(elapsedMs);
}

bool GLoadingLevelScene::advance(u32 ms) {
  if (levelRequested) return false;
  elapsed += static_cast<f32>(ms);
  if (emptyBar && bar) {
    vector3df bounds = emptyBar->getBounds();
    bounds.x *= elapsed / duration;
    bar->setBounds(bounds);
    bar->refreshWorldTransform();
  }
  if (elapsed < duration) return true;
  openLevel();
  return false;
}

void GLoadingLevelScene::openLevel() {
  levelRequested = true;
  // The briefing replaces every scene, this one included, which detaches this task.
  GGameController* controller = getGameController();
  if (controller && controller->loadLevel(controller->getLevelIndex())) return;

  // Trying again every run would never end: back to the main menu, once.
  const u32 number = controller ? controller->getLevelIndex() + 1 : 0;
  CLogger::getInstance()->log(("Level " + std::to_string(number) + " did not open; back to the main menu").c_str(),
                              ELL_WARNING);
  CSceneNode* menu = loadSceneOfClass(stringw(u"scenes/ChoiceLevelScene.qscn"), GameSceneClassId::ChoiceLevelScene);
  if (!menu) {
    CLogger::getInstance()->log("The main menu did not open either; the loading screen stays", ELL_ERROR);
    return;
  }
  if (sceneManager) sceneManager->setScene(menu, navToState());
  menu->drop();
}

}  // namespace game
