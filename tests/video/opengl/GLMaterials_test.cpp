// The OpenGL driver's material renderers on a real context (Xvfb with Mesa): how the sprite
// types blend, which states each renderer re-applies and when, and shader materials built from
// GLSL and ARB assembly programs. Quads are drawn straight with GL after the driver has applied
// the material, so only the material path is under test; colours are read back exactly.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Logger.h"
#include "engine/video/Image.h"
#include "engine/video/QuadBatch.h"
#include "engine/video/Texture.h"
#include "engine/video/opengl/GLDriver.h"
#include "engine/video/opengl/GLMaterialRenderers.h"
#include "engine/video/opengl/GLShaderMaterialRenderers.h"
#include "tests/video/opengl/GLTestSupport.h"

namespace quarl::video {
namespace {

constexpr u32 kMaterialsWidth = 240;
constexpr u32 kMaterialsHeight = 160;

using namespace quarl::test;

// A material layer's texture object around one driver texture.
class TestImageTexture : public IImageTexture {
public:
  explicit TestImageTexture(ITexture* texture) : texture(texture) {}
  ~TestImageTexture() override {
    if (texture) texture->drop();
  }
  IContentObject* cloneContent() override { return nullptr; }
  ITexture* getTexture() const override { return texture; }

private:
  ITexture* texture;
};

// Collects the logged lines at error level.
struct ErrorLog {
  ErrorLog() { CLogger::setObserver(&ErrorLog::observe, this); }
  ~ErrorLog() { CLogger::setObserver(nullptr, nullptr); }
  static void observe(void* context, s32 level, const stringw& text) {
    if (level != ELL_ERROR) return;
    std::string line;
    for (u32 i = 0; i < text.size(); ++i) line += static_cast<char>(text.c_str()[i]);
    static_cast<ErrorLog*>(context)->errors.push_back(line);
  }
  std::vector<std::string> errors;
};

class GLMaterialsTest : public GLWindowTest {
protected:
  GLMaterialsTest() : GLWindowTest(kMaterialsWidth, kMaterialsHeight, u"GL materials") {}

  void TearDown() override {
    for (TestImageTexture* texture : textures) texture->drop();
    GLWindowTest::TearDown();
  }

  // A texture of one colour, owned by the fixture.
  IImageTexture* makeTexture(SColor color) {
    CImage* image = driver->createImage(ECF_A8R8G8B8, dimension2d<u32>(16, 16), nullptr, false, false);
    image->fill(color);
    ITexture* texture = driver->createTextureFromImage(image);
    image->drop();
    textures.push_back(new TestImageTexture(texture));
    return textures.back();
  }

  // What a 2D node hands over: no lighting, no culling, one layer.
  static SMaterial spriteMaterial(s32 type, bool additive, IImageTexture* texture = nullptr) {
    SMaterial material;
    material.materialType = type;
    material.lighting = false;
    material.backFaceCulling = false;
    material.additiveBlending = additive;
    material.textureLayerCount = 1;
    material.textureLayers[0].texture = texture;
    return material;
  }

  // No quad batch: these tests draw straight with GL.
  void beginFrame(SColor background) { driver->beginScene(true, true, background, nullptr, nullptr); }

