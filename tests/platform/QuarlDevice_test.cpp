// The platform device driven through a fake window: construction order, driver choice, run's
// frame decisions, and what each window record becomes (keys, Alt+Enter, mouse capture,
// wheel, activation, close requests, resizes, full screen).
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/Events.h"
#include "engine/core/Logger.h"
#include "engine/core/Timer.h"
#include "engine/platform/CursorControl.h"
#include "engine/platform/DeviceFactories.h"
#include "engine/platform/QuarlDeviceWin32.h"
#include "engine/platform/SingleInstanceGuard.h"
#include "engine/platform/VideoModeList.h"
#include "engine/platform/os/Display.h"
#include "engine/platform/os/Error_internal.h"
#include "engine/platform/os/Window.h"
#include "engine/video/NullDriver.h"
#include "tests/platform/PlatformTestSupport.h"
#include "tests/support/EnvironmentGuard.h"
#include "tests/support/FileTestSupport.h"

namespace quarl {
namespace {

using Journal = std::vector<std::string>;

// What the creators, the fake system and the fake window did, in order.
Journal journal;

using test::ManualTimeSource;

// Full screen covers the desktop; the size set meanwhile is the one the window comes back to,
// as the layer's window does.
class FakeWindow : public os::Window {
public:
  // Matches FakeSystem::desktopMode, so the full-screen size and a desktop-sized request agree at
  // 1366x768.
  static constexpr u32 kDesktopWidth = 1366;
  static constexpr u32 kDesktopHeight = 768;

  // A window made full screen first saves the asked size as its windowed size, then covers the
  // desktop.
  explicit FakeWindow(const os::WindowParams& params)
      : mode_(params.mode), width(params.width), height(params.height) {
    if (mode_ == os::WindowMode::Fullscreen) coverDesktop();
  }

  // Showing only journals the call and never clears hidden, so isVisible stays false once hide was
  // called.
  void show() override { journal.push_back("window show"); }
  void hide() override {
    journal.push_back("window hide");
    hidden = true;
  }
  void raise() override { journal.push_back("window raise"); }
  void minimize() override { minimized = true; }
  bool isMinimized() const override { return minimized; }
  bool isVisible() const override { return !hidden && !minimized; }
  // Always focused: tests change focus only through FocusLost and FocusGained records.
  bool hasFocus() const override { return true; }
  bool setMode(os::WindowMode mode) override {
    // Every attempt is journaled, refused ones included, and a refusal leaves mode_ as it was. A
    // window made windowed at 1024x768 that goes full screen saves that size and reports 1366x768;
    // going back restores 1024x768.
    journal.push_back(std::string("window mode ") + modeName(mode));
    if (mode == os::WindowMode::Fullscreen && refuseFullscreen) return false;
    if (mode == os::WindowMode::Fullscreen && mode_ != mode) coverDesktop();
    if (mode != os::WindowMode::Fullscreen && mode_ == os::WindowMode::Fullscreen) {
      width = windowedWidth;
      height = windowedHeight;
    }
    mode_ = mode;
    return true;
  }
  os::WindowMode mode() const override { return mode_; }
  void clientSize(u32& w, u32& h) const override {
    w = width;
    h = height;
  }
  // While full screen, a new size is only remembered. It takes effect when the window leaves full
  // screen.
  void setClientSize(u32 w, u32 h) override {
    journal.push_back("window size " + std::to_string(w) + "x" + std::to_string(h));
    windowedWidth = w;
    windowedHeight = h;
    if (mode_ == os::WindowMode::Fullscreen) return;
    width = w;
    height = h;
  }
  void position(s32& x, s32& y) const override {
    x = placedX;
    y = placedY;
  }
  void setPosition(s32 x, s32 y) override {
    placedX = x;
    placedY = y;
  }
  void frameExtents(s32& left, s32& top, s32& right, s32& bottom) const override {
    left = frame[0];
    top = frame[1];
    right = frame[2];
    bottom = frame[3];
  }
  // The outputs are always written; only areaKnown tells the device whether to use them.
  bool usableArea(s32& x, s32& y, u32& w, u32& h) const override {
    x = area[0];
    y = area[1];
    w = u32(area[2]);
    h = u32(area[3]);
    return areaKnown;
  }
  void setCaption(const wchar* text) override { caption = text ? text : u""; }
  // The path is kept but failure is reported. Device creation still succeeds, and the path can be
  // checked afterwards.
  bool setIconFromFile(const wchar* path) override {
    icon = path;
    return false;
  }
  bool setIconPixels(const u32*, u32, u32) override { return false; }
  void setCursorVisible(bool) override {}
  bool isCursorVisible() const override { return true; }
  bool cursorPosition(s32& x, s32& y) const override {
    x = y = 0;
    return true;
  }
  void setCursorPosition(s32, s32) override {}
  bool setCursorImage(const u32*, u32, u32, s32, s32) override { return true; }
  void setMouseCapture(bool capture) override { captured = capture; }
  bool hasMouseCapture() const override { return captured; }
  // Polls and waits are counted separately, so a test can tell a run that waited for a record from
  // one that only looked for one.
  bool pollEvent(os::Event& out) override {
    ++polls;
    return take(out);
  }
  bool waitEvent(os::Event& out, s32) override {
    ++waits;
    return take(out);
  }
  // Anything pushed joins the same queue the device reads from.
  bool pushEvent(const os::Event& event) override {
    records.push_back(event);
    return true;
  }
  void wake() override {}
  void* handle() const override { return nullptr; }

  static const char* modeName(os::WindowMode mode) {
    switch (mode) {
      case os::WindowMode::Windowed: return "windowed";
      case os::WindowMode::Resizable: return "resizable";
      case os::WindowMode::Fullscreen: return "fullscreen";
    }
    return "?";
  }

  std::deque<os::Event> records;
  os::WindowMode mode_;
  u32 width;
  u32 height;
  u32 windowedWidth = 0;
  u32 windowedHeight = 0;
  bool minimized = false;
  bool hidden = false;
  bool captured = false;
  bool refuseFullscreen = false;
  // Where the client area was put, the manager's frame (left, top, right, bottom) and the
  // screen's free part (x, y, width, height).
  s32 placedX = 0, placedY = 0;
  s32 frame[4] = {};
  s32 area[4] = {0, 0, s32(kDesktopWidth), s32(kDesktopHeight)};
  bool areaKnown = true;
  std::u16string caption;
  std::u16string icon;
  int polls = 0;
  int waits = 0;

private:
  // Must run before mode_ becomes full screen, while width and height still hold the windowed
  // size.
  void coverDesktop() {
    windowedWidth = width;
    windowedHeight = height;
    width = kDesktopWidth;
    height = kDesktopHeight;
  }

  // Records are handed out oldest first, one per call.
  bool take(os::Event& out) {
    if (records.empty()) return false;
    out = records.front();
    records.pop_front();
    return true;
  }
};

// The system as the device sees it; sleeping moves the test's clock instead of waiting.
class FakeSystem : public IDeviceSystem {
public:
  // The parameters are recorded even on refusal. The refusal text goes into the layer's error
  // slot, from which the device takes the reason it logs.
  std::unique_ptr<os::Window> createWindow(const os::WindowParams& params) override {
    journal.push_back("window");
    made = params;
    madeCaption = params.caption ? params.caption : u"";
    if (refuseWindow) {
      os::detail::setError(refusal.c_str());
      return nullptr;
    }
    auto fake = std::make_unique<FakeWindow>(params);
    window = fake.get();
    return fake;
  }
  bool desktopMode(os::DisplayMode& out) override {
    out = {1366, 768, 32, 60};
    return true;
  }
  std::vector<os::DisplayMode> displayModes() override { return {{1366, 768, 32, 60}, {1024, 768, 32, 60}}; }
  bool getGammaRamp(const os::Window&, u16* red, u16* green, u16* blue) override {
    if (!gammaWorks) return false;
    for (int i = 0; i < 256; ++i) {
      red[i] = gammaRed[i];
      green[i] = gammaGreen[i];
      blue[i] = gammaBlue[i];
    }
    return true;
  }
  bool setGammaRamp(os::Window&, const u16* red, const u16* green, const u16* blue) override {
    if (!gammaWorks) return false;
    for (int i = 0; i < 256; ++i) {
      gammaRed[i] = red[i];
      gammaGreen[i] = green[i];
      gammaBlue[i] = blue[i];
    }
    return true;
  }
  bool openURL(const char* url) override {
    openedURLs.push_back(url);
    return std::string(url).rfind("https://", 0) == 0;
  }
  // With sleepMovesClock set, the manual clock advances by the time slept, so time passes only
  // where the device sleeps.
  void sleep(u32 ms) override {
    sleeps.push_back(ms);
    if (sleepMovesClock) clock->now += ms;
  }

