#include "game/scenes/QuitScene.h"

#include "engine/scene/KeyCodes.h"
#include "engine/ui/ButtonNode.h"
#include "game/app/GameController.h"
#include "game/app/GameSceneRegistry.h"
#include "game/scenes/SceneFlow.h"

namespace game {

using namespace quarl;
using namespace quarl::scene;

GQuitScene::GQuitScene(const ContentKey* key, CBaseNode* parentNode, CSceneManager* manager)
    : GBaseScene(key, parentNode, manager), sceneRoot(nullptr) {}

const stringw& GQuitScene::staticTypeName() {
  static const stringw typeName(u"GQuitScene");
  return typeName;
}

CBaseNode* GQuitScene::clone(CBaseNode* newParent, CSceneManager* manager) {
  if (!manager) manager = sceneManager;
  GQuitScene* copy = new GQuitScene(&getContentKey(), newParent, manager);
  copy->copyFrom(this, manager);
  copy->onLoaded();
  if (newParent) copy->drop();
  return copy;
}

const stringw& GQuitScene::getTypeName() const { return staticTypeName(); }
const stringw& GQuitScene::getClassName() const { return staticTypeName(); }
s32 GQuitScene::getTypeId() const { return GameSceneClassId::QuitScene; }
bool GQuitScene::isKindOf(s32 classId) const {
  return classId == GameSceneClassId::QuitScene || GBaseScene::isKindOf(classId);
}

void GQuitScene::findAnswers() {
  sceneRoot = castToSceneNode(namedChild(this, sceneChildName()));
  // Found again on every transition: the list keeps one reference per button.
  releaseControls();
  appendControl(castToButtonNode(namedChild(sceneRoot, yesButtonName())));
  appendControl(castToButtonNode(namedChild(sceneRoot, noButtonName())));
}

bool GQuitScene::OnEventSceneTransitionStarted(CEventSceneTransitionStarted* event) {
  findAnswers();
  const bool handled = GBaseScene::OnEventSceneTransitionStarted(event);
  return handled || event->getTo() == this;
}

bool GQuitScene::OnEventNodePressed(CEventNodePressedNotify* event) {
  GBaseScene::OnEventNodePressed(event);
  CBaseNode* node = event->getNode();
  if (!node) return false;
  if (node->getName() == noButtonName()) {
    closeQuestion(this);
    return true;
  }
  if (node->getName() == yesButtonName()) {
    if (GGameController* controller = getGameController()) controller->quit();
    return true;
  }
  return false;
}

bool GQuitScene::OnEventKeyInputUp(CEventKeyInputUp* event) {
  if (GBaseScene::OnEventKeyInputUp(event)) return true;
  if (event->getKeyCode() != kKeyEscape) return false;
  closeQuestion(this);
  return true;
}

bool GQuitScene::run(u32) {
  focusNodesUnderPoint(controls, cursorPoint());
  return true;
}

}  // namespace game
