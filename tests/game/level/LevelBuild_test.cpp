// The level build of the first arrival over the test pack's level and levels of the tests' own:
// what it creates from the node groups and in which order, the truck's quest records, the
// starting weather, the HUD nodes it binds, the setting by level index, the tutorial slot and
// levels that lack nodes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <iterator>
#include <typeinfo>

#include "engine/core/Scalar.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/SpriteNode.h"
#include "game/app/HudLayout.h"
#include "game/buildings/CropFarmNode.h"
#include "game/buildings/FactoryNode.h"
#include "game/buildings/StationNode.h"
#include "game/level/LevelTutorial.h"
#include "game/world/MineNode.h"
#include "game/world/QuestCityNode.h"
#include "game/world/RepairSiteNodes.h"
#include "game/world/ResourceSiteNodes.h"
#include "game/world/ThreeStepObstacleNodes.h"
#include "game/world/TruckNode.h"
#include "game/world/WeatherNode.h"
#include "game/world/WeatherObstacleNodes.h"
#include "tests/game/level/LevelPlay.h"

namespace game {
namespace {

using namespace quarl;
using namespace game::test;

std::string packFile(const char* relative) { return quarl::test::readFileBytes(std::string(QUARL_TEST_DATA_DIR) + "/" + relative); }

// The pack's level under another level number, with the tropical templates beside the Euro ones.
void addLevelFiles(const LevelData& data, u32 levelNumber) {
  // Both copies are level 1's files, so a level under any other number builds the same nodes as
  // the pack's level. The tests show a level index one below its file number: index 0 reads Scene1
  // and LevelConfiguration1.
  data.put("scenes/Scene" + std::to_string(levelNumber) + ".qscn", packFile("scenes/Scene1.qscn"));
  data.put("scenes/LevelConfiguration" + std::to_string(levelNumber) + ".xml", packFile("scenes/LevelConfiguration1.xml"));
}

// Only the first occurrence of the Euro collection name is rewritten, and the rest of the copy
// keeps the Euro contents. The pack file must hold that name: at npos, std::string::replace throws
// std::out_of_range.
void addTropicTemplates(const LevelData& data) {
  std::string tropic = packFile("scenes/TemplateCollectionEuro.qscn");
  const std::string euroName = "Value=\"TemplateCollectionEuro\"";
  tropic.replace(tropic.find(euroName), euroName.size(), "Value=\"TemplateCollectionTropic\"");
  data.put("scenes/TemplateCollectionTropic.qscn", tropic);
}

// Joins the parts with single spaces and no trailing space, so {"0", "0", "2", "8"} gives "0 0 2
// 8" and an empty list gives "". The separator is chosen by whether out is still empty, so an
// empty first part also drops the space before the second.
std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : " ") + p;
  return out;
}

TEST(LevelBuild, BuildingsAndSitesFollowTheFixedGroupOrderAndTheTruckCountsTheSites) {
  LevelData data;
  inLevelGame(data.path(), [](GGameController* controller) {
    GMainGameScene* level = showLevel(controller, 0);
    ASSERT_NE(level, nullptr);
    // NeedsBuild is cleared once the first arrival has built the level.
    EXPECT_FALSE(level->NeedsBuild);
    // The node named "Scene" is the field, and the build hangs every building under it.
    scene::CBaseNode* field = nodeAt(level, "Scene");
    // The file lists the orange farm first; corn farms come first all the same.
    std::vector<std::string> types;
    // Each building's type goes into the list in Buildings order, and each must sit directly under
    // the field.
    for (GFarmNode* building : level->Buildings) {
      types.push_back(std::to_string(building->getBuildingType()));
      EXPECT_EQ(building->getParent(), field);
    }
    // Two type-0 farms, then types 2 and 8, whatever order the scene file lists them in.
    EXPECT_EQ(joined(types), "0 0 2 8");
    // The two type-0 farms keep their file positions, x 200 before x 400.
    EXPECT_EQ(level->Buildings[0]->getBuildingNode()->getPosition().x, 200.0f);
    EXPECT_EQ(level->Buildings[1]->getBuildingNode()->getPosition().x, 400.0f);

    // Seven quest sites, in this order: factory, city, swamp, lighthouse, cow, forest, mine.
    ASSERT_EQ(level->Quests.size(), 7u);
    // The casts bring the typed members to the base pointer type that Quests holds, so the
    // pointers can be compared.
    EXPECT_EQ(static_cast<GQuestObjectNode*>(level->Factory), level->Quests[0]);
    EXPECT_EQ(static_cast<GQuestObjectNode*>(level->City), level->Quests[1]);
    EXPECT_NE(dynamic_cast<GQuestSwarmNode*>(level->Quests[2]), nullptr);
    EXPECT_NE(dynamic_cast<GQuestLighthouseNode*>(level->Quests[3]), nullptr);
    EXPECT_EQ(static_cast<GQuestObjectNode*>(level->Cow), level->Quests[4]);
    EXPECT_EQ(static_cast<GQuestObjectNode*>(level->Forest), level->Quests[5]);
    EXPECT_EQ(static_cast<GQuestObjectNode*>(level->Mine), level->Quests[6]);
    ASSERT_NE(level->Truck, nullptr);
    // swamp sets entry 0; lighthouse01 is a broken lighthouse to be started: 11 and 12.
    std::string flags, counts;
    // One digit per entry, thirteen in all. The expected strings only line up while every value
    // stays below 10.
    for (u32 e = 0; e < kQuestEntryCount; ++e) {
      flags += std::to_string(level->Truck->questFlags.values[e]);
      counts += std::to_string(level->Truck->questCounts.values[e]);
    }
    EXPECT_EQ(flags, "1000000000011");
    EXPECT_EQ(counts, "1000000000011");
    // hasQuest follows the truck entries: 0 and 12 are set, and 13 lies past the thirteen entries.
    EXPECT_TRUE(level->hasQuest(0));
    EXPECT_TRUE(level->hasQuest(12));
    EXPECT_FALSE(level->hasQuest(13));
    EXPECT_FALSE(level->isMineBought());
  });
}

