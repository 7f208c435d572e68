/*
 * Runs a loading screen that runs a table of loading stages, one per interval, and then navigates
 * on. When the arrival finishes, one table is chosen by loadMode and the first-run flag, and the
 * stages' weights are summed. run then calls the next stage's method each time more than 200 ms
 * have passed and adds its weight to the target progress. advanceBar moves the bar toward that
 * target in steps of one twentieth of the total. The last stage of each table has weight 0 and
 * opens the main menu or the map. Atlases and particle collections kept by this scene are dropped
 * in the destructor.
 */
#include "game/scenes/IntroScene.h"

#include "engine/audio/SoundCue.h"
#include "engine/audio/SoundManager.h"
#include "engine/content/AtlasTextureCollection.h"
#include "engine/content/BitmapFont.h"
#include "engine/content/ContentManager.h"
#include "engine/content/ParticleCollection.h"
#include "engine/platform/QuarlDeviceWin32.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"
#include "game/app/GameController.h"
#include "game/app/GameSceneRegistry.h"
#include "game/scenes/SceneFlow.h"

namespace game {

using namespace quarl;
using namespace quarl::scene;

namespace {

// A stage runs only once the time since the last one is strictly greater than this.
constexpr u32 kStageIntervalMs = 200;
// Each update moves the shown progress by totalWeight / 20, so a bar going from empty to full
// takes at least 20 updates.
constexpr f32 kBarSteps = 20.0f;

// The long table runs once per program run.
bool gFirstRun = true;

void collectGarbage() {
  if (GGameController* controller = getGameController()) controller->collectGarbage();
}

}  // namespace

// The first table loads the second of the achievements menus twice, and the controller keeps
// both loads.
const GIntroScene::SStage GIntroScene::kLongStages[] = {
    {&GIntroScene::loadSoundPack, 20.0f},         {&GIntroScene::loadCommon1, 10.0f},
    {&GIntroScene::loadCommon2, 10.0f},           {&GIntroScene::loadCommon3, 10.0f},
    {&GIntroScene::loadGameMenu1, 10.0f},         {&GIntroScene::loadGameMenu2, 10.0f},
    {&GIntroScene::loadFonts1, 10.0f},            {&GIntroScene::loadFonts2, 10.0f},
    {&GIntroScene::loadFonts3, 10.0f},            {&GIntroScene::loadAchievementsMenu2, 10.0f},
    {&GIntroScene::loadBuildings, 10.0f},         {&GIntroScene::loadBuildingsGrays, 10.0f},
    {&GIntroScene::loadBuildingsOutlines, 10.0f}, {&GIntroScene::loadEnv, 10.0f},
    {&GIntroScene::loadMainMenu1, 10.0f},         {&GIntroScene::loadMainMenu2, 10.0f},
    {&GIntroScene::loadAchievementsMenu1, 10.0f}, {&GIntroScene::loadAchievementsMenu2, 10.0f},
    {&GIntroScene::loadMenuTemplates, 20.0f},     {&GIntroScene::openMainMenu, 0.0f},
};

// Used for loadMode 0 after the first run, and for loadMode 1. The weights sum to 80, and the
// final stage adds nothing.
const GIntroScene::SStage GIntroScene::kShortStages[] = {
    {&GIntroScene::loadMainMenu1, 20.0f},         {&GIntroScene::loadMainMenu2, 20.0f},
    {&GIntroScene::loadAchievementsMenu1, 20.0f}, {&GIntroScene::loadMenuTemplates, 20.0f},
    {&GIntroScene::openMainMenu, 0.0f},
};

// Used for loadMode 2 and 3. The weights sum to 100, and the final openMap also opens
// nextScenePath when it is set.
const GIntroScene::SStage GIntroScene::kMapStages[] = {
    {&GIntroScene::loadMapMenu1, 20.0f}, {&GIntroScene::loadMapMenu2, 20.0f},     {&GIntroScene::loadShopMenu1, 20.0f},
    {&GIntroScene::loadShopMenu2, 20.0f}, {&GIntroScene::loadMapTemplates, 20.0f}, {&GIntroScene::openMap, 0.0f},
};

// loadMode 0 and an untouched first-run flag select the long table.
GIntroScene::GIntroScene(const ContentKey* key, CBaseNode* parentNode, CSceneManager* manager)
    : GBaseScene(key, parentNode, manager),
      progressBg(nullptr),
      progressBar(nullptr),
      shownProgress(0.0f),
      targetProgress(0.0f),
      totalWeight(0.0f),
      stageTable(nullptr),
      stageCount(0),
      nextStage(0),
      timeSinceStage(0),
      loadMode(0) {}

GIntroScene::~GIntroScene() {
  for (u32 i = 0; i < keptAtlasCollections.size(); ++i) keptAtlasCollections[i]->drop();
  for (u32 i = 0; i < keptParticleCollections.size(); ++i) keptParticleCollections[i]->drop();
}

const stringw& GIntroScene::staticTypeName() {
  static const stringw typeName(u"GIntroScene");
  return typeName;
}

CBaseNode* GIntroScene::clone(CBaseNode* newParent, CSceneManager* manager) {
  if (!manager) manager = sceneManager;
  GIntroScene* copy = new GIntroScene(&getContentKey(), newParent, manager);
  copy->copyFrom(this, manager);
  copy->onLoaded();
  if (newParent) copy->drop();
  return copy;
}

const stringw& GIntroScene::getTypeName() const { return staticTypeName(); }
const stringw& GIntroScene::getClassName() const { return staticTypeName(); }
s32 GIntroScene::getTypeId() const { return GameSceneClassId::IntroScene; }
bool GIntroScene::isKindOf(s32 classId) const {
  return classId == GameSceneClassId::IntroScene || GBaseScene::isKindOf(classId);
}

void GIntroScene::onLoaded() {
  GBaseScene::onLoaded();
  progressBg = nullptr;
  progressBar = nullptr;
  if (CBaseNode* stage = namedChild(this, sceneChildName())) {
    progressBg = namedChild(stage, sceneName("ProgressBg"));
    progressBar = namedChild(stage, sceneName("Progress"));
  }
}

// Must be called before the arrival finishes, because chooseStages reads loadMode then.
void GIntroScene::setLoadMode(s32 mode, const stringw& nextScene) {
  loadMode = mode;
  nextScenePath = nextScene;
}

bool GIntroScene::isFirstRun() { return gFirstRun; }
void GIntroScene::resetFirstRun() { gFirstRun = true; }

bool GIntroScene::OnEventSceneTransitionStarted(CEventSceneTransitionStarted* event) {
  if (GBaseScene::OnEventSceneTransitionStarted(event)) return true;
  if (event->getTo() != this) return false;
  if (CSoundManager* sounds = gameSoundManager()) {
    // On arrival, sound groups 1, 0 and 2 are stopped in that order.
    for (s32 group : {1, 0, 2}) sounds->stopGroup(group);
  }
  return true;
}

bool GIntroScene::OnEventSceneTransitionFinished(CEventSceneTransitionFinished* event) {
  GBaseScene::OnEventSceneTransitionFinished(event);
  if (event->getTo() != this) return false;
  GGameController* controller = getGameController();
  // The manager's template collection is cleared before garbage is collected; the template stages
  // set it again.
  if (controller && controller->getSceneManager()) controller->getSceneManager()->setTemplateCollection(nullptr);
  collectGarbage();
  timeSinceStage = 0;
  // The stage table is chosen when the transition finishes, not when it starts.
  chooseStages();
  totalWeight = 0.0f;
  for (u32 i = 0; i < stageCount; ++i) totalWeight += stageTable[i].weight;
  return true;
}

void GIntroScene::chooseStages() {
  // Only the first mode-0 load gets the long table, and it clears the flag so later ones get the
  // short table.
  if (loadMode == 0 && gFirstRun) {
    gFirstRun = false;
    stageTable = kLongStages;
    stageCount = sizeof(kLongStages) / sizeof(kLongStages[0]);
  } else if (loadMode == 0 || loadMode == 1) {
    stageTable = kShortStages;
    stageCount = sizeof(kShortStages) / sizeof(kShortStages[0]);
  } else if (loadMode == 2 || loadMode == 3) {
    stageTable = kMapStages;
    stageCount = sizeof(kMapStages) / sizeof(kMapStages[0]);
  } else {
    // Any other mode has no stages: totalWeight stays 0, the bar never moves, and nothing
    // navigates away.
    stageTable = nullptr;
    stageCount = 0;
  }
}

bool GIntroScene::run(u32 elapsedMs) {
  GBaseScene::run(elapsedMs);
  timeSinceStage += elapsedMs;
  if (timeSinceStage > kStageIntervalMs) {
    timeSinceStage = 0;
    // Garbage is collected at every interval, including after the last stage has run.
    collectGarbage();
    if (nextStage < stageCount) {
      const SStage& stage = stageTable[nextStage];
      (this->*stage.operation)();
      targetProgress += stage.weight;
      ++nextStage;
    }
  }
  advanceBar();
  return true;
}

void GIntroScene::advanceBar() {
  // A total of 0 would divide by zero further down. The equality test works because shownProgress
  // is clamped to exactly targetProgress.
  if (totalWeight == 0.0f || shownProgress == targetProgress) return;
  shownProgress += totalWeight / kBarSteps;
  if (shownProgress > targetProgress) shownProgress = targetProgress;
  if (!progressBg || !progressBar) return;
  vector3df bounds = progressBg->getBounds();
  // Only the width is scaled. With the short table's total of 80 and a target of 20, the bar moves
  // 4, 8, …, 20 over five updates and ends a quarter of the background's width.
  bounds.x *= shownProgress / totalWeight;
  progressBar->setBounds(bounds);
  progressBar->refreshWorldTransform();
}

void GIntroScene::loadSoundPack() {
  IContentObject* pack = getContentManager() ? getContentManager()->getContent(ContentTypes::SoundPack, stringw(u"sounds/SoundPack.xml"), true)
                                             : nullptr;
  if (!pack) return;
  // The cast relies on a SoundPack request returning a sound pack. The load's reference is dropped
  // after the cues are registered, or straight away without a sound manager.
  if (CSoundManager* sounds = gameSoundManager()) static_cast<CSoundPack*>(pack)->registerCues(sounds);
  pack->drop();
}

void GIntroScene::keepForGame(const char16_t* path) {
  auto* collection = content::createContent<content::CAtlasTextureCollection>(getContentManager(), stringw(path));
  if (!collection) return;
  // The controller keeps the collection; the local reference is dropped either way, so without a
  // controller the load is simply released.
  if (GGameController* controller = getGameController()) controller->addAtlasCollection(collection);
  collection->drop();
}

// Collections kept here live until this scene is destroyed, not for the rest of the game.
void GIntroScene::keepHere(const char16_t* path) {
  // The load's reference is the one kept.
  if (auto* collection = content::createContent<content::CAtlasTextureCollection>(getContentManager(), stringw(path)))
    keptAtlasCollections.push_back(collection);
}

void GIntroScene::keepFonts(std::initializer_list<const char16_t*> paths) {
  GGameController* controller = getGameController();
  for (const char16_t* path : paths) {
    auto* font = content::createContent<content::CFontBase>(getContentManager(), stringw(path));
    // A font that fails to load is skipped, and the other paths still load.
    if (!font) continue;
    if (controller) controller->addFont(font);
    font->drop();
  }
}

// The typefaces the menus were drawn with are DejaVu faces here.
void GIntroScene::loadFonts1() {
  keepFonts({u"scenes/fonts/DejaVuSans10.qfnt", u"scenes/fonts/DejaVuSans10d.qfnt", u"scenes/fonts/DejaVuSans10sd.qfnt",
             u"scenes/fonts/DejaVuSans12.qfnt"});
}
void GIntroScene::loadFonts2() {
  keepFonts({u"scenes/fonts/DejaVuSans12p.qfnt", u"scenes/fonts/DejaVuSans14.qfnt", u"scenes/fonts/DejaVuSans14d.qfnt"});
}
void GIntroScene::loadFonts3() {
  keepFonts({u"scenes/fonts/DejaVuSans18sd.qfnt", u"scenes/fonts/DejaVuSans24s.qfnt", u"scenes/fonts/DejaVuSerif14.qfnt"});
}

void GIntroScene::loadMapMenu2() {
  keepHere(u"atlases/MapMenu2.xml");
  keepHere(u"atlases/Minigame3.xml");
}
void GIntroScene::loadShopMenu1() {
  keepHere(u"atlases/ShopMenu1.xml");
  keepHere(u"atlases/Minigame1.xml");
}
void GIntroScene::loadShopMenu2() {
  keepHere(u"atlases/ShopMenu2.xml");
  keepHere(u"atlases/ObjMenu.xml");
}

void GIntroScene::loadTemplates(const char16_t* path) {
  // Each call loads the particle collection again and keeps another reference, all dropped in the
  // destructor.
  if (auto* particles = content::createContent<content::CParticleCollection>(getContentManager(), stringw(u"scenes/ParticleCollection.xml")))
    keptParticleCollections.push_back(particles);
  IContentObject* object = getContentManager() ? getContentManager()->getContent(ContentTypes::SceneNode, stringw(path), true) : nullptr;
  CBaseNode* node = contentToNode(object);
  if (!node) {
    if (object) object->drop();
    return;
  }
  GGameController* controller = getGameController();
  // Only a TemplateCollection node is handed to the manager. Any other node, and the load's own
  // reference, is dropped just below.
  if (node->isKindOf(NodeClassId::TemplateCollection) && controller && controller->getSceneManager())
    controller->getSceneManager()->setTemplateCollection(node);
  node->drop();
}

void GIntroScene::openMainMenu() { navigateTo(stringw(u"scenes/MainMenuScene.qscn"), false, navFromState(), navToState()); }

void GIntroScene::openMap() {
  navigateTo(stringw(u"scenes/MapScene.qscn"), false, navFromState(), navToState());
  // The map is the manager's current scene by now: this opens over it.
  if (!nextScenePath.empty()) navigateTo(nextScenePath, false, navFromState(), navToState());
}

}  // namespace game