  FakeWindow* window = nullptr;
  os::WindowParams made;
  std::u16string madeCaption;
  bool refuseWindow = false;
  std::string refusal = "refused";
  bool gammaWorks = true;
  u16 gammaRed[256] = {};
  u16 gammaGreen[256] = {};
  u16 gammaBlue[256] = {};
  std::vector<std::string> openedURLs;
  std::vector<u32> sleeps;
  // Set in SetUp to the fixture's clock; sleep dereferences it whenever sleepMovesClock is on.
  ManualTimeSource* clock = nullptr;
  bool sleepMovesClock = false;
};

// A driver of any type that notes its creation and the sizes it is told.
class FakeVideoDriver : public video::CNullVideoDriver {
public:
  // The driver type is copied, so one fake class can stand for any type the factory is asked for.
  FakeVideoDriver(const SQuarlCreationParameters& parameters, io::IFileSystem* files)
      : CNullVideoDriver(parameters, files), type(parameters.driverType) {}
  ~FakeVideoDriver() override { journal.push_back("~video"); }
  u32 getDriverType() const override { return type; }
  void onResize(const dimension2d<u32>& size) override {
    journal.push_back("video resize " + std::to_string(size.width) + "x" + std::to_string(size.height));
    CNullVideoDriver::onResize(size);
  }

  u32 type;
};

// The window handle each video driver was given.
std::vector<void*> videoWindows;

// Installed for types 0 and 3. Every call is journaled with its type, and the handle it got is
// recorded, even when it then fails.
DeviceObject<video::IVideoDriver> makeFakeVideo(const SQuarlCreationParameters& parameters, io::IFileSystem* files) {
  journal.push_back("video " + std::to_string(parameters.driverType));
  videoWindows.push_back(parameters.windowHandle);
  // As the OpenGL driver, which needs a window to draw in.
  if (parameters.driverType == 3 && !parameters.windowHandle) return {};
  return makeDeviceObject<video::IVideoDriver>(new FakeVideoDriver(parameters, files));
}

class FakeAudioDriver : public IEventHandler, public IDeviceAudioDriver {
public:
  explicit FakeAudioDriver(u32 driverType) : type(driverType) {}
  ~FakeAudioDriver() override { journal.push_back("~audio " + std::to_string(type)); }
  bool onEvent(IEvent*) override { return false; }
  stringc getInfoText() override { return stringc("Fake audio ") + stringc(type); }
  u32 type;
};

bool audioFails = false;

DeviceObject<IAudioDriver> makeFakeAudio(const SAudioDriverParameters& parameters, io::IFileSystem*,
                                         CSoundLoaderRegistry*) {
  journal.push_back("audio " + std::to_string(parameters.audioDriverType));
  // With audioFails set, every audio creation is journaled and then fails.
  if (audioFails) return {};
  // The audio subsystem's class is not visible here: the fake travels as its pointer.
  FakeAudioDriver* driver = new FakeAudioDriver(parameters.audioDriverType);
  // One object is handed out as reference, handler and audio view, so the device's release ends in
  // ~FakeAudioDriver and a test can cast getAudioDriver back to the fake.
  DeviceObject<IAudioDriver> made;
  made.object = reinterpret_cast<IAudioDriver*>(driver);
  made.reference = driver;
  made.handler = driver;
  made.audioView = driver;
  return made;
}

// One letter per modifier, in the order Shift, Control, Alt, with a dash when the key is up: Shift
// alone gives "S--".
std::string flags(bool shift, bool control, bool alt) {
  return std::string(shift ? "S" : "-") + (control ? "C" : "-") + (alt ? "A" : "-");
}

// One line per event, with what tests compare of it.
std::string describe(IEvent* event) {
  // Key events print their code, character and modifiers, and mouse events their position. Any
  // type not listed prints its number.
  auto key = [](const char* name, IEvent* e) {
    auto* k = static_cast<IEventKeyInput*>(e);
    return std::string(name) + " key=" + std::to_string(k->getKeyCode()) +
           " char=" + std::to_string(k->getCharacter()) + " " + flags(k->isShiftDown(), k->isControlDown(), k->isAltDown());
  };
  auto mouse = [](const char* name, IEvent* e) {
    auto* m = static_cast<IEventMouseInput*>(e);
    return std::string(name) + " " + std::to_string(m->getX()) + "," + std::to_string(m->getY());
  };
  switch (event->getType()) {
    case EventTypeId::CEventKeyInputDown: return key("KeyDown", event);
    case EventTypeId::CEventKeyInputUp: return key("KeyUp", event);
    case EventTypeId::CEventMouseInputMove: return mouse("Move", event);
    case EventTypeId::CEventMouseInputLMouseDown: return mouse("LDown", event);
    case EventTypeId::CEventMouseInputLMouseUp: return mouse("LUp", event);
    case EventTypeId::CEventMouseInputRMouseDown: return mouse("RDown", event);
    case EventTypeId::CEventMouseInputRMouseUp: return mouse("RUp", event);
    case EventTypeId::CEventMouseInputMMouseDown: return mouse("MDown", event);
    case EventTypeId::CEventMouseInputMMouseUp: return mouse("MUp", event);
    case EventTypeId::CEventMouseInputWheel: {
      auto* w = static_cast<CEventMouseInputWheel*>(event);
      // The delta is printed in hundredths: a notch of -1.0 prints "-100%", and 2.0 prints "200%".
      return mouse("Wheel", event) + " " + std::to_string(static_cast<int>(w->getWheelDelta() * 100)) + "%";
    }
    case EventTypeId::CEventSystemFlowUpdate:
      return "Update " + std::to_string(static_cast<CEventSystemFlowUpdate*>(event)->getStep());
    case EventTypeId::CEventSystemFlowRender: return "Render";
    case EventTypeId::CEventSystemFlowWindowActivate:
      return std::string("WindowActivate ") + (static_cast<CEventSystemFlowWindowActivate*>(event)->isActive() ? "1" : "0");
    case EventTypeId::CEventSystemFlowAppActivate:
      return std::string("AppActivate ") + (static_cast<CEventSystemFlowAppActivate*>(event)->isActive() ? "1" : "0");
    case EventTypeId::CEventSystemFlowCloseRequest: return "CloseRequest";
    case EventTypeId::CEventSystemFlowClose: return "Close";
    case EventTypeId::CEventWindowResized: {
      auto* r = static_cast<CEventWindowResized*>(event);
      return "WindowResized " + std::to_string(r->getWidth()) + "x" + std::to_string(r->getHeight());
    }
    case EventTypeId::CEventDisplayChanged: {
      auto* d = static_cast<CEventDisplayChanged*>(event);
      return "DisplayChanged " + std::to_string(d->getWidth()) + "x" + std::to_string(d->getHeight()) + "x" +
             std::to_string(d->getBitsPerPixel());
    }
    case EventTypeId::CEventVideoDriverCreated: return "VideoDriverCreated";
    case EventTypeId::CEventAudioDriverCreated: return "AudioDriverCreated";
    case EventTypeId::CEventAudioDriverChanging: return "AudioDriverChanging";
    case EventTypeId::CEventDeviceParametersApplied: return "DeviceParametersApplied";
    default: return "event " + std::to_string(event->getType());
  }
}

class DescribingHandler : public IEventHandler {
public:
  // The mask covers every category, so every event the device sends is recorded.
  DescribingHandler() { addEventMask(EventCategory::All); }
  bool onEvent(IEvent* event) override {
    seen.push_back(describe(event));
    // The event is recorded first; returning true consumes it, and that happens only for events of
    // consumeType.
    return event->getType() == consumeType;
  }
  Journal take() {
    // Swapping hands over everything seen so far and leaves the list empty for the next check.
    Journal taken;
    taken.swap(seen);
    return taken;
  }
  Journal seen;
  u32 consumeType = 0xFFFFFFFFu;
};

struct LoggedLine {
  s32 level;
  std::string text;
  std::u16string wide;
};

// The narrow copy keeps only each unit's low byte, which is enough for ASCII messages. The wide
// copy keeps the exact text for messages beyond ASCII.
void recordLine(void* context, s32 level, const stringw& text) {
  std::string narrow;
  for (u32 i = 0; i < text.size(); ++i) narrow += static_cast<char>(text[i]);
  static_cast<std::vector<LoggedLine>*>(context)->push_back({level, narrow, std::u16string(text.c_str())});
}

os::Event record(os::EventType type) {
  // Every field except type keeps its default value.
  os::Event event;
  event.type = type;
  return event;
}

os::Event keyRecord(os::EventType type, u32 key, wchar character, bool shift = false, bool control = false,
                    bool alt = false) {
  os::Event event = record(type);
  event.key = key;
  event.character = character;
  event.shift = shift;
  event.control = control;
  event.alt = alt;
  return event;
}

os::Event mouseRecord(os::EventType type, os::MouseButton button, s32 x, s32 y) {
  os::Event event = record(type);
  event.button = button;
  event.x = x;
  event.y = y;
  return event;
}

os::Event sizeRecord(os::EventType type, s32 width, s32 height) {
  os::Event event = record(type);
  event.width = width;
  event.height = height;
  return event;
}

// Type 3 is the type the fake factory refuses to make without a window. 1024x768 is the windowed
// size most tests expect back.
SQuarlCreationParameters openGLParameters() {
  SQuarlCreationParameters parameters;
  parameters.driverType = 3;
  parameters.bits = 32;
  parameters.windowWidth = 1024;
  parameters.windowHeight = 768;
  return parameters;
}

class DeviceTest : public testing::Test {
protected:
  void SetUp() override {
    // journal, videoWindows and audioFails live at file scope and would carry over from the
    // previous test without this reset.
    journal.clear();
    videoWindows.clear();
    audioFails = false;
    system.clock = &clock;
    // Every log line of the test lands in lines, which logged() searches.
    CLogger::setObserver(&recordLine, &lines);
    // Only video types 0 and 3 and audio types 0 and 1 get factories. The failure tests rely on
    // every other type having none.
    DeviceFactories::installVideoDriver(0, &makeFakeVideo);
    DeviceFactories::installVideoDriver(3, &makeFakeVideo);
    DeviceFactories::installAudioDriver(0, &makeFakeAudio);
    DeviceFactories::installAudioDriver(1, &makeFakeAudio);
  }

