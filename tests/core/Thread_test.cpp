/*
 * Tests for CThread: that start runs either a start function or an overridden run, that join makes
 * the thread restartable, how priority requests map onto the thread's Linux nice value, and which
 * calls are unsupported. A last test covers the OsUtils byte-swap helpers.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include <sys/resource.h>

#include "engine/core/OsUtils.h"
#include "engine/core/Thread.h"

namespace quarl {
namespace {

// The calling thread's own nice value (Linux applies PRIO_PROCESS 0 to the calling thread).
int currentNice() {
  // getpriority can return -1 as a real nice value, so errno is cleared first and then checked;
  // -100 lies outside the nice range and marks a failure.
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, 0);
  return errno == 0 ? nice : -100;
}

void addOne(void* argument) { ++*static_cast<std::atomic<int>*>(argument); }

TEST(Thread, RunsTheStartFunctionOnceAndCanStartAgainAfterJoin) {
  std::atomic<int> calls{0};
  // The argument pointer is handed unchanged to addOne on the new thread.
  CThread thread(&addOne, &calls);
  EXPECT_FALSE(thread.isRunning());
  ASSERT_TRUE(thread.start());
  EXPECT_TRUE(thread.isRunning());
  thread.join();
  EXPECT_FALSE(thread.isRunning());
  EXPECT_EQ(calls.load(), 1);

  // After join the same object starts a fresh thread, which calls the function again.
  ASSERT_TRUE(thread.start());
  thread.join();
  EXPECT_EQ(calls.load(), 2);
  // Joining an idle thread does nothing.
  thread.join();
}

// Runs until told to stop, noting the priority it started with.
class GatedThread : public CThread {
public:
  // Overriding run replaces the start function; it spins with 1 ms sleeps so the thread stays
  // alive until the test sets release.
  void run() override {
    niceAtStart = currentNice();
    entered = true;
    while (!release.load()) sleepMilliseconds(1);
    niceAtEnd = currentNice();
  }

  std::atomic<bool> entered{false};
  std::atomic<bool> release{false};
  std::atomic<int> niceAtStart{0};
  std::atomic<int> niceAtEnd{0};
};

TEST(Thread, SecondStartFailsWhileAThreadExists) {
  GatedThread thread;
  ASSERT_TRUE(thread.start());
  EXPECT_FALSE(thread.start());
  thread.release = true;
  thread.join();
  EXPECT_TRUE(thread.entered.load());
}

TEST(Thread, LowestPriorityRequestedBeforeStartIsInEffectWhenRunBegins) {
  const int base = currentNice();
  // Lowest maps to two nice steps above the caller, capped at 19, the highest nice value.
  const int lowest = base + 2 > 19 ? 19 : base + 2;

  GatedThread thread;
  // With no thread the call returns false, yet the request is stored and is applied when start
  // creates the thread.
  EXPECT_FALSE(thread.setPriority(ETP_LOWEST));  // no thread yet
  EXPECT_EQ(thread.getPriority(), ETP_LOWEST);
  ASSERT_TRUE(thread.start());
  thread.release = true;
  thread.join();
  EXPECT_EQ(thread.niceAtStart.load(), lowest);
  // Only the new thread was lowered.
  EXPECT_EQ(currentNice(), base);
}

TEST(Thread, PriorityChangesOnARunningThread) {
  const int base = currentNice();
  GatedThread thread;
  ASSERT_TRUE(thread.start());
  EXPECT_TRUE(thread.setPriority(ETP_NORMAL));
  // Raising above normal fails, but getPriority still reports the request.
  EXPECT_FALSE(thread.setPriority(ETP_HIGHEST));  // never raised above normal
  EXPECT_EQ(thread.getPriority(), ETP_HIGHEST);
  EXPECT_TRUE(thread.setPriority(ETP_LOWEST));
  thread.release = true;
  thread.join();
  // The nice value read just before run returns shows that the lowering took effect on the running
  // thread.
  EXPECT_EQ(thread.niceAtEnd.load(), base + 2 > 19 ? 19 : base + 2);
  EXPECT_FALSE(thread.setPriority(ETP_NORMAL));  // joined: no thread
}

TEST(Thread, SuspendResumeAndTerminateAreNotSupported) {
  GatedThread thread;
  EXPECT_FALSE(thread.suspend());
  ASSERT_TRUE(thread.start());
  EXPECT_FALSE(thread.suspend());
  EXPECT_FALSE(thread.isSuspended());
  EXPECT_FALSE(thread.resume());
  EXPECT_FALSE(thread.terminate());
  EXPECT_TRUE(thread.isRunning());
  thread.release = true;
  thread.join();
}

TEST(Thread, ReleasingWaitsForTheThreadToEnd) {
  std::atomic<int> calls{0};
  auto slowAddOne = [](void* argument) {
    sleepMilliseconds(20);
    addOne(argument);
  };
  // The 20 ms sleep means calls would still be 0 unless drop waited for the thread.
  CThread* thread = new CThread(slowAddOne, &calls);
  ASSERT_TRUE(thread->start());
  thread->drop();
  EXPECT_EQ(calls.load(), 1);
}

TEST(OsUtils, ByteSwaps) {
  EXPECT_EQ(byteSwap16(0x1234), 0x3412);
  EXPECT_EQ(byteSwap32(0x12345678u), 0x78563412u);
  // Bytes with their high bit set move intact, with no sign extension.
  EXPECT_EQ(byteSwap32(0xFF000080u), 0x800000FFu);

  const f32 one = 1.0f;  // 0x3F800000
  const f32 swapped = byteSwapFloat(one);
  u32 bits;
  std::memcpy(&bits, &swapped, sizeof(bits));
  // The float's bit pattern is reversed; swapping it a second time restores the exact value.
  EXPECT_EQ(bits, 0x0000803Fu);
  EXPECT_EQ(byteSwapFloat(swapped), one);
}

}  // namespace
}  // namespace quarl
