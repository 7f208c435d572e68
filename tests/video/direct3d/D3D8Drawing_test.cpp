// How the Direct3D 8 driver draws: the vertex layouts, primitive types, the 2D operations with
// their clipping and the shadow passes, seen through the wrapper and read back from the back
// buffer.
#include <gtest/gtest.h>

#include <vector>

#include "engine/video/Image.h"
#include "tests/video/ComparisonScenes.h"
#include "tests/video/direct3d/D3D8TestSupport.h"

namespace quarl::test {
namespace {

// The five layout codes are pinned at compile time, so a change to the table fails the build
// before any test runs; EveryVertexTypeDrawsWithItsLayout then compares what the device was given
// with the same entries, indexed by vertex type.
static_assert(video::kD3D8VertexLayouts[0] == 0x142 && video::kD3D8VertexLayouts[1] == 0x242 &&
              video::kD3D8VertexLayouts[2] == 0x152 && video::kD3D8VertexLayouts[3] == 0x252 &&
              video::kD3D8VertexLayouts[4] == 0x140352);

// Fixture whose every test starts with a stencil-capable device, a scene already begun and cleared
// to opaque black, and a flat solid material, so any pixel that is not black was drawn by the test
// itself.
class D3D8Drawing : public D3D8Fixture {
protected:
  void SetUp() override {
    // The stencil request has to be in the parameters before make(), because they are read when
    // the device is created.
    parameters.stencilBuffer = true;
    ASSERT_TRUE(make());
    ASSERT_TRUE(driver->beginScene(true, true, SColor(0xFF000000u), nullptr, nullptr));
    driver->setMaterial(flatMaterial(video::EMT_SOLID));
  }

  // The width and height written back are discarded; pixels are indexed with kWidth instead, so
  // this assumes the back buffer is kWidth pixels wide.
  std::vector<u32> frame() {
    u32 width = 0, height = 0;
    return readBackBuffer(driver->getDevice(), width, height);
  }
  // Alpha is masked off so comparisons see colour only; for example, pixel (20, 10) is element 10
  // * kWidth + 20.
  static u32 at(const std::vector<u32>& pixels, u32 x, u32 y) { return pixels[y * kWidth + x] & 0xFFFFFFu; }
};

TEST_F(D3D8Drawing, EveryVertexTypeDrawsWithItsLayout) {
  // Records of the largest type, zeroed: every type reads its own pitch from them.
  std::vector<u8> vertices(3 * sizeof(video::SVertexTangents), 0);
  for (s32 type = 0; type <= video::EVT_TANGENTS; ++type) {
    SCOPED_TRACE(type);
    recorder.clear();
    // A null index pointer takes the non-indexed path, which is why DrawPrimitiveUP is recorded
    // rather than DrawIndexedPrimitiveUP.
    driver->drawVertexPrimitiveList(vertices.data(), 3, nullptr, 1, static_cast<video::VertexType>(type),
                                    video::EIT_16BIT, video::EPT_TRIANGLES);
    DWORD layout = 0;
    // In Direct3D 8 a fixed-function vertex layout is set through SetVertexShader, so reading the
    // vertex shader back returns the layout code.
    driver->getDevice()->GetVertexShader(&layout);
    EXPECT_EQ(layout, video::kD3D8VertexLayouts[type]);
    const std::vector<D3D8Call> draws = recorder.callsOf("DrawPrimitiveUP");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].args[0], static_cast<std::uint64_t>(D3DPT_TRIANGLELIST));
    // The fourth argument of DrawPrimitiveUP is the vertex stride, which must equal the pitch of
    // the type being drawn.
    EXPECT_EQ(draws[0].args[3], video::getVertexPitch(static_cast<video::VertexType>(type)));
  }
}

