// The Direct3D 8 texture: sizes and formats chosen for the device, the upload, the mip chain
// and its box filters, render targets and their read-back, on Wine's device.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/core/ContentManager.h"
#include "engine/core/Logger.h"
#include "engine/video/Image.h"
#include "engine/video/direct3d/D3D8Texture.h"
#include "tests/support/FileTestSupport.h"
#include "tests/video/direct3d/D3D8TestSupport.h"

namespace quarl::test {
namespace {

using video::CImage;
using video::ITexture;

// An image whose every pixel differs (opaque), so a misplaced copy shows.
CImage* patternImage(video::ColorFormat format, u32 width, u32 height) {
  // Red, green and blue come from x * 7, y * 5 and x + y, each modulo 256: pixel (123, 45) is red
  // 861 & 0xFF = 93, green 225 and blue 168, so a texel read from a shifted row or column gives a
  // different word.
  auto* image = new CImage(ContentKey(), format, dimension2d<u32>(width, height));
  for (u32 y = 0; y < height; ++y)
    for (u32 x = 0; x < width; ++x) image->setPixel(x, y, SColor(0xFF, (x * 7) & 0xFF, (y * 5) & 0xFF, (x + y) & 0xFF));
  return image;
}

// Rows are pitch bytes apart, and the pitch may exceed width * 4; memcpy reads the word without
// needing the locked bits to be aligned for a u32.
u32 texel32(const void* bits, u32 pitch, u32 x, u32 y) {
  u32 value;
  std::memcpy(&value, static_cast<const u8*>(bits) + y * pitch + x * 4, 4);
  return value;
}

// The 16-bit form of texel32: two bytes per texel, rows pitch bytes apart.
u16 texel16(const void* bits, u32 pitch, u32 x, u32 y) {
  u16 value;
  std::memcpy(&value, static_cast<const u8*>(bits) + y * pitch + x * 2, 2);
  return value;
}

TEST(D3D8BoxFilters, AverageEachTwoByTwoBlockRoundingDown) {
  // A8R8G8B8: channel sums 1+2+3+5 = 11 -> 2, 255 * 4 -> 255, 0+0+0+3 -> 0.
  const u32 upper[2 * 4] = {0xFF01FF00u, 0xFF02FF00u, 0x00000000u, 0x00000000u,
                            0xFF03FF00u, 0xFF05FF03u, 0x10203040u, 0x10203040u};
  // Both words start as 0xDEADBEEF, so a filter that writes nothing fails the checks below.
  u32 lower[2] = {0xDEADBEEFu, 0xDEADBEEFu};
  // The six numbers fit the upper level's width, height and pitch in bytes (4, 2, 16), then the
  // lower level's (2, 1, 8).
  video::boxFilterA8R8G8B8(upper, lower, {4, 2, 16, 2, 1, 8});
  EXPECT_EQ(lower[0], 0xFF02FF00u);
  // The right block is upper[2], upper[3], upper[6] and upper[7]: alpha (0x10 + 0x10) / 4 = 0x08,
  // red 0x40 / 4 = 0x10, green 0x60 / 4 = 0x18, blue 0x80 / 4 = 0x20.
  EXPECT_EQ(lower[1], 0x08101820u);

  // A1R5G5B5: alpha stays only when all four have it; red 31+31+31+30 -> 30, blue 1+1+1+0 -> 0.
  const u16 upper16[2 * 4] = {0xFFE1, 0xFFE1, 0xFFE1, 0x7FE1, 0xFFE1, 0xFBE0, 0xFFE1, 0xFFE1};
  u16 lower16[2] = {0, 0};
  video::boxFilterA1R5G5B5(upper16, lower16, {4, 2, 8, 2, 1, 4});
  EXPECT_EQ(lower16[0], static_cast<u16>(0x8000 | (30 << 10) | (31 << 5) | 0));
  // The right block holds 0x7FE1, whose alpha bit is clear, so the result has no alpha although
  // three of its texels are opaque; blue 1 + 1 + 1 + 1 averages to exactly 1.
  EXPECT_EQ(lower16[1], static_cast<u16>((31 << 10) | (31 << 5) | 1));
}

TEST(D3D8BoxFilters, AnUpperSideOfOneIsReadOnlyWithinItsLevel) {
  // A 4 x 1 level above a 2 x 1 one: each block is its two texels, each counted twice.
  const u32 upper[4] = {0x04040404u, 0x08080808u, 0x10101010u, 0x20202020u};
  u32 lower[2] = {0, 0};
  // The array holds only four words, so the filter must reuse the single row for the block's
  // second row: (0x04 + 0x08) * 2 / 4 = 0x06 and (0x10 + 0x20) * 2 / 4 = 0x18 in every channel.
  video::boxFilterA8R8G8B8(upper, lower, {4, 1, 16, 2, 1, 8});
  EXPECT_EQ(lower[0], 0x06060606u);
  EXPECT_EQ(lower[1], 0x18181818u);
  // And a 1 x 4 column above a 1 x 2 one.
  u32 column[2] = {0, 0};
  // The same four words read as a column one texel wide with a 4-byte pitch must give the same two
  // averages, now down the column.
  video::boxFilterA8R8G8B8(upper, column, {1, 4, 4, 1, 2, 4});
  EXPECT_EQ(column[0], 0x06060606u);
  EXPECT_EQ(column[1], 0x18181818u);
}

TEST_F(D3D8ChangedCaps, SizeFollowsTheDevicesRestrictions) {
  // Each case's bits replace Wine's POW2 and SQUAREONLY bits and largest becomes MaxTextureWidth:
  // 300 x 200 becomes 512 x 256 under POW2, 512 x 512 when also square, 300 x 300 when only
  // square, and 256 x 256 when a width of 256 is the largest.
  const struct {
    DWORD textureCaps;
    DWORD largest;
    u32 width, height;
  } cases[] = {
      {D3DPTEXTURECAPS_POW2, 0, 512, 256},
      {D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_SQUAREONLY, 0, 512, 512},
      {D3DPTEXTURECAPS_SQUAREONLY, 0, 300, 300},
      {0, 0, 300, 200},
      {D3DPTEXTURECAPS_POW2, 256, 256, 256},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.textureCaps << " " << c.largest);
    // makeWith takes a plain function pointer, so its lambda cannot capture; the case's values
    // reach it through these statics.
    static DWORD textureCaps;
    static DWORD largest;
    textureCaps = c.textureCaps;
    largest = c.largest;
    // Each case makes its own driver; the fixture's destructor drops only the one left at the end.
    if (driver) driver->drop();
    driver = nullptr;
    ASSERT_TRUE(makeWith([](D3DCAPS8& k) {
      k.TextureCaps = (k.TextureCaps & ~static_cast<DWORD>(D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_SQUAREONLY)) |
                      textureCaps;
      k.MaxTextureWidth = largest;
    }));
    driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, false);
    CImage* image = patternImage(video::ECF_A8R8G8B8, 300, 200);
    ITexture* texture = driver->createTextureFromImage(image);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getSize(), dimension2d<u32>(c.width, c.height));
    // The texture's size is the device's, while the image size stays the source's 300 x 200,
    // whatever the case.
    EXPECT_EQ(texture->getImageSize(), dimension2d<u32>(300, 200));
    const void* bits = texture->lock(true);
    ASSERT_NE(bits, nullptr);
    const u32 pitch = texture->getPitch();
    // 32-bit texels need at least width * 4 bytes a row; the driver may pad beyond that.
    EXPECT_GE(pitch, c.width * 4);
    if (c.largest == 0) {
      // The image in the top-left corner, pixel for pixel.
      for (const auto& [x, y] : {std::pair<u32, u32>{0, 0}, {299, 0}, {0, 199}, {299, 199}, {123, 45}})
        EXPECT_EQ(texel32(bits, pitch, x, y), image->getPixel(x, y).value) << x << "," << y;
    } else {
      // Larger than the device takes: nothing is copied.
      EXPECT_EQ(texel32(bits, pitch, 0, 0), 0u);
      EXPECT_EQ(texel32(bits, pitch, 123, 45), 0u);
    }
    texture->unlock();
    texture->drop();
    image->drop();
  }
}