  void TearDown() override {
    // Dropping the device must also clear the current device, which the next line checks. Removing
    // the factories keeps the fakes out of other tests.
    if (device) device->drop();
    EXPECT_EQ(getDevice(), nullptr);
    DeviceFactories::installVideoDriver(0, nullptr);
    DeviceFactories::installVideoDriver(3, nullptr);
    DeviceFactories::installAudioDriver(0, nullptr);
    DeviceFactories::installAudioDriver(1, nullptr);
    CLogger::setObserver(nullptr, nullptr);
  }

  // The device with the recorder registered; the records and sleeps of creation are cleared.
  CQuarlDeviceWin32* make(const SQuarlCreationParameters& parameters = openGLParameters()) {
    // The recorder is added only after creation, so creation's own events never reach it.
    device = createQuarlDeviceWin32(parameters, system, &clock);
    if (device) {
      device->addEventHandler(&recorder, 0);
      // The game's steps.
      device->setMinimumUpdateStep(15);
      device->setFixedUpdateStep(1000);
    }
    // Sleeps during creation are cleared, so each test counts only the sleeps of its own runs.
    system.sleeps.clear();
    return device;
  }

  FakeWindow& window() { return *system.window; }

  // Puts records on the window; run takes one per call and steps no frame for it.
  void deliver(std::initializer_list<os::Event> events) {
    // Each record gets a run of its own, and none of these runs may sleep: a run that handled a
    // record does not sleep.
    system.sleeps.clear();
    for (const os::Event& event : events) {
      window().records.push_back(event);
      ASSERT_TRUE(device->run());
    }
    ASSERT_TRUE(window().records.empty());
    EXPECT_TRUE(system.sleeps.empty());
  }

  // Both the exact text and the level must match.
  bool logged(const std::string& text, s32 level = ELL_INFORMATION) const {
    for (const LoggedLine& line : lines)
      if (line.text == text && line.level == level) return true;
    return false;
  }

