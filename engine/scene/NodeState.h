// A node state: a named set of animators that one node, its owner, can enter. Entering applies
// the start animators and runs the others on the scene's task scheduler; when they have all
// finished (or the state is stopped) the end animators are applied and the owner is told.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/EventHandler.h"
#include "engine/core/Events.h"
#include "engine/core/NameRegistry.h"
#include "engine/core/PropertyCollection.h"
#include "engine/core/PropertyTable.h"
#include "engine/core/String.h"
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
class CBaseAnimator;

// Reports to its owner node: 76 on entry, 77 when it finishes (not aborted) or is stopped while
// animators still run (aborted). The owner decides what follows (its parent's notice, NextState).
//
// Ownership: the owner's state map holds the state; the state holds one reference on every
// animator of its three lists and is their owner state. The owner is a plain pointer.
class CNodeState : public IObjectWithProperties, public IEventHandler, public ISerializableObject {
public:
  QUARL_PROPERTY_TABLE
  QUARL_DECLARE_EVENT_MAP()

  explicit CNodeState(NameId name);
  // Releases every animator (clearAnimators).
  ~CNodeState() override;

  CNodeState(const CNodeState&) = delete;
  CNodeState& operator=(const CNodeState&) = delete;

  NameId getName() const { return name; }
  // The name's text; empty for no name.
  const stringc& getNameString() const { return name.getName(); }
  // Only before the state is put into a node's map: the map is keyed by the name.
  void setName(NameId newName) { name = newName; }

  NameId getNextState() const { return nextState; }
  void setNextState(NameId state) { nextState = state; }

  // The name the state was last entered under (the requested name, before any fallback).
  NameId getEnteredAs() const { return enteredAs; }
  // Animators of the Animator list that have not reported finishing since the last entry.
  u32 getRunningCount() const { return runningCount; }
  bool isEndApplied() const { return endApplied; }

  CBaseNode* getOwner() const { return owner; }
  // Also makes the node the target of every animator of the three lists.
  void setOwner(CBaseNode* node);

  // --- animators ---

  // The Animator list's element; null past the end.
  CBaseAnimator* getAnimator(u32 index) const;
  const array<CBaseAnimator*>& getAnimators() const { return animators; }
  const array<CBaseAnimator*>& getStartAnimators() const { return startAnimators; }
  const array<CBaseAnimator*>& getEndAnimators() const { return endAnimators; }

  // The state grabs the animator, becomes its owner state and targets it at the owner. Null is
  // ignored.
  void addAnimator(CBaseAnimator* animator);
  void addStartAnimator(CBaseAnimator* animator);
  void addEndAnimator(CBaseAnimator* animator);
  // Looks in the Animator, StartAnimator and EndAnimator lists in that order and removes the
  // first match. One taken from the Animator list is stopped with a finish report first (so a
  // running state counts it as finished). False when the animator is in no list.
  bool removeAnimator(CBaseAnimator* animator);
  // Stops the running animators without reports and releases all three lists.
  void clearAnimators();

  // The first animator of that name in the list, null when none.
  CBaseAnimator* findAnimator(NameId animatorName) const;
  CBaseAnimator* findStartAnimator(NameId animatorName) const;
  CBaseAnimator* findEndAnimator(NameId animatorName) const;

  // --- playing ---

  // Restarts the state whatever its condition. enteredAsName -1 means the state's own name.
  // Without a scheduler the animators show their start values but never run, and no 77 follows.
  void enter(core::ITaskScheduler* scheduler, NameId enteredAsName);
  // Stops the animators (with toEnd, key-frame animators jump to their last key frame), applies
  // the end animators once per entry, and reports 77 (aborted) when animators were still running.
  void stop(bool toEnd);

  // A new state (count 1) with the same name, NextState and copies of every animator; it has
  // no owner until the node that takes it sets one.
  CNodeState* clone() const;

  // --- scene files ---

  // Reads the animator elements of the "State" element the reader stands on, up to its end
  // tag. Animators come from the node factory by their "Type"; unknown types are left out.
  void readXml(io::IXMLReader* reader, CSceneManager* manager, CBaseNode* ownerNode, IContentManager* contentManager);
  // One "State" element with its animators.
  void writeXml(io::IXMLWriter* writer, CSceneManager* manager, IContentManager* contentManager) const;

  // --- event handler part ---

  // To the owner, when there is one and it accepts the event's category.
  bool sendEventToParent(u32 mode, IEvent* event) override;

protected:
  // Id 74 has no event class; the state only forwards it to its owner.
  virtual bool onEvent74(IEvent* event);
  // Passes the report on to the owner, then counts the animator as finished.
  virtual bool onAnimatorFinished(CEventAnimatorFinished* event);

private:
  void adopt(array<CBaseAnimator*>& list, CBaseAnimator* animator);
  void notifyLeft(bool aborted);
  static void applyAll(const array<CBaseAnimator*>& list);
  static void releaseAll(array<CBaseAnimator*>& list);
  static CBaseAnimator* findIn(const array<CBaseAnimator*>& list, NameId animatorName);

  CBaseNode* owner;
  NameId name;
  NameId nextState;
  NameId enteredAs;
  u32 runningCount;
  bool endApplied;
  array<CBaseAnimator*> animators;
  array<CBaseAnimator*> startAnimators;
  array<CBaseAnimator*> endAnimators;
};

}  // namespace quarl::scene
