// Task schedulers: event handlers that advance a scaled clock on every frame-loop update and run
// the tasks that are due. The device makes them on request; every shown scene has its own.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/EventHandler.h"
#include "engine/core/Task.h"
#include "engine/core/Types.h"

namespace quarl {
class CEventSystemFlowUpdate;
}

namespace quarl::core {

class ITaskScheduler : public IEventHandler {
public:
  // Attaches the task and holds one reference on it. Does not check for a task added twice:
  // ITask::setScheduler is the guard.
  virtual void addTask(ITask* task) = 0;
  // Detaches the task and releases the scheduler's reference.
  virtual void removeTask(ITask* task) = 0;
  virtual void setEnabled(bool enabled) = 0;
  virtual bool isEnabled() const = 0;
  virtual void setTimeScale(f32 scale) = 0;
  virtual f32 getTimeScale() const = 0;

protected:
  // Only schedulers write a task's scheduler link.
  static void setTaskScheduler(ITask* task, ITaskScheduler* scheduler) { task->scheduler = scheduler; }
};

class CTaskScheduler : public ITaskScheduler {
public:
  CTaskScheduler();
  ~CTaskScheduler() override;

  CTaskScheduler(const CTaskScheduler&) = delete;
  CTaskScheduler& operator=(const CTaskScheduler&) = delete;

  void addTask(ITask* task) override;
  void removeTask(ITask* task) override;
  void setEnabled(bool value) override { enabled = value; }
  bool isEnabled() const override { return enabled; }
  void setTimeScale(f32 scale) override { timeScale = scale; }
  f32 getTimeScale() const override { return timeScale; }

  // Advances the clock by elapsedMs x time scale and runs the due tasks. Tasks added meanwhile
  // first run in a later update; tasks removed meanwhile are released at its end.
  virtual void update(u32 elapsedMs);

  // The scaled clock in milliseconds.
  f64 getTime() const { return time; }

  QUARL_DECLARE_EVENT_MAP()

protected:
  // Answers false so the update also reaches every other handler.
  virtual bool onUpdateEvent(CEventSystemFlowUpdate* event);

private:
  struct Entry {
    ITask* task;
    // The scaled clock's whole milliseconds at the task's last run.
    u64 lastRun;
  };

  // The clock's whole milliseconds.
  u64 now() const;

  bool enabled;
  f32 timeScale;
  bool updating;
  array<Entry> tasks;
  array<Entry> pendingAdds;
  array<ITask*> pendingRemovals;
  // Double, not float: a float clock of milliseconds stops advancing by 15 ms steps after
  // about 75 hours, and every task would stop with it.
  f64 time;
};

}  // namespace quarl::core
