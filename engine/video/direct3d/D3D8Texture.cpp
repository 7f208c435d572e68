// The Direct3D 8 texture: an image uploaded into a managed texture (rounded to the sizes and
// formats the device takes, with its own box-filtered mip chain), or a render target in the
// default pool read through a system copy. The body shared with Direct3D 9 is D3DTexture.inl.
#include "engine/video/direct3d/D3D8Texture.h"

#include <cstring>

#include "engine/core/Logger.h"
#include "engine/video/Image.h"
#include "engine/video/VideoLog_internal.h"
#include "engine/video/direct3d/D3D8Driver_internal.h"

namespace quarl::video {

namespace {

// Bytes per texel of a Direct3D format, and the engine format it holds (0 bytes: unknown).
ColorFormat colorFormatFromD3D(D3DFORMAT format, u32& bytesPerTexel) {
  switch (format) {
    case D3DFMT_R8G8B8:
      bytesPerTexel = 3;
      return ECF_R8G8B8;
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
      bytesPerTexel = 4;
      return ECF_A8R8G8B8;
    case D3DFMT_R5G6B5:
      bytesPerTexel = 2;
      return ECF_R5G6B5;
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
      bytesPerTexel = 2;
      return ECF_A1R5G5B5;
    case D3DFMT_A4R4G4B4:
      bytesPerTexel = 2;
      return ECF_A4R4G4B4;
    default:
      bytesPerTexel = 0;
      return ECF_A1R5G5B5;
  }
}

D3DFORMAT d3dFormatOf(ColorFormat format) {
  switch (format) {
    case ECF_A4R4G4B4:
      return D3DFMT_A4R4G4B4;
    case ECF_R5G6B5:
      return D3DFMT_R5G6B5;
    case ECF_R8G8B8:
      return D3DFMT_R8G8B8;
    case ECF_A8R8G8B8:
      return D3DFMT_A8R8G8B8;
    default:
      return D3DFMT_A1R5G5B5;
  }
}

using CD3DDriver = CD3D8Driver;
using D3DDevice = IDirect3DDevice8;
using D3DTextureObject = IDirect3DTexture8;
using D3DSurface = IDirect3DSurface8;
constexpr const char* kCreateFailed = "Could not create DIRECT3D8 Texture.";
constexpr const char* kLockFailed = "Could not lock DIRECT3D8 Texture.";
constexpr const char* kUploadLockFailed = "Could not lock D3D8 Texture.";
constexpr const char* kUploadUnlockFailed = "Could not unlock D3D8 Texture.";

}  // namespace

}  // namespace quarl::video

// The texture's body shared with Direct3D 9, with this API's names.
#define QUARL_D3D_VERSION 8
#include "engine/video/direct3d/D3DTexture.inl"

namespace quarl::video {

namespace {

void CD3DTexture::takeFormat(D3DFORMAT format) {
  u32 bytes = 0;
  colorFormat = colorFormatFromD3D(format, bytes);
  if (bytes != 0) pitch = size.width * bytes;
}

bool CD3DTexture::createDeviceTexture(bool mipMaps) {
  sourceSize = image->getSize();
  const dimension2d<u32> wanted = deviceSize(sourceSize);
  D3DFORMAT format = d3dFormatOf(driver->getTextureColorFormat(image->getColorFormat()));
  const UINT levels = mipMaps ? 0 : 1;
  HRESULT result = device->CreateTexture(wanted.width, wanted.height, levels, 0, format, D3DPOOL_MANAGED, &texture);
  if (FAILED(result)) {
    // The 16-bit forms every device takes.
    if (format != D3DFMT_A8R8G8B8 && format != D3DFMT_R8G8B8) {
      texture = nullptr;
      return false;
    }
    format = format == D3DFMT_A8R8G8B8 ? D3DFMT_A1R5G5B5 : D3DFMT_R5G6B5;
    result = device->CreateTexture(wanted.width, wanted.height, levels, 0, format, D3DPOOL_MANAGED, &texture);
  }
  if (FAILED(result) || !texture) {
    texture = nullptr;
    return false;
  }
  takeFormat(format);
  return true;
}

void CD3DTexture::setupRenderTarget() {
  size = deviceSize(sourceSize);
  IDirect3DSurface8* backBuffer = nullptr;
  if (FAILED(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer)) || !backBuffer) {
    logLine("Could not create RenderTarget texture: could not get BackBuffer.", ELL_WARNING);
    return;
  }
  D3DSURFACE_DESC desc{};
  backBuffer->GetDesc(&desc);
  backBuffer->Release();
  const D3DFORMAT format = desc.Format == D3DFMT_X8R8G8B8 ? D3DFMT_A8R8G8B8 : desc.Format;
  if (FAILED(device->CreateTexture(size.width, size.height, 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT,
                                   &texture))) {
    texture = nullptr;
    logLine("Could not create render target texture", ELL_INFORMATION);
  }
  takeFormat(format);
}

}  // namespace

void boxFilterA1R5G5B5(const void* upper, void* lower, const D3DMipLevels& levels) {
  const auto* source = static_cast<const u8*>(upper);
  auto* target = static_cast<u8*>(lower);
  for (u32 y = 0; y < levels.lowerHeight; ++y) {
    const u32 rows[2] = {2 * y, mipBlockSecond(2 * y, levels.upperHeight)};
    for (u32 x = 0; x < levels.lowerWidth; ++x) {
      const u32 columns[2] = {2 * x, mipBlockSecond(2 * x, levels.upperWidth)};
      u16 texels[4];
      for (u32 i = 0; i < 4; ++i)
        std::memcpy(&texels[i], source + rows[i / 2] * levels.upperPitch + columns[i % 2] * 2, 2);
      u32 red = 0;
      u32 green = 0;
      u32 blue = 0;
      u32 alpha = 0x8000;
      for (u16 texel : texels) {
        red += (texel >> 10) & 0x1F;
        green += (texel >> 5) & 0x1F;
        blue += texel & 0x1F;
        alpha &= texel;
      }
      const auto result = static_cast<u16>(alpha | ((red / 4) << 10) | ((green / 4) << 5) | (blue / 4));
      std::memcpy(target + y * levels.lowerPitch + x * 2, &result, 2);
    }
  }
}

ITexture* createD3D8Texture(CD3D8Driver* driver, CImage* image) { return new CD3DTexture(image, driver); }

ITexture* createD3D8RenderTargetTexture(CD3D8Driver* driver, const dimension2d<u32>& size) {
  return new CD3DTexture(driver, size);
}

IDirect3DBaseTexture8* getD3D8BaseTexture(ITexture* texture) {
  // Only this file makes textures of driver type 1.
  if (!texture || texture->getDriverType() != EDT_DIRECT3D8) return nullptr;
  return static_cast<CD3DTexture*>(texture)->getD3DTexture();
}

IDirect3DSurface8* getD3D8RenderTargetSurface(ITexture* texture) {
  if (!texture || texture->getDriverType() != EDT_DIRECT3D8) return nullptr;
  return static_cast<CD3DTexture*>(texture)->getRenderTargetSurface();
}

}  // namespace quarl::video

// This file's API only: a source compiled after it in the same unit defines its own.
#undef QUARL_D3D_VERSION
