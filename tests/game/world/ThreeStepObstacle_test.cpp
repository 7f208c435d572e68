// The obstacles that take one weather three times: their look, place and weather, each step's
// look (the swamp's hover swap, the fire going out), the shared panel with its three icon places
// and ticks, written only for the selected site, and removal in the level statistics.
#include "game/world/ThreeStepObstacleNodes.h"

#include "engine/core/Logger.h"
#include "tests/game/world/WeatherSiteFixture.h"
#include "tests/support/FileTestSupport.h"

namespace quarl::test {
namespace {

using game::GQuestObjectNode;

class ThreeStepObstacleTest : public WeatherSiteFixture {
protected:
  // Picks the node class by template name: "swamp" and "hurricane_on_the_road" get their own
  // classes, and every other name, "fire_on_the_road" included, falls through to the fire class,
  // so a misspelled template quietly builds a fire.
  GQuestObjectNode* make(const char* templateName, const vector3df& position = vector3df(500.0f, 300.0f, 4.0f)) {
    const std::string name(templateName);
    if (name == "swamp") return site<game::GQuestSwarmNode>(templateName, position);
    if (name == "hurricane_on_the_road") return site<game::GQuestHurricaneOnTheRoadNode>(templateName, position);
    return site<game::GQuestFireOnTheRoadNode>(templateName, position);
  }
  // The visible stage nodes, in order.
  static std::string stages(GQuestObjectNode* s, const char* prefix) {
    std::string text;
    // Checks prefix1, prefix2 and prefix3 in that order and appends the digit of each shown node,
    // so shown stages 2 and 3 give "23" and none gives an empty string; the expected strings in
    // the tests rely on this fixed order.
    for (int i = 1; i <= 3; ++i) {
      const std::string name = prefix + std::to_string(i);
      if (lookShown(s, name.c_str())) text += std::to_string(i);
    }
    return text;
  }
  // Counts only direct children of the building node named "hover"; the swamp test uses it to
  // prove that a swap leaves one hover and not the old one beside the new.
  static u32 hoverCount(GQuestObjectNode* s) {
    u32 count = 0;
    scene::CBaseNode* node = s->getBuildingNode();
    for (u32 i = 0; i < node->getChildCount(); ++i)
      if (node->getChild(i)->getName() == NameId("hover")) ++count;
    return count;
  }
};

// One row of expected values per obstacle; kind, weather and title are also reused by later tests
// for quest counts, icon frames and the panel title.
struct Member {
  const char* templateName;
  game::QuestKind kind;
  const char* iconName;
  f32 width;
  f32 height;
  const char* suffix;
  const char* title;
  game::WeatherKind weather;
  s32 anchorX;  // for a building node at x 100.5
  const char* siteIcon;
};
// The fire is the only member that takes the rain cloud, which is why only its panel places carry
// the rain frame and "drops" below.
const Member kMembers[] = {
    {"swamp", 0, "swamp", 100.0f, 75.0f, "_swamp", "%Swamp%", game::WeatherSun, 150, "swamp"},
    {"hurricane_on_the_road", 8, "corn0", 90.0f, 70.0f, "_hurricane", "%Hurricane%", game::WeatherSun, 125, ""},
    {"fire_on_the_road", 9, "fire", 192.0f, 183.0f, "_fire", "%FireOnTheRoad%", game::WeatherRainCloud, 196, "fire"},
};

TEST_F(ThreeStepObstacleTest, EachObstacleTakesItsLookKindNameAndAnchorFromItsMember) {
  // Collects warnings across all three constructions, so the final check fails if any obstacle
  // logs one.
  LogCapture log;
  for (const Member& m : kMembers) {
    SCOPED_TRACE(m.templateName);
    // The y of 200.9 comes back as an anchor y of 200, so the fractional part is dropped rather
    // than rounded up; the anchor x differs per member and is not the position's x.
    GQuestObjectNode* s = make(m.templateName, vector3df(100.5f, 200.9f, 4.0f));
    scene::CControlNode* look = s->getBuildingNode();
    EXPECT_EQ(s->getQuestKind(), m.kind);
    EXPECT_EQ(s->getBuildingType(), game::kNoBuildingType);
    EXPECT_EQ(std::string(s->getLevelIconName().c_str()), m.iconName);
    EXPECT_EQ(utf16ToUtf8(s->getDisplayName().c_str()), m.title);
    // The look's name is the site's node name plus the member's suffix, so a swamp's look ends in
    // "_swamp".
    EXPECT_EQ(std::string(look->getName().getName().c_str()), std::string(s->getNodeName().c_str()) + m.suffix);
    EXPECT_EQ(look->getBounds(), vector3df(m.width, m.height, 0.0f));
    EXPECT_EQ(look->getPosition(), vector3df(100.5f, 200.9f, 4.0f));
    EXPECT_EQ(s->getAnchorPosition(), (vector2d<s32>{m.anchorX, 200}));
    // Every kind from 0 through WeatherBlindRain is tried, and only the member's kind may be
    // accepted; the kind is streamed so a failure names it.
    for (game::WeatherKind kind = 0; kind <= game::WeatherBlindRain; ++kind)
      EXPECT_EQ(s->acceptsWeather(weather(kind)), kind == m.weather) << kind;
    // Once released with its own weather, the site no longer accepts that weather either.
    release(s, weather(m.weather));
    EXPECT_FALSE(s->acceptsWeather(weather(m.weather)));
  }
  EXPECT_EQ(log.count(ELL_WARNING), 0u);
}

TEST_F(ThreeStepObstacleTest, SwampStepsThroughItsLooksAndSwapsItsHover) {
  GQuestObjectNode* swamp = make("swamp");
  // Both pointers are taken before any step, because the steps take these nodes out from under
  // their old names; comparing them with the later "hover" proves that the same node was moved
  // rather than a new one built.
  scene::CBaseNode* hover2 = look(swamp, "hover2");
  scene::CBaseNode* hover3 = look(swamp, "hover3");
  EXPECT_EQ(stages(swamp, "num"), "1");
  struct Case {
    const char* stages;
    scene::CBaseNode* hover;
  };
  const Case cases[] = {{"2", hover2}, {"3", hover3}};
  for (const Case& c : cases) {
    // Steps before the third return false; the third one returns true below.
    EXPECT_FALSE(applyOnce(swamp, game::WeatherSun));
    EXPECT_EQ(stages(swamp, "num"), c.stages);
    EXPECT_TRUE(lookShown(swamp, "bubble"));
    EXPECT_EQ(look(swamp, "hover"), c.hover);
    // Exactly one hover child after each swap, so the previous hover was removed rather than left
    // in place.
    EXPECT_EQ(hoverCount(swamp), 1u);
  }
  EXPECT_EQ(look(swamp, "hover2"), nullptr);
  EXPECT_EQ(look(swamp, "hover3"), nullptr);
  // After the last step the swamp's look is hidden but the site stays active, unlike the fire
  // below.
  EXPECT_TRUE(applyOnce(swamp, game::WeatherSun));
  EXPECT_FALSE(swamp->getBuildingNode()->isVisible());
  EXPECT_TRUE(swamp->isActive());
}

TEST_F(ThreeStepObstacleTest, ThirdStepHidesTheHurricaneAndPutsTheFireOut) {
  GQuestObjectNode* hurricane = make("hurricane_on_the_road");
  GQuestObjectNode* fire = make("fire_on_the_road");
  // Unlike the swamp, the hurricane keeps the same hover node through every step.
  scene::CBaseNode* hurricaneHover = look(hurricane, "hover");
  const char* hurricaneStages[] = {"2", "3"};
  // After the first step the fire shows both fire2 and fire3, hence "23"; after the second only
  // fire3 remains.
  const char* fireStages[] = {"23", "3"};
  for (int i = 0; i < 2; ++i) {
    EXPECT_FALSE(applyOnce(hurricane, game::WeatherSun));
    EXPECT_FALSE(applyOnce(fire, game::WeatherRainCloud));
    EXPECT_EQ(stages(hurricane, "num"), hurricaneStages[i]);
    EXPECT_EQ(stages(fire, "fire"), fireStages[i]);
    EXPECT_EQ(look(hurricane, "hover"), hurricaneHover);
  }
  EXPECT_TRUE(applyOnce(hurricane, game::WeatherSun));
  EXPECT_TRUE(applyOnce(fire, game::WeatherRainCloud));
  EXPECT_FALSE(hurricane->getBuildingNode()->isVisible());
  EXPECT_TRUE(hurricane->isActive());
  // The fire stays as scenery that can be neither pressed nor highlighted.
  EXPECT_TRUE(fire->getBuildingNode()->isVisible());
  // The finished fire stays visible but is inactive and cannot be hit, so it can no longer be
  // pressed or highlighted.
  EXPECT_FALSE(fire->isActive());
  EXPECT_FALSE(fire->getBuildingNode()->getCanBeHit());
  EXPECT_TRUE(lookShown(fire, "road"));
  for (const char* name : {"hover", "fire3", "bubble"}) EXPECT_FALSE(lookShown(fire, name)) << name;
  EXPECT_FALSE(fire->acceptsWeather(weather(game::WeatherRainCloud)));
  // Kinds 8 and 9 are the hurricane's and the fire's kinds in kMembers; with one site of each
  // finished, neither is counted any more.
  EXPECT_EQ(countOf(8), 0u);
  EXPECT_EQ(countOf(9), 0u);
}

TEST_F(ThreeStepObstacleTest, PanelShowsThreeIconPlacesTicksTitleAndSiteIcon) {
  for (const Member& m : kMembers) {
    SCOPED_TRACE(m.templateName);
    // Cleared for each member so that the cue check below sees only this member's sounds.
    cues.played.clear();
    GQuestObjectNode* s = make(m.templateName);
    const bool sun = m.weather == game::WeatherSun;
    // Filling twice leaves one copy of the icon's children in each place.
    select(s);
    select(s);
    EXPECT_TRUE(shown(area()));
    for (int i = 1; i <= 3; ++i) {
      SCOPED_TRACE(i);
      scene::CSpriteNode* p = scene::castToSpriteNode(place(i));
      ASSERT_NE(p, nullptr);
      EXPECT_TRUE(p->isVisible());
      // The places sit 50 apart starting at x 200: place 1 at 200, place 2 at 250 and place 3 at
      // 300, all at y 30 and z 5.
      EXPECT_EQ(p->getPosition(), vector3df(200.0f + 50.0f * static_cast<f32>(i - 1), 30.0f, 5.0f));
      EXPECT_EQ(p->getAtlasTexture(), sun ? sunFrame : rainFrame);
      // Exactly two children after the double fill is what shows that the second fill did not
      // stack a second copy of the icon's children.
      ASSERT_EQ(p->getChildCount(), 2u);
      EXPECT_EQ(p->getChild(1)->getName(), NameId(sun ? "rays" : "drops"));
    }
    // The three-step panel uses its three places instead, so the single sun, rain and temperature
    // parts stay hidden.
    EXPECT_FALSE(shown(child(area(), "sun")));
    EXPECT_FALSE(shown(child(area(), "rain")));
    EXPECT_FALSE(shown(child(area(), "temp")));
    // No step has been taken yet, so no place is ticked.
    EXPECT_EQ(ticks(), "000");
    EXPECT_EQ(textOf(child(upgrade(), "object_name")), m.title);
    EXPECT_TRUE(shown(child(upgrade(), "object_name")));
    EXPECT_TRUE(shown(child(upgrade(), "icon")));
    EXPECT_EQ(siteIcons(), m.siteIcon);
    // Only the fire (kind 9) plays a cue, one "Fire" for each of the two select calls; the other
    // members play nothing.
    const std::vector<std::string> expected =
        m.kind == 9 ? std::vector<std::string>{"Fire", "Fire"} : std::vector<std::string>{};
    EXPECT_EQ(cues.played, expected);
  }
}

TEST_F(ThreeStepObstacleTest, FilledPanelTicksOnePlacePerStepTaken) {
  // Past two steps the ticks stay as the icon draws them.
  const char* expected[] = {"000", "100", "110", "111"};
  // Each step count gets a fresh swamp, so the steps of one round cannot leak into the next.
  for (s32 steps = 0; steps <= 3; ++steps) {
    SCOPED_TRACE(steps);
    GQuestObjectNode* s = make("swamp");
    // The steps are taken before selecting, so the ticks come from filling the panel and not from
    // updates while it is shown.
    for (s32 i = 0; i < steps; ++i) s->advanceStep(interfaceRoot);
    select(s);
    EXPECT_EQ(ticks(), expected[steps]);
  }
}

TEST_F(ThreeStepObstacleTest, StepsTickTheSharedPanelOnlyForTheSelectedSite) {
  GQuestObjectNode* chosen = make("swamp", vector3df(100.0f, 100.0f, 4.0f));
  GQuestObjectNode* other = make("swamp", vector3df(400.0f, 100.0f, 4.0f));
  select(chosen);
  // A step on the unselected site must not touch the shared panel.
  applyOnce(other, game::WeatherSun);
  EXPECT_EQ(ticks(), "000");
  // The selected site's first step ticks the first place.
  applyOnce(chosen, game::WeatherSun);
  EXPECT_EQ(ticks(), "100");
  applyOnce(other, game::WeatherSun);
  EXPECT_EQ(ticks(), "100");
  applyOnce(chosen, game::WeatherSun);
  EXPECT_EQ(ticks(), "110");
  // The selection moves on: the former site leaves the panel alone.
  chosen->setSelected(false);
  select(other);
  // "110" here reflects the other swamp's own two steps (taken at the unselected applyOnce calls),
  // not the chosen one's.
  EXPECT_EQ(ticks(), "110");
  chosen->advanceStep(interfaceRoot);
  // A step on the formerly selected site leaves the panel as it is.
  EXPECT_EQ(ticks(), "110");
}

TEST_F(ThreeStepObstacleTest, HidingThePanelUndoesWhatFillingShowed) {
  for (const Member& m : kMembers) {
    SCOPED_TRACE(m.templateName);
    GQuestObjectNode* s = make(m.templateName);
    select(s);
    s->hideWeatherPanel(interfaceRoot);
    EXPECT_FALSE(shown(area()));
    // Every child of the area must be hidden, not only the area node itself.
    for (u32 i = 0; i < area()->getChildCount(); ++i) EXPECT_FALSE(area()->getChild(i)->isVisible()) << i;
    EXPECT_FALSE(shown(child(upgrade(), "object_name")));
    EXPECT_EQ(siteIcons(), "");
    // The rest of the interface stays visible; hiding touches only what filling showed.
    for (const char* name : {"money", "energy", "upgrade", "menu_button"})
      EXPECT_TRUE(shown(child(interfaceRoot, name))) << name;
  }
}

TEST_F(ThreeStepObstacleTest, SelectedSwampRemovedHidesItsPanelAndTwoSwampsClearTheFlagTogether) {
  GQuestObjectNode* first = make("swamp", vector3df(100.0f, 100.0f, 4.0f));
  GQuestObjectNode* second = make("swamp", vector3df(400.0f, 100.0f, 4.0f));
  // Two swamps of kind 0 give a count of 2 and raise the flag.
  EXPECT_EQ(countOf(0), 2u);
  EXPECT_TRUE(flagOf(0));
  select(first);
  // The third step removes the selected swamp: it is deselected and its panel and site icons are
  // cleared.
  for (int i = 0; i < 3; ++i) applyOnce(first, game::WeatherSun);
  EXPECT_EQ(first->getStep(), 3);
  EXPECT_FALSE(first->isSelected());
  EXPECT_FALSE(shown(area()));
  EXPECT_EQ(siteIcons(), "");
  EXPECT_EQ(countOf(0), 1u);
  // With one swamp still standing, the count drops to 1 but the flag stays set.
  EXPECT_TRUE(flagOf(0));
  EXPECT_EQ(second->getStep(), 0);
  for (int i = 0; i < 3; ++i) applyOnce(second, game::WeatherSun);
  EXPECT_EQ(countOf(0), 0u);
  // The flag is cleared only when the last swamp of the kind is gone.
  EXPECT_FALSE(flagOf(0));
  // Gone from the map: neither takes weather again, so nothing is reported twice.
  EXPECT_FALSE(first->getBuildingNode()->isVisible());
  EXPECT_FALSE(second->getBuildingNode()->isVisible());
}

}  // namespace
}  // namespace quarl::test
