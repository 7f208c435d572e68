// The blitter (kernel table, blends, clipping) and the colour converter (pixel pairs, named
// runs, whole-image routines, in-place swaps).
#include "engine/video/ColorConverter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "engine/core/Logger.h"
#include "engine/video/Blitter.h"
#include "engine/video/Image.h"
#include "tests/video/ImageTestSupport.h"

using namespace quarl;
using namespace quarl::video;

namespace {

using Size = dimension2d<u32>;
using Pos = vector2d<s32>;
using Bytes = std::vector<u8>;

using test::ImagePtr;
using test::LogRecorder;
using test::makeImage;
using test::setWord16;
using test::word16;

// Copy of all image bytes, for comparing a target before and after a blit.
Bytes imageBytes(const CImage& image) {
  return Bytes(image.getData(), image.getData() + image.getImageDataSizeInBytes());
}

// Pixel words as bytes lowest first, the layout the cases below give for 16- and 32-bit pixels in
// memory.
Bytes le16(u16 v) { return {static_cast<u8>(v), static_cast<u8>(v >> 8)}; }
Bytes le32(u32 v) {
  return {static_cast<u8>(v), static_cast<u8>(v >> 8), static_cast<u8>(v >> 16), static_cast<u8>(v >> 24)};
}

}  // namespace

// --- blitter

TEST(BlitKernels, OnlyTheListedFormatPairsHaveAKernel) {
  // Pairs as (target, source) that have a converting copy kernel; same-format copies are expected
  // to work for every format in the loop.
  const std::set<std::pair<s32, s32>> copies = {
      {ECF_A1R5G5B5, ECF_A8R8G8B8}, {ECF_A1R5G5B5, ECF_R8G8B8}, {ECF_A1R5G5B5, ECF_R5G6B5},
      {ECF_R5G6B5, ECF_R8G8B8},     {ECF_A4R4G4B4, ECF_A8R8G8B8}, {ECF_A8R8G8B8, ECF_A1R5G5B5},
      {ECF_A8R8G8B8, ECF_A4R4G4B4}, {ECF_A8R8G8B8, ECF_R8G8B8},   {ECF_R8G8B8, ECF_A1R5G5B5},
      {ECF_R8G8B8, ECF_A8R8G8B8},
  };
  // Expected kernel for each operation. Copies need equal formats or a listed pair. Alpha copies
  // need equal formats, A1R5G5B5 or A8R8G8B8. Fills depend on the target alone.
  auto expected = [&](BlitOperation op, s32 target, s32 source) {
    switch (op) {
      case BLIT_COPY:
        return source == target || copies.count({target, source}) != 0;
      case BLIT_COPY_ALPHA:
      case BLIT_COPY_ALPHA_COLOR:
        return source == target && (target == ECF_A1R5G5B5 || target == ECF_A8R8G8B8);
      case BLIT_FILL:
      case BLIT_FILL_BLEND:
        return target == ECF_A1R5G5B5 || target == ECF_A8R8G8B8;
    }
    return false;
  };

  LogRecorder log;
  for (BlitOperation op : {BLIT_FILL, BLIT_FILL_BLEND, BLIT_COPY, BLIT_COPY_ALPHA, BLIT_COPY_ALPHA_COLOR}) {
    // Loops over the formats by enum value from ECF_A1R5G5B5 to ECF_A8R8G8B8; a source of -1
    // stands for no source image.
    for (s32 target = ECF_A1R5G5B5; target <= ECF_A8R8G8B8; ++target) {
      for (s32 source = -1; source <= ECF_A8R8G8B8; ++source) {
        SCOPED_TRACE(testing::Message() << "op " << op << " to " << target << " from " << source);
        ImagePtr dst = makeImage(static_cast<ColorFormat>(target), 2, 2);
        ImagePtr src(source < 0 ? nullptr : new CImage(ContentKey(), static_cast<ColorFormat>(source), Size(2, 2)));
        // The source is filled with 0xFF and the target with 0x11, so any write the blit makes
        // shows up against before.
        if (src.get()) std::memset(src->getData(), 0xFF, src->getImageDataSizeInBytes());
        std::memset(dst->getData(), 0x11, dst->getImageDataSizeInBytes());
        const Bytes before = imageBytes(*dst.get());
        // Fills take their size from the source rectangle.
        const recti area(0, 0, 2, 2);
        const bool done = blit(op, dst.get(), nullptr, nullptr, src.get(), &area, 0xFFFFFFFF);
        // The values from BLIT_COPY on are the copy operations, which cannot succeed without a
        // source; fills need none.
        const bool copyWithoutSource = op >= BLIT_COPY && source < 0;
        EXPECT_EQ(done, !copyWithoutSource && expected(op, target, source));
        // A refused blit must leave every target byte as it was.
        if (!done) {
          EXPECT_EQ(imageBytes(*dst.get()), before);
        }
      }
    }
  }
  // The missing-kernel notice goes to the silent trace overload.
  EXPECT_TRUE(log.levels.empty());
  // A null target is refused.
  EXPECT_FALSE(blit(BLIT_FILL, nullptr, nullptr, nullptr, nullptr, nullptr, 0));
}

