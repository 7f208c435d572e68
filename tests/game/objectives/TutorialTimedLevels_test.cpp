// The timed scripts of levels 4, 5, 9 and 15, which ignore every game event, and level 7's,
// which takes a few.
#include <gtest/gtest.h>

#include "engine/scene/NodeState.h"
#include "game/world/ResourceSiteNodes.h"
#include "game/world/RepairSiteNodes.h"
#include "tests/game/objectives/TutorialFixture.h"

namespace quarl::test {
namespace {

// Drives a timed tutorial script only through update() calls, and checks that no game event can
// steer it.
class TutorialTimedLevelsTest : public TutorialFixture {
protected:
  // One slide of a slide show: its message and where arrow C points (none: hidden).
  struct Slide {
    const char* key;
    // The message must still show once limitMs milliseconds of the slide have passed, and must be
    // gone one millisecond later.
    u32 limitMs;
    const game::GFarmNode* place;
    // Added to the building node's position to give arrow C's expected position, so each level and
    // building can have its own offset.
    vector3df offset;
  };

  // Plays the slides, each checked at its limit and just past it, and ends with step final.
  void playSlides(game::MVTutorial* tutorial, const std::vector<Slide>& slides, s32 finalStep) {
    for (const Slide& slide : slides) {
      SCOPED_TRACE(slide.key);
      // The slide's time is split as 1 + (limitMs - 1) so the check lands exactly at the limit;
      // for example, 6000 is reached by updates of 1 and 5999.
      tutorial->update(1);
      tutorial->update(slide.limitMs - 1);
      EXPECT_EQ(message(), said(slide.key));
      EXPECT_EQ(shown(tutorial->getArrowC()), slide.place != nullptr);
      if (slide.place) {
        EXPECT_EQ(at(tutorial->getArrowC()), at(slide.place->getBuildingNode()) + slide.offset);
      }
      // One millisecond past the limit, the message and arrow C must both be hidden.
      tutorial->update(1);
      EXPECT_EQ(message(), "hidden");
      EXPECT_FALSE(shown(tutorial->getArrowC()));
      // Each slide starts its own time; the last one has no next to start.
      if (&slide != &slides.back()) {
        // A zero timer here shows that the millisecond that ended this slide is not carried into
        // the next.
        EXPECT_EQ(tutorial->getStepTimer(), 0u);
      }
    }
    // After the last slide the script must rest at finalStep, and even 100000 ms more must bring
    // no new message.
    EXPECT_EQ(tutorial->getCurrentStep(), finalStep);
    tutorial->update(100000);
    EXPECT_EQ(message(), "hidden");
  }

