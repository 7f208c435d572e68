// Makes an empty property value of a kind from its type name, for readers of typed-property
// XML. An engine service: EngineServices::getPropertyDataFactory.
#pragma once

#include "engine/core/Map.h"
#include "engine/core/PropertyData.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace quarl {

class IContentManager;

// Returns a new value with count 1. The content kinds remember the content manager; the plain
// kinds ignore it.
using PropertyDataCreator = IPropertyData* (*)(IContentManager* contentManager);

class CPropertyDataFactory : public IReferenceCounted {
public:
  // Registers the plain kinds, then the content-carrying kinds.
  CPropertyDataFactory();

  // Null when nothing is registered under exactly that name (case-sensitive).
  IPropertyData* create(const stringw& typeName, IContentManager* contentManager) const;

  // A name registered before keeps its first creator.
  void registerType(const stringw& typeName, PropertyDataCreator creator);

private:
  map<stringw, PropertyDataCreator> creators;
};

}  // namespace quarl
