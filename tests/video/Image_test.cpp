// CImage: formats and layout, the size limit, pixel access, fills, raw-buffer copies, scaling,
// the blitter-backed constructors and the drawing operations.
#include "engine/video/Image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/core/Logger.h"
#include "tests/video/ImageTestSupport.h"

using namespace quarl;
using namespace quarl::video;

namespace {

using Size = dimension2d<u32>;
using Pos = vector2d<s32>;

using test::ImagePtr;
using test::LogRecorder;
using test::makeImage;
using test::setWord16;
using test::word16;

}  // namespace

TEST(ImageLayout, EachFormatHasItsSizesAndMasks) {
  struct Case {
    ColorFormat format;
    u32 bits;
    u32 alpha, red, green, blue;
  };
  // A8R8G8B8 masks are the channels' byte positions in the 32-bit word; R8G8B8 uses the same
  // positions without alpha.
  const Case cases[] = {
      {ECF_A1R5G5B5, 16, 0x8000, 0x7C00, 0x03E0, 0x001F},
      {ECF_A4R4G4B4, 16, 0xF000, 0x0F00, 0x00F0, 0x000F},
      {ECF_R5G6B5, 16, 0, 0xF800, 0x07E0, 0x001F},
      {ECF_R8G8B8, 24, 0, 0x00FF0000, 0x0000FF00, 0x000000FF},
      {ECF_A8R8G8B8, 32, 0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    ImagePtr image = makeImage(c.format, 5, 3);
    EXPECT_EQ(image->getBitsPerPixel(), c.bits);
    EXPECT_EQ(image->getBytesPerPixel(), c.bits / 8);
    // Rows are not padded: the pitch is width times bytes per pixel, 10 for a 5-pixel 16-bit row.
    EXPECT_EQ(image->getPitch(), 5 * c.bits / 8);
    EXPECT_EQ(image->getImageDataSizeInBytes(), 15 * c.bits / 8);
    EXPECT_EQ(image->getAlphaMask(), c.alpha);
    EXPECT_EQ(image->getRedMask(), c.red);
    EXPECT_EQ(image->getGreenMask(), c.green);
    EXPECT_EQ(image->getBlueMask(), c.blue);
  }
  // A code outside the five has no bits and no memory, and reads as 0.
  ImagePtr other = makeImage(static_cast<ColorFormat>(12), 4, 4);
  EXPECT_EQ(other->getBitsPerPixel(), 0u);
  EXPECT_EQ(other->getData(), nullptr);
  // setPixel and fill must do nothing on an image without memory rather than write through a null
  // pointer.
  other->setPixel(1, 1, SColor(0xFFFFFFFF));
  other->fill(SColor(0xFFFFFFFF));
  EXPECT_EQ(other->getPixel(1, 1).value, 0u);
}

TEST(ImageContent, IsASharedImageContentObjectThatClonesDeeply) {
  ImagePtr image(new CImage(ContentKey(nullptr, u"pics/a.png"), ECF_A8R8G8B8, Size(2, 2)));
  EXPECT_EQ(image->getContentType(), fourcc('i', 'm', 'a', 'g'));
  // Compared as a raw value, without naming it.
  EXPECT_EQ(image->getContentFlags(), 1u);
  image->setPixel(1, 1, SColor(0x12345678));

  IContentObject* clone = image->cloneContent();
  CImage* copy = dynamic_cast<CImage*>(clone);
  ASSERT_NE(copy, nullptr);
  // A different data pointer shows the pixels were copied and not shared.
  EXPECT_NE(copy->getData(), image->getData());
  EXPECT_EQ(copy->getPixel(1, 1).value, 0x12345678u);
  EXPECT_EQ(copy->getContentKey().getName(), stringw(u"pics/a.png"));
  // The clone comes back with its own reference, which the test releases.
  clone->drop();
}

TEST(ImageSizeLimit, OversizedImagesAreRefusedLoggedAndEmpty) {
  struct Case {
    ColorFormat format;
    u32 width, height;
    bool allowed;
  };
  const Case cases[] = {
      {ECF_A8R8G8B8, 8192, 8192, true},        // exactly 256 MiB
      {ECF_A8R8G8B8, 8192, 8193, false},       // one row over
      {ECF_R5G6B5, 16384, 8192, true},
      {ECF_A8R8G8B8, 16385, 1, false},         // one side too long
      {ECF_A8R8G8B8, 0x80000000u, 2, false},   // 32-bit products would wrap to 0
      {ECF_A1R5G5B5, 0x10000u, 0x10000u, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    EXPECT_EQ(CImage::isSizeAllowed(c.format, Size(c.width, c.height)), c.allowed);
    if (c.allowed) continue;
    LogRecorder log;
    ImagePtr image = makeImage(c.format, c.width, c.height);
    EXPECT_EQ(image->getSize(), Size(0, 0));
    EXPECT_EQ(image->getData(), nullptr);
    EXPECT_EQ(image->getImageDataSizeInBytes(), 0u);
    // LogRecorder records every level, so this means exactly one line, an error, and nothing else.
    EXPECT_EQ(log.levels, std::vector<s32>{ELL_ERROR});
  }
}

TEST(ImageSizeLimit, RefusedImageStillFreesMemoryHandedOver) {
  LogRecorder log;
  // Leak detection would report the buffer if the refused image forgot it.
  ImagePtr image(new CImage(ContentKey(), ECF_A8R8G8B8, Size(20000, 1), new u8[16], true, true));
  EXPECT_EQ(image->getData(), nullptr);
  EXPECT_EQ(log.levels.size(), 1u);
}

TEST(ImageMemory, CallerMemoryIsUsedOrCopied) {
  u8 pixels[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  {
    // Flags true, false: the image works in the caller's array and leaves it to the caller.
    ImagePtr borrowed(new CImage(ContentKey(), ECF_A8R8G8B8, Size(2, 1), pixels, true, false));
    EXPECT_EQ(borrowed->getData(), pixels);
    borrowed->setPixel(0, 0, SColor(0xAABBCCDD));
  }
  // 0xAABBCCDD is stored lowest byte first, DD CC BB AA.
  EXPECT_EQ(pixels[0], 0xDD);  // written in place, little-endian, and not freed
  EXPECT_EQ(pixels[3], 0xAA);

  // Flags false, true: the bytes are copied, so the image gets its own memory.
  ImagePtr copied(new CImage(ContentKey(), ECF_A8R8G8B8, Size(2, 1), pixels, false, true));
  EXPECT_NE(copied->getData(), pixels);
  // Pixel 1 is bytes 5, 6, 7, 8 read lowest first, giving 0x08070605.
  EXPECT_EQ(copied->getPixel(1, 0).value, 0x08070605u);

  // Owned caller memory is freed by the image.
  ImagePtr owned(new CImage(ContentKey(), ECF_R8G8B8, Size(1, 1), new u8[3]{9, 8, 7}, true, true));
  // R8G8B8 bytes are red, green, blue in memory order; alpha reads as 255.
  EXPECT_EQ(owned->getPixel(0, 0).value, 0xFF090807u);
}

TEST(ImagePixels, GetPixelExpandsEachFormat) {
  struct Case {
    ColorFormat format;
    u32 stored;  // 16-bit word, or the 32-bit word, or bytes R, G, B in the low three bytes
    u32 expected;
  };
  const Case cases[] = {
      {ECF_R5G6B5, 0xFFFF, 0xFFF8FCF8},
      {ECF_A1R5G5B5, 0xFFFF, 0xFFFFFFFF},
      {ECF_A1R5G5B5, 0x7FFF, 0x00FFFFFF},       // alpha bit clear
      {ECF_A1R5G5B5, 0x8000 | 0x10 << 10 | 0x01, 0xFF840008},  // (x << 3) | (x >> 2)
      {ECF_A4R4G4B4, 0xFFFF, 0xF0F0F0F0},
      {ECF_A4R4G4B4, 0x1234, 0x10203040},
      {ECF_R5G6B5, 0x0821, 0xFF080408},         // lowest bit of each channel
      {ECF_A8R8G8B8, 0x80402010, 0x80402010},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.format << " " << std::hex << c.stored);
    ImagePtr image = makeImage(c.format, 2, 2);
    // Row 1 begins at the pitch, and pixel 1 is 4 bytes further in.
    if (c.format == ECF_A8R8G8B8)
      std::memcpy(image->getData() + image->getPitch() + 4, &c.stored, 4);
    else
      setWord16(*image.get(), 1, 1, static_cast<u16>(c.stored));
    EXPECT_EQ(image->getPixel(1, 1).value, c.expected);
  }
  ImagePtr rgb = makeImage(ECF_R8G8B8, 1, 1);
  const u8 bytes[3] = {0x11, 0x22, 0x33};
  std::memcpy(rgb->getData(), bytes, 3);
  // Alpha is fixed at 255 for R8G8B8.
  EXPECT_EQ(rgb->getPixel(0, 0).value, 0xFF112233u);
}

TEST(ImagePixels, SetPixelKeepsTopBits) {
  struct Case {
    ColorFormat format;
    u32 color;
    u32 stored;
  };
  const Case cases[] = {
      {ECF_A1R5G5B5, 0x80FF0000, 0xFC00},  // alpha 128 sets the alpha bit
      {ECF_A1R5G5B5, 0x7F00FF00, 0x03E0},  // alpha 127 does not
      {ECF_A4R4G4B4, 0x8F1FE0FF, 0x81EF},
      {ECF_R5G6B5, 0x00FFFFFF, 0xFFFF},
      {ECF_R5G6B5, 0xFF070307, 0x0000},    // below each channel's top bits
      {ECF_A8R8G8B8, 0x01020304, 0x01020304},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.format << " " << std::hex << c.color);
    ImagePtr image = makeImage(c.format, 3, 2);
    image->setPixel(2, 1, SColor(c.color));
    u32 stored = 0;
    // Only bytesPerPixel bytes are copied into a zeroed word, read lowest byte first.
    std::memcpy(&stored, image->getData() + image->getPitch() + 2 * image->getBytesPerPixel(),
                image->getBytesPerPixel());
    EXPECT_EQ(stored, c.stored);
  }
  ImagePtr rgb = makeImage(ECF_R8G8B8, 2, 1);
  // Alpha 128 is dropped; red lands in the first byte of pixel 1, at offset 3.
  rgb->setPixel(1, 0, SColor(128, 255, 0, 0));
  const u8 expected[6] = {0, 0, 0, 255, 0, 0};
  EXPECT_EQ(std::memcmp(rgb->getData(), expected, 6), 0);
}

TEST(ImagePixels, OutsidePositionsReadZeroAndAreNotWritten) {
  ImagePtr image = makeImage(ECF_A8R8G8B8, 3, 2);
  image->fill(SColor(0xFFFFFFFF));
  // 0xFFFFFFFF stands for -1 passed as unsigned; each coordinate is rejected on its own.
  const u32 outside[][2] = {{3, 0}, {0, 2}, {0xFFFFFFFF, 0}, {0, 0xFFFFFFFF}};
  for (const auto& p : outside) {
    EXPECT_EQ(image->getPixel(p[0], p[1]).value, 0u);
    // The write of black must be ignored, which the check below confirms.
    image->setPixel(p[0], p[1], SColor(0));
  }
  for (u32 y = 0; y < 2; ++y)
    for (u32 x = 0; x < 3; ++x) EXPECT_EQ(image->getPixel(x, y).value, 0xFFFFFFFFu);
}

TEST(ImageFill, OddSized16BitImagesStopAtTheirLastPixel) {
  // An exactly sized heap buffer: a word written past it would be caught by ASan.
  for (const Size size : {Size(3, 3), Size(1, 1), Size(5, 1), Size(2, 2)}) {
    SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
    const u32 bytes = size.width * size.height * 2;
    // The buffer is exactly 2 bytes per pixel, zeroed by (), and handed to the image to free.
    ImagePtr image(new CImage(ContentKey(), ECF_R5G6B5, size, new u8[bytes](), true, true));
    // Opaque blue converts to 0x001F in R5G6B5.
    image->fill(SColor(0xFF0000FF));
    for (u32 y = 0; y < size.height; ++y)
      for (u32 x = 0; x < size.width; ++x) EXPECT_EQ(word16(*image.get(), x, y), 0x001F);
  }
}

TEST(ImageFill, WritesConvertedColourExceptForR8G8B8) {
  ImagePtr argb = makeImage(ECF_A8R8G8B8, 3, 1);
  argb->fill(SColor(0x11223344));
  EXPECT_EQ(argb->getPixel(2, 0).value, 0x11223344u);

  ImagePtr a4 = makeImage(ECF_A4R4G4B4, 3, 1);
  a4->fill(SColor(0xF0E0D0C0));
  // 0xF0E0D0C0 keeps the top nibble of each channel: 0xFEDC.
  EXPECT_EQ(word16(*a4.get(), 0, 0), 0xFEDC);
  EXPECT_EQ(word16(*a4.get(), 2, 0), 0xFEDC);

  ImagePtr rgb = makeImage(ECF_R8G8B8, 2, 2);
  rgb->fill(SColor(0xFFFFFFFF));
  // The new image starts zeroed, and fill writes nothing for R8G8B8.
  for (u32 i = 0; i < rgb->getImageDataSizeInBytes(); ++i) EXPECT_EQ(rgb->getData()[i], 0);
}

TEST(ImageCopyToBuffer, RefusesTargetsThatCannotHoldTheImage) {
  ImagePtr image = makeImage(ECF_A8R8G8B8, 4, 3);
  image->fill(SColor(0xFFFFFFFF));
  // 0xCDCDCDCD marks bytes that must never be written.
  std::vector<u32> buffer(16 * 16, 0xCDCDCDCD);
  struct Case {
    void* target;
    u32 width, height, pitch;
  };
  const Case cases[] = {
      {nullptr, 4, 3, 0},
      {buffer.data(), 0, 3, 0},
      {buffer.data(), 4, 0, 0},
      {buffer.data(), 3, 3, 0},   // one pixel narrower
      {buffer.data(), 4, 2, 0},   // one row shorter
      {buffer.data(), 4, 3, 12},  // pitch shorter than a row
  };
  // The 0 pitches mean packed rows, as in the next test.
  for (const Case& c : cases) image->copyToBuffer(c.target, c.width, c.height, ECF_A8R8G8B8, c.pitch);
  for (u32 v : buffer) EXPECT_EQ(v, 0xCDCDCDCDu);
}

TEST(ImageCopyToBuffer, CopiesRowsIntoLargerTargetsAndConverts) {
  ImagePtr image = makeImage(ECF_A8R8G8B8, 2, 2);
  image->setPixel(0, 0, SColor(0xFF102030));
  image->setPixel(1, 0, SColor(0x00405060));
  image->setPixel(0, 1, SColor(0x80708090));
  image->setPixel(1, 1, SColor(0xFFFFFFFF));

  // Same format, wider target with its own pitch: the rest of each row is untouched.
  std::vector<u32> wide(4 * 3, 0xCDCDCDCD);
  // A pitch of 16 bytes is 4 words per row, so row 1 starts at index 4 and row 2 at index 8.
  image->copyToBuffer(wide.data(), 3, 3, ECF_A8R8G8B8, 16);
  EXPECT_EQ(wide[0], 0xFF102030u);
  EXPECT_EQ(wide[1], 0x00405060u);
  // The third column lies past the image's 2 pixels and is skipped.
  EXPECT_EQ(wide[2], 0xCDCDCDCDu);
  EXPECT_EQ(wide[4], 0x80708090u);
  // The target's third row lies below the image's 2 rows and is skipped.
  EXPECT_EQ(wide[8], 0xCDCDCDCDu);

  // Other format, pitch 0 meaning packed rows of the target format.
  std::vector<u8> rgb(2 * 2 * 3, 0xCD);
  image->copyToBuffer(rgb.data(), 2, 2, ECF_R8G8B8, 0);
  // Converting to R8G8B8 drops alpha and writes red, green, blue in memory order.
  const std::vector<u8> expected = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80, 0x90, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(rgb, expected);
}

TEST(ImageScaling, SameSizeCopyZeroesTheRestOfEachTargetRow) {
  ImagePtr image = makeImage(ECF_A1R5G5B5, 2, 2);
  image->fill(SColor(0xFFFFFFFF));
  std::vector<u16> target(3 * 2, 0xCDCD);
  // A pitch of 6 bytes is 3 words per row; the third word of each row lies past the image.
  image->copyScaledTo(target.data(), 2, 2, ECF_A1R5G5B5, 6);
  // Unlike copyToBuffer, which leaves the rest of a wider target row alone, the leftover word is
  // set to 0.
  EXPECT_EQ(target, (std::vector<u16>{0xFFFF, 0xFFFF, 0, 0xFFFF, 0xFFFF, 0}));
}

TEST(ImageScaling, NearestSamplingPicksFlooredSourcePixels) {
  ImagePtr image = makeImage(ECF_A8R8G8B8, 4, 4);
  for (u32 y = 0; y < 4; ++y)
    for (u32 x = 0; x < 4; ++x) image->setPixel(x, y, SColor(0xFF000000 | (y << 4 | x)));

  std::vector<u32> down(2 * 2);
  // Halving samples columns and rows 0 and 2: 0 * 4 / 2 = 0 and 1 * 4 / 2 = 2.
  image->copyScaledTo(down.data(), 2, 2, ECF_A8R8G8B8, 0);
  EXPECT_EQ(down, (std::vector<u32>{0xFF000000, 0xFF000002, 0xFF000020, 0xFF000022}));

  // 4 -> 3: steps of 4/3 sample columns 0, 1, 2.
  std::vector<u32> odd(3 * 1);
  image->copyScaledTo(odd.data(), 3, 1, ECF_A8R8G8B8, 0);
  EXPECT_EQ(odd, (std::vector<u32>{0xFF000000, 0xFF000001, 0xFF000002}));

  // Upscaling repeats pixels; the converter changes the format on the way.
  ImagePtr small = makeImage(ECF_A8R8G8B8, 2, 1);
  small->setPixel(0, 0, SColor(0xFFFF0000));
  small->setPixel(1, 0, SColor(0xFF0000FF));
  std::vector<u16> up(4 * 2);
  // Each target column samples x * 2 / 4: 0, 0.5, 1, 1.5 floor to 0, 0, 1, 1; both target rows
  // sample row 0.
  small->copyScaledTo(up.data(), 4, 2, ECF_R5G6B5, 0);
  EXPECT_EQ(up, (std::vector<u16>{0xF800, 0xF800, 0x001F, 0x001F, 0xF800, 0xF800, 0x001F, 0x001F}));
}

TEST(ImageScaling, LargeUpscaleNeverReadsPastTheLastPixel) {
  // The source buffer is exactly 12 bytes, so a read past pixel 2 would leave it.
  ImagePtr image(new CImage(ContentKey(), ECF_A8R8G8B8, Size(3, 1), new u8[12](), true, true));
  image->fill(SColor(0xFF00FF00));
  ImagePtr target = makeImage(ECF_A8R8G8B8, 16384, 1);
  // The last column samples 16383 * 3 / 16384, just under 3, which floors to pixel 2.
  image->copyScaledTo(target.get());
  EXPECT_EQ(target->getPixel(16383, 0).value, 0xFF00FF00u);
}

TEST(ImageScaling, ImageTargetOfSameSizeGetsABlitterCopy) {
  ImagePtr image = makeImage(ECF_A1R5G5B5, 2, 2);
  image->fill(SColor(0xFFFF0000));
  ImagePtr converted = makeImage(ECF_A8R8G8B8, 2, 2);
  image->copyScaledTo(converted.get());
  // Red 31 of the 5-bit source arrives as 0xFF, not 0xF8.
  EXPECT_EQ(converted->getPixel(1, 1).value, 0xFFFF0000u);
  // R5G6B5 -> A8R8G8B8 has no blitter kernel, so the same-size copy leaves the target alone.
  ImagePtr r565 = makeImage(ECF_R5G6B5, 2, 2);
  r565->fill(SColor(0xFFFFFFFF));
  ImagePtr untouched = makeImage(ECF_A8R8G8B8, 2, 2);
  r565->copyScaledTo(untouched.get());
  // The target was zeroed when made, so 0 shows that nothing was written.
  EXPECT_EQ(untouched->getPixel(0, 0).value, 0u);
}

TEST(ImageConstruction, ConvertingConstructorUsesTheBlitter) {
  ImagePtr source = makeImage(ECF_A1R5G5B5, 3, 2);
  source->fill(SColor(0xFF00FF00));
  // The new image takes the source's size and converts its pixels into A8R8G8B8.
  ImagePtr converted(new CImage(ContentKey(), ECF_A8R8G8B8, source.get()));
  EXPECT_EQ(converted->getSize(), Size(3, 2));
  EXPECT_EQ(converted->getPixel(2, 1).value, 0xFF00FF00u);

  // No kernel: size and memory, but the pixels are not written.
  ImagePtr r565 = makeImage(ECF_R5G6B5, 2, 2);
  r565->fill(SColor(0xFFFFFFFF));
  ImagePtr unconverted(new CImage(ContentKey(), ECF_A8R8G8B8, r565.get()));
  EXPECT_EQ(unconverted->getSize(), Size(2, 2));
  ASSERT_NE(unconverted->getData(), nullptr);
  // The memory is allocated and zeroed, so unconverted pixels read as 0.
  EXPECT_EQ(unconverted->getPixel(1, 1).value, 0u);

  // The cast picks the converting constructor for a null source, which gives an empty image.
  ImagePtr empty(new CImage(ContentKey(), ECF_A8R8G8B8, static_cast<const CImage*>(nullptr)));
  EXPECT_EQ(empty->getSize(), Size(0, 0));
  EXPECT_EQ(empty->getData(), nullptr);
}

TEST(ImageConstruction, PartConstructorCopiesTheRectangleAndStaysInsideTheSource) {
  ImagePtr source = makeImage(ECF_A8R8G8B8, 4, 4);
  for (u32 y = 0; y < 4; ++y)
    for (u32 x = 0; x < 4; ++x) source->setPixel(x, y, SColor(0xFF000000 | (y << 4 | x)));

  // Part pixel (x, y) comes from source (1 + x, 2 + y): (0, 0) is source (1, 2) = 0x21 and (1, 1)
  // is source (2, 3) = 0x32.
  ImagePtr part(new CImage(ContentKey(), source.get(), Pos(1, 2), Size(2, 2)));
  EXPECT_EQ(part->getColorFormat(), ECF_A8R8G8B8);
  EXPECT_EQ(part->getPixel(0, 0).value, 0xFF000021u);
  EXPECT_EQ(part->getPixel(1, 1).value, 0xFF000032u);

  // Reaching past the source's corners: only the overlapping pixels arrive, in place.
  ImagePtr overhang(new CImage(ContentKey(), source.get(), Pos(-1, 3), Size(3, 3)));
  EXPECT_EQ(overhang->getPixel(0, 0).value, 0u);
  EXPECT_EQ(overhang->getPixel(1, 0).value, 0xFF000030u);
  EXPECT_EQ(overhang->getPixel(2, 0).value, 0xFF000031u);
  EXPECT_EQ(overhang->getPixel(1, 1).value, 0u);
}

TEST(ImageBlitterOperations, FillRectAndBlendToChooseTheirOperation) {
  ImagePtr image = makeImage(ECF_A8R8G8B8, 4, 4);
  image->fill(SColor(0xFF000000));
  // The rectangle's lower-right corner is exclusive, so (1, 1) to (3, 3) fills (1, 1) through (2,
  // 2).
  image->fillRect(recti(1, 1, 3, 3), SColor(0xFFFFFFFF));
  EXPECT_EQ(image->getPixel(0, 0).value, 0xFF000000u);
  EXPECT_EQ(image->getPixel(1, 1).value, 0xFFFFFFFFu);
  EXPECT_EQ(image->getPixel(2, 2).value, 0xFFFFFFFFu);
  EXPECT_EQ(image->getPixel(3, 3).value, 0xFF000000u);
  // Translucent: blended, alpha 0.
  image->fillRect(recti(0, 0, 1, 1), SColor(0x80FFFFFF));
  EXPECT_EQ(image->getPixel(0, 0).value, 0x00808080u);
  // A rectangle hanging off the image is clipped; an inverted one fills nothing.
  image->fillRect(recti(3, -5, 10, 1), SColor(0xFF00FF00));
  EXPECT_EQ(image->getPixel(3, 0).value, 0xFF00FF00u);
  image->fillRect(recti(3, 3, 1, 1), SColor(0xFF0000FF));
  EXPECT_EQ(image->getPixel(2, 2).value, 0xFFFFFFFFu);

  ImagePtr sprite = makeImage(ECF_A8R8G8B8, 1, 1);
  sprite->setPixel(0, 0, SColor(0xFFFFFFFF));
  // The target starts zeroed, transparent black, and each blend below writes its own pixel.
  ImagePtr target = makeImage(ECF_A8R8G8B8, 2, 1);
  // Opaque white modulates nothing: the opaque source is written as is.
  sprite->blendTo(target.get(), Pos(0, 0), recti(0, 0, 1, 1), SColor(0xFFFFFFFF));
  EXPECT_EQ(target->getPixel(0, 0).value, 0xFFFFFFFFu);
  // Anything else modulates: 255 * 128 >> 8 = 127 alpha, blended over black.
  sprite->blendTo(target.get(), Pos(1, 0), recti(0, 0, 1, 1), SColor(0x80FFFFFF));
  EXPECT_EQ(target->getPixel(1, 0).getAlpha(), 0u);
  EXPECT_EQ(target->getPixel(1, 0).getRed(), 0x7Eu);
}

TEST(ImageFilters, BoxFilterAveragesAndAddsTheBias) {
  ImagePtr image = makeImage(ECF_A8R8G8B8, 4, 2);
  // Both 2 x 2 boxes average red: (10 + 20 + 30 + 40) / 4 = 25 and (100 + 100 + 100 + 104) / 4 =
  // 101.
  const u32 values[2][4] = {{10, 20, 100, 100}, {30, 40, 100, 104}};
  for (u32 y = 0; y < 2; ++y)
    for (u32 x = 0; x < 4; ++x) image->setPixel(x, y, SColor(255, values[y][x], 0, 255));

  ImagePtr half = makeImage(ECF_A8R8G8B8, 2, 1);
  image->copyBoxFilteredTo(half.get(), 0);
  EXPECT_EQ(half->getPixel(0, 0), SColor(255, 25, 0, 255));
  EXPECT_EQ(half->getPixel(1, 0), SColor(255, 101, 0, 255));

  // A 3-pixel box divides by 2 (the largest power of two not above 3); results are limited.
  ImagePtr third = makeImage(ECF_A8R8G8B8, 1, 1);
  ImagePtr row = makeImage(ECF_A8R8G8B8, 3, 1);
  row->fill(SColor(255, 100, 10, 0));
  // Red: 300 / 2 - (-20) = 170 is not what comes out; 300 / 2 = 150 then 150 - 20 = 130, so the
  // bias is added as given. Green 30 / 2 - 20 = -5 is limited to 0, and alpha 382 - 20 = 362 is
  // limited to 255.
  row->copyBoxFilteredTo(third.get(), -20);
  EXPECT_EQ(third->getPixel(0, 0), SColor(255, 130, 0, 0));
}

TEST(ImageFilters, InvertWithAndWithoutAlpha) {
  struct Case {
    ColorFormat format;
    bool withAlpha;
    u32 before, after;
  };
  const Case cases[] = {
      {ECF_A8R8G8B8, false, 0x80102030, 0x80EFDFCF},
      {ECF_A8R8G8B8, true, 0x80102030, 0x7FEFDFCF},
      {ECF_A1R5G5B5, false, 0xFFF8F8F8, 0xFF000000},
      {ECF_A1R5G5B5, true, 0xFFF8F8F8, 0x00000000},
      {ECF_R5G6B5, true, 0xFF000000, 0xFFF8FCF8},
      {ECF_R8G8B8, false, 0xFF102030, 0xFFEFDFCF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    ImagePtr image = makeImage(c.format, 3, 1);
    image->setPixel(2, 0, SColor(c.before));
    image->invert(c.withAlpha);
    EXPECT_EQ(image->getPixel(2, 0).value, c.after);
  }
}

TEST(ImageDrawing, LinesStopBeforeTheirEndAndAreClipped) {
  ImagePtr image = makeImage(ECF_A8R8G8B8, 4, 3);
  // The end point (3, 0) is left out, so only x 0 to 2 are drawn.
  image->drawLine(Pos(0, 0), Pos(3, 0), SColor(0xFFFFFFFF));
  EXPECT_EQ(image->getPixel(0, 0).value, 0xFFFFFFFFu);
  EXPECT_EQ(image->getPixel(2, 0).value, 0xFFFFFFFFu);
  EXPECT_EQ(image->getPixel(3, 0).value, 0u);

  // Diagonal from outside: clipped to (0, 1) .. (1, 2), the clipped end not drawn.
  image->drawLine(Pos(-1, 0), Pos(5, 6), SColor(0xFF0000FF));
  EXPECT_EQ(image->getPixel(0, 1).value, 0xFF0000FFu);
  EXPECT_EQ(image->getPixel(1, 2).value, 0u);

  // Entirely outside: nothing.
  image->drawLine(Pos(-5, -1), Pos(10, -1), SColor(0xFFFF0000));
  for (u32 x = 0; x < 4; ++x) EXPECT_NE(image->getPixel(x, 0).value, 0xFFFF0000u);

  // Steep lines walk along y.
  ImagePtr tall = makeImage(ECF_A8R8G8B8, 2, 5);
  // Four steps along y from (0, 0) toward (1, 4), ending at (1, 3) because the end point is left
  // out.
  tall->drawLine(Pos(0, 0), Pos(1, 4), SColor(0xFFFFFFFF));
  EXPECT_EQ(tall->getPixel(0, 0).value, 0xFFFFFFFFu);
  EXPECT_EQ(tall->getPixel(1, 3).value, 0xFFFFFFFFu);
  u32 drawn = 0;
  for (u32 y = 0; y < 5; ++y)
    for (u32 x = 0; x < 2; ++x) drawn += tall->getPixel(x, y).value != 0;
  // No pixel is drawn twice and none past the fourth.
  EXPECT_EQ(drawn, 4u);
}

TEST(ImageDrawing, TranslucentLinesBlendAndOnlySomeFormatsAreDrawn) {
  ImagePtr argb = makeImage(ECF_A8R8G8B8, 2, 1);
  argb->fill(SColor(0xFF000000));
  argb->drawLine(Pos(0, 0), Pos(1, 0), SColor(0x80FFFFFF));
  // The colour channels blend to 0x80 over black while alpha takes the line colour's 0x80.
  EXPECT_EQ(argb->getPixel(0, 0).value, 0x80808080u);  // the colour's alpha is written

  ImagePtr a1 = makeImage(ECF_A1R5G5B5, 2, 1);
  a1->drawLine(Pos(0, 0), Pos(1, 0), SColor(0x80FFFFFF));
  // f = 129 >> 3 = 16 of 32 steps: 31 * 16 >> 5 = 15 per channel, alpha bit set.
  EXPECT_EQ(word16(*a1.get(), 0, 0), 0x8000 | 15 << 10 | 15 << 5 | 15);

  ImagePtr r565 = makeImage(ECF_R5G6B5, 2, 1);
  r565->drawLine(Pos(0, 0), Pos(1, 0), SColor(0xFFFFFFFF));
  // The R5G6B5 image stays zeroed: lines are not drawn in that format.
  EXPECT_EQ(word16(*r565.get(), 0, 0), 0u);
}

TEST(ImageDrawing, EllipsesAreSymmetricAndFilledSpansReachTheEdge) {
  ImagePtr image = makeImage(ECF_A8R8G8B8, 9, 7);
  // Centre (4, 3) with radii 3 and 2 reaches columns 1 and 7 and rows 1 and 5.
  image->drawEllipse(Pos(4, 3), Pos(3, 2), SColor(0xFFFFFFFF));
  // The four extreme points and the symmetry of the outline.
  EXPECT_EQ(image->getPixel(1, 3).value, 0xFFFFFFFFu);
  EXPECT_EQ(image->getPixel(7, 3).value, 0xFFFFFFFFu);
  EXPECT_EQ(image->getPixel(4, 1).value, 0xFFFFFFFFu);
  EXPECT_EQ(image->getPixel(4, 5).value, 0xFFFFFFFFu);
  EXPECT_EQ(image->getPixel(4, 3).value, 0u);
  for (u32 y = 0; y < 7; ++y)
    for (u32 x = 0; x < 9; ++x) {
      // Mirroring across column 4 and row 3 of the 9 x 7 image maps x to 8 - x and y to 6 - y.
      EXPECT_EQ(image->getPixel(x, y), image->getPixel(8 - x, y)) << x << "," << y;
      EXPECT_EQ(image->getPixel(x, y), image->getPixel(x, 6 - y)) << x << "," << y;
    }

  // Filled, centred on the right edge: the last column is part of the fill.
  ImagePtr filled = makeImage(ECF_A8R8G8B8, 5, 5);
  // The centre sits on the last column, so the right half lies outside and is clipped; each row's
  // span runs from its left end to column 4.
  filled->fillEllipse(Pos(4, 2), Pos(2, 2), SColor(0xFFFFFFFF));
  EXPECT_EQ(filled->getPixel(4, 2).value, 0xFFFFFFFFu);
  EXPECT_EQ(filled->getPixel(2, 2).value, 0xFFFFFFFFu);
  EXPECT_EQ(filled->getPixel(4, 0).value, 0xFFFFFFFFu);
  // Column 1 is left of the radius-2 span, which starts at column 2.
  EXPECT_EQ(filled->getPixel(1, 2).value, 0u);
  // A translucent fill blends each pixel exactly once.
  ImagePtr blended = makeImage(ECF_A8R8G8B8, 7, 7);
  blended->fill(SColor(0xFF000000));
  blended->fillEllipse(Pos(3, 3), Pos(3, 3), SColor(0x80FFFFFF));
  for (u32 y = 0; y < 7; ++y)
    for (u32 x = 0; x < 7; ++x) {
      const u32 v = blended->getPixel(x, y).value;
      // A pixel blended twice would darken or lighten past 0x80 and fail this check.
      EXPECT_TRUE(v == 0xFF000000u || v == 0x80808080u) << x << "," << y << " " << std::hex << v;
    }
}
