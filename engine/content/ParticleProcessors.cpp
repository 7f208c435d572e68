// Loading particle collections and emitter files, and where particle content is installed.
#include "engine/content/ParticleProcessors.h"

#include "engine/content/ContentManager.h"
#include "engine/content/ContentProcessorsManager.h"
#include "engine/content/ParticleCollection.h"
#include "engine/content/ParticleEmitter.h"
#include "engine/content/ParticleEmitterFactory.h"
#include "engine/core/EngineServices.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/Logger.h"
#include "engine/platform/FileSystem.h"

namespace quarl::content {

namespace {

void refuseSave(io::IWriteFile* file) {
  stringw text(u"Particle collection can't be saved: ");
  if (file) text.append(file->getFileName());
  CLogger::getInstance()->log(text, 2);
}

CParticleEmitterFactory* createEmitterFactory() { return new CParticleEmitterFactory(); }

IContentProcessor* createParticleCollectionProcessor(const SContentProcessorServices& services) {
  return new CParticleCollectionProcessor(services.fileSystem);
}

IContentProcessor* createEmitterProcessor(const SContentProcessorServices& services) {
  return new CParticleEmitterProcessor(services.fileSystem);
}

}  // namespace

// --- collections

CParticleCollectionProcessor::CParticleCollectionProcessor(io::IFileSystem* fs) : fileSystem(fs) {
  if (fileSystem) fileSystem->grab();
}

CParticleCollectionProcessor::~CParticleCollectionProcessor() { dropAndNull(fileSystem); }

IContentObject* CParticleCollectionProcessor::load(CContentManager* manager, io::IReadFile* file,
                                                   const ContentKey& key) {
  if (!manager || !file) return nullptr;
  io::IXMLReader* reader = openXMLReader(fileSystem, file);
  if (!reader) return nullptr;
  CParticleCollection* collection = new CParticleCollection(key);
  manager->pushSearchPath(file->getFileName());
  collection->readFromXml(reader);
  manager->popSearchPath();
  reader->drop();
  return collection;
}

bool CParticleCollectionProcessor::save(CContentManager*, IContentObject*, io::IWriteFile* file, void*) {
  refuseSave(file);
  return false;
}

// --- emitter files

CParticleEmitterProcessor::CParticleEmitterProcessor(io::IFileSystem* fs) : fileSystem(fs) {
  if (fileSystem) fileSystem->grab();
}

CParticleEmitterProcessor::~CParticleEmitterProcessor() { dropAndNull(fileSystem); }

IContentObject* CParticleEmitterProcessor::load(CContentManager* manager, io::IReadFile* file, const ContentKey& key) {
  if (!manager || !file) return nullptr;
  CParticleEmitterFactory* factory = EngineServices::get()->getEmitterFactory();
  io::IXMLReader* reader = openXMLReader(fileSystem, file);
  if (!reader) return nullptr;

  // The emitter of the latest element, still with its creation reference: the answer when no
  // other element follows. Earlier ones give theirs up, so that the cache's reference is the
  // only one and garbage collection can free them.
  CBaseEmitter* last = nullptr;
  bool lastCached = false;
  while (reader->read()) {
    const io::XMLNodeType type = reader->getNodeType();
    const stringw& name = reader->getNodeName();
    // The end of an element whose emitter was not created ends the file's reading.
    if (type == io::EXN_ELEMENT_END && name == u"ParticleEmitter") break;
    if (type != io::EXN_ELEMENT || name != u"ParticleEmitter") continue;
    if (last) last->drop();
    last = factory ? factory->createEmitter(reader->getAttributeValue(stringw(u"Type")), key) : nullptr;
    lastCached = false;
    if (!last) continue;
    manager->pushSearchPath(file->getFileName());
    last->readFromXml(reader);
    manager->popSearchPath();
    if (!last->getName().empty())
      lastCached = manager->addToCache(ContentKey(manager, stringw(last->getName())), last);
  }
  reader->drop();
  if (!lastCached) return last;
  // The manager caches the answer under the file's name as well. Given the prototype itself, the
  // cache would hold it twice and never find it unused; a copy leaves each entry one holder.
  IContentObject* copy = last->cloneContent();
  last->drop();
  return copy;
}

bool CParticleEmitterProcessor::save(CContentManager*, IContentObject*, io::IWriteFile* file, void*) {
  refuseSave(file);
  return false;
}

void installParticleServices() {
  EngineServices::installCreator<CParticleEmitterFactory>(&createEmitterFactory);
  CContentProcessorsManager::installProcessor(ContentTypes::ParticleSystem, &createParticleCollectionProcessor);
  CContentProcessorsManager::installProcessor(ContentTypes::ParticleEmitter, &createEmitterProcessor);
}

}  // namespace quarl::content
