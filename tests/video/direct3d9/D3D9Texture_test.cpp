// The Direct3D 9 texture: mip chains made by the device or by the 16- and 32-bit box filters,
// render targets of the image, float and back-buffer formats and their read-back, on Wine's
// device.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/core/ContentManager.h"
#include "engine/core/Logger.h"
#include "engine/video/Image.h"
#include "engine/video/direct3d/D3D9Texture.h"
#include "tests/video/direct3d9/D3D9TestSupport.h"

namespace quarl::test {
namespace {

using video::CImage;
using video::ITexture;

// Reads the 32-bit texel at column x of row y, where rows are pitch bytes apart. For example,
// pitch 64, x 3 and y 2 give byte offset 2 x 64 + 3 x 4 = 140. memcpy copies the bytes without
// needing the address to be aligned.
u32 texel32(const void* bits, u32 pitch, u32 x, u32 y) {
  u32 value;
  std::memcpy(&value, static_cast<const u8*>(bits) + y * pitch + x * 4, 4);
  return value;
}

// Same as texel32 but for 16-bit texels: the offset is y x pitch + x x 2.
u16 texel16(const void* bits, u32 pitch, u32 x, u32 y) {
  u16 value;
  std::memcpy(&value, static_cast<const u8*>(bits) + y * pitch + x * 2, 2);
  return value;
}

// One 2x2 block filtered into one texel.
u16 filterBlock(const u16 (&block)[4], bool a1r5g5b5) {
  // Starts at zero, so a filter that writes nothing shows up as 0 rather than as an uninitialised
  // value.
  u16 lower = 0;
  video::boxFilter16(block, &lower, {2, 2, 4, 1, 1, 2}, a1r5g5b5);
  return lower;
}

TEST(D3D9BoxFilter16, DecodesEachTexelBeforeAveraging) {
  const struct {
    const char* what;
    u16 block[4];
    bool a1r5g5b5;
    u16 expected;
  } cases[] = {
      // Alpha survives from three opaque texels of four, not from two.
      {"three of four opaque", {0x8000, 0x8000, 0x8000, 0x0000}, true, 0x8000},
      {"two of four opaque", {0x8000, 0x8000, 0x0000, 0x0000}, true, 0x0000},
      // 31 decodes to 255, 0 to 0: the average 127 keeps the top five bits 01111.
      {"red full and empty", {0xFC00, 0xFC00, 0x8000, 0x8000}, true, 0x8000 | (15 << 10)},
      // 1 decodes to 8, whose average packs back to 1.
      {"low blue", {0x8001, 0x8001, 0x8001, 0x8001}, true, 0x8001},
      // Four texels of 30, 31, 31, 31 in five bits: (247 + 3 x 255) / 4 = 253 -> 31.
      {"rounding through eight bits", {0x801E, 0x801F, 0x801F, 0x801F}, true, 0x801F},
      // R5G6B5: no low-bit replication; green keeps six bits.
      {"r5g6b5 white", {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}, false, 0xFFFF},
      {"r5g6b5 green halves", {0x07E0, 0x07E0, 0x0000, 0x0000}, false, static_cast<u16>((0xFC / 2 >> 2) << 5)},
      {"r5g6b5 red and blue", {0xF800, 0x001F, 0xF800, 0x001F}, false, static_cast<u16>((0x7C >> 3) << 11 | (0x7C >> 3))},
  };
  // In the R5G6B5 cases green keeps six bits. 0x3F decodes to 0xFC, and the average 126 packs to
  // 126 >> 2 = 31. For red and blue, each channel averages one full texel (0xF8) and one empty
  // texel, giving 0x7C, which packs to 15.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // SCOPED_TRACE adds the case's name to any failure message, so a failing case in the table can
    // be identified.
    EXPECT_EQ(filterBlock(c.block, c.a1r5g5b5), c.expected);
  }
}

// SetUp asserts that make() succeeds. A fatal failure in SetUp stops gtest from running the test
// body, so no test body runs without a made driver.
class D3D9Texture : public D3D9Fixture {
protected:
  void SetUp() override { ASSERT_TRUE(make()); }

