// The common base of the animators a node state runs on its owner node: a name, the links to
// the owner state and the target node, a periodic task on the scene's scheduler, and the one
// finish report (event 75) per start that lets the state count its running animators.
#pragma once

#include "engine/core/EventHandler.h"
#include "engine/core/NameRegistry.h"
#include "engine/core/PropertyCollection.h"
#include "engine/core/PropertyTable.h"
#include "engine/core/String.h"
#include "engine/core/Task.h"
#include "engine/core/Types.h"

namespace quarl {
class IContentManager;
namespace io {
class IXMLReader;
class IXMLWriter;
}  // namespace io
namespace core {
class ITaskScheduler;
}  // namespace core
}  // namespace quarl

namespace quarl::scene {

class CBaseNode;
class CNodeState;

// Type ids of the animator kinds; each kind is also kind of EAT_BASE.
enum EAnimatorType : s32 {
  EAT_BASE = 0,
  EAT_KEY_FRAME = 1,
  EAT_SET_PROPS = 2,
  EAT_SET_STATES = 3,
};

// Kinds are created by type name through the node factory ("KeyFrame", "SetProps",
// "SetStates"), each with its default constructor; the base itself is abstract and unregistered.
//
// Ownership: the state whose list holds an animator owns it. The owner state and the target are
// plain pointers that the state sets (setOwnerState, setTarget) and clears before releasing it.
// The handler part's mask stays 0, so event walks never deliver anything to an animator.
class CBaseAnimator : public IEventHandler,
                      public ISerializableObject,
                      public IObjectWithProperties,
                      public core::ITask {
public:
  // Interval 20 ms, no name, no owner state, no target, not running.
  CBaseAnimator();
  // ITask's destructor takes the task out of its scheduler.
  ~CBaseAnimator() override;

  CBaseAnimator(const CBaseAnimator&) = delete;
  CBaseAnimator& operator=(const CBaseAnimator&) = delete;

  // "Base" here; the registered type name in every kind. Also the "Type" attribute written.
  virtual const stringw& getTypeName() const;
  // The same text as getTypeName.
  virtual const stringw& getClassName() const;
  virtual s32 getTypeId() const;
  // True for the kind's own id and for EAT_BASE.
  virtual bool isKindOf(s32 id) const;

  virtual void setTarget(CBaseNode* node);

  // Puts the target in its condition at timeMs since the start; with set false the target is
  // left untouched (only the animator's own clock moves).
  virtual void apply(f32 timeMs, bool set) = 0;
  virtual f32 getElapsedTime() const = 0;
  virtual s32 getDuration() const = 0;

  // Moves the task to scheduler (a task never runs on two schedulers) and marks the animator
  // running. Always true.
  virtual bool start(core::ITaskScheduler* scheduler);
  // Takes the task off its scheduler; with notify, reports finishing at time 0 to the owner
  // state. The base ignores toEnd. The result means nothing to callers.
  virtual bool stop(bool toEnd, bool notify);

  // Reads the content of the animator element the reader stands on, up to the end of the
  // element named endElement (which may be the reader's own node name: it is copied first).
  // The node state has read "Type" and "Name" already.
  virtual void readXml(io::IXMLReader* reader, IContentManager* contentManager, const stringw& endElement) = 0;
  // Writes the animator as one element of that name, "Type" and "Name" included.
  virtual void writeXml(io::IXMLWriter* writer, const stringw& elementName) const = 0;

  // A new animator (count 1) with the same settings: not started, no owner state, no target.
  virtual CBaseAnimator* clone() const = 0;

  // The base does nothing and leaves its scheduler.
  bool run(u32 elapsedMs) override;

  NameId getName() const { return Name; }
  void setName(NameId name) { Name = name; }

  // Called by the owning state as it adds or removes the animator.
  void setOwnerState(CNodeState* state) { ownerState = state; }
  CNodeState* getOwnerState() const { return ownerState; }
  CBaseNode* getTarget() const { return target; }

  // Between start and the finish report (or a notifying stop).
  bool isRunning() const { return running; }

  // Clears running and sends event 75 (this, timeMs, looped) to the owner state's onEvent when
  // the state accepts node events. Whether the state handled it.
  bool finish(s32 timeMs, bool looped);

protected:
  // The attributes every animator element starts with: "Type", then "Name" when set.
  void appendCommonAttributes(array<stringw>& names, array<stringw>& values) const;

  NameId Name;
  CNodeState* ownerState;
  CBaseNode* target;
  bool running;
};

// The animator when it is non-null and of kind T (T::kTypeId), else null. For game code that
// edits an animator taken from a state.
template <typename T>
T* animatorCast(CBaseAnimator* animator) {
  return (animator && animator->isKindOf(T::kTypeId)) ? static_cast<T*>(animator) : nullptr;
}

}  // namespace quarl::scene
