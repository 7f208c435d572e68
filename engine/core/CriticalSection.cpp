// Recursive lock backed by the standard library's recursive mutex.
#include "engine/core/CriticalSection.h"

namespace quarl {

CCriticalSection::CCriticalSection() {}

CCriticalSection::~CCriticalSection() {}

void CCriticalSection::lock() { mutex.lock(); }

bool CCriticalSection::tryLock() { return mutex.try_lock(); }

void CCriticalSection::unlock() { mutex.unlock(); }

}  // namespace quarl
