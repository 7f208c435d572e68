// The platform device: the device base with the window, its input, the drivers and the main
// loop step. It keeps the name of the Windows device it stands for, so the rest of the engine
// reads the same on every system; the system itself is reached through the os/ layer, and the
// window through os::Window, so the window procedure and run's decisions can be driven by a
// fake window in tests.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Types.h"
#include "engine/platform/CreationParameters.h"
#include "engine/platform/QuarlDeviceStub.h"

namespace quarl {

namespace os {
class Window;
struct WindowParams;
struct DisplayMode;
struct Event;
}  // namespace os

// What the device asks of the system besides its window's own operations. The default is the
// os/ layer; tests hand in their own with a fake window and a sleep that does not sleep.
class IDeviceSystem {
public:
  virtual ~IDeviceSystem() {}

  // Null when no window can be made (os::lastError says why).
  virtual std::unique_ptr<os::Window> createWindow(const os::WindowParams& params) = 0;
  virtual bool desktopMode(os::DisplayMode& out) = 0;
  virtual std::vector<os::DisplayMode> displayModes() = 0;
  virtual bool getGammaRamp(const os::Window& window, u16* red, u16* green, u16* blue) = 0;
  virtual bool setGammaRamp(os::Window& window, const u16* red, const u16* green, const u16* blue) = 0;
  virtual bool openURL(const char* url) = 0;
  virtual void sleep(u32 ms) = 0;
  // Whether the system asked the process to end since the last call (a termination signal);
  // a device without a window of its own has no other way to hear it.
  virtual bool takeQuitRequest() { return false; }
};

// The os/ layer's answers; lives for the whole process.
IDeviceSystem& getOSDeviceSystem();

namespace detail {
// The device's own window outlives every service the device releases (the OpenGL driver's
// context must go before its window), so it sits in a base constructed before the device base
// and destroyed after it.
struct DeviceWindowOwner {
  std::unique_ptr<os::Window> ownWindow;
};
}  // namespace detail

class CQuarlDeviceWin32 : private detail::DeviceWindowOwner, public CQuarlDeviceStub {
public:
  // Makes the file system, the display-mode list, the window, the audio and video drivers and
  // the managers, in that order. Whether it worked shows in getVideoDriver; use
  // createQuarlDeviceWin32, which also makes the device current. The system and the time
  // source are not owned and must outlive the device.
  explicit CQuarlDeviceWin32(const SQuarlCreationParameters& parameters, IDeviceSystem& system = getOSDeviceSystem(),
                             ITimeSource* timeSource = nullptr);
  ~CQuarlDeviceWin32() override;

  // Re-applies driverType through windowHandle (audio and version stay): the video driver is
  // made again on the same window.
  bool setParameters(const SQuarlCreationParameters& parameters) override;
  bool setAudioDriverType(const SAudioDriverParameters& parameters) override;
  // One step of the main loop: one window record when one waits (blocking for one while the
  // window is minimised), else a resize when one is pending and a frame step. False once the
  // window is closed.
  bool run() override;
  // Closes the device's own window as its close button would, without asking the handlers.
  void closeDevice() override;

  void setWindowCaption(const stringw& caption) override;
  bool isWindowActive() const override;
  bool isWindowMinimized() const override;
  void hideWindow() override;
  bool setGammaRamp(f32 red, f32 green, f32 blue, f32 brightness, f32 contrast) override;
  // Brightness and contrast come back 0 whether or not the ramp could be read.
  bool getGammaRamp(f32& red, f32& green, f32& blue, f32& brightness, f32& contrast) override;
  // Only http and https addresses; a refusal is logged as a warning.
  bool openURL(const stringc& url) override;

  // Sleeps ms milliseconds; pauseTimer keeps the time asleep from the game's clock.
  virtual void sleep(u32 ms, bool pauseTimer);

  // The window procedure: what one record of the window means to the device (flags, mouse
  // capture, Alt+Enter) and which events it sends. run calls it for each record it takes.
  void handleWindowEvent(const os::Event& event);

  // The window the device draws in (its own or the one it was given); null without one.
  os::Window* getWindow() const { return window; }
  // False while the window is minimised.
  bool isWindowVisible() const { return windowVisible; }
  // Set once the window is closed: run answers false from then on.
  bool isClosed() const { return closed; }
  // Mouse buttons held down over the window.
  s32 getCaptureCount() const { return captureCount; }

private:
  bool createWindow();
  bool createDriver();
  bool createAudioDriver();
  void applyWindowStyle();
  void applyWindowSize();
  // Puts the windowed window where the whole of it, frame included, is on the usable screen.
  void placeWindow();
  // Full screen at the desktop's own mode: the size and depth asked for are not used.
  bool switchToFullScreen(u32 width, u32 height, u32 bits);
  void handleResize();
  void destroyWindow();
  bool isOpenGLInFullScreen() const;
  // The own window is first shown with the first frame drawn into it.
  void beforeRender() override;
  void afterRender() override;

  void onCloseRequest();
  void onSizeChange();
  void onActivateApp(bool activated);
  void onKeyDown(const os::Event& event);
  void onKeyUp(const os::Event& event);
  bool isSystemKey(const os::Event& event, bool altHeld) const;
  void trackAlt(const os::Event& event, bool down);
  void onMouseButton(const os::Event& event, bool down);

  // Through the device with mode 1 (its own onEvent, then the handlers); drops the event.
  bool post(IEvent* event);

  IDeviceSystem& system;
  // The device's own window (ownWindow) or the one it was given.
  os::Window* window;
  // False while the window is minimised.
  bool windowVisible;
  // True while the application is in the foreground.
  bool active;
  // A size change waits for run to pass it to the video driver.
  bool resized;
  bool closed;
  // Whether the own window was ever shown (or hidden on purpose): until the first frame it
  // stays hidden, so start-up never shows an empty window.
  bool windowShown;
  // Shown with the first frame, which is being drawn.
  bool showPending = false;
  s32 captureCount;
  // Modifiers of the most recent key-down, which its key-ups report.
  bool lastShift;
  bool lastControl;
  bool lastAlt;
  // Which Alt keys are down: keys typed with the left one held are system keys, the right one
  // (AltGr) types characters.
  bool leftAltDown;
  bool rightAltDown;
};

// Makes the device and makes it the current device. Null, with the window closed again, when
// a video driver other than the null driver was asked for and could not be made.
CQuarlDeviceWin32* createQuarlDeviceWin32(const SQuarlCreationParameters& parameters,
                                          IDeviceSystem& system = getOSDeviceSystem(),
                                          ITimeSource* timeSource = nullptr);

// Lets getDevice make this device (with default parameters) when none exists. Idempotent.
void installQuarlDeviceWin32();

}  // namespace quarl
