// The window on SDL: creation with the pixel-format search, window state, cursor, and the
// translation of SDL's events into the layer's records.
#include <algorithm>
#include <cstring>
#include <string>

#include "engine/core/Utf.h"
#include "engine/platform/os/Error_internal.h"
#include "engine/platform/os/KeyMap_internal.h"
#include "engine/platform/os/SdlVideo_internal.h"
#include "engine/platform/os/SdlWindow_internal.h"

namespace quarl::os {

std::unique_ptr<Window> Window::create(const WindowParams& params) { return detail::SdlWindow::make(params); }

namespace detail {

namespace {

constexpr u32 kMaxSamples = 16;
// User-event codes of wakeEventType().
constexpr s32 kWakeCode = 0;
constexpr s32 kPushedCode = 1;

int sdlPosition(s32 value) { return value == kWindowCentered ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : value; }

Uint32 modeFlags(WindowMode mode) {
  switch (mode) {
    case WindowMode::Resizable: return SDL_WINDOW_RESIZABLE;
    case WindowMode::Fullscreen: return SDL_WINDOW_FULLSCREEN_DESKTOP;
    case WindowMode::Windowed: break;
  }
  return 0;
}

// The formats to try, best first: the wanted sample count and fewer, then without
// multisampling the request itself, without stencil, with 24 and then 16 depth bits, and at
// last without alpha (GLX takes sizes as minimums, so a missing alpha channel fails outright).
u32 formatAttempts(const GLRequest& request, GLRequest (&out)[kMaxSamples + 8]) {
  u32 count = 0;
  auto add = [&](const GLRequest& format) {
    if (count == 0 || !(out[count - 1] == format)) out[count++] = format;
  };
  for (u32 samples = std::min(request.samples, kMaxSamples); samples >= 2; --samples) {
    GLRequest format = request;
    format.samples = samples;
    add(format);
  }
  GLRequest format = request;
  format.samples = 0;
  add(format);
  format.stencilBits = 0;
  add(format);
  format.depthBits = 24;
  add(format);
  if (request.colorBits != 16) {
    format.depthBits = 16;
    add(format);
  }
  if (format.colorBits > 24) {
    format.colorBits = 24;
    add(format);
  }
  return count;
}

void fillArgbSurface(SDL_Surface* surface, const u32* argb, u32 width, u32 height) {
  for (u32 row = 0; row < height; ++row)
    std::memcpy(static_cast<u8*>(surface->pixels) + static_cast<size_t>(row) * surface->pitch,
                argb + static_cast<size_t>(row) * width, static_cast<size_t>(width) * 4);
}

SDL_Surface* argbSurface(const u32* argb, u32 width, u32 height) {
  if (!argb || width == 0 || height == 0 || width > 4096 || height > 4096) return nullptr;
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(width), static_cast<int>(height), 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return nullptr;
  fillArgbSurface(surface, argb, width, height);
  return surface;
}

std::string systemPath(const wchar* path) {
  std::string result = utf16ToUtf8(path);
  std::replace(result.begin(), result.end(), '\\', '/');
  return result;
}

}  // namespace

void applyGLAttributes(const GLRequest& format) {
  SDL_GL_ResetAttributes();
  const int channel = format.colorBits >= 24 ? 8 : 5;
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, channel);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, channel);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, channel);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, format.colorBits >= 32 ? 8 : 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, static_cast<int>(format.depthBits));
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, static_cast<int>(format.stencilBits));
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, format.samples >= 2 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, format.samples >= 2 ? static_cast<int>(format.samples) : 0);
  // The drivers are fixed-function: a compatibility context of the highest version the
  // system has (asking for 2.1 compatibility gets it), never a core one.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
}