TEST_F(D3D8Drawing, PrimitiveTypesAndCounts) {
  const video::S2DVertex vertices[4] = {
      video::S2DVertex(10, 10, 0, SColor(0xFFFFFFFFu), 0, 0), video::S2DVertex(30, 10, 0, SColor(0xFFFFFFFFu), 0, 0),
      video::S2DVertex(30, 30, 0, SColor(0xFFFFFFFFu), 0, 0), video::S2DVertex(10, 30, 0, SColor(0xFFFFFFFFu), 0, 0)};
  const u16 indices[6] = {0, 1, 2, 0, 2, 3};
  // This rectangle is drawn before anything is counted; the final check shows it does not add to
  // the primitive count.
  driver->draw2DRectangle(SColor(0xFF000000u), recti(0, 0, 1, 1), nullptr);  // into the 2D mode
  const struct {
    video::PrimitiveType type;
    u32 primitives;
    D3DPRIMITIVETYPE drawn;  // D3DPT_FORCE_DWORD: nothing drawn
  } cases[] = {
      {video::EPT_LINE_STRIP, 3, D3DPT_LINESTRIP},
      {video::EPT_LINES, 2, D3DPT_LINELIST},
      {video::EPT_TRIANGLE_STRIP, 2, D3DPT_TRIANGLESTRIP},
      {video::EPT_TRIANGLE_FAN, 2, D3DPT_TRIANGLEFAN},
      {video::EPT_TRIANGLES, 2, D3DPT_TRIANGLELIST},
      {video::EPT_QUAD_STRIP, 1, D3DPT_FORCE_DWORD},
      {video::EPT_QUADS, 1, D3DPT_FORCE_DWORD},
      {video::EPT_POLYGON, 1, D3DPT_FORCE_DWORD},
      {video::EPT_POINTS, 4, D3DPT_POINTLIST},
  };
  // Every requested primitive count is added, including the cases that draw nothing, because the
  // driver counts what it was asked to draw.
  u32 counted = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    recorder.clear();
    driver->drawVertexPrimitiveList(vertices, 4, indices, c.primitives, video::EVT_STANDARD, video::EIT_16BIT, c.type);
    counted += c.primitives;
    const std::vector<D3D8Call> draws = recorder.callsOf("DrawIndexedPrimitiveUP");
    // Quad strips, quads and polygons have no Direct3D 8 primitive, so no indexed draw may be
    // recorded for them.
    if (c.drawn == D3DPT_FORCE_DWORD) {
      EXPECT_TRUE(draws.empty());
    } else {
      ASSERT_EQ(draws.size(), 1u);
      EXPECT_EQ(draws[0].args[0], static_cast<std::uint64_t>(c.drawn));
      // For every drawn type the vertex count stays 4, the primitive count is passed through
      // unchanged and the index format is 16-bit.
      EXPECT_EQ(draws[0].args[2], 4u);
      EXPECT_EQ(draws[0].args[3], c.primitives);
      EXPECT_EQ(draws[0].args[5], static_cast<std::uint64_t>(D3DFMT_INDEX16));
    }
  }
  // No vertices: nothing drawn, the primitives still counted.
  recorder.clear();
  driver->drawVertexPrimitiveList(vertices, 0, indices, 5, video::EVT_STANDARD, video::EIT_16BIT, video::EPT_TRIANGLES);
  counted += 5;
  EXPECT_TRUE(recorder.callsOf("DrawIndexedPrimitiveUP").empty());
  // 32-bit indices for any other index type.
  const u32 wide[3] = {0, 1, 2};
  recorder.clear();
  driver->drawVertexPrimitiveList(vertices, 4, wide, 1, video::EVT_STANDARD, video::EIT_32BIT, video::EPT_TRIANGLES);
  counted += 1;
  EXPECT_EQ(recorder.callsOf("DrawIndexedPrimitiveUP").at(0).args[5], static_cast<std::uint64_t>(D3DFMT_INDEX32));
  // Only the vertex-array draws count (not the rectangle that entered the 2D mode).
  EXPECT_TRUE(driver->endScene());
  // Worked total: 3 + 2 + 2 + 2 + 2 + 1 + 1 + 1 + 4 = 18 from the table, plus 5 from the empty
  // draw and 1 from the 32-bit draw, gives 24.
  EXPECT_EQ(driver->getPrimitivesDrawn(video::EPDM_LAST_FRAME), counted);
}

