// The platform device on a real window under the test's own X server: the window it opens, a
// typed key arriving as one key-down, Alt combinations from real X input, the mouse held
// outside the window, resizes and close requests. The video driver is a stand-in of type 3,
// so the window is made for OpenGL but no context is needed.
#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Events.h"
#include "engine/core/Logger.h"
#include "engine/platform/DeviceFactories.h"
#include "engine/platform/QuarlDeviceWin32.h"
#include "engine/platform/os/Display.h"
#include "engine/platform/os/Window.h"
#include "engine/video/NullDriver.h"
#include "tests/platform/os/XSession.h"

namespace quarl {
namespace {

// Inherits all of the null driver's behaviour but reports type 3, the type the fixtures ask for
// and install a factory under.
class StandInDriver : public video::CNullVideoDriver {
public:
  using CNullVideoDriver::CNullVideoDriver;
  u32 getDriverType() const override { return 3; }
};

DeviceObject<video::IVideoDriver> makeStandIn(const SQuarlCreationParameters& parameters, io::IFileSystem* files) {
  return makeDeviceObject<video::IVideoDriver>(new StandInDriver(parameters, files));
}

// One key record: down is true for a key-down and false otherwise; the modifier flags are copied
// per key so Alt and Shift can be checked on each one.
struct KeySeen {
  bool down;
  u32 key;
  wchar character;
  bool shift, control, alt;
};

// Logs every event type in arrival order, plus key details, the last left-button release position
// and the last resize size; onEvent claims an event only when its type equals consumeType.
class Recorder : public IEventHandler {
public:
  // Subscribes to every category so no event is filtered out before onEvent.
  Recorder() { addEventMask(EventCategory::All); }
  bool onEvent(IEvent* event) override {
    types.push_back(event->getType());
    // The down flag compares the exact type with key-down, so any other key-input type is recorded
    // as not down.
    if (event->isKindOf(EventTypeId::IEventKeyInput)) {
      auto* k = static_cast<IEventKeyInput*>(event);
      keys.push_back({event->getType() == EventTypeId::CEventKeyInputDown, k->getKeyCode(), k->getCharacter(),
                      k->isShiftDown(), k->isControlDown(), k->isAltDown()});
    }
    if (event->getType() == EventTypeId::CEventMouseInputLMouseUp) {
      auto* m = static_cast<IEventMouseInput*>(event);
      lastUpX = m->getX();
      lastUpY = m->getY();
    }
    if (event->getType() == EventTypeId::CEventWindowResized) {
      auto* r = static_cast<CEventWindowResized*>(event);
      resizedTo = {r->getWidth(), r->getHeight()};
    }
    // Returning true marks the event as handled; the default 0xFFFFFFFF matches no type, so
    // nothing is claimed unless a test sets consumeType.
    return event->getType() == consumeType;
  }
  bool saw(u32 type) const {
    for (u32 t : types)
      if (t == type) return true;
    return false;
  }
  // Resets only types and keys; lastUpX, lastUpY, resizedTo and consumeType keep their values
  // across a clear.
  void clear() {
    types.clear();
    keys.clear();
  }

  std::vector<u32> types;
  std::vector<KeySeen> keys;
  s32 lastUpX = 0, lastUpY = 0;
  dimension2d<u32> resizedTo;
  u32 consumeType = 0xFFFFFFFFu;
};

class DeviceWindowTest : public testing::Test {
protected:
  // Skips when no X display is available; the type 3 factory is installed before the device is
  // created because the driver is made during creation, on a 320x240 window.
  void SetUp() override {
    if (!test::ensureDisplay()) GTEST_SKIP() << "no X display";
    DeviceFactories::installVideoDriver(3, &makeStandIn);
    SQuarlCreationParameters parameters;
    parameters.driverType = 3;
    parameters.bits = 32;
    parameters.windowWidth = 320;
    parameters.windowHeight = 240;
    device = createQuarlDeviceWin32(parameters);
    ASSERT_NE(device, nullptr);
    // Registered before the first run, so the window's earliest events reach the recorder.
    device->addEventHandler(&recorder, 0);
    window = device->getWindow();
    ASSERT_NE(window, nullptr);
  }

  void TearDown() override {
    if (device) device->drop();
    DeviceFactories::installVideoDriver(3, nullptr);
  }