// Each roadQuest template name makes its class and sets its truck entries; other names make
// nothing.
TEST(LevelBuild, RoadQuestNamesMakeTheirClassesAndSetTheirTruckEntries) {
  LevelData data;
  // Each row pairs a template name with a class check and up to two truck entries it should count,
  // where -1 means none. The captureless lambdas convert to the plain function pointer isClass.
  const struct {
    const char* name;
    bool (*isClass)(GQuestObjectNode*);
    s32 entries[2];
  } table[] = {
      {"swamp", [](GQuestObjectNode* n) { return dynamic_cast<GQuestSwarmNode*>(n) != nullptr; }, {0, -1}},
      {"dam", [](GQuestObjectNode* n) { return dynamic_cast<GQuestDamNode*>(n) != nullptr; }, {1, -1}},
      {"dam_of_stones", [](GQuestObjectNode* n) { return dynamic_cast<GQuestDamOfStonesNode*>(n) != nullptr; }, {2, -1}},
      {"broken_road", [](GQuestObjectNode* n) { return dynamic_cast<GQuestBrokenRoadNode*>(n) != nullptr; }, {3, -1}},
      {"broken_bridge", [](GQuestObjectNode* n) { return dynamic_cast<GQuestBrokenBridgeNode*>(n) != nullptr; }, {4, -1}},
      {"port", [](GQuestObjectNode* n) { return dynamic_cast<GQuestPortNode*>(n) != nullptr; }, {5, -1}},
      {"water_level", [](GQuestObjectNode* n) { return dynamic_cast<GQuestWaterLevelNode*>(n) != nullptr; }, {6, -1}},
      {"storm_at_sea", [](GQuestObjectNode* n) { return dynamic_cast<GQuestStormAtSeaNode*>(n) != nullptr; }, {7, -1}},
      {"hurricane_on_the_road", [](GQuestObjectNode* n) { return dynamic_cast<GQuestHurricaneOnTheRoadNode*>(n) != nullptr; }, {8, -1}},
      {"fire_on_the_road", [](GQuestObjectNode* n) { return dynamic_cast<GQuestFireOnTheRoadNode*>(n) != nullptr; }, {9, -1}},
      {"baking_sun", [](GQuestObjectNode* n) { return dynamic_cast<GQuestBakingSunNode*>(n) != nullptr; }, {10, -1}},
      {"cow", [](GQuestObjectNode* n) { return dynamic_cast<GQuestCowNode*>(n) != nullptr; }, {-1, -1}},
      {"lighthouse0", [](GQuestObjectNode* n) { return dynamic_cast<GQuestLighthouseNode*>(n) != nullptr; }, {11, -1}},
      {"lighthouse", [](GQuestObjectNode* n) { return dynamic_cast<GQuestLighthouseNode*>(n) != nullptr; }, {12, -1}},
      {"lighthouse01", [](GQuestObjectNode* n) { return dynamic_cast<GQuestLighthouseNode*>(n) != nullptr; }, {11, 12}},
  };
  // One level with every name, in table order, and an unknown name first.
  std::vector<std::vector<std::string>> sites = {{"odd", "Swamp", "100;100;3"}};
  // Every site takes its row's name as both node name and template name, at the same position.
  for (const auto& row : table) sites.push_back({row.name, row.name, "500;450;3"});
  // A truck group is needed: without a truck, quest sites get no entries and the build logs a line
  // for each.
  data.putLevelScene(1, placeholderGroup("truck", {{"truck1", "Truck", "1000;450;4"}}) + placeholderGroup("roadQuest", sites));
  inLevelGame(data.path(), [&table](GGameController* controller) {
    GMainGameScene* level = showLevel(controller, 0);
    ASSERT_NE(level, nullptr);
    // The list holds exactly the table's rows. The "odd" site, whose template is "Swamp" with a
    // capital S, adds no quest, so the name match is case-sensitive.
    ASSERT_EQ(level->Quests.size(), std::size(table));
    // The expected count per entry is rebuilt from the table. For example, entry 11 gets one from
    // "lighthouse0" and one from "lighthouse01".
    u32 expected[kQuestEntryCount] = {};
    for (u32 i = 0; i < std::size(table); ++i) {
      EXPECT_TRUE(table[i].isClass(level->Quests[i])) << table[i].name;
      for (s32 e : table[i].entries)
        if (e >= 0) ++expected[e];
    }
    // The cow site is the twelfth row, so it sits at index 11 and is also bound to Cow.
    EXPECT_EQ(static_cast<GQuestObjectNode*>(level->Cow), level->Quests[11]);
    // Each entry from 0 to 12 has at least one site in the table, so every flag must read 1 while
    // the counts vary.
    for (u32 e = 0; e < kQuestEntryCount; ++e) {
      EXPECT_EQ(level->Truck->questCounts.values[e], expected[e]) << e;
      EXPECT_EQ(level->Truck->questFlags.values[e], 1u) << e;
    }
    // Both lighthouse entries count two sites: "lighthouse01" is in each.
    EXPECT_EQ(expected[11] + expected[12], 4u);
  });
}

