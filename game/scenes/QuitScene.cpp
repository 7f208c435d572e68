/*
 * The quit confirmation, built on the question scene. It adds the class identity that content
 * loading and class checks compare against, and it answers the two buttons. NoButton closes the
 * question back onto the scene below, and YesButton asks the game controller to quit.
 */
#include "game/scenes/QuitScene.h"

#include "game/app/GameController.h"
#include "game/app/GameSceneRegistry.h"
#include "game/scenes/SceneFlow.h"

namespace game {

using namespace quarl;
using namespace quarl::scene;

GQuitScene::GQuitScene(const ContentKey* key, CBaseNode* parentNode, CSceneManager* manager)
    : GQuestionScene(key, parentNode, manager) {}

const stringw& GQuitScene::staticTypeName() {
  static const stringw typeName(u"GQuitScene");
  return typeName;
}

// The copy runs onLoaded so that it finds its own buttons. When parented, the creation reference
// is dropped and the parent's remains; unparented, the caller gets that reference.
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
  // Falls through to the question scene's check, so a quit scene also counts as each of its base
  // classes.
  return classId == GameSceneClassId::QuitScene || GQuestionScene::isKindOf(classId);
}

bool GQuitScene::OnEventNodePressed(CEventNodePressedNotify* event) {
  // The base runs first for its own effects; its result is ignored and the pressed node's name
  // alone decides.
  GQuestionScene::OnEventNodePressed(event);
  CBaseNode* node = event->getNode();
  if (!node) return false;
  if (node->getName() == noButtonName()) {
    closeQuestion(this);
    return true;
  }
  if (node->getName() == yesButtonName()) {
    // Handled even without a game controller, in which case nothing quits.
    if (GGameController* controller = getGameController()) controller->quit();
    return true;
  }
  return false;
}

}  // namespace game
