// Where nodes post the events they raise for others, to be delivered later in one batch by the
// scene manager, and the two links a node needs to its scene manager and owning scene, whose
// classes derive from the node class and so are only declared where the node is compiled.
#pragma once

#include "engine/core/EventHandler.h"
#include "engine/core/Events.h"
#include "engine/core/Types.h"

namespace quarl::core {
class ITaskScheduler;
}  // namespace quarl::core

namespace quarl::scene {

// The scene manager implements this. Contract of an implementation:
// - queueNodeEvent grabs the event and the target and keeps both until the entry is delivered
//   (target->sendEvent(mode, event), no mask test) or the queue is destroyed, and then drops
//   them. So a target that is removed from its tree while its entry waits stays alive and still
//   receives the event (a scene scheduled for removal gets what was queued for it first), and a
//   target is never destroyed while pending: nothing ever reaches a freed node.
// - Entries queued outside a delivery are delivered oldest first; entries queued during a
//   delivery are delivered next, newest first, in the same run.
// The node's own checks (a manager, a target, a matching mask) come before the call.
class INodeEventQueue {
public:
  virtual void queueNodeEvent(IEventHandler* target, u32 mode, IEvent* event) = 0;

protected:
  // Not an owner: the queue's lifetime is its implementer's.
  ~INodeEventQueue() = default;
};

// A node holds its manager and its scene as pointers to incomplete classes and cannot convert
// them itself. The sources of those classes, where they are complete, install the conversions
// when they are linked in (at static initialisation):
//   const bool linked = (setEventQueueOfManager([](CSceneManager* m) -> INodeEventQueue* { return m; }), true);
// Until then a node behaves as if it had no queue and its scene no scheduler. Tests install
// fakes and put the previous function back.
using EventQueueOfManager = INodeEventQueue* (*)(CSceneManager* manager);
using SchedulerOfScene = core::ITaskScheduler* (*)(CSceneNode* scene);

// Each returns the function installed before.
EventQueueOfManager setEventQueueOfManager(EventQueueOfManager conversion);
SchedulerOfScene setSchedulerOfScene(SchedulerOfScene conversion);

// Null for a null argument or while nothing is installed.
INodeEventQueue* getEventQueueOf(CSceneManager* manager);
// The scheduler the scene runs its nodes' states on; null when the scene has none.
core::ITaskScheduler* getSchedulerOf(CSceneNode* scene);

}  // namespace quarl::scene
