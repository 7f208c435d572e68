// Scalar helpers and the whole-degree sine table.
#include "engine/core/Scalar.h"

#include <cmath>

namespace quarl {

namespace {

// sin(k degrees) for k = 0..90, each the exact value rounded to single precision. The other
// three quarters follow by symmetry, which keeps 180 at exactly 0 and 150, 210, 330 at +-0.5.
constexpr f32 kQuarterSine[91] = {
    0.0f, 0.0174524058f, 0.0348994955f, 0.0523359552f, 0.0697564706f, 0.0871557444f,
    0.104528464f, 0.121869341f, 0.139173105f, 0.156434461f, 0.173648179f, 0.190808997f,
    0.207911685f, 0.224951059f, 0.241921902f, 0.258819044f, 0.275637358f, 0.29237169f,
    0.309017003f, 0.325568169f, 0.342020154f, 0.35836795f, 0.37460658f, 0.390731126f,
    0.406736642f, 0.42261827f, 0.438371152f, 0.453990489f, 0.469471574f, 0.484809607f,
    0.5f, 0.515038073f, 0.529919267f, 0.544639051f, 0.559192896f, 0.57357645f,
    0.587785244f, 0.601815045f, 0.615661502f, 0.629320383f, 0.642787635f, 0.656059027f,
    0.669130623f, 0.681998372f, 0.694658399f, 0.707106769f, 0.719339788f, 0.7313537f,
    0.74314481f, 0.754709601f, 0.766044438f, 0.777145982f, 0.788010776f, 0.798635483f,
    0.809017003f, 0.819152057f, 0.829037547f, 0.838670552f, 0.848048091f, 0.857167304f,
    0.866025388f, 0.874619722f, 0.882947564f, 0.891006529f, 0.898794055f, 0.906307817f,
    0.91354543f, 0.920504868f, 0.927183867f, 0.933580399f, 0.939692616f, 0.945518553f,
    0.95105654f, 0.956304729f, 0.96126169f, 0.965925813f, 0.970295727f, 0.974370062f,
    0.978147626f, 0.981627166f, 0.98480773f, 0.987688363f, 0.990268052f, 0.992546141f,
    0.994521916f, 0.99619472f, 0.997564077f, 0.99862951f, 0.999390841f, 0.99984771f,
    1.0f,
};

constexpr std::array<f32, 360> buildSineTable() {
  std::array<f32, 360> table{};
  for (u32 k = 0; k < 360; ++k) {
    if (k <= 90) {
      table[k] = kQuarterSine[k];
    } else if (k <= 180) {
      table[k] = kQuarterSine[180 - k];
    } else if (k <= 270) {
      table[k] = -kQuarterSine[k - 180];
    } else {
      table[k] = -kQuarterSine[360 - k];
    }
  }
  return table;
}

// Wider arithmetic so that adding the quarter turn never overflows near the s32 limits.
u32 tableIndex(s64 degrees) {
  s64 index = degrees % 360;
  if (index < 0) index += 360;
  return static_cast<u32>(index);
}

}  // namespace

// Constant-initialised, so it is ready before any static constructor runs.
extern const std::array<f32, 360> kSineTable = buildSineTable();

f32 roundHalfUp(f32 x) { return std::floor(x + 0.5f); }

s32 roundToInt(f32 x) { return truncateToInt(roundHalfUp(x)); }

f32 sinDeg(s32 degrees) { return kSineTable[tableIndex(degrees)]; }

f32 cosDeg(s32 degrees) { return kSineTable[tableIndex(static_cast<s64>(degrees) + 90)]; }

}  // namespace quarl
