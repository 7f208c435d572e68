// The rectangles, from the building node's top-left, with which the repair and construction
// sites answer the pointer: its highlight, the weather drop test and the selection all go by
// them. A look drawn to fill its rectangle is pressed, lit and selected where the player sees it.
#pragma once

namespace game::repair_sites {

struct SiteBounds {
  const char* look;  // the look template
  float width, height;
};

inline constexpr SiteBounds kBrokenRoad{"broken_road", 52.0f, 65.0f};
inline constexpr SiteBounds kBrokenBridge{"broken_bridge", 124.0f, 84.0f};
inline constexpr SiteBounds kLighthouse{"lighthouse", 48.0f, 108.0f};
inline constexpr SiteBounds kPort{"port", 175.0f, 94.0f};

}  // namespace game::repair_sites
