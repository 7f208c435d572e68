// The Direct3D 8 driver's drawing (the body shared with Direct3D 9 is D3DDriverDraw.inl).
#include "engine/video/direct3d/D3D8Driver_internal.h"
#include "engine/video/direct3d/D3D8Texture.h"

#define QUARL_D3D_VERSION 8

namespace quarl::video {
namespace {
using CD3DDriver = CD3D8Driver;
constexpr const DWORD (&kVertexLayouts)[5] = kD3D8VertexLayouts;
}  // namespace
}  // namespace quarl::video

#include "engine/video/direct3d/D3DDriverDraw.inl"

// This file's API only: a source compiled after it in the same unit defines its own.
#undef QUARL_D3D_VERSION
