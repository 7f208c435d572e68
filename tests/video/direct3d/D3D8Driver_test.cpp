// How the Direct3D 8 driver is made and presents, on Wine's Direct3D over Mesa: the present
// parameters and their fallbacks, frames, device loss and reset, the viewport, screenshots and
// the capability answers. Results Direct3D cannot be made to give (a lost device, out of
// memory, a refused format) are given through the wrapper of its interfaces.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Logger.h"
#include "engine/video/Image.h"
#include "tests/support/FileTestSupport.h"
#include "tests/video/direct3d/D3D8TestSupport.h"

namespace quarl::test {
namespace {

using video::CD3D8Driver;

// Both the level and the whole text must match a single captured line; a partial match does not
// count, and an empty capture gives false.
bool logged(const LogCapture& log, s32 level, const std::string& text) {
  for (const auto& line : log.lines)
    if (line.first == level && line.second == text) return true;
  return false;
}

// The shared fixture, with every line logged.
class D3D8DriverTest : public D3D8Fixture {
protected:
  // Tests that loop over cases declare a LogCapture inside each iteration, so every case's
  // messages are checked against a capture of their own.
  LogCapture log;
};

TEST_F(D3D8DriverTest, WindowedDeviceTakesTheDisplayFormatAndTheWindowsSize) {
  ASSERT_TRUE(make());
  const D3DPRESENT_PARAMETERS& present = driver->getPresentParameters();
  EXPECT_TRUE(present.Windowed);
  // Asked for with size 0; Direct3D writes back the window's client size.
  EXPECT_EQ(present.BackBufferWidth, kWidth);
  EXPECT_EQ(present.BackBufferHeight, kHeight);
  // One back buffer with the discard swap effect is what the windowed device is expected to be
  // given.
  EXPECT_EQ(present.BackBufferCount, 1u);
  EXPECT_EQ(present.SwapEffect, D3DSWAPEFFECT_DISCARD);
  EXPECT_TRUE(present.EnableAutoDepthStencil);
  EXPECT_EQ(present.hDeviceWindow, window.handle());
  D3DDISPLAYMODE mode{};
  driver->getDirect3D()->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode);
  // In a window the back buffer takes the current display format of the default adapter rather
  // than a format picked from the colour depth.
  EXPECT_EQ(present.BackBufferFormat, mode.Format);
  // Without stencil, the first depth format Wine accepts: D32 is refused, D24X8 taken.
  EXPECT_EQ(present.AutoDepthStencilFormat, D3DFMT_D24X8);
  EXPECT_EQ(driver->getName(), std::u16string(u"Direct3D 8.1"));
  // The last three of the five words: Direct3D, the device, the window.
  const video::SNativeHandles handles = driver->getNativeHandles();
  // The Direct3D object sits in the field named window and the device and window handle follow it
  // in reserved, matching the existing note on the last three words.
  EXPECT_EQ(handles.window, driver->getDirect3D());
  EXPECT_EQ(handles.reserved[0], driver->getDevice());
  EXPECT_EQ(handles.reserved[1], window.handle());
  EXPECT_TRUE(logged(log, ELL_INFORMATION, "Using renderer: Direct3D 8.1"));
}

TEST_F(D3D8DriverTest, FullScreenColourDepthChoosesTheBackBufferFormat) {
  // The device itself is refused: only the parameters built for it are looked at.
  refuse("CreateDevice", D3DERR_NOTAVAILABLE);
  const struct {
    u32 bits;
    bool vsync;
    D3DFORMAT format;
    UINT interval;
  } cases[] = {{32, false, D3DFMT_X8R8G8B8, D3DPRESENT_INTERVAL_IMMEDIATE},
               {16, true, D3DFMT_R5G6B5, D3DPRESENT_INTERVAL_ONE},
               {24, false, D3DFMT_R5G6B5, D3DPRESENT_INTERVAL_IMMEDIATE},
               {31, false, D3DFMT_R5G6B5, D3DPRESENT_INTERVAL_IMMEDIATE}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bits);
    parameters.fullscreen = true;
    parameters.bits = c.bits;
    parameters.vsync = c.vsync;
    parameters.windowWidth = 320;
    parameters.windowHeight = 200;
    EXPECT_FALSE(make());
    const D3DPRESENT_PARAMETERS& present = driver->getPresentParameters();
    EXPECT_FALSE(present.Windowed);
    EXPECT_EQ(present.BackBufferFormat, c.format);
    EXPECT_EQ(present.BackBufferWidth, 320u);
    EXPECT_EQ(present.BackBufferHeight, 200u);
    EXPECT_EQ(present.FullScreen_PresentationInterval, c.interval);
    // Each case drops the failed driver and clears the pointer so the next make() builds a new one
    // from the changed parameters.
    driver->drop();
    driver = nullptr;
  }
}

