// The OpenAL driver: one device and context, pools of sources and buffers made once, static
// sounds decoded whole into one buffer and streamed sounds fed by an update pass, on a thread
// of its own every 30 ms or once per engine update.
#pragma once

#include <atomic>

#include "engine/audio/AudioDriver.h"
#include "engine/core/Array.h"
#include "engine/core/CriticalSection.h"
#include "engine/core/Thread.h"

namespace quarl {

class COpenALStreamedSoundSource;

class COpenALAudioDriver : public CNullAudioDriver, public CThread {
public:
  static constexpr u32 kMaxSources = 64;
  static constexpr u32 kMaxBuffers = 512;
  static constexpr u32 kFramesPerStreamBuffer = 22050;
  static constexpr u32 kUpdatePeriodMs = 30;

  COpenALAudioDriver(const SAudioDriverParameters& settings, io::IFileSystem* fileSystem,
                     CSoundLoaderRegistry* loaders);
  ~COpenALAudioDriver() override;

  // Device, context, update thread and pools; false (error logged) when one cannot be made.
  bool init();

  using CNullAudioDriver::createSound;
  ISound* createSound(io::IReadFile* file, const ContentKey& key) override;

  void setActive(bool active) override;
  bool isActive() override { return active; }
  stringc getInfoText() override;
  bool onUpdateEvent(CEventSystemFlowUpdate* event) override;

  // 0 when none is free.
  u32 takeSource();
  // 0 is ignored.
  void returnSource(u32 id);
  // All count ids or none.
  bool takeBuffers(u32 count, u32* ids);
  void returnBuffers(u32 count, const u32* ids);
  void addPendingSound(COpenALStreamedSoundSource* stream);
  void removeSound(COpenALStreamedSoundSource* stream);

  // One pass: pending streams become active, every active, playing stream is refilled.
  void updateSounds();
  void run() override;

  // The lock a stream's refill runs under. The main thread's play, stop, pause and destruction
  // of a stream take it too, so they never interleave with a refill.
  CCriticalSection& getStreamLock() { return activeLock; }

  using StaticUpload = void (*)(u32 buffer, s32 format, const void* data, s32 size, s32 frequency);
  StaticUpload getStaticUpload() const { return staticUpload; }

  u32 getFreeSourceCount();
  u32 getFreeBufferCount();
  u32 getActiveStreamCount();
  u32 getPendingStreamCount();

private:
  std::atomic<bool> initialised;
  bool active;
  bool useThread;
  void* device;   // ALCdevice
  void* context;  // ALCcontext
  CCriticalSection sourceLock;
  array<u32> freeSources;
  array<u32> allSources;
  CCriticalSection bufferLock;
  array<u32> freeBuffers;
  array<u32> allBuffers;
  array<COpenALStreamedSoundSource*> activeStreams;
  array<COpenALStreamedSoundSource*> pendingStreams;
  CCriticalSection pendingLock;
  CCriticalSection activeLock;
  // The pass's copy of the active streams, kept so a pass allocates nothing.
  array<COpenALStreamedSoundSource*> passStreams;
  StaticUpload staticUpload;
};

// The driver after init, with one reference, or null.
COpenALAudioDriver* createOpenALAudioDriver(const SAudioDriverParameters& settings, io::IFileSystem* fileSystem,
                                            CSoundLoaderRegistry* loaders);

}  // namespace quarl