  // Columns alternate 0x00 and 0x80 in every channel: each level below is 0x40 throughout.
  static CImage* stripedImage(u32 width, u32 height) {
    // The caller owns the returned image and drops it after making the texture. With width 4, the
    // columns are 0, 0x80, 0, 0x80; each 2x2 box averages one pair of columns to 0x40.
    auto* image = new CImage(ContentKey(), video::ECF_A8R8G8B8, dimension2d<u32>(width, height));
    for (u32 y = 0; y < height; ++y)
      for (u32 x = 0; x < width; ++x) image->setPixel(x, y, SColor(x % 2 ? 0x80808080u : 0u));
    return image;
  }
};

TEST_F(D3D9Texture, DeviceMakesTheMipChainWhenItCan) {
  // The first half relies on Wine's device offering automatic mip generation; without it, the
  // expected creation arguments would not hold.
  ASSERT_TRUE(driver->hasFeature(video::EVDF_MIP_MAP_AUTO_UPDATE));
  driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, true);
  CImage* image = stripedImage(64, 64);
  // Clearing the recorder here means only calls made by the texture creation are counted below.
  recorder.clear();
  ITexture* texture = driver->createTextureFromImage(image);
  image->drop();
  const auto creates = recorder.callsOf("CreateTexture");
  // CreateTexture's recorded arguments are width, height, levels, usage, format and pool in that
  // order, so indices 2, 3 and 5 are levels, usage and pool.
  ASSERT_EQ(creates.size(), 1u);
  EXPECT_EQ(creates[0].args[2], 0u);  // levels: the whole chain
  EXPECT_EQ(creates[0].args[3], static_cast<std::uint64_t>(D3DUSAGE_AUTOGENMIPMAP));
  EXPECT_EQ(creates[0].args[5], static_cast<std::uint64_t>(D3DPOOL_MANAGED));
  // Asked of the Direct3D object for the display format and the texture's.
  bool asked = false;
  // The CheckDeviceFormat arguments read here are usage (3), resource type (4) and the format
  // checked (5). Any one matching call is enough.
  for (const D3DCall& call : recorder.callsOf("CheckDeviceFormat"))
    asked = asked || (call.args[3] == D3DUSAGE_AUTOGENMIPMAP && call.args[4] == D3DRTYPE_TEXTURE &&
                      call.args[5] == D3DFMT_A8R8G8B8);
  EXPECT_TRUE(asked);
  EXPECT_TRUE(video::hasD3D9HardwareMipMaps(texture));
  EXPECT_TRUE(texture->hasMipMaps());
  // The levels below are the device's own: only level 0 is the program's.
  EXPECT_EQ(static_cast<IDirect3DTexture9*>(video::getD3D9BaseTexture(texture))->GetLevelCount(), 1u);
  texture->drop();

  // A format the device will not make chains of: the box filters, and one plain creation.
  driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, true);
  // Refuses only those CheckDeviceFormat calls whose usage argument is automatic generation. Other
  // format checks still answer as before.
  refuse("CheckDeviceFormat", D3DERR_NOTAVAILABLE, 3, D3DUSAGE_AUTOGENMIPMAP);
  image = stripedImage(16, 16);
  recorder.clear();
  texture = driver->createTextureFromImage(image);
  image->drop();
  // A single creation with usage 0 means the driver did not try automatic generation first.
  ASSERT_EQ(recorder.callsOf("CreateTexture").size(), 1u);
  EXPECT_EQ(recorder.callsOf("CreateTexture")[0].args[3], 0u);
  EXPECT_FALSE(video::hasD3D9HardwareMipMaps(texture));
  auto* d3dTexture = static_cast<IDirect3DTexture9*>(video::getD3D9BaseTexture(texture));
  D3DLOCKED_RECT locked{};
  // A 16x16 image has levels 16, 8, 4, 2 and 1, so level 4 is the single texel at the end of the
  // chain that the box filter made.
  ASSERT_EQ(d3dTexture->LockRect(4, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  EXPECT_EQ(texel32(locked.pBits, static_cast<u32>(locked.Pitch), 0, 0), 0x40404040u);
  d3dTexture->UnlockRect(4);
  texture->drop();
}

TEST_F(D3D9Texture, RefusedAutomaticMipMapsFallBackToTheBoxFilters) {
  driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, true);
  // Refused only with automatic generation: the second creation, without it, succeeds.
  refuse("CreateTexture", D3DERR_OUTOFVIDEOMEMORY, 3, D3DUSAGE_AUTOGENMIPMAP);
  CImage* image = stripedImage(8, 8);
  recorder.clear();
  ITexture* texture = driver->createTextureFromImage(image);
  image->drop();
  // A8R8G8B8 falls back to its 16-bit form without automatic generation.
  const auto creates = recorder.callsOf("CreateTexture");
  ASSERT_EQ(creates.size(), 2u);
  // The second creation drops the usage flag.
  EXPECT_EQ(creates[1].args[3], 0u);
  EXPECT_EQ(creates[1].args[4], static_cast<std::uint64_t>(D3DFMT_A1R5G5B5));
  EXPECT_FALSE(video::hasD3D9HardwareMipMaps(texture));
  EXPECT_TRUE(texture->hasMipMaps());
  // The texture reports the 16-bit format it fell back to, not the image's A8R8G8B8.
  EXPECT_EQ(texture->getColorFormat(), video::ECF_A1R5G5B5);
  texture->drop();
}

