// How the OpenGL driver draws, on a real context (Xvfb with Mesa): textured and blended sprites
// through the quad batch, every primitive and vertex type, the 2D image, strip and rectangle
// operations with their clipping, texture transforms, clip planes, the scissor, the viewport and
// the sharing of GL lights. Colours are read back exactly at the centres of large shapes.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/core/Logger.h"
#include "engine/video/Image.h"
#include "engine/video/QuadBatch.h"
#include "engine/video/opengl/GLDriver.h"
#include "engine/video/opengl/GLTexture.h"
#include "tests/support/FileTestSupport.h"
#include "tests/video/opengl/GLTestSupport.h"

#include "tests/support/CountingAllocator.h"

namespace quarl::video {
namespace {

using namespace quarl::test;

// Vertices of any type with position, colour and first texture coordinates filled in at the
// offsets the driver reads; everything else zero.
std::vector<u8> makeVertices(VertexType type, const std::vector<vector2df>& positions, SColor color,
                             f32 z = 0.0f) {
  const u32 pitch = getVertexPitch(type);
  const bool small = type == EVT_STANDARD || type == EVT_STANDARD_2T;
  const u32 colorOffset = small ? 12 : 24;
  const u32 coordsOffset = small ? 16 : 28;
  std::vector<u8> bytes(positions.size() * pitch, 0);
  for (size_t i = 0; i < positions.size(); ++i) {
    u8* v = bytes.data() + i * pitch;
    const f32 position[3] = {positions[i].x, positions[i].y, z};
    std::memcpy(v, position, sizeof position);
    storeU32(v + colorOffset, color.value);
    const f32 coords[2] = {0.0f, 0.0f};
    std::memcpy(v + coordsOffset, coords, sizeof coords);
  }
  return bytes;
}

class GLDrawingTest : public GLWindowTest {
protected:
  GLDrawingTest() : GLWindowTest(kScreenWidth, kScreenHeight, u"GL drawing") {}

  void TearDown() override {
    for (ITexture* texture : textures) texture->drop();
    GLWindowTest::TearDown();
  }

  // A texture from pixels given row by row, top row first; the fixture keeps it. The layer
  // object lives as long as the fixture too.
  IImageTexture* makeTexture(u32 width, u32 height, const std::vector<u32>& argb) {
    CImage* image = makeImage(ECF_A8R8G8B8, width, height, argb);
    ITexture* texture = driver->addTexture(image);
    image->drop();
    textures.push_back(texture);
    layers.push_back(std::make_unique<LayerTexture>(texture));
    return layers.back().get();
  }

  // Columns of the given colours, each `columnWidth` texels wide and `height` high.
  IImageTexture* makeColumns(const std::vector<u32>& colours, u32 columnWidth, u32 height) {
    const u32 width = static_cast<u32>(colours.size()) * columnWidth;
    std::vector<u32> pixels(width * height);
    for (u32 y = 0; y < height; ++y)
      for (u32 x = 0; x < width; ++x) pixels[y * width + x] = colours[x / columnWidth];
    return makeTexture(width, height, pixels);
  }

  // A frame in 2D mode with a plain material, for the driver's own drawing operations.
  void begin2D(SColor background = SColor(kBlack)) {
    beginFrame(background);
    driver->setMaterial(material2D());
    driver->set2DRenderStates();
  }

