/*
 * Runs the credits scene and the other simple panels whose scene files name this class. onLoaded
 * finds "OkButton" under the scene child and keeps it in the control list. Each run call focuses
 * that button while the pointer is over it. A press on it, or the release of Escape or Enter
 * through the base key handler, reaches goBack, which navigates back to the scene below.
 * Transition events to or from this scene are reported handled once the base has had its turn.
 */
#include "game/scenes/AuthorsScene.h"

#include "game/app/GameSceneRegistry.h"
#include "game/scenes/SceneFlow.h"

namespace game {

using namespace quarl;
using namespace quarl::scene;

GAuthorsScene::GAuthorsScene(const ContentKey* key, CBaseNode* parentNode, CSceneManager* manager)
    : GBaseScene(key, parentNode, manager), okButton(nullptr) {
  // backNavigationEnabled stays false, so this flag alone lets Enter reach goBack in the base key
  // handler; Escape reaches it anyway.
  enterGoesBack = true;
}

GAuthorsScene::~GAuthorsScene() = default;

const stringw& GAuthorsScene::staticTypeName() {
  static const stringw typeName(u"GAuthorsScene");
  return typeName;
}

CBaseNode* GAuthorsScene::clone(CBaseNode* newParent, CSceneManager* manager) {
  if (!manager) manager = sceneManager;
  GAuthorsScene* copy = new GAuthorsScene(&getContentKey(), newParent, manager);
  copy->copyFrom(this, manager);
  copy->onLoaded();
  // With a parent, the reference from new is dropped; without one, the caller keeps that
  // reference.
  if (newParent) copy->drop();
  return copy;
}

const stringw& GAuthorsScene::getTypeName() const { return staticTypeName(); }
const stringw& GAuthorsScene::getClassName() const { return staticTypeName(); }
s32 GAuthorsScene::getTypeId() const { return GameSceneClassId::AuthorsScene; }
bool GAuthorsScene::isKindOf(s32 classId) const {
  return classId == GameSceneClassId::AuthorsScene || GBaseScene::isKindOf(classId);
}

void GAuthorsScene::onLoaded() {
  GBaseScene::onLoaded();
  CBaseNode* stage = namedChild(this, sceneChildName());
  CControlNode* button = stage ? castToControlNode(namedChild(stage, sceneName("OkButton"))) : nullptr;
  // A second onLoaded call keeps the first button, so the control list never holds it twice.
  if (!button || okButton) return;
  okButton = button;
  appendControl(okButton);
}

bool GAuthorsScene::goBack() {
  static const NameId slideIn(stringc("NavBackToSlide"));
  // Unlike the base goBack, this ignores backNavigationEnabled, so the panel can always be left.
  navigateBack(0, NameId(), slideIn);
  return true;
}

bool GAuthorsScene::OnEventSceneTransitionStarted(CEventSceneTransitionStarted* event) {
  if (GBaseScene::OnEventSceneTransitionStarted(event)) return true;
  return event->getTo() == this || event->getFrom() == this;
}

bool GAuthorsScene::OnEventNodePressed(CEventNodePressedNotify* event) {
  if (GBaseScene::OnEventNodePressed(event)) return true;
  static const NameId okName(stringc("OkButton"));
  CBaseNode* node = event->getNode();
  // Presses on other nodes stay unhandled.
  if (!node || node->getName() != okName) return false;
  goBack();
  return true;
}

bool GAuthorsScene::run(u32 elapsedMs) {
  GBaseScene::run(elapsedMs);
  focusNodesUnderPoint(controls, pointerPosition());
  return true;
}

}  // namespace game
