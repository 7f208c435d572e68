// Display queries through SDL. They may run before any window exists (the device lists the
// modes first), so each holds the video subsystem for the length of the call.
#include "engine/platform/os/Display.h"

#include "engine/platform/os/Error_internal.h"
#include "engine/platform/os/SdlVideo_internal.h"
#include "engine/platform/os/Window.h"

namespace quarl::os {

namespace {

// Negative refresh rates become 0. Any format stored in 4 bytes reports 32 bits; other formats
// keep SDL's count, so a 16-bit format stays 16.
DisplayMode fromSdl(const SDL_DisplayMode& mode) {
  DisplayMode result;
  result.width = static_cast<u32>(mode.w);
  result.height = static_cast<u32>(mode.h);
  result.bitsPerPixel = SDL_BYTESPERPIXEL(mode.format) == 4 ? 32u : SDL_BITSPERPIXEL(mode.format);
  result.refreshRate = mode.refresh_rate > 0 ? static_cast<u32>(mode.refresh_rate) : 0;
  return result;
}

// Acquires in the member initialiser when the hold is made and releases only if that succeeded, so
// each successful acquire is paired with one release on every return path.
struct VideoHold {
  bool held = detail::acquireVideo();
  ~VideoHold() {
    if (held) detail::releaseVideo();
  }
};

}  // namespace

bool desktopMode(DisplayMode& out) {
  VideoHold video;
  if (!video.held) return false;
  SDL_DisplayMode mode;
  // Display 0 is the primary display; on failure SDL's reason goes into lastError().
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) {
    detail::setError("Cannot read the desktop mode", SDL_GetError());
    return false;
  }
  out = fromSdl(mode);
  return true;
}

std::vector<DisplayMode> displayModes() {
  std::vector<DisplayMode> modes;
  VideoHold video;
  if (!video.held) return modes;
  // A negative count from SDL runs no iteration and gives an empty list; modes SDL cannot read are
  // skipped, and the order is SDL's.
  const int count = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode mode;
    if (SDL_GetDisplayMode(0, i, &mode) == 0) modes.push_back(fromSdl(mode));
  }
  return modes;
}

bool getGammaRamp(const Window& window, u16 red[256], u16 green[256], u16 blue[256]) {
  auto* sdlWindow = static_cast<SDL_Window*>(window.handle());
  // Takes no video hold; a window with no handle gives false without recording an error.
  if (!sdlWindow) return false;
  if (SDL_GetWindowGammaRamp(sdlWindow, red, green, blue) != 0) {
    detail::setError("Cannot read the gamma ramp", SDL_GetError());
    return false;
  }
  return true;
}

bool setGammaRamp(Window& window, const u16 red[256], const u16 green[256], const u16 blue[256]) {
  auto* sdlWindow = static_cast<SDL_Window*>(window.handle());
  if (!sdlWindow) return false;
  if (SDL_SetWindowGammaRamp(sdlWindow, red, green, blue) != 0) {
    detail::setError("Cannot set the gamma ramp", SDL_GetError());
    return false;
  }
  return true;
}

}  // namespace quarl::os