TEST_F(D3D9Texture, SoftwareChainGoesOnWhileEitherSideIsAboveThree) {
  // Turning the feature off forces the box-filter path even though Wine's device could generate
  // the levels.
  driver->setFeatureEnabled(video::EVDF_MIP_MAP_AUTO_UPDATE, false);
  driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, true);
  CImage* image = stripedImage(16, 8);
  ITexture* texture = driver->createTextureFromImage(image);
  image->drop();
  auto* d3dTexture = static_cast<IDirect3DTexture9*>(video::getD3D9BaseTexture(texture));
  // The chain goes 16x8, 8x4, 4x2, 2x1, 1x1: five levels. It keeps going after the height reaches
  // 1 until the width does too.
  ASSERT_EQ(d3dTexture->GetLevelCount(), 5u);
  const u32 sizes[5][2] = {{16, 8}, {8, 4}, {4, 2}, {2, 1}, {1, 1}};
  // Level 0 holds the image itself and is not checked. Each level below is checked at its first
  // texel and its last texel.
  for (UINT level = 1; level < 5; ++level) {
    SCOPED_TRACE(level);
    D3DSURFACE_DESC description{};
    d3dTexture->GetLevelDesc(level, &description);
    EXPECT_EQ(description.Width, sizes[level][0]);
    EXPECT_EQ(description.Height, sizes[level][1]);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(d3dTexture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Level 4 comes from the one-texel-high level 3: still the average of its columns.
    EXPECT_EQ(texel32(locked.pBits, static_cast<u32>(locked.Pitch), 0, 0), 0x40404040u);
    EXPECT_EQ(texel32(locked.pBits, static_cast<u32>(locked.Pitch), sizes[level][0] - 1, sizes[level][1] - 1),
              0x40404040u);
    d3dTexture->UnlockRect(level);
  }
  texture->drop();
}

TEST_F(D3D9Texture, SixteenBitChainsAreFiltered) {
  driver->setFeatureEnabled(video::EVDF_MIP_MAP_AUTO_UPDATE, false);
  driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, true);
  // Columns alternate white and black: every level below is a mid grey.
  auto* image = new CImage(ContentKey(), video::ECF_R5G6B5, dimension2d<u32>(8, 8));
  for (u32 y = 0; y < 8; ++y)
    for (u32 x = 0; x < 8; ++x) image->setPixel(x, y, SColor(x % 2 ? 0xFFFFFFFFu : 0xFF000000u));
  // The capture is local to this case, so only lines logged while creating this texture are seen.
  LogCapture caseLog;
  ITexture* texture = driver->createTextureFromImage(image);
  image->drop();
  EXPECT_EQ(texture->getColorFormat(), video::ECF_R5G6B5);
  EXPECT_FALSE(caseLog.contains("Unsupported mipmap format, cannot copy."));
  auto* d3dTexture = static_cast<IDirect3DTexture9*>(video::getD3D9BaseTexture(texture));
  // An 8x8 image gives levels 8, 4, 2 and 1.
  ASSERT_EQ(d3dTexture->GetLevelCount(), 4u);
  for (UINT level = 1; level < 4; ++level) {
    SCOPED_TRACE(level);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(d3dTexture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Level 1: (248 / 2, 252 / 2, 248 / 2) = (124, 126, 124) packs to (15, 31, 15), which
    // decodes to (120, 124, 120) and packs to itself below.
    EXPECT_EQ(texel16(locked.pBits, static_cast<u32>(locked.Pitch), 0, 0), static_cast<u16>(15 << 11 | 31 << 5 | 15));
    d3dTexture->UnlockRect(level);
  }
  texture->drop();
}

