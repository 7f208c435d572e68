// The split image formats: QIMG files built byte by byte from parts (raw, PNG, JPEG) to check
// the trailer's rules and the alpha merge, JPGA files and their header checks, and the
// writers the content tool uses, read back through the registry.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Logger.h"
#include "engine/platform/VirtualFile.h"
#include "engine/video/Image.h"
#include "engine/video/ImageIORegistry.h"
#include "engine/video/ImageJPG.h"
#include "engine/video/ImagePNG.h"
#include "engine/video/SplitImage.h"
#include "tests/support/FileTestSupport.h"
#include "tests/video/ImageTestSupport.h"

using namespace quarl;
using namespace quarl::video;

namespace {

using namespace quarl::test;

// Low byte first; for 0x0102 the string is 0x02 then 0x01, and bits above 16 are dropped by the
// char casts. le32String puts the low half first, so 0x12345678 comes out as 78 56 34 12.
std::string le16String(u32 v) { return {static_cast<char>(v), static_cast<char>(v >> 8)}; }
std::string le32String(u32 v) { return le16String(v & 0xFFFF) + le16String(v >> 16); }

// The defaults describe a valid file: raw colour part, PNG alpha part, A8R8G8B8 target, version
// 0x0102 and the right magic. A colorSizeOverride of -1 writes the real colour length; any other
// value writes a false one.
struct Trailer {
  u8 alphaType = qimg::PART_PNG;
  u8 colorType = qimg::PART_RAW;
  u16 format = ECF_A8R8G8B8;
  u16 version = 0x0102;
  u32 magic = qimg::kMagic;
  s64 colorSizeOverride = -1;
};

// Layout: colour bytes, alpha bytes, then a 24-byte trailer of eight 0x55 bytes, colour size
// (u32), alpha type, colour type, flag, a zero byte, target format (u16), version (u16) and magic
// (u32). Only the colour size is written; the alpha part is whatever lies between the colour part
// and the trailer.
std::string qimgFile(const std::string& color, const std::string& alpha, const Trailer& t) {
  const u32 colorSize = t.colorSizeOverride >= 0 ? static_cast<u32>(t.colorSizeOverride) : static_cast<u32>(color.size());
  std::string trailer = std::string(8, '\x55') + le32String(colorSize);
  trailer += static_cast<char>(t.alphaType);
  trailer += static_cast<char>(t.colorType);
  trailer += '\x01';  // flag: no effect
  trailer += '\0';
  trailer += le16String(t.format) + le16String(t.version) + le32String(t.magic);
  return color + alpha + trailer;
}

// Width and height as little-endian u32 values, then the image's pixel bytes exactly as stored in
// its own format.
std::string rawPart(const CImage* image) {
  return le32String(image->getSize().width) + le32String(image->getSize().height) +
         std::string(reinterpret_cast<const char*>(image->getData()), image->getImageDataSizeInBytes());
}

// A failed encode is recorded by EXPECT_TRUE, but the file's contents are still returned.
std::string png(const CImage* image) {
  io::CVirtualFile file(u"part.png", 4096);
  EXPECT_TRUE(encodePNGImage(&file, image));
  return contents(&file);
}

// Quality 95 unless given; tests that compare colours pass 100.
std::string jpeg(const CImage* image, u32 quality = 95) {
  io::CVirtualFile file(u"part.jpg", 4096);
  EXPECT_TRUE(encodeJPEGImage(&file, image, quality));
  return contents(&file);
}

// Each pixel goes through setPixel, so the image holds only what its format keeps of argb(x, y).
ImagePtr filled(ColorFormat format, u32 width, u32 height, u32 (*argb)(u32 x, u32 y)) {
  ImagePtr image(new CImage(ContentKey(), format, dimension2d<u32>(width, height)));
  for (u32 y = 0; y < height; ++y)
    for (u32 x = 0; x < width; ++x) image->setPixel(x, y, SColor(argb(x, y)));
  return image;
}

// Each channel grows with the coordinates; at (1,2) red is 40, green 100 and blue 10+40+5 = 55,
// giving 0xFF286437.
u32 colorPattern(u32 x, u32 y) { return 0xFF000000u | (x * 40) << 16 | (y * 50) << 8 | (x * 10 + y * 20 + 5); }
// Red, green and blue differ so the test sees which byte the merge takes.
u32 alphaPattern(u32 x, u32 y) { return 0xFF000000u | (x * 60 + y * 7) << 16 | 0x1100 | 0x22; }
// The red byte of alphaPattern, which is the alpha the merge should produce; at (3,2) it is 180 +
// 14 = 194.
u32 alphaRed(u32 x, u32 y) { return ((x * 60 + y * 7) & 0xFF); }

// --- QIMG loading

TEST(QImgLoader, MergesTheAlphaPictureIntoTheColourPicture) {
  // The same alpha pattern is stored once as R8G8B8 and once as A8R8G8B8, for the PNG and raw
  // alpha cases.
  ImagePtr color = filled(ECF_A8R8G8B8, 4, 3, colorPattern);
  ImagePtr alphaRgb = filled(ECF_R8G8B8, 4, 3, alphaPattern);
  ImagePtr alphaArgb = filled(ECF_A8R8G8B8, 4, 3, alphaPattern);

  // A raw colour part with a PNG alpha picture: alpha is the red byte of the alpha picture.
  {
    // With the default trailer, each pixel should keep the colour picture's RGB and take alphaRed
    // as alpha; at (1,1) that alpha is 67.
    ImagePtr image(load(qimgFile(rawPart(color.get()), png(alphaRgb.get()), {}), "a.qimg"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getColorFormat(), ECF_A8R8G8B8);
    for (u32 y = 0; y < 3; ++y)
      for (u32 x = 0; x < 4; ++x)
        EXPECT_EQ(image->getPixel(x, y).value, (colorPattern(x, y) & 0xFFFFFF) | alphaRed(x, y) << 24) << x << "," << y;
  }
  // A raw A8R8G8B8 alpha picture gives its byte 0, which is blue.
  {
    Trailer t;
    t.alphaType = qimg::PART_RAW;
    ImagePtr image(load(qimgFile(rawPart(color.get()), rawPart(alphaArgb.get()), t), "a.qimg"));
    ASSERT_NE(image, nullptr);
    // Every pixel of alphaPattern has blue 0x22, so any pixel shows whether the blue byte was
    // taken.
    EXPECT_EQ(image->getPixel(1, 1).getAlpha(), 0x22u);
  }
  // A JPEG colour part becomes A8R8G8B8 before the merge.
  {
    // JPEG changes the colours a little, so only the alpha is checked exactly; it comes from the
    // lossless PNG part, 194 at (3,2).
    Trailer t;
    t.colorType = qimg::PART_JPEG;
    ImagePtr image(load(qimgFile(jpeg(color.get(), 100), png(alphaRgb.get()), t), "a.qimg"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getColorFormat(), ECF_A8R8G8B8);
    EXPECT_EQ(image->getPixel(3, 2).getAlpha(), alphaRed(3, 2));
  }
}

TEST(QImgLoader, TargetFormatDecidesAlphaAndResult) {
  // The alpha picture's red bytes, 0x7F and 0x80, lie on either side of the top bit.
  ImagePtr alpha = filled(ECF_R8G8B8, 2, 1, [](u32 x, u32) { return x ? 0xFF800000u : 0xFF7F0000u; });

  // R8G8B8 has no alpha: the alpha part is never looked at, even when it is garbage.
  {
    Trailer t;
    t.format = ECF_R8G8B8;
    ImagePtr color = filled(ECF_R8G8B8, 2, 1, colorPattern);
    LogCapture log;
    ImagePtr image(load(qimgFile(rawPart(color.get()), "garbage", t), "a.qimg"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getColorFormat(), ECF_R8G8B8);
    EXPECT_EQ(pixelsOf(image.get()), pixelsOf(color.get()));
    // Not even an error is logged for the garbage alpha part.
    EXPECT_EQ(log.count(ELL_ERROR), 0u);
  }
  // A1R5G5B5 merges at 32 bits, then converts: the alpha bit is the merged byte's top bit.
  {
    Trailer t;
    t.format = ECF_A1R5G5B5;
    ImagePtr color = filled(ECF_A1R5G5B5, 2, 1, [](u32, u32) { return 0xFFFFFFFFu; });
    ImagePtr image(load(qimgFile(rawPart(color.get()), png(alpha.get()), t), "a.qimg"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getColorFormat(), ECF_A1R5G5B5);
    // 0x7F has its top bit clear, so pixel 0 loses its alpha bit; 0x80 sets it for pixel 1.
    EXPECT_EQ(image->getPixel(0, 0).value, 0x00FFFFFFu);
    EXPECT_EQ(image->getPixel(1, 0).value, 0xFFFFFFFFu);
  }
  // A PNG colour part with alpha into R5G6B5, a pair the blitter has no kernel for, still
  // comes out with its pixels.
  {
    Trailer t;
    t.format = ECF_R5G6B5;
    t.colorType = qimg::PART_PNG;
    t.alphaType = qimg::PART_NONE;
    // The alpha part is empty and of type none, so only the PNG's own alpha could matter, and
    // R5G6B5 drops it.
    ImagePtr color = filled(ECF_A8R8G8B8, 2, 1, [](u32 x, u32) { return x ? 0x80F80000u : 0x40001F00u; });
    ImagePtr image(load(qimgFile(png(color.get()), "", t), "a.qimg"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getColorFormat(), ECF_R5G6B5);
    // Green 0x1F keeps its top six bits, 000111, which come back as 0x1C; alpha becomes 0xFF.
    // Pixel 1's red 0xF8 fits five bits and survives unchanged.
    EXPECT_EQ(image->getPixel(0, 0).value, 0xFF001C00u);
    EXPECT_EQ(image->getPixel(1, 0).value, 0xFFF80000u);
  }
}

TEST(QImgLoader, TrailerChecks) {
  ImagePtr color = filled(ECF_A8R8G8B8, 3, 2, colorPattern);
  const std::string colorPart = rawPart(color.get());
  // Each variant below differs from the alpha-less trailer in one field only.
  Trailer noAlpha;
  noAlpha.alphaType = qimg::PART_NONE;
  Trailer newer = noAlpha;
  newer.version = 0x0103;
  Trailer older = noAlpha;
  older.version = 0x0100;
  Trailer wrongMagic = noAlpha;
  wrongMagic.magic = 0x12345678;
  Trailer badFormat = noAlpha;
  badFormat.format = 5;
  Trailer colorTooLong = noAlpha;
  colorTooLong.colorSizeOverride = static_cast<s64>(colorPart.size()) + 1;
  Trailer unknownColorType = noAlpha;
  unknownColorType.colorType = 4;

  struct Case {
    const char* what;
    std::string bytes;
    const char* name;
    bool loads;
  };
  // Version 0x0100 and 0x0102 load and 0x0103 does not. A wrong magic is accepted under the .qimg
  // extension but not when the file is only found by content. The 23 bytes are one short of the
  // 24-byte trailer.
  const Case cases[] = {
      {"current version", qimgFile(colorPart, "", noAlpha), "a.qimg", true},
      {"older version", qimgFile(colorPart, "", older), "a.qimg", true},
      {"found by content", qimgFile(colorPart, "", noAlpha), "a.bin", true},
      {"newer version with the right magic", qimgFile(colorPart, "", newer), "a.qimg", false},
      {"wrong magic but the extension", qimgFile(colorPart, "", wrongMagic), "a.qimg", true},
      {"wrong magic and no extension", qimgFile(colorPart, "", wrongMagic), "a.bin", false},
      {"unknown target format", qimgFile(colorPart, "", badFormat), "a.qimg", false},
      {"colour part longer than the file", qimgFile(colorPart, "", colorTooLong), "a.qimg", false},
      {"unknown colour part type", qimgFile(colorPart, "", unknownColorType), "a.qimg", false},
      {"shorter than a trailer", std::string(23, '\0'), "a.qimg", false},
      {"colour part does not decode", qimgFile("not a png", "", [] {
         // The colour type is PNG, so the bytes "not a png" must be decoded as PNG and fail.
         Trailer t;
         t.colorType = qimg::PART_PNG;
         return t;
       }()),
       "a.qimg", false},
  };
  // A fresh log capture per case; every image that loads must equal the source pixel for pixel.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogCapture log;
    ImagePtr image(load(c.bytes, c.name));
    EXPECT_EQ(image != nullptr, c.loads);
    if (image) {
      EXPECT_EQ(pixelsOf(image.get()), pixelsOf(color.get()));
    } else if (std::string(c.name) == "a.qimg") {
      // Only a file some loader took on is reported; one no loader accepts is just null.
      EXPECT_GE(log.count(ELL_ERROR), 1u);
    }
  }
}

TEST(QImgLoader, DamagedPartsAreReportedByTheirViewNames) {
  ImagePtr color = filled(ECF_A8R8G8B8, 3, 2, colorPattern);
  Trailer pngColor;
  pngColor.colorType = qimg::PART_PNG;
  {
    LogCapture log;
    // Twelve bytes that are not a PNG, as the colour part; the error names the colour part
    // "rgb.qimg", not the file.
    EXPECT_EQ(load(qimgFile("XXXXXXXXXXXX", "", pngColor), "a.qimg"), nullptr);
    EXPECT_TRUE(log.contains("Not really a png: rgb.qimg"));
  }
  // An alpha part that does not decode leaves the colour picture as it is.
  {
    LogCapture log;
    // The colour part decodes, so only the alpha merge is skipped, and the error names the part
    // "alpha.qimg".
    ImagePtr image(load(qimgFile(png(color.get()), "XXXXXXXXXXXX", pngColor), "a.qimg"));
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(log.contains("Not really a png: alpha.qimg"));
    EXPECT_EQ(pixelsOf(image.get()), pixelsOf(color.get()));
  }
  // So does an alpha picture of another size.
  {
    LogCapture log;
    // A 2 x 2 alpha picture against a 3 x 2 colour picture.
    ImagePtr otherSize = filled(ECF_R8G8B8, 2, 2, alphaPattern);
    ImagePtr image(load(qimgFile(png(color.get()), png(otherSize.get()), pngColor), "a.qimg"));
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(log.contains("alpha.qimg"));
    EXPECT_EQ(pixelsOf(image.get()), pixelsOf(color.get()));
  }
  // A short raw part is refused before its pixels are allocated.
  {
    LogCapture log;
    Trailer raw;
    raw.alphaType = qimg::PART_NONE;
    // One byte less than the pixel data that the raw header's width and height require.
    std::string part = rawPart(color.get());
    part.resize(part.size() - 1);
    EXPECT_EQ(load(qimgFile(part, "", raw), "a.qimg"), nullptr);
    EXPECT_TRUE(log.contains("rgb.qimg RAW data size mismatch!"));
    // Ten bytes claiming 16384 x 4096 pixels.
    EXPECT_EQ(load(qimgFile(le32String(16384) + le32String(4096) + "xy", "", raw), "a.qimg"), nullptr);
  }
  // A raw part whose size would pass the limit is refused before memory is taken.
  {
    LogCapture log;
    Trailer raw;
    raw.alphaType = qimg::PART_NONE;
    // Only the two dimensions are given, 20000 x 20000 or 400 million pixels, and the loader
    // refuses them by size alone.
    EXPECT_EQ(load(qimgFile(le32String(20000) + le32String(20000), "", raw), "a.qimg"), nullptr);
    EXPECT_TRUE(log.contains("Image size refused: 20000 x 20000 in rgb.qimg"));
  }
}

// --- JPGA loading

std::string jpgaFile(const std::string& color, const std::string& alpha, u32 version = 256, s64 offset = -1) {
  // Twelve header bytes: magic, version and an offset that by default is 12 + the colour length,
  // where the alpha picture starts. Version 256 is the default.
  const u32 colorOffset = offset >= 0 ? static_cast<u32>(offset) : static_cast<u32>(12 + color.size());
  return le32String(jpga::kMagic) + le32String(version) + le32String(colorOffset) + color + alpha;
}

TEST(JpgaLoader, TakesAlphaFromTheRedOfTheSecondPicture) {
  ImagePtr color = filled(ECF_R8G8B8, 8, 8, [](u32, u32) { return 0xFF3060C0u; });
  // Left half black and right half white, so the merged alpha should be near 0 at x < 4 and near
  // 255 beyond.
  ImagePtr alpha = filled(ECF_R8G8B8, 8, 8, [](u32 x, u32) { return x < 4 ? 0xFF000000u : 0xFFFFFFFFu; });
  // Passed to load so the test can check that the image keeps this name rather than the file's.
  const ContentKey key(nullptr, u"pictures/a.jpga");
  ImagePtr image(load(jpgaFile(jpeg(color.get(), 100), jpeg(alpha.get(), 100)), "a.jpga", key));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->getColorFormat(), ECF_A8R8G8B8);
  EXPECT_EQ(image->getContentKey().getName(), stringw(u"pictures/a.jpga"));
  // Flat areas survive JPEG at quality 100 within a step or two.
  const SColor left = image->getPixel(0, 3);
  const SColor right = image->getPixel(7, 3);
  // Column 0 and column 7 are far from the edge at x = 4, where JPEG blurs most.
  EXPECT_LE(left.getAlpha(), 2u);
  EXPECT_GE(right.getAlpha(), 253u);
  EXPECT_NEAR(static_cast<int>(left.getRed()), 0x30, 2);
  EXPECT_NEAR(static_cast<int>(right.getBlue()), 0xC0, 2);
}

TEST(JpgaLoader, HeaderAndPictureChecks) {
  ImagePtr color = filled(ECF_R8G8B8, 8, 8, colorPattern);
  ImagePtr smaller = filled(ECF_R8G8B8, 8, 4, colorPattern);
  // Both pictures are JPEGs of the same colour image; the alpha picture does not have to be grey.
  const std::string c = jpeg(color.get());
  const std::string a = jpeg(color.get());
  struct Case {
    const char* what;
    std::string bytes;
    const char* name;
    bool loads;
  };
  // Offset 4 lies inside the 12-byte header, and 13 + both lengths is one byte past the file's
  // end. Truncating the colour picture still moves the default offset with it, so the alpha
  // picture stays intact and only the colour picture is damaged. Eleven bytes are one short of the
  // header.
  const Case cases[] = {
      {"valid", jpgaFile(c, a), "a.jpga", true},
      {"found by content", jpgaFile(c, a), "a.bin", true},
      {"version 257", jpgaFile(c, a, 257), "a.jpga", false},
      {"alpha offset inside the header", jpgaFile(c, a, 256, 4), "a.jpga", false},
      {"alpha offset past the end", jpgaFile(c, a, 256, 13 + c.size() + a.size()), "a.jpga", false},
      {"alpha picture missing", jpgaFile(c, ""), "a.jpga", false},
      {"alpha picture damaged", jpgaFile(c, a.substr(0, a.size() / 2)), "a.jpga", false},
      {"alpha picture of another size", jpgaFile(c, jpeg(smaller.get())), "a.jpga", false},
      {"colour picture damaged", jpgaFile(c.substr(0, 40), a), "a.jpga", false},
      {"header only", jpgaFile("", "").substr(0, 11), "a.jpga", false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    LogCapture log;
    ImagePtr image(load(k.bytes, k.name));
    EXPECT_EQ(image != nullptr, k.loads);
    // Every failing case here is named .jpga, so each one must log at least one error.
    if (!image) {
      EXPECT_GE(log.count(ELL_ERROR), 1u);
    }
  }
}

// --- writers

TEST(SplitImageWriters, QImgPartsReadBackThroughTheRegistry) {
  // Alpha is 50x + y, red 100 + 12x, green 60 + 15y and blue 5x + 6y + 20; at (4,3) that is 203,
  // 148, 105 and 58. Red's step of 12 per column is the tolerance used below.
  ImagePtr source = filled(ECF_A8R8G8B8, 5, 4, [](u32 x, u32 y) {
    return (x * 50 + y) << 24 | (100 + x * 12) << 16 | (60 + y * 15) << 8 | (x * 5 + y * 6 + 20);
  });
  struct Case {
    qimg::PartType color;
    qimg::PartType alpha;
    ColorFormat target;
    bool exact;
  };
  // Every combination without a JPEG part must come back exact; the two with a JPEG colour part
  // are only compared within a tolerance.
  const Case cases[] = {
      {qimg::PART_PNG, qimg::PART_PNG, ECF_A8R8G8B8, true},  {qimg::PART_RAW, qimg::PART_RAW, ECF_A8R8G8B8, true},
      {qimg::PART_RAW, qimg::PART_PNG, ECF_A8R8G8B8, true},  {qimg::PART_RAW, qimg::PART_NONE, ECF_A4R4G4B4, true},
      {qimg::PART_PNG, qimg::PART_PNG, ECF_A1R5G5B5, true},  {qimg::PART_PNG, qimg::PART_NONE, ECF_R8G8B8, true},
      {qimg::PART_JPEG, qimg::PART_PNG, ECF_A8R8G8B8, false}, {qimg::PART_JPEG, qimg::PART_JPEG, ECF_A8R8G8B8, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.color) << "/" << int(c.alpha) << " as " << c.target);
    QImgWriteOptions options;
    options.colorPart = c.color;
    options.alphaPart = c.alpha;
    options.targetFormat = c.target;
    options.quality = 100;
    io::CVirtualFile file(u"out.qimg", 4096);
    ASSERT_TRUE(writeQImgImage(&file, source.get(), options));
    const std::string bytes = contents(&file);
    ImagePtr image(load(bytes, "out.qimg"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getColorFormat(), c.target);
    // What the target format can hold of the source.
    ImagePtr expected(new CImage(ContentKey(), c.target, source.get()));
    if (c.exact) {
      EXPECT_EQ(pixelsOf(image.get()), pixelsOf(expected.get()));
    } else {
      for (u32 y = 0; y < 4; ++y)
        for (u32 x = 0; x < 5; ++x) {
          const SColor got = image->getPixel(x, y);
          const SColor want = expected->getPixel(x, y);
          // JPEG halves the chroma resolution and the loader upsamples without smoothing: a
          // pixel may take its neighbour's colour, one gradient step (12) away.
          EXPECT_NEAR(static_cast<int>(got.getRed()), static_cast<int>(want.getRed()), 12);
          EXPECT_NEAR(static_cast<int>(got.getGreen()), static_cast<int>(want.getGreen()), 12);
          EXPECT_NEAR(static_cast<int>(got.getBlue()), static_cast<int>(want.getBlue()), 12);
          // Alpha is compared only when it came from a PNG part; a JPEG alpha part is lossy and is
          // not checked.
          if (c.alpha == qimg::PART_PNG) {
            EXPECT_EQ(got.getAlpha(), want.getAlpha());
          }
        }
    }
  }
}

TEST(SplitImageWriters, JpgaReadsBackThroughTheRegistry) {
  // Alpha climbs 0, 16 up to 240 across the 16 columns over a constant colour 0x406080.
  ImagePtr source = filled(ECF_A8R8G8B8, 16, 8, [](u32 x, u32) { return (x * 16) << 24 | 0x00406080u; });
  io::CVirtualFile file(u"out.jpga", 4096);
  ASSERT_TRUE(writeJpgaImage(&file, source.get(), 100));
  const std::string bytes = contents(&file);
  // The written file starts with the JPGA magic and version 256, each as little-endian u32.
  EXPECT_EQ(bytes.substr(0, 8), le32String(jpga::kMagic) + le32String(256));
  ImagePtr image(load(bytes, "out.jpga"));
  ASSERT_NE(image, nullptr);
  for (u32 x = 0; x < 16; ++x) {
    // Quality 100 keeps a flat grey ramp within a couple of steps.
    EXPECT_NEAR(static_cast<int>(image->getPixel(x, 4).getAlpha()), static_cast<int>(x * 16), 3) << x;
    // Green stays at 0x60 in every column, within the same tolerance as the alpha.
    EXPECT_NEAR(static_cast<int>(image->getPixel(x, 4).getGreen()), 0x60, 3) << x;
  }
}

// A missing colour part, target format 9, a null source for either writer: each call fails.
TEST(SplitImageWriters, RefuseBadSettings) {
  ImagePtr source = filled(ECF_A8R8G8B8, 2, 2, colorPattern);
  io::CVirtualFile file(u"out.qimg", 4096);
  LogCapture log;
  QImgWriteOptions noColor;
  noColor.colorPart = qimg::PART_NONE;
  EXPECT_FALSE(writeQImgImage(&file, source.get(), noColor));
  QImgWriteOptions badFormat;
  badFormat.targetFormat = static_cast<ColorFormat>(9);
  EXPECT_FALSE(writeQImgImage(&file, source.get(), badFormat));
  EXPECT_FALSE(writeQImgImage(&file, nullptr, QImgWriteOptions()));
  EXPECT_FALSE(writeJpgaImage(&file, nullptr, 90));
  // None of the refused writes leaves any bytes in the file.
  EXPECT_EQ(file.getSize(), 0);
}

}  // namespace
