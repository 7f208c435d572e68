// The easing curves at their known points, and eased interpolation of each property kind.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Easing.h"
#include "engine/core/PropertyDataTypes.h"

namespace quarl {
namespace {

constexpr u32 kInOutCurves[] = {3, 6, 9, 12, 15, 18, 21, 24, 27, 30};

TEST(Easing, KnownValues) {
  EXPECT_EQ(ease(EEASE_LINEAR, 0.25f, 10, 20), 15.0f);
  EXPECT_EQ(ease(EEASE_QUAD_IN, 0.5f, 0, 100), 25.0f);
  EXPECT_EQ(ease(EEASE_QUAD_OUT, 0.5f, 0, 100), 75.0f);
  EXPECT_EQ(ease(EEASE_CUBIC_IN, 0.5f, 0, 8), 1.0f);
  EXPECT_EQ(ease(EEASE_QUINT_OUT, 0.5f, 0, 32), 31.0f);
  EXPECT_FLOAT_EQ(ease(EEASE_BOUNCE_OUT, 1.0f, 0, 1), 1.0f);
  // The bounce touches its end value at each break.
  EXPECT_FLOAT_EQ(ease(EEASE_BOUNCE_OUT, 0.36363637f, 0, 1), 1.0f);
  // Back-in dips below the begin value first.
  EXPECT_FLOAT_EQ(ease(EEASE_BACK_IN, 0.5f, 0, 1), -0.0876975f);
  EXPECT_FLOAT_EQ(ease(EEASE_EXPO_IN, 0.5f, 0, 1), 0.03125f);
  EXPECT_FLOAT_EQ(ease(EEASE_SINE_OUT, 0.5f, 0, 1), 0.70710677f);
  EXPECT_FLOAT_EQ(ease(EEASE_CIRC_IN, 0.6f, 0, 1), 0.2f);
}

TEST(Easing, EveryCurveRunsFromBeginToBeginPlusChange) {
  for (u32 index = 0; index < EEASE_COUNT; ++index) {
    SCOPED_TRACE(index);
    EXPECT_NEAR(ease(index, 0.0f, 10, 20), 10.0f, 1e-4f);
    EXPECT_NEAR(ease(index, 1.0f, 10, 20), 30.0f, 1e-4f);
    EXPECT_NEAR(ease(index, 0.0f, -3, -6), -3.0f, 1e-4f);
    EXPECT_NEAR(ease(index, 1.0f, -3, -6), -9.0f, 1e-4f);
    ASSERT_NE(getEasingFunction(index), nullptr);
    EXPECT_EQ(getEasingFunction(index)(0.3f, 1, 2), ease(index, 0.3f, 1, 2));
  }
  // Exact where the curve tests the end points.
  for (u32 index : {13u, 15u, 22u, 23u, 24u}) EXPECT_EQ(ease(index, 0.0f, 0.1f, 0.7f), 0.1f) << index;
  for (u32 index : {14u, 15u, 22u, 23u, 24u}) EXPECT_EQ(ease(index, 1.0f, 0.1f, 0.7f), 0.1f + 0.7f) << index;
}

TEST(Easing, InOutCurvesPassTheMiddleAtHalfTime) {
  for (u32 index : kInOutCurves) EXPECT_NEAR(ease(index, 0.5f, 10, 20), 20.0f, 1e-4f) << index;
}

TEST(Easing, ElasticAndBackCurvesOvershootTheRange) {
  // Elastic-out rises past the end early on, back-out past the end late.
  EXPECT_GT(ease(EEASE_ELASTIC_OUT, 0.1f, 0, 1), 1.0f);
  EXPECT_GT(ease(EEASE_BACK_OUT, 0.7f, 0, 1), 1.0f);
  EXPECT_LT(ease(EEASE_ELASTIC_IN, 0.9f, 0, 1), 0.0f);
  EXPECT_LT(ease(EEASE_BACK_IN_OUT, 0.1f, 0, 1), 0.0f);
  EXPECT_GT(ease(EEASE_ELASTIC_IN_OUT, 0.6f, 0, 1), 1.0f);
}

TEST(Easing, IndexesPastTheTableKeepTheBegin) {
  EXPECT_EQ(getEasingFunction(31), nullptr);
  for (u32 index : {31u, 1000u, static_cast<u32>(-1)}) {
    for (f32 t : {0.0f, 0.5f, 1.0f}) EXPECT_EQ(ease(index, t, 7, 3), 7.0f);
  }
}

// --- eased interpolation of property values ---

PropertyHolder intValue(s32 v) { return PropertyHolder(new CPropertyDataInt(v)); }
PropertyHolder floatValue(f32 v) { return PropertyHolder(new CPropertyDataFloat(v)); }

TEST(EasedInterpolation, IntsTruncateTheEasedValue) {
  struct Case {
    s32 from, to, easing;
    f32 t;
    s32 expected;
  };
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
    EXPECT_TRUE(interpolatePropertyEased(intValue(c.from), intValue(c.to), out, c.t, c.easing, 0, 0));
    EXPECT_EQ(propertyToInt(out), c.expected) << c.from << " -> " << c.to << " easing " << c.easing;
  }
  PropertyHolder out = intValue(99);
  EXPECT_TRUE(interpolatePropertyLinear(intValue(10), intValue(0), out, 0.55f));
  EXPECT_EQ(propertyToInt(out), 5);
}

TEST(EasedInterpolation, FloatsFollowTheCurveAndStayAtTheStartForUnknownCurves) {
  PropertyHolder out = floatValue(99);
  EXPECT_TRUE(interpolatePropertyEased(floatValue(0), floatValue(100), out, 0.5f, EEASE_QUAD_OUT, 0, 0));
  EXPECT_EQ(propertyToFloat(out), 75.0f);
  EXPECT_TRUE(interpolatePropertyEased(floatValue(2), floatValue(100), out, 0.5f, 31, 0, 0));
  EXPECT_EQ(propertyToFloat(out), 2.0f);
}

TEST(EasedInterpolation, VectorsEaseEachComponentAndRefuseUnknownCurves) {
  PropertyHolder from(new CPropertyDataVector3d(vector3df(0, 100, -4)));
  PropertyHolder to(new CPropertyDataVector3d(vector3df(100, 0, 4)));
  PropertyHolder out(new CPropertyDataVector3d(vector3df(7, 7, 7)));
  EXPECT_TRUE(interpolatePropertyEased(from, to, out, 0.5f, EEASE_QUAD_IN, 0, 0));
  EXPECT_EQ(propertyToVector3d(out), vector3df(25, 75, -2));
  for (s32 easing : {31, -1}) {
    EXPECT_FALSE(interpolatePropertyEased(from, to, out, 0.5f, easing, 0, 0));
    EXPECT_EQ(propertyToVector3d(out), vector3df(25, 75, -2));
  }

  PropertyHolder from2(new CPropertyDataVector2d(vector2df(0, 100)));
  PropertyHolder to2(new CPropertyDataVector2d(vector2df(100, 0)));
  PropertyHolder out2(new CPropertyDataVector2d());
  EXPECT_TRUE(interpolatePropertyEased(from2, to2, out2, 0.5f, EEASE_QUAD_OUT, 0, 0));
  EXPECT_EQ(propertyToVector2d(out2), vector2df(75, 25));
  EXPECT_FALSE(interpolatePropertyEased(from2, to2, out2, 0.5f, 40, 0, 0));
  EXPECT_EQ(propertyToVector2d(out2), vector2df(75, 25));
}

TEST(EasedInterpolation, OtherKindsIgnoreTheCurve) {
  // Colours blend linearly whatever the curve.
  PropertyHolder out(new CPropertyDataColorf());
  EXPECT_TRUE(interpolatePropertyEased(PropertyHolder(new CPropertyDataColorf(SColorf(0, 0, 0, 0))),
                                       PropertyHolder(new CPropertyDataColorf(SColorf(1, 1, 1, 1))), out, 0.25f,
                                       EEASE_QUAD_IN, 0, 0));
  EXPECT_EQ(static_cast<CPropertyDataColorf*>(out.get())->getValue(), SColorf(0.25f, 0.25f, 0.25f, 0.25f));

  // Flags switch only at t == 1, texts at t >= 1, even with a curve that has reached its end.
  PropertyHolder flag(new CPropertyDataBool(false));
  EXPECT_FALSE(interpolatePropertyEased(PropertyHolder(new CPropertyDataBool(false)),
                                        PropertyHolder(new CPropertyDataBool(true)), flag, 0.999f, EEASE_EXPO_OUT, 0,
                                        0));
  EXPECT_FALSE(propertyToBool(flag));
  EXPECT_TRUE(interpolatePropertyEased(PropertyHolder(new CPropertyDataBool(false)),
                                       PropertyHolder(new CPropertyDataBool(true)), flag, 1.0f, EEASE_EXPO_OUT, 0, 0));
  EXPECT_TRUE(propertyToBool(flag));

  PropertyHolder label(new CPropertyDataString(stringc("old")));
  EXPECT_FALSE(interpolatePropertyEased(PropertyHolder(new CPropertyDataString(stringc("a"))),
                                        PropertyHolder(new CPropertyDataString(stringc("b"))), label, 0.9f,
                                        EEASE_QUAD_OUT, 0, 0));
  EXPECT_EQ(propertyAsString(label), "old");
  EXPECT_TRUE(interpolatePropertyEased(PropertyHolder(new CPropertyDataString(stringc("a"))),
                                       PropertyHolder(new CPropertyDataString(stringc("b"))), label, 1.0f,
                                       EEASE_QUAD_OUT, 0, 0));
  EXPECT_EQ(propertyAsString(label), "b");
}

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
