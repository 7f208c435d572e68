// The emitter factory: turns the emitter type names of particle files into new emitters. One
// instance lives in the engine services; the content subsystem installs its creator.
#pragma once

#include "engine/core/ContentKey.h"
#include "engine/core/EventHandler.h"
#include "engine/core/Map.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace quarl::content {

class CBaseEmitter;

// A new emitter with the key, count 1 for the caller; null when it cannot be made.
using EmitterCreator = CBaseEmitter* (*)(const ContentKey& key);

// An event handler only by kind: it is never registered and handles nothing.
class CParticleEmitterFactory : public IEventHandler {
public:
  // Registers "PointEmitter" and then "RectangleEmitter".
  CParticleEmitterFactory();
  ~CParticleEmitterFactory() override;

  CParticleEmitterFactory(const CParticleEmitterFactory&) = delete;
  CParticleEmitterFactory& operator=(const CParticleEmitterFactory&) = delete;

  // The first creator of a name stays.
  void registerCreator(const stringw& typeName, EmitterCreator creator);
  // Null for a name that is not registered; names are exact, letter case included.
  CBaseEmitter* createEmitter(const stringw& typeName, const ContentKey& key) const;

private:
  map<stringw, EmitterCreator> creators;
};

}  // namespace quarl::content