namespace {

// Creates the SDL window; for OpenGL, goes through the format attempts and reports the one
// that worked.
SDL_Window* createSdlWindow(const char* title, s32 x, s32 y, u32 width, u32 height, Uint32 flags, bool openGL,
                            const GLRequest& request, GLRequest& chosen) {
  const int w = static_cast<int>(std::max<u32>(width, 1));
  const int h = static_cast<int>(std::max<u32>(height, 1));
  if (!openGL) {
    SDL_Window* window = SDL_CreateWindow(title, sdlPosition(x), sdlPosition(y), w, h, flags);
    if (!window) setError("Cannot create the window", SDL_GetError());
    return window;
  }
  GLRequest attempts[kMaxSamples + 8];
  const u32 count = formatAttempts(request, attempts);
  for (u32 i = 0; i < count; ++i) {
    applyGLAttributes(attempts[i]);
    if (SDL_Window* window = SDL_CreateWindow(title, sdlPosition(x), sdlPosition(y), w, h, flags | SDL_WINDOW_OPENGL)) {
      chosen = attempts[i];
      return window;
    }
  }
  setError("Cannot create an OpenGL window: no suitable pixel format", SDL_GetError());
  return nullptr;
}

// A full-screen window is made at the size and place of its display: SDL makes the X window
// at the size it is given, and the window manager would then resize it as it maps it.
void coverDisplay(int display, s32& x, s32& y, u32& width, u32& height) {
  SDL_Rect bounds;
  if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0) return;
  x = bounds.x;
  y = bounds.y;
  width = static_cast<u32>(bounds.w);
  height = static_cast<u32>(bounds.h);
}

}  // namespace

SdlWindow::SdlWindow() {}

std::unique_ptr<SdlWindow> SdlWindow::make(const WindowParams& params) {
  if (!acquireVideo()) return nullptr;
  std::unique_ptr<SdlWindow> self(new SdlWindow());
  self->videoHeld = true;
  self->mode_ = params.mode;
  self->openGL = params.openGL;
  self->requested = params.gl;
  self->windowedWidth = params.width;
  self->windowedHeight = params.height;

  const std::string title = utf16ToUtf8(params.caption);
  // Made hidden and shown once complete, so the first frame the system shows is the finished
  // window. No SDL_WINDOW_ALLOW_HIGHDPI: one window unit is one pixel.
  const Uint32 flags = SDL_WINDOW_HIDDEN | modeFlags(params.mode);
  s32 x = params.x, y = params.y;
  u32 width = params.width, height = params.height;
  if (params.mode == WindowMode::Fullscreen) coverDisplay(0, x, y, width, height);
  self->window = createSdlWindow(title.c_str(), x, y, width, height, flags, params.openGL, params.gl, self->chosen);
  if (!self->window) return nullptr;
  self->windowId = SDL_GetWindowID(self->window);
  if (!params.hidden) self->show();
  return self;
}

SdlWindow::~SdlWindow() {
  if (cursor) {
    SDL_SetCursor(SDL_GetDefaultCursor());
    SDL_FreeCursor(cursor);
  }
  if (window) SDL_DestroyWindow(window);
  for (const Retired& old : retired) SDL_DestroyWindow(old.window);
  if (icon) SDL_FreeSurface(icon);
  if (videoHeld) releaseVideo();
}

bool SdlWindow::rebuildForGL(const GLRequest& request) { return remake(mode_, true, request); }

bool SdlWindow::remake(WindowMode mode, bool forGL, const GLRequest& request) {
  s32 x = 0, y = 0;
  SDL_GetWindowPosition(window, &x, &y);
  u32 width = windowedWidth, height = windowedHeight;
  if (mode_ != WindowMode::Fullscreen) clientSize(width, height);
  // Leaving full screen: where the window goes is the caller's next step.
  if (mode_ == WindowMode::Fullscreen && mode != WindowMode::Fullscreen) x = y = kWindowCentered;
  if (mode == WindowMode::Fullscreen) coverDisplay(SDL_GetWindowDisplayIndex(window), x, y, width, height);
  const Uint32 oldFlags = SDL_GetWindowFlags(window);
  const bool wasShown = (oldFlags & SDL_WINDOW_SHOWN) != 0;
  const std::string title = SDL_GetWindowTitle(window);

  GLRequest found;
  SDL_Window* fresh =
      createSdlWindow(title.c_str(), x, y, width, height, SDL_WINDOW_HIDDEN | modeFlags(mode), forGL, request, found);
  if (!fresh) return false;
  if (contexts == 0) {
    SDL_DestroyWindow(window);
  } else {
    SDL_HideWindow(window);
    retired.push_back({window, contexts});
    contexts = 0;
  }
  window = fresh;
  windowId = SDL_GetWindowID(window);
  mode_ = mode;
  openGL = forGL;
  if (forGL) {
    requested = request;
    chosen = found;
  }
  if (icon) SDL_SetWindowIcon(window, icon);
  if (wasShown) SDL_ShowWindow(window);
  return true;
}