// Pixel 1 of a 2-pixel row is set and read back. For example, 0x12345678 stored in A4R4G4B4 keeps
// the nibbles 1, 3, 5, 7 and reads back as 0x10305070.
TEST(BlitKernels, CopiesConvertEachPixel) {
  struct Case {
    ColorFormat target, source;
    u32 color;     // written into the source with setPixel
    u32 expected;  // read back from the target with getPixel
  };
  const Case cases[] = {
      {ECF_A1R5G5B5, ECF_A8R8G8B8, 0x7FFF8000, 0x00FF8400},  // alpha bit from bit 31
      {ECF_A1R5G5B5, ECF_R8G8B8, 0x00102030, 0xFF102131},    // opaque, top bits kept
      {ECF_A1R5G5B5, ECF_R5G6B5, 0xFF0C0C0C, 0xFF080808},    // green loses its lowest bit
      {ECF_R5G6B5, ECF_R8G8B8, 0xFF0C0C0C, 0xFF080C08},
      {ECF_A4R4G4B4, ECF_A8R8G8B8, 0x8F1FE0FF, 0x8010E0F0},
      {ECF_A8R8G8B8, ECF_A1R5G5B5, 0x80FF0000, 0xFFFF0000},
      {ECF_A8R8G8B8, ECF_A4R4G4B4, 0x12345678, 0x10305070},
      {ECF_A8R8G8B8, ECF_R8G8B8, 0x00102030, 0xFF102030},
      {ECF_R8G8B8, ECF_A1R5G5B5, 0x80808080, 0xFF848484},
      {ECF_R8G8B8, ECF_A8R8G8B8, 0x00102030, 0xFF102030},
      {ECF_A4R4G4B4, ECF_A4R4G4B4, 0x12345678, 0x10305070},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.source << " -> " << c.target);
    ImagePtr src = makeImage(c.source, 2, 1);
    src->setPixel(1, 0, SColor(c.color));
    ImagePtr dst = makeImage(c.target, 2, 1);
    EXPECT_TRUE(blit(BLIT_COPY, dst.get(), nullptr, nullptr, src.get(), nullptr, 0));
    EXPECT_EQ(dst->getPixel(1, 0).value, c.expected);
  }
}

