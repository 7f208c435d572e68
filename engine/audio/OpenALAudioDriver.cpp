/*
 * Implements the OpenAL driver. init opens the default device and context, fills fixed pools of
 * source and buffer ids, and starts the update thread when asked to; sounds then borrow ids from
 * the pools under per-pool locks and give them back. createSound chooses between a sound decoded
 * whole and a streamed one by decoded size. Streamed sounds register as pending, and each
 * updateSounds pass, from run or from onUpdateEvent, moves them to the active list and refills the
 * playing ones under the active lock. The destructor stops the thread before it deletes the ids,
 * the context and the device.
 */
#include "engine/audio/OpenALAudioDriver.h"

#include <AL/al.h>
#include <AL/alc.h>

#include "engine/audio/OpenALSound.h"
#include "engine/audio/SoundLoaderRegistry.h"
#include "engine/core/Logger.h"
#include "engine/core/OsUtils.h"

namespace quarl {

namespace {

// The header keeps the device and context as void*; these casts turn them back into the OpenAL
// handle types.
ALCdevice* alDevice(void* device) { return static_cast<ALCdevice*>(device); }
ALCcontext* alContext(void* context) { return static_cast<ALCcontext*>(context); }

void logError(const char* text) { CLogger::getInstance()->log(text, ELL_ERROR); }

// Removes only the first match. A list holds each stream at most once, because play registers a
// stream only once.
template <typename T>
void eraseFirst(array<T*>& list, T* item) {
  for (u32 i = 0; i < list.size(); ++i) {
    if (list[i] == item) {
      list.eraseFast(i);
      return;
    }
  }
}

}  // namespace

COpenALAudioDriver::COpenALAudioDriver(const SAudioDriverParameters& settings, io::IFileSystem* fileSystem,
                                       CSoundLoaderRegistry* loaders)
    : CNullAudioDriver(settings, fileSystem, loaders),
      initialised(false),
      active(false),
      useThread(settings.audioThread != 0),
      device(nullptr),
      context(nullptr),
      staticUpload(nullptr) {}

COpenALAudioDriver::~COpenALAudioDriver() {
  // Clearing the flag is what ends the loop in run, so it must come before join or join would
  // never return.
  initialised = false;
  // The thread ends after its current pass and sleep.
  join();
  // Deletes every id that init made, whether it is free or lent out.
  if (!allSources.empty()) alDeleteSources(static_cast<ALsizei>(allSources.size()), allSources.pointer());
  if (!allBuffers.empty()) alDeleteBuffers(static_cast<ALsizei>(allBuffers.size()), allBuffers.pointer());
  if (context) {
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(alContext(context));
  }
  if (device) alcCloseDevice(alDevice(device));
}

bool COpenALAudioDriver::init() {
  // No device of the Windows name "Generic Software" exists here: the default device is the
  // one OpenAL Soft picks from its configuration.
  device = alcOpenDevice(nullptr);
  if (!device) {
    logError("Failed to open the OpenAL best audio device");
    return false;
  }
  // On failure the device is closed and cleared, so the destructor, run by the caller's drop, does
  // not close it a second time.
  context = alcCreateContext(alDevice(device), nullptr);
  if (!context) {
    alcCloseDevice(alDevice(device));
    device = nullptr;
    logError("Failed to create the OpenAL audio context");
    return false;
  }
  // Set before start because run loops only while it is true; a thread started before this would
  // exit at once.
  initialised = true;
  // OpenAL Soft 1.19 does not offer it; the copying upload is used then.
  staticUpload = reinterpret_cast<StaticUpload>(alcGetProcAddress(nullptr, "alBufferDataStatic"));
  // A context that cannot be made current leaves active false, but init still goes on and
  // succeeds.
  if (alcMakeContextCurrent(alContext(context))) active = true;

  if (useThread) {
    // A failed start returns with the device and context still open; the destructor reached
    // through createOpenALAudioDriver's drop releases them.
    if (!start()) {
      initialised = false;
      logError("Failed to create the OpenAL update thread");
      return false;
    }
    setPriority(ETP_LOWEST);
  }

  // Clears any error left by earlier calls, so each check below sees only its own alGen call.
  alGetError();
  // Ids are made one at a time, so a limit hit part way keeps the ones already made; init succeeds
  // with fewer than kMaxSources, or with none.
  for (u32 i = 0; i < kMaxSources; ++i) {
    ALuint id = 0;
    alGenSources(1, &id);
    // A failed call may leave the id untouched: it ends the filling like a 0.
    if (alGetError() != AL_NO_ERROR || id == 0) break;
    allSources.push_back(id);
  }
  for (u32 i = 0; i < kMaxBuffers; ++i) {
    ALuint id = 0;
    alGenBuffers(1, &id);
    if (alGetError() != AL_NO_ERROR || id == 0) break;
    allBuffers.push_back(id);
  }
  // The free lists start as copies of the full lists. The full lists stay unchanged, and they are
  // what the destructor deletes.
  sourceLock.lock();
  freeSources = allSources;
  sourceLock.unlock();
  bufferLock.lock();
  freeBuffers = allBuffers;
  bufferLock.unlock();
  return true;
}

ISound* COpenALAudioDriver::createSound(io::IReadFile* file, const ContentKey& key) {
  if (!initialised || !loaders) return nullptr;
  // The reader is asked for with an empty key; the caller's key goes only to the sound.
  CSoundReader* reader = loaders->createReader(file, ContentKey());
  if (!reader) return nullptr;
  if (reader->getFrames() == 0) {
    reader->drop();
    return nullptr;
  }
  // Example: a reader reporting 4 bytes per frame and 44100 frames gives 176400 bytes, under the
  // default threshold of 0x40000 (262144), so the sound is decoded; 100000 frames give 400000
  // bytes and stream.
  const u64 size = static_cast<u64>(reader->getBytesPerFrame()) * reader->getFrames();
  ISound* sound = nullptr;
  if (size > streamingThreshold) {
    // The streamed sound grabs the reader itself, so the drop below releases only this function's
    // reference.
    sound = new COpenALStreamedSoundSource(key, this, reader, kFramesPerStreamBuffer);
  } else if (size > kMaxDecodedBytes) {
    stringc line("Sound too large to decode into memory: ");
    line += reader->getName();
    CLogger::getInstance()->log(line, ELL_ERROR);
  } else {
    CDecodedSound* decoded = new CDecodedSound(reader);
    if (decoded->hasData()) {
      COpenALBuffer* buffer = new COpenALBuffer(this, decoded);
      sound = new COpenALStaticSoundSource(key, this, buffer);
      // The static source holds the buffer, so this reference is dropped. The decoded sound is
      // dropped too, and lives on only if the buffer grabbed it.
      buffer->drop();
    }
    decoded->drop();
  }
  reader->drop();
  return sound;
}

void COpenALAudioDriver::setActive(bool value) {
  if (value) {
    // Activation needs a context that can be made current; otherwise active is left as it was.
    if (context && alcMakeContextCurrent(alContext(context))) {
      alcProcessContext(alContext(context));
      active = true;
    }
    return;
  }
  alcMakeContextCurrent(nullptr);
  if (context) alcSuspendContext(alContext(context));
  active = false;
}

stringc COpenALAudioDriver::getInfoText() {
  stringc text("OpenAL\r");
  text += " Device: ";
  if (device) {
    const ALCchar* name = alcGetString(alDevice(device), ALC_DEVICE_SPECIFIER);
    if (name) text += name;
  }
  text += "\r";
  if (alcIsExtensionPresent(nullptr, "ALC_ENUMERATION_EXT")) {
    text += " Available devices: ";
    // With the enumeration extension, a null device gives every device name as a run of
    // nul-terminated strings ended by an empty one; for "A", "B" and then the empty end, the loop
    // appends "A " and "B ".
    const ALCchar* list = alcGetString(nullptr, ALC_DEVICE_SPECIFIER);
    if (!list || !*list) {
      text += "none";
    } else {
      while (*list) {
        text += list;
        text += " ";
        while (*list) ++list;
        ++list;
      }
    }
    text += "\r";
  }
  return text;
}

bool COpenALAudioDriver::onUpdateEvent(CEventSystemFlowUpdate*) {
  // With a thread running, the passes happen there, and the engine update does nothing here.
  if (!useThread) updateSounds();
  return false;
}

u32 COpenALAudioDriver::takeSource() {
  sourceLock.lock();
  u32 id = 0;
  if (!freeSources.empty()) {
    // The last free id is handed out, so the most recently returned one is reused first. 0 can
    // mean an empty pool because init never pools an id of 0.
    id = freeSources.getLast();
    freeSources.erase(freeSources.size() - 1);
  }
  sourceLock.unlock();
  return id;
}

void COpenALAudioDriver::returnSource(u32 id) {
  if (id == 0) return;
  sourceLock.lock();
  freeSources.push_back(id);
  sourceLock.unlock();
}

bool COpenALAudioDriver::takeBuffers(u32 count, u32* ids) {
  bufferLock.lock();
  // All or none: with 3 ids free and a count of 4, it returns false and leaves ids untouched.
  const bool enough = freeBuffers.size() >= count;
  if (enough) {
    for (u32 i = 0; i < count; ++i) {
      ids[i] = freeBuffers.getLast();
      freeBuffers.erase(freeBuffers.size() - 1);
    }
  }
  bufferLock.unlock();
  return enough;
}

void COpenALAudioDriver::returnBuffers(u32 count, const u32* ids) {
  bufferLock.lock();
  for (u32 i = 0; i < count; ++i)
    if (ids[i] != 0) freeBuffers.push_back(ids[i]);
  bufferLock.unlock();
}

void COpenALAudioDriver::addPendingSound(COpenALStreamedSoundSource* stream) {
  pendingLock.lock();
  pendingStreams.push_back(stream);
  pendingLock.unlock();
}

// Takes the pending lock and then the active lock, never both at once. Waiting on the active lock
// holds back a destruction while a refill of this stream runs.
void COpenALAudioDriver::removeSound(COpenALStreamedSoundSource* stream) {
  pendingLock.lock();
  eraseFirst(pendingStreams, stream);
  pendingLock.unlock();
  activeLock.lock();
  eraseFirst(activeStreams, stream);
  activeLock.unlock();
}

void COpenALAudioDriver::updateSounds() {
  // The move from pending to active happens with both lists locked (always active first), so a
  // stream is never in neither list: a destruction in that gap would leave a freed stream in
  // the active list. removeSound holds one lock at a time, so this order cannot deadlock.
  activeLock.lock();
  pendingLock.lock();
  for (COpenALStreamedSoundSource* stream : pendingStreams) activeStreams.push_back(stream);
  pendingStreams.setUsed(0);
  pendingLock.unlock();
  // passStreams is rebuilt from scratch on each pass and used only by the pass, so the active lock
  // can be released before any refill starts.
  passStreams.setUsed(0);
  for (COpenALStreamedSoundSource* stream : activeStreams) passStreams.push_back(stream);
  activeLock.unlock();

  // Each stream is checked and refilled under its own hold of the active lock, so the main thread
  // can play, stop or destroy streams between two refills.
  for (COpenALStreamedSoundSource* stream : passStreams) {
    activeLock.lock();
    // Still listed means not destroyed: its destruction removes it under this lock first.
    bool listed = false;
    for (COpenALStreamedSoundSource* current : activeStreams) {
      if (current == stream) {
        listed = true;
        break;
      }
    }
    if (listed && stream->isStreamPlaying()) stream->updateStream();
    activeLock.unlock();
  }
}

void COpenALAudioDriver::run() {
  // Ends within one pass and one sleep after the destructor clears initialised.
  while (initialised) {
    updateSounds();
    sleepMilliseconds(kUpdatePeriodMs);
  }
}

u32 COpenALAudioDriver::getFreeSourceCount() {
  // Each count is read under its own list's lock, and the value may change as soon as the lock is
  // released.
  sourceLock.lock();
  const u32 n = freeSources.size();
  sourceLock.unlock();
  return n;
}

u32 COpenALAudioDriver::getFreeBufferCount() {
  bufferLock.lock();
  const u32 n = freeBuffers.size();
  bufferLock.unlock();
  return n;
}

u32 COpenALAudioDriver::getActiveStreamCount() {
  activeLock.lock();
  const u32 n = activeStreams.size();
  activeLock.unlock();
  return n;
}

u32 COpenALAudioDriver::getPendingStreamCount() {
  pendingLock.lock();
  const u32 n = pendingStreams.size();
  pendingLock.unlock();
  return n;
}

COpenALAudioDriver* createOpenALAudioDriver(const SAudioDriverParameters& settings, io::IFileSystem* fileSystem,
                                            CSoundLoaderRegistry* loaders) {
  auto* driver = new COpenALAudioDriver(settings, fileSystem, loaders);
  // init logs its own failure. The drop here runs the destructor, which releases whatever init did
  // make.
  if (driver->init()) return driver;
  driver->drop();
  return nullptr;
}

}  // namespace quarl
