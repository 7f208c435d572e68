// GL texture objects of the OpenGL driver: uploads from images, mip levels, locking, render
// targets with and without frame-buffer objects, and the driver's operations that make them
// and switch between them.
#include "engine/video/opengl/GLTexture.h"

#include <cstring>

#include "engine/core/Logger.h"
#include "engine/core/String.h"
#include "engine/video/Blitter.h"
#include "engine/video/Image.h"
#include "engine/video/opengl/GLDriver.h"
#include "engine/video/opengl/GLHelpers_internal.h"

namespace quarl::video {

namespace {

u32 nextPowerOfTwo(u32 value) {
  u32 result = 1;
  while (result < value && result < 0x80000000u) result <<= 1;
  return result;
}

bool isPowerOfTwo(u32 value) { return value != 0 && (value & (value - 1)) == 0; }

u32 largestPowerOfTwoNotAbove(u32 value) {
  if (value == 0) return 0;
  u32 result = 1;
  while (result <= value / 2) result <<= 1;
  return result;
}

// Rows must start on the boundary GL expects; tight rows of odd lengths need 1.
void setUnpackAlignment(u32 pitch) { glPixelStorei(GL_UNPACK_ALIGNMENT, (pitch % 4) ? 1 : 4); }

// Swaps rows in place: GL keeps what was drawn bottom row first.
void reverseRows(u8* data, u32 pitch, u32 height) {
  u8* top = data;
  u8* bottom = data + static_cast<size_t>(pitch) * (height ? height - 1 : 0);
  while (top < bottom) {
    for (u32 i = 0; i < pitch; ++i) {
      const u8 swap = top[i];
      top[i] = bottom[i];
      bottom[i] = swap;
    }
    top += pitch;
    bottom -= pitch;
  }
}

// The source's pixels into the target's upper-left corner in the target's format. The blitter
// converts only some pairs; the rest go pixel by pixel, so no texture comes out black.
void copyConverted(const CImage* source, CImage* target) {
  if (blit(BLIT_COPY, target, nullptr, nullptr, source, nullptr, 0)) return;
  const u32 width = source->getSize().width < target->getSize().width ? source->getSize().width
                                                                      : target->getSize().width;
  const u32 height = source->getSize().height < target->getSize().height ? source->getSize().height
                                                                         : target->getSize().height;
  const ColorFormat sourceFormat = source->getColorFormat();
  const ColorFormat targetFormat = target->getColorFormat();
  for (u32 y = 0; y < height; ++y) {
    const u8* from = source->getData() + static_cast<size_t>(y) * source->getPitch();
    u8* to = target->getData() + static_cast<size_t>(y) * target->getPitch();
    for (u32 x = 0; x < width; ++x, from += source->getBytesPerPixel(), to += target->getBytesPerPixel())
      writePixel(to, targetFormat, readPixel(from, sourceFormat));
  }
}

// A new image of the size in the format, transparent black where the source does not reach.
CImage* makeConvertedCopy(const CImage* source, ColorFormat format, const dimension2d<u32>& size) {
  CImage* target = new CImage(ContentKey(), format, size);
  if (target->getData() && source->getData()) copyConverted(source, target);
  return target;
}

}  // namespace

bool getOpenGLPixelFormat(ColorFormat format, u16 glVersion, SOpenGLPixelFormat& out) {
  switch (format) {
    case ECF_A1R5G5B5:
      out = {GL_RGBA, GL_BGRA_EXT, GL_UNSIGNED_SHORT_1_5_5_5_REV};
      return true;
    case ECF_A4R4G4B4:
      out = {GL_RGBA, GL_BGRA_EXT, GL_UNSIGNED_SHORT_4_4_4_4_REV};
      return true;
    case ECF_R5G6B5:
      // GL packs 5-6-5 words only with format RGB; the plain order puts red in the top bits,
      // which is our word.
      out = {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
      return true;
    case ECF_R8G8B8:
      out = {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE};
      return true;
    case ECF_A8R8G8B8:
      // Bytes B, G, R, A in memory are the same ARGB word either way on little-endian machines.
      out = {GL_RGBA, GL_BGRA_EXT,
             static_cast<GLenum>(glVersion >= 102 ? GL_UNSIGNED_INT_8_8_8_8_REV : GL_UNSIGNED_BYTE)};
      return true;
  }
  return false;
}

// --- COpenGLTexture

COpenGLTexture::COpenGLTexture(CImage* sourceImage, COpenGLDriver* owner)
    : imageSize(0, 0),
      textureSize(0, 0),
      driver(owner),
      image(sourceImage),
      mipMaps(owner->getTextureCreationFlag(ETCF_CREATE_MIP_MAPS)) {
  if (!image) return;
  image->grab();
  glGenTextures(1, &textureName);
  uploadImage();
  if (driver->getTextureCreationFlag(ETCF_RELEASE_IMAGE)) dropImage();
}

COpenGLTexture::COpenGLTexture(const dimension2d<u32>& size, ColorFormat format, COpenGLDriver* owner, RowsLater,
                               ITextureRowSource* source)
    : imageSize(size), textureSize(size), colorFormat(format), driver(owner) {
  glGenTextures(1, &textureName);
  prepareStorage();
  if (source) {
    // Not left bound: the first draw binds it and so fetches its rows.
    driver->bindTexture(0, nullptr);
    rowSource = source;
    rowSource->grab();
    return;
  }
  glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, static_cast<GLsizei>(size.width), static_cast<GLsizei>(size.height), 0,
               pixelFormat, pixelType, nullptr);
}

void COpenGLTexture::fetchRows() {
  if (!rowSource) return;
  // Cleared first: the source writes through writeRows, which must find the storage made.
  ITextureRowSource* source = rowSource;
  rowSource = nullptr;
  const GLint previous = bindForTransfer();
  glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, static_cast<GLsizei>(imageSize.width),
               static_cast<GLsizei>(imageSize.height), 0, pixelFormat, pixelType, nullptr);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
  source->writeRows(driver, this);
  source->drop();
}

