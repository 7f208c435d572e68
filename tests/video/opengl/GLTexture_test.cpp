// OpenGL textures on a real context (Xvfb with Mesa): uploads of every colour format drawn and
// read back, padding to powers of two, mip levels, locking, and render targets with and without
// frame-buffer objects drawn into and then onto the screen.
#include "engine/video/opengl/GLTexture.h"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Logger.h"
#include "engine/video/Image.h"
#include "engine/video/QuadBatch.h"
#include "engine/video/opengl/GLDriver.h"
#include "tests/support/FileTestSupport.h"
#include "tests/video/opengl/GLTestSupport.h"

namespace quarl::video {
namespace {

using namespace quarl::test;

// Some other driver's texture.
class ForeignTexture : public ITexture {
public:
  void* lock(bool) override { return nullptr; }
  void unlock() override {}
  dimension2d<u32> getImageSize() const override { return dimension2d<u32>(4, 4); }
  dimension2d<u32> getSize() const override { return dimension2d<u32>(4, 4); }
  u32 getDriverType() const override { return EDT_NULL; }
  ColorFormat getColorFormat() const override { return ECF_A8R8G8B8; }
  u32 getPitch() const override { return 16; }
  void rebuildMipMaps() override {}
  CImage* getImage() const override { return nullptr; }
  void dropImage() override {}
};

class GLTextureTest : public GLWindowTest {
protected:
  GLTextureTest() : GLWindowTest(kScreenWidth, kScreenHeight, u"GL textures") {}

  ITexture* makeTexture(ColorFormat format, u32 width, u32 height, const std::vector<u32>& argb) {
    CImage* image = makeImage(format, width, height, argb);
    ITexture* texture = driver->addTexture(image);
    image->drop();
    return texture;
  }

  // Width of a mip level of the texture as GL holds it (0: no such level).
  static GLint levelWidth(const ITexture* texture, GLint level) {
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, static_cast<const COpenGLTexture*>(texture)->getOpenGLTextureName());
    GLint width = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    return width;
  }

  // The texels of a level as ARGB words, read straight from GL.
  static std::vector<u32> levelPixels(const ITexture* texture, GLint level, u32 count) {
    std::vector<u32> pixels(count, 0);
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, static_cast<const COpenGLTexture*>(texture)->getOpenGLTextureName());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, level, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    return pixels;
  }
};

// --- uploads

// Four quadrants of primary colours, drawn over most of the screen: each format must reach GL
// with its channels where the engine keeps them. Primaries survive every format exactly.
TEST_F(GLTextureTest, EveryColourFormatUploadsItsChannelsInPlace) {
  const std::vector<u32> quadrants = {kRed, kGreen, kBlue, kWhite};
  for (ColorFormat format : {ECF_A1R5G5B5, ECF_A4R4G4B4, ECF_R5G6B5, ECF_R8G8B8, ECF_A8R8G8B8}) {
    SCOPED_TRACE(format);
    ITexture* texture = makeTexture(format, 2, 2, quadrants);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getColorFormat(), format);
    EXPECT_EQ(texture->getDriverType(), u32(EDT_OPENGL));
    EXPECT_EQ(texture->getSize(), dimension2d<u32>(2, 2));

    LayerTexture layer(texture);
    beginFrame(SColor(0xFF000000u));
    addQuad(material2D(EMT_SOLID, &layer), 0, 0, 192, 192);
    flush();
    EXPECT_EQ(screenPixel(48, 48), rgbOf(kRed));
    EXPECT_EQ(screenPixel(144, 48), rgbOf(kGreen));
    EXPECT_EQ(screenPixel(48, 144), rgbOf(kBlue));
    EXPECT_EQ(screenPixel(144, 144), rgbOf(kWhite));
    EXPECT_TRUE(driver->endScene());

    // A lock answers the same bytes the image held, in the texture's own format.
    CImage* image = makeImage(format, 2, 2, quadrants);
    const u8* locked = static_cast<const u8*>(texture->lock(true));
    ASSERT_NE(locked, nullptr);
    EXPECT_EQ(texture->getPitch(), image->getPitch());
    EXPECT_EQ(std::memcmp(locked, image->getData(), image->getImageDataSizeInBytes()), 0);
    texture->unlock();
    image->drop();
    texture->drop();
  }
}

TEST_F(GLTextureTest, TextureCreationFlagsChooseTheStoredFormat) {
  const std::vector<u32> pixels = {kRed, kGreen, kBlue, kWhite};
  driver->setTextureCreationFlag(ETCF_ALWAYS_32_BIT, true);
  ITexture* wide = makeTexture(ECF_R5G6B5, 2, 2, pixels);
  EXPECT_EQ(wide->getColorFormat(), ECF_A8R8G8B8);
  driver->setTextureCreationFlag(ETCF_ALWAYS_32_BIT, false);
  driver->setTextureCreationFlag(ETCF_NO_ALPHA_CHANNEL, true);
  ITexture* opaque = makeTexture(ECF_A8R8G8B8, 2, 2, pixels);
  EXPECT_EQ(opaque->getColorFormat(), ECF_R8G8B8);

  // Converted on the way up by the engine's own rules: 5 and 6 bits widen with zeros below.
  const u32 wideRed = r5g6b5ToArgb(argbToR5G6B5(kRed));
  const u32 wideWhite = r5g6b5ToArgb(argbToR5G6B5(kWhite));
  struct Case {
    ITexture* texture;
    u32 red;
    u32 white;
  };
  for (const Case& c : {Case{wide, wideRed, wideWhite}, Case{opaque, kRed, kWhite}}) {
    LayerTexture layer(c.texture);
    beginFrame(SColor(0xFF000000u));
    addQuad(material2D(EMT_SOLID, &layer), 0, 0, 128, 128);
    flush();
    EXPECT_EQ(screenPixel(32, 32), rgbOf(c.red));
    EXPECT_EQ(screenPixel(96, 96), rgbOf(c.white));
    EXPECT_TRUE(driver->endScene());
    c.texture->drop();
  }
}

