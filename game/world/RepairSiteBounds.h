// The repair and construction sites whose looks are drawn to fill the rectangle they answer the
// pointer with (HitBounds.h), so they are pressed, lit and selected where the player sees them.
// contentcheck holds their pictures inside these rectangles.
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

}  // namespace game::repair_sites
