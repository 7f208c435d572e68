// The size an X window really has. SDL takes a full-screen request as done and reports the
// desktop's size, but without a window manager nobody resizes the X window: the drawing area
// stays as it was, and whatever is fitted to the reported size is cut off. And the X window
// itself, for the drivers that draw into the system's window; the keyboard focus, which X
// may refuse; and the window manager's frame, which a window needs before it is first shown to
// be placed whole inside the screen.
#include <SDL.h>

#include <cstdlib>

#include "engine/core/Types.h"

// Xlib comes after the engine's headers and is kept out of them: its macros (None, Status,
// Bool) clash with the engine's names, so this file declares its functions itself.
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace quarl::os::detail {

bool realWindowSize(SDL_Window* window, u32& width, u32& height);
void* nativeWindow(SDL_Window* window);
void takeInputFocus(SDL_Window* window);
bool frameExtentsOf(SDL_Window* window, bool ask, s32 (&extents)[4]);
bool mapWithPicture(SDL_Window* window, const u32* argb, u32 width, u32 height, unsigned long& background);
void dropBackground(SDL_Window* window, unsigned long background);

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

namespace {

// The window's _NET_FRAME_EXTENTS (left, right, top, bottom on the wire); false while it has none.
bool readFrameExtents(Display* display, ::Window window, s32 (&extents)[4]) {
  const Atom property = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, property, 0, 4, False, XA_CARDINAL, &type, &format, &count, &after, &data) !=
      Success)
    return false;
  const bool found = data && format == 32 && count == 4;
  if (found) {
    // Format-32 items come as longs; a frame is never negative nor larger than a screen.
    const long* values = reinterpret_cast<const long*>(data);
    auto side = [&](int i) { return static_cast<s32>(values[i] < 0 ? 0 : values[i] > 4096 ? 4096 : values[i]); };
    extents[0] = side(0);
    extents[1] = side(2);
    extents[2] = side(1);
    extents[3] = side(3);
  }
  if (data) XFree(data);
  return found;
}

// Whether a window manager runs that says it answers frame-extent requests.
bool managerAnswersFrameRequests(Display* display) {
  const ::Window root = DefaultRootWindow(display);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  if (XGetWindowProperty(display, root, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) !=
      Success)
    return false;
  const bool running = data && count == 1;
  if (data) XFree(data);
  if (!running) return false;
  data = nullptr;
  const Atom supported = XInternAtom(display, "_NET_SUPPORTED", False);
  const Atom request = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
  if (XGetWindowProperty(display, root, supported, 0, 4096, False, XA_ATOM, &type, &format, &count, &after, &data) !=
      Success)
    return false;
  bool found = false;
  if (data && format == 32) {
    const long* atoms = reinterpret_cast<const long*>(data);
    for (unsigned long i = 0; i < count && !found; ++i) found = static_cast<Atom>(atoms[i]) == request;
  }
  if (data) XFree(data);
  return found;
}

}  // namespace

bool frameExtentsOf(SDL_Window* window, bool ask, s32 (&extents)[4]) {
  extents[0] = extents[1] = extents[2] = extents[3] = 0;
  if (!window) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0) return false;
    extents[0] = left;
    extents[1] = top;
    extents[2] = right;
    extents[3] = bottom;
    return true;
  }
  // Read from the server each time: SDL learns of a changed frame only when it handles the
  // manager's notice, after leaving full screen for one.
  Display* display = info.info.x11.display;
  const ::Window own = info.info.x11.window;
  if (readFrameExtents(display, own, extents)) return true;
  if (!ask || !managerAnswersFrameRequests(display)) return false;
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = own;
  request.xclient.message_type = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
  request.xclient.format = 32;
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
  XFlush(display);
  // The manager answers by setting the property; each read is a round trip after it.
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (readFrameExtents(display, own, extents)) return true;
    SDL_Delay(5);
  }
  return false;
}

bool mapWithPicture(SDL_Window* window, const u32* argb, u32 width, u32 height, unsigned long& background) {
  background = 0;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  Display* display = info.info.x11.display;
  const ::Window own = info.info.x11.window;
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, own, &attributes)) return false;
  // The manager maps its frame first, its background painted over the whole area, and the
  // window then: a window of no background keeps that until it presents. Given the frame as its
  // background, the server paints the frame as it maps it.
  // Both kinds of visual take the channels at their masks (a GL window's direct colours run
  // straight through its map).
  const Visual* visual = attributes.visual;
  if (argb && width > 0 && height > 0 && visual && (visual->c_class == TrueColor || visual->c_class == DirectColor)) {
    XImage* image = XCreateImage(display, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap, 0,
                                 nullptr, width, height, 32, 0);
    if (image) {
      image->data = static_cast<char*>(std::malloc(static_cast<size_t>(image->bytes_per_line) * height));
      if (image->data) {
        auto place = [](u32 channel, unsigned long mask) -> unsigned long {
          if (mask == 0) return 0;
          int shift = 0;
          while (!((mask >> shift) & 1)) ++shift;
          const unsigned long top = mask >> shift;
          return ((channel * top + 127) / 255) << shift;
        };
        for (u32 row = 0; row < height; ++row) {
          // GL's rows go up from the bottom.
          const u32* source = argb + static_cast<size_t>(height - 1 - row) * width;
          for (u32 column = 0; column < width; ++column) {
            const u32 pixel = source[column];
            XPutPixel(image, static_cast<int>(column), static_cast<int>(row),
                      place((pixel >> 16) & 0xFF, visual->red_mask) | place((pixel >> 8) & 0xFF, visual->green_mask) |
                          place(pixel & 0xFF, visual->blue_mask));
          }
        }
        const Pixmap pixmap = XCreatePixmap(display, own, width, height, static_cast<unsigned>(attributes.depth));
        GC gc = XCreateGC(display, pixmap, 0, nullptr);
        XPutImage(display, pixmap, gc, image, 0, 0, 0, 0, width, height);
        XFreeGC(display, gc);
        XSetWindowBackgroundPixmap(display, own, pixmap);
        background = pixmap;
      }
      XDestroyImage(image);
    }
  }
  XMapRaised(display, own);
  XFlush(display);
  // The manager maps its frame in its own time; each read is a round trip, and the wait is
  // bounded for a manager that never maps it. Presented before, the frame would be lost.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    if (!XGetWindowAttributes(display, own, &attributes)) return true;
    if (attributes.map_state == IsViewable) return true;
    SDL_Delay(1);
  }
  return true;
}

void dropBackground(SDL_Window* window, unsigned long background) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!background || !window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  // Nothing is painted under the frames after the first: they cover the whole window.
  XSetWindowBackgroundPixmap(info.info.x11.display, info.info.x11.window, None);
  XFreePixmap(info.info.x11.display, background);
  XFlush(info.info.x11.display);
}

}  // namespace quarl::os::detail
