// The frame counter's window arithmetic.
#include "engine/platform/FPSCounter.h"

#include <cmath>

namespace quarl {

void CFPSCounter::registerFrame(u32 now, u32 primitives) {
  primitivesTotal += primitives;
  primitivesInWindow += primitives;
  framesInWindow += 1;
  primitivesLastFrame = primitives;

  const u32 elapsed = now - windowStart;
  if (elapsed <= 1499) return;

  // Single precision throughout, and 32-bit products: the rounding of 1 / elapsed shows in the
  // answers (100 frames over 2000 ms give 51).
  const f32 inverse = 1.0f / static_cast<f32>(elapsed);
  fps = static_cast<s32>(std::ceil(static_cast<f32>(framesInWindow * 1000u) * inverse));
  primitivesPerSecond = static_cast<u32>(std::ceil(static_cast<f32>(primitivesInWindow * 1000u) * inverse));

  windowStart = now;
  framesInWindow = 0;
  primitivesInWindow = 0;
}

}  // namespace quarl
