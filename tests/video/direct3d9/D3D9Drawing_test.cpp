// How the Direct3D 9 driver draws images: the stretched image with the fixed 2D state set in
// device coordinates, clipped by the scissor test, seen through the wrapper and read back.
#include <gtest/gtest.h>

#include <vector>

#include "engine/video/Image.h"
#include "tests/video/direct3d9/D3D9TestSupport.h"

namespace quarl::test {
namespace {

static_assert(video::kD3D9VertexLayouts[0] == 0x142 && video::kD3D9VertexLayouts[1] == 0x242 &&
              video::kD3D9VertexLayouts[2] == 0x152 && video::kD3D9VertexLayouts[3] == 0x252 &&
              video::kD3D9VertexLayouts[4] == 0x140352);

class D3D9Drawing : public D3D9Fixture {
protected:
  void SetUp() override {
    ASSERT_TRUE(make());
    ASSERT_TRUE(driver->beginScene(true, true, SColor(0xFF000000u), nullptr, nullptr));
    driver->setMaterial(flatMaterial(video::EMT_SOLID));
    // A 4 x 4 texture, one colour: filtering cannot change what is drawn inside it.
    auto* image = new video::CImage(ContentKey(), video::ECF_A8R8G8B8, dimension2d<u32>(4, 4));
    image->fill(SColor(0xFF3060C0u));
    texture = driver->createTextureFromImage(image);
    image->drop();
  }
  void TearDown() override {
    if (texture) texture->drop();
  }
  std::vector<u32> frame() {
    u32 width = 0, height = 0;
    return readRenderTarget(driver->getDevice(), nullptr, width, height);
  }
  static u32 at(const std::vector<u32>& pixels, u32 x, u32 y) { return pixels[y * kWidth + x] & 0xFFFFFFu; }

