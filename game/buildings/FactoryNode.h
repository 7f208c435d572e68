// The factory: a quest site that takes one ripe harvest from a farm marked "withFactory", cans
// it over 9 s behind a progress bar and then shows a collect button with the crop's picture;
// collecting pays twice the farm's income and adds the farm's level to the crop's canned counter.
// It holds one harvest at a time and takes no weather.
#pragma once

#include "game/world/QuestObjectNode.h"

namespace quarl {
class ISoundCueInstance;
}

namespace game {

constexpr QuestKind kFactoryQuestKind = 14;
constexpr f32 kFactoryProductionMs = 9000.0f;

// What canning the harvest of a building type costs and books.
struct FactoryProduct {
  // The picture of "FactoryCollectButton"/"bg"; null for types the factory does not can.
  const char* picture;
  // Energy per level of the farm (times the configuration's price) or, when not, a fixed cost.
  bool costPerLevel;
  u32 fixedCost;
  // The counter raised at collection; Count for none.
  GCargoCounters::Index counter;
};
const FactoryProduct& factoryProductOf(s32 buildingType);

class GFactoryNode : public GQuestObjectNode {
public:
  GFactoryNode(const ContentKey* key, scene::CBaseNode* parent, scene::CSceneManager* manager,
               scene::CControlNode* levelNode);
  ~GFactoryNode() override;

  bool run(u32 elapsedMs) override;
  // Starts production: the level scene calls it when a harvest is sent here.
  void updateWeatherHint() override;
  bool updateUpgrade(u32 elapsedMs) override;
  void finishUpgrade() override;
  void fillUpgradePanel(bool flag, scene::CBaseNode* interfaceNode) override;

  bool isWorking() const { return working; }
  GFarmNode* getSourceFarm() const { return sourceFarm; }
  // The energy canning the farm's harvest costs: per level of the farm (times the configuration's
  // processing price) or a fixed cost. Changes nothing.
  u32 processingCost(const GFarmNode* farm, const GGameConfiguration& config) const;
  // Records the farm's harvest and shows its product on the collect button; returns the energy
  // it costs. Neither takes the energy nor starts production: the level scene does both.
  u32 acceptHarvest(GFarmNode* farm, const GGameConfiguration& config);
  // Books the held products in the truck's counters and resets the collect look; false (and
  // nothing changed) when no products were held, so the level pays only on true.
  bool collectProducts(GTruckNode* truck);

  scene::CBaseNode* getCollectButton() const { return collectButton; }

private:
  scene::CBaseNode* collectButton;
  bool working;
  GFarmNode* sourceFarm;
  // The running "Factory" cue, stopped when production ends.
  ISoundCueInstance* workSound;
};

}  // namespace game
