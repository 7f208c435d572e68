// GL contexts on a real X server with Mesa: the profile, the pixel format obtained, the
// multisample search, and pixels drawn and read back.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/platform/os/Error.h"
#include "engine/platform/os/GLContext.h"
#include "engine/platform/os/Window.h"
#include "tests/platform/os/XSession.h"

namespace quarl::os {
namespace {

#ifndef GL_CONTEXT_PROFILE_MASK
#define GL_CONTEXT_PROFILE_MASK 0x9126
#endif
#ifndef GL_CONTEXT_CORE_PROFILE_BIT
#define GL_CONTEXT_CORE_PROFILE_BIT 0x00000001
#endif
#ifndef GL_SAMPLES
#define GL_SAMPLES 0x80A9
#endif

class GLContextTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!test::ensureDisplay()) GTEST_SKIP() << "no X display";
  }

  static std::unique_ptr<Window> makeWindow(bool openGL, const GLRequest& request) {
    WindowParams params;
    params.caption = u"GL test";
    params.width = 64;
    params.height = 48;
    params.openGL = openGL;
    params.gl = request;
    auto window = Window::create(params);
    EXPECT_TRUE(window) << lastError();
    return window;
  }
};

// Clears the back buffer to one colour and reads it back at a few places.
void expectClearedTo(u8 red, u8 green, u8 blue, u32 width, u32 height) {
  glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
  glClearColor(red / 255.0f, green / 255.0f, blue / 255.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  const GLint places[][2] = {{0, 0}, {GLint(width) - 1, GLint(height) - 1}, {GLint(width) / 2, GLint(height) / 3}};
  for (const auto& place : places) {
    u8 pixel[4] = {0, 0, 0, 0};
    glReadPixels(place[0], place[1], 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], red) << place[0] << "," << place[1];
    EXPECT_EQ(pixel[1], green);
    EXPECT_EQ(pixel[2], blue);
    EXPECT_EQ(pixel[3], 255);
  }
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLContextTest, GivesACompatibilityContextThatDraws) {
  GLRequest request;
  request.colorBits = 32;
  request.depthBits = 24;
  request.stencilBits = 8;
  auto window = makeWindow(true, request);
  ASSERT_TRUE(window);
  void* handle = window->handle();
  auto context = GLContext::create(*window, request);
  ASSERT_TRUE(context) << lastError();
  // The window was made for this format: it is not made again.
  EXPECT_EQ(window->handle(), handle);

  const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  GLint profile = 0;
  glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
  glGetError();  // contexts before 3.2 know no profile mask
  EXPECT_EQ(profile & GL_CONTEXT_CORE_PROFILE_BIT, 0) << version;
  // Fixed-function calls work, which a core context would refuse.
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << version;

  const GLFormat& format = context->format();
  EXPECT_EQ(format.redBits, 8u);
  EXPECT_EQ(format.greenBits, 8u);
  EXPECT_EQ(format.blueBits, 8u);
  EXPECT_EQ(format.alphaBits, 8u);
  EXPECT_GE(format.depthBits, 24u);
  EXPECT_GE(format.stencilBits, 8u);
  EXPECT_EQ(format.samples, 0u);
  EXPECT_TRUE(format.doubleBuffered);

  expectClearedTo(51, 102, 204, 64, 48);
  // Xvfb's GLX has no swap control: the refusal must be reported, not hidden.
  if (!context->setSwapInterval(0)) {
    EXPECT_STRNE(lastError(), "");
  }
  context->swapBuffers();
  EXPECT_NE(GLContext::getProcAddress("glClear"), nullptr);
  EXPECT_NE(GLContext::getProcAddress("glGenFramebuffers"), nullptr);

  context->releaseCurrent();
  EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);
  ASSERT_TRUE(context->makeCurrent());
  EXPECT_EQ(SDL_GL_GetCurrentContext(), context->handle());
  expectClearedTo(255, 0, 128, 64, 48);
}

TEST_F(GLContextTest, FormatsFollowTheRequest) {
  struct FormatCase {
    u32 colorBits;
    u32 stencilBits;
    u32 expectedAlpha;
  };
  const FormatCase cases[] = {{32, 0, 8}, {24, 0, 0}, {32, 1, 8}};
  for (const FormatCase& c : cases) {
    GLRequest request;
    request.colorBits = c.colorBits;
    request.stencilBits = c.stencilBits;
    auto window = makeWindow(true, request);
    ASSERT_TRUE(window);
    auto context = GLContext::create(*window, request);
    ASSERT_TRUE(context) << lastError();
    EXPECT_EQ(context->format().alphaBits, c.expectedAlpha) << c.colorBits;
    EXPECT_GE(context->format().stencilBits, c.stencilBits) << c.colorBits;
    GLint alpha = -1;
    glGetIntegerv(GL_ALPHA_BITS, &alpha);
    EXPECT_EQ(alpha, GLint(c.expectedAlpha));
  }
}