TEST_F(GLTextureTest, WithoutNonPowerOfTwoSupportTheImageSitsInAPaddedCorner) {
  std::vector<u32> pixels(300 * 200, kRed);
  ITexture* exact = makeTexture(ECF_A8R8G8B8, 300, 200, pixels);
  EXPECT_EQ(exact->getSize(), dimension2d<u32>(300, 200));
  exact->drop();

  driver->setFeatureEnabled(EVDF_TEXTURE_NPOT, false);
  ITexture* padded = makeTexture(ECF_A8R8G8B8, 300, 200, pixels);
  EXPECT_EQ(padded->getImageSize(), dimension2d<u32>(300, 200));
  ASSERT_EQ(padded->getSize(), dimension2d<u32>(512, 256));
  const u8* locked = static_cast<const u8*>(padded->lock(true));
  ASSERT_NE(locked, nullptr);
  const u32 pitch = padded->getPitch();
  EXPECT_EQ(pitch, 512u * 4);
  auto at = [&](u32 x, u32 y) { return loadU32(locked + y * pitch + x * 4); };
  EXPECT_EQ(at(0, 0), kRed);
  EXPECT_EQ(at(299, 199), kRed);
  EXPECT_EQ(at(300, 0), 0u);
  EXPECT_EQ(at(0, 200), 0u);
  EXPECT_EQ(at(511, 255), 0u);
  padded->unlock();
  padded->drop();

  // Square only when even that is switched off.
  driver->setFeatureEnabled(EVDF_TEXTURE_NSQUARE, false);
  ITexture* square = makeTexture(ECF_A8R8G8B8, 300, 200, pixels);
  EXPECT_EQ(square->getSize(), dimension2d<u32>(512, 512));
  square->drop();
}

// --- textures filled in bands of rows

// A pixel that differs from row to row and across a row, opaque so both formats keep it.
u32 bandedPixel(u32 x, u32 y) { return 0xFF000000u | ((y * 37 + 11) % 256) << 16 | ((x * 53 + y) % 256) << 8 | (x ^ y) % 256; }

// The image's rows written band by band, as a batch loader hands them over, must land where
// the same image uploaded whole puts them: the last band may be short, or the height a whole
// number of bands, or every band a single row.
TEST_F(GLTextureTest, BandsOfRowsAssembleTheWholeImage) {
  driver->setTextureCreationFlag(ETCF_RELEASE_IMAGE, true);
  driver->setTextureCreationFlag(ETCF_CREATE_MIP_MAPS, false);
  const struct {
    u32 width, height, bandRows;
  } cases[] = {{48, 70, 32}, {48, 64, 32}, {33, 5, 1}, {20, 9, 9}};
  for (ColorFormat format : {ECF_A8R8G8B8, ECF_R8G8B8}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "format " << format << ", " << c.width << "x" << c.height << " in bands of "
                                      << c.bandRows);
      std::vector<u32> argb;
      for (u32 y = 0; y < c.height; ++y)
        for (u32 x = 0; x < c.width; ++x) argb.push_back(bandedPixel(x, y));
      CImage* image = makeImage(format, c.width, c.height, argb);
      ITexture* texture = driver->createTextureForRows(image->getSize(), format);
      ASSERT_NE(texture, nullptr);
      EXPECT_EQ(texture->getSize(), image->getSize());
      EXPECT_EQ(texture->getColorFormat(), format);
      EXPECT_EQ(texture->getImage(), nullptr);
      // Each band from a buffer of its own, as the loader's reused band buffers are.
      std::vector<u8> band;
      for (u32 row = 0; row < c.height; row += c.bandRows) {
        const u32 rows = std::min(c.bandRows, c.height - row);
        band.assign(image->getData() + static_cast<size_t>(row) * image->getPitch(),
                    image->getData() + static_cast<size_t>(row + rows) * image->getPitch());
        EXPECT_TRUE(driver->writeTextureRows(texture, row, rows, band.data(), image->getPitch()));
      }
      EXPECT_EQ(levelPixels(texture, 0, c.width * c.height), argb);

      // And it draws as such: the top and bottom rows' first pixels, each texel two pixels wide.
      LayerTexture layer(texture);
      beginFrame(SColor(0xFF000000u));
      addQuad(material2D(EMT_SOLID, &layer), 0, 0, static_cast<f32>(c.width * 2), static_cast<f32>(c.height * 2));
      flush();
      EXPECT_EQ(screenPixel(0, 0), rgbOf(argb[0]));
      EXPECT_EQ(screenPixel(0, c.height * 2 - 1), rgbOf(argb[(c.height - 1) * c.width]));
      EXPECT_TRUE(driver->endScene());
      image->drop();
      texture->drop();
    }
  }
}

