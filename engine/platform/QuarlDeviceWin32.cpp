// The platform device: construction in its fixed order, the window and the drivers, full
// screen, the main loop step and the window operations. What the window's records mean is in
// QuarlDeviceWin32Events.cpp.
#include "engine/platform/QuarlDeviceWin32.h"

#include "engine/core/EngineServices.h"
#include "engine/core/Events.h"
#include "engine/core/Logger.h"
#include "engine/core/OsUtils.h"
#include "engine/core/PropertyCollection.h"
#include "engine/core/Timer.h"
#include "engine/core/Utf.h"
#include "engine/platform/CursorControl.h"
#include "engine/platform/DeviceVideoDriver.h"
#include "engine/platform/SingleInstanceGuard.h"
#include "engine/platform/FileSystemWin32.h"
#include "engine/platform/OSServices.h"
#include "engine/platform/VideoModeList.h"
#include "engine/platform/os/Display.h"
#include "engine/platform/os/Error.h"
#include "engine/platform/os/System.h"
#include "engine/platform/os/Window.h"

namespace quarl {

namespace {

// Driver types of the creation parameters.
constexpr u32 kDriverNull = 0;
constexpr u32 kDriverDirect3D8 = 1;
constexpr u32 kDriverDirect3D9 = 2;
constexpr u32 kDriverOpenGL = 3;
constexpr u32 kDriverOpenGLES1 = 4;
constexpr u32 kDriverOpenGLES2 = 5;

constexpr u32 kAudioNull = 0;
constexpr u32 kAudioOpenAL = 1;
constexpr u32 kAudioQt = 3;

// An external window's size is taken from the window itself.
constexpr u32 kSizeOfWindow = 0xFFFFFFFFu;

// While the application is inactive (and runs in the background) it steps at most this often,
// and no frame step catches up more lag than this.
constexpr u32 kBackgroundStepMs = 200;
constexpr u32 kMaxLagMs = 200;
constexpr u32 kActiveSleepMs = 1;
constexpr u32 kIdleSleepMs = 20;

// The largest sample count the OpenGL driver asks for.
constexpr u32 kMaxSamples = 16;

class OSDeviceSystem : public IDeviceSystem {
public:
  std::unique_ptr<os::Window> createWindow(const os::WindowParams& params) override {
    return os::Window::create(params);
  }
  bool desktopMode(os::DisplayMode& out) override { return os::desktopMode(out); }
  std::vector<os::DisplayMode> displayModes() override { return os::displayModes(); }
  bool getGammaRamp(const os::Window& window, u16* red, u16* green, u16* blue) override {
    return os::getGammaRamp(window, red, green, blue);
  }
  bool setGammaRamp(os::Window& window, const u16* red, const u16* green, const u16* blue) override {
    return os::setGammaRamp(window, red, green, blue);
  }
  bool openURL(const char* url) override { return os::openURL(url); }
  void sleep(u32 ms) override { sleepMilliseconds(ms); }
  bool takeQuitRequest() override { return os::takeQuitRequest(); }
};

void logLine(const char* text, s32 level) { CLogger::getInstance()->log(text, level); }

// The layer's reason for a failure, as a notice below the device's own error line.
void logLayerError() {
  const char* reason = os::lastError();
  // The layer's text is UTF-8 (system messages, file names): converted, not widened.
  if (reason && *reason) CLogger::getInstance()->log(utf8ToUtf16(reason), ELL_INFORMATION);
}

// The pixel format the OpenGL driver asks of its window for these parameters. A window made
// with the same format keeps its handle when the driver makes its context on it.
os::GLRequest openGLRequest(const SQuarlCreationParameters& parameters) {
  os::GLRequest request;
  request.colorBits = parameters.bits;
  request.depthBits = 24;
  request.stencilBits = parameters.stencilBuffer ? 1 : 0;
  request.samples = parameters.antiAlias < kMaxSamples ? parameters.antiAlias : kMaxSamples;
  return request;
}

os::WindowMode windowModeOf(const SQuarlCreationParameters& parameters) {
  if (parameters.fullscreen) return os::WindowMode::Fullscreen;
  return parameters.resizable ? os::WindowMode::Resizable : os::WindowMode::Windowed;
}

// "<text>(<width> <height>)"
stringc sizeText(const char* text, u32 width, u32 height) {
  stringc line(text);
  line += "(";
  line += width;
  line += " ";
  line += height;
  line += ")";
  return line;
}

}  // namespace

IDeviceSystem& getOSDeviceSystem() {
  static OSDeviceSystem system;
  return system;
}

CQuarlDeviceWin32::CQuarlDeviceWin32(const SQuarlCreationParameters& parameters, IDeviceSystem& deviceSystem,
                                     ITimeSource* timeSource)
    : CQuarlDeviceStub(parameters, timeSource),
      system(deviceSystem),
      window(nullptr),
      windowVisible(false),
      active(false),
      resized(false),
      closed(false),
      windowShown(false),
      captureCount(0),
      lastShift(false),
      lastControl(false),
      lastAlt(false),
      leftAltDown(false),
      rightAltDown(false) {
  // Frames free and allocate the same amounts again and again (in the GL library above all).
  os::keepFreedMemoryForReuse();
  osServices = new COSServices();
  CLogger::getInstance()->log(osServices->getOperatingSystemVersion(), ELL_INFORMATION);

  fileSystem = new io::CFileSystemWin32(this);

  for (const os::DisplayMode& mode : system.displayModes())
    videoModeList->addMode(mode.width, mode.height, mode.bitsPerPixel);
  os::DisplayMode desktop;
  if (system.desktopMode(desktop)) {
    videoModeList->setDesktop(desktop.width, desktop.height, desktop.bitsPerPixel);
    // The display reports nothing of its own beyond its current mode.
    videoModeList->setScreen(desktop.width, desktop.height, desktop.bitsPerPixel);
  }

  createWindow();
  createAudioDriver();
  createDriver();
  createManagers();
}

// Full screen never changed the desktop's mode, so there is none to put back.
CQuarlDeviceWin32::~CQuarlDeviceWin32() {}

bool CQuarlDeviceWin32::createWindow() {
  if (creationParameters.driverType == kDriverNull) return false;
  if (window) {
    creationParameters.windowHandle = window;
    return true;
  }

  externalWindow = creationParameters.windowHandle != nullptr;
  if (externalWindow) {
    window = static_cast<os::Window*>(creationParameters.windowHandle);
    if (creationParameters.windowWidth == kSizeOfWindow || creationParameters.windowHeight == kSizeOfWindow) {
      window->clientSize(creationParameters.windowWidth, creationParameters.windowHeight);
      creationParameters.fullscreen = false;
    } else {
      window->setClientSize(creationParameters.windowWidth, creationParameters.windowHeight);
    }
  } else {
    // The caption is the title setting, as the window class was named after it.
    const stringw caption = settings->getStringW(DeviceSettings::TitleCaption);
    os::WindowParams params;
    params.caption = caption.c_str();
    params.width = creationParameters.windowWidth;
    params.height = creationParameters.windowHeight;
    params.mode = windowModeOf(creationParameters);
    if (params.mode == os::WindowMode::Fullscreen) params.x = params.y = 0;
    params.openGL = creationParameters.driverType == kDriverOpenGL;
    params.gl = openGLRequest(creationParameters);
    // Shown by the first frame: the caption, the size and full screen are all set by then.
    params.hidden = true;
    ownWindow = system.createWindow(params);
    if (!ownWindow) {
      logLine("Can't create window", ELL_ERROR);
      logLayerError();
      return false;
    }
    window = ownWindow.get();
    // Without an icon the window keeps the system's.
    window->setIconFromFile(u"icon.ico");
    creationParameters.windowHandle = window;
  }

  windowVisible = true;
  active = true;
  CCursorControlWin32* cursor = new CCursorControlWin32(window);
  cursor->setFullscreen(creationParameters.fullscreen);
  cursorControl = cursor;
  return true;
}

void CQuarlDeviceWin32::applyWindowStyle() {
  if (externalWindow || !window) return;
  // Full screen is entered by switchToFullScreen: the window's style and the display switch
  // are one step on this system.
  if (creationParameters.fullscreen) return;
  const os::WindowMode mode = windowModeOf(creationParameters);
  if (window->mode() != mode) window->setMode(mode);
}

void CQuarlDeviceWin32::applyWindowSize() {
  if (externalWindow || !window) return;
  // In full screen this is the size the window comes back to.
  window->setClientSize(creationParameters.windowWidth, creationParameters.windowHeight);
  if (!creationParameters.fullscreen) {
    placeWindow();
    if (windowShown) window->show();
  }
}

void CQuarlDeviceWin32::placeWindow() {
  // Centred in the part of the screen the panels leave free, frame included; a frame taller
  // or wider than that part starts at its top or left edge, so the caption stays reachable.
  s32 areaX = 0, areaY = 0;
  u32 areaWidth = 0, areaHeight = 0;
  if (!window->usableArea(areaX, areaY, areaWidth, areaHeight)) {
    window->setPosition(os::kWindowCentered, os::kWindowCentered);
    return;
  }
  s32 left = 0, top = 0, right = 0, bottom = 0;
  window->frameExtents(left, top, right, bottom);
  const s64 frameWidth = s64(creationParameters.windowWidth) + left + right;
  const s64 frameHeight = s64(creationParameters.windowHeight) + top + bottom;
  const s64 x = frameWidth < s64(areaWidth) ? areaX + (s64(areaWidth) - frameWidth) / 2 : areaX;
  const s64 y = frameHeight < s64(areaHeight) ? areaY + (s64(areaHeight) - frameHeight) / 2 : areaY;
  window->setPosition(static_cast<s32>(x + left), static_cast<s32>(y + top));
}

void CQuarlDeviceWin32::beforeRender() {
  if (windowShown || externalWindow || !window) return;
  windowShown = true;
  // The first frame is the first thing seen of the window: it is shown as that frame is
  // presented, or after it where the driver presents nothing of its own.
  showPending = true;
  window->showWithNextFrame();
}

void CQuarlDeviceWin32::afterRender() {
  if (!showPending) return;
  showPending = false;
  if (window && !window->isVisible()) window->show();
}

bool CQuarlDeviceWin32::createDriver() {
  applyWindowStyle();

  const u32 type = creationParameters.driverType;
  switch (type) {
    case kDriverNull:
      videoDriver = DeviceFactories::createVideoDriver(type, creationParameters, fileSystem);
      break;
    case kDriverDirect3D8:
    case kDriverDirect3D9: {
      // Direct3D draws into the system's own window, not into the window layer's object.
      SQuarlCreationParameters direct3D = creationParameters;
      direct3D.windowHandle = window ? window->nativeHandle() : nullptr;
      videoDriver = DeviceFactories::createVideoDriver(type, direct3D, fileSystem);
      if (!videoDriver)
        logLine(type == kDriverDirect3D8 ? "Could not create DIRECT3D8 Driver." : "Could not create DIRECT3D9 Driver.",
                ELL_ERROR);
      break;
    }
    case kDriverOpenGL:
      if (creationParameters.fullscreen)
        switchToFullScreen(creationParameters.windowWidth, creationParameters.windowHeight, creationParameters.bits);
      videoDriver = DeviceFactories::createVideoDriver(type, creationParameters, fileSystem);
      if (!videoDriver) logLine("Could not create OpenGL driver.", ELL_ERROR);
      break;
    case kDriverOpenGLES1:
      logLine("OpenGLES1 driver was not compiled in.", ELL_ERROR);
      break;
    case kDriverOpenGLES2:
      logLine("OpenGLES2 driver was not compiled in.", ELL_ERROR);
      break;
    default:
      logLine("Unable to create video driver of unknown type.", ELL_ERROR);
      break;
  }
  if (!videoDriver) return false;

  applyWindowSize();
  windowVisible = true;
  active = true;
  // The driver was made for the asked size; a window in full screen covers the desktop
  // instead, and the driver learns its real size on the next step.
  if (window && !externalWindow) {
    u32 width = 0, height = 0;
    window->clientSize(width, height);
    if (width != creationParameters.windowWidth || height != creationParameters.windowHeight) resized = true;
  }
  post(new CEventVideoDriverCreated(videoDriver.get()));
  return true;
}

bool CQuarlDeviceWin32::createAudioDriver() {
  const SAudioDriverParameters audio = creationParameters.getAudioParameters();
  CSoundLoaderRegistry* loaders = EngineServices::get()->getSoundLoaderRegistry();
  switch (audio.audioDriverType) {
    case kAudioNull:
      audioDriver = DeviceFactories::createAudioDriver(audio, fileSystem, loaders);
      break;
    case kAudioOpenAL:
      audioDriver = DeviceFactories::createAudioDriver(audio, fileSystem, loaders);
      if (!audioDriver) logLine("Could not create OpenAL Audio Driver.", ELL_ERROR);
      break;
    case kAudioQt:
      logLine("Qt Audio Driver was not compiled into this dll. Try another one.", ELL_ERROR);
      break;
    default:
      logLine("Unable to create audio driver of unknown type.", ELL_ERROR);
      break;
  }
  if (!audioDriver) return false;

  if (audioDriver.audioView) {
    stringc line("Using audio: ");
    line += audioDriver.audioView->getInfoText();
    CLogger::getInstance()->log(line, ELL_INFORMATION);
  }
  post(new CEventAudioDriverCreated(audioDriver.get()));
  addEventHandler(audioDriver.handler, 1);
  return true;
}

bool CQuarlDeviceWin32::setAudioDriverType(const SAudioDriverParameters& parameters) {
  creationParameters.audioDriverType = parameters.audioDriverType;
  creationParameters.audioThread = parameters.audioThread;
  if (audioDriver) {
    post(new CEventAudioDriverChanging());
    removeEventHandler(audioDriver.handler);
    audioDriver.release();
  }
  return createAudioDriver();
}

bool CQuarlDeviceWin32::setParameters(const SQuarlCreationParameters& parameters) {
  // Everything from driverType to windowHandle; the audio choice and the version stay.
  const SAudioDriverParameters audio = creationParameters.getAudioParameters();
  const char* version = creationParameters.version;
  creationParameters = parameters;
  creationParameters.audioDriverType = audio.audioDriverType;
  creationParameters.audioThread = audio.audioThread;
  creationParameters.version = version;

  // The device's own cursor control, made with the window.
  if (cursorControl) static_cast<CCursorControlWin32*>(cursorControl)->setFullscreen(creationParameters.fullscreen);
  if (videoDriver) {
    post(new CEventDeviceParametersApplied());
    videoDriver.release();
  }
  // Leaving full screen is the window style's business (applyWindowStyle); the desktop's mode
  // never changed.
  if (creationParameters.fullscreen && creationParameters.useDesktopSize) {
    const dimension2d<u32> desktop = videoModeList->getDesktopResolution();
    creationParameters.windowWidth = desktop.width;
    creationParameters.windowHeight = desktop.height;
  }

  createWindow();
  const bool created = createDriver();
  // A window not shown yet comes to the front with its first frame: raising it now would show
  // it empty.
  if (window && windowShown) window->raise();
  return created;
}

bool CQuarlDeviceWin32::switchToFullScreen(u32, u32, u32) {
  // Full screen covers the desktop at the desktop's own mode: the display is never switched
  // to the asked size and depth, so there is no mode to refuse, only a window that would not go.
  if (window && (window->mode() == os::WindowMode::Fullscreen || window->setMode(os::WindowMode::Fullscreen))) {
    creationParameters.fullscreen = true;
    return true;
  }
  logLine("An unknown error occured while changing to fullscreen.", ELL_ERROR);
  logLayerError();
  return false;
}

bool CQuarlDeviceWin32::isOpenGLInFullScreen() const {
  const IDeviceVideoDriver* driver = getDeviceVideoDriver();
  return creationParameters.fullscreen && driver && driver->getDriverType() == kDriverOpenGL;
}

bool CQuarlDeviceWin32::run() {
  if (closed) return false;
  timer->tick();

  // Without a window (the null driver) there are no records to read.
  if (!externalWindow && window) {
    os::Event event;
    const bool taken = windowVisible ? window->pollEvent(event) : window->waitEvent(event, -1);
    // A later copy's request (which also ends the wait of a minimised window).
    CSingleInstanceGuard::raiseGuardedWindowIfAsked();
    if (taken) {
      handleWindowEvent(event);
      return true;
    }
  } else if (!externalWindow && system.takeQuitRequest()) {
    // A termination signal ends a device without a window as a window's close would.
    onCloseRequest();
    return true;
  }

  handleResize();

  bool update = externalWindow || windowVisible;
  bool render;
  if (active) {
    // Every update is followed by a render.
    render = false;
  } else {
    render = update;
    if (!runInBackground || creationParameters.fullscreen) update = render = false;
  }
  runFrame(update, render, active ? minimumUpdateStep : kBackgroundStepMs, active ? fixedUpdateStep : kBackgroundStepMs,
           kMaxLagMs);

  if (externalWindow) return true;
  if (update && active && minimumUpdateStep > 0)
    system.sleep(kActiveSleepMs);
  else if (!update || !active)
    system.sleep(kIdleSleepMs);
  return true;
}

void CQuarlDeviceWin32::handleResize() {
  if (!resized || !videoDriver || !window) return;
  u32 width = 0, height = 0;
  window->clientSize(width, height);
  if (width < 2 || height < 2) {
    CLogger::getInstance()->log(sizeText("Ignoring resize operation to ", width, height), ELL_INFORMATION);
  } else {
    // The window keeps the size it has: in full screen that is the desktop's, whatever the
    // parameters say, and the driver must draw on all of it.
    CLogger::getInstance()->log(sizeText("Resizing window ", width, height), ELL_INFORMATION);
    if (IDeviceVideoDriver* driver = getDeviceVideoDriver()) driver->onResize(dimension2d<u32>(width, height));
    post(new CEventWindowResized(width, height));
  }
  resized = false;
}

void CQuarlDeviceWin32::destroyWindow() {
  logLine("WM_DESTROY command received", ELL_INFORMATION);
  post(new CEventSystemFlowClose());
  closed = true;
  windowShown = true;
  showPending = false;
  // The window object itself stays until the device goes: the video driver draws on it until
  // it is released.
  if (window) window->hide();
}

void CQuarlDeviceWin32::closeDevice() {
  CQuarlDeviceStub::closeDevice();
  // A window that was given to the device closes when its owner says so; the device still
  // stops stepping frames on it.
  if (ownWindow && !closed)
    destroyWindow();
  else
    closed = true;
}

void CQuarlDeviceWin32::setWindowCaption(const stringw& caption) {
  if (window) window->setCaption(caption.c_str());
}

bool CQuarlDeviceWin32::isWindowActive() const { return active; }

bool CQuarlDeviceWin32::isWindowMinimized() const { return window && window->isMinimized(); }

void CQuarlDeviceWin32::hideWindow() {
  // A window hidden before its first frame stays hidden.
  windowShown = true;
  showPending = false;
  if (window) window->hide();
}

bool CQuarlDeviceWin32::setGammaRamp(f32 red, f32 green, f32 blue, f32 brightness, f32 contrast) {
  if (!window) return false;
  u16 redRamp[256], greenRamp[256], blueRamp[256];
  calculateGammaRamp(redRamp, red, brightness, contrast);
  calculateGammaRamp(greenRamp, green, brightness, contrast);
  calculateGammaRamp(blueRamp, blue, brightness, contrast);
  return system.setGammaRamp(*window, redRamp, greenRamp, blueRamp);
}

bool CQuarlDeviceWin32::getGammaRamp(f32& red, f32& green, f32& blue, f32& brightness, f32& contrast) {
  brightness = 0.0f;
  contrast = 0.0f;
  if (!window) return false;
  u16 redRamp[256], greenRamp[256], blueRamp[256];
  if (!system.getGammaRamp(*window, redRamp, greenRamp, blueRamp)) return false;
  red = gammaFromRamp(redRamp);
  green = gammaFromRamp(greenRamp);
  blue = gammaFromRamp(blueRamp);
  return true;
}

bool CQuarlDeviceWin32::openURL(const stringc& url) {
  // Past a NUL the system would see only the head: another address.
  bool whole = true;
  for (u32 i = 0; i < url.size() && whole; ++i) whole = url[i] != 0;
  if (whole && system.openURL(url.c_str())) return true;
  stringc line("Unable to open URL: ");
  line += url;
  logLine(line.c_str(), ELL_WARNING);
  return false;
}

void CQuarlDeviceWin32::sleep(u32 ms, bool pauseTimer) {
  const bool pause = pauseTimer && !timer->isStopped();
  if (pause) timer->stop();
  system.sleep(ms);
  if (pause) timer->start();
}

bool CQuarlDeviceWin32::post(IEvent* event) {
  const bool handled = sendEvent(SendMode::SelfThenChildren, event);
  event->drop();
  return handled;
}

CQuarlDeviceWin32* createQuarlDeviceWin32(const SQuarlCreationParameters& parameters, IDeviceSystem& system,
                                          ITimeSource* timeSource) {
  CQuarlDeviceWin32* device = new CQuarlDeviceWin32(parameters, system, timeSource);
  if (parameters.driverType != kDriverNull && !device->getVideoDriver()) {
    device->closeDevice();
    device->run();
    device->drop();
    return nullptr;
  }
  setDevice(device);
  return device;
}

namespace {

CQuarlDeviceStub* createDefaultPlatformDevice(const SQuarlCreationParameters& parameters) {
  return createQuarlDeviceWin32(parameters);
}

}  // namespace

void installQuarlDeviceWin32() { DeviceFactories::installPlatformDevice(&createDefaultPlatformDevice); }

}  // namespace quarl
