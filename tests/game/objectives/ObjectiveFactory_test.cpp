// Every key of the objective factory against a level that answers from plain fields: each key
// makes its own class, reads its attributes, and is incomplete just below its goal and complete
// at it while everything else on the level is met. Then the list's reading of keys and the
// warning for objectives that the game can never let a player complete.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <typeindex>
#include <typeinfo>

#include "engine/content/Dictionary.h"
#include "engine/core/EngineServices.h"
#include "engine/core/Logger.h"
#include "engine/core/Utf.h"
#include "game/objectives/ObjectiveKeys.h"
#include "game/objectives/ObjectiveKinds.h"
#include "game/world/WorldServices.h"
#include "tests/game/objectives/ObjectiveTestLevel.h"

using namespace quarl;
using namespace game;
using game::test::loadObjectives;
using Level = game::test::ObjectiveTestLevel;

namespace {

// How a kind shows its "InfoStr" ("Goal", whose dictionary text is "Reach #p") and "Value" 2.
enum class Shown {
  Dictionary,      // both texts "Reach 2"
  InfoNumber,      // "Goal2", line "Goal"
  Info,            // both "Goal"
  InfoWithoutLine  // "Goal", no line text
};

struct KindRow {
  const char* key;
  const std::type_info& type;
  // Brings the kind's own number (or flag: 0 not met, 1 met) to n.
  void (*set)(Level&, u32 n);
  // Where it completes with "Value" 2.
  u32 goal;
  Shown shown;
  bool showsProgress;
};

// Cargo entries: collected corn, grape, orange, wheat, melon, ananas, banana, coffe (0-7), the
// same canned (8-15), wood, stone, milk, cheese (16-19). Sold crops: corn, grape, orange, wheat,
// melon, banana, ananas, coffe (0-7). Quest flags: swamp, dam, dam of stones, broken road, broken
// bridge, port, water level, storm at sea, hurricane, fire, baking sun, broken lighthouse,
// lighthouse to start (0-12).
#define CARGO(i) [](Level& l, u32 n) { l.cargo.values[i] = n; }
#define SOLD(i) [](Level& l, u32 n) { l.sold[i] = n; }
#define UPGRADE(i) [](Level& l, u32 n) { l.maxUpgrade[i] = n; }
#define QUEST(i) [](Level& l, u32 n) { l.quests.values[i] = n ? 0 : 1; }

const KindRow kRows[] = {
    {"sendProduct", typeid(GSendProductObjective), [](Level& l, u32 n) { l.productSent = n != 0; }, 1, Shown::InfoWithoutLine, false},
    {"goodMoodCity", typeid(GHasGoodMoodObjective), [](Level& l, u32 n) { l.cityInGoodMood = n != 0; }, 1, Shown::Info, false},
    {"deleteSwamp", typeid(GHasSwampObjective), QUEST(0), 1, Shown::Info, false},
    {"deleteDamOfStones", typeid(GHasDamOfStonesObjective), QUEST(2), 1, Shown::Info, false},
    {"deleteDam", typeid(GHasDamObjective), QUEST(1), 1, Shown::Info, false},
    {"deleteBrokenRoad", typeid(GHasBrokenRoadObjective), QUEST(3), 1, Shown::Info, false},
    {"deleteBrokenBridge", typeid(GHasBrokenBridgeObjective), QUEST(4), 1, Shown::Info, false},
    {"deleteBrokenLighthouse", typeid(GHasBrokenLighthouseObjective), QUEST(11), 1, Shown::Info, false},
    {"startLighthouse", typeid(GHasWorkLighthouseObjective), QUEST(12), 1, Shown::Info, false},
    {"buildPort", typeid(GHasPortObjective), QUEST(5), 1, Shown::Info, false},
    {"waterLevel", typeid(GHasWaterLevelObjective), QUEST(6), 1, Shown::Info, false},
    {"stormAtSee", typeid(GHasStormAtSeeObjective), QUEST(7), 1, Shown::Info, false},
    {"hurricaneOnTheRoad", typeid(GHasHurricaneOnTheRoadObjective), QUEST(8), 1, Shown::Info, false},
    {"fireOnTheRoad", typeid(GHasFireOnTheRoadObjective), QUEST(9), 1, Shown::Info, false},
    {"bakingSun", typeid(GHasBakingSunObjective), QUEST(10), 1, Shown::Info, false},
    {"sellCorn", typeid(GHasSellCornObjective), SOLD(0), 2, Shown::InfoNumber, true},
    {"sellGrape", typeid(GHasSellGrapeObjective), SOLD(1), 2, Shown::InfoNumber, true},
    {"sellOrange", typeid(GHasSellOrangeObjective), SOLD(2), 2, Shown::InfoNumber, true},
    {"sellWheat", typeid(GHasSellWheatObjective), SOLD(3), 2, Shown::InfoNumber, true},
    {"sellMelon", typeid(GHasSellMelonObjective), SOLD(4), 2, Shown::InfoNumber, true},
    {"sellBanana", typeid(GHasSellBananaObjective), SOLD(5), 2, Shown::InfoNumber, true},
    {"sellAnanas", typeid(GHasSellAnanasObjective), SOLD(6), 2, Shown::InfoNumber, true},
    {"sellCoffe", typeid(GHasSellCoffeObjective), SOLD(7), 2, Shown::InfoNumber, true},
    {"collectCorn", typeid(GHasCollectCornObjective), CARGO(0), 2, Shown::Dictionary, true},
    {"collectConservCorn", typeid(GHasCollectConservCornObjective), CARGO(8), 2, Shown::Dictionary, true},
    {"collectGrape", typeid(GHasCollectGrapeObjective), CARGO(1), 2, Shown::Dictionary, true},
    {"collectWheat", typeid(GHasCollectWheatObjective), CARGO(3), 2, Shown::Dictionary, true},
    {"collectMelon", typeid(GHasCollectMelonObjective), CARGO(4), 2, Shown::Dictionary, true},
    {"collectBanana", typeid(GHasCollectBananaObjective), CARGO(6), 2, Shown::Dictionary, true},
    {"collectAnanas", typeid(GHasCollectAnanasObjective), CARGO(5), 2, Shown::Dictionary, true},
    {"collectCoffe", typeid(GHasCollectCoffeObjective), CARGO(7), 2, Shown::Dictionary, true},
    {"collectConservWheat", typeid(GHasCollectConservWheatObjective), CARGO(11), 2, Shown::Dictionary, true},
    {"collectConservMelon", typeid(GHasCollectConservMelonObjective), CARGO(12), 2, Shown::Dictionary, true},
    {"collectConservBanana", typeid(GHasCollectConservBananaObjective), CARGO(14), 2, Shown::Dictionary, true},
    {"collectConservAnanas", typeid(GHasCollectConservAnanasObjective), CARGO(13), 2, Shown::Dictionary, true},
    {"collectConservCoffe", typeid(GHasCollectConservCoffeObjective), CARGO(15), 2, Shown::Dictionary, true},
    {"collectConservGrape", typeid(GHasCollectConservGrapeObjective), CARGO(9), 2, Shown::Dictionary, true},
    {"collectOrange", typeid(GHasCollectOrangeObjective), CARGO(2), 2, Shown::Dictionary, true},
    {"collectConservOrange", typeid(GHasCollectConservOrangeObjective), CARGO(10), 2, Shown::Dictionary, true},
    {"collectMilk", typeid(GHasCollectMilkObjective), CARGO(18), 2, Shown::InfoNumber, true},
    {"collectCheese", typeid(GHasCollectCheeseObjective), CARGO(19), 2, Shown::InfoNumber, true},
    {"collectStone", typeid(GHasCollectStoneObjective), CARGO(17), 2, Shown::Dictionary, true},
    {"collectWood", typeid(GHasCollectWoodObjective), CARGO(16), 2, Shown::Dictionary, true},
    {"money", typeid(GMoneyLevelObjective), [](Level& l, u32 n) { l.money = n; }, 2, Shown::Dictionary, true},
    {"energy", typeid(GEnergyLevelObjective), [](Level& l, u32 n) { l.energy = n; }, 2, Shown::Dictionary, true},
    // Upgrade goals lie one level above "Value".
    {"upgradeCorn", typeid(GCornUpgradeLevelObjective), UPGRADE(0), 3, Shown::Dictionary, false},
    {"upgradeGrape", typeid(GGrapeUpgradeLevelObjective), UPGRADE(1), 3, Shown::Dictionary, false},
    {"upgradeOrange", typeid(GOrangeUpgradeLevelObjective), UPGRADE(2), 3, Shown::Dictionary, false},
    {"upgradeWheat", typeid(GWheatUpgradeLevelObjective), UPGRADE(3), 3, Shown::Dictionary, false},
    {"upgradeMelon", typeid(GMelonUpgradeLevelObjective), UPGRADE(4), 3, Shown::Dictionary, false},
    {"upgradeBanana", typeid(GBananaUpgradeLevelObjective), UPGRADE(5), 3, Shown::Dictionary, false},
    {"upgradeAnanas", typeid(GAnanasUpgradeLevelObjective), UPGRADE(6), 3, Shown::Dictionary, false},
    {"upgradeCoffe", typeid(GCoffeUpgradeLevelObjective), UPGRADE(7), 3, Shown::Dictionary, false},
    {"upgradeSunStation", typeid(GSunStationUpgradeLevelObjective), UPGRADE(8), 3, Shown::Dictionary, false},
    {"upgradeWindStation", typeid(GWindStationUpgradeLevelObjective), UPGRADE(9), 3, Shown::Dictionary, false},
    {"upgradeLightningStation", typeid(GLightningStationUpgradeLevelObjective), UPGRADE(10), 3, Shown::Dictionary, false},
    {"allFarmsUpgrade", typeid(GAllFarmsUpgradeLevelObjective), [](Level& l, u32 n) { l.minUpgrade = n; }, 3, Shown::InfoNumber, false},
    {"buyMine", typeid(GBuyMineObjective), [](Level& l, u32 n) { l.mineBought = n != 0; }, 1, Shown::InfoWithoutLine, false},
};

#undef CARGO
#undef SOLD
#undef UPGRADE
#undef QUEST

using quarl::test::narrow;

class ObjectiveFactory : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    installWorldServices();
    installObjectives();
  }

  void SetUp() override {
    content::CDictionary* dictionary = EngineServices::get()->getDictionary();
    ASSERT_NE(dictionary, nullptr);
    dictionary->clear();
    dictionary->set(stringc("Goal"), stringw(u"Reach #p"));
    level = new Level();
  }
  void TearDown() override {
    list.clear();
    level->drop();
    CLogger::setObserver(nullptr, nullptr);
  }

  GLevelObjectives list;
  Level* level = nullptr;
};

}  // namespace

