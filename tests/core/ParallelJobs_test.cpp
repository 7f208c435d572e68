// Parallel jobs: every job works once and finishes once on the caller's thread after its work,
// helpers really work beside the caller, and no helpers means everything on the caller's thread.
#include "engine/core/ParallelJobs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace quarl {
namespace {

struct Record {
  std::mutex mutex;
  std::vector<int> worked;
  std::vector<int> finished;
  std::vector<bool> finishedAfterWork;
  std::set<std::thread::id> workThreads;
  std::set<std::thread::id> finishThreads;
};

void runRecorded(u32 count, u32 extraThreads, Record& record) {
  record.worked.assign(count, 0);
  record.finished.assign(count, 0);
  record.finishedAfterWork.assign(count, false);
  runParallelJobs(
      count, extraThreads,
      [&](u32 i) {
        std::lock_guard<std::mutex> lock(record.mutex);
        ++record.worked[i];
        record.workThreads.insert(std::this_thread::get_id());
      },
      [&](u32 i) {
        std::lock_guard<std::mutex> lock(record.mutex);
        ++record.finished[i];
        record.finishedAfterWork[i] = record.worked[i] == 1;
        record.finishThreads.insert(std::this_thread::get_id());
      });
}

TEST(ParallelJobs, EveryJobWorksAndFinishesOnceAndFinishesOnTheCallersThread) {
  const struct {
    u32 count;
    u32 extraThreads;
  } cases[] = {{0, 3}, {1, 3}, {2, 1}, {7, 0}, {50, 3}, {3, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " jobs, " << c.extraThreads << " helpers");
    Record record;
    runRecorded(c.count, c.extraThreads, record);
    for (u32 i = 0; i < c.count; ++i) {
      EXPECT_EQ(record.worked[i], 1) << i;
      EXPECT_EQ(record.finished[i], 1) << i;
      EXPECT_TRUE(record.finishedAfterWork[i]) << i;
    }
    if (c.count > 0) {
      EXPECT_EQ(record.finishThreads, std::set<std::thread::id>{std::this_thread::get_id()});
    }
    // Never more threads than jobs, nor than the caller and its helpers.
    EXPECT_LE(record.workThreads.size(), std::min<size_t>(c.count, c.extraThreads + 1));
  }
}

TEST(ParallelJobs, WithoutHelpersEverythingRunsOnTheCaller) {
  Record record;
  runRecorded(5, 0, record);
  EXPECT_EQ(record.workThreads, std::set<std::thread::id>{std::this_thread::get_id()});
}

// Two jobs that each wait for the other to start can only end when a helper takes one of them.
TEST(ParallelJobs, AHelperWorksBesideTheCaller) {
  std::mutex mutex;
  std::condition_variable changed;
  int started = 0;
  bool met = true;
  runParallelJobs(
      2, 1,
      [&](u32) {
        std::unique_lock<std::mutex> lock(mutex);
        ++started;
        changed.notify_all();
        // A guard against a hang, not a measure: a serial run never gets the second start.
        if (!changed.wait_for(lock, std::chrono::seconds(30), [&] { return started == 2; })) met = false;
      },
      [](u32) {});
  EXPECT_TRUE(met);
  EXPECT_EQ(started, 2);
}

}  // namespace
}  // namespace quarl
