// The OpenGL driver on a real window (Xvfb and Mesa in CI): creation and what it answers,
// clearing, the screenshot before the swap, resizing, the material cache and the base states
// as GL ends up holding them.
#include "engine/video/opengl/GLDriver.h"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <string>

#include "engine/core/Logger.h"
#include "engine/platform/DeviceFactories.h"
#include "engine/video/Image.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/RecordingVideoDriver.h"
#include "tests/video/opengl/GLTestSupport.h"

using namespace quarl;
using namespace quarl::video;
using namespace quarl::test;

namespace {

// The 160 x 120 window splits into whole pixels at every fraction used below, for example kHeight
// / 4 = 30, kHeight / 2 = 60 and kHeight * 3 / 4 = 90.
constexpr u32 kWidth = 160;
constexpr u32 kHeight = 120;

// Each wide code unit is cast to char, so the comparisons below work for ASCII names such as the
// driver's; a null pointer gives an empty string.
std::string narrow(const wchar* text) {
  std::string out;
  for (; text && *text; ++text) out += static_cast<char>(*text);
  return out;
}

// What the 2D nodes draw with: the vertex colour as it is, no lights.
SMaterial unlit() {
  SMaterial material;
  material.lighting = false;
  return material;
}

// Fixture giving each TEST_F below a 160 x 120 window and its driver through GLWindowTest.
class GLDriverTest : public GLWindowTest {
protected:
  GLDriverTest() : GLWindowTest(kWidth, kHeight, u"OpenGL driver test") {}
};

// The name is "OpenGL " followed by the version up to its first space, e.g. "2.1.2 NVIDIA 180.48"
// gives "OpenGL 2.1.2"; an empty version keeps the trailing space, while a null version gives
// "OpenGL" with none.
TEST(GLDriverName, IsTheVersionUpToItsFirstSpace) {
  struct Case {
    const char* version;
    const char* expected;
  };
  const Case cases[] = {
      {"4.5 (Compatibility Profile) Mesa 22.3.6", "OpenGL 4.5"},
      {"2.1.2 NVIDIA 180.48", "OpenGL 2.1.2"},
      {"3.0", "OpenGL 3.0"},
      {"", "OpenGL "},
      {nullptr, "OpenGL"},
  };
  // The driver name is wide, so it goes through narrow before being compared with the expected
  // text.
  for (const Case& c : cases) EXPECT_EQ(narrow(makeOpenGLDriverName(c.version).c_str()), c.expected);
}

// reverseRowOrder swaps whole rows of pitch bytes, e.g. "abcdefgh" with pitch 2 and 4 rows holds
// ab cd ef gh and becomes gh ef cd ab.
TEST(GLRowOrder, ReversesWholeRowsInPlace) {
  struct Case {
    std::string before;
    u32 pitch;
    u32 rows;
    std::string after;
  };
  const Case cases[] = {
      {"aabbcc", 2, 3, "ccbbaa"},
      {"abcdefgh", 2, 4, "ghefcdab"},
      {"abc", 3, 1, "abc"},
      {"", 3, 0, ""},
      // Only the rows counted move; anything after them stays.
      {"aabbZ", 2, 2, "bbaaZ"},
  };
  for (const Case& c : cases) {
    std::string pixels = c.before;
    // The string's bytes are treated as raw pixel memory and changed in place.
    reverseRowOrder(reinterpret_cast<u8*>(pixels.data()), c.pitch, c.rows);
    EXPECT_EQ(pixels, c.after) << c.before;
  }
}

// With no window there is no device context, so creation returns null and logs an error.
TEST(GLDriverCreation, WithoutAWindowFailsWithItsMessage) {
  SQuarlCreationParameters parameters = openGLParameters(kWidth, kHeight);
  LogCapture log;
  EXPECT_EQ(createOpenGLDriver(parameters, nullptr), nullptr);
  EXPECT_TRUE(logged(log, ELL_ERROR, "Cannot create a GL device context."));
}

// Expected values are read from GL's own strings, so the test holds on any implementation the
// context runs on.
TEST_F(GLDriverTest, AnswersAsTheOpenGLDriverOfItsContext) {
  EXPECT_EQ(driver->getDriverType(), u32(EDT_OPENGL));
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  ASSERT_NE(version, nullptr);
  const std::string name = narrow(driver->getName());
  EXPECT_EQ(name, narrow(makeOpenGLDriverName(version).c_str()));
  // Together with the next check: the name starts with "OpenGL " and has no space after index 7,
  // so only the version's first word is kept.
  EXPECT_EQ(name.rfind("OpenGL ", 0), 0u) << name;
  EXPECT_EQ(name.find(' ', 7), std::string::npos) << name;

  EXPECT_EQ(driver->getPrimitiveLimit(), 65535u);
  // 32 bits ask for 8 bits per channel with alpha.
  EXPECT_EQ(driver->getColorFormat(), ECF_A8R8G8B8);
  EXPECT_EQ(driver->getScreenSize(), dimension2d<u32>(kWidth, kHeight));
  EXPECT_EQ(driver->getCurrentRenderTargetSize(), dimension2d<u32>(kWidth, kHeight));
  EXPECT_STREQ(driver->getAdapterInfo(), reinterpret_cast<const char*>(glGetString(GL_VENDOR)));
  // The light limit comes from the extensions object; GL guarantees at least 8 fixed-function
  // lights.
  EXPECT_EQ(driver->getLightLimit(), driver->getExtensions().getLightCount());
  EXPECT_GE(driver->getLightLimit(), 8u);
  // The driver itself serves as the shader material services.
  EXPECT_EQ(driver->getShaderMaterialServices(), static_cast<IShaderMaterialServices*>(driver));
  EXPECT_EQ(driver->getRenderMode(), ERM_3D);

  const SNativeHandles handles = driver->getNativeHandles();
  EXPECT_EQ(handles.window, window.get());
  EXPECT_EQ(handles.deviceContext, window->handle());
  EXPECT_NE(handles.renderingContext, nullptr);

  // Features need both the switch and the implementation.
  EXPECT_TRUE(driver->hasFeature(EVDF_TEXTURE_NSQUARE));
  // Turning the switch off hides a feature the implementation does support.
  driver->setFeatureEnabled(EVDF_TEXTURE_NSQUARE, false);
  EXPECT_FALSE(driver->hasFeature(EVDF_TEXTURE_NSQUARE));
  EXPECT_FALSE(driver->hasFeature(1));
  EXPECT_FALSE(driver->hasFeature(-1));
}

// Anti-aliasing asked for: the driver keeps the sample count the context really has, 0 when it
// has no multisampling, and multisampling is switched on only with samples to use.
class GLAntiAliasTest : public GLWindowTest {
protected:
  // The request for 4 samples is set on the parameters in the constructor body.
  GLAntiAliasTest() : GLWindowTest(kWidth, kHeight, u"OpenGL anti-aliasing test") { parameters.antiAlias = 4; }
};

TEST_F(GLAntiAliasTest, TheValueIsLoweredToWhatTheContextGot) {
  GLint sampleBuffers = 0, samples = 0;
  glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
  glGetIntegerv(GL_SAMPLES, &samples);
  // e.g. sample buffers 1 and samples 4 expect 4; no sample buffers, or a single sample, expect 0.
  const u32 expected = sampleBuffers > 0 && samples >= 2 ? static_cast<u32>(samples) : 0u;
  EXPECT_EQ(driver->getAntiAliasing(), expected);
  // Line smoothing is on exactly when more than one sample is in use.
  EXPECT_EQ(glIsEnabled(GL_LINE_SMOOTH) == GL_TRUE, expected > 1);
}

TEST_F(GLDriverTest, InstalledAsDriverTypeThree) {
  installOpenGLVideoDriver();
  EXPECT_TRUE(DeviceFactories::hasVideoDriver(EDT_OPENGL));
  // A second driver on the same window has a context of its own.
  DeviceObject<IVideoDriver> second = DeviceFactories::createVideoDriver(EDT_OPENGL, parameters, nullptr);
  ASSERT_TRUE(second);
  EXPECT_EQ(second.get()->getDriverType(), u32(EDT_OPENGL));
  second.release();
  // Installing null clears the factory entry, so later tests do not find this driver registered.
  DeviceFactories::installVideoDriver(EDT_OPENGL, nullptr);
}

TEST_F(GLDriverTest, BeginSceneClearsTheBackBuffer) {
  // The ARGB colour 0xFF336699 reads back as the RGB 0x336699 at the window's centre.
  ASSERT_TRUE(driver->beginScene(true, true, SColor(0xFF336699u), nullptr, nullptr));
  EXPECT_EQ(screenPixel(kWidth / 2, kHeight / 2), rgbOf(0x336699u));
  // A depth clear is masked by the depth write mask, so the driver switches depth writes on and
  // records that in its last material.
  GLboolean depthWrites = GL_FALSE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
  EXPECT_EQ(depthWrites, GL_TRUE);
  EXPECT_TRUE(driver->getLastMaterial().depthWrite);

  // Nothing to clear leaves the frame as it was.
  ASSERT_TRUE(driver->beginScene(false, false, SColor(0xFFFF0000u), nullptr, nullptr));
  EXPECT_EQ(screenPixel(kWidth / 2, kHeight / 2), rgbOf(0x336699u));
  EXPECT_TRUE(driver->endScene());
}

TEST_F(GLDriverTest, ScreenshotIsTheFrameBeforeTheSwapTopRowFirst) {
  ASSERT_TRUE(driver->beginScene(true, true, SColor(0xFF0000FFu), nullptr, nullptr));
  // The lower half red, drawn behind the driver's back.
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, kWidth, kHeight / 2);
  glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);

  // Taken before endScene swaps, so it reads the frame drawn so far; rows come top first, so y =
  // 30 is blue and y = 90 is red.
  CImage* shot = driver->takeScreenshot();
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->getColorFormat(), ECF_R8G8B8);
  EXPECT_EQ(shot->getSize(), dimension2d<u32>(kWidth, kHeight));
  // The shot has no alpha channel, yet getPixel reports alpha as 0xFF.
  EXPECT_EQ(shot->getPixel(kWidth / 2, kHeight / 4).value, 0xFF0000FFu);
  EXPECT_EQ(shot->getPixel(kWidth / 2, kHeight * 3 / 4).value, 0xFFFF0000u);
  // The test owns the returned image and drops it.
  shot->drop();
  EXPECT_TRUE(driver->endScene());
}