TEST(LevelBuild, TheStartingWeatherComesInKindOrderAtRisingDepths) {
  LevelData data;
  // Two empty clouds, one sun and a negative rain count. The negative count adds no weather, which
  // leaves three in all.
  data.putLevelConfig(1, "<int Name=\"StartEmptyCloudCount\" Value=\"2\" />\n<int Name=\"StartSunCount\" Value=\"1\" />\n"
                         "<int Name=\"StartRainCloudCount\" Value=\"-3\" />\n");
  inLevelGame(data.path(), [](GGameController* controller) {
    GMainGameScene* level = showLevel(controller, 0);
    ASSERT_NE(level, nullptr);
    // Empty clouds come before the sun here, and the rain cloud's -3 creates none.
    ASSERT_EQ(level->Weathers.size(), 3u);
    const s32 kinds[] = {WeatherEmptyCloud, WeatherEmptyCloud, WeatherSun};
    // Depths add 0.1 in float steps: near the decimal values, not equal to them.
    const f32 depths[] = {100.0f, 100.1f, 100.2f};
    for (u32 i = 0; i < 3; ++i) {
      EXPECT_EQ(level->Weathers[i]->getKind(), kinds[i]) << i;
      EXPECT_NEAR(level->Weathers[i]->getDepth(), depths[i], 1e-4f) << i;
      EXPECT_EQ(level->Weathers[i]->getParent(), nodeAt(level, "Scene")) << i;
    }
    // WeatherDepth is the depth the next weather will take, one 0.1 step past the last of the
    // three.
    EXPECT_NEAR(level->WeatherDepth, 100.3f, 1e-4f);
    vector3df where;
    // The sun's reported position must be its sprite's own position.
    level->getWeatherPosition(where, WeatherSun, true);
    EXPECT_EQ(where, level->Weathers[2]->getSpriteNode()->getPosition());
  });
}

// Each weather object is a node of the level: a huge start count would never finish the
// build. Counts above 20 are cut to 20, each with one line naming the level file.
TEST(LevelBuild, StartCountsAboveTwentyAreCutWithALineNamingTheFile) {
  LevelData data;
  // Three counts above 20, one at exactly 20 and one negative, to cover each side of the limit.
  data.putLevelConfig(1, "<int Name=\"StartEmptyCloudCount\" Value=\"21\" />\n"
                         "<int Name=\"StartRainCloudCount\" Value=\"100000\" />\n"
                         "<int Name=\"StartLightningCloudCount\" Value=\"20\" />\n"
                         "<int Name=\"StartSunCount\" Value=\"2000000000\" />\n"
                         "<int Name=\"StartWindCount\" Value=\"-5\" />\n");
  inLevelGame(data.path(), [](GGameController* controller) {
    std::string warnings;
    // The observer is installed around the build alone, so only lines logged while the level is
    // built are collected.
    CLogger::setObserver(&collectWarnings, &warnings);
    GMainGameScene* level = showLevel(controller, 0);
    CLogger::setObserver(nullptr, nullptr);
    ASSERT_NE(level, nullptr);
    // Indexed by kind, so the kinds must run from 0 up to WeatherWind.
    u32 perKind[WeatherWind + 1] = {};
    for (GWeatherNode* weather : level->Weathers) ++perKind[weather->getKind()];
    // 21, 100000 and 2000000000 are all cut to 20, 20 itself stays 20, and -5 gives no wind at
    // all.
    EXPECT_EQ(perKind[WeatherEmptyCloud], 20u);
    EXPECT_EQ(perKind[WeatherRainCloud], 20u);
    EXPECT_EQ(perKind[WeatherLightningCloud], 20u);
    EXPECT_EQ(perKind[WeatherSun], 20u);
    EXPECT_EQ(perKind[WeatherWind], 0u);
    for (const char* line : {"scenes/LevelConfiguration1.xml: StartEmptyCloudCount 21 is above 20: cut to 20\n",
                             "scenes/LevelConfiguration1.xml: StartRainCloudCount 100000 is above 20: cut to 20\n",
                             "scenes/LevelConfiguration1.xml: StartSunCount 2000000000 is above 20: cut to 20\n"}) {
      // Each line must appear, and a second search starting just past the first hit must fail, so
      // it appears exactly once.
      const size_t first = warnings.find(line);
      EXPECT_NE(first, std::string::npos) << line << warnings;
      EXPECT_EQ(warnings.find(line, first + 1), std::string::npos) << "twice: " << line;
    }
    // Counts at or below the limit, including negative ones, log nothing.
    EXPECT_EQ(warnings.find("StartLightningCloudCount"), std::string::npos) << warnings;
    EXPECT_EQ(warnings.find("StartWindCount"), std::string::npos) << warnings;
  });
}

