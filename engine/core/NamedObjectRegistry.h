// Process-wide table from 8-bit names to shared objects, owned by the engine services. An
// object registered here lives at least as long as the registry.
#pragma once

#include "engine/core/EventHandler.h"
#include "engine/core/Map.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"

namespace quarl {

// An event handler only so it can sit where handlers are expected; it handles no event.
class CNamedObjectRegistry : public IEventHandler, public virtual IReferenceCounted {
public:
  CNamedObjectRegistry() = default;
  ~CNamedObjectRegistry() override;

  CNamedObjectRegistry(const CNamedObjectRegistry&) = delete;
  CNamedObjectRegistry& operator=(const CNamedObjectRegistry&) = delete;

  // Grabs and stores object under name. The first object stored under a name stays: a later
  // one is neither stored nor grabbed. A null object is ignored.
  void registerObject(const stringc& name, IReferenceCounted* object);

  // The stored object, or null; no reference is handed out.
  IReferenceCounted* findObject(const stringc& name) const;

private:
  map<stringc, IReferenceCounted*> objects;
};

}  // namespace quarl
