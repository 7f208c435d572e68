// Named properties of an object, reachable without knowing its class: each class keeps one
// static table of {name, setter, getter} rows that starts with all of its base class's rows.
// Scene files, the generic set-by-name operation and the animators go through these tables.
#pragma once

#include <initializer_list>

#include "engine/core/Array.h"
#include "engine/core/PropertyData.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace quarl {

class IObjectWithProperties;

// A setter converts the value with the propertyTo... helpers, so a value of another kind (or
// no value) stores the kind's zero. A getter fills out with a new value and returns out.
using PropertySetter = void (*)(IObjectWithProperties* object, const PropertyHolder& value);
using PropertyGetter = PropertyHolder& (*)(PropertyHolder& out, IObjectWithProperties* object);

struct PropertyDescriptor {
  PropertyDescriptor(const stringc& name, PropertySetter setter, PropertyGetter getter)
      : name(name), setter(setter), getter(getter) {}

  stringc name;
  PropertySetter setter;
  PropertyGetter getter;
};

// Appends every row of base, in order.
void inheritPropertyTable(array<PropertyDescriptor>& table, const array<PropertyDescriptor>& base);

// Interface without data or count of its own; implementers also derive from IReferenceCounted.
class IObjectWithProperties {
public:
  virtual ~IObjectWithProperties() {}

  // The class's static table; the interface's own is empty.
  virtual const array<PropertyDescriptor>& getPropertyTable() const { return staticPropertyTable(); }

  // The root of every chain of tables. A class reaches its base's table through
  // Base::staticPropertyTable(), a non-virtual call that needs no object.
  static const array<PropertyDescriptor>& staticPropertyTable();

  // Index of the first row with exactly this name (case-sensitive), -1 when none. Callers that
  // set the same properties every frame resolve the names once and set by index.
  s32 findPropertyIndex(const stringc& name) const;

  // The first row of that name wins, so a derived row never hides a base row of the same name.
  // Unknown names and indexes past the end are ignored.
  void setProperty(const stringc& name, const PropertyHolder& value);
  void setPropertyAt(u32 index, const PropertyHolder& value);

  // The current value as a new property value; empty for an unknown name or index.
  PropertyHolder getProperty(const stringc& name);
  PropertyHolder getPropertyAt(u32 index);

  u32 getPropertyCount() const { return getPropertyTable().size(); }
  // The shared empty string past the end.
  const stringc& getPropertyName(u32 index) const;
};

namespace detail {

template <typename T, void (*Set)(T&, const PropertyHolder&)>
void callTypedSetter(IObjectWithProperties* object, const PropertyHolder& value) {
  Set(*static_cast<T*>(object), value);
}

template <typename T, void (*Get)(PropertyHolder&, const T&)>
PropertyHolder& callTypedGetter(PropertyHolder& out, IObjectWithProperties* object) {
  Get(out, *static_cast<const T*>(object));
  return out;
}

}  // namespace detail

// A row whose setter and getter are written for the class itself, so they need no casts:
//   void setVisible(CBaseNode& node, const PropertyHolder& value);
//   void getVisible(PropertyHolder& out, const CBaseNode& node);
//   propertyDescriptor<CBaseNode, setVisible, getVisible>("Visible")
// T must derive from IObjectWithProperties non-virtually.
template <typename T, void (*Set)(T&, const PropertyHolder&),
          void (*Get)(PropertyHolder&, const T&)>
PropertyDescriptor propertyDescriptor(const stringc& name) {
  return PropertyDescriptor(name, &detail::callTypedSetter<T, Set>, &detail::callTypedGetter<T, Get>);
}

// Base's rows followed by the class's own, for the initialiser of the class's static table.
template <typename Base>
array<PropertyDescriptor> extendPropertyTable(std::initializer_list<PropertyDescriptor> own) {
  array<PropertyDescriptor> table;
  inheritPropertyTable(table, Base::staticPropertyTable());
  for (const PropertyDescriptor& row : own) table.push_back(row);
  return table;
}

}  // namespace quarl

// Declares a class's own table, in a public section of the class:
//   class CSpriteNode : public CBaseNode {
//   public:
//     QUARL_PROPERTY_TABLE
//     ...
// and defines it in the class's source, built on first use and destroyed at exit:
//   const array<PropertyDescriptor>& CSpriteNode::staticPropertyTable() {
//     static const array<PropertyDescriptor> table = extendPropertyTable<CBaseNode>({
//         propertyDescriptor<CSpriteNode, setFrame, getFrame>("Frame"),
//     });
//     return table;
//   }
// A class without rows of its own declares nothing and shares its base's table.
#define QUARL_PROPERTY_TABLE                                                        \
  static const ::quarl::array<::quarl::PropertyDescriptor>& staticPropertyTable(); \
  const ::quarl::array<::quarl::PropertyDescriptor>& getPropertyTable() const override { return staticPropertyTable(); }
