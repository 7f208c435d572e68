// How the Direct3D 9 driver is made, on Wine's Direct3D over Mesa: the vendor, the present
// parameters, anti-aliasing and the back-buffer format. Results Direct3D cannot be made to give
// (a vendor, a refused format) are given through the wrapper of its interfaces.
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

}  // namespace
}  // namespace quarl::test
