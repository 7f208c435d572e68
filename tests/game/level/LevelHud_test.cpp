// The HUD the level keeps: the task panel's strike-through lines and spare slots, the
// objective poll, the weather shop's buttons and prices, and the timing bar's segments.
#include <gtest/gtest.h>

#include <string>

#include "engine/content/BitmapFont.h"
#include "engine/ui/SpriteNode.h"
#include "engine/ui/TextNode.h"
#include "tests/game/level/LevelGame.h"

namespace game {
namespace {

using namespace quarl;
using namespace game::test;

f32 widthOf(scene::CBaseNode* ui, const char* path) { return nodeAt(ui, path)->getBounds().x; }

// One objective whose line text measures "%CornSoldTag%" (no such dictionary key), drawn at font scale 4
// so that its width w is a whole number; the box width b decides one line or two.
TEST(LevelHud, StrikeThroughLinesFollowTheMeasuredTextAgainstTheBox) {
  LevelData data;
  data.putLevelConfig(1, "", "<Objective Type=\"Switch\" Target=\"0\" Text=\"Sell corn\" Line=\"[CornSoldTag]\" />\n");
  inLevelGame(data.path(), [](GGameController* controller) {
    GMainGameScene* level = showLevel(controller, 0);
    ASSERT_NE(level, nullptr);
    scene::CSceneNode* ui = level->Interface;
    scene::CTextNode* task = scene::castToTextNode(nodeAt(ui, "task1"));
    ASSERT_NE(task, nullptr);
    ASSERT_NE(task->getFont(), nullptr);
    EXPECT_EQ(textAt(ui, "task1"), "Sell corn");
    task->setFontScale(4.0f);
    const f32 w = 4.0f * task->getFont()->getTextExtent(stringw(u"%CornSoldTag%"), vector2df(0, 0)).x;
    ASSERT_GT(w, 260.0f);
    ASSERT_EQ(w, static_cast<f32>(static_cast<u32>(w)));
    const f32 lineHeight = nodeAt(ui, "line1")->getBounds().y;
    const struct {
      f32 box;
      f32 line, secondLine;
    } cases[] = {
        {w + 1, w, 0},                     // fits
        {w, w, 25},                        // exactly the box: two lines, the second 0 + 25
        {w - 130, w - 130, 130 + 25},      // as 530 in 400: 400 and 155
        {w / 2, w / 2, 25},                // w mod b = 0
        {0.5f, w, 0},                      // a box under one unit: one line, no division
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.box);
      vector3df box = task->getBounds();
      box.x = c.box;
      task->setBounds(box);
      level->setupTaskPanel();
      EXPECT_EQ(widthOf(ui, "line1"), c.line);
      EXPECT_EQ(widthOf(ui, "_line1"), c.secondLine);
      EXPECT_EQ(nodeAt(ui, "_line1")->getBounds().y, lineHeight);
    }
    // The spare slots are hidden and their remaining texts empty.
    for (const char* k : {"2", "3", "4"}) {
      const std::string n(k);
      EXPECT_EQ(shown(ui, "task" + n) + shown(ui, "circle" + n) + shown(ui, "line" + n) + shown(ui, "_line" + n), "0000") << n;
      EXPECT_EQ(textAt(ui, "task" + n + "Remain"), "") << n;
    }
    EXPECT_EQ(shown(ui, "task1") + shown(ui, "circle1"), "11");
  });
}

// The panel has four task slots: a fifth objective shows nowhere, and is asked all the same:
// the level is complete only when it is met too.
TEST(LevelHud, AFifthObjectiveHasNoTaskLineButIsStillPolled) {
  LevelData data;
  std::string objectives;
  for (const char* k : {"0", "1", "2", "3", "4"})
    objectives += std::string("<Objective Type=\"Switch\" Target=\"") + k + "\" Text=\"task " + k + "\" Line=\"[t" + k + "]\" />\n";
  data.putLevelConfig(1, "", objectives);
  inLevelGame(data.path(), [](GGameController* controller) {
    GMainGameScene* level = showLevel(controller, 0);
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(level->getObjectiveCount(), 5u);
    scene::CSceneNode* ui = level->Interface;
    for (int k = 1; k <= 4; ++k) {
      const std::string n = std::to_string(k);
      EXPECT_EQ(textAt(ui, "task" + n), "task " + std::to_string(k - 1));
      EXPECT_EQ(shown(ui, "task" + n) + shown(ui, "circle" + n), "11") << n;
    }
    cueLog->played.clear();
    for (int k = 0; k < 4; ++k) objectiveSwitches[k] = true;
    level->pollObjectives();
    EXPECT_EQ(level->getCompletedObjectiveCount(), 4u);
    for (const char* n : {"1", "2", "3", "4"}) EXPECT_EQ(shown(ui, std::string("coml") + n), "1") << n;
    EXPECT_EQ(cueLog->count("Complete"), 4);
    EXPECT_EQ(level->CompletedTime, 0u);

    objectiveSwitches[4] = true;
    level->pollObjectives();
    EXPECT_EQ(level->getCompletedObjectiveCount(), 5u);
    EXPECT_EQ(level->CompletedTime, 1u);
    // Nothing of the fifth shows, nor sounds.
    EXPECT_EQ(cueLog->count("Complete"), 4);
    for (bool& on : objectiveSwitches) on = false;
  });
}

// Marks, remaining texts, the cue and the level's completion, poll by poll.
TEST(LevelHud, ThePollAsksAfreshEveryTimeAndCompletesOnlyWhenAllAreMet) {
  LevelData data;
  data.putLevelConfig(1, "<float Name=\"StartMoney\" Value=\"1500\" />\n",
                      "<Objective Type=\"Switch\" Target=\"0\" Text=\"a\" Line=\"[a]\" />\n"
                      "<Objective Type=\"Money\" Target=\"2000\" Text=\"b\" Line=\"[b]\" />\n");
  inLevelGame(data.path(), [](GGameController* controller) {
    GMainGameScene* level = showLevel(controller, 0);
    ASSERT_NE(level, nullptr);
    scene::CSceneNode* ui = level->Interface;
    auto marks = [ui](const char* k) {
      const std::string n(k);
      return shown(ui, "coml" + n) + shown(ui, "line" + n) + shown(ui, "_line" + n);
    };
    cueLog->played.clear();
    level->pollObjectives();
    EXPECT_EQ(marks("1") + marks("2"), "000000");
    EXPECT_EQ(textAt(ui, "task2Remain"), "1500 / 2000");
    EXPECT_EQ(level->getCompletedObjectiveCount(), 0u);

    objectiveSwitches[0] = true;
    level->pollObjectives();
    level->pollObjectives();
    EXPECT_EQ(marks("1") + marks("2"), "111000");
    EXPECT_EQ(cueLog->count("Complete"), 1);
    EXPECT_EQ(level->getCompletedObjectiveCount(), 1u);
    EXPECT_EQ(level->CompletedTime, 0u);

    // Lost again: the marks go; reached again: the cue plays again.
    objectiveSwitches[0] = false;
    level->pollObjectives();
    EXPECT_EQ(marks("1"), "000");
    objectiveSwitches[0] = true;
    level->Money = 2000;
    level->pollObjectives();
    EXPECT_EQ(marks("1") + marks("2"), "111111");
    EXPECT_EQ(textAt(ui, "task2Remain"), "");
    EXPECT_EQ(cueLog->count("Complete"), 3);
    EXPECT_EQ(level->getCompletedObjectiveCount(), 2u);
    EXPECT_EQ(level->CompletedTime, 1u);
    objectiveSwitches[0] = false;
  });
}

TEST(LevelHud, ALevelWithoutObjectivesCompletesOnTheFirstPoll) {
  LevelData data;
  data.putLevelConfig(1, "");
  inLevelGame(data.path(), [](GGameController* controller) {
    GMainGameScene* level = showLevel(controller, 0);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(shown(level->Interface, "task1") + shown(level->Interface, "circle1"), "00");
    level->pollObjectives();
    EXPECT_EQ(level->CompletedTime, 1u);
  });
}

// Buttons on the slots in table order, the rest off screen, the background by the count.
TEST(LevelHud, TheShopPlacesTheSwitchedButtonsInTableOrder) {
  LevelData data;
  const struct {
    const char* switches;  // cloud rain sun partly wind snow
    const char* xs;
    u32 count;
    const char* panels;  // panel3 .. panel6 shown
  } cases[] = {
      {"011000", "-300 205 280 -300 -300 -300", 2, "0100"},
      {"101010", "205 -300 280 -300 355 -300", 3, "1000"},
      {"111111", "205 280 355 430 505 580", 6, "0001"},
      {"000000", "-300 -300 -300 -300 -300 -300", 0, "0100"},
      {"111101", "205 280 355 430 -300 505", 5, "0010"},
  };
  const char* keys[] = {"cloudButton", "rainButton", "sunButton", "peremCloudyButton", "windButton", "snowButton"};
  const char* buttons[] = {"buy_cloud", "buy_rain", "buy_sun", "buy_partly_cloudy", "buy_wind", "buy_snow"};
  for (const auto& c : cases) {
    std::string values;
    for (int i = 0; i < 6; ++i) values += std::string("<int Name=\"") + keys[i] + "\" Value=\"" + c.switches[i] + "\" />\n";
    data.putLevelConfig(1, values);
    inLevelGame(data.path(), [&](GGameController* controller) {
      SCOPED_TRACE(c.switches);
      GMainGameScene* level = showLevel(controller, 0);
      ASSERT_NE(level, nullptr);
      std::string xs, panels;
      for (const char* button : buttons) xs += (xs.empty() ? "" : " ") + std::to_string(static_cast<int>(nodeAt(level->Interface, button)->getPosition().x));
      for (const char* panel : {"panel/panel3", "panel/panel4", "panel/panel5", "panel/panel6"}) panels += shown(level->Interface, panel);
      EXPECT_EQ(xs, c.xs);
      EXPECT_EQ(level->WeatherButtonCount, c.count);
      EXPECT_EQ(panels, c.panels);
    });
  }
}

TEST(LevelHud, PricesAreWrittenWithThousandsSeparators) {
  LevelData data;
  data.put("scenes/GameConfiguration.xml",
           "<?xml version=\"1.0\"?>\n<Level><Properties>\n<int Name=\"CloudPrice\" Value=\"1000000\" />\n"
           "<int Name=\"RainPrice\" Value=\"1500\" />\n<int Name=\"SunPrice\" Value=\"999\" />\n<int Name=\"PeremCloudyPrice\" Value=\"1000\" />\n"
           "<int Name=\"WindPrice\" Value=\"0\" />\n<int Name=\"SnowPrice\" Value=\"12345\" />\n</Properties></Level>\n");
  data.putLevelConfig(1, "");
  inLevelGame(data.path(), [](GGameController* controller) {
    GMainGameScene* level = showLevel(controller, 0);
    ASSERT_NE(level, nullptr);
    const char* expected[][2] = {{"buy_cloud/text", "1,000,000"}, {"buy_rain/text", "1,500"}, {"buy_sun/text", "999"},
                                 {"buy_partly_cloudy/text", "1,000"}, {"buy_wind/text", "0"}, {"buy_snow/text", "12,345"}};
    for (const auto& e : expected) EXPECT_EQ(textAt(level->Interface, e[0]), e[1]) << e[0];
  });
}

// The bar through its segments with the default marks: gold 60000, silver 100000, end 360000.
TEST(LevelHud, TheTimingBarRunsGoldSilverBronzeWithoutCarryOver) {
  LevelData data;
  // An objective that stays open: a completed level hides its HUD.
  data.putLevelConfig(1, "", "<Objective Type=\"Switch\" Target=\"6\" />\n");
  inLevelGame(data.path(), [](GGameController* controller) {
    objectiveSwitches[6] = false;
    GMainGameScene* level = showLevel(controller, 0);
    ASSERT_NE(level, nullptr);
    scene::CSceneNode* ui = level->Interface;
    const f32 full = widthOf(ui, "timing_empty/empty");
    auto sprites = [ui] {
      std::string s;
      for (const char* bar : {"timing_full", "timing_empty"})
        for (const char* medal : {"gold", "silver", "bronze"}) s += shown(ui, std::string(bar) + "/" + medal);
      return s + shown(ui, "timing_full");
    };
    cueLog->played.clear();
    // The update task's runs during the arrival counted some time down: start full.
    level->MedalTimeLeft = level->MedalSpan;
    level->updateTimingBar(53000);
    EXPECT_EQ(level->MedalBar, scene::castToSpriteNode(nodeAt(ui, "timing_full/gold")));
    EXPECT_FLOAT_EQ(widthOf(ui, "timing_full/gold"), full * (7000.0f / 60000.0f));
    // Gold runs out on the run that reaches 0; the overrun is not carried into silver.
    level->updateTimingBar(12000);
    EXPECT_EQ(sprites(), "0100101");
    EXPECT_EQ(level->MedalTimeLeft, 40000.0f);
    EXPECT_EQ(level->MedalSpan, 40000.0f);
    EXPECT_EQ(level->MedalBar, scene::castToSpriteNode(nodeAt(ui, "timing_full/silver")));
    EXPECT_EQ(widthOf(ui, "timing_full/silver"), full);
    level->updateTimingBar(40000);
    EXPECT_EQ(sprites(), "0010011");
    EXPECT_EQ(level->MedalTimeLeft, 260000.0f);
    EXPECT_EQ(level->MedalBar, level->BronzeMark);
    EXPECT_TRUE(cueLog->played.empty());
    // "End_time" only strictly between 8000 and 7000 ms left in the bronze segment.
    level->updateTimingBar(252000);  // 8000 left
    EXPECT_EQ(cueLog->count("End_time:once"), 0);
    level->updateTimingBar(1);  // 7999
    level->updateTimingBar(998);  // 7001
    EXPECT_EQ(cueLog->count("End_time:once"), 2);
    level->updateTimingBar(1);  // 7000
    EXPECT_EQ(cueLog->count("End_time:once"), 2);
    level->updateTimingBar(7000);
    EXPECT_EQ(cueLog->count("Alarm"), 1);
    EXPECT_EQ(sprites(), "0000000");
    level->updateTimingBar(30);
    level->updateTimingBar(30);
    EXPECT_EQ(cueLog->count("Alarm"), 1);
  });
}

// Silver equal to gold gives a silver segment without length: empty, then bronze next run.
TEST(LevelHud, ASegmentWithoutLengthShowsAnEmptyBarAndMovesOn) {
  LevelData data;
  data.putLevelConfig(1, "<float Name=\"LevelTimingGold\" Value=\"1000\" />\n<float Name=\"LevelTimingSilver\" Value=\"1000\" />\n");
  inLevelGame(data.path(), [](GGameController* controller) {
    GMainGameScene* level = showLevel(controller, 0);
    ASSERT_NE(level, nullptr);
    level->updateTimingBar(1000);
    EXPECT_EQ(level->MedalSpan, 0.0f);
    EXPECT_EQ(widthOf(level->Interface, "timing_full/silver"), 0.0f);
    level->updateTimingBar(30);
    EXPECT_EQ(level->MedalBar, level->BronzeMark);
    EXPECT_EQ(level->MedalSpan, 359000.0f);
  });
}

}  // namespace
}  // namespace game
