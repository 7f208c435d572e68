// The objectives' rules at their boundaries: how "Value" becomes the shown goal and the compared
// one, the dictionary text, counters that fall back below the goal, the products objective that
// depends on its place in the list, and the port's one-time ship animation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/Dictionary.h"
#include "engine/core/EngineServices.h"
#include "engine/core/Logger.h"
#include "engine/core/NameRegistry.h"
#include "engine/scene/BaseNode.h"
#include "game/objectives/ObjectiveKinds.h"
#include "game/world/WorldServices.h"
#include "tests/game/objectives/ObjectiveTestLevel.h"

using namespace quarl;
using namespace game;
using game::test::loadObjectives;
using quarl::test::narrow;
using Level = game::test::ObjectiveTestLevel;

namespace {

class ObjectiveRules : public ::testing::Test {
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
    dictionary->set(stringc("Markers"), stringw(u"a#pb#Pc#pd#pe#p"));
    level = new Level();
  }
  void TearDown() override {
    list.clear();
    level->drop();
  }

  // One objective of the key with the given attributes (written into the element as they are).
  ILevelObjective* loadOne(const std::string& key, const std::string& attributes) {
    loadObjectives(list, "<Objectives><Objective Type=\"" + key + "\" " + attributes + "/></Objectives>");
    EXPECT_EQ(list.size(), 1u);
    return list.at(0);
  }

  GLevelObjectives list;
  Level* level = nullptr;
};

}  // namespace

TEST_F(ObjectiveRules, ValueTextAndGoalFollowTheValueAsRead) {
  struct Row {
    const char* attributes;
    const char* text;
    const char* progressAtZero;
  } rows[] = {
      {"Value=\"1500\" InfoStr=\"Goal\"", "Reach 1500", "0 / 1500"},
      {"Value=\"2.5\" InfoStr=\"Goal\"", "Reach 2.5", "0 / 2"},
      {"Value=\"0.25\" InfoStr=\"Goal\"", "Reach 0.25", "0 / 0"},
      {"Value=\"0\" InfoStr=\"Goal\"", "Reach 0", "0 / 0"},
      {"InfoStr=\"Goal\"", "Reach 0", "0 / 0"},
      {"Value=\"1e3\" InfoStr=\"Goal\"", "Reach 1000", "0 / 1000"},
      // Beyond the counters' range the shown goal stops at the largest count.
      {"Value=\"1e10\" InfoStr=\"Goal\"", "Reach 10000000000", "0 / 4294967295"},
      // The first marker takes the value text, the next three go, a fifth stays.
      {"Value=\"7\" InfoStr=\"Markers\"", "a7bcde#p", "0 / 7"},
      {"Value=\"7\" InfoStr=\"Missing\"", "%Missing%", "0 / 7"},
      {"Value=\"7\"", "%%", "0 / 7"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.attributes);
    ILevelObjective* objective = loadOne("money", row.attributes);
    ASSERT_NE(objective, nullptr);
    EXPECT_EQ(narrow(objective->getTaskText()), row.text);
    EXPECT_EQ(narrow(objective->getTaskLineText()), row.text);
    EXPECT_EQ(narrow(objective->getProgressText(level)), row.progressAtZero);
  }
}