COpenGLTexture::COpenGLTexture(const dimension2d<u32>& size, COpenGLDriver* owner)
    : imageSize(size), textureSize(size), driver(owner), renderTarget(true) {}

COpenGLTexture::~COpenGLTexture() {
  // The driver remembers bound textures by address; a later texture at the same address must
  // not look bound already.
  for (u32 stage = 0; stage < kMaxTextureLayers; ++stage) {
    if (driver->getCurrentTexture(stage) != this) continue;
    driver->bindTexture(stage, nullptr);
    driver->setResetRenderStates();
  }
  if (driver->getExtensions().isMultitextureEnabled()) driver->getExtensions().extGlActiveTexture(GL_TEXTURE0);

  if (textureName) glDeleteTextures(1, &textureName);
  dropAndNull(rowSource);
  dropAndNull(lockImage);
  dropAndNull(image);
}

u32 COpenGLTexture::getDriverType() const { return EDT_OPENGL; }

u32 COpenGLTexture::getPitch() const { return lockImage ? lockImage->getPitch() : 0; }

void COpenGLTexture::dropImage() { dropAndNull(image); }

void COpenGLTexture::uploadImage() {
  imageSize = image->getSize();
  if (imageSize.width == 0 || imageSize.height == 0) {
    logError("Invalid size of image for OpenGL Texture.");
    return;
  }

  textureSize = imageSize;
  if (!driver->hasFeature(EVDF_TEXTURE_NPOT))
    textureSize = dimension2d<u32>(nextPowerOfTwo(imageSize.width), nextPowerOfTwo(imageSize.height));
  if (!driver->hasFeature(EVDF_TEXTURE_NSQUARE)) {
    const u32 side = textureSize.width > textureSize.height ? textureSize.width : textureSize.height;
    textureSize = dimension2d<u32>(side, side);
  }

  colorFormat = driver->getTextureColorFormat(image->getColorFormat());

  CImage* upload;
  if (textureSize == imageSize && image->getColorFormat() == colorFormat) {
    upload = image;
    upload->grab();
  } else {
    // A padded texture holds the image in its upper-left corner.
    upload = makeConvertedCopy(image, colorFormat, textureSize);
  }

  prepareStorage();

  // A converted copy has no pixels when it was too large to allocate: GL keeps no storage then.
  if (upload->getData()) {
    setUnpackAlignment(upload->getPitch());
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, static_cast<GLsizei>(upload->getSize().width),
                 static_cast<GLsizei>(upload->getSize().height), 0, pixelFormat, pixelType, upload->getData());
  }
  upload->drop();
}

