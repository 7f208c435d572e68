// The scripts of levels 4, 5, 7, 9 and 15: timed messages, and for level 7 a few game events.
#include "engine/scene/ControlNode.h"
#include "engine/ui/SpriteNode.h"
#include "game/app/GameConfiguration.h"
#include "game/buildings/FarmNode.h"
#include "game/objectives/TutorialLevels.h"

namespace game {

using namespace quarl;
using scene::CBaseNode;
using scene::CSceneManager;

namespace {

constexpr s32 kDamOfStones = 15;
constexpr s32 kBrokenRoad = 16;
constexpr s32 kMine = 25;

}  // namespace

// --- level 4 ---

MVTutorial_level4::MVTutorial_level4(const ContentKey* key, CBaseNode* parentNode, CSceneManager* manager)
    : MVStepTutorial(4, key, parentNode, manager) {}

bool MVTutorial_level4::update(u32 elapsedMs) {
  stepTimer += elapsedMs;
  const TutorialNames& n = tutorialNames();
  if (currentStep == 0 && !stepDone[0]) {
    if (timedMessage(6000, "ttr4_start")) {
      pointedBuilding = questSite(kBrokenRoad);
      arrowAtPlace(bottomArrow1, pointedBuilding, 20.0f, 0.0f);
    } else {
      nextTimedStep(stepDone[0], 31);
      hide(bottomArrow1);
    }
  } else if (currentStep == 31 && !stepDone[1]) {
    if (timedMessage(6000, "ttr4_stone")) {
      pointedBuilding = questSite(kDamOfStones);
      arrowAtPlace(bottomArrow1, pointedBuilding, 40.0f, 0.0f);
    } else {
      nextTimedStep(stepDone[1], 32);
      hide(bottomArrow1);
    }
  } else if (currentStep == 32 && !stepDone[2]) {
    if (timedMessage(8000, "ttr4_lightning")) {
      // The picture takes room above the text: the text moves down once, as the picture first shows.
      CBaseNode* picture = tutorNode ? tutorNode->findChild(n.lightning_cloud_bubble, 1) : nullptr;
      if (picture && !picture->isVisible()) {
        moveText(20.0f);
        picture->setVisible(true);
      }
    } else {
      // The last step: no next one whose time would begin.
      stepDone[2] = true;
      currentStep = 19;
      setTutorChildVisible(n.lightning_cloud_bubble, false);
    }
  }
  return true;
}

bool MVTutorial_level4::onGameEvent(s32 /*code*/) { return false; }

// --- level 5 ---

MVTutorial_level5::MVTutorial_level5(const ContentKey* key, CBaseNode* parentNode, CSceneManager* manager)
    : MVStepTutorial(5, key, parentNode, manager) {}

bool MVTutorial_level5::update(u32 elapsedMs) {
  stepTimer += elapsedMs;
  if (currentStep == 0 && !stepDone[0]) {
    if (timedMessage(6000, "ttr5_start")) {
      pointedBuilding = questSite(kMine);
      arrowAtPlace(bottomArrow1, pointedBuilding, 80.0f, 0.0f);
    } else {
      nextTimedStep(stepDone[0], 31);
      hide(bottomArrow1);
    }
  } else if (currentStep == 31 && !stepDone[1]) {
    if (timedMessage(6000, "ttr5_new_station")) {
      pointedBuilding = building(BuildingType::WindStation);
      arrowAtPlace(bottomArrow1, pointedBuilding, 40.0f, 30.0f);
    } else {
      nextTimedStep(stepDone[1], 18);
      hide(bottomArrow1);
    }
  }
  return true;
}

bool MVTutorial_level5::onGameEvent(s32 /*code*/) { return false; }

// --- level 7 ---

MVTutorial_level7::MVTutorial_level7(const ContentKey* key, CBaseNode* parentNode, CSceneManager* manager)
    : MVStepTutorial(7, key, parentNode, manager) {}

bool MVTutorial_level7::update(u32 elapsedMs) {
  stepTimer += elapsedMs;
  if (currentStep == 0 && !stepDone[0]) {
    if (!timedMessage(6000, "ttr7_start")) nextTimedStep(stepDone[0], 33);
  } else if (currentStep == 33 && !stepDone[1]) {
    if (!timedMessage(6000, "ttr7_energy")) nextTimedStep(stepDone[1], 34);
  } else if (currentStep == 35 || currentStep == 36) {
    // The harvest and factory messages: their text was set by the event.
    if (!timedMessage(6000, nullptr)) currentStep = 19;
  }
  return true;
}

bool MVTutorial_level7::onGameEvent(s32 code) {
  if (code == 34 && !stepDone[2]) {
    clearTimer();
    currentStep = 35;
    stepDone[2] = true;
    open();
    say("ttr7_harv");
    return true;
  }
  if (code == 35 && currentStep != 36 && !stepDone[3]) {
    clearTimer();
    currentStep = 36;
    stepDone[3] = true;
    open();
    say("ttr7_factory");
    return true;
  }
  if (code == 39 && currentStep != 36) {
    clearTimer();
    currentStep = 39;
    hideTutor();
    return true;
  }
  return false;
}

// --- level 9 ---

MVTutorial_level9::MVTutorial_level9(const ContentKey* key, CBaseNode* parentNode, CSceneManager* manager)
    : MVStepTutorial(9, key, parentNode, manager) {}

bool MVTutorial_level9::update(u32 elapsedMs) {
  stepTimer += elapsedMs;
  if (currentStep != 0 || stepDone[0]) return true;
  if (timedMessage(8000, "ttr9_blind_rain")) {
    setTutorChildVisible(tutorialNames().slep_cloud_bubble, true);
    pointedBuilding = building(BuildingType::MelonFarm);
    arrowAtPlace(bottomArrow1, pointedBuilding, 40.0f, 30.0f);
  } else {
    // The last step: no next one whose time would begin.
    stepDone[0] = true;
    currentStep = 19;
    hide(bottomArrow1);
  }
  return true;
}

bool MVTutorial_level9::onGameEvent(s32 /*code*/) { return false; }

// --- level 15 ---

MVTutorial_level15::MVTutorial_level15(const ContentKey* key, CBaseNode* parentNode, CSceneManager* manager)
    : MVStepTutorial(15, key, parentNode, manager) {}

bool MVTutorial_level15::update(u32 elapsedMs) {
  stepTimer += elapsedMs;
  const TutorialNames& n = tutorialNames();
  if (currentStep == 0 && !stepDone[0]) {
    if (timedMessage(10000, "ttr15_num1")) {
      setTutorChildVisible(n.city_timing, true);
    } else {
      nextTimedStep(stepDone[0], 37);
      CBaseNode* timing = tutorNode ? tutorNode->findChild(n.city_timing, 1) : nullptr;
      if (CBaseNode* full = timing ? timing->findChild(n.timing_full, 1) : nullptr)
        full->setState(n.stop, nullptr, NameId());
    }
  } else if (currentStep == 37 && !stepDone[1]) {
    if (timedMessage(13000, "ttr15_num2")) {
      pointedBuilding = building(BuildingType::GrapeFarm);
      arrowAtPlace(bottomArrow1, pointedBuilding, 40.0f, 30.0f);
      pointedBuilding = building(BuildingType::OrangeFarm);
      arrowAtPlace(bottomArrow2, pointedBuilding, 40.0f, 40.0f);
    } else {
      // The last step stays current, with its own time begun again.
      hide(bottomArrow1);
      hide(bottomArrow2);
      stepDone[1] = true;
      clearTimer();
    }
  }
  return true;
}

bool MVTutorial_level15::onGameEvent(s32 /*code*/) { return false; }

}  // namespace game
