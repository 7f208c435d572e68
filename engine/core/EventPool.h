// Events that a producer raises over and over (a node's state notices on every hover refresh)
// are taken from a small per-class pool instead of the heap, so a warm producer allocates
// nothing. Reference counting is exactly that of new and drop: the producer holds the only
// reference while it sends, and whoever keeps the event grabs it.
#pragma once

#include "engine/core/Types.h"

namespace quarl {

// Idle events of one class. An event is idle only while nobody holds it but the pool, so
// giving it a new payload can never change an event someone still reads (events are otherwise
// immutable). Reached through eventPool<T>(); a pool of one's own must be closed when done.
template <typename T>
class EventPool {
public:
  constexpr EventPool() = default;
  EventPool(const EventPool&) = delete;
  EventPool& operator=(const EventPool&) = delete;

  // An event carrying payload, with one reference: the caller's, as from new.
  template <typename... Payload>
  T* acquire(const Payload&... payload) {
    if (idleCount == 0) return new T(payload...);
    T* event = idle[--idleCount];
    // Assignment keeps the reference count (IReferenceCounted's copy assignment leaves it).
    *event = T(payload...);
    return event;
  }

  // Instead of drop. An event that someone grabbed (a queue, a handler) is left to them: the
  // pool lets go of it, and their last drop frees it as usual.
  void release(T* event) {
    if (event->getReferenceCount() == 1 && idleCount < kIdleLimit && !closed) {
      idle[idleCount++] = event;
      return;
    }
    event->drop();
  }

  // Frees the idle events; from then on the pool hands out new events and drops what it gets.
  void close() {
    closed = true;
    while (idleCount > 0) idle[--idleCount]->drop();
  }

  u32 getIdleCount() const { return idleCount; }

private:
  // Enough for the nesting of state notices inside one another's handlers; beyond it the
  // surplus is freed rather than kept.
  static constexpr u32 kIdleLimit = 8;
  T* idle[kIdleLimit] = {};
  u32 idleCount = 0;
  bool closed = false;
};

// The calling thread's pool of T. Per thread because reference counts are not atomic.
// The pool has no destructor, so objects destroyed at exit after the thread's own objects can
// still release into it; the closer frees the idle events before that.
template <typename T>
EventPool<T>& eventPool() {
  static thread_local constinit EventPool<T> pool;
  struct Closer {
    ~Closer() { pool.close(); }
  };
  [[maybe_unused]] static thread_local Closer closer;
  return pool;
}

// One event of T from the pool for the length of a scope, given back when the scope ends.
template <typename T>
class PooledEvent {
public:
  template <typename... Payload>
  explicit PooledEvent(const Payload&... payload) : pool(eventPool<T>()), event(pool.acquire(payload...)) {}
  ~PooledEvent() { pool.release(event); }
  PooledEvent(const PooledEvent&) = delete;
  PooledEvent& operator=(const PooledEvent&) = delete;

  T* get() const { return event; }
  T* operator->() const { return event; }

private:
  EventPool<T>& pool;
  T* event;
};

}  // namespace quarl
