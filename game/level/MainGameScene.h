// The level scene: builds a level from its scene and configuration files, shows its HUD, takes
// the player's presses and drags, runs its clock and ends with a result.
#pragma once

#include "engine/core/Types.h"
#include "engine/core/Vector.h"
#include "game/scenes/BaseScene.h"

namespace quarl::scene {
class CSceneNode;
}  // namespace quarl::scene

namespace game {

class GFarmNode;
class GQuestObjectNode;

class GMainGameScene : public GBaseScene {
public:
  GMainGameScene(const quarl::ContentKey* key, quarl::scene::CBaseNode* parent, quarl::scene::CSceneManager* manager);
  ~GMainGameScene() override;

  // What the objectives and the tutorials read of the running level. Virtual so that their
  // tests can stand a fake level in.
  virtual quarl::u32 getMoney() const;
  virtual quarl::u32 getEnergy() const;
  // Crops in the order corn, grape, orange, wheat, melon, banana, ananas, coffe.
  virtual quarl::u32 getSoldCount(quarl::u32 crop) const;
  // One counter of the truck's cargo counters, one byte of its quest flags.
  virtual quarl::u32 getCargoCount(quarl::u32 entry) const;
  virtual bool hasQuest(quarl::u32 entry) const;
  // False on a level without a city (or volcano), or without a mine.
  virtual bool isCityInGoodMood() const;
  virtual bool isMineBought() const;
  // The highest upgrade level (0 not bought .. 4) among the level's buildings of a type, 0
  // when it has none.
  virtual quarl::u32 getMaxCornUpgradeLevel() const;
  virtual quarl::u32 getMaxGrapeUpgradeLevel() const;
  virtual quarl::u32 getMaxOrangeUpgradeLevel() const;
  virtual quarl::u32 getMaxWheatUpgradeLevel() const;
  virtual quarl::u32 getMaxMelonUpgradeLevel() const;
  virtual quarl::u32 getMaxBananaUpgradeLevel() const;
  virtual quarl::u32 getMaxAnanasUpgradeLevel() const;
  virtual quarl::u32 getMaxCoffeUpgradeLevel() const;
  virtual quarl::u32 getMaxSunStationUpgradeLevel() const;
  virtual quarl::u32 getMaxWindStationUpgradeLevel() const;
  virtual quarl::u32 getMaxLightningStationUpgradeLevel() const;
  // The lowest upgrade level over all farms and stations, 10 when there are none.
  virtual quarl::u32 getMinUpgradeLevel() const;
  virtual quarl::u32 getObjectiveCount() const;
  virtual quarl::u32 getCompletedObjectiveCount() const;
  virtual bool isProductSent() const;
  virtual quarl::scene::CSceneNode* getInterfaceScene() const;
  // Not grabbed; null when the level has none of the type.
  virtual GFarmNode* findBuildingByType(quarl::s32 buildingType) const;
  virtual GQuestObjectNode* findQuestSiteByType(quarl::s32 buildingType) const;
  // The sprite position of the first (or last) weather of a kind, (-100, 100, 100) without one.
  virtual void getWeatherPosition(quarl::vector3df& out, quarl::s32 weatherKind, bool first) const;
  virtual void setUpgradesDisabled(bool disabled);
  virtual void showBuildingBubbles(bool show);
};

}  // namespace game
