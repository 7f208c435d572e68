// PNG and JPEG codecs and the image registry: PNG transformations on hand-built files, exact
// PNG round trips of every colour format, JPEG decoding, the order in which loaders are asked,
// writer choice and quality, truncated and corrupt files, and the size limit.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineServices.h"
#include "engine/core/Logger.h"
#include "engine/core/Utf.h"
#include "engine/platform/MemoryFile.h"
#include "engine/platform/VirtualFile.h"
#include "engine/video/Image.h"
#include "engine/video/ImageIORegistry.h"
#include "engine/video/ImageJPG.h"
#include "engine/video/ImagePNG.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/video/ImageTestSupport.h"

using namespace quarl;
using namespace quarl::video;

namespace {

using namespace quarl::test;

// --- hand-built PNG files

std::string be32(u32 v) {
  // Each shift drops the byte into the low eight bits and the cast keeps only those, so the four
  // bytes come out most significant first: 13 gives "\0\0\0\x0D".
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// The stored length counts only the data, while the CRC-32 covers the type and the data together,
// so a chunk is 12 bytes longer than its data; chunk("IEND", "") is exactly 12 bytes.
std::string chunk(const std::string& type, const std::string& data) {
  const std::string body = type + data;
  // Starting crc32 from 0 gives the plain CRC-32 of the buffer, which is what a PNG reader checks
  // each chunk against.
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
  return be32(static_cast<u32>(data.size())) + body + be32(static_cast<u32>(crc));
}

std::string deflate(const std::string& raw) {
  // compressBound gives the largest zlib stream the input can need, so compress2 at level 9 has
  // room; it then lowers size to the bytes actually written, and the resize trims the rest.
  uLongf size = compressBound(raw.size());
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()), raw.size(), 9);
  out.resize(size);
  return out;
}

// The length is given explicitly so the string holds exactly the eight signature bytes.
const std::string kPngSignature("\x89PNG\r\n\x1a\n", 8);

// The 13 data bytes are width, height, depth, colour type, compression 0, filter 0 and interlace.
// With the signature and the chunk's length and type before them, the depth lands at file offset
// 24 and the colour type at 25.
std::string ihdr(u32 width, u32 height, u8 depth, u8 colorType, u8 interlace = 0) {
  return chunk("IHDR", be32(width) + be32(height) +
                           std::string{static_cast<char>(depth), static_cast<char>(colorType), 0, 0,
                                       static_cast<char>(interlace)});
}

// rows: the filtered scan lines, each starting with its filter byte.
std::string makePng(u32 width, u32 height, u8 depth, u8 colorType, const std::string& rows,
                    const std::string& chunksBeforeData = "", u8 interlace = 0) {
  // PLTE and tRNS go through chunksBeforeData because a reader expects them before the image data,
  // which is sent as a single IDAT.
  return kPngSignature + ihdr(width, height, depth, colorType, interlace) + chunksBeforeData +
         chunk("IDAT", deflate(rows)) + chunk("IEND", "");
}

// Each int is cut to its low byte, so values such as 0xAB can be written without casts.
std::string bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

// Every channel of every pixel differs; deterministic so failures repeat.
ImagePtr patternImage(ColorFormat format, u32 width, u32 height) {
  ImagePtr image(new CImage(ContentKey(), format, dimension2d<u32>(width, height)));
  // The state advances once per pixel in row order, so the same sizes always give the same
  // picture. setPixel keeps only what the format stores, and the tests compare against the stored
  // pixels, never against the raw numbers.
  u32 state = 0x12345678;
  for (u32 y = 0; y < height; ++y)
    for (u32 x = 0; x < width; ++x) {
      state = state * 1664525u + 1013904223u;
      image->setPixel(x, y, SColor(state));
    }
  return image;
}

// Smooth colours survive JPEG's chroma subsampling with small errors.
ImagePtr gradientImage(u32 width, u32 height) {
  // Red runs from 40 up to under 200 across x and green from 200 down across y. Blue grows with x
  // + y: for 29 x 37 it reaches 90 + (28 + 36) * 2 = 218, still a byte.
  ImagePtr image(new CImage(ContentKey(), ECF_R8G8B8, dimension2d<u32>(width, height)));
  for (u32 y = 0; y < height; ++y)
    for (u32 x = 0; x < width; ++x)
      image->setPixel(x, y, SColor(255, 40 + x * 160 / width, 200 - y * 150 / height, 90 + (x + y) * 2));
  return image;
}

