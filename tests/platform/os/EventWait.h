// Waiting on a real window's records in tests: the X server answers asynchronously, so a test
// takes records until the one it expects arrives, within a bounded number of short waits.
#pragma once

#include <functional>
#include <vector>

#include "engine/platform/os/Window.h"

namespace quarl::test {

// Takes records until one satisfies match (returned in found); the records taken are
// appended to seen when it is given. False when none came within the waits.
inline bool waitForEvent(os::Window& window, const std::function<bool(const os::Event&)>& match, os::Event* found,
                         std::vector<os::Event>* seen = nullptr, int waits = 200) {
  for (int i = 0; i < waits; ++i) {
    os::Event event;
    while (window.waitEvent(event, 25)) {
      if (seen) seen->push_back(event);
      if (match(event)) {
        if (found) *found = event;
        return true;
      }
    }
  }
  return false;
}

inline bool waitForType(os::Window& window, os::EventType type, os::Event* found = nullptr,
                        std::vector<os::Event>* seen = nullptr) {
  return waitForEvent(window, [type](const os::Event& e) { return e.type == type; }, found, seen);
}

// Everything queued now, after letting the server's pending answers arrive.
inline std::vector<os::Event> drainEvents(os::Window& window) {
  std::vector<os::Event> events;
  os::Event event;
  while (window.waitEvent(event, 50)) events.push_back(event);
  return events;
}

}  // namespace quarl::test
