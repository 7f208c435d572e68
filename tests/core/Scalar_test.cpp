#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "engine/core/Scalar.h"

namespace quarl {
namespace {

TEST(SineTable, HoldsTheSineOfEachWholeDegreeInSinglePrecision) {
  const f64 kPi = 3.14159265358979323846;
  for (s32 k = 0; k < 360; ++k) {
    if (k == 180) continue;  // sin(pi) in double is 1.2e-16, not the exact 0 the table holds
    EXPECT_EQ(kSineTable[k], static_cast<f32>(std::sin(k * kPi / 180.0))) << k;
  }
  struct Exact {
    s32 k;
    f32 value;
  };
  for (Exact e : {Exact{0, 0.0f}, Exact{30, 0.5f}, Exact{90, 1.0f}, Exact{150, 0.5f}, Exact{180, 0.0f},
                  Exact{210, -0.5f}, Exact{270, -1.0f}, Exact{330, -0.5f}}) {
    EXPECT_EQ(kSineTable[e.k], e.value) << e.k;
  }
  EXPECT_FALSE(std::signbit(kSineTable[180]));
}

TEST(SineTable, DegreesWrapInBothDirections) {
  struct Case {
    s32 degrees;
    f32 sine, cosine;
  };
  const Case cases[] = {
      {-30, -0.5f, kSineTable[60]}, {270, -1.0f, 0.0f},   {720, 0.0f, 1.0f},
      {-180, 0.0f, -1.0f},          {-360, 0.0f, 1.0f},   {-1, kSineTable[359], kSineTable[89]},
      {359, kSineTable[359], kSineTable[89]},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sinDeg(c.degrees), c.sine) << c.degrees;
    EXPECT_EQ(cosDeg(c.degrees), c.cosine) << c.degrees;
  }
  // The quarter turn added for the cosine must not overflow at the ends of the range.
  EXPECT_EQ(sinDeg(INT_MAX), kSineTable[INT_MAX % 360]);
  EXPECT_EQ(cosDeg(INT_MAX), kSineTable[(static_cast<s64>(INT_MAX) + 90) % 360]);
  EXPECT_EQ(sinDeg(INT_MIN), kSineTable[(static_cast<s64>(INT_MIN) % 360) + 360]);
}

TEST(Scalar, RoundHalfUpWorksInSinglePrecision) {
  struct Case {
    f32 x;
    f32 rounded;
  };
  for (Case c : {Case{2.5f, 3.0f}, Case{-2.5f, -2.0f}, Case{2.4999998f, 2.0f}, Case{-0.5f, 0.0f},
                 Case{0.49999997f, 1.0f},  // x + 0.5 rounds up to 1 in single precision
                 Case{1e9f, 1e9f}}) {
    EXPECT_EQ(roundHalfUp(c.x), c.rounded) << c.x;
    EXPECT_EQ(roundToInt(c.x), static_cast<s32>(c.rounded)) << c.x;
  }
}

TEST(Scalar, TruncationTowardZeroIsDefinedForEveryFloat) {
  EXPECT_EQ(truncateToInt(-2.9f), -2);
  EXPECT_EQ(truncateToInt(2.9f), 2);
  EXPECT_EQ(truncateToInt(-2147483648.0f), INT_MIN);
  EXPECT_EQ(truncateToInt(2147483648.0f), INT_MIN);
  EXPECT_EQ(truncateToInt(-1e30f), INT_MIN);
  EXPECT_EQ(truncateToInt(NAN), INT_MIN);
  EXPECT_EQ(roundToInt(3e9f), INT_MIN);
}

// Amounts from files: held at 0 and at the top of the unsigned range, never undefined.
TEST(Scalar, UnsignedTruncationHoldsAtBothEnds) {
  const struct {
    f64 value;
    u32 expected;
  } cases[] = {{2.9, 2u},           {0.5, 0u},          {-200.0, 0u},     {-1e30, 0u},
               {NAN, 0u},           {4294967294.5, 4294967294u},        {4294967295.0, 4294967295u},
               {4294967296.0, 4294967295u}, {3e38, 4294967295u}, {INFINITY, 4294967295u}};
  for (const auto& c : cases) EXPECT_EQ(truncateToUnsigned(c.value), c.expected) << c.value;
}

// Numbers from files as ints: truncated toward zero, held at the ends of the range asked for,
// NaN as 0 held the same way.
TEST(Scalar, HeldIntTruncationKeepsWithinItsRange) {
  constexpr s32 kTop = kMaxWholeCoordinate;
  const struct {
    f64 value;
    s32 coordinate;
    s32 whole;
  } cases[] = {{2.9, 2, 2},
               {-2.9, -2, -2},
               {16777216.0, kTop, 16777216},
               {16777217.0, kTop, 16777217},
               {-16777216.0, -kTop, -16777216},
               {-16777217.5, -kTop, -16777217},
               {2147483647.0, kTop, INT_MAX},
               {2147483648.0, kTop, INT_MAX},
               {-2147483648.0, -kTop, INT_MIN},
               {-2147483649.0, -kTop, INT_MIN},
               {3e38, kTop, INT_MAX},
               {-3e38, -kTop, INT_MIN},
               {INFINITY, kTop, INT_MAX},
               {-INFINITY, -kTop, INT_MIN},
               {NAN, 0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(truncateToCoordinate(c.value), c.coordinate) << c.value;
    EXPECT_EQ(truncateToIntHeld(c.value), c.whole) << c.value;
  }
  // A range that leaves 0 out holds NaN at its nearer end.
  EXPECT_EQ(truncateToIntWithin(NAN, 5, 9), 5);
  EXPECT_EQ(truncateToIntWithin(NAN, -9, -5), -5);
  EXPECT_EQ(truncateToIntWithin(7.9, 5, 9), 7);
  EXPECT_TRUE(isWholeCoordinateRange(16777216.0));
  EXPECT_TRUE(isWholeCoordinateRange(-16777216.0));
  EXPECT_FALSE(isWholeCoordinateRange(16777216.5));
  EXPECT_FALSE(isWholeCoordinateRange(NAN));
  EXPECT_FALSE(isWholeCoordinateRange(-INFINITY));
}

// Through a signed 64-bit number: negatives wrap, past that range (and NaN) held.
TEST(Scalar, WrappingUnsignedTruncationIsDefinedForEveryFloat) {
  const struct {
    f64 value;
    u32 expected;
  } cases[] = {{2.9, 2u},          {-0.9, 0u},          {-1.0, 0xFFFFFFFFu},  {-2.5, 0xFFFFFFFEu},
               {4294967295.0, 0xFFFFFFFFu},             {4294967296.0, 0u},   {9.1e18, 1074659328u},
               {9.3e18, 0xFFFFFFFFu},                   {-9.3e18, 0u},        {3e38, 0xFFFFFFFFu},
               {-3e38, 0u},        {INFINITY, 0xFFFFFFFFu},                   {-INFINITY, 0u}, {NAN, 0u}};
  for (const auto& c : cases) EXPECT_EQ(truncateToUnsignedWrapping(c.value), c.expected) << c.value;
}

TEST(Scalar, ClampMinMaxAndTolerantEquality) {
  EXPECT_EQ(clamp(0.5f, 0.0f, 1.0f), 0.5f);
  EXPECT_EQ(clamp(-3.0f, 0.0f, 1.0f), 0.0f);
  EXPECT_EQ(clamp(3.0f, 0.0f, 1.0f), 1.0f);
  EXPECT_EQ(clamp(0.5f, 2.0f, 1.0f), 1.0f);  // low above high gives high

  int a = 3;
  int b = -7;
  EXPECT_EQ(min<int>(a, b), -7);
  EXPECT_EQ(max<int>(a, b), 3);
  EXPECT_EQ(&min<int>(a, b), &b);
  EXPECT_EQ(&max<int>(a, b), &a);

  EXPECT_TRUE(equals(1.0f, 1.0000005f));
  EXPECT_FALSE(equals(1.0f, 1.00001f));
  EXPECT_TRUE(equals(1.0f, 1.5f, 0.5f));
  EXPECT_TRUE(equals(1.0f, 0.5f, 0.5f));
  EXPECT_FALSE(equals(1.0f, 1.5001f, 0.5f));
}

}  // namespace
}  // namespace quarl
