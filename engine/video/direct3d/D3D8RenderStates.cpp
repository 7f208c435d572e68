// The Direct3D 8 driver's device states (the body shared with Direct3D 9 is D3DRenderStates.inl).
#include "engine/video/direct3d/D3D8Driver_internal.h"
#include "engine/video/direct3d/D3D8Texture.h"

#define QUARL_D3D_VERSION 8
// Direct3D 8 keeps filters, addressing and the LOD bias among the texture-stage states.
#define QUARL_SAMPLER_STATE(d, stage, name, value) (d)->SetTextureStageState((stage), D3DTSS_##name, (value))

namespace quarl::video {
namespace {
using CD3DDriver = CD3D8Driver;
using D3DDevice = IDirect3DDevice8;
using D3DMaterialValues = D3DMATERIAL8;
using D3DLightValues = D3DLIGHT8;
IDirect3DBaseTexture8* baseTextureOf(ITexture* texture) { return getD3D8BaseTexture(texture); }
}  // namespace
}  // namespace quarl::video

#include "engine/video/direct3d/D3DRenderStates.inl"

// This file's API only: a source compiled after it in the same unit defines its own.
#undef QUARL_D3D_VERSION
#undef QUARL_SAMPLER_STATE
