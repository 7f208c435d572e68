/*
 * Implements the driver that plays nothing. It holds a reference to the file system and the loader
 * registry for its lifetime, opens files by path, and turns every file into a null sound. It
 * listens to device and system-flow events, and the event map sends updates to the virtual
 * onUpdateEvent, so the OpenAL driver's override is reached through the same entry.
 */
#include "engine/audio/AudioDriver.h"
#include "engine/audio/SoundLoaderRegistry.h"
#include "engine/platform/FileSystem.h"

namespace quarl {

QUARL_BEGIN_EVENT_MAP(CNullAudioDriver, IEventHandler)
  QUARL_EVENT_ENTRY(CEventSystemFlowUpdate, onUpdateEvent)
QUARL_END_EVENT_MAP()

CNullAudioDriver::CNullAudioDriver(const SAudioDriverParameters&, io::IFileSystem* fileSystem,
                                   CSoundLoaderRegistry* loaders)
    : fileSystem(fileSystem), loaders(loaders), streamingThreshold(0x40000) {
  addEventMask(EventCategory::Device | EventCategory::SystemFlow);
  // Both references are optional, and each one held here is dropped again in the destructor.
  if (fileSystem) fileSystem->grab();
  if (loaders) loaders->grab();
}

CNullAudioDriver::~CNullAudioDriver() {
  if (fileSystem) fileSystem->drop();
  if (loaders) loaders->drop();
}

// Always null, so path-based loading through this driver also yields null; the OpenAL driver
// overrides this overload.
ISound* CNullAudioDriver::createSound(io::IReadFile*, const ContentKey&) { return nullptr; }

ISound* CNullAudioDriver::createSound(const stringw& path, const ContentKey& key) {
  if (!fileSystem) return nullptr;
  io::IReadFile* file = fileSystem->createAndOpenFile(path);
  if (!file) return nullptr;
  ISound* sound = createSound(file, key);
  // The opened file is dropped as soon as createSound returns, so a sound that keeps the file must
  // grab it itself.
  file->drop();
  return sound;
}

stringc CNullAudioDriver::getInfoText() { return stringc("Null audio device"); }

bool CNullAudioDriver::onUpdateEvent(CEventSystemFlowUpdate*) { return false; }

}  // namespace quarl
