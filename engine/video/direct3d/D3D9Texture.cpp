// The Direct3D 9 texture: an image uploaded into a managed texture (rounded to the sizes and
// formats the device takes, its mip chain made by the device when it can, else by box filters),
// or a render target in the default pool read back through a system-memory copy. The body shared
// with Direct3D 8 is D3DTexture.inl.
#include "engine/video/direct3d/D3D9Texture.h"

#include <cstring>

#include "engine/core/Logger.h"
#include "engine/video/Image.h"
#include "engine/video/VideoLog_internal.h"
#include "engine/video/direct3d/D3D9Driver_internal.h"

namespace quarl::video {

namespace {

// The pitch a format gives a row of width texels; 0 for formats without a known texel size.
u32 pitchOf(D3DFORMAT format, u32 width) {
  switch (format) {
    case D3DFMT_R8G8B8:
      return width * 3;
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A8B8G8R8:
      return width * 4;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
      return width * 2;
    default:
      return 0;
  }
}

using CD3DDriver = CD3D9Driver;
using D3DDevice = IDirect3DDevice9;
using D3DTextureObject = IDirect3DTexture9;
using D3DSurface = IDirect3DSurface9;
constexpr const char* kCreateFailed = "Could not create DIRECT3D9 Texture.";
constexpr const char* kLockFailed = "Could not lock DIRECT3D9 Texture.";
constexpr const char* kUploadLockFailed = "Could not lock D3D9 Texture.";
constexpr const char* kUploadUnlockFailed = "Could not unlock D3D9 Texture.";

}  // namespace

}  // namespace quarl::video

// The texture's body shared with Direct3D 8, with this API's names.
#define QUARL_D3D_VERSION 9
#include "engine/video/direct3d/D3DTexture.inl"

namespace quarl::video {

namespace {

void CD3DTexture::takeFormat(D3DFORMAT format) {
  colorFormat = colorFormatOfD3D9(format);
  pitch = pitchOf(format, size.width);
}

bool CD3DTexture::createDeviceTexture(bool mipMaps) {
  sourceSize = image->getSize();
  const dimension2d<u32> wanted = deviceSize(sourceSize);
  // Images of every format: A4R4G4B4 (without a format in the driver's map, which render
  // targets follow) is made as itself, as the Direct3D 8 driver makes it.
  const ColorFormat colorFormatWanted = driver->getTextureColorFormat(image->getColorFormat());
  D3DFORMAT format = colorFormatWanted == ECF_A4R4G4B4 ? D3DFMT_A4R4G4B4 : d3d9FormatOf(colorFormatWanted);
  const UINT levels = mipMaps ? 0 : 1;
  DWORD usage = 0;
  if (mipMaps && deviceMakesMipMaps(format)) {
    usage = D3DUSAGE_AUTOGENMIPMAP;
    hardwareMipMaps = true;
  }
  HRESULT result =
      device->CreateTexture(wanted.width, wanted.height, levels, usage, format, D3DPOOL_MANAGED, &texture, nullptr);
  if (FAILED(result)) {
    texture = nullptr;
    hardwareMipMaps = false;
    // The 16-bit forms every device takes.
    if (format != D3DFMT_A8R8G8B8 && format != D3DFMT_R8G8B8) return false;
    format = format == D3DFMT_A8R8G8B8 ? D3DFMT_A1R5G5B5 : D3DFMT_R5G6B5;
    result = device->CreateTexture(wanted.width, wanted.height, levels, 0, format, D3DPOOL_MANAGED, &texture, nullptr);
  }
  if (FAILED(result) || !texture) {
    texture = nullptr;
    return false;
  }
  takeFormat(format);
  return true;
}

void CD3DTexture::setupRenderTarget(ColorFormat format) {
  size = deviceSize(sourceSize);
  D3DFORMAT d3dFormat;
  if (format == ECF_BACK_BUFFER) {
    colorFormat = driver->getColorFormat();
    d3dFormat = driver->getBackBufferFormat();
  } else {
    colorFormat = format;
    d3dFormat = d3d9FormatOf(format);
  }
  pitch = pitchOf(d3dFormat, size.width);
  const HRESULT result = device->CreateTexture(size.width, size.height, 1, D3DUSAGE_RENDERTARGET, d3dFormat,
                                               D3DPOOL_DEFAULT, &texture, nullptr);
  if (SUCCEEDED(result)) return;
  texture = nullptr;
  switch (result) {
    case D3DERR_INVALIDCALL:
      logLine("Could not create render target texture: Invalid Call", ELL_INFORMATION);
      break;
    case D3DERR_OUTOFVIDEOMEMORY:
      logLine("Could not create render target texture: Out of Video Memory", ELL_INFORMATION);
      break;
    case E_OUTOFMEMORY:
      logLine("Could not create render target texture: Out of Memory", ELL_INFORMATION);
      break;
    default:
      logLine("Could not create render target texture", ELL_INFORMATION);
      break;
  }
}

}  // namespace

D3DFORMAT d3d9FormatOf(ColorFormat format) {
  switch (static_cast<s32>(format)) {
    case ECF_A1R5G5B5:
      return D3DFMT_A1R5G5B5;
    case ECF_R5G6B5:
      return D3DFMT_R5G6B5;
    case ECF_R8G8B8:
      return D3DFMT_R8G8B8;
    case ECF_A8R8G8B8:
      return D3DFMT_A8R8G8B8;
    case ECF_R16F:
      return D3DFMT_R16F;
    case ECF_G16R16F:
      return D3DFMT_G16R16F;
    case ECF_A16B16G16R16F:
      return D3DFMT_A16B16G16R16F;
    case ECF_R32F:
      return D3DFMT_R32F;
    case ECF_G32R32F:
      return D3DFMT_G32R32F;
    case ECF_A32B32G32R32F:
      return D3DFMT_A32B32G32R32F;
    default:
      // A4R4G4B4 among them: this driver makes no texture of it.
      return D3DFMT_UNKNOWN;
  }
}

ColorFormat colorFormatOfD3D9(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_R8G8B8:
      return ECF_R8G8B8;
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A8B8G8R8:
      return ECF_A8R8G8B8;
    case D3DFMT_R5G6B5:
      return ECF_R5G6B5;
    case D3DFMT_A4R4G4B4:
      return ECF_A4R4G4B4;
    case D3DFMT_R16F:
      return ECF_R16F;
    case D3DFMT_G16R16F:
      return ECF_G16R16F;
    case D3DFMT_A16B16G16R16F:
      return ECF_A16B16G16R16F;
    case D3DFMT_R32F:
      return ECF_R32F;
    case D3DFMT_G32R32F:
      return ECF_G32R32F;
    case D3DFMT_A32B32G32R32F:
      return ECF_A32B32G32R32F;
    default:
      return ECF_A1R5G5B5;
  }
}