TEST(BlitBlends, AlphaCopiesKeepReplaceOrBlend) {
  struct Case {
    u32 source, target, expected;
  };
  const Case cases[] = {
      {0x00FFFFFF, 0xFF0000FF, 0xFF0000FF},  // transparent: target kept
      {0xFFFF0000, 0xFF0000FF, 0xFFFF0000},  // opaque: source written, its alpha too
      {0x80FF0000, 0xFF0000FF, 0x0080007E},  // f = 129: red 128, blue 126, alpha 0
  };
  for (const Case& c : cases) {
    ImagePtr src = makeImage(ECF_A8R8G8B8, 1, 1);
    ImagePtr dst = makeImage(ECF_A8R8G8B8, 1, 1);
    src->setPixel(0, 0, SColor(c.source));
    dst->setPixel(0, 0, SColor(c.target));
    EXPECT_TRUE(blit(BLIT_COPY_ALPHA, dst.get(), nullptr, nullptr, src.get(), nullptr, 0));
    EXPECT_EQ(dst->getPixel(0, 0).value, c.expected) << std::hex << c.source;
  }

  ImagePtr src16 = makeImage(ECF_A1R5G5B5, 2, 1);
  ImagePtr dst16 = makeImage(ECF_A1R5G5B5, 2, 1);
  setWord16(*src16.get(), 0, 0, 0xFC00);
  setWord16(*src16.get(), 1, 0, 0x7C00);  // no alpha bit: not copied
  setWord16(*dst16.get(), 0, 0, 0x1234);
  setWord16(*dst16.get(), 1, 0, 0x1234);
  blit(BLIT_COPY_ALPHA, dst16.get(), nullptr, nullptr, src16.get(), nullptr, 0);
  EXPECT_EQ(word16(*dst16.get(), 0, 0), 0xFC00);
  EXPECT_EQ(word16(*dst16.get(), 1, 0), 0x1234);
}

TEST(BlitBlends, ColourModulatedCopies) {
  // A8R8G8B8: every channel times the colour's >> 8, then the alpha copy's rule.
  struct Case {
    u32 source, color, target, expected;
  };
  const Case cases[] = {
      {0xFF804020, 0x00FFFFFF, 0xFF123456, 0xFF123456},  // modulated alpha 0: kept
      {0xFFFFFFFF, 0x80FFFFFF, 0xFF000000, 0x007E7E7E},  // alpha 127, channels 254
      {0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000, 0x00FDFDFD},  // 254 is still a blend
  };
  for (const Case& c : cases) {
    ImagePtr src = makeImage(ECF_A8R8G8B8, 1, 1);
    ImagePtr dst = makeImage(ECF_A8R8G8B8, 1, 1);
    src->setPixel(0, 0, SColor(c.source));
    dst->setPixel(0, 0, SColor(c.target));
    blit(BLIT_COPY_ALPHA_COLOR, dst.get(), nullptr, nullptr, src.get(), nullptr, c.color);
    EXPECT_EQ(dst->getPixel(0, 0).value, c.expected) << std::hex << c.source << " " << c.color;
  }

  // A1R5G5B5: five-bit products >> 5, written only where both alpha bits are set.
  struct Case16 {
    u16 source;
    u32 color;
    u16 expected;
  };
  const Case16 cases16[] = {
      {0xFFFF, 0x80808080, 0x8000 | 15 << 10 | 15 << 5 | 15},
      {0xFFFF, 0xFFFF0000, 0xFC00 - (1 << 10)},  // 31 * 31 >> 5 = 30
      {0x7FFF, 0xFFFFFFFF, 0x1111},               // source alpha clear
      {0xFFFF, 0x7FFFFFFF, 0x1111},               // colour alpha clear
  };
  // The target starts at 0x1111, so skipped writes show. In the first case the colour channel 0x80
  // is 16 in five bits, and 31 * 16 >> 5 = 15 for each channel.
  for (const Case16& c : cases16) {
    ImagePtr src = makeImage(ECF_A1R5G5B5, 1, 1);
    ImagePtr dst = makeImage(ECF_A1R5G5B5, 1, 1);
    setWord16(*src.get(), 0, 0, c.source);
    setWord16(*dst.get(), 0, 0, 0x1111);
    blit(BLIT_COPY_ALPHA_COLOR, dst.get(), nullptr, nullptr, src.get(), nullptr, c.color);
    EXPECT_EQ(word16(*dst.get(), 0, 0), c.expected) << std::hex << c.source << " " << c.color;
  }
}

