// The mine.
#include "game/world/MineNode.h"

#include "engine/core/Logger.h"
#include "engine/core/SoundCuePlayer.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/NodeState.h"
#include "engine/ui/TextNode.h"
#include "game/app/GameConfiguration.h"
#include "game/buildings/BuildingNames.h"
#include "game/world/HitBounds.h"
#include "game/world/NodeHelpers_internal.h"
#include "game/world/WorldServices.h"

namespace game {

using scene::CBaseNode;

namespace {

struct MineNames {
  NameId MineCollectButton, mine, anim, mine_close, hover1, _hover, stone_text, stone_image, upgrade, podl_weather,
      energy, upgr_button, text_center, bg_dark, upgr_money, upgr_energy, Collect_stone;
};
const MineNames& mineNames() {
  static const MineNames n{NameId("MineCollectButton"), NameId("mine"),         NameId("anim"),
                           NameId("mine_close"),        NameId("hover1"),       NameId("_hover"),
                           NameId("stone_text"),        NameId("stone_image"),  NameId("upgrade"),
                           NameId("podl_weather"),      NameId("energy"),       NameId("upgr_button"),
                           NameId("text_center"),       NameId("bg_dark"),      NameId("upgr_money"),
                           NameId("upgr_energy"),       NameId("Collect_stone")};
  return n;
}

// A zero or negative configured price becomes 0, so -5 makes every run free.
u32 priceOf(const GGameConfiguration& config) {
  const s32 price = config.getMineEnergyPrice();
  return price > 0 ? static_cast<u32>(price) : 0u;
}

}  // namespace

GQuestMineNode::GQuestMineNode(const ContentKey* key, CBaseNode* parentNode, scene::CSceneManager* manager,
                               scene::CControlNode* levelNode, const GGameConfiguration& config)
    : GQuestMineNode(key, parentNode, manager, levelNode, priceOf(config)) {}

GQuestMineNode::GQuestMineNode(const ContentKey* key, CBaseNode* parentNode, scene::CSceneManager* manager,
                               scene::CControlNode* levelNode, u32 price)
    : GQuestWorkSiteNode(key, parentNode, manager, "Mine"), collectButton(nullptr), bought(false), energyPrice(price) {
  const MineNames& m = mineNames();
  questKind = 12;
  buildingType = 25;
  cropId = "mine";
  // The pressable rectangle is the 119 by 141 mine size from HitBounds.
  buildLook(levelNode, hit::kMine.width, hit::kMine.height, "_mine", "mine");
  placeTimerBar(levelNode, -25.0f, 0.0f);
  collectButton = lookPart(m.MineCollectButton);
  // Hidden until the first run finishes, since a visible button is what marks a waiting stone.
  if (collectButton) collectButton->setVisible(false);
  const stringc templateName = levelNode ? levelNode->getTemplateNameText() : stringc();
  CLogger::getInstance()->log(templateName, ELL_INFORMATION);
  // On the "mine0" template the mine starts closed: the closed picture replaces the open one and
  // its animation.
  if (templateName == "mine0") {
    setLookPartVisible(m.mine, false);
    setLookPartVisible(m.anim, false);
    setLookPartVisible(m.mine_close, true);
    // The closed outline becomes the highlight the level scene drives.
    if (CBaseNode* open = lookPart(names().hover)) open->setName(m._hover);
    if (CBaseNode* closed = lookPart(m.hover1)) closed->setName(names().hover);
  }
  displayName = dictionaryText("Mine");
}

// The button's visibility is the only record of a waiting stone; there is no separate flag.
bool GQuestMineNode::isStoneWaiting() const { return collectButton && collectButton->isVisible(); }

void GQuestMineNode::startUpgrade(f32 durationMs) {
  startUpgradeTimer(durationMs);
  setSoundPlaying(true);
}

void GQuestMineNode::finishUpgrade() {
  resetUpgradeTimer();
  // The run's end leaves one stone waiting by showing the button.
  if (collectButton) collectButton->setVisible(true);
  setSoundPlaying(false);
}

void GQuestMineNode::showOverwork(const vector3df& cursor) {
  const BuildingNames& n = names();
  CBaseNode* bg = collectButton ? part(collectButton, "MineCollectButton", n.bg) : nullptr;
  if (!bg) return;
  // Over the button the background takes the Hit state; elsewhere it goes to Move.
  if (bg->isPointInside(cursor)) {
    enterState(bg, n.Hit);
    return;
  }
  const scene::CNodeState* state = bg->getCurrentState();
  // Move is entered only when not already current, so calls on every pointer move do not restart
  // it.
  if (!state || state->getName() != n.Move) enterState(bg, n.Move);
}

void GQuestMineNode::fillUpgradePanel(bool /*flag*/, CBaseNode* interfaceNode) {
  const MineNames& m = mineNames();
  const BuildingNames& n = names();
  CBaseNode* upgrade = showTitleAndIcon(interfaceNode, "mine");
  if (CBaseNode* button = part(interfaceNode, "interface", m.upgr_button)) {
    // The button cannot be pressed during a run or while a stone waits, and it swaps to its dark
    // background to show that.
    const bool enabled = !isStoneWaiting() && !isUpgrading();
    button->setCanBeHit(enabled);
    setPartVisible(button, "upgr_button", n.bg, enabled);
    setPartVisible(button, "upgr_button", m.bg_dark, !enabled);
    button->setVisible(true);
    setText(part(button, "upgr_button", m.text_center), dictionaryText("Run"));
    // The side text is emptied so only the centred "Run" shows.
    setText(part(button, "upgr_button", n.text), stringw());
  }
  if (!upgrade) return;
  setPartVisible(upgrade, "upgrade", m.upgr_money, false);
  setPartVisible(upgrade, "upgrade", m.upgr_energy, false);
  if (CBaseNode* area = part(upgrade, "upgrade", m.podl_weather)) {
    area->setVisible(true);
    // Every cost row is hidden first, then only the energy row comes back, showing the price.
    for (u32 i = 0; i < area->getChildCount(); ++i) area->getChild(i)->setVisible(false);
    if (CBaseNode* row = part(area, "podl_weather", m.energy)) {
      row->setVisible(true);
      setText(part(row, "energy", n.text), stringw(energyPrice));
    }
  }
}

// Only energy counts. With a price of 5, 5 energy gives true and 4 gives false.
bool GQuestMineNode::canAfford(u32 /*money*/, u32 energy, u32 /*stones*/, u32 /*wood*/) const {
  return !isUpgrading() && !isStoneWaiting() && energy >= energyPrice;
}

void GQuestMineNode::setCollectButtonHittable(bool value) {
  if (collectButton) collectButton->setCanBeHit(value);
}

bool GQuestMineNode::payAndStart(u32& energy, f32 durationMs) {
  // A waiting stone would be lost to the next run's end.
  if (!canAfford(0, energy, 0, 0)) return false;
  // canAfford has already ensured energy is at least the price, so this subtraction cannot wrap.
  energy -= energyPrice;
  startUpgrade(durationMs);
  return true;
}

void GQuestMineNode::collectStone(GTruckNode* truck) {
  const MineNames& m = mineNames();
  if (truck) {
    ++truck->cargo.values[GCargoCounters::Stone];
    truck->updateCargoText();
  }
  // Hiding the button clears isStoneWaiting, so a new run can be paid for again.
  if (collectButton) collectButton->setVisible(false);
  // The stone text and image both take the moneyText state, which runs the collection animation.
  enterState(lookPart(m.stone_text), names().moneyText);
  enterState(lookPart(m.stone_image), names().moneyText);
  if (ISoundCuePlayer* player = getSoundCuePlayer()) player->play(m.Collect_stone, false, 0);
}

}  // namespace game
