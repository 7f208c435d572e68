// The dam of stones, the forest and the cow: what they take, what one application of their
// weather does to them and to the truck's records, the collect press, the hover feedback of the
// collect button and the panel they fill.
#include "game/world/ResourceSiteNodes.h"

#include "engine/scene/NodeState.h"
#include "tests/game/world/SiteFixture.h"

namespace quarl::test {
namespace {

using game::GQuestDamOfStonesNode;
using game::GQuestForestNode;
using game::GQuestMaterialSiteNode;

class ResourceSiteTest : public SiteFixture {
protected:
  // true builds the dam of stones from the "dam_of_stones" level node, and false builds the forest
  // from "forest".
  GQuestMaterialSiteNode* material(bool dam) {
    if (dam) return site<GQuestDamOfStonesNode>("dam_of_stones");
    return site<GQuestForestNode>("forest");
  }
};

struct MaterialCase {
  bool dam;
  game::QuestKind kind;
  s32 type;
  const char* name;
  const char* suffix;
  f32 width, height;
  // weather is the one kind the site accepts, and otherWeather is the kind the test expects it to
  // refuse.
  game::WeatherKind weather, otherWeather;
  vector2d<s32> anchor;
  const char* button;
  u32 stone, wood;
  const char* cue;
  // hoverAt is where the "hover" outline is found after one weather application.
  vector3df hoverAt;
  bool hoverShown, activeAfter, counted;
};

// Level node at (500.5, 300.7).
const MaterialCase kMaterialCases[] = {
    {true, 2, 15, "dam_of_stones", "_dam_of_stones", 90.0f, 70.0f, game::WeatherLightningCloud, game::WeatherWind,
     {545, 270}, "CollectStonesButton", 2, 0, "Collect_stone", {-1000.0f, -1000.0f, -1000.0f}, false, true, true},
    {false, 11, game::kNoBuildingType, "tree", "_forest", 192.0f, 183.0f, game::WeatherWind,
     game::WeatherLightningCloud, {592, 360}, "CollectForestButton", 0, 1, "Collect_wood",
     {-1000.0f, -1000.0f, -100.0f}, false, false, false},
};

TEST_F(ResourceSiteTest, BuiltFromItsLevelNodeWithItsKindLookAndAnchor) {
  for (const MaterialCase& c : kMaterialCases) {
    SCOPED_TRACE(c.name);
    GQuestMaterialSiteNode* s = material(c.dam);
    EXPECT_EQ(s->getQuestKind(), c.kind);
    EXPECT_EQ(s->getBuildingType(), c.type);
    EXPECT_EQ(std::string(s->getLevelIconName().c_str()), c.name);
    const std::string nodeName(s->getBuildingNode()->getName().getName().c_str());
    EXPECT_EQ(nodeName, std::string(s->getNodeName().c_str()) + c.suffix);
    // The z of 4 comes from the fixture's default site position.
    EXPECT_EQ(s->getBuildingNode()->getPosition(), vector3df(500.5f, 300.7f, 4.0f));
    EXPECT_EQ(s->getBuildingNode()->getBounds(), vector3df(c.width, c.height, 0.0f));
    EXPECT_EQ(s->getAnchorPosition(), c.anchor);
    EXPECT_TRUE(lookShown(s, "num1"));
    EXPECT_EQ(s->getStep(), 0);
    EXPECT_TRUE(s->isActive());
  }
}

TEST_F(ResourceSiteTest, OneApplicationOfItsWeatherBreaksItUpAndOnlyTheDamIsCounted) {
  for (const MaterialCase& c : kMaterialCases) {
    SCOPED_TRACE(c.name);
    // The truck's records and cargo are cleared, so each case starts from zero counts, flags and
    // material.
    truck->questCounts.clear();
    truck->questFlags.clear();
    truck->cargo.clear();
    GQuestMaterialSiteNode* s = material(c.dam);
    // The level build records the dam of stones only.
    if (c.dam) truck->onQuestAdded(c.kind);
    EXPECT_FALSE(s->acceptsWeather(weather(c.otherWeather)));
    game::GWeatherNode* w = weather(c.weather);
    ASSERT_TRUE(s->acceptsWeather(w));
    // After release the bubble hides, and the same weather kind is refused from then on.
    release(s, w);
    EXPECT_FALSE(lookShown(s, "bubble"));
    EXPECT_FALSE(s->acceptsWeather(weather(c.weather))) << "the bubble is gone";
    EXPECT_FALSE(shown(s->getMaterialButton()));

    // One application moves the step to 5. Since 5 is at least 3, endWeather reports the site's
    // kind to the truck and returns true.
    EXPECT_TRUE(endWeather(s));
    EXPECT_EQ(s->getStep(), 5);
    EXPECT_TRUE(shown(s->getMaterialButton()));
    EXPECT_FALSE(lookShown(s, "num1"));
    // The forest's outline ends at z -100 rather than the dam's -1000.
    EXPECT_EQ(look(s, "hover")->getPosition(), c.hoverAt);
    // After breaking up, the dam stays active and the forest does not.
    EXPECT_EQ(s->isActive(), c.activeAfter);
    if (!c.hoverShown) {
      EXPECT_FALSE(lookShown(s, "hover"));
    }
    // The dam's entry (2) clears with its last site; the forest touches no entry.
    for (u32 entry = 0; entry < game::kQuestEntryCount; ++entry) {
      EXPECT_EQ(truck->questCounts.values[entry], 0u) << entry;
      EXPECT_EQ(truck->questFlags.values[entry], 0u) << entry;
    }
    EXPECT_EQ(stone() + wood(), 0u) << "nothing before the press";

    cues.played.clear();
    // The press hides the building, adds the case's stone or wood to the cargo, plays exactly one
    // cue and updates the first cargo text line.
    s->collectMaterial(truck);
    EXPECT_FALSE(s->getBuildingNode()->isVisible());
    EXPECT_EQ(stone(), c.stone);
    EXPECT_EQ(wood(), c.wood);
    EXPECT_EQ(cues.played, std::vector<std::string>{c.cue});
    const std::string line = textOf(cargoText->getChild(0));
    // The cargo line is expected to hold ": " followed by the amount just added, for example ": 2"
    // for the dam.
    EXPECT_NE(line.find(": " + std::to_string(c.stone + c.wood)), std::string::npos) << line;
  }
}

// The level build counts the dam twice, so the first break lowers the count to 1 and keeps the
// flag. Only the second break clears both.
TEST_F(ResourceSiteTest, DamCountedTwiceKeepsItsFlagUntilTheSecondBreaks) {
  GQuestMaterialSiteNode* first = material(true);
  GQuestMaterialSiteNode* second = material(true);
  truck->onQuestAdded(2);
  truck->onQuestAdded(2);
  EXPECT_TRUE(endWeather(first));
  EXPECT_TRUE(questFlag(2));
  EXPECT_EQ(questCount(2), 1u);
  EXPECT_TRUE(endWeather(second));
  EXPECT_FALSE(questFlag(2));
  EXPECT_EQ(questCount(2), 0u);
}

TEST_F(ResourceSiteTest, CollectButtonHoverEntersHitUnderTheCursorAndMoveOnlyOnce) {
  for (const MaterialCase& c : kMaterialCases) {
    SCOPED_TRACE(c.name);
    GQuestMaterialSiteNode* s = material(c.dam);
    // The world transform is refreshed first so that the hover tests below measure against the
    // button's placed position.
    s->getBuildingNode()->refreshWorldTransform();
    scene::CBaseNode* bg = child(s->getMaterialButton(), "bg");
    ASSERT_NE(bg, nullptr);
    // bg (60 x 60) sits at the button's offset below the building node.
    const vector3df origin = s->getMaterialButton()->getPosition() + vector3df(500.5f, 300.7f, 4.0f);
    s->showOverwork(vector3df(0.0f, 0.0f, 0.0f));
    ASSERT_EQ(stateOf(bg), "Move");
    // Comparing the state object pointer catches a re-entry of "Move" that the state name alone
    // would miss.
    scene::CNodeState* moveState = bg->getCurrentState();
    s->showOverwork(vector3df(1.0f, 1.0f, 0.0f));
    EXPECT_EQ(bg->getCurrentState(), moveState) << "Move is not entered again";
    // The edge is outside; one unit in is inside, and "Hit" is set on every update.
    s->showOverwork(origin + vector3df(0.0f, 30.0f, 0.0f));
    EXPECT_EQ(stateOf(bg), "Move");
    s->showOverwork(origin + vector3df(1.0f, 30.0f, 0.0f));
    EXPECT_EQ(stateOf(bg), "Hit");
    s->showOverwork(origin + vector3df(59.0f, 59.0f, 0.0f));
    EXPECT_EQ(stateOf(bg), "Hit");
    s->showOverwork(origin + vector3df(60.0f, 30.0f, 0.0f));
    EXPECT_EQ(stateOf(bg), "Move");
    // The collect button answers drags whatever its state.
    s->setCollectButtonHittable(false);
    EXPECT_FALSE(s->getMaterialButton()->getCanBeHit());
    s->setCollectButtonHittable(true);
    EXPECT_TRUE(s->getMaterialButton()->getCanBeHit());
  }
}

TEST_F(ResourceSiteTest, PanelShowsTheOneWeatherIconTitleAndSiteIconThenHidesThem) {
  for (const MaterialCase& c : kMaterialCases) {
    SCOPED_TRACE(c.name);
    GQuestMaterialSiteNode* s = material(c.dam);
    // tmp1 is hidden and given a stale child, so the fill is seen to show it and replace its
    // children.
    area("tmp1")->setVisible(false);
    add<scene::CBaseNode>(area("tmp1"), "stale");
    s->fillUpgradePanel(true, ui);
    EXPECT_TRUE(shown(panel("podl_weather")));
    EXPECT_EQ(shownChildren(panel("podl_weather")), "tmp1");
    // tmp1's x changes from the fixture's 80 to 30, while its y of 7 and z of 2 stay.
    EXPECT_EQ(area("tmp1")->getPosition(), vector3df(30.0f, 7.0f, 2.0f));
    EXPECT_EQ(shownChildren(area("tmp1")), "glow") << "the old children go, the icon's come";
    EXPECT_EQ(child(area("tmp1"), "stale"), nullptr);
    EXPECT_EQ(shownChildren(panel("icon")), c.name);
    EXPECT_EQ(textOf(panel("object_name")), c.dam ? "%DamOfStones%" : "%Forest%");
    EXPECT_TRUE(shown(panel("object_name")));

    // hideWeatherPanel hides the weather area, every site icon and the title.
    s->hideWeatherPanel(ui);
    EXPECT_FALSE(shown(panel("podl_weather")));
    EXPECT_EQ(shownChildren(panel("podl_weather")), "");
    EXPECT_EQ(shownChildren(panel("icon")), "");
    EXPECT_FALSE(shown(panel("object_name")));
  }
}

TEST_F(ResourceSiteTest, CowShowsItsMilkButtonAfterOnePartlyCloudyAndIsNeverReported) {
  // The cow stands at (100, 50, 1), and its anchor comes out as (99, 50).
  game::GQuestCowNode* cow = site<game::GQuestCowNode>("cow", vector3df(100.0f, 50.0f, 1.0f));
  EXPECT_EQ(cow->getQuestKind(), game::kNoQuestKind);
  EXPECT_EQ(cow->getBuildingType(), 11);
  EXPECT_EQ(std::string(cow->getLevelIconName().c_str()), "");
  EXPECT_EQ(cow->getBuildingNode()->getBounds(), vector3df(64.0f, 45.0f, 0.0f));
  EXPECT_EQ(cow->getAnchorPosition(), (vector2d<s32>{99, 50}));
  EXPECT_FALSE(lookShown(cow, "MilkButton"));
  EXPECT_FALSE(shown(child(look(cow, "buttons"), "OverworkMilkButton")));
  EXPECT_FALSE(cow->isConnectedToFactory());
  EXPECT_FALSE(cow->acceptsWeather(weather(game::WeatherSun)));
  game::GWeatherNode* w = weather(game::WeatherPartlyCloudy);
  ASSERT_TRUE(cow->acceptsWeather(w));
  release(cow, w);
  // The cow's step stays 0, so endWeather makes no report and returns false, yet the milk button
  // now shows.
  EXPECT_FALSE(endWeather(cow));
  EXPECT_EQ(cow->getStep(), 0);
  EXPECT_TRUE(lookShown(cow, "MilkButton"));
  EXPECT_FALSE(cow->acceptsWeather(weather(game::WeatherPartlyCloudy)));
  // It fills no panel.
  cow->fillUpgradePanel(true, ui);
  // The fill leaves the panel as the fixture built it: all eight icons shown and an empty title.
  EXPECT_EQ(shownChildren(panel("icon")), "dam_of_stones,tree,road,bridge,lighthouse,port,mine,factory");
  EXPECT_EQ(textOf(panel("object_name")), "");
  for (u32 entry = 0; entry < game::kQuestEntryCount; ++entry) EXPECT_EQ(truck->questCounts.values[entry], 0u);

  // The "withFactory" flag on the level node connects the cow to a factory and shows its overwork
  // milk button.
  game::GQuestCowNode* factoryCow = site<game::GQuestCowNode>("cow", vector3df(), {"withFactory"});
  EXPECT_TRUE(factoryCow->isConnectedToFactory());
  EXPECT_TRUE(shown(child(look(factoryCow, "buttons"), "OverworkMilkButton")));
}

}  // namespace
}  // namespace quarl::test