TEST_F(D3D8Drawing, LineLoopIsAStripAndAClosingLine) {
  // The half-pixel coordinates put each vertex on a pixel centre, so the lines rasterise onto
  // exact pixel rows and columns.
  const video::S2DVertex vertices[4] = {video::S2DVertex(10.5f, 10.5f, 0, SColor(0xFFFF0000u), 0, 0),
                                        video::S2DVertex(30.5f, 10.5f, 0, SColor(0xFFFF0000u), 0, 0),
                                        video::S2DVertex(30.5f, 30.5f, 0, SColor(0xFFFF0000u), 0, 0),
                                        video::S2DVertex(10.5f, 30.5f, 0, SColor(0xFFFF0000u), 0, 0)};
  driver->draw2DRectangle(SColor(0xFF000000u), recti(0, 0, 1, 1), nullptr);
  std::vector<u16> closing;
  // The hook copies the two closing indices while the call is in progress, because the recorded
  // argument holds only the pointer value; returning false lets the real device still perform the
  // draw.
  recorder.answer = [&](const D3D8Call& call, HRESULT&) {
    if (call.method == "DrawIndexedPrimitiveUP" && call.args[0] == D3DPT_LINELIST) {
      const u16* indices = reinterpret_cast<const u16*>(call.args[4]);
      closing.assign(indices, indices + 2);
    }
    return false;
  };
  recorder.clear();
  driver->drawVertexPrimitiveList(vertices, 4, nullptr, 4, video::EVT_STANDARD, video::EIT_16BIT, video::EPT_LINE_LOOP);
  const std::vector<D3D8Call> strips = recorder.callsOf("DrawPrimitiveUP");
  ASSERT_EQ(strips.size(), 1u);
  EXPECT_EQ(strips[0].args[0], static_cast<std::uint64_t>(D3DPT_LINESTRIP));
  // Four vertices in a loop give four segments: the strip draws three of them and a single indexed
  // line closes the loop.
  EXPECT_EQ(strips[0].args[1], 3u);
  const std::vector<D3D8Call> lines = recorder.callsOf("DrawIndexedPrimitiveUP");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].args[3], 1u);
  EXPECT_EQ(closing, (std::vector<u16>{3, 0}));
  // The closing line is on screen: the left side from (10, 30) up to (10, 10).
  const std::vector<u32> pixels = frame();
  // (10, 20) lies only on the closing side, (20, 10) lies on the top side from the strip, and (20,
  // 20) is inside the square and must stay black.
  EXPECT_EQ(at(pixels, 10, 20), 0xFF0000u);
  EXPECT_EQ(at(pixels, 20, 10), 0xFF0000u);
  EXPECT_EQ(at(pixels, 20, 20), 0u);
}

TEST_F(D3D8Drawing, PositionedImageIsClippedAndSampledAtTexelCentres) {
  video::CImage* image = makeSceneTextureImage();
  video::ITexture* texture = driver->createTextureFromImage(image);
  ASSERT_NE(texture, nullptr);
  // Opaque white, texture alpha ignored: no blending, every texel exactly.
  const recti clip(2, 12, 30, 40);
  // The 8-by-8 source placed at (-3, 10) covers x from -3 to 5 and y from 10 to 18, and the clip
  // rectangle then trims its left and top edges.
  driver->draw2DImage(texture, vector2d<s32>(-3, 10), recti(0, 0, 8, 8), &clip, SColor(0xFFFFFFFFu), false);
  EXPECT_EQ(recorder.renderStatesSent(D3DRS_ALPHABLENDENABLE).back(), static_cast<DWORD>(FALSE));
  const std::vector<u32> pixels = frame();
  for (u32 y = 0; y < kHeight; ++y) {
    for (u32 x = 0; x < kWidth; ++x) {
      // Clipped to x >= 2 (texel column 5 on) and y >= 12 (texel row 2 on), the picture ends at
      // x = 5, y = 18.
      const bool inside = x >= 2 && x < 5 && y >= 12 && y < 18;
      // The texel is taken at (x + 3, y - 10); for example, pixel (4, 15) must show texel (7, 5)
      // exactly, which only holds if sampling hits texel centres.
      const u32 expected = inside ? image->getPixel(x + 3, y - 10).value & 0xFFFFFFu : 0u;
      EXPECT_EQ(at(pixels, x, y), expected) << x << ',' << y;
    }
  }

  // Wholly outside the target, or with a reversed source: nothing is drawn.
  recorder.clear();
  // The first image starts at x = 64 and the second ends at x = 0, so neither covers a pixel; the
  // third has its source's left edge to the right of its right edge.
  driver->draw2DImage(texture, vector2d<s32>(64, 0), recti(0, 0, 8, 8), nullptr, SColor(0xFFFFFFFFu), true);
  driver->draw2DImage(texture, vector2d<s32>(-8, 0), recti(0, 0, 8, 8), nullptr, SColor(0xFFFFFFFFu), true);
  driver->draw2DImage(texture, vector2d<s32>(0, 0), recti(8, 0, 0, 8), nullptr, SColor(0xFFFFFFFFu), true);
  EXPECT_TRUE(recorder.callsOf("DrawIndexedPrimitiveUP").empty());
  texture->drop();
  image->drop();
}

