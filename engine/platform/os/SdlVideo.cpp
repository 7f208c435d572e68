// One place sets SDL's behaviour for the whole layer before its video subsystem starts.
#include "engine/platform/os/Error_internal.h"
#include "engine/platform/os/SdlVideo_internal.h"

#include <cstdlib>

namespace quarl::os::detail {

namespace {

void setHints() {
  // The device decides what closing the last window means; SDL_QUIT then only stands for
  // a termination request sent to the process.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // A full-screen window that loses the focus stays where it is: the device stops updating
  // it, as it does for an inactive full-screen window.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // Mesa's software rasterizer has a second, "linear" path for 2D drawing, no faster for our
  // blended, filtered sprites; it stays off, as it always was here. Its switch is
  // "no_rast_linear": "no_linear" would instead sample every texture nearest, and a canvas drawn
  // smaller than its design (a 720 pixel high window) would then lose whole rows of texels, the
  // top of a line of text among them. The driver reads this when the display's GL screen is
  // made, so it is set before the first window; a value the user gave is kept.
  setenv("LP_PERF", "no_rast_linear", 0);
}

}  // namespace

bool acquireVideo() {
  // Again on every start: a full SDL_Quit elsewhere would have forgotten them.
  setHints();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    setError("Cannot start SDL video", SDL_GetError());
    return false;
  }
  // The first start also takes a reference that is never given back: the display
  // connection then lives as long as the process. Closing it after an OpenGL window has
  // existed leaves Mesa's per-display data behind, and on X11 the clipboard's content is
  // served by the connection that set it.
  static const bool pinned = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
  (void)pinned;
  return true;
}

void releaseVideo() { SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS); }

#if defined(__SANITIZE_ADDRESS__)
// Without a session bus, libdbus (which SDL opens at start-up) loses a buffer while it
// looks for one; that is not ours to fix, and the leak checker must not fail every program
// that opens a window because of it. The same for Mesa's driver and the GL dispatch library
// (kept loaded by the GL context so that they can be named here).
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\nleak:_dri.so\nleak:libGLX\n"; }
#endif

u32 wakeEventType() {
  static const u32 type = SDL_RegisterEvents(1);
  return type;
}

}  // namespace quarl::os::detail
