// The shared behaviour of every property kind (text of the other width, linear fallback for
// eased interpolation, the one-element XML form) and the helpers that make and read values.
#include "engine/core/PropertyData.h"

#include "engine/core/IXMLReader.h"
#include "engine/core/IXMLWriter.h"
#include "engine/core/PropertyDataTypes.h"

namespace quarl {

IPropertyData::~IPropertyData() {}

const stringw& IPropertyData::getTypeName() const {
  static const stringw name(u"none");
  return name;
}

const stringw& IPropertyData::getClassName() const {
  static const stringw name(u"IPropertyData");
  return name;
}

s32 IPropertyData::getTypeId() const { return EPDT_NONE; }

// EPDT_NONE matches every kind, so a test against 0 accepts any value; heldAs depends on every
// other id matching only its own class.
bool IPropertyData::isKindOf(s32 id) const { return id == getTypeId() || id == EPDT_NONE; }

// Goes through the narrow text, so a kind that overrides only toString still gets a wide form.
void IPropertyData::toStringW(stringw& out) const {
  stringc text;
  toString(text);
  out = text;
}

void IPropertyData::fromStringW(const stringw& text) { fromString(stringc(text)); }

// The curve parameters are dropped here, so kinds without their own eased form, such as colour,
// rect and the texts, always end up in interpolateLinear.
bool IPropertyData::interpolate(const IPropertyData& to, IPropertyData& out, f32 t, s32, f32, f32) const {
  return interpolateLinear(to, out, t);
}

void IPropertyData::prepareInterpolation(const IPropertyData&) {}

// A missing Value gives the empty text, which each kind's fromString then parses; for an int that
// gives 0.
void IPropertyData::readXml(io::IXMLReader& reader) {
  static const stringw valueAttribute(u"Value");
  fromStringW(reader.getAttributeValue(valueAttribute));
}

// The name is widened for the attribute, and the whole value fits in one empty element.
void IPropertyData::writeXml(io::IXMLWriter& writer, const stringc& name) const {
  const stringw wideName(name);
  stringw text;
  toStringW(text);
  writer.writeElement(getTypeName().c_str(), true, u"Name", wideName.c_str(), u"Value", text.c_str());
}

// --- making values ---

void makeIntProperty(PropertyHolder& out, s32 value) { out.reset(new CPropertyDataInt(value)); }

void makeBoolProperty(PropertyHolder& out, bool value) { out.reset(new CPropertyDataBool(value)); }

void makeFloatProperty(PropertyHolder& out, f32 value) { out.reset(new CPropertyDataFloat(value)); }

void makeColorProperty(PropertyHolder& out, SColor value) { out.reset(new CPropertyDataColor(value)); }

void makeVector2dProperty(PropertyHolder& out, const vector2df& value) {
  out.reset(new CPropertyDataVector2d(value));
}

void makeVector3dProperty(PropertyHolder& out, const vector3df& value) {
  out.reset(new CPropertyDataVector3d(value));
}

void makeStringProperty(PropertyHolder& out, const stringc& value) { out.reset(new CPropertyDataString(value)); }

void makeStringWProperty(PropertyHolder& out, const stringw& value) {
  out.reset(new CPropertyDataStringW(value));
}

// Stores the text rather than the id, so the value can go out to XML and come back through
// propertyToNameId.
void makeNamePropertyString(PropertyHolder& out, NameId name) { makeStringProperty(out, name.getName()); }

// --- reading values ---

namespace {

// The held value as kind T when it is of that kind, else null.
template <typename T>
const T* heldAs(const PropertyHolder& holder, s32 typeId) {
  // A null holder and a value of the wrong kind both give null, which each reader below turns into
  // its kind's default; isKindOf must pass before the static_cast.
  if (holder.isNull() || !holder->isKindOf(typeId)) return nullptr;
  return static_cast<const T*>(holder.get());
}

}  // namespace

s32 propertyToInt(const PropertyHolder& holder) {
  // Example: a float 2.5 read as an int gives 0, because kinds are never converted into one
  // another here.
  const CPropertyDataInt* value = heldAs<CPropertyDataInt>(holder, EPDT_INT);
  return value ? value->getValue() : 0;
}

bool propertyToBool(const PropertyHolder& holder) {
  const CPropertyDataBool* value = heldAs<CPropertyDataBool>(holder, EPDT_BOOL);
  return value ? value->getValue() : false;
}

f32 propertyToFloat(const PropertyHolder& holder) {
  const CPropertyDataFloat* value = heldAs<CPropertyDataFloat>(holder, EPDT_FLOAT);
  return value ? value->getValue() : 0.0f;
}

SColor propertyToColor(const PropertyHolder& holder) {
  const CPropertyDataColor* value = heldAs<CPropertyDataColor>(holder, EPDT_COLOR);
  return value ? value->getValue() : SColor();
}

vector2df propertyToVector2d(const PropertyHolder& holder) {
  const CPropertyDataVector2d* value = heldAs<CPropertyDataVector2d>(holder, EPDT_VECTOR2D);
  return value ? value->getValue() : vector2df();
}

vector3df propertyToVector3d(const PropertyHolder& holder) {
  const CPropertyDataVector3d* value = heldAs<CPropertyDataVector3d>(holder, EPDT_VECTOR3D);
  return value ? value->getValue() : vector3df();
}

array<stringw> propertyToStringWArray(const PropertyHolder& holder) {
  const CPropertyDataStringWArray* value = heldAs<CPropertyDataStringWArray>(holder, EPDT_STRINGW_ARRAY);
  return value ? value->getValue() : array<stringw>();
}

CPropertyDataStringWArray* castToPropertyDataStringWArray(IPropertyData* value) {
  // Makes the same kind test as heldAs, but on a raw pointer, and the result stays writable.
  if (!value || !value->isKindOf(EPDT_STRINGW_ARRAY)) return nullptr;
  return static_cast<CPropertyDataStringWArray*>(value);
}

void propertyToNameId(NameId& out, const PropertyHolder& holder) {
  // out is reset first, so every early return leaves it holding the default id.
  out = NameId();
  if (holder.isNull()) return;
  stringc text;
  holder->toString(text);
  // The text of any kind is used: an int 5 gives the id of the text "5".
  if (!text.empty()) out = NameId(text);
}

stringc propertyAsString(const PropertyHolder& holder) {
  // A missing value and a value whose text is empty both give the empty text.
  if (holder.isNull()) return emptyStringc();
  stringc text;
  holder->toString(text);
  return text;
}

stringw propertyAsStringW(const PropertyHolder& holder) {
  if (holder.isNull()) return getEmptyStringW();
  stringw text;
  holder->toStringW(text);
  return text;
}

}  // namespace quarl