TEST(BlitBlends, BlendedFills) {
  // The 1 by 1 area, passed as the source rectangle, gives the fill its size; no source image is
  // passed.
  const recti area(0, 0, 1, 1);
  ImagePtr argb = makeImage(ECF_A8R8G8B8, 1, 1);
  argb->setPixel(0, 0, SColor(0xFF000000));
  EXPECT_TRUE(blit(BLIT_FILL_BLEND, argb.get(), nullptr, nullptr, nullptr, &area, 0x80FFFFFF));
  EXPECT_EQ(argb->getPixel(0, 0).value, 0x00808080u);
  // From white towards black the wrapped differences still land on each channel: the
  // logical shift of the wrapped product floors 255 - 128.5 to 126.
  argb->setPixel(0, 0, SColor(0xFFFFFFFF));
  blit(BLIT_FILL_BLEND, argb.get(), nullptr, nullptr, nullptr, &area, 0x80000000);
  EXPECT_EQ(argb->getPixel(0, 0).value, 0x007E7E7Eu);
  // Alpha 0 leaves the channels but still clears the alpha byte.
  argb->setPixel(0, 0, SColor(0xFF123456));
  blit(BLIT_FILL_BLEND, argb.get(), nullptr, nullptr, nullptr, &area, 0x00FFFFFF);
  EXPECT_EQ(argb->getPixel(0, 0).value, 0x00123456u);

  // A1R5G5B5: f = alpha >> 3 of 32 steps; the target's alpha bit stays as it was.
  struct Case16 {
    u16 target;
    u32 color;
    u16 expected;
  };
  const Case16 cases16[] = {
      {0x8000, 0x80FFFFFF, 0x8000 | 15 << 10 | 15 << 5 | 15},
      {0x0000, 0x80FFFFFF, 15 << 10 | 15 << 5 | 15},
      {0xFFFF, 0x80000000, 0x8000 | 15 << 10 | 15 << 5 | 15},
      {0x801F, 0xFFFF0000, 0x8000 | 30 << 10},  // f = 31: red 31 * 31 >> 5 = 30, blue floors to 0
  };
  // First case: f = 0x80 >> 3 = 16, and each channel moving from 0 towards 31 becomes 31 * 16 >> 5
  // = 15.
  for (const Case16& c : cases16) {
    ImagePtr image = makeImage(ECF_A1R5G5B5, 1, 1);
    setWord16(*image.get(), 0, 0, c.target);
    blit(BLIT_FILL_BLEND, image.get(), nullptr, nullptr, nullptr, &area, c.color);
    EXPECT_EQ(word16(*image.get(), 0, 0), c.expected) << std::hex << c.target << " " << c.color;
  }
}