std::string encode(bool png, const CImage* image, u32 quality = 90) {
  // The file's name chooses nothing here; the codec is picked by the png flag.
  io::CVirtualFile file(png ? u"out.png" : u"out.jpg", 4096);
  const bool ok = png ? encodePNGImage(&file, image) : encodeJPEGImage(&file, image, quality);
  // A failed encode is recorded but does not stop the test, so callers get back whatever bytes
  // were written.
  EXPECT_TRUE(ok);
  return contents(&file);
}

// Largest per-channel difference between two images of the same size.
u32 maxChannelError(const CImage* a, const CImage* b) {
  // Alpha is not compared. The loops follow a's size, so b must be at least as large.
  u32 worst = 0;
  for (u32 y = 0; y < a->getSize().height; ++y)
    for (u32 x = 0; x < a->getSize().width; ++x) {
      const SColor p = a->getPixel(x, y);
      const SColor q = b->getPixel(x, y);
      // Each difference takes the larger value minus the smaller, since u32 subtraction would wrap
      // to a huge number.
      const u32 diffs[] = {p.getRed() > q.getRed() ? p.getRed() - q.getRed() : q.getRed() - p.getRed(),
                           p.getGreen() > q.getGreen() ? p.getGreen() - q.getGreen() : q.getGreen() - p.getGreen(),
                           p.getBlue() > q.getBlue() ? p.getBlue() - q.getBlue() : q.getBlue() - p.getBlue()};
      for (u32 d : diffs) worst = d > worst ? d : worst;
    }
  return worst;
}

// --- PNG transformations

struct PngCase {
  const char* name;
  std::string file;
  ColorFormat format;
  // Compared with pixelsOf, which reads through getPixel, so the values are as getPixel expands
  // them.
  std::vector<u32> pixels;  // ARGB, row by row
};

