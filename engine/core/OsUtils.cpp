// Operating-system helpers on POSIX.
#include "engine/core/OsUtils.h"

#include <cerrno>
#include <cstring>
#include <ctime>

#include <sched.h>

namespace quarl {

void sleepMilliseconds(u32 ms) {
  if (ms == 0) {
    sched_yield();
    return;
  }
  timespec remaining;
  remaining.tv_sec = static_cast<time_t>(ms / 1000);
  remaining.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
  // A signal cuts nanosleep short; sleep on for what is left.
  while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
  }
}

f32 byteSwapFloat(f32 value) {
  u32 bits;
  std::memcpy(&bits, &value, sizeof(bits));
  bits = byteSwap32(bits);
  f32 swapped;
  std::memcpy(&swapped, &bits, sizeof(swapped));
  return swapped;
}

}  // namespace quarl
