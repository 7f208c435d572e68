/*
 * Creates sounds through the audio driver and sound packs from XML, and installs a creator for
 * each with the processors manager. The sound processor holds a grabbed reference on its driver
 * and swaps it as driver events arrive: it drops the driver on the changing event and takes the
 * new one on the created event. Its update empties the sound cache on that same changing event.
 * Pack loading makes the pack file a search path for the length of the XML read.
 */
#include "engine/audio/SoundProcessors.h"

#include "engine/audio/AudioDriver.h"
#include "engine/audio/SoundCue.h"
#include "engine/content/ContentCache.h"
#include "engine/content/ContentManager.h"
#include "engine/platform/FileSystem.h"
#include "engine/core/IXMLReader.h"

namespace quarl::content {

CSoundProcessor::CSoundProcessor(IAudioDriver* audioDriver) : audioDriver(audioDriver) {
  if (audioDriver) audioDriver->grab();
  listenToDeviceEvents();
}

CSoundProcessor::~CSoundProcessor() {
  if (audioDriver) audioDriver->drop();
}

IContentObject* CSoundProcessor::load(CContentManager*, io::IReadFile* file, const ContentKey& key) {
  // Between the changing and the created events the driver is null, so sounds asked for in that
  // gap load as null.
  return audioDriver ? audioDriver->createSound(file, key) : nullptr;
}

void CSoundProcessor::update(IEvent* event, CContentTypeCache& cache) {
  if (event->getType() == EventTypeId::CEventAudioDriverChanging) cache.dropAll();
}

bool CSoundProcessor::onAudioDriverChanging(CEventAudioDriverChanging*) {
  if (audioDriver) audioDriver->drop();
  audioDriver = nullptr;
  return false;
}

bool CSoundProcessor::onAudioDriverCreated(CEventAudioDriverCreated* event) {
  IAudioDriver* created = event->getAudioDriver();
  // The new driver is grabbed before the old one is dropped, so if both are the same object its
  // count never falls to zero in between.
  if (created) created->grab();
  if (audioDriver) audioDriver->drop();
  audioDriver = created;
  return false;
}

CSoundPackProcessor::CSoundPackProcessor(io::IFileSystem* fileSystem) : fileSystem(fileSystem) {
  if (fileSystem) fileSystem->grab();
}

CSoundPackProcessor::~CSoundPackProcessor() {
  if (fileSystem) fileSystem->drop();
}

IContentObject* CSoundPackProcessor::load(CContentManager* manager, io::IReadFile* file, const ContentKey& key) {
  if (!file) return nullptr;
  io::IXMLReader* reader = openXMLReader(fileSystem, file);
  if (!reader) return nullptr;
  auto* pack = new CSoundPack(key);
  // The push and the pop are both made only when a manager is given, so they stay paired.
  if (manager) manager->pushSearchPath(file->getFileName());
  pack->readFromXml(reader);
  if (manager) manager->popSearchPath();
  reader->drop();
  return pack;
}

namespace {

IContentProcessor* createSoundProcessor(const SContentProcessorServices& services) {
  return new CSoundProcessor(services.audioDriver);
}

IContentProcessor* createSoundPackProcessor(const SContentProcessorServices& services) {
  return new CSoundPackProcessor(services.fileSystem);
}

}  // namespace

void installSoundProcessors() {
  CContentProcessorsManager::installProcessor(ContentTypes::Sound, &createSoundProcessor);
  CContentProcessorsManager::installProcessor(ContentTypes::SoundPack, &createSoundPackProcessor);
}

}  // namespace quarl::content