// Rows of a picture handed over in bands of three when the texture asks, counting the asks.
class CountedRowSource : public ITextureRowSource {
public:
  CountedRowSource(u32 width, u32 height, u32& asked) : width(width), height(height), asked(asked) {}
  bool writeRows(ITextureRowWriter* writer, ITexture* texture) override {
    ++asked;
    std::vector<u32> band;
    for (u32 row = 0; row < height; row += 3) {
      const u32 rows = std::min(3u, height - row);
      band.clear();
      for (u32 y = row; y < row + rows; ++y)
        for (u32 x = 0; x < width; ++x) band.push_back(bandedPixel(x, y));
      if (!writer->writeTextureRows(texture, row, rows, reinterpret_cast<const u8*>(band.data()), width * 4))
        return false;
    }
    return true;
  }

private:
  u32 width, height;
  u32& asked;
};

// A texture whose rows wait in a source takes no GL storage until it is first drawn, then asks
// the source once and draws its rows; a lock asks as a draw does, rows written over a waiting
// texture land over the source's, and a texture dropped unused never asks.
TEST_F(GLTextureTest, ATextureWhoseRowsWaitAsksForThemWhenFirstNeeded) {
  driver->setTextureCreationFlag(ETCF_RELEASE_IMAGE, true);
  driver->setTextureCreationFlag(ETCF_CREATE_MIP_MAPS, false);
  const u32 width = 20, height = 10;
  std::vector<u32> argb;
  for (u32 y = 0; y < height; ++y)
    for (u32 x = 0; x < width; ++x) argb.push_back(bandedPixel(x, y));

  u32 asked = 0;
  CountedRowSource* source = new CountedRowSource(width, height, asked);
  ITexture* drawn = driver->createTextureForRows(dimension2d<u32>(width, height), ECF_A8R8G8B8, source);
  ASSERT_NE(drawn, nullptr);
  EXPECT_EQ(drawn->getImageSize(), dimension2d<u32>(width, height));
  EXPECT_EQ(levelWidth(drawn, 0), 0) << "no storage yet";
  EXPECT_EQ(asked, 0u);
  {
    LayerTexture layer(drawn);
    for (int frame = 0; frame < 2; ++frame) {
      beginFrame(SColor(0xFF000000u));
      addQuad(material2D(EMT_SOLID, &layer), 0, 0, static_cast<f32>(width * 2), static_cast<f32>(height * 2));
      flush();
      EXPECT_EQ(screenPixel(0, 0), rgbOf(argb[0]));
      EXPECT_EQ(screenPixel(width * 2 - 1, height * 2 - 1), rgbOf(argb.back()));
      EXPECT_TRUE(driver->endScene());
      EXPECT_EQ(asked, 1u) << "frame " << frame;
    }
  }
  EXPECT_EQ(levelPixels(drawn, 0, width * height), argb);
  drawn->drop();

  ITexture* locked = driver->createTextureForRows(dimension2d<u32>(width, height), ECF_A8R8G8B8, source);
  ASSERT_NE(locked, nullptr);
  const u32* pixels = static_cast<const u32*>(locked->lock(true));
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(std::vector<u32>(pixels, pixels + width * height), argb);
  locked->unlock();
  EXPECT_EQ(asked, 2u);
  locked->drop();

  ITexture* written = driver->createTextureForRows(dimension2d<u32>(width, height), ECF_A8R8G8B8, source);
  ASSERT_NE(written, nullptr);
  const std::vector<u32> grey(width, 0xFF808080u);
  EXPECT_TRUE(driver->writeTextureRows(written, 4, 1, reinterpret_cast<const u8*>(grey.data()), width * 4));
  EXPECT_EQ(asked, 3u);
  std::vector<u32> expected = argb;
  std::fill(expected.begin() + 4 * width, expected.begin() + 5 * width, 0xFF808080u);
  EXPECT_EQ(levelPixels(written, 0, width * height), expected);
  written->drop();

  ITexture* unused = driver->createTextureForRows(dimension2d<u32>(width, height), ECF_A8R8G8B8, source);
  ASSERT_NE(unused, nullptr);
  EXPECT_EQ(source->getReferenceCount(), 2);
  unused->drop();
  EXPECT_EQ(source->getReferenceCount(), 1) << "the texture lets its source go";
  EXPECT_EQ(asked, 3u);
  source->drop();
}