  // Runs the loop until done says so; each run takes one record or steps one frame.
  bool runUntil(const std::function<bool()>& done, int runs = 4000) {
    // done is checked before each run; if run returns false the loop stops and done's current
    // answer is returned. When done is already true, nothing runs at all.
    for (int i = 0; i < runs; ++i) {
      if (done()) return true;
      if (!device->run()) return done();
    }
    return done();
  }

  // Lets the records the server still owes the window arrive and be handled.
  void drain() {
    // A fixed count of runs, not a wait for any condition.
    for (int i = 0; i < 150; ++i) device->run();
  }
  // The same, forgetting what they were.
  void settle() {
    drain();
    recorder.clear();
  }

  // The window in front with the keyboard focus and the pointer over it.
  bool focus() {
    // Puts the pointer 40 right and 30 down from the window's position, then settle discards the
    // events this causes before focus is checked.
    window->raise();
    s32 x = 0, y = 0;
    window->position(x, y);
    if (test::xdotool("mousemove " + std::to_string(x + 40) + " " + std::to_string(y + 30)) != 0) return false;
    settle();
    return window->hasFocus();
  }

  // Key-downs only, in arrival order, rebuilt on every call.
  std::vector<KeySeen> downs() const {
    std::vector<KeySeen> result;
    for (const KeySeen& k : recorder.keys)
      if (k.down) result.push_back(k);
    return result;
  }

  Recorder recorder;
  CQuarlDeviceWin32* device = nullptr;
  os::Window* window = nullptr;
};

TEST_F(DeviceWindowTest, OpensItsWindowAndMakesTheDriverOnIt) {
  // The device records the os::Window object itself as its window handle, not the native X window.
  EXPECT_EQ(device->getCreationParameters().windowHandle, static_cast<void*>(window));
  EXPECT_EQ(std::string(SDL_GetWindowTitle(static_cast<SDL_Window*>(window->handle()))), "Quarl Title");
  u32 width = 0, height = 0;
  window->clientSize(width, height);
  EXPECT_EQ(width, 320u);
  EXPECT_EQ(height, 240u);
  // Visibility may come only after later records are handled, so it is polled through the loop.
  EXPECT_TRUE(runUntil([&] { return window->isVisible(); }));
  EXPECT_TRUE(device->isWindowVisible());
  EXPECT_EQ(getDevice(), device);
}

TEST_F(DeviceWindowTest, ATypedKeyIsOneKeyDownWithCodeAndCharacter) {
  // Clears the window's startup events so only the pushed ones are counted.
  settle();
  const u32 id = SDL_GetWindowID(static_cast<SDL_Window*>(window->handle()));
  SDL_Event key;
  SDL_zero(key);
  key.type = SDL_KEYDOWN;
  key.key.windowID = id;
  key.key.state = SDL_PRESSED;
  key.key.keysym.scancode = SDL_SCANCODE_A;
  key.key.keysym.sym = SDLK_a;
  SDL_Event text;
  SDL_zero(text);
  text.type = SDL_TEXTINPUT;
  text.text.windowID = id;
  text.text.text[0] = 'a';
  // A key-down, a text input of 'a' and a key-up go straight into SDL's queue for this window's
  // id; the text must not become a second key-down.
  ASSERT_EQ(SDL_PushEvent(&key), 1);
  ASSERT_EQ(SDL_PushEvent(&text), 1);
  key.type = SDL_KEYUP;
  key.key.state = SDL_RELEASED;
  ASSERT_EQ(SDL_PushEvent(&key), 1);

  ASSERT_TRUE(runUntil([&] { return recorder.saw(EventTypeId::CEventKeyInputUp); }));
  // Drained after the key-up so any late key-down would still be counted.
  drain();
  ASSERT_EQ(downs().size(), 1u);
  // The code is the uppercase 'A' while the character is the lowercase 'a' from the text input.
  EXPECT_EQ(downs()[0].key, static_cast<u32>('A'));
  EXPECT_EQ(downs()[0].character, u'a');
}

TEST_F(DeviceWindowTest, RealAltCombinationsGiveOnlyAltEnter) {
  if (test::xdotool("version") != 0) GTEST_SKIP() << "no xdotool";
  ASSERT_TRUE(focus());
  // The wait below ends on the key-up of B, the last key typed.
  ASSERT_EQ(test::xdotool("key a alt+f alt+Return shift+b"), 0);
  ASSERT_TRUE(runUntil([&] {
    for (const KeySeen& k : recorder.keys)
      if (!k.down && k.key == 'B') return true;
    return false;
  }));
  drain();
  // The X server types text for Alt+F; the application sees none of it.
  const std::vector<KeySeen> seen = downs();
  // Four downs: a, Return with Alt, code 0x10, then B; Alt+F yields none, and no Alt key-down
  // appears.
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].key, static_cast<u32>('A'));
  EXPECT_EQ(seen[0].character, u'a');
  // Return arrives as code 13 with character 13, Alt set and Shift clear.
  EXPECT_EQ(seen[1].key, 13u);
  EXPECT_EQ(seen[1].character, 13);
  EXPECT_TRUE(seen[1].alt);
  EXPECT_FALSE(seen[1].shift);
  EXPECT_EQ(seen[2].key, 0x10u);
  EXPECT_EQ(seen[3].key, static_cast<u32>('B'));
  EXPECT_EQ(seen[3].character, u'B');
  EXPECT_TRUE(seen[3].shift);
}

