// The engine's mutual-exclusion lock. Recursive for the owning thread, so code that already
// holds it may take it again (the audio driver and the logger rely on this).
#pragma once

#include <mutex>

#include "engine/core/ReferenceCounted.h"

namespace quarl {

class CCriticalSection : public IReferenceCounted {
public:
  CCriticalSection();
  ~CCriticalSection() override;
  CCriticalSection(const CCriticalSection&) = delete;
  CCriticalSection& operator=(const CCriticalSection&) = delete;

  void lock();
  // True when the lock was taken without waiting (or is already held by this thread).
  bool tryLock();
  void unlock();

private:
  std::recursive_mutex mutex;
};

}  // namespace quarl
