// Only one copy of the program runs per user. The first copy keeps the guard and, once its
// window exists, brings that window to the front when a later copy asks; a later copy finds
// the first, asks it, and is told to end.
#pragma once

#include <memory>

namespace quarl {

namespace os {
class SingleInstance;
class Window;
}  // namespace os

class CSingleInstanceGuard {
public:
  // name: the instance's name, the same in every copy. A guard that cannot be set up is
  // logged as a warning and lets the program run as if it were the first copy.
  explicit CSingleInstanceGuard(const char* name);
  // close().
  ~CSingleInstanceGuard();

  CSingleInstanceGuard(const CSingleInstanceGuard&) = delete;
  CSingleInstanceGuard& operator=(const CSingleInstanceGuard&) = delete;

  // True when another copy runs: it was asked to raise its window and this copy should end.
  bool isSecondInstance() const { return second; }

  // The window to raise from now on (the device's window handle); null stops raising. Requests
  // that came before, while the copy was still starting, are dropped. A request wakes the
  // window's event wait, so a minimised window's loop gets to raiseMainWindowIfAsked.
  void setMainWindow(os::Window* window);
  // Called by the main loop after each step, on the window's thread: raises (and restores)
  // the main window when a later copy asked since the last call. True when it did.
  bool raiseMainWindowIfAsked();
  // The same for the guard that was last given a window, so that the device's frame loop
  // raises the window without knowing the guard. False when no guard has a window.
  static bool raiseGuardedWindowIfAsked();

  // Stops answering later copies and lets the next copy be the first.
  void close();

private:
  std::unique_ptr<os::SingleInstance> instance;
  os::Window* mainWindow;
  bool second;
};

}  // namespace quarl