  // Sends each code from -1 to 40 and expects every one to be refused, with the step left where it
  // was; streaming the code into the failure names the code that got through.
  static void refusesEveryCode(game::MVTutorial* tutorial) {
    const s32 step = tutorial->getCurrentStep();
    for (s32 code = -1; code <= 40; ++code) EXPECT_FALSE(tutorial->onGameEvent(code)) << code;
    EXPECT_EQ(tutorial->getCurrentStep(), step);
  }
};

TEST_F(TutorialTimedLevelsTest, Level4ShowsRoadDamAndLightningThenStops) {
  game::GFarmNode* road = addSite<game::GQuestBrokenRoadNode>("broken_road", vector3df(500.0f, 300.0f, 4.0f));
  game::GFarmNode* dam = addSite<game::GQuestDamOfStonesNode>("dam_of_stones", vector3df(650.0f, 420.0f, 4.0f));
  // Pins the building types the two sites report before the arrows are checked against them.
  ASSERT_EQ(road->getBuildingType(), 16);
  ASSERT_EQ(dam->getBuildingType(), 15);
  game::MVTutorial_level4* tutorial = make<game::MVTutorial_level4>();
  EXPECT_EQ(tutorial->getLevelNumber(), 4);
  refusesEveryCode(tutorial);

  // The text's y before any update, so the single 20-unit move is measured from here.
  const f32 y0 = at(text()).y;
  // The text moves down once for the lightning picture and stays there.
  playSlides(tutorial,
             {{"ttr4_start", 6000, road, vector3df(20.0f, 0.0f, 0.0f)},
              {"ttr4_stone", 6000, dam, vector3df(40.0f, 0.0f, 0.0f)},
              {"ttr4_lightning", 8000, nullptr, {}}},
             19);
  // Exactly one move of 20, even though the lightning slide ran for 8000 ms of updates.
  EXPECT_EQ(at(text()).y, y0 + 20.0f);
  EXPECT_FALSE(shown(tutorChild("lightning_cloud_bubble")));
  refusesEveryCode(tutorial);
}

TEST_F(TutorialTimedLevelsTest, Level4LightningPictureIsTheGateOfTheTextMove) {
  game::MVTutorial_level4* tutorial = make<game::MVTutorial_level4>();
  // Two updates of 6001 ms each run past the start and stone slides, leaving the script at step
  // 32; the next 30 ms run then shows the lightning picture.
  tutorial->update(6001);
  tutorial->update(6001);
  ASSERT_EQ(tutorial->getCurrentStep(), 32);
  const f32 y0 = at(text()).y;
  tutorial->update(30);
  EXPECT_TRUE(shown(tutorChild("lightning_cloud_bubble")));
  // Five more runs while the picture is still shown leave the text one move down, not six.
  for (int run = 0; run < 5; ++run) tutorial->update(30);
  EXPECT_EQ(at(text()).y, y0 + 20.0f);
  // Something else hides the picture: the next run moves the text again.
  tutorChild("lightning_cloud_bubble")->setVisible(false);
  // With the picture hidden from outside, this run moves the text a second 20 units, to y0 + 40.
  tutorial->update(30);
  EXPECT_EQ(at(text()).y, y0 + 40.0f);
}

TEST_F(TutorialTimedLevelsTest, Level4WithoutRoadOrDamShowsItsMessagesWithoutArrow) {
  game::MVTutorial_level4* tutorial = make<game::MVTutorial_level4>();
  // With no road or dam, both messages still show and time out, but arrow C never shows and the
  // script ends at step 32 rather than 19.
  playSlides(tutorial, {{"ttr4_start", 6000, nullptr, {}}, {"ttr4_stone", 6000, nullptr, {}}}, 32);
  EXPECT_EQ(tutorial->getPointedBuilding(), nullptr);
}

TEST_F(TutorialTimedLevelsTest, Level5ShowsMineAndWindStation) {
  game::GFarmNode* mine = mineSite();
  // Building type 9 is the wind station the second slide points at, with its own offset of (40,
  // 30).
  game::GFarmNode* wind = addBuilding(9, "windstation2", vector3df(800.0f, 500.0f, 2.0f));
  game::MVTutorial_level5* tutorial = make<game::MVTutorial_level5>();
  EXPECT_EQ(tutorial->getLevelNumber(), 5);
  refusesEveryCode(tutorial);
  playSlides(tutorial,
             {{"ttr5_start", 6000, mine, vector3df(80.0f, 0.0f, 0.0f)},
              {"ttr5_new_station", 6000, wind, vector3df(40.0f, 30.0f, 0.0f)}},
             18);
  refusesEveryCode(tutorial);
}

// The blind-rain message points at the melon farm, the farm that asks for it, and at no other;
// the picture of its making shows with it.
TEST_F(TutorialTimedLevelsTest, Level9PointsAtTheMelonFarmBesideTheBlindRainPicture) {
  // At first only a grape farm (type 1) stands, and the blind-rain message must not point at it.
  game::GFarmNode* grape = addBuilding(1, "grapefarm0", vector3df(300.0f, 320.0f, 3.0f));
  ASSERT_EQ(grape->getBuildingType(), 1);
  game::MVTutorial_level9* first = make<game::MVTutorial_level9>();
  EXPECT_EQ(first->getLevelNumber(), 9);
  EXPECT_FALSE(shown(tutorChild("slep_cloud_bubble")));
  playSlides(first, {{"ttr9_blind_rain", 8000, nullptr, {}}}, 19);
  EXPECT_EQ(first->getPointedBuilding(), nullptr);
  // The picture stays shown after the message has timed out.
  EXPECT_TRUE(tutorChild("slep_cloud_bubble")->isVisible());

  // The leftover picture is hidden first, so the second script's check that it is visible has
  // meaning.
  tutorChild("slep_cloud_bubble")->setVisible(false);
  game::GFarmNode* melon = addBuilding(4, "melonfarm1", vector3df(600.0f, 320.0f, 3.0f));
  ASSERT_EQ(melon->getBuildingType(), 4);
  // A fresh level 9 script, now with the melon farm (type 4) present.
  game::MVTutorial_level9* tutorial = make<game::MVTutorial_level9>();
  refusesEveryCode(tutorial);
  playSlides(tutorial, {{"ttr9_blind_rain", 8000, melon, vector3df(40.0f, 30.0f, 0.0f)}}, 19);
  EXPECT_EQ(tutorial->getPointedBuilding(), melon);
  // The picture stays with the hidden tutor.
  EXPECT_TRUE(tutorChild("slep_cloud_bubble")->isVisible());
  refusesEveryCode(tutorial);
}

TEST_F(TutorialTimedLevelsTest, Level15ShowsTheCityTimingThenPointsAtBothFarms) {
  game::GFarmNode* grape = addBuilding(1, "grapefarm0", vector3df(600.0f, 320.0f, 3.0f));
  game::GFarmNode* orange = addBuilding(2, "orangefarm1", vector3df(700.0f, 350.0f, 2.0f));
  game::MVTutorial_level15* tutorial = make<game::MVTutorial_level15>();
  // The "timing_full" node directly under city_timing; its state shows whether the timing display
  // has been stopped.
  scene::CBaseNode* full = tutorChild("city_timing")->findChild(NameId("timing_full"), 1);
  refusesEveryCode(tutorial);

  // 10000 ms is still within the first message's limit.
  tutorial->update(10000);
  EXPECT_EQ(message(), said("ttr15_num1"));
  EXPECT_TRUE(shown(tutorChild("city_timing")));
  EXPECT_EQ(full->getCurrentState(), nullptr);
  tutorial->update(1);
  EXPECT_EQ(message(), "hidden");
  EXPECT_EQ(tutorial->getCurrentStep(), 37);
  // One millisecond later the message hides, the script is at step 37, and timing_full has been
  // put into its "stop" state.
  ASSERT_NE(full->getCurrentState(), nullptr);
  EXPECT_EQ(std::string(full->getCurrentState()->getNameString().c_str()), "stop");

  // 13000 ms more brings the second message, with arrow C at the grape farm at (40, 30) and arrow
  // D at the orange farm at (40, 40).
  tutorial->update(13000);
  EXPECT_EQ(message(), said("ttr15_num2"));
  EXPECT_TRUE(shown(tutorChild("city_timing")));
  EXPECT_EQ(at(tutorial->getArrowC()), at(grape->getBuildingNode()) + vector3df(40.0f, 30.0f, 0.0f));
  EXPECT_EQ(at(tutorial->getArrowD()), at(orange->getBuildingNode()) + vector3df(40.0f, 40.0f, 0.0f));
  EXPECT_TRUE(shown(tutorial->getArrowC()) && shown(tutorial->getArrowD()));
  // The orange farm is the pointed building while both arrows show, and it stays so after the
  // script goes quiet.
  EXPECT_EQ(tutorial->getPointedBuilding(), orange);
  tutorial->update(1);
  EXPECT_EQ(message(), "hidden");
  EXPECT_FALSE(shown(tutorial->getArrowC()) || shown(tutorial->getArrowD()));
  tutorial->update(20000);
  EXPECT_EQ(message(), "hidden");
  EXPECT_EQ(tutorial->getCurrentStep(), 37);
  EXPECT_EQ(tutorial->getPointedBuilding(), orange);
  refusesEveryCode(tutorial);
}

TEST_F(TutorialTimedLevelsTest, Level15ArrowsOfMissingFarmsStayHidden) {
  struct Case {
    bool grape, orange;
  };
  // One farm per case; TearDown then SetUp gives each case a fresh scene within a single test.
  for (const Case c : {Case{true, false}, Case{false, true}}) {
    // The grape flag alone tells the two cases apart.
    SCOPED_TRACE(c.grape);
    TearDown();
    SetUp();
    if (c.grape) addBuilding(1, "grapefarm0", vector3df(600.0f, 320.0f, 3.0f));
    if (c.orange) addBuilding(2, "orangefarm1", vector3df(700.0f, 350.0f, 2.0f));
    game::MVTutorial_level15* tutorial = make<game::MVTutorial_level15>();
    // 10001 ms ends the first message, and the next 30 ms run shows the second.
    tutorial->update(10001);
    tutorial->update(30);
    EXPECT_EQ(message(), said("ttr15_num2"));
    EXPECT_EQ(shown(tutorial->getArrowC()), c.grape);
    EXPECT_EQ(shown(tutorial->getArrowD()), c.orange);
  }
}

class TutorialLevel7Test : public TutorialFixture {
protected:
  void SetUp() override {
    TutorialFixture::SetUp();
    tutorial = make<game::MVTutorial_level7>();
  }
  game::MVTutorial_level7* tutorial = nullptr;
};

TEST_F(TutorialLevel7Test, OpeningMessagesThenWaitsForTheFactory) {
  // Two 6000 ms messages come by time alone, leaving the script at step 33 and then step 34.
  tutorial->update(6000);
  EXPECT_EQ(message(), said("ttr7_start"));
  tutorial->update(1);
  EXPECT_EQ(message(), "hidden");
  EXPECT_EQ(tutorial->getCurrentStep(), 33);
  tutorial->update(6000);
  EXPECT_EQ(message(), said("ttr7_energy"));
  tutorial->update(1);
  EXPECT_EQ(message(), "hidden");
  EXPECT_EQ(tutorial->getCurrentStep(), 34);

  // Event 34 shows the harvest message at once; it times out after 6000 ms like the others, the
  // script moves to step 19, and a repeated 34 is then refused.
  ASSERT_TRUE(tutorial->onGameEvent(34));
  EXPECT_EQ(message(), said("ttr7_harv"));
  tutorial->update(6000);
  EXPECT_EQ(message(), said("ttr7_harv"));
  tutorial->update(1);
  EXPECT_EQ(message(), "hidden");
  EXPECT_EQ(tutorial->getCurrentStep(), 19);
  EXPECT_FALSE(tutorial->onGameEvent(34));

  ASSERT_TRUE(tutorial->onGameEvent(35));
  // Event 35 shows the factory message at once.
  EXPECT_EQ(message(), said("ttr7_factory"));
  // Refused while the factory message shows.
  EXPECT_FALSE(tutorial->onGameEvent(39));
  // A repeated 35 is also refused while the factory message shows.
  EXPECT_FALSE(tutorial->onGameEvent(35));
  // After 6001 ms the factory message is hidden, the step stays 19, and 35 is still refused.
  tutorial->update(6001);
  EXPECT_EQ(message(), "hidden");
  EXPECT_EQ(tutorial->getCurrentStep(), 19);
  EXPECT_FALSE(tutorial->onGameEvent(35));
  // Sent to the factory again: consumed, nothing to see.
  ASSERT_TRUE(tutorial->onGameEvent(39));
  EXPECT_EQ(tutorial->getCurrentStep(), 39);
  // A second 39 is taken as well, and still shows nothing.
  ASSERT_TRUE(tutorial->onGameEvent(39));
  EXPECT_EQ(message(), "hidden");
  // Every other code from 0 to 40 is refused; 39 is left out because the script keeps taking it.
  for (s32 code = 0; code <= 40; ++code)
    if (code != 39) {
      EXPECT_FALSE(tutorial->onGameEvent(code)) << code;
    }
}

TEST_F(TutorialLevel7Test, HarvestMessageInterruptsTheOpeningAndAHarvestSentEndsIt) {
  // 2000 ms into the 6000 ms opening message.
  tutorial->update(2000);
  ASSERT_TRUE(tutorial->onGameEvent(34));
  // Event 34 cuts the opening short and moves the script to step 35.
  EXPECT_EQ(tutorial->getCurrentStep(), 35);
  EXPECT_EQ(message(), said("ttr7_harv"));
  tutorial->update(3000);
  // Event 39 during the harvest message hides it and sets the step timer to zero.
  ASSERT_TRUE(tutorial->onGameEvent(39));
  EXPECT_EQ(message(), "hidden");
  EXPECT_EQ(tutorial->getStepTimer(), 0u);
  // Neither the harvest message nor the energy message comes back.
  tutorial->update(7000);
  tutorial->update(7000);
  EXPECT_EQ(message(), "hidden");
  EXPECT_FALSE(tutorial->onGameEvent(34));
  // The factory message may still come, once.
  ASSERT_TRUE(tutorial->onGameEvent(35));
  // The factory message moves the script to step 36; once it has timed out, a repeated 35 is
  // refused.
  EXPECT_EQ(tutorial->getCurrentStep(), 36);
  tutorial->update(6001);
  EXPECT_FALSE(tutorial->onGameEvent(35));
}

}  // namespace
}  // namespace quarl::test