TEST_F(ObjectiveFactory, EveryKeyMakesItsKindReadsItsAttributesAndCompletesAtItsGoal) {
  std::set<std::string> keys;
  std::set<std::type_index> kinds;
  for (const KindRow& row : kRows) {
    SCOPED_TRACE(row.key);
    keys.insert(row.key);
    kinds.insert(std::type_index(row.type));
    loadObjectives(list, std::string("<Objectives><Objective Type=\"") + row.key + "\" Value=\"2\" InfoStr=\"Goal\"/></Objectives>");
    ASSERT_EQ(list.size(), 1u);
    ILevelObjective* objective = list.at(0);
    EXPECT_EQ(std::type_index(typeid(*objective)), std::type_index(row.type));

    switch (row.shown) {
      case Shown::Dictionary:
        EXPECT_EQ(narrow(objective->getTaskText()), "Reach 2");
        EXPECT_EQ(narrow(objective->getTaskLineText()), "Reach 2");
        break;
      case Shown::InfoNumber:
        EXPECT_EQ(narrow(objective->getTaskText()), "Goal2");
        EXPECT_EQ(narrow(objective->getTaskLineText()), "Goal");
        break;
      case Shown::Info:
        EXPECT_EQ(narrow(objective->getTaskText()), "Goal");
        EXPECT_EQ(narrow(objective->getTaskLineText()), "Goal");
        break;
      case Shown::InfoWithoutLine:
        EXPECT_EQ(narrow(objective->getTaskText()), "Goal");
        EXPECT_EQ(narrow(objective->getTaskLineText()), "");
        break;
    }

    // Everything else met, so only the kind's own number decides.
    level->meetEverything();
    row.set(*level, row.goal - 1);
    EXPECT_EQ(level->poll(list), std::vector<bool>{false});
    EXPECT_EQ(narrow(objective->getProgressText(level)), row.showsProgress ? std::to_string(row.goal - 1) + " / 2" : "");
    row.set(*level, row.goal);
    EXPECT_EQ(level->poll(list), std::vector<bool>{true});
    EXPECT_EQ(narrow(objective->getProgressText(level)), row.showsProgress ? "2 / 2" : "");
  }
  EXPECT_EQ(keys.size(), 58u);
  EXPECT_EQ(kinds.size(), 58u);
}

