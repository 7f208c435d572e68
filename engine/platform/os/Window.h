// The application window and its input, told as plain records: what the device needs of the
// system's window, message queue, cursor and keyboard translation. The device keeps every
// decision about what the records mean; this layer only reports and obeys.
#pragma once

#include <limits>
#include <memory>

#include "engine/core/Types.h"

namespace quarl::os {

enum class WindowMode : u8 {
  Windowed,    // fixed size, with a frame
  Resizable,   // the frame can be dragged and maximised
  Fullscreen,  // covers the desktop at the desktop's own resolution; the mode never changes
};

// Pixel format for a window that will carry an OpenGL context. On X11 the format is part of
// the window from its creation on, so it travels with the window's parameters.
struct GLRequest {
  // 32: 8 bits for red, green, blue and alpha; 24: the same without alpha; 16 or less:
  // at least 5 bits per colour.
  u32 colorBits = 32;
  u32 depthBits = 24;
  u32 stencilBits = 0;
  // Up to 16 samples per pixel; when the wanted count has no format, fewer are tried down
  // to 2, then none. 0 and 1 ask for no multisampling.
  u32 samples = 0;

  bool operator==(const GLRequest&) const = default;
};

// Place the window in the middle of the primary screen.
inline constexpr s32 kWindowCentered = std::numeric_limits<s32>::min();

struct WindowParams {
  const wchar* caption = nullptr;  // zero-terminated; null is an empty caption
  s32 x = kWindowCentered;         // client area's top-left corner on the desktop
  s32 y = kWindowCentered;
  u32 width = 800;  // client area, in pixels (never scaled for high-DPI screens)
  u32 height = 600;
  WindowMode mode = WindowMode::Windowed;
  bool hidden = false;
  bool openGL = false;  // make the window ready for GLContext with the format below
  GLRequest gl;
};

enum class EventType : u8 {
  None,
  CloseRequest,    // the window's close button, or a termination request sent to the process
  Minimized,
  Restored,        // back from minimised or maximised; width and height: the client size
  Resized,         // width and height: the new client size (set by the user or by the program)
  Shown,
  Hidden,
  FocusGained,     // the window (and so the application) came to the foreground
  FocusLost,
  Exposed,         // part of the window must be drawn again
  DisplayChanged,  // width, height, bitsPerPixel: the desktop's mode now
  KeyDown,
  KeyUp,
  MouseMove,
  MouseDown,
  MouseUp,
  MouseWheel,
  Wake,            // from wake(): nothing happened, a wait just ends
};

enum class MouseButton : u8 { Left, Right, Middle };

// One flat record for every kind; fields that do not belong to the kind stay at their
// defaults.
struct Event {
  EventType type = EventType::None;

  // KeyDown, KeyUp.
  u32 key = 0;          // Windows virtual-key code; 0 for typed text that has no key of its own
  wchar character = 0;  // the one UTF-16 unit the key types, 0 when none
  bool shift = false;   // modifier keys held when the record was made
  bool control = false;
  bool alt = false;
  bool repeat = false;    // a key-down repeated because the key is held
  bool extended = false;  // a key Windows marks extended: the grey cursor block, right Ctrl/Alt, numpad Enter and '/'

  // MouseMove, MouseDown, MouseUp, MouseWheel: client coordinates, negative or beyond the
  // client size while the mouse is captured and the pointer is outside.
  MouseButton button = MouseButton::Left;
  s32 x = 0;
  s32 y = 0;
  f32 wheel = 0;  // notches turned, positive away from the user

  // Restored, Resized, DisplayChanged.
  s32 width = 0;
  s32 height = 0;
  u32 bitsPerPixel = 0;  // DisplayChanged only
};

// The window. One window at a time receives input: records meant for other windows are
// dropped by the one polling. Everything but pushEvent and wake belongs to the thread that
// created the window. Derived classes other than the system's own are fakes for tests.
class Window {
public:
  // Null when there is no display or no pixel format could be had (lastError() says why).
  static std::unique_ptr<Window> create(const WindowParams& params);

  virtual ~Window() {}

