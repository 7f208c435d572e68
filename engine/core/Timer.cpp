// Virtual time over the monotonic clock. All differences are taken modulo 2^32, so the clock
// stays right across the wrap of the 32-bit millisecond count.
#include "engine/core/Timer.h"

#include <time.h>

namespace quarl {

namespace {

// Reads CLOCK_MONOTONIC and reports it two ways: a counter in microseconds, and a millisecond tick
// count.
class SystemTimeSource : public ITimeSource {
public:
  bool queryFrequency(s64& frequency) override {
    frequency = 1000000;
    return true;
  }

  bool queryCounter(s64& counter) override {
    timespec now;
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) return false;
    // Whole seconds times a million plus the nanoseconds cut to microseconds, matching the
    // frequency of 1000000 reported above.
    counter = static_cast<s64>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
    return true;
  }

  u32 getTickCount() override {
    timespec now;
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) return 0;
    // The sum is formed in 64 bits and then cut to 32, so the tick count wraps at 2^32 ms as
    // ITimeSource promises.
    return static_cast<u32>(static_cast<u64>(now.tv_sec) * 1000u + static_cast<u64>(now.tv_nsec / 1000000));
  }
};

}  // namespace

ITimeSource& getSystemTimeSource() {
  static SystemTimeSource source;
  return source;
}

CTimer::CTimer(ITimeSource* timeSource)
    : source(timeSource ? timeSource : &getSystemTimeSource()),
      counterSource(new CounterSource{0, false}),
      stopDepth(0),
      startRealTime(0),
      virtualTime(0),
      lastRealTime(0) {
  s64 frequency = 0;
  // A zero frequency would divide by zero later: treat it as no counter.
  counterSource->hasCounter = source->queryFrequency(frequency) && frequency > 0;
  counterSource->frequency = frequency;
  // Both marks start equal, so getTime() reads 0 until the first tick.
  startRealTime = lastRealTime = getRealTime();
}

CTimer::~CTimer() { delete counterSource; }

u32 CTimer::getRealTime() const {
  if (counterSource->hasCounter) {
    s64 counter = 0;
    // Counter ticks become milliseconds: a counter of 2500000 at 1000000 per second gives 2500. A
    // failed read falls back to the tick count.
    if (source->queryCounter(counter)) return static_cast<u32>(counter * 1000 / counterSource->frequency);
  }
  return source->getTickCount();
}

// The only step that moves the running clock: getTime() stays frozen between ticks.
void CTimer::tick() { lastRealTime = getRealTime(); }

u32 CTimer::getTime() const {
  if (isStopped()) return virtualTime;
  // Unsigned subtraction survives the wrap: with start 0xFFFFFFFB and last 5 the difference is 10.
  return virtualTime + (lastRealTime - startRealTime);
}

bool CTimer::isStopped() const { return stopDepth > 0; }

void CTimer::stop() {
  // Only the outermost stop banks the time run since the last start, as of the last tick. Nested
  // stops only count.
  if (!isStopped()) virtualTime += lastRealTime - startRealTime;
  ++stopDepth;
}

void CTimer::start() {
  if (!isStopped()) return;
  --stopDepth;
  // Rebasing on the final start keeps the stopped span out of the virtual time.
  if (stopDepth == 0) startRealTime = lastRealTime = getRealTime();
}

void CTimer::setTime(u32 ms) {
  startRealTime = lastRealTime = getRealTime();
  virtualTime = ms;
}

}  // namespace quarl