  // The material in the driver's 2D mode, then a quad of one vertex colour in pixel coordinates.
  void drawQuad(const SMaterial& material, s32 x0, s32 y0, s32 x1, s32 y1, SColor color) {
    driver->setMaterial(material);
    driver->set2DRenderStates();
    glColor4ub(static_cast<GLubyte>(color.getRed()), static_cast<GLubyte>(color.getGreen()),
               static_cast<GLubyte>(color.getBlue()), static_cast<GLubyte>(color.getAlpha()));
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(static_cast<f32>(x0), static_cast<f32>(y0), 0.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(static_cast<f32>(x1), static_cast<f32>(y0), 0.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(static_cast<f32>(x1), static_cast<f32>(y1), 0.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(static_cast<f32>(x0), static_cast<f32>(y1), 0.0f);
    glEnd();
  }

  static GLint getInteger(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
  }

  static GLint getTexEnv(GLenum name) {
    GLint value = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, name, &value);
    return value;
  }

  static bool depthWritesOn() {
    GLboolean value = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &value);
    return value == GL_TRUE;
  }

  std::vector<TestImageTexture*> textures;
};

// --- registration

TEST_F(GLMaterialsTest, RegistersFourteenRenderersAndLeavesTheOtherTypesEmpty) {
  EXPECT_EQ(driver->getMaterialRendererCount(), 27u);
  const s32 withRenderer[] = {0, 1, 9, 10, 11, 12, 13, 14, 15, 16, 23, 24, 25, 26};
  for (s32 type : withRenderer) {
    EXPECT_NE(driver->getMaterialRenderer(static_cast<u32>(type)), nullptr) << type;
    EXPECT_STREQ(driver->getMaterialRendererName(static_cast<u32>(type)), getMaterialTypeName(type)) << type;
  }
  for (s32 type : {2, 3, 4, 5, 6, 7, 8, 17, 18, 19, 20, 21, 22}) {
    EXPECT_EQ(driver->getMaterialRenderer(static_cast<u32>(type)), nullptr) << type;
    EXPECT_STREQ(driver->getMaterialRendererName(static_cast<u32>(type)), "null") << type;
  }
  EXPECT_EQ(driver->getMaterialRenderer(27), nullptr);

  const s32 transparent[] = {12, 13, 15, 16, 24, 25, 26};
  for (s32 type : withRenderer) {
    const bool expected = std::find(std::begin(transparent), std::end(transparent), type) != std::end(transparent);
    EXPECT_EQ(driver->getMaterialRenderer(static_cast<u32>(type))->isTransparent(), expected) << type;
  }
}

// --- sprites

// Background green, quad magenta at half alpha: the usual blend keeps half the green, the
// additive one all of it. Each sprite type gets its colour through its own combiner.
TEST_F(GLMaterialsTest, SpriteTypesBlendByAlphaOrAdditively) {
  const SColor background(255, 0, 255, 0);
  IImageTexture* magenta = makeTexture(SColor(255, 255, 0, 255));
  IImageTexture* blue = makeTexture(SColor(255, 0, 0, 255));
  IImageTexture* white = makeTexture(SColor(255, 255, 255, 255));

  struct Case {
    const char* name;
    s32 type;
    IImageTexture* texture;
    SColor vertex;
  };
  // All of them come out as magenta with alpha 128 before blending.
  const Case cases[] = {
      {"modulate, vertex colour only", EMT_SPRITE_COLOR_MODULATE, nullptr, SColor(128, 255, 0, 255)},
      {"modulate, texture times vertex", EMT_SPRITE_COLOR_MODULATE, magenta, SColor(128, 255, 255, 255)},
      {"modulate, alpha from the texture too", EMT_SPRITE_COLOR_MODULATE, white, SColor(128, 255, 0, 255)},
      {"add, texture plus vertex", EMT_SPRITE_COLOR_ADD, blue, SColor(128, 255, 0, 0)},
      {"two layers, first layer", EMT_SPRITE_2T_ALPHA_MODULATE_COLOR_MODULATE, magenta, SColor(128, 255, 255, 255)},
  };
  for (const Case& c : cases) {
    for (bool additive : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (additive ? ", additive" : ", alpha"));
      beginFrame(background);
      drawQuad(spriteMaterial(c.type, additive, c.texture), 20, 20, 220, 140, c.vertex);
      EXPECT_EQ(screenPixel(120, 80), (additive ? RGB{128, 255, 128} : RGB{128, 127, 128}));
      // Outside the quad the background stays.
      EXPECT_EQ(screenPixel(5, 5), (RGB{0, 255, 0}));
      driver->endScene();
    }
  }
}

// Only the blending flag differs between neighbouring quads of one type: each switch takes.
TEST_F(GLMaterialsTest, SpriteSwitchingOnlyTheBlendingFlagReappliesTheBlend) {
  beginFrame(SColor(255, 0, 255, 0));
  const SColor color(128, 255, 0, 255);
  drawQuad(spriteMaterial(EMT_SPRITE_COLOR_MODULATE, false), 0, 0, 80, 160, color);
  drawQuad(spriteMaterial(EMT_SPRITE_COLOR_MODULATE, true), 80, 0, 160, 160, color);
  drawQuad(spriteMaterial(EMT_SPRITE_COLOR_MODULATE, false), 160, 0, 240, 160, color);
  EXPECT_EQ(screenPixel(40, 80), (RGB{128, 127, 128}));
  EXPECT_EQ(screenPixel(120, 80), (RGB{128, 255, 128}));
  EXPECT_EQ(screenPixel(200, 80), (RGB{128, 127, 128}));
  driver->endScene();
}

// A renderer sets its own states when the type or the driver's reset asks for it, not for
// every material that differs: a blend function changed behind the driver's back survives a
// material that differs only in thickness, and an unchanged material is not applied again.
TEST_F(GLMaterialsTest, SpriteStatesAreAppliedOnceWhileTheTypeStays) {
  beginFrame(SColor(255, 0, 0, 0));
  SMaterial material = spriteMaterial(EMT_SPRITE_COLOR_MODULATE, false);
  driver->setMaterial(material);
  driver->set2DRenderStates();
  EXPECT_EQ(getInteger(GL_BLEND_SRC), GL_SRC_ALPHA);
  EXPECT_EQ(getInteger(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);

  glBlendFunc(GL_ONE, GL_ZERO);
  driver->set2DRenderStates();
  EXPECT_EQ(getInteger(GL_BLEND_SRC), GL_ONE) << "unchanged material applied again";

  material.thickness = 2.0f;
  driver->setMaterial(material);
  driver->set2DRenderStates();
  EXPECT_EQ(getInteger(GL_BLEND_SRC), GL_ONE) << "sprite states re-applied for a thickness change";
  EXPECT_FALSE(depthWritesOn());

  material.additiveBlending = true;
  driver->setMaterial(material);
  driver->set2DRenderStates();
  EXPECT_EQ(getInteger(GL_BLEND_SRC), GL_SRC_ALPHA);
  EXPECT_EQ(getInteger(GL_BLEND_DST), GL_ONE);
  driver->endScene();
}

TEST_F(GLMaterialsTest, SpritesNeverWriteDepthAndSolidEndsTheirBlending) {
  beginFrame(SColor(255, 0, 0, 0));
  for (s32 type : {EMT_SPRITE_COLOR_MODULATE, EMT_SPRITE_COLOR_ADD, EMT_SPRITE_2T_ALPHA_MODULATE_COLOR_MODULATE}) {
    SCOPED_TRACE(type);
    SMaterial material = spriteMaterial(type, false);
    material.depthWrite = true;
    // The sprite turned depth writes off behind the driver's last material: only a full
    // re-application turns them on again.
    driver->setMaterial(spriteMaterial(EMT_SOLID, false));
    driver->setResetRenderStates();
    driver->set2DRenderStates();
    EXPECT_TRUE(depthWritesOn());
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    driver->setMaterial(material);
    driver->set2DRenderStates();
    EXPECT_FALSE(depthWritesOn());
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
  }
  driver->endScene();
}

// Frames of textured sprites through the quad batch, as the scene draws them; the GL state is
// read back after each frame, the second and later ones included.
TEST_F(GLMaterialsTest, SpriteFramesNeverWriteOrTestDepth) {
  IImageTexture* red = makeTexture(SColor(0xFFFF0000u));
  IImageTexture* green = makeTexture(SColor(0xFF00FF00u));
  auto drawSprite = [&](IImageTexture* texture, f32 z) {
    const SMaterial material = spriteMaterial(EMT_SPRITE_COLOR_MODULATE, false, texture);
    const vector2df positions[4] = {{16, 16}, {112, 16}, {112, 80}, {16, 80}};
    const vector2df coords[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    driver->getQuadBatch()->begin();
    driver->getQuadBatch()->addQuad(&material, positions, coords, z, SColor(0xFFFFFFFFu));
    driver->getQuadBatch()->flush();
  };
  for (int frame = 0; frame < 3; ++frame) {
    SCOPED_TRACE(frame);
    ASSERT_TRUE(driver->beginScene(true, true, SColor(0xFF000000u), nullptr, nullptr));
    drawSprite(red, 0.0f);
    EXPECT_FALSE(depthWritesOn());
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(screenPixel(64, 48), rgbOf(0xFFFF0000u));
    driver->endScene();
  }
  // A frame that keeps the depth buffer still shows a sprite further back.
  ASSERT_TRUE(driver->beginScene(true, false, SColor(0xFF000000u), nullptr, nullptr));
  drawSprite(green, 100.0f);
  EXPECT_EQ(screenPixel(64, 48), rgbOf(0xFF00FF00u));
  driver->endScene();

  // A solid material with depth writes after the sprites gets them back, and a sprite after it
  // turns them off again.
  ASSERT_TRUE(driver->beginScene(true, true, SColor(0xFF000000u), nullptr, nullptr));
  drawSprite(red, 0.0f);
  driver->setMaterial(spriteMaterial(EMT_SOLID, false));
  driver->set2DRenderStates();
  EXPECT_TRUE(depthWritesOn());
  drawSprite(red, 0.0f);
  EXPECT_FALSE(depthWritesOn());
  driver->endScene();
}

// Types without a renderer keep what the previous renderer left, after its release.
TEST_F(GLMaterialsTest, TypesWithoutRendererKeepThePreviousStatesAfterItsRelease) {
  beginFrame(SColor(255, 0, 0, 0));
  driver->setMaterial(spriteMaterial(EMT_SPRITE_COLOR_ADD, false));
  driver->set2DRenderStates();
  ASSERT_EQ(getTexEnv(GL_COMBINE_RGB_ARB), GL_ADD);

  driver->setMaterial(spriteMaterial(EMT_SPRITE_2T_ALPHA_MODULATE_COLOR_ADD, false));
  driver->set2DRenderStates();
  EXPECT_EQ(getTexEnv(GL_COMBINE_RGB_ARB), GL_ADD);
  EXPECT_FALSE(glIsEnabled(GL_BLEND)) << "the sprite renderer's release ends blending";
  EXPECT_EQ(driver->getLastMaterial().materialType, EMT_SPRITE_2T_ALPHA_MODULATE_COLOR_ADD);
  driver->endScene();
}

// --- the other fixed types

TEST_F(GLMaterialsTest, AlphaChannelReferenceFollowsTheTypeParameter) {
  beginFrame(SColor(255, 0, 0, 0));
  SMaterial material = spriteMaterial(EMT_TRANSPARENT_ALPHA_CHANNEL, false);
  driver->setMaterial(material);
  driver->set3DRenderStates();
  GLfloat reference = 0.0f;
  glGetFloatv(GL_ALPHA_TEST_REF, &reference);
  EXPECT_EQ(reference, 0.5f);
  EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));

  material.materialTypeParam = 0.25f;
  driver->setMaterial(material);
  driver->set3DRenderStates();
  glGetFloatv(GL_ALPHA_TEST_REF, &reference);
  EXPECT_EQ(reference, 0.25f);

  driver->setMaterial(spriteMaterial(EMT_SOLID, false));
  driver->set3DRenderStates();
  EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  driver->endScene();
}

TEST_F(GLMaterialsTest, OneTextureBlendUnpacksFactorsAndScale) {
  const SOneTextureBlendParams unpacked = unpackOneTextureBlendParam(67334.0f);
  EXPECT_EQ(unpacked.sourceFactor, 7u);
  EXPECT_EQ(unpacked.destinationFactor, 6u);
  EXPECT_EQ(unpacked.modulation, 1u);
  const SOneTextureBlendParams broken = unpackOneTextureBlendParam(1e30f);
  EXPECT_EQ(broken.sourceFactor + broken.destinationFactor + broken.modulation, 0u);
  EXPECT_EQ(getGLBlendFactor(10), GLenum(GL_SRC_ALPHA_SATURATE));
  EXPECT_EQ(getGLBlendFactor(11), GLenum(GL_ZERO));

  beginFrame(SColor(255, 0, 0, 0));
  SMaterial material = spriteMaterial(EMT_ONETEXTURE_BLEND, false);
  material.materialTypeParam = 67334.0f;
  driver->setMaterial(material);
  driver->set3DRenderStates();
  EXPECT_EQ(getInteger(GL_BLEND_SRC), GL_ONE_MINUS_SRC_ALPHA);
  EXPECT_EQ(getInteger(GL_BLEND_DST), GL_SRC_ALPHA);
  GLfloat scale = 0.0f;
  glGetTexEnvfv(GL_TEXTURE_ENV, GL_RGB_SCALE_ARB, &scale);
  EXPECT_EQ(scale, 1.0f);
  EXPECT_EQ(getTexEnv(GL_COMBINE_ALPHA_ARB), GL_REPLACE);
  EXPECT_EQ(getTexEnv(GL_SOURCE1_RGB_ARB), GL_PRIMARY_COLOR_ARB);
  EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));

