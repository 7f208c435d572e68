// Random numbers. CMersenneTwister carries two independent streams: the published MT19937
// generator, and a fast multiply-with-carry stream that the game's integer and float draws
// use. A separate process-wide generator with a fixed reset value serves as auxiliary source.
#pragma once

#include "engine/core/ReferenceCounted.h"
#include "engine/core/Types.h"

namespace quarl {

class CMersenneTwister : public IReferenceCounted {
public:
  static constexpr u32 kStateSize = 624;

  // Seeded with 5489, the reference generator's default; the carry stream starts from fixed words.
  CMersenneTwister();

  // The published initialisation; the carry word w becomes s as well, z is left alone.
  void seed(u32 s);
  // The published array initialisation (count >= 1); then w = keys[0].
  void seedByArray(const u32* keys, u32 count);

  // The next MT19937 output.
  u32 nextUInt();
  // Regenerates the whole state; nextUInt calls it when the state is used up.
  void twist();

  // The next multiply-with-carry output.
  u32 nextMwc();
  // In [a, b] (a <= b), one carry draw, even when a == b. The full range [0, 0xFFFFFFFF]
  // returns a without drawing.
  u32 randomInt(u32 a, u32 b);
  // In [0, 1], 1 included: the top draws round up to 1.
  f32 randomFloat01();
  // Between a and b (b may be the smaller); a without a draw when the two are equal.
  f32 randomFloat(f32 a, f32 b);

private:
  u32 state[kStateSize];
  u32 index;
  u32 w;  // multiplier 18000
  u32 z;  // multiplier 36969
};

// A carry draw scaled by 2^-32 and rounded to single precision: 0xFFFFFF80 and above give 1.
f32 unitFloatFromDraw(u32 draw);

// The process-wide auxiliary generator; used on the main thread only.
u32 globalRandomNext();
void globalRandomReset();

}  // namespace quarl
