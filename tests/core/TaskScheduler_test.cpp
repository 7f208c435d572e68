/*
 * Tests for CTaskScheduler, which accumulates scaled time and runs each ITask once a full interval
 * of that time has passed since its last run. RecordingTask logs each elapsed value it receives
 * and can call a hook during its run, so a test can add, remove or detach tasks in the middle of a
 * walk. runSchedule turns those logs into {update, elapsed} pairs. The tests also pin down
 * reference counting: a scheduled task is held by both the test and the scheduler, and tasks that
 * are removed or finished are released only once the update settles its lists.
 */
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "engine/core/Events.h"
#include "engine/core/TaskScheduler.h"

namespace quarl::core {
namespace {

// Records every run as {update number, elapsed ms}; an optional hook acts during the run.
class RecordingTask : public ITask {
public:
  // The base-class interval is set in the body from `every`; destroyedFlag may be null, in which
  // case destruction is not reported.
  explicit RecordingTask(u32 every, bool* destroyedFlag = nullptr) : destroyed(destroyedFlag) { interval = every; }
  ~RecordingTask() override {
    if (destroyed) *destroyed = true;
  }

  // Logs the elapsed time first, so it is recorded even when the hook detaches tasks; returning
  // false asks the scheduler to detach this task.
  bool run(u32 elapsedMs) override {
    runs.push_back(elapsedMs);
    if (onRun) onRun();
    return keepRunning;
  }

