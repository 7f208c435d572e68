/*
 * Base for the yes-or-no question scenes. On each scene transition it finds the "Scene" root again
 * and rebuilds the control list from YesButton and NoButton. Each frame it focuses whichever of
 * the two lies under the pointer. Going back closes the question onto the scene below.
 */
#include "game/scenes/QuestionScene.h"

#include "engine/ui/ButtonNode.h"
#include "game/scenes/SceneFlow.h"

namespace game {

using namespace quarl;
using namespace quarl::scene;

GQuestionScene::GQuestionScene(const ContentKey* key, CBaseNode* parentNode, CSceneManager* manager)
    : GBaseScene(key, parentNode, manager), sceneRoot(nullptr) {}

void GQuestionScene::findAnswers() {
  sceneRoot = castToSceneNode(namedChild(this, sceneChildName()));
  // Found again on every transition: the list keeps one reference per button.
  releaseControls();
  appendControl(castToButtonNode(namedChild(sceneRoot, yesButtonName())));
  appendControl(castToButtonNode(namedChild(sceneRoot, noButtonName())));
}

bool GQuestionScene::OnEventSceneTransitionStarted(CEventSceneTransitionStarted* event) {
  findAnswers();
  const bool handled = GBaseScene::OnEventSceneTransitionStarted(event);
  // Handled when the base handled it or when this scene is the destination; a transition that only
  // leaves this scene falls through as unhandled.
  return handled || event->getTo() == this;
}

bool GQuestionScene::goBack() {
  closeQuestion(this);
  return true;
}

bool GQuestionScene::run(u32) {
  focusNodesUnderPoint(controls, cursorPoint());
  return true;
}

}  // namespace game
