/*
 * Shared support for the tests of both Direct3D drivers: queries over the calls a D3DRecorder has
 * recorded, a frameless Win32 window whose class is registered on first use, the creation
 * parameters, and checks run through any driver. The recorder queries filter its call list by
 * method name and compare leading argument words. expectCornerColours reads a frame the caller has
 * already taken, while expectAddressModeStripes makes its own texture and draws one quad per wrap
 * mode, using the caller's bind and readFrame callbacks to set stage 0 and read back the pixels.
 */
#include "tests/video/direct3d/D3DTestSupport.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "engine/core/ContentKey.h"
#include "engine/video/Image.h"
#include "engine/video/VideoDriver.h"

namespace quarl::test {

namespace {

// Every message goes to the default handling: the tests only need the window to exist and be
// shown.
LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

// The third word of each call of the method whose first two are (first, second).
std::vector<DWORD> valuesSent(const std::vector<D3DCall>& calls, const char* method, DWORD first, DWORD second) {
  // For SetTextureStageState(stage, type, value) the first two words pick the stage and state, and
  // the third is the value sent.
  std::vector<DWORD> values;
  for (const D3DCall& call : calls)
    if (call.method == method && call.args[0] == first && call.args[1] == second)
      values.push_back(static_cast<DWORD>(call.args[2]));
  return values;
}

}  // namespace

std::vector<D3DCall> D3DRecorder::callsOf(const std::string& method) const {
  std::vector<D3DCall> found;
  for (const D3DCall& call : calls)
    if (call.method == method) found.push_back(call);
  return found;
}

std::vector<DWORD> D3DRecorder::renderStatesSent(DWORD state) const {
  std::vector<DWORD> values;
  // SetRenderState takes (state, value), so the value is the second word.
  for (const D3DCall& call : calls)
    if (call.method == "SetRenderState" && call.args[0] == state) values.push_back(static_cast<DWORD>(call.args[1]));
  return values;
}

std::vector<DWORD> D3DRecorder::stageStatesSent(DWORD stage, DWORD state) const {
  return valuesSent(calls, "SetTextureStageState", stage, state);
}

std::vector<DWORD> D3DRecorder::samplerStatesSent(DWORD sampler, DWORD state) const {
  // Direct3D 8 has no SetSamplerState, so on its driver this list is always empty.
  return valuesSent(calls, "SetSamplerState", sampler, state);
}

TestWindow::TestWindow(int width, int height) : window(nullptr) {
  static const wchar_t* className = L"QuarlD3DTest";
  // Registered on the first window only; later windows reuse the class, which stays registered for
  // the process.
  static bool registered = false;
  HINSTANCE instance = GetModuleHandleW(nullptr);
  if (!registered) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &windowProcedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = className;
    RegisterClassExW(&windowClass);
    registered = true;
  }
  // Without a frame: a captioned window may not be made narrower than its buttons, and the
  // client area must have exactly the size asked for.
  window = CreateWindowExW(0, className, L"Direct3D test", WS_POPUP, 16, 24, width, height, nullptr, nullptr, instance,
                           nullptr);
  // Throwing here keeps a fixture from being built on a null handle.
  if (!window) throw std::runtime_error("no window");
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
}

TestWindow::~TestWindow() { DestroyWindow(window); }

SQuarlCreationParameters direct3DParameters(u32 driverType, HWND window, u32 width, u32 height) {
  SQuarlCreationParameters parameters;
  parameters.driverType = driverType;
  parameters.windowWidth = width;
  parameters.windowHeight = height;
  // Only these fields are set; every other parameter keeps its default.
  parameters.bits = 32;
  parameters.windowHandle = window;
  return parameters;
}

std::vector<u32> packedRows(const void* bits, s32 pitch, u32 width, u32 height) {
  std::vector<u32> pixels(static_cast<size_t>(width) * height);
  for (u32 y = 0; y < height; ++y)
    std::memcpy(&pixels[static_cast<size_t>(y) * width], static_cast<const u8*>(bits) + y * pitch, width * 4);
  return pixels;
}

video::ITexture* makeWhiteTexture(video::IVideoDriver* driver) {
  auto* image = new video::CImage(ContentKey(), video::ECF_A8R8G8B8, dimension2d<u32>(4, 4));
  image->fill(SColor(0xFFFFFFFFu));
  video::ITexture* texture = driver->createTextureFromImage(image);
  // The test's image reference is dropped here; the caller owns only the returned texture.
  image->drop();
  return texture;
}

const SColor* cornerColourEntries() {
  // The order, red, green, blue, yellow, is the entry index used by each corner in
  // expectCornerColours.
  static const SColor entries[4] = {SColor(0xFFFF0000u), SColor(0xFF00FF00u), SColor(0xFF0000FFu),
                                    SColor(0xFFFFFF00u)};
  return entries;
}

