// Named object registry: one reference held per stored object, released in name order.
#include "engine/core/NamedObjectRegistry.h"

namespace quarl {

CNamedObjectRegistry::~CNamedObjectRegistry() {
  for (auto it = objects.getIterator(); !it.atEnd(); ++it) it->getValue()->drop();
  objects.clear();
}

void CNamedObjectRegistry::registerObject(const stringc& name, IReferenceCounted* object) {
  if (!object) return;
  if (objects.insert(name, object).inserted) object->grab();
}

IReferenceCounted* CNamedObjectRegistry::findObject(const stringc& name) const {
  auto it = objects.find(name);
  return it.atEnd() ? nullptr : it->getValue();
}

}  // namespace quarl