// Made with Wine's capabilities unchanged; a failing initDriver fails the test before its body
// runs.
class D3D8Texture : public D3D8Fixture {
protected:
  void SetUp() override { ASSERT_TRUE(make()); }
};

TEST_F(D3D8Texture, RefusedFormatsFallBackToSixteenBits) {
  // Wine refuses R8G8B8 itself; A8R8G8B8 is refused here in its place.
  recorder.answer = [](const D3D8Call& call, HRESULT& result) {
    // CreateTexture's arguments are width, height, levels, usage, format and pool, so only
    // A8R8G8B8 with no usage is refused, and calls with any usage go on to Wine.
    if (call.method != "CreateTexture" || call.args[4] != D3DFMT_A8R8G8B8 || call.args[3] != 0) return false;
    result = D3DERR_INVALIDCALL;
    return true;
  };
  driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, false);
  const struct {
    video::ColorFormat image;
    video::ColorFormat texture;
    D3DFORMAT first, second;
  } cases[] = {{video::ECF_R8G8B8, video::ECF_R5G6B5, D3DFMT_R8G8B8, D3DFMT_R5G6B5},
               {video::ECF_A8R8G8B8, video::ECF_A1R5G5B5, D3DFMT_A8R8G8B8, D3DFMT_A1R5G5B5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.image);
    CImage* image = patternImage(c.image, 16, 8);
    recorder.clear();
    ITexture* texture = driver->createTextureFromImage(image);
    const auto creates = recorder.callsOf("CreateTexture");
    // Exactly two attempts: the refused format, then its 16-bit fallback, with no third try.
    ASSERT_EQ(creates.size(), 2u);
    EXPECT_EQ(creates[0].args[4], static_cast<u64>(c.first));
    EXPECT_EQ(creates[1].args[4], static_cast<u64>(c.second));
    EXPECT_EQ(creates[1].args[5], static_cast<u64>(D3DPOOL_MANAGED));
    EXPECT_EQ(texture->getColorFormat(), c.texture);
    // Converted to 16 bits on the upload.
    const void* bits = texture->lock(true);
    ASSERT_NE(bits, nullptr);
    // 16 texels of 2 bytes: the test expects no padding at all.
    EXPECT_EQ(texture->getPitch(), 32u);
    u16 expected;
    // The expected texel comes from the image's own conversion to the texture's format, so the
    // upload must convert as CImage does.
    CImage converted(ContentKey(), c.texture, image);
    std::memcpy(&expected, static_cast<const u8*>(converted.getData()) + 5 * converted.getPitch() + 9 * 2, 2);
    EXPECT_EQ(texel16(bits, texture->getPitch(), 9, 5), expected);
    texture->unlock();
    texture->drop();
    image->drop();
  }
}

