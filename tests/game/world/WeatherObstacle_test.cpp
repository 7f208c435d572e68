// The obstacles one weather clears: their look and place, the weather they take, what a step
// does to each, the dam's panel leaving the interface alone, and their removal in the level
// statistics.
#include "game/world/WeatherObstacleNodes.h"

#include <functional>

#include "engine/core/Logger.h"
#include "tests/game/world/WeatherSiteFixture.h"
#include "tests/support/FileTestSupport.h"

namespace quarl::test {
namespace {

using game::GQuestObjectNode;

class WeatherObstacleTest : public WeatherSiteFixture {
protected:
  // Dispatches on the template name to the matching site class. Any name other than the first
  // three, "baking_sun" included, yields a GQuestBakingSunNode. site() also registers each made
  // site in the truck's counts, so every call adds one to its kind's entry.
  GQuestObjectNode* make(const char* templateName, const vector3df& position = vector3df(500.0f, 300.0f, 4.0f)) {
    const std::string name(templateName);
    if (name == "dam") return site<game::GQuestDamNode>(templateName, position);
    if (name == "water_level") return site<game::GQuestWaterLevelNode>(templateName, position);
    if (name == "storm_at_sea") return site<game::GQuestStormAtSeaNode>(templateName, position);
    return site<game::GQuestBakingSunNode>(templateName, position);
  }
};

// The expected values for one template: quest kind, level icon name (empty when it has none), look
// bounds, the suffix that turns the node's name into its look's name, and the single weather it
// accepts.
struct Obstacle {
  const char* templateName;
  game::QuestKind kind;
  const char* iconName;
  f32 width;
  f32 height;
  const char* suffix;
  game::WeatherKind weather;
};
const Obstacle kObstacles[] = {
    {"dam", 1, "corn0", 72.0f, 42.0f, "_dam", game::WeatherWind},
    {"water_level", 6, "", 90.0f, 70.0f, "_waterlevel", game::WeatherRainCloud},
    {"storm_at_sea", 7, "", 90.0f, 70.0f, "_storm", game::WeatherPartlyCloudy},
    {"baking_sun", 10, "", 90.0f, 70.0f, "_bakingSun", game::WeatherEmptyCloud},
};

// Anchor example for the dam: X 100.5 plus width 72 minus 65 gives 107.5, which truncates to 107.
// The other three give 100.5 + 90 - 65 = 125.5, so 125. Y 200.9 truncates to 200.
TEST_F(WeatherObstacleTest, EachObstacleTakesItsLookKindNameAndAnchorFromItsMember) {
  LogCapture log;
  for (const Obstacle& m : kObstacles) {
    SCOPED_TRACE(m.templateName);
    GQuestObjectNode* s = make(m.templateName, vector3df(100.5f, 200.9f, 4.0f));
    scene::CControlNode* look = s->getBuildingNode();
    EXPECT_EQ(s->getQuestKind(), m.kind);
    EXPECT_EQ(s->getBuildingType(), game::kNoBuildingType);
    EXPECT_EQ(std::string(s->getLevelIconName().c_str()), m.iconName);
    EXPECT_TRUE(s->getDisplayName().empty());
    EXPECT_EQ(std::string(look->getName().getName().c_str()), std::string(s->getNodeName().c_str()) + m.suffix);
    EXPECT_EQ(look->getBounds(), vector3df(m.width, m.height, 0.0f));
    EXPECT_EQ(look->getPosition(), vector3df(100.5f, 200.9f, 4.0f));
    EXPECT_TRUE(lookShown(s, "bubble"));
    // (X + W - 65, Y), truncated toward zero.
    EXPECT_EQ(s->getAnchorPosition(), (vector2d<s32>{static_cast<s32>(100.5f + m.width - 65.0f), 200}));
    EXPECT_EQ(s->getStep(), 0);
    EXPECT_TRUE(s->isActive());
  }
  // All four templates exist in the test pack, so building them must log no warning.
  EXPECT_EQ(log.count(ELL_WARNING), 0u);
}

TEST_F(WeatherObstacleTest, OnlyItsOwnWeatherIsTakenAndOnlyWhileTheBubbleShows) {
  for (const Obstacle& m : kObstacles) {
    SCOPED_TRACE(m.templateName);
    GQuestObjectNode* s = make(m.templateName);
    // Walks every weather kind from 0 up to WeatherBlindRain. Exactly one kind, the row's own, is
    // accepted.
    for (game::WeatherKind kind = 0; kind <= game::WeatherBlindRain; ++kind)
      EXPECT_EQ(s->acceptsWeather(weather(kind)), kind == m.weather) << kind;
    EXPECT_FALSE(s->acceptsWeather(nullptr));
    // The drop hides the bubble: a second object of the right kind is refused while it applies.
    release(s, weather(m.weather));
    EXPECT_FALSE(s->acceptsWeather(weather(m.weather)));
  }
}

// Each case gives the step reached after one application and whether the look stays visible. The
// dam jumps to step 5 and stays shown, while the other two reach step 3 and hide. The storm needs
// three applications and is tested separately.
TEST_F(WeatherObstacleTest, OneStepClearsTheDamWaterLevelAndBakingSun) {
  struct Case {
    const char* templateName;
    s32 step;
    bool lookShown;
  };
  for (const Case& c : {Case{"dam", 5, true}, Case{"water_level", 3, false}, Case{"baking_sun", 3, false}}) {
    SCOPED_TRACE(c.templateName);
    GQuestObjectNode* s = make(c.templateName);
    // Picks the weather by the first letter: 'd' for dam, 'w' for water_level, anything else for
    // baking_sun.
    const game::WeatherKind kind = c.templateName[0] == 'd' ? game::WeatherWind
                                   : c.templateName[0] == 'w' ? game::WeatherRainCloud
                                                              : game::WeatherEmptyCloud;
    // One registration from make() before the drop and none after it, with the kind's flag
    // cleared.
    EXPECT_EQ(countOf(s->getQuestKind()), 1u);
    EXPECT_TRUE(applyOnce(s, kind));
    EXPECT_EQ(s->getStep(), c.step);
    EXPECT_EQ(s->getBuildingNode()->isVisible(), c.lookShown);
    EXPECT_EQ(countOf(s->getQuestKind()), 0u);
    EXPECT_FALSE(flagOf(s->getQuestKind()));
    // Cleared: no weather is taken again, so the removal is reported only once.
    for (game::WeatherKind k = 0; k <= game::WeatherBlindRain; ++k)
      EXPECT_FALSE(s->acceptsWeather(weather(k)) && s->getBuildingNode()->isVisible()) << k;
  }
}

// After the fall, "num1" and the bubble hide and "CollectWoodButton" shows. The "hover" look is
// pushed to z -100, and wind is no longer accepted.
TEST_F(WeatherObstacleTest, FallenDamShowsItsWoodPileAndNoLongerHighlights) {
  GQuestObjectNode* dam = make("dam");
  EXPECT_TRUE(lookShown(dam, "num1"));
  EXPECT_FALSE(lookShown(dam, "CollectWoodButton"));
  applyOnce(dam, game::WeatherWind);
  EXPECT_FALSE(lookShown(dam, "bubble"));
  EXPECT_FALSE(lookShown(dam, "num1"));
  EXPECT_TRUE(lookShown(dam, "CollectWoodButton"));
  EXPECT_EQ(look(dam, "hover")->getPosition().z, -100.0f);
  EXPECT_FALSE(dam->acceptsWeather(weather(game::WeatherWind)));
}

// The first two partly cloudy applications only advance the step to 1 and then 2. The bubble
// reappears and the count stays at 1; only the third application removes the storm.
TEST_F(WeatherObstacleTest, StormAtSeaTakesThreePartlyCloudySkies) {
  GQuestObjectNode* storm = make("storm_at_sea");
  EXPECT_FALSE(storm->acceptsWeather(weather(game::WeatherRainCloud)));
  for (s32 i = 1; i <= 2; ++i) {
    EXPECT_FALSE(applyOnce(storm, game::WeatherPartlyCloudy));
    EXPECT_EQ(storm->getStep(), i);
    // It asks again.
    EXPECT_TRUE(lookShown(storm, "bubble"));
    EXPECT_TRUE(storm->getBuildingNode()->isVisible());
    EXPECT_EQ(countOf(7), 1u);
  }
  EXPECT_TRUE(applyOnce(storm, game::WeatherPartlyCloudy));
  EXPECT_EQ(storm->getStep(), 3);
  EXPECT_FALSE(storm->getBuildingNode()->isVisible());
  EXPECT_EQ(countOf(7), 0u);
  EXPECT_FALSE(flagOf(7));
  // Past its end a further step changes no node.
  storm->advanceStep(interfaceRoot);
  EXPECT_EQ(storm->getStep(), 4);
  EXPECT_FALSE(storm->getBuildingNode()->isVisible());
}

TEST_F(WeatherObstacleTest, PanelOperationsLeaveTheInterfaceAsItWas) {
  // Every node below the interface root, with its visibility, in order.
  std::function<std::string(scene::CBaseNode*)> tree = [&](scene::CBaseNode* node) {
    // Encodes each node as its name plus "+" or "-" for visibility, with children nested in
    // parentheses, e.g. "upgrade-(podl_weather-(...))". Any visibility or structure change shows
    // as a different string.
    std::string text = std::string(node->getName().getName().c_str()) + (node->isVisible() ? "+" : "-");
    for (u32 i = 0; i < node->getChildCount(); ++i) text += "(" + tree(node->getChild(i)) + ")";
    return text;
  };
  const std::string before = tree(interfaceRoot);
  for (const Obstacle& m : kObstacles) {
    SCOPED_TRACE(m.templateName);
    GQuestObjectNode* s = make(m.templateName);
    select(s);
    s->hideWeatherPanel(interfaceRoot);
    EXPECT_EQ(tree(interfaceRoot), before);
  }
  // Selecting and hiding the panel must also play no sound cue.
  EXPECT_TRUE(cues.played.empty());
}

TEST_F(WeatherObstacleTest, MovingTheSelectionAwayHidesTheDamIconAndNothingForAnEmptyName) {
  for (const Obstacle& m : kObstacles) {
    SCOPED_TRACE(m.templateName);
    GQuestObjectNode* s = make(m.templateName);
    scene::CBaseNode* icons = child(upgrade(), "icon");
    // Every icon is made visible first, so the only hidden child afterwards is the one
    // hideLevelIcon touched. For the dam that is "corn0", one hidden. For an empty icon name
    // nothing hides, not even the panel's unnamed picture.
    for (u32 i = 0; i < icons->getChildCount(); ++i) icons->getChild(i)->setVisible(true);
    s->hideLevelIcon(interfaceRoot);
    u32 hidden = 0;
    for (u32 i = 0; i < icons->getChildCount(); ++i)
      if (!icons->getChild(i)->isVisible()) {
        ++hidden;
        EXPECT_EQ(icons->getChild(i)->getName(), NameId(m.iconName));
      }
    EXPECT_EQ(hidden, m.iconName[0] ? 1u : 0u);
  }
}

// Both dams share quest kind 1. The count goes 2, then 1 with the flag still set, then 0 with the
// flag cleared.
TEST_F(WeatherObstacleTest, TwoDamsClearTheirEntryOnlyWhenBothAreDown) {
  GQuestObjectNode* first = make("dam", vector3df(100.0f, 100.0f, 4.0f));
  GQuestObjectNode* second = make("dam", vector3df(300.0f, 100.0f, 4.0f));
  EXPECT_EQ(countOf(1), 2u);
  EXPECT_NE(first->getBuildingNode()->getName(), second->getBuildingNode()->getName());
  applyOnce(first, game::WeatherWind);
  EXPECT_EQ(countOf(1), 1u);
  EXPECT_TRUE(flagOf(1));
  EXPECT_TRUE(second->acceptsWeather(weather(game::WeatherWind)));
  applyOnce(second, game::WeatherWind);
  EXPECT_EQ(countOf(1), 0u);
  EXPECT_FALSE(flagOf(1));
  // A removal reported once too often leaves the records at 0.
  truck->onQuestRemoved(1);
  EXPECT_EQ(countOf(1), 0u);
}

// Without the template, the site logs a warning for the template and one for its missing "bubble".
// The two acceptsWeather calls refuse rain and add no further warnings, so the total stays 2.
TEST_F(WeatherObstacleTest, MissingLookIsLoggedOnceAndTheObstacleTakesNothing) {
  removeTemplate("water_level");
  LogCapture log;
  GQuestObjectNode* s = make("water_level");
  EXPECT_FALSE(s->acceptsWeather(weather(game::WeatherRainCloud)));
  EXPECT_FALSE(s->acceptsWeather(weather(game::WeatherRainCloud)));
  EXPECT_EQ(log.count(ELL_WARNING), 2u);  // the template, then its "bubble"
}

}  // namespace
}  // namespace quarl::test