TEST_F(DeviceWindowTest, AButtonReleasedOutsideTheWindowStillComesUp) {
  if (test::xdotool("version") != 0) GTEST_SKIP() << "no xdotool";
  ASSERT_TRUE(focus());
  s32 x = 0, y = 0;
  window->position(x, y);
  // The window must sit at least 60,50 from the screen origin so the release point 50,40 up and
  // left of it stays on screen.
  ASSERT_GE(x, 60);
  ASSERT_GE(y, 50);
  ASSERT_EQ(test::xdotool("mousedown 1"), 0);
  ASSERT_TRUE(runUntil([&] { return recorder.saw(EventTypeId::CEventMouseInputLMouseDown); }));
  // Pressing inside the window takes one mouse capture.
  EXPECT_EQ(device->getCaptureCount(), 1);
  ASSERT_EQ(test::xdotool("mousemove " + std::to_string(x - 50) + " " + std::to_string(y - 40) + " mouseup 1"), 0);
  ASSERT_TRUE(runUntil([&] { return recorder.saw(EventTypeId::CEventMouseInputLMouseUp); }));
  // Coordinates are taken from the window's position, so releasing 50 left and 40 above it gives
  // -50, -40.
  EXPECT_EQ(recorder.lastUpX, -50);
  EXPECT_EQ(recorder.lastUpY, -40);
  // The release ends the capture: the count is back to 0 and the window no longer holds it.
  EXPECT_EQ(device->getCaptureCount(), 0);
  EXPECT_FALSE(window->hasMouseCapture());
}

TEST_F(DeviceWindowTest, ResizeReachesTheDriver) {
  settle();
  window->setClientSize(400, 300);
  ASSERT_TRUE(runUntil([&] { return recorder.saw(EventTypeId::CEventWindowResized); }));
  // The resize event must carry the new 400x300, and the driver's screen size must follow it.
  EXPECT_EQ(recorder.resizedTo, (dimension2d<u32>(400, 300)));
  EXPECT_EQ(device->getDeviceVideoDriver()->getScreenSize(), (dimension2d<u32>(400, 300)));
}

TEST_F(DeviceWindowTest, CloseRequestKeepsTheWindowWhenTakenAndEndsTheLoopOtherwise) {
  settle();
  SDL_Event quit;
  SDL_zero(quit);
  quit.type = SDL_QUIT;

  // With the close request claimed by the recorder, the device stays open and run keeps returning
  // true.
  recorder.consumeType = EventTypeId::CEventSystemFlowCloseRequest;
  ASSERT_EQ(SDL_PushEvent(&quit), 1);
  ASSERT_TRUE(runUntil([&] { return recorder.saw(EventTypeId::CEventSystemFlowCloseRequest); }));
  EXPECT_FALSE(device->isClosed());
  EXPECT_TRUE(device->run());

  // The default lets the second request go unclaimed: the device closes, a close event is sent,
  // run returns false and the window is hidden.
  recorder.consumeType = 0xFFFFFFFFu;
  recorder.clear();
  ASSERT_EQ(SDL_PushEvent(&quit), 1);
  ASSERT_TRUE(runUntil([&] { return device->isClosed(); }));
  EXPECT_TRUE(recorder.saw(EventTypeId::CEventSystemFlowClose));
  EXPECT_FALSE(device->run());
  EXPECT_FALSE(window->isVisible());
}

