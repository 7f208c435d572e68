// What needs a window manager: full screen on the desktop's size and back, minimising and
// bringing the window back to the front. Runs on a private Xvfb with jwm.
#include <gtest/gtest.h>

#include "engine/platform/os/Display.h"
#include "engine/platform/os/Error.h"
#include "engine/platform/os/Window.h"
#include "tests/platform/os/EventWait.h"
#include "tests/platform/os/XSession.h"

namespace quarl::os {
namespace {

using test::waitForEvent;
using test::waitForType;

class WindowManagerTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!test::ensureDisplay()) GTEST_SKIP() << "no X display";
    if (!test::ensureWindowManager()) GTEST_SKIP() << "no window manager (jwm)";
  }

  static std::unique_ptr<Window> make(WindowMode mode) {
    WindowParams params;
    params.caption = u"Full screen test";
    params.width = 640;
    params.height = 480;
    params.mode = mode;
    auto window = Window::create(params);
    EXPECT_TRUE(window) << lastError();
    if (window) waitForType(*window, EventType::Exposed);
    return window;
  }

  static bool waitForSize(Window& window, s32 width, s32 height) {
    return waitForEvent(
        window, [&](const Event& e) { return e.type == EventType::Resized && e.width == width && e.height == height; },
        nullptr);
  }
};

TEST_F(WindowManagerTest, FullScreenTakesTheDesktopSizeAndGivesItBack) {
  DisplayMode desktop;
  ASSERT_TRUE(desktopMode(desktop));
  auto window = make(WindowMode::Windowed);
  ASSERT_TRUE(window);

  ASSERT_TRUE(window->setMode(WindowMode::Fullscreen)) << lastError();
  EXPECT_EQ(window->mode(), WindowMode::Fullscreen);
  ASSERT_TRUE(waitForSize(*window, s32(desktop.width), s32(desktop.height)));
  u32 width = 0, height = 0;
  window->clientSize(width, height);
  EXPECT_EQ(width, desktop.width);
  EXPECT_EQ(height, desktop.height);
  s32 x = -1, y = -1;
  window->position(x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);

  ASSERT_TRUE(window->setMode(WindowMode::Windowed)) << lastError();
  ASSERT_TRUE(waitForSize(*window, 640, 480));
  window->clientSize(width, height);
  EXPECT_EQ(width, 640u);
  EXPECT_EQ(height, 480u);

  // A size set while in full screen is the one the window comes back with.
  ASSERT_TRUE(window->setMode(WindowMode::Fullscreen));
  ASSERT_TRUE(waitForSize(*window, s32(desktop.width), s32(desktop.height)));
  window->setClientSize(500, 400);
  ASSERT_TRUE(window->setMode(WindowMode::Resizable));
  ASSERT_TRUE(waitForSize(*window, 500, 400));
}

TEST_F(WindowManagerTest, AWindowMadeFullScreenCoversTheDesktop) {
  DisplayMode desktop;
  ASSERT_TRUE(desktopMode(desktop));
  auto window = make(WindowMode::Fullscreen);
  ASSERT_TRUE(window);
  // The size is the desktop's from the first record on.
  u32 width = 0, height = 0;
  window->clientSize(width, height);
  EXPECT_EQ(width, desktop.width);
  EXPECT_EQ(height, desktop.height);
}

// A mode given to a window before it is first shown holds from its first map on: the window is
// never seen at its windowed size before it covers the desktop, nor covering the desktop before
// it becomes a window.
TEST_F(WindowManagerTest, AModeSetBeforeTheFirstShowHoldsFromTheFirstMap) {
  DisplayMode desktop;
  ASSERT_TRUE(desktopMode(desktop));
  struct Case {
    const char* name;
    WindowMode made, then;
    int width, height;  // the size it is shown at and keeps
  };
  const Case cases[] = {
      {"windowed, then full screen", WindowMode::Windowed, WindowMode::Fullscreen, int(desktop.width),
       int(desktop.height)},
      {"full screen, then windowed", WindowMode::Fullscreen, WindowMode::Windowed, 640, 480},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::XWindowRecorder recorder;
    ASSERT_TRUE(recorder.ready());
    WindowParams params;
    params.caption = u"Mode before the first show";
    params.width = 640;
    params.height = 480;
    params.mode = c.made;
    params.hidden = true;
    auto window = Window::create(params);
    ASSERT_TRUE(window) << lastError();
    ASSERT_TRUE(window->setMode(c.then)) << lastError();
    EXPECT_EQ(window->mode(), c.then);
    const auto xWindow = reinterpret_cast<unsigned long>(window->nativeHandle());
    recorder.watch(xWindow);
    window->show();
    ASSERT_TRUE(waitForType(*window, EventType::Exposed));
    test::drainEvents(*window);
    recorder.take();

    // Its size when first mapped, and every size after.
    bool shown = false;
    int width = -1, height = -1;
    for (const test::XWindowRecorder::Change& change : recorder.of(xWindow)) {
      if (change.kind == test::XWindowRecorder::Kind::Configure) {
        width = change.width;
        height = change.height;
      }
      if (change.kind == test::XWindowRecorder::Kind::Map) shown = true;
      if (!shown || change.kind == test::XWindowRecorder::Kind::Unmap) continue;
      const char* when = change.kind == test::XWindowRecorder::Kind::Map ? " when mapped" : " after";
      EXPECT_EQ(width, c.width) << "at " << width << "x" << height << when;
      EXPECT_EQ(height, c.height) << "at " << width << "x" << height << when;
    }
    EXPECT_TRUE(shown);
    unsigned xWidth = 0, xHeight = 0;
    ASSERT_TRUE(test::xWindowSize(xWindow, xWidth, xHeight));
    EXPECT_EQ(int(xWidth), c.width);
    EXPECT_EQ(int(xHeight), c.height);
  }
}

TEST_F(WindowManagerTest, MinimisedWindowIsRaisedAndRestored) {
  auto window = make(WindowMode::Windowed);
  ASSERT_TRUE(window);
  window->minimize();
  ASSERT_TRUE(waitForType(*window, EventType::Minimized));
  EXPECT_TRUE(window->isMinimized());
  EXPECT_FALSE(window->isVisible());

  window->raise();
  // The window manager may pass through minimised once more on the way (SDL then reports
  // restored, minimised, restored): wait for the restore that holds.
  Event restored;
  ASSERT_TRUE(waitForEvent(
      *window, [&](const Event& e) { return e.type == EventType::Restored && !window->isMinimized(); }, &restored));
  EXPECT_EQ(restored.width, 640);
  EXPECT_EQ(restored.height, 480);
  EXPECT_FALSE(window->isMinimized());
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(waitForType(*window, EventType::FocusGained) || window->hasFocus());
}

}  // namespace
}  // namespace quarl::os