TEST_F(GLDriverTest, ResizeMovesTheViewportAndThe2DProjection) {
  // Shrinks to 80 x 60 without resizing the window itself.
  driver->onResize(dimension2d<u32>(80, 60));
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[0], 0);
  EXPECT_EQ(viewport[1], 0);
  EXPECT_EQ(viewport[2], 80);
  EXPECT_EQ(viewport[3], 60);
  EXPECT_EQ(driver->getViewPort(), recti(0, 0, 80, 60));
  EXPECT_EQ(driver->getCurrentRenderTargetSize(), dimension2d<u32>(80, 60));

  // The 80 x 60 screen now sits in the window's lower-left corner; a rectangle over its upper
  // half lands in that corner's upper half.
  driver->setMaterial(unlit());
  ASSERT_TRUE(driver->beginScene(true, true, SColor(0xFF000000u), nullptr, nullptr));
  // The upper half of the 80 x 60 screen maps to window rows 60 to 89 from the top: y = 75 falls
  // inside it, y = 105 falls in the lower half, and x = 120 lies outside the viewport.
  driver->draw2DRectangle(SColor(0xFF00FF00u), recti(0, 0, 80, 30), nullptr);
  EXPECT_EQ(screenPixel(40, kHeight - 45), rgbOf(0x00FF00u));
  EXPECT_EQ(screenPixel(40, kHeight - 15), rgbOf(0x000000u));
  EXPECT_EQ(screenPixel(120, 30), rgbOf(0x000000u));
  EXPECT_TRUE(driver->endScene());
}

