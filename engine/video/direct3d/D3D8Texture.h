// The Direct3D 8 driver's texture: made from an image (sized and formatted for the device,
// with an optional mip chain built by box filters) or as a render target.
#pragma once

#include <d3d8.h>

#include "engine/video/Texture.h"
#include "engine/video/direct3d/D3DShared.h"

namespace quarl::video {

class CD3D8Driver;
class CImage;

// A new texture with one reference. When Direct3D refuses every format the texture exists
// without a Direct3D texture (logged): it draws nothing and cannot be locked.
ITexture* createD3D8Texture(CD3D8Driver* driver, CImage* image);
// A new render-target texture with one reference; without a Direct3D texture when the device
// cannot make one (logged).
ITexture* createD3D8RenderTargetTexture(CD3D8Driver* driver, const dimension2d<u32>& size);
// The Direct3D texture of a texture of this driver; null for any other.
IDirect3DBaseTexture8* getD3D8BaseTexture(ITexture* texture);
// The surface a render-target texture draws into; null for any texture that is none.
IDirect3DSurface8* getD3D8RenderTargetSurface(ITexture* texture);

// The 16-bit box filter of the mip chain: each lower texel the average (rounded down) of the
// 2x2 upper texels above it; alpha only when all four have it.
void boxFilterA1R5G5B5(const void* upper, void* lower, const D3DMipLevels& levels);

}  // namespace quarl::video