TEST(BlitClipping, CopiesLandWhereTheyShouldAtEveryEdge) {
  // Source pixels carry their coordinates; the reference maps every target pixel back.
  ImagePtr source = makeImage(ECF_A8R8G8B8, 3, 3);
  // The + 1 keeps every source value non-zero, so a 0 in the fresh target marks a pixel the copy
  // did not write; the pixel at x 2, y 1 holds 0xFF000103.
  for (u32 y = 0; y < 3; ++y)
    for (u32 x = 0; x < 3; ++x) source->setPixel(x, y, SColor(0xFF000000 | ((y << 8 | x) + 1)));

  struct Case {
    Pos position;
    const recti* clip;
    const recti* sourceRect;
  };
  // inner clips to 1-3 on each axis, huge reaches past the target, sliver leaves only column 2,
  // and empty has zero width, so nothing may be written.
  const recti inner(1, 1, 4, 4), huge(-10, -10, 20, 20), sliver(2, 0, 3, 5), empty(2, 2, 2, 4);
  // Source rectangles inside the 3 by 3 source, hanging over its top-left corner, and reaching
  // past its bottom-right corner.
  const recti sourceInside(1, 0, 3, 2), sourceOver(-1, -1, 2, 2), sourceBeyond(2, 2, 5, 5);
  const Case cases[] = {
      {{1, 1}, nullptr, nullptr},   {{-2, 1}, nullptr, nullptr},    {{3, 1}, nullptr, nullptr},
      {{1, -2}, nullptr, nullptr},  {{1, 3}, nullptr, nullptr},     {{-1, -1}, nullptr, nullptr},
      {{4, 4}, nullptr, nullptr},   {{5, 0}, nullptr, nullptr},     {{-3, 0}, nullptr, nullptr},
      {{0, 0}, &inner, nullptr},    {{-1, 2}, &inner, nullptr},     {{3, 3}, &inner, nullptr},
      {{0, 0}, &huge, nullptr},     {{0, 1}, &sliver, nullptr},     {{2, 2}, &empty, nullptr},
      {{0, 0}, nullptr, &sourceInside}, {{4, 0}, nullptr, &sourceInside}, {{0, 0}, nullptr, &sourceOver},
      {{3, 3}, nullptr, &sourceOver},   {{0, 0}, &inner, &sourceBeyond},  {{-2, -2}, nullptr, &sourceBeyond},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "at " << c.position.x << "," << c.position.y << " clip "
                                    << (c.clip ? c.clip->upperLeft.x : -99) << " source "
                                    << (c.sourceRect ? c.sourceRect->upperLeft.x : -99));
    ImagePtr target = makeImage(ECF_A8R8G8B8, 5, 5);
    const bool done = blit(BLIT_COPY, target.get(), c.clip, &c.position, source.get(), c.sourceRect, 0);

    // Reference model: an absent clip means the whole 5 by 5 target, and an absent source
    // rectangle means the whole source.
    const recti clip = c.clip ? *c.clip : recti(0, 0, 5, 5);
    const recti from = c.sourceRect ? *c.sourceRect : recti(0, 0, 3, 3);
    bool anyWritten = false;
    for (s32 ty = 0; ty < 5; ++ty) {
      for (s32 tx = 0; tx < 5; ++tx) {
        // Each target pixel maps back through the position and the rectangle's corner. At position
        // -2;1 with no rectangles, target column 0 takes source column 2, and rows 1-3 take source
        // rows 0-2.
        const s32 sx = tx - c.position.x + from.upperLeft.x, sy = ty - c.position.y + from.upperLeft.y;
        const bool inClip = tx >= clip.upperLeft.x && tx < clip.lowerRight.x && ty >= clip.upperLeft.y &&
                            ty < clip.lowerRight.y;
        // The source rectangle is cut to the source image, so the parts of sourceOver and
        // sourceBeyond outside 0-2 copy nothing.
        const bool inSource = sx >= std::max(from.upperLeft.x, 0) && sx < std::min(from.lowerRight.x, 3) &&
                              sy >= std::max(from.upperLeft.y, 0) && sy < std::min(from.lowerRight.y, 3);
        const u32 expected = inClip && inSource ? source->getPixel(sx, sy).value : 0;
        anyWritten |= expected != 0;
        EXPECT_EQ(target->getPixel(tx, ty).value, expected) << tx << "," << ty;
      }
    }
    // blit must report true exactly when some pixel was expected to change.
    EXPECT_EQ(done, anyWritten);
  }
}

// --- colour converter

