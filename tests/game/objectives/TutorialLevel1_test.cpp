// The first level's script: which codes each step takes, the guidance it keeps up, the
// interface it locks and opens, and where the tutor's text ends up.
#include <gtest/gtest.h>

#include "game/app/HudLayout.h"
#include "tests/game/objectives/TutorialFixture.h"

namespace quarl::test {
namespace {

using game::MVTutorial_level1;

class TutorialLevel1Test : public TutorialFixture {
protected:
  void SetUp() override {
    TutorialFixture::SetUp();
    corn = addBuilding(0, "cornfarm0", vector3df(400.0f, 300.0f, 2.0f));
    grape = addBuilding(1, "grapefarm0", vector3df(600.0f, 320.0f, 3.0f));
    tutorial = make<MVTutorial_level1>();
  }

  // Sends each step the code that ends it (step 12 ends on 13), with a run of the update
  // between, until the step is current.
  void walkTo(s32 step) {
    while (tutorial->getCurrentStep() != step) {
      const s32 current = tutorial->getCurrentStep();
      ASSERT_LT(current, step);
      tutorial->update(30);
      ASSERT_TRUE(tutorial->onGameEvent(current == 12 ? 13 : current)) << "step " << current;
    }
  }

  game::GFarmNode* corn = nullptr;
  game::GFarmNode* grape = nullptr;
  MVTutorial_level1* tutorial = nullptr;
};

TEST_F(TutorialLevel1Test, StepsTakeOnlyTheirOwnCodes) {
  struct Case {
    s32 step, code, next;
    bool accepted;
  };
  const std::vector<Case> cases{
      {0, 0, 1, true},     // the first release, whatever it lands on
      {0, 18, 0, false},   {0, 1, 0, false},    {1, 2, 1, false},   {1, 1, 2, true},
      {2, 1, 2, false},    {2, 2, 3, true},     {3, 3, 4, true},    {4, 4, 5, true},
      {9, 10, 9, false},   {10, 11, 10, false}, {10, 10, 11, true}, {11, 10, 11, false},
      {11, 11, 12, true},  {12, 12, 12, true},  {12, 18, 12, true}, {12, 13, 14, true},
      {12, 0, 12, false},  {12, 11, 12, false}, {12, 14, 12, false}, {14, 18, 14, false},
      {14, 14, 15, true},  {15, 15, 16, true},  {16, 3, 16, false}, {16, 16, 17, true},
      {17, 17, 17, true},  {17, 16, 17, false}, {17, 18, 17, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "step " << c.step << " code " << c.code);
    TearDown();
    SetUp();
    walkTo(c.step);
    EXPECT_EQ(tutorial->onGameEvent(c.code), c.accepted);
    EXPECT_EQ(tutorial->getCurrentStep(), c.next);
  }
}

TEST_F(TutorialLevel1Test, CodeSentTwiceIsConsumedOnce) {
  for (s32 code : {0, 1, 2, 3}) {
    EXPECT_TRUE(tutorial->onGameEvent(code)) << code;
    EXPECT_FALSE(tutorial->onGameEvent(code)) << code;
  }
  // The level sends 10 first and 11 only when 10 was refused.
  walkTo(10);
  EXPECT_TRUE(tutorial->onGameEvent(10));
  EXPECT_FALSE(tutorial->onGameEvent(10));
  EXPECT_TRUE(tutorial->onGameEvent(11));
  EXPECT_FALSE(tutorial->onGameEvent(10));
  EXPECT_FALSE(tutorial->onGameEvent(11));
}

TEST_F(TutorialLevel1Test, StartLocksTheInterfaceUntilTheScriptOpensIt) {
  tutorial->update(30);
  EXPECT_EQ(message(), said("ttr_start"));
  EXPECT_EQ(at(hud("hummer")), vector3df(-1000.0f, -1000.0f, 0.0f));
  for (const char* button : {"buy_sun", "buy_rain", "buy_wind", "buy_partly_cloudy"})
    EXPECT_FALSE(hud(button)->getCanBeHit()) << button;
  EXPECT_TRUE(hud("buy_cloud")->getCanBeHit());
  for (const char* node : {"timing_empty", "timing_full", "timings", "clock", "korzina"})
    EXPECT_FALSE(hud(node)->isVisible()) << node;
  EXPECT_EQ(level->calls, (std::vector<std::string>{"bubbles off", "upgrades off"}));

  // Re-applied on every run until the first release.
  hud("buy_sun")->setCanBeHit(true);
  tutorial->update(30);
  EXPECT_FALSE(hud("buy_sun")->getCanBeHit());
  ASSERT_TRUE(tutorial->onGameEvent(0));
  EXPECT_EQ(message(), "hidden");
  level->calls.clear();
  hud("buy_sun")->setCanBeHit(true);
  tutorial->update(30);
  EXPECT_TRUE(hud("buy_sun")->getCanBeHit());
  EXPECT_TRUE(level->calls.empty());

  // The cloud button closes after the second cloud; the sun button opens for one sun only.
  EXPECT_EQ(message(), said("ttr_buy1_cloud"));
  walkTo(3);
  EXPECT_FALSE(hud("buy_cloud")->getCanBeHit());
  hud("buy_sun")->setCanBeHit(false);
  walkTo(7);
  EXPECT_TRUE(hud("buy_sun")->getCanBeHit());
  EXPECT_EQ(message(), said("ttr_buy_sun"));
  EXPECT_EQ(at(tutorial->getArrowA()), vector3df(390.0f, 70.0f, 2000.0f));
  ASSERT_TRUE(tutorial->onGameEvent(7));
  EXPECT_FALSE(hud("buy_sun")->getCanBeHit());
}

// The messages the player meets, in order, with the arrows of each step.
TEST_F(TutorialLevel1Test, MessagesAndArrowsFollowTheScript) {
  scene::CSpriteNode* a = tutorial->getArrowA();
  scene::CSpriteNode* b = tutorial->getArrowB();
  scene::CSpriteNode* c = tutorial->getArrowC();
  const vector3df cloud1(300.0f, 200.0f, 5.0f), cloud2(350.0f, 210.0f, 5.0f);
  const vector3df rain(320.0f, 205.0f, 5.0f), sun(500.0f, 150.0f, 5.0f);
  const vector3df cornNode = at(corn->getBuildingNode());
  // An arrow aimed at a weather stands at its place, over its look, whose parts draw at twice
  // the weather's depth.
  auto over = [](const vector3df& weather) { return vector3df(weather.x, weather.y, 2.0f * weather.z + 1.0f); };

  tutorial->update(30);
  ASSERT_TRUE(tutorial->onGameEvent(0));
  tutorial->update(30);
  EXPECT_EQ(message(), said("ttr_buy1_cloud"));
  EXPECT_TRUE(shown(a));
  EXPECT_EQ(at(a), vector3df(240.0f, 70.0f, 2000.0f));
  ASSERT_TRUE(tutorial->onGameEvent(1));
  EXPECT_EQ(message(), "hidden");
  EXPECT_FALSE(shown(a));
  tutorial->update(30);
  EXPECT_EQ(message(), said("ttr_buy2_cloud"));
  ASSERT_TRUE(tutorial->onGameEvent(2));

  level->weathers = {{0, cloud1}, {0, cloud2}};
  tutorial->update(30);
  EXPECT_EQ(message(), said("ttr_cloud_combi"));
  EXPECT_TRUE(shown(tutorChild("rain_cloud_bubble")));
  EXPECT_EQ(at(a), over(cloud1));
  EXPECT_EQ(at(b), over(cloud2));
  level->weathers = {{1, rain}};
  ASSERT_TRUE(tutorial->onGameEvent(3));
  EXPECT_FALSE(shown(a) || shown(b) || shown(tutorChild("rain_cloud_bubble")));
  EXPECT_EQ(message(), said("ttr_rain_cloud_complete"));

  // Step 4 keeps what code 3 showed; picking the rain cloud up tells where to take it.
  tutorial->update(30);
  EXPECT_EQ(message(), said("ttr_rain_cloud_complete"));
  ASSERT_TRUE(tutorial->onGameEvent(4));
  EXPECT_EQ(message(), said("ttr_rain_farm"));
  corn->setNeedsPaused(true);
  tutorial->update(30);
  EXPECT_EQ(at(a), over(rain));
  EXPECT_TRUE(shown(c));
  EXPECT_EQ(at(c), cornNode + vector3df(80.0f, 30.0f, 0.0f));
  EXPECT_TRUE(shown(corn->getBuildingNode()->findChild(NameId("bubble"), 1)));
  EXPECT_EQ(tutorial->getPointedBuilding(), corn);
  ASSERT_TRUE(tutorial->onGameEvent(5));
  EXPECT_FALSE(shown(a) || shown(c));
  EXPECT_EQ(message(), "hidden");

  ASSERT_TRUE(tutorial->onGameEvent(6));
  EXPECT_EQ(message(), said("ttr_buy_sun"));
  ASSERT_TRUE(tutorial->onGameEvent(7));
  level->weathers = {{3, sun}};
  tutorial->update(30);
  EXPECT_EQ(at(a), over(sun));
  EXPECT_TRUE(shown(c));
  EXPECT_EQ(at(c), cornNode + vector3df(80.0f, 30.0f, 0.0f));
  ASSERT_TRUE(tutorial->onGameEvent(8));
  EXPECT_FALSE(shown(a) || shown(c));
  ASSERT_TRUE(tutorial->onGameEvent(9));
  EXPECT_EQ(message(), said("ttr_sun_complete"));
  EXPECT_TRUE(shown(a));
  EXPECT_EQ(at(a), at(corn->getHitNode()) + vector3df(40.0f, 40.0f, 0.0f));

  // The first harvest: bubbles back on, a timed hint.
  level->calls.clear();
  ASSERT_TRUE(tutorial->onGameEvent(10));
  EXPECT_FALSE(shown(a));
  EXPECT_EQ(message(), said("ttr_repeat_corn"));
  EXPECT_EQ(level->calls, std::vector<std::string>{"bubbles on"});
  tutorial->update(4000);
  EXPECT_EQ(message(), said("ttr_repeat_corn"));
  tutorial->update(1);
  EXPECT_EQ(message(), "hidden");

  grape->setUpgradeDisabled(true);
  grape->setNeedsPaused(true);
  ASSERT_TRUE(tutorial->onGameEvent(11));
  EXPECT_EQ(message(), said("ttr_buy_grape_farm"));
  EXPECT_EQ(at(c), at(grape->getBuildingNode()) + vector3df(80.0f, 30.0f, 0.0f));
  EXPECT_TRUE(shown(c));
  EXPECT_FALSE(grape->isUpgradeDisabled());
  EXPECT_EQ(tutorial->getPointedBuilding(), grape);
}

TEST_F(TutorialLevel1Test, BuyButtonArrowFollowsSelectionUntilTheGrapeFarmIsBought) {
  walkTo(12);
  scene::CSpriteNode* d = tutorial->getArrowD();
  const vector3df buyButton = at(hud("upgr_button")) + vector3df(90.0f, 0.0f, 0.0f);
  EXPECT_FALSE(shown(d));
  ASSERT_TRUE(tutorial->onGameEvent(12));
  EXPECT_TRUE(shown(d));
  EXPECT_EQ(at(d), buyButton);
  ASSERT_TRUE(tutorial->onGameEvent(18));
  EXPECT_FALSE(shown(d));
  ASSERT_TRUE(tutorial->onGameEvent(12));
  EXPECT_TRUE(shown(d));
  ASSERT_TRUE(tutorial->onGameEvent(13));
  EXPECT_FALSE(shown(d) || shown(tutorial->getArrowC()));
  EXPECT_EQ(message(), said("ttr_after_buying"));
  EXPECT_EQ(tutorial->getStepTimer(), 0u);

  // The hammer comes into the interface, where the level builds it, and the tutor's bubble.
  ASSERT_TRUE(tutorial->onGameEvent(14));
  EXPECT_EQ(message(), said("ttr_break_weather"));
  EXPECT_TRUE(shown(tutorChild("hummer")));
  const vector3df hammer(game::GMainGameScene::kBreakerX, game::GMainGameScene::kBreakerY, game::GMainGameScene::kBreakerZ);
  EXPECT_EQ(at(hud("hummer")), hammer);
  level->weathers = {{1, vector3df(200.0f, 200.0f, 5.0f)}};
  tutorial->update(30);
  EXPECT_EQ(at(tutorial->getArrowB()), hammer + vector3df(60.0f, 100.0f, 0.0f));
  EXPECT_TRUE(shown(tutorial->getArrowA()));
  ASSERT_TRUE(tutorial->onGameEvent(15));
  EXPECT_FALSE(shown(tutorChild("hummer")));
  EXPECT_TRUE(shown(tutorChild("sun_cloud_bubble")));
  EXPECT_EQ(message(), said("ttr_partly_cloudy_combi"));
  ASSERT_TRUE(tutorial->onGameEvent(16));
  EXPECT_FALSE(shown(tutorChild("sun_cloud_bubble")));
  EXPECT_EQ(message(), "hidden");
}

// The text moves down for the bubble pictures and back up; the closing message, shown again on
// every grape harvest, moves it up only once.
TEST_F(TutorialLevel1Test, TutorTextEndsWhereEachStepLeavesIt) {
  const f32 y0 = at(text()).y;
  const std::vector<std::pair<s32, f32>> afterCode{{2, 20.0f}, {3, 0.0f}, {14, 20.0f}, {16, 40.0f}, {17, 20.0f}};
  for (const auto& [code, offset] : afterCode) {
    SCOPED_TRACE(code);
    walkTo(code);
    ASSERT_TRUE(tutorial->onGameEvent(code));
    EXPECT_EQ(at(text()).y, y0 + offset);
  }
  for (int harvest = 0; harvest < 3; ++harvest) {
    tutorial->update(4001);
    EXPECT_EQ(message(), "hidden");
    ASSERT_TRUE(tutorial->onGameEvent(17));
    EXPECT_EQ(message(), said("ttr_end_level1"));
    EXPECT_EQ(at(text()).y, y0 + 20.0f);
  }
}

TEST_F(TutorialLevel1Test, TimedHintsHideOnlyAfterMoreThanFourSeconds) {
  for (s32 step : {11, 14, 17}) {
    SCOPED_TRACE(step);
    TearDown();
    SetUp();
    walkTo(step);
    tutor->setVisible(true);
    if (step == 17) {
      ASSERT_TRUE(tutorial->onGameEvent(17));
    }
    tutorial->update(3999);
    tutorial->update(1);
    EXPECT_TRUE(tutor->isVisible());
    tutorial->update(1);
    EXPECT_FALSE(tutor->isVisible());
  }
}

// A level without the buildings the script points at: the arrow stays hidden and the script
// goes on.
TEST_F(TutorialLevel1Test, MissingFarmsHideTheirArrowAndTheScriptGoesOn) {
  level->buildings.clear();
  walkTo(5);
  tutorial->update(30);
  EXPECT_FALSE(shown(tutorial->getArrowC()));
  EXPECT_EQ(tutorial->getPointedBuilding(), nullptr);
  walkTo(8);
  tutorial->update(30);
  EXPECT_FALSE(shown(tutorial->getArrowC()));
  walkTo(10);
  EXPECT_FALSE(shown(tutorial->getArrowA()));
  walkTo(11);
  ASSERT_TRUE(tutorial->onGameEvent(11));
  EXPECT_FALSE(shown(tutorial->getArrowC()));
  EXPECT_EQ(tutorial->getCurrentStep(), 12);
  EXPECT_EQ(message(), said("ttr_buy_grape_farm"));
}

}  // namespace
}  // namespace quarl::test