TEST_F(D3D8Drawing, StretchedImageTakesEachCornerColourFromItsEntry) {
  video::ITexture* texture = makeWhiteTexture(driver);
  ASSERT_NE(texture, nullptr);
  const SColor* entries = cornerColourEntries();
  // The destination is 32 pixels square and the source 4 texels square, so the image is stretched
  // eightfold; each corner takes its colour from its own entry.
  driver->draw2DImage(texture, recti(8, 8, 40, 40), recti(0, 0, 4, 4), nullptr, entries, false);
  // Without entries every corner is white.
  driver->draw2DImage(texture, recti(44, 8, 60, 24), recti(0, 0, 4, 4), nullptr, nullptr, false);
  // Both the coloured rectangle and the white one are checked in a single read of the frame.
  expectCornerColours(frame(), kWidth, recti(8, 8, 40, 40), recti(44, 8, 60, 24));
  texture->drop();
}

TEST_F(D3D8Drawing, LayerWrapModeAddressesTheTextureBeyondItsEdge) {
  expectAddressModeStripes(
      driver, [this](video::ITexture* texture) { driver->setActiveTexture(0, texture); }, [this] { return frame(); },
      kWidth);
}

TEST_F(D3D8Drawing, RectangleClippedToNothingDrawsAnEmptyQuad) {
  const recti clip(10, 10, 20, 20);
  recorder.clear();
  // The rectangle and the clip rectangle do not overlap, yet one indexed draw is still issued; the
  // all-black frame below shows it covers no pixel.
  driver->draw2DRectangle(SColor(0xFFFFFFFFu), recti(30, 30, 40, 40), &clip);
  EXPECT_EQ(recorder.callsOf("DrawIndexedPrimitiveUP").size(), 1u);
  // Reversed without a clip rectangle: nothing at all.
  driver->draw2DRectangle(SColor(0xFFFFFFFFu), recti(40, 0, 30, 10), nullptr);
  driver->draw2DRectangle(SColor(0xFFFFFFFFu), recti(0, 10, 10, 0), nullptr);
  // The count is still the single draw from the clipped rectangle, so neither reversed rectangle
  // reached the device.
  EXPECT_EQ(recorder.callsOf("DrawIndexedPrimitiveUP").size(), 1u);
  const std::vector<u32> pixels = frame();
  for (u32 pixel : pixels) ASSERT_EQ(pixel & 0xFFFFFFu, 0u);
}

TEST_F(D3D8Drawing, ShadowVolumeDrawsTwoPassesOfWholeTriangles) {
  // Seven vertices hold two whole triangles and one leftover vertex, so each pass must draw two
  // primitives and ignore the remainder.
  std::vector<vector3df> triangles(7, vector3df(0, 0, 0));
  for (bool zFail : {false, true}) {
    SCOPED_TRACE(zFail);
    recorder.clear();
    driver->drawShadowVolume(triangles.data(), 7, zFail);
    const std::vector<D3D8Call> draws = recorder.callsOf("DrawPrimitiveUP");
    ASSERT_EQ(draws.size(), 2u);
    for (const D3D8Call& draw : draws) {
      EXPECT_EQ(draw.args[1], 2u);
      // A stride of 12 bytes is three floats, the size of one position vector.
      EXPECT_EQ(draw.args[3], 12u);
    }
    const std::vector<DWORD> culling = recorder.renderStatesSent(D3DRS_CULLMODE);
    // The two passes use opposite cull modes, and z-fail takes them in the reverse order of
    // z-pass.
    EXPECT_EQ(culling,
              zFail ? (std::vector<DWORD>{D3DCULL_CW, D3DCULL_CCW}) : (std::vector<DWORD>{D3DCULL_CCW, D3DCULL_CW}));
    // Z-pass counts on the stencil-pass operation and z-fail on the depth-fail operation; in both
    // cases the last value sent is a saturating decrement.
    const std::vector<DWORD> counting = recorder.renderStatesSent(zFail ? D3DRS_STENCILZFAIL : D3DRS_STENCILPASS);
    EXPECT_EQ(counting.back(), static_cast<DWORD>(D3DSTENCILOP_DECRSAT));
    EXPECT_EQ(driver->getRenderMode(), zFail ? video::ED3DRM_SHADOW_VOLUME_ZFAIL : video::ED3DRM_SHADOW_VOLUME_ZPASS);
  }
  // In a shadow mode the vertex-array draw draws nothing until a 2D or 3D mode is entered.
  recorder.clear();
  // The positions are reused as vertex data only to show that no draw is issued while the driver
  // stays in a shadow mode.
  driver->drawVertexPrimitiveList(triangles.data(), 3, nullptr, 1, video::EVT_STANDARD, video::EIT_16BIT,
                                  video::EPT_TRIANGLES);
  EXPECT_TRUE(recorder.callsOf("DrawPrimitiveUP").empty());
}

}  // namespace
}  // namespace quarl::test