  std::vector<ITexture*> textures;
  std::vector<std::unique_ptr<LayerTexture>> layers;
};

// --- sprites through the quad batch

TEST_F(GLDrawingTest, BatchedSpritesModulateOrAddTheirVertexColour) {
  IImageTexture* texture = makeTexture(2, 2, {kRed, kGreen, kBlue, kWhite});
  struct Case {
    s32 type;
    u32 vertexColor;
    u32 expected[4];  // quadrants: upper left, upper right, lower left, lower right
  };
  const Case cases[] = {
      {EMT_SOLID, kWhite, {kRed, kGreen, kBlue, kWhite}},
      {EMT_SPRITE_COLOR_MODULATE, kWhite, {kRed, kGreen, kBlue, kWhite}},
      {EMT_SPRITE_COLOR_MODULATE, 0xFF808080u, {0xFF800000u, 0xFF008000u, 0xFF000080u, 0xFF808080u}},
      {EMT_SPRITE_COLOR_ADD, 0xFF000040u, {0xFFFF0040u, 0xFF00FF40u, kBlue, kWhite}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    beginFrame();
    addQuad(material2D(c.type, texture), 0, 0, 192, 192, SColor(c.vertexColor));
    flush();
    EXPECT_EQ(screenPixel(48, 48), rgbOf(c.expected[0]));
    EXPECT_EQ(screenPixel(144, 48), rgbOf(c.expected[1]));
    EXPECT_EQ(screenPixel(48, 144), rgbOf(c.expected[2]));
    EXPECT_EQ(screenPixel(144, 144), rgbOf(c.expected[3]));
    EXPECT_EQ(screenPixel(224, 96), rgbOf(kBlack));
    EXPECT_TRUE(driver->endScene());
  }
}

// A blue background quad, then a yellow sprite at half alpha (from the texture or from the
// vertex colour): the usual blend gives 255 x 128/255 of yellow and 255 x 127/255 of the blue;
// the additive one keeps all the blue.
TEST_F(GLDrawingTest, AlphaBlendedSpriteOverABackground) {
  IImageTexture* halfYellow = makeTexture(2, 2, std::vector<u32>(4, 0x80FFFF00u));
  IImageTexture* yellow = makeTexture(2, 2, std::vector<u32>(4, kYellow));
  struct Case {
    IImageTexture* texture;
    u32 vertexColor;
    bool additive;
    u32 expected;
  };
  const Case cases[] = {
      {halfYellow, kWhite, false, 0xFF80807Fu},
      {yellow, 0x80FFFFFFu, false, 0xFF80807Fu},
      {halfYellow, kWhite, true, 0xFF8080FFu},
  };
  for (const Case& c : cases) {
    beginFrame();
    addQuad(material2D(), 0, 0, 256, 192, SColor(kBlue));
    SMaterial sprite = material2D(EMT_SPRITE_COLOR_MODULATE, c.texture);
    sprite.additiveBlending = c.additive;
    addQuad(sprite, 64, 48, 192, 144, SColor(c.vertexColor));
    flush();
    EXPECT_EQ(screenPixel(128, 96), rgbOf(c.expected)) << c.additive;
    EXPECT_EQ(screenPixel(16, 16), rgbOf(kBlue));
    EXPECT_TRUE(driver->endScene());
  }
}

TEST_F(GLDrawingTest, ASecondFrameDrawsWithoutAllocating) {
  IImageTexture* texture = makeTexture(2, 2, {kRed, kGreen, kBlue, kWhite});
  const SMaterial background = material2D();
  const SMaterial sprite = material2D(EMT_SPRITE_COLOR_MODULATE, texture);
  auto frame = [&] {
    beginFrame();
    for (int i = 0; i < 100; ++i) {
      addQuad(background, 0, 0, 256, 192, SColor(kBlue));
      addQuad(sprite, 64, 48, 192, 144);
    }
    flush();
  };
  frame();
  ASSERT_TRUE(driver->endScene());
  countingAllocations = true;
  allocationCount = 0;
  frame();
  countingAllocations = false;
  EXPECT_EQ(allocationCount, 0u);
  EXPECT_EQ(screenPixel(128, 96), rgbOf(kWhite));
  EXPECT_TRUE(driver->endScene());
}

// Draws of one frame share the driver's buffer objects: each keeps the vertices it was given,
// whether the buffers grew for it (1,000 quads in one draw) or it follows a larger draw.
TEST_F(GLDrawingTest, EachDrawOfAFrameKeepsItsOwnVertices) {
  beginFrame();
  const SMaterial plain = material2D();
  addQuad(plain, 0, 0, 64, 192, SColor(kRed));
  flush();
  for (int i = 0; i < 1000; ++i) addQuad(plain, 96, 0, 160, 192, SColor(i == 999 ? kGreen : kBlue));
  flush();
  addQuad(plain, 192, 0, 256, 192, SColor(kYellow));
  flush();
  EXPECT_EQ(screenPixel(32, 96), rgbOf(kRed));
  EXPECT_EQ(screenPixel(128, 96), rgbOf(kGreen));
  EXPECT_EQ(screenPixel(224, 96), rgbOf(kYellow));
  EXPECT_EQ(screenPixel(80, 96), rgbOf(kBlack));
  EXPECT_TRUE(driver->endScene());
}

// The driver leaves no buffer object bound, so client arrays given to GL by other code after
// its draws (indexed or not) are read from client memory.
TEST_F(GLDrawingTest, ClientArraysDrawnAfterTheDriversDrawsStillWork) {
  const std::vector<u8> square = makeVertices(EVT_STANDARD, {{0, 0}, {128, 0}, {128, 192}, {0, 192}}, SColor(kRed));
  const u16 fan[] = {0, 1, 2, 3};
  for (const void* indices : {static_cast<const void*>(nullptr), static_cast<const void*>(fan)}) {
    SCOPED_TRACE(indices ? "indexed" : "in order");
    begin2D();
    driver->drawVertexPrimitiveList(square.data(), 4, indices, 2, EVT_STANDARD, EIT_16BIT, EPT_TRIANGLE_FAN);
    GLint arrayBuffer = -1;
    GLint elementBuffer = -1;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elementBuffer);
    EXPECT_EQ(arrayBuffer, 0);
    EXPECT_EQ(elementBuffer, 0);

    const GLfloat right[] = {128, 0, 256, 0, 256, 192, 128, 192};
    const GLubyte order[] = {0, 1, 2, 0, 2, 3};
    glDisable(GL_TEXTURE_2D);
    glColor4ub(0, 255, 0, 255);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, right);
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_BYTE, order);
    glDisableClientState(GL_VERTEX_ARRAY);
    EXPECT_EQ(screenPixel(64, 96), rgbOf(kRed));
    EXPECT_EQ(screenPixel(192, 96), rgbOf(kGreen));
    driver->setResetRenderStates();
    EXPECT_TRUE(driver->endScene());
  }
}

