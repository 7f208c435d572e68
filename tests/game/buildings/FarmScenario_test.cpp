// A corn farm through the calls the level scene makes: bought when affordable, fed rain and sun
// by weather objects dropped on it, ripened, collected for money, upgraded and harvested again,
// with the truck's corn counter rising by the farm's level each time.
#include "game/world/TruckNode.h"
#include "tests/game/buildings/BuildingFixture.h"

namespace quarl::test {
namespace {

class FarmScenarioTest : public BuildingFixture {
protected:
  // One update of the level scene's loop over its weather objects and its one building.
  void update(u32 elapsedMs) {
    farmNode->setLockState(money, energy, nullptr, elapsedMs);
    if (farmNode->isUpgrading() && farmNode->updateUpgrade(elapsedMs)) {
      farmNode->finishUpgrade();
      farmNode->upgradeLevel(*config);
      farmNode->restoreNeedBubble();
    }
    if (applying && applying->updateAction(elapsedMs)) {
      if (farmNode->applyWeather() != 0.0f) ++ripened;
      applying->endAction();
      farmNode->setAppliedWeather(nullptr);
      applying = nullptr;
    }
  }

  // The player drops a new weather object of the kind at the point; true when the farm took it.
  bool drop(game::WeatherKind kind, vector2d<s32> point) {
    game::GWeatherNode* w = weather(kind);
    if (!farmNode->containsPoint(point) || !farmNode->acceptsWeather(w) || farmNode->isLocked() ||
        farmNode->isUpgrading() || farmNode->getAppliedWeather())
      return false;
    farmNode->setAppliedWeather(w);
    farmNode->updateWeatherHint();
    w->setAnchor(farmNode->getAnchorPosition());
    w->setApplying(true);
    w->startAction(8000.0f);
    applying = w;
    return true;
  }

  void run(u32 updates) {
    for (u32 i = 0; i < updates; ++i) update(100);
  }

  game::GCropFarmNode* farmNode = nullptr;
  game::GWeatherNode* applying = nullptr;
  u32 money = 500;
  u32 energy = 300;
  int ripened = 0;
};

TEST_F(FarmScenarioTest, BoughtCornFarmGrowsOnRainAndSunAndPaysIntoTheTruck) {
  loadConfig(needs("CornFarmWeather", {"rain", "rain", "sun", "sun"}));
  scene::CControlNode* truckPlace = levelNode("truck", vector3df(50.0f, 600.0f, 0.0f));
  game::GTruckNode* truck = new game::GTruckNode(nullptr, sceneNode, manager, truckPlace, nullptr, nullptr);
  owned.push_back(truck);
  farmNode = farm(0, "cornfarm0", vector3df(400.0f, 300.0f, 2.0f));
  const vector2d<s32> onFarm{450, 350};

  // Locked: no weather; the lock shows the price is affordable.
  EXPECT_FALSE(drop(game::WeatherRainCloud, onFarm));
  update(100);
  EXPECT_EQ(cues.played, std::vector<std::string>{"Can_buy:once"});

  // Purchase: both prices go and the farm is at level 1 at once.
  ASSERT_TRUE(money >= farmNode->getNextMoneyPrice() && energy >= farmNode->getNextEnergyPrice());
  money -= farmNode->getNextMoneyPrice();
  energy -= farmNode->getNextEnergyPrice();
  buy(farmNode);
  EXPECT_EQ(money, 390u);
  EXPECT_EQ(energy, 190u);
  EXPECT_EQ(farmNode->getLevel(), 1u);
  EXPECT_EQ(icons(farmNode), "rain");

  auto harvest = [&](u32 expectedIncome) {
    EXPECT_FALSE(drop(game::WeatherSun, onFarm));  // asks for rain
    EXPECT_FALSE(drop(game::WeatherRainCloud, {100, 100}));  // off the farm
    ASSERT_TRUE(drop(game::WeatherRainCloud, onFarm));
    EXPECT_EQ(applying->getPosition(), (vector2d<s32>{515, 300}));
    EXPECT_FALSE(drop(game::WeatherRainCloud, onFarm));  // busy
    run(79);
    EXPECT_EQ(picture(farmNode), 2);
    update(100);  // the 80th update ends the application
    EXPECT_EQ(applying, nullptr);
    EXPECT_EQ(picture(farmNode), 3);
    ASSERT_TRUE(drop(game::WeatherSun, onFarm));
    run(80);
    EXPECT_EQ(ripened, 1);
    ripened = 0;
    ASSERT_TRUE(farmNode->isHarvestReady());
    // The press lands on the harvest node, now the only hittable part.
    scene::CBaseNode* pressed = farmNode->getHitNode();
    ASSERT_TRUE(pressed->getCanBeHit());
    farmNode->collectHarvest();
    money += static_cast<u32>(farmNode->getIncome());
    truck->cargo.values[game::GCargoCounters::CornCollected] += farmNode->getLevel();
    EXPECT_EQ(static_cast<u32>(farmNode->getIncome()), expectedIncome);
    EXPECT_FALSE(farmNode->isHarvestReady());
    EXPECT_EQ(picture(farmNode), 1);
  };
  harvest(110);
  EXPECT_EQ(money, 500u);
  EXPECT_EQ(truck->cargo.values[game::GCargoCounters::CornCollected], 1u);

  // Upgrade to level 2 over 12 s, then a harvest counts twice.
  money -= farmNode->getNextMoneyPrice();
  energy -= farmNode->getNextEnergyPrice();
  farmNode->startUpgrade(12000.0f);
  EXPECT_FALSE(drop(game::WeatherRainCloud, onFarm));
  run(120);
  EXPECT_FALSE(farmNode->isUpgrading());
  EXPECT_EQ(farmNode->getLevel(), 2u);
  EXPECT_EQ(look(farmNode, "num1")->getBounds().x, 172.0f);
  EXPECT_TRUE(lookShown(farmNode, "bubble"));
  harvest(200);
  EXPECT_EQ(money, 500u);
  EXPECT_EQ(truck->cargo.values[game::GCargoCounters::CornCollected], 3u);
}

}  // namespace
}  // namespace quarl::test
