// Axis-aligned rectangles given by their upper-left and lower-right corners: texture and glyph
// rectangles in floats, screen areas in integers.
#pragma once

#include "engine/core/Types.h"
#include "engine/core/Vector.h"

namespace quarl {

template <typename T>
struct rect {
  constexpr rect() {}
  constexpr rect(T x1, T y1, T x2, T y2) : upperLeft(x1, y1), lowerRight(x2, y2) {}

  // The size is added in the size's type, so an s32 corner plus a u32 size wraps like
  // unsigned arithmetic instead of overflowing.
  template <typename U>
  constexpr rect(const vector2d<T>& position, const dimension2d<U>& size)
      : upperLeft(position),
        lowerRight(static_cast<T>(position.x + size.width), static_cast<T>(position.y + size.height)) {}

  constexpr void set(T x1, T y1, T x2, T y2) {
    upperLeft = vector2d<T>(x1, y1);
    lowerRight = vector2d<T>(x2, y2);
  }

  constexpr T getWidth() const { return lowerRight.x - upperLeft.x; }
  constexpr T getHeight() const { return lowerRight.y - upperLeft.y; }

  constexpr bool operator==(const rect& other) const {
    return upperLeft == other.upperLeft && lowerRight == other.lowerRight;
  }
  constexpr bool operator!=(const rect& other) const { return !(*this == other); }

  vector2d<T> upperLeft;
  vector2d<T> lowerRight;
};

using rectf = rect<f32>;
using recti = rect<s32>;

}  // namespace quarl
