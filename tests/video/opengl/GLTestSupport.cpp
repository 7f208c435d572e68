/*
 * Test support for the OpenGL driver: fixed creation parameters, a real window built from them,
 * and a driver created on that window in SetUp and released in TearDown. Tests draw through the
 * driver's quad batch in order: beginFrame clears and opens the batch, addQuad queues quads, flush
 * draws them. Only after flush does backBufferPixel see the result, reading one pixel back and
 * restoring the read buffer.
 */
#include "tests/video/opengl/GLTestSupport.h"

#include <GL/gl.h>

#include "engine/platform/os/Error.h"
#include "engine/video/QuadBatch.h"

namespace quarl::test {

std::ostream& operator<<(std::ostream& out, const RGB& c) {
  return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// Alpha is dropped: 0xFFFF0000 gives (255, 0, 0).
RGB rgbOf(u32 argb) { return RGB{(argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF}; }

bool logged(const LogCapture& log, s32 level, const std::string& text) {
  for (const auto& line : log.lines)
    if (line.first == level && line.second == text) return true;
  return false;
}

SQuarlCreationParameters openGLParameters(u32 width, u32 height) {
  SQuarlCreationParameters parameters;
  parameters.driverType = video::EDT_OPENGL;
  parameters.windowWidth = width;
  parameters.windowHeight = height;
  parameters.bits = 32;
  parameters.zBufferBits = 24;
  return parameters;
}

std::unique_ptr<os::Window> makeOpenGLWindow(const SQuarlCreationParameters& parameters, const wchar* caption) {
  os::WindowParams window;
  window.caption = caption;
  window.width = parameters.windowWidth;
  window.height = parameters.windowHeight;
  window.openGL = true;
  window.gl = video::makeOpenGLRequest(parameters);
  return os::Window::create(window);
}

// GL counts rows from the bottom, so with a height of 192 a yFromTop of 0 reads GL row 191.
RGB backBufferPixel(u32 x, u32 yFromTop, u32 screenHeight) {
  // Restored afterwards so a read leaves no state behind for the code under test.
  GLint previousReadBuffer = GL_BACK;
  glGetIntegerv(GL_READ_BUFFER, &previousReadBuffer);
  // Waits for all queued drawing so the read sees finished pixels.
  glFinish();
  glReadBuffer(GL_BACK);
  // Alignment 1 keeps the 3-byte pixel from being padded on write.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  u8 pixel[3] = {0, 0, 0};
  glReadPixels(static_cast<GLint>(x), static_cast<GLint>(screenHeight - 1 - yFromTop), 1, 1, GL_RGB,
               GL_UNSIGNED_BYTE, pixel);
  glReadBuffer(static_cast<GLenum>(previousReadBuffer));
  return RGB{pixel[0], pixel[1], pixel[2]};
}

// argb must hold width * height words, top row first; the image comes back referenced and the
// caller drops it.
video::CImage* makeImage(video::ColorFormat format, u32 width, u32 height, const std::vector<u32>& argb) {
  auto* image = new video::CImage(ContentKey(), format, dimension2d<u32>(width, height));
  for (u32 y = 0; y < height; ++y)
    for (u32 x = 0; x < width; ++x) image->setPixel(x, y, SColor(argb[y * width + x]));
  return image;
}

GLWindowTest::GLWindowTest(u32 width, u32 height, const wchar* caption)
    : parameters(openGLParameters(width, height)), caption(caption) {}

void GLWindowTest::SetUp() {
  window = makeOpenGLWindow(parameters, caption);
  // A skip here ends the test with driver still null, so TearDown releases only the window.
  if (!window) GTEST_SKIP() << "no OpenGL window: " << os::lastError();
  // The handle must be set before the driver is created so the driver draws on this window.
  parameters.windowHandle = window.get();

  video::IVideoDriver* created = video::createOpenGLDriver(parameters, nullptr);
  ASSERT_NE(created, nullptr);
  driver = dynamic_cast<video::COpenGLDriver*>(created);
  ASSERT_NE(driver, nullptr);
}

// The driver is dropped before the window is reset, while its window still exists.
void GLWindowTest::TearDown() {
  if (driver) driver->drop();
  driver = nullptr;
  window.reset();
}

video::SMaterial GLWindowTest::material2D(s32 type, video::IImageTexture* texture) {
  video::SMaterial material;
  material.materialType = type;
  material.lighting = false;
  material.backFaceCulling = false;
  material.textureLayerCount = 1;
  material.textureLayers[0].texture = texture;
  material.textureLayers[0].bilinearFilter = false;
  return material;
}

void GLWindowTest::beginFrame(SColor background) {
  ASSERT_TRUE(driver->beginScene(true, true, background, nullptr, nullptr));
  driver->getQuadBatch()->begin();
}

void GLWindowTest::addQuad(const video::SMaterial& material, f32 x0, f32 y0, f32 x1, f32 y1, SColor color) {
  // Corners go clockwise from the top left, and the texture's (0, 0) corner sits at (x0, y0).
  const vector2df positions[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  const vector2df coords[4] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
  driver->getQuadBatch()->addQuad(&material, positions, coords, 0.0f, color);
}

void GLWindowTest::flush() { driver->getQuadBatch()->flush(); }

}  // namespace quarl::test
