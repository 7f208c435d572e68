// The device: the application's one entry into the engine. It owns the long-lived services,
// keeps the prioritised list of event handlers, makes managers on request and runs the frame
// loop. Events sent through it reach its own onEvent first, then the registered handlers.
#pragma once

#include "engine/core/EventHandler.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/platform/CreationParameters.h"

namespace quarl {

namespace content {
class CContentManager;
}  // namespace content
namespace scene {
class CSceneManager;
}  // namespace scene
namespace core {
class CTaskScheduler;
}  // namespace core

class IQuarlDevice : public IEventHandler {
public:
  ~IQuarlDevice() override {}

  // Re-applies the window and video part of the parameters (driverType through windowHandle).
  virtual bool setParameters(const SQuarlCreationParameters& parameters) = 0;
  // Replaces the audio driver by one of the given type.
  virtual bool setAudioDriverType(const SAudioDriverParameters& parameters) = 0;
  // One step of the main loop; false once the application should end.
  virtual bool run() = 0;
  virtual void closeDevice() = 0;

  // Handlers are kept as plain pointers, neither grabbed nor dropped. False for null or for a
  // handler already registered (its priority stays). Lower priorities receive events first.
  virtual bool addEventHandler(IEventHandler* handler, s32 priority) = 0;
  virtual void removeEventHandler(IEventHandler* handler) = 0;

  // New objects with one reference for the caller, not registered as handlers; null when
  // their subsystem has installed no creator.
  virtual content::CContentManager* createContentManager() = 0;
  virtual scene::CSceneManager* createSceneManager() = 0;
  virtual core::CTaskScheduler* createTaskScheduler() = 0;

  virtual void setWindowCaption(const stringw& caption) = 0;
  virtual bool isWindowActive() const = 0;
  virtual bool isWindowMinimized() const = 0;
  virtual void hideWindow() = 0;
  virtual bool isFullscreen() const = 0;
  // Gamma per colour with brightness and contrast; false when the screen refused or has none.
  virtual bool setGammaRamp(f32 red, f32 green, f32 blue, f32 brightness, f32 contrast) = 0;
  virtual bool getGammaRamp(f32& red, f32& green, f32& blue, f32& brightness, f32& contrast) = 0;
  virtual bool openURL(const stringc& url) = 0;
};

}  // namespace quarl
