// The processors of particle content: particle collections ('prtc') and emitter files
// ('pemt'). Particle content is read-only: both refuse to save.
#pragma once

#include "engine/content/ContentProcessor.h"
#include "engine/core/ContentManager.h"

namespace quarl::io {
class IFileSystem;
}  // namespace quarl::io

namespace quarl::content {

class CParticleCollectionProcessor : public IContentProcessor {
public:
  explicit CParticleCollectionProcessor(io::IFileSystem* fileSystem);
  ~CParticleCollectionProcessor() override;

  ContentType getContentType() const override { return ContentTypes::ParticleSystem; }
  // A new collection that has read the file, whatever it found.
  IContentObject* load(CContentManager* manager, io::IReadFile* file, const ContentKey& key) override;
  // Logs a warning and writes nothing.
  bool save(CContentManager* manager, IContentObject* object, io::IWriteFile* file, void* parameter) override;

private:
  io::IFileSystem* fileSystem;
};

class CParticleEmitterProcessor : public IContentProcessor {
public:
  explicit CParticleEmitterProcessor(io::IFileSystem* fileSystem);
  ~CParticleEmitterProcessor() override;

  ContentType getContentType() const override { return ContentTypes::ParticleEmitter; }
  // Every emitter of the file; named ones go into the cache under their names. Answers the
  // emitter of the last "ParticleEmitter" element (null when its type is unknown).
  IContentObject* load(CContentManager* manager, io::IReadFile* file, const ContentKey& key) override;
  bool save(CContentManager* manager, IContentObject* object, io::IWriteFile* file, void* parameter) override;

private:
  io::IFileSystem* fileSystem;
};

// Installs the emitter factory into the engine services and the two particle processors for
// the processors managers built from now on.
void installParticleServices();

}  // namespace quarl::content