  driver->setMaterial(spriteMaterial(EMT_SOLID, false));
  driver->set3DRenderStates();
  EXPECT_EQ(getTexEnv(GL_SOURCE1_RGB_ARB), GL_PREVIOUS_ARB);
  EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  driver->endScene();
}

TEST_F(GLMaterialsTest, SphereMapFlipsTheTextureTransformOnEachApplication) {
  beginFrame(SColor(255, 0, 0, 0));
  SMaterial material = spriteMaterial(EMT_SPHERE_MAP, false);
  driver->setMaterial(material);
  driver->set3DRenderStates();
  EXPECT_EQ(driver->getTransform(ETS_TEXTURE_0)[5], -1.0f);
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_S));
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_T));

  driver->setResetRenderStates();
  driver->set3DRenderStates();
  EXPECT_EQ(driver->getTransform(ETS_TEXTURE_0)[5], 1.0f);

  driver->setMaterial(spriteMaterial(EMT_SOLID, false));
  driver->set3DRenderStates();
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_T));
  driver->endScene();
}

// --- shader materials

// Drops the test's reference on every way out of the test.
template <typename T>
struct Dropper {
  explicit Dropper(T* object) : object(object) {}
  ~Dropper() { object->drop(); }
  Dropper(const Dropper&) = delete;
  Dropper& operator=(const Dropper&) = delete;
  T* operator->() const { return object; }
  T* get() const { return object; }
  T* object;
};

