// The script of the first level.
#include "engine/scene/ControlNode.h"
#include "engine/ui/SpriteNode.h"
#include "game/app/GameConfiguration.h"
#include "game/app/HudLayout.h"
#include "game/buildings/FarmNode.h"
#include "game/level/MainGameScene.h"
#include "game/objectives/TutorialLevels.h"
#include "game/world/WeatherNode.h"

namespace game {

using namespace quarl;
using scene::CBaseNode;
using scene::CSceneManager;

namespace {

// The tutor text moves down by this at steps 2, 14 and 16 and up at 3 and at the first 17, so at
// the end it sits one step below where it began.
constexpr f32 kTextStep = 20.0f;
// How long the messages of steps 11, 14 and 17 stay before update hides the tutor; each of those
// steps is entered with a cleared timer.
constexpr u32 kMessageMs = 4000;

}  // namespace

// Level number 1; the step stays at 0 from the base, so the first update locks the interface.
MVTutorial_level1::MVTutorial_level1(const ContentKey* key, CBaseNode* parentNode, CSceneManager* manager)
    : MVStepTutorial(1, key, parentNode, manager) {}

bool MVTutorial_level1::update(u32 elapsedMs) {
  // The timer grows on every call, whatever the step. Guidance is set again on each update so that
  // it follows the nodes it points at. Steps without a case here (4, 6, 7, 9, 10, 12, 13) only
  // wait for their code.
  stepTimer += elapsedMs;
  const TutorialNames& n = tutorialNames();
  switch (currentStep) {
    case 0:
      if (stepDone[0]) break;
      // Everything but the cloud button stays locked until the script opens it.
      open();
      say("ttr_start");
      // The hammer is parked far off the field until code 14 moves it to the breaker position.
      setInterfacePosition(n.hummer, vector3df(-1000.0f, -1000.0f, 0.0f));
      for (const NameId* button : {&n.buy_sun, &n.buy_rain, &n.buy_wind, &n.buy_partly_cloudy})
        setInterfaceHittable(*button, false);
      for (const NameId* node : {&n.timing_empty, &n.timing_full, &n.timings, &n.clock, &n.korzina})
        setInterfaceVisible(*node, false);
      if (levelScene) {
        levelScene->showBuildingBubbles(false);
        levelScene->setUpgradesDisabled(true);
      }
      break;
    case 1:
    case 2:
      if (stepDone[currentStep]) break;
      open();
      say(currentStep == 1 ? "ttr_buy1_cloud" : "ttr_buy2_cloud");
      // kCloudButton is a fixed point below the shop's first button, not a node lookup.
      arrowAt(topArrow1, kCloudButton);
      break;
    case 3:
      if (stepDone[3]) break;
      open();
      say("ttr_cloud_combi");
      setTutorChildVisible(n.rain_cloud_bubble, true);
      arrowAtWeather(topArrow1, WeatherEmptyCloud, true);
      arrowAtWeather(topArrow2, WeatherEmptyCloud, false);
      break;
    case 5:
      if (stepDone[5]) break;
      arrowAtWeather(topArrow1, WeatherRainCloud, true);
      // The corn farm is looked up anew on each update; bottomArrow1 hides while the level has
      // none.
      pointedBuilding = building(BuildingType::CornFarm);
      arrowAtPlace(bottomArrow1, pointedBuilding, 80.0f, 30.0f);
      if (pointedBuilding) {
        if (CBaseNode* buildingNode = pointedBuilding->getBuildingNode())
          if (CBaseNode* bubble = buildingNode->findChild(n.bubble, 1)) bubble->setVisible(true);
        // Clearing the need timer on every update holds it at zero for as long as step 5 lasts.
        pointedBuilding->setNeedsPaused(false);
        pointedBuilding->clearNeedTimer();
      }
      break;
    case 8:
      if (stepDone[8]) break;
      arrowAtWeather(topArrow1, WeatherSun, true);
      if (pointedBuilding) {
        // The arrow keeps the corn farm position set at step 5; with no farm it stays hidden.
        bottomArrow1->setVisible(true);
        pointedBuilding->clearNeedTimer();
      }
      break;
    case 11:
    case 14:
    case 17:
      if (stepTimer > kMessageMs) hideTutor();
      break;
    case 15:
      if (stepDone[14]) break;
      arrowAtWeather(topArrow1, WeatherRainCloud, true);
      arrowAtInterface(topArrow2, n.hummer, 60.0f, 100.0f);
      break;
    case 16:
      if (stepDone[15]) break;
      open();
      arrowAtWeather(topArrow1, WeatherEmptyCloud, true);
      arrowAtWeather(topArrow2, WeatherSun, true);
      break;
    default:
      break;
  }
  return true;
}

bool MVTutorial_level1::onGameEvent(s32 code) {
  const TutorialNames& n = tutorialNames();
  // Steps are numbered by the code they await; step 12 also takes 18 and 13.
  if (code != currentStep && !(currentStep == 12 && (code == 18 || code == 13))) return false;
  switch (code) {
    case 0:
      stepDone[0] = true;
      hideTutor();
      currentStep = 1;
      break;
    case 1:
      stepDone[1] = true;
      hideTutor();
      hide(topArrow1);
      currentStep = 2;
      break;
    case 2:
      stepDone[2] = true;
      moveText(kTextStep);
      hideTutor();
      hide(topArrow1);
      setInterfaceHittable(n.buy_cloud, false);
      currentStep = 3;
      break;
    case 3:
      stepDone[3] = true;
      hide(topArrow1);
      hide(topArrow2);
      setTutorChildVisible(n.rain_cloud_bubble, false);
      moveText(-kTextStep);
      open();
      say("ttr_rain_cloud_complete");
      currentStep = 4;
      break;
    case 4:
      stepDone[4] = true;
      // The tutor already shows from code 3, so openAlways plays its open state again for the new
      // text.
      openAlways();
      say("ttr_rain_farm");
      currentStep = 5;
      break;
    case 5:
      stepDone[5] = true;
      hideTutor();
      hide(bottomArrow1);
      hide(topArrow1);
      currentStep = 6;
      break;
    case 6:
      stepDone[6] = true;
      open();
      say("ttr_buy_sun");
      arrowAt(topArrow1, kSunButton);
      setInterfaceHittable(n.buy_sun, true);
      currentStep = 7;
      break;
    case 7:
      stepDone[7] = true;
      setInterfaceHittable(n.buy_sun, false);
      currentStep = 8;
      break;
    case 8:
      stepDone[8] = true;
      hideTutor();
      hide(bottomArrow1);
      hide(topArrow1);
      currentStep = 9;
      break;
    case 9:
      stepDone[9] = true;
      open();
      say("ttr_sun_complete");
      arrowAtHarvest(topArrow1, pointedBuilding, 40.0f, 40.0f);
      currentStep = 10;
      break;
    case 10:
      stepDone[10] = true;
      hide(topArrow1);
      // No open here, because the tutor still shows from code 9. The cleared timer lets step 11
      // hide it 4000 ms later.
      say("ttr_repeat_corn");
      if (levelScene) levelScene->showBuildingBubbles(true);
      clearTimer();
      currentStep = 11;
      break;
    case 11:
      stepDone[11] = true;
      open();
      say("ttr_buy_grape_farm");
      pointedBuilding = building(BuildingType::GrapeFarm);
      arrowAtPlace(bottomArrow1, pointedBuilding, 80.0f, 30.0f);
      if (pointedBuilding) {
        pointedBuilding->setUpgradeDisabled(false);
        pointedBuilding->setNeedsPaused(false);
      }
      currentStep = 12;
      break;
    case 12:
      // A locked building is selected: point at its buy button until the next press or release.
      stepDone[12] = true;
      arrowAtInterface(bottomArrow2, n.upgr_button, 90.0f, 0.0f);
      break;
    case 18:
      stepDone[12] = true;
      hide(bottomArrow2);
      break;
    case 13:
      stepDone[13] = true;
      hide(bottomArrow2);
      hide(bottomArrow1);
      open();
      say("ttr_after_buying");
      clearTimer();
      currentStep = 14;
      break;
    case 14:
      // Code 14 sets no flag; step 15's guidance checks flag 14, which code 15 sets.
      open();
      setTutorChildVisible(n.hummer, true);
      moveText(kTextStep);
      say("ttr_break_weather");
      // The hammer leaves its parked place for the breaker position, where step 15 points
      // topArrow2 at it.
      setInterfacePosition(n.hummer, vector3df(GMainGameScene::kBreakerX, GMainGameScene::kBreakerY, GMainGameScene::kBreakerZ));
      currentStep = 15;
      break;
    case 15:
      stepDone[14] = true;
      open();
      setTutorChildVisible(n.hummer, false);
      setTutorChildVisible(n.sun_cloud_bubble, true);
      say("ttr_partly_cloudy_combi");
      hide(topArrow1);
      hide(topArrow2);
      currentStep = 16;
      break;
    case 16:
      stepDone[15] = true;
      setTutorChildVisible(n.sun_cloud_bubble, false);
      moveText(kTextStep);
      hide(topArrow1);
      hide(topArrow2);
      hideTutor();
      clearTimer();
      currentStep = 17;
      break;
    case 17:
      // Shown again on every grape harvest; the text climbs back only the first time.
      open();
      if (!closingTextRaised) {
        moveText(-kTextStep);
        closingTextRaised = true;
      }
      say("ttr_end_level1");
      // The step stays 17. Each later code 17 restarts the timer, so update shows the message for
      // another 4000 ms.
      clearTimer();
      break;
    default:
      return false;
  }
  return true;
}

}  // namespace game
