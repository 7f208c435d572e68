// The game's balance, the same in every level: weather prices, the price, energy and income
// rows of every building type at levels 1 to 4, the weather timings and the weather each crop
// asks for. Read from "scenes/GameConfiguration.xml" by the level scene; a value the file
// does not set keeps its default.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/core/Vector.h"
#include "game/app/ConfigurationBase.h"

namespace game {

// Building types as the buildings and the configuration rows number them.
namespace BuildingType {
enum : quarl::u32 {
  CornFarm = 0,
  GrapeFarm = 1,
  OrangeFarm = 2,
  WheatFarm = 3,
  MelonFarm = 4,
  BananaFarm = 5,
  AnanasFarm = 6,
  CoffeFarm = 7,
  SunStation = 8,
  WindStation = 9,
  LightningStation = 10,
};
// Crops are the types below this.
constexpr quarl::u32 kCropCount = 8;
// Types that have price rows: the crops and the three stations.
constexpr quarl::u32 kPricedCount = 11;
constexpr quarl::u32 kMaxLevel = 4;
}  // namespace BuildingType

class GGameConfiguration : public GConfigurationBase {
public:
  GGameConfiguration();

  void readProperties(const quarl::CPropertyCollection& properties) override;

  quarl::s32 getCloudPrice() const { return cloudPrice; }
  quarl::s32 getSunPrice() const { return sunPrice; }
  quarl::s32 getWindPrice() const { return windPrice; }
  quarl::s32 getSnowPrice() const { return snowPrice; }
  quarl::s32 getRainPrice() const { return rainPrice; }
  quarl::s32 getLightningPrice() const { return lightningPrice; }
  quarl::s32 getPeremCloudyPrice() const { return peremCloudyPrice; }
  quarl::s32 getHummerPrice() const { return hummerPrice; }
  quarl::s32 getMineEnergyPrice() const { return mineEnergyPrice; }
  // Energy per building level that processing a harvest in the factory costs.
  quarl::s32 getProcessingPrice() const { return 50; }
  quarl::s32 getMinePurchasePrice() const { return 250; }

  // Weather timing of a building at level 1 to 4; 0 for other levels.
  quarl::s32 getWeatherTiming(quarl::u32 level) const;
  // (money price, energy price, income) of a building type at level 1 to 4: the prices of
  // reaching that level and the income at it. The zero vector for other types and levels.
  quarl::vector3df getBuildingRow(quarl::u32 buildingType, quarl::u32 level) const;
  // The weather kinds a crop asks for, by name, in file order; empty for types that are no crop.
  const quarl::array<quarl::stringc>& getCropWeather(quarl::u32 buildingType) const;

private:
  quarl::s32 cloudPrice;
  quarl::s32 sunPrice;
  quarl::s32 windPrice;
  quarl::s32 snowPrice;
  quarl::s32 rainPrice;
  quarl::s32 lightningPrice;
  quarl::s32 peremCloudyPrice;
  quarl::s32 hummerPrice;
  quarl::s32 mineEnergyPrice;
  quarl::s32 weatherTimings[BuildingType::kMaxLevel];
  quarl::vector3df buildingRows[BuildingType::kPricedCount][BuildingType::kMaxLevel];
  quarl::array<quarl::stringc> cropWeather[BuildingType::kCropCount];
};

}  // namespace game
