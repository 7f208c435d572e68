// The emitter factory.
#include "engine/content/ParticleEmitterFactory.h"

#include "engine/content/ParticleEmitter.h"

namespace quarl::content {

namespace {

// Each instantiation has the EmitterCreator signature, so the constructor can register one plain
// function per emitter kind.
template <typename T>
CBaseEmitter* createEmitterOf(const ContentKey& key) {
  return new T(key);
}

}  // namespace

CParticleEmitterFactory::CParticleEmitterFactory() {
  registerCreator(u"PointEmitter", &createEmitterOf<CPointEmitter>);
  registerCreator(u"RectangleEmitter", &createEmitterOf<CRectangleEmitter>);
}

CParticleEmitterFactory::~CParticleEmitterFactory() { creators.clear(); }

void CParticleEmitterFactory::registerCreator(const stringw& typeName, EmitterCreator creator) {
  // A name already present keeps its first creator; the later one is dropped without notice.
  if (!creators.find(typeName).atEnd()) return;
  creators.insert(typeName, creator);
}

CBaseEmitter* CParticleEmitterFactory::createEmitter(const stringw& typeName, const ContentKey& key) const {
  auto it = creators.find(typeName);
  // registerCreator accepts a null creator, so a found entry may still have nothing to call; both
  // cases answer null.
  if (it.atEnd() || !it->getValue()) return nullptr;
  return it->getValue()(key);
}

}  // namespace quarl::content
