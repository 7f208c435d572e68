// Parallel jobs: one queue of job numbers shared by the caller and its helpers, and the list of
// jobs the helpers finished, which the caller drains.
#include "engine/core/ParallelJobs.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace quarl {

void runParallelJobs(u32 count, u32 extraThreads, const std::function<void(u32)>& work,
                     const std::function<void(u32)>& finish) {
  std::mutex mutex;
  std::condition_variable helperDone;
  u32 next = 0;
  // Filled by the helpers under the lock; the caller reads it from doneRead on.
  std::vector<u32> done;
  done.reserve(count);
  std::size_t doneRead = 0;

  auto helper = [&] {
    std::unique_lock<std::mutex> lock(mutex);
    while (next < count) {
      const u32 job = next++;
      lock.unlock();
      work(job);
      lock.lock();
      done.push_back(job);
      helperDone.notify_one();
    }
  };

  // A helper for every job the caller does not start itself, at most.
  const u32 helpers = count > 1 ? (extraThreads < count - 1 ? extraThreads : count - 1) : 0;
  std::vector<std::thread> pool = startHelperThreads(helpers, helper);

  std::unique_lock<std::mutex> lock(mutex);
  for (u32 finished = 0; finished < count; ++finished) {
    u32 job = 0;
    if (doneRead == done.size() && next < count) {
      job = next++;
      lock.unlock();
      work(job);
    } else {
      helperDone.wait(lock, [&] { return doneRead < done.size(); });
      job = done[doneRead++];
      lock.unlock();
    }
    finish(job);
    lock.lock();
  }
  lock.unlock();
  for (std::thread& thread : pool) thread.join();
}

std::vector<std::thread> startHelperThreads(u32 count, const std::function<void()>& body) {
  std::vector<std::thread> pool;
  pool.reserve(count);
  for (u32 i = 0; i < count; ++i) {
    try {
      pool.emplace_back(body);
    } catch (const std::system_error&) {
      break;
    }
  }
  return pool;
}

}  // namespace quarl