TEST_F(ObjectiveRules, CountersCompleteAtTheGoalAndFallBackBelowIt) {
  struct Row {
    const char* what;
    const char* key;
    const char* value;
    u32* counter;
    // The counts polled in turn, each with whether the objective is met then.
    std::vector<std::pair<u32, bool>> counts;
  } rows[] = {
      {"money spent below the goal", "money", "1000", &level->money, {{999, false}, {1000, true}, {5000, true}, {999, false}}},
      {"a fractional goal is met at the next whole count", "energy", "2.5", &level->energy, {{2, false}, {3, true}}},
      {"stone spent on a repair", "collectStone", "3", &level->cargo.values[GCargoCounters::Stone], {{3, true}, {1, false}}},
      {"wood spent on a repair", "collectWood", "5", &level->cargo.values[GCargoCounters::Wood], {{4, false}, {5, true}, {0, false}}},
      // Above 2^24 a float cannot tell these counts apart: the comparison is exact.
      {"a goal above float precision", "money", "16777220", &level->money, {{16777219, false}, {16777220, true}}},
      // The largest float goal below 2^32, against the largest counts.
      {"the largest goal a count reaches", "sellCorn", "4294967040", &level->sold[0],
       {{4294967039u, false}, {4294967040u, true}, {4294967295u, true}}},
      {"no goal is met at once", "collectMilk", "0", &level->cargo.values[GCargoCounters::Milk], {{0, true}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    loadOne(row.key, std::string("Value=\"") + row.value + "\" InfoStr=\"Goal\"");
    for (const auto& [count, met] : row.counts) {
      *row.counter = count;
      EXPECT_EQ(level->poll(list), std::vector<bool>{met}) << count;
    }
  }
}

TEST_F(ObjectiveRules, UpgradeGoalsLieOneLevelAboveTheValue) {
  struct Row {
    const char* key;
    const char* attributes;
    const char* text;
    const char* lineText;
    u32* level;
    u32 highestUnmet;  // the goal is met from the next level on
  } rows[] = {
      {"upgradeCorn", "Value=\"0\" InfoStr=\"Goal\"", "Reach 0", "Reach 0", &level->maxUpgrade[0], 0},
      {"upgradeCorn", "Value=\"2\" InfoStr=\"Goal\"", "Reach 2", "Reach 2", &level->maxUpgrade[0], 2},
      {"upgradeCoffe", "Value=\"2.5\" InfoStr=\"Goal\"", "Reach 2.5", "Reach 2.5", &level->maxUpgrade[7], 3},
      {"upgradeWheat", "Value=\"4\" InfoStr=\"Goal\"", "Reach 4", "Reach 4", &level->maxUpgrade[3], 4},
      // The number goes to the task text only, and only when it is not 0.
      {"allFarmsUpgrade", "Value=\"0\" InfoStr=\"All at \"", "All at ", "All at ", &level->minUpgrade, 0},
      {"allFarmsUpgrade", "Value=\"1\" InfoStr=\"All at \"", "All at 1", "All at ", &level->minUpgrade, 1},
      {"allFarmsUpgrade", "Value=\"2.5\" InfoStr=\"All at \"", "All at 2", "All at ", &level->minUpgrade, 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.key) + " " + row.attributes);
    ILevelObjective* objective = loadOne(row.key, row.attributes);
    ASSERT_NE(objective, nullptr);
    EXPECT_EQ(narrow(objective->getTaskText()), row.text);
    EXPECT_EQ(narrow(objective->getTaskLineText()), row.lineText);
    *row.level = row.highestUnmet;
    EXPECT_EQ(level->poll(list), std::vector<bool>{false});
    EXPECT_EQ(narrow(objective->getProgressText(level)), "");
    if (row.highestUnmet < 4) {
      *row.level = row.highestUnmet + 1;
      EXPECT_EQ(level->poll(list), std::vector<bool>{true});
    }
  }
  // A level without farms or stations counts as level 10.
  loadOne("allFarmsUpgrade", "Value=\"9\" InfoStr=\"a\"");
  level->minUpgrade = 10;
  EXPECT_EQ(level->poll(list), std::vector<bool>{true});
}

TEST_F(ObjectiveRules, ProductsObjectiveCountsTheObjectivesBeforeIt) {
  const std::string money = "<Objective Type=\"money\" Value=\"10\" InfoStr=\"Goal\"/>";
  const std::string swamp = "<Objective Type=\"deleteSwamp\" InfoStr=\"a\"/>";
  const std::string send = "<Objective Type=\"sendProduct\" InfoStr=\"b\"/>";
  struct Row {
    const char* what;
    std::string objectives;
    u32 money;
    bool sent;
    std::vector<bool> complete;
  } rows[] = {
      {"last, the others met, products sent", money + swamp + send, 10, true, {true, true, true}},
      {"last, the others met, nothing sent", money + swamp + send, 10, false, {true, true, false}},
      {"last, one other unmet", money + swamp + send, 9, true, {false, true, false}},
      {"first of three", send + money + swamp, 10, true, {false, true, true}},
      {"alone, products sent", send, 0, true, {true}},
      {"alone, nothing sent", send, 0, false, {false}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    loadObjectives(list, "<Objectives>" + row.objectives + "</Objectives>");
    level->money = row.money;
    level->productSent = row.sent;
    EXPECT_EQ(level->poll(list), row.complete);
  }
}

TEST_F(ObjectiveRules, CityAndMineFollowTheLevelPollByPoll) {
  loadObjectives(list, "<Objectives><Objective Type=\"goodMoodCity\" InfoStr=\"City\"/>"
                       "<Objective Type=\"buyMine\" InfoStr=\"Mine\"/></Objectives>");
  ASSERT_EQ(list.size(), 2u);
  // The test level starts without a city or mine, as a level that has neither; the city goal says
  // once, at its first poll, that it can never complete there.
  std::vector<std::string> warnings;
  CLogger::setObserver(
      [](void* context, s32 level, const stringw& text) {
        if (level == ELL_WARNING) static_cast<std::vector<std::string>*>(context)->push_back(quarl::test::narrow(text));
      },
      &warnings);
  EXPECT_EQ(level->poll(list), (std::vector<bool>{false, false}));
  level->cityInGoodMood = true;
  level->mineBought = true;
  EXPECT_EQ(level->poll(list), (std::vector<bool>{true, true}));
  level->cityInGoodMood = false;
  EXPECT_EQ(level->poll(list), (std::vector<bool>{false, true}));
  CLogger::setObserver(nullptr, nullptr);
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "Objective \"goodMoodCity\" can never be completed: the level has no city or volcano"}));
  EXPECT_EQ(narrow(list.at(0)->getTaskLineText()), "City");
  EXPECT_EQ(narrow(list.at(1)->getTaskLineText()), "");
}