TEST(PngLoader, TransformsEveryLayoutToEightBitRgbOrBgra) {
  // Palette entries 0, 1 and 2 are (10, 20, 30), (40, 50, 60) and (70, 80, 90), so index 1 reads
  // as 0xFF28323C.
  const std::string palette = chunk("PLTE", bytes({10, 20, 30, 40, 50, 60, 70, 80, 90}));
  // Each row starts with filter byte 0 (none). In the 2-bit case 0b10010000 holds indices 2, 1, 0,
  // top bits first. Palette tRNS lists alphas for entries 0 and 1 only, so entry 2 stays opaque.
  // The 16-bit grey key 0xABCD matches the second pixel, which turns transparent and keeps its
  // high byte 0xAB. The RGB key (4, 5, 6) is written as three 16-bit samples.
  const std::vector<PngCase> cases = {
      {"16-bit grey with transparency becomes A8R8G8B8",
       makePng(2, 1, 16, 0, bytes({0, 0x12, 0x34, 0xAB, 0xCD}), chunk("tRNS", bytes({0xAB, 0xCD}))),
       ECF_A8R8G8B8,
       {0xFF121212, 0x00ABABAB}},
      {"8-bit palette without transparency becomes R8G8B8", makePng(3, 1, 8, 3, bytes({0, 0, 1, 2}), palette),
       ECF_R8G8B8,
       {0xFF0A141E, 0xFF28323C, 0xFF46505A}},
      {"palette with transparency becomes A8R8G8B8",
       makePng(3, 1, 8, 3, bytes({0, 0, 1, 2}), palette + chunk("tRNS", bytes({0x00, 0x80}))), ECF_A8R8G8B8,
       {0x000A141E, 0x8028323C, 0xFF46505A}},
      {"2-bit palette is unpacked", makePng(3, 1, 2, 3, bytes({0, 0b10010000}), palette), ECF_R8G8B8,
       {0xFF46505A, 0xFF28323C, 0xFF0A141E}},
      {"1-bit grey is widened to 8 bits", makePng(3, 1, 1, 0, bytes({0, 0b10100000})), ECF_R8G8B8,
       {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF}},
      {"grey with alpha becomes A8R8G8B8", makePng(1, 1, 8, 4, bytes({0, 0x40, 0x80})), ECF_A8R8G8B8,
       {0x80404040}},
      {"16-bit RGBA keeps the high bytes", makePng(1, 1, 16, 6, bytes({0, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88})),
       ECF_A8R8G8B8,
       {0x77113355}},
      {"RGB with a colour key becomes A8R8G8B8",
       makePng(2, 1, 8, 2, bytes({0, 1, 2, 3, 4, 5, 6}), chunk("tRNS", bytes({0, 4, 0, 5, 0, 6}))), ECF_A8R8G8B8,
       {0xFF010203, 0x00040506}},
      // Adam7 over 2 x 2: pass 1 holds (0,0), pass 6 holds (1,0), pass 7 the second row.
      {"interlaced RGB", makePng(2, 2, 8, 2, bytes({0, 1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 10, 11, 12}), "", 1),
       ECF_R8G8B8,
       {0xFF010203, 0xFF040506, 0xFF070809, 0xFF0A0B0C}},
  };
  for (const PngCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new capture for each case, so the count of errors belongs to that case alone.
    LogCapture log;
    // Loaded through the registry under a .png name, so the PNG loader is asked first.
    ImagePtr image(load(c.file, "case.png"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getColorFormat(), c.format);
    EXPECT_EQ(pixelsOf(image.get()), c.pixels);
    EXPECT_EQ(log.count(ELL_ERROR), 0u);
  }
}

// --- PNG rows a band at a time

std::vector<u8> wholeDecodeBytes(const std::string& file) {
  // Decoding the same bytes in one piece gives the reference that the bands must match.
  ImagePtr image(load(file, "whole.png"));
  // An empty result makes the caller's ASSERT stop the test rather than compare against nothing.
  if (!image) return {};
  return std::vector<u8>(image->getData(), image->getData() + image->getImageDataSizeInBytes());
}

// Bands of any height, the last one short or not, put together give the bytes of the whole
// decode, for files with and without alpha; nothing is read past the last row.
TEST(PngRows, BandsPutTogetherAreTheWholeDecode) {
  // 13 x 37 keeps the pitch off any round number. Bands of 5 end with 2 rows, bands of 36 with 1
  // row, and 37 reads everything at once.
  for (ColorFormat format : {ECF_A8R8G8B8, ECF_R8G8B8}) {
    const std::string file = encode(true, patternImage(format, 13, 37).get());
    const std::vector<u8> whole = wholeDecodeBytes(file);
    ASSERT_FALSE(whole.empty());
    for (u32 band : {1u, 5u, 36u, 37u}) {
      SCOPED_TRACE(testing::Message() << "format " << format << ", bands of " << band);
      // The file reads straight from the string's buffer, so file must outlive it; const_cast only
      // fits the function's parameter type.
      io::IReadFile* memory = io::createMemoryReadFile(const_cast<char*>(file.data()), static_cast<s32>(file.size()),
                                                       stringw(u"bands.png"), false);
      std::unique_ptr<IImageRowReader> rows = openPNGRows(memory);
      ASSERT_NE(rows, nullptr);
      EXPECT_TRUE(rows->readsInBands());
      EXPECT_EQ(rows->getSize(), dimension2d<u32>(13, 37));
      EXPECT_EQ(rows->getColorFormat(), format);
      const u32 pitch = rows->getRowBytes();
      // Rows are packed, with no padding: 52 bytes for A8R8G8B8 and 39 for R8G8B8.
      EXPECT_EQ(pitch, 13 * getBytesPerPixel(format));
      std::vector<u8> assembled;
      // A band buffer with a little room after each row, as wider pages leave it.
      std::vector<u8> buffer(static_cast<size_t>(band) * (pitch + 3));
      for (u32 row = 0; row < 37; row += band) {
        // min trims the last band to the rows left: with bands of 5 the final read starts at row
        // 35 and takes 2.
        const u32 count = std::min(band, 37 - row);
        ASSERT_TRUE(rows->readRows(buffer.data(), count, pitch + 3));
        for (u32 i = 0; i < count; ++i)
          assembled.insert(assembled.end(), buffer.begin() + i * (pitch + 3), buffer.begin() + i * (pitch + 3) + pitch);
      }
      EXPECT_TRUE(assembled == whole);
      LogCapture log;
      // The capture swallows whatever the failed read logs, so nothing leaks into other tests.
      EXPECT_FALSE(rows->readRows(buffer.data(), 1, pitch)) << "past the last row";
      // The reader goes first because it still refers to the file, and the file is then released
      // by drop since it is reference counted.
      rows.reset();
      memory->drop();
    }
  }
}

TEST(PngRows, AnInterlacedFileGivesItsRowsOnlyAllAtOnce) {
  // The same 2 x 2 Adam7 file as in the transformation cases.
  const std::string file = makePng(2, 2, 8, 2, bytes({0, 1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 10, 11, 12}), "", 1);
  // Each value gets a fresh file and reader, so a failed partial read cannot affect the full one.
  for (u32 first : {1u, 2u}) {
    io::IReadFile* memory = io::createMemoryReadFile(const_cast<char*>(file.data()), static_cast<s32>(file.size()),
                                                     stringw(u"adam7.png"), false);
    std::unique_ptr<IImageRowReader> rows = openPNGRows(memory);
    ASSERT_NE(rows, nullptr);
    EXPECT_FALSE(rows->readsInBands());
    std::vector<u8> pixels(12, 0);
    // Asking for 1 of 2 rows must fail; asking for both must succeed.
    EXPECT_EQ(rows->readRows(pixels.data(), first, 6), first == 2);
    if (first == 2) {
      // Rows come out de-interlaced with a stride of 6 bytes (2 pixels of 3): the pass 1 pixel,
      // then the pass 6 pixel, then the pass 7 row.
      EXPECT_EQ(pixels, std::vector<u8>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    }
    rows.reset();
    memory->drop();
  }
}

// Pixel data cut short: the header reads, a band that runs into the cut fails with libpng's
// error logged, and nothing more is read.
TEST(PngRows, ACutInThePixelDataFailsTheBandThatReachesIt) {
  // 256 x 256 pattern pixels compress poorly, so halving the file leaves well over one band of 8
  // rows readable and cuts somewhere inside the pixel data.
  const std::string file = encode(true, patternImage(ECF_A8R8G8B8, 256, 256).get());
  const std::string cut = file.substr(0, file.size() / 2);
  io::IReadFile* memory = io::createMemoryReadFile(const_cast<char*>(cut.data()), static_cast<s32>(cut.size()),
                                                   stringw(u"cut.png"), false);
  std::unique_ptr<IImageRowReader> rows = openPNGRows(memory);
  ASSERT_NE(rows, nullptr);
  // 256 rows in bands of 8 make 32 bands, the bound of the loop.
  std::vector<u8> band(256 * 4 * 8);
  LogCapture log;
  u32 bandsRead = 0;
  while (bandsRead < 32 && rows->readRows(band.data(), 8, 256 * 4)) ++bandsRead;
  EXPECT_GT(bandsRead, 1u) << "the first bands lie before the cut";
  EXPECT_LT(bandsRead, 32u);
  EXPECT_EQ(log.count(ELL_ERROR), 1u);
  // Once a band has failed, later reads must keep failing.
  EXPECT_FALSE(rows->readRows(band.data(), 1, 256 * 4));
  rows.reset();
  memory->drop();
}

// --- PNG writer

TEST(PngWriter, RoundTripIsExactForEveryFormat) {
  const ColorFormat formats[] = {ECF_A1R5G5B5, ECF_A4R4G4B4, ECF_R5G6B5, ECF_R8G8B8, ECF_A8R8G8B8};
  for (ColorFormat format : formats) {
    SCOPED_TRACE(format);
    ImagePtr source = patternImage(format, 7, 5);
    // Only these two formats store no alpha.
    const bool hasAlpha = format != ECF_R5G6B5 && format != ECF_R8G8B8;

    CImageIORegistry registry;
    io::CVirtualFile file(u"round.png", 4096);
    // The registry picks the PNG writer from the .png name.
    ASSERT_TRUE(registry.writeImageToFile(source.get(), &file));
    const std::string png = contents(&file);
    // Guards the reads of the colour type at offset 25.
    ASSERT_GT(png.size(), 26u);
    // IHDR: bit depth 8, colour type 6 (RGBA) or 2 (RGB).
    EXPECT_EQ(png[24], 8);
    EXPECT_EQ(png[25], hasAlpha ? 6 : 2);

    ImagePtr loaded(load(png, "round.png"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getColorFormat(), hasAlpha ? ECF_A8R8G8B8 : ECF_R8G8B8);
    // Exact equality requires the writer to store each 16-bit pixel as the 8-bit values getPixel
    // expands it to.
    EXPECT_EQ(pixelsOf(loaded.get()), pixelsOf(source.get()));
  }
}

TEST(PngWriter, ReportsAFileThatTakesFewerBytes) {
  ImagePtr source = patternImage(ECF_A8R8G8B8, 16, 16);
  // 64 bytes cannot even hold the signature, IHDR and a compressed 16 x 16 pattern, so the write
  // fails partway.
  u8 small[64];
  // A memory write file cannot grow past the 64 bytes, so running out of room reaches libpng as a
  // write error.
  std::unique_ptr<io::IWriteFile, DropDeleter> file(io::createMemoryWriteFile(small, sizeof small, u"small.png", false));
  LogCapture log;
  EXPECT_FALSE(encodePNGImage(file.get(), source.get()));
  EXPECT_TRUE(log.contains("PNG FATAL ERROR: Write Error"));
}

// --- JPEG

TEST(JpegLoader, DecodesEveryScanLineOfBaselineProgressiveAndGreyFiles) {
  test::TempDir dir;
  ImagePtr source = gradientImage(29, 37);
  // The progressive and grey files are made from a lossless PNG of the same gradient, so all three
  // cases start from one picture.
  const std::string sourcePng = dir.file("source.png");
  ASSERT_TRUE(test::writeFileBytes(sourcePng, encode(true, source.get())));
  // runCommand returns the command's exit status; 0 means convert wrote the file.
  ASSERT_EQ(test::runCommand("convert " + sourcePng + " -quality 95 -interlace JPEG " + dir.file("progressive.jpg")), 0);
  ASSERT_EQ(test::runCommand("convert " + sourcePng + " -quality 95 -colorspace Gray " + dir.file("grey.jpg")), 0);

  struct Case {
    const char* name;
    std::string bytes;
    bool grey;
  };
  const Case cases[] = {
      {"baseline from our writer", encode(false, source.get(), 95), false},
      {"progressive", test::readFileBytes(dir.file("progressive.jpg")), false},
      {"grey", test::readFileBytes(dir.file("grey.jpg")), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    // The .jpg name sends the bytes to the JPEG loader first.
    ImagePtr image(load(c.bytes, "picture.jpg"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(log.count(ELL_ERROR), 0u);
    // Grey files come out as R8G8B8 as well.
    EXPECT_EQ(image->getColorFormat(), ECF_R8G8B8);
    ASSERT_EQ(image->getSize(), source->getSize());
    if (c.grey) {
      // Only the last column is checked, on every row, so a scan line left undecoded at the end of
      // the picture would still be noticed.
      for (u32 y = 0; y < 37; ++y) {
        const SColor p = image->getPixel(28, y);
        EXPECT_TRUE(p.getRed() == p.getGreen() && p.getGreen() == p.getBlue());
      }
    } else {
      // Lossy at quality 95 with halved chroma resolution; the gradient keeps errors small,
      // while a row left undecoded (zero) would be off by 40 or more.
      EXPECT_LE(maxChannelError(image.get(), source.get()), 12u);
    }
  }
}

TEST(JpegWriter, QualityDefaultsToHundredAndZeroMeansSeventyFive) {
  ImagePtr source = patternImage(ECF_A8R8G8B8, 24, 16);
  CImageIORegistry registry;
  // Both files are named .jpg, so the registry chooses the JPEG writer for each.
  io::CVirtualFile byDefault(u"shot.jpg", 4096);
  io::CVirtualFile zero(u"shot.jpg", 4096);
  ASSERT_TRUE(registry.writeImageToFile(source.get(), &byDefault));
  ASSERT_TRUE(registry.writeImageToFile(source.get(), &zero, 0));
  // Byte-for-byte equality with the encoder called directly shows which quality the registry
  // passed on.
  EXPECT_EQ(contents(&byDefault), encode(false, source.get(), 100));
  EXPECT_EQ(contents(&zero), encode(false, source.get(), 75));
  EXPECT_NE(contents(&zero), contents(&byDefault));
}

TEST(JpegWriter, ConvertsEachFormatAndRefusesA4R4G4B4) {
  // A4R4G4B4 is left out of the loop and tested alone below.
  for (ColorFormat format : {ECF_A1R5G5B5, ECF_R5G6B5, ECF_R8G8B8, ECF_A8R8G8B8}) {
    SCOPED_TRACE(format);
    ImagePtr source(new CImage(ContentKey(), format, dimension2d<u32>(9, 9)));
    for (u32 y = 0; y < 9; ++y)
      for (u32 x = 0; x < 9; ++x) source->setPixel(x, y, SColor(255, 200, 100, 50));
    // Quality 100 keeps JPEG's own error small, so most of the allowed error comes from the format
    // conversion.
    ImagePtr loaded(load(encode(false, source.get(), 100), "c.jpg"));
    ASSERT_NE(loaded, nullptr);
    // The writer widens 5-bit channels as x << 3 while getPixel repeats the top bits (up to 7
    // apart); JPEG at quality 100 adds a little more.
    EXPECT_LE(maxChannelError(loaded.get(), source.get()), 9u);
  }
  ImagePtr a4(new CImage(ContentKey(), ECF_A4R4G4B4, dimension2d<u32>(2, 2)));
  io::CVirtualFile file(u"a4.jpg", 4096);
  LogCapture log;
  EXPECT_FALSE(encodeJPEGImage(&file, a4.get(), 90));
  // A refusal must come before any byte is written.
  EXPECT_EQ(file.getSize(), 0);
}

// --- registry

TEST(ImageIORegistry, RegistersLoadersAndWritersInOrder) {
  CImageIORegistry registry;
  // The four loaders are asked in index order; the extensions below show that each answers for
  // exactly one extension.
  ASSERT_EQ(registry.getLoaderCount(), 4u);
  const char* extensions[] = {"jpg", "jpga", "png", "qimg"};
  for (u32 i = 0; i < 4; ++i) {
    SCOPED_TRACE(extensions[i]);
    // acceptsExtension is called with a bare extension here and with a whole file name for the
    // writers below.
    for (u32 j = 0; j < 4; ++j) EXPECT_EQ(registry.getLoader(i)->acceptsExtension(wide(extensions[j])), i == j);
  }
  ASSERT_EQ(registry.getWriterCount(), 2u);
  EXPECT_TRUE(registry.getWriter(0)->acceptsExtension(u"a.jpeg"));
  EXPECT_TRUE(registry.getWriter(1)->acceptsExtension(u"a.png"));
  // Null loaders and writers are ignored rather than stored.
  registry.addLoader(nullptr);
  registry.addWriter(nullptr);
  EXPECT_EQ(registry.getLoaderCount(), 4u);
  EXPECT_EQ(registry.getWriterCount(), 2u);
}

TEST(ImageIORegistry, FileExtensionIsTheTextAfterTheLastDotOfTheLastPathPart) {
  // The extension keeps its case.
  EXPECT_EQ(getImageFileExtension(u"a/b/photo.JPG"), stringw(u"JPG"));
  // A dot in a folder name does not count: only the part after the last '/' or '\\' is searched.
  EXPECT_EQ(getImageFileExtension(u"archive.d/photo"), stringw());
  EXPECT_EQ(getImageFileExtension(u"archive.d\\photo"), stringw());
  // A trailing dot gives an empty extension.
  EXPECT_EQ(getImageFileExtension(u"photo."), stringw());
  EXPECT_EQ(getImageFileExtension(u"a.b.png"), stringw(u"png"));
  EXPECT_TRUE(hasImageFileExtension(u"x/shot.JpEg", "jpeg"));
  // The whole extension must match, ignoring case; "jpeg2" is not "jpeg".
  EXPECT_FALSE(hasImageFileExtension(u"x/shot.jpeg2", "jpeg"));
}

TEST(ImageIORegistry, TriesLoadersByExtensionThenByContent) {
  ImagePtr source = patternImage(ECF_R8G8B8, 6, 4);
  const std::string png = encode(true, source.get());
  const std::string jpeg = encode(false, source.get(), 90);
  // libjpeg writes a JFIF header; another APP0 name makes the content test fail.
  std::string notJfif = jpeg;
  // JPEG's start marker, APP0 marker and APP0 length take 6 bytes, so the four-letter identifier
  // starts at offset 6.
  notJfif.replace(6, 4, "JFXX");

  struct Case {
    const char* name;
    const std::string* bytes;
    bool loads;
    const char* logged;  // an error line expected on the way, or ""
  };
  const Case cases[] = {
      {"photo.JPG", &jpeg, true, ""},
      {"photo.jpeg", &jpeg, true, ""},  // no loader takes "jpeg": found by content
      {"photo.jpeg", &notJfif, false, ""},
      {"photo.jpg", &notJfif, true, ""},
      {"a.jpg", &png, true, "JPEG FATAL ERROR: Not a JPEG file"},
      {"a.png", &jpeg, true, "Not really a png: a.png"},
      {"noextension", &png, true, ""},
      {"dir.png/picture", &jpeg, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    // The key carries the file name, which the loaded image keeps as its content name.
    ImagePtr image(load(*c.bytes, c.name, ContentKey(nullptr, wide(c.name))));
    EXPECT_EQ(image != nullptr, c.loads);
    if (image) {
      EXPECT_EQ(image->getContentKey().getName(), wide(c.name));
      EXPECT_EQ(image->getSize(), source->getSize());
    }
    if (*c.logged) {
      EXPECT_TRUE(log.contains(c.logged));
    }
  }
  // No extension matches and no loader recognises the content.
  EXPECT_EQ(load("not an image at all", "x.bin"), nullptr);
  CImageIORegistry registry;
  // A null file gives null.
  EXPECT_EQ(registry.createImageFromFile(nullptr, nullptr, ContentKey()), nullptr);
}

TEST(ImageIORegistry, ChoosesTheWriterByFileName) {
  ImagePtr source = patternImage(ECF_A8R8G8B8, 4, 4);
  CImageIORegistry registry;
  struct Case {
    const char16_t* name;
    bool written;
    const char* head;
  };
  const Case cases[] = {
      {u"shot.JPEG", true, "\xFF\xD8"}, {u"shot.jpg", true, "\xFF\xD8"}, {u"shot.Png", true, "\x89PNG"},
      {u"shot.bmp", false, ""},         {u"jpg", false, ""},             {u"dir.png/shot", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(utf16ToUtf8(c.name));
    io::CVirtualFile file(c.name, 4096);
    EXPECT_EQ(registry.writeImageToFile(source.get(), &file), c.written);
    // When nothing was written both sides are empty, so the same check covers refusals.
    EXPECT_EQ(contents(&file).substr(0, std::string(c.head).size()), c.head);
  }
  io::CVirtualFile file(u"x.png", 4096);
  EXPECT_FALSE(registry.writeImageToFile(nullptr, &file));
  EXPECT_FALSE(registry.writeImageToFile(source.get(), nullptr));
}

TEST(ImageIORegistry, InstallsItselfAsAnEngineService) {
  // Installing must come before EngineServices is created, so that the service is found.
  installVideoServices();
  EngineServices services;
  ASSERT_NE(services.getImageIORegistry(), nullptr);
  EXPECT_EQ(services.getImageIORegistry()->getLoaderCount(), 4u);
}

// --- bad input

TEST(ImageCodecs, TruncatedAndCorruptFilesGiveNullWithAnError) {
  ImagePtr source = patternImage(ECF_A8R8G8B8, 8, 8);
  const std::string png = encode(true, source.get());
  const std::string jpeg = encode(false, source.get(), 90);
  // Points at the IDAT type; the chunk's data starts four bytes later.
  const size_t idat = png.find("IDAT");
  ASSERT_NE(idat, std::string::npos);
  std::string badCrc = png;
  // Changes one bit of the compressed data, so the stored CRC no longer matches.
  badCrc[idat + 6] ^= 0x40;
  std::string badJpegData = jpeg;
  // Overwrites from the middle up to the last two bytes, so the end marker stays and only the scan
  // data is destroyed.
  for (size_t i = jpeg.size() / 2; i < jpeg.size() - 2; ++i) badJpegData[i] = static_cast<char>(0xFF);

  struct Case {
    const char* what;
    std::string bytes;
    const char* name;
  };
  const Case cases[] = {
      {"empty png", "", "a.png"},
      {"seven bytes of signature", kPngSignature.substr(0, 7), "a.png"},
      {"signature only", kPngSignature, "a.png"},
      {"cut inside the header", png.substr(0, 20), "a.png"},
      {"cut inside the data", png.substr(0, idat + 20), "a.png"},
      {"no end chunk", png.substr(0, png.size() - 12), "a.png"},
      {"damaged data checksum", badCrc, "a.png"},
      {"width zero", kPngSignature + ihdr(0, 1, 8, 2) + chunk("IEND", ""), "a.png"},
      {"bad colour type", makePng(1, 1, 8, 5, bytes({0, 1, 2, 3})), "a.png"},
      {"too little image data", makePng(2, 2, 8, 2, bytes({0, 1, 2, 3, 4, 5, 6})), "a.png"},
      {"empty jpeg", "", "a.jpg"},
      {"jpeg start marker only", jpeg.substr(0, 2), "a.jpg"},
      {"jpeg cut inside the headers", jpeg.substr(0, 100), "a.jpg"},
      {"jpeg cut inside the data", jpeg.substr(0, jpeg.size() * 3 / 4), "a.jpg"},
      {"jpeg data overwritten by marker bytes", badJpegData, "a.jpg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogCapture log;
    ImagePtr image(load(c.bytes, c.name));
    // Every case must fail cleanly, with at least one error logged.
    EXPECT_EQ(image, nullptr);
    EXPECT_GE(log.count(ELL_ERROR), 1u);
  }
}

// Every cut of a valid file, decoded straight through its codec: null and an error, never a
// read past the bytes (the sanitizers watch) and never a made-up image. A JPEG missing only
// its end marker is complete and may load.
TEST(ImageCodecs, EveryPrefixOfAValidFileIsRefused) {
  ImagePtr source = gradientImage(19, 11);
  // Both files are decoded straight through their codecs below, so no other loader gets a second
  // try.
  const std::string png = encode(true, source.get());
  const std::string jpeg = encode(false, source.get(), 80);
  // Lengths 0 up to one byte short of the file; every one lacks at least part of IEND.
  for (size_t n = 0; n < png.size(); ++n) {
    LogCapture log;
    // memoryFile copies exactly n bytes, so a read past the cut goes outside the copy.
    ReadFilePtr file = memoryFile(png.substr(0, n), "cut.png");
    ImagePtr image(decodePNGImage(file.get(), ContentKey()));
    EXPECT_EQ(image, nullptr) << n;
    EXPECT_GE(log.count(ELL_ERROR), 1u) << n;
  }
  // n stops three bytes short of the end, so the two prefixes that lack only part of the end
  // marker are not tested.
  for (size_t n = 0; n + 2 < jpeg.size(); ++n) {
    LogCapture log;
    ReadFilePtr file = memoryFile(jpeg.substr(0, n), "cut.jpg");
    ImagePtr image(decodeJPEGImage(file.get(), ContentKey()));
    EXPECT_EQ(image, nullptr) << n;
    EXPECT_GE(log.count(ELL_ERROR), 1u) << n;
  }
}

TEST(ImageCodecs, RefusesSizesAboveTheLimitBeforeDecoding) {
  ImagePtr small = gradientImage(16, 16);
  std::string jpeg = encode(false, small.get(), 90);
  // The frame header's height and width (big-endian) follow its marker, length and precision.
  const size_t sof = jpeg.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  std::string wideJpeg = jpeg;
  // Height 0x0010 = 16 and width 0x4001 = 16385, one over the longest side.
  wideJpeg.replace(sof + 5, 4, bytes({0x00, 0x10, 0x40, 0x01}));  // 16 x 16385
  std::string bigJpeg = jpeg;
  // 0x3000 = 12288 on each side; 12288 * 12288 * 3 = 452984832 bytes, beyond 268435456.
  bigJpeg.replace(sof + 5, 4, bytes({0x30, 0x00, 0x30, 0x00}));  // 12288 x 12288 x 3 bytes > 256 MiB

  struct Case {
    const char* what;
    std::string bytes;
    const char* name;
  };
  const Case cases[] = {
      {"png wider than the longest side", makePng(16385, 1, 8, 2, std::string(1 + 3 * 16385, '\0')), "a.png"},
      {"png of more bytes than allowed", makePng(9000, 9000, 8, 6, std::string(10, '\0')), "a.png"},
      {"jpeg wider than the longest side", wideJpeg, "a.jpg"},
      {"jpeg of more bytes than allowed", bigJpeg, "a.jpg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogCapture log;
    ImagePtr image(load(c.bytes, c.name));
    EXPECT_EQ(image, nullptr);
    // Each refusal must log this text, whichever codec read the header.
    EXPECT_TRUE(log.contains("Image size refused"));
  }
  // The largest side still allowed decodes.
  LogCapture log;
  // '\0' converts to a std::string on its way into operator+, giving the filter byte followed by
  // 16384 grey samples of 0x7F.
  ImagePtr edge(load(makePng(16384, 1, 8, 0, '\0' + std::string(16384, '\x7F')), "edge.png"));
  ASSERT_NE(edge, nullptr);
  // Grey loads as opaque R8G8B8, so 0x7F fills the red, green and blue bytes.
  EXPECT_EQ(edge->getPixel(16383, 0).value, 0xFF7F7F7Fu);
}

}  // namespace