TEST(LevelBuild, TheInterfaceIsMovedUnderTheFieldAndItsNodesAreBound) {
  LevelData data;
  inLevelGame(data.path(), [](GGameController* controller) {
    GMainGameScene* level = showLevel(controller, 0);
    ASSERT_NE(level, nullptr);
    scene::CSceneNode* ui = level->Interface;
    ASSERT_NE(ui, nullptr);
    // The interface scene is reparented under the field, and getInterfaceScene returns that same
    // node.
    EXPECT_EQ(ui->getParent(), nodeAt(level, "Scene"));
    EXPECT_EQ(level->getInterfaceScene(), ui);

    ASSERT_NE(level->PointerSprite, nullptr);
    EXPECT_EQ(level->PointerSprite->getParent(), ui);
    // The pointer starts away from the view at depth 5000 and cannot be hit, and it carries the
    // template's "cursor" child.
    EXPECT_EQ(level->PointerSprite->getPosition(), vector3df(-1000, -1000, 5000));
    EXPECT_FALSE(level->PointerSprite->getCanBeHit());
    EXPECT_NE(nodeAt(level->PointerSprite, "cursor"), nullptr);
    ASSERT_NE(level->Breaker, nullptr);
    // The breaker node keeps the template name "hummer", the name the missing-node test renames to
    // force a warning.
    EXPECT_EQ(std::string(level->Breaker->getName().getName().c_str()), "hummer");
    EXPECT_EQ(level->Breaker->getPosition(), vector3df(game::hud::kBreakerX, 0, 1000));
    EXPECT_EQ(level->Breaker->getBounds(), vector3df(90, 80, 0));
    ASSERT_NE(level->CombiEffect, nullptr);
    // The combination effect starts at the breaker's spot and has a "front" child from its
    // template.
    EXPECT_EQ(level->CombiEffect->getPosition(), vector3df(game::hud::kBreakerX, 0, 1000));
    EXPECT_NE(nodeAt(level->CombiEffect, "front"), nullptr);
    ASSERT_NE(level->CombineBubble, nullptr);
    EXPECT_EQ(level->CombineBubble->getParent(), nodeAt(level, "Scene"));
    // The combine bubble sits under the field and starts hidden.
    EXPECT_FALSE(level->CombineBubbleShown);

    // The bound members must be the very interface nodes found by path, not copies of them.
    EXPECT_EQ(static_cast<scene::CBaseNode*>(level->BasketSprite), nodeAt(ui, "korzina"));
    EXPECT_EQ(static_cast<scene::CBaseNode*>(level->MedalBar), nodeAt(ui, "timing_full/gold"));
    EXPECT_EQ(static_cast<scene::CBaseNode*>(level->BronzeMark), nodeAt(ui, "timing_full/bronze"));
    // The update task has run while the scene arrived: the bar has counted its time down since.
    EXPECT_EQ(level->MedalTimeLeft + (level->LevelTime > 0.0f ? level->LevelTime - 1.0f : 0.0f), 60000.0f);
    EXPECT_EQ(level->MedalSpan, 60000.0f);
    EXPECT_EQ(level->TutorNode, nodeAt(ui, "mr_tutorial"));
    EXPECT_EQ(static_cast<scene::CBaseNode*>(level->MoneyText), nodeAt(ui, "money_text"));
    EXPECT_EQ(static_cast<scene::CBaseNode*>(level->EnergyText), nodeAt(ui, "energy_text"));
    // The level text shows the level index plus one.
    EXPECT_EQ(textAt(ui, "level_text"), "Level 1");

    const char* panel[] = {"upgr_button",         "upgrade/icon",         "upgrade/upgr_money",        "upgrade/upgr_energy",
                           "upgrade/object_name", "upgrade/podl_weather", "upgrade/harv_price",        "upgrade/income_count_text",
                           "upgrade/income_text", "upgrade/harv_text",    "upgrade/type_harv_text",    "upgrade/harv_image"};
    // Twelve upgrade panel nodes, bound in exactly this order and all hidden at the start.
    ASSERT_EQ(level->UpgradePanelNodes.size(), 12u);
    for (u32 i = 0; i < 12; ++i) {
      EXPECT_EQ(level->UpgradePanelNodes[i], nodeAt(ui, panel[i])) << panel[i];
      EXPECT_EQ(shown(ui, panel[i]), "0") << panel[i];
    }
    // woodStonePanel 0 in the pack's level.
    EXPECT_EQ(shown(ui, "woodStonePanel") + shown(ui, "mine_count") + shown(ui, "wood_count"), "000");
    // The Euro level keeps the interface's own crop icons.
    EXPECT_EQ(shown(ui, "upgrade/icon/factory/corn") + shown(ui, "upgrade/icon/factory/ananas"), "10");
  });
}

TEST(LevelBuild, AWoodStonePanelOfOneLeavesTheCountersShown) {
  LevelData data;
  // An objective that stays open: a completed level hides its HUD.
  data.putLevelConfig(1, "<int Name=\"woodStonePanel\" Value=\"1\" />\n", "<Objective Type=\"Switch\" Target=\"6\" />\n");
  inLevelGame(data.path(), [](GGameController* controller) {
    // The switch is cleared before the build so the objective stays open and the HUD stays
    // visible.
    objectiveSwitches[6] = false;
    GMainGameScene* level = showLevel(controller, 0);
    ASSERT_NE(level, nullptr);
    // With woodStonePanel 1, the panel and both counters are all shown.
    EXPECT_EQ(shown(level->Interface, "woodStonePanel") + shown(level->Interface, "mine_count") + shown(level->Interface, "wood_count"),
              "111");
  });
}

