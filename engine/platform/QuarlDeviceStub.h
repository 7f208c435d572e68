// The platform-neutral part of every device: parameters and settings, the owned services, the
// handler list and its dispatch, the manager factories and the frame step that turns elapsed
// time into update and render events. The platform device derives from it, makes the window,
// file system and drivers, then calls createManagers.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/EventHandler.h"
#include "engine/core/Types.h"
#include "engine/platform/CreationParameters.h"
#include "engine/platform/DeviceFactories.h"
#include "engine/platform/QuarlDevice.h"

namespace quarl {

class CPropertyCollection;
class CTimer;
class ITimeSource;
class ICursorControl;
class IOSServices;
class CVideoModeList;

class CQuarlDeviceStub : public IQuarlDevice {
public:
  // timeSource drives the device's timer (not owned; null for the system clock).
  explicit CQuarlDeviceStub(const SQuarlCreationParameters& parameters, ITimeSource* timeSource = nullptr);
  // Unhooks every handler before releasing the services, so nothing a service sends while it
  // goes reaches a handler.
  ~CQuarlDeviceStub() override;

  CQuarlDeviceStub(const CQuarlDeviceStub&) = delete;
  CQuarlDeviceStub& operator=(const CQuarlDeviceStub&) = delete;

  bool onEvent(IEvent* event) override;
  bool sendEventToParent(u32 mode, IEvent* event) override;
  // The registered handlers (dispatchEvent).
  bool sendEventToChildren(u32 mode, IEvent* event) override;

  // The stub has no window and no drivers of its own: these answer false or do nothing.
  bool setParameters(const SQuarlCreationParameters& parameters) override;
  bool setAudioDriverType(const SAudioDriverParameters& parameters) override;
  bool run() override;
  void closeDevice() override;

  bool addEventHandler(IEventHandler* handler, s32 priority) override;
  // Keeps the order of the others; nothing when the handler is absent.
  void removeEventHandler(IEventHandler* handler) override;
  // The priority the handler was registered with; false when it is not registered.
  bool getEventHandlerPriority(const IEventHandler* handler, s32& priority) const;

  content::CContentManager* createContentManager() override;
  scene::CSceneManager* createSceneManager() override;
  core::CTaskScheduler* createTaskScheduler() override;

  void setWindowCaption(const stringw& caption) override;
  bool isWindowActive() const override;
  bool isWindowMinimized() const override;
  void hideWindow() override;
  bool isFullscreen() const override;
  bool setGammaRamp(f32 red, f32 green, f32 blue, f32 brightness, f32 contrast) override;
  bool getGammaRamp(f32& red, f32& green, f32& blue, f32& brightness, f32& contrast) override;
  bool openURL(const stringc& url) override;

  // Offers the event to the registered handlers in priority order, skipping those whose mask
  // does not share a bit with the event's category, until one takes it. Handlers removed by
  // an earlier handler of the same dispatch are skipped; handlers added during it first see
  // the next event. Dispatches may nest.
  bool dispatchEvent(u32 mode, IEvent* event);

  CPropertyCollection* getSettings() const { return settings; }
  CTimer* getTimer() const { return timer; }
  io::IFileSystem* getFileSystem() const { return fileSystem; }
  video::IVideoDriver* getVideoDriver() const { return videoDriver.get(); }
  // The same driver as the platform device sees it (type, screen, resizes); null without one.
  IDeviceVideoDriver* getDeviceVideoDriver() const { return videoDriver.platformView; }
  IAudioDriver* getAudioDriver() const { return audioDriver.get(); }
  CSoundManager* getSoundManager() const { return soundManager.get(); }
  content::CProfileManager* getProfileManager() const { return profileManager.get(); }
  content::CContentProcessorsManager* getProcessorsManager() const { return processorsManager.get(); }
  ICursorControl* getCursorControl() const { return cursorControl; }
  IOSServices* getOSServices() const { return osServices; }
  CVideoModeList* getVideoModeList() const { return videoModeList; }
  const SQuarlCreationParameters& getCreationParameters() const { return creationParameters; }

