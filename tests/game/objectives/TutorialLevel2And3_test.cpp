// The scripts of levels 2 (sun station, energy, upgrading the grape farm) and 3 (orange farm
// and swamp messages that may interrupt each other).
#include <gtest/gtest.h>

#include "tests/game/objectives/TutorialFixture.h"

namespace quarl::test {
namespace {

using game::MVTutorial_level2;
using game::MVTutorial_level3;

// Level 2's fixture: a sun station and a grape farm on the map, both known to the fake level, and
// the level 2 script made after them.
class TutorialLevel2Test : public TutorialFixture {
protected:
  void SetUp() override {
    TutorialFixture::SetUp();
    // Type 8 is at or above the 8 that sends addBuilding down its station path; the grape farm's
    // type 1 makes a farm.
    station = addBuilding(8, "sunstation0", vector3df(300.0f, 400.0f, 2.0f));
    grape = addBuilding(1, "grapefarm0", vector3df(600.0f, 320.0f, 3.0f));
    tutorial = make<MVTutorial_level2>();
  }

  // From step 20 through the station to the timed step 25.
  void reachUpgradeStep() {
    // After 20 and 21 the script sits at step 22, where code 22 moves it to 24 and 24 moves it to
    // 25; code 23 is left out because at step 22 it is taken without moving the step.
    for (s32 code : {20, 21, 22, 24}) ASSERT_TRUE(tutorial->onGameEvent(code)) << code;
    ASSERT_EQ(tutorial->getCurrentStep(), 25);
    // One past the 4000 at which step 25 still holds, so this single update is what makes step 26
    // current.
    tutorial->update(4001);
    ASSERT_EQ(tutorial->getCurrentStep(), 26);
  }

