// CThread on Windows threads (the cross-built engine). Priorities are the system's thread
// priority levels: lowest is two steps below normal.
#include "engine/core/Thread.h"

#include <cassert>
#include <process.h>
#include <windows.h>

#include "engine/core/Logger.h"

namespace quarl {

struct CThread::Native {
  CThread* owner = nullptr;
  HANDLE handle = nullptr;
  unsigned id = 0;
};

namespace {

int systemPriority(s32 kind) {
  if (kind == ETP_LOWEST) return THREAD_PRIORITY_LOWEST;
  if (kind == ETP_HIGHEST) return THREAD_PRIORITY_HIGHEST;
  return THREAD_PRIORITY_NORMAL;
}

}  // namespace

CThread::CThread() : CThread(nullptr, nullptr) {}

CThread::CThread(Function startFunction, void* startArgument)
    : native(nullptr), function(startFunction), argument(startArgument), suspended(false), priorityKind(ETP_NORMAL) {}

CThread::~CThread() { join(); }

void CThread::run() {
  if (function) function(argument);
}

void* CThread::entry(void* context) {
  static_cast<Native*>(context)->owner->run();
  return nullptr;
}

bool CThread::start() {
  if (native) return false;
  Native* created = new Native();
  created->owner = this;
  // x64 has one calling convention, so the lambda (which may reach the private entry) serves
  // as the thread function.
  unsigned (*threadMain)(void*) = [](void* context) -> unsigned {
    entry(context);
    return 0;
  };
  // Created suspended, so run() begins at the stored priority.
  const uintptr_t handle = _beginthreadex(nullptr, 0, threadMain, created, CREATE_SUSPENDED, &created->id);
  if (handle == 0) {
    delete created;
    CLogger::getInstance()->log("Failed to create thread.", ELL_ERROR);
    return false;
  }
  created->handle = reinterpret_cast<HANDLE>(handle);
  SetThreadPriority(created->handle, systemPriority(priorityKind));
  native = created;
  suspended = false;
  ResumeThread(created->handle);
  return true;
}

bool CThread::setPriority(s32 kind) {
  priorityKind = kind;
  if (!native) return false;
  if (WaitForSingleObject(native->handle, 0) == WAIT_OBJECT_0) return false;
  return SetThreadPriority(native->handle, systemPriority(kind)) != 0;
}

bool CThread::suspend() { return false; }

bool CThread::resume() { return false; }

bool CThread::terminate() { return false; }

void CThread::join() {
  if (!native) return;
  // Joining itself would wait for ever.
  assert(native->id != GetCurrentThreadId());
  WaitForSingleObject(native->handle, INFINITE);
  CloseHandle(native->handle);
  delete native;
  native = nullptr;
}

bool CThread::isRunning() const { return native != nullptr; }

bool CThread::isSuspended() const { return native != nullptr && suspended; }

}  // namespace quarl
