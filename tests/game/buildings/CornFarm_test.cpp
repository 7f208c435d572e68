// The corn farm's paired weather cycle: a release meets the first word of a pair, the end of
// the same application the second, and the end knows only rain and sun.
#include "tests/game/buildings/BuildingFixture.h"

namespace quarl::test {
namespace {

using game::GCropFarmNode;

class CornFarmTest : public BuildingFixture {
protected:
  // A corn farm at level 1 with a configuration of its own need list.
  GCropFarmNode* corn(std::initializer_list<const char*> words) {
    resetConfig();
    loadConfig(needs("CornFarmWeather", words));
    return farm(0, "cornfarm1");
  }
};

TEST_F(CornFarmTest, TwoWeatherObjectsBringTheHarvest) {
  GCropFarmNode* f = corn({"rain", "rain", "sun", "sun"});
  EXPECT_EQ(picture(f), 1);
  EXPECT_EQ(icons(f), "rain");
  struct Step {
    bool isRelease;
    game::WeatherKind kind;
    int picture;
    const char* icons;
    bool workers;
    f32 result;
  };
  const Step steps[] = {{true, game::WeatherRainCloud, 2, "", false, 0.0f},
                        {false, game::WeatherRainCloud, 3, "sun", false, 0.0f},
                        {true, game::WeatherSun, 4, "", false, 0.0f},
                        {false, game::WeatherSun, 5, "", false, 1.0f}};
  game::GWeatherNode* current = nullptr;
  for (const Step& s : steps) {
    if (s.isRelease) {
      current = weather(s.kind);
      ASSERT_TRUE(f->acceptsWeather(current)) << s.kind;
      release(f, current);
      EXPECT_FALSE(f->isHarvestReady());
    } else {
      f->setAppliedWeather(current);
      EXPECT_EQ(finish(f), s.result) << s.kind;
    }
    EXPECT_EQ(picture(f), s.picture) << s.isRelease << " " << s.kind;
    EXPECT_EQ(icons(f), s.icons) << s.isRelease << " " << s.kind;
    EXPECT_EQ(lookShown(f, "workers"), s.workers);
  }
  EXPECT_TRUE(f->isHarvestReady());
  EXPECT_EQ(f->getWeatherNeedIndex(), 0);
  f->collectHarvest();
  EXPECT_EQ(picture(f), 1);
  EXPECT_EQ(icons(f), "rain");
  EXPECT_TRUE(lookShown(f, "workers"));
  EXPECT_TRUE(lookShown(f, "bubble"));
}

TEST_F(CornFarmTest, WordsEachOperationKnows) {
  struct Case {
    const char* label;
    std::initializer_list<const char*> words;
    game::WeatherKind kind;
    bool accepted;
    int pictureAfterRelease;
    int pictureAfterEnd;
    const char* iconsAfterEnd;
  };
  const Case cases[] = {
      // A blind rain is refused even where the list names it.
      {"slepRain", {"slepRain", "slepRain", "sun", "sun"}, game::WeatherBlindRain, false, 1, 1, "slepRain"},
      // Accepted, but neither the release nor the end knows the word: the farm stays, its icon too.
      {"wind", {"wind", "wind", "sun", "sun"}, game::WeatherWind, true, 1, 1, "wind"},
      {"partlyCloudy", {"partlyCloudy", "rain", "sun", "sun"}, game::WeatherPartlyCloudy, true, 1, 1, "partlyCloudy"},
      // The release advances, the end knows no "emptyCloud": no icon shows.
      {"emptyCloud", {"emptyCloud", "emptyCloud", "sun", "sun"}, game::WeatherEmptyCloud, true, 2, 2, ""},
      // Rain then sun: the end of the rain meets nothing; a sun is still accepted.
      {"rain,sun", {"rain", "sun", "rain", "sun"}, game::WeatherRainCloud, true, 2, 2, ""},
      {"lightning", {"rain", "rain", "sun", "sun"}, game::WeatherLightningCloud, false, 1, 1, "rain"}};
  for (const Case& c : cases) {
    GCropFarmNode* f = corn(c.words);
    game::GWeatherNode* w = weather(c.kind);
    EXPECT_EQ(f->acceptsWeather(w), c.accepted) << c.label;
    if (!c.accepted) {
      EXPECT_EQ(icons(f), c.iconsAfterEnd) << c.label;
      continue;
    }
    release(f, w);
    EXPECT_EQ(picture(f), c.pictureAfterRelease) << c.label;
    EXPECT_EQ(finish(f), 0.0f) << c.label;
    EXPECT_EQ(picture(f), c.pictureAfterEnd) << c.label;
    EXPECT_EQ(icons(f), c.iconsAfterEnd) << c.label;
  }
}

TEST_F(CornFarmTest, RainThenSunListTakesTheSunAtTheEndOfItsApplication) {
  GCropFarmNode* f = corn({"rain", "sun", "rain", "sun"});
  applyWhole(f, weather(game::WeatherRainCloud));
  ASSERT_EQ(picture(f), 2);
  ASSERT_EQ(icons(f), "");
  game::GWeatherNode* sun = weather(game::WeatherSun);
  EXPECT_TRUE(f->acceptsWeather(sun));
  release(f, sun);
  EXPECT_EQ(picture(f), 2);  // no icon was visible: the release changes nothing
  EXPECT_EQ(finish(f), 0.0f);
  EXPECT_EQ(picture(f), 3);
  EXPECT_EQ(icons(f), "rain");
}

TEST_F(CornFarmTest, ReleaseAtTheSecondWordOfAPairNeverChangesThePicture) {
  GCropFarmNode* f = corn({"rain", "rain", "sun", "sun"});
  release(f, weather(game::WeatherRainCloud));
  f->setAppliedWeather(nullptr);
  ASSERT_EQ(f->getWeatherNeedIndex(), 1);
  // At need index 1 the rain icon is not shown; even with it forced visible a release waits.
  child(look(f, "bubble"), "rain")->setVisible(true);
  release(f, weather(game::WeatherRainCloud));
  EXPECT_EQ(picture(f), 2);
  EXPECT_EQ(icons(f), "");
  EXPECT_FALSE(f->isHarvestReady());
}

}  // namespace
}  // namespace quarl::test
