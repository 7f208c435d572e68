#include "game/scenes/DeletePlayerScene.h"

#include "engine/content/ProfileManager.h"
#include "engine/scene/KeyCodes.h"
#include "engine/ui/ButtonNode.h"
#include "game/app/GameController.h"
#include "game/app/GameSceneRegistry.h"
#include "game/scenes/SceneFlow.h"

namespace game {

using namespace quarl;
using namespace quarl::scene;

GDeletePlayerScene::GDeletePlayerScene(const ContentKey* key, CBaseNode* parentNode, CSceneManager* manager)
    : GBaseScene(key, parentNode, manager), sceneRoot(nullptr), playerIndex(0) {}

const stringw& GDeletePlayerScene::staticTypeName() {
  static const stringw typeName(u"GDeletePlayerScene");
  return typeName;
}

CBaseNode* GDeletePlayerScene::clone(CBaseNode* newParent, CSceneManager* manager) {
  if (!manager) manager = sceneManager;
  GDeletePlayerScene* copy = new GDeletePlayerScene(&getContentKey(), newParent, manager);
  copy->copyFrom(this, manager);
  copy->onLoaded();
  if (newParent) copy->drop();
  return copy;
}

const stringw& GDeletePlayerScene::getTypeName() const { return staticTypeName(); }
const stringw& GDeletePlayerScene::getClassName() const { return staticTypeName(); }
s32 GDeletePlayerScene::getTypeId() const { return GameSceneClassId::DeletePlayerScene; }
bool GDeletePlayerScene::isKindOf(s32 classId) const {
  return classId == GameSceneClassId::DeletePlayerScene || GBaseScene::isKindOf(classId);
}

void GDeletePlayerScene::findAnswers() {
  sceneRoot = castToSceneNode(namedChild(this, sceneChildName()));
  // Found again on every transition: the list keeps one reference per button.
  releaseControls();
  appendControl(castToButtonNode(namedChild(sceneRoot, yesButtonName())));
  appendControl(castToButtonNode(namedChild(sceneRoot, noButtonName())));
}

bool GDeletePlayerScene::OnEventSceneTransitionStarted(CEventSceneTransitionStarted* event) {
  findAnswers();
  const bool handled = GBaseScene::OnEventSceneTransitionStarted(event);
  return handled || event->getTo() == this;
}

void GDeletePlayerScene::deletePlayer() {
  content::CProfileManager* profiles = playerProfiles();
  if (!profiles) return;
  // Only through the controller: it removes nothing but the game's own file names in the
  // player's data folder, and logs what it cannot remove.
  if (GGameController* controller = getGameController()) controller->deleteSavedFiles(profiles->getUserProfile(playerIndex));
  profiles->removeUserProfile(playerIndex);
  profiles->saveUserProfiles();
}

bool GDeletePlayerScene::OnEventNodePressed(CEventNodePressedNotify* event) {
  GBaseScene::OnEventNodePressed(event);
  CBaseNode* node = event->getNode();
  if (!node) return false;
  if (node->getName() == yesButtonName()) {
    deletePlayer();
  } else if (node->getName() != noButtonName()) {
    return false;
  }
  closeQuestion(this);
  return true;
}

bool GDeletePlayerScene::OnEventKeyInputUp(CEventKeyInputUp* event) {
  if (GBaseScene::OnEventKeyInputUp(event)) return true;
  if (event->getKeyCode() != kKeyEscape) return false;
  closeQuestion(this);
  return true;
}

bool GDeletePlayerScene::run(u32) {
  focusNodesUnderPoint(controls, cursorPoint());
  return true;
}

}  // namespace game