// --- vertex lists

// A square from (64, 32) to (192, 160) in every way the primitive types can cover it: a
// wrong vertex count leaves a quarter of it empty.
TEST_F(GLDrawingTest, EveryAreaPrimitiveCoversItsShape) {
  const vector2df tl{64, 32}, tr{192, 32}, br{192, 160}, bl{64, 160};
  struct Case {
    const char* name;
    PrimitiveType type;
    std::vector<vector2df> vertices;
    std::vector<u32> indices;  // empty: in order
    IndexType indexType;
    u32 primitives;
  };
  const Case cases[] = {
      {"triangles", EPT_TRIANGLES, {tl, tr, br, tl, br, bl}, {}, EIT_16BIT, 2},
      {"triangles, 16-bit indices", EPT_TRIANGLES, {tl, tr, br, bl}, {0, 1, 2, 0, 2, 3}, EIT_16BIT, 2},
      {"triangles, 32-bit indices", EPT_TRIANGLES, {tl, tr, br, bl}, {0, 1, 2, 0, 2, 3}, EIT_32BIT, 2},
      {"triangle strip", EPT_TRIANGLE_STRIP, {tl, bl, tr, br}, {}, EIT_16BIT, 2},
      {"triangle fan", EPT_TRIANGLE_FAN, {tl, tr, br, bl}, {}, EIT_16BIT, 2},
      {"indexed fan", EPT_TRIANGLE_FAN, {bl, br, tr, tl}, {3, 2, 1, 0}, EIT_16BIT, 2},
      {"quads", EPT_QUADS, {tl, tr, br, bl}, {}, EIT_16BIT, 1},
      {"quad strip", EPT_QUAD_STRIP, {tl, bl, tr, br}, {}, EIT_16BIT, 1},
      {"polygon", EPT_POLYGON, {tl, tr, br, bl}, {}, EIT_16BIT, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    begin2D();
    const std::vector<u8> vertices = makeVertices(EVT_STANDARD, c.vertices, SColor(kGreen));
    std::vector<u16> shortIndices(c.indices.begin(), c.indices.end());
    const void* indices = nullptr;
    if (!c.indices.empty())
      indices = c.indexType == EIT_16BIT ? static_cast<const void*>(shortIndices.data()) : c.indices.data();
    driver->drawVertexPrimitiveList(vertices.data(), static_cast<u32>(c.vertices.size()), indices, c.primitives,
                                    EVT_STANDARD, c.indexType, c.type);
    EXPECT_EQ(screenPixel(96, 64), rgbOf(kGreen));
    EXPECT_EQ(screenPixel(160, 64), rgbOf(kGreen));
    EXPECT_EQ(screenPixel(96, 128), rgbOf(kGreen));
    EXPECT_EQ(screenPixel(160, 128), rgbOf(kGreen));
    EXPECT_EQ(screenPixel(32, 96), rgbOf(kBlack));
    EXPECT_EQ(screenPixel(224, 96), rgbOf(kBlack));
    EXPECT_TRUE(driver->endScene());
  }
}

// Lines along pixel centres; each case's last segment is the one a wrong count would drop.
TEST_F(GLDrawingTest, LinePrimitivesDrawTheirLastSegment) {
  struct Case {
    const char* name;
    PrimitiveType type;
    std::vector<vector2df> vertices;
    u32 primitives;
    vector2d<u32> onLastSegment;
  };
  const Case cases[] = {
      {"lines", EPT_LINES, {{20.5f, 20.5f}, {200.5f, 20.5f}, {20.5f, 100.5f}, {200.5f, 100.5f}}, 2, {110, 100}},
      {"line strip", EPT_LINE_STRIP, {{20.5f, 20.5f}, {200.5f, 20.5f}, {200.5f, 150.5f}}, 2, {200, 90}},
      {"line loop", EPT_LINE_LOOP, {{20.5f, 20.5f}, {200.5f, 20.5f}, {200.5f, 150.5f}, {20.5f, 150.5f}}, 4, {20, 90}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    begin2D();
    const std::vector<u8> vertices = makeVertices(EVT_STANDARD, c.vertices, SColor(kWhite));
    driver->drawVertexPrimitiveList(vertices.data(), static_cast<u32>(c.vertices.size()), nullptr, c.primitives,
                                    EVT_STANDARD, EIT_16BIT, c.type);
    EXPECT_EQ(screenPixel(110, 20), rgbOf(kWhite));
    EXPECT_EQ(screenPixel(c.onLastSegment.x, c.onLastSegment.y), rgbOf(kWhite));
    EXPECT_EQ(screenPixel(110, 60), rgbOf(kBlack));
    EXPECT_TRUE(driver->endScene());
  }
}

TEST_F(GLDrawingTest, PointsIgnoreTheirIndices) {
  begin2D();
  SMaterial thick = material2D();
  thick.thickness = 5.0f;
  driver->setMaterial(thick);
  const std::vector<u8> vertices = makeVertices(EVT_STANDARD, {{40.5f, 40.5f}, {120.5f, 40.5f}}, SColor(kRed));
  const u16 indices[] = {1};
  driver->drawVertexPrimitiveList(vertices.data(), 2, indices, 1, EVT_STANDARD, EIT_16BIT, EPT_POINTS);
  EXPECT_EQ(screenPixel(40, 40), rgbOf(kRed));
  EXPECT_EQ(screenPixel(42, 42), rgbOf(kRed));
  EXPECT_EQ(screenPixel(120, 40), rgbOf(kBlack));
  EXPECT_TRUE(driver->endScene());
}

TEST_F(GLDrawingTest, EveryVertexTypeReadsItsColourAndPosition) {
  const std::vector<vector2df> square = {{32, 32}, {224, 32}, {224, 160}, {32, 160}};
  const u32 colours[] = {kRed, kGreen, kBlue, kYellow, 0xFF00FFFFu};
  for (s32 type = EVT_STANDARD; type <= EVT_TANGENTS; ++type) {
    SCOPED_TRACE(type);
    begin2D();
    const std::vector<u8> vertices = makeVertices(static_cast<VertexType>(type), square, SColor(colours[type]));
    driver->drawVertexPrimitiveList(vertices.data(), 4, nullptr, 1, static_cast<VertexType>(type), EIT_16BIT,
                                    EPT_QUADS);
    EXPECT_EQ(screenPixel(128, 96), rgbOf(colours[type]));
    EXPECT_EQ(screenPixel(16, 96), rgbOf(kBlack));
    EXPECT_TRUE(driver->endScene());
  }
}

TEST_F(GLDrawingTest, TooManyPrimitivesAreRefusedAndDrawNothing) {
  begin2D();
  const std::vector<u8> vertices =
      makeVertices(EVT_STANDARD, {{0, 0}, {256, 0}, {256, 192}, {0, 192}}, SColor(kWhite));
  LogCapture log;
  driver->drawVertexPrimitiveList(vertices.data(), 4, nullptr, 70000, EVT_STANDARD, EIT_16BIT, EPT_POINTS);
  EXPECT_TRUE(logged(log, ELL_ERROR, "Could not draw triangles, too many primitives(70000), maxium is 65535."));
  // Counts of zero draw nothing, silently.
  driver->drawVertexPrimitiveList(vertices.data(), 4, nullptr, 0, EVT_STANDARD, EIT_16BIT, EPT_QUADS);
  driver->drawVertexPrimitiveList(vertices.data(), 0, nullptr, 1, EVT_STANDARD, EIT_16BIT, EPT_QUADS);
  EXPECT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(screenPixel(128, 96), rgbOf(kBlack));
  EXPECT_TRUE(driver->endScene());
}

// --- texture transforms (3D mode: the quad spans the whole view, v = 0 at its top)

class GLTextureTransformTest : public GLDrawingTest {
protected:
  void drawFullView(const SMaterial& material, const matrix4& textureMatrix) {
    ASSERT_TRUE(driver->beginScene(true, true, SColor(kBlack), nullptr, nullptr));
    driver->set3DRenderStates();
    driver->setMaterial(material);
    driver->setTransform(ETS_TEXTURE_0, textureMatrix);
    struct Vertex {
      f32 x, y, z;
      u32 color;
      f32 u, v;
    };
    const Vertex quad[4] = {{-1, 1, 0, kWhite, 0, 0}, {1, 1, 0, kWhite, 1, 0}, {1, -1, 0, kWhite, 1, 1},
                            {-1, -1, 0, kWhite, 0, 1}};
    static_assert(sizeof(Vertex) == 24);
    driver->drawVertexPrimitiveList(quad, 4, nullptr, 1, EVT_STANDARD, EIT_16BIT, EPT_QUADS);
  }
};

TEST_F(GLTextureTransformTest, TheTranslationOfATextureMatrixMovesTheTexture) {
  IImageTexture* texture = makeColumns({kRed, kGreen}, 1, 1);
  matrix4 shift;
  shift[8] = 0.5f;
  drawFullView(material2D(EMT_SOLID, texture), shift);
  EXPECT_EQ(screenPixel(64, 96), rgbOf(kGreen));
  EXPECT_EQ(screenPixel(192, 96), rgbOf(kRed));
  EXPECT_TRUE(driver->endScene());

  drawFullView(material2D(EMT_SOLID, texture), matrix4());
  EXPECT_EQ(screenPixel(64, 96), rgbOf(kRed));
  EXPECT_EQ(screenPixel(192, 96), rgbOf(kGreen));
  EXPECT_TRUE(driver->endScene());
}

TEST_F(GLTextureTransformTest, RenderTargetsAreShownUpright) {
  ITexture* target = driver->createRenderTargetTexture(dimension2d<u32>(64, 64), ECF_A8R8G8B8);
  ASSERT_NE(target, nullptr);
  textures.push_back(target);
  LayerTexture layer(target);

  // Blue above, yellow below, drawn in 2D into the target.
  beginFrame();
  ASSERT_TRUE(driver->setRenderTarget(target, true, true, SColor(kBlue)));
  addQuad(material2D(), 0, 32, 64, 64, SColor(kYellow));
  flush();
  ASSERT_TRUE(driver->setRenderTarget(static_cast<ITexture*>(nullptr), false, false, SColor(0u)));
  EXPECT_TRUE(driver->endScene());

  drawFullView(material2D(EMT_SOLID, &layer), matrix4());
  EXPECT_EQ(screenPixel(128, 48), rgbOf(kBlue));
  EXPECT_EQ(screenPixel(128, 144), rgbOf(kYellow));
  EXPECT_TRUE(driver->endScene());

  // A transform applies after the flip: shifted by half, the halves swap.
  matrix4 shift;
  shift[9] = 0.5f;
  drawFullView(material2D(EMT_SOLID, &layer), shift);
  EXPECT_EQ(screenPixel(128, 48), rgbOf(kYellow));
  EXPECT_EQ(screenPixel(128, 144), rgbOf(kBlue));
  EXPECT_TRUE(driver->endScene());
}

// --- 2D images

// Columns red and green, 32 texels each, drawn 1:1.
TEST_F(GLDrawingTest, ImagesAreClippedByMovingTheirSourceAlong) {
  IImageTexture* columns = makeColumns({kRed, kGreen}, 32, 64);
  ITexture* texture = columns->getTexture();
  const recti whole(0, 0, 64, 64);

  begin2D();
  // Past the left edge of the screen: the image starts 16 texels in.
  driver->draw2DImage(texture, vector2d<s32>(-16, 32), whole, nullptr, SColor(kWhite), false);
  EXPECT_EQ(screenPixel(8, 64), rgbOf(kRed));
  EXPECT_EQ(screenPixel(32, 64), rgbOf(kGreen));
  EXPECT_EQ(screenPixel(56, 64), rgbOf(kBlack));

  // Against a clip rectangle that cuts 20 texels off the left and ends before the right.
  const recti clip(120, 0, 150, 192);
  driver->draw2DImage(texture, vector2d<s32>(100, 32), whole, &clip, SColor(kWhite), false);
  EXPECT_EQ(screenPixel(110, 64), rgbOf(kBlack));
  EXPECT_EQ(screenPixel(125, 64), rgbOf(kRed));
  EXPECT_EQ(screenPixel(140, 64), rgbOf(kGreen));
  EXPECT_EQ(screenPixel(155, 64), rgbOf(kBlack));

  // A clip rectangle without width, and an inverted source, draw nothing.
  const recti empty(200, 0, 200, 192);
  driver->draw2DImage(texture, vector2d<s32>(190, 120), whole, &empty, SColor(kWhite), false);
  driver->draw2DImage(texture, vector2d<s32>(100, 120), recti(64, 0, 0, 64), nullptr, SColor(kWhite), false);
  EXPECT_EQ(screenPixel(195, 150), rgbOf(kBlack));
  EXPECT_EQ(screenPixel(120, 150), rgbOf(kBlack));
  EXPECT_TRUE(driver->endScene());
}

TEST_F(GLDrawingTest, ImagesBlendTheirColourAndTextureAlpha) {
  IImageTexture* halfWhite = makeTexture(2, 2, std::vector<u32>(4, 0x80FFFFFFu));
  IImageTexture* opaque = makeTexture(2, 2, std::vector<u32>(4, kWhite));

  begin2D(SColor(kBlue));
  // Texture alpha only counts when asked for.
  driver->draw2DImage(halfWhite->getTexture(), recti(0, 0, 128, 96), recti(0, 0, 2, 2), nullptr, nullptr, true);
  driver->draw2DImage(halfWhite->getTexture(), recti(128, 0, 256, 96), recti(0, 0, 2, 2), nullptr, nullptr, false);
  // A translucent colour blends even without texture alpha.
  const SColor red(0x80FF0000u);
  driver->draw2DImage(opaque->getTexture(), vector2d<s32>(0, 96), recti(0, 0, 2, 2), nullptr, red, false);
  const SColor corners[4] = {red, red, red, red};
  driver->draw2DImage(opaque->getTexture(), recti(128, 96, 256, 192), recti(0, 0, 2, 2), nullptr, corners, false);
  EXPECT_EQ(screenPixel(64, 48), rgbOf(0xFF8080FFu));
  EXPECT_EQ(screenPixel(192, 48), rgbOf(kWhite));
  EXPECT_EQ(screenPixel(1, 97), rgbOf(0xFF80007Fu));
  EXPECT_EQ(screenPixel(192, 144), rgbOf(0xFF80007Fu));
  EXPECT_TRUE(driver->endScene());
}

TEST_F(GLDrawingTest, AClippedImageRectangleIsCutByTheScissor) {
  IImageTexture* white = makeTexture(2, 2, std::vector<u32>(4, kWhite));
  const SColor green[4] = {SColor(kGreen), SColor(kGreen), SColor(kGreen), SColor(kGreen)};

  begin2D();
  const recti clip(0, 0, 128, 96);
  driver->draw2DImage(white->getTexture(), recti(0, 0, 256, 192), recti(0, 0, 2, 2), &clip, green, false);
  EXPECT_EQ(screenPixel(64, 48), rgbOf(kGreen));
  EXPECT_EQ(screenPixel(192, 48), rgbOf(kBlack));
  EXPECT_EQ(screenPixel(64, 144), rgbOf(kBlack));
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));

  // An inverted clip draws nothing at all.
  const recti inverted(128, 96, 0, 0);
  driver->draw2DImage(white->getTexture(), recti(0, 0, 256, 192), recti(0, 0, 2, 2), &inverted, nullptr, false);
  EXPECT_EQ(screenPixel(192, 144), rgbOf(kBlack));
  EXPECT_TRUE(driver->endScene());
}

