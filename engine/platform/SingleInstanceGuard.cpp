// The guard over the system layer's lock and socket. Raise requests arrive on the layer's
// listening thread, which may only wake the window; the raise itself happens on the window's
// own thread, in raiseMainWindowIfAsked.
#include "engine/platform/SingleInstanceGuard.h"

#include "engine/core/Logger.h"
#include "engine/core/Utf.h"
#include "engine/platform/os/SingleInstance.h"
#include "engine/platform/os/Window.h"

namespace quarl {

namespace {

void wakeWindow(void* window) { static_cast<os::Window*>(window)->wake(); }

// The guard the frame loop asks; set and read on the window's thread only.
CSingleInstanceGuard* windowGuard = nullptr;

}  // namespace

CSingleInstanceGuard::CSingleInstanceGuard(const char* name)
    : instance(std::make_unique<os::SingleInstance>(name)), mainWindow(nullptr), second(false) {
  switch (instance->role()) {
    case os::SingleInstance::Role::First:
      break;
    case os::SingleInstance::Role::Second:
      second = true;
      instance.reset();
      break;
    case os::SingleInstance::Role::Failed:
      CLogger::getInstance()->log(
          stringw(u"Cannot guard against a second copy of the program: ") + utf8ToUtf16(instance->error()),
          ELL_WARNING);
      instance.reset();
      break;
  }
}

CSingleInstanceGuard::~CSingleInstanceGuard() { close(); }

void CSingleInstanceGuard::setMainWindow(os::Window* window) {
  if (!instance) return;
  // Taking the callback away waits for a running one, so the old window is never touched
  // after this line.
  instance->setRaiseCallback(nullptr, nullptr);
  mainWindow = window;
  // Nobody was there to raise: those requests are not answered later.
  instance->takeRaiseRequest();
  if (window) instance->setRaiseCallback(wakeWindow, window);
  if (window)
    windowGuard = this;
  else if (windowGuard == this)
    windowGuard = nullptr;
}

bool CSingleInstanceGuard::raiseGuardedWindowIfAsked() {
  return windowGuard && windowGuard->raiseMainWindowIfAsked();
}

bool CSingleInstanceGuard::raiseMainWindowIfAsked() {
  if (!instance || !instance->takeRaiseRequest() || !mainWindow) return false;
  mainWindow->raise();
  return true;
}

void CSingleInstanceGuard::close() {
  if (windowGuard == this) windowGuard = nullptr;
  if (!instance) return;
  instance->setRaiseCallback(nullptr, nullptr);
  instance->close();
  instance.reset();
  mainWindow = nullptr;
}

}  // namespace quarl
