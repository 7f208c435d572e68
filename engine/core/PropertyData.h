// Typed property values: the small reference-counted objects that carry node properties,
// settings, profile entries and key-frame values. Every kind converts to and from text, compares
// with its own kind, clones, interpolates, and reads and writes itself as one XML element named
// by its type name. Kinds never convert into one another except through text.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Color.h"
#include "engine/core/NameRegistry.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/core/Vector.h"

namespace quarl {

namespace io {
class IXMLReader;
class IXMLWriter;
}  // namespace io

class IContentManager;
class CPropertyDataStringWArray;

// Type ids of the kinds. They are fixed: setters and readers test values against them.
enum EPropertyDataType : s32 {
  EPDT_NONE = 0,
  EPDT_INT = 1,
  EPDT_BOOL = 2,
  EPDT_FLOAT = 3,
  EPDT_COLOR = 4,
  EPDT_COLORF = 5,
  EPDT_VECTOR2D = 6,
  EPDT_VECTOR3D = 7,
  EPDT_RECT = 8,
  EPDT_STRING = 9,
  EPDT_STRINGW = 10,
  EPDT_STRINGW_ARRAY = 11,
  EPDT_PROPERTIES = 12,
  EPDT_ATLAS_TEXTURE = 13,
  EPDT_FONT = 14,
  EPDT_SOUND = 15,
};

// One typed value. Starts with count 1 and is normally kept in a RefHolder.
// In the interpolation operations this value is the start ("from"); `to` and `out` must be
// values of the same class, and out is changed in place.
class IPropertyData : public IReferenceCounted {
public:
  ~IPropertyData() override;

  // "none" for the base; the element name in typed-property XML and the factory's key.
  virtual const stringw& getTypeName() const;
  // "IPropertyData" for the base.
  virtual const stringw& getClassName() const;
  virtual s32 getTypeId() const;
  // True for the class's own type id and for 0.
  virtual bool isKindOf(s32 id) const;

  // A new value of the same class holding a copy, with count 1.
  virtual IPropertyData* clone() const = 0;

  // The base widens toString's result.
  virtual void toStringW(stringw& out) const;
  virtual void toString(stringc& out) const = 0;
  virtual void fromString(const stringc& text) = 0;
  // The base narrows the text (low byte of each unit) and calls fromString.
  virtual void fromStringW(const stringw& text);

  // other is read as this value's own class: compare values of one kind only.
  virtual bool equals(const IPropertyData& other) const = 0;

  // Eased interpolation; p1 and p2 are passed as 0 by every caller and read by no kind. The
  // base ignores the easing and interpolates linearly. True when out now holds a value to apply.
  virtual bool interpolate(const IPropertyData& to, IPropertyData& out, f32 t, s32 easing, f32 p1,
                           f32 p2) const;
  virtual bool interpolateLinear(const IPropertyData& to, IPropertyData& out, f32 t) const = 0;
  // Called once per pair of consecutive key frames after they are read; nothing in the base.
  virtual void prepareInterpolation(const IPropertyData& to);

  // The base reads the current element's "Value" attribute (empty when absent) as wide text.
  virtual void readXml(io::IXMLReader& reader);
  // The base writes one empty element named by the type name with the attributes Name and
  // Value. The caller writes the line break.
  virtual void writeXml(io::IXMLWriter& writer, const stringc& name) const;
};

using PropertyHolder = RefHolder<IPropertyData>;

// --- making values: out adopts a new value of the kind ---

void makeIntProperty(PropertyHolder& out, s32 value);
void makeBoolProperty(PropertyHolder& out, bool value);
void makeFloatProperty(PropertyHolder& out, f32 value);
void makeColorProperty(PropertyHolder& out, SColor value);
void makeVector2dProperty(PropertyHolder& out, const vector2df& value);
void makeVector3dProperty(PropertyHolder& out, const vector3df& value);
void makeStringProperty(PropertyHolder& out, const stringc& value);
void makeStringWProperty(PropertyHolder& out, const stringw& value);
// A string value with the id's registered text (empty for an unknown id).
void makeNamePropertyString(PropertyHolder& out, NameId name);

// --- reading values: the value when the holder holds that kind, else the kind's default ---

s32 propertyToInt(const PropertyHolder& holder);
bool propertyToBool(const PropertyHolder& holder);
f32 propertyToFloat(const PropertyHolder& holder);
SColor propertyToColor(const PropertyHolder& holder);
vector2df propertyToVector2d(const PropertyHolder& holder);
vector3df propertyToVector3d(const PropertyHolder& holder);
// A copy of a stringwArray value's list, else an empty list.
array<stringw> propertyToStringWArray(const PropertyHolder& holder);
// The held value itself when it is a stringwArray, else null. No reference is added.
CPropertyDataStringWArray* castToPropertyDataStringWArray(IPropertyData* value);
// The id of the value's narrow text, whatever its kind; -1 for an empty holder or empty text.
void propertyToNameId(NameId& out, const PropertyHolder& holder);

// The held value's text of either width; the empty text for an empty holder.
stringc propertyAsString(const PropertyHolder& holder);
stringw propertyAsStringW(const PropertyHolder& holder);

}  // namespace quarl