// Columns red, green, blue of 16 texels; indices 2, 0 put blue first and red beside it.
TEST_F(GLDrawingTest, ImageStripDrawsItsRectanglesInIndexOrder) {
  IImageTexture* columns = makeColumns({kRed, kGreen, kBlue}, 16, 16);
  array<recti> sources;
  sources.push_back(recti(0, 0, 16, 16));
  sources.push_back(recti(16, 0, 32, 16));
  sources.push_back(recti(32, 0, 48, 16));
  array<s32> indices;
  indices.push_back(2);
  indices.push_back(0);

  begin2D();
  driver->draw2DImageStrip(columns->getTexture(), vector2d<s32>(32, 32), sources, indices, nullptr, SColor(kWhite),
                           false);
  EXPECT_EQ(screenPixel(40, 40), rgbOf(kBlue));
  EXPECT_EQ(screenPixel(56, 40), rgbOf(kRed));
  EXPECT_EQ(screenPixel(72, 40), rgbOf(kBlack));

  // An inverted rectangle ends the strip; the clip cuts what is drawn before it.
  sources.push_back(recti(16, 16, 0, 0));
  array<s32> broken;
  broken.push_back(1);
  broken.push_back(3);
  broken.push_back(0);
  const recti clip(0, 0, 256, 108);
  driver->draw2DImageStrip(columns->getTexture(), vector2d<s32>(32, 100), sources, broken, &clip, SColor(kWhite),
                           false);
  EXPECT_EQ(screenPixel(40, 104), rgbOf(kGreen));
  EXPECT_EQ(screenPixel(40, 112), rgbOf(kBlack));
  EXPECT_EQ(screenPixel(56, 104), rgbOf(kBlack));
  EXPECT_TRUE(driver->endScene());
}