TEST_F(GLDriverTest, TwoDimensionalDrawingIsInPixelsFromTheTopLeft) {
  driver->setMaterial(unlit());
  ASSERT_TRUE(driver->beginScene(true, true, SColor(0xFF000000u), nullptr, nullptr));
  // The rectangle covers x 20 to 140 and y 10 to 50 from the top left: (80, 30) is inside, (80,
  // 90) below it and (5, 30) left of it.
  driver->draw2DRectangle(SColor(0xFF00FF00u), recti(20, 10, 140, 50), nullptr);
  // Drawing in 2D switches the driver's render mode.
  EXPECT_EQ(driver->getRenderMode(), ERM_2D);
  EXPECT_EQ(screenPixel(80, 30), rgbOf(0x00FF00u));
  EXPECT_EQ(screenPixel(80, 90), rgbOf(0x000000u));
  EXPECT_EQ(screenPixel(5, 30), rgbOf(0x000000u));
  EXPECT_TRUE(driver->endScene());
}

// Counts what the driver asks of it.
class CountingRenderer : public CMaterialRenderer {
public:
  // Each call is counted, with reset calls counted apart, and the services pointer is kept to
  // check it is the driver.
  void applyMaterial(const SMaterial&, const SMaterial&, bool reset, IMaterialRendererServices* services) override {
    ++applied;
    if (reset) ++resets;
    lastServices = services;
  }
  void releaseMaterial() override { ++released; }
  bool prepareDraw(IMaterialRendererServices*, VertexType) override {
    ++prepared;
    return true;
  }

