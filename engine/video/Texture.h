// A texture held by a driver, and the content object through which materials refer to one.
// Textures come from the driver (createTextureFromImage, addTexture, createRenderTargetTexture);
// the content subsystem wraps each in an image texture that nodes put into their materials.
#pragma once

#include "engine/core/ContentManager.h"
#include "engine/core/ContentObject.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/Types.h"
#include "engine/core/Vector.h"
#include "engine/video/ColorFormat.h"

namespace quarl::video {

class CImage;

class ITexture : public virtual IReferenceCounted {
public:
  ~ITexture() override {}

  // The pixels in the texture's colour format, rows getPitch() apart; null when the texture
  // cannot be locked. Every successful lock is paired with unlock.
  virtual void* lock(bool readOnly = false) = 0;
  virtual void unlock() = 0;
  // The size of the image the texture was made from.
  virtual dimension2d<u32> getImageSize() const = 0;
  // The size of the texture itself; a driver may round it up.
  virtual dimension2d<u32> getSize() const = 0;
  // The type of the driver that made it (the values of IVideoDriver::getDriverType).
  virtual u32 getDriverType() const = 0;
  virtual ColorFormat getColorFormat() const = 0;
  // Bytes per row of the locked pixels.
  virtual u32 getPitch() const = 0;
  virtual bool hasMipMaps() const { return false; }
  virtual void rebuildMipMaps() = 0;
  virtual bool isRenderTarget() const { return false; }
  // The source image the texture keeps, or null once it has been released (texture-creation
  // flag 16) or when it never had one. Not a new reference.
  virtual CImage* getImage() const = 0;
  // Releases the kept source image.
  virtual void dropImage() = 0;
};

// The content part of an image texture ('itex'): one driver texture made from an image. The
// content subsystem's image texture derives from it; a material layer points at one without
// grabbing it, and drivers only read the texture it holds, never grab or change the object.
class IImageTexture : public IContentObject {
public:
  IImageTexture() {}
  IImageTexture(const ContentKey& key, u32 flags) : IContentObject(key, flags) {}
  ~IImageTexture() override {}

  ContentType getContentType() const override { return ContentTypes::ImageTexture; }

  // The driver texture; null while it has none (for instance between two drivers).
  virtual ITexture* getTexture() const = 0;
};

}  // namespace quarl::video