TEST_F(ObjectiveFactory, KeysMatchExactlyAndAnythingElseMakesNothing) {
  for (const char16_t* key : {u"", u"Money", u"MONEY", u"money ", u"mone", u"moneys", u"sellcorn", u"collectConserv"}) {
    SCOPED_TRACE(quarl::test::narrow(stringw(key)));
    GObjective* objective = createLevelObjective(stringw(key));
    EXPECT_EQ(objective, nullptr);
    if (objective) objective->drop();
  }
}

// The content tools refuse a "Value" that is no usable goal only for the kinds the shared table
// flags as reading one; the game tells them by their counter base class. Both must agree.
TEST_F(ObjectiveFactory, SharedTableFlagsExactlyTheKindsThatReadAGoal) {
  for (const ObjectiveKindKey& kind : kObjectiveKinds) {
    SCOPED_TRACE(std::string(kind.key));
    GObjective* objective = createLevelObjective(utf8ToUtf16(kind.key.data(), static_cast<u32>(kind.key.size())));
    ASSERT_NE(objective, nullptr);
    EXPECT_EQ(dynamic_cast<GCounterObjective*>(objective) != nullptr, kind.readsGoal);
    EXPECT_EQ(readsObjectiveGoal(kind.key), kind.readsGoal);
    objective->drop();
  }
  EXPECT_FALSE(readsObjectiveGoal("Money"));
}