  // Counters read directly by the test below.
  int applied = 0;
  int resets = 0;
  int released = 0;
  int prepared = 0;
  IMaterialRendererServices* lastServices = nullptr;
};

TEST_F(GLDriverTest, AMaterialIsAppliedOnceUntilItOrTheModeChanges) {
  // Registered in slot 40, which addMaterialRenderer returns; the test keeps using the pointer
  // after drop, relying on the driver's reference.
  CountingRenderer* counting = new CountingRenderer();
  ASSERT_EQ(driver->addMaterialRenderer(40, counting, "counting"), 40);
  counting->drop();

  SMaterial material;
  material.materialType = 40;
  driver->setMaterial(material);
  driver->set2DRenderStates();
  // The second call with an unchanged material applies nothing but still prepares, so applied
  // stays 1 while prepared becomes 2.
  driver->set2DRenderStates();
  EXPECT_EQ(counting->applied, 1);
  EXPECT_EQ(counting->resets, 1);  // entering 2D from 3D re-applies everything
  EXPECT_EQ(counting->prepared, 2);
  EXPECT_EQ(counting->lastServices, static_cast<IMaterialRendererServices*>(driver));

  // A changed field re-applies without reset; a mode switch re-applies with it.
  material.thickness = 2.0f;
  driver->setMaterial(material);
  driver->set2DRenderStates();
  EXPECT_EQ(counting->applied, 2);
  EXPECT_EQ(counting->resets, 1);
  // Switching back to 3D re-applies with reset, bringing resets to 2.
  driver->set3DRenderStates();
  EXPECT_EQ(counting->applied, 3);
  EXPECT_EQ(counting->resets, 2);
  EXPECT_EQ(counting->released, 0);

  // lightmap_m4 has no renderer here: the previous one is released and nothing applied.
  material.materialType = EMT_LIGHTMAP_M4;
  driver->setMaterial(material);
  // prepareDraw was called for the 2D calls on 247, 248 and 257 and the 3D call on 260, giving 4;
  // the lightmap call adds none because this renderer is no longer current.
  driver->set3DRenderStates();
  EXPECT_EQ(counting->released, 1);
  EXPECT_EQ(counting->applied, 3);
  EXPECT_EQ(counting->prepared, 4);
  // The last material records the new type even with no renderer for it.
  EXPECT_EQ(driver->getLastMaterial().materialType, EMT_LIGHTMAP_M4);
}

