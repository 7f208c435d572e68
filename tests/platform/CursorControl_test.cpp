// The window's pointer over a fake window (visibility, client positions, images) and the frame
// counter's measuring windows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

#include "engine/core/ContentKey.h"
#include "engine/platform/CursorControl.h"
#include "engine/platform/FPSCounter.h"
#include "engine/platform/os/Window.h"
#include "engine/video/CursorImage.h"
#include "engine/video/Image.h"

#include "tests/support/CountingAllocator.h"

namespace quarl {
namespace {

struct Point {
  s32 x;
  s32 y;
  bool operator==(const Point&) const = default;
};

// Records what the cursor control asks of the window; the pointer is where the test puts it.
class PointerWindow : public os::Window {
public:
  // What cursorPosition answers, in client coordinates.
  Point pointer{0, 0};
  bool pointerReadable = true;
  bool cursorVisible = true;
  u32 visibilityCalls = 0;
  std::vector<Point> moves;
  struct ImageCall {
    std::vector<u32> argb;  // empty for the arrow
    u32 width, height;
    s32 hotX, hotY;
  };
  std::vector<ImageCall> images;

  void show() override {}
  void hide() override {}
  void raise() override {}
  void minimize() override {}
  bool isMinimized() const override { return false; }
  bool isVisible() const override { return true; }
  bool hasFocus() const override { return true; }
  bool setMode(os::WindowMode) override { return true; }
  os::WindowMode mode() const override { return os::WindowMode::Windowed; }
  void clientSize(u32& width, u32& height) const override { width = 800, height = 600; }
  void setClientSize(u32, u32) override {}
  // Far from the desktop's corner: a position mixed up with the frame's would show.
  void position(s32& x, s32& y) const override { x = 300, y = 200; }
  void setPosition(s32, s32) override {}
  void setCaption(const wchar*) override {}
  bool setIconFromFile(const wchar*) override { return false; }
  bool setIconPixels(const u32*, u32, u32) override { return false; }
  void setCursorVisible(bool visible) override {
    cursorVisible = visible;
    ++visibilityCalls;
  }
  bool isCursorVisible() const override { return cursorVisible; }
  bool cursorPosition(s32& x, s32& y) const override {
    if (!pointerReadable) return false;
    x = pointer.x;
    y = pointer.y;
    return true;
  }
  void setCursorPosition(s32 x, s32 y) override {
    moves.push_back({x, y});
    pointer = {x, y};
  }
  bool setCursorImage(const u32* argb, u32 width, u32 height, s32 hotX, s32 hotY) override {
    ImageCall call{{}, width, height, hotX, hotY};
    if (argb) call.argb.assign(argb, argb + width * height);
    images.push_back(call);
    return true;
  }
  void setMouseCapture(bool) override {}
  bool hasMouseCapture() const override { return false; }
  bool pollEvent(os::Event&) override { return false; }
  bool waitEvent(os::Event&, s32) override { return false; }
  bool pushEvent(const os::Event&) override { return true; }
  void wake() override {}
  void* handle() const override { return nullptr; }
};

std::vector<Point> listOf(const ICursorControl& cursor) {
  std::vector<Point> points;
  for (const vector2di& p : cursor.getPositionList()) points.push_back({p.x, p.y});
  return points;
}

class CursorControlTest : public ::testing::Test {
protected:
  void TearDown() override { cursor->drop(); }

