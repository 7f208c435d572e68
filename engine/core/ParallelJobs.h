// Runs a batch of independent jobs on the calling thread and a few helper threads, and hands
// each finished job back to the calling thread: work that may run anywhere (decoding) beside
// work that must stay on the caller's thread (driver objects of its context).
#pragma once

#include <functional>
#include <thread>
#include <vector>

#include "engine/core/Types.h"

namespace quarl {

// Calls work(i) once for every i below count, on the calling thread and on at most
// extraThreads helper threads (fewer when there are fewer jobs, or when threads cannot be
// made); finish(i) runs on the calling thread after work(i), as soon as the caller is free,
// which it prefers over starting a job of its own. Returns when every job is finished and the
// helpers are gone. work must be safe to run for several jobs at once.
void runParallelJobs(u32 count, u32 extraThreads, const std::function<void(u32)>& work,
                     const std::function<void(u32)>& finish);

// Up to count threads running body, fewer when the system gives no more: the ones running and
// the caller then do the rest. The caller joins them.
std::vector<std::thread> startHelperThreads(u32 count, const std::function<void()>& body);

}  // namespace quarl
