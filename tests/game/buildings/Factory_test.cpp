// The factory: its look and place, the harvest it accepts (cost, income, picture, counter by the
// farm's building type), production over 9 s with its cues, collection into the truck, the
// upgrade panel and the missing template.
#include "game/buildings/FactoryNode.h"

#include "engine/core/Logger.h"
#include "game/world/TruckNode.h"
#include "tests/game/buildings/BuildingFixture.h"
#include "tests/support/FileTestSupport.h"

namespace quarl::test {
namespace {

using game::GCargoCounters;
using game::GFactoryNode;

// A building of any type, level and income (the cow, a station) for the factory to accept.
class PlainBuilding : public game::GFarmNode {
public:
  // Writes the base's fields after its constructor has run, so the factory reads exactly this
  // type, level and income when it accepts the building.
  PlainBuilding(scene::CBaseNode* parent, scene::CSceneManager* manager, s32 type, u32 lvl, f32 value)
      : GFarmNode(nullptr, parent, manager) {
    buildingType = type;
    level = lvl;
    income = value;
  }
};

// Adds one truck to the building fixture; every collectProducts call below fills it.
class FactoryTest : public BuildingFixture {
protected:
  void SetUp() override {
    BuildingFixture::SetUp();
    // Kept in owned beside the buildings made by plain(), so it lives as long as the fixture's
    // other nodes.
    truck = new game::GTruckNode(nullptr, sceneNode, manager, levelNode("truck", vector3df()), nullptr, nullptr);
    owned.push_back(truck);
  }

  // Each call makes a new building, so a test that needs a second harvest calls it again instead
  // of reusing one.
  game::GFarmNode* plain(s32 type, u32 lvl, f32 value) {
    PlainBuilding* made = new PlainBuilding(sceneNode, manager, type, lvl, value);
    owned.push_back(made);
    return made;
  }

  // Production from the start to its end, one update of the level scene at a time.
  void produce(GFactoryNode* f, u32 stepMs = 100) {
    // Production starts only at this call, after acceptHarvest; with the 100 ms step and a 9000 ms
    // run that begins at 1 ms, updateUpgrade first returns true on the 90th call (1 + 90 * 100 =
    // 9001), and finishUpgrade then shows the products.
    f->updateWeatherHint();
    while (!f->updateUpgrade(stepMs)) {
    }
    f->finishUpgrade();
  }

  // Joins the names of the visible children of the collect button's "bg", in child order, with
  // commas; an empty string means no picture is shown or there is no "bg", since the loop stops at
  // once on a null bg.
  static std::string shownPictures(GFactoryNode* f) {
    std::string text;
    scene::CBaseNode* bg = child(f->getCollectButton(), "bg");
    for (u32 i = 0; bg && i < bg->getChildCount(); ++i)
      if (bg->getChild(i)->isVisible())
        text += (text.empty() ? "" : ",") + std::string(bg->getChild(i)->getName().getName().c_str());
    return text;
  }

