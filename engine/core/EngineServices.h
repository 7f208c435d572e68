// The process-wide locator of the engine's stateless factories and registries: objects that
// belong to no device and must exist before the first scene file, property value or image is
// read. Most services belong to subsystems above the core, which cannot be named here: each
// such subsystem installs a creator for its service, and a service without one stays null.
#pragma once

#include <type_traits>

#include "engine/core/ReferenceCounted.h"
#include "engine/core/Types.h"

namespace quarl {

class CPropertyDataFactory;
class CNamedObjectRegistry;
class CMersenneTwister;
class CSoundLoaderRegistry;
namespace content {
class CDictionary;
class CParticleEmitterFactory;
}  // namespace content
namespace video {
class CImageIORegistry;
}  // namespace video
namespace scene {
class CNodeFactory;
}  // namespace scene

class EngineServices;

namespace detail {

// A service as the core keeps it: the typed pointer handed out, and the reference-counted
// base used to drop it (the core cannot convert between the two for types it cannot see).
struct ServiceInstance {
  void* service;
  IReferenceCounted* owner;
};
using ServiceFactory = ServiceInstance (*)();

// Services with a creator slot, in construction order. The property-data factory, the named
// object registry and the random generator are the core's own and are always built directly.
template <typename T>
struct ServiceSlot;
template <>
struct ServiceSlot<CSoundLoaderRegistry> : std::integral_constant<u32, 0> {};
template <>
struct ServiceSlot<content::CDictionary> : std::integral_constant<u32, 1> {};
template <>
struct ServiceSlot<video::CImageIORegistry> : std::integral_constant<u32, 2> {};
template <>
struct ServiceSlot<scene::CNodeFactory> : std::integral_constant<u32, 3> {};
template <>
struct ServiceSlot<content::CParticleEmitterFactory> : std::integral_constant<u32, 4> {};
constexpr u32 kServiceSlotCount = 5;

// One creator per service type for the whole program.
template <typename T>
inline T* (*serviceCreator)() = nullptr;

// Instantiated where the installer sees the complete type, so the upcast is possible there.
template <typename T>
ServiceInstance createService() {
  T* service = serviceCreator<T>();
  return {service, service};
}

}  // namespace detail

// A plain object (no reference count): get() builds the single instance on first use and it
// is destroyed at program exit. Accessors hand out plain pointers, no new reference.
class EngineServices {
public:
  // Installs how the service of type T is built: creator returns a new object holding its
  // creation reference, which the services own. Used by every later construction; when the
  // installed instance exists and has no T yet, T is created in it at once. A null creator
  // stops later constructions from making T.
  template <typename T>
  static void installCreator(T* (*creator)()) {
    static_assert(std::is_base_of_v<IReferenceCounted, T>, "services are reference counted");
    detail::serviceCreator<T> = creator;
    installFactory(detail::ServiceSlot<T>::value, creator ? &detail::createService<T> : nullptr);
  }

  static EngineServices* get();

  // Builds every service that has a creator, in the fixed order; does not install itself
  // (only get() does), so tests may build private instances.
  EngineServices();
  // Drops each service once, in construction order.
  ~EngineServices();

  EngineServices(const EngineServices&) = delete;
  EngineServices& operator=(const EngineServices&) = delete;

  CPropertyDataFactory* getPropertyDataFactory() const { return propertyDataFactory; }
  content::CDictionary* getDictionary() const { return dictionary; }
  CNamedObjectRegistry* getNamedObjectRegistry() const { return namedObjectRegistry; }
  video::CImageIORegistry* getImageIORegistry() const { return imageIORegistry; }
  scene::CNodeFactory* getNodeFactory() const { return nodeFactory; }
  content::CParticleEmitterFactory* getEmitterFactory() const { return emitterFactory; }
  CMersenneTwister* getRandom() const { return random; }
  CSoundLoaderRegistry* getSoundLoaderRegistry() const { return soundLoaderRegistry; }

private:
  static void installFactory(u32 slot, detail::ServiceFactory factory);
  // Builds the slot's service when it has a creator and is not built yet.
  void createSlot(u32 slot);

  CPropertyDataFactory* propertyDataFactory;
  content::CDictionary* dictionary;
  CNamedObjectRegistry* namedObjectRegistry;
  video::CImageIORegistry* imageIORegistry;
  scene::CNodeFactory* nodeFactory;
  content::CParticleEmitterFactory* emitterFactory;
  CMersenneTwister* random;
  CSoundLoaderRegistry* soundLoaderRegistry;
  // The reference each creator-built service is dropped through, by slot.
  IReferenceCounted* owners[detail::kServiceSlotCount];
};

}  // namespace quarl