TEST_F(GLTextureTest, RowsOutsideTheTextureAreRefused) {
  driver->setTextureCreationFlag(ETCF_RELEASE_IMAGE, true);
  driver->setTextureCreationFlag(ETCF_CREATE_MIP_MAPS, false);
  ITexture* texture = driver->createTextureForRows(dimension2d<u32>(4, 6), ECF_A8R8G8B8);
  ASSERT_NE(texture, nullptr);
  std::vector<u8> rows(4 * 4 * 7, 0x7F);
  EXPECT_TRUE(driver->writeTextureRows(texture, 4, 2, rows.data(), 16));
  EXPECT_FALSE(driver->writeTextureRows(texture, 5, 2, rows.data(), 16));
  EXPECT_FALSE(driver->writeTextureRows(texture, 0, 7, rows.data(), 16));
  EXPECT_FALSE(driver->writeTextureRows(texture, 0, 1, rows.data(), 12));
  EXPECT_FALSE(driver->writeTextureRows(texture, 0, 0, rows.data(), 16));
  ForeignTexture foreign;
  EXPECT_FALSE(driver->writeTextureRows(&foreign, 0, 1, rows.data(), 16));
  texture->drop();
}

// Whatever a texture made from an image would do to it on the way (a kept image, mip levels
// made from it, another stored format, padding) is left to the texture made from the image.
TEST_F(GLTextureTest, BandsAreOnlyOfferedWhereTheImageWouldGoUpUnchanged) {
  const dimension2d<u32> size(6, 4);
  driver->setTextureCreationFlag(ETCF_CREATE_MIP_MAPS, false);
  EXPECT_EQ(driver->createTextureForRows(size, ECF_A8R8G8B8), nullptr) << "the image would be kept";
  driver->setTextureCreationFlag(ETCF_RELEASE_IMAGE, true);
  driver->setTextureCreationFlag(ETCF_CREATE_MIP_MAPS, true);
  EXPECT_EQ(driver->createTextureForRows(size, ECF_A8R8G8B8), nullptr) << "mip levels";
  driver->setTextureCreationFlag(ETCF_CREATE_MIP_MAPS, false);
  driver->setTextureCreationFlag(ETCF_ALWAYS_16_BIT, true);
  EXPECT_EQ(driver->createTextureForRows(size, ECF_A8R8G8B8), nullptr) << "stored in 16 bits";
  driver->setTextureCreationFlag(ETCF_ALWAYS_16_BIT, false);
  driver->setFeatureEnabled(EVDF_TEXTURE_NPOT, false);
  EXPECT_EQ(driver->createTextureForRows(size, ECF_A8R8G8B8), nullptr) << "padded";
  driver->setFeatureEnabled(EVDF_TEXTURE_NPOT, true);
  ITexture* texture = driver->createTextureForRows(size, ECF_A8R8G8B8);
  EXPECT_NE(texture, nullptr);
  if (texture) texture->drop();
}

TEST_F(GLTextureTest, AnImageWithoutSizeGivesATextureWithoutStorage) {
  LogCapture log;
  CImage* empty = new CImage(ContentKey(), ECF_A8R8G8B8, dimension2d<u32>(0, 0));
  ITexture* texture = driver->addTexture(empty);
  empty->drop();
  ASSERT_NE(texture, nullptr);
  EXPECT_TRUE(logged(log, ELL_ERROR, "Invalid size of image for OpenGL Texture."));
  EXPECT_EQ(levelWidth(texture, 0), 0);
  texture->drop();
}

TEST_F(GLTextureTest, TheSourceImageIsKeptUnlessReleaseIsAsked) {
  const std::vector<u32> pixels = {kRed, kGreen, kBlue, kWhite};
  CImage* image = makeImage(ECF_A8R8G8B8, 2, 2, pixels);
  ITexture* kept = driver->addTexture(image);
  EXPECT_EQ(kept->getImage(), image);
  EXPECT_EQ(image->getReferenceCount(), 2);
  kept->dropImage();
  EXPECT_EQ(kept->getImage(), nullptr);
  EXPECT_EQ(image->getReferenceCount(), 1);
  kept->drop();

  driver->setTextureCreationFlag(ETCF_RELEASE_IMAGE, true);
  driver->setFeatureEnabled(EVDF_MIP_MAP_AUTO_UPDATE, false);
  ITexture* released = driver->addTexture(image);
  EXPECT_EQ(released->getImage(), nullptr);
  EXPECT_EQ(image->getReferenceCount(), 1);
  // Nothing left to make levels from, but level 0 is there.
  released->rebuildMipMaps();
  EXPECT_EQ(levelWidth(released, 0), 2);
  released->drop();
  image->drop();
}

// --- mip maps

