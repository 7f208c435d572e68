// What the sprite nodes share for hit tests: a tint alpha at or below kHitAlpha makes a
// sprite see-through to the pointer, and so does a pixel alpha of the sprite's own image.
#pragma once

#include "engine/core/Types.h"

namespace quarl::scene {

inline constexpr u32 kHitAlpha = 20;

}  // namespace quarl::scene
