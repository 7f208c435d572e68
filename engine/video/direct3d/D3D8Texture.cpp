// The Direct3D 8 texture: an image uploaded into a managed texture (rounded to the sizes and
// formats the device takes, with its own box-filtered mip chain), or a render target in the
// default pool read through a system copy.
#include "engine/video/direct3d/D3D8Texture.h"

#include <cstring>

#include "engine/core/Logger.h"
#include "engine/video/Image.h"
#include "engine/video/direct3d/D3D8Driver_internal.h"

namespace quarl::video {

namespace {

void logLine(const char* text, s32 level) { CLogger::getInstance()->log(text, level); }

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

class CD3D8Texture : public ITexture {
public:
  // A texture made from image (null: an empty texture).
  CD3D8Texture(CImage* image, CD3D8Driver* driver) : driver(driver), device(driver->getDevice()) {
    const bool mipMaps = driver->getTextureCreationFlag(ETCF_CREATE_MIP_MAPS);
    device->AddRef();
    if (!image) return;
    this->image = image;
    image->grab();
    if (!createDeviceTexture(mipMaps)) {
      logLine("Could not create DIRECT3D8 Texture.", ELL_WARNING);
    } else if (uploadImage() && mipMaps) {
      generateMipLevel(1);
      mipMapped = true;
    }
    if (driver->getTextureCreationFlag(ETCF_RELEASE_IMAGE)) dropImage();
  }

  // A render target of the size (rounded as an image's would be).
  CD3D8Texture(CD3D8Driver* driver, const dimension2d<u32>& requested)
      : driver(driver), device(driver->getDevice()), sourceSize(requested), renderTarget(true) {
    device->AddRef();
    setupRenderTarget();
  }

  ~CD3D8Texture() override {
    dropImage();
    if (renderSurface) renderSurface->Release();
    if (imageSurface) imageSurface->Release();
    if (texture) texture->Release();
    device->Release();
  }

  CD3D8Texture(const CD3D8Texture&) = delete;
  CD3D8Texture& operator=(const CD3D8Texture&) = delete;

  void* lock(bool readOnly) override {
    if (!texture) return nullptr;
    const DWORD flags = readOnly ? D3DLOCK_READONLY : 0;
    D3DLOCKED_RECT locked{};
    if (!renderTarget) {
      if (FAILED(texture->LockRect(0, &locked, nullptr, flags))) {
        logLine("Could not lock DIRECT3D8 Texture.", ELL_ERROR);
        return nullptr;
      }
      return locked.pBits;
    }
    // A render target is read through a system copy made on the first lock; writes into
    // that copy never reach the target.
    D3DSURFACE_DESC desc{};
    bool ok = SUCCEEDED(texture->GetLevelDesc(0, &desc));
    if (ok && !imageSurface) {
      ok = SUCCEEDED(device->CreateImageSurface(desc.Width, desc.Height, desc.Format, &imageSurface));
      if (!ok) imageSurface = nullptr;
    }
    if (ok) {
      IDirect3DSurface8* level = nullptr;
      ok = SUCCEEDED(texture->GetSurfaceLevel(0, &level)) && level;
      if (ok) {
        ok = SUCCEEDED(device->CopyRects(level, nullptr, 0, imageSurface, nullptr));
        level->Release();
      }
    }
    if (ok) ok = SUCCEEDED(imageSurface->LockRect(&locked, nullptr, flags));
    if (!ok) {
      logLine("Could not lock DIRECT3D8 Texture.", ELL_ERROR);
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
  u32 getDriverType() const override { return EDT_DIRECT3D8; }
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

  IDirect3DTexture8* getD3DTexture() const { return texture; }
  IDirect3DSurface8* getRenderTargetSurface() {
    if (!renderTarget || !texture) return nullptr;
    if (!renderSurface && FAILED(texture->GetSurfaceLevel(0, &renderSurface))) renderSurface = nullptr;
    return renderSurface;
  }

private:
  dimension2d<u32> deviceSize(const dimension2d<u32>& requested) const {
    return deviceTextureSize(requested, driver->hasFeature(21), driver->hasFeature(20), driver->getCaps().MaxTextureWidth);
  }

  void takeFormat(D3DFORMAT format) {
    u32 bytes = 0;
    colorFormat = colorFormatFromD3D(format, bytes);
    if (bytes != 0) pitch = size.width * bytes;
  }

  bool createDeviceTexture(bool mipMaps) {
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

  bool uploadImage() {
    if (!texture || !image) return true;
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    size = dimension2d<u32>(desc.Width, desc.Height);
    D3DLOCKED_RECT locked{};
    if (FAILED(texture->LockRect(0, &locked, nullptr, 0))) {
      logLine("Could not lock D3D8 Texture.", ELL_ERROR);
      return false;
    }
    pitch = static_cast<u32>(locked.Pitch);
    // An image larger than the texture is not copied: the texture stays as Direct3D made it.
    image->copyToBuffer(locked.pBits, size.width, size.height, colorFormat, pitch);
    if (FAILED(texture->UnlockRect(0))) {
      logLine("Could not unlock D3D8 Texture.", ELL_ERROR);
      return false;
    }
    return true;
  }

  // Builds level `level` from the one above it, and so on down the chain.
  bool generateMipLevel(u32 level) {
    for (;; ++level) {
      if (level == 0) return true;
      IDirect3DSurface8* upper = nullptr;
      IDirect3DSurface8* lower = nullptr;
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
      } else if (upperDesc.Format == D3DFMT_A1R5G5B5) {
        boxFilterA1R5G5B5(upperLocked.pBits, lowerLocked.pBits, levels);
      } else if (upperDesc.Format == D3DFMT_A8R8G8B8) {
        boxFilterA8R8G8B8(upperLocked.pBits, lowerLocked.pBits, levels);
      } else {
        logLine("Unsupported mipmap format, cannot copy.", ELL_WARNING);
      }
      bool result = SUCCEEDED(upper->UnlockRect());
      result = SUCCEEDED(lower->UnlockRect()) && result;
      upper->Release();
      lower->Release();
      if (!result || upperDesc.Width < 3 || upperDesc.Height < 3) return result;
    }
  }

  void setupRenderTarget() {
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

  CD3D8Driver* driver;
  IDirect3DDevice8* device;
  CImage* image = nullptr;
  IDirect3DTexture8* texture = nullptr;
  IDirect3DSurface8* imageSurface = nullptr;
  // Level 0 of a render target's texture, asked for once.
  IDirect3DSurface8* renderSurface = nullptr;
  dimension2d<u32> size;
  dimension2d<u32> sourceSize;
  u32 pitch = 0;
  ColorFormat colorFormat = ECF_A1R5G5B5;
  bool mipMapped = false;
  bool renderTarget = false;
};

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

ITexture* createD3D8Texture(CD3D8Driver* driver, CImage* image) { return new CD3D8Texture(image, driver); }

ITexture* createD3D8RenderTargetTexture(CD3D8Driver* driver, const dimension2d<u32>& size) {
  return new CD3D8Texture(driver, size);
}

IDirect3DBaseTexture8* getD3D8BaseTexture(ITexture* texture) {
  // Only this file makes textures of driver type 1.
  if (!texture || texture->getDriverType() != EDT_DIRECT3D8) return nullptr;
  return static_cast<CD3D8Texture*>(texture)->getD3DTexture();
}

IDirect3DSurface8* getD3D8RenderTargetSurface(ITexture* texture) {
  if (!texture || texture->getDriverType() != EDT_DIRECT3D8) return nullptr;
  return static_cast<CD3D8Texture*>(texture)->getRenderTargetSurface();
}

}  // namespace quarl::video
