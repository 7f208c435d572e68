// The device base: handler list, dispatch, managers, frame step and gamma helpers.
#include "engine/platform/QuarlDeviceStub.h"

#include <cmath>
#include <cstdint>

#include "engine/core/EngineServices.h"
#include "engine/core/Events.h"
#include "engine/core/Logger.h"
#include "engine/core/PropertyCollection.h"
#include "engine/core/TaskScheduler.h"
#include "engine/core/Timer.h"
#include "engine/platform/CursorControl.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/OSServices.h"
#include "engine/platform/VideoModeList.h"

namespace quarl {

namespace {

CQuarlDeviceStub* currentDevice = nullptr;
// Set while getDevice makes the platform device, so a device that asks for the current
// device during its own construction gets null instead of making another.
bool makingDevice = false;

// Steps longer than this are worth a trace line.
constexpr u32 kSlowStepMs = 100;

void traceDuration(const char* what, u32 ms) {
  stringc text(what);
  text += ms;
  CLogger::getInstance()->logTrace(text, ELL_INFORMATION);
}

// A float to s32 conversion that is defined for every input: values out of range and NaN give
// the lowest s32, as the processor's truncating conversion does, so extreme gamma, contrast or
// brightness arguments clamp instead of being undefined.
s32 truncateToS32(f32 value) {
  if (value >= -2147483648.0f && value < 2147483648.0f) return static_cast<s32>(value);
  return INT32_MIN;
}

}  // namespace

CQuarlDeviceStub* getDevice() {
  if (!currentDevice && !makingDevice) {
    makingDevice = true;
    // The new device's reference stays with the process: whoever made it through here has
    // nothing to drop it with.
    DeviceFactories::createPlatformDevice(SQuarlCreationParameters());
    makingDevice = false;
  }
  return currentDevice;
}

void setDevice(CQuarlDeviceStub* device) { currentDevice = device; }

SQuarlCreationParameters getDeviceCreationParameters() {
  const CQuarlDeviceStub* device = getDevice();
  return device ? device->getCreationParameters() : SQuarlCreationParameters();
}

CQuarlDeviceStub::CQuarlDeviceStub(const SQuarlCreationParameters& parameters, ITimeSource* timeSource)
    : creationParameters(parameters),
      settings(new CPropertyCollection()),
      fileSystem(nullptr),
      timer(nullptr),
      cursorControl(nullptr),
      osServices(nullptr),
      videoModeList(new CVideoModeList()),
      minimumUpdateStep(5),
      fixedUpdateStep(15),
      lastUpdateTime(0),
      repeatCount(1),
      externalWindow(false),
      runInBackground(false),
      dispatchDepth(0) {
  addEventMask(EventCategory::All);
  setDefaultDeviceSettings(*settings);
  timer = new CTimer(timeSource);
  stringc banner("Quarl Game Engine version ");
  banner += kQuarlVersion;
  CLogger::getInstance()->log(banner, ELL_INFORMATION);
}

CQuarlDeviceStub::~CQuarlDeviceStub() {
  // The storage itself is freed last: a dispatch started while the services go finds no one.
  handlers.setUsed(0);
  audioDriver.release();
  videoDriver.release();
  profileManager.release();
  soundManager.release();
  processorsManager.release();
  dropAndNull(fileSystem);
  dropAndNull(osServices);
  dropAndNull(cursorControl);
  dropAndNull(videoModeList);
  dropAndNull(timer);
  dropAndNull(settings);
  if (currentDevice == this) currentDevice = nullptr;
  handlers.clear();
  for (u32 i = 0; i < dispatchCopies.size(); ++i) delete dispatchCopies[i];
}

bool CQuarlDeviceStub::onEvent(IEvent*) { return false; }

bool CQuarlDeviceStub::sendEventToParent(u32, IEvent*) { return false; }

bool CQuarlDeviceStub::sendEventToChildren(u32 mode, IEvent* event) { return dispatchEvent(mode, event); }

bool CQuarlDeviceStub::setParameters(const SQuarlCreationParameters&) { return false; }

bool CQuarlDeviceStub::setAudioDriverType(const SAudioDriverParameters&) { return false; }

bool CQuarlDeviceStub::run() { return false; }

void CQuarlDeviceStub::closeDevice() { CLogger::getInstance()->log("closeDevice() was called", ELL_INFORMATION); }

bool CQuarlDeviceStub::addEventHandler(IEventHandler* handler, s32 priority) {
  if (!handler || isRegistered(handler)) return false;
  handlers.push_back({handler, priority});
  sortHandlers();
  return true;
}

void CQuarlDeviceStub::removeEventHandler(IEventHandler* handler) {
  for (u32 i = 0; i < handlers.size(); ++i) {
    if (handlers[i].handler == handler) {
      handlers.erase(i);
      return;
    }
  }
}

bool CQuarlDeviceStub::getEventHandlerPriority(const IEventHandler* handler, s32& priority) const {
  for (u32 i = 0; i < handlers.size(); ++i) {
    if (handlers[i].handler == handler) {
      priority = handlers[i].priority;
      return true;
    }
  }
  return false;
}

bool CQuarlDeviceStub::isRegistered(const IEventHandler* handler) const {
  for (u32 i = 0; i < handlers.size(); ++i) {
    if (handlers[i].handler == handler) return true;
  }
  return false;
}

// Positions 1..n as the heap sees them; slot p - 1 in the array.
void CQuarlDeviceStub::sinkHandler(u32 position, u32 end) {
  while (2 * position < end) {
    u32 child = 2 * position;
    if (child + 1 < end && handlers[child - 1].priority < handlers[child].priority) ++child;
    if (!(handlers[position - 1].priority < handlers[child - 1].priority)) return;
    const HandlerEntry moved = handlers[position - 1];
    handlers[position - 1] = handlers[child - 1];
    handlers[child - 1] = moved;
    position = child;
  }
}

void CQuarlDeviceStub::sortHandlers() {
  const u32 n = handlers.size();
  if (n == 0) return;
  for (u32 i = (n - 1) / 2 + 1; i-- > 0;) sinkHandler(i + 1, n + 1);
  for (u32 i = n; i-- > 0;) {
    const HandlerEntry top = handlers[0];
    handlers[0] = handlers[i];
    handlers[i] = top;
    sinkHandler(1, i + 1);
  }
}

bool CQuarlDeviceStub::dispatchEvent(u32 mode, IEvent* event) {
  if (dispatchDepth == dispatchCopies.size()) dispatchCopies.push_back(new array<HandlerEntry>());
  array<HandlerEntry>& copy = *dispatchCopies[dispatchDepth];
  // Entries are plain records: resize in place and assign, reusing the buffer of last time.
  copy.setUsed(handlers.size());
  for (u32 i = 0; i < handlers.size(); ++i) copy[i] = handlers[i];

  ++dispatchDepth;
  bool handled = false;
  for (u32 i = 0; i < copy.size() && !handled; ++i) {
    IEventHandler* handler = copy[i].handler;
    if (!isRegistered(handler) || !handler->acceptsEvent(event)) continue;
    handled = handler->sendEvent(mode, event);
  }
  --dispatchDepth;
  return handled;
}

content::CContentManager* CQuarlDeviceStub::createContentManager() {
  return DeviceFactories::createContentManager(videoDriver.get(), fileSystem, processorsManager.get());
}

scene::CSceneManager* CQuarlDeviceStub::createSceneManager() { return DeviceFactories::createSceneManager(); }

core::CTaskScheduler* CQuarlDeviceStub::createTaskScheduler() { return new core::CTaskScheduler(); }

void CQuarlDeviceStub::setWindowCaption(const stringw&) {}

bool CQuarlDeviceStub::isWindowActive() const { return false; }

bool CQuarlDeviceStub::isWindowMinimized() const { return false; }

void CQuarlDeviceStub::hideWindow() {}

bool CQuarlDeviceStub::isFullscreen() const { return creationParameters.fullscreen; }

bool CQuarlDeviceStub::setGammaRamp(f32, f32, f32, f32, f32) { return false; }

bool CQuarlDeviceStub::getGammaRamp(f32&, f32&, f32&, f32&, f32&) { return false; }

bool CQuarlDeviceStub::openURL(const stringc&) { return false; }

void CQuarlDeviceStub::createManagers() {
  profileManager = DeviceFactories::createProfileManager(fileSystem, settings);
  processorsManager = DeviceFactories::createProcessorsManager(videoDriver.get(), audioDriver.get(), fileSystem,
                                                               EngineServices::get()->getNodeFactory());
  // Device events reach the content processors before anyone else.
  addEventHandler(processorsManager.handler, -1);
  soundManager = DeviceFactories::createSoundManager(audioDriver.get());
  addEventHandler(soundManager.handler, 1);
  lastUpdateTime = timer->getTime();
}

void CQuarlDeviceStub::sendAndDrop(IEvent* event) {
  sendEvent(SendMode::SelfThenChildren, event);
  event->drop();
}

void CQuarlDeviceStub::sendUpdate(u32 step) {
  IEvent* event = new CEventSystemFlowUpdate(step);
  for (u32 i = 0; i < repeatCount; ++i) sendEvent(SendMode::SelfThenChildren, event);
  event->drop();
}

void CQuarlDeviceStub::runFrame(bool update, bool render, u32 minStep, u32 fixedStep, u32 maxLag) {
  if (!update && !render) {
    if (!timer->isStopped()) timer->stop();
    return;
  }

  // Everyone reading the pointer during this step sees the same point.
  if (cursorControl) cursorControl->updatePosition();

  bool updated = false;
  if (update) {
    if (timer->isStopped()) timer->start();
    const u32 now = timer->getTime();
    const u32 updateStart = timer->getRealTime();

    if (now - lastUpdateTime > maxLag) {
      traceDuration("Update lag: ", now - lastUpdateTime);
      lastUpdateTime = now - maxLag;
    }

    if (now < lastUpdateTime + minStep) {
      // Too early: the time carries over to the next call.
    } else if (now - lastUpdateTime > fixedStep) {
      // Catch up in whole fixed steps; the remainder waits for the next call.
      do {
        sendUpdate(fixedStep);
        if (repeatCount > 1) lastUpdateTime += fixedStep * (repeatCount - 1);
        lastUpdateTime += fixedStep;
      } while (lastUpdateTime + fixedStep <= now);
      updated = true;
    } else {
      const u32 step = now - lastUpdateTime;
      sendUpdate(step);
      lastUpdateTime = now;
      if (repeatCount > 1) lastUpdateTime += step * (repeatCount - 1);
      updated = true;
    }

    if (updated) {
      const u32 took = timer->getRealTime() - updateStart;
      if (took > kSlowStepMs) traceDuration("Update time: ", took);
    }
  } else if (!timer->isStopped()) {
    timer->stop();
  }

  if (!updated && !render) return;

  beforeRender();
  const u32 renderStart = timer->getRealTime();
  sendAndDrop(new CEventSystemFlowRender());
  afterRender();
  const u32 took = timer->getRealTime() - renderStart;
  if (took > kSlowStepMs) traceDuration("Render time: ", took);
}

void CQuarlDeviceStub::calculateGammaRamp(u16* ramp, f32 gamma, f32 relativeBrightness, f32 relativeContrast) {
  const s64 brightness = truncateToS32(relativeBrightness * 16383.75f);
  const f32 contrast = 1.0f / (255.0f - relativeContrast * 127.5f);
  const f32 exponent = gamma > 0.0f ? 1.0f / gamma : 0.0f;
  for (s32 i = 0; i < 256; ++i) {
    const f32 curve = std::pow(static_cast<f32>(i) * contrast, exponent);
    s64 value = truncateToS32(curve * 65535.0f + 0.5f) + brightness;
    if (value < 0) value = 0;
    if (value > 65535) value = 65535;
    ramp[i] = static_cast<u16>(value);
  }
}

f32 CQuarlDeviceStub::gammaFromRamp(const u16* ramp) {
  f32 sum = 0.0f;
  s32 count = 0;
  // Entry 0 and the clamped ends carry no information about the curve.
  for (s32 i = 1; i < 256; ++i) {
    if (ramp[i] == 0 || ramp[i] == 65535) continue;
    sum += std::log(static_cast<f32>(ramp[i]) / 65535.0f) / std::log(static_cast<f32>(i) / 256.0f);
    ++count;
  }
  if (count > 0 && sum != 0.0f) return 1.0f / (sum / static_cast<f32>(count));
  return 1.0f;
}

}  // namespace quarl
