// The window's pointer. Images reach the window as ARGB words whatever their own format; only
// the image's inline accessors and the header-only pixel conversions are used, so the platform
// library does not link the video library for them.
#include "engine/platform/CursorControl.h"

#include <vector>

#include "engine/platform/os/Window.h"
#include "engine/video/ColorFormat.h"
#include "engine/video/Image.h"

namespace quarl {

const array<vector2di>& ICursorControl::getPositionList() const {
  static const array<vector2di> none;
  return none;
}

CCursorControlWin32::CCursorControlWin32(os::Window* window)
    : x(0), y(0), visible(true), fullscreen(true), window(window) {}

CCursorControlWin32::~CCursorControlWin32() {}

void CCursorControlWin32::storePosition(s32 newX, s32 newY) {
  x = newX;
  y = newY;
  positions.clear();
  positions.push_back(vector2di(x, y));
}

void CCursorControlWin32::setVisible(bool value) {
  if (value == visible) return;
  visible = value;
  if (window) window->setCursorVisible(value);
  // Showing or hiding may move the system's pointer; put it back where it was. One that cannot
  // be read stays where it is.
  if (readPosition()) setPosition(vector2di(x, y));
}

void CCursorControlWin32::setPosition(const vector2di& position) {
  if (window) window->setCursorPosition(position.x, position.y);
  storePosition(position.x, position.y);
}

void CCursorControlWin32::updatePosition() { readPosition(); }

bool CCursorControlWin32::readPosition() {
  s32 newX = -1;
  s32 newY = -1;
  const bool read = window && window->cursorPosition(newX, newY);
  if (read)
    storePosition(newX, newY);
  else
    storePosition(-1, -1);
  return read;
}

void CCursorControlWin32::setCursorImage(const video::CImage* image, s32 hotspotX, s32 hotspotY) {
  if (!window) return;
  if (!image) {
    window->setCursorImage(nullptr, 0, 0, 0, 0);
  } else if (image->getData() && video::getBitsPerPixel(image->getColorFormat()) != 0) {
    const u32 width = image->getSize().width;
    const u32 height = image->getSize().height;
    const u32 bytesPerPixel = video::getBytesPerPixel(image->getColorFormat());
    std::vector<u32> argb(static_cast<size_t>(width) * height);
    for (u32 row = 0; row < height; ++row) {
      const u8* source = image->getData() + static_cast<size_t>(row) * image->getPitch();
      for (u32 column = 0; column < width; ++column)
        argb[static_cast<size_t>(row) * width + column] =
            video::readPixel(source + column * bytesPerPixel, image->getColorFormat()).value;
    }
    if (width != 0 && height != 0) window->setCursorImage(argb.data(), width, height, hotspotX, hotspotY);
  }
  // A pointer that cannot be read is not moved: the nudge would drag it to the corner.
  if (!readPosition()) return;
  window->setCursorPosition(x + 1, y + 1);
  window->setCursorPosition(x, y);
}

}  // namespace quarl
