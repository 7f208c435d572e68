// The level played as the window's input arrives at the device: the pointer's moves and
// releases and the update steps go through the device on a real window (its pointer is warped and
// read back), with the null audio driver. Presses of buttons and the pick-up are handed to the
// level as their notifications.
#include <gtest/gtest.h>

#include <string>

#include "game/level/MainGameScene.h"
#include "tests/game/level/LevelPlay.h"

namespace game {
namespace {

using namespace quarl;
using namespace game::test;

// Where a design point lies in the window, and the pointer moved, pressed and released there
// as the controller hands the window's input on.
void pointerTo(GGameController* controller, f32 x, f32 y) {
  const vector2di at = windowOf(controller, x, y);
  controller->injectMouseMove(at.x, at.y);
}
void releaseAt(GGameController* controller, f32 x, f32 y) {
  const vector2di at = windowOf(controller, x, y);
  controller->injectMouseUp(at.x, at.y);
}
// The weather taken up as a press on its look takes it.
void pickUp(GMainGameScene* level, GWeatherNode* weather) {
  weather->setFree(false);
  level->setBuildingsHittable(false);
  level->HeldWeather = weather;
}

// The corn farm cornB asks for sun, sun, rain, rain; its first two steps are grown already.
void putCornLevel(const LevelData& data) {
  putPlayLevel(data, "1000", "5000", "<int Name=\"cloudButton\" Value=\"1\" />\n");
  std::string game = quarl::test::readFileBytes(data.path() + "/scenes/GameConfiguration.xml");
  const std::string corn = "<stringwArray Name=\"CornFarmWeather\">";
  const size_t from = game.find(corn);
  game.replace(from, game.find("</stringwArray>", from) - from,
               corn + "<stringw Value=\"sun\" /><stringw Value=\"sun\" /><stringw Value=\"rain\" /><stringw Value=\"rain\" />");
  data.put("scenes/GameConfiguration.xml", game);
}

TEST(LevelScenario, TwoCloudsMakeTheRainThatRipensTheCornWhoseHarvestIsCollected) {
  LevelData data;
  putCornLevel(data);
  inPlayedLevel(
      data,
      [](GGameController* controller, GMainGameScene* level) {
        while (!level->Weathers.empty()) level->discardWeather(0);
        GFarmNode* corn = building(level, "cornB");
        ASSERT_NE(corn, nullptr);
        ASSERT_TRUE(grow(level, corn, 2));
        ASSERT_FALSE(corn->isHarvestReady());

        // Two clouds from the shop.
        scene::CBaseNode* shop = nodeAt(level->Interface, "buy_cloud");
        ASSERT_NE(shop, nullptr);
        pressNode(level, shop);
        pressNode(level, shop);
        ASSERT_EQ(level->Weathers.size(), 2u);
        EXPECT_EQ(level->Money, 1000u - 2 * level->CloudPrice);
        GWeatherNode* first = level->Weathers[0];
        GWeatherNode* second = level->Weathers[1];
        // The second waits in a clear spot of the sky.
        second->setFree(false);
        second->getSpriteNode()->setPosition(vector3df(620, 330, 100));

        pickUp(level, first);
        ASSERT_EQ(level->HeldWeather, first);
        pointerTo(controller, 600, 320);
        step(controller);
        releaseAt(controller, 620, 330);
        step(controller);
        EXPECT_EQ(level->HeldWeather, nullptr);
        ASSERT_EQ(level->Weathers.size(), 1u);
        EXPECT_EQ(level->Weathers[0], first);
        EXPECT_EQ(first->getKind(), WeatherRainCloud);
        EXPECT_EQ(cueLog->count("Combi_weather"), 1);

        // The rain onto the corn, which takes it for 8000 ms of the level's time.
        first->setFree(false);
        first->getSpriteNode()->setPosition(vector3df(620, 330, 100));
        pickUp(level, first);
        ASSERT_EQ(level->HeldWeather, first);
        const vector2df farm = centreIn(corn->getBuildingNode());
        pointerTo(controller, farm.x, farm.y);
        step(controller);
        const f32 started = level->LevelTime;
        releaseAt(controller, farm.x, farm.y);
        step(controller);
        ASSERT_EQ(corn->getAppliedWeather(), first);
        for (int i = 0; i < 400 && first->isApplying(); ++i) update(controller, 40);
        EXPECT_FALSE(first->isApplying());
        EXPECT_GE(level->LevelTime - started, 7900.0f);
        ASSERT_TRUE(corn->isHarvestReady());

        // The press on the ripe harvest collects it.
        const u32 money = level->Money;
        pressNode(level, corn->getHitNode());
        EXPECT_FALSE(corn->isHarvestReady());
        EXPECT_EQ(level->Money, money + static_cast<u32>(corn->getIncome()));
        EXPECT_EQ(level->SoldCorn, corn->getLevel());
        EXPECT_EQ(cargo(level, GCargoCounters::CornCollected), corn->getLevel());
      },
      "3");
}

// A weather sold in the basket is gone from the list and from every pointer; the level plays on.
TEST(LevelScenario, ASoldWeatherLeavesNoPointerBehind) {
  LevelData data;
  putCornLevel(data);
  inPlayedLevel(
      data,
      [](GGameController* controller, GMainGameScene* level) {
        while (!level->Weathers.empty()) level->discardWeather(0);
        pressNode(level, nodeAt(level->Interface, "buy_cloud"));
        ASSERT_EQ(level->Weathers.size(), 1u);
        GWeatherNode* cloud = level->Weathers[0];
        cloud->setFree(false);
        cloud->getSpriteNode()->setPosition(vector3df(620, 330, 100));
        // Released once where it lies: the last release names it.
        pickUp(level, cloud);
        ASSERT_EQ(level->HeldWeather, cloud);
        releaseAt(controller, 640, 350);
        step(controller);
        ASSERT_EQ(level->LastReleasedWeather, cloud);

        cloud->setFree(false);
        cloud->getSpriteNode()->setPosition(vector3df(620, 330, 100));
        pickUp(level, cloud);
        ASSERT_EQ(level->HeldWeather, cloud);
        const u32 money = level->Money;
        const vector2df basket = centreIn(level->BasketSprite);
        pointerTo(controller, basket.x, basket.y);
        step(controller);
        releaseAt(controller, basket.x, basket.y);
        step(controller);
        EXPECT_EQ(level->Money, money + 150);
        EXPECT_TRUE(level->Weathers.empty());
        EXPECT_EQ(level->HeldWeather, nullptr);
        EXPECT_EQ(level->LastReleasedWeather, nullptr);
        EXPECT_EQ(level->CombineTarget, nullptr);
        EXPECT_EQ(level->WeatherToSplit, nullptr);

        // A new weather and a second release at the same point: no stale pointer takes part.
        pressNode(level, nodeAt(level->Interface, "buy_cloud"));
        for (int i = 0; i < 20; ++i) update(controller, 40);
        EXPECT_EQ(level->Weathers.size(), 1u);
      },
      "3");
}

// The factory's production started by an overwork press ends after 9000 ms of level time.
TEST(LevelScenario, AFactoryRunEndsAfterNineSecondsOfLevelTime) {
  LevelData data;
  putPlayLevel(data, "0", "5000");
  std::string scene = quarl::test::readFileBytes(data.path() + "/scenes/Scene1.qscn");
  const std::string from = "<string Name=\"TemplateName\" Value=\"cornfarm3\" /></Properties></SceneNode>";
  scene.replace(scene.find(from), from.size(),
                "<string Name=\"TemplateName\" Value=\"cornfarm3\" /></Properties><SceneNode Type=\"BaseNode\"><Properties><string "
                "Name=\"Name\" Value=\"withFactory\" /></Properties></SceneNode></SceneNode>");
  data.put("scenes/Scene1.qscn", scene);
  inPlayedLevel(
      data,
      [](GGameController* controller, GMainGameScene* level) {
        GFarmNode* corn = building(level, "cornB");
        ASSERT_NE(corn, nullptr);
        ASSERT_TRUE(ripen(level, corn));
        scene::CBaseNode* overwork = corn->getOverworkButton();
        ASSERT_NE(overwork, nullptr);
        pressNode(level, overwork);
        ASSERT_TRUE(level->Factory->isWorking());
        f32 started = level->LevelTime;
        f32 last = started;
        for (int i = 0; i < 600 && level->Factory->isWorking(); ++i) {
          last = level->LevelTime;
          update(controller, 30);
        }
        EXPECT_FALSE(level->Factory->isWorking());
        // It ran its whole 9000 ms (measured from the press's update, up to one run of slack).
        EXPECT_GE(level->LevelTime - started, 8900.0f);
        EXPECT_LE(last - started, 9000.0f);
      },
      "3");
}

}  // namespace
}  // namespace game
