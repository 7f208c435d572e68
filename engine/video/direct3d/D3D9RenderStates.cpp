// The Direct3D 9 driver's device states (the body shared with Direct3D 8 is D3DRenderStates.inl),
// with what only Direct3D 9 has: anti-aliasing states and renderers that set named constants.
#include "engine/video/direct3d/D3D9Driver_internal.h"
#include "engine/video/direct3d/D3D9Texture.h"

#define QUARL_D3D_VERSION 9
// Direct3D 9 moved filters, addressing and the LOD bias to the sampler.
#define QUARL_SAMPLER_STATE(d, stage, name, value) (d)->SetSamplerState((stage), D3DSAMP_##name, (value))

namespace quarl::video {
namespace {
using CD3DDriver = CD3D9Driver;
using D3DDevice = IDirect3DDevice9;
using D3DMaterialValues = D3DMATERIAL9;
using D3DLightValues = D3DLIGHT9;
IDirect3DBaseTexture9* baseTextureOf(ITexture* texture) { return getD3D9BaseTexture(texture); }

}  // namespace

CD3D9MaterialRenderer* CD3D9Driver::d3d9RendererOf(s32 materialType) const {
  return dynamic_cast<CD3D9MaterialRenderer*>(rendererOf(materialType));
}

void CD3D9Driver::applyAntiAliasing(u8 flags, u8 lastFlags) {
  if (alphaToCoverage) {
    // The vendors' own switches, passed through render states Direct3D does not check.
    if (flags & EAA_ALPHA_TO_COVERAGE) {
      if (vendorId == 0x10DE) device->SetRenderState(D3DRS_ADAPTIVETESS_Y, fourcc('A', 'T', 'O', 'C'));
      if (vendorId == 0x1002) device->SetRenderState(D3DRS_POINTSIZE, fourcc('A', '2', 'M', '1'));
    } else if (lastFlags & EAA_ALPHA_TO_COVERAGE) {
      if (vendorId == 0x10DE) device->SetRenderState(D3DRS_ADAPTIVETESS_Y, 0);
      if (vendorId == 0x1002) device->SetRenderState(D3DRS_POINTSIZE, fourcc('A', '2', 'M', '0'));
    }
  }
  if (antiAliasLevel > 0) {
    if (flags & (EAA_SIMPLE | EAA_QUALITY))
      device->SetRenderState(D3DRS_MULTISAMPLEANTIALIAS, TRUE);
    else if (lastFlags & (EAA_SIMPLE | EAA_QUALITY))
      device->SetRenderState(D3DRS_MULTISAMPLEANTIALIAS, FALSE);
    if (flags & EAA_LINE_SMOOTH)
      device->SetRenderState(D3DRS_ANTIALIASEDLINEENABLE, TRUE);
    else if (lastFlags & EAA_LINE_SMOOTH)
      device->SetRenderState(D3DRS_ANTIALIASEDLINEENABLE, FALSE);
  }
}

}  // namespace quarl::video

#include "engine/video/direct3d/D3DRenderStates.inl"

// This file's API only: a source compiled after it in the same unit defines its own.
#undef QUARL_D3D_VERSION
#undef QUARL_SAMPLER_STATE