// Sets the tint uniform by name before every draw, and remembers what the services answered.
class TintCallback : public IShaderConstantCallback {
public:
  void onMaterialSet(const SMaterial&) override { ++materialsSet; }
  void setConstants(IMaterialRendererServices* services, s32 userData) override {
    lastUserData = userData;
    foundTint = services->setPixelShaderConstant("tint", tint, 4);
    foundMissing = services->setPixelShaderConstant("missing", tint, 4);
  }
  f32 tint[4] = {0.2f, 0.6f, 1.0f, 1.0f};
  s32 materialsSet = 0;
  s32 lastUserData = -1;
  bool foundTint = false;
  bool foundMissing = true;
};

const char* const kVertexShader = "void main() { gl_Position = ftransform(); }\n";
const char* const kTintShader = "uniform vec4 tint;\nvoid main() { gl_FragColor = tint; }\n";

TEST_F(GLMaterialsTest, GlslMaterialColoursAQuadThroughItsUniform) {
  if (!driver->hasFeature(EVDF_ARB_GLSL)) GTEST_SKIP() << "no GLSL";
  Dropper<TintCallback> callback(new TintCallback());
  const u32 countBefore = driver->getMaterialRendererCount();
  ErrorLog log;
  const s32 type = driver->createHighLevelShaderMaterial(kVertexShader, "main", EVST_VS_1_1, kTintShader, "main",
                                                         EPST_PS_1_1, callback.get(), EMT_SOLID, 42);
  EXPECT_TRUE(log.errors.empty()) << log.errors.front();
  // Shader types come after every built-in type, never on one of the built-in numbers.
  ASSERT_EQ(type, static_cast<s32>(kBuiltInMaterialTypeCount));
  EXPECT_EQ(driver->getMaterialRendererCount(), std::max(countBefore, kBuiltInMaterialTypeCount) + 1);
  auto* renderer = dynamic_cast<COpenGLGLSLRenderer*>(driver->getMaterialRenderer(static_cast<u32>(type)));
  ASSERT_NE(renderer, nullptr);
  // Built-in uniforms the vertex shader reads may be listed beside it.
  const SShaderUniform* tint = nullptr;
  for (const SShaderUniform& uniform : renderer->getUniforms())
    if (uniform.name == stringc("tint")) tint = &uniform;
  ASSERT_NE(tint, nullptr);
  EXPECT_EQ(tint->type, u32(GL_FLOAT_VEC4_ARB));
  EXPECT_FALSE(renderer->isTransparent());

  beginFrame(SColor(255, 0, 0, 0));
  drawQuad(spriteMaterial(type, false), 20, 20, 220, 140, SColor(255, 255, 255, 255));
  EXPECT_EQ(screenPixel(120, 80), (RGB{51, 153, 255}));
  EXPECT_EQ(callback->lastUserData, 42);
  EXPECT_TRUE(callback->foundTint);
  EXPECT_FALSE(callback->foundMissing);
  EXPECT_EQ(callback->materialsSet, 1);

  // Leaving the shader type gives the fixed pipeline back.
  drawQuad(spriteMaterial(EMT_SOLID, false), 20, 20, 220, 140, SColor(255, 255, 0, 0));
  EXPECT_EQ(screenPixel(120, 80), (RGB{255, 0, 0}));
  EXPECT_EQ(getInteger(GL_CURRENT_PROGRAM), 0);
  driver->endScene();
}

