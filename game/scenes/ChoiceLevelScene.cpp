/*
 * Drives both the main menu and the level choice, picking by what the loaded scene file holds. A
 * "WelcomeText" node brings the greeting and the four menu buttons; a node "m" brings the level
 * buttons with Back and Play; one file may have both. A level button selects its level on the
 * first press and starts loading it on the second, and Play loads the selection. GameButton opens
 * the map in place of every scene, and AuthorsButton opens the credits. Transitions collect
 * content garbage, start the menu music, and set the "navTo" or "navFrom" state. A scene that
 * arrives with no player profile leads straight to the player selection.
 */
#include "game/scenes/ChoiceLevelScene.h"

#include "engine/content/ContentManager.h"
#include "engine/content/Dictionary.h"
#include "engine/content/Profile.h"
#include "engine/core/ContentManager.h"
#include "engine/core/EngineServices.h"
#include "engine/core/Logger.h"
#include "engine/platform/QuarlDeviceWin32.h"
#include "engine/core/SoundCuePlayer.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/TextNode.h"
#include "game/app/GameController.h"
#include "game/app/GameSceneRegistry.h"
#include "game/scenes/SceneFlow.h"

namespace game {

using namespace quarl;
using namespace quarl::scene;

namespace {

CControlNode* buttonChild(CBaseNode* root, const char* name) {
  return castToControlNode(namedChild(root, sceneName(name)));
}

}  // namespace

// Doubles every '%', for example "50%" becomes "50%%", so the formatter prints the text literally.
stringw escapeTextTags(const stringw& text) {
  stringw out;
  for (u32 i = 0; i < text.size(); ++i) {
    if (text[i] == u'%') out += u'%';
    out += text[i];
  }
  return out;
}

GChoiceLevelScene::GChoiceLevelScene(const ContentKey* key, CBaseNode* parentNode, CSceneManager* manager)
    : GBaseScene(key, parentNode, manager), sceneRoot(nullptr), selectedLevel(kNoLevel) {
  // Escape and Enter both navigate back to the scene below.
  backNavigationEnabled = true;
}

GChoiceLevelScene::~GChoiceLevelScene() { CLogger::getInstance()->log(">>>>>>>>>>>>>>>>>>>main destruct", 1); }

const stringw& GChoiceLevelScene::staticTypeName() {
  static const stringw typeName(u"GChoiceLevelScene");
  return typeName;
}

CBaseNode* GChoiceLevelScene::clone(CBaseNode* newParent, CSceneManager* manager) {
  if (!manager) manager = sceneManager;
  GChoiceLevelScene* copy = new GChoiceLevelScene(&getContentKey(), newParent, manager);
  copy->copyFrom(this, manager);
  copy->onLoaded();
  if (newParent) copy->drop();
  return copy;
}

const stringw& GChoiceLevelScene::getTypeName() const { return staticTypeName(); }
const stringw& GChoiceLevelScene::getClassName() const { return staticTypeName(); }
s32 GChoiceLevelScene::getTypeId() const { return GameSceneClassId::ChoiceLevelScene; }
bool GChoiceLevelScene::isKindOf(s32 classId) const {
  return classId == GameSceneClassId::ChoiceLevelScene || GBaseScene::isKindOf(classId);
}

content::CProfile* GChoiceLevelScene::currentProfile() const { return currentPlayerProfile(); }

// Does nothing without a scene root, a "WelcomeText" node or a dictionary. Without a profile the
// name is empty. The name is the first of the four format arguments; the other three are empty.
void GChoiceLevelScene::refreshWelcomeText() {
  if (!sceneRoot) return;
  CTextNode* welcome = castToTextNode(namedChild(sceneRoot, sceneName("WelcomeText")));
  content::CDictionary* dictionary = EngineServices::get()->getDictionary();
  if (!welcome || !dictionary) return;
  content::CProfile* profile = currentProfile();
  // A player's name is shown as typed, never expanded.
  const stringw name = profile ? escapeTextTags(profile->getName()) : stringw();
  welcome->setText(dictionary->format(stringc("MainMenu_WelcomeTxt"), name, stringw(), stringw(), stringw()));
}

void GChoiceLevelScene::onLoaded() {
  GBaseScene::onLoaded();
  // The selection is reset on every load, before either part is built.
  selectedLevel = kNoLevel;
  sceneRoot = castToSceneNode(namedChild(this, sceneChildName()));
  if (!sceneRoot) return;

  if (namedChild(sceneRoot, sceneName("WelcomeText"))) {
    refreshWelcomeText();
    for (const char* name : {"GameButton", "OptionsButton", "AuthorsButton", "QuitButton"})
      appendControl(buttonChild(sceneRoot, name));
  }
  // Checked separately from the welcome part, so a file with both gets both sets of controls.
  if (namedChild(sceneRoot, sceneName("m"))) setUpLevelPart(sceneRoot);
}

void GChoiceLevelScene::setUpLevelPart(CBaseNode* root) {
  array<CControlNode*> buttons;
  // The selection starts at what setUpLevelButtons returns from the profile's progress. The level
  // buttons go into the control list before Back and Play.
  selectedLevel = setUpLevelButtons(root, readLevelProgress(currentProfile()), EFinishedMark::Open, buttons);
  for (u32 i = 0; i < buttons.size(); ++i) appendControl(buttons[i]);
  appendControl(buttonChild(root, "BackButton"));
  appendControl(buttonChild(root, "PlayButton"));
}

// Garbage collection and the menu music happen on every transition start, whether to or from this
// scene, before the base detaches a scene being left. An arriving scene gets "navTo" and a fresh
// greeting, since the profile may have changed, and reports the event handled. A scene being left
// gets "navFrom" and returns false.
bool GChoiceLevelScene::OnEventSceneTransitionStarted(CEventSceneTransitionStarted* event) {
  GGameController* controller = getGameController();
  if (controller && controller->getContentManager()) controller->getContentManager()->collectGarbage();
  if (ISoundCuePlayer* player = getSoundCuePlayer()) player->play(menuMusic(), true, 0);
  if (GBaseScene::OnEventSceneTransitionStarted(event)) return true;
  if (event->getTo() == this) {
    if (sceneRoot) sceneRoot->setState(sceneName("navTo"), nullptr, NameId());
    refreshWelcomeText();
    return true;
  }
  if (event->getFrom() == this && sceneRoot) sceneRoot->setState(sceneName("navFrom"), nullptr, NameId());
  return false;
}

bool GChoiceLevelScene::OnEventSceneTransitionFinished(CEventSceneTransitionFinished* event) {
  // Called first so the task is registered before any navigation away.
  GBaseScene::OnEventSceneTransitionFinished(event);
  if (event->getTo() != this) return false;
  if (!currentProfile()) {
    // Two navigations in a row: the player selection, then its name input, opened from whichever
    // scene is current after the first.
    navigateTo(stringw(u"scenes/SelectPlayerScene.qscn"), true, navFromState(), navToState());
    // From the player selection the first navigation has just made current.
    CSceneNode* current = sceneManager ? sceneManager->getCurrentScene() : nullptr;
    if (current) current->navigateTo(stringw(u"scenes/SelectPlayerInputNameScene.qscn"), true, navFromState(), navToState());
  }
  return true;
}

bool GChoiceLevelScene::openMap() {
  CLogger::getInstance()->log("if game button", 1);
  // The level layer is cleared and garbage collected before the map replaces every scene.
  clearLevelLayer();
  GGameController* controller = getGameController();
  if (controller && controller->getContentManager()) controller->getContentManager()->collectGarbage();
  CLogger::getInstance()->log("endif game button", 1);
  return showOnlyScene(getContentManager(), sceneManager, stringw(u"scenes/MapScene.qscn"), GameSceneClassId::MapScene);
}

// levelOfButton gives a 1-based level, or 0 for names that are not level buttons. Example: the
// level 3 button sets index 2 on the controller. If 2 was already selected, the music stops and
// the loading scene opens; otherwise 2 becomes the selection. The shared menu buttons come next,
// then the named ones. Any other name returns false.
bool GChoiceLevelScene::OnEventNodePressed(CEventNodePressedNotify* event) {
  CBaseNode* node = event->getNode();
  const stringc name = node ? stringc(node->getName().getName()) : stringc();
  CLogger::getInstance()->log(name, 1);
  GBaseScene::OnEventNodePressed(event);
  GGameController* controller = getGameController();

  if (const u32 level = levelOfButton(name)) {
    if (controller) controller->setLevelIndex(level - 1);
    if (level - 1 == selectedLevel) {
      stopSceneSound(menuMusic());
      navigateTo(stringw(u"scenes/LoadingLevelScene.qscn"), false, navFromState(), navToState());
    } else {
      selectedLevel = level - 1;
    }
    return true;
  }
  if (pressSharedMenuButton(this, name)) return true;
  if (name == "AuthorsButton") {
    navigateTo(stringw(u"scenes/AuthorsScene.qscn"), true, navFromState(), navToState());
  } else if (name == "GameButton") {
    return openMap();
  } else if (name == "PlayButton") {
    // Play starts whatever level is selected, without a second press.
    if (controller) controller->setLevelIndex(selectedLevel);
    navigateTo(stringw(u"scenes/LoadingLevelScene.qscn"), false, navFromState(), navToState());
  } else {
    return false;
  }
  return true;
}

void GChoiceLevelScene::focusNodesUnderPoint(const array<CControlNode*>& list, const vector3df& point) {
  // Replaces the base hit-test pass with focusLevelChoice, which is also given the selected level.
  focusLevelChoice(list, point, selectedLevel);
}

bool GChoiceLevelScene::run(u32) {
  // The pointer is read once, and both the focus pass and highlightChangeLogin use the same point.
  const vector3df point = pointerPosition();
  focusNodesUnderPoint(controls, point);
  highlightChangeLogin(sceneRoot, point);
  return true;
}

}  // namespace game