// The setting by level index: templates, crop icons, music and ambience.
TEST(LevelBuild, TheLevelIndexChoosesTheSettingAndTheMusic) {
  LevelData data;
  addTropicTemplates(data);
  // Levels 2, 20, 21 and 40 are copies of level 1, so indices 1, 19, 20 and 39 exist, and index 0
  // uses the pack's own level.
  for (u32 number : {2u, 20u, 21u, 40u}) addLevelFiles(data, number);
  inLevelGame(data.path(), [](GGameController* controller) {
    const struct {
      u32 index;
      const char* templates;
      const char* cues;
      const char* icons;
    } cases[] = {
        {0, "TemplateCollectionEuro", "Music_Game_Euro1:once ambient_eu_01:once", "10"},
        {1, "TemplateCollectionEuro", "Music_Game_Euro2:once ambient_eu_02:once", "10"},
        {19, "TemplateCollectionEuro", "Music_Game_Euro2:once ambient_eu_02:once", "10"},
        {20, "TemplateCollectionTropic", "Music_Game_Tropic1:once ambient_trop_01:once", "01"},
        {39, "TemplateCollectionTropic", "Music_Game_Tropic2:once ambient_trop_02:once", "01"},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.index);
      // The cue log is cleared before each arrival, so played holds only that level's cues.
      cueLog->played.clear();
      GMainGameScene* level = showLevel(controller, c.index);
      ASSERT_NE(level, nullptr);
      // The template collection is read from the level scene manager after each arrival, so it
      // reflects the latest level.
      scene::CBaseNode* templates = controller->getLevelSceneManager()->getTemplateCollection();
      ASSERT_NE(templates, nullptr);
      EXPECT_EQ(std::string(templates->getName().getName().c_str()), c.templates);
      EXPECT_EQ(joined(cueLog->played), c.cues);
      std::string icons;
      for (const char* crop : {"corn", "grape", "orange", "wheat"}) icons += shown(level->Interface, std::string("upgrade/icon/factory/") + crop);
      std::string tropical;
      for (const char* crop : {"ananas", "banana", "melon", "coffe"}) tropical += shown(level->Interface, std::string("upgrade/icon/factory/") + crop);
      // Only the first character of c.icons matters: '1' expects the four Euro crops shown and the
      // four tropical ones hidden, and otherwise the reverse.
      EXPECT_EQ(icons + tropical, c.icons[0] == '1' ? "11110000" : "00001111");
      EXPECT_EQ(textAt(level->Interface, "level_text"), "Level " + std::to_string(c.index + 1));
    }
  });
}

// Coming back from the game menu refreshes the field but builds nothing twice.
TEST(LevelBuild, ASecondArrivalDoesNotRebuild) {
  LevelData data;
  inLevelGame(data.path(), [](GGameController* controller) {
    GMainGameScene* level = showLevel(controller, 0);
    ASSERT_NE(level, nullptr);
    // A snapshot of everything the build would add to: buildings, quests, weathers and the field's
    // direct children.
    const u32 counts[] = {level->Buildings.size(), level->Quests.size(), level->Weathers.size(), nodeAt(level, "Scene")->getChildCount()};
    // The menu opens over the level, and settle lets the transition finish before the way back.
    scene::CSceneNode* menu = level->navigateTo(stringw(u"scenes/GameMenuScene.qscn"), true);
    ASSERT_NE(menu, nullptr);
    settle(controller);
    menu->navigateBack(0, scene::CSceneNode::navBackFromState(), scene::CSceneNode::navBackToState());
    settle(controller);
    // The way back must return to the same scene object, not a fresh build of it.
    ASSERT_EQ(currentScene(controller), level);
    const u32 after[] = {level->Buildings.size(), level->Quests.size(), level->Weathers.size(), nodeAt(level, "Scene")->getChildCount()};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(after[i], counts[i]) << i;
  });
}

// The lowest and highest depth (world z) of node and every node below it, from the root down.
void depthRange(scene::CBaseNode* node, f32& low, f32& high) {
  // The world transform is refreshed before reading z, so the depth reflects the current parents.
  // The caller seeds low and high, and the recursion then widens them over every descendant.
  node->refreshWorldTransform();
  const f32 z = node->getWorldPosition().z;
  low = std::min(low, z);
  high = std::max(high, z);
  for (u32 i = 0; i < node->getChildCount(); ++i) depthRange(node->getChild(i), low, high);
}

// The scenes opened over a level draw over all of it: its weathers, the pointer, the hammer, the
// farm buttons and the tutor sit far above the interface within the level, yet all of them stay
// below the game menu, whose shade would not dim them otherwise.
TEST(LevelBuild, TheGameMenuDrawsOverEveryPartOfTheLevel) {
  LevelData data;
  inLevelGame(data.path(), [](GGameController* controller) {
    GMainGameScene* level = showLevel(controller, 0);
    ASSERT_NE(level, nullptr);
    // Three extra rain clouds make sure weather nodes are included in the range.
    for (int i = 0; i < 3; ++i) level->addWeather(WeatherRainCloud);
    // A held weather follows the pointer at 2000.
    level->Weathers[0]->getSpriteNode()->setPositionZ(2000.0f);
    f32 levelLow = 1e9f, levelHigh = -1e9f;
    depthRange(level, levelLow, levelHigh);
    // The pointer's own depth is among them.
    ASSERT_NE(level->PointerSprite, nullptr);
    // levelHigh must reach at least the pointer's depth, so the pointer is part of the measured
    // range.
    EXPECT_GE(levelHigh, level->PointerSprite->getWorldPosition().z);

    scene::CSceneNode* menu = level->navigateTo(stringw(u"scenes/GameMenuScene.qscn"), true);
    ASSERT_NE(menu, nullptr);
    settle(controller);
    f32 menuLow = 1e9f, menuHigh = -1e9f;
    depthRange(menu, menuLow, menuHigh);
    // Everything in the level, the raised weather included, must lie below the lowest depth
    // anywhere in the menu.
    EXPECT_LT(levelHigh, menuLow);
  });
}

// A tutorial of the test's own through the slot: made once with the level index under the
// field, given the tutor figure and the level.
struct TutorialRecord {
  std::string calls;
  scene::CSpriteNode* tutor = nullptr;
  GMainGameScene* scene = nullptr;
  scene::CBaseNode* parent = nullptr;
  int alive = 0;
};
// Global for the whole test program and never reset in this file, so the first expectation assumes
// no earlier build used this creator.
TutorialRecord tutorialRecord;

class RecordingTutorial : public ILevelTutorial {
public:
  // The constructor and destructor keep alive in step, which shows when the level destroys its
  // tutorial.
  RecordingTutorial() { ++tutorialRecord.alive; }
  ~RecordingTutorial() override { --tutorialRecord.alive; }
  // Both handlers return false for every input.
  bool update(u32) override { return false; }
  bool onGameEvent(s32) override { return false; }
  void setTutorNode(scene::CSpriteNode* tutor) override { tutorialRecord.tutor = tutor; }
  void setScene(GMainGameScene* scene) override { tutorialRecord.scene = scene; }
};