TEST_F(D3D8DriverTest, DeviceCreationFallsBackFromHardwareToMixedToSoftware) {
  // Only the hardware attempt and then the mixed attempt are refused, so the third, software
  // attempt succeeds and no error is logged.
  refuse("CreateDevice", D3DERR_NOTAVAILABLE, 3, D3DCREATE_HARDWARE_VERTEXPROCESSING);
  refuse("CreateDevice", D3DERR_OUTOFVIDEOMEMORY, 3, D3DCREATE_MIXED_VERTEXPROCESSING);
  ASSERT_TRUE(make());
  const std::vector<D3D8Call> calls = recorder.callsOf("CreateDevice");
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[2].args[3], static_cast<std::uint64_t>(D3DCREATE_SOFTWARE_VERTEXPROCESSING));
  EXPECT_FALSE(logged(log, ELL_ERROR, "Was not able to create Direct3D8 device."));

  driver->drop();
  driver = nullptr;
  recorder.clear();
  // Here every attempt is refused, so make() fails after three tries; each try must keep the
  // FPU-preserve flag that high precision asks for.
  refuse("CreateDevice", D3DERR_OUTOFVIDEOMEMORY);
  parameters.highPrecisionFPU = true;
  EXPECT_FALSE(make());
  const std::vector<D3D8Call> failed = recorder.callsOf("CreateDevice");
  ASSERT_EQ(failed.size(), 3u);
  for (const D3D8Call& call : failed) EXPECT_TRUE(call.args[3] & D3DCREATE_FPU_PRESERVE);
  // Exactly two error lines are logged, and one of them is the device-creation message.
  EXPECT_EQ(log.count(ELL_ERROR), 2u);
  EXPECT_TRUE(logged(log, ELL_ERROR, "Was not able to create Direct3D8 device."));
}

TEST_F(D3D8DriverTest, AntiAliasingIsTriedFromSixteenDownToTwo) {
  // A request of 0 or 1 asks nothing. Larger requests are capped at 16 and tried downward until
  // one is accepted or 2 has been refused; for example, 32 asks 16 through 4 (13 questions) and
  // stops at Wine's 4.
  const struct {
    u8 requested;
    bool wineAccepts;
    std::vector<std::uint64_t> asked;
    D3DMULTISAMPLE_TYPE obtained;
  } cases[] = {
      {0, true, {}, D3DMULTISAMPLE_NONE},
      {1, true, {}, D3DMULTISAMPLE_NONE},
      // Wine gives windowed multisampling at 4 samples only.
      {32, true, {16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4}, D3DMULTISAMPLE_4_SAMPLES},
      {3, true, {3, 2}, D3DMULTISAMPLE_NONE},
      {8, false, {8, 7, 6, 5, 4, 3, 2}, D3DMULTISAMPLE_NONE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.requested));
    recorder.clear();
    // The answer hook is cleared before each case's refusals are set, so refusals from the
    // previous case do not carry over.
    recorder.answer = nullptr;
    if (!c.wineAccepts) refuse("CheckDeviceMultiSampleType", D3DERR_NOTAVAILABLE);
    LogCapture caseLog;
    parameters.antiAlias = c.requested;
    ASSERT_TRUE(make());
    std::vector<std::uint64_t> asked;
    for (const D3D8Call& call : recorder.callsOf("CheckDeviceMultiSampleType")) {
      // The fourth argument of the multisample check is the windowed flag, which is 1 for every
      // question here.
      EXPECT_EQ(call.args[3], 1u);  // windowed
      asked.push_back(call.args[4]);
    }
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(driver->getPresentParameters().MultiSampleType, c.obtained);
    const bool warned =
        logged(caseLog, ELL_WARNING, "Anti aliasing disabled because hardware/driver lacks necessary caps.");
    // The warning is expected only when more than one sample was requested and none was obtained;
    // for example, requests 3 and 8 warn, while 0 and 1 do not.
    EXPECT_EQ(warned, c.requested > 1 && c.obtained == D3DMULTISAMPLE_NONE);
    // The multisample render state is sent once, and only when a multisample type was actually
    // obtained.
    EXPECT_EQ(recorder.renderStatesSent(D3DRS_MULTISAMPLEANTIALIAS).size(),
              c.obtained != D3DMULTISAMPLE_NONE ? 1u : 0u);
    driver->drop();
    driver = nullptr;
  }
}