  game::GFarmNode* station = nullptr;
  game::GFarmNode* grape = nullptr;
  MVTutorial_level2* tutorial = nullptr;
};

// The circle belongs to the scene node from construction on, with one child from its template, and
// stays hidden until the first update.
TEST_F(TutorialLevel2Test, StartCirclesTheBasketForTenSecondsAndKeepsUpgradesOff) {
  scene::CSpriteNode* circle = tutorial->getCircle();
  EXPECT_EQ(tutorial->getCurrentStep(), 20);
  EXPECT_EQ(circle->getChildCount(), 1u);
  EXPECT_EQ(circle->getParent(), sceneNode);
  EXPECT_FALSE(circle->isVisible());

  // 10000 is the last time at which the start still shows; the circle stands at the basket moved
  // by (100, 50).
  tutorial->update(10000);
  EXPECT_EQ(message(), said("ttr2_start"));
  EXPECT_TRUE(shown(circle));
  EXPECT_EQ(at(circle), at(hud("korzina")) + vector3df(100.0f, 50.0f, 0.0f));
  tutorial->update(1);
  EXPECT_EQ(message(), "hidden");
  EXPECT_FALSE(shown(circle));
  // Three updates so far (10000, 1 and 30), one "upgrades off" each, shown or hidden.
  tutorial->update(30);
  // Whether shown or not, every run keeps the upgrades off; step 20 waits for the purchase.
  EXPECT_EQ(level->calls, (std::vector<std::string>{"upgrades off", "upgrades off", "upgrades off"}));
  EXPECT_EQ(tutorial->getCurrentStep(), 20);

  level->calls.clear();
  // Locked beforehand so the test sees the purchase code clear the station's upgrade lock.
  station->setUpgradeDisabled(true);
  station->setNeedsPaused(true);
  ASSERT_TRUE(tutorial->onGameEvent(20));
  EXPECT_EQ(message(), said("ttr2_buy_station"));
  EXPECT_EQ(at(tutorial->getArrowC()), at(station->getBuildingNode()) + vector3df(80.0f, 30.0f, 0.0f));
  EXPECT_TRUE(shown(tutorial->getArrowC()));
  EXPECT_FALSE(station->isUpgradeDisabled());
  // Only the purchase switches upgrades back on; the following update adds no call.
  EXPECT_EQ(level->calls, std::vector<std::string>{"upgrades on"});
  tutorial->update(30);
  EXPECT_EQ(level->calls, std::vector<std::string>{"upgrades on"});
}

// Each case rebuilds the fixture, replays its earlier codes, then sends one code; a refused code
// leaves the step unchanged.
TEST_F(TutorialLevel2Test, CodesAreTakenOnlyAtTheirSteps) {
  struct Case {
    std::vector<s32> before;
    s32 code, next;
    bool accepted;
  };
  const std::vector<Case> cases{
      {{}, 20, 21, true},         {{}, 21, 20, false},          {{}, 7, 20, false},
      {{20}, 21, 22, true},       {{20}, 20, 21, false},        {{20, 21}, 23, 22, true},
      {{20, 21, 23}, 23, 22, true}, {{20, 21, 23}, 22, 24, true}, {{20, 21}, 24, 22, false},
      {{20, 21, 22}, 24, 25, true}, {{20, 21, 22, 24}, 26, 25, false},
  };
  for (const Case& c : cases) {
    // Cases are told apart by their code and by how many codes came before.
    SCOPED_TRACE(testing::Message() << "code " << c.code << " after " << c.before.size());
    TearDown();
    SetUp();
    for (s32 code : c.before) ASSERT_TRUE(tutorial->onGameEvent(code));
    EXPECT_EQ(tutorial->onGameEvent(c.code), c.accepted);
    EXPECT_EQ(tutorial->getCurrentStep(), c.next);
  }
}

TEST_F(TutorialLevel2Test, StationGuidanceFollowsTheSunAndItsEnergy) {
  scene::CSpriteNode* a = tutorial->getArrowA();
  ASSERT_TRUE(tutorial->onGameEvent(20));
  ASSERT_TRUE(tutorial->onGameEvent(21));
  EXPECT_EQ(message(), said("ttr2_sun_station"));
  EXPECT_EQ(tutorial->getPointedBuilding(), station);
  // Kind 3 is the weather the script aims at here; the arrow takes its x and y and a depth of 2 ×
  // 5 + 1 = 11.
  level->weathers = {{3, vector3df(450.0f, 120.0f, 5.0f)}};
  tutorial->update(30);
  // Over the sun's look, whose parts draw at twice its depth.
  EXPECT_EQ(at(a), vector3df(450.0f, 120.0f, 11.0f));
  EXPECT_TRUE(shown(a));

  // The sun dropped on the station: quiet until its application ends.
  ASSERT_TRUE(tutorial->onGameEvent(23));
  EXPECT_EQ(message(), "hidden");
  EXPECT_FALSE(shown(a) || shown(tutorial->getArrowC()));
  level->weathers = {{3, vector3df(460.0f, 120.0f, 5.0f)}};
  tutorial->update(30);
  EXPECT_FALSE(shown(a));

  // Code 22 ends the quiet wait and points the arrow at the station's hit node moved by (80, 50).
  ASSERT_TRUE(tutorial->onGameEvent(22));
  EXPECT_EQ(message(), said("ttr2_collect_station"));
  EXPECT_EQ(at(a), at(station->getHitNode()) + vector3df(80.0f, 50.0f, 0.0f));
  ASSERT_TRUE(tutorial->onGameEvent(24));
  EXPECT_EQ(message(), said("ttr2_after_collect_station"));
  EXPECT_FALSE(shown(a));
  // Placed at the grape farm, shown only once its upgrade is affordable.
  EXPECT_EQ(tutorial->getPointedBuilding(), grape);
  EXPECT_EQ(at(tutorial->getArrowC()), at(grape->getBuildingNode()) + vector3df(80.0f, 30.0f, 0.0f));
  EXPECT_FALSE(shown(tutorial->getArrowC()));
}

TEST_F(TutorialLevel2Test, UpgradeHintBecomesCurrentByTimeWithoutClearingTheTimer) {
  // The same path as reachUpgradeStep, stopped before the timed advance so the boundary can be
  // checked.
  for (s32 code : {20, 21, 22, 24}) ASSERT_TRUE(tutorial->onGameEvent(code));
  tutorial->update(4000);
  EXPECT_EQ(tutorial->getCurrentStep(), 25);
  EXPECT_EQ(message(), said("ttr2_after_collect_station"));
  tutorial->update(1);
  EXPECT_EQ(tutorial->getCurrentStep(), 26);
  // The timer is not cleared on this advance: 4000 + 1 = 4001 is carried into step 26, and the
  // upgrade text is already set while the tutor is hidden.
  EXPECT_EQ(tutorial->getStepTimer(), 4001u);
  EXPECT_EQ(message(), "hidden");
  tutor->setVisible(true);
  EXPECT_EQ(message(), said("ttr2_upgrade_grape"));
}

TEST_F(TutorialLevel2Test, UpgradeArrowShowsWhileMoneyAndEnergyBothCoverThePrices) {
  reachUpgradeStep();
  // Both prices are checked to be above zero so the cases' price - 1 cannot wrap around.
  const u32 money = grape->getNextMoneyPrice();
  const u32 energy = grape->getNextEnergyPrice();
  ASSERT_GT(money, 0u);
  ASSERT_GT(energy, 0u);
  struct Case {
    u32 money, energy;
    bool shown;
  };
  // Exact prices show, one short of either hides, surplus shows, and the last case repeats the
  // first to show the arrow comes back after being hidden.
  const std::vector<Case> cases{
      {money, energy, true},      {money - 1, energy, false}, {money, energy - 1, false},
      {money + 500, energy + 1, true}, {0, 0, false},         {money, energy, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.money << " " << c.energy);
    level->money = c.money;
    level->energy = c.energy;
    tutorial->update(30);
    EXPECT_EQ(shown(tutorial->getArrowC()), c.shown);
    EXPECT_EQ(tutor->isVisible(), c.shown);
  }
  EXPECT_EQ(message(), said("ttr2_upgrade_grape"));

  // The upgrade code ends step 26 and hides the upgrade arrow.
  ASSERT_TRUE(tutorial->onGameEvent(26));
  EXPECT_EQ(message(), said("ttr2_after_upgrade_grape"));
  EXPECT_FALSE(shown(tutorial->getArrowC()));
  EXPECT_EQ(tutorial->getCurrentStep(), 27);
}

TEST_F(TutorialLevel2Test, ClosingMessageShowsFromFourToTenSeconds) {
  reachUpgradeStep();
  ASSERT_TRUE(tutorial->onGameEvent(26));
  tutorial->update(4000);
  EXPECT_EQ(message(), said("ttr2_after_upgrade_grape"));
  tutorial->update(1);
  // Unlike the move from 25 to 26, the move from 27 to 28 starts the timer again at 0.
  EXPECT_EQ(tutorial->getCurrentStep(), 28);
  EXPECT_EQ(tutorial->getStepTimer(), 0u);
  EXPECT_EQ(message(), "hidden");
  // (elapsed, shown) from the start of step 28.
  const std::vector<std::pair<u32, bool>> timeline{{4000, false}, {4001, true}, {10000, true}, {10001, false}};
  // The running total lets each update pass only the difference, e.g. 4001 - 4000 = 1.
  u32 elapsed = 0;
  for (const auto& [time, visible] : timeline) {
    SCOPED_TRACE(time);
    tutorial->update(time - elapsed);
    elapsed = time;
    EXPECT_EQ(tutor->isVisible(), visible);
  }
  EXPECT_EQ(message(), "hidden");
  tutor->setVisible(true);
  EXPECT_EQ(message(), said("ttr2_end_level2"));
}

TEST_F(TutorialLevel2Test, DestructionReleasesTheCircle) {
  scene::CSpriteNode* circle = tutorial->getCircle();
  // Two holds on the circle: the scene node it is a child of and the tutorial.
  EXPECT_EQ(circle->getReferenceCount(), 2);
  // Taken out of the list first so TearDown does not drop the tutorial a second time.
  tutorials.clear();
  tutorial->drop();
  sceneNode->removeChild(tutorial);
  // Once the tutorial is gone its hold is released; the scene node's hold and parenthood remain.
  EXPECT_EQ(circle->getReferenceCount(), 1);
  EXPECT_EQ(circle->getParent(), sceneNode);
}

TEST_F(TutorialLevel2Test, WithoutTheTemplateTheCircleIsEmpty) {
  // Without its template the circle is still made, with no children, and still shows on the first
  // update; made through make so TearDown drops it.
  removeTemplate("t_circle");
  MVTutorial_level2* other = make<MVTutorial_level2>();
  EXPECT_EQ(other->getCircle()->getChildCount(), 0u);
  other->update(30);
  EXPECT_TRUE(shown(other->getCircle()));
}

// Level 3's fixture: an orange farm (type 2) for the start's arrow, then the script.
class TutorialLevel3Test : public TutorialFixture {
protected:
  void SetUp() override {
    TutorialFixture::SetUp();
    orange = addBuilding(2, "orangefarm1", vector3df(700.0f, 350.0f, 2.0f));
    tutorial = make<MVTutorial_level3>();
  }
  game::GFarmNode* orange = nullptr;
  MVTutorial_level3* tutorial = nullptr;
};

TEST_F(TutorialLevel3Test, StartPointsAtTheOrangeFarmForFiveSeconds) {
  scene::CSpriteNode* c = tutorial->getArrowC();
  // 5000 is the last time the start shows; one more hides text and arrow and leaves step 19
  // current.
  tutorial->update(5000);
  EXPECT_EQ(message(), said("ttr3_start"));
  EXPECT_EQ(at(c), at(orange->getBuildingNode()) + vector3df(80.0f, 30.0f, 0.0f));
  EXPECT_TRUE(shown(c));
  tutorial->update(1);
  EXPECT_EQ(message(), "hidden");
  EXPECT_FALSE(shown(c));
  EXPECT_EQ(tutorial->getCurrentStep(), 19);
  // Every code from 0 to 40 but the two event codes is refused.
  for (s32 code = 0; code <= 40; ++code)
    if (code != 29 && code != 30) {
      EXPECT_FALSE(tutorial->onGameEvent(code)) << code;
    }
}

// The two event messages ignore the step: either interrupts the other, and one that ran its
// full time never shows again while an interrupted one does.
TEST_F(TutorialLevel3Test, InterruptedMessageShowsAgainOneThatRanItsTimeDoesNot) {
  scene::CSpriteNode* a = tutorial->getArrowA();
  scene::CSpriteNode* c = tutorial->getArrowC();
  // 1000 into the start; code 29 then makes its message current with its own arrow.
  tutorial->update(1000);
  ASSERT_TRUE(tutorial->onGameEvent(29));
  EXPECT_EQ(tutorial->getCurrentStep(), 29);
  EXPECT_EQ(message(), said("ttr3_buy_orange"));
  EXPECT_EQ(at(a), vector3df(390.0f, 70.0f, 2000.0f));
  EXPECT_TRUE(shown(a));
  // The start's arrow stays until the buy message is over or interrupted.
  tutorial->update(3000);
  EXPECT_TRUE(shown(c));

  // The swamp code interrupts the buy message and hides both arrows.
  ASSERT_TRUE(tutorial->onGameEvent(30));
  EXPECT_EQ(message(), said("ttr3_swamp"));
  EXPECT_FALSE(shown(a) || shown(c));
  // The swamp message shows through 6000 and hides at 6001, going back to step 19; having run its
  // full time it refuses code 30 from then on.
  tutorial->update(6000);
  EXPECT_EQ(message(), said("ttr3_swamp"));
  tutorial->update(1);
  EXPECT_EQ(message(), "hidden");
  EXPECT_EQ(tutorial->getCurrentStep(), 19);
  EXPECT_FALSE(tutorial->onGameEvent(30));

  // The buy message was interrupted, so code 29 is taken again and its timer starts from 0.
  ASSERT_TRUE(tutorial->onGameEvent(29));
  EXPECT_EQ(message(), said("ttr3_buy_orange"));
  EXPECT_EQ(tutorial->getStepTimer(), 0u);
  // This time it runs its full 6000 and more, after which neither event code is taken.
  tutorial->update(6001);
  EXPECT_EQ(message(), "hidden");
  EXPECT_FALSE(shown(a));
  EXPECT_FALSE(tutorial->onGameEvent(29));
  EXPECT_FALSE(tutorial->onGameEvent(30));
}

}  // namespace
}  // namespace quarl::test
