// The grape farm: three steps counted only when an application ends, "num4" ripe, and its
// worker animation's times.
#include "tests/game/buildings/BuildingFixture.h"

namespace quarl::test {
namespace {

using game::GCropFarmNode;

class GrapeFarmTest : public BuildingFixture {};

TEST_F(GrapeFarmTest, ThreeMetNeedsRipenTheHarvestAtTheEndOfEachApplication) {
  loadConfig(needs("GrapeFarmWeather", {"rain", "sun", "wind", "rain"}));
  GCropFarmNode* grape = farm(1, "grapefarm1");
  EXPECT_EQ(grape->getIncome(), 200.0f);  // row GrapeFarm1
  EXPECT_EQ(icons(grape), "rain");
  struct Step {
    game::WeatherKind kind;
    int picture;
    const char* icons;
    f32 result;
  };
  const Step steps[] = {{game::WeatherRainCloud, 2, "sun", 0.0f},
                        {game::WeatherSun, 3, "wind", 0.0f},
                        {game::WeatherWind, 4, "", 1.0f}};
  for (const Step& s : steps) {
    game::GWeatherNode* w = weather(s.kind);
    ASSERT_TRUE(grape->acceptsWeather(w)) << s.kind;
    const int before = picture(grape);
    release(grape, w);
    // The release hides the icon and the workers but never grows the crop.
    EXPECT_EQ(picture(grape), before) << s.kind;
    EXPECT_EQ(icons(grape), "") << s.kind;
    EXPECT_FALSE(lookShown(grape, "workers")) << s.kind;
    EXPECT_EQ(finish(grape), s.result) << s.kind;
    EXPECT_EQ(picture(grape), s.picture) << s.kind;
    EXPECT_EQ(icons(grape), s.icons) << s.kind;
  }
  // The fourth word is never asked for; "num5" does not exist on the grape look.
  EXPECT_TRUE(grape->isHarvestReady());
  EXPECT_EQ(look(grape, "num5"), nullptr);
  grape->collectHarvest();
  EXPECT_EQ(picture(grape), 1);
  EXPECT_EQ(icons(grape), "rain");
  EXPECT_TRUE(lookShown(grape, "workers"));
}

TEST_F(GrapeFarmTest, KnowsFiveWordsAndNeverBlindRain) {
  struct Case {
    const char* word;
    game::WeatherKind kind;
    bool met;
  };
  const Case cases[] = {{"rain", game::WeatherRainCloud, true},      {"sun", game::WeatherSun, true},
                        {"emptyCloud", game::WeatherEmptyCloud, true}, {"wind", game::WeatherWind, true},
                        {"partlyCloudy", game::WeatherPartlyCloudy, true}, {"slepRain", game::WeatherBlindRain, false}};
  for (const Case& c : cases) {
    resetConfig();
    loadConfig(needs("GrapeFarmWeather", {c.word, "sun", "wind"}));
    GCropFarmNode* grape = farm(1, "grapefarm1");
    game::GWeatherNode* w = weather(c.kind);
    EXPECT_EQ(grape->acceptsWeather(w), c.met) << c.word;
    release(grape, w);
    EXPECT_EQ(icons(grape), c.met ? "" : c.word) << c.word;
    finish(grape);
    EXPECT_EQ(picture(grape), c.met ? 2 : 1) << c.word;
    EXPECT_FALSE(grape->acceptsWeather(weather(game::WeatherLightningCloud)));
  }
}

}  // namespace
}  // namespace quarl::test
