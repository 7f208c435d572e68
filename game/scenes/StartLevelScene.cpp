/*
 * The briefing shown before a level. onLoaded finds the scene root and its continue button, then
 * writes the level number into "levelNumber" as the controller's level index plus one, passed
 * through the dictionary's "Briefing_Title". The IStartLevelBriefing setters fill the help text
 * and the medal marks, and each does nothing while the scene root is missing. A press on
 * ContinueButton asks the controller to load the level scene, and the press reports success only
 * when the current scene really changed. run moves focus to whichever controls lie under the
 * cursor.
 */
#include "game/scenes/StartLevelScene.h"

#include <cstdio>

#include "engine/content/Dictionary.h"
#include "engine/core/EngineServices.h"
#include "engine/core/Logger.h"
#include "engine/scene/SceneManager.h"
#include "game/app/GameController.h"
#include "game/scenes/SceneFlow.h"

namespace game {

using namespace quarl;
using namespace quarl::scene;

GStartLevelScene::GStartLevelScene(const ContentKey* key, CBaseNode* parentNode, CSceneManager* manager)
    : GBaseScene(key, parentNode, manager), sceneRoot(nullptr), levelNumber(0) {}

GStartLevelScene::~GStartLevelScene() {
  CLogger::getInstance()->log("start level destruct", 1);
  if (sceneRoot) sceneRoot->removeAllChildren();
}

const stringw& GStartLevelScene::staticTypeName() {
  static const stringw typeName(u"GStartLevelScene");
  return typeName;
}

CBaseNode* GStartLevelScene::clone(CBaseNode* newParent, CSceneManager* manager) {
  if (!manager) manager = sceneManager;
  GStartLevelScene* copy = new GStartLevelScene(&getContentKey(), newParent, manager);
  copy->copyFrom(this, manager);
  // The copy looks up its own root, button and title among its copied children rather than keeping
  // the original's.
  copy->onLoaded();
  if (newParent) copy->drop();
  return copy;
}

const stringw& GStartLevelScene::getTypeName() const { return staticTypeName(); }
const stringw& GStartLevelScene::getClassName() const { return staticTypeName(); }
s32 GStartLevelScene::getTypeId() const { return GameSceneClassId::StartLevelScene; }
bool GStartLevelScene::isKindOf(s32 classId) const {
  return classId == GameSceneClassId::StartLevelScene || GBaseScene::isKindOf(classId);
}

void GStartLevelScene::onLoaded() {
  GBaseScene::onLoaded();
  sceneRoot = namedChild(this, sceneChildName());
  if (!sceneRoot) return;
  appendControl(castToControlNode(namedChild(sceneRoot, sceneName("ContinueButton"))));
  GGameController* controller = getGameController();
  // Level index 7 gives levelNumber 8 and the text "8"; with no controller the number is 1.
  levelNumber = (controller ? controller->getLevelIndex() : 0) + 1;
  char number[16];
  // A u32 has at most ten digits, so sixteen characters always hold it with its terminator.
  std::snprintf(number, sizeof(number), "%u", levelNumber);
  // One text ("Level 8") that the scene centres on its band: a word and a number in two texts
  // stand off the middle by half their difference.
  stringw title(number);
  if (content::CDictionary* dictionary = EngineServices::get()->getDictionary()) {
    const stringw none;
    // The number is the first argument and the other three are empty; without a dictionary the
    // title stays the bare number.
    title = dictionary->format(stringc("Briefing_Title"), title, none, none, none);
  }
  setNodeText(namedChild(sceneRoot, sceneName("levelNumber")), title);
}

void GStartLevelScene::setHelpText(const stringw& text) {
  if (sceneRoot) setNodeText(namedChild(sceneRoot, sceneName("helpText")), text);
}

void GStartLevelScene::hideMedals(bool keep) {
  if (keep || !sceneRoot) return;
  for (const char* name : {"list", "gold", "silver", "bronze"}) setNodeVisible(namedChild(sceneRoot, sceneName(name)), false);
}

void GStartLevelScene::setMedalTimes(f32 gold, f32 silver, f32 bronze) {
  if (!sceneRoot) return;
  setNodeText(namedChild(sceneRoot, sceneName("task1")), formatMinutesSeconds(gold));
  setNodeText(namedChild(sceneRoot, sceneName("task2")), formatMinutesSeconds(silver));
  setNodeText(namedChild(sceneRoot, sceneName("task3")), formatMinutesSeconds(bronze));
}

bool GStartLevelScene::OnEventKeyInputUp(CEventKeyInputUp* event) {
  if (GBaseScene::OnEventKeyInputUp(event)) return true;
  // Escape or Enter that the base leaves unhandled is reported as handled, so it triggers nothing;
  // other keys pass on.
  return isEscapeOrEnter(event->getKeyCode());
}

bool GStartLevelScene::OnEventSceneTransitionStarted(CEventSceneTransitionStarted* event) {
  if (GBaseScene::OnEventSceneTransitionStarted(event)) return true;
  // A transition that arrives at this scene is claimed; others are left to whoever follows.
  return event->getTo() == this;
}

bool GStartLevelScene::OnEventNodePressed(CEventNodePressedNotify* event) {
  static const NameId continueButton = sceneName("ContinueButton");
  CBaseNode* node = event->getNode();
  // Presses on anything but the continue button are swallowed here.
  if (!node || node->getName() != continueButton) return true;
  GGameController* controller = getGameController();
  CSceneManager* scenes = controller ? controller->getSceneManager() : nullptr;
  if (!scenes) return false;
  // The level of the index at the time of the press, or the level map when that level cannot
  // be played.
  CSceneNode* before = scenes->getCurrentScene();
  controller->loadLevelScene();
  // Comparing the scene before and after the call is the only sign of whether loadLevelScene
  // switched to another scene.
  return scenes->getCurrentScene() != before;
}

bool GStartLevelScene::run(u32) {
  // Nothing ends the briefing on its own; it always reports that it keeps running.
  focusNodesUnderPoint(controls, cursorPoint());
  return true;
}

}  // namespace game
