// The level's node presses: the dispatch order, the building panel's purchases and upgrades,
// harvests and the factory, the sites' panel button, the resource and mine buttons, the help
// panel, the weather shop, the game menu and the construction buttons.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/app/GameConfiguration.h"
#include "game/level/MainGameScene.h"
#include "game/world/WorldServices.h"
#include "tests/game/level/LevelPlay.h"

namespace game {
namespace {

using namespace quarl;
using namespace game::test;

// The tests' level with the corn farm cornB sending its harvests to the factory.
void putFactoryLevel(const LevelData& data, const std::string& money, const std::string& energy) {
  putPlayLevel(data, money, energy);
  std::string scene = quarl::test::readFileBytes(data.path() + "/scenes/Scene1.qscn");
  const std::string from = "<string Name=\"TemplateName\" Value=\"cornfarm3\" /></Properties></SceneNode>";
  const std::string to =
      "<string Name=\"TemplateName\" Value=\"cornfarm3\" /></Properties><SceneNode Type=\"BaseNode\"><Properties><string "
      "Name=\"Name\" Value=\"withFactory\" /></Properties></SceneNode></SceneNode>";
  scene.replace(scene.find(from), from.size(), to);
  data.put("scenes/Scene1.qscn", scene);
}

std::string plain(const char* key) { return quarl::test::narrow(dictionaryText(key)); }

// The first two lines of the truck's load list in the building panel.
const std::string kCargoLine0 = "upgrade/cargo_text/line0";
const std::string kCargoLine1 = "upgrade/cargo_text/line1";

TEST(LevelPresses, APressOnlyClosesAnOpenHelpPanel) {
  LevelData data;
  putPlayLevel(data);
  inPlayedLevel(data, [](GGameController* controller, GMainGameScene* level) {
    scene::CBaseNode* ui = level->Interface;
    pressName(level, "help_button");
    EXPECT_TRUE(level->Paused);
    EXPECT_EQ(stateName(nodeAt(ui, "helpPanel")), "open");
    EXPECT_EQ(shown(ui, "pause_text") + shown(ui, "helpPanelWeather"), "11");
    EXPECT_EQ(cueLog->count("Help_paper"), 1);

    const u32 weathers = level->Weathers.size();
    const u32 money = level->Money;
    pressName(level, "buy_sun");
    EXPECT_FALSE(level->Paused);
    EXPECT_EQ(stateName(nodeAt(ui, "helpPanel")), "close");
    EXPECT_EQ(shown(ui, "pause_text") + shown(ui, "helpPanelWeather"), "00");
    EXPECT_EQ(stateName(nodeAt(ui, "helpPanelWeather")), "close");
    // The shop under the board sold nothing.
    EXPECT_EQ(level->Weathers.size(), weathers);
    EXPECT_EQ(level->Money, money);
    EXPECT_EQ(cueLog->count("Help_paper"), 2);
    // The help press and the closing press each tell 18.
    EXPECT_EQ(takeCodes(), "18,18");

    // Neither a site nor the ground under the board takes the closing press: the selection
    // stays as it was.
    GQuestObjectNode* road = site(level, 16);
    ASSERT_NE(road, nullptr);
    pressName(level, "help_button");
    pressNode(level, road->getBuildingNode());
    EXPECT_FALSE(level->Paused);
    EXPECT_EQ(level->SelectedBuilding, nullptr);
    GFarmNode* farm = building(level, "cornB");
    ASSERT_NE(farm, nullptr);
    pressNode(level, farm->getBuildingNode());
    ASSERT_EQ(level->SelectedBuilding, farm);
    pressName(level, "help_button");
    const vector2di sky = windowOf(controller, 600, 120);
    level->onEvent(PooledEvent<CEventMouseInputLMouseDown>(sky.x, sky.y).get());
    EXPECT_FALSE(level->Paused);
    EXPECT_EQ(level->SelectedBuilding, farm);
    takeCodes();

    // The help button toggles.
    pressName(level, "help_button");
    pressName(level, "help_button");
    EXPECT_FALSE(level->Paused);
  });
}

// The field's pictures are ground as the sky is: a press on either closes the building panel; a
// press on the HUD leaves it open.
TEST(LevelPresses, TheGrassClosesTheBuildingPanelAsTheSkyDoes) {
  LevelData data;
  putPlayLevel(data);
  inPlayedLevel(data, [](GGameController* controller, GMainGameScene* level) {
    GFarmNode* farm = building(level, "cornB");
    ASSERT_NE(farm, nullptr);
    scene::CBaseNode* grass = new scene::CBaseNode(nullptr, farm->getBuildingNode()->getParent(), nullptr);
    grass->setName(NameId("grass"));
    grass->drop();
    scene::CBaseNode* board = new scene::CBaseNode(nullptr, level->Interface, nullptr);
    board->setName(NameId("board_face"));
    board->drop();
    const vector2di sky = windowOf(controller, 600, 120);
    const struct {
      const char* what;
      std::function<void()> press;
      bool closes;
    } cases[] = {
        {"the sky", [&] { level->onEvent(PooledEvent<CEventMouseInputLMouseDown>(sky.x, sky.y).get()); }, true},
        {"the grass", [&] { pressNode(level, grass); }, true},
        {"the HUD", [&] { pressNode(level, board); }, false},
        {"a weather", [&] { pressNode(level, level->addWeather(WeatherSun)->getSpriteNode()); }, false},
    };
    for (const auto& c : cases) {
      pressNode(level, farm->getBuildingNode());
      ASSERT_EQ(level->SelectedBuilding, farm) << c.what;
      c.press();
      EXPECT_EQ(level->SelectedBuilding, c.closes ? nullptr : farm) << c.what;
    }
  });
}

// What each press answers, in the order of the handler; every press tells 18 first.
TEST(LevelPresses, EachPressAnswersWhetherItWasHandled) {
  LevelData data;
  putPlayLevel(data);
  inPlayedLevel(data, [](GGameController*, GMainGameScene* level) {
    const struct {
      const char* name;
      bool handled;
    } cases[] = {
        {"upgr_button", false},  // nothing selected
        {"buy_rain", false},     // bought, but only the cloud can be handled
        {"buy_cloud", false},    // the tutorial took neither 1 nor 2
        {"FactoryCollectButton", true},
        {"CollectForestButton", true},
        {"CollectStonesButton", true},
        {"CollectWoodButton", true},
        {"MineCollectButton", true},
        {"MineStartButton", true},
        {"ConstructRoadButton", false},
        {"ConstructBridgeButton", false},
        {"nothing_here", false},
    };
    for (const auto& c : cases) {
      EXPECT_EQ(pressName(level, c.name), c.handled) << c.name;
      ASSERT_FALSE(tutorial->codes.empty()) << c.name;
      EXPECT_EQ(tutorial->codes[0], 18) << c.name;
      tutorial->codes.clear();
    }
    // A building's press is its selection; a site's press selects it and the search goes on
    // (nothing later matches its name).
    GFarmNode* farm = building(level, "cornB");
    ASSERT_NE(farm, nullptr);
    EXPECT_TRUE(pressNode(level, farm->getBuildingNode()));
    EXPECT_EQ(level->SelectedBuilding, farm);
    GQuestObjectNode* road = site(level, 16);
    ASSERT_NE(road, nullptr);
    EXPECT_FALSE(pressNode(level, road->getBuildingNode()));
    EXPECT_EQ(level->SelectedBuilding, road);
  });
}

TEST(LevelPresses, BuyingALockedFarmWithExactlyItsPricesLeavesNothingAndRaisesItAtOnce) {
  LevelData data;
  putPlayLevel(data);
  inPlayedLevel(data, [](GGameController* controller, GMainGameScene* level) {
    GFarmNode* farm = building(level, "cornA");
    ASSERT_NE(farm, nullptr);
    ASSERT_TRUE(farm->isLocked());
    EXPECT_TRUE(pressNode(level, farm->getBuildingNode()));
    EXPECT_EQ(level->SelectedBuilding, farm);
    EXPECT_EQ(textOf(nodeAt(level->Interface, "upgr_button/text")), plain("BuyFarm"));
    EXPECT_EQ(takeCodes(), "18,12");

    // One short of either price: nothing is paid and the press goes on unhandled.
    for (int shortOf = 0; shortOf < 2; ++shortOf) {
      level->Money = farm->getNextMoneyPrice() - (shortOf == 0 ? 1 : 0);
      level->Energy = farm->getNextEnergyPrice() - (shortOf == 1 ? 1 : 0);
      const u32 money = level->Money, energy = level->Energy;
      EXPECT_FALSE(pressName(level, "upgr_button")) << shortOf;
      EXPECT_EQ(level->Money, money);
      EXPECT_EQ(level->Energy, energy);
      EXPECT_TRUE(farm->isLocked());
    }

    level->Money = farm->getNextMoneyPrice();
    level->Energy = farm->getNextEnergyPrice();
    EXPECT_TRUE(pressName(level, "upgr_button"));
    EXPECT_EQ(level->Money, 0u);
    EXPECT_EQ(level->Energy, 0u);
    EXPECT_FALSE(farm->isLocked());
    EXPECT_EQ(farm->getLevel(), 1u);
    EXPECT_EQ(textOf(nodeAt(level->Interface, "upgr_button/text")), plain("UpgrFarm"));
    EXPECT_EQ(textOf(nodeAt(level->Interface, "upgrade/level_count_text")), "1");
    EXPECT_EQ(shown(level->Interface, "upgrade/level_count_text"), "1");
    EXPECT_EQ(cueLog->count("Buy_building"), 1);

    // The level number leaves with the panel, and another building's panel does not show it.
    level->onEvent(PooledEvent<CEventMouseInputLMouseDown>(0, 0).get());
    EXPECT_EQ(shown(level->Interface, "upgrade/level_count_text"), "0");
    pressNode(level, farm->getBuildingNode());
    EXPECT_EQ(shown(level->Interface, "upgrade/level_count_text"), "0");
    GFarmNode* other = building(level, "cornB");
    ASSERT_NE(other, nullptr);
    pressNode(level, other->getBuildingNode());
    EXPECT_EQ(shown(level->Interface, "upgrade/level_count_text"), "0");
    pressNode(level, farm->getBuildingNode());

    // The second press pays the next level and starts a 12000 ms upgrade; the level rises when
    // the upgrade task has run that long.
    level->Money = farm->getNextMoneyPrice();
    level->Energy = farm->getNextEnergyPrice();
    EXPECT_FALSE(pressName(level, "upgr_button"));
    EXPECT_EQ(level->Money, 0u);
    EXPECT_TRUE(farm->isUpgrading());
    EXPECT_EQ(cueLog->count("Upgrade:once"), 1);
    EXPECT_EQ(shown(level->Interface, "upgrade/progress") + shown(level->Interface, "upgrade/upgrading_text"), "11");
    for (int i = 0; i < 399; ++i) level->run(30);
    EXPECT_TRUE(farm->isUpgrading());
    EXPECT_EQ(farm->getLevel(), 1u);
    level->run(30);
    EXPECT_FALSE(farm->isUpgrading());
    EXPECT_EQ(farm->getLevel(), 2u);
    EXPECT_EQ(cueLog->count("Finish_upgrade"), 1);
    (void)controller;
  });
}

// The harvest goes to the sold counter of its crop by name (melon is type 4 but the 7th
// counter) and to the truck's, each by the farm's level; a second notification of the same
// press finds nothing to take.
TEST(LevelPresses, AHarvestIsCreditedOnceToItsCropsCounters) {
  LevelData data;
  putPlayLevel(data);
  inPlayedLevel(data, [](GGameController*, GMainGameScene* level) {
    const struct {
      const char* farm;
      u32 GMainGameScene::*sold;
      GCargoCounters::Index collected;
    } cases[] = {{"cornB", &GMainGameScene::SoldCorn, GCargoCounters::CornCollected},
                 {"melonA", &GMainGameScene::SoldMelon, GCargoCounters::MelonCollected}};
    for (const auto& c : cases) {
      GFarmNode* farm = building(level, c.farm);
      ASSERT_NE(farm, nullptr) << c.farm;
      ASSERT_TRUE(ripen(level, farm)) << c.farm;
      const u32 money = level->Money;
      const u32 soldBefore = level->*c.sold;
      EXPECT_TRUE(pressNode(level, farm->getCollectButton())) << c.farm;
      EXPECT_EQ(level->Money, money + static_cast<u32>(farm->getIncome())) << c.farm;
      EXPECT_EQ(level->*c.sold, soldBefore + farm->getLevel()) << c.farm;
      EXPECT_EQ(cargo(level, c.collected), farm->getLevel()) << c.farm;
      EXPECT_FALSE(farm->isHarvestReady());
      // The same press again: nothing more.
      EXPECT_TRUE(pressNode(level, farm->getHitNode())) << c.farm;
      EXPECT_EQ(level->Money, money + static_cast<u32>(farm->getIncome())) << c.farm;
      EXPECT_EQ(level->*c.sold, soldBefore + farm->getLevel()) << c.farm;
    }
    EXPECT_EQ(level->SoldGrape + level->SoldOrange + level->SoldWheat + level->SoldBanana + level->SoldAnanas +
                  level->SoldCoffe,
              0u);
    EXPECT_EQ(cueLog->count("Collect_harv"), 2);
    // The corn harvest told 10, then 11 when 10 was refused.
    EXPECT_NE(takeCodes().find("10,11"), std::string::npos);
  });
}

TEST(LevelPresses, AnOverworkShortOfEnergyHintsChargesNothingAndLeavesTheFactoryAsItWas) {
  LevelData data;
  putFactoryLevel(data, "5000", "0");
  inPlayedLevel(data, [](GGameController*, GMainGameScene* level) {
    GFarmNode* farm = building(level, "cornB");
    ASSERT_NE(farm, nullptr);
    ASSERT_NE(farm->getOverworkButton(), nullptr);
    ASSERT_NE(level->Factory, nullptr);
    ASSERT_TRUE(ripen(level, farm));
    const u32 cost = level->Factory->processingCost(farm, *level->GameConfig);
    ASSERT_EQ(cost, 3u * 50u);

    level->Energy = cost - 1;
    EXPECT_TRUE(pressNode(level, farm->getOverworkButton()));
    EXPECT_EQ(stateName(nodeAt(level->Interface, "energy_arrow")), "moveState");
    EXPECT_EQ(level->Energy, cost - 1);
    EXPECT_TRUE(farm->isHarvestReady());
    EXPECT_FALSE(level->Factory->isWorking());
    EXPECT_EQ(level->Factory->getSourceFarm(), nullptr);
    EXPECT_FALSE(level->Factory->collectProducts(level->Truck));

    level->Energy = cost;
    EXPECT_TRUE(pressNode(level, farm->getOverworkButton()));
    EXPECT_EQ(level->Energy, 0u);
    EXPECT_TRUE(level->Factory->isWorking());
    EXPECT_EQ(level->Factory->getSourceFarm(), farm);
    EXPECT_FALSE(farm->isHarvestReady());
    EXPECT_NE(takeCodes().find("39"), std::string::npos);
    // While it works, a second overwork is refused outright.
    ASSERT_TRUE(ripen(level, farm));
    level->Energy = cost;
    EXPECT_TRUE(pressNode(level, farm->getOverworkButton()));
    EXPECT_EQ(level->Energy, cost);
  });
}

// The factory's collect press pays twice the farm's income, once, only when products wait.
TEST(LevelPresses, TheFactoryPaysOnlyForHeldProducts) {
  LevelData data;
  putFactoryLevel(data, "0", "5000");
  inPlayedLevel(data, [](GGameController*, GMainGameScene* level) {
    GFarmNode* farm = building(level, "cornB");
    ASSERT_NE(farm, nullptr);
    EXPECT_TRUE(pressName(level, "FactoryCollectButton"));
    EXPECT_EQ(level->Money, 0u);
    ASSERT_TRUE(ripen(level, farm));
    pressNode(level, farm->getOverworkButton());
    ASSERT_TRUE(level->Factory->isWorking());
    level->Factory->finishUpgrade();
    EXPECT_TRUE(pressName(level, "FactoryCollectButton"));
    EXPECT_EQ(level->Money, static_cast<u32>(2.0f * farm->getIncome()));
    EXPECT_EQ(cargo(level, GCargoCounters::CannedCorn), 3u);
    EXPECT_TRUE(pressName(level, "FactoryCollectButton"));
    EXPECT_EQ(level->Money, static_cast<u32>(2.0f * farm->getIncome()));
  });
}

// The panel button of each repair site: the cost, and nothing one short of it.
TEST(LevelPresses, TheSitesPanelButtonPaysTheirCostAndStartsTheirWork) {
  LevelData data;
  putPlayLevel(data, "1000", "1000");
  inPlayedLevel(data, [](GGameController*, GMainGameScene* level) {
    struct Cost {
      u32 stone, wood, money, energy;
    };
    const struct {
      s32 type;
      Cost cost;
    } cases[] = {{16, {2, 0, 0, 0}}, {17, {3, 1, 0, 0}}, {18, {0, 2, 1000, 0}}, {28, {5, 0, 0, 0}}};
    for (const auto& c : cases) {
      GQuestObjectNode* repair = site(level, c.type);
      ASSERT_NE(repair, nullptr) << c.type;
      pressNode(level, repair->getBuildingNode());
      ASSERT_EQ(level->SelectedBuilding, repair);
      const Cost have[] = {{c.cost.stone - (c.cost.stone ? 1 : 0), c.cost.wood, c.cost.money, c.cost.energy},
                           {c.cost.stone, c.cost.wood - (c.cost.wood ? 1 : 0), c.cost.money, c.cost.energy},
                           {c.cost.stone, c.cost.wood, c.cost.money - (c.cost.money ? 1 : 0), c.cost.energy}};
      for (const Cost& h : have) {
        if (h.stone == c.cost.stone && h.wood == c.cost.wood && h.money == c.cost.money) continue;
        cargo(level, GCargoCounters::Stone) = h.stone;
        cargo(level, GCargoCounters::Wood) = h.wood;
        level->Money = h.money;
        EXPECT_TRUE(pressName(level, "upgr_button")) << c.type;
        EXPECT_FALSE(repair->isUpgrading()) << c.type;
        EXPECT_EQ(cargo(level, GCargoCounters::Stone), h.stone) << c.type;
        EXPECT_EQ(level->Money, h.money) << c.type;
      }
      cargo(level, GCargoCounters::Stone) = c.cost.stone;
      cargo(level, GCargoCounters::Wood) = c.cost.wood;
      level->Money = c.cost.money;
      level->Truck->updateCargoText();
      EXPECT_EQ(textAt(level->Interface, kCargoLine0).empty(), c.cost.stone + c.cost.wood == 0) << c.type;
      EXPECT_TRUE(pressName(level, "upgr_button")) << c.type;
      EXPECT_TRUE(repair->isUpgrading()) << c.type;
      EXPECT_EQ(cargo(level, GCargoCounters::Stone) + cargo(level, GCargoCounters::Wood) + level->Money, 0u) << c.type;
      // The truck's load list no longer shows the materials spent.
      EXPECT_EQ(textAt(level->Interface, kCargoLine0), "") << c.type;
      EXPECT_EQ(shown(level->Interface, "upgr_button"), "0") << c.type;
    }
    // The lighthouse's construction takes 10000 ms of the update task; then it asks 1000 energy.
    GQuestObjectNode* lighthouse = site(level, 28);
    ASSERT_NE(lighthouse, nullptr);
    for (int i = 0; i < 333; ++i) level->run(30);
    EXPECT_TRUE(lighthouse->isUpgrading());
    level->run(30);
    EXPECT_FALSE(lighthouse->isUpgrading());
    EXPECT_EQ(lighthouse->getBuildingType(), 29);
    EXPECT_EQ(lighthouse->getQuestKind(), 16);
    pressNode(level, lighthouse->getBuildingNode());
    level->Energy = 999;
    EXPECT_TRUE(pressName(level, "upgr_button"));
    EXPECT_FALSE(lighthouse->isUpgrading());
    level->Energy = 1000;
    EXPECT_TRUE(pressName(level, "upgr_button"));
    EXPECT_TRUE(lighthouse->isUpgrading());
    EXPECT_EQ(level->Energy, 0u);
  });
}

// The resource buttons hide their parent and load the truck once: a second press (queued before
// the site left the map) pays nothing.
TEST(LevelPresses, TheResourceButtonsLoadTheTruckOnce) {
  LevelData data;
  putPlayLevel(data);
  inPlayedLevel(data, [](GGameController*, GMainGameScene* level) {
    const struct {
      const char* button;
      u32 wood, stone;
      const char* cue;
    } cases[] = {{"CollectForestButton", 1, 0, "Collect_wood"},
                 {"CollectStonesButton", 0, 2, "Collect_stone"},
                 {"CollectWoodButton", 2, 0, "Collect_wood"}};
    for (const auto& c : cases) {
      cargo(level, GCargoCounters::Wood) = 0;
      cargo(level, GCargoCounters::Stone) = 0;
      scene::CBaseNode* parent = new scene::CBaseNode(nullptr, nullptr, nullptr);
      scene::CControlNode* button = new scene::CControlNode(nullptr, parent, nullptr);
      button->setName(NameId(stringc(c.button)));
      const int cues = cueLog->count(c.cue);
      for (int press = 1; press <= 2; ++press) {
        EXPECT_TRUE(pressNode(level, button)) << c.button << " press " << press;
        EXPECT_FALSE(parent->isVisible()) << c.button << " press " << press;
        EXPECT_EQ(cargo(level, GCargoCounters::Wood), c.wood) << c.button << " press " << press;
        EXPECT_EQ(cargo(level, GCargoCounters::Stone), c.stone) << c.button << " press " << press;
        EXPECT_EQ(cueLog->count(c.cue), cues + 1) << c.button << " press " << press;
      }
      button->drop();
      parent->drop();
    }
  });
}

// The closed mine is bought once for 250; a run from its start button costs its energy price
// (30 in the test pack) and lasts 3000 ms; its stone is collected once.
TEST(LevelPresses, TheMineIsBoughtRunAndCollectedOnce) {
  LevelData data;
  putPlayLevel(data, "250", "29");
  inPlayedLevel(data, [](GGameController*, GMainGameScene* level) {
    GQuestMineNode* mine = level->Mine;
    ASSERT_NE(mine, nullptr);
    EXPECT_TRUE(pressName(level, "MineBuyButton"));
    EXPECT_TRUE(mine->isBought());
    EXPECT_EQ(level->Money, 0u);
    level->Money = 250;
    EXPECT_TRUE(pressName(level, "MineBuyButton"));
    EXPECT_EQ(level->Money, 250u);

    EXPECT_TRUE(pressName(level, "MineStartButton"));
    EXPECT_FALSE(mine->isUpgrading());
    level->Energy = 30;
    EXPECT_TRUE(pressName(level, "MineStartButton"));
    EXPECT_TRUE(mine->isUpgrading());
    EXPECT_EQ(level->Energy, 0u);
    for (int i = 0; i < 99; ++i) level->run(30);
    EXPECT_FALSE(mine->isStoneWaiting());
    level->run(30);
    EXPECT_TRUE(mine->isStoneWaiting());
    EXPECT_TRUE(pressName(level, "MineCollectButton"));
    EXPECT_EQ(cargo(level, GCargoCounters::Stone), 1u);
    EXPECT_TRUE(pressName(level, "MineCollectButton"));
    EXPECT_EQ(cargo(level, GCargoCounters::Stone), 1u);
  });
}

// Each shop button buys with exactly its price and not with one less (no cue then); each new
// weather starts at (400, 150) one depth step above the last.
TEST(LevelPresses, TheShopBuysWithExactlyThePrice) {
  LevelData data;
  putPlayLevel(data);
  inPlayedLevel(data, [](GGameController*, GMainGameScene* level) {
    const struct {
      const char* button;
      u32 GMainGameScene::*price;
      WeatherKind kind;
      const char* cue;
    } cases[] = {{"buy_cloud", &GMainGameScene::CloudPrice, WeatherEmptyCloud, "Buy_weather"},
                 {"buy_sun", &GMainGameScene::SunPrice, WeatherSun, "Buy_weather_sun"},
                 {"buy_wind", &GMainGameScene::WindPrice, WeatherWind, "Buy_weather_wind"},
                 {"buy_rain", &GMainGameScene::RainPrice, WeatherRainCloud, "Buy_weather_rain"},
                 {"buy_partly_cloudy", &GMainGameScene::PeremCloudyPrice, WeatherPartlyCloudy, "Buy_weather"}};
    for (const auto& c : cases) {
      const u32 price = level->*c.price;
      const u32 count = level->Weathers.size();
      const int cues = cueLog->count(c.cue);
      level->Money = price - 1;
      pressName(level, c.button);
      EXPECT_EQ(level->Weathers.size(), count) << c.button;
      EXPECT_EQ(cueLog->count(c.cue), cues) << c.button;
      EXPECT_EQ(level->Money, price - 1) << c.button;

      const f32 depth = level->WeatherDepth;
      level->Money = price;
      pressName(level, c.button);
      ASSERT_EQ(level->Weathers.size(), count + 1) << c.button;
      GWeatherNode* bought = level->Weathers[count];
      EXPECT_EQ(bought->getKind(), c.kind) << c.button;
      EXPECT_EQ(bought->getDepth(), depth) << c.button;
      EXPECT_FLOAT_EQ(level->WeatherDepth, depth + 0.1f) << c.button;
      EXPECT_EQ(bought->getSegmentStart().x, 400.0f) << c.button;
      EXPECT_EQ(bought->getSegmentStart().y, 150.0f) << c.button;
      EXPECT_TRUE(bought->isFree()) << c.button;
      EXPECT_EQ(level->Money, 0u) << c.button;
      EXPECT_EQ(cueLog->count(c.cue), cues + 1) << c.button;
    }
  });
}

// "buy_cloud" tells 1 and, only when 1 is refused, 2; it is handled when either is taken.
TEST(LevelPresses, ACloudPurchaseTellsOneElseTwo) {
  LevelData data;
  putPlayLevel(data);
  inPlayedLevel(data, [](GGameController*, GMainGameScene* level) {
    const struct {
      std::set<s32> accepted;
      bool handled;
      const char* codes;
    } cases[] = {{{}, false, "18,1,2"}, {{1}, true, "18,1"}, {{2}, true, "18,1,2"}};
    for (const auto& c : cases) {
      tutorial->accepted = c.accepted;
      level->Money = level->CloudPrice;
      EXPECT_EQ(pressName(level, "buy_cloud"), c.handled) << c.codes;
      EXPECT_EQ(takeCodes(), c.codes);
    }
  });
}

// The menu button clicks, opens the game menu over the level, and the level's clock stands
// while the menu shows.
TEST(LevelPresses, TheMenuButtonOpensTheGameMenuOverTheStandingLevel) {
  LevelData data;
  putPlayLevel(data);
  inPlayedLevel(data, [](GGameController* controller, GMainGameScene* level) {
    EXPECT_TRUE(pressName(level, "menu_button"));
    EXPECT_EQ(cueLog->count("ButtonClick"), 1);
    step(controller, 5);
    const f32 clock = level->LevelTime;
    step(controller, 10);
    EXPECT_NE(currentScene(controller), level);
    EXPECT_TRUE(currentScene(controller)->isKindOf(GameSceneClassId::GameMenuScene));
    EXPECT_EQ(level->LevelTime, clock);
  });
}

// A construction button builds every broken site of its kind that still stands idle; with none
// left it takes nothing.
TEST(LevelPresses, AConstructionButtonBuildsOnlyIdleBrokenSitesAndChargesNothingWithoutOne) {
  LevelData data;
  putPlayLevel(data);
  inPlayedLevel(data, [](GGameController*, GMainGameScene* level) {
    GQuestObjectNode* road = site(level, 16);
    GQuestObjectNode* bridge = site(level, 17);
    ASSERT_NE(road, nullptr);
    ASSERT_NE(bridge, nullptr);
    cargo(level, GCargoCounters::Stone) = 1;
    EXPECT_FALSE(pressName(level, "ConstructRoadButton"));
    EXPECT_FALSE(road->isUpgrading());

    cargo(level, GCargoCounters::Stone) = 3;
    cargo(level, GCargoCounters::Wood) = 1;
    level->Truck->updateCargoText();
    EXPECT_FALSE(pressName(level, "ConstructRoadButton"));
    EXPECT_TRUE(road->isUpgrading());
    EXPECT_EQ(cargo(level, GCargoCounters::Stone), 1u);
    // The truck's load list shows what the road left.
    EXPECT_EQ(textAt(level->Interface, kCargoLine0), plain("Wood") + ": 1");
    EXPECT_EQ(textAt(level->Interface, kCargoLine1), plain("Stone") + ": 1");
    EXPECT_FALSE(pressName(level, "ConstructBridgeButton"));
    EXPECT_TRUE(bridge->isUpgrading());
    EXPECT_EQ(cargo(level, GCargoCounters::Stone) + cargo(level, GCargoCounters::Wood), 0u);
    EXPECT_EQ(textAt(level->Interface, kCargoLine0), "");

    // 5000 ms later both are built; the truck counts each once.
    for (int i = 0; i < 167; ++i) level->run(30);
    EXPECT_FALSE(road->isUpgrading());
    EXPECT_FALSE(road->getBuildingNode()->isVisible());
    const u32 roads = level->Truck->questCounts.values[questEntryOf(3)];
    cargo(level, GCargoCounters::Stone) = 2;
    pressName(level, "ConstructRoadButton");
    EXPECT_FALSE(road->isUpgrading());
    EXPECT_EQ(cargo(level, GCargoCounters::Stone), 2u);
    for (int i = 0; i < 200; ++i) level->run(30);
    EXPECT_EQ(level->Truck->questCounts.values[questEntryOf(3)], roads);
    // The mended bridge stays on the field with nothing left to build.
    ASSERT_TRUE(bridge->getBuildingNode()->isVisible());
    cargo(level, GCargoCounters::Stone) = 1;
    cargo(level, GCargoCounters::Wood) = 1;
    pressName(level, "ConstructBridgeButton");
    EXPECT_FALSE(bridge->isUpgrading());
    EXPECT_EQ(cargo(level, GCargoCounters::Stone) + cargo(level, GCargoCounters::Wood), 2u);
  });
}

// The cow has no icon in the panel: moving the selection away from it hides no other icon.
TEST(LevelPresses, LeavingASiteWithoutAnIconHidesNoOtherIcon) {
  LevelData data;
  putPlayLevel(data);
  inPlayedLevel(data, [](GGameController*, GMainGameScene* level) {
    ASSERT_NE(level->Cow, nullptr);
    ASSERT_TRUE(level->Cow->getLevelIconName().empty());
    scene::CBaseNode* icons = nodeAt(level->Interface, "upgrade/icon");
    ASSERT_NE(icons, nullptr);
    scene::CBaseNode* unnamed = new scene::CBaseNode(nullptr, icons, nullptr);
    unnamed->drop();
    pressNode(level, level->Cow->getBuildingNode());
    ASSERT_EQ(level->SelectedBuilding, static_cast<GFarmNode*>(level->Cow));
    unnamed->setVisible(true);
    GFarmNode* farm = building(level, "cornB");
    ASSERT_NE(farm, nullptr);
    pressNode(level, farm->getBuildingNode());
    EXPECT_TRUE(unnamed->isVisible());
    pressNode(level, level->Cow->getBuildingNode());
    unnamed->setVisible(true);
    level->onEvent(PooledEvent<CEventMouseInputLMouseDown>(0, 0).get());
    EXPECT_EQ(level->SelectedBuilding, nullptr);
    EXPECT_TRUE(unnamed->isVisible());
  });
}

}  // namespace
}  // namespace game
