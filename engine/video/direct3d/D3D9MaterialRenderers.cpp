// The Direct3D 9 driver's fixed-function material renderers (the body shared with Direct3D 8 is
// D3DMaterialRenderers.inl); they set no named constants.
#include "engine/video/direct3d/D3D9Driver_internal.h"

#define QUARL_D3D_VERSION 9

namespace quarl::video {
namespace {
using CD3DDriver = CD3D9Driver;
using D3DDevice = IDirect3DDevice9;
using FixedRendererBase = CD3D9MaterialRenderer;
}  // namespace
}  // namespace quarl::video

#include "engine/video/direct3d/D3DMaterialRenderers.inl"

// This file's API only: a source compiled after it in the same unit defines its own.
#undef QUARL_D3D_VERSION
