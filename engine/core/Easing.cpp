// The easing curves. Every intermediate is f32 and every expression is evaluated in the order it
// is written; only the powers of two, sines, cosines and square roots go through double and are
// rounded back, so animated values are reproducible bit for bit.
#include "engine/core/Easing.h"

#include <cmath>

namespace quarl {

namespace {

// Single-precision roundings of π/2, π and 2π, kept as f32 so every product with them is formed in
// f32 exactly as written.
constexpr f32 kHalfPi = 1.5707964f;
constexpr f32 kPi = 3.1415927f;
constexpr f32 kTwoPi = 6.2831855f;

// The quarter shifts the wave so that at the curve's end, d = 0, the sine argument is (0 - 0.075)
// * 2π / 0.3 = -π/2 and the sine is -1, which makes easeElasticIn reach b + c.
constexpr f32 kElasticPeriod = 0.3f;
constexpr f32 kElasticQuarter = 0.075f;
// 0.3 * 1.5 rounded in single precision, which is not the nearest float to 0.45.
constexpr f32 kElasticInOutPeriod = 0.45000002f;
constexpr f32 kElasticInOutQuarter = 0.112500004f;

// The overshoot and the overshoot plus one are separate literals, so no f32 addition happens at
// run time.
constexpr f32 kBackOvershoot = 1.70158f;
constexpr f32 kBackOvershootPlusOne = 2.70158f;
// 1.70158 * 1.525
constexpr f32 kBackInOutOvershoot = 2.5949094f;
constexpr f32 kBackInOutOvershootPlusOne = 3.5949094f;

// Each wrapper rounds only once, on return, so callers only ever see f32 values.
f32 pow2(f32 exponent) { return static_cast<f32>(std::pow(2.0, static_cast<f64>(exponent))); }
f32 sine(f32 x) { return static_cast<f32>(std::sin(static_cast<f64>(x))); }
f32 cosine(f32 x) { return static_cast<f32>(std::cos(static_cast<f64>(x))); }
f32 squareRoot(f32 x) { return static_cast<f32>(std::sqrt(static_cast<f64>(x))); }

// The bounce shape shared by the three bounce curves.
f32 bounce(f32 t, f32 b, f32 c) {
  // Four parabolic arcs picked by t. Each arc is 7.5625 * h * h plus a rising floor (0, 0.75,
  // 0.9375, 0.984375), scaled by c. At t = 1, h ≈ 0.0454546 and 7.5625 * h * h ≈ 0.015625, so the
  // floor reaches about 1 and the result about b + c.
  if (t < 0.36363637f) return c * 7.5625f * t * t + b;
  if (t < 0.72727275f) {
    const f32 h = t - 0.54545456f;
    return c * (7.5625f * h * h + 0.75f) + b;
  }
  // The last break is compared in double: in single precision t = 2.5/2.75 would fall short.
  if (static_cast<f64>(t) < 0.9090909090909091) {
    const f32 h = t - 0.8181818f;
    return c * (7.5625f * h * h + 0.9375f) + b;
  }
  const f32 h = t - 0.95454544f;
  return c * (7.5625f * h * h + 0.984375f) + b;
}

}  // namespace

f32 easeLinear(f32 t, f32 b, f32 c) { return c * t + b; }

f32 easeQuadIn(f32 t, f32 b, f32 c) { return c * t * t + b; }

// Example: t = 0.5, b = 0, c = 10 gives 0 - 10 * 0.5 * (0.5 - 2) = 7.5.
f32 easeQuadOut(f32 t, f32 b, f32 c) { return b - c * t * (t - 2.0f); }

f32 easeQuadInOut(f32 t, f32 b, f32 c) {
  const f32 d = 2.0f * t;
  // d = 2t splits the curve at t = 0.5, and each half covers c / 2. Example: t = 0.75, b = 0, c =
  // 10 gives d = 1.5 and 0 - 5 * (0.5 * -1.5 - 1) = 8.75.
  if (d < 1.0f) return b + c / 2.0f * d * d;
  return b - c / 2.0f * ((d - 1.0f) * (d - 3.0f) - 1.0f);
}

f32 easeCubicIn(f32 t, f32 b, f32 c) { return c * t * t * t + b; }

f32 easeCubicOut(f32 t, f32 b, f32 c) {
  // d runs from -1 to 0, so d³ + 1 runs from 0 to 1.
  const f32 d = t - 1.0f;
  return c * (d * d * d + 1.0f) + b;
}

f32 easeCubicInOut(f32 t, f32 b, f32 c) {
  f32 d = 2.0f * t;
  if (d < 1.0f) return b + c / 2.0f * d * d * d;
  // Shifting d by 2 reuses the out shape on the second half. At t = 1, d = 0 and the result is b +
  // c / 2 * 2 = b + c.
  d = d - 2.0f;
  return b + c / 2.0f * (d * d * d + 2.0f);
}

f32 easeQuartIn(f32 t, f32 b, f32 c) { return c * t * t * t * t + b; }

f32 easeQuartOut(f32 t, f32 b, f32 c) {
  const f32 d = t - 1.0f;
  // The power is even, so the sign is flipped by subtracting: d⁴ - 1 runs from 0 to -1, taking the
  // result from b to b + c.
  return b - c * (d * d * d * d - 1.0f);
}

f32 easeQuartInOut(f32 t, f32 b, f32 c) {
  f32 d = 2.0f * t;
  if (d < 1.0f) return b + c / 2.0f * d * d * d * d;
  d = d - 2.0f;
  return b - c / 2.0f * (d * d * d * d - 2.0f);
}

f32 easeQuintIn(f32 t, f32 b, f32 c) { return c * t * t * t * t * t + b; }

f32 easeQuintOut(f32 t, f32 b, f32 c) {
  const f32 d = t - 1.0f;
  return c * (d * d * d * d * d + 1.0f) + b;
}

f32 easeQuintInOut(f32 t, f32 b, f32 c) {
  f32 d = 2.0f * t;
  if (d < 1.0f) return b + c / 2.0f * d * d * d * d * d;
  d = d - 2.0f;
  return b + c / 2.0f * (d * d * d * d * d + 2.0f);
}

f32 easeExpoIn(f32 t, f32 b, f32 c) {
  // Without this return, t = 0 would give b + c * 2⁻¹⁰, that is b + c / 1024, instead of b.
  if (t == 0.0f) return b;
  return c * pow2(10.0f * (t - 1.0f)) + b;
}

f32 easeExpoOut(f32 t, f32 b, f32 c) {
  // Without this return, t = 1 would leave the result c / 1024 short of b + c.
  if (t == 1.0f) return b + c;
  return c * (1.0f - pow2(-10.0f * t)) + b;
}

f32 easeExpoInOut(f32 t, f32 b, f32 c) {
  // Both ends are returned exactly, for the same 1/1024 remainder as in the in and out curves.
  if (t == 0.0f) return b;
  if (t == 1.0f) return b + c;
  const f32 d = 2.0f * t;
  if (d < 1.0f) return b + c / 2.0f * pow2(10.0f * (d - 1.0f));
  return b + c / 2.0f * (2.0f - pow2(-10.0f * (d - 1.0f)));
}

// At t = 0, cosine(0) = 1 and the result is b + c - c = b.
f32 easeSineIn(f32 t, f32 b, f32 c) { return b + c - c * cosine(t * kHalfPi); }

f32 easeSineOut(f32 t, f32 b, f32 c) { return c * sine(t * kHalfPi) + b; }

f32 easeSineInOut(f32 t, f32 b, f32 c) { return b - c / 2.0f * (cosine(kPi * t) - 1.0f); }

// 1 - t * t is negative for |t| > 1, and the square root then yields NaN.
f32 easeCircIn(f32 t, f32 b, f32 c) { return b - c * (squareRoot(1.0f - t * t) - 1.0f); }

f32 easeCircOut(f32 t, f32 b, f32 c) {
  const f32 d = t - 1.0f;
  return c * squareRoot(1.0f - d * d) + b;
}

f32 easeCircInOut(f32 t, f32 b, f32 c) {
  f32 d = 2.0f * t;
  if (d < 1.0f) return b - c / 2.0f * (squareRoot(1.0f - d * d) - 1.0f);
  d = d - 2.0f;
  return b + c / 2.0f * (squareRoot(1.0f - d * d) + 1.0f);
}

f32 easeElasticIn(f32 t, f32 b, f32 c) {
  // Returning the ends exactly makes t = 0 and t = 1 give b and b + c without rounding from the
  // sine and power.
  if (t == 0.0f) return b;
  if (t == 1.0f) return b + c;
  const f32 d = t - 1.0f;
  return b - c * pow2(10.0f * d) * sine((d - kElasticQuarter) * kTwoPi / kElasticPeriod);
}

f32 easeElasticOut(f32 t, f32 b, f32 c) {
  if (t == 0.0f) return b;
  if (t == 1.0f) return b + c;
  return b + c + c * pow2(-10.0f * t) * sine((t - kElasticQuarter) * kTwoPi / kElasticPeriod);
}

f32 easeElasticInOut(f32 t, f32 b, f32 c) {
  if (t == 0.0f) return b;
  if (t == 1.0f) return b + c;
  // f runs from -1 to 1, and the one wave value serves both halves. The in-out curve uses the
  // wider 0.45 period.
  const f32 d = 2.0f * t;
  const f32 f = d - 1.0f;
  const f32 wave = sine((f - kElasticInOutQuarter) * kTwoPi / kElasticInOutPeriod);
  if (d < 1.0f) return b - c / 2.0f * pow2(10.0f * f) * wave;
  return b + c + c / 2.0f * pow2(-10.0f * f) * wave;
}

// Mirrors bounce-out in time and value. At t = 0, bounce(1, 0, c) ≈ c, so the result is about b.
f32 easeBounceIn(f32 t, f32 b, f32 c) { return c - bounce(1.0f - t, 0.0f, c) + b; }

f32 easeBounceOut(f32 t, f32 b, f32 c) { return bounce(t, b, c); }

f32 easeBounceInOut(f32 t, f32 b, f32 c) {
  const f32 d = 2.0f * t;
  // Each half covers c / 2: the first mirrors the bounce, and the second adds the bounce to the
  // midpoint b + c / 2.
  if (d < 1.0f) return b + (c - bounce(1.0f - d, 0.0f, c)) * 0.5f;
  return b + bounce(d - 1.0f, 0.0f, c) * 0.5f + c * 0.5f;
}

// The factor 2.70158 t - 1.70158 is negative until t ≈ 0.63, so the curve dips below b first. At t
// = 1 it is 1, giving b + c.
f32 easeBackIn(f32 t, f32 b, f32 c) { return c * t * t * (kBackOvershootPlusOne * t - kBackOvershoot) + b; }

f32 easeBackOut(f32 t, f32 b, f32 c) {
  const f32 d = t - 1.0f;
  return c * (d * d * (kBackOvershootPlusOne * d + kBackOvershoot) + 1.0f) + b;
}

f32 easeBackInOut(f32 t, f32 b, f32 c) {
  f32 d = 2.0f * t;
  if (d < 1.0f) return b + c / 2.0f * d * d * (kBackInOutOvershootPlusOne * d - kBackInOutOvershoot);
  d = d - 2.0f;
  return b + c / 2.0f * (d * d * (kBackInOutOvershootPlusOne * d + kBackInOutOvershoot) + 2.0f);
}

namespace {

// The order must match EEasing, because indexes read from files select entries by position.
const EasingFunction kEasingFunctions[EEASE_COUNT] = {
    easeLinear,
    easeQuadIn,    easeQuadOut,    easeQuadInOut,
    easeCubicIn,   easeCubicOut,   easeCubicInOut,
    easeQuartIn,   easeQuartOut,   easeQuartInOut,
    easeQuintIn,   easeQuintOut,   easeQuintInOut,
    easeExpoIn,    easeExpoOut,    easeExpoInOut,
    easeSineIn,    easeSineOut,    easeSineInOut,
    easeCircIn,    easeCircOut,    easeCircInOut,
    easeElasticIn, easeElasticOut, easeElasticInOut,
    easeBounceIn,  easeBounceOut,  easeBounceInOut,
    easeBackIn,    easeBackOut,    easeBackInOut,
};

}  // namespace

// Out-of-range indexes give null rather than reading past the table.
EasingFunction getEasingFunction(u32 index) {
  if (index >= EEASE_COUNT) return nullptr;
  return kEasingFunctions[index];
}

// An out-of-range index returns the begin value, so the animated value stays put.
f32 ease(u32 index, f32 t, f32 b, f32 c) {
  if (index >= EEASE_COUNT) return b;
  return kEasingFunctions[index](t, b, c);
}

bool interpolatePropertyLinear(const PropertyHolder& from, const PropertyHolder& to, const PropertyHolder& out,
                               f32 t) {
  // All three holders are checked before to and out are dereferenced. The interpolation is done by
  // from's value.
  if (from.isNull() || to.isNull() || out.isNull()) return false;
  return from->interpolateLinear(*to.get(), *out.get(), t);
}

bool interpolatePropertyEased(const PropertyHolder& from, const PropertyHolder& to, const PropertyHolder& out,
                              f32 t, s32 easing, f32 p1, f32 p2) {
  if (from.isNull() || to.isNull() || out.isNull()) return false;
  return from->interpolate(*to.get(), *out.get(), t, easing, p1, p2);
}

}  // namespace quarl
