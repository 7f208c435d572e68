// The Direct3D 9 driver's texture: made from an image (sized and formatted for the device, with
// a mip chain the device makes or box filters build) or as a render target of a chosen format.
#pragma once

#include <d3d9.h>

#include "engine/video/Texture.h"
#include "engine/video/direct3d/D3DShared.h"

namespace quarl::video {

class CD3D9Driver;
class CImage;

// The colour formats only render targets take, after the five image formats, and the request
// for the back buffer's format.
inline constexpr ColorFormat ECF_R16F = static_cast<ColorFormat>(5);
inline constexpr ColorFormat ECF_G16R16F = static_cast<ColorFormat>(6);
inline constexpr ColorFormat ECF_A16B16G16R16F = static_cast<ColorFormat>(7);
inline constexpr ColorFormat ECF_R32F = static_cast<ColorFormat>(8);
inline constexpr ColorFormat ECF_G32R32F = static_cast<ColorFormat>(9);
inline constexpr ColorFormat ECF_A32B32G32R32F = static_cast<ColorFormat>(10);
inline constexpr ColorFormat ECF_BACK_BUFFER = static_cast<ColorFormat>(12);

// The format maps of the driver: an engine format to create (D3DFMT_UNKNOWN: none), and a
// Direct3D format read back as an engine format.
D3DFORMAT d3d9FormatOf(ColorFormat format);
ColorFormat colorFormatOfD3D9(D3DFORMAT format);

// A new texture with one reference. When Direct3D refuses every format the texture exists
// without a Direct3D texture (logged): it draws nothing and cannot be locked.
ITexture* createD3D9Texture(CD3D9Driver* driver, CImage* image);
// A new render-target texture with one reference, of the colour format (ECF_BACK_BUFFER: the
// back buffer's); without a Direct3D texture when the device cannot make one (logged).
ITexture* createD3D9RenderTargetTexture(CD3D9Driver* driver, const dimension2d<u32>& size, ColorFormat format);
// The Direct3D texture of a texture of this driver; null for any other.
IDirect3DBaseTexture9* getD3D9BaseTexture(ITexture* texture);
// The surface a render-target texture draws into; null for any texture that is none.
IDirect3DSurface9* getD3D9RenderTargetSurface(ITexture* texture);
// Whether the device makes the texture's mip chain.
bool hasD3D9HardwareMipMaps(ITexture* texture);

// The 16-bit box filter of the mip chain: each texel decoded to 8-bit channels, each channel
// the average (rounded down) of the 2x2 upper texels, packed back. A1R5G5B5 (else R5G6B5)
// keeps alpha when the average alpha reaches 128: three of the four texels.
void boxFilter16(const void* upper, void* lower, const D3DMipLevels& levels, bool a1r5g5b5);

}  // namespace quarl::video