TEST_F(GLTextureTest, LevelsAreMadeByHalvingDownToOnePixel) {
  driver->setFeatureEnabled(EVDF_MIP_MAP_AUTO_UPDATE, false);
  // Columns red, red, green, green: halving keeps one of each.
  ITexture* texture = makeTexture(ECF_A8R8G8B8, 4, 2, {kRed, kRed, kGreen, kGreen, kRed, kRed, kGreen, kGreen});
  ASSERT_TRUE(texture->hasMipMaps());
  EXPECT_EQ(levelWidth(texture, 1), 2);
  EXPECT_EQ(levelWidth(texture, 2), 1);
  EXPECT_EQ(levelWidth(texture, 3), 0);
  EXPECT_EQ(levelPixels(texture, 1, 2), (std::vector<u32>{kRed, kGreen}));
  texture->drop();

  ITexture* single = makeTexture(ECF_A8R8G8B8, 1, 1, {kBlue});
  EXPECT_EQ(levelWidth(single, 0), 1);
  EXPECT_EQ(levelWidth(single, 1), 0);
  single->drop();

  // In a 16-bit format too: the levels go up in the texture's own layout.
  ITexture* small = makeTexture(ECF_R5G6B5, 2, 2, {kRed, kRed, kRed, kRed});
  EXPECT_EQ(levelPixels(small, 1, 1), (std::vector<u32>{kRed}));
  small->drop();

  // A padded texture halves its own size, the image scaled into the same corner of each level.
  driver->setFeatureEnabled(EVDF_TEXTURE_NPOT, false);
  ITexture* padded = makeTexture(ECF_A8R8G8B8, 3, 2, std::vector<u32>(6, kBlue));
  ASSERT_EQ(padded->getSize(), dimension2d<u32>(4, 2));
  EXPECT_EQ(levelWidth(padded, 1), 2);
  EXPECT_EQ(levelWidth(padded, 2), 1);
  EXPECT_EQ(levelPixels(padded, 1, 2), (std::vector<u32>{kBlue, 0u}));
  EXPECT_EQ(levelPixels(padded, 2, 1), (std::vector<u32>{kBlue}));
  padded->drop();

  driver->setTextureCreationFlag(ETCF_CREATE_MIP_MAPS, false);
  ITexture* flat = makeTexture(ECF_A8R8G8B8, 4, 2, std::vector<u32>(8, kRed));
  EXPECT_FALSE(flat->hasMipMaps());
  EXPECT_EQ(levelWidth(flat, 1), 0);
  flat->drop();
}

TEST_F(GLTextureTest, GLMakesTheLevelsWhereItCan) {
  if (!driver->hasFeature(EVDF_MIP_MAP_AUTO_UPDATE)) GTEST_SKIP() << "no automatic mip-map generation";
  ITexture* texture = makeTexture(ECF_A8R8G8B8, 4, 2, {kRed, kRed, kGreen, kGreen, kRed, kRed, kGreen, kGreen});
  EXPECT_EQ(levelWidth(texture, 1), 2);
  EXPECT_EQ(levelWidth(texture, 2), 1);
  texture->drop();
}

// --- locking

TEST_F(GLTextureTest, OnlyAWritableLockWritesBack) {
  ITexture* texture = makeTexture(ECF_A8R8G8B8, 2, 2, {kRed, kGreen, kBlue, kWhite});
  EXPECT_EQ(texture->getPitch(), 0u);

  u8* pixels = static_cast<u8*>(texture->lock(true));
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(texture->getPitch(), 8u);
  // Rows top first, as the image had them.
  EXPECT_EQ(loadU32(pixels), kRed);
  EXPECT_EQ(loadU32(pixels + 8), kBlue);
  storeU32(pixels, kYellow);
  texture->unlock();
  EXPECT_EQ(levelPixels(texture, 0, 4), (std::vector<u32>{kRed, kGreen, kBlue, kWhite}));

  // The copy is kept between locks, so the change made under the read-only lock goes up now.
  pixels = static_cast<u8*>(texture->lock(false));
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(loadU32(pixels), kYellow);
  storeU32(pixels + 12, kBlue);
  texture->unlock();
  EXPECT_EQ(levelPixels(texture, 0, 4), (std::vector<u32>{kYellow, kGreen, kBlue, kBlue}));

  // A read-only lock taken while a writable one is open makes the whole lock read-only.
  pixels = static_cast<u8*>(texture->lock(false));
  texture->lock(true);
  storeU32(pixels, kWhite);
  texture->unlock();
  EXPECT_EQ(levelPixels(texture, 0, 4)[0], kYellow);
  texture->drop();
}

TEST_F(GLTextureTest, ColourKeyThroughALockKeepsTheImageUpright) {
  ITexture* texture = makeTexture(ECF_A8R8G8B8, 2, 2, {kRed, kGreen, kGreen, kGreen});
  driver->makeColorKeyChannel(texture, vector2d<s32>(0, 0));
  EXPECT_EQ(levelPixels(texture, 0, 4), (std::vector<u32>{0u, kGreen, kGreen, kGreen}));
  texture->drop();
}

TEST_F(GLTextureTest, ADroppedTextureIsNoLongerRememberedAsBound) {
  ITexture* texture = makeTexture(ECF_A8R8G8B8, 2, 2, {kRed, kGreen, kBlue, kWhite});
  ASSERT_TRUE(driver->bindTexture(0, texture));
  ASSERT_EQ(driver->getCurrentTexture(0), texture);
  texture->drop();
  EXPECT_EQ(driver->getCurrentTexture(0), nullptr);
}

// --- render targets

