// The content processors of sounds ('isnd', made by the audio driver) and sound packs ('sndp').
// The content library cannot see the audio classes: installAudioServices installs them.
#pragma once

#include "engine/content/ContentProcessor.h"
#include "engine/content/ContentProcessorsManager.h"
#include "engine/core/ContentManager.h"

namespace quarl {
class IAudioDriver;
namespace io {
class IFileSystem;
}
}  // namespace quarl

namespace quarl::content {

// Sounds from the current audio driver; follows the driver through its replacement.
class CSoundProcessor : public IContentProcessor {
public:
  explicit CSoundProcessor(IAudioDriver* audioDriver);
  ~CSoundProcessor() override;

  s32 getPriority() const override { return 1; }
  ContentType getContentType() const override { return ContentTypes::Sound; }
  // Null without an audio driver.
  IContentObject* load(CContentManager* manager, io::IReadFile* file, const ContentKey& key) override;
  bool save(CContentManager*, IContentObject*, io::IWriteFile*, void*) override { return false; }
  // Before the driver is replaced, the cache lets go of every sound the old driver made.
  void update(IEvent* event, CContentTypeCache& cache) override;

  IAudioDriver* getAudioDriver() const { return audioDriver; }

protected:
  bool onAudioDriverChanging(CEventAudioDriverChanging* event) override;
  bool onAudioDriverCreated(CEventAudioDriverCreated* event) override;

private:
  IAudioDriver* audioDriver;
};

// Sound packs read from XML, their sound paths relative to the pack file.
class CSoundPackProcessor : public IContentProcessor {
public:
  explicit CSoundPackProcessor(io::IFileSystem* fileSystem);
  ~CSoundPackProcessor() override;

  ContentType getContentType() const override { return ContentTypes::SoundPack; }
  IContentObject* load(CContentManager* manager, io::IReadFile* file, const ContentKey& key) override;
  // Packs are never written: true, and the file stays empty.
  bool save(CContentManager*, IContentObject*, io::IWriteFile*, void*) override { return true; }

private:
  io::IFileSystem* fileSystem;
};

// Installs both creators with the processors manager.
void installSoundProcessors();

}  // namespace quarl::content
