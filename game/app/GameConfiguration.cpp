// The game configuration's own keys and their defaults.
#include "game/app/GameConfiguration.h"

#include <cstdio>

#include "game/app/ConfigurationLimits.h"
#include "game/app/ConfigurationReader_internal.h"

using namespace quarl;

namespace game {

namespace {

// Pairs a building type's index in the row tables with the name its keys are built from.
struct SRowKeys {
  u32 buildingType;
  const char* name;
};

// In the order the rows are read; a row's key is the name followed by the level digit.
constexpr SRowKeys kRowKeys[BuildingType::kPricedCount] = {
    {BuildingType::CornFarm, "CornFarm"},       {BuildingType::GrapeFarm, "GrapeFarm"},
    {BuildingType::OrangeFarm, "OrangeFarm"},   {BuildingType::WheatFarm, "WheatFarm"},
    {BuildingType::AnanasFarm, "AnanasFarm"},   {BuildingType::BananaFarm, "BananaFarm"},
    {BuildingType::MelonFarm, "MelonFarm"},     {BuildingType::CoffeFarm, "CoffeFarm"},
    {BuildingType::SunStation, "SunStation"},   {BuildingType::WindStation, "WindStation"},
    {BuildingType::LightningStation, "LightningStation"},
};

// The order differs from the enum, but each entry carries its own type, so every list lands in
// cropWeather by type, not by position.
constexpr SRowKeys kWeatherKeys[BuildingType::kCropCount] = {
    {BuildingType::CornFarm, "CornFarmWeather"},     {BuildingType::OrangeFarm, "OrangeFarmWeather"},
    {BuildingType::GrapeFarm, "GrapeFarmWeather"},   {BuildingType::WheatFarm, "WheatFarmWeather"},
    {BuildingType::BananaFarm, "BananaFarmWeather"}, {BuildingType::MelonFarm, "MelonFarmWeather"},
    {BuildingType::AnanasFarm, "AnanasFarmWeather"}, {BuildingType::CoffeFarm, "CoffeFarmWeather"},
};

// Default rows: three price curves shared by the building types.
constexpr f32 kCheapRows[BuildingType::kMaxLevel][3] = {
    {110, 110, 110}, {200, 200, 200}, {300, 300, 300}, {400, 400, 400}};
constexpr f32 kOrangeRows[BuildingType::kMaxLevel][3] = {
    {150, 150, 150}, {300, 300, 300}, {450, 450, 450}, {600, 600, 600}};
// Each entry is money price, energy price, income for levels 1 to 4; a type not named in
// defaultRowsOf gets this curve.
constexpr f32 kDearRows[BuildingType::kMaxLevel][3] = {
    {200, 200, 200}, {300, 350, 350}, {400, 500, 500}, {500, 650, 650}};

// CornFarm and the three stations share the cheap curve and OrangeFarm has its own; Grape, Wheat,
// Melon, Banana, Ananas and Coffe farms fall to the dear one.
const f32 (*defaultRowsOf(u32 buildingType))[3] {
  switch (buildingType) {
    case BuildingType::CornFarm:
    case BuildingType::SunStation:
    case BuildingType::WindStation:
    case BuildingType::LightningStation:
      return kCheapRows;
    case BuildingType::OrangeFarm:
      return kOrangeRows;
    default:
      return kDearRows;
  }
}

}  // namespace

GGameConfiguration::GGameConfiguration()
    : cloudPrice(100),
      sunPrice(200),
      windPrice(300),
      snowPrice(400),
      rainPrice(150),
      lightningPrice(100),
      peremCloudyPrice(100),
      hummerPrice(25),
      mineEnergyPrice(100),
      weatherTimings{200, 300, 400, 500} {
  // Every row is filled before any file is read, so a key the file omits keeps its curve:
  // GrapeFarm at level 2 starts as (300, 350, 350).
  for (u32 type = 0; type < BuildingType::kPricedCount; ++type) {
    const f32(*rows)[3] = defaultRowsOf(type);
    for (u32 level = 0; level < BuildingType::kMaxLevel; ++level) {
      buildingRows[type][level] = vector3df(rows[level][0], rows[level][1], rows[level][2]);
    }
  }
}

void GGameConfiguration::readProperties(const CPropertyCollection& properties) {
  const ConfigurationReader reader = readerOf(properties);

  // The level keeps its prices unsigned: a negative one would cost nearly all the money there is.
  reader.readNonNegativeInt("CloudPrice", cloudPrice, kMaxPrice);
  reader.readNonNegativeInt("SunPrice", sunPrice, kMaxPrice);
  reader.readNonNegativeInt("WindPrice", windPrice, kMaxPrice);
  reader.readNonNegativeInt("SnowPrice", snowPrice, kMaxPrice);
  reader.readNonNegativeInt("RainPrice", rainPrice, kMaxPrice);
  reader.readNonNegativeInt("LightningPrice", lightningPrice, kMaxPrice);
  reader.readNonNegativeInt("PeremCloudyPrice", peremCloudyPrice, kMaxPrice);
  reader.readNonNegativeInt("hummerPrice", hummerPrice, kMaxPrice);
  reader.readNonNegativeInt("mineEnergyPrice", mineEnergyPrice, kMaxPrice);
  // Timings are whole milliseconds capped at one day.
  reader.readNonNegativeInt("Farm1WeatherTiming", weatherTimings[0], kMaxTimingMs);
  reader.readNonNegativeInt("Farm2WeatherTiming", weatherTimings[1], kMaxTimingMs);
  reader.readNonNegativeInt("Farm3WeatherTiming", weatherTimings[2], kMaxTimingMs);
  reader.readNonNegativeInt("Farm4WeatherTiming", weatherTimings[3], kMaxTimingMs);

  // The longest name, "LightningStation", plus a digit and the terminator needs 18 bytes.
  char key[32];
  for (const SRowKeys& row : kRowKeys) {
    for (u32 level = 1; level <= BuildingType::kMaxLevel; ++level) {
      // For example, "SunStation3" fills buildingRows[8][2].
      std::snprintf(key, sizeof(key), "%s%u", row.name, static_cast<unsigned>(level));
      reader.readBuildingRow(key, buildingRows[row.buildingType][level - 1]);
    }
  }
  // Lists grow with every read: a second "Properties" element adds its entries.
  for (const SRowKeys& crop : kWeatherKeys) reader.appendTextArray(crop.name, cropWeather[crop.buildingType]);

  readIdentity(reader);
  readTasks(reader);
  readStartValues(reader);
  readRules(reader);
  readSwitches(reader);
}

s32 GGameConfiguration::getWeatherTiming(u32 level) const {
  // Levels 1 to 4 map to indices 0 to 3; 0, 5 and above give 0.
  return level >= 1 && level <= BuildingType::kMaxLevel ? weatherTimings[level - 1] : 0;
}

vector3df GGameConfiguration::getBuildingRow(u32 buildingType, u32 level) const {
  // The type is checked against kPricedCount, so the three stations have rows too.
  if (buildingType >= BuildingType::kPricedCount || level < 1 || level > BuildingType::kMaxLevel) return vector3df();
  return buildingRows[buildingType][level - 1];
}

const array<stringc>& GGameConfiguration::getCropWeather(u32 buildingType) const {
  // A static empty list, so the returned reference stays valid for the stations and for unknown
  // types.
  static const array<stringc> none;
  return buildingType < BuildingType::kCropCount ? cropWeather[buildingType] : none;
}

}  // namespace game
