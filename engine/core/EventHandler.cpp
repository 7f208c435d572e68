// Send helper, listener dispatch and the event-map plumbing shared by every handler class.
#include "engine/core/EventHandler.h"

namespace quarl {

bool IEventHandler::onEvent(IEvent*) { return false; }

bool IEventHandler::sendEventToParent(u32, IEvent*) { return false; }

bool IEventHandler::sendEventToChildren(u32, IEvent*) { return false; }

// Each order is one || chain, so the second step runs only when the first returned false. For
// SelfThenChildren, an onEvent that answers true means no child sees the event. The mode is passed
// on unchanged, so each parent or child repeats the same order.
bool IEventHandler::sendEvent(u32 mode, IEvent* event) {
  switch (mode) {
    case SendMode::Self:
      return onEvent(event);
    case SendMode::SelfThenChildren:
      return onEvent(event) || sendEventToChildren(mode, event);
    case SendMode::ChildrenThenSelf:
      return sendEventToChildren(mode, event) || onEvent(event);
    case SendMode::SelfThenParents:
      return onEvent(event) || sendEventToParent(mode, event);
    case SendMode::ParentsThenSelf:
      return sendEventToParent(mode, event) || onEvent(event);
    default:
      return false;
  }
}

const EventMap& IEventHandler::getEventMap() {
  static EventMap eventMap;
  return eventMap;
}

bool IEventHandler::dispatchToPreHandlers(IEvent* event) {
  // The size is read again on every pass, so a listener appended by one of these calls is reached
  // in the same loop.
  for (u32 i = 0; i < preHandlers.size(); ++i) {
    if (preHandlers[i]->onEvent(event)) return true;
  }
  return false;
}

bool IEventHandler::dispatchToPostHandlers(IEvent* event) {
  for (u32 i = 0; i < postHandlers.size(); ++i) {
    if (postHandlers[i]->onEvent(event)) return true;
  }
  return false;
}

bool IEventHandler::routeEvent(const EventMap& eventMap, IEvent* event) {
  if (dispatchToPreHandlers(event)) return true;
  // Read before the entry runs: an entry that adds a listener must not see it called for this
  // same event.
  const bool hasPostHandlers = !postHandlers.empty();
  bool handled = false;
  // The lookup uses the exact id from getType, not isKindOf, so an event whose class has no entry
  // of its own does not reach its parent event class's entry.
  EventMap::ConstIterator entry = eventMap.find(event->getType());
  if (!entry.atEnd()) handled = entry->getValue()(this, event);
  if (!handled && hasPostHandlers) handled = dispatchToPostHandlers(event);
  return handled;
}

bool IEventHandler::removeFrom(array<IEventHandler*>& list, IEventHandler* listener) {
  // Only one occurrence is removed, so a listener added twice stays in the list once.
  const s32 index = list.linear_search(listener);
  if (index < 0) return false;
  list.erase(static_cast<u32>(index));
  return true;
}

namespace detail {

bool mergeEventMap(EventMap& into, const EventMap& parentMap) {
  // This runs before the class's own entries are set, and those then overwrite any id they share.
  // It returns true only so the call can initialise a static const bool, which makes it run once.
  for (EventMap::ConstIterator it = parentMap.begin(); !it.atEnd(); ++it) into[it->getKey()] = it->getValue();
  return true;
}

}  // namespace detail

}  // namespace quarl