TEST_F(GLContextTest, MultisampleSearchSettlesOnWhatTheSystemHas) {
  // Asking for more than any format has (and more than the cap of 16) still gets a context,
  // with the largest count found on the way down.
  GLRequest request;
  request.samples = 20;
  auto window = makeWindow(true, request);
  ASSERT_TRUE(window);
  auto context = GLContext::create(*window, request);
  ASSERT_TRUE(context) << lastError();
  const u32 samples = context->format().samples;
  EXPECT_LE(samples, 16u);
  GLint glSamples = -1;
  glGetIntegerv(GL_SAMPLES, &glSamples);
  EXPECT_EQ(GLint(samples), glSamples);
  if (samples >= 2) {
    // A request of exactly what was found gets it at once.
    GLRequest exact = request;
    exact.samples = samples;
    auto second = makeWindow(true, exact);
    ASSERT_TRUE(second);
    auto secondContext = GLContext::create(*second, exact);
    ASSERT_TRUE(secondContext);
    EXPECT_EQ(secondContext->format().samples, samples);
  }
  // Multisampled or not, a cleared buffer reads back exactly.
  ASSERT_TRUE(context->makeCurrent());
  expectClearedTo(10, 20, 30, 64, 48);
}

TEST_F(GLContextTest, AWindowMadeForAnotherFormatIsMadeAgain) {
  auto window = makeWindow(false, GLRequest());
  ASSERT_TRUE(window);
  window->setCaption(u"kept caption");
  window->setClientSize(80, 60);
  void* before = window->handle();

  GLRequest request;
  request.stencilBits = 8;
  auto context = GLContext::create(*window, request);
  ASSERT_TRUE(context) << lastError();
  EXPECT_NE(window->handle(), before);
  EXPECT_STREQ(SDL_GetWindowTitle(static_cast<SDL_Window*>(window->handle())), "kept caption");
  u32 width = 0, height = 0;
  window->clientSize(width, height);
  EXPECT_EQ(width, 80u);
  EXPECT_EQ(height, 60u);
  EXPECT_TRUE(window->isVisible());
  EXPECT_GE(context->format().stencilBits, 8u);
  expectClearedTo(1, 2, 3, 80, 60);
}

// Mesa's software rasterizer is told to keep off its slower 2D path before the first window
// makes its GL screen; a setting the user made in the environment stands.
TEST_F(GLContextTest, TheSoftwareRasterizerSettingIsMadeOnlyWhereTheUserMadeNone) {
  const char* before = std::getenv("LP_PERF");
  const std::string kept = before ? before : "";
  const struct {
    const char* user;
    const char* expected;
  } cases[] = {{nullptr, "no_rast_linear"}, {"", ""}, {"no_tex", "no_tex"}};
  for (const auto& c : cases) {
    if (c.user) {
      setenv("LP_PERF", c.user, 1);
    } else {
      unsetenv("LP_PERF");
    }
    auto window = makeWindow(true, GLRequest());
    ASSERT_TRUE(window);
    const char* now = std::getenv("LP_PERF");
    ASSERT_NE(now, nullptr) << (c.user ? c.user : "(unset)");
    EXPECT_STREQ(now, c.expected) << (c.user ? c.user : "(unset)");
  }
  if (before) {
    setenv("LP_PERF", kept.c_str(), 1);
  } else {
    unsetenv("LP_PERF");
  }
}

// A window shown with its next frame is mapped as that frame is presented, and the frame is the
// first picture of it; until then it stays hidden. Made again in another mode before that, it
// keeps the old window for the context made there, which still frees what it holds.
TEST_F(GLContextTest, AWindowShownWithItsNextFrameShowsThatFrameFirst) {
  WindowParams params;
  params.caption = u"GL first frame";
  params.width = 64;
  params.height = 48;
  params.openGL = true;
  params.hidden = true;
  auto window = Window::create(params);
  ASSERT_TRUE(window) << lastError();
  const GLRequest request = params.gl;

  // A context on the window as first made, then the window made again for full screen.
  auto early = GLContext::create(*window, request);
  ASSERT_TRUE(early) << lastError();
  ASSERT_TRUE(window->setMode(WindowMode::Fullscreen)) << lastError();
  early.reset();
  auto context = GLContext::create(*window, request);
  ASSERT_TRUE(context) << lastError();
  ASSERT_TRUE(window->setMode(WindowMode::Windowed)) << lastError();
  ASSERT_TRUE(context->makeCurrent()) << lastError();
  // The window made again last had no context on it: this one is made once more.
  context.reset();
  context = GLContext::create(*window, request);
  ASSERT_TRUE(context) << lastError();

  window->showWithNextFrame();
  EXPECT_FALSE(window->isVisible());
  u32 width = 0, height = 0;
  window->clientSize(width, height);
  glViewport(0, 0, GLsizei(width), GLsizei(height));
  glClearColor(0x12 / 255.0f, 0xab / 255.0f, 0x34 / 255.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  EXPECT_FALSE(window->isVisible());
  context->swapBuffers();
  EXPECT_TRUE(window->isVisible());
  glFinish();
  unsigned long rgb = 0;
  const auto xWindow = reinterpret_cast<unsigned long>(window->nativeHandle());
  ASSERT_TRUE(test::xWindowPixel(xWindow, int(width) / 2, int(height) / 2, rgb));
  EXPECT_EQ(rgb, 0x12ab34ul);
}

}  // namespace
}  // namespace quarl::os