TEST_F(D3D8Texture, AFormatWithoutFallbackLeavesTheTextureEmpty) {
  recorder.answer = [](const D3D8Call& call, HRESULT& result) {
    if (call.method != "CreateTexture") return false;
    result = D3DERR_INVALIDCALL;
    return true;
  };
  LogCapture log;
  CImage* image = patternImage(video::ECF_A4R4G4B4, 8, 8);
  recorder.clear();
  ITexture* texture = driver->createTextureFromImage(image);
  ASSERT_NE(texture, nullptr);
  // A4R4G4B4 has no fallback, so the single refusal ends the attempts; the texture object is still
  // returned, with nothing to lock.
  EXPECT_EQ(recorder.callsOf("CreateTexture").size(), 1u);
  EXPECT_TRUE(log.contains("Could not create DIRECT3D8 Texture."));
  EXPECT_EQ(log.count(ELL_WARNING), 1u);
  EXPECT_EQ(texture->lock(false), nullptr);
  EXPECT_EQ(video::getD3D8BaseTexture(texture), nullptr);
  texture->drop();
  image->drop();
}

TEST_F(D3D8Texture, MipChainIsBuiltDownToOneTexel) {
  driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, true);
  // Columns alternate 0x00 and 0x80 in every channel: each level below is 0x40 throughout.
  auto* image = new CImage(ContentKey(), video::ECF_A8R8G8B8, dimension2d<u32>(256, 256));
  for (u32 y = 0; y < 256; ++y)
    for (u32 x = 0; x < 256; ++x) image->setPixel(x, y, SColor(x % 2 ? 0x80808080u : 0u));
  ITexture* texture = driver->createTextureFromImage(image);
  EXPECT_TRUE(texture->hasMipMaps());
  auto* d3dTexture = static_cast<IDirect3DTexture8*>(video::getD3D8BaseTexture(texture));
  // 256 halves down to 1 in eight steps: levels of 256, 128, 64, 32, 16, 8, 4, 2 and 1 texels.
  ASSERT_EQ(d3dTexture->GetLevelCount(), 9u);
  for (UINT level = 1; level < 9; ++level) {
    SCOPED_TRACE(level);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(d3dTexture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // At level 8 the side is 1, so both reads below hit the same single texel.
    const u32 side = 256u >> level;
    EXPECT_EQ(texel32(locked.pBits, static_cast<u32>(locked.Pitch), 0, 0), 0x40404040u);
    EXPECT_EQ(texel32(locked.pBits, static_cast<u32>(locked.Pitch), side - 1, side - 1), 0x40404040u);
    d3dTexture->UnlockRect(level);
  }
  texture->drop();
  image->drop();

  // R5G6B5 has no filter: every step says so and the chain still goes down (16 x 16: 4 steps).
  LogCapture log;
  image = patternImage(video::ECF_R5G6B5, 16, 16);
  texture = driver->createTextureFromImage(image);
  // No filter for the format, yet the texture keeps it rather than being converted to one that has
  // a filter.
  EXPECT_EQ(texture->getColorFormat(), video::ECF_R5G6B5);
  EXPECT_EQ(log.count(ELL_WARNING), 4u);
  EXPECT_TRUE(log.contains("Unsupported mipmap format, cannot copy."));
  EXPECT_TRUE(texture->hasMipMaps());
  texture->drop();
  image->drop();
}

