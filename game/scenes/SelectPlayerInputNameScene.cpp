/*
 * Name entry for a new player. Text comes from two places, the edit field's value-changed event
 * and a platform text prompt delivered as a user event. Both go through setName, which shows the
 * name and enables OK only for an unused one. Arriving resets the name and opens the prompt, and
 * leaving hides it. OK or Enter adds the profile, saves the profiles and navigates back; Cancel
 * and Escape go back without adding.
 */
#include "game/scenes/SelectPlayerInputNameScene.h"

#include "engine/content/Dictionary.h"
#include "engine/content/ProfileManager.h"
#include "engine/core/EngineServices.h"
#include "engine/core/Logger.h"
#include "engine/scene/KeyCodes.h"
#include "engine/ui/EditNode.h"
#include "engine/ui/TextNode.h"
#include "game/app/GameController.h"
#include "game/app/GameSceneRegistry.h"
#include "game/scenes/ChoiceLevelScene.h"
#include "game/scenes/SceneFlow.h"

namespace game {

using namespace quarl;
using namespace quarl::scene;

// Routes the game's text-edited event to OnEventTextEdited on top of the base scene's map.
QUARL_BEGIN_EVENT_MAP(GSelectPlayerInputNameScene, GBaseScene)
  QUARL_EVENT_ENTRY(GEventTextEdited, OnEventTextEdited)
QUARL_END_EVENT_MAP()

namespace {

const NameId& cancelButtonName() {
  static const NameId id(stringc("CancelButton"));
  return id;
}

}  // namespace

GSelectPlayerInputNameScene::GSelectPlayerInputNameScene(const ContentKey* key, CBaseNode* parentNode,
                                                         CSceneManager* manager)
    : GBaseScene(key, parentNode, manager), nameText(nullptr), okButton(nullptr), sceneRoot(nullptr) {
  // The text of a platform prompt arrives as a user event.
  addEventMask(EventCategory::User);
}

const stringw& GSelectPlayerInputNameScene::staticTypeName() {
  static const stringw typeName(u"GSelectPlayerInputNameScene");
  return typeName;
}

// onLoaded on the copy finds its own text node and buttons rather than the source's.
CBaseNode* GSelectPlayerInputNameScene::clone(CBaseNode* newParent, CSceneManager* manager) {
  if (!manager) manager = sceneManager;
  GSelectPlayerInputNameScene* copy = new GSelectPlayerInputNameScene(&getContentKey(), newParent, manager);
  copy->copyFrom(this, manager);
  copy->onLoaded();
  if (newParent) copy->drop();
  return copy;
}

const stringw& GSelectPlayerInputNameScene::getTypeName() const { return staticTypeName(); }
const stringw& GSelectPlayerInputNameScene::getClassName() const { return staticTypeName(); }
s32 GSelectPlayerInputNameScene::getTypeId() const { return GameSceneClassId::SelectPlayerInputNameScene; }
bool GSelectPlayerInputNameScene::isKindOf(s32 classId) const {
  return classId == GameSceneClassId::SelectPlayerInputNameScene || GBaseScene::isKindOf(classId);
}

void GSelectPlayerInputNameScene::onLoaded() {
  GBaseScene::onLoaded();
  // Without the Scene root, the pointers keep their earlier values and the control list is not
  // rebuilt.
  sceneRoot = namedChild(this, sceneChildName());
  if (!sceneRoot) return;
  nameText = castToTextNode(namedChild(sceneRoot, sceneName("NameText")));
  okButton = castToControlNode(namedChild(sceneRoot, okButtonName()));
  // The previous list is released before OK and Cancel are added, in that order.
  releaseControls();
  appendControl(okButton);
  appendControl(castToControlNode(namedChild(sceneRoot, cancelButtonName())));
}

void GSelectPlayerInputNameScene::setName(const stringw& typed) {
  // Without NameText there is nowhere to show a name, and so no name.
  name = nameText ? typed : stringw();
  // Shown as typed: a "%" in a name is no dictionary tag.
  if (nameText) nameText->setText(escapeTextTags(name));
  // Empty or taken names leave OK disabled; an exact match with an existing player's name is
  // enough.
  if (okButton) okButton->setEnabled(isNewPlayerName(name));
}

bool GSelectPlayerInputNameScene::OnEventSceneTransitionStarted(CEventSceneTransitionStarted* event) {
  if (GBaseScene::OnEventSceneTransitionStarted(event)) return true;
  GGameController* controller = getGameController();
  // For another scene's arrival, only leaving this scene matters here, and leaving closes the
  // platform prompt.
  if (event->getTo() != this) {
    if (event->getFrom() == this && controller) controller->hideTextInput();
    return false;
  }
  // Set directly, without escaping or checking, since an empty name has no tags and cannot be new.
  name = stringw();
  if (nameText) nameText->setText(name);
  if (okButton) okButton->setEnabled(false);
  content::CDictionary* dictionary = EngineServices::get()->getDictionary();
  // The prompt shows the dictionary's TapToEdit text; without a controller or dictionary no prompt
  // appears, but the arrival is still handled.
  if (controller && dictionary) controller->showTextInput(dictionary->lookup(stringc("TapToEdit")), true);
  return true;
}

bool GSelectPlayerInputNameScene::OnEventValueChanged(CEventValueChanged* event) {
  if (GBaseScene::OnEventValueChanged(event)) return true;
  // The edit field is looked up on each change, and without it the name becomes empty; the event
  // is still reported as unhandled.
  CEditNode* edit = castToEditNode(namedChild(sceneRoot, sceneName("EditNode")));
  setName(edit ? edit->getText() : stringw());
  return false;
}

bool GSelectPlayerInputNameScene::OnEventTextEdited(GEventTextEdited* event) {
  CLogger::getInstance()->log("text edit", ELL_INFORMATION);
  setName(event->getText());
  return true;
}

void GSelectPlayerInputNameScene::createPlayer() {
  // Without a profile store nothing is added or saved, but the scene still goes back.
  if (content::CProfileManager* profiles = playerProfiles()) {
    profiles->addUserProfile(name);
    profiles->saveUserProfiles();
  }
  navigateBack(0, navBackFromState(), navBackToState());
}

bool GSelectPlayerInputNameScene::OnEventNodePressed(CEventNodePressedNotify* event) {
  // The base result is ignored; the pressed node's name decides.
  GBaseScene::OnEventNodePressed(event);
  CBaseNode* node = event->getNode();
  if (!node) return false;
  if (node->getName() == okButtonName()) {
    createPlayer();
    return true;
  }
  if (node->getName() == cancelButtonName()) return goBack();
  return false;
}

bool GSelectPlayerInputNameScene::OnEventKeyInputDown(CEventKeyInputDown*) { return true; }

bool GSelectPlayerInputNameScene::OnEventKeyInputUp(CEventKeyInputUp* event) {
  if (GBaseScene::OnEventKeyInputUp(event)) return true;
  // Other keys fall through unhandled; Enter is always taken but acts only while OK is enabled.
  if (event->getKeyCode() != kKeyEnter) return false;
  if (okButton && okButton->isEnabled()) createPlayer();
  return true;
}

bool GSelectPlayerInputNameScene::goBack() {
  navigateBack(0, navBackFromState(), navBackToState());
  return true;
}

void GSelectPlayerInputNameScene::updateButtonHighlights() {
  // Every update: the names are interned once.
  static const NameId bgName(stringc("bg"));
  static const NameId hit(stringc("Hit"));
  static const NameId normal(stringc("Normal"));
  static const NameId normalDisable(stringc("NormalDisable"));
  // One pointer sample serves both buttons in this update.
  const vector3df point = cursorPoint();
  if (CBaseNode* bg = namedChild(namedChild(sceneRoot, okButtonName()), bgName)) {
    // A disabled OK shows NormalDisable wherever the pointer is; Cancel has no disabled look.
    if (okButton && !okButton->isEnabled())
      bg->setState(normalDisable, nullptr, NameId());
    else
      bg->setState(bg->isPointInside(point) ? hit : normal, nullptr, NameId());
  }
  if (CBaseNode* bg = namedChild(namedChild(sceneRoot, cancelButtonName()), bgName))
    bg->setState(bg->isPointInside(point) ? hit : normal, nullptr, NameId());
}

bool GSelectPlayerInputNameScene::run(u32) {
  updateButtonHighlights();
  return true;
}

}  // namespace game
