// The tutorials' arrows over the game's own content, with the real tutorials walked to the step
// that shows each arrow: the harvest arrow (level 1's corn farm, level 2's sun station) points
// at a spot where a press of the pointer, as the window's input brings it, takes the ripe
// harvest; the shop arrows (level 1's cloud and sun buttons) point at their button and leave
// its price in sight.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/AtlasTextureCollection.h"
#include "engine/ui/SpriteNode.h"
#include "game/objectives/Objectives.h"
#include "game/objectives/Tutorial.h"
#include "game/objectives/Tutorials.h"
#include "game/world/WeatherNode.h"
#include "tests/game/level/LevelPlay.h"

namespace game {
namespace {

using namespace quarl;
using namespace game::test;

// How far the arrows' "Normal" state moves them off their tip while they bounce.
constexpr f32 kArrowBounce = 12.0f;

void runFor(GGameController* controller, u32 ms) {
  for (u32 t = 0; t < ms; t += kFrameMs) update(controller, kFrameMs);
}

// A station's harvest: the weather it works on, dropped and worked off.
bool charge(GMainGameScene* level, GFarmNode* station, WeatherKind kind) {
  GWeatherNode* weather = level->addWeather(kind);
  station->setAppliedWeather(weather);
  station->applyWeather();
  station->setAppliedWeather(nullptr);
  for (u32 i = 0; i < level->Weathers.size(); ++i)
    if (level->Weathers[i] == weather) level->discardWeather(i);
  return station->isHarvestReady();
}

// Runs body on level number of the game's data folder with the game's objectives and tutorials,
// given the level's tutorial.
void inTutorialLevel(u32 number, const char* videoDriver, const std::function<void(GGameController*, GMainGameScene*, MVTutorial*)>& body) {
  inLevelGame(
      RAINHOLM_DATA_DIR,
      [&](GGameController* controller) {
        // What the loading screen keeps for a level: the pointer hits the pictures' pixels.
        ASSERT_TRUE(keepLevelCollections(controller));
        GMainGameScene* level = showLevel(controller, number - 1);
        ASSERT_NE(level, nullptr);
        auto* tutorial = dynamic_cast<MVTutorial*>(level->Tutorial);
        ASSERT_NE(tutorial, nullptr);
        body(controller, level, tutorial);
      },
      [] {
        installObjectives();
        installTutorials();
      },
      videoDriver);
}

struct HarvestCase {
  u32 levelNumber;
  s32 buildingType;
  std::vector<s32> codes;  // the tutorial's events up to the step that points at the harvest
};

TEST(TutorialArrows, APressAtTheHarvestArrowsTipTakesTheHarvest) {
  const HarvestCase cases[] = {
      {1, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},  // the corn farm, arrow at its harvest + (40, 40)
      {2, 8, {20, 21, 22}},                    // the sun station, arrow at its harvest + (80, 50)
  };
  for (const HarvestCase& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.levelNumber));
    inTutorialLevel(c.levelNumber, "3", [&](GGameController* controller, GMainGameScene* level, MVTutorial* tutorial) {
      GFarmNode* building = level->findBuildingByType(c.buildingType);
      ASSERT_NE(building, nullptr);
      if (building->isLocked()) {
        building->unlock();
        building->upgradeLevel(*level->GameConfig);
      }
      if (c.buildingType < 8) {
        ASSERT_TRUE(ripen(level, building));
      } else {
        ASSERT_TRUE(charge(level, building, WeatherSun));
      }
      // Each step's guidance runs before its event, as in play.
      for (s32 code : c.codes) {
        update(controller, kFrameMs);
        ASSERT_TRUE(tutorial->onGameEvent(code)) << "code " << code;
      }
      // The player reads the tutor's words first: the press comes seconds after the harvest
      // has ripened, and the harvest is still there to be taken.
      runFor(controller, 3000);
      ASSERT_TRUE(building->isHarvestReady());
      scene::CSpriteNode* arrow = tutorial->getArrowA();
      ASSERT_NE(arrow, nullptr);
      ASSERT_TRUE(arrow->isVisible());
      const vector3df tip = arrow->getPosition();

      const u32 money = level->getMoney(), energy = level->getEnergy();
      controller->getSceneManager()->refreshWorldTransform();
      const vector2di at = windowOf(controller, tip.x, tip.y);
      controller->injectMouseMove(at.x, at.y);
      controller->injectMouseDown(at.x, at.y);
      update(controller, kFrameMs);
      controller->injectMouseUp(at.x, at.y);
      update(controller, kFrameMs);
      EXPECT_FALSE(building->isHarvestReady()) << "a press at " << tip.x << "," << tip.y << " left the harvest";
      EXPECT_GT(level->getMoney() + level->getEnergy(), money + energy);
    });
  }
}