TEST_F(D3D8DriverTest, DepthFormatIsTheFirstAcceptedInOrder) {
  const struct {
    const char* name;
    bool stencil;
    std::vector<D3DFORMAT> refused;
    bool matchRefused;
    bool created;
    D3DFORMAT chosen;
    bool stencilAfter;
    const char* warning;
  } cases[] = {
      {"stencil on Wine", true, {}, false, true, D3DFMT_D24S8, true, nullptr},
      {"stencil, D24S8 not matching",
       true,
       {},
       true,
       true,
       D3DFMT_D24X8,
       false,
       "Depth-stencil format is not compatible with display format, disabling stencil buffer."},
      {"stencil, only D15S1", true, {D3DFMT_D24S8, D3DFMT_D24X4S4}, false, true, D3DFMT_D15S1, true, nullptr},
      {"stencil, none",
       true,
       {D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D15S1},
       false,
       true,
       D3DFMT_D24X8,
       false,
       "Device does not support stencilbuffer, disabling stencil buffer."},
      {"depth, only D16", false, {D3DFMT_D32, D3DFMT_D24X8}, false, true, D3DFMT_D16, false, nullptr},
      {"depth, none",
       false,
       {D3DFMT_D32, D3DFMT_D24X8, D3DFMT_D16},
       false,
       false,
       D3DFMT_UNKNOWN,
       false,
       "Device does not support required depth buffer."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    recorder.clear();
    recorder.answer = nullptr;
    // The format being checked is the sixth argument of CheckDeviceFormat, so only checks of the
    // listed formats are refused.
    for (D3DFORMAT format : c.refused) refuse("CheckDeviceFormat", D3DERR_NOTAVAILABLE, 5, format);
    // Wine would accept these: the answers decide alone.
    for (D3DFORMAT format : {D3DFMT_D24X4S4, D3DFMT_D15S1}) {
      if (std::find(c.refused.begin(), c.refused.end(), format) == c.refused.end())
        refuse("CheckDeviceFormat", D3D_OK, 5, format);
    }
    if (c.matchRefused) refuse("CheckDepthStencilMatch", D3DERR_NOTAVAILABLE);
    // Formats Wine has no device for: the device itself is refused, the choice is kept.
    if (c.chosen == D3DFMT_D15S1) refuse("CreateDevice", D3DERR_NOTAVAILABLE);
    LogCapture caseLog;
    parameters.stencilBuffer = c.stencil;
    const bool made = make();
    // A device is expected only when a depth format was found and it is not D15S1, the one case
    // where CreateDevice is refused.
    EXPECT_EQ(made, c.created && c.chosen != D3DFMT_D15S1);
    // When no depth format is found the stored format is not checked, since it is D3DFMT_UNKNOWN
    // in the table.
    if (c.chosen != D3DFMT_UNKNOWN) {
      EXPECT_EQ(driver->getPresentParameters().AutoDepthStencilFormat, c.chosen);
    }
    EXPECT_EQ(driver->hasStencilBuffer(), c.stencilAfter);
    // The match is asked for D24S8 alone.
    const std::vector<D3D8Call> matches = recorder.callsOf("CheckDepthStencilMatch");
    // For example, "stencil, only D15S1" has a non-empty refused list and so must make no match
    // query at all.
    EXPECT_EQ(matches.size(), c.stencil && c.refused.empty() ? 1u : 0u);
    if (c.warning) {
      EXPECT_TRUE(logged(caseLog, ELL_WARNING, c.warning));
    }
    driver->drop();
    driver = nullptr;
  }
}

TEST_F(D3D8DriverTest, BeginSceneClearsTheStencilBufferEvenWithoutOtherClears) {
  parameters.stencilBuffer = true;
  ASSERT_TRUE(make());
  const struct {
    bool back, depth;
    std::uint64_t flags;
  } cases[] = {{false, false, D3DCLEAR_STENCIL},
               {true, false, D3DCLEAR_TARGET | D3DCLEAR_STENCIL},
               {true, true, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL}};
  for (const auto& c : cases) {
    recorder.clear();
    ASSERT_TRUE(driver->beginScene(c.back, c.depth, SColor(0xFF102030u), nullptr, nullptr));
    ASSERT_TRUE(driver->endScene());
    const std::vector<D3D8Call> clears = recorder.callsOf("Clear");
    ASSERT_EQ(clears.size(), 1u);
    EXPECT_EQ(clears[0].args[2], c.flags);
    // The clear colour reaches the device as the same 32-bit ARGB value that was passed in.
    EXPECT_EQ(clears[0].args[3], 0xFF102030u);
  }
}

TEST_F(D3D8DriverTest, LostDeviceSkipsFramesUntilItCanBeReset) {
  ASSERT_TRUE(make());
  // Loss is noticed at Present, so the scene begins normally and only endScene reports the
  // failure.
  refuse("Present", D3DERR_DEVICELOST);
  ASSERT_TRUE(driver->beginScene(true, true, SColor(0), nullptr, nullptr));
  EXPECT_FALSE(driver->endScene());
  EXPECT_TRUE(driver->isDeviceLost());
  EXPECT_TRUE(logged(log, ELL_WARNING, "DIRECT3D8 device lost."));

  // Still lost: asked again after a pause, not at once. The pause is measured between the two
  // questions on the performance counter; a slower machine only lengthens it.
  recorder.answer = nullptr;
  std::vector<LARGE_INTEGER> asked;
  // The hook answers every cooperative-level query itself, keeps the device lost and records when
  // each query was made.
  recorder.answer = [&asked](const D3D8Call& call, HRESULT& result) {
    if (call.method != "TestCooperativeLevel") return false;
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    asked.push_back(now);
    result = D3DERR_DEVICELOST;
    return true;
  };
  recorder.clear();
  EXPECT_FALSE(driver->beginScene(true, true, SColor(0), nullptr, nullptr));
  ASSERT_EQ(asked.size(), 2u);
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  // Ticks are turned into milliseconds; for example, 600000 ticks at a frequency of 10000000 give
  // 60 ms, which meets the 50 ms floor.
  EXPECT_GE((asked[1].QuadPart - asked[0].QuadPart) * 1000 / frequency.QuadPart, 50);
  // While the device stays lost, beginScene returns before clearing anything.
  EXPECT_TRUE(recorder.callsOf("Clear").empty());

  recorder.answer = nullptr;
  // A device that is no longer lost but not yet reset is reset once inside beginScene, and the
  // frame then goes ahead.
  refuse("TestCooperativeLevel", D3DERR_DEVICENOTRESET);
  recorder.clear();
  EXPECT_TRUE(driver->beginScene(true, true, SColor(0), nullptr, nullptr));
  EXPECT_EQ(recorder.callsOf("TestCooperativeLevel").size(), 1u);
  EXPECT_EQ(recorder.callsOf("Reset").size(), 1u);
  EXPECT_FALSE(driver->isDeviceLost());
  EXPECT_TRUE(logged(log, ELL_INFORMATION, "Resetting D3D8 device."));
  recorder.answer = nullptr;
  EXPECT_TRUE(driver->endScene());
}

TEST_F(D3D8DriverTest, FullScreenDeviceLostOnDeactivationIsResetOnReturn) {
  parameters.fullscreen = true;
  parameters.windowWidth = 1366;
  parameters.windowHeight = 768;
  ASSERT_TRUE(make());
  ASSERT_TRUE(driver->beginScene(true, true, SColor(0), nullptr, nullptr));
  ASSERT_TRUE(driver->endScene());

  // Wine loses a full-screen device when its application is deactivated.
  SendMessageW(window.handle(), WM_ACTIVATEAPP, FALSE, 0);
  ASSERT_TRUE(driver->beginScene(true, true, SColor(0), nullptr, nullptr));
  // The first frame after deactivation begins normally; the loss shows at Present, and from then
  // on beginScene refuses until the application is active again.
  EXPECT_FALSE(driver->endScene());
  EXPECT_TRUE(driver->isDeviceLost());
  EXPECT_FALSE(driver->beginScene(true, true, SColor(0), nullptr, nullptr));

  SendMessageW(window.handle(), WM_ACTIVATEAPP, TRUE, 0);
  recorder.clear();
  // On the return, a single Reset inside beginScene restores the device.
  EXPECT_TRUE(driver->beginScene(true, true, SColor(0), nullptr, nullptr));
  EXPECT_EQ(recorder.callsOf("Reset").size(), 1u);
  EXPECT_FALSE(driver->isDeviceLost());
  EXPECT_TRUE(driver->endScene());
}

TEST_F(D3D8DriverTest, FailuresOfPresentAndResetAreReportedByKind) {
  ASSERT_TRUE(make());
  refuse("Present", D3DERR_DRIVERINTERNALERROR);
  ASSERT_TRUE(driver->beginScene(true, true, SColor(0), nullptr, nullptr));
  EXPECT_FALSE(driver->endScene());
  // A present failure that is not a device loss is reported as a plain present failure and leaves
  // the driver not lost.
  EXPECT_FALSE(driver->isDeviceLost());
  EXPECT_TRUE(logged(log, ELL_WARNING, "DIRECT3D8 present failed."));

  recorder.answer = nullptr;
  refuse("Reset", D3DERR_OUTOFVIDEOMEMORY);
  EXPECT_FALSE(driver->resetDevice());
  EXPECT_TRUE(logged(log, ELL_WARNING, "Resetting failed."));
  // An out-of-memory reset fails without marking the device lost, whereas a reset refused with
  // device-lost does mark it lost.
  EXPECT_FALSE(driver->isDeviceLost());

  recorder.answer = nullptr;
  refuse("Reset", D3DERR_DEVICELOST);
  EXPECT_FALSE(driver->resetDevice());
  EXPECT_TRUE(logged(log, ELL_WARNING, "Resetting failed due to device lost."));
  EXPECT_TRUE(driver->isDeviceLost());

  recorder.answer = nullptr;
  refuse("BeginScene", E_OUTOFMEMORY);
  refuse("Clear", D3DERR_INVALIDCALL);
  // The cooperative-level query answers D3D_OK so the lost state left by the previous step does
  // not stop beginScene before it reaches BeginScene and Clear; both failures are then logged.
  refuse("TestCooperativeLevel", D3D_OK);
  EXPECT_FALSE(driver->beginScene(true, true, SColor(0), nullptr, nullptr));
  EXPECT_TRUE(logged(log, ELL_WARNING, "Direct3D8 clear failed."));
  EXPECT_TRUE(logged(log, ELL_WARNING, "Direct3D8 begin scene failed."));
}

TEST_F(D3D8DriverTest, ViewportIsClippedToTheScreenAndAlwaysStored) {
  ASSERT_TRUE(make());
  const struct {
    recti asked;
    recti stored;
    bool warned;
  } cases[] = {
      {recti(0, 0, 64, 48), recti(0, 0, 64, 48), false},
      {recti(-10, -5, 100, 100), recti(0, 0, 64, 48), false},
      {recti(10, 20, 30, 40), recti(10, 20, 30, 40), false},
      // Entirely left of the screen: zero wide.
      {recti(-30, 5, -10, 20), recti(-10, 5, -10, 20), true},
      {recti(10, 60, 20, 70), recti(10, 48, 20, 48), true},
  };
  for (const auto& c : cases) {
    LogCapture caseLog;
    driver->setViewPort(c.asked);
    const recti stored = driver->getViewPort();
    EXPECT_EQ(stored.upperLeft.x, c.stored.upperLeft.x);
    EXPECT_EQ(stored.upperLeft.y, c.stored.upperLeft.y);
    EXPECT_EQ(stored.lowerRight.x, c.stored.lowerRight.x);
    EXPECT_EQ(stored.lowerRight.y, c.stored.lowerRight.y);
    EXPECT_EQ(logged(caseLog, ELL_WARNING, "Failed setting the viewport."), c.warned);
    if (!c.warned) {
      D3DVIEWPORT8 viewport{};
      driver->getDevice()->GetViewport(&viewport);
      // For a non-empty result, the device's viewport must start at the stored left edge and have
      // the stored width.
      EXPECT_EQ(viewport.X, static_cast<DWORD>(c.stored.upperLeft.x));
      EXPECT_EQ(viewport.Width, static_cast<DWORD>(c.stored.getWidth()));
    }
  }
}

TEST_F(D3D8DriverTest, FeaturesFollowTheCapabilitiesAndTheSwitches) {
  parameters.stencilBuffer = true;
  ASSERT_TRUE(make());
  // Every feature listed here must be reported after make() with a stencil buffer; the list that
  // follows must not be.
  for (s32 feature : {0, 2, 3, 6, 7, 10, 13}) EXPECT_TRUE(driver->hasFeature(feature)) << feature;
  // Wine: vertex shaders 1.1 and pixel shaders 1.4 at most.
  for (s32 feature : {5, 8, 9, 14, 15, 16, 17, 18, 19, 22, 23, 24, 26, 27, 100, -1})
    EXPECT_FALSE(driver->hasFeature(feature)) << feature;
  driver->setFeatureEnabled(0, false);
  // Switching a feature off overrides what the capabilities allow.
  EXPECT_FALSE(driver->hasFeature(0));
}

TEST_F(D3D8DriverTest, ScreenshotMakesAnXRGBFrontBufferOpaque) {
  ASSERT_TRUE(make());
  D3DDISPLAYMODE mode{};
  driver->getDevice()->GetDisplayMode(&mode);
  // The alpha rule below applies to an XRGB display, so the test stops if the display format is
  // anything else.
  ASSERT_EQ(mode.Format, D3DFMT_X8R8G8B8);
  // The front buffer read gives black here: the wrapper fills the copy with known pixels.
  u32 firstAlpha = 0;
  POINT origin{0, 0};
  ClientToScreen(window.handle(), &origin);
  // The test relies on the window's client area starting 16 pixels from the screen's left edge.
  ASSERT_EQ(origin.x, 16);
  recorder.answer = [&](const D3D8Call& call, HRESULT& result) {
    if (call.method != "GetFrontBuffer") return false;
    auto* surface = reinterpret_cast<IDirect3DSurface8*>(call.args[0]);
    D3DLOCKED_RECT locked{};
    if (FAILED(surface->LockRect(&locked, nullptr, 0))) return false;
    D3DSURFACE_DESC description{};
    surface->GetDesc(&description);
    for (UINT y = 0; y < description.Height; ++y) {
      // Rows are stepped by the locked pitch rather than by width times four, since surface rows
      // may be padded.
      u32* row = reinterpret_cast<u32*>(static_cast<u8*>(locked.pBits) + y * locked.Pitch);
      for (UINT x = 0; x < description.Width; ++x)
        row[x] = (x == UINT(origin.x) && y == UINT(origin.y) ? firstAlpha : 0x20000000u) | (x << 8) | y;
    }
    surface->UnlockRect();
    result = D3D_OK;
    return true;
  };
  // The first pixel taken is the window's upper-left one: its alpha decides.
  for (u32 alpha : {0x00000000u, 0xFF000000u}) {
    SCOPED_TRACE(alpha);
    firstAlpha = alpha;
    video::CImage* shot = driver->takeScreenshot();
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->getColorFormat(), video::ECF_A8R8G8B8);
    EXPECT_EQ(shot->getSize(), dimension2d<u32>(kWidth, kHeight));
    // The window's client area, from its screen position.
    const u32 expectedAlpha = alpha == 0 ? 0xFF000000u : 0x20000000u;
    EXPECT_EQ(shot->getPixel(5, 7).value,
              expectedAlpha | (static_cast<u32>(origin.x + 5) << 8) | static_cast<u32>(origin.y + 7));
    shot->drop();
  }
}

}  // namespace
}  // namespace quarl::test
