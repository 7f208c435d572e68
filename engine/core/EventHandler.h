// The receiving side of events: a category mask that lets senders skip a handler cheaply, the
// send helper with its five delivery orders, listener lists, and per-class static event maps
// that route a type id to a virtual member, inherited from the parent class's map.
#pragma once

#include <type_traits>

#include "engine/core/Array.h"
#include "engine/core/Event.h"
#include "engine/core/Map.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/Types.h"

namespace quarl {

class IEventHandler;

// Delivery orders of sendEvent. The mode travels with the event along the walk, and every walk
// stops at the first handler that answers true.
namespace SendMode {
enum : u32 {
  Self = 0,
  SelfThenChildren = 1,  // top-down
  ChildrenThenSelf = 2,  // bottom-up
  SelfThenParents = 3,   // bubbling from a node up to the root
  ParentsThenSelf = 4,   // from the root down to the node
};
}  // namespace SendMode

// Converts the handler to the class that registered the entry and calls its (virtual) member.
using EventCallback = bool (*)(IEventHandler* handler, IEvent* event);
using EventMap = map<u32, EventCallback>;

class IEventHandler : public virtual IReferenceCounted {
public:
  IEventHandler() : eventMask(0) {}
  ~IEventHandler() override {}

  // True when the event was consumed. The base handles nothing.
  virtual bool onEvent(IEvent* event);
  virtual bool sendEventToParent(u32 mode, IEvent* event);
  virtual bool sendEventToChildren(u32 mode, IEvent* event);

  // Delivers in the order of mode (see SendMode); any other mode calls nothing and gives false.
  bool sendEvent(u32 mode, IEvent* event);

  u32 getEventMask() const { return eventMask; }
  // The test every walk between handlers makes before calling sendEvent; a handler called
  // directly is not tested.
  bool acceptsEvent(const IEvent* event) const { return (eventMask & event->getCategory()) != 0; }

  // The root of all event maps: always empty.
  static const EventMap& getEventMap();

  // Listeners see events before (pre) or, when the map did not take them, after (post) the
  // handler's own map. Plain pointers: listeners are neither grabbed nor dropped.
  void addPreHandler(IEventHandler* listener) { preHandlers.push_back(listener); }
  void addPostHandler(IEventHandler* listener) { postHandlers.push_back(listener); }
  // False when the listener was not in the list.
  bool removePreHandler(IEventHandler* listener) { return removeFrom(preHandlers, listener); }
  bool removePostHandler(IEventHandler* listener) { return removeFrom(postHandlers, listener); }
  const array<IEventHandler*>& getPreHandlers() const { return preHandlers; }
  const array<IEventHandler*>& getPostHandlers() const { return postHandlers; }

  // onEvent of each listener in index order; true at the first that takes the event.
  bool dispatchToPreHandlers(IEvent* event);
  bool dispatchToPostHandlers(IEvent* event);

protected:
  // Class constructors OR in the categories they want.
  void addEventMask(u32 categories) { eventMask |= categories; }
  void removeEventMask(u32 categories) { eventMask &= ~categories; }

  // The onEvent of every class with an event map: pre-listeners, then the map entry for the
  // event's type, then, when that did not take it, post-listeners. There is no fallback to a
  // parent class's onEvent: the merged map is the only routing.
  bool routeEvent(const EventMap& eventMap, IEvent* event);

private:
  static bool removeFrom(array<IEventHandler*>& list, IEventHandler* listener);

  u32 eventMask;
  array<IEventHandler*> preHandlers;
  array<IEventHandler*> postHandlers;
};

namespace detail {

template <typename Member>
struct EventMemberTraits;

template <typename C, typename E>
struct EventMemberTraits<bool (C::*)(E*)> {
  using Class = C;
  using Event = E;
};

// A class that derives from IEventHandler through a virtual base cannot be reached by
// static_cast; it pays for a dynamic_cast instead of failing to compile.
template <typename C>
C* handlerAs(IEventHandler* handler) {
  if constexpr (requires(IEventHandler* h) { static_cast<C*>(h); })
    return static_cast<C*>(handler);
  else
    return dynamic_cast<C*>(handler);
}

template <auto Member>
bool callEventMember(IEventHandler* handler, IEvent* event) {
  using Traits = EventMemberTraits<decltype(Member)>;
  return (handlerAs<typename Traits::Class>(handler)->*Member)(static_cast<typename Traits::Event*>(event));
}

// The parent's entries, walked in ascending id order.
bool mergeEventMap(EventMap& into, const EventMap& parentMap);

// Insert-or-replace: a class's entry takes over an id its parent already mapped.
template <typename E, auto Member>
void setEventEntry(EventMap& eventMap) {
  static_assert(std::is_base_of_v<typename EventMemberTraits<decltype(Member)>::Event, E>,
                "the handler member must take the mapped event class or one of its bases");
  eventMap[E::getStaticType()] = &callEventMember<Member>;
}

template <auto Member>
void setEventEntryId(EventMap& eventMap, u32 id) {
  eventMap[id] = &callEventMember<Member>;
}

}  // namespace detail

}  // namespace quarl

// Event maps. In the class body (leaves the access at public):
//   class CTaskScheduler : public IEventHandler {
//     QUARL_DECLARE_EVENT_MAP()
//   protected:
//     virtual bool onUpdate(CEventSystemFlowUpdate* event);
//   };
// and in one .cpp, naming the parent whose map is inherited:
//   QUARL_BEGIN_EVENT_MAP(CTaskScheduler, IEventHandler)
//     QUARL_EVENT_ENTRY(CEventSystemFlowUpdate, onUpdate)
//     QUARL_EVENT_ENTRY_ID(EventTypeId::Reserved44, onEvent44)  // ids without a class
//   QUARL_END_EVENT_MAP()
// This defines the class's static getEventMap (built on first use: the parent's entries, then
// the class's own) and its onEvent (IEventHandler::routeEvent over that map). Handler members
// take the event class (or a base of it; IEvent* for ENTRY_ID) and return bool; keep them
// virtual so that subclasses overriding them receive events through the base's entry.
#define QUARL_DECLARE_EVENT_MAP()                  \
public:                                            \
  static const ::quarl::EventMap& getEventMap();   \
  bool onEvent(::quarl::IEvent* event) override;

#define QUARL_BEGIN_EVENT_MAP(Class, Parent)                                                      \
  bool Class::onEvent(::quarl::IEvent* event) { return routeEvent(getEventMap(), event); }       \
  const ::quarl::EventMap& Class::getEventMap() {                                                 \
    using ThisClass = Class;                                                                      \
    static ::quarl::EventMap eventMap;                                                            \
    static const bool merged = ::quarl::detail::mergeEventMap(eventMap, Parent::getEventMap());   \
    static const bool filled = [] {
#define QUARL_EVENT_ENTRY(EventClass, member) \
  ::quarl::detail::setEventEntry<EventClass, &ThisClass::member>(eventMap);

#define QUARL_EVENT_ENTRY_ID(id, member) \
  ::quarl::detail::setEventEntryId<&ThisClass::member>(eventMap, id);

#define QUARL_END_EVENT_MAP() \
  return true;                \
  }                           \
  ();                         \
  (void)merged;               \
  (void)filled;               \
  return eventMap;            \
  }