// --- 2D shapes

TEST_F(GLDrawingTest, RectanglesKeepInsideTheirClip) {
  begin2D();
  const recti clip(100, 0, 256, 100);
  driver->draw2DRectangle(SColor(kRed), recti(20, 20, 200, 150), &clip);
  EXPECT_EQ(screenPixel(150, 60), rgbOf(kRed));
  EXPECT_EQ(screenPixel(60, 60), rgbOf(kBlack));
  EXPECT_EQ(screenPixel(150, 120), rgbOf(kBlack));

  // Four corners of one colour fill like one colour.
  driver->draw2DRectangle(recti(0, 120, 64, 192), SColor(kGreen), SColor(kGreen), SColor(kGreen), SColor(kGreen),
                          nullptr);
  EXPECT_EQ(screenPixel(32, 156), rgbOf(kGreen));

  // Without a clip an inverted rectangle draws nothing; a clip outside leaves nothing.
  driver->draw2DRectangle(SColor(kBlue), recti(250, 190, 200, 150), nullptr);
  const recti far(0, 0, 10, 10);
  driver->draw2DRectangle(SColor(kBlue), recti(200, 150, 250, 190), &far);
  EXPECT_EQ(screenPixel(225, 170), rgbOf(kBlack));
  EXPECT_TRUE(driver->endScene());
}

