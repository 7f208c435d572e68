// The pointer of the device's window: shown or hidden, its position in client coordinates and
// its image. The frame step re-reads the position once per step, so everyone reading it during
// that step sees the same point.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/Types.h"
#include "engine/core/Vector.h"

namespace quarl {

namespace os {
class Window;
}  // namespace os

// The bodies here are the answers of a device without a pointer, so a fake needs to give only
// what it is asked for.
class ICursorControl : public virtual IReferenceCounted {
public:
  ~ICursorControl() override {}

  virtual void setVisible(bool visible) { (void)visible; }
  virtual bool isVisible() const { return false; }
  // Client coordinates of the window.
  virtual void setPosition(const vector2di& position) { (void)position; }
  // The last known position; (-1, -1) when it could not be read.
  virtual vector2di getPosition() const { return vector2di(-1, -1); }
  // Re-reads the pointer position from the system.
  virtual void updatePosition() = 0;
  // A copy of the position list (after any change, exactly the current position).
  virtual void getPositions(array<vector2di>& out) const { out = getPositionList(); }
  virtual const array<vector2di>& getPositionList() const;
  // Pixels as ARGB words, row by row; null brings back the system's arrow. The hot spot is in
  // image pixels. Images of the video layer go through video::setCursorImage.
  virtual void setCursorImage(const u32* argb, u32 width, u32 height, s32 hotspotX, s32 hotspotY) {
    (void)argb;
    (void)width;
    (void)height;
    (void)hotspotX;
    (void)hotspotY;
  }
};

// The pointer over an os::Window. The window reports client coordinates itself, so the frame
// around the client area never enters the arithmetic.
class CCursorControlWin32 : public ICursorControl {
public:
  // The window is not owned and must outlive the cursor control.
  explicit CCursorControlWin32(os::Window* window);
  ~CCursorControlWin32() override;

  CCursorControlWin32(const CCursorControlWin32&) = delete;
  CCursorControlWin32& operator=(const CCursorControlWin32&) = delete;

  // Nothing when visible is the current state. Otherwise the pointer is put back where it was
  // after the change.
  void setVisible(bool visible) override;
  bool isVisible() const override { return visible; }
  // The position is stored even when the pointer cannot be moved.
  void setPosition(const vector2di& position) override;
  vector2di getPosition() const override { return vector2di(x, y); }
  void updatePosition() override;
  void getPositions(array<vector2di>& out) const override { out = positions; }
  const array<vector2di>& getPositionList() const override { return positions; }
  // An image without pixels, or one the window refuses, leaves the current image. Afterwards
  // the pointer is nudged one pixel and back, so the new shape shows at once.
  void setCursorImage(const u32* argb, u32 width, u32 height, s32 hotspotX, s32 hotspotY) override;

  // Told by the device after creating the cursor control and whenever parameters are applied.
  void setFullscreen(bool value) { fullscreen = value; }
  bool isFullscreen() const { return fullscreen; }

private:
  void storePosition(s32 newX, s32 newY);
  // updatePosition; false when the pointer could not be read.
  bool readPosition();

  s32 x;
  s32 y;
  array<vector2di> positions;
  bool visible;
  bool fullscreen;
  os::Window* window;
};

}  // namespace quarl
