// The rectangles the level tests a pointer's presses and a dropped weather against, for each
// building and site, from its position on the field (the rectangle's top-left corner), in design
// units. The stations take theirs from their look's "station" picture instead. contentcheck reads
// these numbers too, so that every level's field keeps what the player presses inside the part of
// the canvas that every window shows.
#pragma once

namespace game::hit {

struct Size {
  float width;
  float height;
};

inline constexpr Size kSmallFarm{180.0f, 120.0f};
inline constexpr Size kLargeFarm{175.0f, 160.0f};

// Each crop's farm, by the crop's name in its looks ("cornfarm1" ... "cornfarm4").
struct CropFarm {
  const char* crop;
  Size size;
};
inline constexpr CropFarm kCropFarms[] = {{"corn", kSmallFarm},  {"grape", kSmallFarm}, {"orange", kSmallFarm},
                                          {"wheat", kLargeFarm}, {"melon", kLargeFarm}, {"banana", kLargeFarm},
                                          {"ananas", kLargeFarm}, {"coffe", kLargeFarm}};
inline constexpr Size kFactory{200.0f, 188.0f};
inline constexpr Size kCity{280.0f, 265.0f};
inline constexpr Size kVolcano{262.0f, 139.0f};
inline constexpr Size kMine{119.0f, 141.0f};
inline constexpr Size kCow{64.0f, 45.0f};
inline constexpr Size kDamOfStones{90.0f, 70.0f};
inline constexpr Size kForest{192.0f, 183.0f};
inline constexpr Size kBrokenRoad{52.0f, 65.0f};
inline constexpr Size kBrokenBridge{124.0f, 84.0f};
inline constexpr Size kPort{175.0f, 94.0f};
inline constexpr Size kLighthouse{48.0f, 108.0f};
inline constexpr Size kSwamp{100.0f, 75.0f};
inline constexpr Size kHurricane{90.0f, 70.0f};
inline constexpr Size kFire{192.0f, 183.0f};
inline constexpr Size kDam{72.0f, 42.0f};
inline constexpr Size kWaterLevel{90.0f, 70.0f};
inline constexpr Size kStormAtSea{90.0f, 70.0f};
inline constexpr Size kBakingSun{90.0f, 70.0f};

}  // namespace game::hit