void COpenGLTexture::prepareStorage() {
  SOpenGLPixelFormat layout;
  if (getOpenGLPixelFormat(colorFormat, driver->getExtensions().getVersion(), layout)) {
    internalFormat = layout.internalFormat;
    pixelFormat = layout.pixelFormat;
    pixelType = layout.pixelType;
  } else {
    stringc text("Unsupported texture format: ");
    text += static_cast<s32>(colorFormat);
    CLogger::getInstance()->log(text, ELL_ERROR);
  }

  driver->bindTexture(0, this);
  // The material last applied may have had another texture on unit 0: it must bind it again.
  driver->setResetRenderStates();

  if (mipMaps && driver->hasFeature(EVDF_MIP_MAP_AUTO_UPDATE)) {
    glHint(GL_GENERATE_MIPMAP_HINT_SGIS, GL_NICEST);
    glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP_SGIS, GL_TRUE);
    automaticMipMapUpdate = true;
  } else {
    automaticMipMapUpdate = false;
    rebuildMipMaps();
  }

  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipMaps ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

bool COpenGLTexture::writeRows(u32 firstRow, u32 rowCount, const u8* rows, u32 pitch) {
  // Rows written over a texture still waiting for its own go over those.
  fetchRows();
  const u32 bytesPerPixel = video::getBytesPerPixel(colorFormat);
  if (!rows || rowCount == 0 || firstRow > imageSize.height || rowCount > imageSize.height - firstRow ||
      bytesPerPixel == 0 || pitch % bytesPerPixel != 0 || pitch / bytesPerPixel < imageSize.width)
    return false;
  const GLint previous = bindForTransfer();
  setUnpackAlignment(pitch);
  // Rows longer than the image (a band buffer wider than this page) are skipped over.
  const GLint rowLength = pitch / bytesPerPixel == imageSize.width ? 0 : static_cast<GLint>(pitch / bytesPerPixel);
  if (rowLength) glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, static_cast<GLint>(firstRow), static_cast<GLsizei>(imageSize.width),
                  static_cast<GLsizei>(rowCount), pixelFormat, pixelType, rows);
  if (rowLength) glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
  return true;
}

GLint COpenGLTexture::bindForTransfer() {
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  glBindTexture(GL_TEXTURE_2D, textureName);
  return previous;
}

void COpenGLTexture::rebuildMipMaps() {
  if (automaticMipMapUpdate || !mipMaps || !image) return;
  const dimension2d<u32> sourceSize = image->getSize();
  if (sourceSize.width <= 1 && sourceSize.height <= 1) return;
  if (textureSize.width == 0 || textureSize.height == 0) return;

  // The levels go up in the texture's own format: that is what the GL layout describes.
  const u32 bytesPerPixel = video::getBytesPerPixel(colorFormat);
  if (bytesPerPixel == 0) return;
  CImage* converted = nullptr;
  const CImage* source = image;
  if (image->getColorFormat() != colorFormat) {
    converted = makeConvertedCopy(image, colorFormat, sourceSize);
    source = converted;
  }

  // Levels halve the texture, not the image: a padded texture keeps its image in the same
  // corner of every level, or GL would find the chain incomplete.
  u32 width = textureSize.width;
  u32 height = textureSize.height;
  const size_t firstLevelBytes =
      static_cast<size_t>(width > 1 ? width / 2 : 1) * (height > 1 ? height / 2 : 1) * bytesPerPixel;
  u8* buffer = new u8[firstLevelBytes];

  const GLint previous = bindForTransfer();
  GLint level = 0;
  do {
    if (width > 1) width >>= 1;
    if (height > 1) height >>= 1;
    ++level;
    const u32 pitch = width * bytesPerPixel;
    const u64 scaledWidth = static_cast<u64>(sourceSize.width) * width / textureSize.width;
    const u64 scaledHeight = static_cast<u64>(sourceSize.height) * height / textureSize.height;
    std::memset(buffer, 0, static_cast<size_t>(pitch) * height);
    source->copyScaledTo(buffer, scaledWidth ? static_cast<u32>(scaledWidth) : 1,
                         scaledHeight ? static_cast<u32>(scaledHeight) : 1, colorFormat, pitch);
    setUnpackAlignment(pitch);
    glTexImage2D(GL_TEXTURE_2D, level, internalFormat, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0,
                 pixelFormat, pixelType, buffer);
  } while (width != 1 || height != 1);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));

  delete[] buffer;
  if (converted) converted->drop();
}

