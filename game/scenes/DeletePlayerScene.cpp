/*
 * Asks whether to delete one player and names that player in the question. The player is picked by
 * its index in the profile store through setPlayerIndex. On arrival the question text is filled in
 * from the profile's name. YesButton deletes the player's saved files and then the profile, and
 * saves the store; YesButton and NoButton both close the question.
 */
#include "game/scenes/DeletePlayerScene.h"

#include "engine/content/Dictionary.h"
#include "engine/content/Profile.h"
#include "engine/content/ProfileManager.h"
#include "engine/core/EngineServices.h"
#include "engine/ui/TextNode.h"
#include "game/app/GameController.h"
#include "game/app/GameSceneRegistry.h"
#include "game/scenes/ChoiceLevelScene.h"
#include "game/scenes/SceneFlow.h"

namespace game {

using namespace quarl;
using namespace quarl::scene;

GDeletePlayerScene::GDeletePlayerScene(const ContentKey* key, CBaseNode* parentNode, CSceneManager* manager)
    : GQuestionScene(key, parentNode, manager), playerIndex(0) {}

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
  return classId == GameSceneClassId::DeletePlayerScene || GQuestionScene::isKindOf(classId);
}

void GDeletePlayerScene::namePlayer() {
  // Each of the question node, the dictionary and the profile must exist, or the text from the
  // scene file stays.
  CTextNode* question = castToTextNode(namedChild(getSceneRoot(), sceneName("Question")));
  content::CDictionary* dictionary = EngineServices::get()->getDictionary();
  content::CProfileManager* profiles = playerProfiles();
  content::CProfile* player = profiles ? profiles->getUserProfile(playerIndex) : nullptr;
  if (!question || !dictionary || !player) return;
  // The name is escaped so that a '%' typed in it is not read as a tag: "50%" is passed as "50%%".
  const stringw name = escapeTextTags(player->getName());
  question->setText(dictionary->format(stringc("DeletePlayer_QuestionNamed"), name, stringw(), stringw(), stringw()));
}

bool GDeletePlayerScene::OnEventSceneTransitionStarted(CEventSceneTransitionStarted* event) {
  const bool handled = GQuestionScene::OnEventSceneTransitionStarted(event);
  // The name is filled in on each arrival, whether or not the base class handled the event, so a
  // changed index shows the right player.
  if (event->getTo() == this) namePlayer();
  return handled;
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
  // The base class always sees the press first, but its result is ignored. A press that is neither
  // YesButton nor NoButton returns false, and the question stays open.
  GQuestionScene::OnEventNodePressed(event);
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

}  // namespace game
