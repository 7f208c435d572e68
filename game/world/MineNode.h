// The mine: bought once, then each run started by the player turns energy into one stone that
// waits on the collect button.
#pragma once

#include "game/world/RepairSiteNodes.h"

namespace game {

class GGameConfiguration;

class GQuestMineNode : public GQuestWorkSiteNode {
public:
  // energyPrice: what a run costs (the configuration's mine energy price).
  GQuestMineNode(const ContentKey* key, scene::CBaseNode* parent, scene::CSceneManager* manager,
                 scene::CControlNode* levelNode, u32 energyPrice);
  GQuestMineNode(const ContentKey* key, scene::CBaseNode* parent, scene::CSceneManager* manager,
                 scene::CControlNode* levelNode, const GGameConfiguration& config);

  void startUpgrade(f32 durationMs) override;
  void finishUpgrade() override;
  void showOverwork(const vector3df& cursor) override;
  void fillUpgradePanel(bool flag, scene::CBaseNode* interfaceNode) override;
  bool canAfford(u32 money, u32 energy, u32 stones, u32 wood) const override;
  void setCollectButtonHittable(bool value) override;

  // The level scene has taken the purchase price.
  void onBought() { bought = true; }
  bool isBought() const { return bought; }
  u32 getEnergyPrice() const { return energyPrice; }
  bool isStoneWaiting() const;
  // A start from the panel (10000 ms) or the level's start button (3000 ms): refused during a
  // run, while a stone waits or with less energy than the price; else takes the price.
  bool payAndStart(u32& energy, f32 durationMs);
  // A press on the collect button: one stone for the truck and the stone animation.
  void collectStone(GTruckNode* truck);
  scene::CBaseNode* getStoneButton() const { return collectButton; }

private:
  scene::CBaseNode* collectButton;
  bool bought;
  u32 energyPrice;
};

constexpr f32 kMinePanelRunMs = 10000.0f;
constexpr f32 kMineButtonRunMs = 3000.0f;

}  // namespace game
