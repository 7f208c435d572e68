// The truck: its look from the "Truck" template, the quest records' removal bookkeeping and the
// cargo text built from the non-zero counters.
#include "game/world/TruckNode.h"

#include "engine/scene/ControlNode.h"
#include "engine/ui/TextNode.h"
#include "tests/game/world/WorldFixture.h"

namespace quarl::test {
namespace {

using game::GCargoCounters;
using game::GTruckNode;

class TruckNodeTest : public WorldFixture {
protected:
  void SetUp() override {
    WorldFixture::SetUp();
    // The truck's look is expected at this node's position (320, 480, 5).
    levelNode = new scene::CControlNode(nullptr, nullptr, manager);
    levelNode->setPosition(vector3df(320.0f, 480.0f, 5.0f));
    cargoText = new scene::CBaseNode(nullptr, nullptr, manager);
    // Ten lines are prefilled with "old", so updateCargoText must overwrite every line it uses and
    // empty the ones it does not.
    for (int i = 0; i < 10; ++i) {
      scene::CTextNode* line = new scene::CTextNode(nullptr, cargoText, manager);
      line->setText(stringw(u"old"));
      line->drop();
    }
    truck = new GTruckNode(nullptr, sceneNode, manager, levelNode, cargoText, nullptr);
  }
  void TearDown() override {
    truck->drop();
    cargoText->drop();
    levelNode->drop();
    WorldFixture::TearDown();
  }
  // Assumes child i is a text node, which holds for the ten children built in SetUp.
  stringw line(u32 i) { return scene::castToTextNode(cargoText->getChild(i))->getText(); }

  scene::CControlNode* levelNode = nullptr;
  scene::CBaseNode* cargoText = nullptr;
  GTruckNode* truck = nullptr;
};

TEST_F(TruckNodeTest, TruckNodeIsTheTemplateAtTheLevelNode) {
  scene::CControlNode* node = truck->getTruckNode();
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->getName(), NameId("truck"));
  // The look hangs under the scene node and not under levelNode; it only takes levelNode's
  // position.
  EXPECT_EQ(node->getParent(), sceneNode);
  EXPECT_EQ(node->getPosition(), vector3df(320.0f, 480.0f, 5.0f));
  scene::CBaseNode* button = node->findChild(NameId("TruckButton"), 1);
  ASSERT_NE(button, nullptr);
  EXPECT_NE(button->findChild(NameId("bg"), 1), nullptr);
  EXPECT_EQ(truck->getTypeName(), stringw(u"GTruckNode"));
  EXPECT_TRUE(truck->isKindOf(game::kTruckNodeClassId));
  EXPECT_FALSE(truck->run(30));
  // Every cargo counter starts at zero.
  for (u32 v : truck->cargo.values) EXPECT_EQ(v, 0u);
}

TEST_F(TruckNodeTest, QuestRemovalCountsDownPerEntry) {
  struct Case {
    const char* label;
    game::QuestKind added[3];
    game::QuestKind removed[3];
    u32 entry;
    u8 flag;
    u32 count;
  };
  // -1 marks an unused slot in the fixed three-entry arrays below.
  constexpr game::QuestKind none = -1;
  // The entry is not always the kind: kind 15 maps to entry 11 and kind 16 to entry 12, while
  // kinds 11, 13 and 2147483647 map to none, so removing them leaves kind 10's entry alone. An
  // extra removal of kind 4 leaves its count at 0 instead of wrapping around.
  const Case cases[] = {
      {"two swamps, one removed", {0, 0, none}, {0, none, none}, 0, 1, 1},
      {"two swamps, both removed", {0, 0, none}, {0, 0, none}, 0, 0, 0},
      {"destroyed lighthouse is entry 11", {15, none, none}, {15, none, none}, 11, 0, 0},
      {"both lighthouses to run share entry 12", {16, 16, none}, {16, none, none}, 12, 1, 1},
      {"kinds without an entry change nothing", {10, none, none}, {11, 13, 2147483647}, 10, 1, 1},
      {"a removal too many stops at 0", {4, none, none}, {4, 4, none}, 4, 0, 0},
  };
  for (const Case& c : cases) {
    // Both tables are cleared before each case so the cases do not add up.
    truck->questFlags.clear();
    truck->questCounts.clear();
    for (game::QuestKind k : c.added)
      if (k != none) truck->onQuestAdded(k);
    for (game::QuestKind k : c.removed)
      if (k != none) truck->onQuestRemoved(k);
    // The flag stays 1 while the count is above 0 and drops to 0 with it.
    EXPECT_EQ(truck->questFlags.values[c.entry], c.flag) << c.label;
    EXPECT_EQ(truck->questCounts.values[c.entry], c.count) << c.label;
    // Sums every other entry's count and flag, so any stray write shows up as a nonzero total.
    u32 others = 0;
    for (u32 i = 0; i < game::kQuestEntryCount; ++i)
      if (i != c.entry) others += truck->questCounts.values[i] + truck->questFlags.values[i];
    EXPECT_EQ(others, 0u) << c.label;
  }
}

TEST_F(TruckNodeTest, CargoTextPacksTheShownNonZeroCounters) {
  // No dictionary entries in this fixture: a key reads as itself between percent signs.
  truck->cargo.values[GCargoCounters::Stone] = 5;
  truck->cargo.values[GCargoCounters::Cheese] = 2;
  // CannedWheat and AnanasCollected are set but never appear in the text, so only some counters
  // are shown.
  truck->cargo.values[GCargoCounters::CannedWheat] = 7;
  truck->cargo.values[GCargoCounters::AnanasCollected] = 9;
  truck->updateCargoText();
  EXPECT_EQ(line(0), stringw(u"%Stone%: 5"));
  EXPECT_EQ(line(1), stringw(u"%Cheese%: 2"));
  // Lines past the used ones are emptied, replacing the "old" left by SetUp.
  for (u32 i = 2; i < 10; ++i) EXPECT_EQ(line(i), stringw()) << i;

  truck->cargo.values[GCargoCounters::Wood] = 3;
  // The largest u32 is printed in full; CornCollected is shown under the key "HrvCorn" and comes
  // first, so the lines follow a fixed counter order, not the order in which the values were set.
  truck->cargo.values[GCargoCounters::CornCollected] = 4294967295u;
  truck->updateCargoText();
  EXPECT_EQ(line(0), stringw(u"%HrvCorn%: 4294967295"));
  EXPECT_EQ(line(1), stringw(u"%Wood%: 3"));
  EXPECT_EQ(line(2), stringw(u"%Stone%: 5"));
  EXPECT_EQ(line(3), stringw(u"%Cheese%: 2"));
}

// takeFrom clamps at zero: 3 less 2 gives 1, 1 less 5 gives 0, and taking from an empty Wood
// counter leaves 0.
TEST(CargoCounters, TakingStopsAtZero) {
  GCargoCounters cargo;
  cargo.values[GCargoCounters::Stone] = 3;
  cargo.takeFrom(GCargoCounters::Stone, 2);
  EXPECT_EQ(cargo.values[GCargoCounters::Stone], 1u);
  cargo.takeFrom(GCargoCounters::Stone, 5);
  EXPECT_EQ(cargo.values[GCargoCounters::Stone], 0u);
  cargo.takeFrom(GCargoCounters::Wood, 1);
  EXPECT_EQ(cargo.values[GCargoCounters::Wood], 0u);
}

}  // namespace
}  // namespace quarl::test