  // The clock starts at 1000, not 0, so it is already running when the device is made.
  ManualTimeSource clock{1000};
  FakeSystem system;
  DescribingHandler recorder;
  std::vector<LoggedLine> lines;
  CQuarlDeviceWin32* device = nullptr;
};

TEST_F(DeviceTest, MakesWindowAudioAndVideoInOrderAndBecomesTheCurrentDevice) {
  SQuarlCreationParameters parameters = openGLParameters();
  parameters.antiAlias = 4;
  parameters.audioDriverType = 1;
  ASSERT_TRUE(make(parameters));
  EXPECT_EQ(getDevice(), device);

  // Window first, then audio, then video. The window's size is set only once the driver exists.
  EXPECT_EQ(journal, (Journal{"window", "audio 1", "video 3", "window size 1024x768"}));
  // The OpenGL driver draws in the device's window, made for its pixel format.
  ASSERT_EQ(videoWindows.size(), 1u);
  EXPECT_EQ(videoWindows[0], static_cast<void*>(system.window));
  EXPECT_EQ(device->getCreationParameters().windowHandle, static_cast<void*>(system.window));
  EXPECT_EQ(device->getWindow(), system.window);
  // The window is asked for OpenGL because the driver type is 3.
  EXPECT_TRUE(system.made.openGL);
  // The request carries the 32 bits in its first field and antiAlias 4 in its last.
  EXPECT_EQ(system.made.gl, (os::GLRequest{32, 24, 0, 4}));
  EXPECT_EQ(system.made.width, 1024u);
  EXPECT_EQ(system.made.height, 768u);
  EXPECT_EQ(system.made.mode, os::WindowMode::Windowed);
  EXPECT_EQ(system.made.x, os::kWindowCentered);
  // The parameters set neither caption nor icon, so these come from the device's defaults.
  EXPECT_EQ(system.madeCaption, u"Quarl Title");
  EXPECT_EQ(window().icon, u"icon.ico");
  EXPECT_TRUE(device->isWindowActive());
  EXPECT_TRUE(device->isWindowVisible());
  auto* cursor = static_cast<CCursorControlWin32*>(device->getCursorControl());
  ASSERT_NE(cursor, nullptr);
  // A windowed device leaves the cursor control out of full-screen state.
  EXPECT_FALSE(cursor->isFullscreen());

  // The display's modes and the desktop.
  CVideoModeList* modes = device->getVideoModeList();
  ASSERT_EQ(modes->getModeCount(), 2u);
  // The mode at index 0 is the 1024-wide one, although the fake system listed the 1366-wide mode
  // first.
  EXPECT_EQ(modes->getMode(0).width, 1024u);
  EXPECT_EQ(modes->getDesktopResolution(), (dimension2d<u32>(1366, 768)));
  EXPECT_EQ(modes->getDesktopDepth(), 32u);
  EXPECT_NE(device->getFileSystem(), nullptr);
  EXPECT_NE(device->getAudioDriver(), nullptr);

  device->drop();
  device = nullptr;
  EXPECT_EQ(getDevice(), nullptr);
  // Of the journaled steps, releasing the device destroys the video driver last.
  EXPECT_EQ(journal.back(), "~video");
}

TEST_F(DeviceTest, VideoDriverTypesThatCannotBeMadeFailWithTheirMessages) {
  struct Case {
    u32 driverType;
    const char* message;
  };
  const Case cases[] = {
      {1, "Could not create DIRECT3D8 Driver."},
      {2, "Could not create DIRECT3D9 Driver."},
      {4, "OpenGLES1 driver was not compiled in."},
      {5, "OpenGLES2 driver was not compiled in."},
      {9, "Unable to create video driver of unknown type."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.driverType);
    lines.clear();
    journal.clear();
    SQuarlCreationParameters parameters;
    parameters.driverType = c.driverType;
    EXPECT_EQ(make(parameters), nullptr);
    EXPECT_TRUE(logged(c.message, ELL_ERROR));
    // The window that was made is closed again.
    EXPECT_TRUE(logged("WM_DESTROY command received"));
    // No "video" line appears: these types never reach a factory. The window made first is hidden
    // again, and the audio driver is released.
    EXPECT_EQ(journal, (Journal{"window", "audio 0", "window hide", "~audio 0"}));
    EXPECT_EQ(getDevice(), nullptr);
  }

  // Without its window the OpenGL driver cannot be made either.
  lines.clear();
  // A refused window leaves the OpenGL factory without a handle, so it returns nothing; both
  // failures are logged.
  system.refuseWindow = true;
  EXPECT_EQ(make(openGLParameters()), nullptr);
  EXPECT_TRUE(logged("Can't create window", ELL_ERROR));
  EXPECT_TRUE(logged("Could not create OpenGL driver.", ELL_ERROR));
}

TEST_F(DeviceTest, NullDriverMakesNoWindowAndStillRunsFrames) {
  SQuarlCreationParameters parameters;
  parameters.driverType = 0;
  ASSERT_TRUE(make(parameters));
  // Type 0 makes no window, so there is neither a handle nor a cursor control.
  EXPECT_EQ(journal, (Journal{"audio 0", "video 0"}));
  EXPECT_EQ(device->getWindow(), nullptr);
  EXPECT_EQ(device->getCreationParameters().windowHandle, nullptr);
  EXPECT_EQ(device->getCursorControl(), nullptr);

  // 20 ms later, one run sends an update of 20 and a render, then sleeps 1 ms.
  clock.now += 20;
  EXPECT_TRUE(device->run());
  EXPECT_EQ(recorder.take(), (Journal{"Update 20", "Render"}));
  EXPECT_EQ(system.sleeps, (std::vector<u32>{1}));
}

TEST_F(DeviceTest, AudioDriverFailuresAndReplacement) {
  struct Case {
    u32 audioType;
    const char* message;
  };
  const Case cases[] = {
      {1, "Could not create OpenAL Audio Driver."},
      {3, "Qt Audio Driver was not compiled into this dll. Try another one."},
      {2, "Unable to create audio driver of unknown type."},
  };
  ASSERT_TRUE(make());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.audioType);
    // With audioFails set, type 1 fails in its factory. Types 3 and 2 have no factory and fail
    // with their own messages.
    audioFails = true;
    lines.clear();
    EXPECT_FALSE(device->setAudioDriverType({c.audioType, 0}));
    EXPECT_TRUE(logged(c.message, ELL_ERROR));
    EXPECT_EQ(device->getAudioDriver(), nullptr);
    // The requested type is stored even though making the driver failed.
    EXPECT_EQ(device->getCreationParameters().audioDriverType, c.audioType);
  }

  // A working replacement is announced, registered, and the old one is released first.
  audioFails = false;
  // A working type 1 comes first, so the next change has an old driver to release.
  ASSERT_TRUE(device->setAudioDriverType({1, 1}));
  recorder.take();
  journal.clear();
  {
    test::LogCapture log;
    ASSERT_TRUE(device->setAudioDriverType({0, 0}));
    // The new driver's info text is logged once, at information level.
    EXPECT_TRUE(log.contains("Using audio: Fake audio 0"));
    EXPECT_EQ(log.count(ELL_INFORMATION), 1u);
  }
  EXPECT_EQ(recorder.take(), (Journal{"AudioDriverChanging", "AudioDriverCreated"}));
  // The old driver is destroyed before the factory makes the new one.
  EXPECT_EQ(journal, (Journal{"~audio 1", "audio 0"}));
  // The request's second field sets audioThread.
  EXPECT_EQ(device->getCreationParameters().audioThread, 0u);
  auto* audio = reinterpret_cast<FakeAudioDriver*>(device->getAudioDriver());
  EXPECT_EQ(audio->type, 0u);
}

