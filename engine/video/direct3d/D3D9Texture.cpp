// The Direct3D 9 texture: an image uploaded into a managed texture (rounded to the sizes and
// formats the device takes, its mip chain made by the device when it can, else by box filters),
// or a render target in the default pool read back through a system-memory copy.
#include "engine/video/direct3d/D3D9Texture.h"

#include <cstring>

#include "engine/core/Logger.h"
#include "engine/video/Image.h"
#include "engine/video/direct3d/D3D9Driver_internal.h"

namespace quarl::video {

namespace {

void logLine(const char* text, s32 level) { CLogger::getInstance()->log(text, level); }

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

class CD3D9Texture : public ITexture {
public:
  // A texture made from image (null: an empty texture).
  CD3D9Texture(CImage* image, CD3D9Driver* driver) : driver(driver), device(driver->getDevice()) {
    const bool mipMaps = driver->getTextureCreationFlag(ETCF_CREATE_MIP_MAPS);
    device->AddRef();
    if (!image) return;
    this->image = image;
    image->grab();
    if (!createDeviceTexture(mipMaps)) {
      logLine("Could not create DIRECT3D9 Texture.", ELL_WARNING);
    } else if (uploadImage() && mipMaps) {
      generateMipLevel(1);
      mipMapped = true;
    }
    if (driver->getTextureCreationFlag(ETCF_RELEASE_IMAGE)) dropImage();
  }

  // A render target of the size (rounded as an image's would be) and format.
  CD3D9Texture(CD3D9Driver* driver, const dimension2d<u32>& requested, ColorFormat format)
      : driver(driver), device(driver->getDevice()), sourceSize(requested), renderTarget(true) {
    device->AddRef();
    setupRenderTarget(format);
  }

  ~CD3D9Texture() override {
    dropImage();
    if (renderSurface) renderSurface->Release();
    if (imageSurface) imageSurface->Release();
    if (texture) texture->Release();
    device->Release();
  }

  CD3D9Texture(const CD3D9Texture&) = delete;
  CD3D9Texture& operator=(const CD3D9Texture&) = delete;

  void* lock(bool readOnly) override {
    if (!texture) return nullptr;
    const DWORD flags = readOnly ? D3DLOCK_READONLY : 0;
    D3DLOCKED_RECT locked{};
    if (!renderTarget) {
      if (FAILED(texture->LockRect(0, &locked, nullptr, flags))) {
        logLine("Could not lock DIRECT3D9 Texture.", ELL_ERROR);
        return nullptr;
      }
      return locked.pBits;
    }
    // A render target is read through a system-memory copy made on the first lock and filled
    // on every one; writes into that copy never reach the target.
    D3DSURFACE_DESC desc{};
    bool ok = SUCCEEDED(texture->GetLevelDesc(0, &desc));
    if (ok && !imageSurface) {
      ok = SUCCEEDED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                          &imageSurface, nullptr));
      if (!ok) imageSurface = nullptr;
    }
    if (ok) {
      IDirect3DSurface9* level = nullptr;
      ok = SUCCEEDED(texture->GetSurfaceLevel(0, &level)) && level;
      if (ok) {
        ok = SUCCEEDED(device->GetRenderTargetData(level, imageSurface));
        level->Release();
      }
    }
    if (ok) ok = SUCCEEDED(imageSurface->LockRect(&locked, nullptr, flags));
    if (!ok) {
      logLine("Could not lock DIRECT3D9 Texture.", ELL_ERROR);
      return nullptr;
    }
    return locked.pBits;
  }

  void unlock() override {
    if (!texture) return;
    if (!renderTarget)
      texture->UnlockRect(0);
    else if (imageSurface)
      imageSurface->UnlockRect();
  }

  dimension2d<u32> getImageSize() const override { return sourceSize; }
  dimension2d<u32> getSize() const override { return size; }
  u32 getDriverType() const override { return EDT_DIRECT3D9; }
  ColorFormat getColorFormat() const override { return colorFormat; }
  u32 getPitch() const override { return pitch; }
  bool hasMipMaps() const override { return mipMapped; }
  void rebuildMipMaps() override {
    if (mipMapped) generateMipLevel(1);
  }
  bool isRenderTarget() const override { return renderTarget; }
  CImage* getImage() const override { return image; }
  void dropImage() override {
    if (image) image->drop();
    image = nullptr;
  }

  IDirect3DTexture9* getD3DTexture() const { return texture; }
  bool hasHardwareMipMaps() const { return hardwareMipMaps; }
  IDirect3DSurface9* getRenderTargetSurface() {
    if (!renderTarget || !texture) return nullptr;
    if (!renderSurface && FAILED(texture->GetSurfaceLevel(0, &renderSurface))) renderSurface = nullptr;
    return renderSurface;
  }

private:
  dimension2d<u32> deviceSize(const dimension2d<u32>& requested) const {
    return deviceTextureSize(requested, driver->hasFeature(21), driver->hasFeature(20), driver->getCaps().MaxTextureWidth);
  }