TEST_F(D3D9Texture, ImagesOfEveryFormatBecomeTextures) {
  const struct {
    video::ColorFormat image;
    D3DFORMAT created;
  } cases[] = {{video::ECF_A1R5G5B5, D3DFMT_A1R5G5B5},
               {video::ECF_A4R4G4B4, D3DFMT_A4R4G4B4},
               {video::ECF_R5G6B5, D3DFMT_R5G6B5},
               {video::ECF_A8R8G8B8, D3DFMT_A8R8G8B8}};
  // Each image format must be created in its matching Direct3D format with a single creation, with
  // no conversion and no fallback, and the texture must keep the image's format.
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.image));
    auto* image = new CImage(ContentKey(), c.image, dimension2d<u32>(4, 4));
    image->fill(SColor(0xFF00FF00u));
    recorder.clear();
    ITexture* texture = driver->createTextureFromImage(image);
    image->drop();
    ASSERT_EQ(recorder.callsOf("CreateTexture").size(), 1u);
    EXPECT_EQ(recorder.callsOf("CreateTexture")[0].args[4], static_cast<std::uint64_t>(c.created));
    EXPECT_EQ(texture->getColorFormat(), c.image);
    EXPECT_NE(video::getD3D9BaseTexture(texture), nullptr);
    texture->drop();
  }
}

// The pitch column is the value the target reports: 32 texels x 4 bytes for A8R8G8B8, x 2 for
// R5G6B5, and 0 for the float formats and the refused format.
TEST_F(D3D9Texture, RenderTargetFormats) {
  const struct {
    video::ColorFormat asked;
    D3DFORMAT created;
    video::ColorFormat held;
    u32 pitch;
  } cases[] = {
      {video::ECF_BACK_BUFFER, D3DFMT_A8R8G8B8, video::ECF_A8R8G8B8, 32 * 4},
      {video::ECF_A16B16G16R16F, D3DFMT_A16B16G16R16F, video::ECF_A16B16G16R16F, 0},
      {video::ECF_R32F, D3DFMT_R32F, video::ECF_R32F, 0},
      {video::ECF_R5G6B5, D3DFMT_R5G6B5, video::ECF_R5G6B5, 32 * 2},
      // No Direct3D format: the device is asked with none and refuses.
      {video::ECF_A4R4G4B4, D3DFMT_UNKNOWN, video::ECF_A4R4G4B4, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.asked));
    recorder.clear();
    // createRenderTargetTexture returns an object even when the device refuses. Only its base
    // texture tells the cases apart.
    ITexture* target = driver->createRenderTargetTexture(dimension2d<u32>(32, 16), c.asked);
    ASSERT_NE(target, nullptr);
    const auto creates = recorder.callsOf("CreateTexture");
    ASSERT_EQ(creates.size(), 1u);
    EXPECT_EQ(creates[0].args[2], 1u);
    EXPECT_EQ(creates[0].args[3], static_cast<std::uint64_t>(D3DUSAGE_RENDERTARGET));
    EXPECT_EQ(creates[0].args[4], static_cast<std::uint64_t>(c.created));
    EXPECT_EQ(creates[0].args[5], static_cast<std::uint64_t>(D3DPOOL_DEFAULT));
    EXPECT_EQ(target->getColorFormat(), c.held);
    EXPECT_EQ(target->getPitch(), c.pitch);
    // The back-buffer format is resolved without fetching the back buffer surface.
    EXPECT_TRUE(recorder.callsOf("GetBackBuffer").empty());
    EXPECT_EQ(video::getD3D9BaseTexture(target) != nullptr, c.created != D3DFMT_UNKNOWN);
    target->drop();
  }
  // Of all the cases, only A4R4G4B4 fails, so exactly one "Invalid Call" line is logged.
  EXPECT_EQ(loggedCount(ELL_INFORMATION, "Could not create render target texture: Invalid Call"), 1u);
}

