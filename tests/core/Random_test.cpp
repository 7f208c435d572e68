/*
 * Checks a generator with two separate streams. nextUInt reads the twister stream, which must
 * match std::mt19937 after seed and follow the array initialisation after seedByArray. nextMwc
 * reads a carry stream built from words z and w; they start from fixed values, and seeding sets
 * only w. randomInt, randomFloat01 and randomFloat take their draws from the carry stream. The
 * tests step a twin generator in lockstep to show how many draws each call takes. The global
 * generator restarts its fixed sequence on reset.
 */
#include <gtest/gtest.h>

#include <random>

#include "engine/core/Random.h"

namespace quarl {
namespace {

// The standard library's mt19937 is the published generator, so it serves as the reference.
TEST(MersenneTwister, MatchesTheReferenceGeneratorAcrossStateRegenerations) {
  // Covers the lowest and highest 32-bit seeds besides other values.
  for (u32 seedValue : {5489u, 0u, 1u, 0xFFFFFFFFu, 19650218u}) {
    CMersenneTwister random;
    random.seed(seedValue);
    std::mt19937 reference(seedValue);
    // Three regenerations, including the 624th draw (last word) and the 625th (new state).
    for (u32 i = 0; i < 3 * CMersenneTwister::kStateSize + 5; ++i) {
      // ASSERT stops at the first mismatch, so one broken seed reports a single draw instead of
      // thousands.
      ASSERT_EQ(random.nextUInt(), reference()) << "seed " << seedValue << " draw " << i;
    }
  }
}

TEST(MersenneTwister, ConstructedObjectBehavesAsSeededWith5489) {
  CMersenneTwister random;
  EXPECT_EQ(random.nextUInt(), 3499211612u);
  EXPECT_EQ(random.nextUInt(), 581869302u);
}

TEST(MersenneTwister, ArraySeedingFollowsThePublishedInitialisation) {
  const u32 keys[] = {0x123, 0x234, 0x345, 0x456};
  CMersenneTwister random;
  random.seedByArray(keys, 4);
  for (u32 expected : {1067595299u, 955945823u, 477289528u, 4107218783u, 4228976476u}) {
    EXPECT_EQ(random.nextUInt(), expected);
  }
  // The carry word w takes the first key; z keeps the constructed value.
  CMersenneTwister twin;
  // The carry draw depends only on z and w. A twin seeded with the first key gives the same draw
  // only if seedByArray set w to keys[0] and left z alone.
  twin.seed(0x123);
  EXPECT_EQ(random.nextMwc(), twin.nextMwc());
}

TEST(MersenneTwister, CarryStreamStartsFromFixedWordsAndSeedingSetsOnlyW) {
  CMersenneTwister fresh;
  EXPECT_EQ(fresh.nextMwc(), 1455559574u);
  EXPECT_EQ(fresh.nextMwc(), 658525170u);
  EXPECT_EQ(fresh.nextMwc(), 2199448833u);

  CMersenneTwister seeded;
  seeded.seed(7);
  EXPECT_EQ(seeded.nextMwc(), 766635056u);
  EXPECT_EQ(seeded.nextMwc(), 1656614657u);
  EXPECT_EQ(seeded.nextMwc(), 2950838062u);
}

TEST(MersenneTwister, TheTwoStreamsAreIndependent) {
  CMersenneTwister mixed;
  CMersenneTwister twisterOnly;
  CMersenneTwister carryOnly;
  for (int i = 0; i < 700; ++i) {
    EXPECT_EQ(mixed.nextUInt(), twisterOnly.nextUInt());
    EXPECT_EQ(mixed.nextMwc(), carryOnly.nextMwc());
  }
}

TEST(MersenneTwister, SeedZeroFreezesWButZStillMoves) {
  CMersenneTwister random;
  random.seed(0);
  // With w frozen at 0, every draw has zero low 16 bits. Each draw still differs from the one
  // before because z keeps advancing.
  u32 previous = random.nextMwc();
  for (int i = 0; i < 100; ++i) {
    const u32 draw = random.nextMwc();
    EXPECT_EQ(draw & 0xFFFFu, 0u);
    EXPECT_NE(draw, previous);
    previous = draw;
  }
}

TEST(MersenneTwister, RandomIntDrawsOncePerCallExceptForTheFullRange) {
  CMersenneTwister random;
  CMersenneTwister twin;

  // A one-value range still takes one draw, so the twin steps once before the streams are
  // compared.
  EXPECT_EQ(random.randomInt(5, 5), 5u);
  twin.nextMwc();
  EXPECT_EQ(random.nextMwc(), twin.nextMwc());

  // For the full range, b - a + 1 wraps to 0 in u32, so no draw is taken and a is returned.
  EXPECT_EQ(random.randomInt(0, 0xFFFFFFFFu), 0u);
  EXPECT_EQ(random.nextMwc(), twin.nextMwc());

  struct Case {
    u32 a, b;
  };
  for (Case c : {Case{0, 9}, Case{100, 100000}, Case{1, 0xFFFFFFFFu}, Case{0xFFFFFFF0u, 0xFFFFFFFFu}}) {
    const u32 value = random.randomInt(c.a, c.b);
    const u32 draw = twin.nextMwc();
    // Worked case: for a = 0, b = 9, a draw of 1234 gives 0 + 1234 % 10 = 4.
    EXPECT_EQ(value, c.a + draw % (c.b - c.a + 1));
    EXPECT_GE(value, c.a);
    EXPECT_LE(value, c.b);
  }
}

TEST(MersenneTwister, UnitFloatRoundsTheTopDrawsUpToOne) {
  EXPECT_EQ(unitFloatFromDraw(0), 0.0f);
  // 0x80000000 / 2^32 is exactly 0.5.
  EXPECT_EQ(unitFloatFromDraw(0x80000000u), 0.5f);
  EXPECT_EQ(unitFloatFromDraw(0xFFFFFF7Fu), 0.99999994f);
  // The float just below 1 is 1 - 2^-24. Draws from 2^32 - 2^7 = 0xFFFFFF80 up lie at or past the
  // midpoint, so draw / 2^32 rounds to 1.0.
  EXPECT_EQ(unitFloatFromDraw(0xFFFFFF80u), 1.0f);
  EXPECT_EQ(unitFloatFromDraw(0xFFFFFFFFu), 1.0f);
  // Small draws keep their precision: no rounding to a coarse grid.
  EXPECT_EQ(unitFloatFromDraw(1), 0x1p-32f);

  CMersenneTwister random;
  CMersenneTwister twin;
  EXPECT_EQ(random.randomFloat01(), unitFloatFromDraw(twin.nextMwc()));
}

TEST(MersenneTwister, RandomFloatScalesTheUnitDrawAndSkipsEmptyRanges) {
  CMersenneTwister random;
  CMersenneTwister twin;
  // An empty range returns a without drawing, so the twin is not stepped.
  EXPECT_EQ(random.randomFloat(2.0f, 2.0f), 2.0f);
  EXPECT_EQ(random.nextMwc(), twin.nextMwc());

  for (int i = 0; i < 200; ++i) {
    const f32 up = random.randomFloat(-1.0f, 3.0f);
    const f32 u = twin.randomFloat01();
    // The scaling is done in double and rounded once to float. For example, u = 0.25 gives -1 + 4
    // * 0.25 = 0.
    EXPECT_EQ(up, static_cast<f32>(-1.0 + 4.0 * static_cast<f64>(u)));
    EXPECT_GE(up, -1.0f);
    EXPECT_LE(up, 3.0f);
    // A reversed range lies between b and a.
    const f32 down = random.randomFloat(10.0f, 5.0f);
    // A reversed range still takes one draw, so the twin steps once to stay in lockstep.
    twin.nextMwc();
    EXPECT_GE(down, 5.0f);
    EXPECT_LE(down, 10.0f);
  }
}

TEST(GlobalRandom, ResetRestartsTheFixedSequence) {
  // Reset returns the global generator to its fixed start, so the same four values come out again.
  globalRandomReset();
  const u32 expected[] = {632802407u, 1669591634u, 1237959964u, 1548764745u};
  for (u32 value : expected) EXPECT_EQ(globalRandomNext(), value);
  globalRandomReset();
  EXPECT_EQ(globalRandomNext(), expected[0]);
}

}  // namespace
}  // namespace quarl