TEST(ConvertPixels, SupportedPairsFollowTheirRules) {
  struct Case {
    ColorFormat source;
    Bytes in;
    ColorFormat target;
    Bytes out;
  };
  const Bytes a1 = le16(0xC543);  // alpha, red 0x11, green 0x0A, blue 0x03
  const Bytes r565 = le16(0x1234);  // red 0x02, green 0x11, blue 0x14
  const Bytes rgb = {0x88, 0x44, 0x22};
  // Worked case: R8G8B8 {0x88, 0x44, 0x22} holds red first. Converted to A1R5G5B5, each byte >> 3
  // gives 17, 8 and 4, and 0x8000 | 17 << 10 | 8 << 5 | 4 = 0xC504. The same colour as an A8R8G8B8
  // word stored lowest byte first starts with blue.
  const Case cases[] = {
      {ECF_A1R5G5B5, le16(0xFC00), ECF_R8G8B8, {248, 0, 0}},
      {ECF_A1R5G5B5, a1, ECF_R8G8B8, {0x88, 0x50, 0x18}},  // bare << 3, no low-bit fill
      {ECF_A1R5G5B5, a1, ECF_R5G6B5, le16(0x8A83)},
      {ECF_A1R5G5B5, a1, ECF_A8R8G8B8, le32(0xFF8C5218)},
      {ECF_A1R5G5B5, le16(0x4543), ECF_A8R8G8B8, le32(0x008C5218)},
      {ECF_R5G6B5, r565, ECF_A1R5G5B5, le16(0x8914)},
      {ECF_R5G6B5, r565, ECF_R8G8B8, {0x10, 0x44, 0xA0}},
      {ECF_R5G6B5, r565, ECF_A8R8G8B8, le32(0xFF1044A0)},
      {ECF_R8G8B8, rgb, ECF_A1R5G5B5, le16(0xC504)},
      {ECF_R8G8B8, rgb, ECF_R5G6B5, le16(0x8A24)},
      {ECF_R8G8B8, rgb, ECF_A8R8G8B8, le32(0xFF884422)},
      {ECF_A8R8G8B8, le32(0x7F884422), ECF_A1R5G5B5, le16(0x4504)},
      {ECF_A8R8G8B8, le32(0x80884422), ECF_A1R5G5B5, le16(0xC504)},
      {ECF_A8R8G8B8, le32(0x7F884422), ECF_A4R4G4B4, le16(0x7842)},
      {ECF_A8R8G8B8, le32(0x7F884422), ECF_R5G6B5, le16(0x8A24)},
      {ECF_A8R8G8B8, le32(0x7F884422), ECF_R8G8B8, rgb},
      {ECF_A4R4G4B4, le16(0xABCD), ECF_A4R4G4B4, le16(0xABCD)},
      {ECF_R8G8B8, rgb, ECF_R8G8B8, rgb},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.source << " -> " << c.target);
    // Two pixels, the second from an odd address, to cover runs and unaligned access.
    Bytes in(1);
    in.insert(in.end(), c.in.begin(), c.in.end());
    in.insert(in.end(), c.in.begin(), c.in.end());
    // Guard bytes of 0xEE before and after the two output pixels catch any write outside them.
    Bytes out(c.out.size() * 2 + 2, 0xEE);
    CColorConverter::convertPixels(in.data() + 1, c.source, 2, out.data() + 1, c.target);
    Bytes expected(out.size(), 0xEE);
    std::copy(c.out.begin(), c.out.end(), expected.begin() + 1);
    std::copy(c.out.begin(), c.out.end(), expected.begin() + 1 + c.out.size());
    EXPECT_EQ(out, expected);
  }
}

// Every pair from -1 to 12 is tried, values past ECF_A8R8G8B8 included. A format copied to itself
// is skipped only if it is one of the known ones.
TEST(ConvertPixels, UnsupportedPairsWriteNothing) {
  const std::set<std::pair<s32, s32>> supported = {
      {ECF_A1R5G5B5, ECF_R5G6B5}, {ECF_A1R5G5B5, ECF_R8G8B8},   {ECF_A1R5G5B5, ECF_A8R8G8B8},
      {ECF_R5G6B5, ECF_A1R5G5B5}, {ECF_R5G6B5, ECF_R8G8B8},     {ECF_R5G6B5, ECF_A8R8G8B8},
      {ECF_R8G8B8, ECF_A1R5G5B5}, {ECF_R8G8B8, ECF_R5G6B5},     {ECF_R8G8B8, ECF_A8R8G8B8},
      {ECF_A8R8G8B8, ECF_A1R5G5B5}, {ECF_A8R8G8B8, ECF_A4R4G4B4}, {ECF_A8R8G8B8, ECF_R5G6B5},
      {ECF_A8R8G8B8, ECF_R8G8B8},
  };
  const u8 in[16] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 1, 2, 3, 4, 5, 6, 7, 8};
  for (s32 from = -1; from <= 12; ++from) {
    for (s32 to = -1; to <= 12; ++to) {
      const bool known = from >= 0 && from <= ECF_A8R8G8B8;
      if ((from == to && known) || supported.count({from, to})) continue;
      Bytes out(16, 0xEE);
      CColorConverter::convertPixels(in, static_cast<ColorFormat>(from), 2, out.data(), static_cast<ColorFormat>(to));
      EXPECT_EQ(out, Bytes(16, 0xEE)) << from << " -> " << to;
    }
  }
}

