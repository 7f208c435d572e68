// The sites whose looks are drawn to fill the rectangle they answer the pointer and a dropped
// weather with (HitBounds.h), so they are pressed, lit, selected and dropped on where the player
// sees them. contentcheck holds their pictures inside these rectangles.
#pragma once

#include "game/world/HitBounds.h"

namespace game::repair_sites {

struct SiteBounds {
  const char* look;  // the look template
  float width, height;
};

inline constexpr SiteBounds kBrokenRoad{"broken_road", hit::kBrokenRoad.width, hit::kBrokenRoad.height};
inline constexpr SiteBounds kBrokenBridge{"broken_bridge", hit::kBrokenBridge.width, hit::kBrokenBridge.height};
inline constexpr SiteBounds kLighthouse{"lighthouse", hit::kLighthouse.width, hit::kLighthouse.height};
inline constexpr SiteBounds kPort{"port", hit::kPort.width, hit::kPort.height};
inline constexpr SiteBounds kSwamp{"swamp", hit::kSwamp.width, hit::kSwamp.height};
inline constexpr SiteBounds kDam{"dam", hit::kDam.width, hit::kDam.height};
inline constexpr SiteBounds kWaterLevel{"water_level", hit::kWaterLevel.width, hit::kWaterLevel.height};
inline constexpr SiteBounds kStormAtSea{"storm_at_sea", hit::kStormAtSea.width, hit::kStormAtSea.height};
inline constexpr SiteBounds kBakingSun{"baking_sun", hit::kBakingSun.width, hit::kBakingSun.height};
inline constexpr SiteBounds kDamOfStones{"dam_of_stones", hit::kDamOfStones.width, hit::kDamOfStones.height};
inline constexpr SiteBounds kHurricane{"hurricane_on_the_road", hit::kHurricane.width, hit::kHurricane.height};
inline constexpr SiteBounds kCow{"cow", hit::kCow.width, hit::kCow.height};
inline constexpr SiteBounds kMine{"mine", hit::kMine.width, hit::kMine.height};
inline constexpr SiteBounds kFire{"fire_on_the_road", hit::kFire.width, hit::kFire.height};
inline constexpr SiteBounds kForest{"forest", hit::kForest.width, hit::kForest.height};

inline constexpr SiteBounds kAll[] = {kBrokenRoad, kBrokenBridge, kLighthouse, kPort,       kSwamp, kDam,
                                      kWaterLevel, kStormAtSea,   kBakingSun,  kDamOfStones, kHurricane,
                                      kCow,        kMine,         kFire,       kForest};

}  // namespace game::repair_sites
