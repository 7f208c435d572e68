// The fixed table of 31 easing curves used by key-frame animation, and the two entry points
// through which the animator interpolates property values. Curves run in single precision so
// that animated values match frame for frame on every machine.
#pragma once

#include "engine/core/PropertyData.h"
#include "engine/core/Types.h"

namespace quarl {

// f(t, b, c): t is the normalised time (0 to 1), b the begin value, c the change. The curves
// pass through b at t = 0 and b + c at t = 1; elastic and back curves overshoot between.
using EasingFunction = f32 (*)(f32 t, f32 b, f32 c);

// Indexes of the table, in order; in, out and in-out variants follow each other.
enum EEasing : u32 {
  EEASE_LINEAR = 0,
  EEASE_QUAD_IN, EEASE_QUAD_OUT, EEASE_QUAD_IN_OUT,
  EEASE_CUBIC_IN, EEASE_CUBIC_OUT, EEASE_CUBIC_IN_OUT,
  EEASE_QUART_IN, EEASE_QUART_OUT, EEASE_QUART_IN_OUT,
  EEASE_QUINT_IN, EEASE_QUINT_OUT, EEASE_QUINT_IN_OUT,
  EEASE_EXPO_IN, EEASE_EXPO_OUT, EEASE_EXPO_IN_OUT,
  EEASE_SINE_IN, EEASE_SINE_OUT, EEASE_SINE_IN_OUT,
  EEASE_CIRC_IN, EEASE_CIRC_OUT, EEASE_CIRC_IN_OUT,
  EEASE_ELASTIC_IN, EEASE_ELASTIC_OUT, EEASE_ELASTIC_IN_OUT,
  EEASE_BOUNCE_IN, EEASE_BOUNCE_OUT, EEASE_BOUNCE_IN_OUT,
  EEASE_BACK_IN, EEASE_BACK_OUT, EEASE_BACK_IN_OUT,
  EEASE_COUNT
};

f32 easeLinear(f32 t, f32 b, f32 c);
f32 easeQuadIn(f32 t, f32 b, f32 c);
f32 easeQuadOut(f32 t, f32 b, f32 c);
f32 easeQuadInOut(f32 t, f32 b, f32 c);
f32 easeCubicIn(f32 t, f32 b, f32 c);
f32 easeCubicOut(f32 t, f32 b, f32 c);
f32 easeCubicInOut(f32 t, f32 b, f32 c);
f32 easeQuartIn(f32 t, f32 b, f32 c);
f32 easeQuartOut(f32 t, f32 b, f32 c);
f32 easeQuartInOut(f32 t, f32 b, f32 c);
f32 easeQuintIn(f32 t, f32 b, f32 c);
f32 easeQuintOut(f32 t, f32 b, f32 c);
f32 easeQuintInOut(f32 t, f32 b, f32 c);
f32 easeExpoIn(f32 t, f32 b, f32 c);
f32 easeExpoOut(f32 t, f32 b, f32 c);
f32 easeExpoInOut(f32 t, f32 b, f32 c);
f32 easeSineIn(f32 t, f32 b, f32 c);
f32 easeSineOut(f32 t, f32 b, f32 c);
f32 easeSineInOut(f32 t, f32 b, f32 c);
f32 easeCircIn(f32 t, f32 b, f32 c);
f32 easeCircOut(f32 t, f32 b, f32 c);
f32 easeCircInOut(f32 t, f32 b, f32 c);
f32 easeElasticIn(f32 t, f32 b, f32 c);
f32 easeElasticOut(f32 t, f32 b, f32 c);
f32 easeElasticInOut(f32 t, f32 b, f32 c);
f32 easeBounceIn(f32 t, f32 b, f32 c);
f32 easeBounceOut(f32 t, f32 b, f32 c);
f32 easeBounceInOut(f32 t, f32 b, f32 c);
f32 easeBackIn(f32 t, f32 b, f32 c);
f32 easeBackOut(f32 t, f32 b, f32 c);
f32 easeBackInOut(f32 t, f32 b, f32 c);

// Null when index > 30.
EasingFunction getEasingFunction(u32 index);

// The curve's value; b when index > 30 (so an index of -1 read from a file keeps the begin).
f32 ease(u32 index, f32 t, f32 b, f32 c);

// from's interpolateLinear(to, out, t) when all three holders hold values; false otherwise.
bool interpolatePropertyLinear(const PropertyHolder& from, const PropertyHolder& to, const PropertyHolder& out,
                               f32 t);

// from's interpolate(to, out, t, easing, p1, p2) when all three hold values; false otherwise.
bool interpolatePropertyEased(const PropertyHolder& from, const PropertyHolder& to, const PropertyHolder& out,
                              f32 t, s32 easing, f32 p1, f32 p2);

}  // namespace quarl
