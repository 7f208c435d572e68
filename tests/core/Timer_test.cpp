/*
 * Tests for CTimer, driven through FakeTimeSource, a clock the test sets by hand. The real time is
 * computed as counter × 1000 / frequency and truncated to 32 bits, and it falls back to the tick
 * count when no counter can be used. The virtual time starts at 0, moves only on tick, and leaves
 * out the spans when the timer was stopped.
 */
#include <gtest/gtest.h>

#include "engine/core/Timer.h"

namespace quarl {
namespace {

// A clock the test sets by hand. By default a microsecond counter, like the system one.
class FakeTimeSource : public ITimeSource {
public:
  // False tells the timer that no high-resolution counter exists.
  bool queryFrequency(s64& out) override {
    out = frequency;
    return hasCounter;
  }
  bool queryCounter(s64& out) override {
    out = counter;
    return counterReadable;
  }
  // The fallback clock, used when the counter is missing, has zero frequency or cannot be read.
  u32 getTickCount() override { return tickCount; }

  // Sets the counter so that the real time reads ms (which may exceed 32 bits).
  void setMs(u64 ms) { counter = static_cast<s64>(ms) * 1000; }

  bool hasCounter = true;
  bool counterReadable = true;
  s64 frequency = 1000000;
  s64 counter = 0;
  u32 tickCount = 0;
};

struct TimerTest : public testing::Test {
  FakeTimeSource clock;

