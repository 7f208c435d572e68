// The size an X window really has. SDL takes a full-screen request as done and reports the
// desktop's size, but without a window manager nobody resizes the X window: the drawing area
// stays as it was, and whatever is fitted to the reported size is cut off. And the X window
// itself, for the drivers that draw into the system's window; and the keyboard focus, which X
// may refuse.
#include <SDL.h>

#include "engine/core/Types.h"

// Xlib comes after the engine's headers and is kept out of them: its macros (None, Status,
// Bool) clash with the engine's names, so this file declares its functions itself.
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace quarl::os::detail {

bool realWindowSize(SDL_Window* window, u32& width, u32& height);
void* nativeWindow(SDL_Window* window);
void takeInputFocus(SDL_Window* window);

bool realWindowSize(SDL_Window* window, u32& width, u32& height) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  ::Window root = 0;
  int x = 0, y = 0;
  unsigned int w = 0, h = 0, border = 0, depth = 0;
  // A round trip: the server has taken every request SDL sent before it.
  if (!XGetGeometry(info.info.x11.display, info.info.x11.window, &root, &x, &y, &w, &h, &border, &depth)) return false;
  width = w;
  height = h;
  return true;
}

void* nativeWindow(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  return reinterpret_cast<void*>(static_cast<uintptr_t>(info.info.x11.window));
}

namespace {
int ignoreRefusal(Display*, XErrorEvent*) { return 0; }
}  // namespace

void takeInputFocus(SDL_Window* window) {
  if (!window) return;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
    SDL_SetWindowInputFocus(window);
    return;
  }
  // Xlib's default handler ends the program on the refusal (BadMatch for an unviewable window).
  // The requests before this one meet the program's own handler; only this one is tolerated.
  Display* display = info.info.x11.display;
  XSync(display, False);
  const XErrorHandler previous = XSetErrorHandler(ignoreRefusal);
  SDL_SetWindowInputFocus(window);
  XSync(display, False);
  XSetErrorHandler(previous);
}

}  // namespace quarl::os::detail