TEST_F(D3D9Texture, RenderTargetFailuresAreReportedByKind) {
  const struct {
    HRESULT result;
    const char* message;
  } cases[] = {
      {D3DERR_INVALIDCALL, "Could not create render target texture: Invalid Call"},
      {D3DERR_OUTOFVIDEOMEMORY, "Could not create render target texture: Out of Video Memory"},
      {E_OUTOFMEMORY, "Could not create render target texture: Out of Memory"},
      {E_FAIL, "Could not create render target texture"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // Cleared so that the refusal set up for the previous case does not carry into this one.
    recorder.answer = nullptr;
    refuse("CreateTexture", c.result);
    ITexture* target = driver->createRenderTargetTexture(dimension2d<u32>(16, 16), video::ECF_A8R8G8B8);
    // A failed creation still yields a texture object with no Direct3D texture; locking it returns
    // null, and it must still be dropped.
    EXPECT_EQ(video::getD3D9BaseTexture(target), nullptr);
    EXPECT_EQ(target->lock(true), nullptr);
    target->drop();
    EXPECT_EQ(loggedCount(ELL_INFORMATION, c.message), 1u);
  }
}

TEST_F(D3D9Texture, RenderTargetIsDrawnAndReadThroughOneSystemCopy) {
  ITexture* target = driver->createRenderTargetTexture(dimension2d<u32>(32, 16), video::ECF_BACK_BUFFER);
  ASSERT_NE(video::getD3D9BaseTexture(target), nullptr);
  IDirect3DSurface9* backBuffer = nullptr;
  // GetRenderTarget adds a reference, which is why both surfaces are released further down.
  driver->getDevice()->GetRenderTarget(0, &backBuffer);
  ASSERT_TRUE(driver->beginScene(true, true, SColor(0xFF000000u), nullptr, nullptr));
  driver->setMaterial(flatMaterial(video::EMT_SOLID));
  recorder.clear();
  ASSERT_TRUE(driver->setRenderTarget(target, true, false, SColor(0xFF102030u)));
  driver->draw2DRectangle(SColor(0xFF00FF00u), recti(4, 2, 8, 6), nullptr);
  ASSERT_TRUE(driver->setRenderTarget(nullptr, false, false, SColor(0)));
  // Direct3D 9 keeps the depth buffer: no depth-stencil call.
  EXPECT_TRUE(recorder.callsOf("GetDepthStencilSurface").empty());
  EXPECT_TRUE(recorder.callsOf("SetDepthStencilSurface").empty());
  IDirect3DSurface9* now = nullptr;
  driver->getDevice()->GetRenderTarget(0, &now);
  EXPECT_EQ(now, backBuffer);
  now->Release();
  backBuffer->Release();
  driver->endScene();

  recorder.clear();
  // Two locks in a row. The expectations below allow one system-memory surface for the whole
  // read-back, but require a fresh GetRenderTargetData copy on each lock.
  for (int pass = 0; pass < 2; ++pass) {
    const void* bits = target->lock(true);
    ASSERT_NE(bits, nullptr);
    // Masking to the low 24 bits ignores alpha, which is read back as stored.
    EXPECT_EQ(texel32(bits, target->getPitch(), 0, 0) & 0xFFFFFFu, 0x102030u);
    EXPECT_EQ(texel32(bits, target->getPitch(), 5, 3) & 0xFFFFFFu, 0x00FF00u);
    target->unlock();
  }
  const auto surfaces = recorder.callsOf("CreateOffscreenPlainSurface");
  ASSERT_EQ(surfaces.size(), 1u);
  EXPECT_EQ(surfaces[0].args[3], static_cast<std::uint64_t>(D3DPOOL_SYSTEMMEM));
  EXPECT_EQ(recorder.callsOf("GetRenderTargetData").size(), 2u);
  target->drop();
}

TEST_F(D3D9Texture, ARenderTargetThatCannotBeSetLeavesTheSizeAlone) {
  ITexture* target = driver->createRenderTargetTexture(dimension2d<u32>(32, 16), video::ECF_A8R8G8B8);
  refuse("SetRenderTarget", D3DERR_INVALIDCALL);
  recorder.clear();
  EXPECT_FALSE(driver->setRenderTarget(target, true, true, SColor(0)));
  EXPECT_EQ(loggedCount(ELL_ERROR, "Error: Could not set render target."), 1u);
  // Asking to clear must not issue a Clear once the target could not be set.
  EXPECT_TRUE(recorder.callsOf("Clear").empty());
  // The current target size stays the window's kWidth x kHeight instead of becoming the texture's
  // 32x16.
  EXPECT_EQ(driver->getCurrentRenderTargetSize(), dimension2d<u32>(kWidth, kHeight));
  // The refusal is cleared first so that returning to the back buffer can succeed before the
  // target is dropped.
  recorder.answer = nullptr;
  driver->setRenderTarget(nullptr, false, false, SColor(0));
  target->drop();
}

}  // namespace
}  // namespace quarl::test