// Left half red and right half green in the target, a blue frame around it on the screen.
TEST_F(GLTextureTest, RenderTargetIsDrawnIntoAndThenOntoTheScreen) {
  ASSERT_TRUE(driver->hasFeature(EVDF_FRAMEBUFFER_OBJECT));
  ITexture* target = driver->createRenderTargetTexture(dimension2d<u32>(128, 128), ECF_A8R8G8B8);
  ASSERT_NE(target, nullptr);
  EXPECT_TRUE(target->isRenderTarget());
  EXPECT_FALSE(target->hasMipMaps());
  EXPECT_TRUE(driver->getTextureCreationFlag(ETCF_CREATE_MIP_MAPS));
  EXPECT_TRUE(static_cast<COpenGLTexture*>(target)->usesFrameBuffer());
  EXPECT_EQ(target->getSize(), dimension2d<u32>(128, 128));

  beginFrame(SColor(0xFF0000FFu));
  // The screen was drawn in 2D before: the target gets a projection of its own size.
  addQuad(material2D(EMT_SOLID, nullptr), 0, 0, 16, 16, SColor(kWhite));
  flush();
  ASSERT_TRUE(driver->setRenderTarget(target, true, true, SColor(0xFF000000u)));
  EXPECT_EQ(driver->getCurrentRenderTargetSize(), dimension2d<u32>(128, 128));
  addQuad(material2D(EMT_SOLID, nullptr), 0, 0, 64, 128, SColor(kRed));
  addQuad(material2D(EMT_SOLID, nullptr), 64, 0, 128, 128, SColor(kGreen));
  flush();
  ASSERT_TRUE(driver->setRenderTarget(static_cast<ITexture*>(nullptr), false, false, SColor(0u)));
  EXPECT_EQ(driver->getCurrentRenderTargetSize(), dimension2d<u32>(kScreenWidth, kScreenHeight));

  // The screen kept its colour while the target was drawn into.
  EXPECT_EQ(screenPixel(128, 96), rgbOf(kBlue));

  LayerTexture layer(target);
  addQuad(material2D(EMT_SOLID, &layer), 32, 32, 224, 160);
  flush();
  EXPECT_EQ(screenPixel(80, 96), rgbOf(kRed));
  EXPECT_EQ(screenPixel(176, 96), rgbOf(kGreen));
  EXPECT_EQ(screenPixel(8, 96), rgbOf(kBlue));
  EXPECT_EQ(screenPixel(240, 96), rgbOf(kBlue));
  EXPECT_TRUE(driver->endScene());
  target->drop();
}

TEST_F(GLTextureTest, RenderTargetDrawnIn2DKeepsItsTopRowOnTop) {
  ASSERT_TRUE(driver->hasFeature(EVDF_FRAMEBUFFER_OBJECT));
  ITexture* target = driver->createRenderTargetTexture(dimension2d<u32>(128, 128), ECF_A8R8G8B8);
  ASSERT_NE(target, nullptr);
  beginFrame(SColor(0xFF0000FFu));
  ASSERT_TRUE(driver->setRenderTarget(target, true, true, SColor(0xFF000000u)));
  addQuad(material2D(EMT_SOLID, nullptr), 0, 0, 128, 64, SColor(kRed));
  addQuad(material2D(EMT_SOLID, nullptr), 0, 64, 128, 128, SColor(kGreen));
  flush();
  ASSERT_TRUE(driver->setRenderTarget(static_cast<ITexture*>(nullptr), false, false, SColor(0u)));

  LayerTexture layer(target);
  addQuad(material2D(EMT_SOLID, &layer), 32, 32, 224, 160);
  flush();
  EXPECT_EQ(screenPixel(128, 64), rgbOf(kRed));
  EXPECT_EQ(screenPixel(128, 128), rgbOf(kGreen));
  // A plain texture drawn next is not flipped.
  addQuad(material2D(EMT_SOLID, nullptr), 0, 0, 16, 16, SColor(kWhite));
  flush();
  EXPECT_EQ(screenPixel(8, 8), rgbOf(kWhite));
  EXPECT_TRUE(driver->endScene());
  target->drop();
}

