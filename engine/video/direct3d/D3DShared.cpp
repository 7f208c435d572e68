/*
 * Helpers shared by the Direct3D drivers, none keeping state: a 2x2 box filter that builds one
 * 32-bit mip level from the level above it, the rounding of a requested texture size to one the
 * device accepts, the clipping of a viewport to the screen, and the copy of locked front-buffer
 * rows into a screenshot image.
 */
#include "engine/video/direct3d/D3DShared.h"

#include <cstring>

#include "engine/video/Image.h"

namespace quarl::video {

void boxFilterA8R8G8B8(const void* upper, void* lower, const D3DMipLevels& levels) {
  const auto* source = static_cast<const u8*>(upper);
  auto* target = static_cast<u8*>(lower);
  for (u32 y = 0; y < levels.lowerHeight; ++y) {
    // Lower row y reads upper rows 2y and its partner; on an upper height of 1 the partner is row
    // 0 again, so the same row is counted twice and the average holds.
    const u8* top = source + 2 * y * levels.upperPitch;
    const u8* bottom = source + mipBlockSecond(2 * y, levels.upperHeight) * levels.upperPitch;
    u8* row = target + y * levels.lowerPitch;
    for (u32 x = 0; x < levels.lowerWidth; ++x) {
      // Byte offsets of the two upper columns: 4 bytes per texel, so column 2x starts at 8x.
      // Example: upperWidth 1 gives left 0 and right 4 * mipBlockSecond(0, 1) = 0, the same texel
      // twice.
      const u32 left = 8 * x;
      const u32 right = 4 * mipBlockSecond(2 * x, levels.upperWidth);
      for (u32 channel = 0; channel < 4; ++channel) {
        // At most 4 * 255 = 1020, so u32 cannot overflow; dividing by 4 rounds down, e.g. 10 + 11
        // + 11 + 11 = 43 gives 10.
        const u32 sum = top[left + channel] + top[right + channel] + bottom[left + channel] + bottom[right + channel];
        row[4 * x + channel] = static_cast<u8>(sum / 4);
      }
    }
  }
}

// The steps run in this order: power-of-two rounding, then squaring, then the limit. Example:
// 300x100 on a device with neither freedom and largest 256 becomes 512x128, then 512x512, then
// 256x256.
dimension2d<u32> deviceTextureSize(const dimension2d<u32>& requested, bool anySize, bool anyShape, u32 largest) {
  dimension2d<u32> result = requested;
  if (!anySize) {
    result.width = powerOfTwoNotBelow(result.width);
    result.height = powerOfTwoNotBelow(result.height);
  }
  if (!anyShape) {
    const u32 side = result.width > result.height ? result.width : result.height;
    result = dimension2d<u32>(side, side);
  }
  if (largest != 0) {
    if (result.width > largest) result.width = largest;
    if (result.height > largest) result.height = largest;
  }
  return result;
}

recti clipViewPort(const recti& area, const dimension2d<u32>& screen) {
  recti clipped = area;
  const s32 width = static_cast<s32>(screen.width);
  const s32 height = static_cast<s32>(screen.height);
  // The lower-right corner is clamped to the screen first, then the upper-left corner to zero, and
  // the last two lines pull the upper-left back so neither side goes negative. Example:
  // (900,0)-(1000,10) on an 800x600 screen becomes (800,0)-(800,10), zero width.
  if (clipped.lowerRight.x > width) clipped.lowerRight.x = width;
  if (clipped.lowerRight.y > height) clipped.lowerRight.y = height;
  if (clipped.upperLeft.x < 0) clipped.upperLeft.x = 0;
  if (clipped.upperLeft.y < 0) clipped.upperLeft.y = 0;
  if (clipped.upperLeft.y > clipped.lowerRight.y) clipped.upperLeft.y = clipped.lowerRight.y;
  if (clipped.upperLeft.x > clipped.lowerRight.x) clipped.upperLeft.x = clipped.lowerRight.x;
  return clipped;
}

void copyScreenshotRows(const u8* source, u32 pitch, bool frontBufferX8R8G8B8, CImage* image) {
  const dimension2d<u32> size = image->getSize();
  u8* target = image->getData();
  const u32 rowBytes = size.width * 4;
  // Decided once from the alpha byte (byte 3 of the little-endian word) of the first texel, then
  // used for every row.
  const bool forceOpaque = frontBufferX8R8G8B8 && source[3] != 0xFF;
  for (u32 y = 0; y < size.height; ++y) {
    if (forceOpaque) {
      for (u32 x = 0; x < size.width; ++x) {
        u32 texel;
        std::memcpy(&texel, source + 4 * x, 4);
        // Sets the alpha byte of each A8R8G8B8 word to 255, keeping the colour bytes.
        texel |= 0xFF000000u;
        std::memcpy(target + 4 * x, &texel, 4);
      }
    } else {
      std::memcpy(target, source, rowBytes);
    }
    // The locked pitch and the image pitch may differ, so each pointer advances by its own pitch;
    // only width * 4 bytes of a row are copied.
    source += pitch;
    target += image->getPitch();
  }
}

}  // namespace quarl::video
