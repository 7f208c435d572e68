// The property-data factory: creates an empty value of a kind from its type name.
#include "engine/core/PropertyDataFactory.h"

#include "engine/core/ContentPropertyData.h"
#include "engine/core/PropertyDataTypes.h"

namespace quarl {

namespace {

// One template makes every plain kind; the content manager parameter is there only so that the
// function matches PropertyDataCreator.
template <typename T>
IPropertyData* createPlain(IContentManager*) {
  return new T();
}

}  // namespace

CPropertyDataFactory::CPropertyDataFactory() {
  // The plain kinds are registered first, so a content kind added by registerContentPropertyTypes
  // under one of these names cannot take it over.
  registerType(stringw(u"bool"), &createPlain<CPropertyDataBool>);
  registerType(stringw(u"int"), &createPlain<CPropertyDataInt>);
  registerType(stringw(u"float"), &createPlain<CPropertyDataFloat>);
  registerType(stringw(u"color"), &createPlain<CPropertyDataColor>);
  registerType(stringw(u"colorf"), &createPlain<CPropertyDataColorf>);
  registerType(stringw(u"vector2d"), &createPlain<CPropertyDataVector2d>);
  registerType(stringw(u"vector3d"), &createPlain<CPropertyDataVector3d>);
  registerType(stringw(u"rect"), &createPlain<CPropertyDataRect>);
  registerType(stringw(u"string"), &createPlain<CPropertyDataString>);
  registerType(stringw(u"stringw"), &createPlain<CPropertyDataStringW>);
  registerType(stringw(u"stringwArray"), &createPlain<CPropertyDataStringWArray>);
  registerContentPropertyTypes(*this);
}

// The creator receives the caller's content manager; a miss returns null, and readProperty then
// keeps the entry without a value.
IPropertyData* CPropertyDataFactory::create(const stringw& typeName, IContentManager* contentManager) const {
  auto it = creators.find(typeName);
  if (it.atEnd()) return nullptr;
  return it->getValue()(contentManager);
}

void CPropertyDataFactory::registerType(const stringw& typeName, PropertyDataCreator creator) {
  // The map's insert leaves an existing key in place, so the first creator registered under a name
  // stays.
  creators.insert(typeName, creator);
}

}  // namespace quarl
