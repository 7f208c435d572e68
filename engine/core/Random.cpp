// The generators. All arithmetic is on unsigned 32-bit words, wrapping modulo 2^32.
#include "engine/core/Random.h"

#include <cassert>

namespace quarl {

namespace {

constexpr u32 kDefaultSeed = 5489;
constexpr u32 kInitialW = 0x29169588u;
constexpr u32 kInitialZ = 0x38D4B27Cu;
constexpr u32 kShift = 397;
constexpr u32 kMatrix = 0x9908B0DFu;
constexpr u32 kUpperBit = 0x80000000u;
constexpr u32 kLowerBits = 0x7FFFFFFFu;

constexpr u32 kGlobalResetValue = 0x0F0F0F0Fu;
u32 globalState = kGlobalResetValue;

}  // namespace

CMersenneTwister::CMersenneTwister() : state{}, index(kStateSize), w(0), z(kInitialZ) {
  seed(kDefaultSeed);
  w = kInitialW;
}

void CMersenneTwister::seed(u32 s) {
  state[0] = s;
  for (u32 i = 1; i < kStateSize; ++i) {
    state[i] = 1812433253u * (state[i - 1] ^ (state[i - 1] >> 30)) + i;
  }
  index = kStateSize;
  w = s;
}

void CMersenneTwister::seedByArray(const u32* keys, u32 count) {
  assert(keys && count >= 1);
  seed(19650218u);
  u32 i = 1;
  u32 j = 0;
  for (u32 k = count > kStateSize ? count : kStateSize; k > 0; --k) {
    state[i] = (state[i] ^ ((state[i - 1] ^ (state[i - 1] >> 30)) * 1664525u)) + keys[j] + j;
    ++i;
    ++j;
    if (i >= kStateSize) {
      state[0] = state[kStateSize - 1];
      i = 1;
    }
    if (j >= count) j = 0;
  }
  for (u32 k = kStateSize - 1; k > 0; --k) {
    state[i] = (state[i] ^ ((state[i - 1] ^ (state[i - 1] >> 30)) * 1566083941u)) - i;
    ++i;
    if (i >= kStateSize) {
      state[0] = state[kStateSize - 1];
      i = 1;
    }
  }
  // Makes sure the state is never all zero.
  state[0] = kUpperBit;
  index = kStateSize;
  w = keys[0];
}

void CMersenneTwister::twist() {
  for (u32 i = 0; i < kStateSize; ++i) {
    const u32 y = (state[i] & kUpperBit) | (state[(i + 1) % kStateSize] & kLowerBits);
    state[i] = state[(i + kShift) % kStateSize] ^ (y >> 1) ^ ((y & 1) ? kMatrix : 0u);
  }
  index = 0;
}

u32 CMersenneTwister::nextUInt() {
  if (index >= kStateSize) twist();
  u32 y = state[index++];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  y ^= y >> 18;
  return y;
}

u32 CMersenneTwister::nextMwc() {
  // z first, then w; the two words meet only in the result.
  z = 36969u * (z & 0xFFFFu) + (z >> 16);
  w = 18000u * (w & 0xFFFFu) + (w >> 16);
  return (z << 16) + w;
}

u32 CMersenneTwister::randomInt(u32 a, u32 b) {
  const u32 range = b - a + 1;
  if (range == 0) return a;
  return a + nextMwc() % range;
}

f32 CMersenneTwister::randomFloat01() { return unitFloatFromDraw(nextMwc()); }

f32 CMersenneTwister::randomFloat(f32 a, f32 b) {
  const f32 d = b - a;
  if (d == 0.0f) return a;
  // Formed in double and rounded to single precision once, at the end.
  return static_cast<f32>(static_cast<f64>(a) + static_cast<f64>(d) * static_cast<f64>(randomFloat01()));
}

f32 unitFloatFromDraw(u32 draw) {
  // Exact in double; the one rounding to single precision is what lets the top draws reach 1.
  return static_cast<f32>(static_cast<f64>(draw) * 0x1p-32);
}

u32 globalRandomNext() {
  globalState = globalState * 40692u - (globalState / 52774u) * 2147483399u;
  return globalState;
}

void globalRandomReset() { globalState = kGlobalResetValue; }

}  // namespace quarl