void* COpenGLTexture::lock(bool readOnly) {
  fetchRows();
  if (readOnly) readOnlyLock = true;
  // What was drawn into a render target changes behind the copy, so it is read every time.
  if (lockImage && !renderTarget) return lockImage->getData();

  if (!lockImage) {
    if (!CImage::isSizeAllowed(colorFormat, textureSize)) return nullptr;
    lockImage = new CImage(ContentKey(), colorFormat, textureSize);
    if (!lockImage->getData()) {
      dropAndNull(lockImage);
      return nullptr;
    }
  }

  SOpenGLPixelFormat layout;
  if (!getOpenGLPixelFormat(colorFormat, driver->getExtensions().getVersion(), layout)) return nullptr;

  const GLint previous = bindForTransfer();
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  const bool invert = renderTarget && driver->getExtensions().hasExtension(QGL_MESA_pack_invert);
  if (invert) glPixelStorei(GL_PACK_INVERT_MESA, GL_TRUE);
  glGetTexImage(GL_TEXTURE_2D, 0, layout.pixelFormat, layout.pixelType, lockImage->getData());
  if (invert)
    glPixelStorei(GL_PACK_INVERT_MESA, GL_FALSE);
  else if (renderTarget)
    reverseRows(lockImage->getData(), lockImage->getPitch(), lockImage->getSize().height);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
  return lockImage->getData();
}

void COpenGLTexture::unlock() {
  if (lockImage && !readOnlyLock) {
    SOpenGLPixelFormat layout;
    if (getOpenGLPixelFormat(colorFormat, driver->getExtensions().getVersion(), layout)) {
      // A render target's copy is read again at the next lock, so it may be turned in place.
      if (renderTarget) reverseRows(lockImage->getData(), lockImage->getPitch(), lockImage->getSize().height);
      const GLint previous = bindForTransfer();
      setUnpackAlignment(lockImage->getPitch());
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(lockImage->getSize().width),
                      static_cast<GLsizei>(lockImage->getSize().height), layout.pixelFormat, layout.pixelType,
                      lockImage->getData());
      glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    }
  }
  readOnlyLock = false;
}

void COpenGLTexture::beginRenderTarget() {
  glViewport(0, 0, static_cast<GLsizei>(textureSize.width), static_cast<GLsizei>(textureSize.height));
}

void COpenGLTexture::endRenderTarget() {
  driver->bindTexture(0, this);
  driver->setResetRenderStates();
  // What was drawn is in the back buffer; the frame has not been presented yet.
  GLint readBuffer = GL_BACK;
  glGetIntegerv(GL_READ_BUFFER, &readBuffer);
  glReadBuffer(GL_BACK);
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, static_cast<GLsizei>(textureSize.width),
                      static_cast<GLsizei>(textureSize.height));
  glReadBuffer(static_cast<GLenum>(readBuffer));
}

// --- COpenGLRenderTargetTexture