void boxFilter16(const void* upper, void* lower, const D3DMipLevels& levels, bool a1r5g5b5) {
  const auto* source = static_cast<const u8*>(upper);
  auto* target = static_cast<u8*>(lower);
  for (u32 y = 0; y < levels.lowerHeight; ++y) {
    const u32 rows[2] = {2 * y, mipBlockSecond(2 * y, levels.upperHeight)};
    for (u32 x = 0; x < levels.lowerWidth; ++x) {
      const u32 columns[2] = {2 * x, mipBlockSecond(2 * x, levels.upperWidth)};
      u32 alpha = 0;
      u32 red = 0;
      u32 green = 0;
      u32 blue = 0;
      for (u32 i = 0; i < 4; ++i) {
        u16 texel;
        std::memcpy(&texel, source + rows[i / 2] * levels.upperPitch + columns[i % 2] * 2, 2);
        if (a1r5g5b5) {
          const u32 r = (texel >> 10) & 0x1F;
          const u32 g = (texel >> 5) & 0x1F;
          const u32 b = texel & 0x1F;
          alpha += (texel & 0x8000) ? 255 : 0;
          red += (r << 3) | (r >> 2);
          green += (g << 3) | (g >> 2);
          blue += (b << 3) | (b >> 2);
        } else {
          alpha += 255;
          red += ((texel >> 11) & 0x1F) << 3;
          green += ((texel >> 5) & 0x3F) << 2;
          blue += (texel & 0x1F) << 3;
        }
      }
      alpha /= 4;
      red /= 4;
      green /= 4;
      blue /= 4;
      const u16 result = a1r5g5b5 ? static_cast<u16>(((alpha & 0x80) << 8) | ((red >> 3) << 10) | ((green >> 3) << 5) |
                                                     (blue >> 3))
                                  : static_cast<u16>(((red >> 3) << 11) | ((green >> 2) << 5) | (blue >> 3));
      std::memcpy(target + y * levels.lowerPitch + x * 2, &result, 2);
    }
  }
}

ITexture* createD3D9Texture(CD3D9Driver* driver, CImage* image) { return new CD3DTexture(image, driver); }

ITexture* createD3D9RenderTargetTexture(CD3D9Driver* driver, const dimension2d<u32>& size, ColorFormat format) {
  return new CD3DTexture(driver, size, format);
}

IDirect3DBaseTexture9* getD3D9BaseTexture(ITexture* texture) {
  // Only this file makes textures of driver type 2.
  if (!texture || texture->getDriverType() != EDT_DIRECT3D9) return nullptr;
  return static_cast<CD3DTexture*>(texture)->getD3DTexture();
}

IDirect3DSurface9* getD3D9RenderTargetSurface(ITexture* texture) {
  if (!texture || texture->getDriverType() != EDT_DIRECT3D9) return nullptr;
  return static_cast<CD3DTexture*>(texture)->getRenderTargetSurface();
}

bool hasD3D9HardwareMipMaps(ITexture* texture) {
  if (!texture || texture->getDriverType() != EDT_DIRECT3D9) return false;
  return static_cast<CD3DTexture*>(texture)->hasHardwareMipMaps();
}

}  // namespace quarl::video

// This file's API only: a source compiled after it in the same unit defines its own.
#undef QUARL_D3D_VERSION
