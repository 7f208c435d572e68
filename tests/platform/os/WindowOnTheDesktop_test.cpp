// The device's window on a desktop as players have it: a private Xvfb with jwm and a panel along
// the bottom edge, the server's own record of every map and resize. The device starts as a
// program starts it, made at the default 800 x 600 and then given the size and mode it keeps
// before its first frame; the window is first mapped at that size and mode and never resized
// after. A windowed window, whenever it becomes one, lies whole (frame and all) on the part of
// the screen the panel leaves free, or starts at that part's top when its frame is taller.
// Each case runs in a process of its own: each starts its own X server at its own size.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Events.h"
#include "engine/platform/DeviceFactories.h"
#include "engine/platform/QuarlDeviceWin32.h"
#include "engine/platform/os/GLContext.h"
#include "engine/platform/os/Window.h"
#include "engine/video/NullDriver.h"
#include "engine/video/opengl/GLDriver.h"
#include "tests/platform/os/XSession.h"

namespace quarl {
namespace {

using test::XRect;
using test::XWindowRecorder;

constexpr int kPanelHeight = 25;

class DrawlessDriver : public video::CNullVideoDriver {
public:
  using CNullVideoDriver::CNullVideoDriver;
  u32 getDriverType() const override { return 3; }
};

DeviceObject<video::IVideoDriver> makeDrawless(const SQuarlCreationParameters& parameters, io::IFileSystem* files) {
  return makeDeviceObject<video::IVideoDriver>(new DrawlessDriver(parameters, files));
}

// The size the driver draws at when each frame is rendered.
class RenderSizes : public IEventHandler {
public:
  explicit RenderSizes(CQuarlDeviceWin32*& device) : device(device) { addEventMask(EventCategory::All); }
  bool onEvent(IEvent* event) override {
    if (event->getType() == EventTypeId::CEventSystemFlowRender && device->getDeviceVideoDriver())
      sizes.push_back(device->getDeviceVideoDriver()->getScreenSize());
    return false;
  }
  CQuarlDeviceWin32*& device;
  std::vector<dimension2d<u32>> sizes;
};

struct Screen {
  int width, height;
};

class WindowOnTheDesktop : public testing::Test {
protected:
  void start(Screen screen) {
    test::requestScreenSize(screen.width, screen.height);
    test::requestBottomPanel(kPanelHeight);
    if (!test::ensureDisplay()) GTEST_SKIP() << "no X display";
    if (!test::ownsDisplay() || !test::ensureWindowManager())
      GTEST_SKIP() << "needs a private display of its own size with a window manager and its panel";
    ASSERT_TRUE(test::xWorkArea(area));
    ASSERT_EQ(area, (XRect{0, 0, screen.width, screen.height - kPanelHeight}));
    recorder = std::make_unique<XWindowRecorder>();
    ASSERT_TRUE(recorder->ready());
    DeviceFactories::installVideoDriver(3, &makeDrawless);
    installed = true;
  }

  void TearDown() override {
    if (device) device->drop();
    if (installed) DeviceFactories::installVideoDriver(3, nullptr);
  }

  // The device as a program makes it: the default window, the driver of type 3, the desktop's
  // size for full screen.
  void makeDevice() {
    SQuarlCreationParameters parameters;
    parameters.driverType = 3;
    parameters.bits = 32;
    parameters.useDesktopSize = true;
    device = createQuarlDeviceWin32(parameters);
    ASSERT_NE(device, nullptr);
    device->addEventHandler(&renders, 0);
  }

  void apply(bool fullScreen, u32 width, u32 height) {
    SQuarlCreationParameters parameters = device->getCreationParameters();
    parameters.fullscreen = fullScreen;
    parameters.windowWidth = width;
    parameters.windowHeight = height;
    ASSERT_TRUE(device->setParameters(parameters));
  }

  unsigned long xWindow() const { return reinterpret_cast<unsigned long>(device->getWindow()->nativeHandle()); }

  // Steps the device until done says so, taking the server's records between steps; a
  // generous bound for a loaded machine.
  bool runUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 4000; ++i) {
      recorder->take();
      if (done()) return true;
      if (!device->run()) break;
      if (i % 20 == 19) device->sleep(5, false);
    }
    recorder->take();
    return done();
  }