  game::GTruckNode* truck = nullptr;
};

TEST_F(FactoryTest, ConstructionBuildsAQuestSiteOfKind14AtTheLevelNode) {
  LogCapture log;
  // The position given here is used both for the building's look and for the timer bar, as checked
  // below.
  GFactoryNode* f = factory(vector3df(700.0f, 200.0f, 3.0f));
  EXPECT_EQ(f->getQuestKind(), 14);
  EXPECT_EQ(f->getBuildingType(), game::kNoBuildingType);
  EXPECT_EQ(std::string(f->getLevelIconName().c_str()), "factory");
  EXPECT_EQ(utf16ToUtf8(f->getDisplayName().c_str()), "%Factory%");
  EXPECT_EQ(f->getTypeId(), game::kFarmNodeClassId);
  scene::CControlNode* look = f->getBuildingNode();
  EXPECT_EQ(look->getName(), NameId("Factory"));
  EXPECT_EQ(look->getBounds(), vector3df(200.0f, 188.0f, 0.0f));
  EXPECT_EQ(look->getPosition(), vector3df(700.0f, 200.0f, 3.0f));
  EXPECT_EQ(f->getTimerBar()->getPosition(), vector3df(700.0f, 200.0f, 3.0f));
  EXPECT_FALSE(f->getTimerBar()->isVisible());
  ASSERT_NE(f->getCollectButton(), nullptr);
  EXPECT_FALSE(f->getCollectButton()->isVisible());
  EXPECT_FALSE(f->isWorking());
  EXPECT_FALSE(f->isUpgrading());
  EXPECT_EQ(f->getIncome(), 0.0f);
  EXPECT_EQ(f->getLevel(), 0u);
  // An idle factory takes no weather, and run does nothing before a harvest is accepted.
  EXPECT_FALSE(f->acceptsWeather(weather(game::WeatherSun)));
  EXPECT_FALSE(f->run(100));
  // The quest site's anchor: the middle of the top edge.
  EXPECT_EQ(f->getAnchorPosition(), (vector2d<s32>{800, 200}));
  // The full template set is loaded here, so construction must log no warning at all.
  EXPECT_EQ(log.count(ELL_WARNING), 0u);
}

TEST_F(FactoryTest, AcceptedHarvestSetsCostIncomeLevelAndPictureByBuildingType) {
  struct Case {
    s32 type;
    u32 level;
    f32 income;
    u32 cost;
    const char* picture;
    GCargoCounters::Index counter;
  };
  // P = 50; banana and ananas swap between the types and the counters.
  const Case cases[] = {
      {0, 1, 200.0f, 50, "corn", GCargoCounters::CannedCorn},
      {1, 2, 300.0f, 100, "grape", GCargoCounters::CannedGrape},
      {2, 4, 10.0f, 200, "orange", GCargoCounters::CannedOrange},
      {3, 1, 10.0f, 50, "wheat", GCargoCounters::CannedWheat},
      {4, 1, 10.0f, 50, "melon", GCargoCounters::CannedMelon},
      {5, 2, 10.0f, 100, "banana", GCargoCounters::CannedBanana},
      {6, 3, 500.0f, 150, "ananas", GCargoCounters::CannedAnanas},
      {7, 1, 10.0f, 50, "coffe", GCargoCounters::CannedCoffe},
      {8, 3, 300.0f, 0, "", GCargoCounters::Count},
      {10, 1, 100.0f, 0, "", GCargoCounters::Count},
      {11, 2, 250.5f, 100, "", GCargoCounters::Cheese},
      {12, 2, 10.0f, 0, "", GCargoCounters::Count},
      {game::kNoBuildingType, 1, 10.0f, 0, "", GCargoCounters::Count},
  };
  // The cost is 50 per level for types 0 to 7 and 11 and 0 for the rest, e.g. type 6 at level 3
  // costs 150; types 8, 10, 12 and no type give no picture and no counter, and Count stands for no
  // counter because the check loop never reaches that index.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    GFactoryNode* f = factory();
    game::GFarmNode* source = plain(c.type, c.level, c.income);
    // A picture left from an earlier harvest goes.
    f->acceptHarvest(plain(0, 1, 1.0f), *config);
    // Accepting while a harvest is held replaces it: the source, the income and the level all come
    // from the second building.
    EXPECT_EQ(f->acceptHarvest(source, *config), c.cost);
    EXPECT_EQ(f->getSourceFarm(), source);
    // Income is doubled at acceptance, e.g. 250.5 for type 11 becomes 501.
    EXPECT_EQ(f->getIncome(), 2.0f * c.income);
    EXPECT_EQ(f->getLevel(), c.level);
    EXPECT_EQ(shownPictures(f), c.picture);
    // Accepting starts nothing.
    EXPECT_FALSE(f->isWorking());
    EXPECT_FALSE(f->isUpgrading());

    truck->cargo.clear();
    // Collecting works right after acceptance, with no production, and books the level into one
    // counter: type 2 at level 4 adds 4 to CannedOrange; types with no counter still return true.
    EXPECT_TRUE(f->collectProducts(truck));
    for (u32 i = 0; i < GCargoCounters::Count; ++i)
      EXPECT_EQ(truck->cargo.values[i], i == c.counter ? c.level : 0u) << "counter " << i;
  }
}

TEST_F(FactoryTest, ProductionRunsNineSecondsThenShowsTheProductsAndTheLevel) {
  struct Case {
    u32 level;
    bool textShown;
    const char* text;
  };
  for (const Case& c : {Case{1, false, ""}, Case{2, true, "x2"}, Case{3, true, "x3"}}) {
    SCOPED_TRACE(c.level);
    cues.played.clear();
    GFactoryNode* f = factory();
    f->acceptHarvest(plain(6, c.level, 500.0f), *config);
    // The accept alone starts nothing; this call starts the 9 s run, the timer bar and the
    // "Factory" cue.
    f->updateWeatherHint();
    EXPECT_TRUE(f->isWorking());
    EXPECT_TRUE(f->isUpgrading());
    EXPECT_TRUE(f->getTimerBar()->isVisible());
    EXPECT_FALSE(f->getScaffold()->isVisible());
    EXPECT_EQ(cues.played, std::vector<std::string>{"Factory"});
    // The timer starts at 1 ms: 8998 more leave it 1 ms short.
    EXPECT_FALSE(f->updateUpgrade(4499));
    EXPECT_FLOAT_EQ(child(f->getTimerBar(), "timing_full")->getBounds().x, 120.0f * 4500.0f / 9000.0f);
    EXPECT_FALSE(f->updateUpgrade(4499));
    EXPECT_TRUE(f->isWorking());
    // 1 + 4499 + 4499 + 1 = 9000 reaches the end exactly, so this single millisecond ends the run.
    EXPECT_TRUE(f->updateUpgrade(1));
    // Ending takes two calls: updateUpgrade reports the end, then finishUpgrade hides and empties
    // the bar and shows the collect button.
    f->finishUpgrade();
    EXPECT_FALSE(f->isWorking());
    EXPECT_FALSE(f->isUpgrading());
    EXPECT_FALSE(f->getTimerBar()->isVisible());
    EXPECT_EQ(child(f->getTimerBar(), "timing_full")->getBounds().x, 0.0f);
    EXPECT_TRUE(f->getCollectButton()->isVisible());
    EXPECT_EQ(shownPictures(f), "ananas");
    // The level text is shown from level 2 on, as "x2" or "x3"; level 1 hides it.
    EXPECT_EQ(lookShown(f, "text"), c.textShown);
    if (c.textShown) {
      EXPECT_EQ(textOf(look(f, "text")), c.text);
    }
    // The start cue is stopped before Factory_work plays, in that order.
    EXPECT_EQ(cues.played, (std::vector<std::string>{"Factory", "stop:Factory", "Factory_work"}));
  }
}

TEST_F(FactoryTest, CollectingBooksTheLevelAndShowsTheIncomeFixedAtAcceptance) {
  // Loads an empty config override, so ananasfarm3 has the income of 500 asserted below.
  loadConfig("");
  GFactoryNode* f = factory();
  game::GCropFarmNode* farmNode = farm(6, "ananasfarm3", vector3df(100.0f, 100.0f, 0.0f), {"withFactory"});
  ASSERT_EQ(farmNode->getIncome(), 500.0f);

  // Nothing held: nothing changes.
  EXPECT_FALSE(f->collectProducts(truck));
  EXPECT_TRUE(cues.played.empty());
  EXPECT_EQ(textOf(look(f, "moneyText")), "");

  // The cost of 150 is 50 times the farm's level of 3.
  EXPECT_EQ(f->acceptHarvest(farmNode, *config), 150u);
  f->updateWeatherHint();
  // An upgrade of the farm while the factory works changes nothing of the products.
  farmNode->upgradeLevel(*config);
  ASSERT_EQ(farmNode->getLevel(), 4u);
  while (!f->updateUpgrade(1000)) {
  }
  f->finishUpgrade();
  cues.played.clear();

  // Collecting adds to the truck's count, 4 + 3 = 7, and does not overwrite it.
  truck->cargo.values[GCargoCounters::CannedAnanas] = 4;
  EXPECT_TRUE(f->collectProducts(truck));
  EXPECT_EQ(truck->cargo.values[GCargoCounters::CannedAnanas], 7u);
  EXPECT_EQ(truck->cargo.values[GCargoCounters::CannedBanana], 0u);
  // The income stays after collection, and the money text shows it: 2 * 500 = 1000.
  EXPECT_EQ(f->getIncome(), 1000.0f);
  EXPECT_EQ(f->getSourceFarm(), nullptr);
  EXPECT_FALSE(f->getCollectButton()->isVisible());
  EXPECT_FALSE(lookShown(f, "text"));
  EXPECT_EQ(textOf(look(f, "moneyText")), "1000");
  EXPECT_EQ(stateOf(look(f, "moneyText")), "moneyText");
  EXPECT_EQ(stateOf(look(f, "image")), "moneyText");
  EXPECT_EQ(cues.played, std::vector<std::string>{"Collect_harv"});

  // Once only: the products are gone.
  EXPECT_FALSE(f->collectProducts(truck));
  EXPECT_EQ(truck->cargo.values[GCargoCounters::CannedAnanas], 7u);
}

TEST_F(FactoryTest, IncomeIsTruncatedInTheMoneyText) {
  GFactoryNode* f = factory();
  // Doubled, 100.45 is about 200.9, and the money text drops the fraction instead of rounding up
  // to 201.
  f->acceptHarvest(plain(0, 1, 100.45f), *config);
  produce(f);
  EXPECT_TRUE(f->collectProducts(truck));
  EXPECT_EQ(textOf(look(f, "moneyText")), "200");
}

TEST_F(FactoryTest, UpgradePanelShowsTheNameAndOnlyTheFactoryIcon) {
  GFactoryNode* f = factory();
  // A panel built by hand: root, then "upgrade" holding "object_name" and "icon", with three items
  // under "icon".
  scene::CBaseNode* root = new scene::CBaseNode(nullptr, nullptr, nullptr);
  owned.push_back(root);
  scene::CBaseNode* upgrade = new scene::CBaseNode(nullptr, root, nullptr);
  upgrade->setName(NameId("upgrade"));
  upgrade->drop();
  scene::CTextNode* name = new scene::CTextNode(nullptr, upgrade, nullptr);
  name->setName(NameId("object_name"));
  name->setVisible(false);
  name->drop();
  scene::CBaseNode* icon = new scene::CBaseNode(nullptr, upgrade, nullptr);
  icon->setName(NameId("icon"));
  icon->setVisible(false);
  icon->drop();
  for (const char* iconName : {"corn1", "factory", "sun2"}) {
    scene::CBaseNode* item = new scene::CBaseNode(nullptr, icon, nullptr);
    item->setName(NameId(iconName));
    // The items start the opposite way round, with corn1 and sun2 shown and factory hidden, so the
    // fill must both hide and show items.
    item->setVisible(iconName[0] != 'f');
    item->drop();
  }

  f->fillUpgradePanel(true, root);
  EXPECT_TRUE(name->isVisible());
  EXPECT_EQ(textOf(name), "%Factory%");
  EXPECT_TRUE(icon->isVisible());
  EXPECT_FALSE(child(icon, "corn1")->isVisible());
  EXPECT_TRUE(child(icon, "factory")->isVisible());
  EXPECT_FALSE(child(icon, "sun2")->isVisible());
}

TEST_F(FactoryTest, MissingTemplateIsLoggedOnceAndSkipped) {
  // Removed before construction, so the factory is built without its look template.
  removeTemplate("Factory");
  LogCapture log;
  GFactoryNode* f = factory();
  f->acceptHarvest(plain(0, 2, 100.0f), *config);
  // Two full rounds of accept, produce and collect still book 2 + 2 = 4 corn cans, so each missing
  // node is skipped and nothing fails.
  produce(f);
  EXPECT_TRUE(f->collectProducts(truck));
  f->acceptHarvest(plain(0, 2, 100.0f), *config);
  produce(f);
  EXPECT_TRUE(f->collectProducts(truck));
  EXPECT_EQ(truck->cargo.values[GCargoCounters::CannedCorn], 4u);
  const std::string name(f->getNodeName().c_str());
  // Each warning starts with the node's name; these five lines are all the warnings logged over
  // both rounds.
  for (const char* line : {"\"template collection\" has no child \"Factory\"",
                           "\"Factory\" has no child \"FactoryCollectButton\"", "\"Factory\" has no child \"text\"",
                           "\"Factory\" has no child \"moneyText\"", "\"Factory\" has no child \"image\""})
    EXPECT_TRUE(log.contains(name + ": " + line)) << line;
  EXPECT_EQ(log.count(ELL_WARNING), 5u);
}

}  // namespace
}  // namespace quarl::test