// A textured material in use: the shape draws without its texture, and the next sprite gets it
// back.
TEST_F(GLDrawingTest, ShapesDrawUntexturedAndLeaveTheMaterialWhole) {
  IImageTexture* red = makeTexture(2, 2, std::vector<u32>(4, kRed));
  const SMaterial sprite = material2D(EMT_SOLID, red);

  beginFrame();
  addQuad(sprite, 0, 0, 128, 96);
  flush();
  driver->draw2DRectangle(SColor(kGreen), recti(128, 0, 256, 96), nullptr);
  addQuad(sprite, 0, 96, 128, 192);
  flush();
  EXPECT_EQ(screenPixel(64, 48), rgbOf(kRed));
  EXPECT_EQ(screenPixel(192, 48), rgbOf(kGreen));
  EXPECT_EQ(screenPixel(64, 144), rgbOf(kRed));
  EXPECT_TRUE(driver->endScene());
}

// --- viewport, clip planes, scissor

TEST_F(GLDrawingTest, ViewportIsKeptInsideTheTarget) {
  driver->setViewPort(recti(-5, -5, 100, 100));
  EXPECT_EQ(driver->getViewPort(), recti(0, 0, 100, 100));
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[0], 0);
  EXPECT_EQ(viewport[1], static_cast<GLint>(kScreenHeight) - 100);
  EXPECT_EQ(viewport[2], 100);
  EXPECT_EQ(viewport[3], 100);

  // Nothing left: stored, but GL keeps its viewport.
  driver->setViewPort(recti(300, 10, 400, 50));
  EXPECT_EQ(driver->getViewPort(), recti(256, 10, 256, 50));
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 100);
}