  virtual void show() = 0;
  // Shows the window as the next frame drawn into it is presented, so that frame is the first
  // thing seen of it. Nothing shows it when no frame is presented: show() then does.
  virtual void showWithNextFrame() { show(); }
  virtual void hide() = 0;
  // Brings the window to the front with the keyboard focus, restoring it when minimised.
  virtual void raise() = 0;
  virtual void minimize() = 0;
  virtual bool isMinimized() const = 0;
  // Shown and not minimised.
  virtual bool isVisible() const = 0;
  virtual bool hasFocus() const = 0;

  // Windowed and resizable keep the client size; full screen takes the desktop's. False when
  // the system refused the change. A window never shown yet is made again in the new mode, so
  // the system shows it in that mode from the first: contexts made on it before still free
  // what they hold, and drawing needs a context made afterwards.
  virtual bool setMode(WindowMode mode) = 0;
  virtual WindowMode mode() const = 0;

  virtual void clientSize(u32& width, u32& height) const = 0;
  // In full screen: the size the window takes when it leaves full screen.
  virtual void setClientSize(u32 width, u32 height) = 0;
  // The client area's top-left corner on the desktop.
  virtual void position(s32& x, s32& y) const = 0;
  virtual void setPosition(s32 x, s32 y) = 0;
  // The frame the window manager puts around the client area (title bar included), in pixels
  // on each side; zeros where there is none (full screen, no window manager) or none is known.
  // A window never shown asks the manager what its frame will be.
  virtual void frameExtents(s32& left, s32& top, s32& right, s32& bottom) const { left = top = right = bottom = 0; }
  // The part of the window's screen that panels and docks leave to windows; false when unknown.
  virtual bool usableArea(s32& x, s32& y, u32& width, u32& height) const {
    x = y = 0;
    width = height = 0;
    return false;
  }

  // Zero-terminated; null is an empty caption.
  virtual void setCaption(const wchar* caption) = 0;
  // A .bmp file, or a Windows .ico file whose images are uncompressed 24- or 32-bit bitmaps
  // (the largest is used). '\' separates folders like '/'. False when it cannot be read.
  virtual bool setIconFromFile(const wchar* path) = 0;
  // width × height pixels, rows top-down, each a u32 ARGB word.
  virtual bool setIconPixels(const u32* argb, u32 width, u32 height) = 0;

  // Shows or hides the pointer while it is over the window.
  virtual void setCursorVisible(bool visible) = 0;
  virtual bool isCursorVisible() const = 0;
  // The pointer's position in client coordinates, wherever it is; false when it cannot be read.
  virtual bool cursorPosition(s32& x, s32& y) const = 0;
  virtual void setCursorPosition(s32 x, s32 y) = 0;
  // ARGB pixels as for setIconPixels, with the hot spot inside them; null pixels bring back
  // the system's arrow. The window keeps the cursor for as long as it is in use.
  virtual bool setCursorImage(const u32* argb, u32 width, u32 height, s32 hotX, s32 hotY) = 0;

  // While captured, the window receives the mouse's records wherever the pointer goes.
  virtual void setMouseCapture(bool capture) = 0;
  virtual bool hasMouseCapture() const = 0;

  // The next record without waiting; false when none is waiting. A key-down carries the
  // character it types (the system's text input for it is folded into it); text that comes
  // without a key, or the further units of a text longer than one unit, arrive as key-downs
  // with key 0. Never allocates while nothing is typed.
  virtual bool pollEvent(Event& out) = 0;
  // Waits for the next record; timeoutMs < 0 waits for ever. False when the time ran out.
  virtual bool waitEvent(Event& out, s32 timeoutMs = -1) = 0;
  // Queues a record that pollEvent returns before the system's next ones (tests, and
  // requests from other threads). Any thread. False when the queue of pushed records is full.
  virtual bool pushEvent(const Event& event) = 0;
  // Makes a waiting (or the next) waitEvent or pollEvent return a Wake record. Any thread.
  virtual void wake() = 0;

  // The system's window (an SDL_Window) for the native-handle record; null for a fake.
  virtual void* handle() const = 0;
  // The window system's own window under it, what drivers that draw into the system's windows
  // take (the X window's id here, a window handle on Windows); null for a fake.
  virtual void* nativeHandle() const { return nullptr; }

protected:
  Window() {}
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
};

}  // namespace quarl::os
