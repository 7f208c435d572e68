// The Direct3D 9 driver's drawing (the body shared with Direct3D 8 is D3DDriverDraw.inl).
#include "engine/video/direct3d/D3D9Driver_internal.h"
#include "engine/video/direct3d/D3D9Texture.h"

#define QUARL_D3D_VERSION 9

namespace quarl::video {
namespace {
using CD3DDriver = CD3D9Driver;
constexpr const DWORD (&kVertexLayouts)[5] = kD3D9VertexLayouts;
}  // namespace
}  // namespace quarl::video

#include "engine/video/direct3d/D3DDriverDraw.inl"

// This file's API only: a source compiled after it in the same unit defines its own.
#undef QUARL_D3D_VERSION