// The window each Direct3D stand-in was made on.
void* direct3DWindow = nullptr;

DeviceObject<video::IVideoDriver> makeDirect3DStandIn(const SQuarlCreationParameters& parameters,
                                                      io::IFileSystem* files) {
  direct3DWindow = parameters.windowHandle;
  return makeDeviceObject<video::IVideoDriver>(new StandInDriver(parameters, files));
}

TEST(DeviceDirect3DWindow, DriversAreGivenTheSystemsWindowOfTheDevicesWindow) {
  if (!test::ensureDisplay()) GTEST_SKIP() << "no X display";
  for (u32 type : {1u, 2u}) {
    SCOPED_TRACE(type);
    DeviceFactories::installVideoDriver(type, &makeDirect3DStandIn);
    SQuarlCreationParameters parameters;
    parameters.driverType = type;
    parameters.bits = 32;
    parameters.windowWidth = 320;
    parameters.windowHeight = 240;
    // Reset before each creation so a value left from type 1 cannot satisfy the checks for type 2.
    direct3DWindow = nullptr;
    CQuarlDeviceWin32* device = createQuarlDeviceWin32(parameters);
    ASSERT_NE(device, nullptr);
    os::Window* window = device->getWindow();
    ASSERT_NE(window, nullptr);
    // An X window of the asked size, the one under the device's window.
    EXPECT_NE(direct3DWindow, static_cast<void*>(window));
    EXPECT_EQ(direct3DWindow, window->nativeHandle());
    unsigned width = 0, height = 0;
    EXPECT_TRUE(test::xWindowSize(reinterpret_cast<uintptr_t>(direct3DWindow), width, height));
    EXPECT_EQ(width, 320u);
    EXPECT_EQ(height, 240u);
    // The device's own record keeps its window.
    EXPECT_EQ(device->getCreationParameters().windowHandle, static_cast<void*>(window));
    // Dropping the device and clearing the slot on each pass leaves no factory behind for the next
    // type or later tests.
    device->drop();
    DeviceFactories::installVideoDriver(type, nullptr);
  }
}

// Last in the file: the window manager it starts stays on this process's server.
TEST(DeviceFullScreen, CoversTheDesktopAndTellsTheDriver) {
  if (!test::ensureDisplay()) GTEST_SKIP() << "no X display";
  if (!test::ensureWindowManager()) GTEST_SKIP() << "no window manager (jwm)";
  DeviceFactories::installVideoDriver(3, &makeStandIn);
  SQuarlCreationParameters parameters;
  parameters.driverType = 3;
  parameters.bits = 32;
  parameters.fullscreen = true;
  CQuarlDeviceWin32* device = createQuarlDeviceWin32(parameters);
  ASSERT_NE(device, nullptr);
  Recorder recorder;
  device->addEventHandler(&recorder, 0);
  os::DisplayMode mode;
  ASSERT_TRUE(os::desktopMode(mode));
  const dimension2d<u32> desktop(mode.width, mode.height);
  // The driver may not have the desktop size at creation, so the loop runs until it does, for at
  // most 4000 runs.
  for (int i = 0; i < 4000 && device->getDeviceVideoDriver()->getScreenSize() != desktop; ++i) device->run();
  EXPECT_EQ(device->getDeviceVideoDriver()->getScreenSize(), desktop);
  // The resize event carries the desktop size as well.
  EXPECT_EQ(recorder.resizedTo, desktop);
  EXPECT_EQ(device->getWindow()->mode(), os::WindowMode::Fullscreen);
  EXPECT_TRUE(device->isFullscreen());
  device->drop();
  DeviceFactories::installVideoDriver(3, nullptr);
}

TEST(DeviceHook, GetDeviceMakesTheNullDeviceWithoutAWindow) {
  // Only the hook is installed; getDevice then makes a device itself, with driver type 0 and no
  // window.
  installQuarlDeviceWin32();
  CQuarlDeviceStub* made = getDevice();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->getCreationParameters().driverType, 0u);
  EXPECT_EQ(static_cast<CQuarlDeviceWin32*>(made)->getWindow(), nullptr);
  // run still returns true without a window.
  EXPECT_TRUE(made->run());
  made->drop();
  // With the platform-device hook cleared, getDevice returns null again.
  DeviceFactories::installPlatformDevice(nullptr);
  EXPECT_EQ(getDevice(), nullptr);
}

}  // namespace
}  // namespace quarl
