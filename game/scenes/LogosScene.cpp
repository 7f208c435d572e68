/*
 * Plays the logos of a GLogosConfig list one after the other on two sprites, then opens the main
 * menu. When the transition into this scene finishes, selectNextLogo takes the list's first entry,
 * loads its atlas texture, removes it from the list, plays a swap on Logo1 with Logo2's old
 * picture and gives Logo2 the new one. run counts the logo's time down and calls selectNextLogo
 * again when it is over; a click on a skippable logo zeroes that time. Each selectNextLogo also
 * runs the next of three static preload stages. Once the list is empty, a 1000 ms swap-out plays,
 * and then run loads ChoiceLevelScene and returns false.
 */
#include "game/scenes/LogosScene.h"

#include "engine/content/AtlasTexture.h"
#include "engine/core/ContentManager.h"
#include "engine/core/Logger.h"
#include "engine/platform/QuarlDeviceWin32.h"
#include "engine/ui/SpriteNode.h"
#include "game/app/GameController.h"
#include "game/app/GameSceneRegistry.h"
#include "game/app/LogosConfig.h"
#include "game/scenes/SceneFlow.h"

namespace game {

using namespace quarl;
using namespace quarl::scene;

namespace {

NameId swapState() {
  static const NameId id(stringc("Swap"));
  return id;
}

NameId firstSwapState() {
  static const NameId id(stringc("Swap0"));
  return id;
}

// The swap-out of the last logo before the main menu comes.
constexpr s32 kSwapOutMs = 1000;

}  // namespace

// Static and shared by every instance, so the done flags outlive the scene: each stage runs at
// most once until resetPreloadStages clears them.
GLogosScene::SPreloadStage GLogosScene::preloadStages[3] = {
    {&GLogosScene::preloadStage1, false},
    {&GLogosScene::preloadStage2, false},
    {&GLogosScene::preloadStage3, false},
};

GLogosScene::GLogosScene(const ContentKey* key, CBaseNode* parentNode, CSceneManager* manager)
    : GBaseScene(key, parentNode, manager),
      currentLogoSkippable(false),
      timeLeft(0),
      logo1(nullptr),
      logo2(nullptr),
      sequenceFinished(false),
      logos(nullptr) {}

GLogosScene::~GLogosScene() {
  if (logos) logos->drop();
}

const stringw& GLogosScene::staticTypeName() {
  static const stringw typeName(u"GLogosScene");
  return typeName;
}

// The copy runs onLoaded itself so that it finds its own sprites. With a parent, the reference
// from new is dropped here; without one, the caller gets it.
CBaseNode* GLogosScene::clone(CBaseNode* newParent, CSceneManager* manager) {
  if (!manager) manager = sceneManager;
  GLogosScene* copy = new GLogosScene(&getContentKey(), newParent, manager);
  copy->copyFrom(this, manager);
  copy->onLoaded();
  if (newParent) copy->drop();
  return copy;
}

const stringw& GLogosScene::getTypeName() const { return staticTypeName(); }
const stringw& GLogosScene::getClassName() const { return staticTypeName(); }
s32 GLogosScene::getTypeId() const { return GameSceneClassId::LogosScene; }
bool GLogosScene::isKindOf(s32 classId) const {
  return classId == GameSceneClassId::LogosScene || GBaseScene::isKindOf(classId);
}

void GLogosScene::onLoaded() {
  GBaseScene::onLoaded();
  logo1 = nullptr;
  logo2 = nullptr;
  if (CBaseNode* stage = namedChild(this, sceneChildName())) {
    logo1 = castToSpriteNode(namedChild(stage, sceneName("Logo1")));
    logo2 = castToSpriteNode(namedChild(stage, sceneName("Logo2")));
  }
  // A file without its sprites still runs the sequence; the logos just do not show.
  if (!logo1 || !logo2) {
    stringw text(getContentKey().getName());
    // Names whichever sprites are missing: with only Logo2 absent, the message ends in ": no
    // sprite \"Logo2\"".
    text += !logo1 && !logo2 ? u": no sprites \"Logo1\" and \"Logo2\"" : !logo1 ? u": no sprite \"Logo1\"" : u": no sprite \"Logo2\"";
    text += u" under \"Scene\": the logos are not shown";
    CLogger::getInstance()->log(text, ELL_WARNING);
  }
  if (GGameController* controller = getGameController()) {
    // A list set before loading, such as one given to setLogosConfig, is kept; only a null list is
    // taken from the controller.
    if (!logos) setLogosConfig(controller->getLogosConfig());
    if (CQuarlDeviceWin32* device = controller->getDevice()) device->setRunInBackground(true);
  }
}

// Grabbing before dropping keeps a config alive when the same one is set again.
void GLogosScene::setLogosConfig(GLogosConfig* config) {
  if (config) config->grab();
  if (logos) logos->drop();
  logos = config;
}

bool GLogosScene::OnEventSceneTransitionStarted(CEventSceneTransitionStarted* event) {
  if (GBaseScene::OnEventSceneTransitionStarted(event)) return true;
  return event->getTo() == this;
}

bool GLogosScene::OnEventSceneTransitionFinished(CEventSceneTransitionFinished* event) {
  GBaseScene::OnEventSceneTransitionFinished(event);
  if (event->getTo() != this) return false;
  // The first logo is chosen only when the transition has finished, not at load time.
  selectNextLogo();
  return true;
}

bool GLogosScene::skipLogo(IEvent*) {
  // A click on a logo that cannot be skipped changes nothing. Clearing the flag makes a second
  // click do nothing either. With timeLeft at 0, the next run with 16 ms elapsed brings it to -16
  // and moves on.
  if (currentLogoSkippable) {
    timeLeft = 0;
    currentLogoSkippable = false;
  }
  return true;
}

bool GLogosScene::sendEventToChildren(u32 mode, IEvent* event) {
  if (event->isKindOf(EventTypeId::CEventMouseInputLMouseDown) && skipLogo(event)) return true;
  return CControlNode::sendEventToChildren(mode, event);
}

void GLogosScene::runPreloadStage() {
  // Runs only the first stage not yet done and returns. The first three logo changes run the three
  // stages; later calls find nothing left.
  for (SPreloadStage& stage : preloadStages) {
    if (stage.done) continue;
    (this->*stage.operation)();
    stage.done = true;
    return;
  }
}

u32 GLogosScene::preloadStagesRun() {
  u32 count = 0;
  for (const SPreloadStage& stage : preloadStages) count += stage.done ? 1 : 0;
  return count;
}

void GLogosScene::resetPreloadStages() {
  for (SPreloadStage& stage : preloadStages) stage.done = false;
}

void GLogosScene::swapOutCurrentLogo() {
  if (!logo1) return;
  logo1->setState(swapState(), nullptr, NameId());
  logo1->setAtlasTexture(logo2->getAtlasTexture());
}

bool GLogosScene::selectNextLogo() {
  runPreloadStage();

  // With no list or an empty one, the last picture swaps out on Logo1 and Logo2 is cleared. The
  // 1000 ms give that swap time to play before run opens the menu.
  if (!logos || logos->getLogoCount() == 0) {
    if (logo2) {
      swapOutCurrentLogo();
      logo2->setAtlasTexture(nullptr);
    }
    sequenceFinished = true;
    timeLeft = kSwapOutMs;
    return false;
  }

  const SLogoEntry& entry = logos->getLogo(0);
  IContentManager* contentManager = getContentManager();
  IContentObject* content =
      contentManager ? contentManager->getContent(ContentTypes::AtlasTexture, entry.image, true) : nullptr;
  SAtlasTexture* texture = dynamic_cast<SAtlasTexture*>(content);
  // Content of another type is released; the texture stays null and Logo2 shows no picture.
  if (content && !texture) content->drop();

  timeLeft = entry.time;
  currentLogoSkippable = entry.skippable;
  // The entry is a reference into the list, so its time and flag are read before it is removed.
  logos->removeLogo(0);

  if (logo2) {
    swapOutCurrentLogo();
    // Logo2 with no picture yet means this is the first logo, which plays "Swap0"; every later one
    // plays "Swap".
    logo2->setState(logo2->getAtlasTexture() ? swapState() : firstSwapState(), nullptr, NameId());
    logo2->setAtlasTexture(texture);
  }
  // The sprite keeps its own reference.
  if (texture) texture->drop();
  return true;
}

bool GLogosScene::run(u32 elapsedMs) {
  GBaseScene::run(elapsedMs);
  // Example: 50 ms left and 16 ms elapsed leave 34, and the logo stays. At exactly 0 it stays one
  // more frame, because only a negative value ends it.
  timeLeft -= static_cast<s32>(elapsedMs);
  if (timeLeft >= 0) return true;
  // The run that finds the list empty calls selectNextLogo once more. That call sets
  // sequenceFinished and 1000 ms, so the menu opens only after the swap-out has counted down.
  if ((logos && logos->getLogoCount() != 0) || !sequenceFinished) {
    selectNextLogo();
    return true;
  }
  openMainMenu();
  return false;
}

bool GLogosScene::openMainMenu() {
  // The loaded scene's reference is dropped after the navigation. When it does not load, nothing
  // is shown, yet run still returns false.
  CSceneNode* menu = loadSceneOfClass(stringw(u"scenes/ChoiceLevelScene.qscn"), GameSceneClassId::ChoiceLevelScene);
  if (!menu) return false;
  const bool shown = navigateToNode(menu, false, navFromState(), navToState());
  menu->drop();
  return shown;
}

}  // namespace game
