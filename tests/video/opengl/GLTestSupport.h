// Shared by the OpenGL driver tests: a fixture with a real window and its driver, back-buffer
// reads, log checks and small texture helpers.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/platform/CreationParameters.h"
#include "engine/platform/os/Window.h"
#include "engine/video/Image.h"
#include "engine/video/Texture.h"
#include "engine/video/opengl/GLDriver.h"
#include "tests/support/FileTestSupport.h"

namespace quarl::test {

// Colours as ARGB words.
inline constexpr u32 kBlack = 0xFF000000u;
inline constexpr u32 kRed = 0xFFFF0000u;
inline constexpr u32 kGreen = 0xFF00FF00u;
inline constexpr u32 kBlue = 0xFF0000FFu;
inline constexpr u32 kWhite = 0xFFFFFFFFu;
inline constexpr u32 kYellow = 0xFFFFFF00u;

// The window the drawing and texture tests draw on.
inline constexpr u32 kScreenWidth = 256;
inline constexpr u32 kScreenHeight = 192;

// Red, green, blue as the screen holds them.
struct RGB {
  u32 r, g, b;
  bool operator==(const RGB&) const = default;
};

std::ostream& operator<<(std::ostream& out, const RGB& c);

RGB rgbOf(u32 argb);

// Whether a line at the level reads exactly the text.
bool logged(const LogCapture& log, s32 level, const std::string& text);

// What the device asks the driver for: 32-bit colour and a 24-bit depth buffer.
SQuarlCreationParameters openGLParameters(u32 width, u32 height);

// The window the device would make for the driver; null without a display.
std::unique_ptr<os::Window> makeOpenGLWindow(const SQuarlCreationParameters& parameters,
                                             const wchar* caption);

// A back-buffer pixel before the swap, y downward like the 2D coordinates.
RGB backBufferPixel(u32 x, u32 yFromTop, u32 screenHeight);

// An image of the format with the pixels given row by row, top row first.
video::CImage* makeImage(video::ColorFormat format, u32 width, u32 height, const std::vector<u32>& argb);

// A material layer's texture object around one driver texture (not owned).
class LayerTexture : public video::IImageTexture {
public:
  explicit LayerTexture(video::ITexture* texture) : texture(texture) {}
  IContentObject* cloneContent() override { return nullptr; }
  video::ITexture* getTexture() const override { return texture; }

private:
  video::ITexture* texture;
};

// A window of the given size with an OpenGL driver on it; skips the test without a display.
class GLWindowTest : public ::testing::Test {
protected:
  GLWindowTest(u32 width, u32 height, const wchar* caption);

  void SetUp() override;
  void TearDown() override;

  // Unlit, unculled and sharp, so vertex colours and texels reach the screen as they are.
  static video::SMaterial material2D(s32 type = video::EMT_SOLID, video::IImageTexture* texture = nullptr);

  RGB screenPixel(u32 x, u32 y) const { return backBufferPixel(x, y, parameters.windowHeight); }

  // A cleared frame with the driver's quad batch open.
  void beginFrame(SColor background = SColor(kBlack));
  // A quad through the driver's batch, in pixels from the top left, the whole texture on it.
  void addQuad(const video::SMaterial& material, f32 x0, f32 y0, f32 x1, f32 y1,
               SColor color = SColor(kWhite));
  void flush();

  SQuarlCreationParameters parameters;
  std::unique_ptr<os::Window> window;
  video::COpenGLDriver* driver = nullptr;

private:
  const wchar* caption;
};

}  // namespace quarl::test
