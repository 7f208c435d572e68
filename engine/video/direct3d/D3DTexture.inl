// The Direct3D drivers' texture, one body for both APIs: made from an image or as a render
// target, locked (a render target through a system-memory copy) and given a box-filtered mip
// chain. Included by D3D8Texture.cpp and D3D9Texture.cpp after their API's headers, with
// QUARL_D3D_VERSION, the aliases CD3DDriver, D3DDevice, D3DTextureObject and D3DSurface,
// kThisDriverType, the messages kCreateFailed, kLockFailed, kUploadLockFailed and
// kUploadUnlockFailed, and logLine. Each file defines the members that make the Direct3D
// texture in its API's way: createDeviceTexture, takeFormat and setupRenderTarget.
namespace quarl::video {

namespace {

class CD3DTexture : public ITexture {
public:
  // A texture made from image (null: an empty texture).
  CD3DTexture(CImage* image, CD3DDriver* driver) : driver(driver), device(driver->getDevice()) {
    const bool mipMaps = driver->getTextureCreationFlag(ETCF_CREATE_MIP_MAPS);
    device->AddRef();
    if (!image) return;
    this->image = image;
    image->grab();
    if (!createDeviceTexture(mipMaps)) {
      logLine(kCreateFailed, ELL_WARNING);
    } else if (uploadImage() && mipMaps) {
      generateMipLevel(1);
      mipMapped = true;
    }
    if (driver->getTextureCreationFlag(ETCF_RELEASE_IMAGE)) dropImage();
  }

#if QUARL_D3D_VERSION == 9
  // A render target of the size (rounded as an image's would be) and format.
  CD3DTexture(CD3DDriver* driver, const dimension2d<u32>& requested, ColorFormat format)
      : driver(driver), device(driver->getDevice()), sourceSize(requested), renderTarget(true) {
    device->AddRef();
    setupRenderTarget(format);
  }
#else
  // A render target of the size (rounded as an image's would be).
  CD3DTexture(CD3DDriver* driver, const dimension2d<u32>& requested)
      : driver(driver), device(driver->getDevice()), sourceSize(requested), renderTarget(true) {
    device->AddRef();
    setupRenderTarget();
  }
#endif

  ~CD3DTexture() override {
    dropImage();
    if (renderSurface) renderSurface->Release();
    if (imageSurface) imageSurface->Release();
    if (texture) texture->Release();
    device->Release();
  }

  CD3DTexture(const CD3DTexture&) = delete;
  CD3DTexture& operator=(const CD3DTexture&) = delete;

  void* lock(bool readOnly) override {
    if (!texture) return nullptr;
    const DWORD flags = readOnly ? D3DLOCK_READONLY : 0;
    D3DLOCKED_RECT locked{};
    if (!renderTarget) {
      if (FAILED(texture->LockRect(0, &locked, nullptr, flags))) {
        logLine(kLockFailed, ELL_ERROR);
        return nullptr;
      }
      return locked.pBits;
    }
    // A render target is read through a system-memory copy made on the first lock and filled
    // on every one; writes into that copy never reach the target.
    D3DSURFACE_DESC desc{};
    bool ok = SUCCEEDED(texture->GetLevelDesc(0, &desc));
    if (ok && !imageSurface) {
#if QUARL_D3D_VERSION == 9
      ok = SUCCEEDED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                         &imageSurface, nullptr));
#else
      ok = SUCCEEDED(device->CreateImageSurface(desc.Width, desc.Height, desc.Format, &imageSurface));
#endif
      if (!ok) imageSurface = nullptr;
    }
    if (ok) {
      D3DSurface* level = nullptr;
      ok = SUCCEEDED(texture->GetSurfaceLevel(0, &level)) && level;
      if (ok) {
#if QUARL_D3D_VERSION == 9
        ok = SUCCEEDED(device->GetRenderTargetData(level, imageSurface));
#else
        ok = SUCCEEDED(device->CopyRects(level, nullptr, 0, imageSurface, nullptr));
#endif
        level->Release();
      }
    }
    if (ok) ok = SUCCEEDED(imageSurface->LockRect(&locked, nullptr, flags));
    if (!ok) {
      logLine(kLockFailed, ELL_ERROR);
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
  u32 getDriverType() const override { return kThisDriverType; }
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

  D3DTextureObject* getD3DTexture() const { return texture; }
#if QUARL_D3D_VERSION == 9
  bool hasHardwareMipMaps() const { return hardwareMipMaps; }
#endif
  D3DSurface* getRenderTargetSurface() {
    if (!renderTarget || !texture) return nullptr;
    if (!renderSurface && FAILED(texture->GetSurfaceLevel(0, &renderSurface))) renderSurface = nullptr;
    return renderSurface;
  }

private:
  dimension2d<u32> deviceSize(const dimension2d<u32>& requested) const {
    return deviceTextureSize(requested, driver->hasFeature(21), driver->hasFeature(20),
                             driver->getCaps().MaxTextureWidth);
  }

#if QUARL_D3D_VERSION == 9
  // Whether the device can make the chain of a texture of the format.
  bool deviceMakesMipMaps(D3DFORMAT format) const {
    if (!driver->hasFeature(EVDF_MIP_MAP_AUTO_UPDATE)) return false;
    IDirect3D9* direct3D = driver->getDirect3D();
    D3DDISPLAYMODE mode{};
    if (FAILED(direct3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode))) return false;
    return direct3D->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, mode.Format, D3DUSAGE_AUTOGENMIPMAP,
                                       D3DRTYPE_TEXTURE, format) == D3D_OK;
  }
  void setupRenderTarget(ColorFormat format);
#else
  void setupRenderTarget();
#endif

