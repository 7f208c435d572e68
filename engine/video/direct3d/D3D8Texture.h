// The Direct3D 8 driver's texture as the driver needs it for now: an A8R8G8B8 texture of one
// level in the managed pool, filled from an image. Render-target textures are not made yet.
#pragma once

#include <d3d8.h>

#include "engine/video/Texture.h"

namespace quarl::video {

class CD3D8Driver;
class CImage;

// A new texture with one reference, or null (logged) when Direct3D refuses it.
ITexture* createD3D8Texture(CD3D8Driver* driver, CImage* image);
// The Direct3D texture of a texture of this driver; null for any other.
IDirect3DBaseTexture8* getD3D8BaseTexture(ITexture* texture);
// The surface a render-target texture draws into; null for any texture that is none.
IDirect3DSurface8* getD3D8RenderTargetSurface(ITexture* texture);

}  // namespace quarl::video
