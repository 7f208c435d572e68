// The display's modes and gamma, and window icons read from .ico and .bmp files.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <string>

#include "engine/core/Utf.h"
#include "engine/platform/os/Display.h"
#include "engine/platform/os/Error.h"
#include "engine/platform/os/SdlWindow_internal.h"
#include "engine/platform/os/Window.h"
#include "tests/platform/os/XSession.h"
#include "tests/support/TestSupport.h"

namespace quarl::os {
namespace {

// Skips every test in the fixture when test::ensureDisplay finds no X display.
class DisplayTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!test::ensureDisplay()) GTEST_SKIP() << "no X display";
  }
};

TEST_F(DisplayTest, DesktopModeIsAmongTheModes) {
  DisplayMode desktop;
  ASSERT_TRUE(desktopMode(desktop)) << lastError();
  // The private server is 1366 x 768 at 24-bit depth, which is 32 bits per pixel in memory.
  if (test::ownsDisplay()) {
    EXPECT_EQ(desktop.width, 1366u);
    EXPECT_EQ(desktop.height, 768u);
  }
  // The 32-bit check applies on any display, while the size is only checked on the private server.
  EXPECT_EQ(desktop.bitsPerPixel, 32u);
  const std::vector<DisplayMode> modes = displayModes();
  ASSERT_FALSE(modes.empty());
  // std::find compares with DisplayMode's equality, so the desktop mode must match one listed mode
  // in every compared field.
  EXPECT_NE(std::find(modes.begin(), modes.end(), desktop), modes.end());
}

TEST_F(DisplayTest, GammaRampIsReadBackAsSetOrRefusedWithAReason) {
  WindowParams params;
  params.width = 32;
  params.height = 32;
  auto window = Window::create(params);
  ASSERT_TRUE(window) << lastError();
  // These arrays hold the current ramp, so it can be put back at the end and so the refusal path
  // has something to pass to setGammaRamp.
  u16 red[256], green[256], blue[256];
  if (!getGammaRamp(*window, red, green, blue)) {
    // Xvfb's visuals have no gamma: the refusal is reported.
    EXPECT_STRNE(lastError(), "");
    EXPECT_FALSE(setGammaRamp(*window, red, green, blue));
    return;
  }
  u16 ramp[256];
  // Multiplying by 257 spreads 0..255 over the full 16-bit range: 0 gives 0 and 255 gives 65535.
  for (int i = 0; i < 256; ++i) ramp[i] = static_cast<u16>(i * 257);
  // One entry off the linear ramp proves the value read back is the one set and not a default.
  ramp[128] = 1000;
  ASSERT_TRUE(setGammaRamp(*window, ramp, ramp, ramp));
  u16 back[256];
  ASSERT_TRUE(getGammaRamp(*window, back, green, blue));
  EXPECT_EQ(back[128], 1000);
  // Restores the ramp read at the start so later tests see the display as it was.
  setGammaRamp(*window, red, green, blue);
}

// ---- icons

void put16(std::string& bytes, u32 value) {
  // Little-endian, low byte first: 0x1234 is written as 0x34, then 0x12.
  bytes += static_cast<char>(value & 0xFF);
  bytes += static_cast<char>((value >> 8) & 0xFF);
}
void put32(std::string& bytes, u32 value) {
  put16(bytes, value & 0xFFFF);
  put16(bytes, value >> 16);
}

