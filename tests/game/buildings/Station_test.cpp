// The energy stations: set-up from the look name and the configuration rows, the one weather
// kind each takes, the energy burst and its collection, the anchors, the upgrade with its
// halfway look, and the energy text.
#include "game/buildings/StationNode.h"

#include "engine/core/Logger.h"
#include "engine/scene/KeyFrameAnimator.h"
#include "game/app/HudLayout.h"
#include "tests/game/buildings/BuildingFixture.h"
#include "tests/support/FileTestSupport.h"

namespace quarl::test {
namespace {

using game::GStantionNode;

// Builds one configuration line, an XML vector3d element holding the key and its
// semicolon-separated value, ending in a newline so that rows can be joined into one text for
// loadConfig.
std::string row(const char* key, const char* value) {
  return std::string("<vector3d Name=\"") + key + "\" Value=\"" + value + "\"/>\n";
}

// Station tests on the building fixture; station(type, look, position, flags) builds a station,
// and the tests use types 8, 9 and 10 with sun, wind and lightning looks.
class StationTest : public BuildingFixture {
protected:
  // Rows that tell every value apart: x = money, y = energy, z = income.
  void loadRows() {
    std::string values;
    const char* kinds[] = {"SunStation", "WindStation", "LightningStation"};
    for (u32 k = 0; k < 3; ++k)
      for (u32 l = 1; l <= 4; ++l) {
        const std::string key = std::string(kinds[k]) + std::to_string(l);
        // Each kind and level gets its own base: kind index k adds a thousand per kind and level l
        // adds a hundred per level, so WindStation2 has base 2200.
        const std::string base = std::to_string((k + 1) * 1000 + l * 100);
        // For WindStation2 the value is "2200.9;22001.5;21.75". The .9 and .5 fractions show that
        // prices are truncated rather than rounded, and the income's last digit, k, tells the
        // kinds apart within a level.
        values += row(key.c_str(), (base + ".9;" + base + "1.5;" + std::to_string(l * 10 + k) + ".75").c_str());
      }
    loadConfig(values);
  }
  // Reads the "moneyText" child of the energy node, which the tests expect to hold the station's
  // income truncated to a whole number.
  std::string energyText(GStantionNode* s) { return textOf(child(s->getEnergyNode(), "moneyText")); }
};

TEST_F(StationTest, LookNameSetsLevelIncomePricesAndLook) {
  loadRows();
  struct Case {
    s32 type;
    const char* look;
    bool locked;
    u32 level;
    f32 income;
    u32 money, energy;
    // The look copied: its "station" width.
    f32 stationWidth;
  };
  // Read against the rows: sunstation1 is level 1, so its income is SunStation1's z, 10.75, while
  // its prices come from SunStation2, 1200.9 and 12001.5 truncated to 1200 and 12001. Picture
  // widths differ only in the last digit, so 151 and 152 are sun at levels 1 and 2.
  const Case cases[] = {
      // Locked: level 0 with the look of 1 and row 1's values.
      {9, "windstation0", true, 0, 11.75f, 2100, 21001, 121.0f},
      // Locked names are tried in order whatever the type: the look's kind gives the rows.
      {9, "sunstation0", true, 0, 10.75f, 1100, 11001, 151.0f},
      {8, "lightningstation0", true, 0, 12.75f, 3100, 31001, 141.0f},
      // Own looks: the level's income, the next level's prices truncated.
      {8, "sunstation1", false, 1, 10.75f, 1200, 12001, 151.0f},
      {8, "sunstation2", false, 2, 20.75f, 1300, 13001, 152.0f},
      {10, "lightningstation3", false, 3, 32.75f, 3400, 34001, 143.0f},
      // Built at level 4: row 4's prices stay.
      {9, "windstation4", false, 4, 41.75f, 2400, 24001, 124.0f},
      // Another kind's look or an unknown name: the level argument, income 100, no prices.
      {8, "windstation2", false, 1, 100.0f, 0, 0, 122.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.look);
    GStantionNode* s = station(c.type, c.look, vector3df(300.0f, 400.0f, 2.0f));
    EXPECT_EQ(s->getBuildingType(), c.type);
    EXPECT_EQ(s->isLocked(), c.locked);
    EXPECT_EQ(s->getLevel(), c.level);
    EXPECT_FLOAT_EQ(s->getIncome(), c.income);
    EXPECT_EQ(s->getNextMoneyPrice(), c.money);
    EXPECT_EQ(s->getNextEnergyPrice(), c.energy);
    ASSERT_NE(look(s, "station"), nullptr);
    EXPECT_EQ(look(s, "station")->getBounds().x, c.stationWidth);
    // The building takes the picture's bounds, its pivot the picture's height on the look.
    EXPECT_EQ(s->getBuildingNode()->getBounds(), look(s, "station")->getBounds());
    EXPECT_EQ(s->getBuildingNode()->getPivotPoint(), (vector2df(0.0f, look(s, "station")->getPosition().y)));
    // A locked station shows "close" and the lock node in place of the station picture and the
    // need bubble.
    EXPECT_EQ(lookShown(s, "station"), !c.locked);
    EXPECT_EQ(lookShown(s, "close"), c.locked);
    EXPECT_EQ(lookShown(s, "bubble"), !c.locked);
    EXPECT_EQ(s->getLockNode()->isVisible(), c.locked);
  }
}

TEST_F(StationTest, ConstructionNamesThePartsAndPlacesThemPerKind) {
  struct Place {
    s32 type;
    const char* look;
    vector2df timer, scaffold, lock, mood;
    bool moodPlaced;
    const char* word;
    const char* name;
  };
  const Place places[] = {
      {8, "sunstation1", {0, 0}, {0, -20}, {-30, 0}, {-30, 0}, false, "sun", "%SunStation%"},
      {9, "windstation1", {-30, 0}, {-30, 0}, {-30, -20}, {-50, 0}, true, "wind", "%WindStation%"},
      {10, "lightningstation1", {-30, -10}, {-30, -10}, {-30, -20}, {-30, 0}, false, "lightning",
       "%LightningStation%"},
  };
  const vector3df p(300.0f, 400.0f, 2.0f);
  // Adds an offset to the station position in x and y only; z stays 2.
  auto at = [&](vector2df offset) { return vector3df(p.x + offset.x, p.y + offset.y, p.z); };
  for (const Place& c : places)
    for (bool withCity : {false, true}) {
      SCOPED_TRACE(std::string(c.look) + (withCity ? " withCity" : ""));
      // Each look is built both plain and with the "withCity" flag; only the flag turns on city
      // influence and adds a "smile" child to the mood mark.
      GStantionNode* s = withCity ? station(c.type, c.look, p, {"withCity"}) : station(c.type, c.look, p);
      EXPECT_EQ(s->getBuildingNode()->getName(), NameId(s->getNodeName()));
      EXPECT_EQ(s->getEnergyNode()->getName(), NameId(stringc("money") + s->getNodeName()));
      EXPECT_EQ(s->getHitNode(), s->getEnergyNode());
      EXPECT_FALSE(s->getEnergyNode()->getCanBeHit());
      EXPECT_EQ(s->getBuildingNode()->getPosition(), p);
      EXPECT_EQ(s->getEnergyNode()->getPosition(), at({0, 60}));
      EXPECT_EQ(s->getTimerBar()->getPosition(), at(c.timer));
      EXPECT_EQ(s->getScaffold()->getPosition(), at(c.scaffold));
      EXPECT_EQ(s->getLockNode()->getPosition(), at(c.lock));
      // The mood mark stays at the origin unless the station has a city or is the wind kind, whose
      // mark is placed even without one.
      EXPECT_EQ(s->getMoodMark()->getPosition(), withCity || c.moodPlaced ? at(c.mood) : vector3df());
      EXPECT_EQ(s->isAffectedByCity(), withCity);
      EXPECT_EQ(child(s->getMoodMark(), "smile") != nullptr, withCity);
      EXPECT_FALSE(s->isMoodMarkShown());
      // Only the collect button of the panel, on the building node.
      scene::CControlNode* panel = s->getButtonPanel();
      EXPECT_EQ(panel->getParent(), s->getBuildingNode());
      EXPECT_EQ(panel->getPosition().z, 40.0f);
      EXPECT_TRUE(panel->getChild(0)->isVisible());
      EXPECT_FALSE(panel->getChild(1)->isVisible());
      EXPECT_FALSE(panel->getChild(2)->isVisible());
      // The level icon name is the kind's word followed by the level, for example "wind1" for
      // windstation1.
      EXPECT_EQ(std::string(s->getLevelIconName().c_str()), std::string(c.word) + "1");
      EXPECT_EQ(utf16ToUtf8(s->getDisplayName().c_str()), c.name);
      EXPECT_TRUE(s->run(15));
    }
}

TEST_F(StationTest, EachKindTakesOnlyItsOwnWeatherWhileItsBubbleShows) {
  const game::WeatherKind kinds[] = {game::WeatherEmptyCloud, game::WeatherRainCloud, game::WeatherLightningCloud,
                                     game::WeatherSun,        game::WeatherWind,      game::WeatherPartlyCloudy,
                                     game::WeatherBlindRain};
  struct Case {
    s32 type;
    const char* look;
    game::WeatherKind taken;
  };
  for (const Case& c : {Case{8, "sunstation1", game::WeatherSun}, Case{9, "windstation1", game::WeatherWind},
                        Case{10, "lightningstation1", game::WeatherLightningCloud}}) {
    GStantionNode* s = station(c.type, c.look);
    for (game::WeatherKind kind : kinds) {
      game::GWeatherNode* w = weather(kind);
      EXPECT_EQ(s->acceptsWeather(w), kind == c.taken) << c.look << " kind " << kind;
      // A wrong kind applied anyway gives nothing and changes nothing.
      if (kind == c.taken) continue;
      EXPECT_EQ(applyWhole(s, w), 0.0f) << c.look << " kind " << kind;
      EXPECT_TRUE(shown(child(look(s, "bubble"), "bubble")));
      EXPECT_FALSE(s->isHarvestReady());
    }
    // Hiding the bubble look is enough for the station to refuse even its own kind.
    look(s, "bubble")->setVisible(false);
    EXPECT_FALSE(s->acceptsWeather(weather(c.taken))) << c.look;
  }
  // A locked station refuses its own kind too.
  EXPECT_FALSE(station(8, "sunstation0")->acceptsWeather(weather(game::WeatherSun)));
}

TEST_F(StationTest, AppliedWeatherShowsTheBurstAndCollectingSendsItToTheCounter) {
  GStantionNode* s = station(9, "windstation2", vector3df(300.0f, 400.0f, 2.0f));
  game::GWeatherNode* w = weather(game::WeatherWind);
  ASSERT_TRUE(s->acceptsWeather(w));
  // The release hides only the inner bubble; the bubble look itself stays shown until the
  // application finishes.
  release(s, w);
  EXPECT_FALSE(shown(child(look(s, "bubble"), "bubble")));
  EXPECT_TRUE(lookShown(s, "bubble"));
  // Finishing the station's own weather gives 1.0, where the wrong kinds above gave 0.0; the
  // energy then waits as a burst under the energy node.
  EXPECT_EQ(finish(s), 1.0f);
  scene::CBaseNode* burst = s->getEnergyNode()->getChild(0);
  EXPECT_EQ(stateOf(burst), "MoneyBurst");
  EXPECT_FALSE(lookShown(s, "bubble"));
  // While the burst waits, the energy node (the hit node since construction) takes presses and the
  // building does not.
  EXPECT_TRUE(s->getEnergyNode()->getCanBeHit());
  EXPECT_FALSE(s->getBuildingNode()->getCanBeHit());
  EXPECT_TRUE(s->isHarvestReady());
  EXPECT_TRUE(s->getButtonPanel()->isVisible());
  // Energy waits: no more weather.
  EXPECT_FALSE(s->acceptsWeather(weather(game::WeatherWind)));

  // Captures the log during collection, which must contain the "station finish progress" line.
  LogCapture log;
  s->collectHarvest();
  EXPECT_TRUE(log.contains("station finish progress"));
  EXPECT_EQ(stateOf(burst), "moneyAnim");
  EXPECT_EQ(stateOf(s->getEnergyNode()->getChild(1)), "moneyText");
  EXPECT_EQ(stateOf(s->getEnergyNode()->getChild(2)), "moneyText");
  scene::CKeyFrameAnimator* animator =
      scene::animatorCast<scene::CKeyFrameAnimator>(burst->getState(NameId("moneyAnim"))->getAnimator(0));
  // From the station's world position to the energy counter where the interface shows it: the
  // building stands at (300, 400) with its pivot at the picture's height 20 on the look.
  stringc flight;
  // Key frame 1 ends the flight; its first value prints as "dx;dy;z", which is the counter's place
  // minus the start (300, 380), with z equal to 1.
  animator->getKeyFrames()[1].values[0]->toString(flight);
  EXPECT_EQ(std::string(flight.c_str()), std::to_string(static_cast<int>(game::hud::kEnergyTargetX) - 300) + ";" +
                                             std::to_string(static_cast<int>(game::hud::kEnergyTargetY) - 380) + ";1");
  // Collection undoes each change the burst made: presses go back to the building, both bubbles
  // show again, the panel hides and the same kind is accepted once more.
  EXPECT_TRUE(s->getBuildingNode()->getCanBeHit());
  EXPECT_FALSE(s->getEnergyNode()->getCanBeHit());
  EXPECT_FALSE(s->isHarvestReady());
  EXPECT_TRUE(lookShown(s, "bubble"));
  EXPECT_TRUE(shown(child(look(s, "bubble"), "bubble")));
  EXPECT_FALSE(s->getButtonPanel()->isVisible());
  EXPECT_TRUE(s->acceptsWeather(weather(game::WeatherWind)));
}

TEST_F(StationTest, AnchorsPerKindAreTruncated) {
  struct Case {
    s32 type;
    const char* look;
    vector2d<s32> anchor;
  };
  // Position (300.7, 400.6); widths 151, 121, 141 at level 1.
  for (const Case& c : {Case{8, "sunstation1", {361, 400}}, Case{9, "windstation1", {361, 400}},
                        Case{10, "lightningstation1", {381, 375}}}) {
    // The fractional position shows that the anchor is truncated: y 400.6 gives 400 for sun and
    // wind, where rounding would give 401.
    GStantionNode* s = station(c.type, c.look, vector3df(300.7f, 400.6f, 0.0f));
    EXPECT_EQ(s->getAnchorPosition(), c.anchor) << c.look;
  }
}

TEST_F(StationTest, UpgradeToLevelFourEndsThePricesAndSwapsTheLookHalfway) {
  loadRows();
  GStantionNode* s = station(10, "lightningstation3");
  ASSERT_EQ(s->getNextMoneyPrice(), 3400u);
  look(s, "hover")->setState(NameId("Move"), nullptr, NameId());
  s->startUpgrade(12000.0f);
  // 5999 ms of 12000 falls short of halfway, so the 143-wide level 3 look stays.
  EXPECT_FALSE(s->updateUpgrade(5999));
  EXPECT_EQ(look(s, "station")->getBounds().x, 143.0f);
  // The extra 100 ms passes 6000 ms, half the duration, and the level 4 look appears at once; the
  // level itself stays 3 until the upgrade ends.
  EXPECT_FALSE(s->updateUpgrade(100));
  // Halfway: the next look, the hover state kept, the bubble hidden, the panel on top again.
  EXPECT_EQ(look(s, "station")->getBounds().x, 144.0f);
  EXPECT_EQ(s->getBuildingNode()->getBounds().x, 144.0f);
  // Pivot y 40 is the level 4 picture's y on the look, taken the same way as at construction.
  EXPECT_EQ(s->getBuildingNode()->getPivotPoint().y, 40.0f);
  EXPECT_EQ(stateOf(look(s, "hover")), "Move");
  EXPECT_FALSE(lookShown(s, "bubble"));
  EXPECT_EQ(s->getButtonPanel()->getParent(), s->getBuildingNode());
  EXPECT_EQ(s->getLevel(), 3u);
  // Steps one second at a time until updateUpgrade reports that the upgrade is done.
  while (!s->updateUpgrade(1000)) {
  }
  // These are the same three calls, in the same order, that the level scene's update makes when an
  // upgrade ends.
  s->finishUpgrade();
  s->upgradeLevel(*config);
  s->restoreNeedBubble();
  EXPECT_EQ(s->getLevel(), 4u);
  EXPECT_FLOAT_EQ(s->getIncome(), 42.75f);
  // No LightningStation5 row exists, so both prices fall to zero at the top level; the income,
  // 42.75, is LightningStation4's z and shows as "42".
  EXPECT_EQ(s->getNextMoneyPrice(), 0u);
  EXPECT_EQ(s->getNextEnergyPrice(), 0u);
  EXPECT_EQ(energyText(s), "42");
  EXPECT_TRUE(lookShown(s, "bubble"));
  // Nothing past level 4.
  s->upgradeLevel(*config);
  s->showNextLevelLook();
  EXPECT_EQ(s->getLevel(), 4u);
  EXPECT_EQ(look(s, "station")->getBounds().x, 144.0f);
}

TEST_F(StationTest, HoverInAnotherStateEntersHitOnTheNextLook) {
  GStantionNode* s = station(8, "sunstation1");
  look(s, "hover")->setState(NameId("AutoMove"), nullptr, NameId());
  // sunstation1's next look is the 152-wide level 2 picture; any hover state other than Move, here
  // AutoMove, becomes Hit.
  s->showNextLevelLook();
  EXPECT_EQ(look(s, "station")->getBounds().x, 152.0f);
  EXPECT_EQ(stateOf(look(s, "hover")), "Hit");
}

TEST_F(StationTest, BoughtStationRisesToLevelOneWithRowTwoPrices) {
  loadRows();
  GStantionNode* s = station(8, "sunstation0");
  // Buying sets level 1 at once: the income becomes SunStation1's 10.75 and the next prices become
  // SunStation2's, 1200 and 12001.
  buy(s);
  EXPECT_FALSE(s->isLocked());
  EXPECT_EQ(s->getLevel(), 1u);
  EXPECT_TRUE(lookShown(s, "station"));
  EXPECT_TRUE(lookShown(s, "bubble"));
  EXPECT_FLOAT_EQ(s->getIncome(), 10.75f);
  EXPECT_EQ(s->getNextMoneyPrice(), 1200u);
  EXPECT_EQ(s->getNextEnergyPrice(), 12001u);
  EXPECT_EQ(energyText(s), "10");
}

TEST_F(StationTest, EnergyTextHasThousandsSeparatorsAndTruncates) {
  struct Case {
    const char* income;
    const char* text;
  };
  for (const Case& c : {Case{"1250", "1,250"}, Case{"999.9", "999"}, Case{"1000", "1,000"}, Case{"0", "0"},
                        Case{"1234567.5", "1,234,567"}}) {
    resetConfig();
    // Each case starts from an empty configuration holding only a WindStation2 row with the case's
    // income; windstation2 is level 2, so that row's z sets the text. For example, 1234567.5
    // becomes "1,234,567": commas group the thousands and the fraction is dropped.
    loadConfig(row("WindStation2", (std::string("1;1;") + c.income).c_str()));
    EXPECT_EQ(energyText(station(9, "windstation2")), c.text) << c.income;
  }
}

TEST_F(StationTest, LockedLightningStationLogsItsLine) {
  for (const char* name : {"sunstation0", "lightningstation0"}) {
    LogCapture log;
    station(10, name);
    // Both stations are built as type 10; only the locked lightning look logs a line containing
    // "error", and neither logs a warning.
    EXPECT_EQ(log.contains("error"), std::string(name) == "lightningstation0") << name;
    EXPECT_EQ(log.count(ELL_WARNING), 0u) << name;
  }
}

}  // namespace
}  // namespace quarl::test
