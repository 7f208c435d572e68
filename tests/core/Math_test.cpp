/*
 * Tests the engine's math value types and their text forms. 2D vectors and rects compare exactly,
 * while 3D vectors allow a tolerance, and SColor packs alpha, red, green and blue into one 32-bit
 * value with float-colour conversion both ways. The writers join floats of up to six decimals with
 * semicolons, and the readers skip any character that cannot start a number. Colours are written
 * and read as hex digits, and the last test writes each value and reads it back unchanged.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Math.h"

namespace quarl {
namespace {

// --- vectors, sizes and rectangles ---

TEST(Vector2d, ArithmeticAndExactEquality) {
  const vector2df a(1.5f, -2.0f);
  const vector2df b(0.5f, 4.0f);
  EXPECT_EQ(a + b, vector2df(2.0f, 2.0f));
  EXPECT_EQ(a - b, vector2df(1.0f, -6.0f));
  EXPECT_EQ(a * 2.0f, vector2df(3.0f, -4.0f));
  EXPECT_EQ(vector2df(), vector2df(0.0f, 0.0f));
  // No tolerance for 2D vectors, unlike 3D ones.
  EXPECT_NE(vector2df(1.0f, 2.0f), vector2df(1.0000005f, 2.0f));
  EXPECT_EQ(vector2di(3, -4), vector2di(3, -4));
  EXPECT_NE(vector2di(3, -4), vector2di(3, 4));
}

TEST(Vector2d, RotateByWholeDegreesUsesTheTable) {
  struct Case {
    s32 degrees;
    f32 x, y;
  };
  // Quarter turns are exact because the table holds exact 0 and +-1.
  for (Case c : {Case{90, 0.0f, 1.0f}, Case{-90, 0.0f, -1.0f}, Case{450, 0.0f, 1.0f}, Case{180, -1.0f, 0.0f},
                 Case{-270, 0.0f, 1.0f}, Case{360, 1.0f, 0.0f}}) {
    vector2df v(1.0f, 0.0f);
    v.rotateBy(c.degrees);
    // Exact equality holds only because quarter turns give exact results; 450 and -270 reduce to
    // 90, and 360 returns to the start.
    EXPECT_EQ(v, vector2df(c.x, c.y)) << c.degrees;
  }
  // Both new coordinates come from the old pair: cos 30 = table[120], sin 30 = 0.5.
  vector2df v(2.0f, 3.0f);
  v.rotateBy(30);
  // x' = x cos − y sin and y' = x sin + y cos, so the new y must still use the old x.
  EXPECT_EQ(v.x, 2.0f * 0.866025388f - 3.0f * 0.5f);
  EXPECT_EQ(v.y, 2.0f * 0.5f + 3.0f * 0.866025388f);
}

TEST(Vector3d, EqualityAllowsTheRoundingTolerance) {
  // A difference of 5e-7 falls within the default tolerance, but 1e-5 does not.
  EXPECT_EQ(vector3df(1, 2, 3), vector3df(1.0000005f, 2, 3));
  EXPECT_NE(vector3df(1, 2, 3), vector3df(1.00001f, 2, 3));
  EXPECT_NE(vector3df(1, 2, 3), vector3df(1, 2, 3.00001f));
  // Both ends of the tolerance band are inside.
  EXPECT_TRUE(vector3df(0, 0, 0).equals(vector3df(0.5f, -0.5f, 0), 0.5f));
  EXPECT_FALSE(vector3df(0, 0, 0).equals(vector3df(0.50001f, 0, 0), 0.5f));
  EXPECT_EQ(vector3df(1, 2, 3) + vector3df(1, 1, 1), vector3df(2, 3, 4));
  EXPECT_EQ(vector3df(1, 2, 3) - vector3df(1, 1, 1), vector3df(0, 1, 2));
  EXPECT_EQ(vector3df(1, 2, 3) * 0.5f, vector3df(0.5f, 1, 1.5f));
}

TEST(Rect, CornersSizesAndEquality) {
  // Built from a corner and a size, the far corner is (−5 + 20, 10 + 30) = (15, 40).
  const recti fromSize(vector2di(-5, 10), dimension2d<u32>(20, 30));
  EXPECT_EQ(fromSize, recti(-5, 10, 15, 40));
  EXPECT_EQ(fromSize.getWidth(), 20);
  EXPECT_EQ(fromSize.getHeight(), 30);

  rectf r;
  EXPECT_EQ(r, rectf(0, 0, 0, 0));
  // set takes two corners, so the width is 65 − 1 = 64.
  r.set(1, 2, 65, 34);
  EXPECT_EQ(r.getWidth(), 64.0f);
  EXPECT_EQ(r.getHeight(), 32.0f);
  EXPECT_NE(r, rectf(1, 2, 65, 34.000004f));
}

// --- colours ---

TEST(SColor, PacksChannelsKeepingOnlyTheirLowBytes) {
  const SColor c(0x12, 0x34, 0x56, 0x78);
  // The constructor takes alpha, red, green, blue, and alpha lands in the highest byte.
  EXPECT_EQ(c.value, 0x12345678u);
  EXPECT_EQ(c.getAlpha(), 0x12u);
  EXPECT_EQ(c.getRed(), 0x34u);
  EXPECT_EQ(c.getGreen(), 0x56u);
  EXPECT_EQ(c.getBlue(), 0x78u);
  // Each channel keeps its low 8 bits: 0x1FF gives FF and 0x2CD gives CD.
  EXPECT_EQ(SColor(0x1FF, 0x1AB, 0x2CD, 0x3EF).value, 0xFFABCDEFu);
}

TEST(SColor, InterpolationTruncatesAndWrapsOutsideTheUnitRange) {
  const SColor red(255, 255, 0, 0);
  const SColor blue(255, 0, 0, 255);
  // The first colour is weighted by t and the other by 1 − t: 255 × 0.5 = 127.5 truncates to 127.
  EXPECT_EQ(red.getInterpolated(blue, 0.5f), SColor(255, 127, 0, 127));
  EXPECT_EQ(red.getInterpolated(blue, 1.0f), red);
  EXPECT_EQ(red.getInterpolated(blue, 0.0f), blue);
  // t = 2: red 510 keeps its low byte 254, blue -255 becomes 1.
  EXPECT_EQ(red.getInterpolated(blue, 2.0f), SColor(255, 254, 0, 1));
}

TEST(SColor, MultiplyScalesEveryChannelByOneOver255) {
  const SColor white(0xFFFFFFFFu);
  EXPECT_EQ(white.multiply(white), white);
  // Each channel becomes a × b / 255: 128 × 128 / 255 = 64.25, which becomes 64.
  EXPECT_EQ(SColor(128, 128, 255, 0).multiply(SColor(255, 128, 128, 77)), SColor(128, 64, 128, 0));
}

TEST(SColorf, ConvertsToAndFromThePackedForm) {
  const SColorf white{SColor(0xFFFFFFFFu)};
  EXPECT_EQ(white, SColorf(1, 1, 1, 1));
  EXPECT_EQ(white.toSColor(), SColor(0xFFFFFFFFu));
  EXPECT_EQ(SColorf(SColor(0u)), SColorf(0, 0, 0, 0));
  // Each product truncates toward zero.
  EXPECT_EQ(SColorf(0.5f, 0.999f, 0.0f, 0.5f).toSColor(), SColor(127, 127, 254, 0));

  SColorf c;
  c.set(0.25f, 0.5f, 0.75f, 1.0f);
  EXPECT_EQ(c, SColorf(0.25f, 0.5f, 0.75f, 1.0f));
  // Interpolating halfway to all zeros halves each component.
  EXPECT_EQ(c.getInterpolated(SColorf(0, 0, 0, 0), 0.5f), SColorf(0.125f, 0.25f, 0.375f, 0.5f));
}

// --- text forms ---

TEST(MathText, FloatsAreWrittenInTheEngineFloatForm) {
  stringc narrow;
  stringw wide;

  // Negative zero keeps its sign, trailing zeros are dropped and fields are joined with ';'.
  vector2dToString(vector2df(-0.0f, 3.25f), narrow);
  EXPECT_EQ(narrow, "-0;3.25");
  vector2dToString(vector2df(1.5f, -2.0f), wide);
  EXPECT_EQ(wide, u"1.5;-2");

  vector3dToString(vector3df(0, 0, 0), narrow);
  EXPECT_EQ(narrow, "0;0;0");
  vector3dToString(vector3df(100, 0.25f, 3), wide);
  EXPECT_EQ(wide, u"100;0.25;3");
  // Six decimals is all that is kept.
  vector3dToString(vector3df(0.0000004f, 0.1f, 1e7f), narrow);
  // 0.0000004 rounds to 0 at six decimals, and 1e7 is written out in full without an exponent.
  EXPECT_EQ(narrow, "0;0.1;10000000");

  rectToString(rectf(0, 0, 64, 32), narrow);
  EXPECT_EQ(narrow, "0;0;64;32");
  rectToString(rectf(-1.5f, 0, 64, 32), wide);
  EXPECT_EQ(wide, u"-1.5;0;64;32");

  colorfToString(SColorf(1, 0.5f, 0, 1), narrow);
  EXPECT_EQ(narrow, "1;0.5;0;1");
  colorfToString(SColorf(1, 0.5f, 0, 1), wide);
  EXPECT_EQ(wide, u"1;0.5;0;1");
}

TEST(MathText, ColoursAreEightLowerCaseHexDigits) {
  struct Case {
    u32 value;
    const char* narrow;
    const char16_t* wide;
  };
  for (Case c : {Case{SColor(255, 0, 255, 0).value, "ff00ff00", u"ff00ff00"}, Case{0, "00000000", u"00000000"},
                 Case{0xFF336699u, "ff336699", u"ff336699"}, Case{0x0000000Au, "0000000a", u"0000000a"}}) {
    stringc narrow("old text");
    stringw wide(u"old text");
    // The writer replaces "old text" rather than appending to it, and pads to eight lower-case
    // digits.
    colorToString(c.value, narrow);
    colorToString(c.value, wide);
    EXPECT_EQ(narrow, c.narrow);
    EXPECT_EQ(wide, c.wide);
  }
}

TEST(MathText, ComponentReaderSkipsEverythingThatCannotStartANumber) {
  struct Case {
    const char* text;
    f32 x, y, z;
  };
  // "1,5;2" shows a comma separates too, and ".5" reads 5 because a dot cannot start a number.
  // "-.5" reads −0.5 because a minus can, "1.2.3" reads 1.2 then 3, and components beyond three
  // are dropped.
  const Case cases[] = {
      {"", 0, 0, 0},
      {"1;2;3", 1, 2, 3},
      {"1,5;2", 1, 5, 2},
      {"7", 7, 0, 0},
      {"1e3;2", 1000, 2, 0},
      {"1.2.3", 1.2f, 3, 0},
      {".5", 5, 0, 0},
      {"-.5", -0.5f, 0, 0},
      {"x=4 y=-6", 4, -6, 0},
      {"+4 +5", 4, 5, 0},
      {"  1 ; 2 ; 3 ; 4 ; 5", 1, 2, 3},
      {"abc", 0, 0, 0},
      {"1;;;;2", 1, 2, 0},
      {"1e99999999999;2;3", INFINITY, 2, 3},
      {"0e39;0.1e39", 0, 1e38f, 0},
  };
  for (const Case& c : cases) {
    const vector3df narrow = parseVector3d(stringc(c.text));
    // The wide form is built from the same narrow text, and both readers must agree.
    const vector3df wide = parseVector3d(stringw(c.text));
    for (const vector3df& v : {narrow, wide}) {
      EXPECT_EQ(v.x, c.x) << c.text;
      EXPECT_EQ(v.y, c.y) << c.text;
      EXPECT_EQ(v.z, c.z) << c.text;
    }
  }
}

TEST(MathText, ALoneMinusReadsAsNegativeZero) {
  // The first minus has no digit after it and reads as −0, and the second starts −3.
  const vector2df v = parseVector2d(stringc("--3"));
  EXPECT_EQ(v.x, 0.0f);
  EXPECT_TRUE(std::signbit(v.x));
  EXPECT_EQ(v.y, -3.0f);
  EXPECT_EQ(parseVector2d(stringw(u"x=4 y=-6")), vector2df(4, -6));
  EXPECT_EQ(parseVector2d(stringw()), vector2df(0, 0));
}

TEST(MathText, FourComponentReaders) {
  EXPECT_EQ(parseRect(stringc("0;0;64;32")), rectf(0, 0, 64, 32));
  // Missing components stay 0, and a fifth component is ignored.
  EXPECT_EQ(parseRect(stringw(u"1 2")), rectf(1, 2, 0, 0));
  EXPECT_EQ(parseColorf(stringc("1;0.5;0;1;9")), SColorf(1, 0.5f, 0, 1));
  EXPECT_EQ(parseColorf(stringw(u"r=0.25, g=-1")), SColorf(0.25f, -1, 0, 0));
}

TEST(MathText, ColourReaderTakesHexDigitsFromTheFirstCharacter) {
  struct Case {
    const char* text;
    u32 value;
  };
  // Digits are read from the first character up to the first non-hex one, so "#ff0000", "0xff" and
  // " ff" give 0. The test expects nine digits to give all ones.
  const Case cases[] = {
      {"FF00ff80", 0xFF00FF80u},
      {"00000000", 0},
      {"", 0},
      {"#ff0000", 0},
      {"0xff", 0},
      {"ff", 0xFFu},
      {"12g4", 0x12u},
      {" ff", 0},
      {"123456789", 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parseColor(stringc(c.text)).value, c.value) << c.text;
    EXPECT_EQ(parseColor(stringw(c.text)).value, c.value) << c.text;
  }
}

TEST(MathText, WrittenValuesReadBack) {
  const vector2df v2(12, -3.5f);
  const vector3df v3(1, 2.125f, -3);
  const rectf r(0.5f, 0, 64, 32);
  const SColorf cf(1, 0.5f, 0.25f, 0);
  stringw text;
  // The same stringw is reused, and each writer replaces its earlier contents.
  vector2dToString(v2, text);
  EXPECT_EQ(parseVector2d(text), v2);
  vector3dToString(v3, text);
  EXPECT_EQ(parseVector3d(text), v3);
  rectToString(r, text);
  EXPECT_EQ(parseRect(text), r);
  colorfToString(cf, text);
  EXPECT_EQ(parseColorf(text), cf);
  colorToString(0xFF336699u, text);
  EXPECT_EQ(parseColor(text).value, 0xFF336699u);
}

}  // namespace
}  // namespace quarl