// One .ico image: a bitmap header, the colour rows bottom-up, then the 1-bit mask rows.
std::string icoImage(u32 width, u32 height, u32 bitCount, const std::vector<u32>& argbTopDown,
                     const std::vector<bool>& transparentTopDown) {
  std::string bytes;
  // 40 is the size of the bitmap info header that starts each image.
  put32(bytes, 40);
  put32(bytes, width);
  // An icon image's header height counts the colour rows and the mask rows together, hence twice
  // the height.
  put32(bytes, height * 2);
  put16(bytes, 1);
  put16(bytes, bitCount);
  // Six zero fields complete the 40-byte header: compression, image size, both resolutions and the
  // two colour counts.
  for (int i = 0; i < 6; ++i) put32(bytes, 0);
  // Rows are padded to a multiple of 4 bytes: width 3 at 24 bits is 72 bits, (72 + 31) / 32 = 3
  // words, so 12 bytes hold 9 bytes of pixels and 3 of padding.
  const u32 stride = ((width * bitCount + 31) / 32) * 4;
  // The post-decrement walks height - 1 down to 0, so the bottom row is written first.
  for (u32 row = height; row-- > 0;) {
    std::string line;
    for (u32 col = 0; col < width; ++col) {
      const u32 pixel = argbTopDown[row * width + col];
      // Bytes go blue, green, red, with alpha only when bitCount is 32.
      line += static_cast<char>(pixel & 0xFF);
      line += static_cast<char>((pixel >> 8) & 0xFF);
      line += static_cast<char>((pixel >> 16) & 0xFF);
      if (bitCount == 32) line += static_cast<char>(pixel >> 24);
    }
    line.resize(stride, '\0');
    bytes += line;
  }
  // Each mask row holds one bit per pixel, padded the same way: width 3 still needs 4 bytes.
  const u32 maskStride = ((width + 31) / 32) * 4;
  for (u32 row = height; row-- > 0;) {
    std::string line(maskStride, '\0');
    for (u32 col = 0; col < width; ++col)
      if (transparentTopDown[row * width + col]) line[col / 8] = static_cast<char>(line[col / 8] | (0x80 >> (col % 8)));
    bytes += line;
  }
  return bytes;
}

std::string icoFile(const std::vector<std::pair<u32, std::string>>& images) {
  std::string bytes;
  put16(bytes, 0);
  put16(bytes, 1);
  put16(bytes, static_cast<u32>(images.size()));
  // The images start after the 6-byte header and one 16-byte entry each: with two images the first
  // lies at offset 38.
  u32 offset = 6 + 16 * static_cast<u32>(images.size());
  for (const auto& [width, image] : images) {
    // Width and height bytes both come from the one width, so only square entries can be
    // described.
    bytes += static_cast<char>(width);
    bytes += static_cast<char>(width);
    put16(bytes, 0);
    put16(bytes, 1);
    // Every entry claims 32 bits, whatever depth its image header gives.
    put16(bytes, 32);
    put32(bytes, static_cast<u32>(image.size()));
    put32(bytes, offset);
    offset += static_cast<u32>(image.size());
  }
  for (const auto& image : images) bytes += image.second;
  return bytes;
}

u32 pixelAt(SDL_Surface* surface, int x, int y) {
  // The pitch is in bytes, so the row is found before indexing 32-bit pixels.
  return reinterpret_cast<const u32*>(static_cast<const u8*>(surface->pixels) + y * surface->pitch)[x];
}

TEST(IconFile, ReadsTheLargestUsableImageTopDownWithItsTransparency) {
  test::TempDir dir;
  // 3 x 2, 24-bit: the mask makes the top-right pixel transparent; rows are padded.
  const std::vector<u32> small = {0xFF112233, 0xFF445566, 0xFF778899, 0xFFAABBCC, 0xFFDDEEFF, 0xFF010203};
  const std::vector<bool> smallMask = {false, false, true, false, false, false};
  // 4 x 4, 32-bit with its own alpha.
  std::vector<u32> large(16);
  // Alpha rises by 16 per pixel and the colour grows with i: i = 3 gives 0x30030609.
  for (u32 i = 0; i < 16; ++i) large[i] = (i * 16u) << 24 | (i * 0x010203u);
  const std::vector<bool> noMask(16, false);
  const std::string path = dir.file("icon.ico");
  ASSERT_TRUE(test::writeFileBytes(
      path, icoFile({{3, icoImage(3, 2, 24, small, smallMask)}, {4, icoImage(4, 4, 32, large, noMask)}})));

  SDL_Surface* icon = detail::loadIconFile(path.c_str());
  ASSERT_TRUE(icon) << lastError();
  // The 4 x 4 image is taken over the 3 x 2 one.
  EXPECT_EQ(icon->w, 4);
  EXPECT_EQ(icon->h, 4);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(pixelAt(icon, i % 4, i / 4), large[i]) << i;
  SDL_FreeSurface(icon);

  // Alone, the 24-bit image takes its alpha from the mask.
  ASSERT_TRUE(test::writeFileBytes(path, icoFile({{3, icoImage(3, 2, 24, small, smallMask)}})));
  icon = detail::loadIconFile(path.c_str());
  ASSERT_TRUE(icon) << lastError();
  EXPECT_EQ(pixelAt(icon, 0, 0), 0xFF112233u);
  // The masked top-right pixel keeps its colour but gets alpha 0.
  EXPECT_EQ(pixelAt(icon, 2, 0), 0x00778899u);
  EXPECT_EQ(pixelAt(icon, 2, 1), 0xFF010203u);
  SDL_FreeSurface(icon);
}

