/*
 * Shows a finished or failed level's outcome, time, best time and medal when this scene arrives,
 * writes a completed level into the active player's profile, and routes the continue, restart and
 * main-menu presses. The setters must run before the arrival, since OnEventSceneTransitionStarted
 * reads the level's values once and calls recordResult from there. onLoaded resolves the root that
 * every lookup starts from. run fires four staggered fireworks from per-firework timers, then
 * focuses the controls appended on arrival.
 */
#include "game/scenes/LevelResultsScene.h"

#include <cstdio>

#include "engine/content/Dictionary.h"
#include "engine/content/Profile.h"
#include "engine/content/ProfileManager.h"
#include "engine/core/EngineServices.h"
#include "engine/core/Logger.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/ButtonNode.h"
#include "game/app/GameController.h"
#include "game/scenes/LevelChoice.h"
#include "game/scenes/SceneFlow.h"

namespace game {

using namespace quarl;
using namespace quarl::scene;

namespace {

// A firework fires when its timer reaches its period; the starts stagger the first shots: firework
// 1 starts at 2000 of 5000 and first fires after 3000 ms, firework 2 after 1000 ms, firework 3
// after 4000 ms.
constexpr u32 kFireworkPeriods[GLevelResultsScene::kFireworkCount] = {4000, 5000, 4000, 5000};
constexpr u32 kFireworkStarts[GLevelResultsScene::kFireworkCount] = {0, 2000, 3000, 1000};
constexpr u32 kLastLevelIndex = kLevelCount - 1;

const NameId& resultsMusic() {
  static const NameId id(stringc("Music_Game_Statistic"));
  return id;
}

stringc bestTimeKey(u32 level) {
  char text[24];
  std::snprintf(text, sizeof(text), "timeLevel%u", level);
  return stringc(text);
}

// Finished (4) counts as a medal here, so it is stored and kept, though no medal node shows it.
bool isMedal(s32 value) { return value >= LevelProgress::Gold && value <= LevelProgress::Finished; }

CBaseNode* child(CBaseNode* root, const char* name) { return namedChild(root, sceneName(name)); }

}  // namespace

GLevelResultsScene::GLevelResultsScene(const ContentKey* key, CBaseNode* parentNode, CSceneManager* manager)
    : GBaseScene(key, parentNode, manager),
      sceneRoot(nullptr),
      levelTime(0.0f),
      levelIndex(0),
      medal(LevelProgress::Bronze),
      levelComplete(true) {
  for (u32 k = 0; k < kFireworkCount; ++k) fireworkTimers[k] = kFireworkStarts[k];
  CLogger::getInstance()->log("c-tor", 1);
}

GLevelResultsScene::~GLevelResultsScene() { CLogger::getInstance()->log("level results destruct>>>>>", 1); }

const stringw& GLevelResultsScene::staticTypeName() {
  static const stringw typeName(u"GLevelResultsScene");
  return typeName;
}

CBaseNode* GLevelResultsScene::clone(CBaseNode* newParent, CSceneManager* manager) {
  if (!manager) manager = sceneManager;
  GLevelResultsScene* copy = new GLevelResultsScene(&getContentKey(), newParent, manager);
  copy->copyFrom(this, manager);
  // onLoaded runs on the copy so it looks up sceneRoot among its own children.
  copy->onLoaded();
  // With a parent the creation reference is dropped, leaving the copy to the parent; without one
  // the caller receives that reference.
  if (newParent) copy->drop();
  return copy;
}

const stringw& GLevelResultsScene::getTypeName() const { return staticTypeName(); }
const stringw& GLevelResultsScene::getClassName() const { return staticTypeName(); }
s32 GLevelResultsScene::getTypeId() const { return GameSceneClassId::LevelResultsScene; }
bool GLevelResultsScene::isKindOf(s32 classId) const {
  return classId == GameSceneClassId::LevelResultsScene || GBaseScene::isKindOf(classId);
}

void GLevelResultsScene::onLoaded() {
  GBaseScene::onLoaded();
  sceneRoot = namedChild(this, sceneChildName());
}

void GLevelResultsScene::setLevelComplete(bool complete) {
  levelComplete = complete;
  CLogger::getInstance()->log("wtf", 1);
}

void GLevelResultsScene::setLevelTime(f32 milliseconds) { levelTime = milliseconds; }
void GLevelResultsScene::setLevelIndex(u32 index) { levelIndex = index; }
void GLevelResultsScene::setMedal(s32 value) { medal = value; }

bool GLevelResultsScene::OnEventKeyInputUp(CEventKeyInputUp* event) {
  if (GBaseScene::OnEventKeyInputUp(event)) return true;
  // Escape and Enter are reported handled after the base had its chance, so neither leaves the
  // results.
  return isEscapeOrEnter(event->getKeyCode());
}

bool GLevelResultsScene::OnEventSceneTransitionStarted(CEventSceneTransitionStarted* event) {
  if (GBaseScene::OnEventSceneTransitionStarted(event)) return true;
  // Only the arrival at this scene is handled; a departure or another scene's transition returns
  // false.
  if (event->getTo() != this) return false;
  content::CProfile* profile = currentPlayerProfile();
  if (!profile) return false;

  CBaseNode* continueButton = child(sceneRoot, "ContinueButton");
  CBaseNode* mainMenuButton = child(sceneRoot, "MainMenuButton");
  // Appended on each arrival to controls, the list run focuses.
  appendControl(castToButtonNode(continueButton));
  appendControl(castToButtonNode(mainMenuButton));

  CLogger::getInstance()->log("music", 1);
  stopSoundGroup(3);
  stopSoundGroup(1);
  playSceneSound(resultsMusic());

  // levelIndex is zero-based: index 0 shows and records level 1.
  const u32 levelNumber = levelIndex + 1;
  if (content::CDictionary* dictionary = EngineServices::get()->getDictionary()) {
    const stringw none;
    stringw text;
    if (levelComplete) {
      char number[16];
      std::snprintf(number, sizeof(number), "%u", levelNumber);
      text = dictionary->format(stringc("LevelCompleteText"), stringw(number), none, none, none);
    } else {
      text = dictionary->format(stringc("LevelFailText"), none, none, none, none);
    }
    setNodeText(child(sceneRoot, "LevelCompleteText"), text);
  }
  setNodeVisible(continueButton, levelComplete);
  setNodeVisible(child(sceneRoot, "RestartButton"), !levelComplete);
  setNodeText(child(sceneRoot, "TimeText"), formatMinutesSeconds(levelTime));

  // After the last level there is no next one, so Continue is hidden and the main-menu button
  // moved to a fixed horizontal position.
  if (levelIndex == kLastLevelIndex) {
    setNodeVisible(continueButton, false);
    if (mainMenuButton) {
      vector3df position = mainMenuButton->getPosition();
      position.x = 590.0f;
      mainMenuButton->setPosition(position);
    }
  }

  // Any value outside 1 to 4 shows as bronze, e.g. an unset 0, and that bronze is also what
  // recordResult stores.
  const s32 shownMedal = isMedal(medal) ? medal : s32(LevelProgress::Bronze);
  static const struct {
    s32 medal;
    const char* node;
    const char16_t* name;  // the ribbon's text
  } kMedalNodes[] = {{LevelProgress::Gold, "gold", u"%Results_Gold%"},
                     {LevelProgress::Silver, "silver", u"%Results_Silver%"},
                     {LevelProgress::Bronze, "bronze", u"%Results_Bronze%"}};
  // Shows only the matching medal node and ribbon text; Finished matches none of the three, which
  // is why the Award ribbon is hidden below.
  for (const auto& shown : kMedalNodes) {
    if (shown.medal != shownMedal) continue;
    setNodeVisible(grandChild(sceneRoot, sceneName("medal"), sceneName(shown.node)), true);
    setNodeText(grandChild(sceneRoot, sceneName("Award"), sceneName("text")), stringw(shown.name));
  }
  if (shownMedal == LevelProgress::Finished) setNodeVisible(child(sceneRoot, "Award"), false);

  recordResult(profile, shownMedal);
  return true;
}

void GLevelResultsScene::recordResult(content::CProfile* profile, s32 shownMedal) {
  const u32 levelNumber = levelIndex + 1;
  const stringc timeKey = bestTimeKey(levelNumber);
  // A failed level changes nothing of the player's progress.
  if (levelComplete) {
    if (levelIndex < kLastLevelIndex) {
      const stringc nextKey = levelProgressKey(levelNumber + 1);
      // Only a locked next level is opened, so a medal already earned there is never lowered to
      // Open.
      if (profile->getInt(nextKey) == LevelProgress::Locked) profile->setInt(nextKey, LevelProgress::Open);
    }
    // The first completion always stores its time; later ones only when faster.
    if (!profile->hasProperty(timeKey) || levelTime < profile->getFloat(timeKey)) profile->setFloat(timeKey, levelTime);
    // The best medal stays: a lower value is a better medal, and "ok" (4) is the least.
    const stringc medalKey = levelProgressKey(levelNumber);
    const s32 stored = profile->getInt(medalKey);
    // Example: stored Silver (2) and shown Gold (1) stores 1; stored Gold with shown Bronze keeps
    // Gold; a stored Open (-1) or Locked (0) is replaced by any medal, even Finished (4).
    if (!isMedal(stored) || shownMedal < stored) profile->setInt(medalKey, shownMedal);
    // The store logs a save that fails.
    if (content::CProfileManager* profiles = playerProfiles()) profiles->saveUserProfiles();
  }
  // Runs for a failed level too, showing the best time from an earlier completion.
  if (profile->hasProperty(timeKey)) setNodeText(child(sceneRoot, "TimeRecordText"), formatMinutesSeconds(profile->getFloat(timeKey)));
}

bool GLevelResultsScene::OnEventNodePressed(CEventNodePressedNotify* event) {
  if (!currentPlayerProfile()) return false;
  CBaseNode* node = event->getNode();
  const stringc name = node ? stringc(node->getName().getName()) : stringc();
  GGameController* controller = getGameController();
  // Main menu returns what showMainMenuInPlaceOfAll reports; every other press, even of an unnamed
  // or null node, returns true.
  if (name == "MainMenuButton") return showMainMenuInPlaceOfAll(sceneManager);
  if (name == "ContinueButton") {
    if (controller) controller->loadNextLevel();
  } else if (name == "RestartButton") {
    if (controller) controller->loadLevelScene();
  }
  return true;
}

bool GLevelResultsScene::run(u32 elapsedMs) {
  static const NameId salut = sceneName("salut");
  static const NameId burst = sceneName("NewState1");
  static const NameId bursts[kFireworkCount] = {sceneName("salut1"), sceneName("salut2"), sceneName("salut3"),
                                                sceneName("salut4")};
  for (u32 k = 0; k < kFireworkCount; ++k) {
    // Firework 0 starts at zero, so its zero timer fires it on the first run.
    const bool fires = fireworkTimers[k] >= kFireworkPeriods[k] || (k == 0 && fireworkTimers[k] == 0);
    if (!fires) continue;
    // Reset to 1, not 0, so firework 0's zero test cannot match again when a run passes 0 ms; the
    // next shot comes about a period later, near 4000 ms for firework 0.
    fireworkTimers[k] = 1;
    if (CBaseNode* firework = grandChild(sceneRoot, salut, bursts[k])) firework->setState(burst, nullptr, NameId());
  }
  // Timers grow after the check, so each shot is decided on the time gathered before this run.
  for (u32 k = 0; k < kFireworkCount; ++k) fireworkTimers[k] += elapsedMs;
  focusNodesUnderPoint(controls, cursorPoint());
  return true;
}

}  // namespace game
