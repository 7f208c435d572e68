/*
 * Implements the two OpenAL sound kinds. A static sound decodes its reader whole into a
 * CDecodedSound and uploads it into one pooled buffer held by a COpenALBuffer; sources share that
 * buffer, each taking a pooled source id on play and handing it back on stop. A streamed sound
 * holds its reader and its own pooled buffers. Its play rewinds the reader and registers the sound
 * with the driver, and the driver's update pass, under the stream lock, fills the queue, refills
 * played buffers and ends the play once the source stops with nothing queued. Streams loop by
 * rewinding the reader, not through the source.
 */
#include "engine/audio/OpenALSound.h"

#include <AL/al.h>

#include <cstdlib>

#include "engine/audio/OpenALAudioDriver.h"
#include "engine/core/Logger.h"

namespace quarl {

// 0 means unsupported: the buffer then logs and uploads nothing, and a streamed sound refuses to
// play.
s32 toOpenALFormat(s32 soundFormat) {
  switch (soundFormat) {
    case ESF_MONO8: return AL_FORMAT_MONO8;
    case ESF_STEREO8: return AL_FORMAT_STEREO8;
    case ESF_MONO16: return AL_FORMAT_MONO16;
    case ESF_STEREO16: return AL_FORMAT_STEREO16;
    default: return 0;
  }
}

// --- decoded sound and buffer ---

CDecodedSound::CDecodedSound(CSoundReader* reader)
    : channels(0), sampleRate(0), format(ESF_UNSUPPORTED), frames(0), data(nullptr) {
  // Any missing property or failed step leaves data null, frames 0 and the format ESF_UNSUPPORTED.
  if (!reader || !reader->getFrames() || !reader->getFormat() || !reader->getSampleRate() || !reader->getChannels())
    return;
  // Rewound first so the whole sound is read from its first frame, wherever an earlier use left
  // the reader.
  if (!reader->rewind()) return;
  const u64 size = static_cast<u64>(reader->getBytesPerFrame()) * reader->getFrames();
  if (size > kMaxDecodedBytes) return;
  u8* block = static_cast<u8*>(std::malloc(static_cast<size_t>(size)));
  if (!block) return;
  // A short read frees the block, so a partly decoded sound is never kept.
  if (reader->read(block, reader->getFrames()) != reader->getFrames()) {
    std::free(block);
    return;
  }
  // Fields are set only after a full read, so a failed decode reports no channels, rate or frames.
  data = block;
  channels = reader->getChannels();
  sampleRate = reader->getSampleRate();
  format = reader->getFormat();
  frames = reader->getFrames();
  name = reader->getName();
}

CDecodedSound::~CDecodedSound() { std::free(data); }

COpenALBuffer::COpenALBuffer(COpenALAudioDriver* driver, CDecodedSound* decodedSound)
    : driver(driver), id(0), decoded(decodedSound) {
  if (!decoded) return;
  decoded->grab();
  const s32 alFormat = toOpenALFormat(decoded->getFormat());
  if (alFormat == 0) {
    CLogger::getInstance()->log("Unsupported OpenAL buffer format", ELL_ERROR);
    return;
  }
  // A failed take leaves id at 0; sources then play this buffer with buffer 0 attached.
  driver->takeBuffers(1, &id);
  // The static upload uses the decoded memory in place, so this path keeps the decoded sound until
  // the destructor. The copying path below drops it once the data is in the buffer.
  if (id != 0 && driver->getStaticUpload()) {
    driver->getStaticUpload()(id, alFormat, decoded->getData(), static_cast<s32>(decoded->getDataSize()),
                              static_cast<s32>(decoded->getSampleRate()));
    return;
  }
  if (id != 0)
    alBufferData(id, alFormat, decoded->getData(), static_cast<ALsizei>(decoded->getDataSize()),
                 static_cast<ALsizei>(decoded->getSampleRate()));
  decoded->drop();
  decoded = nullptr;
}

COpenALBuffer::~COpenALBuffer() {
  if (id != 0) driver->returnBuffers(1, &id);
  if (decoded) decoded->drop();
}

// --- static source ---

COpenALStaticSoundSource::COpenALStaticSoundSource(const ContentKey& key, COpenALAudioDriver* driver,
                                                   COpenALBuffer* buffer)
    : COpenALSoundSource(key, 0), driver(driver), buffer(buffer), source(0), volume(1.0f), looping(false),
      position{0.0f, 0.0f, 0.0f} {
  // Sources share the buffer by reference count, and the last holder to drop it returns its id.
  if (buffer) buffer->grab();
}

COpenALStaticSoundSource::~COpenALStaticSoundSource() {
  stop();
  if (buffer) buffer->drop();
}

IContentObject* COpenALStaticSoundSource::cloneContent() {
  // The copy shares the buffer and takes volume and looping but not position. It holds no source
  // until it plays.
  auto* copy = new COpenALStaticSoundSource(getContentKey(), driver, buffer);
  copy->volume = volume;
  copy->looping = looping;
  return copy;
}

s32 COpenALStaticSoundSource::getState() {
  if (!source) return ESS_STOPPED;
  ALint state = 0;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  if (state == AL_PLAYING) return ESS_PLAYING;
  if (state == AL_PAUSED) return ESS_PAUSED;
  return ESS_STOPPED;
}

bool COpenALStaticSoundSource::play() {
  // A source is taken and set up on the first play after a stop. A source already held is played
  // again, which resumes a paused source and restarts a playing one.
  if (!source) {
    source = driver->takeSource();
    // False when the driver's pool has no free source.
    if (!source) return false;
    alSourcei(source, AL_BUFFER, buffer ? static_cast<ALint>(buffer->getId()) : 0);
    alSourcef(source, AL_GAIN, volume);
    alSourcei(source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    alSource3f(source, AL_POSITION, position[0], position[1], position[2]);
  }
  alSourcePlay(source);
  return true;
}

void COpenALStaticSoundSource::stop() {
  if (!source) return;
  alSourceStop(source);
  // The buffer is detached before the source goes back, so the next user of that id does not
  // inherit it.
  alSourcei(source, AL_BUFFER, 0);
  driver->returnSource(source);
  source = 0;
}

void COpenALStaticSoundSource::setPaused(bool paused) {
  if (!source) return;
  if (paused) alSourcePause(source);
  else alSourcePlay(source);
}

void COpenALStaticSoundSource::setVolume(f32 value) {
  // Stored first, so a value set while stopped is applied on the next play.
  volume = value;
  if (source) alSourcef(source, AL_GAIN, volume);
}

void COpenALStaticSoundSource::setLooping(bool value) {
  looping = value;
  if (source) alSourcei(source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
}

// --- streamed source ---

COpenALStreamedSoundSource::COpenALStreamedSoundSource(const ContentKey& key, COpenALAudioDriver* driver,
                                                       CSoundReader* reader, u32 framesPerBuffer)
    : COpenALSoundSource(key, ContentFlags::NotCached),
      driver(driver),
      registered(false),
      source(0),
      format(0),
      buffers{0, 0, 0, 0},
      reader(reader),
      block(nullptr),
      framesInBlock(0),
      framesPerBuffer(framesPerBuffer),
      volume(1.0f),
      looping(false),
      playing(false),
      paused(false),
      starting(false) {
  if (reader) {
    reader->grab();
    // format stays 0 without a reader or with an unsupported format, and play then refuses.
    format = toOpenALFormat(reader->getFormat());
  }
  // All buffer ids or none. On failure every id is zero, so each fill fails and the return in the
  // destructor skips them.
  if (!driver->takeBuffers(kBufferCount, buffers))
    for (u32& id : buffers) id = 0;
}

COpenALStreamedSoundSource::~COpenALStreamedSoundSource() {
  // Out of the driver's lists first: removeSound waits for a refill that is running.
  if (registered) driver->removeSound(this);
  if (reader) {
    if (source) {
      alSourceStop(source);
      alSourcei(source, AL_BUFFER, 0);
      driver->returnSource(source);
      source = 0;
    }
    driver->returnBuffers(kBufferCount, buffers);
    reader->drop();
  }
  std::free(block);
}

IContentObject* COpenALStreamedSoundSource::cloneContent() {
  // The clone is not a copy sharing this reader but a new object fetched by name from the owning
  // content manager, given this sound's volume and looping; null without an owner.
  IContentManager* owner = getContentKey().getOwner();
  if (!owner) return nullptr;
  IContentObject* content = owner->getContent(ContentTypes::Sound, getContentKey().getName(), true);
  ISound* sound = dynamic_cast<ISound*>(content);
  if (!sound) {
    // A result that is not a sound is dropped, so its reference is not lost.
    if (content) content->drop();
    return nullptr;
  }
  sound->setVolume(volume);
  sound->setLooping(looping);
  return sound;
}

s32 COpenALStreamedSoundSource::getState() {
  // The state comes from the flags, not from OpenAL, so it follows what the update pass decided.
  if (!source) return ESS_STOPPED;
  if (paused) return ESS_PAUSED;
  if (playing) return ESS_PLAYING;
  return ESS_STOPPED;
}

bool COpenALStreamedSoundSource::play() {
  if (!reader || format == 0) {
    CLogger::getInstance()->log("Failed to play streamed sound", ELL_ERROR);
    return false;
  }
  CCriticalSection& lock = driver->getStreamLock();
  // Under the stream lock, so a refill of this stream cannot run while its state and source
  // change.
  lock.lock();
  stopLocked();
  if (!source) source = driver->takeSource();
  bool started = false;
  if (source) {
    alSourcef(source, AL_GAIN, volume);
    // Looping stays off on the source because fillAndQueue loops by rewinding the reader; a
    // looping source would replay the queue instead.
    alSourcei(source, AL_LOOPING, AL_FALSE);
    if (reader->rewind()) {
      paused = false;
      // starting tells the next update pass to fill the queue and start the source; nothing is
      // queued here.
      starting = true;
      playing = true;
      started = true;
    }
  }
  const bool addToDriver = started && !registered;
  if (addToDriver) registered = true;
  lock.unlock();
  // Added after the stream lock is released, so the main thread holds only one driver lock at a
  // time, as the lock order in updateSounds needs. registered limits this to one addition per
  // stream.
  if (addToDriver) driver->addPendingSound(this);
  return started;
}

void COpenALStreamedSoundSource::stopLocked() {
  if (!source) return;
  playing = false;
  paused = false;
  alSourceStop(source);
  // The source is kept, but detaching the buffer empties its queue, so a later start queues from
  // empty.
  alSourcei(source, AL_BUFFER, 0);
}

void COpenALStreamedSoundSource::stop() {
  CCriticalSection& lock = driver->getStreamLock();
  lock.lock();
  stopLocked();
  // A stopped stream may be held long after (a finished cue that a sound node keeps): its
  // source goes back to the pool, and a later play takes one again.
  driver->returnSource(source);
  source = 0;
  lock.unlock();
}

void COpenALStreamedSoundSource::setPaused(bool value) {
  CCriticalSection& lock = driver->getStreamLock();
  lock.lock();
  paused = value;
  if (source) {
    if (value) alSourcePause(source);
    else if (playing) alSourcePlay(source);
  }
  lock.unlock();
}

void COpenALStreamedSoundSource::setVolume(f32 value) {
  volume = value;
  if (source) alSourcef(source, AL_GAIN, volume);
}

bool COpenALStreamedSoundSource::fillAndQueue(u32 bufferId) {
  // Returns false without queuing for a zero id or when no frame is read.
  if (bufferId == 0) return false;
  const u32 frameBytes = reader->getBytesPerFrame();
  u32 got = reader->read(block, framesPerBuffer);
  // Example with framesPerBuffer 22050: when 10000 frames are left, a looping stream rewinds and
  // reads the other 12050 into the block after the first 10000 frames, and a non-looping one
  // queues just 10000.
  while (got < framesPerBuffer && looping) {
    if (!reader->rewind()) break;
    const u32 more = reader->read(block + static_cast<size_t>(got) * frameBytes, framesPerBuffer - got);
    // Nothing after a rewind: the stream ends instead of spinning here for ever.
    if (more == 0) break;
    got += more;
  }
  framesInBlock = got;
  if (got == 0) return false;
  ALuint id = bufferId;
  // alBufferData copies the block, so one block serves every buffer.
  alBufferData(id, format, block, static_cast<ALsizei>(got * frameBytes), static_cast<ALsizei>(reader->getSampleRate()));
  alSourceQueueBuffers(source, 1, &id);
  return true;
}

void COpenALStreamedSoundSource::updateStream() {
  if (!source || !reader) return;
  if (starting) {
    starting = false;
    // Allocated once, on the first start, sized for one buffer: 22050 frames at 4 bytes per frame
    // is 88200 bytes.
    if (!block) block = static_cast<u8*>(std::malloc(static_cast<size_t>(framesPerBuffer) * reader->getBytesPerFrame()));
    if (!block) return;
    // Fills the buffers in order and stops at the first one that cannot be filled, so a short
    // sound may queue fewer than all of them.
    for (u32 id : buffers)
      if (!fillAndQueue(id)) break;
    // A pause asked before this pass leaves the queue filled but the source not started.
    if (!paused) alSourcePlay(source);
  } else {
    refill();
  }
  // A stopped source with nothing queued has nothing more to play, whether the stream ran
  // out or never queued anything: the play ends, so its cue can end and let it go.
  ALint state = 0, queued = 0;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
  if (state == AL_STOPPED && queued == 0) stopLocked();
}

void COpenALStreamedSoundSource::refill() {
  ALint state = 0, processed = 0;
  // The state is read before unqueuing, so it shows whether the source ran dry during the last
  // period.
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
  bool refilled = false;
  // Each processed buffer is unqueued and refilled at once; one that the reader can no longer fill
  // stays out of the queue.
  for (ALint i = 0; i < processed; ++i) {
    ALuint id = 0;
    alSourceUnqueueBuffers(source, 1, &id);
    if (fillAndQueue(id)) refilled = true;
  }
  // The queue ran dry and the source stopped: start it again only now that every played
  // buffer is out of the queue, since a play restarts from the head of the queue. A pause
  // asked meanwhile could not hold a stopped source: the resume starts it.
  if (refilled && state == AL_STOPPED && !paused) alSourcePlay(source);
  if (processed > 0 && !refilled) {
    ALint queued = 0;
    alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
    // The reader is exhausted and the last buffer has played, so the flags now report stopped,
    // while the source stays held until stop or the next play.
    if (queued == 0) playing = false;
  }
}

}  // namespace quarl
