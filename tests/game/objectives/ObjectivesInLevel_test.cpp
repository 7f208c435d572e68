// The objective kinds through the level that polls them: the test pack's level with two of
// them, in a started game. Each is struck through on the HUD once the level's own numbers reach
// it, and the level ends when both are met in one poll.
#include <gtest/gtest.h>

#include <string>

#include "game/level/MainGameScene.h"
#include "game/objectives/Objectives.h"
#include "game/scenes/LevelResultsScene.h"
#include "game/world/TruckNode.h"
#include "tests/game/level/LevelGame.h"

namespace game {
namespace {

using namespace quarl;
using namespace game::test;

TEST(ObjectivesInLevel, TheLevelStrikesThroughEachMetObjectiveAndEndsWhenBothAreMet) {
  LevelData data;
  data.putLevelConfig(1, "<float Name=\"StartMoney\" Value=\"1500\" />\n",
                      "<Objective Type=\"money\" Value=\"2000\" InfoStr=\"MoneyGoal\" />\n"
                      "<Objective Type=\"collectCorn\" Value=\"3\" InfoStr=\"CornGoal\" />\n");
  inLevelGame(
      data.path(),
      [](GGameController* controller) {
        GMainGameScene* level = showLevel(controller, 0);
        ASSERT_NE(level, nullptr);
        ASSERT_NE(level->Truck, nullptr);
        scene::CSceneNode* ui = level->Interface;
        auto marks = [ui](const char* k) {
          const std::string n(k);
          return shown(ui, "coml" + n) + shown(ui, "line" + n) + shown(ui, "_line" + n);
        };
        ASSERT_EQ(level->getObjectiveCount(), 2u);

        level->run(30);
        EXPECT_EQ(marks("1") + marks("2"), "000000");
        EXPECT_EQ(textAt(ui, "task1Remain"), "1500 / 2000");
        EXPECT_EQ(textAt(ui, "task2Remain"), "0 / 3");

        level->Money = 2000;
        level->Truck->cargo.values[GCargoCounters::CornCollected] = 2;
        level->run(30);
        EXPECT_EQ(marks("1") + marks("2"), "111000");
        EXPECT_EQ(textAt(ui, "task1Remain"), "");
        EXPECT_EQ(textAt(ui, "task2Remain"), "2 / 3");
        EXPECT_EQ(level->CompletedTime, 0u);

        // Money spent below the goal again: its line goes while the corn is met.
        level->Money = 1999;
        level->Truck->cargo.values[GCargoCounters::CornCollected] = 3;
        level->run(30);
        EXPECT_EQ(marks("1") + marks("2"), "000111");
        EXPECT_EQ(level->CompletedTime, 0u);

        level->Money = 2500;
        level->run(30);
        EXPECT_EQ(marks("1") + marks("2"), "111111");
        EXPECT_EQ(level->getCompletedObjectiveCount(), 2u);
        EXPECT_NE(level->CompletedTime, 0u);

        // The level's end: its celebration runs its time and the results open over it.
        for (int runs = 0; level->CompletedTime <= 3000 && runs < 200; ++runs) level->run(30);
        step(controller, 6);
        GLevelResultsScene* results = castToLevelResultsScene(currentScene(controller));
        ASSERT_NE(results, nullptr);
        EXPECT_TRUE(results->isLevelComplete());
      },
      // The game's own objective kinds in place of the level tests' kinds.
      [] { installObjectives(); });
}

}  // namespace
}  // namespace game
