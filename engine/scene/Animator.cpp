// Animator base: scheduling on the scene's task scheduler and the finish report to the owner
// state.
#include "engine/scene/Animator.h"

#include "engine/core/EventPool.h"
#include "engine/core/Events.h"
#include "engine/core/TaskScheduler.h"
#include "engine/scene/NodeState.h"

namespace quarl::scene {

CBaseAnimator::CBaseAnimator() : Name(), ownerState(nullptr), target(nullptr), running(false) {
  interval = 20;
}

CBaseAnimator::~CBaseAnimator() {}

const stringw& CBaseAnimator::getTypeName() const {
  static const stringw name(u"Base");
  return name;
}

const stringw& CBaseAnimator::getClassName() const { return getTypeName(); }

s32 CBaseAnimator::getTypeId() const { return EAT_BASE; }

bool CBaseAnimator::isKindOf(s32 id) const { return id == EAT_BASE; }

void CBaseAnimator::setTarget(CBaseNode* node) { target = node; }

bool CBaseAnimator::start(core::ITaskScheduler* scheduler) {
  // setScheduler leaves the old scheduler before joining the new one, and does nothing when
  // the scheduler is the same.
  setScheduler(scheduler);
  running = true;
  return true;
}

bool CBaseAnimator::stop(bool /*toEnd*/, bool notify) {
  detach();
  if (notify) {
    running = false;
    finish(0, false);
  }
  return true;
}

bool CBaseAnimator::run(u32 /*elapsedMs*/) { return false; }

bool CBaseAnimator::finish(s32 timeMs, bool looped) {
  running = false;
  if (!ownerState) return false;
  IEventHandler* state = ownerState;
  if ((state->getEventMask() & EventCategory::Node) == 0) return false;
  PooledEvent<CEventAnimatorFinished> event(this, timeMs, looped);
  return state->onEvent(event.get());
}

void CBaseAnimator::appendCommonAttributes(array<stringw>& names, array<stringw>& values) const {
  names.push_back(stringw(u"Type"));
  values.push_back(getTypeName());
  if (Name.getId() != -1) {
    names.push_back(stringw(u"Name"));
    values.push_back(stringw(Name.getName()));
  }
}

}  // namespace quarl::scene