TEST_F(GLDrawingTest, ClipPlaneKeepsOneSide) {
  SPlane plane;
  plane.normal = vector3df(1.0f, 0.0f, 0.0f);
  plane.distance = -128.0f;
  EXPECT_FALSE(driver->setClipPlane(driver->getExtensions().getClipPlaneCount(), plane, true));

  begin2D();
  ASSERT_TRUE(driver->setClipPlane(0, plane, true));
  const std::vector<u8> screen = makeVertices(EVT_STANDARD, {{0, 0}, {256, 0}, {256, 192}, {0, 192}}, SColor(kRed));
  driver->drawVertexPrimitiveList(screen.data(), 4, nullptr, 1, EVT_STANDARD, EIT_16BIT, EPT_QUADS);
  EXPECT_EQ(screenPixel(64, 96), rgbOf(kBlack));
  EXPECT_EQ(screenPixel(192, 96), rgbOf(kRed));

  driver->enableClipPlane(0, false);
  driver->drawVertexPrimitiveList(screen.data(), 4, nullptr, 1, EVT_STANDARD, EIT_16BIT, EPT_QUADS);
  EXPECT_EQ(screenPixel(64, 96), rgbOf(kRed));
  EXPECT_TRUE(driver->endScene());
}

TEST_F(GLDrawingTest, ScissorRectangleLimitsDrawing) {
  begin2D();
  driver->setScissorRect(recti(0, 0, 128, 96));
  driver->enableScissor(true);
  const std::vector<u8> screen = makeVertices(EVT_STANDARD, {{0, 0}, {256, 0}, {256, 192}, {0, 192}}, SColor(kRed));
  driver->drawVertexPrimitiveList(screen.data(), 4, nullptr, 1, EVT_STANDARD, EIT_16BIT, EPT_QUADS);
  driver->enableScissor(false);
  EXPECT_EQ(screenPixel(64, 48), rgbOf(kRed));
  EXPECT_EQ(screenPixel(192, 48), rgbOf(kBlack));
  EXPECT_EQ(screenPixel(64, 144), rgbOf(kBlack));
  EXPECT_TRUE(driver->endScene());
}