  // Moves the real clock and lets the timer read it.
  void tickAt(CTimer& timer, u64 ms) {
    clock.setMs(ms);
    timer.tick();
  }
};

TEST_F(TimerTest, VirtualTimeStartsAtZeroAndMovesOnlyAtATick) {
  clock.setMs(1000);
  CTimer timer(&clock);
  EXPECT_EQ(timer.getTime(), 0u);
  EXPECT_FALSE(timer.isStopped());
  clock.setMs(1200);
  // Moving the real clock alone changes nothing until tick reads it.
  EXPECT_EQ(timer.getTime(), 0u);
  timer.tick();
  EXPECT_EQ(timer.getTime(), 200u);
  tickAt(timer, 1500);
  EXPECT_EQ(timer.getTime(), 500u);
}

TEST_F(TimerTest, StoppedSpanIsLeftOut) {
  clock.setMs(1000);
  CTimer timer(&clock);
  tickAt(timer, 1500);
  timer.stop();
  EXPECT_TRUE(timer.isStopped());
  EXPECT_EQ(timer.getTime(), 500u);
  for (u64 ms = 2500; ms <= 11500; ms += 1000) {
    tickAt(timer, ms);
    EXPECT_EQ(timer.getTime(), 500u);
  }
  // Start reads the clock at 11500, so only the 16 ms from there to 11516 are added to 500.
  timer.start();
  EXPECT_FALSE(timer.isStopped());
  EXPECT_EQ(timer.getTime(), 500u);
  tickAt(timer, 11516);
  EXPECT_EQ(timer.getTime(), 516u);
}

TEST_F(TimerTest, StopsNestAndStartOnARunningClockChangesNothing) {
  clock.setMs(0);
  CTimer timer(&clock);
  tickAt(timer, 100);
  timer.start();  // running: no effect, no jump
  EXPECT_FALSE(timer.isStopped());
  tickAt(timer, 150);
  EXPECT_EQ(timer.getTime(), 150u);

  timer.stop();
  timer.stop();  // a nested stop does not add the span again
  tickAt(timer, 300);
  EXPECT_EQ(timer.getTime(), 150u);
  timer.start();
  // Two stops need two starts; the first start leaves the timer stopped.
  EXPECT_TRUE(timer.isStopped());
  tickAt(timer, 400);
  EXPECT_EQ(timer.getTime(), 150u);
  timer.start();
  EXPECT_FALSE(timer.isStopped());
  tickAt(timer, 410);
  // The span counts from the second start at 400: 150 + 10 = 160.
  EXPECT_EQ(timer.getTime(), 160u);
}

TEST_F(TimerTest, SetTimeRestartsTheVirtualTimeAndKeepsTheStopDepth) {
  clock.setMs(0);
  CTimer timer(&clock);
  tickAt(timer, 5000);
  clock.setMs(6000);
  timer.setTime(0);
  EXPECT_EQ(timer.getTime(), 0u);
  tickAt(timer, 6040);
  EXPECT_EQ(timer.getTime(), 40u);

  timer.stop();
  clock.setMs(7000);
  // setTime while stopped fixes the value at 300; the stop depth still holds it there until start.
  timer.setTime(300);
  EXPECT_TRUE(timer.isStopped());
  tickAt(timer, 8000);
  EXPECT_EQ(timer.getTime(), 300u);
  clock.setMs(9000);
  timer.start();
  tickAt(timer, 9025);
  // Start at 9000, then tick at 9025: 300 + 25.
  EXPECT_EQ(timer.getTime(), 325u);
}

TEST_F(TimerTest, DifferencesSurviveThe32BitWrap) {
  clock.setMs(0xFFFFFFFFull - 100);
  CTimer timer(&clock);
  EXPECT_EQ(timer.getRealTime(), 0xFFFFFFFFu - 100);
  tickAt(timer, 0x100000000ull + 400);
  EXPECT_EQ(timer.getRealTime(), 400u);
  // The differences are taken modulo 2^32: from 0xFFFFFFFF − 100 to 400 is 101 + 400 = 501.
  EXPECT_EQ(timer.getTime(), 501u);

  timer.stop();
  tickAt(timer, 0x100000000ull + 900);
  timer.start();
  tickAt(timer, 0x100000000ull + 950);
  // The 500 ms stopped span is left out, and only the 50 ms after start counts: 501 + 50.
  EXPECT_EQ(timer.getTime(), 551u);
}

TEST_F(TimerTest, CounterIsScaledToMillisecondsWithIntegerDivision) {
  struct Case {
    s64 frequency;
    s64 counter;
    u32 expected;
  };
  // 10 counts × 1000 / 3 is 3333 after integer division; 123456789 × 1000 / 10^7 is 12345.
  const Case cases[] = {
      {1000000, 1999, 1},
      {3, 10, 3333},
      {1000, 0x100000000ll + 5, 5},  // truncated to 32 bits
      {10000000, 123456789, 12345},
  };
  for (const Case& c : cases) {
    clock.frequency = c.frequency;
    clock.counter = c.counter;
    CTimer timer(&clock);
    EXPECT_EQ(timer.getRealTime(), c.expected) << c.frequency << " " << c.counter;
  }
}

TEST_F(TimerTest, TickCountStandsInWithoutAUsableCounter) {
  clock.tickCount = 777;
  clock.setMs(5);

  clock.hasCounter = false;
  CTimer noCounter(&clock);
  EXPECT_EQ(noCounter.getRealTime(), 777u);

  clock.hasCounter = true;
  clock.frequency = 0;
  CTimer zeroFrequency(&clock);
  // A zero frequency is treated like a missing counter, which also avoids dividing by zero.
  EXPECT_EQ(zeroFrequency.getRealTime(), 777u);

  clock.frequency = 1000000;
  CTimer unreadable(&clock);
  EXPECT_EQ(unreadable.getRealTime(), 5u);
  clock.counterReadable = false;
  // Readability is checked on every read, so one timer switches to the tick count once the counter
  // fails.
  EXPECT_EQ(unreadable.getRealTime(), 777u);

  // The fallback drives the virtual time too.
  clock.hasCounter = false;
  CTimer timer(&clock);
  clock.tickCount = 1000;
  timer.tick();
  // Built at tick count 777 and ticked at 1000, the virtual time is 223.
  EXPECT_EQ(timer.getTime(), 223u);
}

TEST(SystemTimer, RealTimeNeverRunsBackwards) {
  CTimer timer;
  u32 first = timer.getRealTime();
  u32 second = timer.getRealTime();
  // Unsigned subtraction turns any backward step into a huge value, which the bound rejects.
  EXPECT_LE(second - first, 1000u);  // modulo 2^32: a backward step would be huge
  u32 tick = getSystemTimeSource().getTickCount();
  // The counter-based real time must stay within a second of the system tick count.
  EXPECT_LE(timer.getRealTime() - tick, 1000u);
}

}  // namespace
}  // namespace quarl
