// The energy stations (sun, wind, lightning): one class told apart by the building type. A
// station shows a need bubble, takes only its own weather kind, then shows an energy burst that
// the player collects for its income in energy; it is bought and upgraded through levels 1 to 4
// like a farm.
#pragma once

#include "game/buildings/FarmNode.h"
#include "game/world/WeatherNode.h"

namespace game {

// What sets one kind of station apart.
struct StationProfile {
  s32 type;
  WeatherKind weather;
  // The crop word: with the level digits, the upgrade panel's icon name.
  const char* word;
  // The looks are prefix + level digit; digit 0 names a locked station with the look of 1.
  const char* lookPrefix;
  const char* nameKey;
  // Offsets from the level node's Position.
  vector2df timerOffset, scaffoldOffset, lockOffset, moodOffset;
  // The mood mark is placed only on stations that stand under the city, unless always.
  bool moodAlwaysPlaced;
};

// The profile of a station type 8, 9 or 10; null for any other type.
const StationProfile* stationProfileOf(s32 buildingType);

class GStantionNode : public GFarmNode {
public:
  // levelArg is the level when the look name is none of the station's own looks.
  GStantionNode(const ContentKey* key, scene::CBaseNode* parent, scene::CSceneManager* manager, s32 type,
                u32 levelArg, scene::CControlNode* levelNode, const GGameConfiguration& config);
  ~GStantionNode() override;

  bool run(u32 elapsedMs) override;
  scene::CBaseNode* getHitNode() const override;
  void collectHarvest() override;
  vector2d<s32> getAnchorPosition() const override;
  void updateWeatherHint() override;
  f32 applyWeather() override;
  void upgradeLevel(const GGameConfiguration& config) override;
  bool acceptsWeather(const GWeatherNode* weather) const override;
  void showNextLevelLook() override;

  scene::CControlNode* getEnergyNode() const { return energyNode; }

private:
  // Copies the look template into the building node; false when it is missing.
  bool copyLook(const stringc& name);
  // Bounds and pivot from the look's "station" picture.
  void fitToStation();
  void showIncome();
  bool weatherMatches() const;

  const StationProfile* profile;
  scene::CControlNode* energyNode;
};

}  // namespace game