// Records every call and the parent it was given, and returns no tutorial for index 5, so that
// level is built without one.
ILevelTutorial* createRecordingTutorial(u32 levelIndex, scene::CBaseNode* parent, scene::CSceneManager*) {
  tutorialRecord.calls += std::to_string(levelIndex) + " ";
  tutorialRecord.parent = parent;
  return levelIndex == 5 ? nullptr : new RecordingTutorial();
}

TEST(LevelBuild, TheTutorialComesThroughTheSlotAndGoesWithTheLevel) {
  LevelData data;
  // A copy of level 1 as level 6, so index 5 exists.
  addLevelFiles(data, 6);
  inLevelGame(
      data.path(),
      [](GGameController* controller) {
        GMainGameScene* level = showLevel(controller, 0);
        ASSERT_NE(level, nullptr);
        // Exactly one creator call, for index 0, is made during the first arrival, and the creator
        // was given the field as parent.
        EXPECT_EQ(tutorialRecord.calls, "0 ");
        ASSERT_NE(level->Tutorial, nullptr);
        EXPECT_EQ(tutorialRecord.parent, nodeAt(level, "Scene"));
        // The level hands its tutorial the interface's tutor figure and itself.
        EXPECT_EQ(static_cast<scene::CBaseNode*>(tutorialRecord.tutor), nodeAt(level->Interface, "mr_tutorial"));
        EXPECT_EQ(tutorialRecord.scene, level);
        EXPECT_EQ(tutorialRecord.alive, 1);
        // Showing index 5 replaces the first level, and the recorded calls grow to "0 5 ".
        level = showLevel(controller, 5);
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(tutorialRecord.calls, "0 5 ");
        EXPECT_EQ(level->Tutorial, nullptr);
        // The first level is gone, and its tutorial with it.
        EXPECT_EQ(tutorialRecord.alive, 0);
        // With the slot emptied, a fresh build of index 0 makes no tutorial.
        installTutorialCreator(nullptr);
        level = showLevel(controller, 0);
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(level->Tutorial, nullptr);
      },
      [] { installTutorialCreator(&createRecordingTutorial); });
}

// A level without nodes it needs builds what it can and names what it lacks, once.
TEST(LevelBuild, MissingNodesAreNamedOnceAndSkipped) {
  LevelData data;
  // Level 2, index 1, is a GMainGameScene with no "Scene" node at all.
  data.put("scenes/Scene2.qscn", sceneOfType("GMainGameScene", "NoField"));
  // Level 3, index 2, has two swamp sites and a dam but no truck group.
  data.putLevelScene(3, placeholderGroup("roadQuest", {{"a", "swamp", "1;1;1"}, {"b", "swamp", "2;2;1"}, {"c", "dam", "3;3;1"}}) +
                            placeholderGroup("cornFarms", {{"corn1", "cornfarm1", "200;150;2"}}));
  // The interface is an empty scene, so every interface node lookup fails.
  data.put("scenes/GameInterfaceScene.qscn", sceneOfType("SceneNode", "EmptyHud"));
  std::string euro = packFile("scenes/TemplateCollectionEuro.qscn");
  const std::string hummer = "Value=\"hummer\"";
  // Renaming the breaker's template makes the lookup for "hummer" fail.
  euro.replace(euro.find(hummer), hummer.size(), "Value=\"hammer\"");
  data.put("scenes/TemplateCollectionEuro.qscn", euro);
  inLevelGame(data.path(), [](GGameController* controller) {
    std::string warnings;
    CLogger::setObserver(&collectWarnings, &warnings);
    GMainGameScene* bare = showLevel(controller, 1);
    ASSERT_NE(bare, nullptr);
    // A level without a field still counts as built, and it gets no interface.
    EXPECT_FALSE(bare->NeedsBuild);
    EXPECT_EQ(bare->Interface, nullptr);
    GMainGameScene* level = showLevel(controller, 2);
    ASSERT_NE(level, nullptr);
    CLogger::setObserver(nullptr, nullptr);
    // The building and the three sites are still built, while the truck and medal bar stay unset.
    // A Breaker node still exists even though its template is missing.
    EXPECT_EQ(level->Buildings.size(), 1u);
    EXPECT_EQ(level->Quests.size(), 3u);
    EXPECT_EQ(level->Truck, nullptr);
    EXPECT_EQ(level->MedalBar, nullptr);
    EXPECT_NE(level->Breaker, nullptr);
    // The two swamp sites log only one swamp line: each missing thing is named once.
    for (const char* line : {"Level: no node \"Scene\"\n", "Level: no template \"hummer\"\n", "Level: no interface node \"korzina\"\n",
                             "Level: no interface node \"upgrade/podl_weather\"\n", "Level: no truck for the quest site \"swamp\"\n",
                             "Level: no truck for the quest site \"dam\"\n"}) {
      const size_t first = warnings.find(line);
      EXPECT_NE(first, std::string::npos) << line << warnings;
      EXPECT_EQ(warnings.find(line, first + 1), std::string::npos) << "twice: " << line;
    }
  });
}

