// The device's window procedure: what each record of the window means (flags, mouse capture,
// which keys the application sees) and the engine event it becomes.
#include "engine/core/Events.h"
#include "engine/core/Logger.h"
#include "engine/platform/DeviceVideoDriver.h"
#include "engine/platform/QuarlDeviceWin32.h"
#include "engine/platform/os/Window.h"

namespace quarl {

namespace {

// Windows virtual-key codes.
constexpr u32 kKeyEnter = 0x0D;
constexpr u32 kKeyAlt = 0x12;
constexpr u32 kKeyF10 = 0x79;

void logLine(const char* text) { CLogger::getInstance()->log(text, ELL_INFORMATION); }

IEvent* mouseButtonEvent(os::MouseButton button, bool down, s32 x, s32 y) {
  switch (button) {
    case os::MouseButton::Right:
      if (down) return new CEventMouseInputRMouseDown(x, y);
      return new CEventMouseInputRMouseUp(x, y);
    case os::MouseButton::Middle:
      if (down) return new CEventMouseInputMMouseDown(x, y);
      return new CEventMouseInputMMouseUp(x, y);
    case os::MouseButton::Left:
      break;
  }
  if (down) return new CEventMouseInputLMouseDown(x, y);
  return new CEventMouseInputLMouseUp(x, y);
}

}  // namespace

void CQuarlDeviceWin32::handleWindowEvent(const os::Event& event) {
  // Records come from a window; a device without one has none to take.
  if (!window) return;
  // A capture the system took away (another window grabbed the mouse) no longer counts the
  // buttons that were down.
  if (captureCount > 0 && !window->hasMouseCapture()) captureCount = 0;

  switch (event.type) {
    case os::EventType::CloseRequest:
      onCloseRequest();
      break;
    case os::EventType::Minimized:
    case os::EventType::Restored:
    case os::EventType::Resized:
      onSizeChange();
      break;
    case os::EventType::FocusGained:
      onActivateApp(true);
      post(new CEventSystemFlowWindowActivate(!window->isMinimized()));
      break;
    case os::EventType::FocusLost:
      post(new CEventSystemFlowWindowActivate(false));
      onActivateApp(false);
      break;
    case os::EventType::Exposed:
      // While inactive nothing renders on its own: draw what the window lost.
      if (!creationParameters.fullscreen && videoDriver && !active) post(new CEventSystemFlowRender());
      break;
    case os::EventType::DisplayChanged:
      post(new CEventDisplayChanged(event.bitsPerPixel, static_cast<u32>(event.width), static_cast<u32>(event.height)));
      break;
    case os::EventType::KeyDown:
      onKeyDown(event);
      break;
    case os::EventType::KeyUp:
      onKeyUp(event);
      break;
    case os::EventType::MouseMove:
      if (windowVisible) post(new CEventMouseInputMove(event.x, event.y));
      break;
    case os::EventType::MouseDown:
      onMouseButton(event, true);
      break;
    case os::EventType::MouseUp:
      onMouseButton(event, false);
      break;
    case os::EventType::MouseWheel:
      if (active) post(new CEventMouseInputWheel(event.x, event.y, event.wheel));
      break;
    // Showing and hiding change nothing: a hidden window keeps running as on Windows, and
    // a window that comes back from minimised says so with Restored.
    case os::EventType::Shown:
    case os::EventType::Hidden:
    case os::EventType::Wake:
    case os::EventType::None:
      break;
  }
}

void CQuarlDeviceWin32::onCloseRequest() {
  logLine("SC_CLOSE command received");
  // A handler that takes the request (a "really quit?" question) keeps the window open.
  if (post(new CEventSystemFlowCloseRequest())) return;
  if (!closed) destroyWindow();
}

void CQuarlDeviceWin32::onSizeChange() {
  if (window->isMinimized()) {
    windowVisible = active = false;
    return;
  }
  windowVisible = active = resized = true;
}

void CQuarlDeviceWin32::onActivateApp(bool activated) {
  if (activated) {
    active = true;
    if (isOpenGLInFullScreen()) {
      const IDeviceVideoDriver* driver = getDeviceVideoDriver();
      const dimension2d<u32> screen = driver->getScreenSize();
      switchToFullScreen(screen.width, screen.height, static_cast<u32>(driver->getBitsPerPixel()));
    }
    post(new CEventSystemFlowAppActivate(true));
    logLine("Application activated.");
  } else if (active) {
    // Full screen keeps the desktop's mode, so there is none to give back while away.
    active = false;
    post(new CEventSystemFlowAppActivate(false));
    logLine("Application deactivated.");
  }
}

// Windows hands keys pressed with the left Alt held (and F10) to the system, not to the
// application; of those the engine only sees Alt+Enter. Ctrl+Alt and AltGr (the right Alt)
// type characters and stay ordinary keys.
bool CQuarlDeviceWin32::isSystemKey(const os::Event& event, bool altHeld) const {
  if (event.key == kKeyF10) return true;
  const bool altGrOnly = rightAltDown && !leftAltDown;
  return altHeld && !event.control && !altGrOnly;
}

void CQuarlDeviceWin32::trackAlt(const os::Event& event, bool down) {
  if (event.key == kKeyAlt) {
    (event.extended ? rightAltDown : leftAltDown) = down;
    return;
  }
  if (!event.alt) {
    // Released while the keys went to another window.
    leftAltDown = rightAltDown = false;
  } else if (!leftAltDown && !rightAltDown) {
    // Held since before the window had the keys: the left one, as far as anyone can tell.
    leftAltDown = true;
  }
}

void CQuarlDeviceWin32::onKeyDown(const os::Event& event) {
  trackAlt(event, true);
  if (isSystemKey(event, event.alt)) {
    // Alt+Enter once per press: not a repeat, and not the keypad's Enter.
    if (event.key == kKeyEnter && !event.repeat && !event.extended)
      post(new CEventKeyInputDown(kKeyEnter, kKeyEnter, false, false, true));
    return;
  }
  lastShift = event.shift;
  lastControl = event.control;
  lastAlt = event.alt;
  post(new CEventKeyInputDown(event.character, event.key, event.shift, event.control, event.alt));
}

void CQuarlDeviceWin32::onKeyUp(const os::Event& event) {
  // An Alt key is still held while its own key-up is on its way.
  const bool system = isSystemKey(event, event.key == kKeyAlt || event.alt);
  trackAlt(event, false);
  if (system) return;
  post(new CEventKeyInputUp(event.character, event.key, lastShift, lastControl, lastAlt));
}

void CQuarlDeviceWin32::onMouseButton(const os::Event& event, bool down) {
  // The window holds the mouse while any button is down over it, so the release arrives even
  // outside the window, with coordinates beyond the client area.
  if (down) {
    ++captureCount;
    window->setMouseCapture(true);
  } else if (--captureCount < 1) {
    captureCount = 0;
    window->setMouseCapture(false);
  }
  post(mouseButtonEvent(event.button, down, event.x, event.y));
}

}  // namespace quarl