  // Both store 1 for 0.
  void setMinimumUpdateStep(u32 ms) { minimumUpdateStep = ms ? ms : 1; }
  void setFixedUpdateStep(u32 ms) { fixedUpdateStep = ms ? ms : 1; }
  u32 getMinimumUpdateStep() const { return minimumUpdateStep; }
  u32 getFixedUpdateStep() const { return fixedUpdateStep; }
  void setRunInBackground(bool value) { runInBackground = value; }
  bool getRunInBackground() const { return runInBackground; }
  // The virtual time up to which updates have been sent.
  u32 getLastUpdateTime() const { return lastUpdateTime; }

  // One frame step on the timer's virtual time: sends update events for the time elapsed
  // since the last update (at least minStep, in steps of fixedStep when more than fixedStep
  // has passed, lag beyond maxLag dropped), then a render, which always follows an update.
  // Without update the clock stops, so inactive time never reaches the game.
  void runFrame(bool update, bool render, u32 minStep, u32 fixedStep, u32 maxLag);

  // The 256 entries of one colour's gamma ramp.
  static void calculateGammaRamp(u16* ramp, f32 gamma, f32 relativeBrightness, f32 relativeContrast);
  // The gamma a ramp was made with; 1 when the ramp says nothing.
  static f32 gammaFromRamp(const u16* ramp);

protected:
  // Run right before and right after each render event is sent.
  virtual void beforeRender() {}
  virtual void afterRender() {}
  // Makes the profile store, the content processors (priority -1) and the sound manager
  // (priority 1) from the drivers made so far, and starts the frame clock.
  void createManagers();

  SQuarlCreationParameters creationParameters;
  CPropertyCollection* settings;
  io::IFileSystem* fileSystem;
  CTimer* timer;
  ICursorControl* cursorControl;
  IOSServices* osServices;
  DeviceObject<content::CContentProcessorsManager> processorsManager;
  CVideoModeList* videoModeList;
  DeviceObject<video::IVideoDriver> videoDriver;
  DeviceObject<CSoundManager> soundManager;
  DeviceObject<IAudioDriver> audioDriver;
  DeviceObject<content::CProfileManager> profileManager;
  u32 minimumUpdateStep;
  u32 fixedUpdateStep;
  u32 lastUpdateTime;
  // How many times each update event is delivered.
  u32 repeatCount;
  // True when the device renders into a window it was given.
  bool externalWindow;
  // True lets the frame loop go on while the application is inactive.
  bool runInBackground;

private:
  struct HandlerEntry {
    IEventHandler* handler;
    s32 priority;
  };

  bool isRegistered(const IEventHandler* handler) const;
  // The heap sort whose order among equal priorities the engine has always had.
  void sortHandlers();
  void sinkHandler(u32 position, u32 end);
  // Through the device as every producer sends: its own onEvent, then the handlers. Drops it.
  void sendAndDrop(IEvent* event);
  void sendUpdate(u32 step);

  array<HandlerEntry> handlers;
  // One reusable copy of the handler list per nesting level of dispatchEvent, so a dispatch
  // started from inside a handler does not overwrite the list its caller is walking.
  array<array<HandlerEntry>*> dispatchCopies;
  u32 dispatchDepth;
};

// The current device, with no new reference. When there is none, the platform device (when
// one is installed) is made with default parameters; null when that is not possible.
CQuarlDeviceStub* getDevice();
// Called by the platform's device factory for the device it returns. The device's
// destructor clears it again.
void setDevice(CQuarlDeviceStub* device);
// A copy of the current device's parameters (defaults when there is no device), for editing
// and handing back to setParameters.
SQuarlCreationParameters getDeviceCreationParameters();

}  // namespace quarl
