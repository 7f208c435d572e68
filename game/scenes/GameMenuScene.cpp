/*
 * Runs the pause menu shown over a running level. onLoaded finds the "Scene" root and registers
 * its five buttons as controls. On arrival it takes the transition, and when the arrival finishes
 * it shows the euro or tropic background for the controller's level index. Presses go to the base
 * class first, then by button name to resume, restart, options, the main menu or quit. Each update
 * only refocuses the control under the cursor.
 */
#include "game/scenes/GameMenuScene.h"

#include "engine/core/Logger.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/ButtonNode.h"
#include "game/app/GameController.h"
#include "game/scenes/SceneFlow.h"

namespace game {

using namespace quarl;
using namespace quarl::scene;

GGameMenuScene::GGameMenuScene(const ContentKey* key, CBaseNode* parentNode, CSceneManager* manager)
    : GBaseScene(key, parentNode, manager), sceneRoot(nullptr) {
  backNavigationEnabled = true;
}

GGameMenuScene::~GGameMenuScene() = default;

const stringw& GGameMenuScene::staticTypeName() {
  static const stringw typeName(u"GGameMenuScene");
  return typeName;
}

CBaseNode* GGameMenuScene::clone(CBaseNode* newParent, CSceneManager* manager) {
  if (!manager) manager = sceneManager;
  GGameMenuScene* copy = new GGameMenuScene(&getContentKey(), newParent, manager);
  copy->copyFrom(this, manager);
  copy->onLoaded();
  if (newParent) copy->drop();
  return copy;
}

const stringw& GGameMenuScene::getTypeName() const { return staticTypeName(); }
const stringw& GGameMenuScene::getClassName() const { return staticTypeName(); }
s32 GGameMenuScene::getTypeId() const { return GameSceneClassId::GameMenuScene; }
bool GGameMenuScene::isKindOf(s32 classId) const {
  return classId == GameSceneClassId::GameMenuScene || GBaseScene::isKindOf(classId);
}

void GGameMenuScene::onLoaded() {
  GBaseScene::onLoaded();
  // Every name adds a control, null when the root or that button is missing, so the list always
  // has five entries in this order.
  sceneRoot = castToSceneNode(namedChild(this, sceneChildName()));
  for (const char* name : {"ResumeButton", "OptionsButton", "RestartButton", "MapButton", "ExitButton"})
    appendControl(sceneRoot ? castToButtonNode(namedChild(sceneRoot, sceneName(name))) : nullptr);
}

bool GGameMenuScene::OnEventSceneTransitionStarted(CEventSceneTransitionStarted* event) {
  // The arriving menu takes the transition even when the base class did not, so the event does not
  // pass to the level scene below.
  return GBaseScene::OnEventSceneTransitionStarted(event) || event->getTo() == this;
}

bool GGameMenuScene::showBackgroundOfLevel(u32 levelIndex) {
  static const NameId bg = sceneName("bg");
  CBaseNode* euro = grandChild(sceneRoot, bg, sceneName("bg_euro"));
  CBaseNode* tropic = grandChild(sceneRoot, bg, sceneName("bg_tropic"));
  if (!euro || !tropic) {
    CLogger::getInstance()->log("Game menu: the scene file lacks Scene/bg/bg_euro or Scene/bg/bg_tropic", ELL_WARNING);
    return false;
  }
  // Any level index above kLastEuroLevelIndex gets the tropic background, and any index up to it
  // gets the euro one. Exactly one of the two is visible afterwards.
  const bool tropical = levelIndex > kLastEuroLevelIndex;
  tropic->setVisible(tropical);
  euro->setVisible(!tropical);
  return true;
}

bool GGameMenuScene::OnEventSceneTransitionFinished(CEventSceneTransitionFinished* event) {
  if (GBaseScene::OnEventSceneTransitionFinished(event)) return true;
  if (event->getTo() != this) return false;
  GGameController* controller = getGameController();
  // Without a controller, index 0 is used, which gives the euro background.
  showBackgroundOfLevel(controller ? controller->getLevelIndex() : 0);
  return true;
}

bool GGameMenuScene::OnEventNodePressed(CEventNodePressedNotify* event) {
  CBaseNode* node = event->getNode();
  const stringc name = node ? stringc(node->getName().getName()) : stringc();
  // Each press is logged at level 1, with an empty name for a null node, before anything handles
  // it.
  CLogger::getInstance()->log(name, 1);
  if (GBaseScene::OnEventNodePressed(event)) return true;
  GGameController* controller = getGameController();

  if (name == "ResumeButton") {
    navigateBack(0, navBackFromState(), navBackToState());
  } else if (name == "RestartButton") {
    if (controller) controller->loadLevelScene();
  } else if (name == "OptionsButton") {
    navigateTo(stringw(u"scenes/OptionsScene.qscn"), true, navFromState(), navToState());
  } else if (name == "MainMenuButton") {
    // Named in some menu files; it does nothing.
  } else if (name == "MapButton") {
    // Its own result is returned instead of true.
    return showMainMenuInPlaceOfAll(sceneManager);
  } else if (name == "ExitButton") {
    // The menu's from-state is noTransTo, which differs from the navFrom state Options uses.
    navigateTo(stringw(u"scenes/QuitScene.qscn"), true, noTransToState(), navToState());
  } else {
    return false;
  }
  return true;
}

// The base update is not called here, and the elapsed time is unused.
bool GGameMenuScene::run(u32) {
  focusNodesUnderPoint(controls, cursorPoint());
  return true;
}

}  // namespace game
