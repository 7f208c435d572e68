// CThread on POSIX threads. Priorities are nice values of the one thread: Linux applies
// setpriority to a single thread when given its thread id.
#include "engine/core/Thread.h"

#include <cassert>
#include <cerrno>
#include <condition_variable>
#include <mutex>

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include "engine/core/Logger.h"
#include "engine/core/Scalar.h"

namespace quarl {

namespace {

constexpr int kMaxNice = 19;
// Two steps below normal, like the lowest of the usual five thread priority levels.
constexpr int kLowestNiceOffset = 2;

}  // namespace

struct CThread::Native {
  CThread* owner = nullptr;
  pthread_t handle{};
  s32 startPriority = ETP_NORMAL;

  // Guards the fields below, which the new thread fills in.
  std::mutex lock;
  std::condition_variable ready;
  bool started = false;
  // Cleared when run() returns, so a finished thread's id is never used again.
  bool alive = false;
  pid_t threadId = 0;
  int baseNice = 0;

  // Call with the lock held and the thread alive.
  bool applyPriority(s32 kind) {
    if (kind == ETP_HIGHEST) return false;
    int target = baseNice;
    if (kind == ETP_LOWEST) target = min(baseNice + kLowestNiceOffset, kMaxNice);
    return setpriority(PRIO_PROCESS, static_cast<id_t>(threadId), target) == 0;
  }
};

CThread::CThread() : CThread(nullptr, nullptr) {}

CThread::CThread(Function startFunction, void* startArgument)
    : native(nullptr), function(startFunction), argument(startArgument), suspended(false), priorityKind(ETP_NORMAL) {}

CThread::~CThread() { join(); }

void CThread::run() {
  if (function) function(argument);
}

void* CThread::entry(void* context) {
  Native* native = static_cast<Native*>(context);
  {
    std::lock_guard<std::mutex> guard(native->lock);
    native->threadId = gettid();
    // The new thread inherits its creator's nice value: that is "normal" for it.
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, 0);
    native->baseNice = errno == 0 ? nice : 0;
    // Applied here, not after start() returns, so run() begins at the requested priority.
    native->applyPriority(native->startPriority);
    native->alive = true;
    native->started = true;
  }
  native->ready.notify_one();

  native->owner->run();

  std::lock_guard<std::mutex> guard(native->lock);
  native->alive = false;
  return nullptr;
}

bool CThread::start() {
  if (native) return false;
  Native* created = new Native();
  created->owner = this;
  created->startPriority = priorityKind;
  if (pthread_create(&created->handle, nullptr, &CThread::entry, created) != 0) {
    delete created;
    CLogger::getInstance()->log("Failed to create thread.", ELL_ERROR);
    return false;
  }
  // Wait until the thread knows its id, so setPriority works right after start.
  {
    std::unique_lock<std::mutex> guard(created->lock);
    created->ready.wait(guard, [created] { return created->started; });
  }
  native = created;
  suspended = false;
  return true;
}

bool CThread::setPriority(s32 kind) {
  priorityKind = kind;
  if (!native) return false;
  std::lock_guard<std::mutex> guard(native->lock);
  if (!native->alive) return false;
  return native->applyPriority(kind);
}

bool CThread::suspend() { return false; }

bool CThread::resume() { return false; }

bool CThread::terminate() { return false; }

void CThread::join() {
  if (!native) return;
  // Joining itself would wait for ever.
  assert(!pthread_equal(native->handle, pthread_self()));
  pthread_join(native->handle, nullptr);
  delete native;
  native = nullptr;
}

bool CThread::isRunning() const { return native != nullptr; }

bool CThread::isSuspended() const { return native != nullptr && suspended; }

}  // namespace quarl
