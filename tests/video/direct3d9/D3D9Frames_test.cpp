// The Direct3D 9 driver's frames on Wine's Direct3D over Mesa: presentation and resets with
// their reports, resizing, screenshots and the capability answers. Results Direct3D cannot be
// made to give (a lost device, a failed reset) are given through the wrapper of its interfaces.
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

using D3D9Frames = D3D9Fixture;

// Each case has the wrapper answer Reset with one failure code. The driver must log that code's
// own warning once, and it counts as lost only for D3DERR_DEVICELOST. E_FAIL has no message of its
// own, so its code is printed as a signed decimal: 0x80004005 read as a signed 32-bit value is
// -2147467259.
TEST_F(D3D9Frames, ResetFailuresAreReportedByKind) {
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
    // A whole frame first clears the reset flag left by creation or by the previous case. The
    // later wasDeviceReset check therefore shows that this failed reset set it again.
    ASSERT_TRUE(driver->beginScene(true, true, SColor(0), nullptr, nullptr));
    driver->endScene();
    ASSERT_FALSE(driver->wasDeviceReset());
    // The previous case's refusal is cleared first, so only this case's code answers Reset.
    recorder.answer = nullptr;
    refuse("Reset", c.result);
    EXPECT_FALSE(driver->resetDevice());
    EXPECT_EQ(loggedCount(ELL_WARNING, c.message), 1u);
    EXPECT_EQ(driver->isDeviceLost(), c.lost);
    // A failed reset still tells the caller to rebuild.
    EXPECT_TRUE(driver->wasDeviceReset());
  }
  // Each of the seven attempts logs this line once before Reset fails, so seven lines in all.
  EXPECT_EQ(loggedCount(ELL_INFORMATION, "Resetting D3D9 device."), 7u);
}

// A refused Present makes endScene return false and log its message. Only D3DERR_DEVICELOST leaves
// the driver lost, and the end of the test starts from that state because the lost case comes
// last.
TEST_F(D3D9Frames, PresentFailuresAreReportedByKind) {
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
    // beginScene still succeeds after a non-lost Present failure, so every case can start a frame.
    ASSERT_TRUE(driver->beginScene(true, true, SColor(0), nullptr, nullptr));
    refuse("Present", c.result);
    EXPECT_FALSE(driver->endScene());
    EXPECT_EQ(loggedCount(ELL_WARNING, c.message), 1u);
    EXPECT_EQ(driver->isDeviceLost(), c.lost);
  }
  // Lost: the next frame finds the device ready to be reset, resets it and draws.
  recorder.answer = nullptr;
  // D3DERR_DEVICENOTRESET from TestCooperativeLevel means a lost device can now be reset.
  // beginScene then issues exactly one Reset and leaves the lost state.
  refuse("TestCooperativeLevel", D3DERR_DEVICENOTRESET);
  recorder.clear();
  EXPECT_TRUE(driver->beginScene(true, true, SColor(0), nullptr, nullptr));
  EXPECT_EQ(recorder.callsOf("Reset").size(), 1u);
  EXPECT_FALSE(driver->isDeviceLost());
  // With the answer cleared, the Present in endScene reaches Wine's device. The reset flag stays
  // set through the frame, and this successful endScene clears it.
  recorder.answer = nullptr;
  EXPECT_TRUE(driver->wasDeviceReset());
  EXPECT_TRUE(driver->endScene());
  EXPECT_FALSE(driver->wasDeviceReset());
}

// A render-target texture lives in the default pool, so Reset answers D3DERR_INVALIDCALL and the
// invalid-call warning is logged. After the texture is dropped, the same reset succeeds.
TEST_F(D3D9Frames, ResetWithALiveRenderTargetIsRefusedUntilItIsReleased) {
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

TEST_F(D3D9Frames, ResizeResetsWithTheNewBackBufferSize) {
  ASSERT_TRUE(make());
  // The window keeps its size: the back buffer follows the size given, not the window.
  recorder.clear();
  // onResize issues one Reset carrying the given size. Reading the device's own back buffer shows
  // that Wine made it 40 x 30, not just that the stored parameters changed.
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

TEST_F(D3D9Frames, FeaturesFollowTheNineCapabilities) {
  // makeWith edits the capabilities the driver is given at creation: zero simultaneous render
  // targets, vertex shader 1.1 and automatic mipmap generation.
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
  // The driver is dropped so that a new one sees the second capability set, which reverses each of
  // these three settings.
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
  // Disabling a feature masks it even when the capabilities grant it.
  driver->setFeatureEnabled(0, false);
  EXPECT_FALSE(driver->hasFeature(0));
}

TEST_F(D3D9Frames, ScreenshotReadsTheFrontBufferData) {
  ASSERT_TRUE(make());
  ASSERT_TRUE(driver->beginScene(true, true, SColor(0xFF204060u), nullptr, nullptr));
  ASSERT_TRUE(driver->endScene());
  recorder.clear();
  // The screenshot makes one scratch A8R8G8B8 surface and reads swap chain 0's front buffer into
  // it. The image has the back-buffer size.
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
  // In A8R8G8B8 on a little-endian machine the top byte of the first pixel is its alpha.
  std::memcpy(&first, image->getData(), 4);
  EXPECT_EQ(first >> 24, 0xFFu);
  image->drop();
}

}  // namespace
}  // namespace quarl::test
