// A corn farm through the calls the level scene makes: bought when affordable, fed rain and sun
// by weather objects dropped on it, ripened, collected for money, upgraded and harvested again,
// with the truck's corn counter rising by the farm's level each time; and a farm marked
// "withFactory" whose harvest the factory cans into the truck's canned counter.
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
    // The quest sites' work timer: one step per update.
    if (factoryNode && factoryNode->isUpgrading() && factoryNode->updateUpgrade(elapsedMs)) {
      factoryNode->finishUpgrade();
      truck->onQuestRemoved(factoryNode->getQuestKind());
    }
  }

  // The overwork press on the farm: true when the harvest went to the factory.
  bool sendToFactory() {
    if (factoryNode->isWorking() || factoryNode->getCollectButton()->isVisible()) return false;
    const u32 cost = factoryNode->acceptHarvest(farmNode, *config);
    if (energy < cost) return false;
    factoryNode->updateWeatherHint();
    factoryNode->getBuildingNode()->refreshWorldTransform();
    farmNode->sendHarvestTo(factoryNode->getBuildingNode()->getWorldPosition());
    energy -= cost;
    return true;
  }

  // The press on the factory's collect button.
  void collectFromFactory() {
    if (factoryNode->collectProducts(truck)) money += static_cast<u32>(factoryNode->getIncome());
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

  void makeTruck() {
    scene::CControlNode* truckPlace = levelNode("truck", vector3df(50.0f, 600.0f, 0.0f));
    truck = new game::GTruckNode(nullptr, sceneNode, manager, truckPlace, nullptr, nullptr);
    owned.push_back(truck);
  }

  void run(u32 updates) {
    for (u32 i = 0; i < updates; ++i) update(100);
  }

  game::GCropFarmNode* farmNode = nullptr;
  game::GFactoryNode* factoryNode = nullptr;
  game::GTruckNode* truck = nullptr;
  game::GWeatherNode* applying = nullptr;
  u32 money = 500;
  u32 energy = 300;
  int ripened = 0;
};

TEST_F(FarmScenarioTest, BoughtCornFarmGrowsOnRainAndSunAndPaysIntoTheTruck) {
  loadConfig(needs("CornFarmWeather", {"rain", "rain", "sun", "sun"}));
  makeTruck();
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

TEST_F(FarmScenarioTest, FactoryCansTheHarvestOfAWithFactoryCornFarm) {
  loadConfig(needs("CornFarmWeather", {"rain", "rain", "sun", "sun"}));
  makeTruck();
  factoryNode = factory(vector3df(800.0f, 150.0f, 0.0f));
  farmNode = farm(0, "cornfarm2", vector3df(400.0f, 300.0f, 2.0f), {"withFactory"});
  const vector2d<s32> onFarm{450, 350};
  energy = 100;
  // The overwork bubble tells the cost: level 2 x 50.
  EXPECT_EQ(textOf(child(child(farmNode->getOverworkButton(), "overwork_bubble"), "energy_text")), "100");

  ASSERT_TRUE(drop(game::WeatherRainCloud, onFarm));
  run(80);
  ASSERT_TRUE(drop(game::WeatherSun, onFarm));
  run(80);
  ASSERT_TRUE(farmNode->isHarvestReady());
  EXPECT_TRUE(farmNode->getOverworkButton()->isVisible());

  ASSERT_TRUE(sendToFactory());
  EXPECT_EQ(energy, 0u);
  EXPECT_FALSE(farmNode->isHarvestReady());
  EXPECT_TRUE(factoryNode->isWorking());
  // Busy: a second press is absorbed.
  EXPECT_FALSE(sendToFactory());

  // 9 s of production, 100 ms an update, the timer starting at 1 ms: done on the 90th update.
  run(89);
  EXPECT_TRUE(factoryNode->isWorking());
  EXPECT_FALSE(factoryNode->getCollectButton()->isVisible());
  update(100);
  EXPECT_FALSE(factoryNode->isWorking());
  EXPECT_TRUE(factoryNode->getCollectButton()->isVisible());
  EXPECT_EQ(textOf(look(factoryNode, "text")), "x2");
  // Products wait: further presses are absorbed.
  EXPECT_FALSE(sendToFactory());

  const u32 moneyBefore = money;
  collectFromFactory();
  EXPECT_EQ(money, moneyBefore + 400u);
  EXPECT_EQ(truck->cargo.values[game::GCargoCounters::CannedCorn], 2u);
  EXPECT_EQ(truck->cargo.values[game::GCargoCounters::CornCollected], 0u);
  // A second press on the hidden button pays nothing.
  collectFromFactory();
  EXPECT_EQ(money, moneyBefore + 400u);
  EXPECT_EQ(truck->cargo.values[game::GCargoCounters::CannedCorn], 2u);
}

}  // namespace
}  // namespace quarl::test
