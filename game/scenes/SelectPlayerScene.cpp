/*
 * Player selection: a list of the stored profiles with OK, New Player and Delete Player, whose
 * availability follows the player count. Arriving forward selects the active player. Coming back
 * with a changed count selects the last item. OK and goBack make the selected player active, save
 * the profiles, apply sound settings and navigate back with NavBackToSlide. New Player opens the
 * name entry, and Delete Player opens the delete question for the selected index.
 */
#include "game/scenes/SelectPlayerScene.h"

#include "engine/content/ContentManager.h"
#include "engine/content/Profile.h"
#include "engine/content/ProfileManager.h"
#include "engine/core/ContentObject.h"
#include "engine/scene/SceneFile.h"
#include "engine/ui/ListNode.h"
#include "game/app/GameController.h"
#include "game/app/GameSceneRegistry.h"
#include "game/scenes/ChoiceLevelScene.h"
#include "game/scenes/DeletePlayerScene.h"
#include "game/scenes/SceneFlow.h"

namespace game {

using namespace quarl;
using namespace quarl::scene;

namespace {

const NameId& newPlayerButtonName() {
  static const NameId id(stringc("NewPlayerButton"));
  return id;
}

const NameId& deleteButtonName() {
  static const NameId id(stringc("DeletePlayerButton"));
  return id;
}

const NameId& navBackToSlideState() {
  static const NameId id(stringc("NavBackToSlide"));
  return id;
}

u32 playerCount() {
  content::CProfileManager* profiles = playerProfiles();
  return profiles ? profiles->getProfileCount() : 0;
}

void enable(CControlNode* control, bool value) {
  if (control) control->setEnabled(value);
}

}  // namespace

GSelectPlayerScene::GSelectPlayerScene(const ContentKey* key, CBaseNode* parentNode, CSceneManager* manager)
    : GBaseScene(key, parentNode, manager),
      rememberedCount(0),
      playersList(nullptr),
      okButton(nullptr),
      newPlayerButton(nullptr),
      deleteButton(nullptr) {
  enterGoesBack = true;
}

const stringw& GSelectPlayerScene::staticTypeName() {
  static const stringw typeName(u"GSelectPlayerScene");
  return typeName;
}

CBaseNode* GSelectPlayerScene::clone(CBaseNode* newParent, CSceneManager* manager) {
  if (!manager) manager = sceneManager;
  GSelectPlayerScene* copy = new GSelectPlayerScene(&getContentKey(), newParent, manager);
  copy->copyFrom(this, manager);
  copy->onLoaded();
  if (newParent) copy->drop();
  return copy;
}

const stringw& GSelectPlayerScene::getTypeName() const { return staticTypeName(); }
const stringw& GSelectPlayerScene::getClassName() const { return staticTypeName(); }
s32 GSelectPlayerScene::getTypeId() const { return GameSceneClassId::SelectPlayerScene; }
bool GSelectPlayerScene::isKindOf(s32 classId) const {
  return classId == GameSceneClassId::SelectPlayerScene || GBaseScene::isKindOf(classId);
}

void GSelectPlayerScene::onLoaded() {
  GBaseScene::onLoaded();
  CBaseNode* root = namedChild(this, sceneChildName());
  if (!root) return;
  // Any missing node leaves its pointer null, and each use below checks it.
  playersList = castToListNode(namedChild(root, sceneName("PlayersList")));
  okButton = castToControlNode(namedChild(root, okButtonName()));
  newPlayerButton = castToControlNode(namedChild(root, newPlayerButtonName()));
  deleteButton = castToControlNode(namedChild(root, deleteButtonName()));
  releaseControls();
  appendControl(okButton);
  appendControl(newPlayerButton);
  appendControl(deleteButton);
}

// Rewrites every item from the profile store, optionally selecting the active player; with no
// store the list is set to zero items.
void GSelectPlayerScene::refreshPlayersList(bool selectCurrent) {
  if (!playersList) return;
  content::CProfileManager* profiles = playerProfiles();
  const u32 count = profiles ? profiles->getProfileCount() : 0;
  playersList->setItemsCount(static_cast<s32>(count));
  content::CProfile* current = profiles ? profiles->getCurrentProfile() : nullptr;
  for (u32 i = 0; i < count; ++i) {
    content::CProfile* profile = profiles->getUserProfile(i);
    // A name is shown as typed: a "%" in it is no dictionary tag.
    playersList->setItemString(static_cast<s32>(i), 0, escapeTextTags(profile->getName()));
    if (selectCurrent && profile == current) playersList->selectItem(static_cast<s32>(i));
  }
  playersList->updateElements();
}

// With 0 players only New Player is enabled; at kMaxPlayers, OK and Delete are enabled but New
// Player is not.
void GSelectPlayerScene::enableButtons(u32 count) {
  enable(okButton, count > 0);
  enable(newPlayerButton, count < kMaxPlayers);
  enable(deleteButton, count > 0);
}

bool GSelectPlayerScene::OnEventSceneTransitionStarted(CEventSceneTransitionStarted* event) {
  if (GBaseScene::OnEventSceneTransitionStarted(event)) return true;
  // Counted before the direction is known, since both arriving and leaving use it.
  const u32 count = playerCount();
  if (event->getTo() == this) {
    if (event->isForward()) {
      refreshPlayersList(true);
      // Remembered on forward arrival, so a later return can tell whether a player was added or
      // removed.
      rememberedCount = count;
    } else {
      refreshPlayersList(false);
      // A player was added or deleted above: the newest item, or the last one left.
      if (playersList && count != rememberedCount && count > 0) {
        // With 2 remembered and 3 now, item 2, the newest, is selected; with 1 now, item 0 is
        // selected.
        playersList->selectItem(static_cast<s32>(count - 1));
        playersList->updateElements();
      }
      // Focus goes back to the list only on a backward arrival.
      if (playersList) playersList->setFocused(true);
    }
    enableButtons(count);
    return true;
  }
  if (event->getFrom() == this) {
    // Leaving also remembers the count, so the return compares against the count at departure.
    rememberedCount = count;
    return true;
  }
  return false;
}

void GSelectPlayerScene::confirmSelection() {
  content::CProfileManager* profiles = playerProfiles();
  if (!profiles) return;
  // Without a list, index 0 is used; a negative selection leaves the active profile as it was.
  const s32 selected = playersList ? playersList->getSelectedItem() : 0;
  if (selected >= 0) profiles->setActiveUserProfile(static_cast<u32>(selected));
  // When no profile is active afterwards, the scene stays, so the way back never leaves without a
  // player.
  if (!profiles->getCurrentProfile()) return;
  profiles->saveUserProfiles();
  if (GGameController* controller = getGameController()) controller->applySoundSettings();
  navigateBack(0, NameId(), navBackToSlideState());
}

bool GSelectPlayerScene::openDeleteQuestion() {
  GGameController* controller = getGameController();
  IContentManager* contentManager = controller ? controller->getContentManager() : nullptr;
  // Loaded directly rather than through navigateTo, so the question can be given the player index
  // before it is shown.
  IContentObject* content =
      contentManager ? contentManager->getContent(ContentTypes::SceneNode, stringw(u"scenes/DeletePlayerScene.qscn"), true)
                     : nullptr;
  CBaseNode* node = contentToNode(content);
  // Each failure drops the one reference still held and reports unhandled.
  if (!node) {
    if (content) content->drop();
    return false;
  }
  GDeletePlayerScene* question = castToDeletePlayerScene(node);
  if (!question) {
    node->drop();
    return false;
  }
  const s32 selected = playersList ? playersList->getSelectedItem() : 0;
  // A missing list or no selection targets player 0.
  const u32 index = selected >= 0 ? static_cast<u32>(selected) : 0;
  question->setPlayerIndex(index);
  // The load reference is dropped once the question has been navigated to.
  navigateToNode(question, true, navFromState(), navToState());
  node->drop();

  // Refreshed right after the question opens. The index is clamped to the last item, so index 3
  // with 3 players selects item 2, and with no players OK is disabled.
  refreshPlayersList(false);
  const u32 count = playerCount();
  if (count > 0) {
    if (playersList) {
      playersList->selectItem(static_cast<s32>(index < count ? index : count - 1));
      playersList->updateElements();
    }
  } else {
    enable(okButton, false);
  }
  enable(newPlayerButton, count < kMaxPlayers);
  enable(deleteButton, count > 0);
  return true;
}

bool GSelectPlayerScene::OnEventNodePressed(CEventNodePressedNotify* event) {
  GBaseScene::OnEventNodePressed(event);
  CBaseNode* node = event->getNode();
  if (!node) return false;
  const NameId name = node->getName();
  if (name == okButtonName()) {
    confirmSelection();
    return true;
  }
  if (name == newPlayerButtonName()) {
    navigateTo(stringw(u"scenes/SelectPlayerInputNameScene.qscn"), true, navFromState(), navToState());
    return true;
  }
  // Handled only when the question loaded and was shown.
  if (name == deleteButtonName()) return openDeleteQuestion();
  return false;
}

bool GSelectPlayerScene::goBack() {
  // The way back does the same as OK, including staying put when no profile becomes active.
  confirmSelection();
  return true;
}

bool GSelectPlayerScene::run(u32 elapsedMs) {
  // The base run goes first, then focus follows the pointer over the three buttons.
  GBaseScene::run(elapsedMs);
  focusNodesUnderPoint(controls, cursorPoint());
  return true;
}

}  // namespace game