// Without the pointer's and the combination's looks the level names each once, keeps their
// empty nodes, and still picks up, drags and merges weather.
TEST(LevelBuild, MissingPointerAndCombinationLooksAreNamedOnceAndThePlayGoesOn) {
  LevelData data;
  putPlayLevel(data);
  std::string euro = packFile("scenes/TemplateCollectionEuro.qscn");
  // Appending "Gone" to each value removes both templates under their expected names.
  for (const char* name : {"animCur", "combiEffect"}) {
    const std::string value = std::string("Value=\"") + name + "\"";
    euro.replace(euro.find(value), value.size(), std::string("Value=\"") + name + "Gone\"");
  }
  data.put("scenes/TemplateCollectionEuro.qscn", euro);
  inLevelGame(data.path(), [](GGameController* controller) {
    std::string warnings;
    CLogger::setObserver(&collectWarnings, &warnings);
    GMainGameScene* level = showLevel(controller, 0);
    ASSERT_NE(level, nullptr);
    // A second build of the same level names nothing again.
    level = showLevel(controller, 0);
    CLogger::setObserver(nullptr, nullptr);
    ASSERT_NE(level, nullptr);
    for (const char* line : {"Level: no template \"animCur\"\n", "Level: no template \"combiEffect\"\n"}) {
      const size_t first = warnings.find(line);
      EXPECT_NE(first, std::string::npos) << line << warnings;
      EXPECT_EQ(warnings.find(line, first + 1), std::string::npos) << "twice: " << line;
    }
    ASSERT_NE(level->PointerSprite, nullptr);
    ASSERT_NE(level->CombiEffect, nullptr);
    // Both nodes exist but stay empty, with no template children.
    EXPECT_EQ(level->PointerSprite->getChildCount(), 0u);
    EXPECT_EQ(level->CombiEffect->getChildCount(), 0u);

    while (!level->Weathers.empty()) level->discardWeather(0);
    GWeatherNode* partner = level->addWeather(WeatherEmptyCloud);
    // Held still: a free weather drifts on every run.
    partner->setFree(false);
    // The partner sits at (600, 300), the spot where the held weather will be dropped.
    partner->getSpriteNode()->setPosition(vector3df(600, 300, 100));
    GWeatherNode* held = level->addWeather(WeatherEmptyCloud);
    scene::CControlNode* sprite = held->getSpriteNode();
    // A hover notify while the sprite is pressed picks the weather up, and the press is released
    // once HeldWeather is set.
    sprite->setPressed(true);
    level->onEvent(PooledEvent<CEventNodeHoverNotify>(nullptr, sprite).get());
    sprite->setPressed(false);
    ASSERT_EQ(level->HeldWeather, held);
    // windowOf turns the field point (600, 300) into window coordinates for the mouse events.
    const vector2di at = windowOf(controller, 600, 300);
    level->onEvent(PooledEvent<CEventMouseInputMove>(at.x, at.y).get());
    level->run(30);
    // Releasing over the partner merges the two empty clouds into one rain cloud and moves the
    // effect to the drop point at depth 1.
    level->onEvent(PooledEvent<CEventMouseInputLMouseUp>(at.x, at.y).get());
    EXPECT_EQ(level->HeldWeather, nullptr);
    EXPECT_EQ(held->getKind(), WeatherRainCloud);
    EXPECT_EQ(level->Weathers.size(), 1u);
    EXPECT_EQ(level->CombiEffect->getPosition(), vector3df(600, 300, 1));
    // One more run shows play carries on with the empty effect node.
    level->run(30);
  });
}

// The lighthouse to be rebuilt and started counts in both truck entries; the end of its
// construction takes it off the first, the end of its start off the second, each once.
TEST(LevelBuild, TheLighthouseToBeStartedLeavesEachTruckEntryAtTheEndOfItsOwnStage) {
  LevelData data;
  putPlayLevel(data, "0", "0");
  inPlayedLevel(data, [](GGameController*, GMainGameScene* level) {
    GQuestObjectNode* lighthouse = level->findQuestSiteByType(kLighthouseDestroyedType);
    ASSERT_NE(lighthouse, nullptr);
    ASSERT_NE(level->Truck, nullptr);
    // For entries 11 and 12, gives the count digit then the flag digit, so "11 11" means both
    // entries are counted and set.
    const auto entries = [level] {
      const GTruckNode* truck = level->Truck;
      return std::to_string(truck->questCounts.values[11]) + std::to_string(truck->questFlags.values[11]) + " " +
             std::to_string(truck->questCounts.values[12]) + std::to_string(truck->questFlags.values[12]);
    };
    EXPECT_EQ(entries(), "11 11");
    const struct {
      const char* stage;
      u32 stone, energy;
      const char* left;
    } stages[] = {{"construction", 5, 0, "00 11"}, {"start", 0, 1000, "00 00"}};
    for (const auto& s : stages) {
      SCOPED_TRACE(s.stage);
      // Selecting the lighthouse, then pressing the upgrade button, begins the current stage.
      pressNode(level, lighthouse->getBuildingNode());
      ASSERT_EQ(level->SelectedBuilding, lighthouse);
      level->Truck->cargo.values[GCargoCounters::Stone] = s.stone;
      level->Energy = s.energy;
      pressName(level, "upgr_button");
      ASSERT_TRUE(lighthouse->isUpgrading());
      // At most 400 runs of 30 each until the stage ends, so a stage that never ends fails the
      // next line instead of hanging.
      for (int i = 0; i < 400 && lighthouse->isUpgrading(); ++i) level->run(30);
      ASSERT_FALSE(lighthouse->isUpgrading());
      EXPECT_EQ(entries(), s.left);
    }
    EXPECT_FALSE(level->hasQuest(11));
    EXPECT_FALSE(level->hasQuest(12));
  });
}

