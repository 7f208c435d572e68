// A particle collection ('prtc'): reads a particle file, creates its emitters through the
// emitter factory, keeps them by name and registers each named one in the content manager's
// cache, where a particle-system node's EmitterName finds it. Never cached itself: every request
// reads the file again.
#pragma once

#include "engine/content/ContentManager.h"
#include "engine/core/ContentManager.h"
#include "engine/core/ContentObject.h"
#include "engine/core/Map.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace quarl::io {
class IXMLReader;
}  // namespace quarl::io

namespace quarl::content {

class CBaseEmitter;

class CParticleCollection : public IContentObject {
public:
  // Content flags 2 (never cached).
  explicit CParticleCollection(const ContentKey& key);
  // Drops every emitter; the prototypes it registered stay in the cache.
  ~CParticleCollection() override;

  CParticleCollection(const CParticleCollection&) = delete;
  CParticleCollection& operator=(const CParticleCollection&) = delete;

  IContentObject* cloneContent() override { return nullptr; }
  ContentType getContentType() const override { return ContentTypes::ParticleSystem; }

  // Empties the collection, then reads every "ParticleEmitter" up to the end of the
  // "ParticleCollection" element or of the input. Without a content manager it reads nothing.
  void readFromXml(io::IXMLReader* reader);

  // Keeps the emitter (one reference) under its Name unless that name is held already.
  void addEmitter(CBaseEmitter* emitter);
  // No new reference; null when absent. Names compare exactly, letter case included.
  CBaseEmitter* findEmitter(const stringc& name) const;
  void removeEmitter(const stringc& name);
  void clear();
  u32 getEmitterCount() const { return emitters.size(); }

private:
  map<stringc, CBaseEmitter*> emitters;
};

template <>
struct ContentClass<CParticleCollection> {
  static constexpr ContentType type = ContentTypes::ParticleSystem;
};

}  // namespace quarl::content