// Two-coloured textures, so that a flip shows: the render target red above green, the plain
// texture yellow above blue. Each is drawn after the other through every path that loads the
// texture matrix.
TEST_F(GLTextureTest, FlipOfRenderTargetsFollowsEveryTextureMatrixLoad) {
  ASSERT_TRUE(driver->hasFeature(EVDF_FRAMEBUFFER_OBJECT));
  ITexture* target = driver->createRenderTargetTexture(dimension2d<u32>(64, 64), ECF_A8R8G8B8);
  ASSERT_NE(target, nullptr);
  ITexture* plain = makeTexture(ECF_A8R8G8B8, 2, 2, {kYellow, kYellow, kBlue, kBlue});
  ASSERT_NE(plain, nullptr);
  LayerTexture targetLayer(target);
  LayerTexture plainLayer(plain);

  beginFrame();
  ASSERT_TRUE(driver->setRenderTarget(target, true, true, SColor(kRed)));
  addQuad(material2D(EMT_SOLID, nullptr), 0, 32, 64, 64, SColor(kGreen));
  flush();
  ASSERT_TRUE(driver->setRenderTarget(static_cast<ITexture*>(nullptr), false, false, SColor(0u)));

  // The texture's top half at y 8..24, its bottom half at y 40..56 of a 64-pixel square at x.
  auto expectUpright = [&](u32 x, u32 top, u32 bottom, const char* step) {
    EXPECT_EQ(screenPixel(x + 32, 16), rgbOf(top)) << step;
    EXPECT_EQ(screenPixel(x + 32, 48), rgbOf(bottom)) << step;
  };
  auto drawTarget = [&](u32 x) {
    addQuad(material2D(EMT_SOLID, &targetLayer), static_cast<f32>(x), 0, static_cast<f32>(x + 64), 64);
    flush();
  };

  drawTarget(0);
  expectUpright(0, kRed, kGreen, "render target through the batch");
  driver->draw2DImage(plain, vector2d<s32>(64, 0), recti(0, 0, 2, 2), nullptr, SColor(kWhite), false);
  driver->draw2DImage(plain, recti(64, 0, 128, 64), recti(0, 0, 2, 2), nullptr, nullptr, false);
  expectUpright(64, kYellow, kBlue, "plain image after a render-target sprite");
  drawTarget(128);
  expectUpright(128, kRed, kGreen, "render target after an image");
  driver->setTransform(ETS_TEXTURE_0, matrix4());
  drawTarget(192);
  expectUpright(192, kRed, kGreen, "render target after a texture transform");
  driver->setTransform(ETS_TEXTURE_0, matrix4());
  driver->draw2DImage(plain, recti(64, 0, 128, 64), recti(0, 0, 2, 2), nullptr, nullptr, false);
  expectUpright(64, kYellow, kBlue, "plain image after a texture transform");
  drawTarget(192);
  expectUpright(192, kRed, kGreen, "render target after a texture transform and an image");
  driver->draw2DImage(target, recti(0, 64, 64, 128), recti(0, 0, 64, 64), nullptr, nullptr, false);
  addQuad(material2D(EMT_SOLID, &plainLayer), 64, 64, 128, 128);
  flush();
  EXPECT_EQ(screenPixel(96, 80), rgbOf(kYellow)) << "plain sprite after a render-target image";
  EXPECT_EQ(screenPixel(96, 112), rgbOf(kBlue)) << "plain sprite after a render-target image";
  drawTarget(128);
  driver->setMaterial(material2D(EMT_SOLID, &plainLayer));
  driver->setTransform(ETS_TEXTURE_0, matrix4());
  addQuad(material2D(EMT_SOLID, &plainLayer), 192, 64, 256, 128);
  flush();
  EXPECT_EQ(screenPixel(224, 80), rgbOf(kYellow)) << "plain sprite after a transform";
  EXPECT_EQ(screenPixel(224, 112), rgbOf(kBlue)) << "plain sprite after a transform";
  EXPECT_TRUE(driver->endScene());
  plain->drop();
  target->drop();
}

// The image operations take source rectangles from the top, as for any picture: a render
// target must come back the way it was drawn, whether it owns a frame buffer or is copied
// from the back buffer. Red above green in the target; each image path at its own x.
TEST_F(GLTextureTest, RenderTargetImagesKeepTheirTopRowOnTop) {
  for (const bool frameBuffers : {true, false}) {
    SCOPED_TRACE(frameBuffers ? "frame buffer" : "copied from the back buffer");
    driver->setFeatureEnabled(EVDF_FRAMEBUFFER_OBJECT, frameBuffers);
    ITexture* target = driver->createRenderTargetTexture(dimension2d<u32>(64, 64), ECF_A8R8G8B8);
    ASSERT_NE(target, nullptr);
    ASSERT_EQ(static_cast<COpenGLTexture*>(target)->usesFrameBuffer(), frameBuffers);
    beginFrame();
    ASSERT_TRUE(driver->setRenderTarget(target, true, true, SColor(kRed)));
    addQuad(material2D(EMT_SOLID, nullptr), 0, 32, 64, 64, SColor(kGreen));
    flush();
    ASSERT_TRUE(driver->setRenderTarget(static_cast<ITexture*>(nullptr), false, false, SColor(0u)));

    const recti whole(0, 0, 64, 64);
    driver->draw2DImage(target, vector2d<s32>(0, 0), whole, nullptr, SColor(kWhite), false);
    driver->draw2DImage(target, recti(64, 0, 128, 64), whole, nullptr, nullptr, false);
    array<recti> sources;
    sources.push_back(whole);
    array<s32> indices;
    indices.push_back(0);
    driver->draw2DImageStrip(target, vector2d<s32>(128, 0), sources, indices, nullptr, SColor(kWhite), false);
    // Only the lower half of the target, drawn at the top of its square: green.
    driver->draw2DImage(target, vector2d<s32>(192, 0), recti(0, 32, 64, 64), nullptr, SColor(kWhite), false);

    const char* paths[] = {"image at a position", "image in a rectangle", "image strip"};
    for (u32 i = 0; i < 3; ++i) {
      EXPECT_EQ(screenPixel(i * 64 + 32, 16), rgbOf(kRed)) << paths[i];
      EXPECT_EQ(screenPixel(i * 64 + 32, 48), rgbOf(kGreen)) << paths[i];
    }
    EXPECT_EQ(screenPixel(224, 16), rgbOf(kGreen)) << "lower half alone";
    EXPECT_TRUE(driver->endScene());
    target->drop();
  }
}