  PointerWindow window;
  CCursorControlWin32* cursor = new CCursorControlWin32(&window);
};

TEST_F(CursorControlTest, PositionsAreClientCoordinatesAndTheListHoldsOnlyTheLatest) {
  cursor->setFullscreen(false);
  cursor->setPosition(vector2di(0, 0));
  cursor->setPosition(vector2di(10, 20));
  // Passed on as they are: the window's own position never enters.
  EXPECT_EQ(window.moves, (std::vector<Point>{{0, 0}, {10, 20}}));
  EXPECT_EQ(listOf(*cursor), (std::vector<Point>{{10, 20}}));

  // Outside the window to the left and above after a capture: negative, not clamped.
  window.pointer = {-7, -3};
  cursor->updatePosition();
  EXPECT_EQ(cursor->getPosition(), vector2di(-7, -3));
  EXPECT_EQ(listOf(*cursor), (std::vector<Point>{{-7, -3}}));

  array<vector2di> copy;
  cursor->getPositions(copy);
  ASSERT_EQ(copy.size(), 1u);
  EXPECT_EQ(copy[0], vector2di(-7, -3));
}

TEST_F(CursorControlTest, AnUnreadablePointerReadsAsMinusOneButASetPositionIsStillKept) {
  window.pointerReadable = false;
  cursor->updatePosition();
  EXPECT_EQ(cursor->getPosition(), vector2di(-1, -1));
  EXPECT_EQ(listOf(*cursor), (std::vector<Point>{{-1, -1}}));

  cursor->setPosition(vector2di(5, 6));
  EXPECT_EQ(cursor->getPosition(), vector2di(5, 6));
  EXPECT_EQ(listOf(*cursor), (std::vector<Point>{{5, 6}}));
}

TEST_F(CursorControlTest, ChangingVisibilityPutsThePointerBackAndTheSameValueDoesNothing) {
  cursor->setVisible(true);
  EXPECT_EQ(window.visibilityCalls, 0u);
  EXPECT_TRUE(window.moves.empty());

  window.pointer = {40, 50};
  cursor->setVisible(false);
  EXPECT_FALSE(cursor->isVisible());
  EXPECT_FALSE(window.cursorVisible);
  EXPECT_EQ(window.visibilityCalls, 1u);
  // Re-read, then moved to where it was read.
  EXPECT_EQ(window.moves, (std::vector<Point>{{40, 50}}));
  EXPECT_EQ(cursor->getPosition(), vector2di(40, 50));

  cursor->setVisible(false);
  EXPECT_EQ(window.visibilityCalls, 1u);
  EXPECT_EQ(window.moves.size(), 1u);
}

// The level shows and hides the pointer as weathers drift under it, every run of its update.
TEST_F(CursorControlTest, MovingShowingAndHidingThePointerAllocateNothingOnceWarm) {
  window.moves.reserve(64);
  cursor->setPosition(vector2di(1, 1));
  countingAllocations = true;
  // The counter itself works.
  ::operator delete(::operator new(8));
  ASSERT_EQ(allocationCount, 1u);
  allocationCount = 0;
  for (s32 i = 0; i < 8; ++i) {
    window.pointer = {i, 2 * i};
    cursor->updatePosition();
    cursor->setVisible(i % 2 == 0);
    cursor->setPosition(vector2di(i + 1, i));
  }
  window.pointerReadable = false;
  cursor->updatePosition();
  countingAllocations = false;
  EXPECT_EQ(allocationCount, 0u);
  EXPECT_EQ(listOf(*cursor), (std::vector<Point>{{-1, -1}}));
}

TEST_F(CursorControlTest, AnImageReachesTheWindowAsArgbAndThePointerIsNudged) {
  // A 2 x 2 R5G6B5 image with a row pitch of 4 bytes: white, pure red / pure blue, black.
  const u16 pixels[] = {0xFFFF, 0xF800, 0x001F, 0x0000};
  video::CImage image(ContentKey(), video::ECF_R5G6B5, dimension2d<u32>(2, 2), const_cast<u16*>(pixels), false,
                      false);
  window.pointer = {100, 60};
  video::setCursorImage(cursor, &image, 1, 0);

  ASSERT_EQ(window.images.size(), 1u);
  const PointerWindow::ImageCall& call = window.images[0];
  EXPECT_EQ(call.width, 2u);
  EXPECT_EQ(call.height, 2u);
  EXPECT_EQ(call.hotX, 1);
  EXPECT_EQ(call.hotY, 0);
  EXPECT_EQ(call.argb, (std::vector<u32>{0xFFF8FCF8, 0xFFF80000, 0xFF0000F8, 0xFF000000}));
  EXPECT_EQ(window.moves, (std::vector<Point>{{101, 61}, {100, 60}}));
  EXPECT_EQ(cursor->getPosition(), vector2di(100, 60));
}

TEST_F(CursorControlTest, NoImageBringsBackTheArrowAndAnImageWithoutPixelsChangesNothing) {
  video::setCursorImage(cursor, nullptr, 3, 4);
  ASSERT_EQ(window.images.size(), 1u);
  EXPECT_TRUE(window.images[0].argb.empty());

  // An empty image has no pixels.
  video::CImage empty(ContentKey(), video::ECF_A8R8G8B8, dimension2d<u32>(0, 0));
  video::setCursorImage(cursor, &empty, 0, 0);
  EXPECT_EQ(window.images.size(), 1u);
}

TEST_F(CursorControlTest, AnUnreadablePointerIsNeverMovedToTheCorner) {
  window.pointerReadable = false;
  video::setCursorImage(cursor, nullptr, 0, 0);
  EXPECT_EQ(window.images.size(), 1u);
  cursor->setVisible(false);
  EXPECT_FALSE(window.cursorVisible);
  EXPECT_TRUE(window.moves.empty());
  EXPECT_EQ(cursor->getPosition(), vector2di(-1, -1));
}

TEST(FPSCounterTest, TheFirstWindowRunsFromZeroAndLaterOnesFromTheirStart) {
  CFPSCounter counter;
  counter.registerFrame(1499, 4);
  EXPECT_EQ(counter.getFPS(), 60);
  EXPECT_EQ(counter.getPrimitivesPerSecond(), 0u);

  // Two frames since 0 over 3000 ms: 0.67 per second, rounded up.
  counter.registerFrame(3000, 5);
  EXPECT_EQ(counter.getFPS(), 1);
  // 9 primitives over 3 seconds.
  EXPECT_EQ(counter.getPrimitivesPerSecond(), 3u);
  EXPECT_EQ(counter.getPrimitivesLastFrame(), 5u);

  // The next window opened at 3000: 30 frames until 4500 is 20 per second.
  for (u32 i = 1; i <= 30; ++i) counter.registerFrame(3000 + i * 50, 1);
  EXPECT_EQ(counter.getFPS(), 20);
  EXPECT_EQ(counter.getPrimitivesPerSecond(), 20u);
  EXPECT_EQ(counter.getPrimitivesTotal(), 39u);
}

TEST(FPSCounterTest, FramesPerSecondRoundUpInSinglePrecision) {
  struct Case {
    u32 frames;
    u32 end;
    s32 fps;
  };
  const Case cases[] = {
      {90, 1500, 60},
      {91, 1500, 61},
      // 1 / 2000 in single precision lies slightly above 0.0005.
      {100, 2000, 51},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frames << " frames until " << c.end);
    CFPSCounter counter;
    for (u32 i = 1; i < c.frames; ++i) counter.registerFrame(i, 0);
    counter.registerFrame(c.end, 0);
    EXPECT_EQ(counter.getFPS(), c.fps);
  }
}

TEST(FPSCounterTest, AClockThatWentBackClosesTheWindow) {
  CFPSCounter counter;
  counter.registerFrame(5000, 0);
  EXPECT_EQ(counter.getFPS(), 1);
  // 4000 - 5000 wraps to almost 2^32 ms: one frame in that is less than one per second.
  counter.registerFrame(4000, 0);
  EXPECT_EQ(counter.getFPS(), 1);
  // The new window opened at 4000.
  for (u32 i = 1; i <= 45; ++i) counter.registerFrame(4000 + i * 100 / 3, 0);
  EXPECT_EQ(counter.getFPS(), 30);
}

}  // namespace
}  // namespace quarl