// --- lights

TEST_F(GLDrawingTest, ALightTurnedOffHandsItsGLLightToOneStillWaiting) {
  const u32 limit = driver->getLightLimit();
  ASSERT_GE(limit, 1u);
  auto diffuseOf = [](GLenum light) {
    GLfloat colour[4] = {0, 0, 0, 0};
    glGetLightfv(light, GL_DIFFUSE, colour);
    return colour[0];
  };
  // Light i has a red channel of i / 16 (exact in binary).
  for (u32 i = 0; i <= limit; ++i) {
    SLight light;
    light.diffuseColor = SColorf(static_cast<f32>(i) / 16.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(driver->addLight(light), static_cast<s32>(i));
  }
  EXPECT_EQ(driver->getLightCount(), limit + 1);
  for (u32 i = 0; i < limit; ++i) {
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0 + i)) << i;
    EXPECT_EQ(diffuseOf(GL_LIGHT0 + i), static_cast<f32>(i) / 16.0f) << i;
  }

  // The last light had none; it takes light 0's.
  driver->setLightEnabled(0, false);
  EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
  EXPECT_EQ(diffuseOf(GL_LIGHT0), static_cast<f32>(limit) / 16.0f);
  // Light 0 wants one again, but none is free.
  driver->setLightEnabled(0, true);
  driver->setLightEnabled(1, false);
  EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
  EXPECT_EQ(diffuseOf(GL_LIGHT1), 0.0f);

  driver->removeAllLights();
  EXPECT_EQ(driver->getLightCount(), 0u);
  for (u32 i = 0; i < limit; ++i) EXPECT_FALSE(glIsEnabled(GL_LIGHT0 + i)) << i;
}

TEST_F(GLDrawingTest, ExponentialFogUsesTheDensityOnly) {
  driver->setFog(SColor(kRed), true, 10.0f, 20.0f, 0.5f, false, false);
  driver->setFog(SColor(kGreen), false, 30.0f, 40.0f, 0.25f, true, false);
  GLint mode = 0;
  glGetIntegerv(GL_FOG_MODE, &mode);
  EXPECT_EQ(mode, GL_EXP);
  GLfloat value = 0;
  glGetFloatv(GL_FOG_DENSITY, &value);
  EXPECT_EQ(value, 0.25f);
  glGetFloatv(GL_FOG_START, &value);
  EXPECT_EQ(value, 10.0f);
  GLfloat colour[4] = {0, 0, 0, 0};
  glGetFloatv(GL_FOG_COLOR, colour);
  EXPECT_EQ(colour[1], 1.0f);
  EXPECT_EQ(driver->getFogStart(), 30.0f);
}

}  // namespace
}  // namespace quarl::video