void SdlWindow::show() {
  everShown = true;
  showAtPresent = false;
  SDL_ShowWindow(window);
}

void SdlWindow::showWithNextFrame() {
  // No longer remade for a mode: a context made on it is about to present.
  everShown = true;
  showAtPresent = true;
}

void SdlWindow::contextMade(SDL_Window* on) {
  if (on == window) ++contexts;
}

void SdlWindow::contextGone(SDL_Window* on) {
  if (on == window) {
    if (contexts > 0) --contexts;
    return;
  }
  for (size_t i = 0; i < retired.size(); ++i) {
    if (retired[i].window != on) continue;
    if (--retired[i].contexts == 0) {
      SDL_DestroyWindow(on);
      retired.erase(retired.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return;
  }
}

void SdlWindow::beforePresent(const u32* frame, u32 width, u32 height) {
  // Mapped first, as a frame presented into a window not on the screen is lost, and presented
  // as soon as it is there. SDL's own showing waits after the map for the manager to resize a
  // full-screen window, which it never does for one made at its size: all that time the window
  // would show what the map painted.
  if (showAtPresent && !mapWithPicture(window, frame, width, height, firstBackground)) show();
}

void SdlWindow::afterPresent() {
  dropBackground(window, firstBackground);
  firstBackground = 0;
  // SDL finds the window mapped and only takes note of it.
  if (showAtPresent) show();
}

void SdlWindow::hide() { SDL_HideWindow(window); }

void SdlWindow::raise() {
  everShown = true;
  if (isMinimized()) SDL_RestoreWindow(window);
  SDL_ShowWindow(window);
  SDL_RaiseWindow(window);
  // Without a window manager nobody hands out the keyboard focus: take it ourselves.
  takeInputFocus(window);
}

void SdlWindow::minimize() { SDL_MinimizeWindow(window); }

bool SdlWindow::isMinimized() const { return (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) != 0; }

bool SdlWindow::isVisible() const {
  const Uint32 flags = SDL_GetWindowFlags(window);
  return (flags & SDL_WINDOW_SHOWN) != 0 && (flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) == 0;
}

bool SdlWindow::hasFocus() const { return (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0; }

bool SdlWindow::setMode(WindowMode mode) {
  if (!everShown && (mode == WindowMode::Fullscreen) != (mode_ == WindowMode::Fullscreen)) {
    if (mode == WindowMode::Fullscreen) clientSize(windowedWidth, windowedHeight);
    if (!remake(mode, openGL, openGL ? chosen : requested)) {
      setError("Cannot make the window for its new mode", SDL_GetError());
      return false;
    }
    return true;
  }
  if (mode == WindowMode::Fullscreen) {
    if (mode_ != WindowMode::Fullscreen) clientSize(windowedWidth, windowedHeight);
    if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
      setError("Cannot switch to full screen", SDL_GetError());
      return false;
    }
    mode_ = mode;
    return true;
  }
  if (mode_ == WindowMode::Fullscreen) {
    if (SDL_SetWindowFullscreen(window, 0) != 0) {
      setError("Cannot leave full screen", SDL_GetError());
      return false;
    }
    SDL_SetWindowSize(window, static_cast<int>(windowedWidth), static_cast<int>(windowedHeight));
  }
  SDL_SetWindowResizable(window, mode == WindowMode::Resizable ? SDL_TRUE : SDL_FALSE);
  mode_ = mode;
  return true;
}

void SdlWindow::clientSize(u32& width, u32& height) const {
  // In full screen SDL reports the desktop's size as soon as it asked for it; the window
  // system may never have granted it (no window manager to do so).
  if (mode_ == WindowMode::Fullscreen && realWindowSize(window, width, height)) return;
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  width = static_cast<u32>(std::max(w, 0));
  height = static_cast<u32>(std::max(h, 0));
}

void SdlWindow::setClientSize(u32 width, u32 height) {
  width = std::max<u32>(width, 1);
  height = std::max<u32>(height, 1);
  // In full screen this is the size to come back to.
  windowedWidth = width;
  windowedHeight = height;
  SDL_SetWindowSize(window, static_cast<int>(width), static_cast<int>(height));
}

void SdlWindow::position(s32& x, s32& y) const { SDL_GetWindowPosition(window, &x, &y); }

void SdlWindow::setPosition(s32 x, s32 y) {
  if (x != kWindowCentered && y != kWindowCentered) {
    // SDL takes away the frame it knows of; before the window is first shown, or just after it
    // left full screen, it knows none yet while the manager already has one, and a manager
    // places the frame, not the client area, where it is asked.
    int sdlTop = 0, sdlLeft = 0, sdlBottom = 0, sdlRight = 0;
    if (SDL_GetWindowBordersSize(window, &sdlTop, &sdlLeft, &sdlBottom, &sdlRight) != 0) sdlTop = sdlLeft = 0;
    s32 extents[4] = {};
    if (mode_ != WindowMode::Fullscreen && frameExtentsOf(window, false, extents)) {
      x -= extents[0] - sdlLeft;
      y -= extents[1] - sdlTop;
    }
  }
  SDL_SetWindowPosition(window, sdlPosition(x), sdlPosition(y));
}

void SdlWindow::frameExtents(s32& left, s32& top, s32& right, s32& bottom) const {
  s32 extents[4] = {};
  if (mode_ == WindowMode::Fullscreen || !frameExtentsOf(window, true, extents))
    extents[0] = extents[1] = extents[2] = extents[3] = 0;
  left = extents[0];
  top = extents[1];
  right = extents[2];
  bottom = extents[3];
}

bool SdlWindow::usableArea(s32& x, s32& y, u32& width, u32& height) const {
  const int display = SDL_GetWindowDisplayIndex(window);
  SDL_Rect area;
  if (display < 0 || SDL_GetDisplayUsableBounds(display, &area) != 0 || area.w <= 0 || area.h <= 0) {
    setError("Cannot read the screen's usable area", SDL_GetError());
    return false;
  }
  x = area.x;
  y = area.y;
  width = static_cast<u32>(area.w);
  height = static_cast<u32>(area.h);
  return true;
}

void SdlWindow::setCaption(const wchar* caption) { SDL_SetWindowTitle(window, utf16ToUtf8(caption).c_str()); }

bool SdlWindow::setIconFromFile(const wchar* path) {
  SDL_Surface* loaded = loadIconFile(systemPath(path).c_str());
  if (!loaded) return false;
  SDL_SetWindowIcon(window, loaded);
  if (icon) SDL_FreeSurface(icon);
  icon = loaded;
  return true;
}

bool SdlWindow::setIconPixels(const u32* argb, u32 width, u32 height) {
  SDL_Surface* made = argbSurface(argb, width, height);
  if (!made) {
    setError("Cannot make the icon", SDL_GetError());
    return false;
  }
  SDL_SetWindowIcon(window, made);
  if (icon) SDL_FreeSurface(icon);
  icon = made;
  return true;
}

void SdlWindow::setCursorVisible(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

bool SdlWindow::isCursorVisible() const { return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE; }

bool SdlWindow::cursorPosition(s32& x, s32& y) const {
  SDL_PumpEvents();
  // Over the window (or captured by it) the pointer's own records know its place best.
  if (SDL_GetMouseFocus() == window) {
    SDL_GetMouseState(&x, &y);
    return true;
  }
  // Elsewhere the desktop position tells. SDL refreshes it from the server only when it sees
  // raw device motion, so a pointer moved by other programs may be reported late.
  int globalX = 0, globalY = 0, windowX = 0, windowY = 0;
  SDL_GetGlobalMouseState(&globalX, &globalY);
  SDL_GetWindowPosition(window, &windowX, &windowY);
  x = globalX - windowX;
  y = globalY - windowY;
  return true;
}

void SdlWindow::setCursorPosition(s32 x, s32 y) { SDL_WarpMouseInWindow(window, x, y); }

bool SdlWindow::setCursorImage(const u32* argb, u32 width, u32 height, s32 hotX, s32 hotY) {
  if (!argb) {
    SDL_SetCursor(SDL_GetDefaultCursor());
    if (cursor) SDL_FreeCursor(cursor);
    cursor = nullptr;
    return true;
  }
  SDL_Surface* surface = argbSurface(argb, width, height);
  if (!surface) {
    setError("Cannot make the cursor image", SDL_GetError());
    return false;
  }
  SDL_Cursor* made = SDL_CreateColorCursor(surface, hotX, hotY);
  SDL_FreeSurface(surface);
  if (!made) {
    setError("Cannot make the cursor", SDL_GetError());
    return false;
  }
  SDL_SetCursor(made);
  if (cursor) SDL_FreeCursor(cursor);
  cursor = made;
  return true;
}

void SdlWindow::setMouseCapture(bool capture) {
  // SDL refuses to capture while no window has the keyboard focus; the pointer grab that the
  // system makes while a button is held covers that case.
  SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE);
}

bool SdlWindow::hasMouseCapture() const { return (SDL_GetWindowFlags(window) & SDL_WINDOW_MOUSE_CAPTURE) != 0; }

// ---- events

bool SdlWindow::pushEvent(const Event& event) {
  {
    std::lock_guard<std::mutex> guard(pushedLock);
    if (pushedCount == kPushedCapacity) return false;
    pushed[(pushedFirst + pushedCount) % kPushedCapacity] = event;
    ++pushedCount;
    pushedWaiting.store(pushedCount, std::memory_order_release);
  }
  // Ends a wait in progress; the record itself is taken from the queue above.
  SDL_Event notice;
  SDL_zero(notice);
  notice.type = wakeEventType();
  notice.user.code = kPushedCode;
  SDL_PushEvent(&notice);
  return true;
}

void SdlWindow::wake() {
  SDL_Event notice;
  SDL_zero(notice);
  notice.type = wakeEventType();
  notice.user.code = kWakeCode;
  SDL_PushEvent(&notice);
}

bool SdlWindow::popPushed(Event& out) {
  if (pushedWaiting.load(std::memory_order_acquire) == 0) return false;
  std::lock_guard<std::mutex> guard(pushedLock);
  if (pushedCount == 0) return false;
  out = pushed[pushedFirst];
  pushedFirst = (pushedFirst + 1) % kPushedCapacity;
  --pushedCount;
  pushedWaiting.store(pushedCount, std::memory_order_release);
  return true;
}

bool SdlWindow::popPendingText(Event& out) {
  if (pendingNext >= pendingCount) return false;
  out = Event();
  out.type = EventType::KeyDown;
  out.character = pendingText[pendingNext++];
  out.shift = pendingShift;
  out.control = pendingControl;
  out.alt = pendingAlt;
  if (pendingNext >= pendingCount) pendingNext = pendingCount = 0;
  return true;
}

// The first unit goes into the record; the rest wait in pendingText.
void SdlWindow::takeText(const char* utf8, Event& out) {
  const stringw text = utf8ToUtf16(utf8);
  if (text.empty()) return;
  out.character = text[0];
  pendingCount = std::min<u32>(text.size() - 1, kPendingCapacity);
  pendingNext = 0;
  for (u32 i = 0; i < pendingCount; ++i) pendingText[i] = text[i + 1];
  pendingShift = out.shift;
  pendingControl = out.control;
  pendingAlt = out.alt;
}

bool SdlWindow::pollEvent(Event& out) {
  if (popPushed(out) || popPendingText(out)) return true;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (translate(event, out)) return true;
  }
  return false;
}

bool SdlWindow::waitEvent(Event& out, s32 timeoutMs) {
  if (pollEvent(out)) return true;
  const Uint64 deadline = SDL_GetTicks64() + static_cast<Uint64>(std::max(timeoutMs, 0));
  for (;;) {
    SDL_Event event;
    int got = 0;
    if (timeoutMs < 0) {
      got = SDL_WaitEvent(&event);
    } else {
      const Uint64 now = SDL_GetTicks64();
      if (now >= deadline) return false;
      got = SDL_WaitEventTimeout(&event, static_cast<int>(deadline - now));
    }
    if (!got) {
      if (timeoutMs < 0) {
        setError("Waiting for events failed", SDL_GetError());
        return false;
      }
      continue;
    }
    if (translate(event, out)) return true;
  }
}

bool SdlWindow::translate(const SDL_Event& event, Event& out) {
  out = Event();
  switch (event.type) {
    case SDL_QUIT:
      out.type = EventType::CloseRequest;
      return true;
    case SDL_WINDOWEVENT:
      return ownsWindowId(event.window.windowID) && translateWindowEvent(event.window, out);
    case SDL_DISPLAYEVENT: {
      SDL_DisplayMode mode;
      if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return false;
      out.type = EventType::DisplayChanged;
      out.width = mode.w;
      out.height = mode.h;
      out.bitsPerPixel = SDL_BYTESPERPIXEL(mode.format) == 4 ? 32u : SDL_BITSPERPIXEL(mode.format);
      return true;
    }
    case SDL_KEYDOWN:
      // Keys come with no window while SDL has not seen the focus arrive yet.
      if (event.key.windowID != 0 && !ownsWindowId(event.key.windowID)) return false;
      return translateKeyDown(event.key, out);
    case SDL_KEYUP: {
      if (event.key.windowID != 0 && !ownsWindowId(event.key.windowID)) return false;
      const VirtualKey key = virtualKeyOf(event.key.keysym);
      if (key.code == 0) return false;
      out.type = EventType::KeyUp;
      out.key = key.code;
      out.extended = key.extended;
      out.shift = (event.key.keysym.mod & KMOD_SHIFT) != 0;
      out.control = (event.key.keysym.mod & KMOD_CTRL) != 0;
      out.alt = (event.key.keysym.mod & KMOD_ALT) != 0;
      const u32 scancode = static_cast<u32>(event.key.keysym.scancode);
      if (scancode < SDL_NUM_SCANCODES) {
        out.character = downCharacter[scancode];
        downCharacter[scancode] = 0;
      }
      return true;
    }
    case SDL_TEXTINPUT: {
      // Text that no key-down claimed: typed through an input method or a remapped key.
      if (event.text.windowID != 0 && !ownsWindowId(event.text.windowID)) return false;
      const SDL_Keymod mod = SDL_GetModState();
      out.type = EventType::KeyDown;
      out.shift = (mod & KMOD_SHIFT) != 0;
      out.control = (mod & KMOD_CTRL) != 0;
      out.alt = (mod & KMOD_ALT) != 0;
      takeText(event.text.text, out);
      return out.character != 0;
    }
    case SDL_MOUSEMOTION:
      if (!ownsWindowId(event.motion.windowID)) return false;
      out.type = EventType::MouseMove;
      out.x = event.motion.x;
      out.y = event.motion.y;
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (!ownsWindowId(event.button.windowID)) return false;
      switch (event.button.button) {
        case SDL_BUTTON_LEFT: out.button = MouseButton::Left; break;
        case SDL_BUTTON_RIGHT: out.button = MouseButton::Right; break;
        case SDL_BUTTON_MIDDLE: out.button = MouseButton::Middle; break;
        default: return false;
      }
      out.type = event.type == SDL_MOUSEBUTTONDOWN ? EventType::MouseDown : EventType::MouseUp;
      out.x = event.button.x;
      out.y = event.button.y;
      return true;
    case SDL_MOUSEWHEEL: {
      if (!ownsWindowId(event.wheel.windowID)) return false;
      f32 notches = event.wheel.preciseY != 0 ? event.wheel.preciseY : static_cast<f32>(event.wheel.y);
      if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
      if (notches == 0) return false;  // a sideways turn: the engine has no use for it
      out.type = EventType::MouseWheel;
      out.wheel = notches;
      out.x = event.wheel.mouseX;
      out.y = event.wheel.mouseY;
      return true;
    }
    default:
      if (event.type == wakeEventType()) {
        if (event.user.code == kPushedCode) return popPushed(out);
        out.type = EventType::Wake;
        return true;
      }
      return false;
  }
}

bool SdlWindow::translateWindowEvent(const SDL_WindowEvent& event, Event& out) {
  switch (event.event) {
    case SDL_WINDOWEVENT_SHOWN:
      // On X11 a window brought back from minimised may only say that it is shown again
      // (SDL clears its minimised state when the window is mapped before the window
      // manager's state change arrives): that is the restore the device waits for.
      if (!minimizedReported) {
        out.type = EventType::Shown;
        return true;
      }
      [[fallthrough]];
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED: {
      minimizedReported = false;
      u32 width = 0, height = 0;
      clientSize(width, height);
      out.type = EventType::Restored;
      out.width = static_cast<s32>(width);
      out.height = static_cast<s32>(height);
      return true;
    }
    case SDL_WINDOWEVENT_HIDDEN: out.type = EventType::Hidden; return true;
    case SDL_WINDOWEVENT_EXPOSED: out.type = EventType::Exposed; return true;
    case SDL_WINDOWEVENT_MINIMIZED:
      minimizedReported = true;
      out.type = EventType::Minimized;
      return true;
    // Every size change, whoever made it; SDL's RESIZED repeats the user-made ones.
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      out.type = EventType::Resized;
      out.width = event.data1;
      out.height = event.data2;
      return true;
    case SDL_WINDOWEVENT_FOCUS_GAINED: out.type = EventType::FocusGained; return true;
    case SDL_WINDOWEVENT_FOCUS_LOST: out.type = EventType::FocusLost; return true;
    case SDL_WINDOWEVENT_CLOSE: out.type = EventType::CloseRequest; return true;
    default: return false;
  }
}

bool SdlWindow::translateKeyDown(const SDL_KeyboardEvent& event, Event& out) {
  const VirtualKey key = virtualKeyOf(event.keysym);
  out.type = EventType::KeyDown;
  out.key = key.code;
  out.extended = key.extended;
  out.repeat = event.repeat != 0;
  out.shift = (event.keysym.mod & KMOD_SHIFT) != 0;
  out.control = (event.keysym.mod & KMOD_CTRL) != 0;
  out.alt = (event.keysym.mod & KMOD_ALT) != 0;

  // SDL queues a key's text right behind its key-down: fold it in when it is the very next
  // event.
  SDL_Event next;
  if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 && next.type == SDL_TEXTINPUT &&
      (next.text.windowID == 0 || ownsWindowId(next.text.windowID))) {
    SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
    takeText(next.text.text, out);
  } else {
    out.character = controlCharacterOf(event.keysym);
  }
  if (out.key == 0 && out.character == 0) return false;
  const u32 scancode = static_cast<u32>(event.keysym.scancode);
  if (scancode < SDL_NUM_SCANCODES) downCharacter[scancode] = out.character;
  return true;
}

}  // namespace detail
}  // namespace quarl::os
