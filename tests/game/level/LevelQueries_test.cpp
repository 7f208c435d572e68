// The level's queries over its buildings, sites and weathers, and the switches thrown over all
// of them.
#include <gtest/gtest.h>

#include <string>

#include "engine/scene/ControlNode.h"
#include "game/buildings/FactoryNode.h"
#include "game/buildings/FarmNode.h"
#include "game/world/MineNode.h"
#include "game/world/ResourceSiteNodes.h"
#include "game/world/WeatherNode.h"
#include "tests/game/level/LevelGame.h"

namespace game {
namespace {

using namespace quarl;
using namespace game::test;

// A building of a type at an upgrade level, owned by the level it is added to.
class LeveledBuilding : public GFarmNode {
public:
  // GFarmNode is built with three nulls, and only the fields the level's queries read are set: the
  // building type, the upgrade level and the lock flag.
  LeveledBuilding(s32 type, u32 atLevel, bool isLocked) : GFarmNode(nullptr, nullptr, nullptr) {
    buildingType = type;
    level = atLevel;
    locked = isLocked;
  }
};

TEST(LevelQueries, UpgradeLevelsAreTheHighestOfATypeAndTheLowestOverAll) {
  LevelData data;
  data.putLevelScene(1, "");
  inLevelGame(data.path(), [](GGameController* controller) {
    GMainGameScene* level = showLevel(controller, 0);
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(level->Buildings.size(), 0u);
    // With no buildings, the minimum over all reads 10, a type's maximum reads 0, and a type
    // lookup finds nothing.
    EXPECT_EQ(level->getMinUpgradeLevel(), 10u);
    EXPECT_EQ(level->getMaxCornUpgradeLevel(), 0u);
    EXPECT_EQ(level->findBuildingByType(0), nullptr);
    // Corn at 2 and 4; every other type at 3; one locked grape farm at 0.
    for (s32 type = 0; type <= 10; ++type) level->Buildings.push_back(new LeveledBuilding(type, type == 0 ? 2 : 3, false));
    level->Buildings.push_back(new LeveledBuilding(0, 4, false));
    using Query = u32 (GMainGameScene::*)() const;
    // The queries are listed in the order of building types 0 to 10, so queries[type] answers for
    // the buildings added with that type in the loop above.
    const Query queries[] = {&GMainGameScene::getMaxCornUpgradeLevel,   &GMainGameScene::getMaxGrapeUpgradeLevel,
                             &GMainGameScene::getMaxOrangeUpgradeLevel, &GMainGameScene::getMaxWheatUpgradeLevel,
                             &GMainGameScene::getMaxMelonUpgradeLevel,  &GMainGameScene::getMaxBananaUpgradeLevel,
                             &GMainGameScene::getMaxAnanasUpgradeLevel, &GMainGameScene::getMaxCoffeUpgradeLevel,
                             &GMainGameScene::getMaxSunStationUpgradeLevel, &GMainGameScene::getMaxWindStationUpgradeLevel,
                             &GMainGameScene::getMaxLightningStationUpgradeLevel};
    // Corn (type 0) has buildings at 2 and 4, so its maximum is 4; every other type has a single
    // building at 3.
    for (u32 type = 0; type <= 10; ++type) EXPECT_EQ((level->*queries[type])(), type == 0 ? 4u : 3u) << type;
    // The lowest level over all eleven types is corn's 2.
    EXPECT_EQ(level->getMinUpgradeLevel(), 2u);
    // Two corn buildings exist; the one pushed first, at index 0, is the one returned.
    EXPECT_EQ(level->findBuildingByType(0), level->Buildings[0]);
    EXPECT_EQ(level->findBuildingByType(11), nullptr);
    // A locked grape farm at level 0 still counts for the minimum, which drops to 0, while the
    // grape maximum keeps the other grape farm's 3.
    level->Buildings.push_back(new LeveledBuilding(1, 0, true));
    EXPECT_EQ(level->getMinUpgradeLevel(), 0u);
    EXPECT_EQ(level->getMaxGrapeUpgradeLevel(), 3u);
  });
}

TEST(LevelQueries, BuildingsAndSitesAreFoundByTypeInListOrder) {
  LevelData data;
  inLevelGame(data.path(), [](GGameController* controller) {
    GMainGameScene* level = showLevel(controller, 0);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->findBuildingByType(0), level->Buildings[0]);
    EXPECT_EQ(level->findBuildingByType(2), level->Buildings[2]);
    // In the default level, type 8 sits at index 3, so a building's list index and its type need
    // not match.
    EXPECT_EQ(level->findBuildingByType(8), level->Buildings[3]);
    EXPECT_EQ(level->findBuildingByType(9), nullptr);
    // Sites are looked up by type as well: 25 finds the mine, the factory is found by its own
    // type, and 15 matches no site of the default level.
    EXPECT_EQ(level->findQuestSiteByType(25), static_cast<GQuestObjectNode*>(level->Mine));
    EXPECT_EQ(level->findQuestSiteByType(level->Factory->getBuildingType()), static_cast<GQuestObjectNode*>(level->Factory));
    EXPECT_EQ(level->findQuestSiteByType(15), nullptr);
  });
}

TEST(LevelQueries, WeatherPositionsComeFromTheFirstOrTheLastOfAKind) {
  LevelData data;
  data.putLevelConfig(1, "<int Name=\"StartEmptyCloudCount\" Value=\"0\" />\n");
  inLevelGame(data.path(), [](GGameController* controller) {
    GMainGameScene* level = showLevel(controller, 0);
    ASSERT_NE(level, nullptr);
    vector3df where;
    level->getWeatherPosition(where, WeatherEmptyCloud, true);
    // The start config sets no empty clouds, so there is no weather to read, and the position
    // falls back to (-100, 100, 100).
    EXPECT_EQ(where, vector3df(-100, 100, 100));
    const s32 kinds[] = {WeatherEmptyCloud, WeatherSun, WeatherEmptyCloud};
    for (u32 i = 0; i < 3; ++i) {
      GWeatherNode* weather = level->addWeather(kinds[i]);
      // Weather i is placed at x = 100 * (i + 1): the first cloud at 100, the sun at 200 and the
      // second cloud at 300.
      weather->getSpriteNode()->setPosition(vector3df(100.0f * static_cast<f32>(i + 1), 50, 7));
    }
    // With true the first empty cloud is used (x 100); with false, the last one is used (x 300).
    level->getWeatherPosition(where, WeatherEmptyCloud, true);
    EXPECT_EQ(where, vector3df(100, 50, 7));
    level->getWeatherPosition(where, WeatherEmptyCloud, false);
    EXPECT_EQ(where, vector3df(300, 50, 7));
    // The only sun is both the first and the last of its kind, so it gives x 200.
    level->getWeatherPosition(where, WeatherSun, false);
    EXPECT_EQ(where, vector3df(200, 50, 7));
    // No wind was added, so the fallback point comes back.
    level->getWeatherPosition(where, WeatherWind, false);
    EXPECT_EQ(where, vector3df(-100, 100, 100));
  });
}

// A locked farm keeps its bubble but has its needs paused with the others.
TEST(LevelQueries, BubblesAndUpgradeSwitchesReachEveryBuilding) {
  LevelData data;
  data.putLevelScene(1, placeholderGroup("cornFarms", {{"open", "cornfarm1", "200;150;2"}, {"locked", "cornfarm0", "400;150;2"}}));
  inLevelGame(data.path(), [](GGameController* controller) {
    GMainGameScene* level = showLevel(controller, 0);
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(level->Buildings.size(), 2u);
    GFarmNode* open = level->Buildings[0];
    GFarmNode* locked = level->Buildings[1];
    ASSERT_TRUE(locked->isLocked());
    scene::CBaseNode* openBubble = nodeAt(open->getBuildingNode(), "bubble");
    scene::CBaseNode* lockedBubble = nodeAt(locked->getBuildingNode(), "bubble");
    ASSERT_NE(openBubble, nullptr);
    ASSERT_NE(lockedBubble, nullptr);
    // The locked farm's bubble state is recorded first, so the test can check that neither setting
    // of the switch changes it.
    const bool lockedShown = lockedBubble->isVisible();
    level->showBuildingBubbles(false);
    EXPECT_FALSE(openBubble->isVisible());
    EXPECT_EQ(lockedBubble->isVisible(), lockedShown);
    level->showBuildingBubbles(true);
    EXPECT_TRUE(openBubble->isVisible());
    EXPECT_EQ(lockedBubble->isVisible(), lockedShown);

    // The upgrade switch reaches the locked farm as well as the open one.
    level->setUpgradesDisabled(true);
    EXPECT_TRUE(open->isUpgradeDisabled() && locked->isUpgradeDisabled());
    level->setUpgradesDisabled(false);
    EXPECT_FALSE(open->isUpgradeDisabled() || locked->isUpgradeDisabled());
  });
}

// The hit switch: building nodes and panel buttons, active sites' nodes, and every site's
// collect button, an inactive site's included.
TEST(LevelQueries, TheHitSwitchAlsoCoversAnInactiveSitesCollectButton) {
  LevelData data;
  inLevelGame(data.path(), [](GGameController* controller) {
    GMainGameScene* level = showLevel(controller, 0);
    ASSERT_NE(level, nullptr);
    ASSERT_NE(level->Forest, nullptr);
    // One step leaves the forest inactive, as the next assert checks, so the collect button tested
    // below belongs to an inactive site.
    level->Forest->advanceStep(level->Interface);
    ASSERT_FALSE(level->Forest->isActive());
    scene::CBaseNode* collect = nodeAt(level->Forest->getBuildingNode(), "CollectForestButton");
    ASSERT_NE(collect, nullptr);
    // The forest's own node keeps its hit state through the switch, because an inactive site's
    // node is left alone; only its collect button follows.
    const bool forestNodeHittable = level->Forest->getBuildingNode()->getCanBeHit();
    level->setBuildingsHittable(false);
    EXPECT_FALSE(collect->getCanBeHit());
    EXPECT_EQ(level->Forest->getBuildingNode()->getCanBeHit(), forestNodeHittable);
    EXPECT_FALSE(level->Buildings[0]->getBuildingNode()->getCanBeHit());
    // The switch reaches a building's panel buttons as well as its node; the panel's first child
    // is checked.
    EXPECT_FALSE(level->Buildings[0]->getButtonPanel()->getChild(0)->getCanBeHit());
    EXPECT_FALSE(level->Factory->getBuildingNode()->getCanBeHit());
    EXPECT_FALSE(level->Mine->getBuildingNode()->getCanBeHit());
    level->setBuildingsHittable(true);
    EXPECT_TRUE(collect->getCanBeHit());
    // Switching back is checked on a building beyond the first, here at index 3.
    EXPECT_TRUE(level->Buildings[3]->getBuildingNode()->getCanBeHit());
    EXPECT_TRUE(level->Factory->getBuildingNode()->getCanBeHit());
  });
}

}  // namespace
}  // namespace game