COpenGLRenderTargetTexture::COpenGLRenderTargetTexture(const dimension2d<u32>& size, COpenGLDriver* owner,
                                                       ColorFormat format)
    : COpenGLTexture(size, owner), depthTexture(nullptr), colorFrameBuffer(0) {
  GLenum filter = GL_NEAREST;
  switch (static_cast<s32>(format)) {
    case 5:
      internalFormat = GL_RGB16F_ARB;
      pixelFormat = GL_RED;
      pixelType = GL_FLOAT;
      break;
    case 6:
      internalFormat = GL_RGB16F_ARB;
      pixelFormat = GL_RGB;
      pixelType = GL_FLOAT;
      break;
    case 7:
      internalFormat = GL_RGBA16F_ARB;
      pixelFormat = GL_RGBA;
      pixelType = GL_FLOAT;
      break;
    case 8:
      internalFormat = GL_RGB32F_ARB;
      pixelFormat = GL_RED;
      pixelType = GL_FLOAT;
      break;
    case 9:
      internalFormat = GL_RGB32F_ARB;
      pixelFormat = GL_RGB;
      pixelType = GL_FLOAT;
      break;
    case 10:
      internalFormat = GL_RGBA32F_ARB;
      pixelFormat = GL_RGBA;
      pixelType = GL_FLOAT;
      break;
    default:
      internalFormat = GL_RGBA8;
      pixelFormat = GL_RGBA;
      pixelType = GL_UNSIGNED_BYTE;
      filter = GL_LINEAR;
      break;
  }

  const COpenGLExtensions& extensions = driver->getExtensions();
  extensions.extGlGenFramebuffers(1, &colorFrameBuffer);
  extensions.extGlBindFramebuffer(GL_FRAMEBUFFER_EXT, colorFrameBuffer);
  glGenTextures(1, &textureName);
  driver->bindTexture(0, this);
  driver->setResetRenderStates();
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(filter));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, static_cast<GLsizei>(size.width),
               static_cast<GLsizei>(size.height), 0, pixelFormat, pixelType, nullptr);
  extensions.extGlFramebufferTexture2D(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, textureName, 0);
  if (colorFrameBuffer) extensions.extGlBindFramebuffer(GL_FRAMEBUFFER_EXT, 0);
}

COpenGLRenderTargetTexture::~COpenGLRenderTargetTexture() {
  dropAndNull(depthTexture);
  if (colorFrameBuffer) driver->getExtensions().extGlDeleteFramebuffers(1, &colorFrameBuffer);
}

void COpenGLRenderTargetTexture::beginRenderTarget() {
  if (colorFrameBuffer) driver->getExtensions().extGlBindFramebuffer(GL_FRAMEBUFFER_EXT, colorFrameBuffer);
}

void COpenGLRenderTargetTexture::endRenderTarget() {
  if (colorFrameBuffer) driver->getExtensions().extGlBindFramebuffer(GL_FRAMEBUFFER_EXT, 0);
}

// --- COpenGLDepthTexture

COpenGLDepthTexture::COpenGLDepthTexture(const dimension2d<u32>& size, COpenGLDriver* owner, bool stencil)
    // Format 12 is no floating-point format: the depth texture's own colour target is 8-bit RGBA.
    : COpenGLRenderTargetTexture(size, owner, static_cast<ColorFormat>(12)),
      depthBuffer(0),
      stencilBuffer(0),
      useStencil(stencil) {
  imageSize = size;
  textureSize = size;
  internalFormat = GL_RGBA;
  pixelFormat = GL_RGBA;
  pixelType = GL_UNSIGNED_BYTE;
  mipMaps = false;
  renderTarget = true;

  const GLsizei width = static_cast<GLsizei>(size.width);
  const GLsizei height = static_cast<GLsizei>(size.height);
  const COpenGLExtensions& extensions = driver->getExtensions();
  if (useStencil) {
    glGenTextures(1, &depthBuffer);
    glBindTexture(GL_TEXTURE_2D, depthBuffer);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (extensions.hasExtension(QGL_EXT_packed_depth_stencil)) {
      glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_STENCIL_EXT, width, height, 0, GL_DEPTH_STENCIL_EXT,
                   GL_UNSIGNED_INT_24_8_EXT, nullptr);
      stencilBuffer = depthBuffer;
    } else {
      glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width, height, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE,
                   nullptr);
    }
    // The driver believes its own texture is bound on this unit; make that true again.
    glBindTexture(GL_TEXTURE_2D, textureName);
  } else {
    extensions.extGlGenRenderbuffers(1, &depthBuffer);
    extensions.extGlBindRenderbuffer(GL_RENDERBUFFER_EXT, depthBuffer);
    extensions.extGlRenderbufferStorage(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT, width, height);
  }
}

