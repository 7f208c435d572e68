// The display modes the screen offers, with the desktop mode that was current when the device
// was made (full screen at the desktop size reads it) and the screen's own report.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/Types.h"
#include "engine/core/Vector.h"

namespace quarl {

class CVideoModeList : public IReferenceCounted {
public:
  struct SMode {
    u32 width;
    u32 height;
    u32 bits;
  };

  CVideoModeList();

  // Keeps the list free of duplicates and ordered by width, then height, then bits.
  void addMode(u32 width, u32 height, u32 bits);
  u32 getModeCount() const { return modes.size(); }
  // Index must be below the count.
  const SMode& getMode(u32 index) const { return modes[index]; }

  void setDesktop(u32 width, u32 height, u32 bits);
  dimension2d<u32> getDesktopResolution() const { return {desktopWidth, desktopHeight}; }
  u32 getDesktopDepth() const { return desktopBits; }

  // What the display device reports of itself, which may differ from the desktop mode.
  void setScreen(u32 width, u32 height, u32 bits);
  dimension2d<u32> getScreenResolution() const { return {screenWidth, screenHeight}; }
  u32 getScreenDepth() const { return screenBits; }

private:
  array<SMode> modes;
  u32 desktopWidth;
  u32 desktopHeight;
  u32 desktopBits;
  u32 screenWidth;
  u32 screenHeight;
  u32 screenBits;
};

}  // namespace quarl
