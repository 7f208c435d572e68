// The sounds of the OpenAL driver: a static source playing one shared buffer that holds the
// whole decoded sound, and a streamed source that decodes its file into four queued buffers
// refilled by the driver's update pass.
#pragma once

#include <atomic>

#include "engine/audio/AudioDriver.h"
#include "engine/audio/SoundReader.h"

namespace quarl {

class COpenALAudioDriver;

// 0 when the format has no OpenAL format.
s32 toOpenALFormat(s32 soundFormat);

// The whole sound decoded into memory.
class CDecodedSound : public IReferenceCounted {
public:
  // Empty (no data) when the reader cannot deliver every announced frame.
  explicit CDecodedSound(CSoundReader* reader);
  ~CDecodedSound() override;

  bool hasData() const { return data != nullptr; }
  const u8* getData() const { return data; }
  u32 getDataSize() const { return bytesPerSample(format) * frames * channels; }
  const stringc& getName() const { return name; }
  u32 getChannels() const { return channels; }
  u32 getSampleRate() const { return sampleRate; }
  s32 getFormat() const { return format; }
  u32 getFrames() const { return frames; }

private:
  stringc name;
  u32 channels;
  u32 sampleRate;
  s32 format;
  u32 frames;
  u8* data;
};

// One OpenAL buffer holding a decoded sound, shared by every clone of a static sound.
class COpenALBuffer : public IReferenceCounted {
public:
  COpenALBuffer(COpenALAudioDriver* driver, CDecodedSound* decoded);
  ~COpenALBuffer() override;

  // 0 when no buffer could be had.
  u32 getId() const { return id; }

private:
  COpenALAudioDriver* driver;
  u32 id;
  // Held only while OpenAL reads the block in place.
  CDecodedSound* decoded;
};

class COpenALSoundSource : public ISound {
public:
  COpenALSoundSource(const ContentKey& key, u32 flags) : ISound(key, flags) {}
};

class COpenALStaticSoundSource : public COpenALSoundSource {
public:
  COpenALStaticSoundSource(const ContentKey& key, COpenALAudioDriver* driver, COpenALBuffer* buffer);
  ~COpenALStaticSoundSource() override;

  IContentObject* cloneContent() override;
  s32 getState() override;
  bool play() override;
  void stop() override;
  void setPaused(bool paused) override;
  f32 getVolume() const override { return volume; }
  void setVolume(f32 value) override;
  bool isLooping() const override { return looping; }
  void setLooping(bool value) override;

  u32 getSourceId() const { return source; }
  COpenALBuffer* getBuffer() const { return buffer; }

private:
  COpenALAudioDriver* driver;
  COpenALBuffer* buffer;
  u32 source;
  f32 volume;
  bool looping;
  f32 position[3];
};

class COpenALStreamedSoundSource : public COpenALSoundSource {
public:
  static constexpr u32 kBufferCount = 4;

  COpenALStreamedSoundSource(const ContentKey& key, COpenALAudioDriver* driver, CSoundReader* reader,
                             u32 framesPerBuffer);
  ~COpenALStreamedSoundSource() override;

  // Asks the content manager for the same path again: streams are never shared.
  IContentObject* cloneContent() override;
  s32 getState() override;
  bool play() override;
  // Also gives the source back to the driver's pool.
  void stop() override;
  void setPaused(bool paused) override;
  f32 getVolume() const override { return volume; }
  void setVolume(f32 value) override;
  bool isLooping() const override { return looping; }
  void setLooping(bool value) override { looping = value; }

  // The refill step; the driver's update runs it under the driver's stream lock, only while
  // playing is set.
  void updateStream();
  bool isStreamPlaying() const { return playing; }
  // Frames of the last fill (tests and benchmarks).
  u32 getFramesInBlock() const { return framesInBlock; }
  bool hasBuffers() const { return buffers[0] != 0; }
  u32 getSourceId() const { return source; }

private:
  void stopLocked();
  // Puts the buffers OpenAL has played back into the queue with what follows.
  void refill();
  // Decodes one buffer's worth into the block and queues it; false when nothing was queued.
  bool fillAndQueue(u32 bufferId);

  COpenALAudioDriver* driver;
  bool registered;
  u32 source;
  s32 format;
  u32 buffers[kBufferCount];
  CSoundReader* reader;
  u8* block;
  u32 framesInBlock;
  u32 framesPerBuffer;
  f32 volume;
  std::atomic<bool> looping;
  std::atomic<bool> playing;
  std::atomic<bool> paused;
  std::atomic<bool> starting;
};

}  // namespace quarl