COpenGLDepthTexture::~COpenGLDepthTexture() {
  if (useStencil)
    glDeleteTextures(1, &depthBuffer);
  else
    driver->getExtensions().extGlDeleteRenderbuffers(1, &depthBuffer);
  if (stencilBuffer && stencilBuffer != depthBuffer) glDeleteTextures(1, &stencilBuffer);
}

bool COpenGLDepthTexture::attachDepthTexture(COpenGLRenderTargetTexture* target) {
  if (!target) return false;
  const COpenGLExtensions& extensions = driver->getExtensions();
  extensions.extGlBindFramebuffer(GL_FRAMEBUFFER_EXT, target->colorFrameBuffer);
  if (useStencil) {
    extensions.extGlFramebufferTexture2D(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, GL_TEXTURE_2D, stencilBuffer,
                                         0);
    extensions.extGlFramebufferTexture2D(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D, depthBuffer, 0);
  } else {
    extensions.extGlFramebufferRenderbuffer(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                            depthBuffer);
  }
  if (!verifyOpenGLFrameBuffer(*driver)) {
    CLogger::getInstance()->log("FBO incomplete", ELL_INFORMATION);
    return false;
  }
  grab();
  if (target->depthTexture) target->depthTexture->drop();
  target->depthTexture = this;
  extensions.extGlBindFramebuffer(GL_FRAMEBUFFER_EXT, 0);
  return true;
}

bool verifyOpenGLFrameBuffer(const COpenGLDriver& driver) {
  const GLenum status = driver.getExtensions().extGlCheckFramebufferStatus(GL_FRAMEBUFFER_EXT);
  if (status == GL_FRAMEBUFFER_COMPLETE_EXT) return true;
  switch (status) {
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT:
      logError("FBO has one or several incomplete image attachments");
      break;
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT:
      logError("FBO missing an image attachment");
      break;
    case GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT:
      logError("FBO has one or several image attachments with different dimensions");
      break;
    case GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT:
      logError("FBO has one or several image attachments with different internal formats");
      break;
    case GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT:
      logError("FBO has invalid draw buffer");
      break;
    case GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT:
      logError("FBO has invalid read buffer");
      break;
    case GL_FRAMEBUFFER_UNSUPPORTED_EXT:
      logError("FBO format unsupported");
      break;
    default:
      break;
  }
  logError("FBO error");
  return false;
}

// --- the driver's texture and render-target operations

ITexture* COpenGLDriver::createTextureFromImage(CImage* image) {
  if (!image) return nullptr;
  return new COpenGLTexture(image, this);
}

ITexture* COpenGLDriver::createTextureForRows(const dimension2d<u32>& size, ColorFormat format,
                                             ITextureRowSource* later) {
  // Whatever would make a texture from an image differ from its rows (padding, a format change,
  // mip levels made from the image, the image kept for later) needs the whole image.
  if (size.width == 0 || size.height == 0 || !getTextureCreationFlag(ETCF_RELEASE_IMAGE) ||
      getTextureCreationFlag(ETCF_CREATE_MIP_MAPS) || getTextureColorFormat(format) != format)
    return nullptr;
  if (!hasFeature(EVDF_TEXTURE_NPOT) && (!isPowerOfTwo(size.width) || !isPowerOfTwo(size.height))) return nullptr;
  if (!hasFeature(EVDF_TEXTURE_NSQUARE) && size.width != size.height) return nullptr;
  SOpenGLPixelFormat layout;
  if (!getOpenGLPixelFormat(format, extensions.getVersion(), layout)) return nullptr;
  return new COpenGLTexture(size, format, this, COpenGLTexture::RowsLater{}, later);
}