  // The engine format and the pitch of a texture of the Direct3D format.
  void takeFormat(D3DFORMAT format);
  // The texture of image's size and format, or of a format the device takes; false when none.
  bool createDeviceTexture(bool mipMaps);

  bool uploadImage() {
    if (!texture || !image) return true;
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    size = dimension2d<u32>(desc.Width, desc.Height);
    D3DLOCKED_RECT locked{};
    if (FAILED(texture->LockRect(0, &locked, nullptr, 0))) {
      logLine(kUploadLockFailed, ELL_ERROR);
      return false;
    }
    pitch = static_cast<u32>(locked.Pitch);
    // An image larger than the texture is not copied: the texture stays as Direct3D made it.
    image->copyToBuffer(locked.pBits, size.width, size.height, colorFormat, pitch);
    if (FAILED(texture->UnlockRect(0))) {
      logLine(kUploadUnlockFailed, ELL_ERROR);
      return false;
    }
    return true;
  }

  // Builds level `level` from the one above it, and so on down the chain.
  bool generateMipLevel(u32 level) {
#if QUARL_D3D_VERSION == 9
    if (hardwareMipMaps) {
      if (level > 0) texture->GenerateMipSubLevels();
      return true;
    }
#endif
    for (;; ++level) {
      if (level == 0) return true;
      D3DSurface* upper = nullptr;
      D3DSurface* lower = nullptr;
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
#if QUARL_D3D_VERSION == 9
      } else if (upperDesc.Format == D3DFMT_A1R5G5B5 || upperDesc.Format == D3DFMT_R5G6B5) {
        boxFilter16(upperLocked.pBits, lowerLocked.pBits, levels, colorFormat == ECF_A1R5G5B5);
#else
      } else if (upperDesc.Format == D3DFMT_A1R5G5B5) {
        boxFilterA1R5G5B5(upperLocked.pBits, lowerLocked.pBits, levels);
#endif
      } else if (upperDesc.Format == D3DFMT_A8R8G8B8) {
        boxFilterA8R8G8B8(upperLocked.pBits, lowerLocked.pBits, levels);
      } else {
        logLine("Unsupported mipmap format, cannot copy.", ELL_WARNING);
      }
      bool result = SUCCEEDED(upper->UnlockRect());
      result = SUCCEEDED(lower->UnlockRect()) && result;
      upper->Release();
      lower->Release();
#if QUARL_D3D_VERSION == 9
      // Levels follow while either side of this step's upper level is above 3 texels.
      if (!result || (upperDesc.Width <= 3 && upperDesc.Height <= 3)) return result;
#else
      if (!result || upperDesc.Width < 3 || upperDesc.Height < 3) return result;
#endif
    }
  }

  CD3DDriver* driver;
  D3DDevice* device;
  CImage* image = nullptr;
  D3DTextureObject* texture = nullptr;
  D3DSurface* imageSurface = nullptr;
  // Level 0 of a render target's texture, asked for once.
  D3DSurface* renderSurface = nullptr;
  dimension2d<u32> size;
  dimension2d<u32> sourceSize;
  u32 pitch = 0;
  ColorFormat colorFormat = ECF_A1R5G5B5;
  bool mipMapped = false;
#if QUARL_D3D_VERSION == 9
  bool hardwareMipMaps = false;
#endif
  bool renderTarget = false;
};

}  // namespace

}  // namespace quarl::video
