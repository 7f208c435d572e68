// A periodic piece of work that a task scheduler runs every `interval` milliseconds of the
// scheduler's scaled time. Nodes, animators, emitters and the scene manager are tasks.
#pragma once

#include "engine/core/ReferenceCounted.h"
#include "engine/core/Types.h"

namespace quarl::core {

class ITaskScheduler;

class ITask : public virtual IReferenceCounted {
public:
  ITask() : interval(30), scheduler(nullptr) {}
  // A task never outlives its place in a scheduler.
  ~ITask() override;

  ITask(const ITask&) = delete;
  ITask& operator=(const ITask&) = delete;

  // elapsedMs is the scaled time since the previous run (or since the task was added).
  // Returning false takes the task out of its scheduler.
  virtual bool run(u32 elapsedMs) = 0;

  // Leaves the current scheduler, if any.
  void detach();

  // Moves the task to s (null just detaches); the guard against adding a task twice.
  void setScheduler(ITaskScheduler* s);

  ITaskScheduler* getScheduler() const { return scheduler; }

  // Milliseconds between two runs; owners set it in their constructors (0 runs every update).
  u32 interval;

private:
  // Schedulers record themselves here as they add, remove or detach the task.
  friend class ITaskScheduler;
  ITaskScheduler* scheduler;
};

}  // namespace quarl::core
