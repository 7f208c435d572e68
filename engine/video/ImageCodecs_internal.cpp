// Shared checks and conversions of the image codecs.
#include "engine/video/ImageCodecs_internal.h"

#include "engine/core/Logger.h"
#include "engine/video/Blitter.h"
#include "engine/video/Image.h"

namespace quarl::video {

// The two overloads put the message before or after the file name.
void logCodecError(const char* text, const stringw& fileName) {
  CLogger::getInstance()->log(stringw(text) + fileName, ELL_ERROR);
}

void logCodecError(const stringw& fileName, const char* text) {
  CLogger::getInstance()->log(fileName + stringw(text), ELL_ERROR);
}

bool checkDecodedImageSize(ColorFormat format, u64 width, u64 height, const stringw& fileName) {
  // Sizes arrive as u64 so decoders can pass header fields unnarrowed; the side checks run first,
  // so the u32 casts cannot truncate.
  const bool fits = width > 0 && height > 0 && width <= CImage::kMaxSide && height <= CImage::kMaxSide &&
                    CImage::isSizeAllowed(format, dimension2d<u32>(static_cast<u32>(width), static_cast<u32>(height)));
  if (fits) return true;
  stringc text("Image size refused: ");
  // Clamping applies only to the logged text.
  text += static_cast<u32>(width > 0xFFFFFFFFu ? 0xFFFFFFFFu : width);
  text += " x ";
  text += static_cast<u32>(height > 0xFFFFFFFFu ? 0xFFFFFFFFu : height);
  text += " in ";
  CLogger::getInstance()->log(stringw(text) + fileName, ELL_ERROR);
  return false;
}

CImage* convertImage(const CImage* source, ColorFormat format, const ContentKey& key) {
  CImage* target = new CImage(key, format, source->getSize());
  // A refused size returns the empty image; a failed blit falls back to converting pixel by pixel
  // through getPixel and setPixel. source must not be null.
  if (!target->getData() || blit(BLIT_COPY, target, nullptr, nullptr, source, nullptr, 0)) return target;
  const dimension2d<u32> size = source->getSize();
  for (u32 y = 0; y < size.height; ++y)
    for (u32 x = 0; x < size.width; ++x) target->setPixel(x, y, source->getPixel(x, y));
  return target;
}

}  // namespace quarl::video
