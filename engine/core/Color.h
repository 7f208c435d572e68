// Colours: SColor is one 32-bit ARGB word (alpha in the top byte), the form colours travel in;
// SColorf holds four floats for blending. All float work is single precision and truncates.
#pragma once

#include "engine/core/Scalar.h"
#include "engine/core/Types.h"

namespace quarl {

// 1/255 rounded to single precision; 255 times it rounds back to exactly 1.
constexpr f32 kInverse255 = 0.003921569f;

struct SColor {
  // Zero (transparent black) rather than garbage, so copying a not-yet-assigned colour is
  // well defined; every user assigns before reading anyway.
  constexpr SColor() : value(0) {}
  constexpr explicit SColor(u32 argb) : value(argb) {}
  // Only the low byte of each channel is kept; alpha's extra bits fall off the top.
  constexpr SColor(u32 a, u32 r, u32 g, u32 b)
      : value(a << 24 | (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF)) {}

  constexpr u32 getAlpha() const { return value >> 24; }
  constexpr u32 getRed() const { return (value >> 16) & 0xFF; }
  constexpr u32 getGreen() const { return (value >> 8) & 0xFF; }
  constexpr u32 getBlue() const { return value & 0xFF; }

  // t = 1 gives this colour, t = 0 gives other. t is not clamped: outside 0..1 each channel
  // keeps only the low 8 bits of its truncated value.
  constexpr SColor getInterpolated(const SColor& other, f32 t) const {
    const f32 inv = 1.0f - t;
    return SColor(mix(getAlpha(), other.getAlpha(), t, inv), mix(getRed(), other.getRed(), t, inv),
                  mix(getGreen(), other.getGreen(), t, inv), mix(getBlue(), other.getBlue(), t, inv));
  }

  // Per channel, alpha included: trunc(a * b * (1/255)); white times white stays white.
  constexpr SColor multiply(const SColor& other) const {
    return SColor(scale(getAlpha(), other.getAlpha()), scale(getRed(), other.getRed()),
                  scale(getGreen(), other.getGreen()), scale(getBlue(), other.getBlue()));
  }

  constexpr bool operator==(const SColor& other) const { return value == other.value; }
  constexpr bool operator!=(const SColor& other) const { return value != other.value; }

  u32 value;

private:
  static constexpr u32 mix(u32 mine, u32 theirs, f32 t, f32 inv) {
    return static_cast<u32>(truncateToInt(static_cast<f32>(mine) * t + static_cast<f32>(theirs) * inv));
  }
  static constexpr u32 scale(u32 a, u32 b) {
    return static_cast<u32>(truncateToInt(static_cast<f32>(a * b) * kInverse255));
  }
};

struct SColorf {
  constexpr SColorf() : r(0), g(0), b(0), a(0) {}
  constexpr SColorf(f32 nr, f32 ng, f32 nb, f32 na) : r(nr), g(ng), b(nb), a(na) {}
  constexpr explicit SColorf(const SColor& c)
      : r(static_cast<f32>(c.getRed()) * kInverse255),
        g(static_cast<f32>(c.getGreen()) * kInverse255),
        b(static_cast<f32>(c.getBlue()) * kInverse255),
        a(static_cast<f32>(c.getAlpha()) * kInverse255) {}

  constexpr void set(f32 nr, f32 ng, f32 nb, f32 na) {
    r = nr;
    g = ng;
    b = nb;
    a = na;
  }

  // Each channel times 255, truncated toward zero.
  constexpr SColor toSColor() const {
    return SColor(channel(a), channel(r), channel(g), channel(b));
  }

  // No rounding and no clamping.
  constexpr SColorf getInterpolated(const SColorf& other, f32 t) const {
    const f32 inv = 1.0f - t;
    return SColorf(r * t + other.r * inv, g * t + other.g * inv, b * t + other.b * inv, a * t + other.a * inv);
  }

  constexpr bool operator==(const SColorf& other) const {
    return r == other.r && g == other.g && b == other.b && a == other.a;
  }
  constexpr bool operator!=(const SColorf& other) const { return !(*this == other); }

  f32 r;
  f32 g;
  f32 b;
  f32 a;

private:
  static constexpr u32 channel(f32 value) { return static_cast<u32>(truncateToInt(value * 255.0f)); }
};

}  // namespace quarl
