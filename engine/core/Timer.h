// The engine's clock: real time in milliseconds, and a virtual time that follows it but can
// be stopped, so time spent inactive or asleep never reaches the game.
#pragma once

#include "engine/core/ReferenceCounted.h"
#include "engine/core/Types.h"

namespace quarl {

// Where the timer reads the time; tests give their own to drive the clock with exact numbers.
class ITimeSource {
public:
  virtual ~ITimeSource() {}
  // Ticks per second of the high-resolution counter; false when there is no such counter.
  virtual bool queryFrequency(s64& frequency) = 0;
  // Current value of the high-resolution counter; false when it cannot be read.
  virtual bool queryCounter(s64& counter) = 0;
  // Milliseconds from a fixed start, wrapping at 2^32.
  virtual u32 getTickCount() = 0;
};

// The monotonic system clock: a microsecond counter and a millisecond tick count.
ITimeSource& getSystemTimeSource();

class CTimer : public IReferenceCounted {
public:
  // The source is not owned and must outlive the timer; null means the system clock.
  explicit CTimer(ITimeSource* source = nullptr);
  ~CTimer() override;
  CTimer(const CTimer&) = delete;
  CTimer& operator=(const CTimer&) = delete;

  u32 getRealTime() const;
  void tick();
  u32 getTime() const;
  bool isStopped() const;
  // Stops nest: the clock runs again only when every stop has been matched by a start.
  void stop();
  void start();
  void setTime(u32 ms);

private:
  struct CounterSource {
    s64 frequency;
    bool hasCounter;
  };

  ITimeSource* source;
  CounterSource* counterSource;
  s32 stopDepth;
  u32 startRealTime;
  u32 virtualTime;
  u32 lastRealTime;
};

}  // namespace quarl