// Positions and sizes from the level's scene files reach whole-number anchors and corners: a
// number no int holds (3e38, infinity, or not a number once added up) is held within
// +-2^24 with one line naming the node and its file, and the level plays on.
TEST(LevelBuild, PositionsNoIntHoldsAreHeldWithALineNamingTheNodeAndTheFile) {
  LevelData data;
  // The town's x position and its bounds width are 1e39, beyond the largest float.
  const std::string hostileCity =
      "<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"city\" /></Properties>\n"
      "<SceneNode Type=\"ControlNode\"><Properties><string Name=\"Name\" Value=\"town\" /><vector3d Name=\"Position\" "
      "Value=\"1e39;5;0\" /><vector3d Name=\"Bounds\" Value=\"-1e39;0;0\" /><string Name=\"TemplateName\" Value=\"city\" />"
      "</Properties></SceneNode>\n</SceneNode>\n";
  // corn1 and swamp1 use 3e38, which fits a float but no int, and sun1 goes beyond the float
  // range. corn2 and the truck are ordinary and must log nothing.
  data.putLevelScene(1, placeholderGroup("truck", {{"truck1", "Truck", "1000;450;4"}}) +
                            placeholderGroup("cornFarms", {{"corn1", "cornfarm1", "3e38;-3e38;2"}, {"corn2", "cornfarm1", "200;150;2"}}) +
                            placeholderGroup("sunStations", {{"sun1", "sunstation1", "-1e39;1e39;2"}}) +
                            placeholderGroup("roadQuest", {{"swamp1", "swamp", "-3e38;3e38;3"}}) + hostileCity);
  std::string hud = packFile("scenes/GameInterfaceScene.qscn");
  // Matches each HUD board placed at x 100, up to the start of its bounds value.
  const std::string panelPlace = "Value=\"100;0;0\" /><vector3d Name=\"Bounds\" Value=\"";
  // Each board at (3e38, -infinity), its width infinity.
  for (size_t at = hud.find(panelPlace); at != std::string::npos; at = hud.find(panelPlace, at + 1)) {
    const size_t width = at + panelPlace.size();
    hud.replace(width, hud.find(';', width) - width, "1e39");
    hud.replace(at, panelPlace.size(), "Value=\"3e38;-1e39;0\" /><vector3d Name=\"Bounds\" Value=\"");
  }
  data.put("scenes/GameInterfaceScene.qscn", hud);
  inLevelGame(data.path(), [](GGameController* controller) {
    std::string warnings;
    CLogger::setObserver(&collectWarnings, &warnings);
    GMainGameScene* level = showLevel(controller, 0);
    ASSERT_NE(level, nullptr);
    // Twenty steps of play after the build, with the observer still collecting.
    step(controller, 20);
    CLogger::setObserver(nullptr, nullptr);
    // No site is dropped for its position: corn1, corn2 and sun1 all become buildings.
    ASSERT_EQ(level->Buildings.size(), 3u);
    ASSERT_NE(level->City, nullptr);
    ASSERT_EQ(level->Quests.size(), 2u);

    // The log line below gives the limit as 16777216, which is 2^24.
    constexpr s32 top = kMaxWholeCoordinate;
    auto within = [](const vector2di& p) { return p.x >= -top && p.x <= top && p.y >= -top && p.y <= top; };
    for (GFarmNode* building : level->Buildings) EXPECT_TRUE(within(building->getAnchorPosition())) << building->getName().getName().c_str();
    for (GQuestObjectNode* quest : level->Quests) EXPECT_TRUE(within(quest->getAnchorPosition()));
    const vector2di corn1 = level->Buildings[0]->getAnchorPosition();
    // corn1's x of 3e38 is held at exactly the top. Its -3e38 lands at the bottom end, within 1000
    // above it once the anchor offset is added.
    EXPECT_TRUE(corn1.x == top && corn1.y >= -top && corn1.y < -top + 1000) << corn1.x << "," << corn1.y;
    // The second farm stands where its file puts it.
    const vector2di corn2 = level->Buildings[1]->getAnchorPosition();
    EXPECT_TRUE(corn2.x > 0 && corn2.x < 1000 && corn2.y >= 150 && corn2.y < 1000) << corn2.x << "," << corn2.y;
    // The board of five buttons, whichever the level shows.
    level->WeatherButtonCount = 5;
    vector2di topLeft, bottomRight;
    level->shopPanelCorners(topLeft, bottomRight);
    // Both x corners are held at the top, because the infinite width adds nothing past it, while
    // the height is 110 above the bottom end.
    EXPECT_EQ(topLeft, vector2di(top, -top));
    EXPECT_EQ(bottomRight, vector2di(top, -top + 110));
    EXPECT_TRUE(within(bottomRight));

    const std::string held = " outside -16777216 to 16777216: held at the ends\n";
    for (const std::string& node : {std::string("scenes/Scene1.qscn: node \"corn1\" position "),
                                    std::string("scenes/Scene1.qscn: node \"sun1\" position "),
                                    std::string("scenes/Scene1.qscn: node \"swamp1\" position "),
                                    std::string("scenes/Scene1.qscn: node \"town\" position "),
                                    std::string("scenes/GameInterfaceScene.qscn: node \"panel5\" position ")}) {
      const size_t first = warnings.find(node);
      ASSERT_NE(first, std::string::npos) << node << "\n" << warnings;
      EXPECT_EQ(warnings.find(node, first + 1), std::string::npos) << "twice: " << node;
      // The "held at the ends" text must follow the node's line somewhere after its first
      // appearance.
      EXPECT_NE(warnings.find(held, first), std::string::npos) << warnings;
    }
    EXPECT_EQ(warnings.find("\"corn2\""), std::string::npos) << warnings;
    EXPECT_EQ(warnings.find("\"truck1\""), std::string::npos) << warnings;
  });
}

}  // namespace
}  // namespace game
