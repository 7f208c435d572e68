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
