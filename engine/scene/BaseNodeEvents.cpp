// Base node: its event map, passing events to the parent and children, queueing events at the
// scene manager, and switching and playing named states with their notices up the tree.
//
// State notices (78, 80, 82, 84) between a node and its parent are sent at once; only what the
// queueEvent operations are asked to post goes through the scene manager's queue.
#include "engine/scene/BaseNode.h"
#include "engine/core/EventPool.h"
#include "engine/scene/NodeEventQueue.h"
#include "engine/scene/NodeState.h"

namespace quarl::scene {

// --- links to the scene manager and the scene ---

namespace {

// Constant-initialised, so installing from another file's static initialiser is safe.
EventQueueOfManager eventQueueOfManager = nullptr;
SchedulerOfScene schedulerOfScene = nullptr;

}  // namespace

EventQueueOfManager setEventQueueOfManager(EventQueueOfManager conversion) {
  EventQueueOfManager previous = eventQueueOfManager;
  eventQueueOfManager = conversion;
  return previous;
}

SchedulerOfScene setSchedulerOfScene(SchedulerOfScene conversion) {
  SchedulerOfScene previous = schedulerOfScene;
  schedulerOfScene = conversion;
  return previous;
}

INodeEventQueue* getEventQueueOf(CSceneManager* manager) {
  return manager && eventQueueOfManager ? eventQueueOfManager(manager) : nullptr;
}

core::ITaskScheduler* getSchedulerOf(CSceneNode* scene) {
  return scene && schedulerOfScene ? schedulerOfScene(scene) : nullptr;
}

// --- event map ---

QUARL_BEGIN_EVENT_MAP(CBaseNode, IEventHandler)
  QUARL_EVENT_ENTRY(CEventSceneAttached, OnEventSceneManagerAttached)
  QUARL_EVENT_ENTRY(CEventTemplateCollectionChanged, OnEventTemplateCollectionChanged)
  QUARL_EVENT_ENTRY_ID(EventTypeId::Reserved44, OnEvent44)
  QUARL_EVENT_ENTRY_ID(EventTypeId::Reserved74, OnEvent74)
  QUARL_EVENT_ENTRY(CEventAnimatorFinished, onAnimatorFinished)
  QUARL_EVENT_ENTRY(CEventStateEntered, OnEventStateEntered)
  QUARL_EVENT_ENTRY(CEventStateLeft, onStateLeft)
  QUARL_EVENT_ENTRY(CEventNodeStateFinished, onChildStateEnded)
  QUARL_EVENT_ENTRY(CEventNodeStateCompleted, onStateCompleted)
QUARL_END_EVENT_MAP()

bool CBaseNode::OnEventSceneManagerAttached(CEventSceneAttached* /*event*/) { return false; }
bool CBaseNode::OnEventTemplateCollectionChanged(CEventTemplateCollectionChanged* /*event*/) { return false; }
bool CBaseNode::OnEvent44(IEvent* /*event*/) { return false; }
bool CBaseNode::OnEvent74(IEvent* /*event*/) { return false; }
bool CBaseNode::onAnimatorFinished(CEventAnimatorFinished* /*event*/) { return false; }
bool CBaseNode::OnEventStateEntered(CEventStateEntered* /*event*/) { return false; }
bool CBaseNode::onStateCompleted(CEventNodeStateCompleted* /*event*/) { return false; }

// --- walks ---

bool CBaseNode::sendEventToParent(u32 mode, IEvent* event) {
  if (!parent || !parent->acceptsEvent(event)) return false;
  return parent->sendEvent(mode, event);
}

bool CBaseNode::sendEventToChildren(u32 mode, IEvent* event) {
  // Handlers may add or remove children meanwhile: re-check the index and hold the child.
  for (u32 i = children.size(); i > 0;) {
    --i;
    if (i < children.size() && sendEventToChild(children[i], mode, event)) return true;
  }
  return false;
}

bool CBaseNode::sendEventToChild(CBaseNode* child, u32 mode, IEvent* event) {
  return child->acceptsEvent(event) && sendEventHeld(child, mode, event);
}

bool CBaseNode::sendEventHeld(CBaseNode* node, u32 mode, IEvent* event) {
  if (!node) return false;
  node->grab();
  const bool handled = node->sendEvent(mode, event);
  node->drop();
  return handled;
}

// --- queued events ---

void CBaseNode::queueEvent(IEventHandler* target, u32 mode, IEvent* event) {
  if (!sceneManager || !target || !event || !target->acceptsEvent(event)) return;
  INodeEventQueue* queue = getEventQueueOf(sceneManager);
  if (queue) queue->queueNodeEvent(target, mode, event);
}

void CBaseNode::queueEventToParent(u32 mode, IEvent* event) {
  if (parent) queueEvent(parent, mode, event);
}

void CBaseNode::queueEventToChildren(u32 mode, IEvent* event) {
  if (!sceneManager) return;
  for (u32 i = children.size(); i > 0;) {
    --i;
    queueEvent(children[i], mode, event);
  }
}

// --- states ---

CNodeState* CBaseNode::getState(NameId state) const {
  auto it = states.find(state);
  return it.atEnd() ? nullptr : it->getValue();
}

void CBaseNode::addState(CNodeState* state) {
  if (!state) return;
  if (!states.insert(state->getName(), state).inserted) return;
  state->grab();
  state->setOwner(this);
}

bool CBaseNode::addAnimator(NameId state, CBaseAnimator* animator) {
  if (!animator || state.getId() == -1) return false;
  CNodeState* found = getState(state);
  if (!found) return false;
  // The state targets the animator at its owner, this node.
  found->addAnimator(animator);
  return true;
}

void CBaseNode::removeAllStates() {
  for (auto& entry : states) {
    CNodeState* state = entry.getValue();
    // A state someone else still holds must not point back at this node.
    state->setOwner(nullptr);
    state->drop();
  }
  states.clear();
  currentState = nullptr;
}

void CBaseNode::stopState(NameId state, bool toEnd) {
  if (CNodeState* found = getState(state)) found->stop(toEnd);
}

void CBaseNode::stopAllStates(bool toEnd) {
  for (auto& entry : states) entry.getValue()->stop(toEnd);
}

void CBaseNode::stopChildStates(bool toEnd) {
  for (u32 i = 0; i < children.size(); ++i) {
    CBaseNode* child = children[i];
    if (CNodeState* state = child->currentState) {
      state->stop(toEnd);
      child->currentState = nullptr;
    }
  }
}

void CBaseNode::enterDefaultState() {
  if (defaultState.getId() == -1) return;
  if (currentState) {
    currentState->stop(false);
    currentState = nullptr;
  }
  setState(defaultState, nullptr, NameId());
}

void CBaseNode::setState(NameId state, StateResolver resolver, NameId notifyState) {
  if (state.getId() == -1) return;
  if (notifyState.getId() == -1) notifyState = state;

  if (CNodeState* found = getState(state)) {
    // Stopped while still current, so its aborted notice reaches the parent as this node's.
    if (currentState) {
      currentState->stop(false);
      currentState = nullptr;
    }
    currentState = found;
    found->enter(getSchedulerOf(owningScene), notifyState);
    return;
  }

  if (resolver) {
    NameId fallback;
    resolver(fallback, state);
    if (fallback.getId() != -1) {
      setState(fallback, resolver, notifyState);
      return;
    }
  }
  reportStateDone(notifyState, false);
}

void CBaseNode::reportStateDone(NameId state, bool toSelf) {
  if (toSelf) {
    onEvent(PooledEvent<CEventNodeStateRequest>(this, state).get());
    onEvent(PooledEvent<CEventNodeStateCompleted>(this, state).get());
    return;
  }
  const u32 mode = getStateNoticeMode();
  sendEventToParent(mode, PooledEvent<CEventNodeStateEnd>(this, state).get());
  sendEventToParent(mode, PooledEvent<CEventNodeStateFinished>(this, state).get());
}

void CBaseNode::playState(NameId state, StateResolver resolver) {
  if (children.empty()) {
    reportStateDone(state, true);
    return;
  }
  onEvent(PooledEvent<CEventNodeStateRequest>(this, state).get());

  // Set before the first child is asked: a child without the state answers at once.
  pendingChildren[state] = children.size();
  for (u32 i = 0; i < children.size(); ++i) {
    CBaseNode* child = children[i];
    child->grab();
    child->setState(state, resolver, NameId());
    child->drop();
  }
}

bool CBaseNode::onStateLeft(CEventStateLeft* event) {
  CNodeState* left = event->getState();
  if (!left || left != currentState) return false;

  // The parent's handler may release this node.
  grab();
  const bool handled =
      sendEventToParent(getStateNoticeMode(), PooledEvent<CEventNodeStateFinished>(this, event->getEnteredAs()).get());

  // Above 1 with our own extra reference: someone else still wants the node.
  const bool stillHeld = getReferenceCount() > 1;
  if (stillHeld && !handled && !event->isAborted()) {
    const NameId next = left->getNextState();
    if (next.getId() != -1) setState(next, nullptr, NameId());
  }
  drop();
  return false;
}

bool CBaseNode::onChildStateEnded(CEventNodeStateFinished* event) {
  CBaseNode* child = event->getNode();
  if (!child || child->getParent() != this) return false;

  const NameId state = event->getStateName();
  auto it = pendingChildren.find(state);
  if (it.atEnd() || it->getValue() == 0) return false;
  if (--it->getValue() > 0) return false;

  PooledEvent<CEventNodeStateCompleted> completed(this, state);
  if (!onEvent(completed.get())) sendEventToParent(getStateNoticeMode(), completed.get());
  return false;
}

}  // namespace quarl::scene
