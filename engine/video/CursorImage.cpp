/*
 * Reads every pixel of a CImage through its own colour format into one tightly packed A8R8G8B8
 * array and passes it, with the hotspot, to the cursor control. A null image sends a null pointer
 * with zero size; an image without data or bits returns before the cursor is called.
 */
#include "engine/video/CursorImage.h"

#include <vector>

#include "engine/platform/CursorControl.h"
#include "engine/video/ColorFormat.h"
#include "engine/video/Image.h"

namespace quarl::video {

void setCursorImage(ICursorControl* cursor, const CImage* image, s32 hotspotX, s32 hotspotY) {
  if (!cursor) return;
  if (!image) {
    cursor->setCursorImage(nullptr, 0, 0, hotspotX, hotspotY);
    return;
  }
  if (!image->getData() || getBitsPerPixel(image->getColorFormat()) == 0) return;
  const u32 width = image->getSize().width;
  const u32 height = image->getSize().height;
  const u32 bytesPerPixel = getBytesPerPixel(image->getColorFormat());
  // Each row is read with the image's own format, alpha included.
  std::vector<u32> argb(static_cast<size_t>(width) * height);
  for (u32 row = 0; row < height; ++row) {
    // Rows are stepped by the image's pitch, while the output array has exactly width entries per
    // row.
    const u8* source = image->getData() + static_cast<size_t>(row) * image->getPitch();
    for (u32 column = 0; column < width; ++column)
      argb[static_cast<size_t>(row) * width + column] =
          readPixel(source + column * bytesPerPixel, image->getColorFormat()).value;
  }
  cursor->setCursorImage(argb.data(), width, height, hotspotX, hotspotY);
}

}  // namespace quarl::video