namespace {

// Whether each channel of two colours differs by at most tolerance.
bool within(u32 colour, u32 expected, u32 tolerance) {
  // Shifts 0, 8 and 16 compare blue, green and red; alpha is never compared. With tolerance 16,
  // 0xF01010 matches 0xFF0000 (differences 15, 16, 16).
  for (u32 shift = 0; shift < 24; shift += 8) {
    const s32 a = static_cast<s32>((colour >> shift) & 0xFF);
    const s32 b = static_cast<s32>((expected >> shift) & 0xFF);
    if (static_cast<u32>(a > b ? a - b : b - a) > tolerance) return false;
  }
  return true;
}

}  // namespace

void expectCornerColours(const std::vector<u32>& frame, u32 frameWidth, const recti& colouredArea,
                         const recti& whiteArea) {
  auto at = [&](s32 x, s32 y) { return frame[static_cast<size_t>(y) * frameWidth + static_cast<size_t>(x)] & 0xFFFFFFu; };
  const s32 left = colouredArea.upperLeft.x, top = colouredArea.upperLeft.y;
  // lowerRight is exclusive, so one is taken off to reach the last pixel inside the area.
  const s32 right = colouredArea.lowerRight.x - 1, bottom = colouredArea.lowerRight.y - 1;
  const SColor* entries = cornerColourEntries();
  const struct {
    const char* corner;
    s32 x, y;
    u32 entry;
  } corners[] = {{"upper left", left, top, 0}, {"lower left", left, bottom, 1}, {"lower right", right, bottom, 2},
                 {"upper right", right, top, 3}};
  for (const auto& c : corners) {
    const u32 expected = entries[c.entry].value & 0xFFFFFFu;
    EXPECT_TRUE(within(at(c.x, c.y), expected, 16))
        << c.corner << ": " << std::hex << at(c.x, c.y) << " for " << expected;
  }
  // The area drawn without colour entries must be exactly white, with no tolerance.
  EXPECT_EQ(at(whiteArea.upperLeft.x, whiteArea.upperLeft.y), 0xFFFFFFu);
  EXPECT_EQ(at(whiteArea.lowerRight.x - 1, whiteArea.lowerRight.y - 1), 0xFFFFFFu);
}

void expectAddressModeStripes(video::IVideoDriver* driver, const std::function<void(video::ITexture*)>& bind,
                              const std::function<std::vector<u32>()>& readFrame, u32 frameWidth) {
  auto* image = new video::CImage(ContentKey(), video::ECF_A8R8G8B8, dimension2d<u32>(4, 4));
  image->fill(SColor(0xFF0000FFu));
  // Columns 0 and 1 become red over the blue fill, so u in [0, 0.5) samples red and [0.5, 1) blue.
  image->fillRect(recti(0, 0, 2, 4), SColor(0xFFFF0000u));
  video::ITexture* texture = driver->createTextureFromImage(image);
  image->drop();
  ASSERT_NE(texture, nullptr);
  const SColor white(0xFFFFFFFFu);
  // The quad covers x 0 to 64 and y 0 to 16, with u running from 0 to 2, so the right half samples
  // beyond the texture's edge.
  const video::S2DVertex quad[4] = {video::S2DVertex(0, 0, 0, white, 0, 0), video::S2DVertex(64, 0, 0, white, 2, 0),
                                    video::S2DVertex(64, 16, 0, white, 2, 1), video::S2DVertex(0, 16, 0, white, 0, 1)};
  const u16 indices[6] = {0, 1, 2, 0, 2, 3};
  constexpr u32 kRed = 0xFF0000u, kBlue = 0x0000FFu;
  // The colours at u = 0.25, 0.75, 1.25 and 1.75 (the centres of the quad's quarters).
  const struct {
    u8 wrapMode;
    u32 quarters[4];
  } cases[] = {
      {video::ETW_REPEAT, {kRed, kBlue, kRed, kBlue}},      {video::ETW_CLAMP, {kRed, kBlue, kBlue, kBlue}},
      {video::ETW_CLAMP_TO_EDGE, {kRed, kBlue, kBlue, kBlue}}, {video::ETW_MIRROR, {kRed, kBlue, kBlue, kRed}},
      {video::ETW_CLAMP_TO_BORDER, {kRed, kBlue, 0u, 0u}},
  };
  // Into the 2D material mode.
  driver->draw2DRectangle(SColor(0xFF000000u), recti(0, 0, 1, 1), nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.wrapMode));
    video::SMaterial material = flatMaterial(video::EMT_SOLID);
    material.textureLayers[0].wrapMode = c.wrapMode;
    driver->setMaterial(material);
    bind(texture);
    driver->drawVertexPrimitiveList(quad, 4, indices, 2, video::EVT_STANDARD, video::EIT_16BIT, video::EPT_TRIANGLES);
    const std::vector<u32> pixels = readFrame();
    for (u32 quarter = 0; quarter < 4; ++quarter) {
      // With a frame width of 64 the columns sampled are 8, 24, 40 and 56.
      const u32 x = frameWidth * (2 * quarter + 1) / 8;
      // Row 8 is the middle of the quad's 16 rows.
      EXPECT_EQ(pixels[8 * frameWidth + x] & 0xFFFFFFu, c.quarters[quarter]) << "quarter " << quarter;
    }
  }
  // The texture is unbound before the drop, so stage 0 no longer refers to it.
  bind(nullptr);
  texture->drop();
}

}  // namespace quarl::test
