// The Direct3D 8 texture made from an image (one level, A8R8G8B8, managed pool).
#include "engine/video/direct3d/D3D8Texture.h"

#include "engine/core/Logger.h"
#include "engine/video/Image.h"
#include "engine/video/direct3d/D3D8Driver_internal.h"

namespace quarl::video {

namespace {

class CD3D8Texture : public ITexture {
public:
  CD3D8Texture(IDirect3DTexture8* texture, const dimension2d<u32>& size) : texture(texture), size(size) {}
  ~CD3D8Texture() override { texture->Release(); }

  CD3D8Texture(const CD3D8Texture&) = delete;
  CD3D8Texture& operator=(const CD3D8Texture&) = delete;

  void* lock(bool readOnly) override {
    D3DLOCKED_RECT locked{};
    if (!SUCCEEDED(texture->LockRect(0, &locked, nullptr, readOnly ? D3DLOCK_READONLY : 0))) return nullptr;
    pitch = static_cast<u32>(locked.Pitch);
    return locked.pBits;
  }
  void unlock() override { texture->UnlockRect(0); }
  dimension2d<u32> getImageSize() const override { return size; }
  dimension2d<u32> getSize() const override { return size; }
  u32 getDriverType() const override { return EDT_DIRECT3D8; }
  ColorFormat getColorFormat() const override { return ECF_A8R8G8B8; }
  u32 getPitch() const override { return pitch; }
  void rebuildMipMaps() override {}
  CImage* getImage() const override { return nullptr; }
  void dropImage() override {}

  IDirect3DTexture8* texture;

private:
  dimension2d<u32> size;
  u32 pitch = 0;
};

}  // namespace

ITexture* createD3D8Texture(CD3D8Driver* driver, CImage* image) {
  const dimension2d<u32> size = image->getSize();
  IDirect3DTexture8* texture = nullptr;
  if (!SUCCEEDED(driver->getDevice()->CreateTexture(size.width, size.height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                                    &texture)) ||
      !texture) {
    CLogger::getInstance()->log("Could not create DIRECT3D8 Texture.", ELL_WARNING);
    return nullptr;
  }
  CD3D8Texture* result = new CD3D8Texture(texture, size);
  if (void* pixels = result->lock(false)) {
    image->copyToBuffer(pixels, size.width, size.height, ECF_A8R8G8B8, result->getPitch());
    result->unlock();
  }
  return result;
}

IDirect3DBaseTexture8* getD3D8BaseTexture(ITexture* texture) {
  // Only this file makes textures of driver type 1.
  if (!texture || texture->getDriverType() != EDT_DIRECT3D8) return nullptr;
  return static_cast<CD3D8Texture*>(texture)->texture;
}

IDirect3DSurface8* getD3D8RenderTargetSurface(ITexture*) { return nullptr; }

}  // namespace quarl::video
