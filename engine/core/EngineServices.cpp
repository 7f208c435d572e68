// Engine services: the one instance, built on first use and destroyed at program exit, and the
// creators the subsystems above the core install for their services.
#include "engine/core/EngineServices.h"

#include <cassert>

#include "engine/core/NamedObjectRegistry.h"
#include "engine/core/PropertyDataFactory.h"
#include "engine/core/Random.h"

namespace quarl {

namespace {

// Creators by slot. They can be installed before any instance exists, and each later construction
// reads them.
detail::ServiceFactory serviceFactories[detail::kServiceSlotCount] = {};
// Only get() sets this, and only the destructor of that same instance clears it.
EngineServices* installedInstance = nullptr;
// Set once the exit-time instance is gone; nothing may reach the services after that.
bool servicesDestroyed = false;

// Slot numbers as constants, so they can serve as case labels in createSlot.
enum : u32 {
  kSoundLoaderRegistrySlot = detail::ServiceSlot<CSoundLoaderRegistry>::value,
  kDictionarySlot = detail::ServiceSlot<content::CDictionary>::value,
  kImageIORegistrySlot = detail::ServiceSlot<video::CImageIORegistry>::value,
  kNodeFactorySlot = detail::ServiceSlot<scene::CNodeFactory>::value,
  kEmitterFactorySlot = detail::ServiceSlot<content::CParticleEmitterFactory>::value,
};

// Drops the service's reference and nulls the slot, so it is dropped at most once.
void dropService(IReferenceCounted*& owner) {
  if (owner) owner->drop();
  owner = nullptr;
}

}  // namespace

// The function-local static is built on the first call and destroyed at exit. After that, debug
// builds assert and other builds return null.
EngineServices* EngineServices::get() {
  if (installedInstance) return installedInstance;
  assert(!servicesDestroyed && "engine services used after their exit-time destruction");
  if (servicesDestroyed) return nullptr;
  static EngineServices services;
  installedInstance = &services;
  return installedInstance;
}

// An existing instance builds the service at once only if its slot is still empty. Replacing or
// clearing a creator leaves an already built service in place.
void EngineServices::installFactory(u32 slot, detail::ServiceFactory factory) {
  assert(slot < detail::kServiceSlotCount);
  serviceFactories[slot] = factory;
  if (installedInstance) installedInstance->createSlot(slot);
}

EngineServices::EngineServices()
    : propertyDataFactory(nullptr),
      dictionary(nullptr),
      namedObjectRegistry(nullptr),
      imageIORegistry(nullptr),
      nodeFactory(nullptr),
      emitterFactory(nullptr),
      random(nullptr),
      soundLoaderRegistry(nullptr),
      owners() {
  // Later services may use earlier ones while they register their types.
  propertyDataFactory = new CPropertyDataFactory();
  // Creator-built slots are interleaved with the core's own services in the fixed construction
  // order.
  createSlot(kSoundLoaderRegistrySlot);
  createSlot(kDictionarySlot);
  namedObjectRegistry = new CNamedObjectRegistry();
  createSlot(kImageIORegistrySlot);
  createSlot(kNodeFactorySlot);
  createSlot(kEmitterFactorySlot);
  random = new CMersenneTwister();
}

// The installed pointer is cleared first, so a get() during teardown does not return this
// half-destroyed instance.
EngineServices::~EngineServices() {
  if (installedInstance == this) {
    installedInstance = nullptr;
    servicesDestroyed = true;
  }
  // Construction order; a service still referenced elsewhere lives on until its last drop.
  dropAndNull(propertyDataFactory);
  // Each typed pointer is nulled before its owner is dropped, so accessors never return a dropped
  // service.
  soundLoaderRegistry = nullptr;
  dropService(owners[kSoundLoaderRegistrySlot]);
  dictionary = nullptr;
  dropService(owners[kDictionarySlot]);
  dropAndNull(namedObjectRegistry);
  imageIORegistry = nullptr;
  dropService(owners[kImageIORegistrySlot]);
  nodeFactory = nullptr;
  dropService(owners[kNodeFactorySlot]);
  emitterFactory = nullptr;
  dropService(owners[kEmitterFactorySlot]);
  dropAndNull(random);
}

// Does nothing without a creator or when the slot is filled. The owner is kept for the
// destructor's drop.
void EngineServices::createSlot(u32 slot) {
  const detail::ServiceFactory factory = serviceFactories[slot];
  if (!factory || owners[slot]) return;
  const detail::ServiceInstance made = factory();
  owners[slot] = made.owner;
  // createService returns the same T* as both service and owner, so casting the void* back to the
  // slot's type recovers the creator's pointer.
  switch (slot) {
    case kSoundLoaderRegistrySlot:
      soundLoaderRegistry = static_cast<CSoundLoaderRegistry*>(made.service);
      break;
    case kDictionarySlot:
      dictionary = static_cast<content::CDictionary*>(made.service);
      break;
    case kImageIORegistrySlot:
      imageIORegistry = static_cast<video::CImageIORegistry*>(made.service);
      break;
    case kNodeFactorySlot:
      nodeFactory = static_cast<scene::CNodeFactory*>(made.service);
      break;
    case kEmitterFactorySlot:
      emitterFactory = static_cast<content::CParticleEmitterFactory*>(made.service);
      break;
  }
}

}  // namespace quarl