TEST_F(ObjectiveFactory, ListKeepsFileOrderDuplicatesAndAFifthButSkipsUnknownKeys) {
  loadObjectives(list,
                 "<Objectives>\n"
                 "  <Objective Type=\"money\" Value=\"5\" InfoStr=\"Goal\"/>\n"
                 "  <Objective Type=\"Money\" Value=\"6\"/>\n"
                 "  <Objective Value=\"7\"/>\n"
                 "  <Objective Type=\"money\" Value=\"8\" InfoStr=\"Goal\"></Objective>\n"
                 "  <Objective Type=\"deleteSwamp\" InfoStr=\"a\"/>\n"
                 "  <Objective Type=\"deleteDam\" InfoStr=\"b\"/>\n"
                 "  <Objective Type=\"deleteSwamp\" InfoStr=\"c\"/>\n"
                 "</Objectives>");
  ASSERT_EQ(list.size(), 5u);
  std::string texts;
  for (u32 i = 0; i < list.size(); ++i) texts += narrow(list.at(i)->getTaskText()) + "|";
  EXPECT_EQ(texts, "Reach 5|Reach 8|a|b|c|");
  // The two money objectives are independent: each against its own goal.
  level->money = 6;
  level->quests.values[0] = 1;
  EXPECT_EQ(level->poll(list), (std::vector<bool>{true, false, false, true, false}));

  // A new load replaces the whole list (the sanitizer sees the old objectives freed).
  loadObjectives(list, "<Objectives><Objective Type=\"energy\" Value=\"1\" InfoStr=\"Goal\"/></Objectives>");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(narrow(list.at(0)->getTaskText()), "Reach 1");
}

namespace {

struct ProblemRow {
  const char* element;
  // The list's line about the element; empty for none.
  const char* problem;
  // Whether an objective was made.
  bool made;
};

void recordLine(void* context, s32 level, const stringw& text) {
  if (level >= ELL_WARNING) static_cast<std::vector<std::string>*>(context)->push_back(quarl::test::narrow(text));
}

}  // namespace

