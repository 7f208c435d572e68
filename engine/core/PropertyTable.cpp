// Property tables: the empty root table and lookups by name and index.
#include "engine/core/PropertyTable.h"

namespace quarl {

void inheritPropertyTable(array<PropertyDescriptor>& table, const array<PropertyDescriptor>& base) {
  // Rows are appended after any already in table. On an empty table, as extendPropertyTable uses
  // it, the base's rows keep their indexes.
  for (const PropertyDescriptor& row : base) table.push_back(row);
}

const array<PropertyDescriptor>& IObjectWithProperties::staticPropertyTable() {
  // Built on first call and empty, so every chain of extendPropertyTable calls ends on no rows.
  static const array<PropertyDescriptor> table;
  return table;
}

s32 IObjectWithProperties::findPropertyIndex(const stringc& name) const {
  const array<PropertyDescriptor>& table = getPropertyTable();
  // Scanning from index 0 is what makes the first, inherited row win over a later one of the same
  // name.
  for (u32 i = 0; i < table.size(); ++i)
    if (table[i].name == name) return static_cast<s32>(i);
  return -1;
}

void IObjectWithProperties::setProperty(const stringc& name, const PropertyHolder& value) {
  const s32 index = findPropertyIndex(name);
  // A -1 from the lookup stops here, so the u32 cast only ever sees non-negative indexes.
  if (index >= 0) setPropertyAt(static_cast<u32>(index), value);
}

void IObjectWithProperties::setPropertyAt(u32 index, const PropertyHolder& value) {
  const array<PropertyDescriptor>& table = getPropertyTable();
  if (index < table.size()) table[index].setter(this, value);
}

PropertyHolder IObjectWithProperties::getProperty(const stringc& name) {
  const s32 index = findPropertyIndex(name);
  if (index < 0) return PropertyHolder();
  return getPropertyAt(static_cast<u32>(index));
}

PropertyHolder IObjectWithProperties::getPropertyAt(u32 index) {
  PropertyHolder value;
  const array<PropertyDescriptor>& table = getPropertyTable();
  // An out-of-range index leaves value default-constructed, the same empty holder getProperty
  // returns for an unknown name.
  if (index < table.size()) table[index].getter(value, this);
  return value;
}

const stringc& IObjectWithProperties::getPropertyName(u32 index) const {
  const array<PropertyDescriptor>& table = getPropertyTable();
  return index < table.size() ? table[index].name : emptyStringc();
}

}  // namespace quarl