  bool mapped(unsigned long window) const {
    for (const XWindowRecorder::Change& change : recorder->of(window))
      if (change.kind == XWindowRecorder::Kind::Map) return true;
    return false;
  }

  bool hasSize(unsigned long window, int width, int height) const {
    unsigned w = 0, h = 0;
    return test::xWindowSize(window, w, h) && int(w) == width && int(h) == height;
  }

  // The frame, when the manager has framed the window at that client size.
  bool framedAt(unsigned long window, int width, int height, XRect& frame) const {
    bool extentsKnown = false;
    return hasSize(window, width, height) && test::xFrameRect(window, frame, &extentsKnown) && extentsKnown &&
           frame.width > width && frame.height > height;
  }

  // Inside the area and centred in it, or at its left or top edge where the frame is wider or
  // taller.
  static void expectPlaced(const XRect& frame, const XRect& area) {
    SCOPED_TRACE("frame " + std::to_string(frame.width) + "x" + std::to_string(frame.height) + "+" +
                 std::to_string(frame.x) + "+" + std::to_string(frame.y));
    if (frame.width <= area.width) {
      EXPECT_GE(frame.x, area.x);
      EXPECT_LE(frame.x + frame.width, area.x + area.width);
      EXPECT_NEAR(frame.x - area.x, area.x + area.width - (frame.x + frame.width), 1);
    } else {
      EXPECT_EQ(frame.x, area.x);
    }
    if (frame.height <= area.height) {
      EXPECT_GE(frame.y, area.y);
      EXPECT_LE(frame.y + frame.height, area.y + area.height);
      EXPECT_NEAR(frame.y - area.y, area.y + area.height - (frame.y + frame.height), 1);
    } else {
      EXPECT_EQ(frame.y, area.y);
    }
  }

  // What the server did, for failure messages.
  std::string describe() const {
    std::string text;
    for (const XWindowRecorder::Change& change : recorder->changes()) {
      text += change.kind == XWindowRecorder::Kind::Map     ? " map "
              : change.kind == XWindowRecorder::Kind::Unmap ? " unmap "
                                                            : " size ";
      text += std::to_string(change.window);
      if (change.kind == XWindowRecorder::Kind::Configure)
        text += " " + std::to_string(change.width) + "x" + std::to_string(change.height);
      text += ";";
    }
    return text;
  }

  XRect area;
  std::unique_ptr<XWindowRecorder> recorder;
  bool installed = false;
  CQuarlDeviceWin32* device = nullptr;
  RenderSizes renders{device};
};

struct StartCase {
  const char* name;
  Screen screen;
  bool fullScreen;
  int width, height;  // the client size the window keeps
};

const StartCase kStarts[] = {
    {"FullScreenOn1366x768", {1366, 768}, true, 1366, 768},
    {"FullScreenOn1024x768", {1024, 768}, true, 1024, 768},
    {"Window1024x720On1366x768", {1366, 768}, false, 1024, 720},
};

class WindowStart : public WindowOnTheDesktop, public testing::WithParamInterface<StartCase> {};

