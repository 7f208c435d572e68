// The level's update task: the pause, the clock, the texts, the factory's production, the mine
// and the sites' work, the city's mood, the end of upgrades, the hover walks, and the level end
// with its fireworks, medal and results.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "engine/platform/CursorControl.h"
#include "engine/platform/QuarlDeviceWin32.h"
#include "game/app/GameConfiguration.h"
#include "game/app/LevelConfiguration.h"
#include "game/level/MainGameScene.h"
#include "game/scenes/LevelResultsScene.h"
#include "game/world/ThreeStepObstacleNodes.h"
#include "tests/game/app/ConfigFileSupport.h"
#include "tests/game/level/LevelPlay.h"

#include "tests/support/CountingAllocator.h"

namespace game {
namespace {

using namespace quarl;
using namespace game::test;

// A held weather of the kind dropped at the middle of a node, as the window's release brings it.
GWeatherNode* dropOn(GGameController* controller, GMainGameScene* level, WeatherKind kind, scene::CBaseNode* node) {
  GWeatherNode* weather = level->addWeather(kind);
  weather->setFree(false);
  level->HeldWeather = weather;
  const vector2df centre = centreIn(node);
  const vector2di at = windowOf(controller, centre.x, centre.y);
  level->onEvent(PooledEvent<CEventMouseInputLMouseUp>(at.x, at.y).get());
  return weather;
}

// Runs of 30 ms until the weather's work ends; how many it took.
int runsUntilDone(GMainGameScene* level, GWeatherNode* weather) {
  int runs = 0;
  while (weather->isApplying() && runs < 2000) {
    level->run(30);
    ++runs;
  }
  return runs;
}

// A placeholder of a corn farm placed "withCity".
std::string farmWithCity(const std::string& name, const std::string& at) {
  return "<SceneNode Type=\"ControlNode\"><Properties><string Name=\"Name\" Value=\"" + name +
         "\" /><vector3d Name=\"Position\" Value=\"" + at +
         "\" /><string Name=\"TemplateName\" Value=\"cornfarm3\" /></Properties><SceneNode Type=\"BaseNode\"><Properties>"
         "<string Name=\"Name\" Value=\"withCity\" /></Properties></SceneNode></SceneNode>\n";
}

TEST(LevelUpdate, APausedRunAdvancesNothing) {
  LevelData data;
  putPlayLevel(data);
  inPlayedLevel(data, [](GGameController*, GMainGameScene* level) {
    GFarmNode* farm = building(level, "cornB");
    ASSERT_NE(farm, nullptr);
    farm->startUpgrade(12000.0f);
    level->SplitTimer = 5;
    level->CompletedTime = 0;
    level->Paused = true;
    const f32 clock = level->LevelTime;
    const f32 progress = farm->getUpgradeProgress();
    const int updates = tutorial->updates;
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(level->run(30));
    EXPECT_EQ(level->LevelTime, clock);
    EXPECT_EQ(level->SplitTimer, 5u);
    EXPECT_EQ(farm->getUpgradeProgress(), progress);
    EXPECT_EQ(tutorial->updates, updates);
    // A completed level does not celebrate while paused either.
    level->CompletedTime = 1;
    level->run(30);
    EXPECT_EQ(level->CompletedTime, 1u);
    EXPECT_EQ(cueLog->count("Passed"), 0);
  });
}

// The first run marks the clock as started at 1.0 and then adds its own time.
TEST(LevelUpdate, TheFirstRunStartsTheClockAtOne) {
  LevelData data;
  putPlayLevel(data);
  inPlayedLevel(data, [](GGameController*, GMainGameScene* level) {
    level->LevelTime = 0.0f;
    const int updates = tutorial->updates;
    level->run(30);
    EXPECT_EQ(level->LevelTime, 31.0f);
    level->run(45);
    EXPECT_EQ(level->LevelTime, 76.0f);
    EXPECT_EQ(tutorial->updates, updates + 2);
  });
}

// Each time mark belongs to its medal.
TEST(LevelUpdate, TheMedalBoundsIncludeEachMark) {
  GLevelConfiguration config;
  ASSERT_EQ(config.getLevelTimingGold(), 60000.0f);
  ASSERT_EQ(config.getLevelTimingSilver(), 100000.0f);
  ASSERT_EQ(config.getLevelTiming(), 360000.0f);
  const struct {
    f32 time;
    s32 medal;
  } cases[] = {{1.0f, 1}, {60000.0f, 1}, {60000.5f, 2}, {100000.0f, 2}, {100000.5f, 3}, {360000.0f, 3}, {360001.0f, 4}};
  for (const auto& c : cases) EXPECT_EQ(GMainGameScene::medalFor(c.time, config), c.medal) << c.time;
}

// Marks that cannot be used are passed over when the file is read, so they give no medal: with
// gold "nan", silver "-3e38" and bronze "3e38" a win grades against the default marks, and a
// slow one earns none.
TEST(LevelUpdate, UnusableMedalMarksGiveNoFreeMedal) {
  game::test::ConfigFiles files;
  const std::string path = quarl::test::narrow(files.write(
      "level.xml", game::test::levelWith("<float Name=\"LevelTimingGold\" Value=\"nan\"/>\n"
                                         "<float Name=\"LevelTimingSilver\" Value=\"-3e38\"/>\n"
                                         "<float Name=\"LevelTiming\" Value=\"3e38\"/>\n")));
  GLevelConfiguration config;
  ASSERT_TRUE(config.loadFile(files.fileSystem, path));
  const struct {
    f32 time;
    s32 medal;
  } cases[] = {{41.0f, 1}, {60000.5f, 2}, {100000.5f, 3}, {360001.0f, 4}, {1e9f, 4}};
  for (const auto& c : cases) EXPECT_EQ(GMainGameScene::medalFor(c.time, config), c.medal) << c.time;
}

// A mark the file does not give (absent, or passed over) keeps its default only as far as the
// file's own usable marks for lower medals allow: never above the lowest of them, so it gives no
// medal those marks refuse. Marks the file writes itself are taken as written, in any order.
TEST(LevelUpdate, AMarkLeftAtItsDefaultIsNeverAboveTheFilesMarksForLowerMedals) {
  // The float element of a mark, or nothing for null.
  auto mark = [](const char* key, const char* value) {
    return value ? std::string("<float Name=\"") + key + "\" Value=\"" + value + "\"/>\n" : std::string();
  };
  struct Play {
    f32 time;
    s32 medal;
  };
  const struct {
    const char* name;
    const char *gold, *silver, *bronze;
    f32 goldMark, silverMark, bronzeMark;
    std::vector<Play> plays;
  } rows[] = {
      {"gold no number below silver 1 and bronze 2", "nan", "1", "2", 1, 1, 2, {{129, 4}, {2, 3}, {1, 1}}},
      {"silver no number between gold 1 and bronze 2", "1", "nan", "2", 1, 2, 2, {{129, 4}, {2, 2}, {1.5f, 2}, {1, 1}}},
      {"gold out of range below silver 30000", "-5", "30000", "50000", 30000, 30000, 50000,
       {{50001, 4}, {50000, 3}, {30001, 3}, {30000, 1}}},
      {"gold and silver no number above bronze 2", "nan", "inf", "2", 2, 2, 2, {{129, 4}, {2, 1}}},
      {"gold absent below silver 30000", nullptr, "30000", "50000", 30000, 30000, 50000, {{55000, 4}, {45000, 3}, {30000, 1}}},
      {"only bronze 50000", nullptr, nullptr, "50000", 50000, 50000, 50000, {{55000, 4}, {50000, 1}}},
      // Lower marks above the defaults leave them as they are.
      {"gold no number below silver 90000", "nan", "90000", "400000", 60000, 90000, 400000,
       {{60000, 1}, {60001, 2}, {400000, 3}, {400001, 4}}},
      {"only gold 45000", "45000", nullptr, nullptr, 45000, 100000, 360000, {{45000, 1}, {100000, 2}, {360000, 3}}},
      // Bronze has no lower medal: passed over, it keeps its default.
      {"bronze no number above gold 1 and silver 2", "1", "2", "nan", 1, 2, 360000, {{129, 3}, {360001, 4}}},
      // The file's own order is kept, even when it is out of order.
      {"marks out of order", "200000", "100000", "50000", 200000, 100000, 50000, {{150000, 1}, {200001, 4}}},
      {"silver below gold", "60000", "30000", "360000", 60000, 30000, 360000, {{45000, 1}, {60001, 3}}},
      {"every mark absent", nullptr, nullptr, nullptr, 60000, 100000, 360000, {{60000, 1}, {100000, 2}, {360000, 3}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    game::test::ConfigFiles files;
    const std::string path = quarl::test::narrow(files.write(
        "level.xml", game::test::levelWith(mark("LevelTimingGold", row.gold) + mark("LevelTimingSilver", row.silver) +
                                           mark("LevelTiming", row.bronze))));
    GLevelConfiguration config;
    ASSERT_TRUE(config.loadFile(files.fileSystem, path));
    EXPECT_EQ(config.getLevelTimingGold(), row.goldMark);
    EXPECT_EQ(config.getLevelTimingSilver(), row.silverMark);
    EXPECT_EQ(config.getLevelTiming(), row.bronzeMark);
    for (const Play& play : row.plays) EXPECT_EQ(GMainGameScene::medalFor(play.time, config), play.medal) << play.time;
  }
}

// After a purchase the press writes the money with separators; the next run writes it plain.
TEST(LevelUpdate, TheRunRewritesTheMoneyPlain) {
  LevelData data;
  putPlayLevel(data, "2600");
  inPlayedLevel(data, [](GGameController*, GMainGameScene* level) {
    level->Money = 2600;
    pressName(level, "buy_cloud");
    EXPECT_EQ(textOf(level->MoneyText), "2,500");
    level->run(30);
    EXPECT_EQ(textOf(level->MoneyText), "2500");
    cargo(level, GCargoCounters::Stone) = 12;
    cargo(level, GCargoCounters::Wood) = 3;
    level->run(30);
    EXPECT_EQ(textOf(nodeAt(level->Interface, "mine_count")), "12");
    EXPECT_EQ(textOf(nodeAt(level->Interface, "wood_count")), "3");
  });
}

// The factory's production timer advances once per run: a 9000 ms production ends after 9000
// ms of runs, and tells the tutorial 35.
TEST(LevelUpdate, AFactoryRunEndsAfterItsWholeTime) {
  LevelData data;
  putPlayLevel(data);
  inPlayedLevel(data, [](GGameController*, GMainGameScene* level) {
    ASSERT_NE(level->Factory, nullptr);
    level->Factory->updateWeatherHint();
    ASSERT_TRUE(level->Factory->isWorking());
    for (int i = 0; i < 299; ++i) level->run(30);
    EXPECT_TRUE(level->Factory->isWorking());
    EXPECT_EQ(takeCodes().find("35"), std::string::npos);
    level->run(30);
    EXPECT_FALSE(level->Factory->isWorking());
    EXPECT_NE(takeCodes().find("35"), std::string::npos);
  });
}

// The mine's run started from the panel button: its energy price exactly (one short starts
// nothing), 10000 ms of runs, then one stone to collect; a press while it runs charges nothing.
TEST(LevelUpdate, TheMinesRunFromThePanelLastsTenSecondsAndYieldsOneStone) {
  LevelData data;
  putPlayLevel(data, "1000", "0");
  inPlayedLevel(data, [](GGameController*, GMainGameScene* level) {
    GQuestMineNode* mine = level->Mine;
    ASSERT_NE(mine, nullptr);
    pressName(level, "MineBuyButton");
    ASSERT_TRUE(mine->isBought());
    pressNode(level, mine->getBuildingNode());
    ASSERT_EQ(level->SelectedBuilding, mine);
    const u32 price = static_cast<u32>(level->GameConfig->getMineEnergyPrice());
    ASSERT_GT(price, 0u);
    level->Energy = price - 1;
    EXPECT_TRUE(pressName(level, "upgr_button"));
    EXPECT_FALSE(mine->isUpgrading());
    EXPECT_EQ(level->Energy, price - 1);

    level->Energy = price;
    EXPECT_TRUE(pressName(level, "upgr_button"));
    EXPECT_TRUE(mine->isUpgrading());
    EXPECT_EQ(level->Energy, 0u);
    scene::CBaseNode* ui = level->Interface;
    EXPECT_EQ(shown(ui, "upgr_button/bg") + shown(ui, "upgr_button/bg_dark"), "01");
    EXPECT_FALSE(nodeAt(ui, "upgr_button")->getCanBeHit());
    level->Energy = price;
    EXPECT_TRUE(pressName(level, "upgr_button"));
    EXPECT_EQ(level->Energy, price);

    for (int i = 0; i < 333; ++i) level->run(30);
    EXPECT_TRUE(mine->isUpgrading());
    EXPECT_FALSE(mine->isStoneWaiting());
    level->run(30);
    EXPECT_FALSE(mine->isUpgrading());
    EXPECT_TRUE(mine->isStoneWaiting());
    EXPECT_TRUE(pressName(level, "MineCollectButton"));
    EXPECT_EQ(cargo(level, GCargoCounters::Stone), 1u);
    EXPECT_FALSE(mine->isStoneWaiting());
  });
}

// Each sun on the swamp works 16000 ms and takes one of its three steps; the end of the last
// one closes the swamp's open panel, ends the selection and takes the swamp off the truck.
TEST(LevelUpdate, TheEndOfASitesLastWorkClosesItsOpenPanel) {
  LevelData data;
  putPlayLevel(data);
  inPlayedLevel(data, [](GGameController* controller, GMainGameScene* level) {
    while (!level->Weathers.empty()) level->discardWeather(0);
    GQuestObjectNode* swamp = nullptr;
    for (u32 i = 0; i < level->Quests.size(); ++i)
      if (dynamic_cast<GQuestSwarmNode*>(level->Quests[i])) swamp = level->Quests[i];
    ASSERT_NE(swamp, nullptr);
    ASSERT_NE(level->Truck, nullptr);
    pressNode(level, swamp->getBuildingNode());
    ASSERT_EQ(level->SelectedBuilding, swamp);
    scene::CBaseNode* ui = level->Interface;
    const auto panel = [ui] { return shown(ui, "upgrade/podl_weather") + shown(ui, "upgrade/object_name"); };
    ASSERT_EQ(panel(), "11");
    const u32 swamps = level->Truck->questCounts.values[0];
    ASSERT_EQ(swamps, 1u);
    for (s32 round = 1; round <= 3; ++round) {
      SCOPED_TRACE(round);
      GWeatherNode* sun = dropOn(controller, level, WeatherSun, swamp->getBuildingNode());
      ASSERT_EQ(swamp->getAppliedWeather(), sun);
      // The work's clock starts at 1 ms: 534 runs of 30 ms reach 16000.
      EXPECT_EQ(runsUntilDone(level, sun), 534);
      EXPECT_EQ(swamp->getStep(), round);
      EXPECT_EQ(swamp->getAppliedWeather(), nullptr);
      EXPECT_TRUE(sun->isFree());
      const bool last = round == 3;
      EXPECT_EQ(level->SelectedBuilding, last ? nullptr : swamp);
      EXPECT_EQ(panel(), last ? "00" : "11");
      EXPECT_EQ(level->Truck->questCounts.values[0], last ? 0u : 1u);
    }
  });
}

// The city takes the weather it wishes for 8000 ms; its mood, asked on every run, stops the
// farm placed with it while bad and lets it work again while good; other farms go on.
TEST(LevelUpdate, TheCitysMoodStopsAndResumesTheFarmsPlacedWithIt) {
  LevelData data;
  data.putLevelScene(1, "<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"cornFarms\" /></Properties>\n" +
                            farmWithCity("bound", "100;500;2") +
                            "<SceneNode Type=\"ControlNode\"><Properties><string Name=\"Name\" Value=\"free\" /><vector3d "
                            "Name=\"Position\" Value=\"350;500;2\" /><string Name=\"TemplateName\" Value=\"cornfarm3\" />"
                            "</Properties></SceneNode>\n</SceneNode>\n" +
                            placeholderGroup("city", {{"cityA", "City", "700;150;3"}}) +
                            placeholderGroup("truck", {{"truckA", "Truck", "1150;450;4"}}));
  data.putLevelConfig(1, "<float Name=\"StartMoney\" Value=\"0\" />\n", "<Objective Type=\"Switch\" Target=\"7\" />\n");
  inPlayedLevel(data, [](GGameController* controller, GMainGameScene* level) {
    while (!level->Weathers.empty()) level->discardWeather(0);
    GQuestCityNode* city = level->City;
    ASSERT_NE(city, nullptr);
    GFarmNode* bound = building(level, "bound");
    GFarmNode* other = building(level, "free");
    ASSERT_NE(bound, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(bound->isAffectedByCity());
    ASSERT_FALSE(other->isAffectedByCity());
    const auto works = [](GFarmNode* farm) {
      return std::string(farm->isMoodMarkShown() ? "stopped" : "working") + "/" + shown(farm->getBuildingNode(), "bubble");
    };
    level->run(30);
    ASSERT_FALSE(city->isGoodMood());
    EXPECT_EQ(works(bound), "stopped/0");
    EXPECT_EQ(works(other), "working/1");

    const struct {
      const char* wish;
      WeatherKind kind;
    } wishes[] = {{"sun", WeatherSun}, {"rain", WeatherRainCloud}, {"emptyCloud", WeatherEmptyCloud}, {"partlyCloudy", WeatherPartlyCloudy}};
    // Two wishes met fill the bar to two thirds: a good mood.
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round);
      const stringc& wish = city->getWantedWeathers()[static_cast<u32>(city->getWeatherNeedIndex())];
      WeatherKind kind = -1;
      for (const auto& w : wishes)
        if (wish == w.wish) kind = w.kind;
      ASSERT_GE(kind, 0) << wish.c_str();
      GWeatherNode* weather = dropOn(controller, level, kind, city->getBuildingNode());
      EXPECT_EQ(level->HeldWeather, nullptr);
      ASSERT_EQ(city->getAppliedWeather(), weather);
      EXPECT_EQ(weather->getTargetType(), 2);
      EXPECT_EQ(weather->getAnchor(), city->getAnchorPosition());
      // 8000 ms from a clock that starts at 1 ms.
      EXPECT_EQ(runsUntilDone(level, weather), 267);
      EXPECT_EQ(weather->getTargetType(), 0);
      EXPECT_EQ(city->getAppliedWeather(), nullptr);
      for (int i = 0; i < 100 && city->isMoodRising(); ++i) level->run(30);
      ASSERT_FALSE(city->isMoodRising());
      // The sinking bar shows the next wish.
      level->run(30);
    }
    level->run(30);
    ASSERT_TRUE(city->isGoodMood());
    EXPECT_EQ(works(bound), "working/1");
    EXPECT_EQ(works(other), "working/1");

    // The bar sinks below half by itself: the farm stops again.
    for (int i = 0; i < 2000 && city->isGoodMood(); ++i) level->run(30);
    ASSERT_FALSE(city->isGoodMood());
    level->run(30);
    EXPECT_EQ(works(bound), "stopped/0");
    EXPECT_EQ(works(other), "working/1");
  });
}

// The run that completes the level still updates the tutorial; the celebration's runs do not.
TEST(LevelUpdate, TheTutorialGetsNoUpdateOnceTheLevelIsComplete) {
  LevelData data;
  putPlayLevel(data);
  inPlayedLevel(data, [](GGameController*, GMainGameScene* level) {
    const int updates = tutorial->updates;
    level->run(30);
    EXPECT_EQ(tutorial->updates, updates + 1);
    EXPECT_EQ(level->CompletedTime, 0u);
    objectiveSwitches[7] = true;
    level->run(30);
    EXPECT_EQ(level->CompletedTime, 1u);
    EXPECT_EQ(tutorial->updates, updates + 2);
    for (int i = 0; i < 50; ++i) level->run(30);
    EXPECT_GT(level->CompletedTime, 1000u);
    EXPECT_EQ(tutorial->updates, updates + 2);
    objectiveSwitches[7] = false;
  });
}

// An upgrade that ends on a ripe farm keeps the ripe look: its need bubble stays hidden. One
// that ends on a growing farm shows it.
TEST(LevelUpdate, AnUpgradeEndingOnARipeFarmKeepsItsBubbleHidden) {
  LevelData data;
  putPlayLevel(data);
  inPlayedLevel(data, [](GGameController*, GMainGameScene* level) {
    const struct {
      const char* farm;
      bool ripe;
      const char* bubble;
    } cases[] = {{"cornB", true, "0"}, {"melonA", false, "1"}};
    for (const auto& c : cases) {
      GFarmNode* farm = building(level, c.farm);
      ASSERT_NE(farm, nullptr);
      if (c.ripe) {
        ASSERT_TRUE(ripen(level, farm));
      }
      pressNode(level, farm->getBuildingNode());
      level->Money = farm->getNextMoneyPrice();
      level->Energy = farm->getNextEnergyPrice();
      pressName(level, "upgr_button");
      ASSERT_TRUE(farm->isUpgrading());
      for (int i = 0; i < 400 && farm->isUpgrading(); ++i) level->run(30);
      ASSERT_FALSE(farm->isUpgrading());
      EXPECT_EQ(shown(farm->getBuildingNode(), "bubble"), c.bubble) << c.ripe;
    }
  });
}

// A building whose upgrade ends while its panel is open shows its new level in the same run;
// at level 4 the button and both prices go.
TEST(LevelUpdate, AnUpgradeEndingUnderTheOpenPanelRefreshesIt) {
  LevelData data;
  putPlayLevel(data, "100000", "100000");
  inPlayedLevel(data, [](GGameController*, GMainGameScene* level) {
    GFarmNode* farm = building(level, "cornB");
    ASSERT_NE(farm, nullptr);
    ASSERT_EQ(farm->getLevel(), 3u);
    pressNode(level, farm->getBuildingNode());
    pressName(level, "upgr_button");
    ASSERT_TRUE(farm->isUpgrading());
    // While it runs the panel's bar fills as far as the upgrade has come.
    const f32 width = nodeAt(level->Interface, "upgrade/progress")->getBounds().x;
    ASSERT_GT(width, 0.0f);
    for (int i = 0; i < 100; ++i) level->run(30);
    ASSERT_TRUE(farm->isUpgrading());
    EXPECT_NEAR(farm->getUpgradeProgress(), 3001.0f / 12000.0f, 1e-4);
    EXPECT_FLOAT_EQ(nodeAt(level->Interface, "upgrade/progress_full")->getBounds().x, width * farm->getUpgradeProgress());
    for (int i = 0; i < 400 && farm->isUpgrading(); ++i) level->run(30);
    EXPECT_EQ(farm->getLevel(), 4u);
    scene::CBaseNode* ui = level->Interface;
    EXPECT_EQ(shown(ui, "upgr_button") + shown(ui, "upgrade/upgr_money") + shown(ui, "upgrade/upgr_energy"), "000");
    EXPECT_EQ(shown(ui, "upgrade/progress") + shown(ui, "upgrade/upgrading_text"), "00");
    EXPECT_EQ(textOf(nodeAt(ui, "upgrade/income_count_text")), std::to_string(static_cast<s32>(farm->getIncome())));
    EXPECT_EQ(textOf(nodeAt(ui, "upgrade/type_harv_text")), "x 4");
    EXPECT_EQ(cueLog->count("Finish_upgrade"), 1);
  });
}

// A weather at work is no partner for the held one, wherever it lies.
TEST(LevelUpdate, AnApplyingWeatherIsNeverACombineTarget) {
  LevelData data;
  putPlayLevel(data);
  inPlayedLevel(data, [](GGameController*, GMainGameScene* level) {
    GWeatherNode* held = level->addWeather(WeatherEmptyCloud);
    GWeatherNode* other = level->addWeather(WeatherEmptyCloud);
    for (GWeatherNode* weather : {held, other}) {
      weather->setFree(false);
      weather->getSpriteNode()->setPosition(vector3df(600, 300, 100));
    }
    other->setApplying(true);
    level->HeldWeather = held;
    level->run(1);
    EXPECT_EQ(level->CombineTarget, nullptr);
    // Done and free again, it is one.
    other->setApplying(false);
    other->setFree(true);
    level->run(1);
    EXPECT_EQ(level->CombineTarget, other);
    level->HeldWeather = nullptr;
  });
}

// The celebration: the HUD keeps its first child, the weathers hide, "Passed" plays once, the
// fireworks fire once each in the order 1, 2, 4, 3, and after 3000 ms the results open once
// over the level with the play time and the medal.
TEST(LevelUpdate, TheCelebrationFiresEachFireworkOnceAndOpensTheResultsOnce) {
  LevelData data;
  putPlayLevel(data);
  inPlayedLevel(data, [](GGameController* controller, GMainGameScene* level) {
    level->LevelTime = 60000.5f;
    level->CompletedTime = 1;
    std::string order;
    int runs = 0;
    u32 firedAt[4] = {};
    // Runs of 10 ms: the last one inside the celebration ends at 2991 ms.
    while (level->CompletedTime <= 3000 && runs < 400) {
      const u32 before = level->CompletedTime;
      EXPECT_FALSE(level->ResultsOpened) << before;
      level->run(10);
      ++runs;
      u32* timers[] = {&level->FireworkTimer1, &level->FireworkTimer2, &level->FireworkTimer3, &level->FireworkTimer4};
      for (int k = 0; k < 4; ++k)
        if (*timers[k] == 11) {  // fired in this run: set to 1, then the run's 10 ms added
          order += std::to_string(k + 1);
          firedAt[k] = before;
        }
    }
    EXPECT_EQ(level->CompletedTime, 3001u);
    EXPECT_TRUE(level->ResultsOpened);
    EXPECT_EQ(order, "1243");
    EXPECT_EQ(firedAt[0], 1u);
    EXPECT_NEAR(firedAt[1], 500.0, 10.0);
    EXPECT_NEAR(firedAt[3], 900.0, 10.0);
    EXPECT_NEAR(firedAt[2], 1000.0, 10.0);
    EXPECT_EQ(stateName(nodeAt(level->Interface, "salut/salut3")), "NewState1");
    EXPECT_EQ(cueLog->count("Passed"), 1);
    EXPECT_EQ(level->LevelTime, 60000.5f);
    scene::CBaseNode* ui = level->Interface;
    for (u32 i = 0; i < ui->getChildCount(); ++i) EXPECT_EQ(ui->getChild(i)->isVisible(), i == 0) << i;
    for (u32 i = 0; i < level->Weathers.size(); ++i) EXPECT_FALSE(level->Weathers[i]->getSpriteNode()->isVisible());

    step(controller, 6);
    scene::CSceneNode* results = currentScene(controller);
    ASSERT_NE(results, level);
    GLevelResultsScene* shownResults = castToLevelResultsScene(results);
    ASSERT_NE(shownResults, nullptr);
    EXPECT_TRUE(shownResults->isLevelComplete());
    EXPECT_EQ(shownResults->getLevelTime(), 60000.5f);
    EXPECT_EQ(shownResults->getMedal(), 2);
    EXPECT_EQ(shownResults->getLevelIndex(), 0u);
    // A further run of the level (its task is gone, but a stray call) opens nothing more.
    level->run(30);
    step(controller, 6);
    EXPECT_EQ(currentScene(controller), results);
    EXPECT_EQ(controller->getSceneManager()->getChildCount(), 2u);
  });
}

// The hover walks: the first weather under the cursor that is not applying gets "Hit", those
// before it "AutoMove", those after it keep their state; the same for buildings.
TEST(LevelUpdate, TheHoverWalksHighlightTheFirstUnderTheCursor) {
  LevelData data;
  putPlayLevel(data);
  inPlayedLevel(data, [](GGameController* controller, GMainGameScene* level) {
    while (level->Weathers.size() < 3) level->addWeather(WeatherEmptyCloud);
    GWeatherNode* weathers[3] = {level->Weathers[0], level->Weathers[1], level->Weathers[2]};
    // The first far away, the other two on the same spot under the cursor.
    weathers[0]->getSpriteNode()->setPosition(vector3df(1000, 600, 100));
    for (int i = 1; i < 3; ++i) weathers[i]->getSpriteNode()->setPosition(vector3df(600, 300, 100));
    // Held still: a free weather drifts on every run.
    for (GWeatherNode* weather : weathers) weather->setFree(false);
    level->HeldWeather = nullptr;
    const vector2di at = windowOf(controller, 600, 300);
    controller->injectMouseMove(at.x, at.y);
    level->run(1);
    auto hover = [](GWeatherNode* weather) { return stateName(nodeAt(weather->getSpriteNode(), "hover")); };
    EXPECT_EQ(hover(weathers[0]), "AutoMove");
    EXPECT_EQ(hover(weathers[1]), "Hit");
    EXPECT_NE(hover(weathers[2]), "Hit");
    // An applying weather under the cursor is passed over.
    weathers[1]->setApplying(true);
    level->run(1);
    EXPECT_EQ(hover(weathers[1]), "AutoMove");
    EXPECT_EQ(hover(weathers[2]), "Hit");
    weathers[1]->setApplying(false);

    // The selected building or site keeps its selection look wherever the cursor is.
    GFarmNode* farm = building(level, "cornB");
    ASSERT_NE(farm, nullptr);
    GQuestObjectNode* withHover = nullptr;
    for (u32 i = 0; i < level->Quests.size() && !withHover; ++i)
      if (level->Quests[i]->isActive() && nodeAt(level->Quests[i]->getBuildingNode(), "hover")) withHover = level->Quests[i];
    ASSERT_NE(withHover, nullptr);
    for (GFarmNode* selected : {farm, static_cast<GFarmNode*>(withHover)}) {
      pressNode(level, selected->getBuildingNode());
      ASSERT_EQ(level->SelectedBuilding, selected);
      for (const vector2df& p : {centreIn(selected->getBuildingNode()), vector2df(600, 300)}) {
        const vector2di cursor = windowOf(controller, p.x, p.y);
        controller->injectMouseMove(cursor.x, cursor.y);
        level->run(1);
        EXPECT_EQ(stateName(nodeAt(selected->getBuildingNode(), "hover")), "Move") << p.x;
      }
    }
  }, "3");
}

// Once warm, a run allocates nothing, also while weathers pass under the pointer: each pass hides
// and shows the window's pointer for the level's own.
TEST(LevelUpdate, RunsAllocateNothingOnceWarmWhileWeathersPassUnderThePointer) {
  LevelData data;
  putPlayLevel(data);
  inPlayedLevel(data, [](GGameController* controller, GMainGameScene* level) {
    while (level->Weathers.size() < 3) level->addWeather(WeatherEmptyCloud);
    level->HeldWeather = nullptr;
    level->UseOwnCursor = true;
    const vector2di at = windowOf(controller, 600, 300);
    controller->injectMouseMove(at.x, at.y);
    // One weather put under the pointer and away again on alternate runs; the others drift.
    GWeatherNode* passing = level->Weathers[0];
    passing->setFree(false);
    u32 hidden = 0;
    auto runs = [&](int count) {
      for (int i = 0; i < count; ++i) {
        passing->getSpriteNode()->setPosition(i % 2 ? vector3df(600, 300, 100) : vector3df(1000, 600, 100));
        level->run(30);
        if (!controller->getDevice()->getCursorControl()->isVisible()) ++hidden;
      }
    };
    runs(200);
    ASSERT_GT(hidden, 0u);
    countingAllocations = true;
    // The counter itself works.
    ::operator delete(::operator new(8));
    ASSERT_EQ(allocationCount, 1u);
    allocationCount = 0;
    runs(200);
    countingAllocations = false;
    EXPECT_EQ(allocationCount, 0u);
  }, "3");
}

}  // namespace
}  // namespace game