TEST(IconFile, RefusesWhatItCannotRead) {
  test::TempDir dir;
  const std::string truncated = icoFile({{4, icoImage(4, 4, 32, std::vector<u32>(16), std::vector<bool>(16))}});
  // Each case must make loadIconFile return null: an empty file, a PNG signature, an icon cut 20
  // bytes short, and an entry whose data is PNG.
  const std::string cases[] = {
      "",                                                   // empty
      "\x89PNG\r\n\x1a\n",                                  // not an icon at all
      truncated.substr(0, truncated.size() - 20),           // cut short
      icoFile({{4, std::string("\x89PNG\r\n\x1a\n") + std::string(60, '\0')}}),  // PNG entry
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string path = dir.file("bad" + std::to_string(i) + ".ico");
    ASSERT_TRUE(test::writeFileBytes(path, cases[i]));
    EXPECT_EQ(detail::loadIconFile(path.c_str()), nullptr) << i;
  }
  // A file that does not exist is also refused with null.
  EXPECT_EQ(detail::loadIconFile(dir.file("missing.ico").c_str()), nullptr);
}

TEST_F(DisplayTest, WindowTakesIconsFromFilesAndPixels) {
  test::TempDir dir;
  std::string path = dir.file("icon.ico");
  ASSERT_TRUE(test::writeFileBytes(path, icoFile({{2, icoImage(2, 2, 32, {1, 2, 3, 4}, std::vector<bool>(4))}})));
  // A blank 2 x 2 surface saved by SDL gives a .bmp file to load as an icon.
  SDL_Surface* bmp = SDL_CreateRGBSurfaceWithFormat(0, 2, 2, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_TRUE(bmp);
  ASSERT_EQ(SDL_SaveBMP(bmp, dir.file("icon.bmp").c_str()), 0);
  SDL_FreeSurface(bmp);

  WindowParams params;
  params.width = 32;
  params.height = 32;
  auto window = Window::create(params);
  ASSERT_TRUE(window) << lastError();
  // Backslashes separate folders as on Windows.
  std::string backslashed = path;
  std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
  // The path's first separator is put back as '/', so the path stays absolute once backslashes are
  // read as folders.
  backslashed[0] = '/';
  EXPECT_TRUE(window->setIconFromFile(utf8ToUtf16(backslashed.c_str()).c_str())) << lastError();
  EXPECT_TRUE(window->setIconFromFile(utf8ToUtf16(dir.file("icon.bmp").c_str()).c_str())) << lastError();
  EXPECT_FALSE(window->setIconFromFile(utf8ToUtf16(dir.file("none.ico").c_str()).c_str()));
  const u32 pixels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80FFFFFF};
  EXPECT_TRUE(window->setIconPixels(pixels, 2, 2));
  // Null pixels are refused even with a valid size.
  EXPECT_FALSE(window->setIconPixels(nullptr, 2, 2));
}

}  // namespace
}  // namespace quarl::os