TEST_P(WindowStart, IsFirstMappedAtTheSizeItKeeps) {
  const StartCase& start = GetParam();
  WindowOnTheDesktop::start(start.screen);
  if (IsSkipped() || HasFatalFailure()) return;
  makeDevice();
  ASSERT_NE(device, nullptr);
  apply(start.fullScreen, u32(start.width), u32(start.height));
  recorder->take();
  // Nothing of the program is on the screen before its first frame.
  for (const XWindowRecorder::Change& change : recorder->changes())
    EXPECT_NE(change.kind, XWindowRecorder::Kind::Map) << "a window was mapped before the first frame:" << describe();
  const unsigned long window = xWindow();
  ASSERT_NE(window, 0u);
  recorder->watch(window);

  ASSERT_TRUE(runUntil([&] { return mapped(window) && hasSize(window, start.width, start.height); }))
      << "the window was never shown at " << start.width << "x" << start.height << ": " << describe() << " now "
      << xWindow() << " visible " << device->getWindow()->isVisible();
  XRect frame;
  if (!start.fullScreen) {
    ASSERT_TRUE(runUntil([&] { return framedAt(window, start.width, start.height, frame); }));
  }
  // Frames enough for the window manager to have finished whatever it would still do.
  for (int i = 0; i < 50; ++i) device->run();
  recorder->take();

  // From the map on, the window has one size: the one it was shown at.
  const std::vector<XWindowRecorder::Change> changes = recorder->of(window);
  int width = -1, height = -1;
  bool shown = false;
  for (const XWindowRecorder::Change& change : changes) {
    if (change.kind == XWindowRecorder::Kind::Configure) {
      width = change.width;
      height = change.height;
      if (shown) {
        EXPECT_TRUE(width == start.width && height == start.height)
            << "resized to " << width << "x" << height << " after it was shown";
      }
    } else if (change.kind == XWindowRecorder::Kind::Map && !shown) {
      shown = true;
      EXPECT_EQ(width, start.width) << "first mapped at " << width << "x" << height;
      EXPECT_EQ(height, start.height) << "first mapped at " << width << "x" << height;
    }
  }
  EXPECT_TRUE(shown);
  // Its first frame is drawn at that size.
  ASSERT_FALSE(renders.sizes.empty());
  EXPECT_EQ(renders.sizes.front(), dimension2d<u32>(u32(start.width), u32(start.height)));

  if (start.fullScreen) {
    EXPECT_TRUE(test::xFrameRect(window, frame));
    EXPECT_EQ(frame, (XRect{0, 0, start.screen.width, start.screen.height}));
  } else {
    expectPlaced(frame, area);
  }
}

