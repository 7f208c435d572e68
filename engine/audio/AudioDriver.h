// How the engine talks to audio hardware: the driver interface, the sound interface every
// playable sound implements, and the null driver that plays nothing and is the base of the
// OpenAL driver.
#pragma once

#include "engine/core/ContentKey.h"
#include "engine/core/ContentManager.h"
#include "engine/core/ContentObject.h"
#include "engine/core/EventHandler.h"
#include "engine/core/Events.h"
#include "engine/core/ReadFile.h"
#include "engine/core/String.h"
#include "engine/platform/CreationParameters.h"
#include "engine/platform/DeviceAudioDriver.h"

namespace quarl {

namespace io {
class IFileSystem;
}
class CSoundLoaderRegistry;

// States a sound reports.
enum ESoundState : s32 {
  ESS_STOPPED = 0,  // or never started
  ESS_PAUSED = 1,
  ESS_PLAYING = 2,
};

class ISound : public IContentObject {
public:
  ISound() {}
  ISound(const ContentKey& key, u32 flags) : IContentObject(key, flags) {}
  ~ISound() override {}

  ContentType getContentType() const override { return ContentTypes::Sound; }

  virtual s32 getState() = 0;
  // False when it cannot start (no free source, no data).
  virtual bool play() = 0;
  // A later play starts from the beginning.
  virtual void stop() = 0;
  virtual void setPaused(bool paused) = 0;
  virtual f32 getVolume() const = 0;
  virtual void setVolume(f32 volume) = 0;
  virtual bool isLooping() const = 0;
  virtual void setLooping(bool looping) = 0;
};

class IAudioDriver : public IEventHandler, public IDeviceAudioDriver {
public:
  ~IAudioDriver() override {}

  virtual void setActive(bool active) = 0;
  virtual bool isActive() = 0;
  // Sounds whose decoded data is larger stream.
  virtual void setStreamingThreshold(u32 bytes) = 0;
  virtual u32 getStreamingThreshold() = 0;
  // One reference for the caller, or null.
  virtual ISound* createSound(io::IReadFile* file, const ContentKey& key) = 0;
  virtual ISound* createSound(const stringw& path, const ContentKey& key) = 0;
  stringc getInfoText() override = 0;
  virtual bool onUpdateEvent(CEventSystemFlowUpdate* event) = 0;
};

class CNullAudioDriver : public IAudioDriver {
  QUARL_DECLARE_EVENT_MAP()
public:
  // The settings are not used by the null driver.
  CNullAudioDriver(const SAudioDriverParameters& settings, io::IFileSystem* fileSystem,
                   CSoundLoaderRegistry* loaders);
  ~CNullAudioDriver() override;

  void setActive(bool) override {}
  bool isActive() override { return false; }
  void setStreamingThreshold(u32 bytes) override { streamingThreshold = bytes; }
  u32 getStreamingThreshold() override { return streamingThreshold; }
  ISound* createSound(io::IReadFile* file, const ContentKey& key) override;
  // Opens the path and hands the file to the file-based createSound.
  ISound* createSound(const stringw& path, const ContentKey& key) override;
  stringc getInfoText() override;
  bool onUpdateEvent(CEventSystemFlowUpdate* event) override;

protected:
  io::IFileSystem* fileSystem;
  CSoundLoaderRegistry* loaders;
  u32 streamingThreshold;
};

// Makes the engine services build the sound-loader registry, the device build the null (type
// 0) and OpenAL (type 1) drivers and the sound manager, the sound node reach that manager, and
// the content manager load sounds and sound packs.
void installAudioServices();

}  // namespace quarl
