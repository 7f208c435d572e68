// 2D and 3D vectors and sizes: plain values for node positions, scales, pivots and integer
// points. Float 2D vectors compare exactly, 3D vectors within a small tolerance, because the
// nodes decide "differs from the default" on 3D values that went through text and arithmetic.
#pragma once

#include <type_traits>

#include "engine/core/Scalar.h"
#include "engine/core/Types.h"

namespace quarl {

template <typename T>
struct vector2d {
  constexpr vector2d() : x(0), y(0) {}
  constexpr vector2d(T nx, T ny) : x(nx), y(ny) {}

  constexpr vector2d operator+(const vector2d& other) const { return vector2d(x + other.x, y + other.y); }
  constexpr vector2d operator-(const vector2d& other) const { return vector2d(x - other.x, y - other.y); }
  constexpr vector2d operator*(T scalar) const { return vector2d(x * scalar, y * scalar); }

  // Exact: no tolerance, even for floats.
  constexpr bool operator==(const vector2d& other) const { return x == other.x && y == other.y; }
  constexpr bool operator!=(const vector2d& other) const { return !(*this == other); }

  // Turns in place by whole degrees through the sine table, so 90-degree steps are exact.
  void rotateBy(s32 degrees)
    requires std::is_floating_point_v<T>
  {
    const T c = cosDeg(degrees);
    const T s = sinDeg(degrees);
    const T oldX = x;
    x = oldX * c - y * s;
    y = oldX * s + y * c;
  }

  T x;
  T y;
};

using vector2df = vector2d<f32>;
using vector2di = vector2d<s32>;

template <typename T>
struct vector3d {
  constexpr vector3d() : x(0), y(0), z(0) {}
  constexpr vector3d(T nx, T ny, T nz) : x(nx), y(ny), z(nz) {}

  constexpr vector3d operator+(const vector3d& other) const {
    return vector3d(x + other.x, y + other.y, z + other.z);
  }
  constexpr vector3d operator-(const vector3d& other) const {
    return vector3d(x - other.x, y - other.y, z - other.z);
  }
  constexpr vector3d operator*(T scalar) const { return vector3d(x * scalar, y * scalar, z * scalar); }

  // True when every component of other lies within this one's +-tolerance, ends included.
  constexpr bool equals(const vector3d& other, T tolerance = kRoundingErrorF32) const {
    return quarl::equals(x, other.x, tolerance) && quarl::equals(y, other.y, tolerance) &&
           quarl::equals(z, other.z, tolerance);
  }

  constexpr bool operator==(const vector3d& other) const { return equals(other); }
  constexpr bool operator!=(const vector3d& other) const { return !equals(other); }

  T x;
  T y;
  T z;
};

using vector3df = vector3d<f32>;

template <typename T>
struct dimension2d {
  constexpr dimension2d() : width(0), height(0) {}
  constexpr dimension2d(T w, T h) : width(w), height(h) {}

  constexpr bool operator==(const dimension2d& other) const {
    return width == other.width && height == other.height;
  }
  constexpr bool operator!=(const dimension2d& other) const { return !(*this == other); }

  T width;
  T height;
};

}  // namespace quarl
