// The repair and construction sites: the lighthouse's variants, the work timer's end, what each
// member asks for and shows in the panel, the workers' sound, and the truck's records at each end.
#include "game/world/RepairSiteNodes.h"

#include "engine/ui/SoundNode.h"
#include "tests/game/world/SiteFixture.h"

namespace quarl::test {
namespace {

using game::GQuestLighthouseNode;
using game::GQuestRepairSiteNode;

class RepairSiteTest : public SiteFixture {
protected:
  // The node class is chosen by template name. Any name other than the three listed becomes a
  // GQuestLighthouseNode, which is how lighthouse0, lighthouse01 and lighthouse are all made.
  GQuestRepairSiteNode* make(const char* templateName) {
    const std::string t(templateName);
    if (t == "broken_road") return site<game::GQuestBrokenRoadNode>(templateName);
    if (t == "broken_bridge") return site<game::GQuestBrokenBridgeNode>(templateName);
    if (t == "port") return site<game::GQuestPortNode>(templateName);
    return site<GQuestLighthouseNode>(templateName);
  }
  // The panel's cost rows as "row=text" pairs, and the button's label ("-" when hidden).
  std::string costShown() {
    // Rows are read in the fixed order stone, wood, money, energy, and only visible rows are
    // joined. For example, the bridge gives "stone=3,wood=1".
    std::string text;
    for (const char* row : {"stone", "wood", "money", "energy"})
      if (shown(area(row))) text += std::string(text.empty() ? "" : ",") + row + "=" + rowText(row);
    return text;
  }
  // The label is read from text_center, while the button's other text child is expected to stay
  // empty.
  std::string label() { return shown(child(ui, "upgr_button")) ? textOf(button("text_center")) : "-"; }
};

TEST_F(RepairSiteTest, LighthouseVariantsTakeKindTypeRunAndHighlightFromTheirLevelNode) {
  struct Case {
    const char* templateName;
    game::QuestKind kind;
    s32 type;
    bool run;
    const char* hoverZ;  // which outline "hover" is: the destroyed one sits at z 2
    const char* title;
  };
  // lighthouse0 and lighthouse01 are both the destroyed variant (kind 15, type 28) and differ only
  // in whether a run is offered afterward. lighthouse is the built one (kind 16, type 29).
  const Case cases[] = {{"lighthouse0", 15, 28, false, "2", "%DestroyedLighthouse%"},
                        {"lighthouse01", 15, 28, true, "2", "%DestroyedLighthouse%"},
                        {"lighthouse", 16, 29, true, "1", "%Lighthouse%"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.templateName);
    GQuestLighthouseNode* s = static_cast<GQuestLighthouseNode*>(make(c.templateName));
    EXPECT_EQ(s->getQuestKind(), c.kind);
    EXPECT_EQ(s->getBuildingType(), c.type);
    EXPECT_EQ(s->isRunOffered(), c.run);
    // The z of the outline named "hover" tells which outline serves as the highlight, so it is
    // compared as an integer string.
    EXPECT_EQ(std::to_string(static_cast<int>(look(s, "hover")->getPosition().z)), c.hoverZ);
    const bool destroyed = c.type == 28;
    EXPECT_EQ(look(s, "hover2") != nullptr, destroyed);
    EXPECT_EQ(look(s, "hover1") != nullptr, !destroyed);
    EXPECT_EQ(lookShown(s, "lighthouse0"), destroyed);
    EXPECT_EQ(lookShown(s, "indicator"), destroyed);
    EXPECT_EQ(lookShown(s, "lighthouse1"), !destroyed);
    EXPECT_EQ(s->getDisplayName(), stringw(c.title));
    EXPECT_EQ(std::string(s->getLevelIconName().c_str()), "lighthouse");
    // All three variants share the same 48 by 108 bounds whatever their state.
    EXPECT_EQ(s->getBuildingNode()->getBounds(), vector3df(48.0f, 108.0f, 0.0f));
  }
}

TEST_F(RepairSiteTest, MembersTableOfLookTimerBarCostAndAffordability) {
  struct Case {
    const char* templateName;
    game::QuestKind kind;
    s32 type;
    const char* name;
    const char* suffix;
    vector3df timerBar;  // level node at (500.5, 300.7, 4)
    const char* cost;
    const char* label;
    // {money, energy, stone, wood}: the least that affords, and each one short by one.
    u32 least[4];
  };
  // The timer bar sits 10 above the level node (290.7), and its x is offset per member: -50 for
  // road and lighthouse, -20 for bridge, +25 for port.
  const Case cases[] = {
      {"broken_road", 3, 16, "road", "_broken_road", {450.5f, 290.7f, 4.0f}, "stone=2", "%Repair%", {0, 0, 2, 0}},
      {"broken_bridge", 4, 17, "bridge", "_broken_bridge", {480.5f, 290.7f, 4.0f}, "stone=3,wood=1", "%Repair%",
       {0, 0, 3, 1}},
      {"port", 5, 18, "port", "_port", {525.5f, 290.7f, 4.0f}, "wood=2,money=1000", "%Repair%", {1000, 0, 0, 2}},
      {"lighthouse0", 15, 28, "lighthouse", "_lighthouse", {450.5f, 290.7f, 4.0f}, "stone=5", "%Construct%",
       {0, 0, 5, 0}},
      {"lighthouse", 16, 29, "lighthouse", "_lighthouse", {450.5f, 290.7f, 4.0f}, "energy=1000", "%Run%",
       {0, 1000, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.templateName);
    GQuestRepairSiteNode* s = make(c.templateName);
    EXPECT_EQ(s->getQuestKind(), c.kind);
    EXPECT_EQ(s->getBuildingType(), c.type);
    EXPECT_EQ(std::string(s->getLevelIconName().c_str()), c.name);
    EXPECT_EQ(std::string(s->getBuildingNode()->getName().getName().c_str()),
              std::string(s->getNodeName().c_str()) + c.suffix);
    EXPECT_EQ(s->getTimerBar()->getPosition(), c.timerBar);
    EXPECT_FALSE(s->getTimerBar()->isVisible());
    // For these members the anchor x is the level x plus the bounds width minus 65, truncated. A
    // 48-wide lighthouse gives 500.5 + 48 - 65 = 483.5, so 483. The y of 300.7 truncates to 300.
    EXPECT_EQ(s->getAnchorPosition(), (vector2d<s32>{static_cast<s32>(500.5f + s->getBuildingNode()->getBounds().x - 65.0f), 300}));
    EXPECT_FALSE(s->acceptsWeather(weather(game::WeatherLightningCloud)));

    // least follows canAfford's argument order of money, energy, stone, wood, not the order of the
    // panel rows.
    const u32* l = c.least;
    EXPECT_TRUE(s->canAfford(l[0], l[1], l[2], l[3]));
    // Each nonzero amount is lowered by one and must then fail. Zero entries are skipped, because
    // decrementing a u32 zero would wrap to its largest value.
    for (int i = 0; i < 4; ++i) {
      if (l[i] == 0) continue;
      u32 v[4] = {l[0], l[1], l[2], l[3]};
      --v[i];
      EXPECT_FALSE(s->canAfford(v[0], v[1], v[2], v[3])) << "short of item " << i;
    }

    // The panel starts in the wrong state (every row shown, the button unhittable, the dark
    // background shown), so the checks below prove that fillUpgradePanel hides unused rows,
    // enables the button and swaps the background.
    for (const char* row : {"stone", "wood", "money", "energy"}) area(row)->setVisible(true);
    child(ui, "upgr_button")->setCanBeHit(false);
    button("bg_dark")->setVisible(true);
    s->fillUpgradePanel(true, ui);
    EXPECT_EQ(costShown(), c.cost);
    EXPECT_EQ(label(), c.label);
    EXPECT_EQ(textOf(button("text")), "");
    EXPECT_TRUE(child(ui, "upgr_button")->getCanBeHit());
    EXPECT_TRUE(shown(button("bg")));
    EXPECT_FALSE(shown(button("bg_dark")));
    // Only the member's own icon stays shown among the eight in the fixture.
    EXPECT_EQ(shownChildren(panel("icon")), c.name);

    // While working it affords nothing and leaves the panel as it is.
    s->startUpgrade(10000.0f);
    // While a site is upgrading, canAfford refuses even amounts far above any cost.
    EXPECT_FALSE(s->canAfford(100000, 100000, 100, 100));
    // The button, a row and the title are hidden first, so the second fill is shown to leave them
    // hidden while work runs.
    child(ui, "upgr_button")->setVisible(false);
    area("stone")->setVisible(false);
    panel("object_name")->setVisible(false);
    s->fillUpgradePanel(true, ui);
    EXPECT_EQ(label(), "-");
    EXPECT_FALSE(shown(panel("object_name")));
  }
}

TEST_F(RepairSiteTest, TenSecondWorkEndsWhenTheSummedStepsReach9999) {
  struct Case {
    f32 duration;
    u32 dt;
    int ticks;
  };
  // The timer starts at 1 ms.
  for (const Case& c : {Case{10000.0f, 100, 100}, Case{10000.0f, 9999, 1}, Case{10000.0f, 9998, 2},
                        Case{5000.0f, 1000, 5}, Case{5000.0f, 4998, 2}}) {
    SCOPED_TRACE(c.dt);
    GQuestRepairSiteNode* road = make("broken_road");
    // The road's kind 3 is recorded first, so the report made when the work ends can be seen
    // clearing its flag.
    truck->onQuestAdded(3);
    road->startUpgrade(c.duration);
    EXPECT_TRUE(road->getTimerBar()->isVisible());
    EXPECT_TRUE(lookShown(road, "workers"));
    EXPECT_EQ(ticksToEnd(road, c.dt), c.ticks);
    EXPECT_FALSE(road->isUpgrading());
    EXPECT_FALSE(road->getTimerBar()->isVisible());
    // When the work ends, the filled part of the bar goes back to zero width.
    EXPECT_EQ(child(road->getTimerBar(), "timing_full")->getBounds().x, 0.0f);
    // The road's building node hides at the end, because the road leaves the field.
    EXPECT_FALSE(road->getBuildingNode()->isVisible());
    EXPECT_FALSE(questFlag(3));
  }
}

TEST_F(RepairSiteTest, TimerBarFollowsTheProgress) {
  GQuestRepairSiteNode* bridge = make("broken_bridge");
  bridge->startUpgrade(10000.0f);
  // 1 ms at start plus 4999 makes 5000 of 10000 ms, so the work is not over yet and the progress
  // is exactly half.
  EXPECT_FALSE(tick(bridge, 4999));
  EXPECT_FLOAT_EQ(bridge->getUpgradeProgress(), 0.5f);
  const f32 full = child(bridge->getTimerBar(), "timing_empty")->getBounds().x;
  // The filled part's width is the empty part's full width scaled by the progress.
  EXPECT_FLOAT_EQ(child(bridge->getTimerBar(), "timing_full")->getBounds().x, full * 0.5f);
}

// The port and the bridge stay on the field mended: the mended part shows, the broken one (the
// bridge's gap) goes, and nothing is left to pay for. The road leaves the field (above).
TEST_F(RepairSiteTest, FinishChangesEachMemberAsItsEndSays) {
  // The cargo given to each case covers its cost (port: wood 2; bridge: stone 3 and wood 1). So
  // the refused payment below comes from the finished state and not from a shortage.
  const struct {
    const char* templateName;
    const char* mended;
    const char* broken;  // hidden at the end; nullptr: the ruin stays under the mended part
    const char* title;
    u32 stone, wood;
  } cases[] = {{"port", "port1", nullptr, "%Port%", 0, 10}, {"broken_bridge", "bridge1", "bridge", "%Bridge%", 10, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.templateName);
    GQuestRepairSiteNode* site = make(c.templateName);
    EXPECT_FALSE(lookShown(site, c.mended));
    site->startUpgrade(10000.0f);
    EXPECT_TRUE(lookShown(site, "workers"));
    site->finishUpgrade();
    EXPECT_TRUE(site->getBuildingNode()->isVisible());
    EXPECT_TRUE(lookShown(site, c.mended));
    if (c.broken) {
      EXPECT_FALSE(lookShown(site, c.broken));
    }
    // Only members whose look has an indicator are checked for it.
    if (look(site, "indicator")) {
      EXPECT_FALSE(lookShown(site, "indicator"));
    }
    EXPECT_FALSE(lookShown(site, "workers"));
    EXPECT_FALSE(site->getSoundNode()->getPlay());
    // The mended site shows title and icon but no cost or button; it cannot be paid again.
    child(ui, "upgr_button")->setVisible(true);
    site->fillUpgradePanel(true, ui);
    EXPECT_EQ(label(), "-");
    EXPECT_FALSE(shown(panel("podl_weather")));
    EXPECT_EQ(textOf(panel("object_name")), c.title);
    EXPECT_EQ(shownChildren(panel("icon")), std::string(site->getLevelIconName().c_str()));
    EXPECT_FALSE(site->currentCost().offered);
    EXPECT_FALSE(site->canAfford(100000, 100000, 100, 100));
    u32 money = 5000, energy = 0;
    stone() = c.stone;
    wood() = c.wood;
    // Paying after the end fails and leaves money and wood as they were.
    EXPECT_FALSE(site->payAndStart(money, energy, truck->cargo, 10000.0f));
    EXPECT_EQ(money, 5000u);
    EXPECT_EQ(wood(), c.wood);
  }
}

TEST_F(RepairSiteTest, StartingASecondSiteSilencesTheFirstWorkersSound) {
  GQuestRepairSiteNode* road = make("broken_road");
  GQuestRepairSiteNode* bridge = make("broken_bridge");
  // The workers' sound cue is named "Workers".
  EXPECT_EQ(road->getSoundNode()->getSoundCueName(), NameId("Workers"));
  road->startUpgrade(10000.0f);
  EXPECT_TRUE(road->getSoundNode()->getPlay());
  bridge->startUpgrade(10000.0f);
  EXPECT_FALSE(road->getSoundNode()->getPlay());
  EXPECT_TRUE(bridge->getSoundNode()->getPlay());
  // Starting the bridge silences the road's sound, while the road's work keeps running.
  EXPECT_TRUE(road->isUpgrading()) << "only the sound stops";
}

TEST_F(RepairSiteTest, PayAndStartTakesTheCostOnlyWhenCovered) {
  GQuestRepairSiteNode* bridge = make("broken_bridge");
  // The bridge costs no money or energy, so these stay the same through a successful payment.
  u32 money = 10, energy = 20;
  stone() = 3;
  wood() = 0;
  // With wood 0 the cost is not covered, and nothing is taken: the stone stays at 3.
  EXPECT_FALSE(bridge->payAndStart(money, energy, truck->cargo, 10000.0f));
  EXPECT_FALSE(bridge->isUpgrading());
  EXPECT_EQ(stone(), 3u);
  wood() = 1;
  // The exact cost of stone 3 and wood 1 is covered, and both counters drop to 0.
  EXPECT_TRUE(bridge->payAndStart(money, energy, truck->cargo, 10000.0f));
  EXPECT_EQ(stone(), 0u);
  EXPECT_EQ(wood(), 0u);
  EXPECT_EQ(money, 10u);
  EXPECT_EQ(energy, 20u);
  EXPECT_TRUE(bridge->isUpgrading());
  stone() = 3;
  wood() = 1;
  // A site that is already working refuses a second payment and takes no cargo.
  EXPECT_FALSE(bridge->payAndStart(money, energy, truck->cargo, 10000.0f)) << "already working";
  EXPECT_EQ(stone(), 3u);
}

TEST_F(RepairSiteTest, Lighthouse01IsBuiltThenRunReportingEachEntryOnce) {
  GQuestLighthouseNode* s = static_cast<GQuestLighthouseNode*>(make("lighthouse01"));
  // The level build counts it in both entries.
  truck->onQuestAdded(15);
  truck->onQuestAdded(16);
  // The energy is set at 999, one short of the later run's 1000. The build itself costs only stone
  // 5.
  u32 money = 0, energy = 999;
  stone() = 5;
  ASSERT_TRUE(s->payAndStart(money, energy, truck->cargo, 10000.0f));
  EXPECT_EQ(stone(), 0u);
  EXPECT_TRUE(lookShown(s, "workers"));
  EXPECT_TRUE(s->getSoundNode()->getPlay());
  // 100 ticks of 100 ms reach 1 + 10000, while 99 ticks reach only 9901.
  EXPECT_EQ(ticksToEnd(s, 100), 100);

  // tick reports kind 15 as removed before switching the site to 16, so the flag for 15 clears
  // while 16's flag, set by the level build, stays.
  EXPECT_FALSE(questFlag(15));
  EXPECT_TRUE(questFlag(16));
  EXPECT_EQ(s->getQuestKind(), 16);
  EXPECT_EQ(s->getBuildingType(), 29);
  EXPECT_TRUE(lookShown(s, "lighthouse1"));
  EXPECT_FALSE(lookShown(s, "lighthouse0"));
  EXPECT_FALSE(lookShown(s, "indicator"));
  EXPECT_FALSE(lookShown(s, "workers"));
  EXPECT_FALSE(s->getSoundNode()->getPlay());
  EXPECT_EQ(s->getDisplayName(), stringw(u"%Lighthouse%"));
  // The built outline (z 1) is the highlight now; the destroyed one is gone.
  EXPECT_EQ(look(s, "hover")->getPosition().z, 1.0f);
  EXPECT_EQ(look(s, "hover2"), nullptr);
  EXPECT_TRUE(s->isRunOffered());

  s->fillUpgradePanel(true, ui);
  EXPECT_EQ(costShown(), "energy=1000");
  EXPECT_EQ(label(), "%Run%");
  // One energy short of 1000, the run can be neither afforded nor paid.
  EXPECT_FALSE(s->canAfford(0, 999, 100, 100));
  EXPECT_FALSE(s->payAndStart(money, energy, truck->cargo, 10000.0f));
  energy = 1000;
  ASSERT_TRUE(s->payAndStart(money, energy, truck->cargo, 10000.0f));
  EXPECT_EQ(energy, 0u);
  EXPECT_FALSE(lookShown(s, "workers")) << "the run has no workers";
  EXPECT_FALSE(s->getSoundNode()->getPlay());
  // The run also lasts 10000 ms and ends after 100 ticks of 100.
  EXPECT_EQ(ticksToEnd(s, 100), 100);
  EXPECT_FALSE(questFlag(16));
  // After the run is reported, both entries are back at zero.
  EXPECT_EQ(questCount(15), 0u);
  EXPECT_EQ(questCount(16), 0u);
  EXPECT_TRUE(lookShown(s, "light"));
  EXPECT_FALSE(s->isRunOffered());
  child(ui, "upgr_button")->setVisible(true);
  s->fillUpgradePanel(true, ui);
  EXPECT_EQ(label(), "-");
  EXPECT_EQ(costShown(), "");
  u32 plenty = 5000;
  // Once the run is done, even 5000 energy buys nothing more.
  EXPECT_FALSE(s->payAndStart(money, plenty, truck->cargo, 10000.0f)) << "nothing left to run";
}

TEST_F(RepairSiteTest, Lighthouse0EndsBuiltWithoutARunAndTheCountsStayAtZero) {
  GQuestLighthouseNode* s = static_cast<GQuestLighthouseNode*>(make("lighthouse0"));
  truck->onQuestAdded(15);
  s->startUpgrade(10000.0f);
  // 1 + 10000 reaches the 10000 ms duration in a single tick.
  EXPECT_EQ(ticksToEnd(s, 10000), 1);
  EXPECT_FALSE(questFlag(15));
  // Entry 16 was never added for this variant, and its count stays at 0 after the build ends.
  EXPECT_EQ(questCount(16), 0u) << "never below 0";
  EXPECT_FALSE(s->isRunOffered());
  child(ui, "upgr_button")->setVisible(true);
  s->fillUpgradePanel(true, ui);
  EXPECT_EQ(label(), "-");
  EXPECT_EQ(textOf(panel("object_name")), "%Lighthouse%");
  EXPECT_TRUE(lookShown(s, "lighthouse1"));
  EXPECT_FALSE(lookShown(s, "light"));
}

TEST_F(RepairSiteTest, EndOfWorkHidesThePanelsSitePart) {
  GQuestRepairSiteNode* road = make("broken_road");
  road->fillUpgradePanel(true, ui);
  ASSERT_TRUE(shown(panel("object_name")));
  road->startUpgrade(10000.0f);
  // 5000 ms ticks reach 5001 and then 10001, so the work ends on the second tick, where tick hides
  // the panel's site part.
  ASSERT_EQ(ticksToEnd(road, 5000), 2);
  EXPECT_FALSE(shown(panel("object_name")));
  EXPECT_FALSE(shown(panel("podl_weather")));
  EXPECT_EQ(shownChildren(panel("podl_weather")), "");
  // The road's icon under "icon" is hidden along with the title and the weather area.
  EXPECT_FALSE(shown(child(panel("icon"), "road")));
}

}  // namespace
}  // namespace quarl::test
