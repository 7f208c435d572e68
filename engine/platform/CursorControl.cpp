// The window's pointer. Images reach the window as ARGB words whatever their own format; only
// the image's inline accessors and the header-only pixel conversions are used, so the platform
// library does not link the video library for them.
#include "engine/platform/CursorControl.h"

#include <vector>

#include "engine/platform/os/Window.h"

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
  // The one entry is rewritten in place: the pointer moves every frame, and a fresh list would
  // allocate each time.
  if (positions.size() == 1)
    positions[0] = vector2di(x, y);
  else {
    positions.clear();
    positions.push_back(vector2di(x, y));
  }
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

void CCursorControlWin32::setCursorImage(const u32* argb, u32 width, u32 height, s32 hotspotX, s32 hotspotY) {
  if (!window) return;
  if (!argb)
    window->setCursorImage(nullptr, 0, 0, 0, 0);
  else if (width != 0 && height != 0)
    window->setCursorImage(argb, width, height, hotspotX, hotspotY);
  // A pointer that cannot be read is not moved: the nudge would drag it to the corner.
  if (!readPosition()) return;
  window->setCursorPosition(x + 1, y + 1);
  window->setCursorPosition(x, y);
}

}  // namespace quarl