// What one run does in each state: updates and renders sent, how long it sleeps, and whether
// it waited for a record instead of looking for one.
TEST_F(DeviceTest, RunDecidesUpdateRenderAndSleepByState) {
  struct Case {
    const char* name;
    bool active;
    bool minimized;
    bool background;
    bool fullscreen;
    u32 elapsed;
    Journal events;
    u32 sleep;
    bool waited;
  };
  // A step longer than 200 ms is cut to 200. An inactive window that does not run in the
  // background sends nothing, and neither does a full-screen window in the background. Only a
  // minimised window waits for a record instead of polling.
  const Case cases[] = {
      {"active", true, false, false, false, 50, {"Update 50", "Render"}, 1, false},
      // No render without an update while active.
      {"active, too early", true, false, false, false, 3, {}, 1, false},
      {"active, long pause", true, false, false, false, 500, {"Update 200", "Render"}, 1, false},
      {"inactive", false, false, false, false, 50, {}, 20, false},
      {"inactive in background", false, false, true, false, 250, {"Update 200", "Render"}, 20, false},
      // Renders every step, updates at most every 200 ms.
      {"inactive in background, early", false, false, true, false, 50, {"Render"}, 20, false},
      {"inactive in background, full screen", false, false, true, true, 250, {}, 20, false},
      {"active, full screen", true, false, false, true, 50, {"Update 50", "Render"}, 1, false},
      {"minimised", false, true, true, false, 250, {}, 20, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SQuarlCreationParameters parameters = openGLParameters();
    parameters.fullscreen = c.fullscreen;
    ASSERT_TRUE(make(parameters));
    device->setRunInBackground(c.background);
    // Loss of focus and minimising both arrive as window records, which deliver runs one by one.
    if (!c.active) deliver({record(os::EventType::FocusLost)});
    if (c.minimized) {
      window().minimized = true;
      deliver({record(os::EventType::Minimized)});
    }
    // A first step sets the frame clock going.
    clock.now += 1000;
    device->run();
    recorder.take();
    system.sleeps.clear();
    const int waitsBefore = window().waits;

    clock.now += c.elapsed;
    EXPECT_TRUE(device->run());
    EXPECT_EQ(recorder.take(), c.events);
    EXPECT_EQ(system.sleeps, (std::vector<u32>{c.sleep}));
    // Whether the run waited is read from the fake window's wait counter.
    EXPECT_EQ(window().waits > waitsBefore, c.waited);
    device->drop();
    device = nullptr;
  }
}

TEST_F(DeviceTest, TimeSpentInactiveNeverReachesTheGame) {
  ASSERT_TRUE(make());
  clock.now += 100;
  device->run();
  const u32 before = device->getTimer()->getTime();
  deliver({record(os::EventType::FocusLost)});
  system.sleepMovesClock = true;
  // Each inactive run sleeps 20 ms, and the moving clock makes that real time: five runs add 100
  // ms.
  for (int i = 0; i < 5; ++i) device->run();
  // 1000 at the start, 100 before focus was lost, and 5 × 20 while inactive: 1200.
  EXPECT_EQ(clock.now, 1000u + 100 + 5 * 20);
  // The game's timer did not move during any of it.
  EXPECT_EQ(device->getTimer()->getTime(), before);

  system.sleepMovesClock = false;
  deliver({record(os::EventType::FocusGained)});
  // The clock goes on from where it stood.
  device->run();
  recorder.take();
  clock.now += 30;
  device->run();
  // The step reports only the 30 ms since the last run, none of the time spent inactive.
  EXPECT_EQ(recorder.take(), (Journal{"Update 30", "Render"}));
}

TEST_F(DeviceTest, MinimisedWindowWaitsAndHandlesTheRecordThatEndsTheWait) {
  ASSERT_TRUE(make());
  window().minimized = true;
  deliver({record(os::EventType::Minimized)});
  EXPECT_FALSE(device->isWindowVisible());
  EXPECT_FALSE(device->isWindowActive());
  EXPECT_TRUE(device->isWindowMinimized());

  // No move while minimised.
  window().records.push_back(mouseRecord(os::EventType::MouseMove, os::MouseButton::Left, 3, 4));
  const int waits = window().waits;
  EXPECT_TRUE(device->run());
  // The run waited once for a record. The move that ended the wait was handled and dropped.
  EXPECT_EQ(window().waits, waits + 1);
  EXPECT_TRUE(recorder.take().empty());

  window().minimized = false;
  window().records.push_back(sizeRecord(os::EventType::Restored, 1024, 768));
  // The restore record ends the minimised state, and the window is visible and active again.
  EXPECT_TRUE(device->run());
  EXPECT_TRUE(device->isWindowVisible());
  EXPECT_TRUE(device->isWindowActive());
  deliver({mouseRecord(os::EventType::MouseMove, os::MouseButton::Left, 3, 4)});
  EXPECT_EQ(recorder.take(), (Journal{"Move 3,4"}));
}

TEST_F(DeviceTest, KeysBecomeOneKeyDownWithCodeCharacterAndModifiers) {
  ASSERT_TRUE(make());
  deliver({
      keyRecord(os::EventType::KeyDown, 0x10, 0, true),
      keyRecord(os::EventType::KeyDown, 'A', u'A', true),
      // The key-up reports the modifiers of the last key-down, not its own.
      keyRecord(os::EventType::KeyUp, 0x10, 0, false),
      keyRecord(os::EventType::KeyUp, 'A', u'A', false),
      keyRecord(os::EventType::KeyDown, 0x25, 0),
      keyRecord(os::EventType::KeyDown, 'C', 3, false, true),
      // Text without a key of its own.
      keyRecord(os::EventType::KeyDown, 0, 0x00E9),
  });
  // Codes and characters pass through as numbers: 0x10 as 16, 'A' as 65, and the character 0x00E9
  // as 233.
  EXPECT_EQ(recorder.take(), (Journal{
                                 "KeyDown key=16 char=0 S--",
                                 "KeyDown key=65 char=65 S--",
                                 "KeyUp key=16 char=0 S--",
                                 "KeyUp key=65 char=65 S--",
                                 "KeyDown key=37 char=0 ---",
                                 "KeyDown key=67 char=3 -C-",
                                 "KeyDown key=0 char=233 ---",
                             }));
}

TEST_F(DeviceTest, AltCombinationsAreSystemKeysExceptAltEnterAndAltGr) {
  ASSERT_TRUE(make());
  // The Alt+Enter key-down as a held-down repeat and as the extended key. Neither is reported.
  os::Event repeat = keyRecord(os::EventType::KeyDown, 0x0D, 13, false, false, true);
  repeat.repeat = true;
  os::Event keypadEnter = keyRecord(os::EventType::KeyDown, 0x0D, 13, false, false, true);
  keypadEnter.extended = true;
  // Extended Alt events are the right Alt, AltGr, which passes through.
  os::Event rightAltDown = keyRecord(os::EventType::KeyDown, 0x12, 0, false, false, true);
  rightAltDown.extended = true;
  os::Event rightAltUp = keyRecord(os::EventType::KeyUp, 0x12, 0, false, false, false);
  rightAltUp.extended = true;

  // From this batch only the first plain Alt+Enter comes through. The left Alt itself, Alt+F, the
  // repeat, the extended Enter and all the key-ups are swallowed.
  deliver({
      keyRecord(os::EventType::KeyDown, 0x12, 0, false, false, true),
      // X types a letter for Alt+F: Windows gives the application nothing.
      keyRecord(os::EventType::KeyDown, 'F', u'f', false, false, true),
      keyRecord(os::EventType::KeyUp, 'F', u'f', false, false, true),
      keyRecord(os::EventType::KeyDown, 0x0D, 13, true, false, true),
      repeat,
      keypadEnter,
      keyRecord(os::EventType::KeyUp, 0x0D, 13, false, false, true),
      keyRecord(os::EventType::KeyUp, 0x12, 0, false, false, false),
  });
  // Alt+Enter once, with Shift not reported.
  EXPECT_EQ(recorder.take(), (Journal{"KeyDown key=13 char=13 --A"}));

  deliver({
      rightAltDown,
      keyRecord(os::EventType::KeyDown, 'Q', u'@', false, false, true),
      keyRecord(os::EventType::KeyUp, 'Q', u'@', false, false, true),
      rightAltUp,
      // Ctrl+Alt is no system combination either.
      keyRecord(os::EventType::KeyDown, 'E', 0x20AC, false, true, true),
      // F10 belongs to the system, with or without Alt.
      keyRecord(os::EventType::KeyDown, 0x79, 0),
      keyRecord(os::EventType::KeyUp, 0x79, 0),
  });
  // The AltGr sequence arrives whole, Ctrl+Alt+E arrives with its character, and F10 does not
  // arrive at all. The right Alt's key-up shows A although its record has alt false, because
  // key-ups carry the last key-down's modifiers.
  EXPECT_EQ(recorder.take(), (Journal{
                                 "KeyDown key=18 char=0 --A",
                                 "KeyDown key=81 char=64 --A",
                                 "KeyUp key=81 char=64 --A",
                                 "KeyUp key=18 char=0 --A",
                                 "KeyDown key=69 char=8364 -CA",
                             }));

  // A left Alt released while another window had the keys does not spoil a later AltGr.
  deliver({keyRecord(os::EventType::KeyDown, 0x12, 0, false, false, true),
           keyRecord(os::EventType::KeyDown, 'G', u'g'),
           rightAltDown,
           keyRecord(os::EventType::KeyDown, 'Q', u'@', false, false, true)});
  // The left Alt press is swallowed, 'G' comes through plain, and the right Alt after it still
  // works as AltGr.
  EXPECT_EQ(recorder.take(), (Journal{"KeyDown key=71 char=103 ---", "KeyDown key=18 char=0 --A",
                                      "KeyDown key=81 char=64 --A"}));
}

TEST_F(DeviceTest, ButtonsCaptureTheMouseUntilTheLastIsReleased) {
  ASSERT_TRUE(make());
  deliver({mouseRecord(os::EventType::MouseDown, os::MouseButton::Left, 10, 20)});
  // The first button down takes the capture and counts one held button.
  EXPECT_TRUE(window().captured);
  EXPECT_EQ(device->getCaptureCount(), 1);
  deliver({mouseRecord(os::EventType::MouseDown, os::MouseButton::Right, 11, 21),
           mouseRecord(os::EventType::MouseUp, os::MouseButton::Right, 12, 22)});
  // Right was pressed and released while left is still down, so the capture stays.
  EXPECT_TRUE(window().captured);
  // Released left of and above the window: the up event still comes, outside the client area.
  deliver({mouseRecord(os::EventType::MouseMove, os::MouseButton::Left, -5, -7),
           mouseRecord(os::EventType::MouseUp, os::MouseButton::Left, -5, -7)});
  // The last release gives up the capture and brings the count back to 0.
  EXPECT_FALSE(window().captured);
  EXPECT_EQ(device->getCaptureCount(), 0);
  deliver({mouseRecord(os::EventType::MouseDown, os::MouseButton::Middle, 1, 2),
           mouseRecord(os::EventType::MouseUp, os::MouseButton::Middle, 1, 2)});
  EXPECT_EQ(recorder.take(), (Journal{"LDown 10,20", "RDown 11,21", "RUp 12,22", "Move -5,-7", "LUp -5,-7",
                                      "MDown 1,2", "MUp 1,2"}));

  // A capture the system took away forgets the buttons; an unmatched release stays at 0.
  deliver({mouseRecord(os::EventType::MouseDown, os::MouseButton::Left, 1, 1),
           mouseRecord(os::EventType::MouseDown, os::MouseButton::Right, 1, 1)});
  EXPECT_EQ(device->getCaptureCount(), 2);
  // The capture is taken away without the device knowing. The next release resets the count to 0
  // instead of leaving one button counted.
  window().captured = false;
  deliver({mouseRecord(os::EventType::MouseUp, os::MouseButton::Left, 1, 1)});
  EXPECT_EQ(device->getCaptureCount(), 0);
  EXPECT_FALSE(window().captured);
}

TEST_F(DeviceTest, WheelNotchesWhileActive) {
  ASSERT_TRUE(make());
  os::Event towardsUser = mouseRecord(os::EventType::MouseWheel, os::MouseButton::Left, 30, 40);
  // Negative turns towards the user and positive away; each value is reported as given.
  towardsUser.wheel = -1.0f;
  os::Event away = towardsUser;
  away.wheel = 2.0f;
  deliver({towardsUser, away});
  EXPECT_EQ(recorder.take(), (Journal{"Wheel 30,40 -100%", "Wheel 30,40 200%"}));

  deliver({record(os::EventType::FocusLost)});
  recorder.take();
  // Wheel records are dropped while the window is inactive.
  deliver({towardsUser});
  EXPECT_TRUE(recorder.take().empty());
}

TEST_F(DeviceTest, CloseRequestTakenByAHandlerKeepsTheWindowOpen) {
  ASSERT_TRUE(make());
  // Consuming the close request vetoes it.
  recorder.consumeType = EventTypeId::CEventSystemFlowCloseRequest;
  deliver({record(os::EventType::CloseRequest)});
  EXPECT_EQ(recorder.take(), (Journal{"CloseRequest"}));
  EXPECT_TRUE(logged("SC_CLOSE command received"));
  EXPECT_FALSE(device->isClosed());
  EXPECT_FALSE(window().hidden);
  EXPECT_TRUE(device->run());

  // Nobody takes it: the window closes and the loop ends on the next run.
  recorder.consumeType = 0xFFFFFFFFu;
  window().records.push_back(record(os::EventType::CloseRequest));
  // This run still returns true. The Close event follows the unhandled request, the window is
  // hidden, and only later runs return false.
  EXPECT_TRUE(device->run());
  EXPECT_EQ(recorder.take(), (Journal{"CloseRequest", "Close"}));
  EXPECT_TRUE(logged("WM_DESTROY command received"));
  EXPECT_TRUE(window().hidden);
  EXPECT_FALSE(device->run());
  EXPECT_FALSE(device->run());
}

TEST_F(DeviceTest, CloseDeviceClosesWithoutAsking) {
  ASSERT_TRUE(make());
  // No CloseRequest comes first, so no handler gets a chance to veto.
  device->closeDevice();
  EXPECT_EQ(recorder.take(), (Journal{"Close"}));
  EXPECT_TRUE(logged("closeDevice() was called"));
  EXPECT_TRUE(logged("WM_DESTROY command received"));
  EXPECT_FALSE(device->run());
}

TEST_F(DeviceTest, ResizesReachTheDriverOnTheNextStepAndTinyOnesAreOnlyLogged) {
  ASSERT_TRUE(make());
  journal.clear();
  window().width = 1;
  window().height = 1;
  // A 1x1 resize is only logged: the driver keeps 1024x768, and no video resize is journaled.
  deliver({sizeRecord(os::EventType::Resized, 1, 1)});
  device->run();
  EXPECT_TRUE(logged("Ignoring resize operation to (1 1)"));
  EXPECT_EQ(device->getDeviceVideoDriver()->getScreenSize(), (dimension2d<u32>(1024, 768)));
  EXPECT_TRUE(journal.empty());

  window().width = 640;
  window().height = 480;
  deliver({sizeRecord(os::EventType::Resized, 640, 480)});
  recorder.take();
  // The resize record was handled in deliver, but the driver hears of it only on this frame,
  // before the update.
  clock.now += 20;
  device->run();
  EXPECT_TRUE(logged("Resizing window (640 480)"));
  // The first frame also shows the window.
  EXPECT_EQ(journal, (Journal{"video resize 640x480", "window show"}));
  EXPECT_EQ(recorder.take(), (Journal{"WindowResized 640x480", "Update 20", "Render"}));
  EXPECT_EQ(device->getDeviceVideoDriver()->getScreenSize(), (dimension2d<u32>(640, 480)));
  // Handled once.
  device->run();
  // Still two entries: the resize is applied once and the window is shown once.
  EXPECT_EQ(journal.size(), 2u);
}

TEST_F(DeviceTest, ActivationAndPaintEvents) {
  ASSERT_TRUE(make());
  // The first Exposed comes while the window is active and sends nothing. The second comes while
  // inactive and sends a render.
  deliver({record(os::EventType::Exposed), record(os::EventType::FocusLost), record(os::EventType::FocusLost),
           record(os::EventType::Exposed)});
  // Painting while inactive draws a frame; the application is deactivated only once.
  EXPECT_EQ(recorder.take(), (Journal{"WindowActivate 0", "AppActivate 0", "WindowActivate 0", "Render"}));
  EXPECT_TRUE(logged("Application deactivated."));
  EXPECT_FALSE(device->isWindowActive());

  window().minimized = true;
  // Focus on a minimised window activates the application but leaves the window inactive.
  deliver({record(os::EventType::FocusGained)});
  window().minimized = false;
  deliver({record(os::EventType::FocusGained)});
  EXPECT_EQ(recorder.take(), (Journal{"AppActivate 1", "WindowActivate 0", "AppActivate 1", "WindowActivate 1"}));
  EXPECT_TRUE(logged("Application activated."));
  EXPECT_TRUE(device->isWindowActive());

  os::Event display = sizeRecord(os::EventType::DisplayChanged, 1280, 1024);
  // The display record's size and depth are passed through unchanged.
  display.bitsPerPixel = 32;
  deliver({display});
  EXPECT_EQ(recorder.take(), (Journal{"DisplayChanged 1280x1024x32"}));
}

TEST_F(DeviceTest, SetParametersRemakesTheDriverOnTheSameWindowAndSwitchesFullScreen) {
  SQuarlCreationParameters parameters = openGLParameters();
  parameters.audioDriverType = 1;
  ASSERT_TRUE(make(parameters));
  FakeWindow* first = system.window;
  journal.clear();

  // Starting from the current parameters changes only the fields set here.
  SQuarlCreationParameters full = device->getCreationParameters();
  full.fullscreen = true;
  full.useDesktopSize = true;
  full.audioDriverType = 0;
  ASSERT_TRUE(device->setParameters(full));
  // setParameters keeps the window and replaces only the driver.
  EXPECT_EQ(system.window, first);
  EXPECT_EQ(recorder.take(), (Journal{"DeviceParametersApplied", "VideoDriverCreated"}));
  // Not raised: a window not shown yet comes to the front with its first frame.
  EXPECT_EQ(journal, (Journal{"~video", "window mode fullscreen", "video 3", "window size 1366x768"}));
  EXPECT_TRUE(device->isFullscreen());
  // useDesktopSize replaces the window size with the desktop's 1366x768.
  EXPECT_EQ(device->getCreationParameters().windowWidth, 1366u);
  // The audio choice is not part of it.
  EXPECT_EQ(device->getCreationParameters().audioDriverType, 1u);
  EXPECT_EQ(window().mode(), os::WindowMode::Fullscreen);
  // The cursor control learns of full screen too.
  EXPECT_TRUE(static_cast<CCursorControlWin32*>(device->getCursorControl())->isFullscreen());

  // Back to a resizable window of the asked size, after the first frame showed the window.
  clock.now += 20;
  device->run();
  journal.clear();
  SQuarlCreationParameters windowed = device->getCreationParameters();
  windowed.fullscreen = false;
  windowed.resizable = true;
  windowed.windowWidth = 800;
  windowed.windowHeight = 600;
  ASSERT_TRUE(device->setParameters(windowed));
  // Once the first frame has been drawn, a mode change ends by showing and raising the window
  // after the new driver is made and sized.
  EXPECT_EQ(journal, (Journal{"~video", "window mode resizable", "video 3", "window size 800x600", "window show",
                              "window raise"}));
  EXPECT_FALSE(device->isFullscreen());
}

// Marks the render events in the journal, where the window's calls are.
class RenderMarker : public IEventHandler {
public:
  // Render events go into the same journal as the window's calls, so their order relative to show
  // can be checked.
  RenderMarker() { addEventMask(EventCategory::All); }
  bool onEvent(IEvent* event) override {
    if (event->getType() == EventTypeId::CEventSystemFlowRender) journal.push_back("render");
    return false;
  }
};

// The window is made hidden and shown right before the first frame is drawn into it, so no
// empty window is ever seen; a window hidden on purpose before that stays hidden.
TEST_F(DeviceTest, TheWindowIsFirstShownWithItsFirstFrame) {
  for (bool hiddenFirst : {false, true}) {
    SCOPED_TRACE(hiddenFirst ? "hidden before the first frame" : "shown by the first frame");
    ASSERT_TRUE(make(openGLParameters()));
    // The window is asked for hidden.
    EXPECT_TRUE(system.made.hidden);
    RenderMarker marker;
    device->addEventHandler(&marker, 5);
    // A change of window mode before the first frame does not show it (nor raise it) either.
    journal.clear();
    SQuarlCreationParameters windowed = device->getCreationParameters();
    windowed.resizable = true;
    ASSERT_TRUE(device->setParameters(windowed));
    EXPECT_EQ(journal, (Journal{"~video", "window mode resizable", "video 3", "window size 1024x768"}));
    // A hide before the first frame wins: the first frames then show nothing.
    if (hiddenFirst) device->hideWindow();
    journal.clear();
    clock.now += 20;
    EXPECT_TRUE(device->run());
    clock.now += 20;
    EXPECT_TRUE(device->run());
    // The window is shown once, before the first render, and not again on the second.
    EXPECT_EQ(journal, hiddenFirst ? (Journal{"render", "render"}) : (Journal{"window show", "render", "render"}));
    device->removeEventHandler(&marker);
    device->drop();
    device = nullptr;
  }
}

// A window is placed, frame and all, in the middle of the screen's free part; where its frame
// is taller or wider than that part, at that part's top or left edge. The same on every way into
// a window: made windowed, leaving full screen, a driver change.
TEST_F(DeviceTest, AWindowIsPlacedWholeOnTheFreePartOfTheScreen) {
  struct Case {
    const char* name;
    u32 width, height;
    s32 frame[4];  // left, top, right, bottom
    s32 area[4];   // x, y, width, height
    bool areaKnown;
    s32 x, y;      // the client area's corner
  };
  // In "fits", the frame makes 810x628. The corner of that frame is at (1366 - 810) / 2 = 278 and
  // (743 - 628) / 2 = 57, with the half pixel dropped, and the client corner adds the frame's left
  // 5 and top 23. In "one pixel taller", 716 + 28 = 744 exceeds 743, so the frame goes to the top.
  const Case cases[] = {
      {"fits", 800, 600, {5, 23, 5, 5}, {0, 0, 1366, 743}, true, 278 + 5, 57 + 23},
      {"exactly as tall as the free part", 1024, 715, {5, 23, 5, 5}, {0, 0, 1366, 743}, true, 166 + 5, 0 + 23},
      {"one pixel taller than the free part", 1024, 716, {5, 23, 5, 5}, {0, 0, 1366, 743}, true, 166 + 5, 0 + 23},
      {"taller: at the top", 1024, 720, {5, 23, 5, 5}, {0, 0, 1366, 743}, true, 166 + 5, 0 + 23},
      {"a panel at the top and the left", 1024, 720, {5, 23, 5, 5}, {60, 30, 1306, 738}, true, 60 + 136 + 5, 30 + 23},
      {"wider: at the left", 1400, 600, {5, 23, 5, 5}, {0, 0, 1366, 743}, true, 0 + 5, 57 + 23},
      {"no frame", 1024, 720, {0, 0, 0, 0}, {0, 0, 1366, 743}, true, 171, 11},
      {"no free part known: the system centres it", 800, 600, {5, 23, 5, 5}, {0, 0, 0, 0}, false, os::kWindowCentered,
       os::kWindowCentered},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SQuarlCreationParameters parameters = openGLParameters();
    parameters.fullscreen = true;
    ASSERT_TRUE(make(parameters));
    std::copy(std::begin(c.frame), std::end(c.frame), window().frame);
    std::copy(std::begin(c.area), std::end(c.area), window().area);
    window().areaKnown = c.areaKnown;
    // Reset before each call, so the values checked are the ones that call put.
    window().placedX = window().placedY = -1;
    // Full screen puts nothing.
    device->setParameters(parameters);
    EXPECT_EQ(window().placedX, -1);

    parameters.fullscreen = false;
    parameters.windowWidth = c.width;
    parameters.windowHeight = c.height;
    // The same placement must follow a driver change to 3, to the null driver 0, and back to 3.
    for (u32 driver : {3u, 0u, 3u}) {
      parameters.driverType = driver;
      window().placedX = window().placedY = -1;
      ASSERT_TRUE(device->setParameters(parameters));
      EXPECT_EQ(window().placedX, c.x);
      EXPECT_EQ(window().placedY, c.y);
    }
    device->drop();
    device = nullptr;
  }
}

TEST_F(DeviceTest, FullScreenCoversTheDesktopAndTheDriverLearnsItsSize) {
  SQuarlCreationParameters parameters = openGLParameters();
  parameters.fullscreen = true;
  ASSERT_TRUE(make(parameters));
  EXPECT_EQ(system.made.mode, os::WindowMode::Fullscreen);
  EXPECT_TRUE(device->isFullscreen());
  journal.clear();
  clock.now += 20;
  device->run();
  // The first frame tells the driver the desktop size, and only then shows the window.
  EXPECT_EQ(journal, (Journal{"video resize 1366x768", "window show"}));
  EXPECT_EQ(recorder.take(), (Journal{"WindowResized 1366x768", "Update 20", "Render"}));

  // Leaving it brings back the asked size.
  SQuarlCreationParameters windowed = device->getCreationParameters();
  windowed.fullscreen = false;
  ASSERT_TRUE(device->setParameters(windowed));
  u32 width = 0, height = 0;
  // The fake saved 1024x768 on entering full screen, and leaving full screen restores it.
  window().clientSize(width, height);
  EXPECT_EQ(width, 1024u);
  EXPECT_EQ(height, 768u);
}

TEST_F(DeviceTest, FailedFullScreenSwitchIsLoggedAndTheDriverStillMade) {
  ASSERT_TRUE(make());
  window().refuseFullscreen = true;
  SQuarlCreationParameters full = device->getCreationParameters();
  full.fullscreen = true;
  ASSERT_TRUE(device->setParameters(full));
  EXPECT_TRUE(logged("An unknown error occured while changing to fullscreen.", ELL_ERROR));
  EXPECT_NE(device->getVideoDriver(), nullptr);
  // The refused switch leaves the window windowed.
  EXPECT_EQ(window().mode(), os::WindowMode::Windowed);
}

TEST_F(DeviceTest, ExternalWindowIsAdoptedAndNeverRead) {
  os::WindowParams params;
  params.width = 320;
  params.height = 240;
  FakeWindow given(params);
  SQuarlCreationParameters parameters = openGLParameters();
  // The device adopts this window instead of asking the system for one. Impossible sizes and a
  // full-screen request show that the size comes from the window, 320x240, and that full screen is
  // not applied.
  parameters.windowHandle = &given;
  parameters.windowWidth = 0xFFFFFFFFu;
  parameters.windowHeight = 0xFFFFFFFFu;
  parameters.fullscreen = true;
  ASSERT_TRUE(make(parameters));
  EXPECT_EQ(system.window, nullptr);
  EXPECT_EQ(device->getWindow(), &given);
  EXPECT_EQ(device->getCreationParameters().windowWidth, 320u);
  EXPECT_EQ(device->getCreationParameters().windowHeight, 240u);
  EXPECT_FALSE(device->isFullscreen());
  EXPECT_EQ(videoWindows[0], static_cast<void*>(&given));

  // Its owner reads its records; the device only steps frames, without sleeping.
  given.records.push_back(record(os::EventType::CloseRequest));
  clock.now += 20;
  EXPECT_TRUE(device->run());
  EXPECT_EQ(recorder.take(), (Journal{"Update 20", "Render"}));
  // The close request is still queued: the device never read the window's records.
  EXPECT_EQ(given.records.size(), 1u);
  EXPECT_TRUE(system.sleeps.empty());
  device->closeDevice();
  // closeDevice does not hide a window the device did not make.
  EXPECT_FALSE(given.hidden);
  device->drop();
  device = nullptr;
}

TEST_F(DeviceTest, CloseDeviceEndsTheFramesOfAnExternalWindowAndLeavesItToItsOwner) {
  os::WindowParams params;
  FakeWindow given(params);
  SQuarlCreationParameters parameters = openGLParameters();
  parameters.windowHandle = &given;
  ASSERT_TRUE(make(parameters));
  clock.now += 20;
  EXPECT_TRUE(device->run());
  recorder.take();
  device->closeDevice();
  EXPECT_TRUE(logged("closeDevice() was called"));
  clock.now += 20;
  // After closeDevice, run returns false and sends no frame, even though time has passed.
  EXPECT_FALSE(device->run());
  EXPECT_TRUE(recorder.take().empty());
  EXPECT_FALSE(given.hidden);
  device->drop();
  device = nullptr;
}

TEST_F(DeviceTest, TheLayersReasonIsLoggedAsTheTextItIs) {
  system.refuseWindow = true;
  // The layer hands over UTF-8. The check below compares the logged wide text unit by unit with
  // the same characters in UTF-16.
  system.refusal = "Fen\xC3\xAAtre refus\xC3\xA9" "e \xE2\x98\x80";
  EXPECT_EQ(make(openGLParameters()), nullptr);
  bool found = false;
  for (const LoggedLine& line : lines) found = found || line.wide == u"Fen\u00EAtre refus\u00E9e \u2600";
  EXPECT_TRUE(found);
}

TEST_F(DeviceTest, AnAddressWithANulInsideIsRefused) {
  ASSERT_TRUE(make());
  const char text[] = "https://example.org/\0.evil.example/";
  stringc url;
  // sizeof - 1 drops only the terminating NUL, so the embedded NUL and everything after it belong
  // to the string.
  url.assign(text, sizeof text - 1);
  EXPECT_FALSE(device->openURL(url));
  // The address was refused before the system was asked.
  EXPECT_TRUE(system.openedURLs.empty());
  EXPECT_TRUE(device->openURL(stringc("https://example.org/")));
}

TEST_F(DeviceTest, ALaterCopysRequestRaisesTheWindowThroughTheFrameLoop) {
  // XDG_RUNTIME_DIR points at a temporary folder for the duration of the test.
  test::EnvTempDir runtime("XDG_RUNTIME_DIR");
  ASSERT_TRUE(make());
  CSingleInstanceGuard guard("Device Raise Test");
  ASSERT_FALSE(guard.isSecondInstance());
  // The guard raises this window when a later copy asks.
  guard.setMainWindow(&window());
  device->run();
  journal.clear();

  CSingleInstanceGuard later("Device Raise Test");
  // A second guard with the same name finds the first and sends its request.
  ASSERT_TRUE(later.isSecondInstance());
  // The request arrives on the guard's own thread; the frame loop raises the window.
  for (int i = 0; i < 200 && journal.empty(); ++i) {
    // Up to 200 runs, 5 ms apart, about a second, for the request to arrive.
    device->run();
    if (journal.empty()) usleep(5000);
  }
  EXPECT_EQ(journal, (Journal{"window raise"}));
  device->run();
  // A further run does not raise the window again.
  EXPECT_EQ(journal, (Journal{"window raise"}));
  guard.close();
}

TEST_F(DeviceTest, SleepCanKeepTheTimeAsleepFromTheGame) {
  ASSERT_TRUE(make());
  system.sleepMovesClock = true;
  device->run();
  const u32 before = device->getTimer()->getTime();
  // The 100 ms slept with the flag set are kept from the game's time, and the timer is left
  // running.
  device->sleep(100, true);
  device->getTimer()->tick();
  EXPECT_EQ(device->getTimer()->getTime(), before);
  EXPECT_FALSE(device->getTimer()->isStopped());
  device->sleep(100, false);
  device->getTimer()->tick();
  EXPECT_EQ(device->getTimer()->getTime(), before + 100);
  // The first 1 is the sleep of the earlier run; each call to sleep passes its 100 ms to the
  // system.
  EXPECT_EQ(system.sleeps, (std::vector<u32>{1, 100, 100}));
}

TEST_F(DeviceTest, GammaRampsCaptionAndAddresses) {
  ASSERT_TRUE(make());
  // Red, green and blue gammas, then two values passed to calculateGammaRamp as its last two
  // arguments, in the same order.
  ASSERT_TRUE(device->setGammaRamp(1.0f, 2.0f, 0.5f, 0.25f, 0.5f));
  u16 expected[3][256];
  CQuarlDeviceStub::calculateGammaRamp(expected[0], 1.0f, 0.25f, 0.5f);
  CQuarlDeviceStub::calculateGammaRamp(expected[1], 2.0f, 0.25f, 0.5f);
  CQuarlDeviceStub::calculateGammaRamp(expected[2], 0.5f, 0.25f, 0.5f);
  EXPECT_TRUE(std::equal(expected[0], expected[0] + 256, system.gammaRed));
  EXPECT_TRUE(std::equal(expected[1], expected[1] + 256, system.gammaGreen));
  EXPECT_TRUE(std::equal(expected[2], expected[2] + 256, system.gammaBlue));
  f32 red = 0, green = 0, blue = 0, brightness = 7, contrast = 7;
  ASSERT_TRUE(device->getGammaRamp(red, green, blue, brightness, contrast));
  EXPECT_EQ(red, CQuarlDeviceStub::gammaFromRamp(expected[0]));
  EXPECT_EQ(green, CQuarlDeviceStub::gammaFromRamp(expected[1]));
  EXPECT_EQ(blue, CQuarlDeviceStub::gammaFromRamp(expected[2]));
  // brightness and contrast come back as 0, not as the values set.
  EXPECT_EQ(brightness, 0.0f);
  EXPECT_EQ(contrast, 0.0f);

  system.gammaWorks = false;
  brightness = contrast = 7;
  EXPECT_FALSE(device->getGammaRamp(red, green, blue, brightness, contrast));
  // They are zeroed on failure as well.
  EXPECT_EQ(brightness, 0.0f);
  EXPECT_FALSE(device->setGammaRamp(1.0f, 1.0f, 1.0f, 0.0f, 0.0f));

  device->setWindowCaption(stringw(u"Rainholm \u2600"));
  EXPECT_EQ(window().caption, u"Rainholm \u2600");

  // An https address is forwarded. The ftp one is refused and logged as a warning.
  EXPECT_TRUE(device->openURL("https://example.org/"));
  EXPECT_FALSE(device->openURL("ftp://example.org/"));
  EXPECT_TRUE(logged("Unable to open URL: ftp://example.org/", ELL_WARNING));
}

}  // namespace
}  // namespace quarl
