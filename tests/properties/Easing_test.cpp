// The easing curves at their known points, and eased interpolation of each property kind.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Easing.h"
#include "engine/core/PropertyDataTypes.h"
#include "tests/properties/PropertyTestSupport.h"

namespace quarl {
namespace {

// Curve indexes that this test treats as in-out curves: every third index from 3 to 30.
constexpr u32 kInOutCurves[] = {3, 6, 9, 12, 15, 18, 21, 24, 27, 30};

TEST(Easing, KnownValues) {
  // The arguments are curve, t, begin and change, so linear gives 10 + 0.25 × 20 = 15.
  EXPECT_EQ(ease(EEASE_LINEAR, 0.25f, 10, 20), 15.0f);
  // Quad-in gives 0.5² × 100 = 25, and quad-out mirrors it to 100 - 25 = 75. Cubic-in gives 0.5³ ×
  // 8 = 1, and quint-out gives 32 × (1 - 0.5⁵) = 31.
  EXPECT_EQ(ease(EEASE_QUAD_IN, 0.5f, 0, 100), 25.0f);
  EXPECT_EQ(ease(EEASE_QUAD_OUT, 0.5f, 0, 100), 75.0f);
  EXPECT_EQ(ease(EEASE_CUBIC_IN, 0.5f, 0, 8), 1.0f);
  EXPECT_EQ(ease(EEASE_QUINT_OUT, 0.5f, 0, 32), 31.0f);
  EXPECT_FLOAT_EQ(ease(EEASE_BOUNCE_OUT, 1.0f, 0, 1), 1.0f);
  // The bounce touches its end value at each break.
  EXPECT_FLOAT_EQ(ease(EEASE_BOUNCE_OUT, 0.36363637f, 0, 1), 1.0f);
  // Back-in dips below the begin value first.
  EXPECT_FLOAT_EQ(ease(EEASE_BACK_IN, 0.5f, 0, 1), -0.0876975f);
  // Expo-in gives 2^(10 × (0.5 - 1)) = 2⁻⁵ = 0.03125.
  EXPECT_FLOAT_EQ(ease(EEASE_EXPO_IN, 0.5f, 0, 1), 0.03125f);
  EXPECT_FLOAT_EQ(ease(EEASE_SINE_OUT, 0.5f, 0, 1), 0.70710677f);
  // Circ-in at 0.6 gives 1 - √(1 - 0.36) = 1 - 0.8 = 0.2.
  EXPECT_FLOAT_EQ(ease(EEASE_CIRC_IN, 0.6f, 0, 1), 0.2f);
}

// Every curve between its end points, begin 2 and change 3 at t = 0.2, 0.45, 0.7 and 0.9:
// the textbook forms of the curves evaluated in double precision, independently of the code.
// Single-precision steps stay within a few units in the sixth digit.
const double kPins[31][4] = {
    {2.6000000000000001, 3.3500000000000001, 4.0999999999999996, 4.7000000000000002},  // 0
    {2.1200000000000001, 2.6074999999999999, 3.4699999999999998, 4.4299999999999997},  // 1
    {3.0800000000000001, 4.0925000000000002, 4.7299999999999995, 4.9700000000000006},  // 2
    {2.2400000000000002, 3.2149999999999999, 4.46, 4.9399999999999995},  // 3
    {2.024, 2.2733750000000001, 3.0289999999999999, 4.1870000000000003},  // 4
    {3.4639999999999995, 4.5008749999999997, 4.9190000000000005, 4.9969999999999999},  // 5
    {2.0960000000000001, 3.0935000000000001, 4.6760000000000002, 4.9879999999999995},  // 6
    {2.0047999999999999, 2.12301875, 2.7202999999999999, 3.9683000000000002},  // 7
    {3.7711999999999999, 4.7254812499999996, 4.9756999999999998, 4.9996999999999998},  // 8
    {2.0384000000000002, 2.9841500000000001, 4.8056000000000001, 4.9976000000000003},  // 9
    {2.0009600000000001, 2.0553584374999998, 2.5042099999999996, 3.7714700000000003},  // 10
    {4.0169599999999992, 4.8490146875000004, 4.9927099999999998, 4.9999700000000002},  // 11
    {2.0153599999999998, 2.8857350000000004, 4.8833599999999997, 4.9995200000000004},  // 12
    {2.01171875, 2.0662912607362389, 2.375, 3.5000000000000004},  // 13
    {4.25, 4.8674174785275222, 4.9765625, 4.994140625},  // 14
    {2.0234375, 2.75, 4.90625, 4.994140625},  // 15
    {2.1468304511145395, 2.7187821031999073, 3.6380285007813598, 4.5306966048793074},  // 16
    {2.9270509831248424, 3.9483441449905508, 4.6730195725651029, 4.9630650217854129},  // 17
    {2.2864745084375788, 3.2653483024396537, 4.3816778784387092, 4.9265847744427305},  // 18
    {2.0606123086601862, 2.3209143350762371, 2.857571471437145, 3.6923303169377983},  // 19
    {3.7999999999999998, 4.5054939632735103, 4.8618176042508372, 4.98496231131986},  // 20
    {2.125227291513248, 2.8461651584688994, 4.6999999999999993, 4.9696938456699069},  // 21
    {1.994140625, 2.0331456303681192, 2.375, 1.2499999999999996},  // 22
    {5.375, 5.1325825214724778, 5.01171875, 4.994140625},  // 23
    {1.98828125, 2.130236133250198, 4.9281833334575964, 4.9989825302089823},  // 24
    {2.1800000000000002, 2.74953125, 2.9581249999999994, 4.7731250000000003},  // 25
    {2.9075000000000002, 4.4567187500000003, 4.7918750000000001, 4.9643749999999995},  // 26
    {2.3412500000000001, 3.3865625000000001, 4.8650000000000002, 4.9100000000000001},  // 27
    {1.8606483199999999, 1.7048345825, 2.2786032199999995, 3.7735160599999995},  // 28
    {4.11740672, 5.1957577324999997, 5.2405986200000001, 5.0429426599999996},  // 29
    {1.7223330319999999, 2.77821849575, 5.2365004519999996, 5.1125556559999996},  // 30
};

// Row `index` of kPins holds curve `index` at the four times. Every curve up to EEASE_COUNT must
// come within 2e-5 of its row.
TEST(Easing, EveryCurvePassesItsPinnedPoints) {
  const f32 times[4] = {0.2f, 0.45f, 0.7f, 0.9f};
  for (u32 index = 0; index < EEASE_COUNT; ++index) {
    for (u32 k = 0; k < 4; ++k) {
      EXPECT_NEAR(ease(index, times[k], 2.0f, 3.0f), kPins[index][k], 2e-5) << "curve " << index << " at " << times[k];
    }
  }
}

// Every curve starts at begin and ends at begin + change, for a positive and a negative change: -3
// with change -6 ends at -9.
TEST(Easing, EveryCurveRunsFromBeginToBeginPlusChange) {
  for (u32 index = 0; index < EEASE_COUNT; ++index) {
    SCOPED_TRACE(index);
    EXPECT_NEAR(ease(index, 0.0f, 10, 20), 10.0f, 1e-4f);
    EXPECT_NEAR(ease(index, 1.0f, 10, 20), 30.0f, 1e-4f);
    EXPECT_NEAR(ease(index, 0.0f, -3, -6), -3.0f, 1e-4f);
    EXPECT_NEAR(ease(index, 1.0f, -3, -6), -9.0f, 1e-4f);
    ASSERT_NE(getEasingFunction(index), nullptr);
    // getEasingFunction returns a function that gives the same result as ease for the same curve.
    EXPECT_EQ(getEasingFunction(index)(0.3f, 1, 2), ease(index, 0.3f, 1, 2));
  }
  // Exact where the curve tests the end points.
  for (u32 index : {13u, 15u, 22u, 23u, 24u}) EXPECT_EQ(ease(index, 0.0f, 0.1f, 0.7f), 0.1f) << index;
  // At t = 1 these curves give exactly begin + change, with no rounding left from their formulas.
  for (u32 index : {14u, 15u, 22u, 23u, 24u}) EXPECT_EQ(ease(index, 1.0f, 0.1f, 0.7f), 0.1f + 0.7f) << index;
}

TEST(Easing, InOutCurvesPassTheMiddleAtHalfTime) {
  // Each in-out curve reaches half the change at t = 0.5: 10 + 20 / 2 = 20.
  for (u32 index : kInOutCurves) EXPECT_NEAR(ease(index, 0.5f, 10, 20), 20.0f, 1e-4f) << index;
}

TEST(Easing, ElasticAndBackCurvesOvershootTheRange) {
  // Elastic-out rises past the end early on, back-out past the end late.
  EXPECT_GT(ease(EEASE_ELASTIC_OUT, 0.1f, 0, 1), 1.0f);
  EXPECT_GT(ease(EEASE_BACK_OUT, 0.7f, 0, 1), 1.0f);
  EXPECT_LT(ease(EEASE_ELASTIC_IN, 0.9f, 0, 1), 0.0f);
  // Back in-out dips below begin early; elastic in-out overshoots the end after the middle.
  EXPECT_LT(ease(EEASE_BACK_IN_OUT, 0.1f, 0, 1), 0.0f);
  EXPECT_GT(ease(EEASE_ELASTIC_IN_OUT, 0.6f, 0, 1), 1.0f);
}

// An index past the table has no function, and ease then returns begin for any t: 7 even at t = 1,
// not 10.
TEST(Easing, IndexesPastTheTableKeepTheBegin) {
  EXPECT_EQ(getEasingFunction(31), nullptr);
  // static_cast<u32>(-1) wraps to the largest u32, so it is far past the table.
  for (u32 index : {31u, 1000u, static_cast<u32>(-1)}) {
    for (f32 t : {0.0f, 0.5f, 1.0f}) EXPECT_EQ(ease(index, t, 7, 3), 7.0f);
  }
}

// --- eased interpolation of property values ---

using test::floatValue;
using test::intValue;

TEST(EasedInterpolation, IntsTruncateTheEasedValue) {
  struct Case {
    s32 from, to, easing;
    f32 t;
    s32 expected;
  };
  // Quad-in from 0 to 100 at 0.5 gives 25. Curve 0 from 0 to 10 at 0.55 gives 5.5, truncated to 5.
  // Curve 2 at t = 1 reaches 0. Indexes 31 and -1 name no curve, so the value stays at its start
  // of 10.
  const Case cases[] = {
      {0, 100, 1, 0.5f, 25},
      {0, 10, 0, 0.55f, 5},
      // Eased, the whole value is truncated, so 10 towards 0 gives 4 where linear gives 5.
      {10, 0, 0, 0.55f, 4},
      {10, 0, 2, 1.0f, 0},
      {10, 0, 31, 0.7f, 10},
      {10, 0, -1, 0.7f, 10},
  };
  for (const Case& c : cases) {
    PropertyHolder out = intValue(99);
    // The call returns true for every case, including unknown curves, because out changes from 99.
    EXPECT_TRUE(interpolatePropertyEased(intValue(c.from), intValue(c.to), out, c.t, c.easing, 0, 0));
    EXPECT_EQ(propertyToInt(out), c.expected) << c.from << " -> " << c.to << " easing " << c.easing;
  }
  PropertyHolder out = intValue(99);
  // The linear form on the same input gives 5, one more than the eased 4.
  EXPECT_TRUE(interpolatePropertyLinear(intValue(10), intValue(0), out, 0.55f));
  EXPECT_EQ(propertyToInt(out), 5);
}

TEST(EasedInterpolation, FloatsFollowTheCurveAndStayAtTheStartForUnknownCurves) {
  PropertyHolder out = floatValue(99);
  // Quad-out at 0.5 gives 100 × 0.75 = 75.
  EXPECT_TRUE(interpolatePropertyEased(floatValue(0), floatValue(100), out, 0.5f, EEASE_QUAD_OUT, 0, 0));
  EXPECT_EQ(propertyToFloat(out), 75.0f);
  // Index 31 names no curve, so out takes the start value 2 and the call still returns true.
  EXPECT_TRUE(interpolatePropertyEased(floatValue(2), floatValue(100), out, 0.5f, 31, 0, 0));
  EXPECT_EQ(propertyToFloat(out), 2.0f);
}

TEST(EasedInterpolation, VectorsEaseEachComponentAndRefuseUnknownCurves) {
  // Quad-in applies a factor of 0.25 to each component: 0 + 25 = 25, 100 - 25 = 75, and -4 + 0.25
  // × 8 = -2.
  PropertyHolder from(new CPropertyDataVector3d(vector3df(0, 100, -4)));
  PropertyHolder to(new CPropertyDataVector3d(vector3df(100, 0, 4)));
  PropertyHolder out(new CPropertyDataVector3d(vector3df(7, 7, 7)));
  EXPECT_TRUE(interpolatePropertyEased(from, to, out, 0.5f, EEASE_QUAD_IN, 0, 0));
  EXPECT_EQ(propertyToVector3d(out), vector3df(25, 75, -2));
  // Unlike ints and floats, vectors return false for an unknown curve and leave out as it was.
  for (s32 easing : {31, -1}) {
    EXPECT_FALSE(interpolatePropertyEased(from, to, out, 0.5f, easing, 0, 0));
    EXPECT_EQ(propertyToVector3d(out), vector3df(25, 75, -2));
  }

  PropertyHolder from2(new CPropertyDataVector2d(vector2df(0, 100)));
  PropertyHolder to2(new CPropertyDataVector2d(vector2df(100, 0)));
  PropertyHolder out2(new CPropertyDataVector2d());
  EXPECT_TRUE(interpolatePropertyEased(from2, to2, out2, 0.5f, EEASE_QUAD_OUT, 0, 0));
  // Quad-out factor 0.75: 0 + 75 = 75 and 100 - 75 = 25. Index 40 is refused the same way.
  EXPECT_EQ(propertyToVector2d(out2), vector2df(75, 25));
  EXPECT_FALSE(interpolatePropertyEased(from2, to2, out2, 0.5f, 40, 0, 0));
  EXPECT_EQ(propertyToVector2d(out2), vector2df(75, 25));
}

TEST(EasedInterpolation, OtherKindsIgnoreTheCurve) {
  // Colours blend linearly whatever the curve.
  PropertyHolder out(new CPropertyDataColorf());
  // A quarter of the way gives 0.25 per channel, not the 0.0625 that quad-in would give.
  EXPECT_TRUE(interpolatePropertyEased(PropertyHolder(new CPropertyDataColorf(SColorf(0, 0, 0, 0))),
                                       PropertyHolder(new CPropertyDataColorf(SColorf(1, 1, 1, 1))), out, 0.25f,
                                       EEASE_QUAD_IN, 0, 0));
  EXPECT_EQ(static_cast<CPropertyDataColorf*>(out.get())->getValue(), SColorf(0.25f, 0.25f, 0.25f, 0.25f));

  // Flags switch only at t == 1, texts at t >= 1, even with a curve that has reached its end.
  PropertyHolder flag(new CPropertyDataBool(false));
  // Expo-out at 0.999 is nearly at its end, yet the flag stays false, and false reports that out
  // did not change.
  EXPECT_FALSE(interpolatePropertyEased(PropertyHolder(new CPropertyDataBool(false)),
                                        PropertyHolder(new CPropertyDataBool(true)), flag, 0.999f, EEASE_EXPO_OUT, 0,
                                        0));
  EXPECT_FALSE(propertyToBool(flag));
  EXPECT_TRUE(interpolatePropertyEased(PropertyHolder(new CPropertyDataBool(false)),
                                       PropertyHolder(new CPropertyDataBool(true)), flag, 1.0f, EEASE_EXPO_OUT, 0, 0));
  EXPECT_TRUE(propertyToBool(flag));

  PropertyHolder label(new CPropertyDataString(stringc("old")));
  // At 0.9 the text keeps its old value and the call returns false; only t = 1 writes "b".
  EXPECT_FALSE(interpolatePropertyEased(PropertyHolder(new CPropertyDataString(stringc("a"))),
                                        PropertyHolder(new CPropertyDataString(stringc("b"))), label, 0.9f,
                                        EEASE_QUAD_OUT, 0, 0));
  EXPECT_EQ(propertyAsString(label), "old");
  EXPECT_TRUE(interpolatePropertyEased(PropertyHolder(new CPropertyDataString(stringc("a"))),
                                       PropertyHolder(new CPropertyDataString(stringc("b"))), label, 1.0f,
                                       EEASE_QUAD_OUT, 0, 0));
  EXPECT_EQ(propertyAsString(label), "b");
}

// An empty holder in any of from, to or out makes both forms return false without touching out,
// which keeps its 5.
TEST(EasedInterpolation, EmptyHoldersInterpolateNothing) {
  PropertyHolder value = floatValue(1);
  PropertyHolder out = floatValue(5);
  PropertyHolder empty;
  EXPECT_FALSE(interpolatePropertyLinear(value, value, empty, 0.5f));
  EXPECT_FALSE(interpolatePropertyLinear(empty, value, out, 0.5f));
  EXPECT_FALSE(interpolatePropertyLinear(value, empty, out, 0.5f));
  EXPECT_FALSE(interpolatePropertyEased(value, value, empty, 0.5f, 1, 0, 0));
  EXPECT_FALSE(interpolatePropertyEased(empty, value, out, 0.5f, 1, 0, 0));
  EXPECT_FALSE(interpolatePropertyEased(value, empty, out, 0.5f, 1, 0, 0));
  EXPECT_EQ(propertyToFloat(out), 5.0f);
}

}  // namespace
}  // namespace quarl