TEST_F(D3D8Texture, ABoundTextureIsHeldUntilUnbound) {
  CImage* image = patternImage(video::ECF_A8R8G8B8, 8, 8);
  ITexture* texture = driver->createTextureFromImage(image);
  image->drop();
  driver->setMaterial(flatMaterial(video::EMT_SOLID));
  // Drawing with the texture binds it to the device, and the binding takes a reference.
  driver->draw2DImage(texture, vector2d<s32>(0, 0), recti(0, 0, 8, 8), nullptr, SColor(0xFFFFFFFFu), false);
  // Dropped by its owner while bound: it lives on, so no later texture can take its address
  // and be mistaken for the one bound.
  EXPECT_EQ(texture->getReferenceCount(), 2);
  // This rectangle is drawn without the texture, which unbinds it and gives the binding's
  // reference back.
  driver->draw2DRectangle(SColor(0xFFFFFFFFu), recti(0, 0, 4, 4), nullptr);
  EXPECT_EQ(texture->getReferenceCount(), 1);
  texture->drop();
}

TEST_F(D3D8Texture, ReleasingTheImageIsAskedOfTheDriver) {
  driver->setTextureCreationFlag(video::ETCF_RELEASE_IMAGE, true);
  CImage* image = patternImage(video::ECF_A8R8G8B8, 8, 8);
  ITexture* texture = driver->createTextureFromImage(image);
  // With the flag set the texture keeps no image once made; with it cleared it keeps the one given
  // until dropImage.
  EXPECT_EQ(texture->getImage(), nullptr);
  texture->drop();
  driver->setTextureCreationFlag(video::ETCF_RELEASE_IMAGE, false);
  texture = driver->createTextureFromImage(image);
  EXPECT_EQ(texture->getImage(), image);
  texture->dropImage();
  EXPECT_EQ(texture->getImage(), nullptr);
  texture->drop();
  // The test still holds its own reference, having made the image and passed it twice.
  image->drop();
}

