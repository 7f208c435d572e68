// The Direct3D 8 driver's fixed-function material renderers (the body shared with Direct3D 9 is
// D3DMaterialRenderers.inl).
#include "engine/video/direct3d/D3D8Driver_internal.h"

#define QUARL_D3D_VERSION 8

namespace quarl::video {
namespace {
using CD3DDriver = CD3D8Driver;
using D3DDevice = IDirect3DDevice8;
using FixedRendererBase = CMaterialRenderer;
}  // namespace
}  // namespace quarl::video

#include "engine/video/direct3d/D3DMaterialRenderers.inl"

// This file's API only: a source compiled after it in the same unit defines its own.
#undef QUARL_D3D_VERSION