TEST(ConvertRuns, ByteOrdersAndWordRotations) {
  struct Case {
    void (*convert)(const void*, u32, void*);
    Bytes in;
    Bytes out;
  };
  // A4R4G4B4ToR4G4B4A4 rotates the word left by one nibble. The last R3G3B2 byte is red's top
  // three bits, green's top three shifted right 3 and blue's top two shifted right 6: 0xA0 | 0x60
  // >> 3 | 0x40 >> 6.
  const Case cases[] = {
      {CColorConverter::convertA1R5G5B5ToB8G8R8, le16(0xC543), {0x18, 0x50, 0x88}},
      {CColorConverter::convertR5G6B5ToB8G8R8, le16(0x1234), {0xA0, 0x44, 0x10}},
      {CColorConverter::convertA8R8G8B8ToB8G8R8, le32(0x11223344), {0x44, 0x33, 0x22}},
      {CColorConverter::convertR8G8B8ToB8G8R8, {1, 2, 3}, {3, 2, 1}},
      {CColorConverter::convertB8G8R8ToA8R8G8B8, {1, 2, 3}, le32(0xFF030201)},
      {CColorConverter::convertA8R8G8B8ToA8B8G8R8, le32(0x11223344), le32(0x11443322)},
      {CColorConverter::convertA8R8G8B8ToR8G8B8A8, le32(0x11223344), le32(0x22334411)},
      {CColorConverter::convertA1R5G5B5ToR5G5B5A1, le16(0x8001), le16(0x0003)},
      {CColorConverter::convertA4R4G4B4ToR4G4B4A4, le16(0x1234), le16(0x2341)},
      {CColorConverter::convertR5G6B5ToB5G6R5, le16(0xF801), le16(0x081F)},
      {CColorConverter::convertA8R8G8B8ToR3G3B2, le32(0xFFE0E0C0), {0xFF}},
      {CColorConverter::convertA8R8G8B8ToR3G3B2, le32(0x00A06040), {0xA0 | 0x0C | 0x01}},
  };
  for (const Case& c : cases) {
    Bytes out(c.out.size(), 0xEE);
    // Each routine converts a run of one pixel.
    c.convert(c.in.data(), 1, out.data());
    EXPECT_EQ(out, c.out);
  }
}

TEST(ConvertImages, PaletteAndBitImagesWithPaddingAndFlip) {
  // 1 bit: 10 pixels need two bytes per row, then one pad byte.
  const u8 bits[] = {0b10100000, 0b01000000, 0xAA, 0b00000000, 0b10000000, 0xAA};
  u16 out1[20];
  // Width 10, height 2, one pad byte per row, flipped. Bits are read from the high end of each
  // byte: row 0 sets pixels 0, 2 and 9, and row 1 only pixel 8. A set bit gives 0xFFFF and a clear
  // one 0x8000.
  CColorConverter::convert1BitTo16Bit(bits, out1, 10, 2, 1, true);
  // Flipped: the second source row comes first.
  for (u32 x = 0; x < 10; ++x) EXPECT_EQ(out1[x], x == 8 ? 0xFFFF : 0x8000) << x;
  for (u32 x = 0; x < 10; ++x) EXPECT_EQ(out1[10 + x], (x == 0 || x == 2 || x == 9) ? 0xFFFF : 0x8000) << x;

  const u32 palette[16] = {0x00000000, 0xFFFF0000, 0x0000FF00, 0x800000FF};
  const u8 nibbles[] = {0x12, 0x30, 0xAA};  // three pixels, one pad byte
  u16 out4[3];
  // The high nibble is the first pixel, so 0x12, 0x30 give indices 1, 2, 3; the low nibble 0 goes
  // unused and 0xAA is the pad.
  CColorConverter::convert4BitTo16Bit(nibbles, out4, 3, 1, palette, 1, false);
  EXPECT_EQ(out4[0], 0xFC00);
  EXPECT_EQ(out4[1], 0x83E0);  // always opaque
  EXPECT_EQ(out4[2], 0x801F);

  const u8 indices[] = {3, 0, 0xAA, 1, 2, 0xAA};
  u16 out8[4];
  // Rows of two indices with one pad byte: 3, 0, then 1, 2. Palette entry 0 has alpha 0 yet
  // becomes opaque black, 0x8000.
  CColorConverter::convert8BitTo16Bit(indices, out8, 2, 2, palette, 1, false);
  EXPECT_EQ((std::vector<u16>(out8, out8 + 4)), (std::vector<u16>{0x801F, 0x8000, 0xFC00, 0x83E0}));
}