bool COpenGLDriver::writeTextureRows(ITexture* texture, u32 firstRow, u32 rowCount, const u8* rows, u32 pitch) {
  if (!texture || texture->getDriverType() != EDT_OPENGL || texture->isRenderTarget() || texture->getImage())
    return false;
  return static_cast<COpenGLTexture*>(texture)->writeRows(firstRow, rowCount, rows, pitch);
}

COpenGLDepthTexture* COpenGLDriver::makeDepthTexture(ITexture* target) {
  if (!target || target->getDriverType() != EDT_OPENGL || !target->isRenderTarget()) return nullptr;
  if (!static_cast<COpenGLTexture*>(target)->usesFrameBuffer()) return nullptr;
  return new COpenGLDepthTexture(target->getSize(), this, false);
}

ITexture* COpenGLDriver::createRenderTargetTexture(const dimension2d<u32>& size, ColorFormat format) {
  // Render targets never get mip levels.
  const bool mipMapsWanted = getTextureCreationFlag(ETCF_CREATE_MIP_MAPS);
  setTextureCreationFlag(ETCF_CREATE_MIP_MAPS, false);

  ITexture* result = nullptr;
  if (hasFeature(EVDF_FRAMEBUFFER_OBJECT)) {
    COpenGLRenderTargetTexture* target = new COpenGLRenderTargetTexture(size, this, format);
    COpenGLDepthTexture* depth = makeDepthTexture(target);
    if (depth && depth->attachDepthTexture(target))
      result = target;
    else
      target->drop();
    if (depth) depth->drop();
  } else {
    // Drawn in the back buffer, so no larger than the screen.
    u32 width = size.width < screenSize.width ? size.width : screenSize.width;
    u32 height = size.height < screenSize.height ? size.height : screenSize.height;
    if (isPowerOfTwo(size.width) && isPowerOfTwo(size.height)) {
      width = largestPowerOfTwoNotAbove(width);
      height = largestPowerOfTwoNotAbove(height);
    }
    result = addTexture(dimension2d<u32>(width, height), ECF_A8R8G8B8);
    if (result) static_cast<COpenGLTexture*>(result)->setIsRenderTarget(true);
  }

  setTextureCreationFlag(ETCF_CREATE_MIP_MAPS, mipMapsWanted);
  return result;
}

bool COpenGLDriver::setRenderTarget(ITexture* texture, bool clearBackBuffer, bool clearZBuffer, SColor color) {
  if (texture && texture->getDriverType() != EDT_OPENGL) {
    logError("Fatal Error: Tried to set a texture not owned by this driver.");
    return false;
  }

  // The target must not stay bound as a texture while it is drawn into.
  if (currentTexture[0]) {
    if (extensions.isMultitextureEnabled()) extensions.extGlActiveTexture(GL_TEXTURE0);
    currentTexture[0] = nullptr;
    glDisable(GL_TEXTURE_2D);
  }

  resetRenderStates = true;
  // The 2D projection follows the target's size.
  transformationChanged = true;

  // Leaving a target without a frame buffer copies the back buffer into it.
  if (renderTargetTexture) static_cast<COpenGLTexture*>(renderTargetTexture)->endRenderTarget();

  if (texture) {
    COpenGLTexture* target = static_cast<COpenGLTexture*>(texture);
    const dimension2d<u32> size = target->getSize();
    glViewport(0, 0, static_cast<GLsizei>(size.width), static_cast<GLsizei>(size.height));
    renderTargetTexture = texture;
    target->beginRenderTarget();
    renderTargetSize = size;
    currentTarget = ERT_RENDER_TEXTURE;
  } else {
    glViewport(0, 0, static_cast<GLsizei>(screenSize.width), static_cast<GLsizei>(screenSize.height));
    renderTargetTexture = nullptr;
    renderTargetSize = dimension2d<u32>(0, 0);
    currentTarget = ERT_FRAME_BUFFER;
  }

  clearFrameBuffers(clearBackBuffer, clearZBuffer, false, color);
  return true;
}

}  // namespace quarl::video
