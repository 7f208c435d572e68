// The mine: open and closed looks, the bought flag, runs from the panel and the start button at
// the configured energy price, the waiting stone, the panel and the collect button's hover.
#include "game/world/MineNode.h"

#include "engine/ui/SoundNode.h"
#include "tests/game/world/SiteFixture.h"

namespace quarl::test {
namespace {

using game::GQuestMineNode;

// Every helper used below (mine, look, lookShown, panel, truck, cues, stone) comes from
// SiteFixture; this class adds nothing.
class MineTest : public SiteFixture {};

// "mine" builds the open look and "mine0" the closed one. Both share kind, building type, bounds,
// timer bar, anchor and sound cue; they differ only in which look nodes exist and are shown.
TEST_F(MineTest, OpenAndClosedMinesStartUnboughtAndBuyingSetsTheFlagOnly) {
  struct Case {
    const char* templateName;
    bool closed;
  };
  for (const Case& c : {Case{"mine", false}, Case{"mine0", true}}) {
    SCOPED_TRACE(c.templateName);
    GQuestMineNode* m = mine(c.templateName);
    EXPECT_EQ(m->getQuestKind(), 12);
    EXPECT_EQ(m->getBuildingType(), 25);
    EXPECT_EQ(std::string(m->getLevelIconName().c_str()), "mine");
    EXPECT_EQ(m->getBuildingNode()->getBounds(), vector3df(119.0f, 141.0f, 0.0f));
    EXPECT_EQ(m->getTimerBar()->getPosition(), vector3df(175.0f, 100.0f, 3.0f));
    EXPECT_EQ(m->getAnchorPosition(), (vector2d<s32>{254, 100}));
    EXPECT_EQ(m->getSoundNode()->getSoundCueName(), NameId("Mine"));
    EXPECT_FALSE(shown(m->getStoneButton()));
    EXPECT_FALSE(m->acceptsWeather(weather(game::WeatherLightningCloud)));
    EXPECT_EQ(lookShown(m, "mine"), !c.closed);
    EXPECT_EQ(lookShown(m, "anim"), !c.closed);
    EXPECT_EQ(lookShown(m, "mine_close"), c.closed);
    // The closed outline (z 2) is the driven highlight of a closed mine.
    EXPECT_EQ(look(m, "hover")->getPosition().z, c.closed ? 2.0f : 1.0f);
    EXPECT_EQ(look(m, "_hover") != nullptr, c.closed);
    EXPECT_EQ(look(m, "hover1") != nullptr, !c.closed);
    EXPECT_FALSE(m->isBought());
    m->onBought();
    EXPECT_TRUE(m->isBought());
    EXPECT_EQ(lookShown(m, "mine_close"), c.closed) << "buying keeps the look";
  }
}

// Each pair sits one unit either side of a price: energy equal to the price affords, one less does
// not, and price 0 with energy 0 affords.
TEST_F(MineTest, CanAffordNeedsNoRunNoWaitingStoneAndThePrice) {
  struct Case {
    u32 price;
    u32 energy;
    bool affords;
  };
  for (const Case& c : {Case{100, 99, false}, Case{100, 100, true}, Case{250, 249, false}, Case{250, 250, true},
                        Case{40, 40, true}, Case{40, 39, false}, Case{0, 0, true}}) {
    SCOPED_TRACE(std::to_string(c.price) + "/" + std::to_string(c.energy));
    GQuestMineNode* m = mine("mine", c.price);
    EXPECT_EQ(m->canAfford(0, c.energy, 0, 0), c.affords);
    u32 energy = c.energy;
    EXPECT_EQ(m->payAndStart(energy, game::kMinePanelRunMs), c.affords);
    // In every affordable case the energy equals the price, so paying leaves 0. A refused
    // payAndStart leaves the energy untouched and starts no run.
    EXPECT_EQ(energy, c.affords ? 0u : c.energy);
    EXPECT_EQ(m->isUpgrading(), c.affords);
  }
  GQuestMineNode* m = mine("mine");
  m->startUpgrade(game::kMineButtonRunMs);
  EXPECT_FALSE(m->canAfford(0, 100000, 0, 0)) << "during a run";
  m->finishUpgrade();
  EXPECT_FALSE(m->canAfford(0, 100000, 0, 0)) << "while a stone waits";
}

TEST_F(MineTest, PriceComesFromTheConfiguration) {
  loadConfig("<int Name=\"mineEnergyPrice\" Value=\"40\"/>\n");
  // The configuration is passed at construction, so each mine keeps the price that was configured
  // when it was built; the one built after resetConfig gets 100.
  GQuestMineNode* m = keep(new GQuestMineNode(nullptr, sceneNode, manager, levelNode("mine", vector3df()), *config));
  EXPECT_EQ(m->getEnergyPrice(), 40u);
  m->fillUpgradePanel(true, ui);
  EXPECT_EQ(rowText("energy"), "40");
  EXPECT_TRUE(m->canAfford(0, 40, 0, 0));
  EXPECT_FALSE(m->canAfford(0, 39, 0, 0));
  resetConfig();
  GQuestMineNode* standard =
      keep(new GQuestMineNode(nullptr, sceneNode, manager, levelNode("mine", vector3df()), *config));
  EXPECT_EQ(standard->getEnergyPrice(), 100u);
}

TEST_F(MineTest, RunsLastTheirDurationAndEachGivesOneStone) {
  struct Case {
    f32 duration;
    int ticks;  // at 100 ms; the timer starts at 1 ms
  };
  // ticksToEnd counts 100 ms updates until the run ends, so the panel run takes 100 ticks and the
  // button run 30.
  for (const Case& c : {Case{game::kMinePanelRunMs, 100}, Case{game::kMineButtonRunMs, 30}}) {
    SCOPED_TRACE(c.duration);
    // The cargo is cleared per case so that stone() counts only this case's collection.
    truck->cargo.clear();
    GQuestMineNode* m = mine("mine0");
    m->onBought();
    u32 energy = 150;
    ASSERT_TRUE(m->payAndStart(energy, c.duration));
    // 150 energy at the default price of 100 leaves 50.
    EXPECT_EQ(energy, 50u);
    EXPECT_TRUE(m->getTimerBar()->isVisible());
    EXPECT_TRUE(m->getSoundNode()->getPlay());
    EXPECT_EQ(ticksToEnd(m, 100), c.ticks);
    EXPECT_FALSE(m->getTimerBar()->isVisible());
    EXPECT_FALSE(m->getSoundNode()->getPlay());
    EXPECT_TRUE(shown(m->getStoneButton()));
    EXPECT_TRUE(m->isStoneWaiting());
    // No new run while the stone waits: the energy is kept and the stone not lost.
    u32 plenty = 1000;
    EXPECT_FALSE(m->payAndStart(plenty, game::kMineButtonRunMs));
    EXPECT_EQ(plenty, 1000u);
    EXPECT_EQ(stone(), 0u);

    // The cues are cleared so that only the cue played by collectStone is compared.
    cues.played.clear();
    m->collectStone(truck);
    EXPECT_EQ(stone(), 1u);
    EXPECT_FALSE(shown(m->getStoneButton()));
    EXPECT_EQ(stateOf(look(m, "stone_text")), "moneyText");
    EXPECT_EQ(stateOf(look(m, "stone_image")), "moneyText");
    EXPECT_EQ(cues.played, std::vector<std::string>{"Collect_stone"});
    EXPECT_NE(textOf(cargoText->getChild(0)).find(": 1"), std::string::npos);
    // plenty is still 1000 because the refused start took nothing, so the now idle mine starts a
    // run.
    EXPECT_TRUE(m->payAndStart(plenty, game::kMineButtonRunMs)) << "idle again";
  }
}

TEST_F(MineTest, PanelShowsPriceAndDisablesTheButtonDuringARunOrAWaitingStone) {
  GQuestMineNode* m = mine("mine", 120);
  struct Case {
    const char* when;
    bool enabled;
  };
  panel("upgr_money")->setVisible(true);
  // One mine passes through the cases in order: idle, then running after startUpgrade, then a
  // waiting stone after finishUpgrade. Each case relies on the state left by the one before.
  for (const Case& c : {Case{"idle", true}, Case{"running", false}, Case{"stone", false}}) {
    SCOPED_TRACE(c.when);
    if (std::string(c.when) == "running") m->startUpgrade(game::kMinePanelRunMs);
    if (std::string(c.when) == "stone") m->finishUpgrade();
    area("stone")->setVisible(true);
    m->fillUpgradePanel(true, ui);
    EXPECT_EQ(textOf(panel("object_name")), "%Mine%");
    EXPECT_EQ(shownChildren(panel("icon")), "mine");
    EXPECT_EQ(shownChildren(panel("podl_weather")), "energy");
    EXPECT_EQ(rowText("energy"), "120");
    EXPECT_FALSE(shown(panel("upgr_money")));
    EXPECT_FALSE(shown(panel("upgr_energy")));
    EXPECT_TRUE(shown(child(ui, "upgr_button")));
    EXPECT_EQ(textOf(button("text_center")), "%Run%");
    // The button's hittability, bg and bg_dark all follow the same enabled state.
    EXPECT_EQ(child(ui, "upgr_button")->getCanBeHit(), c.enabled);
    EXPECT_EQ(shown(button("bg")), c.enabled);
    EXPECT_EQ(shown(button("bg_dark")), !c.enabled);
  }
}

TEST_F(MineTest, CollectButtonHoverAndHittability) {
  GQuestMineNode* m = mine("mine");
  // The world transform is refreshed so that the point given to showOverwork lands on the button's
  // world position.
  m->getBuildingNode()->refreshWorldTransform();
  scene::CBaseNode* bg = child(m->getStoneButton(), "bg");
  // The button sits at (30, -60) in the building node at (200, 100); bg is 60 x 60.
  const vector3df origin(230.0f, 40.0f, 0.0f);
  // At y offsets 0 and 60 the point lies on bg's edges and counts as outside ("Move"). At offset 1
  // it counts as inside ("Hit").
  m->showOverwork(origin + vector3df(30.0f, 0.0f, 0.0f));
  EXPECT_EQ(stateOf(bg), "Move");
  m->showOverwork(origin + vector3df(30.0f, 1.0f, 0.0f));
  EXPECT_EQ(stateOf(bg), "Hit");
  m->showOverwork(origin + vector3df(30.0f, 60.0f, 0.0f));
  EXPECT_EQ(stateOf(bg), "Move");
  // setCollectButtonHittable toggles the stone button's getCanBeHit in both directions.
  m->setCollectButtonHittable(false);
  EXPECT_FALSE(m->getStoneButton()->getCanBeHit());
  m->setCollectButtonHittable(true);
  EXPECT_TRUE(m->getStoneButton()->getCanBeHit());
}

}  // namespace
}  // namespace quarl::test