INSTANTIATE_TEST_SUITE_P(Starts, WindowStart, testing::ValuesIn(kStarts),
                         [](const testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

// From full screen to windows of a size taller than the free part of the screen and of one that
// fits, and through a change of driver: each time the whole frame is on the free part.
TEST_F(WindowOnTheDesktop, AWindowLeavingFullScreenOrChangingKeepsClearOfThePanel) {
  start({1366, 768});
  if (IsSkipped() || HasFatalFailure()) return;
  makeDevice();
  ASSERT_NE(device, nullptr);
  apply(true, 1366, 768);
  const unsigned long window = xWindow();
  recorder->watch(window);
  ASSERT_TRUE(runUntil([&] { return mapped(window) && hasSize(window, 1366, 768); }));

  struct Step {
    const char* what;
    int width, height;
    u32 driver;
  };
  const Step steps[] = {
      {"full screen off: 1024 x 720, taller with its frame than the free part", 1024, 720, 3},
      {"800 x 600, which fits", 800, 600, 3},
      {"the null driver and back", 800, 600, 0},
      {"back to 1024 x 720", 1024, 720, 3},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    SQuarlCreationParameters parameters = device->getCreationParameters();
    parameters.fullscreen = false;
    parameters.windowWidth = u32(step.width);
    parameters.windowHeight = u32(step.height);
    if (step.driver != 3) {
      parameters.driverType = step.driver;
      device->setParameters(parameters);
      parameters.driverType = 3;
    }
    ASSERT_TRUE(device->setParameters(parameters));
    XRect frame;
    // The manager may take a while to frame the window again after full screen; until it has,
    // the frame is not known and the window not yet placed.
    ASSERT_TRUE(runUntil([&] {
      if (!framedAt(xWindow(), step.width, step.height, frame)) return false;
      return frame.height > area.height ? frame.y == area.y
                                        : frame.y >= area.y && frame.y + frame.height <= area.y + area.height;
    })) << "frame "
        << frame.width << "x" << frame.height << "+" << frame.x << "+" << frame.y;
    expectPlaced(frame, area);
  }
}

// From the window's showing to its first frame, the screen where the window comes shows the
// desktop that was there and then that frame, nothing between: not the window manager's
// background painted as it maps its frame, nor an empty window.
struct FirstPictureCase {
  const char* name;
  bool fullScreen;
  int width, height;
};

const FirstPictureCase kFirstPictures[] = {
    {"FullScreen", true, 1366, 768},
    {"Window1024x720", false, 1024, 720},
};

class FirstPicture : public WindowOnTheDesktop, public testing::WithParamInterface<FirstPictureCase> {};

std::string colourList(const std::vector<unsigned long>& colours) {
  std::string text;
  char item[16];
  for (unsigned long rgb : colours) {
    std::snprintf(item, sizeof item, " %06lx", rgb);
    text += item;
  }
  return text;
}

// The first frame each case draws: this colour with its top quarter in another, so that it is
// seen the right way up.
constexpr unsigned long kFrame = 0x2a6fd0, kTop = 0xe0c040;

// The screen at points a window of that size covers wherever the manager places it: the middle
// of the free part of the screen, and around it.
class FirstPictureWatch {
public:
  FirstPictureWatch(const XRect& area, int width, int height) : watch(pointsOf(area, width, height)) {}

  bool ready() const { return watch.ready(); }
  void waitStarted() const {
    while (!watch.started()) std::this_thread::yield();
  }
  bool showsTheFrame() const { return watch.allShow(frameColours); }
  void stopAfter(unsigned readings) { watch.stopAfter(readings); }

  // The desktop first (the first reading, before the showing), then the frame for good.
  void expectDesktopThenFrame() const {
    for (size_t i = 0; i < points.size(); ++i) {
      const std::vector<unsigned long>& colours = watch.colours()[i];
      ASSERT_FALSE(colours.empty());
      std::vector<unsigned long> expected = {colours.front(), frameColours[i]};
      if (colours.front() == frameColours[i]) expected.pop_back();
      EXPECT_EQ(colours, expected) << "at " << points[i].x << "," << points[i].y << " the screen showed"
                                   << colourList(colours);
    }
  }

private:
  std::vector<test::XScreenWatch::Point> pointsOf(const XRect& area, int width, int height) {
    const int middleX = area.x + area.width / 2, middleY = area.y + area.height / 2;
    points = {{middleX, middleY}};
    frameColours = {kFrame};
    for (int dx : {-width / 2 + 40, width / 2 - 40}) {
      for (int dy : {-height / 2 + 60, height / 2 - 60}) {
        points.push_back({middleX + dx, middleY + dy});
        frameColours.push_back(dy < 0 ? kTop : kFrame);
      }
    }
    return points;
  }

  std::vector<test::XScreenWatch::Point> points;
  std::vector<unsigned long> frameColours;
  test::XScreenWatch watch;
};

TEST_P(FirstPicture, TheWindowsFirstPictureOnTheScreenIsItsFirstFrame) {
  const FirstPictureCase& start = GetParam();
  WindowOnTheDesktop::start({1366, 768});
  if (IsSkipped() || HasFatalFailure()) return;
  os::WindowParams params;
  params.caption = u"First picture";
  params.width = u32(start.width);
  params.height = u32(start.height);
  params.x = params.y = os::kWindowCentered;
  params.mode = start.fullScreen ? os::WindowMode::Fullscreen : os::WindowMode::Windowed;
  params.openGL = true;
  params.hidden = true;
  auto window = os::Window::create(params);
  ASSERT_TRUE(window);
  auto context = os::GLContext::create(*window, params.gl);
  ASSERT_TRUE(context);
  ASSERT_TRUE(context->makeCurrent());
  using ClearColor = void (*)(float, float, float, float);
  using Flag = void (*)(unsigned);
  using Scissor = void (*)(int, int, int, int);
  auto clearColor = reinterpret_cast<ClearColor>(os::GLContext::getProcAddress("glClearColor"));
  auto clear = reinterpret_cast<Flag>(os::GLContext::getProcAddress("glClear"));
  auto enable = reinterpret_cast<Flag>(os::GLContext::getProcAddress("glEnable"));
  auto disable = reinterpret_cast<Flag>(os::GLContext::getProcAddress("glDisable"));
  auto scissor = reinterpret_cast<Scissor>(os::GLContext::getProcAddress("glScissor"));
  ASSERT_TRUE(clearColor && clear && enable && disable && scissor);

  FirstPictureWatch watch(area, start.width, start.height);
  ASSERT_TRUE(watch.ready());
  watch.waitStarted();

  window->showWithNextFrame();
  clearColor(0x2a / 255.0f, 0x6f / 255.0f, 0xd0 / 255.0f, 1.0f);
  clear(0x4000);  // GL_COLOR_BUFFER_BIT
  enable(0x0C11);  // GL_SCISSOR_TEST
  scissor(0, start.height * 3 / 4, start.width, start.height / 4);
  clearColor(0xe0 / 255.0f, 0xc0 / 255.0f, 0x40 / 255.0f, 1.0f);
  clear(0x4000);
  disable(0x0C11);
  context->swapBuffers();
  // The window's events handled as a program does, until the frame is on the screen everywhere,
  // then for as long again as the watch reads the screen a while more.
  os::Event event;
  for (int i = 0; i < 5000 && !watch.showsTheFrame(); ++i) {
    while (window->pollEvent(event)) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  while (window->pollEvent(event)) {
  }
  watch.stopAfter(200);
  ASSERT_TRUE(window->isVisible());
  watch.expectDesktopThenFrame();
}

INSTANTIATE_TEST_SUITE_P(Starts, FirstPicture, testing::ValuesIn(kFirstPictures),
                         [](const testing::TestParamInfo<FirstPictureCase>& info) { return std::string(info.param.name); });

// Draws the first frame through the driver, as a program draws each frame on the device's
// render event, and notes whether the server had mapped the window by then.
class FirstFramePainter : public IEventHandler {
public:
  FirstFramePainter(CQuarlDeviceWin32*& device, std::function<bool()> windowMapped)
      : device(device), windowMapped(std::move(windowMapped)) {
    addEventMask(EventCategory::All);
  }
  bool onEvent(IEvent* event) override {
    if (event->getType() != EventTypeId::CEventSystemFlowRender || !device->getVideoDriver()) return false;
    video::IVideoDriver* driver = device->getVideoDriver();
    if (frames++ == 0) mappedBeforeFirstFrame = windowMapped();
    const dimension2d<u32> size = driver->getScreenSize();
    video::SMaterial material;
    material.lighting = false;
    driver->setMaterial(material);
    driver->beginScene(true, true, SColor(0xFF000000u | kFrame), nullptr, nullptr);
    driver->draw2DRectangle(SColor(0xFF000000u | kTop), recti(0, 0, s32(size.width), s32(size.height / 4)), nullptr);
    driver->endScene();
    return false;
  }
  CQuarlDeviceWin32*& device;
  std::function<bool()> windowMapped;
  int frames = 0;
  bool mappedBeforeFirstFrame = false;
};

// The device's start-up as a program has it, with the OpenGL driver: nothing of the window is
// on the screen until the first frame the program draws is presented, and the screen goes from
// the desktop straight to that frame.
class DeviceFirstPicture : public WindowOnTheDesktop, public testing::WithParamInterface<FirstPictureCase> {
protected:
  void TearDown() override {
    if (device && painter) device->removeEventHandler(painter.get());
    WindowOnTheDesktop::TearDown();
  }

  std::unique_ptr<FirstFramePainter> painter;
};

TEST_P(DeviceFirstPicture, TheDevicesWindowFirstShowsTheFirstFrameDrawn) {
  const FirstPictureCase& start = GetParam();
  WindowOnTheDesktop::start({1366, 768});
  if (IsSkipped() || HasFatalFailure()) return;
  video::installOpenGLVideoDriver();
  makeDevice();
  ASSERT_NE(device, nullptr);
  apply(start.fullScreen, u32(start.width), u32(start.height));
  ASSERT_NE(device->getDeviceVideoDriver(), nullptr);
  ASSERT_EQ(device->getDeviceVideoDriver()->getDriverType(), 3u);
  const unsigned long window = xWindow();
  ASSERT_NE(window, 0u);
  recorder->watch(window);
  painter = std::make_unique<FirstFramePainter>(device, [this, window] {
    recorder->take();
    return mapped(window);
  });
  device->addEventHandler(painter.get(), 0);

  FirstPictureWatch watch(area, start.width, start.height);
  ASSERT_TRUE(watch.ready());
  watch.waitStarted();
  ASSERT_TRUE(runUntil([&] { return painter->frames > 0 && watch.showsTheFrame(); })) << describe();
  watch.stopAfter(200);

  EXPECT_FALSE(painter->mappedBeforeFirstFrame) << "the window was mapped before its first frame was drawn:" << describe();
  EXPECT_EQ(xWindow(), window);
  EXPECT_TRUE(mapped(window));
  watch.expectDesktopThenFrame();
}

INSTANTIATE_TEST_SUITE_P(Starts, DeviceFirstPicture, testing::ValuesIn(kFirstPictures),
                         [](const testing::TestParamInfo<FirstPictureCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quarl