// The first level's shop arrows: the cloud's while the first clouds are bought, the sun's when
// the sun is asked for.
TEST(TutorialArrows, TheShopArrowsPointAtTheirButtonsAndLeaveThePricesInSight) {
  inTutorialLevel(1, "0", [](GGameController* controller, GMainGameScene* level, MVTutorial* tutorial) {
    const struct {
      const char* button;
      std::vector<s32> codes;  // the tutorial's events up to the arrow's step
    } cases[] = {{"buy_cloud", {0}}, {"buy_sun", {1, 2, 3, 4, 5, 6}}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.button);
      for (s32 code : c.codes) ASSERT_TRUE(tutorial->onGameEvent(code)) << "code " << code;
      update(controller, kFrameMs);
      scene::CSpriteNode* arrow = tutorial->getArrowA();
      ASSERT_TRUE(arrow && arrow->isVisible());
      scene::CBaseNode* picture = arrow->getChildCount() > 0 ? arrow->getChild(0) : nullptr;
      scene::CBaseNode* button = nodeAt(level->Interface, c.button);
      scene::CBaseNode* price = nodeAt(level->Interface, std::string(c.button) + "/text");
      ASSERT_TRUE(picture && button && price);
      EXPECT_FALSE(textOf(price).empty());
      controller->getSceneManager()->refreshWorldTransform();
      const vector3df tip = arrow->getWorldPosition();
      EXPECT_TRUE(worldRect(button).holds(tip.x, tip.y)) << "the arrow's tip " << tip.x << "," << tip.y;
      // The picture hangs from the tip and bounces below it.
      const WorldRect drawn = worldRect(picture);
      const WorldRect covered = {drawn.left, tip.y, drawn.right, tip.y + picture->getBounds().y + kArrowBounce};
      const WorldRect text = worldRect(price);
      EXPECT_FALSE(covered.overlaps(text)) << "the arrow over " << covered.left << "," << covered.top << " - " << covered.right
                                           << "," << covered.bottom << " covers the price at " << text.left << ","
                                           << text.top << " - " << text.right << "," << text.bottom;
    }
  });
}

// The shop buttons level 1's lesson locks look locked and do not light up under the pointer; the
// one it leaves open does. A real window: the hover follows its cursor.
TEST(TutorialArrows, ALockedShopButtonNeitherLightsUpNorLooksOpen) {
  inTutorialLevel(1, "3", [](GGameController* controller, GMainGameScene* level, MVTutorial*) {
    update(controller, kFrameMs);
    const struct {
      const char* button;
      bool open;
    } cases[] = {{"buy_cloud", true}, {"buy_sun", false}, {"buy_rain", false}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.button);
      scene::CBaseNode* button = nodeAt(level->Interface, c.button);
      ASSERT_NE(button, nullptr);
      ASSERT_EQ(button->getCanBeHit(), c.open);
      scene::CBaseNode* bg = nodeAt(button, "bg");
      ASSERT_NE(bg, nullptr);
      controller->getSceneManager()->refreshWorldTransform();
      const WorldRect face = worldRect(button);
      for (const bool over : {false, true}) {
        const vector2di at = over ? windowOf(controller, (face.left + face.right) / 2, (face.top + face.bottom) / 2)
                                  : windowOf(controller, 683, 400);
        controller->injectMouseMove(at.x, at.y);
        level->run(1);
        EXPECT_EQ(stateName(bg), c.open ? (over ? "Hit" : "Normal") : "Locked") << over;
      }
    }
  });
}

// The hammer, where the player drops a weather to break it, leaves the level's clock in sight.
TEST(TutorialArrows, TheHammerLeavesTheClockInSight) {
  inTutorialLevel(2, "0", [](GGameController* controller, GMainGameScene* level, MVTutorial*) {
    ASSERT_NE(level->Breaker, nullptr);
    ASSERT_GT(level->Breaker->getChildCount(), 0u);
    scene::CBaseNode* clock = nodeAt(level->Interface, "clock");
    ASSERT_TRUE(clock && clock->isVisible());
    controller->getSceneManager()->refreshWorldTransform();
    const WorldRect hammer = worldRect(level->Breaker->getChild(0));
    const WorldRect face = worldRect(clock);
    EXPECT_FALSE(hammer.overlaps(face)) << "the hammer at " << hammer.left << "," << hammer.top << " - " << hammer.right
                                        << "," << hammer.bottom << " covers the clock at " << face.left << "," << face.top;
  });
}

}  // namespace
}  // namespace game
