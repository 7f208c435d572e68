// Moves a rectangle of pixels between images (converting, or blending with the source's alpha)
// or fills a rectangle of one image. Every image copy, conversion and rectangle fill goes here.
#pragma once

#include "engine/core/Rect.h"
#include "engine/core/Types.h"
#include "engine/core/Vector.h"

namespace quarl::video {

class CImage;

enum BlitOperation : s32 {
  BLIT_FILL = 1,              // opaque colour written
  BLIT_FILL_BLEND = 2,        // translucent colour blended over the target
  BLIT_COPY = 3,              // copy, converting the format
  BLIT_COPY_ALPHA = 4,        // copy blended with the source's alpha
  BLIT_COPY_ALPHA_COLOR = 5,  // as 4, the source first modulated by the colour
};

// The packed blends of the blitter, shared with line drawing: d + ((c - d) * f >> shift) on
// channel groups in unsigned 32-bit arithmetic (the difference wraps, the shift is logical),
// each group then masked. The 32-bit blend leaves alpha 0; the 16-bit one keeps d's alpha bit.
// f runs 0..256 for the 32-bit blend and 0..32 for the A1R5G5B5 one.
constexpr u32 blendA8R8G8B8(u32 c, u32 d, u32 f) {
  const u32 rb = d & 0x00FF00FFu;
  const u32 g = d & 0x0000FF00u;
  return ((rb + ((((c & 0x00FF00FFu) - rb) * f) >> 8)) & 0x00FF00FFu) |
         ((g + ((((c & 0x0000FF00u) - g) * f) >> 8)) & 0x0000FF00u);
}

constexpr u16 blendA1R5G5B5(u32 c, u32 d, u32 f) {
  const u32 rb = d & 0x7C1Fu;
  const u32 g = d & 0x03E0u;
  return static_cast<u16>((d & 0x8000u) | ((rb + ((((c & 0x7C1Fu) - rb) * f) >> 5)) & 0x7C1Fu) |
                          ((g + ((((c & 0x03E0u) - g) * f) >> 5)) & 0x03E0u));
}

// False when no kernel serves (operation, target format, source format) or when the clipped
// rectangle is empty; nothing is changed then. Null arguments take their defaults: the whole
// source, the whole target as clip, position 0, 0. The source rectangle is kept inside the
// source image and the clip inside the target, so no kernel reads or writes outside either.
// Fills ignore the source image but take their size from sourceRect.
bool blit(BlitOperation operation, CImage* target, const recti* targetClip, const vector2d<s32>* targetPosition,
          const CImage* source, const recti* sourceRect, u32 color);

}  // namespace quarl::video
