#include "engine/video/direct3d/D3DShared.h"

namespace quarl::video {

void boxFilterA8R8G8B8(const void* upper, void* lower, const D3DMipLevels& levels) {
  const auto* source = static_cast<const u8*>(upper);
  auto* target = static_cast<u8*>(lower);
  for (u32 y = 0; y < levels.lowerHeight; ++y) {
    const u8* top = source + 2 * y * levels.upperPitch;
    const u8* bottom = source + mipBlockSecond(2 * y, levels.upperHeight) * levels.upperPitch;
    u8* row = target + y * levels.lowerPitch;
    for (u32 x = 0; x < levels.lowerWidth; ++x) {
      const u32 left = 8 * x;
      const u32 right = 4 * mipBlockSecond(2 * x, levels.upperWidth);
      for (u32 channel = 0; channel < 4; ++channel) {
        const u32 sum = top[left + channel] + top[right + channel] + bottom[left + channel] + bottom[right + channel];
        row[4 * x + channel] = static_cast<u8>(sum / 4);
      }
    }
  }
}

}  // namespace quarl::video