TEST_F(D3D8Texture, RenderTargetIsDrawnAndReadThroughOneCopy) {
  ITexture* target = driver->createRenderTargetTexture(dimension2d<u32>(32, 16), video::ECF_R5G6B5);
  ASSERT_NE(target, nullptr);
  EXPECT_TRUE(target->isRenderTarget());
  // The back buffer is X8R8G8B8: the target holds alpha.
  EXPECT_EQ(target->getColorFormat(), video::ECF_A8R8G8B8);
  ITexture* second = driver->createRenderTargetTexture(dimension2d<u32>(16, 16), video::ECF_A8R8G8B8);

  // GetRenderTarget adds a reference to the surface, released at the end of the scene.
  IDirect3DSurface8* backBuffer = nullptr;
  driver->getDevice()->GetRenderTarget(&backBuffer);
  ASSERT_TRUE(driver->beginScene(true, true, SColor(0xFF000000u), nullptr, nullptr));
  driver->setMaterial(flatMaterial(video::EMT_SOLID));
  // Drawn in the back buffer first: the target's draw must not keep the back buffer's projection.
  driver->draw2DRectangle(SColor(0xFFFF0000u), recti(0, 0, 2, 2), nullptr);
  // Cleared so that only the target switches below are counted.
  recorder.clear();
  ASSERT_TRUE(driver->setRenderTarget(second, true, false, SColor(0xFF0000FFu)));
  // A second target in a row: the back buffer kept is still the first one.
  ASSERT_TRUE(driver->setRenderTarget(target, true, false, SColor(0xFF102030u)));
  driver->draw2DRectangle(SColor(0xFF00FF00u), recti(4, 2, 8, 6), nullptr);
  ASSERT_TRUE(driver->setRenderTarget(nullptr, false, false, SColor(0)));
  // Only the first switch away from the back buffer stores it; moving from the second target to
  // the first must not store the second in its place.
  EXPECT_EQ(recorder.callsOf("GetRenderTarget").size(), 1u);
  IDirect3DSurface8* now = nullptr;
  driver->getDevice()->GetRenderTarget(&now);
  EXPECT_EQ(now, backBuffer);
  now->Release();
  backBuffer->Release();
  driver->endScene();

  recorder.clear();
  for (int pass = 0; pass < 2; ++pass) {
    const void* bits = target->lock(true);
    ASSERT_NE(bits, nullptr);
    const u32 pitch = target->getPitch();
    // The alpha is masked off; (5, 3) lies inside the green rectangle only when it was drawn with
    // the target's 32 x 16 projection rather than the back buffer's 64 x 48.
    EXPECT_EQ(texel32(bits, pitch, 0, 0) & 0xFFFFFFu, 0x102030u);
    EXPECT_EQ(texel32(bits, pitch, 5, 3) & 0xFFFFFFu, 0x00FF00u);
    EXPECT_EQ(texel32(bits, pitch, 31, 15) & 0xFFFFFFu, 0x102030u);
    target->unlock();
  }
  // The system copy is made once and filled on every lock.
  EXPECT_EQ(recorder.callsOf("CreateImageSurface").size(), 1u);
  // Two locks, two copies from the target into the one system surface.
  EXPECT_EQ(recorder.callsOf("CopyRects").size(), 2u);
  second->drop();
  target->drop();
}

TEST_F(D3D8Texture, RenderTargetWithoutBackBufferHasNoTexture) {
  recorder.answer = [](const D3D8Call& call, HRESULT& result) {
    if (call.method != "GetBackBuffer") return false;
    result = D3DERR_INVALIDCALL;
    return true;
  };
  LogCapture log;
  ITexture* target = driver->createRenderTargetTexture(dimension2d<u32>(32, 16), video::ECF_A8R8G8B8);
  EXPECT_TRUE(log.contains("Could not create RenderTarget texture: could not get BackBuffer."));
  // With GetBackBuffer refused, the texture object still comes back but has neither a surface nor
  // anything to lock.
  EXPECT_EQ(target->lock(true), nullptr);
  EXPECT_EQ(video::getD3D8RenderTargetSurface(target), nullptr);
  target->drop();
}

}  // namespace
}  // namespace quarl::test
