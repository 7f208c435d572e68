// The screen: the desktop's mode, the modes the display offers, and the gamma ramp.
#pragma once

#include <vector>

#include "engine/core/Types.h"

namespace quarl::os {

class Window;

struct DisplayMode {
  u32 width = 0;
  u32 height = 0;
  // Storage bits per pixel as Windows counts them: 32 for 8-bit channels (SDL says 24).
  u32 bitsPerPixel = 0;
  u32 refreshRate = 0;  // Hz; 0 when unknown

  bool operator==(const DisplayMode&) const = default;
};

// The primary display's desktop mode; false when there is no display.
bool desktopMode(DisplayMode& out);

// Every mode of the primary display, largest first; empty when there is no display.
std::vector<DisplayMode> displayModes();

// The gamma ramp of the screen the window is on, 256 entries per colour. False where the
// system refuses (X servers without gamma support for the window's visual, such as Xvfb).
bool getGammaRamp(const Window& window, u16 red[256], u16 green[256], u16 blue[256]);
bool setGammaRamp(Window& window, const u16 red[256], const u16 green[256], const u16 blue[256]);

}  // namespace quarl::os
