/*
 * The level map. onLoaded builds the level buttons from the current player's progress, preselects
 * a level and registers those buttons plus BackButton and PlayButton as controls. Every transition
 * collects content garbage. On arrival, the progress is read again, so the marks follow a player
 * who changed while another scene was on top. Presses select or start levels, lead through
 * PlayButton to the loading scene, or go to the shared menu buttons. run keeps focus and the
 * change-login highlight under the pointer.
 */
#include "game/scenes/MapScene.h"

#include "engine/content/ContentManager.h"
#include "engine/core/Logger.h"
#include "engine/scene/SceneManager.h"
#include "game/app/GameController.h"
#include "game/scenes/SceneFlow.h"

namespace game {

using namespace quarl;
using namespace quarl::scene;

GMapScene::GMapScene(const ContentKey* key, CBaseNode* parentNode, CSceneManager* manager)
    : GBaseScene(key, parentNode, manager), sceneRoot(nullptr), selectedLevel(kNoLevel) {
  backNavigationEnabled = true;
}

GMapScene::~GMapScene() { CLogger::getInstance()->log(">>>>>>>>>>>>>>>>>>map destruct", 1); }

const stringw& GMapScene::staticTypeName() {
  static const stringw typeName(u"GMapScene");
  return typeName;
}

CBaseNode* GMapScene::clone(CBaseNode* newParent, CSceneManager* manager) {
  if (!manager) manager = sceneManager;
  GMapScene* copy = new GMapScene(&getContentKey(), newParent, manager);
  copy->copyFrom(this, manager);
  copy->onLoaded();
  if (newParent) copy->drop();
  return copy;
}

const stringw& GMapScene::getTypeName() const { return staticTypeName(); }
const stringw& GMapScene::getClassName() const { return staticTypeName(); }
s32 GMapScene::getTypeId() const { return GameSceneClassId::MapScene; }
bool GMapScene::isKindOf(s32 classId) const { return classId == GameSceneClassId::MapScene || GBaseScene::isKindOf(classId); }

content::CProfile* GMapScene::currentProfile() const { return currentPlayerProfile(); }
void GMapScene::onLoaded() {
  GBaseScene::onLoaded();
  // Reset before the early return, so a file without the level part is left with no selection.
  selectedLevel = kNoLevel;
  sceneRoot = castToSceneNode(namedChild(this, sceneChildName()));
  if (!sceneRoot || !namedChild(sceneRoot, sceneName("m"))) return;

  array<CControlNode*> buttons;
  // Kept so that refreshLevelMarks can see whether the progress changed since the buttons were
  // marked.
  shownProgress = readLevelProgress(currentProfile());
  selectedLevel = setUpLevelButtons(sceneRoot, shownProgress, EFinishedMark::Ok, buttons);
  for (u32 i = 0; i < buttons.size(); ++i) appendControl(buttons[i]);
  for (const char* name : {"BackButton", "PlayButton"}) appendControl(castToControlNode(namedChild(sceneRoot, sceneName(name))));
}

bool GMapScene::OnEventSceneTransitionStarted(CEventSceneTransitionStarted* event) {
  if (GBaseScene::OnEventSceneTransitionStarted(event)) return true;
  GGameController* controller = getGameController();
  if (controller && controller->getContentManager()) controller->getContentManager()->collectGarbage();
  if (event->getTo() == this) {
    refreshLevelMarks();
    if (sceneRoot) sceneRoot->setState(sceneName("navTo"), nullptr, NameId());
    return true;
  }
  if (event->getFrom() == this && sceneRoot) sceneRoot->setState(sceneName("navFrom"), nullptr, NameId());
  return false;
}

void GMapScene::refreshLevelMarks() {
  // Without the level part there is nothing to mark.
  if (controls.empty()) return;
  const SLevelProgress progress = readLevelProgress(currentProfile());
  // The same progress keeps the player's own selection.
  if (progress == shownProgress) return;
  shownProgress = progress;
  // New progress replaces the player's choice with the level markLevelButtons preselects.
  selectedLevel = markLevelButtons(controls, shownProgress, EFinishedMark::Ok);
}

bool GMapScene::OnEventSceneTransitionFinished(CEventSceneTransitionFinished* event) {
  if (GBaseScene::OnEventSceneTransitionFinished(event)) return true;
  return event->getTo() == this;
}

bool GMapScene::startSelectedLevelNow() {
  stopSceneSound(menuMusic());
  clearLevelLayer();
  return showOnlyScene(sceneManager, stringw(u"scenes/LoadingLevelScene.qscn"), GameSceneClassId::LoadingLevelScene);
}

bool GMapScene::OnEventNodePressed(CEventNodePressedNotify* event) {
  if (!currentProfile()) return false;
  CBaseNode* node = event->getNode();
  const stringc name = node ? stringc(node->getName().getName()) : stringc();
  CLogger::getInstance()->log(name, 1);
  if (GBaseScene::OnEventNodePressed(event)) return true;
  GGameController* controller = getGameController();

  // levelOfButton answers a 1-based level number, and 0 for other names. Example: the level-3
  // button stores index 2 in the controller; if 2 was already selected, the level starts at once,
  // otherwise 2 becomes the selection.
  if (const u32 level = levelOfButton(name)) {
    if (controller) controller->setLevelIndex(level - 1);
    if (level - 1 == selectedLevel) return startSelectedLevelNow();
    selectedLevel = level - 1;
    return true;
  }
  if (pressSharedMenuButton(this, name)) return true;
  if (name == "GameButton") {
    // The map navigates to its own scene file with the usual leaving and arriving states.
    navigateTo(stringw(u"scenes/MapScene.qscn"), false, navFromState(), navToState());
  } else if (name == "PlayButton") {
    // Without the level part nothing is selected, and no level of that index exists.
    if (selectedLevel >= kLevelCount) return true;
    if (controller) controller->setLevelIndex(selectedLevel);
    navigateTo(stringw(u"scenes/LoadingLevelScene.qscn"), false, navFromState(), navToState());
  } else {
    return false;
  }
  return true;
}

void GMapScene::focusNodesUnderPoint(const array<CControlNode*>& list, const vector3df& point) {
  focusLevelChoice(list, point, selectedLevel);
}

// The elapsed time is not used: each frame only the focus and the change-login highlight follow
// the pointer.
bool GMapScene::run(u32) {
  const vector3df point = pointerPosition();
  focusNodesUnderPoint(controls, point);
  highlightChangeLogin(sceneRoot, point);
  return true;
}

}  // namespace game