TEST_F(GLTextureTest, RenderTargetLocksAreReadAgainTopRowFirst) {
  ITexture* target = driver->createRenderTargetTexture(dimension2d<u32>(64, 64), ECF_A8R8G8B8);
  ASSERT_NE(target, nullptr);
  ASSERT_TRUE(driver->beginScene(true, true, SColor(0xFF000000u), nullptr, nullptr));
  driver->getQuadBatch()->begin();
  ASSERT_TRUE(driver->setRenderTarget(target, true, true, SColor(kBlue)));
  addQuad(material2D(EMT_SOLID, nullptr), 0, 32, 64, 64, SColor(kYellow));
  flush();
  ASSERT_TRUE(driver->setRenderTarget(static_cast<ITexture*>(nullptr), false, false, SColor(0u)));

  const u8* pixels = static_cast<const u8*>(target->lock(true));
  ASSERT_NE(pixels, nullptr);
  const u32 pitch = target->getPitch();
  EXPECT_EQ(loadU32(pixels + 8 * pitch + 32 * 4), kBlue);
  EXPECT_EQ(loadU32(pixels + 56 * pitch + 32 * 4), kYellow);
  target->unlock();

  // Drawn into again: the next lock sees it.
  ASSERT_TRUE(driver->setRenderTarget(target, true, true, SColor(kRed)));
  ASSERT_TRUE(driver->setRenderTarget(static_cast<ITexture*>(nullptr), false, false, SColor(0u)));
  pixels = static_cast<const u8*>(target->lock(true));
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(loadU32(pixels + 56 * pitch + 32 * 4), kRed);
  target->unlock();

  // A written lock goes back the right way up.
  u8* writable = static_cast<u8*>(target->lock(false));
  ASSERT_NE(writable, nullptr);
  for (u32 x = 0; x < 64; ++x) storeU32(writable + x * 4, kGreen);
  target->unlock();
  pixels = static_cast<const u8*>(target->lock(true));
  EXPECT_EQ(loadU32(pixels), kGreen);
  EXPECT_EQ(loadU32(pixels + 63 * pitch), kRed);
  target->unlock();
  EXPECT_TRUE(driver->endScene());
  target->drop();
}

TEST_F(GLTextureTest, WithoutFrameBuffersTheTargetIsCopiedFromTheBackBuffer) {
  driver->setFeatureEnabled(EVDF_FRAMEBUFFER_OBJECT, false);
  struct Case {
    dimension2d<u32> requested;
    dimension2d<u32> expected;
  };
  // Limited to the screen; powers of two stay powers of two.
  const Case cases[] = {
      {{100, 60}, {100, 60}},
      {{640, 480}, {256, 192}},
      {{1024, 1024}, {256, 128}},
      {{64, 64}, {64, 64}},
  };
  for (const Case& c : cases) {
    ITexture* texture = driver->createRenderTargetTexture(c.requested, ECF_R5G6B5);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getSize(), c.expected) << c.requested.width;
    EXPECT_EQ(texture->getColorFormat(), ECF_A8R8G8B8);
    EXPECT_TRUE(texture->isRenderTarget());
    EXPECT_FALSE(static_cast<COpenGLTexture*>(texture)->usesFrameBuffer());
    texture->drop();
  }

  ITexture* target = driver->createRenderTargetTexture(dimension2d<u32>(64, 64), ECF_A8R8G8B8);
  ASSERT_NE(target, nullptr);
  ASSERT_TRUE(driver->beginScene(true, true, SColor(0xFF000000u), nullptr, nullptr));
  driver->getQuadBatch()->begin();
  ASSERT_TRUE(driver->setRenderTarget(target, true, true, SColor(kRed)));
  EXPECT_EQ(driver->getCurrentRenderTargetSize(), dimension2d<u32>(64, 64));
  addQuad(material2D(EMT_SOLID, nullptr), 0, 0, 32, 64, SColor(kGreen));
  flush();
  ASSERT_TRUE(driver->setRenderTarget(static_cast<ITexture*>(nullptr), false, false, SColor(0u)));

  const u8* pixels = static_cast<const u8*>(target->lock(true));
  ASSERT_NE(pixels, nullptr);
  const u32 pitch = target->getPitch();
  EXPECT_EQ(loadU32(pixels + 32 * pitch + 16 * 4), kGreen);
  EXPECT_EQ(loadU32(pixels + 32 * pitch + 48 * 4), kRed);
  target->unlock();
  EXPECT_TRUE(driver->endScene());
  target->drop();
}

TEST_F(GLTextureTest, ATextureOfAnotherDriverIsNoRenderTarget) {
  LogCapture log;
  ForeignTexture foreign;
  EXPECT_FALSE(driver->setRenderTarget(&foreign, true, true, SColor(0u)));
  EXPECT_TRUE(logged(log, ELL_ERROR, "Fatal Error: Tried to set a texture not owned by this driver."));
  EXPECT_EQ(driver->getCurrentRenderTargetSize(), dimension2d<u32>(kScreenWidth, kScreenHeight));

  // Depth textures are only for frame-buffer targets.
  EXPECT_EQ(driver->makeDepthTexture(&foreign), nullptr);
  ITexture* plain = makeTexture(ECF_A8R8G8B8, 2, 2, {kRed, kGreen, kBlue, kWhite});
  EXPECT_EQ(driver->makeDepthTexture(plain), nullptr);
  plain->drop();
}

}  // namespace
}  // namespace quarl::video
