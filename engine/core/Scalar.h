// Small scalar helpers shared by the math types, the nodes and the drivers: minimum and maximum,
// float rounding and clamping, tolerant float comparison, and sine and cosine of whole degrees
// read from a fixed table so that rotations give the same bits on every machine.
#pragma once

#include <array>

#include "engine/core/Types.h"

namespace quarl {

// Tolerance of the vector comparisons and the identity-matrix test.
constexpr f32 kRoundingErrorF32 = 0.000001f;

// Plain '<' comparisons on references; any type with operator< works.
template <typename T>
constexpr const T& min(const T& a, const T& b) {
  return a < b ? a : b;
}

template <typename T>
constexpr const T& max(const T& a, const T& b) {
  return a < b ? b : a;
}

// When low > high the result is high.
constexpr f32 clamp(f32 value, f32 low, f32 high) { return min(max(low, value), high); }

// True when b lies within [a - tolerance, a + tolerance], both ends included.
constexpr bool equals(f32 a, f32 b, f32 tolerance = kRoundingErrorF32) {
  return b <= a + tolerance && b >= a - tolerance;
}

// Float to int truncating toward zero. Values that do not fit (and NaN) give 0x80000000, the
// x86 conversion's answer, instead of undefined behaviour.
constexpr s32 truncateToInt(f32 value) {
  if (value >= -2147483648.0f && value < 2147483648.0f) return static_cast<s32>(value);
  return static_cast<s32>(0x80000000u);
}

// Float to unsigned truncating toward zero, held at the ends: below 1 (and NaN) gives 0, past
// the range 0xFFFFFFFF. For amounts that come from files, whose plain conversion out of range
// is undefined.
constexpr u32 truncateToUnsigned(f64 value) {
  if (!(value > 0.0)) return 0;
  if (value >= 4294967295.0) return 0xFFFFFFFFu;
  return static_cast<u32>(value);
}

// Float to int truncating toward zero, held within [low, high]; NaN gives 0 held the same way.
// For numbers that come from files (or are worked out from them), whose plain conversion out of
// range is undefined.
constexpr s32 truncateToIntWithin(f64 value, s32 low, s32 high) {
  if (!(value == value)) value = 0.0;
  if (value <= static_cast<f64>(low)) return low;
  if (value >= static_cast<f64>(high)) return high;
  return static_cast<s32>(value);
}

// The same over the whole int range.
constexpr s32 truncateToIntHeld(f64 value) {
  return truncateToIntWithin(value, -2147483647 - 1, 2147483647);
}

// Whole coordinates are held to +-2^24: past it a float no longer holds every whole number,
// and the margin to the int range lets sums of a few coordinates and sizes never overflow.
constexpr s32 kMaxWholeCoordinate = 16777216;

// A position, size or offset (in design units) as a whole number, truncated toward zero.
constexpr s32 truncateToCoordinate(f64 value) {
  return truncateToIntWithin(value, -kMaxWholeCoordinate, kMaxWholeCoordinate);
}

// True when a coordinate is a number within +-kMaxWholeCoordinate (false for NaN).
constexpr bool isWholeCoordinateRange(f64 value) {
  return value >= -static_cast<f64>(kMaxWholeCoordinate) && value <= static_cast<f64>(kMaxWholeCoordinate);
}

// Float to unsigned through a signed 64-bit number, as unsigned arithmetic takes a float: a
// negative value wraps (-1 gives 0xFFFFFFFF). Past the 64-bit range (and NaN) held: 0 below
// and for NaN, 0xFFFFFFFF above.
constexpr u32 truncateToUnsignedWrapping(f64 value) {
  if (!(value > -9.2e18 && value < 9.2e18)) return value > 0.0 ? 0xFFFFFFFFu : 0u;
  return static_cast<u32>(static_cast<s64>(value));
}

// floor(x + 0.5) in single precision: 2.5 gives 3, -2.5 gives -2.
f32 roundHalfUp(f32 x);
s32 roundToInt(f32 x);

// Entry k is sin(k degrees) rounded to single precision, k = 0..359; entry 180 is exactly 0.
extern const std::array<f32, 360> kSineTable;

// Any whole number of degrees, negative ones included.
f32 sinDeg(s32 degrees);
f32 cosDeg(s32 degrees);

}  // namespace quarl
