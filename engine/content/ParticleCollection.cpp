// Particle collections: reading a particle file into named emitter prototypes.
#include "engine/content/ParticleCollection.h"

#include "engine/content/ParticleEmitter.h"
#include "engine/content/ParticleEmitterFactory.h"
#include "engine/core/EngineServices.h"
#include "engine/core/IXMLReader.h"

namespace quarl::content {

CParticleCollection::CParticleCollection(const ContentKey& key) : IContentObject(key, ContentFlags::NotCached) {}

CParticleCollection::~CParticleCollection() { clear(); }

void CParticleCollection::readFromXml(io::IXMLReader* reader) {
  clear();
  IContentManager* owner = getContentKey().getOwner();
  if (!reader || !owner) return;
  // Only the real manager has a cache; emitters read through another one stay in the collection.
  CContentManager* manager = dynamic_cast<CContentManager*>(owner);
  CParticleEmitterFactory* factory = EngineServices::get()->getEmitterFactory();
  const ContentKey emitterKey(owner, stringw());

  while (reader->read()) {
    const io::XMLNodeType type = reader->getNodeType();
    if (type == io::EXN_ELEMENT_END && reader->getNodeName() == u"ParticleCollection") return;
    if (type != io::EXN_ELEMENT || reader->getNodeName() != u"ParticleEmitter" || !factory) continue;
    // An unknown type creates nothing; the walk goes on through its content.
    CBaseEmitter* emitter = factory->createEmitter(reader->getAttributeValue(stringw(u"Type")), emitterKey);
    if (!emitter) continue;
    emitter->readFromXml(reader);
    if (!emitter->getName().empty()) {
      if (manager) manager->addToCache(ContentKey(owner, stringw(emitter->getName())), emitter);
      addEmitter(emitter);
    }
    // The cache and the collection hold it now; an unnamed one goes here.
    emitter->drop();
  }
}

void CParticleCollection::addEmitter(CBaseEmitter* emitter) {
  if (!emitter) return;
  if (!emitters.find(emitter->getName()).atEnd()) return;
  emitter->grab();
  emitters.insert(emitter->getName(), emitter);
}

CBaseEmitter* CParticleCollection::findEmitter(const stringc& name) const {
  auto it = emitters.find(name);
  return it.atEnd() ? nullptr : it->getValue();
}

void CParticleCollection::removeEmitter(const stringc& name) {
  auto it = emitters.find(name);
  if (it.atEnd()) return;
  CBaseEmitter* removed = it->getValue();
  // The map has no single-entry removal; collections are small and rarely edited.
  map<stringc, CBaseEmitter*> kept;
  for (auto& entry : emitters)
    if (entry.getValue() != removed) kept.insert(entry.getKey(), entry.getValue());
  emitters.clear();
  for (auto& entry : kept) emitters.insert(entry.getKey(), entry.getValue());
  removed->drop();
}

void CParticleCollection::clear() {
  for (auto& entry : emitters) entry.getValue()->drop();
  emitters.clear();
}

}  // namespace quarl::content