// What the list says about each element, for the line that names its file: objectives that the
// game can never let a player complete are made with a line; a counter or upgrade goal that is
// negative or no finite number is refused like an unknown key (a negative goal would
// be met at the first poll, "nan" reads as 0).
TEST_F(ObjectiveFactory, ObjectivesThatCanNeverCompleteOrHaveNoUsableGoalAreNamed) {
  const char* const never = "can never be completed: ";
  const char* const upgrade = "it asks for an upgrade level above the highest, 4";
  const ProblemRow rows[] = {
      {"<Objective Type=\"sendProduct\" InfoStr=\"a\"/>", "objective \"sendProduct\" can never be completed: nothing in the game sets the products-sent flag", true},
      {"<Objective Type=\"buyMine\" InfoStr=\"a\"/>", "objective \"buyMine\" can never be completed: buying the mine never marks it bought", true},
      {"<Objective Type=\"collectMilk\" InfoStr=\"a\"/>", "", true},
      {"<Objective Type=\"collectMilk\" Value=\"0\" InfoStr=\"a\"/>", "", true},
      {"<Objective Type=\"collectMilk\" Value=\"0.5\" InfoStr=\"a\"/>", "objective \"collectMilk\" can never be completed: nothing in the game produces milk", true},
      {"<Objective Type=\"collectCheese\" Value=\"5\" InfoStr=\"a\"/>", "", true},
      {"<Objective Type=\"upgradeCorn\" Value=\"3\" InfoStr=\"a\"/>", "", true},
      {"<Objective Type=\"upgradeCorn\" Value=\"3.5\" InfoStr=\"a\"/>", "upgradeCorn", true},
      {"<Objective Type=\"upgradeLightningStation\" Value=\"4\" InfoStr=\"a\"/>", "upgradeLightningStation", true},
      {"<Objective Type=\"allFarmsUpgrade\" Value=\"3\" InfoStr=\"a\"/>", "", true},
      {"<Objective Type=\"allFarmsUpgrade\" Value=\"4\" InfoStr=\"a\"/>", "allFarmsUpgrade", true},
      {"<Objective Type=\"goodMoodCity\" InfoStr=\"a\"/>", "", true},
      {"<Objective Type=\"money\" Value=\"4\" InfoStr=\"a\"/>", "", true},
      // The ends of the goals a count reaches: 0 and the largest float not above the largest count.
      {"<Objective Type=\"money\" Value=\"0\" InfoStr=\"a\"/>", "", true},
      {"<Objective Type=\"money\" Value=\"4294967040\" InfoStr=\"a\"/>", "", true},
      // Past every count: made, but never met.
      {"<Objective Type=\"money\" Value=\"4294967296\" InfoStr=\"a\"/>", "objective \"money\" can never be completed: no count reaches a goal above 4294967295", true},
      {"<Objective Type=\"sellCorn\" Value=\"3e38\" InfoStr=\"a\"/>", "objective \"sellCorn\" can never be completed: no count reaches a goal above 4294967295", true},
      {"<Objective Type=\"money\" Value=\"-5\" InfoStr=\"a\"/>", "objective \"money\" Value \"-5\" is no finite goal of 0 or more: passed over", false},
      {"<Objective Type=\"money\" Value=\"-0.5\" InfoStr=\"a\"/>", "objective \"money\" Value \"-0.5\" is no finite goal of 0 or more: passed over", false},
      {"<Objective Type=\"money\" Value=\"nan\" InfoStr=\"a\"/>", "objective \"money\" Value \"nan\" is no finite goal of 0 or more: passed over", false},
      {"<Objective Type=\"energy\" Value=\"inf\" InfoStr=\"a\"/>", "objective \"energy\" Value \"inf\" is no finite goal of 0 or more: passed over", false},
      {"<Objective Type=\"energy\" Value=\"1e39\" InfoStr=\"a\"/>", "objective \"energy\" Value \"1e39\" is no finite goal of 0 or more: passed over", false},
      {"<Objective Type=\"collectMilk\" Value=\"-3\" InfoStr=\"a\"/>", "objective \"collectMilk\" Value \"-3\" is no finite goal of 0 or more: passed over", false},
      {"<Objective Type=\"upgradeCorn\" Value=\"abc\" InfoStr=\"a\"/>", "objective \"upgradeCorn\" Value \"abc\" is no finite goal of 0 or more: passed over", false},
      // An empty Value is a missing one: goal 0.
      {"<Objective Type=\"money\" Value=\"\" InfoStr=\"a\"/>", "", true},
      // Quest kinds read no goal: their Value is not looked at.
      {"<Objective Type=\"deleteSwamp\" Value=\"nan\" InfoStr=\"a\"/>", "", true},
      {"<Objective Type=\"SendProduct\" InfoStr=\"a\"/>", "objective type \"SendProduct\" is unknown: passed over", false},
  };
  for (const ProblemRow& row : rows) {
    SCOPED_TRACE(row.element);
    std::vector<std::string> warnings;
    CLogger::setObserver(&recordLine, &warnings);
    loadObjectives(list, std::string("<Objectives>") + row.element + "</Objectives>");
    CLogger::setObserver(nullptr, nullptr);
    // The list only gathers: the file's reader names the file in the lines.
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(list.size(), row.made ? 1u : 0u);
    const std::string problem = row.problem;
    if (problem.empty()) {
      EXPECT_TRUE(list.getProblems().empty());
      continue;
    }
    EXPECT_EQ(list.getProblems().size(), 1u);
    if (list.getProblems().size() != 1u) continue;
    if (problem.find(' ') == std::string::npos) {
      EXPECT_EQ(list.getProblems()[0], "objective \"" + problem + "\" " + never + upgrade);
    } else {
      EXPECT_EQ(list.getProblems()[0], problem);
    }
  }
}