  video::ITexture* texture = nullptr;
};

TEST_F(D3D9Drawing, StretchedImageCoversItsRectangleInDeviceCoordinates) {
  recorder.clear();
  driver->draw2DImage(texture, recti(10, 6, 30, 26), recti(0, 0, 4, 4), nullptr, nullptr, false);
  const std::vector<u32> pixels = frame();
  // The fixed 2D set (identity transforms), not the material's 2D projection.
  EXPECT_EQ(recorder.renderStatesSent(D3DRS_SPECULARENABLE).size(), 1u);
  EXPECT_TRUE(recorder.renderStatesSent(D3DRS_SCISSORTESTENABLE).empty());
  EXPECT_EQ(at(pixels, 10, 6), 0x3060C0u);
  EXPECT_EQ(at(pixels, 29, 25), 0x3060C0u);
  EXPECT_EQ(at(pixels, 9, 6), 0u);
  EXPECT_EQ(at(pixels, 30, 25), 0u);
  EXPECT_EQ(at(pixels, 10, 5), 0u);
  EXPECT_EQ(at(pixels, 10, 26), 0u);
}

TEST_F(D3D9Drawing, StretchedImageIsClippedByTheScissorTestForTheDrawOnly) {
  const recti clip(0, 0, 20, 16);
  recorder.clear();
  driver->draw2DImage(texture, recti(10, 6, 30, 26), recti(0, 0, 4, 4), &clip, nullptr, false);
  EXPECT_EQ(recorder.renderStatesSent(D3DRS_SCISSORTESTENABLE), (std::vector<DWORD>{TRUE, FALSE}));
  const auto rects = recorder.callsOf("SetScissorRect");
  ASSERT_EQ(rects.size(), 1u);
  // The call's rectangle was on the driver's stack: the device's copy is read.
  RECT held{};
  driver->getDevice()->GetScissorRect(&held);
  EXPECT_EQ(held.right, 20);
  EXPECT_EQ(held.bottom, 16);
  const std::vector<u32> pixels = frame();
  EXPECT_EQ(at(pixels, 19, 15), 0x3060C0u);
  EXPECT_EQ(at(pixels, 20, 15), 0u);
  EXPECT_EQ(at(pixels, 19, 16), 0u);
}

TEST_F(D3D9Drawing, StretchedImageTakesEachCornerColourFromItsEntry) {
  video::ITexture* white = makeWhiteTexture(driver);
  ASSERT_NE(white, nullptr);
  driver->draw2DImage(white, recti(8, 8, 40, 40), recti(0, 0, 4, 4), nullptr, cornerColourEntries(), false);
  driver->draw2DImage(white, recti(44, 8, 60, 24), recti(0, 0, 4, 4), nullptr, nullptr, false);
  expectCornerColours(frame(), kWidth, recti(8, 8, 40, 40), recti(44, 8, 60, 24));
  white->drop();
}

TEST_F(D3D9Drawing, LayerWrapModeAddressesTheTextureBeyondItsEdge) {
  expectAddressModeStripes(
      driver, [this](video::ITexture* bound) { driver->setActiveTexture(0, bound); }, [this] { return frame(); },
      kWidth);
}

TEST_F(D3D9Drawing, StretchedImageBlendsWhenAColourIsTranslucent) {
  const SColor colours[4] = {SColor(0x80FFFFFFu), SColor(0xFFFFFFFFu), SColor(0xFFFFFFFFu), SColor(0xFFFFFFFFu)};
  for (const bool translucent : {false, true}) {
    SCOPED_TRACE(translucent);
    const SColor opaque[4] = {SColor(0xFFFFFFFFu), SColor(0xFFFFFFFFu), SColor(0xFFFFFFFFu), SColor(0xFFFFFFFFu)};
    recorder.clear();
    driver->draw2DImage(texture, recti(10, 6, 30, 26), recti(0, 0, 4, 4), nullptr, translucent ? colours : opaque,
                        false);
    EXPECT_EQ(recorder.renderStatesSent(D3DRS_ALPHABLENDENABLE), std::vector<DWORD>{static_cast<DWORD>(translucent)});
  }
}

// On a target of odd sides the positioned image's device coordinates divide by the whole side:
// the picture lies half a pixel right of its position (no longer stretched by a pixel), so at
// x = 0 its eight columns are 1 to 8; rows fall on their positions.
class D3D9OddTarget : public D3D9Fixture {
protected:
  static constexpr u32 kOddWidth = 63;
  static constexpr u32 kOddHeight = 47;
  D3D9OddTarget() : oddWindow(kOddWidth, kOddHeight) {
    parameters = direct3D9Parameters(oddWindow.handle(), kOddWidth, kOddHeight);
  }
  TestWindow oddWindow;
};

TEST_F(D3D9OddTarget, PositionedImageDividesByTheWholeSide) {
  ASSERT_TRUE(make());
  ASSERT_TRUE(driver->beginScene(true, true, SColor(0xFF000000u), nullptr, nullptr));
  auto* image = new video::CImage(ContentKey(), video::ECF_A8R8G8B8, dimension2d<u32>(8, 8));
  image->fill(SColor(0xFF3060C0u));
  video::ITexture* picture = driver->createTextureFromImage(image);
  image->drop();
  ASSERT_NE(picture, nullptr);
  const vector2d<s32> positions[2] = {vector2d<s32>(0, 0), vector2d<s32>(40, 30)};
  for (const vector2d<s32>& position : positions)
    driver->draw2DImage(picture, position, recti(0, 0, 8, 8), nullptr, SColor(0xFFFFFFFFu), false);
  u32 width = 0, height = 0;
  const std::vector<u32> pixels = readRenderTarget(driver->getDevice(), nullptr, width, height);
  driver->endScene();
  picture->drop();
  ASSERT_EQ(width, kOddWidth);
  ASSERT_EQ(height, kOddHeight);
  for (u32 y = 0; y < height; ++y) {
    for (u32 x = 0; x < width; ++x) {
      bool inside = false;
      for (const vector2d<s32>& p : positions) {
        const s32 sx = static_cast<s32>(x), sy = static_cast<s32>(y);
        inside = inside || (sx > p.x && sx <= p.x + 8 && sy >= p.y && sy < p.y + 8);
      }
      ASSERT_EQ(pixels[y * width + x] & 0xFFFFFFu, inside ? 0x3060C0u : 0u) << x << ',' << y;
    }
  }
}

}  // namespace
}  // namespace quarl::test