// --- the port's ship ---

namespace {

// A node that records the states it is sent into, by its path below "ship".
class RecordingNode : public scene::CBaseNode {
public:
  RecordingNode(scene::CBaseNode* parent, const char* name, std::vector<std::string>* calls)
      : CBaseNode(nullptr, parent, nullptr), calls(calls) {
    setName(NameId(stringc(name)));
  }
  void setState(NameId state, scene::StateResolver resolver, NameId notifyState) override {
    std::string path = getName().getName().c_str();
    if (getParent()) path = std::string(getParent()->getName().getName().c_str()) + "/" + path;
    calls->push_back(path + ":" + state.getName().c_str() + (resolver ? " resolver" : "") +
                     (notifyState == NameId() ? "" : " notify"));
  }

private:
  std::vector<std::string>* calls;
};

// Adds a named child under parent; the parent keeps the only reference.
scene::CBaseNode* child(scene::CBaseNode* parent, const char* name, std::vector<std::string>* calls) {
  RecordingNode* node = new RecordingNode(parent, name, calls);
  node->drop();
  return node;
}

// "Scene"/"ship" with the ships, their smoke and the second ship's sound; a name in omit is
// left out with its children.
void buildShip(scene::CBaseNode* level, std::vector<std::string>* calls, const std::string& omit = "") {
  scene::CBaseNode* ship = child(child(level, "Scene", calls), "ship", calls);
  if (omit != "ship1") child(child(ship, "ship1", calls), "smoke", calls);
  if (omit != "ship2") {
    scene::CBaseNode* ship2 = child(ship, "ship2", calls);
    if (omit != "sound") child(ship2, "sound", calls);
    child(ship2, "smoke", calls);
  }
}

const std::vector<std::string> kSailing = {"ship/ship1:start", "ship1/smoke:start", "ship/ship2:start",
                                           "ship2/sound:default", "ship2/smoke:start"};

}  // namespace

TEST_F(ObjectiveRules, PortSetsTheShipSailingOnceWhenThePortIsDone) {
  std::vector<std::string> calls;
  buildShip(level, &calls);
  loadOne("buildPort", "InfoStr=\"Port\"");
  level->quests.values[5] = 1;
  EXPECT_EQ(level->poll(list), std::vector<bool>{false});
  EXPECT_TRUE(calls.empty());

  level->quests.values[5] = 0;
  EXPECT_EQ(level->poll(list), std::vector<bool>{true});
  EXPECT_EQ(calls, kSailing);
  EXPECT_EQ(level->poll(list), std::vector<bool>{true});
  EXPECT_EQ(calls.size(), kSailing.size());
}

TEST_F(ObjectiveRules, PortRetriesUntilTheSceneHoldsTheShip) {
  std::vector<std::string> calls;
  loadOne("buildPort", "InfoStr=\"Port\"");
  // Flag clear from the start, but no ship yet; a "ship" deeper than "Scene"'s own children
  // does not count either.
  EXPECT_EQ(level->poll(list), std::vector<bool>{true});
  scene::CBaseNode* other = child(child(level, "Scene", &calls), "other", &calls);
  child(other, "ship", &calls);
  EXPECT_EQ(level->poll(list), std::vector<bool>{true});
  EXPECT_TRUE(static_cast<GHasPortObjective*>(list.at(0))->isShipAnimationPending());

  level->removeAllChildren();
  buildShip(level, &calls);
  EXPECT_EQ(level->poll(list), std::vector<bool>{true});
  EXPECT_EQ(calls, kSailing);
  EXPECT_FALSE(static_cast<GHasPortObjective*>(list.at(0))->isShipAnimationPending());
}

TEST_F(ObjectiveRules, PortSkipsAMissingShipPartAndTwoPortsSailTwice) {
  struct Row {
    const char* omit;
    u32 objectives;
    std::vector<std::string> calls;
  } rows[] = {
      {"ship1", 1, {"ship/ship2:start", "ship2/sound:default", "ship2/smoke:start"}},
      {"ship2", 1, {"ship/ship1:start", "ship1/smoke:start"}},
      {"sound", 1, {"ship/ship1:start", "ship1/smoke:start", "ship/ship2:start", "ship2/smoke:start"}},
      {"", 2, {}},
  };
  rows[3].calls = kSailing;
  rows[3].calls.insert(rows[3].calls.end(), kSailing.begin(), kSailing.end());
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.omit) + " " + std::to_string(row.objectives));
    std::vector<std::string> calls;
    level->removeAllChildren();
    buildShip(level, &calls, row.omit);
    std::string objectives;
    for (u32 i = 0; i < row.objectives; ++i) objectives += "<Objective Type=\"buildPort\" InfoStr=\"Port\"/>";
    loadObjectives(list, "<Objectives>" + objectives + "</Objectives>");
    EXPECT_EQ(level->poll(list), std::vector<bool>(row.objectives, true));
    EXPECT_EQ(calls, row.calls);
    level->poll(list);
    EXPECT_EQ(calls.size(), row.calls.size());
  }
}
