// Textures of the OpenGL driver: GL texture objects made from images (with their mip levels and
// a pixel copy for locking), and the render targets drawn into through frame-buffer objects,
// with the depth buffer attached to them.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

#include "engine/core/Types.h"
#include "engine/core/Vector.h"
#include "engine/video/ColorFormat.h"
#include "engine/video/ImageRows.h"
#include "engine/video/Texture.h"

namespace quarl::video {

class CImage;
class COpenGLDriver;

// The GL pixel layout a colour format is uploaded with.
struct SOpenGLPixelFormat {
  GLint internalFormat;
  GLenum pixelFormat;
  GLenum pixelType;
};

// False for a format the driver cannot upload. glVersion is major x 100 + minor: before 1.2
// A8R8G8B8 goes up as bytes instead of packed words.
bool getOpenGLPixelFormat(ColorFormat format, u16 glVersion, SOpenGLPixelFormat& out);

// A texture made from an image. It keeps the image (grabbed) unless the driver's texture-creation
// flag 16 is set, so the mip levels can be made again.
class COpenGLTexture : public ITexture {
public:
  // Grabs the image and uploads it. The driver is not grabbed: textures go before their driver.
  COpenGLTexture(CImage* image, COpenGLDriver* driver);
  // GL storage of the size in the format, without pixels or mip levels: they come in bands of
  // rows through writeRows.
  // With a source (grabbed) there is no storage yet either: both come when the pixels are
  // first needed (fetchRows).
  struct RowsLater {};
  COpenGLTexture(const dimension2d<u32>& size, ColorFormat format, COpenGLDriver* driver, RowsLater,
                 ITextureRowSource* source = nullptr);
  ~COpenGLTexture() override;

  COpenGLTexture(const COpenGLTexture&) = delete;
  COpenGLTexture& operator=(const COpenGLTexture&) = delete;

  // Pixels of the texture size in the texture's colour format, rows top first (the image's
  // first row first; for render targets the top of what was drawn). A texture that is no
  // render target is read from GL once; later locks answer the same copy.
  void* lock(bool readOnly = false) override;
  // Writes the copy back unless every lock since the last unlock was read-only.
  void unlock() override;
  dimension2d<u32> getImageSize() const override { return imageSize; }
  dimension2d<u32> getSize() const override { return textureSize; }
  u32 getDriverType() const override;
  ColorFormat getColorFormat() const override { return colorFormat; }
  // Bytes per row of the locked pixels; 0 before the first lock.
  u32 getPitch() const override;
  bool hasMipMaps() const override { return mipMaps; }
  // Levels 1 and on from the kept image; nothing while GL makes them or without an image.
  void rebuildMipMaps() override;
  bool isRenderTarget() const override { return renderTarget; }
  CImage* getImage() const override { return image; }
  void dropImage() override;

  // A render target with a frame-buffer object of its own.
  virtual bool usesFrameBuffer() const { return false; }
  // Without a frame buffer the target is the back buffer at the texture's size, and leaving it
  // copies what was drawn into the texture.
  virtual void beginRenderTarget();
  virtual void endRenderTarget();

  GLuint getOpenGLTextureName() const { return textureName; }
  // Marks a plain texture as a render target drawn through the back buffer.
  void setIsRenderTarget(bool value) { renderTarget = value; }
  // Rows of level 0 from firstRow down, in the texture's format, pitch bytes apart; false for
  // rows outside the image.
  bool writeRows(u32 firstRow, u32 rowCount, const u8* rows, u32 pitch);
  // Whether the pixels still wait in a row source.
  bool hasRowsPending() const { return rowSource != nullptr; }
  // Makes the storage and fills it from the row source, once; nothing without one.
  void fetchRows();

protected:
  // For render targets: sizes set, no image and no GL storage yet.
  COpenGLTexture(const dimension2d<u32>& size, COpenGLDriver* driver);

  dimension2d<u32> imageSize;
  dimension2d<u32> textureSize;
  ColorFormat colorFormat = ECF_A8R8G8B8;
  COpenGLDriver* driver;
  CImage* image = nullptr;
  CImage* lockImage = nullptr;
  ITextureRowSource* rowSource = nullptr;
  GLuint textureName = 0;
  GLint internalFormat = GL_RGBA;
  GLenum pixelFormat = GL_BGRA_EXT;
  GLenum pixelType = GL_UNSIGNED_BYTE;
  bool mipMaps = false;
  bool renderTarget = false;
  bool automaticMipMapUpdate = false;
  bool readOnlyLock = false;

private:
  void uploadImage();
  // The GL layout of colorFormat, the texture bound on unit 0 and its filters and mip-level
  // generation set, ready for level 0.
  void prepareStorage();
  // Binds this texture on the active unit for a moment, behind the driver's back, and puts
  // the previous binding back.
  GLint bindForTransfer();
};

class COpenGLDepthTexture;

// A render target with its own frame-buffer object and a colour texture attached to it.
class COpenGLRenderTargetTexture : public COpenGLTexture {
public:
  // Formats 5 to 10 are floating-point targets; any other makes an 8-bit RGBA target. The
  // texture itself answers A8R8G8B8 whatever was asked.
  COpenGLRenderTargetTexture(const dimension2d<u32>& size, COpenGLDriver* driver, ColorFormat format);
  ~COpenGLRenderTargetTexture() override;

  bool usesFrameBuffer() const override { return true; }
  void beginRenderTarget() override;
  void endRenderTarget() override;

  GLuint getFrameBufferName() const { return colorFrameBuffer; }
  COpenGLDepthTexture* getDepthTexture() const { return depthTexture; }

protected:
  friend class COpenGLDepthTexture;

  COpenGLDepthTexture* depthTexture;
  GLuint colorFrameBuffer;
};

// The depth (and stencil) buffer of a render target. It is itself a frame-buffer target with a
// colour texture, which nothing draws into.
class COpenGLDepthTexture : public COpenGLRenderTargetTexture {
public:
  // With a stencil the depth buffer is a texture (packed depth-stencil when GL has it), without
  // one a render buffer.
  COpenGLDepthTexture(const dimension2d<u32>& size, COpenGLDriver* driver, bool useStencil);
  ~COpenGLDepthTexture() override;

  void beginRenderTarget() override {}
  void endRenderTarget() override {}

  // Attaches the buffers to the target's frame buffer; on success the target keeps this depth
  // texture (grabbed). False for null, or when the frame buffer is incomplete (logged; the
  // target's frame buffer then stays bound).
  bool attachDepthTexture(COpenGLRenderTargetTexture* target);

private:
  GLuint depthBuffer;
  GLuint stencilBuffer;
  bool useStencil;
};

// Whether the bound frame buffer is complete; logs why when it is not.
bool verifyOpenGLFrameBuffer(const COpenGLDriver& driver);

}  // namespace quarl::video