  // Whether the device can make the chain of a texture of the format.
  bool deviceMakesMipMaps(D3DFORMAT format) const {
    if (!driver->hasFeature(EVDF_MIP_MAP_AUTO_UPDATE)) return false;
    IDirect3D9* direct3D = driver->getDirect3D();
    D3DDISPLAYMODE mode{};
    if (FAILED(direct3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode))) return false;
    return direct3D->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, mode.Format, D3DUSAGE_AUTOGENMIPMAP,
                                       D3DRTYPE_TEXTURE, format) == D3D_OK;
  }

  void takeFormat(D3DFORMAT format) {
    colorFormat = colorFormatOfD3D9(format);
    pitch = pitchOf(format, size.width);
  }

  bool createDeviceTexture(bool mipMaps) {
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

  bool uploadImage() {
    if (!texture || !image) return true;
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    size = dimension2d<u32>(desc.Width, desc.Height);
    D3DLOCKED_RECT locked{};
    if (FAILED(texture->LockRect(0, &locked, nullptr, 0))) {
      logLine("Could not lock D3D9 Texture.", ELL_ERROR);
      return false;
    }
    pitch = static_cast<u32>(locked.Pitch);
    // An image larger than the texture is not copied: the texture stays as Direct3D made it.
    image->copyToBuffer(locked.pBits, size.width, size.height, colorFormat, pitch);
    if (FAILED(texture->UnlockRect(0))) {
      logLine("Could not unlock D3D9 Texture.", ELL_ERROR);
      return false;
    }
    return true;
  }

  // Builds level `level` from the one above it, and so on down the chain.
  bool generateMipLevel(u32 level) {
    if (hardwareMipMaps) {
      if (level > 0) texture->GenerateMipSubLevels();
      return true;
    }
    for (;; ++level) {
      if (level == 0) return true;
      IDirect3DSurface9* upper = nullptr;
      IDirect3DSurface9* lower = nullptr;
      if (FAILED(texture->GetSurfaceLevel(level - 1, &upper)) || !upper) {
        logLine("Could not get upper surface level for mip map generation", ELL_WARNING);
        return false;
      }
      if (FAILED(texture->GetSurfaceLevel(level, &lower)) || !lower) {
        logLine("Could not get lower surface level for mip map generation", ELL_WARNING);
        upper->Release();
        return false;
      }
      D3DSURFACE_DESC upperDesc{};
      D3DSURFACE_DESC lowerDesc{};
      upper->GetDesc(&upperDesc);
      lower->GetDesc(&lowerDesc);
      D3DLOCKED_RECT upperLocked{};
      D3DLOCKED_RECT lowerLocked{};
      if (FAILED(upper->LockRect(&upperLocked, nullptr, 0))) {
        logLine("Could not lock upper texture for mip map generation", ELL_WARNING);
        upper->Release();
        lower->Release();
        return false;
      }
      if (FAILED(lower->LockRect(&lowerLocked, nullptr, 0))) {
        logLine("Could not lock lower texture for mip map generation", ELL_WARNING);
        upper->UnlockRect();
        upper->Release();
        lower->Release();
        return false;
      }
      const D3DMipLevels levels{upperDesc.Width, upperDesc.Height, static_cast<u32>(upperLocked.Pitch),
                                lowerDesc.Width, lowerDesc.Height, static_cast<u32>(lowerLocked.Pitch)};
      if (upperDesc.Format != lowerDesc.Format) {
        logLine("Cannot copy mip maps with different formats.", ELL_WARNING);
      } else if (upperDesc.Format == D3DFMT_A1R5G5B5 || upperDesc.Format == D3DFMT_R5G6B5) {
        boxFilter16(upperLocked.pBits, lowerLocked.pBits, levels, colorFormat == ECF_A1R5G5B5);
      } else if (upperDesc.Format == D3DFMT_A8R8G8B8) {
        boxFilterA8R8G8B8(upperLocked.pBits, lowerLocked.pBits, levels);
      } else {
        logLine("Unsupported mipmap format, cannot copy.", ELL_WARNING);
      }
      bool result = SUCCEEDED(upper->UnlockRect());
      result = SUCCEEDED(lower->UnlockRect()) && result;
      upper->Release();
      lower->Release();
      // Levels follow while either side of this step's upper level is above 3 texels.
      if (!result || (upperDesc.Width <= 3 && upperDesc.Height <= 3)) return result;
    }
  }

  void setupRenderTarget(ColorFormat format) {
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

  CD3D9Driver* driver;
  IDirect3DDevice9* device;
  CImage* image = nullptr;
  IDirect3DTexture9* texture = nullptr;
  IDirect3DSurface9* imageSurface = nullptr;
  // Level 0 of a render target's texture, asked for once.
  IDirect3DSurface9* renderSurface = nullptr;
  dimension2d<u32> size;
  dimension2d<u32> sourceSize;
  u32 pitch = 0;
  ColorFormat colorFormat = ECF_A1R5G5B5;
  bool mipMapped = false;
  bool hardwareMipMaps = false;
  bool renderTarget = false;
};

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

ITexture* createD3D9Texture(CD3D9Driver* driver, CImage* image) { return new CD3D9Texture(image, driver); }

ITexture* createD3D9RenderTargetTexture(CD3D9Driver* driver, const dimension2d<u32>& size, ColorFormat format) {
  return new CD3D9Texture(driver, size, format);
}

IDirect3DBaseTexture9* getD3D9BaseTexture(ITexture* texture) {
  // Only this file makes textures of driver type 2.
  if (!texture || texture->getDriverType() != EDT_DIRECT3D9) return nullptr;
  return static_cast<CD3D9Texture*>(texture)->getD3DTexture();
}

IDirect3DSurface9* getD3D9RenderTargetSurface(ITexture* texture) {
  if (!texture || texture->getDriverType() != EDT_DIRECT3D9) return nullptr;
  return static_cast<CD3D9Texture*>(texture)->getRenderTargetSurface();
}

bool hasD3D9HardwareMipMaps(ITexture* texture) {
  if (!texture || texture->getDriverType() != EDT_DIRECT3D9) return false;
  return static_cast<CD3D9Texture*>(texture)->hasHardwareMipMaps();
}

}  // namespace quarl::video