  std::vector<u32> runs;
  std::function<void()> onRun;
  bool keepRunning = true;
  // Set to true from the destructor so a test can see when the scheduler's final release deletes
  // the task.
  bool* destroyed;
};

// Runs `updates` steps and lists {update number from 1, elapsed} of every run of the task.
std::vector<std::pair<u32, u32>> runSchedule(CTaskScheduler& scheduler, RecordingTask& task, u32 updates, u32 step) {
  std::vector<std::pair<u32, u32>> schedule;
  for (u32 n = 1; n <= updates; ++n) {
    // Only entries appended during this update are paired with n, so a task that runs twice in one
    // update would show two pairs with the same n.
    const size_t before = task.runs.size();
    scheduler.update(step);
    for (size_t i = before; i < task.runs.size(); ++i) schedule.emplace_back(n, task.runs[i]);
  }
  return schedule;
}

TEST(TaskScheduler, RunsTasksOneIntervalOfScaledTimeApart) {
  struct Case {
    f32 scale;
    u32 step;
    u32 interval;
    std::vector<std::pair<u32, u32>> expected;
  };
  // Scale 0.5 with 15 ms steps adds 7.5 ms per update, so interval 30 first fills on update 4; at
  // scale 0.3 each update adds 4.5 ms, the whole-millisecond clock reads 4, 9, 13, 18, and elapsed
  // alternates 4, 5.
  const Case cases[] = {
      // 7.5, 15 and 22.5 ms are not enough; 30 is.
      {0.5f, 15, 30, {{4, 30}, {8, 30}}},
      {1.0f, 15, 30, {{2, 30}, {4, 30}, {6, 30}, {8, 30}}},
      // Interval 0 runs on every update.
      {1.0f, 15, 0, {{1, 15}, {2, 15}, {3, 15}, {4, 15}, {5, 15}, {6, 15}, {7, 15}, {8, 15}}},
      // The elapsed time is the whole time since the last run, not the interval.
      {1.0f, 20, 30, {{2, 40}, {4, 40}, {6, 40}, {8, 40}}},
      // Fractions of a millisecond accumulate; runs see whole milliseconds.
      {0.3f, 15, 4, {{1, 4}, {2, 5}, {3, 4}, {4, 5}, {5, 4}, {6, 5}, {7, 4}, {8, 5}}},
      {2.0f, 15, 45, {{2, 60}, {4, 60}, {6, 60}, {8, 60}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "scale " << c.scale << " step " << c.step << " interval " << c.interval);
    // A fresh scheduler per case, so every clock starts at 0 and the results of one case cannot
    // carry into the next.
    CTaskScheduler scheduler;
    scheduler.setTimeScale(c.scale);
    RecordingTask* task = new RecordingTask(c.interval);
    // The scheduler takes its own reference here; drop below releases only the test's reference,
    // and the scheduler's destructor releases the rest.
    task->setScheduler(&scheduler);
    EXPECT_EQ(runSchedule(scheduler, *task, 8, c.step), c.expected);
    task->drop();
  }
}

TEST(TaskScheduler, AddingHoldsAReferenceAndSetSchedulerIsTheDoubleAddGuard) {
  CTaskScheduler scheduler;
  CTaskScheduler other;
  RecordingTask* task = new RecordingTask(0);

  task->setScheduler(&scheduler);
  // A second call with the same scheduler changes nothing: the count stays 2 and not 3.
  task->setScheduler(&scheduler);
  EXPECT_EQ(task->getScheduler(), &scheduler);
  EXPECT_EQ(task->getReferenceCount(), 2);

  // Moving leaves the old scheduler, which lets go of its reference.
  task->setScheduler(&other);
  EXPECT_EQ(task->getScheduler(), &other);
  EXPECT_EQ(task->getReferenceCount(), 2);
  // The old scheduler no longer runs the task; on the other one it gets 15 because its wait began
  // at that scheduler's clock of 0.
  scheduler.update(15);
  other.update(15);
  EXPECT_EQ(task->runs, std::vector<u32>{15});

  // Outside an update, detach releases the scheduler's reference at once, leaving the count at 1.
  task->detach();
  EXPECT_EQ(task->getScheduler(), nullptr);
  EXPECT_EQ(task->getReferenceCount(), 1);
  other.update(15);
  EXPECT_EQ(task->runs.size(), 1u);

  // Adding null and removing a task that is not scheduled leave every count untouched.
  scheduler.addTask(nullptr);
  scheduler.removeTask(task);  // not scheduled: nothing to release
  EXPECT_EQ(task->getReferenceCount(), 1);
  task->drop();
}

TEST(TaskScheduler, TaskAnsweringFalseIsDetachedAndReleasedAtTheEndOfThatUpdate) {
  CTaskScheduler scheduler;
  RecordingTask* quitter = new RecordingTask(0);
  quitter->keepRunning = false;
  RecordingTask* observer = new RecordingTask(0);
  quitter->setScheduler(&scheduler);
  observer->setScheduler(&scheduler);

  // Later in the same walk the quitter is still held by the scheduler.
  s32 countSeenLater = 0;
  // The observer was added second, so within one walk it runs after the quitter has already
  // answered false.
  observer->onRun = [&] { countSeenLater = quitter->getReferenceCount(); };
  scheduler.update(15);
  EXPECT_EQ(countSeenLater, 2);
  EXPECT_EQ(quitter->getScheduler(), nullptr);
  EXPECT_EQ(quitter->getReferenceCount(), 1);

  // The detached quitter does not run again, while the observer keeps running on every update.
  scheduler.update(15);
  EXPECT_EQ(quitter->runs.size(), 1u);
  EXPECT_EQ(observer->runs.size(), 2u);
  quitter->drop();
  observer->drop();
}

TEST(TaskScheduler, RemovedAndAddedAgainInOneUpdateKeepsItsPlaceAndLastRun) {
  CTaskScheduler scheduler;
  RecordingTask* juggler = new RecordingTask(0);
  RecordingTask* target = new RecordingTask(30);
  juggler->setScheduler(&scheduler);
  target->setScheduler(&scheduler);
  // Juggles only on the first run, so the second update leaves target's scheduling alone.
  juggler->onRun = [&] {
    if (juggler->runs.size() == 1) {
      scheduler.removeTask(target);
      EXPECT_EQ(target->getScheduler(), nullptr);
      scheduler.addTask(target);
    }
  };

  scheduler.update(15);
  EXPECT_EQ(target->getScheduler(), &scheduler);
  EXPECT_EQ(target->getReferenceCount(), 2);
  // Re-adding as new would restart its wait at 15 ms; its last run is still 0.
  scheduler.update(15);
  // The clock reads 30 and the last run is still 0, so the elapsed value is 30 and the interval is
  // met exactly.
  EXPECT_EQ(target->runs, std::vector<u32>{30});
  juggler->drop();
  target->drop();
}

TEST(TaskScheduler, RemovalDuringTheWalkSkipsTheTaskAndReleasesItAtTheEnd) {
  CTaskScheduler scheduler;
  RecordingTask* remover = new RecordingTask(0);
  RecordingTask* victim = new RecordingTask(0);
  remover->setScheduler(&scheduler);
  victim->setScheduler(&scheduler);
  s32 countDuringWalk = 0;
  // The remover was added first, so it runs before the victim and detaches it before the walk
  // reaches it.
  remover->onRun = [&] {
    victim->detach();
    countDuringWalk = victim->getReferenceCount();
  };

  scheduler.update(15);
  // During the walk the scheduler still holds the victim, so its count stays at 2 until the update
  // ends.
  EXPECT_EQ(countDuringWalk, 2);
  EXPECT_TRUE(victim->runs.empty());
  EXPECT_EQ(victim->getReferenceCount(), 1);
  remover->drop();
  victim->drop();
}

TEST(TaskScheduler, TaskAddedDuringAnUpdateFirstRunsInTheNext) {
  CTaskScheduler scheduler;
  RecordingTask* spawner = new RecordingTask(0);
  RecordingTask* spawned = new RecordingTask(0);
  spawner->setScheduler(&scheduler);
  // The hook fires on every update, but later calls find the task already on this scheduler and do
  // nothing.
  spawner->onRun = [&] { spawned->setScheduler(&scheduler); };

  scheduler.update(15);
  EXPECT_TRUE(spawned->runs.empty());
  EXPECT_EQ(spawned->getScheduler(), &scheduler);
  // Its time counts from when it was added, 15 ms into the clock.
  scheduler.update(20);
  // Added at clock 15 and run at clock 35, so the elapsed value is 20.
  EXPECT_EQ(spawned->runs, std::vector<u32>{20});
  spawner->drop();
  spawned->drop();
}

TEST(TaskScheduler, TaskOnlyTheSchedulerHoldsIsReleasedAfterTheNextUpdate) {
  CTaskScheduler scheduler;
  bool destroyed = false;
  // An interval of 1000 keeps the task from running in a 15 ms update, which shows that the
  // release does not depend on a run.
  RecordingTask* orphan = new RecordingTask(1000, &destroyed);
  orphan->setScheduler(&scheduler);
  // After this drop the scheduler holds the only reference.
  orphan->drop();
  EXPECT_FALSE(destroyed);
  scheduler.update(15);
  EXPECT_TRUE(destroyed);
}

TEST(TaskScheduler, DisabledSchedulerStopsClockAndTasksButStillSettlesItsLists) {
  CTaskScheduler scheduler;
  RecordingTask* task = new RecordingTask(0);
  task->setScheduler(&scheduler);
  bool orphanDestroyed = false;
  RecordingTask* orphan = new RecordingTask(0, &orphanDestroyed);
  orphan->setScheduler(&scheduler);
  orphan->drop();

  scheduler.setEnabled(false);
  EXPECT_FALSE(scheduler.isEnabled());
  // While disabled, update neither moves the clock nor runs tasks, but it still releases the
  // orphan.
  scheduler.update(15);
  EXPECT_EQ(scheduler.getTime(), 0.0);
  EXPECT_TRUE(task->runs.empty());
  EXPECT_TRUE(orphanDestroyed);

  scheduler.setEnabled(true);
  scheduler.update(15);
  EXPECT_EQ(task->runs, std::vector<u32>{15});
  task->drop();
}

TEST(TaskScheduler, UpdateEventAdvancesTheClockAndIsNotConsumed) {
  CTaskScheduler scheduler;
  // The scheduler declares an interest in system-flow events, which is how it receives update
  // events.
  EXPECT_NE(scheduler.getEventMask() & EventCategory::SystemFlow, 0u);
  RecordingTask* task = new RecordingTask(0);
  task->setScheduler(&scheduler);

  CEventSystemFlowUpdate* update = new CEventSystemFlowUpdate(15);
  // False means the event is not consumed, so it can still go on to other receivers.
  EXPECT_FALSE(scheduler.sendEvent(SendMode::SelfThenChildren, update));
  update->drop();
  EXPECT_EQ(task->runs, std::vector<u32>{15});
  EXPECT_EQ(scheduler.getTime(), 15.0);

  // Other system-flow events do not move the clock.
  CEventSystemFlowRender* render = new CEventSystemFlowRender();
  // A render event reaches onEvent but leaves the clock at 15.
  EXPECT_FALSE(scheduler.onEvent(render));
  render->drop();
  EXPECT_EQ(scheduler.getTime(), 15.0);
  task->drop();
}

TEST(TaskScheduler, DestroyingTheSchedulerReleasesAndUnlinksItsTasks) {
  bool destroyed = false;
  RecordingTask* kept = new RecordingTask(0);
  {
    CTaskScheduler scheduler;
    RecordingTask* orphan = new RecordingTask(0, &destroyed);
    orphan->setScheduler(&scheduler);
    orphan->drop();
    // Kept keeps the test's reference, so the scheduler's destructor must unlink it rather than
    // delete it.
    kept->setScheduler(&scheduler);
  }
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(kept->getScheduler(), nullptr);
  EXPECT_EQ(kept->getReferenceCount(), 1);
  kept->drop();
}

TEST(TaskScheduler, MoreThanTheReservedRoomOfTasksAllRun) {
  CTaskScheduler scheduler;
  std::vector<RecordingTask*> tasks;
  // 1025 tasks are added one by one and each must run once in a single update.
  for (u32 i = 0; i < 1025; ++i) {
    tasks.push_back(new RecordingTask(0));
    tasks.back()->setScheduler(&scheduler);
  }
  scheduler.update(15);
  for (RecordingTask* task : tasks) {
    EXPECT_EQ(task->runs.size(), 1u);
    task->drop();
  }
}

// A float clock of milliseconds stops moving by 15 ms steps after about 75 hours of play.
TEST(TaskScheduler, ClockKeepsAdvancingAfterEightyHoursOfFifteenMillisecondSteps) {
  CTaskScheduler scheduler;
  RecordingTask* task = new RecordingTask(30);
  task->setScheduler(&scheduler);
  // 80 h is 288,000,000 ms; divided by 15 this gives 19,200,000 updates, which still fits in a
  // u32.
  constexpr u32 kSteps = 80u * 3600u * 1000u / 15u;
  u64 runs = 0;
  // Clearing the log keeps it from growing to millions of entries; the runs are counted instead.
  task->onRun = [&] {
    ++runs;
    task->runs.clear();
  };
  for (u32 i = 0; i < kSteps; ++i) scheduler.update(15);
  EXPECT_EQ(scheduler.getTime(), 80.0 * 3600.0 * 1000.0);
  // With interval 30 and 15 ms steps a run comes on every second update, so 9,600,000 runs.
  EXPECT_EQ(runs, kSteps / 2u);
  task->onRun = nullptr;

  // The step count is even, so the last run was on the final update; one more 15 ms step is short,
  // and a second reaches 30.
  scheduler.update(15);
  EXPECT_EQ(scheduler.getTime(), 80.0 * 3600.0 * 1000.0 + 15.0);
  scheduler.update(15);
  EXPECT_EQ(task->runs, std::vector<u32>{30});
  task->drop();
}

// Whole milliseconds pass 2^32 after about 50 days; tasks must keep their rhythm across it.
TEST(TaskScheduler, TasksKeepRunningPastTwoToTheThirtyTwoMilliseconds) {
  CTaskScheduler scheduler;
  RecordingTask* everyUpdate = new RecordingTask(0);
  RecordingTask* everyThirty = new RecordingTask(30);
  everyUpdate->setScheduler(&scheduler);
  everyThirty->setScheduler(&scheduler);
  // This one huge step runs both tasks because it exceeds 30; clearing the logs drops those runs.
  scheduler.update(0xFFFFFFF0u);
  everyUpdate->runs.clear();
  everyThirty->runs.clear();
  // The clock ends the first step at 0xFFFFFFFF and passes 2^32 during the second.
  for (int i = 0; i < 6; ++i) scheduler.update(15);
  EXPECT_EQ(everyUpdate->runs, std::vector<u32>(6, 15));
  // everyThirty runs on steps 2, 4 and 6, each time seeing 30 ms, across the wrap.
  EXPECT_EQ(everyThirty->runs, std::vector<u32>(3, 30));
  everyUpdate->drop();
  everyThirty->drop();
}

}  // namespace
}  // namespace quarl::core