TEST_F(GLDriverTest, SpritesDrawWithoutDepthWrites) {
  SMaterial sprite;
  sprite.materialType = EMT_SPRITE_COLOR_MODULATE;
  // Depth writes are asked for, yet the sprite type turns them off.
  sprite.depthWrite = true;
  driver->setMaterial(sprite);
  driver->set2DRenderStates();
  // Starts at GL_TRUE so a query that writes nothing cannot pass.
  GLboolean depthWrites = GL_TRUE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
  EXPECT_EQ(depthWrites, GL_FALSE);
}

TEST_F(GLDriverTest, BaseStatesReachGL) {
  // Packs the RGBA write flags into bits 1, 2, 4 and 8, e.g. red and green give 3.
  auto colorMask = []() {
    GLboolean mask[4] = {GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    return (mask[0] ? 1 : 0) | (mask[1] ? 2 : 0) | (mask[2] ? 4 : 0) | (mask[3] ? 8 : 0);
  };
  auto integer = [](GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
  };

  SMaterial material;
  material.colorMask = ECP_RED | ECP_GREEN;
  material.depthTest = ECFN_LESS;
  material.lighting = false;
  material.wireframe = true;
  material.gouraudShading = false;
  material.backFaceCulling = false;
  // Reset writes every state whatever the last material held; the same material is passed as both.
  driver->applyBaseStates(material, material, true);
  EXPECT_EQ(colorMask(), 1 | 2);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_EQ(integer(GL_DEPTH_FUNC), GL_LESS);
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
  EXPECT_EQ(integer(GL_SHADE_MODEL), GL_FLAT);
  GLint polygonMode[2] = {0, 0};
  glGetIntegerv(GL_POLYGON_MODE, polygonMode);
  EXPECT_EQ(polygonMode[0], GL_LINE);

  // A depth comparison beyond the table leaves the test as it was; no colour mask writes none.
  SMaterial next = material;
  // 9 is past the comparison table, so GL keeps GL_LESS and depth testing stays on.
  next.depthTest = 9;
  next.colorMask = ECP_NONE;
  driver->applyBaseStates(next, material, false);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_EQ(integer(GL_DEPTH_FUNC), GL_LESS);
  EXPECT_EQ(colorMask(), 0);

  SMaterial off = next;
  // OFF switches depth testing off, and ECP_ALL sets all four bits, giving 15.
  off.depthTest = ECFN_OFF;
  off.colorMask = ECP_ALL;
  driver->applyBaseStates(off, next, false);
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_EQ(colorMask(), 15);
}

// The content object a material layer points at, holding one driver texture.
class TextureHolder : public IImageTexture {
public:
  // The holder does not own the texture; the test drops it at the end.
  explicit TextureHolder(ITexture* held) : texture(held) {}
  IContentObject* cloneContent() override { return nullptr; }
  ITexture* getTexture() const override { return texture; }

private:
  ITexture* texture;
};

TEST_F(GLDriverTest, LayerFiltersAndWrapModesGoToTheBoundTexture) {
  // The image is only needed to create the texture, so it is dropped right after.
  CImage* image = new CImage(ContentKey(), ECF_A8R8G8B8, dimension2d<u32>(8, 8));
  ITexture* texture = driver->createTextureFromImage(image);
  image->drop();
  ASSERT_NE(texture, nullptr);
  TextureHolder holder(texture);

  auto parameter = [](GLenum name) {
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
  };

  SMaterial material;
  material.textureLayers[0].texture = &holder;
  material.textureLayers[0].bilinearFilter = false;
  // 255 is more than any implementation offers, so the driver clamps it to the extensions'
  // maximum.
  material.textureLayers[0].anisotropicFilter = 255;
  material.textureLayers[0].wrapMode = ETW_CLAMP_TO_EDGE;
  // Texture parameters apply to the bound texture, so it is bound before the states are applied.
  ASSERT_TRUE(driver->bindTexture(0, texture));
  driver->applyBaseStates(material, material, true);
  EXPECT_EQ(parameter(GL_TEXTURE_MAG_FILTER), GL_NEAREST);
  EXPECT_EQ(parameter(GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
  EXPECT_EQ(parameter(GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
  const COpenGLExtensions& extensions = driver->getExtensions();
  if (extensions.hasExtension(QGL_EXT_texture_filter_anisotropic)) {
    EXPECT_EQ(parameter(GL_TEXTURE_MAX_ANISOTROPY_EXT), extensions.getMaxAnisotropy());
  }

  material.textureLayers[0].bilinearFilter = true;
  // 0 asks for no anisotropy, which GL stores as 1, its minimum.
  material.textureLayers[0].anisotropicFilter = 0;
  material.textureLayers[0].wrapMode = ETW_MIRROR;
  driver->applyBaseStates(material, material, false);
  EXPECT_EQ(parameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
  EXPECT_EQ(parameter(GL_TEXTURE_WRAP_S), GL_MIRRORED_REPEAT);
  if (extensions.hasExtension(QGL_EXT_texture_filter_anisotropic)) {
    EXPECT_EQ(parameter(GL_TEXTURE_MAX_ANISOTROPY_EXT), 1);
  }

  // Unbinding from unit 0 onward clears the driver's record and disables 2D texturing.
  driver->unbindTexturesFrom(0);
  EXPECT_EQ(driver->getCurrentTexture(0), nullptr);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  // Drops the reference returned by createTextureFromImage.
  texture->drop();
}

TEST_F(GLDriverTest, BindTextureRefusesUnknownUnitsAndForeignTextures) {
  // Unit 4 is refused even with a null texture.
  EXPECT_FALSE(driver->bindTexture(4, nullptr));

  // A texture made outside this driver, which it must reject.
  test::CMemoryTexture foreign(dimension2d<u32>(4, 4), ECF_A8R8G8B8);
  LogCapture log;
  EXPECT_FALSE(driver->bindTexture(0, &foreign));
  EXPECT_TRUE(logged(log, ELL_ERROR, "Fatal Error: Tried to set a texture not owned by this driver."));
  EXPECT_EQ(driver->getCurrentTexture(0), nullptr);
  // glIsEnabled reads the active unit, so unit 0 is activated first when multitexturing is on.
  if (driver->getExtensions().isMultitextureEnabled()) driver->getExtensions().extGlActiveTexture(GL_TEXTURE0_ARB);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

TEST_F(GLDriverTest, RenderTargetKindsOtherThanTheFrameBufferAreRefused) {
  LogCapture log;
  // A render texture must be passed as the texture itself, so this kind is refused with an error.
  EXPECT_FALSE(driver->setRenderTarget(ERT_RENDER_TEXTURE, false, false, SColor(0u)));
  EXPECT_TRUE(logged(log, ELL_ERROR,
                     "Fatal Error: For render textures call setRenderTarget with the actual texture as first "
                     "parameter."));
  EXPECT_FALSE(driver->setRenderTarget(ERT_BACK_BUFFER, false, false, SColor(0u)));
  // Only the frame buffer is accepted; asking to clear it paints the window with the given colour.
  EXPECT_TRUE(driver->setRenderTarget(ERT_FRAME_BUFFER, true, false, SColor(0xFF102030u)));
  EXPECT_EQ(screenPixel(kWidth / 2, kHeight / 2), rgbOf(0x102030u));
}

}  // namespace