TEST(ConvertImages, RowCopiesSwapsAndResize) {
  const u8 rgb[] = {1, 2, 3, 4, 5, 6, 0xAA, 7, 8, 9, 10, 11, 12, 0xAA};
  u8 out24[12];
  // Two 3-byte pixels per row plus a pad byte, flipped and with each pixel's bytes reversed: the
  // second row, 7-12, comes first as 9, 8, 7, 12, 11, 10.
  CColorConverter::convert24BitTo24Bit(rgb, out24, 2, 2, 1, true, true);
  EXPECT_EQ(Bytes(out24, out24 + 12), (Bytes{9, 8, 7, 12, 11, 10, 3, 2, 1, 6, 5, 4}));

  const u16 words[] = {1, 2, 0xAAAA, 3, 4, 0xAAAA};
  u16 out16[4];
  // A pad of 2 bytes skips one 0xAAAA word per row.
  CColorConverter::convert16BitTo16Bit(words, out16, 2, 2, 2, false);
  EXPECT_EQ((std::vector<u16>(out16, out16 + 4)), (std::vector<u16>{1, 2, 3, 4}));

  const u32 dwords[] = {1, 2, 3, 4};
  u32 out32[4];
  // No padding; the flip swaps the two rows.
  CColorConverter::convert32BitTo32Bit(dwords, out32, 2, 2, 0, true);
  EXPECT_EQ((std::vector<u32>(out32, out32 + 4)), (std::vector<u32>{3, 4, 1, 2}));

  const u16 small[] = {0xFC00, 0x801F};
  u32 big[4 * 2];
  // A 2 by 1 source is scaled to a 4 by 2 target: each pixel fills two columns and the row is
  // repeated, with 0xFC00 becoming opaque red, 0xFFFF0000.
  CColorConverter::convert16BitToA8R8G8B8AndResize(small, big, 4, 2, 2, 1);
  EXPECT_EQ((std::vector<u32>(big, big + 8)),
            (std::vector<u32>{0xFFFF0000, 0xFFFF0000, 0xFF0000FF, 0xFF0000FF, 0xFFFF0000, 0xFFFF0000, 0xFF0000FF,
                              0xFF0000FF}));

  // In place, touching only width pixels of each pitch-long row.
  u8 area[2 * 8];
  for (u32 i = 0; i < sizeof area; ++i) area[i] = static_cast<u8>(i);
  // Rows of 2 pixels of 3 bytes each, with a pitch of 8, so bytes 6, 7, 14 and 15 stay as they
  // were.
  CColorConverter::swapR8G8B8ToB8G8R8(area, 2, 2, 8);
  EXPECT_EQ(Bytes(area, area + 16), (Bytes{2, 1, 0, 5, 4, 3, 6, 7, 10, 9, 8, 13, 12, 11, 14, 15}));
  u32 argb[3] = {0x11223344, 0x55667788, 0x99AABBCC};
  // One pixel per 4-byte row over three rows; red and blue trade bytes, while alpha and green
  // stay.
  CColorConverter::swapA8R8G8B8ToA8B8G8R8(argb, 1, 3, 4);
  EXPECT_EQ((std::vector<u32>(argb, argb + 3)), (std::vector<u32>{0x11443322, 0x55887766, 0x99CCBBAA}));
  u16 a1[2] = {0x8001, 0x4000};
  // Each word rotates left by one bit: 0x8001 becomes 0x0003 and 0x4000 becomes 0x8000.
  CColorConverter::swapA1R5G5B5ToR5G5B5A1(a1, 2, 1, 4);
  EXPECT_EQ(a1[0], 0x0003);
  EXPECT_EQ(a1[1], 0x8000);
}
