// What the Direct3D 8 and Direct3D 9 drivers share without either API's headers: the render
// modes, the mip-chain box filter of 32-bit texels and the texture size rounding.
#pragma once

#include "engine/core/Vector.h"
#include "engine/core/Rect.h"
#include "engine/core/Types.h"

namespace quarl::video {

// How a Direct3D driver is drawing: the mode operations switch between these.
enum D3DRenderMode : s32 {
  ED3DRM_NONE = 0,
  ED3DRM_2D = 1,
  ED3DRM_3D = 2,
  ED3DRM_STENCIL_FILL = 3,
  ED3DRM_SHADOW_VOLUME_ZFAIL = 4,
  ED3DRM_SHADOW_VOLUME_ZPASS = 5,
};

// Two successive levels of a mip chain; pitches in bytes.
struct D3DMipLevels {
  u32 upperWidth, upperHeight, upperPitch;
  u32 lowerWidth, lowerHeight, lowerPitch;
};

// The upper row or column paired with 2n: 2n + 1, or 2n itself on an upper side of 1 (a
// level-0 side of 1 beside a longer one), so the block never leaves the upper level.
constexpr u32 mipBlockSecond(u32 first, u32 upperSide) { return first + 1 < upperSide ? first + 1 : first; }

// Each lower texel the average (rounded down) of the 2x2 upper texels above it, per channel.
void boxFilterA8R8G8B8(const void* upper, void* lower, const D3DMipLevels& levels);

// The smallest power of two not below value.
constexpr u32 powerOfTwoNotBelow(u32 value) {
  u32 result = 1;
  while (result < value && result < 0x80000000u) result <<= 1;
  return result;
}

// The device's size for a requested texture size: powers of two unless the device takes any
// size, square unless it takes other shapes, no side above the largest (0: no limit).
dimension2d<u32> deviceTextureSize(const dimension2d<u32>& requested, bool anySize, bool anyShape, u32 largest);

class CImage;

// A viewport area clipped to the screen, with sides that never cross.
recti clipViewPort(const recti& area, const dimension2d<u32>& screen);

// Copies the locked front-buffer rows (A8R8G8B8 words) into the screenshot image. An
// X8R8G8B8 front buffer whose first texel's alpha is not 255 leaves alpha undefined: the
// picture is then made opaque.
void copyScreenshotRows(const u8* rows, u32 pitch, bool frontBufferX8R8G8B8, CImage* image);

}  // namespace quarl::video
