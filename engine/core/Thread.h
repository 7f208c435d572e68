// A thread whose body is a start function or an overridden run(). The audio driver's update
// loop is the one user; besides it only the helpers of parallel jobs (ParallelJobs.h) leave the
// main thread.
#pragma once

#include "engine/core/ReferenceCounted.h"
#include "engine/core/Types.h"

namespace quarl {

enum EThreadPriority : s32 {
  ETP_NORMAL = 0,
  ETP_LOWEST = 1,
  ETP_HIGHEST = 2,
};

// The object is driven by its owner on one thread; only run() executes on the new thread, and
// whatever it shares with the owner needs the owner's own locks.
class CThread : public virtual IReferenceCounted {
public:
  using Function = void (*)(void* argument);

  CThread();
  CThread(Function function, void* argument);
  // Waits for a running thread to end: the owner makes run() return before releasing.
  ~CThread() override;
  CThread(const CThread&) = delete;
  CThread& operator=(const CThread&) = delete;

  // The thread's body: calls the start function, when there is one, with its argument.
  virtual void run();

  // False when a thread already exists or cannot be created. The stored priority is in
  // effect before run() begins.
  bool start();

  // Stores the kind (EThreadPriority; unknown kinds mean normal) and applies it to a running
  // thread. True only when a thread exists and now has that priority. Raising above normal
  // needs privileges we do not ask for, so highest always answers false; going back to
  // normal after lowest may be refused by the system for the same reason.
  bool setPriority(s32 kind);
  s32 getPriority() const { return priorityKind; }

  // Stopping a thread from outside has no safe form here: these are not supported and answer
  // false without touching the thread.
  bool suspend();
  bool resume();
  bool terminate();

  // Waits for the thread to end, however long; afterwards start() works again.
  void join();

  // True from start() until join(), even after run() has returned.
  bool isRunning() const;
  bool isSuspended() const;

private:
  struct Native;
  static void* entry(void* native);

  Native* native;  // the thread and what its priority needs; null while idle
  Function function;
  void* argument;
  bool suspended;
  s32 priorityKind;
};

}  // namespace quarl
