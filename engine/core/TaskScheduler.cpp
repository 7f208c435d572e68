// Task scheduling. Tasks added or removed while the scheduler walks its list are parked and
// settled at the end of the update, so the walk never sees the list change under it.
#include "engine/core/TaskScheduler.h"

#include "engine/core/Events.h"

namespace quarl::core {

namespace {
// Room for every task a busy scene has, so the list does not grow during play.
constexpr u32 kInitialTaskRoom = 1024;
}  // namespace

ITask::~ITask() { detach(); }

void ITask::detach() {
  if (scheduler) scheduler->removeTask(this);
}

void ITask::setScheduler(ITaskScheduler* s) {
  if (s == scheduler) return;
  detach();
  if (s) s->addTask(this);
}

QUARL_BEGIN_EVENT_MAP(CTaskScheduler, IEventHandler)
  QUARL_EVENT_ENTRY(CEventSystemFlowUpdate, onUpdateEvent)
QUARL_END_EVENT_MAP()

CTaskScheduler::CTaskScheduler() : enabled(true), timeScale(1.0f), updating(false), time(0.0) {
  addEventMask(EventCategory::SystemFlow);
  tasks.reallocate(kInitialTaskRoom);
}

CTaskScheduler::~CTaskScheduler() {
  // Unlink before dropping: a task that dies here must not call back into this scheduler,
  // and one that lives on must not keep a link to it.
  auto release = [this](ITask* task) {
    if (task->getScheduler() == this) setTaskScheduler(task, nullptr);
    task->drop();
  };
  for (u32 i = 0; i < tasks.size(); ++i) release(tasks[i].task);
  for (u32 i = 0; i < pendingAdds.size(); ++i) release(pendingAdds[i].task);
}

u64 CTaskScheduler::now() const { return static_cast<u64>(static_cast<s64>(time)); }

void CTaskScheduler::addTask(ITask* task) {
  if (!task) return;
  setTaskScheduler(task, this);
  // Removed and added again within one update: it simply stays, with its old last run.
  const s32 parked = pendingRemovals.linear_search(task);
  if (parked >= 0) {
    pendingRemovals.eraseFast(static_cast<u32>(parked));
    return;
  }
  task->grab();
  const Entry entry{task, now()};
  if (updating)
    pendingAdds.push_back(entry);
  else
    tasks.push_back(entry);
}

void CTaskScheduler::removeTask(ITask* task) {
  if (!task) return;
  setTaskScheduler(task, nullptr);
  if (updating) {
    pendingRemovals.push_back(task);
    return;
  }
  for (u32 i = 0; i < tasks.size(); ++i) {
    if (tasks[i].task == task) {
      // Out of the list before the drop, in case the task's destructor calls back.
      tasks.eraseFast(i);
      task->drop();
      return;
    }
  }
}

void CTaskScheduler::update(u32 elapsedMs) {
  updating = true;

  if (enabled) {
    time += static_cast<f64>(timeScale) * static_cast<f64>(elapsedMs);
    const u64 current = now();
    // Tasks only join at the end of the update, so the count is fixed during the walk.
    for (u32 i = 0; i < tasks.size(); ++i) {
      ITask* task = tasks[i].task;
      if (task->getScheduler() == nullptr) continue;  // removed earlier in this update
      const u64 lastRun = tasks[i].lastRun;
      if (current < lastRun + task->interval) continue;
      if (task->run(static_cast<u32>(current - lastRun)))
        tasks[i].lastRun = current;
      else
        setTaskScheduler(task, nullptr);
    }
  }

  // Release tasks that were detached, moved elsewhere, or that nobody else holds any more.
  for (u32 i = 0; i < tasks.size();) {
    ITask* task = tasks[i].task;
    if (task->getReferenceCount() == 1 || task->getScheduler() != this) {
      // Unlinked first, so a task that dies here does not park itself again on the way out.
      if (task->getScheduler() == this) setTaskScheduler(task, nullptr);
      tasks.eraseFast(i);
      task->drop();
    } else {
      ++i;
    }
  }
  // Both lists keep their storage: animators that end or restart during an update fill them
  // on every run of a refreshing scene.
  pendingRemovals.setUsed(0);

  for (u32 i = 0; i < pendingAdds.size(); ++i) tasks.push_back(pendingAdds[i]);
  pendingAdds.setUsed(0);

  updating = false;
}

bool CTaskScheduler::onUpdateEvent(CEventSystemFlowUpdate* event) {
  update(event->getStep());
  return false;
}

}  // namespace quarl::core