TEST_F(GLMaterialsTest, GlslMaterialBorrowsTransparencyFromItsBaseType) {
  if (!driver->hasFeature(EVDF_ARB_GLSL)) GTEST_SKIP() << "no GLSL";
  const s32 type = driver->createHighLevelShaderMaterial(nullptr, "main", EVST_VS_1_1, kTintShader, "main",
                                                         EPST_PS_1_1, nullptr, EMT_SPRITE_COLOR_MODULATE, 0);
  ASSERT_GE(type, 0);
  EXPECT_TRUE(driver->getMaterialRenderer(static_cast<u32>(type))->isTransparent());
}

TEST_F(GLMaterialsTest, BrokenGlslIsRefusedWithOneLoggedError) {
  if (!driver->hasFeature(EVDF_ARB_GLSL)) GTEST_SKIP() << "no GLSL";
  const u32 countBefore = driver->getMaterialRendererCount();
  struct Case {
    const char* name;
    const char* vertex;
    const char* pixel;
    const char* message;
  };
  const Case cases[] = {
      {"syntax error", kVertexShader, "void main() { gl_FragColor = vec4(1.0) }\n", "GLSL shader failed to compile"},
      {"no main", kVertexShader, "void helper() { gl_FragColor = vec4(1.0); }\n", "GLSL shader program failed to link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ErrorLog log;
    EXPECT_EQ(driver->createHighLevelShaderMaterial(c.vertex, "main", EVST_VS_1_1, c.pixel, "main", EPST_PS_1_1,
                                                    nullptr, EMT_SOLID, 0),
              -1);
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_EQ(log.errors[0].rfind(c.message, 0), 0u) << log.errors[0];
    // GL's own words follow on the same entry.
    EXPECT_GT(log.errors[0].size(), std::string(c.message).size() + 1) << log.errors[0];
    EXPECT_EQ(driver->getMaterialRendererCount(), countBefore);
  }
}

// Vertex colour passed through, fragment colour from local parameter 0.
const char* const kArbVertexProgram =
    "!!ARBvp1.0\n"
    "PARAM mvp[4] = { state.matrix.mvp };\n"
    "DP4 result.position.x, mvp[0], vertex.position;\n"
    "DP4 result.position.y, mvp[1], vertex.position;\n"
    "DP4 result.position.z, mvp[2], vertex.position;\n"
    "DP4 result.position.w, mvp[3], vertex.position;\n"
    "MOV result.color, vertex.color;\n"
    "END\n";
const char* const kArbFragmentProgram =
    "!!ARBfp1.0\n"
    "MOV result.color, program.local[0];\n"
    "END\n";

class RegisterTintCallback : public IShaderConstantCallback {
public:
  void onMaterialSet(const SMaterial&) override {}
  void setConstants(IMaterialRendererServices* services, s32) override {
    const f32 tint[4] = {1.0f, 0.2f, 0.6f, 1.0f};
    services->setPixelShaderConstant(tint, 0, 1);
  }
};

TEST_F(GLMaterialsTest, ArbProgramsColourAQuadThroughLocalParameters) {
  if (!driver->hasFeature(EVDF_ARB_VERTEX_PROGRAM_1) || !driver->hasFeature(EVDF_ARB_FRAGMENT_PROGRAM_1))
    GTEST_SKIP() << "no ARB assembly programs";
  auto* callback = new RegisterTintCallback();
  ErrorLog log;
  const s32 type = driver->createAsmShaderMaterial(kArbVertexProgram, kArbFragmentProgram, callback, EMT_SOLID, 0);
  callback->drop();
  EXPECT_TRUE(log.errors.empty()) << log.errors.front();
  ASSERT_GE(type, static_cast<s32>(kBuiltInMaterialTypeCount));

  beginFrame(SColor(255, 0, 0, 0));
  drawQuad(spriteMaterial(type, false), 20, 20, 220, 140, SColor(255, 255, 255, 255));
  EXPECT_EQ(screenPixel(120, 80), (RGB{255, 51, 153}));
  EXPECT_EQ(screenPixel(5, 5), (RGB{0, 0, 0}));

  drawQuad(spriteMaterial(EMT_SOLID, false), 20, 20, 220, 140, SColor(255, 0, 255, 0));
  EXPECT_EQ(screenPixel(120, 80), (RGB{0, 255, 0}));
  EXPECT_FALSE(glIsEnabled(GL_VERTEX_PROGRAM_ARB));
  EXPECT_FALSE(glIsEnabled(GL_FRAGMENT_PROGRAM_ARB));
  driver->endScene();
}

TEST_F(GLMaterialsTest, BrokenArbVertexProgramIsRefusedBeforeTheFragmentProgram) {
  if (!driver->hasFeature(EVDF_ARB_VERTEX_PROGRAM_1) || !driver->hasFeature(EVDF_ARB_FRAGMENT_PROGRAM_1))
    GTEST_SKIP() << "no ARB assembly programs";
  const u32 countBefore = driver->getMaterialRendererCount();
  ErrorLog log;
  EXPECT_EQ(driver->createAsmShaderMaterial("!!ARBvp1.0\nMOV result.position, vertex.position;\n", "not a program",
                                            nullptr, EMT_SOLID, 0),
            -1);
  // One entry: the vertex program's; the fragment program was never tried.
  ASSERT_EQ(log.errors.size(), 1u);
  EXPECT_EQ(log.errors[0].rfind("Vertex shader compilation failed at position ", 0), 0u) << log.errors[0];
  EXPECT_EQ(driver->getMaterialRendererCount(), countBefore);
}

}  // namespace
}  // namespace quarl::video
