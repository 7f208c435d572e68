// The building base: satellite nodes from the templates, the upgrade timer and its halfway look
// change, the lock look and its cue, affordability, the hit rectangle, the city's stop and resume,
// and the checked look-ups of missing templates.
#include "game/buildings/FarmNode.h"

#include "engine/core/Logger.h"
#include "engine/scene/ControlNode.h"
#include "tests/game/buildings/BuildingFixture.h"
#include "tests/support/FileTestSupport.h"

namespace quarl::test {
namespace {

using game::GFarmNode;

// Counts the halfway look changes by update.
class SpyBuilding : public GFarmNode {
public:
  // Builds the base with a null first argument and sets only the type, so the spy has no building
  // node, which the hit test below relies on.
  SpyBuilding(scene::CBaseNode* parent, scene::CSceneManager* manager, s32 type = game::kNoBuildingType)
      : GFarmNode(nullptr, parent, manager) {
    buildingType = type;
  }
  // Counts instead of changing any look, so the timer test can see when and how often the halfway
  // change fires.
  void showNextLevelLook() override { ++lookChanges; }
  int lookChanges = 0;
};

class FarmNodeTest : public BuildingFixture {
protected:
  SpyBuilding* spy(s32 type = game::kNoBuildingType) {
    SpyBuilding* made = new SpyBuilding(sceneNode, manager, type);
    owned.push_back(made);
    return made;
  }
};

TEST_F(FarmNodeTest, ConstructionFillsHiddenSatellitesAndNamesTheButtons) {
  LogCapture log;
  SpyBuilding* first = spy();
  SpyBuilding* second = spy();
  // Names count up over every building ever made.
  const std::string firstName(first->getNodeName().c_str());
  // Names are "building" plus a counter shared by every building made, earlier tests included, so
  // the test checks only that two new buildings differ by one.
  ASSERT_EQ(firstName.rfind("building", 0), 0u);
  const int n = std::stoi(firstName.substr(8));
  EXPECT_EQ(std::string(second->getNodeName().c_str()), "building" + std::to_string(n + 1));

  scene::CControlNode* panel = first->getButtonPanel();
  EXPECT_EQ(panel->getParent(), sceneNode);
  EXPECT_FALSE(panel->isVisible());
  // The panel hangs under the scene node, not under the building, at z 1500.
  EXPECT_EQ(panel->getPosition().z, 1500.0f);
  ASSERT_EQ(panel->getChildCount(), 3u);
  const char* prefixes[] = {"collect", "sell", "overwork"};
  for (u32 i = 0; i < 3; ++i)
    EXPECT_EQ(panel->getChild(i)->getName(), NameId(stringc(prefixes[i]) + first->getNodeName())) << i;
  EXPECT_FALSE(panel->getChild(1)->isVisible());
  EXPECT_EQ(first->getCollectButton(), panel->getChild(0));
  EXPECT_EQ(first->getOverworkButton(), panel->getChild(2));

  struct Satellite {
    scene::CBaseNode* node;
    const char* child;
    bool visible;
  };
  // Of the four satellites only the text node starts visible; each one hangs directly under the
  // scene node.
  for (const Satellite& s : {Satellite{first->getTimerBar(), "timing_full", false},
                             Satellite{first->getScaffold(), "front", false},
                             Satellite{first->getTextNode(), "moneyText", true},
                             Satellite{first->getLockNode(), "lockA", false}}) {
    EXPECT_EQ(s.node->getParent(), sceneNode);
    EXPECT_NE(child(s.node, s.child), nullptr) << s.child;
    EXPECT_EQ(s.node->isVisible(), s.visible) << s.child;
  }
  EXPECT_FALSE(first->isMoodMarkShown());
  EXPECT_EQ(first->getBuildingType(), game::kNoBuildingType);
  EXPECT_EQ(first->getTypeId(), game::kFarmNodeClassId);
  EXPECT_TRUE(first->isKindOf(game::kFarmNodeClassId));
  // isKindOf also answers true for 0, besides the class id.
  EXPECT_TRUE(first->isKindOf(0));
  EXPECT_EQ(log.count(ELL_WARNING), 0u);
}

TEST_F(FarmNodeTest, UpgradeTimerChangesTheLookOnceAtHalfTime) {
  struct Case {
    u32 step;
    int lookUpdate;
    int doneUpdate;
  };
  // Elapsed starts at 1.0 and half time (6000) is tested before the step is added; a step that
  // runs from before half time to the end changes the look as it ends.
  const Case cases[] = {{100, 61, 120}, {600, 11, 20}, {1000, 7, 12}, {1100, 7, 11}, {6000, 2, 2}, {5999, 2, 3},
                        {12000, 1, 1}, {30000, 1, 1}};
  // For step 1100, update 7 starts at 1 + 6 * 1100 = 6601 ≥ 6000 and changes the look, while
  // update 6 starts at 5501; elapsed first reaches 12000 on update 11, at 12101. For step 5999 the
  // look changes on update 2 (start 6000) and the end comes on update 3.
  for (const Case& c : cases) {
    SpyBuilding* building = spy();
    building->startUpgrade(12000.0f);
    EXPECT_TRUE(building->isUpgrading());
    EXPECT_TRUE(building->getTimerBar()->isVisible());
    EXPECT_TRUE(building->getScaffold()->isVisible());
    EXPECT_EQ(stateOf(child(building->getScaffold(), "front")), "upgradeState");
    EXPECT_EQ(stateOf(child(building->getScaffold(), "behind")), "upgradeState");
    int lookUpdate = 0;
    int doneUpdate = 0;
    // 200 updates cover the slowest case, which needs 120 for step 100; the loop stops at the
    // update that ends the timer.
    for (int update = 1; update <= 200 && !doneUpdate; ++update) {
      if (building->updateUpgrade(c.step)) doneUpdate = update;
      if (building->lookChanges && !lookUpdate) lookUpdate = update;
    }
    EXPECT_EQ(lookUpdate, c.lookUpdate) << c.step;
    EXPECT_EQ(doneUpdate, c.doneUpdate) << c.step;
    EXPECT_LE(building->lookChanges, 1) << c.step;
    // The bar shows the progress over the empty bar's width.
    const f32 progress = building->getUpgradeProgress();
    // Elapsed is not capped at the end: for step 30000 the progress is 30001 / 12000, and the bar
    // width follows it.
    EXPECT_FLOAT_EQ(progress, (1.0f + static_cast<f32>(c.step) * static_cast<f32>(doneUpdate)) / 12000.0f);
    EXPECT_FLOAT_EQ(child(building->getTimerBar(), "timing_full")->getBounds().x, 120.0f * progress);

    building->finishUpgrade();
    EXPECT_FALSE(building->isUpgrading());
    EXPECT_FALSE(building->getTimerBar()->isVisible());
    EXPECT_FALSE(building->getScaffold()->isVisible());
    EXPECT_EQ(child(building->getTimerBar(), "timing_full")->getBounds().x, 0.0f);
    // The next upgrade changes the look again.
    building->startUpgrade(12000.0f);
    building->updateUpgrade(6000);
    building->updateUpgrade(100);
    EXPECT_EQ(building->lookChanges, 2) << c.step;
  }
}

TEST_F(FarmNodeTest, FinishUpgradeShowsWorkersOnlyAtNeedIndexZero) {
  loadConfig(needs("CornFarmWeather", {"rain", "rain", "sun", "sun"}));
  for (bool grown : {false, true}) {
    game::GCropFarmNode* corn = farm(0, "cornfarm1");
    if (grown) release(corn, weather(game::WeatherRainCloud));  // need index 1, workers hidden
    corn->startUpgrade(12000.0f);
    // Workers are hidden while upgrading, whatever the need index.
    EXPECT_FALSE(lookShown(corn, "workers"));
    corn->finishUpgrade();
    // Finishing shows the workers again only for the farm still at need index 0.
    EXPECT_EQ(lookShown(corn, "workers"), !grown);
  }
}

TEST_F(FarmNodeTest, LockLooksAndCanBuyFollowAffordabilityWhileLocked) {
  game::GCropFarmNode* corn = farm(0, "cornfarm0");  // default prices 110 / 110
  ASSERT_TRUE(corn->isLocked());
  scene::CBaseNode* lock = child(corn->getLockNode(), "lock");
  scene::CBaseNode* lockA = child(corn->getLockNode(), "lockA");
  struct Step {
    u32 money, energy;
    bool affordable;
    size_t cues;
  };
  // Affordable, unaffordable, affordable again: the cue comes each time it becomes affordable.
  const Step steps[] = {{0, 0, false, 0},     {110, 110, true, 1}, {500, 500, true, 1}, {109, 110, false, 1},
                        {110, 109, false, 1}, {110, 110, true, 2}, {111, 111, true, 2}};
  // The cue plays only when the building turns affordable, not while it stays so: going from 0 to
  // 110/110 plays it, 500/500 and 111/111 do not, and 110/110 after 110/109 plays it a second
  // time. Both money and energy must reach 110.
  for (const Step& s : steps) {
    corn->setLockState(s.money, s.energy, nullptr, 30);
    EXPECT_EQ(lockA->isVisible(), s.affordable) << s.money << "/" << s.energy;
    EXPECT_EQ(lock->isVisible(), !s.affordable) << s.money << "/" << s.energy;
    EXPECT_EQ(cues.played.size(), s.cues) << s.money << "/" << s.energy;
  }
  EXPECT_EQ(cues.played.back(), "Can_buy:once");
  EXPECT_EQ(stateOf(lockA), "NewState1");

  // A bought building leaves its lock alone.
  corn->unlock();
  corn->setLockState(0, 0, nullptr, 30);
  EXPECT_TRUE(lockA->isVisible());
  EXPECT_EQ(cues.played.size(), 2u);
}

TEST_F(FarmNodeTest, CanAffordTheExactPriceOnlyWhenIdle) {
  game::GCropFarmNode* corn = farm(0, "cornfarm1");  // next prices 200 / 200
  struct Case {
    u32 money, energy;
    bool upgrading, weather, expected;
  };
  const Case cases[] = {{200, 200, false, false, true},  {199, 200, false, false, false},
                        {200, 199, false, false, false}, {5000, 5000, true, false, false},
                        {5000, 5000, false, true, false}};
  game::GWeatherNode* cloud = weather(game::WeatherRainCloud);
  // Each case ends by restoring the idle, weatherless state, so no upgrade or weather carries over
  // into the next case.
  for (const Case& c : cases) {
    if (c.upgrading) corn->startUpgrade(12000.0f);
    corn->setAppliedWeather(c.weather ? cloud : nullptr);
    // Exactly 200/200 is enough and one short in either fails, while an upgrade or applied weather
    // refuses even 5000/5000.
    EXPECT_EQ(corn->canAfford(c.money, c.energy, 0, 0), c.expected) << c.money << "/" << c.energy;
    if (c.upgrading) corn->finishUpgrade();
    corn->setAppliedWeather(nullptr);
  }
}

TEST_F(FarmNodeTest, HitRectangleIsStrictAndAnchorSitsAtTheRightEdge) {
  game::GCropFarmNode* corn = farm(0, "cornfarm1", vector3df(400.0f, 300.0f, 2.0f));  // bounds 180 x 120
  struct Case {
    s32 x, y;
    bool inside;
  };
  const Case cases[] = {{401, 301, true},  {400, 301, false}, {401, 300, false}, {579, 419, true},
                        {580, 419, false}, {579, 420, false}, {450, 350, true}};
  // Inside means strictly between the edges: x from 401 to 579 and y from 301 to 419 for the
  // rectangle at (400, 300) of size 180 x 120; points on any edge are outside.
  for (const Case& c : cases) EXPECT_EQ(corn->containsPoint({c.x, c.y}), c.inside) << c.x << "," << c.y;
  EXPECT_EQ(corn->getAnchorPosition(), (vector2d<s32>{515, 300}));

  // Without a building node nothing is hit and the anchor is the origin.
  SpyBuilding* bare = spy();
  EXPECT_FALSE(bare->containsPoint({1, 1}));
  EXPECT_EQ(bare->getAnchorPosition(), (vector2d<s32>{0, 0}));
}

TEST_F(FarmNodeTest, BaseAcceptsWeatherByBuildingType) {
  struct Case {
    s32 type;
    game::WeatherKind accepted;  // -1: every kind; -2: none
  };
  const Case cases[] = {{0, -1}, {1, -1}, {2, -1}, {8, game::WeatherSun}, {9, game::WeatherWind},
                        {10, game::WeatherLightningCloud}, {3, -2}, {11, -2}, {game::kNoBuildingType, -2}};
  std::vector<game::GWeatherNode*> kinds;
  // One weather node for each kind from 0 up to WeatherBlindRain.
  for (game::WeatherKind k = 0; k <= game::WeatherBlindRain; ++k) kinds.push_back(weather(k));
  for (const Case& c : cases) {
    SpyBuilding* building = spy(c.type);
    for (game::GWeatherNode* w : kinds) {
      // The kinds here start at 0, so the marker -2 matches none of them, and -1 is tested on its
      // own.
      const bool expected = c.accepted == -1 || c.accepted == w->getKind();
      EXPECT_EQ(building->acceptsWeather(w), expected) << c.type << " kind " << w->getKind();
    }
  }
}

TEST_F(FarmNodeTest, CityStopsAndResumesOnlyAnIdleOwnedBuilding) {
  loadConfig(needs("CornFarmWeather", {"rain", "rain", "sun", "sun"}));
  enum Block { None, Upgrading, Weather, Locked, Ripe };
  // Only None is idle and owned; each other case blocks in one way: an upgrade, applied weather,
  // the lock of cornfarm0 or a ripe harvest.
  for (Block block : {None, Upgrading, Weather, Locked, Ripe}) {
    game::GCropFarmNode* corn =
        farm(0, block == Locked ? "cornfarm0" : "cornfarm1", vector3df(400.0f, 300.0f, 2.0f), {"withCity"});
    ASSERT_TRUE(corn->isAffectedByCity());
    if (block == Upgrading) corn->startUpgrade(12000.0f);
    if (block == Weather) corn->setAppliedWeather(weather(game::WeatherSun));
    if (block == Ripe) {
      // These two whole applications of the rain cloud and the sun make the farm ripe under the
      // needs loaded above, and the assert confirms it.
      applyWhole(corn, weather(game::WeatherRainCloud));
      applyWhole(corn, weather(game::WeatherSun));
      ASSERT_TRUE(corn->isHarvestReady());
    }
    const bool bubbleBefore = lookShown(corn, "bubble");
    const bool workersBefore = lookShown(corn, "workers");
    // On stop the idle farm hides its bubble and workers and shows the mood mark; resume undoes
    // all three.
    corn->stopWork();
    if (block == None) {
      EXPECT_FALSE(lookShown(corn, "bubble"));
      EXPECT_FALSE(lookShown(corn, "workers"));
      EXPECT_TRUE(corn->isMoodMarkShown());
      corn->resumeWork();
      EXPECT_TRUE(lookShown(corn, "bubble"));
      EXPECT_TRUE(lookShown(corn, "workers"));
      EXPECT_FALSE(corn->isMoodMarkShown());
    } else {
      // Neither the stop nor the resume touches it.
      for (bool resumed : {false, true}) {
        if (resumed) corn->resumeWork();
        EXPECT_EQ(lookShown(corn, "bubble"), bubbleBefore) << block << resumed;
        EXPECT_EQ(lookShown(corn, "workers"), workersBefore) << block << resumed;
        EXPECT_FALSE(corn->isMoodMarkShown()) << block << resumed;
      }
    }
  }
}

TEST_F(FarmNodeTest, UnlockShowsTheOwnedLook) {
  game::GCropFarmNode* corn = farm(0, "cornfarm0");
  EXPECT_TRUE(corn->getLockNode()->isVisible());
  corn->unlock();
  EXPECT_FALSE(corn->isLocked());
  EXPECT_FALSE(corn->getLockNode()->isVisible());
  // Unlocking shows the owned parts and hides the closed ones.
  for (const char* name : {"num1", "indicator", "bubble", "workers"}) EXPECT_TRUE(lookShown(corn, name)) << name;
  for (const char* name : {"indicator_close", "close"}) EXPECT_FALSE(lookShown(corn, name)) << name;
}

TEST_F(FarmNodeTest, PanelButtonsGrowUnderTheCursor) {
  game::GCropFarmNode* corn = farm(0, "cornfarm1", vector3df(400.0f, 300.0f, 2.0f), {"withFactory"});
  scene::CBaseNode* panel = corn->getButtonPanel();
  scene::CBaseNode* collectBg = child(panel->getChild(0), "bg");
  scene::CBaseNode* overworkBg = child(panel->getChild(2), "bg");
  scene::CBaseNode* bubble = child(panel->getChild(2), "overwork_bubble");
  ASSERT_NE(bubble, nullptr);
  // Hidden panel: nothing changes.
  sceneNode->refreshWorldTransform();
  corn->showOverwork(vector3df(450.0f, 260.0f, 0.0f));
  EXPECT_EQ(collectBg->getScale(), vector3df(1.0f, 1.0f, 1.0f));

  panel->setVisible(true);
  struct Case {
    f32 x, y;
    bool overCollect, overOverwork;
  };
  // The panel hangs in the building node: collect bg at (420..480, 230..290), overwork bg at
  // (490..550, 230..290).
  const Case cases[] = {{450, 260, true, false}, {520, 260, false, true}, {700, 700, false, false},
                        {420, 260, false, false}};
  // Over a button its bg grows to 1.1 in x and y while the other stays at 1; x = 420 lies on the
  // collect bg's left edge and counts as outside, and the overwork bubble shows only over the
  // overwork button.
  for (const Case& c : cases) {
    corn->showOverwork(vector3df(c.x, c.y, 0.0f));
    EXPECT_EQ(collectBg->getScale(), c.overCollect ? vector3df(1.1f, 1.1f, 1.0f) : vector3df(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(overworkBg->getScale(), c.overOverwork ? vector3df(1.1f, 1.1f, 1.0f) : vector3df(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(bubble->isVisible(), c.overOverwork) << c.x;
  }
}

TEST_F(FarmNodeTest, MissingTemplatesAndChildrenAreLoggedOnceAndSkipped) {
  // Both templates are removed before the farm is made, so its lock and timer bar are built
  // without them.
  removeTemplate("lock");
  removeTemplate("farm_timing");
  loadConfig(needs("CornFarmWeather", {"rain", "rain", "sun", "sun"}));
  LogCapture log;
  game::GCropFarmNode* corn = farm(0, "cornfarm0");
  // Money alternates 0, 500, 0, 500, 0 with energy 500, so the farm turns affordable twice; with
  // the lock template gone no Can_buy cue plays, as the last check shows.
  for (u32 update = 0; update < 5; ++update) corn->setLockState(update % 2 ? 500 : 0, 500, nullptr, 30);
  // A short 1000 ms upgrade driven to its end, run over the same missing timer nodes on each
  // update, while each warning must still appear only once.
  corn->startUpgrade(1000.0f);
  while (!corn->updateUpgrade(100)) {
  }
  corn->finishUpgrade();
  const std::string name(corn->getNodeName().c_str());
  const std::string expected[] = {name + ": \"template collection\" has no child \"lock\"",
                                  name + ": \"template collection\" has no child \"farm_timing\"",
                                  name + ": \"lock\" has no child \"lockA\"", name + ": \"lock\" has no child \"lock\"",
                                  name + ": \"farm_timing\" has no child \"timing_empty\"",
                                  name + ": \"farm_timing\" has no child \"timing_full\""};
  for (const std::string& line : expected) {
    u32 seen = 0;
    // Counts exact warning lines, so a repeat of any line, or a changed wording, fails.
    for (const auto& entry : log.lines) seen += entry.first == ELL_WARNING && entry.second == line;
    EXPECT_EQ(seen, 1u) << line;
  }
  // The six expected lines are all the warnings logged.
  EXPECT_EQ(log.count(ELL_WARNING), 6u);
  EXPECT_TRUE(cues.played.empty());
}

TEST_F(FarmNodeTest, LevelIconNameIsTheCropAndLevel) {
  EXPECT_EQ(std::string(farm(0, "cornfarm2")->getLevelIconName().c_str()), "corn2");
  EXPECT_EQ(std::string(farm(1, "grapefarm0")->getLevelIconName().c_str()), "grape0");
  // A spy has no crop, so the name is just its level, 0.
  EXPECT_EQ(std::string(spy()->getLevelIconName().c_str()), "0");
}

}  // namespace
}  // namespace quarl::test
