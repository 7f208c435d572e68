// Engine values in the forms both Direct3D APIs take: a matrix and a float passed as a DWORD
// state. Included after the API's own header (d3d8.h or d3d9.h), which declares those types.
#pragma once

#include <cstring>

#include "engine/video/Matrix4.h"
#include "engine/core/Types.h"

namespace quarl::video {

inline D3DMATRIX toD3D(const matrix4& matrix) {
  D3DMATRIX result;
  for (u32 i = 0; i < 16; ++i) result.m[i / 4][i % 4] = matrix[i];
  return result;
}

inline DWORD floatBits(f32 value) {
  DWORD bits;
  static_assert(sizeof(bits) == sizeof(value));
  std::memcpy(&bits, &value, sizeof(bits));
  return bits;
}

}  // namespace quarl::video
