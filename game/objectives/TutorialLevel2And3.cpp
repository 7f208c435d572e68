// The scripts of levels 2 (the sun station and upgrades) and 3 (the orange farm and the swamp).
#include "engine/scene/ControlNode.h"
#include "engine/ui/SpriteNode.h"
#include "game/app/GameConfiguration.h"
#include "game/buildings/FarmNode.h"
#include "game/level/MainGameScene.h"
#include "game/objectives/TutorialLevels.h"
#include "game/world/WeatherNode.h"

namespace game {

using namespace quarl;
using scene::CBaseNode;
using scene::CSceneManager;

namespace {

// The level never sends this code: step 19 is a final step without guidance.
constexpr s32 kFinalStep = 19;

}  // namespace

// --- level 2 ---

MVTutorial_level2::MVTutorial_level2(const ContentKey* key, CBaseNode* parentNode, CSceneManager* manager)
    : MVStepTutorial(2, key, parentNode, manager), circle(nullptr) {
  currentStep = 20;
  circle = makeTemplateSprite(tutorialNames().t_circle, manager);
}

MVTutorial_level2::~MVTutorial_level2() {
  if (circle) circle->drop();
}

bool MVTutorial_level2::update(u32 elapsedMs) {
  stepTimer += elapsedMs;
  switch (currentStep) {
    case 20:
      if (stepDone[0]) break;
      if (timedMessage(10000, "ttr2_start"))
        arrowAtInterface(circle, tutorialNames().korzina, 100.0f, 50.0f);
      else
        hide(circle);
      // Nothing may be upgraded before the station is on its way.
      if (levelScene) levelScene->setUpgradesDisabled(true);
      break;
    case 22:
      if (!stepDone[2]) arrowAtWeather(topArrow1, WeatherSun, true);
      break;
    case 25:
      if (stepTimer > 4000) {
        hideTutor();
        currentStep = 26;
        say("ttr2_upgrade_grape");
      }
      break;
    case 26: {
      if (stepDone[4]) break;
      // The upgrade is pointed at only while the player can pay for it.
      const bool affordable = pointedBuilding && levelScene &&
                              levelScene->getMoney() >= pointedBuilding->getNextMoneyPrice() &&
                              levelScene->getEnergy() >= pointedBuilding->getNextEnergyPrice();
      if (affordable) {
        open();
        bottomArrow1->setVisible(true);
      } else {
        hideTutor();
        hide(bottomArrow1);
      }
      break;
    }
    case 27:
      if (stepTimer > 4000) {
        hideTutor();
        currentStep = 28;
        say("ttr2_end_level2");
        clearTimer();
      }
      break;
    case 28:
      if (stepTimer > 10000)
        hideTutor();
      else if (stepTimer > 4000)
        open();
      break;
    default:
      break;
  }
  return true;
}

bool MVTutorial_level2::onGameEvent(s32 code) {
  if (currentStep == 20 && code == 20) {
    stepDone[0] = true;
    openAlways();
    say("ttr2_buy_station");
    GFarmNode* station = building(BuildingType::SunStation);
    arrowAtPlace(bottomArrow1, station, 80.0f, 30.0f);
    if (station) {
      station->setUpgradeDisabled(false);
      station->setNeedsPaused(false);
    }
    if (levelScene) levelScene->setUpgradesDisabled(false);
    hide(circle);
    currentStep = 21;
  } else if (currentStep == 21 && code == 21) {
    stepDone[1] = true;
    openAlways();
    say("ttr2_sun_station");
    pointedBuilding = building(BuildingType::SunStation);
    currentStep = 22;
  } else if (currentStep == 22 && code == 23) {
    // Weather is on its way to the station: quiet until its application ends.
    stepDone[2] = true;
    hideTutor();
    hide(bottomArrow1);
    hide(topArrow1);
  } else if (currentStep == 22 && code == 22) {
    stepDone[2] = true;
    openAlways();
    say("ttr2_collect_station");
    arrowAtHarvest(topArrow1, pointedBuilding, 80.0f, 50.0f);
    currentStep = 24;
  } else if (currentStep == 24 && code == 24) {
    stepDone[3] = true;
    openAlways();
    say("ttr2_after_collect_station");
    hide(topArrow1);
    pointedBuilding = building(BuildingType::GrapeFarm);
    clearTimer();
    // Placed now, shown by step 26 once the upgrade is affordable.
    arrowAtPlace(bottomArrow1, pointedBuilding, 80.0f, 30.0f);
    hide(bottomArrow1);
    currentStep = 25;
  } else if (currentStep == 26 && code == 26) {
    stepDone[4] = true;
    openAlways();
    say("ttr2_after_upgrade_grape");
    hide(bottomArrow1);
    clearTimer();
    currentStep = 27;
  } else {
    return false;
  }
  return true;
}

// --- level 3 ---

MVTutorial_level3::MVTutorial_level3(const ContentKey* key, CBaseNode* parentNode, CSceneManager* manager)
    : MVStepTutorial(3, key, parentNode, manager) {}

bool MVTutorial_level3::update(u32 elapsedMs) {
  stepTimer += elapsedMs;
  // Each message step: its message until its time is up, then the script is done with it.
  struct Message {
    s32 step;
    u32 done;
    u32 limitMs;
    const char* key;
  };
  static constexpr Message kMessages[] = {
      {0, 0, 5000, "ttr3_start"},
      {29, 1, 6000, "ttr3_buy_orange"},
      {30, 2, 6000, "ttr3_swamp"},
  };
  for (const Message& message : kMessages) {
    if (currentStep != message.step || stepDone[message.done]) continue;
    if (!timedMessage(message.limitMs, message.key)) {
      hide(bottomArrow1);
      hide(topArrow1);
      stepDone[message.done] = true;
      currentStep = kFinalStep;
    } else if (message.step == 0) {
      pointedBuilding = building(BuildingType::OrangeFarm);
      arrowAtPlace(bottomArrow1, pointedBuilding, 80.0f, 30.0f);
    }
    break;
  }
  return true;
}

bool MVTutorial_level3::onGameEvent(s32 code) {
  // Either message may interrupt the other (or the start); one that ran its full time is over.
  if (code == 29 && !stepDone[1]) {
    clearTimer();
    currentStep = 29;
    open();
    say("ttr3_buy_orange");
    arrowAt(topArrow1, kSunButton);
    return true;
  }
  if (code == 30 && !stepDone[2]) {
    clearTimer();
    currentStep = 30;
    hide(bottomArrow1);
    hide(topArrow1);
    open();
    say("ttr3_swamp");
    return true;
  }
  return false;
}

}  // namespace game
