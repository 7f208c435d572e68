// The thread's Windows form, in the cross build under Wine: priorities are the system's
// thread priority levels.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>

#include "engine/core/OsUtils.h"
#include "engine/core/Thread.h"

namespace quarl {
namespace {

void addOne(void* argument) { ++*static_cast<std::atomic<int>*>(argument); }

// Runs until told to stop, noting the priority it started with.
class GatedThread : public CThread {
public:
  void run() override {
    priorityAtStart = GetThreadPriority(GetCurrentThread());
    entered = true;
    while (!release.load()) sleepMilliseconds(1);
    priorityAtEnd = GetThreadPriority(GetCurrentThread());
  }

  std::atomic<bool> entered{false};
  std::atomic<bool> release{false};
  std::atomic<int> priorityAtStart{0};
  std::atomic<int> priorityAtEnd{0};
};

TEST(ThreadWindows, RunsTheStartFunctionOnceAndCanStartAgainAfterJoin) {
  std::atomic<int> calls{0};
  CThread thread(&addOne, &calls);
  ASSERT_TRUE(thread.start());
  EXPECT_TRUE(thread.isRunning());
  EXPECT_FALSE(thread.start());
  thread.join();
  EXPECT_FALSE(thread.isRunning());
  EXPECT_EQ(calls.load(), 1);
  ASSERT_TRUE(thread.start());
  thread.join();
  EXPECT_EQ(calls.load(), 2);
  thread.join();
}

TEST(ThreadWindows, PriorityRequestedBeforeStartIsInEffectWhenRunBegins) {
  GatedThread thread;
  EXPECT_FALSE(thread.setPriority(ETP_LOWEST));
  ASSERT_TRUE(thread.start());
  while (!thread.entered.load()) sleepMilliseconds(1);
  EXPECT_EQ(thread.priorityAtStart.load(), THREAD_PRIORITY_LOWEST);
  EXPECT_TRUE(thread.setPriority(ETP_NORMAL));
  thread.release = true;
  thread.join();
  EXPECT_EQ(thread.priorityAtEnd.load(), THREAD_PRIORITY_NORMAL);
  // A finished and joined thread has no priority to change.
  EXPECT_FALSE(thread.setPriority(ETP_LOWEST));
}

TEST(ThreadWindows, ReleasingWaitsForTheThreadToEnd) {
  std::atomic<bool> finished{false};
  {
    CThread thread(
        [](void* flag) {
          sleepMilliseconds(50);
          *static_cast<std::atomic<bool>*>(flag) = true;
        },
        &finished);
    ASSERT_TRUE(thread.start());
  }
  EXPECT_TRUE(finished.load());
}

}  // namespace
}  // namespace quarl
