// How the Direct3D 9 driver is made and presents, on Wine's Direct3D over Mesa: the vendor,
// the present parameters and anti-aliasing, frames, resets and their reports, resizing, the
// back-buffer format and the capability answers. Results Direct3D cannot be made to give (a
// vendor, a refused format, a failed reset) are given through the wrapper of its interfaces.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/Logger.h"
#include "engine/video/Image.h"
#include "engine/video/direct3d/D3D9Texture.h"
#include "tests/video/direct3d9/D3D9TestSupport.h"

namespace quarl::test {
namespace {

using D3D9Driver = D3D9Fixture;

TEST_F(D3D9Driver, IsDirect3D9WithTheWindowsBackBuffer) {
  ASSERT_TRUE(make());
  EXPECT_EQ(driver->getDriverType(), static_cast<u32>(video::EDT_DIRECT3D9));
  EXPECT_EQ(stringc(stringw(driver->getName()).c_str()), stringc("Direct3D 9.0"));
  const auto creates = recorder.callsOf("GetAdapterIdentifier");
  ASSERT_EQ(creates.size(), 1u);
  EXPECT_EQ(creates[0].args[1], 0u);  // flags
  const D3DPRESENT_PARAMETERS& present = driver->getPresentParameters();
  EXPECT_TRUE(present.Windowed);
  EXPECT_EQ(present.BackBufferWidth, kWidth);
  EXPECT_EQ(present.BackBufferHeight, kHeight);
  EXPECT_EQ(present.PresentationInterval, static_cast<UINT>(D3DPRESENT_INTERVAL_IMMEDIATE));
  EXPECT_EQ(present.hDeviceWindow, window.handle());
  // Wine's X8R8G8B8 back buffer is recorded as A8R8G8B8.
  EXPECT_EQ(driver->getBackBufferFormat(), D3DFMT_A8R8G8B8);
  EXPECT_EQ(driver->getColorFormat(), video::ECF_A8R8G8B8);
  EXPECT_TRUE(driver->wasDeviceReset());
  // Nothing of the multisampling state before a material asks for it.
  EXPECT_TRUE(recorder.renderStatesSent(D3DRS_MULTISAMPLEANTIALIAS).empty());
}

TEST_F(D3D9Driver, VendorNamesComeFromTheVendorId) {
  const struct {
    u16 id;
    const char* text;
    bool alphaToCoverage;
  } cases[] = {
      {0x1002, "ATI Technologies Inc.", true},
      {0x102B, "Matrox Electronic Systems Ltd.", false},
      {0x10DE, "NVIDIA Corporation", true},  // Wine answers the ATOC format check
      {0x121A, "3dfx Interactive Inc", false},
      {0x5333, "S3 Graphics Co., Ltd.", false},
      {0x8086, "Intel Corporation", false},
      {4, "Unknown VendorId: 4", false},
      {0xFFFF, "Unknown VendorId: 65535", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    recorder.answer = nullptr;
    recorder.clear();
    pretendVendor(c.id);
    ASSERT_TRUE(make());
    EXPECT_STREQ(driver->getAdapterInfo(), c.text);
    EXPECT_EQ(driver->hasAlphaToCoverage(), c.alphaToCoverage);
    // Only NVIDIA's support is asked of the device.
    bool askedAtoc = false;
    for (const D3DCall& call : recorder.callsOf("CheckDeviceFormat"))
      askedAtoc = askedAtoc || call.args[5] == static_cast<std::uint64_t>(MAKEFOURCC('A', 'T', 'O', 'C'));
    EXPECT_EQ(askedAtoc, c.id == 0x10DE);
    driver->drop();
    driver = nullptr;
  }
}

TEST_F(D3D9Driver, AntiAliasingIsTriedFromSixteenDownToOne) {
  const struct {
    u8 requested;
    bool wineAccepts;
    std::vector<std::uint64_t> asked;
    D3DMULTISAMPLE_TYPE obtained;
    DWORD quality;
  } cases[] = {
      {0, true, {}, D3DMULTISAMPLE_NONE, 0},
      // Level 1 is the non-maskable type; Wine has one quality level of it.
      {1, true, {1}, D3DMULTISAMPLE_NONMASKABLE, 0},
      {1, false, {1}, D3DMULTISAMPLE_NONE, 0},
      // Wine gives windowed multisampling at 4 samples.
      {32, true, {16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4}, D3DMULTISAMPLE_4_SAMPLES, 0},
      {3, false, {3, 2, 1}, D3DMULTISAMPLE_NONE, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.requested));
    recorder.clear();
    recorder.answer = nullptr;
    if (!c.wineAccepts) refuse("CheckDeviceMultiSampleType", D3DERR_NOTAVAILABLE);
    LogCapture caseLog;
    parameters.antiAlias = c.requested;
    ASSERT_TRUE(make());
    std::vector<std::uint64_t> asked;
    for (const D3DCall& call : recorder.callsOf("CheckDeviceMultiSampleType")) {
      EXPECT_EQ(call.args[3], 1u);  // windowed
      asked.push_back(call.args[4]);
    }
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(driver->getPresentParameters().MultiSampleType, c.obtained);
    EXPECT_EQ(driver->getPresentParameters().MultiSampleQuality, c.quality);
    EXPECT_EQ(driver->getAntiAliasLevel(), static_cast<u8>(c.obtained));
    u32 warnings = 0;
    for (const auto& line : caseLog.lines)
      warnings += line.second == "Anti aliasing disabled because hardware/driver lacks necessary caps.";
    EXPECT_EQ(warnings, c.requested > 0 && c.obtained == D3DMULTISAMPLE_NONE ? 1u : 0u);
    driver->drop();
    driver = nullptr;
  }
}

TEST_F(D3D9Driver, QualityIsOneBelowTheLevelsTheDeviceReports) {
  auto previous = recorder.answer;
  recorder.answer = [](const D3DCall& call, HRESULT& result) {
    if (call.method != "CheckDeviceMultiSampleType") return false;
    if (call.args[4] != 8) {
      result = D3DERR_NOTAVAILABLE;
      return true;
    }
    *reinterpret_cast<DWORD*>(call.args[5]) = 3;
    result = D3D_OK;
    return true;
  };
  parameters.antiAlias = 8;
  // Wine refuses to make a device of a type it did not accept: the parameters are looked at
  // whatever CreateDevice answers.
  make();
  EXPECT_EQ(driver->getPresentParameters().MultiSampleType, D3DMULTISAMPLE_8_SAMPLES);
  EXPECT_EQ(driver->getPresentParameters().MultiSampleQuality, 2u);
}

TEST_F(D3D9Driver, ResetFailuresAreReportedByKind) {
  ASSERT_TRUE(make());
  const struct {
    HRESULT result;
    const char* message;
    bool lost;
  } cases[] = {
      {D3DERR_DEVICEREMOVED, "Resetting failed due to device removed.", false},
      {D3DERR_DRIVERINTERNALERROR, "Resetting failed due to internal error.", false},
      {D3DERR_OUTOFVIDEOMEMORY, "Resetting failed due to out of memory.", false},
      {D3DERR_DEVICENOTRESET, "Resetting failed due to not reset.", false},
      {D3DERR_INVALIDCALL, "Resetting failed due to invalid call.", false},
      {E_FAIL, "Resetting failed due to unknown reason: -2147467259", false},
      {D3DERR_DEVICELOST, "Resetting failed due to device lost.", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    ASSERT_TRUE(driver->beginScene(true, true, SColor(0), nullptr, nullptr));
    driver->endScene();
    ASSERT_FALSE(driver->wasDeviceReset());
    recorder.answer = nullptr;
    refuse("Reset", c.result);
    EXPECT_FALSE(driver->resetDevice());
    EXPECT_EQ(loggedCount(ELL_WARNING, c.message), 1u);
    EXPECT_EQ(driver->isDeviceLost(), c.lost);
    // A failed reset still tells the caller to rebuild.
    EXPECT_TRUE(driver->wasDeviceReset());
  }
  EXPECT_EQ(loggedCount(ELL_INFORMATION, "Resetting D3D9 device."), 7u);
}

TEST_F(D3D9Driver, PresentFailuresAreReportedByKind) {
  ASSERT_TRUE(make());
  const struct {
    HRESULT result;
    const char* message;
    bool lost;
  } cases[] = {
      {D3DERR_DEVICEREMOVED, "Present failed: Device removed.", false},
      {D3DERR_INVALIDCALL, "Present failed: Invalid Call", false},
      {E_FAIL, "DIRECT3D9 present failed.", false},
      {D3DERR_DEVICELOST, "Present failed: DIRECT3D9 device lost.", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    recorder.answer = nullptr;
    ASSERT_TRUE(driver->beginScene(true, true, SColor(0), nullptr, nullptr));
    refuse("Present", c.result);
    EXPECT_FALSE(driver->endScene());
    EXPECT_EQ(loggedCount(ELL_WARNING, c.message), 1u);
    EXPECT_EQ(driver->isDeviceLost(), c.lost);
  }
  // Lost: the next frame finds the device ready to be reset, resets it and draws.
  recorder.answer = nullptr;
  refuse("TestCooperativeLevel", D3DERR_DEVICENOTRESET);
  recorder.clear();
  EXPECT_TRUE(driver->beginScene(true, true, SColor(0), nullptr, nullptr));
  EXPECT_EQ(recorder.callsOf("Reset").size(), 1u);
  EXPECT_FALSE(driver->isDeviceLost());
  recorder.answer = nullptr;
  EXPECT_TRUE(driver->wasDeviceReset());
  EXPECT_TRUE(driver->endScene());
  EXPECT_FALSE(driver->wasDeviceReset());
}

TEST_F(D3D9Driver, ResetWithALiveRenderTargetIsRefusedUntilItIsReleased) {
  ASSERT_TRUE(make());
  video::ITexture* target = driver->createRenderTargetTexture(dimension2d<u32>(16, 16), video::ECF_A8R8G8B8);
  ASSERT_NE(target, nullptr);
  ASSERT_NE(video::getD3D9BaseTexture(target), nullptr);
  // Direct3D 9 refuses a reset while a default-pool resource lives.
  EXPECT_FALSE(driver->resetDevice());
  EXPECT_EQ(loggedCount(ELL_WARNING, "Resetting failed due to invalid call."), 1u);
  target->drop();
  EXPECT_TRUE(driver->resetDevice());
}

TEST_F(D3D9Driver, ResizeResetsWithTheNewBackBufferSize) {
  ASSERT_TRUE(make());
  // The window keeps its size: the back buffer follows the size given, not the window.
  recorder.clear();
  driver->onResize(dimension2d<u32>(40, 30));
  ASSERT_EQ(recorder.callsOf("Reset").size(), 1u);
  EXPECT_EQ(driver->getPresentParameters().BackBufferWidth, 40u);
  EXPECT_EQ(driver->getPresentParameters().BackBufferHeight, 30u);
  IDirect3DSurface9* backBuffer = nullptr;
  ASSERT_TRUE(SUCCEEDED(driver->getDevice()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer)));
  D3DSURFACE_DESC description{};
  backBuffer->GetDesc(&description);
  backBuffer->Release();
  EXPECT_EQ(description.Width, 40u);
  EXPECT_EQ(description.Height, 30u);
}

TEST_F(D3D9Driver, FeaturesFollowTheNineCapabilities) {
  ASSERT_TRUE(makeWith([](D3DCAPS9& caps) {
    caps.NumSimultaneousRTs = 0;
    caps.VertexShaderVersion = D3DVS_VERSION(1, 1);
    caps.Caps2 |= D3DCAPS2_CANAUTOGENMIPMAP;
  }));
  EXPECT_FALSE(driver->hasFeature(0));
  EXPECT_TRUE(driver->hasFeature(19));
  EXPECT_TRUE(driver->hasFeature(7));
  EXPECT_FALSE(driver->hasFeature(8));
  EXPECT_TRUE(driver->hasFeature(video::EVDF_MIP_MAP_AUTO_UPDATE));
  EXPECT_FALSE(driver->hasFeature(26));
  driver->drop();
  driver = nullptr;

  ASSERT_TRUE(makeWith([](D3DCAPS9& caps) {
    caps.NumSimultaneousRTs = 1;
    caps.VertexShaderVersion = D3DVS_VERSION(1, 0);
    caps.Caps2 &= ~static_cast<DWORD>(D3DCAPS2_CANAUTOGENMIPMAP);
  }));
  EXPECT_TRUE(driver->hasFeature(0));
  EXPECT_FALSE(driver->hasFeature(19));
  EXPECT_FALSE(driver->hasFeature(video::EVDF_MIP_MAP_AUTO_UPDATE));
  driver->setFeatureEnabled(0, false);
  EXPECT_FALSE(driver->hasFeature(0));
}

TEST_F(D3D9Driver, ScreenshotReadsTheFrontBufferData) {
  ASSERT_TRUE(make());
  ASSERT_TRUE(driver->beginScene(true, true, SColor(0xFF204060u), nullptr, nullptr));
  ASSERT_TRUE(driver->endScene());
  recorder.clear();
  video::CImage* image = driver->takeScreenshot();
  ASSERT_NE(image, nullptr);
  const auto surfaces = recorder.callsOf("CreateOffscreenPlainSurface");
  ASSERT_EQ(surfaces.size(), 1u);
  EXPECT_EQ(surfaces[0].args[2], static_cast<std::uint64_t>(D3DFMT_A8R8G8B8));
  EXPECT_EQ(surfaces[0].args[3], static_cast<std::uint64_t>(D3DPOOL_SCRATCH));
  ASSERT_EQ(recorder.callsOf("GetFrontBufferData").size(), 1u);
  EXPECT_EQ(recorder.callsOf("GetFrontBufferData")[0].args[0], 0u);
  EXPECT_EQ(image->getSize(), dimension2d<u32>(kWidth, kHeight));
  // Wine's front-buffer data is black but must come out opaque.
  u32 first;
  std::memcpy(&first, image->getData(), 4);
  EXPECT_EQ(first >> 24, 0xFFu);
  image->drop();
}

}  // namespace
}  // namespace quarl::test
