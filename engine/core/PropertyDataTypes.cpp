// The plain property kinds: their text forms, comparisons and interpolation rules. Numbers ease
// through the curve table; colours, rectangles and texts always interpolate linearly or step.
#include "engine/core/PropertyDataTypes.h"

#include "engine/core/Easing.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/IXMLWriter.h"
#include "engine/core/Math.h"
#include "engine/core/Scalar.h"

namespace quarl {

// Identity, cloning and the empty constructor, the same for every kind.
#define QUARL_PLAIN_PROPERTY_IDENTITY(Class, typeId, typeNameText, classNameText, emptyValue) \
  Class::Class() : value(emptyValue) {}                                                        \
  const stringw& Class::getTypeName() const {                                                  \
    static const stringw name(typeNameText);                                                   \
    return name;                                                                               \
  }                                                                                            \
  const stringw& Class::getClassName() const {                                                 \
    static const stringw name(classNameText);                                                  \
    return name;                                                                               \
  }                                                                                            \
  s32 Class::getTypeId() const { return typeId; }                                              \
  bool Class::isKindOf(s32 id) const { return id == typeId || id == EPDT_NONE; }               \
  IPropertyData* Class::clone() const { return new Class(value); }

// Each line expands to a kind's empty constructor, its fixed type name (the element name and the
// factory key), its class name, its type id, an isKindOf that accepts only that id or EPDT_NONE,
// and a clone that copies the held value; the last argument is what a freshly created value holds
// before readXml.
QUARL_PLAIN_PROPERTY_IDENTITY(CPropertyDataInt, EPDT_INT, u"int", u"CPropertyDataInt", 0)
QUARL_PLAIN_PROPERTY_IDENTITY(CPropertyDataBool, EPDT_BOOL, u"bool", u"CPropertyDataBool", false)
QUARL_PLAIN_PROPERTY_IDENTITY(CPropertyDataFloat, EPDT_FLOAT, u"float", u"CPropertyDataFloat", 0.0f)
QUARL_PLAIN_PROPERTY_IDENTITY(CPropertyDataColor, EPDT_COLOR, u"color", u"CPropertyDataColor", SColor())
QUARL_PLAIN_PROPERTY_IDENTITY(CPropertyDataColorf, EPDT_COLORF, u"colorf", u"CPropertyDataColorf", SColorf())
QUARL_PLAIN_PROPERTY_IDENTITY(CPropertyDataVector2d, EPDT_VECTOR2D, u"vector2d", u"CPropertyDataVector2d",
                              vector2df())
QUARL_PLAIN_PROPERTY_IDENTITY(CPropertyDataVector3d, EPDT_VECTOR3D, u"vector3d", u"CPropertyDataVector3d",
                              vector3df())
QUARL_PLAIN_PROPERTY_IDENTITY(CPropertyDataRect, EPDT_RECT, u"rect", u"CPropertyDataRect", rectf())
QUARL_PLAIN_PROPERTY_IDENTITY(CPropertyDataString, EPDT_STRING, u"string", u"CPropertyDataString", stringc())
QUARL_PLAIN_PROPERTY_IDENTITY(CPropertyDataStringW, EPDT_STRINGW, u"stringw", u"CPropertyDataStringW", stringw())
QUARL_PLAIN_PROPERTY_IDENTITY(CPropertyDataStringWArray, EPDT_STRINGW_ARRAY, u"stringwArray",
                              u"CPropertyDataStringWArray", array<stringw>())

#undef QUARL_PLAIN_PROPERTY_IDENTITY

namespace {

// Every kind reads its partners as its own class; callers pair values of one kind only.
template <typename T>
const T& sameKind(const IPropertyData& other) {
  // Unchecked downcast, unlike heldAs: a value of any other class is read as if it were T.
  return static_cast<const T&>(other);
}
template <typename T>
T& sameKind(IPropertyData& other) {
  // The writable form, used for the out value that interpolation fills in place.
  return static_cast<T&>(other);
}

// Accepts the same six characters that isspace accepts in the C locale, so no locale setting
// changes what gets skipped.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Decimal text as the C library reads it: blanks skipped, an optional sign, digits up to the
// first other character, saturating at both ends of the s32 range.
s32 parseDecimalSaturating(const char* text) {
  while (isBlank(*text)) ++text;
  // Example: " -123abc" skips the blank, takes the sign, reads 123 and stops at 'a', giving -123;
  // text with no digits gives 0.
  bool negative = false;
  if (*text == '+' || *text == '-') {
    negative = *text == '-';
    ++text;
  }
  // The magnitude stops growing once it is past every s32, so it cannot overflow.
  constexpr s64 kPastRange = 2147483648LL + 1;
  s64 magnitude = 0;
  while (*text >= '0' && *text <= '9') {
    // Digits after the magnitude passes the range are still consumed but no longer added:
    // "99999999999" stops growing at 9999999999 and saturates to 2147483647.
    if (magnitude < kPastRange) magnitude = magnitude * 10 + (*text - '0');
    ++text;
  }
  // -2147483648 has the magnitude 2147483648 and stays in range once negated, so the lowest s32
  // reads exactly, while +2147483648 saturates to 2147483647.
  const s64 result = negative ? -magnitude : magnitude;
  if (result > 2147483647LL) return 2147483647;
  // Written as -2147483647 - 1 because 2147483648 does not fit an int, so the literal -2147483648
  // is not an int expression.
  if (result < -2147483648LL) return static_cast<s32>(-2147483647 - 1);
  return static_cast<s32>(result);
}

// s32 arithmetic with the two's-complement wrap of the machine, without undefined behaviour.
s32 wrappingAdd(s32 a, s32 b) { return static_cast<s32>(static_cast<u32>(a) + static_cast<u32>(b)); }
// Example: wrappingSubtract(-2147483648, 1) gives 2147483647, where a plain s32 subtraction would
// overflow.
s32 wrappingSubtract(s32 a, s32 b) { return static_cast<s32>(static_cast<u32>(a) - static_cast<u32>(b)); }

// Unclamped, so a t outside 0..1 extrapolates; from 2 to 10 at t = 0.25 this gives 2 + 8 * 0.25 =
// 4.
f32 lerp(f32 from, f32 to, f32 t) { return from + (to - from) * t; }

// Works component by component; the rect kind moves each of its corners with it.
vector2df lerp(const vector2df& from, const vector2df& to, f32 t) {
  return vector2df(lerp(from.x, to.x, t), lerp(from.y, to.y, t));
}

vector3df lerp(const vector3df& from, const vector3df& to, f32 t) {
  return vector3df(lerp(from.x, to.x, t), lerp(from.y, to.y, t), lerp(from.z, to.z, t));
}

}  // namespace

// --- int ---

void CPropertyDataInt::toString(stringc& out) const { out = stringc(value); }

// Leading blanks and a sign are accepted and trailing text is ignored: "12.7" reads as 12 and
// "abc" as 0.
void CPropertyDataInt::fromString(const stringc& text) { value = parseDecimalSaturating(text.c_str()); }

bool CPropertyDataInt::equals(const IPropertyData& other) const {
  return value == sameKind<CPropertyDataInt>(other).value;
}

// The product is truncated before from is added, so 10 towards 0 at 0.55 gives 10 - 5 = 5.
bool CPropertyDataInt::interpolateLinear(const IPropertyData& to, IPropertyData& out, f32 t) const {
  // Both steps wrap rather than overflow: from -2147483648 to 2147483647 the difference wraps to
  // -1, and at t = 1 the sum wraps back to 2147483647.
  const s32 difference = wrappingSubtract(sameKind<CPropertyDataInt>(to).value, value);
  sameKind<CPropertyDataInt>(out).value = wrappingAdd(truncateToInt(static_cast<f32>(difference) * t), value);
  return true;
}

// The curve works on floats and its result is truncated once; integers above 16777216 in size are
// not all exact in f32, so the eased value for them is rounded before truncation.
bool CPropertyDataInt::interpolate(const IPropertyData& to, IPropertyData& out, f32 t, s32 easing, f32,
                                   f32) const {
  // The change is taken in double first so that the extremes of s32 do not overflow.
  const f32 begin = static_cast<f32>(value);
  const f32 change =
      static_cast<f32>(static_cast<f64>(sameKind<CPropertyDataInt>(to).value) - static_cast<f64>(value));
  // The eased float is truncated the same way as on the linear path, so 9.99 becomes 9.
  sameKind<CPropertyDataInt>(out).value = truncateToInt(ease(static_cast<u32>(easing), t, begin, change));
  return true;
}

// --- bool ---

void CPropertyDataBool::toString(stringc& out) const { out = value ? "true" : "false"; }

// Only the exact lower-case text "true" gives true; "True", "1" and "yes" all give false.
void CPropertyDataBool::fromString(const stringc& text) { value = text == "true"; }

bool CPropertyDataBool::equals(const IPropertyData& other) const {
  return value == sameKind<CPropertyDataBool>(other).value;
}

// A flag cannot be in between: it switches only when the end is reached exactly.
bool CPropertyDataBool::interpolateLinear(const IPropertyData& to, IPropertyData& out, f32 t) const {
  const bool next = t == 1.0f ? sameKind<CPropertyDataBool>(to).value : value;
  bool& target = sameKind<CPropertyDataBool>(out).value;
  // Returns false when out already holds that flag, so a caller only sees true on the step where
  // the flag actually changes.
  if (target == next) return false;
  target = next;
  return true;
}

// --- float ---

void CPropertyDataFloat::toString(stringc& out) const { out = stringc(static_cast<f64>(value)); }

void CPropertyDataFloat::fromString(const stringc& text) { parseFloat(text.c_str(), value); }

// Exact float comparison: a NaN never equals itself, and 0.0 equals -0.0.
bool CPropertyDataFloat::equals(const IPropertyData& other) const {
  return value == sameKind<CPropertyDataFloat>(other).value;
}

// The float, vector and rect kinds share the unclamped lerp, so a t beyond 1 overshoots: from 0 to
// 10 at t = 1.2 gives 12.
bool CPropertyDataFloat::interpolateLinear(const IPropertyData& to, IPropertyData& out, f32 t) const {
  sameKind<CPropertyDataFloat>(out).value = lerp(value, sameKind<CPropertyDataFloat>(to).value, t);
  return true;
}

// The curve receives the start and the change, for example begin 2 and change 8 going from 2 to
// 10; ease picks the curve from the easing id.
bool CPropertyDataFloat::interpolate(const IPropertyData& to, IPropertyData& out, f32 t, s32 easing, f32,
                                     f32) const {
  const f32 change = sameKind<CPropertyDataFloat>(to).value - value;
  sameKind<CPropertyDataFloat>(out).value = ease(static_cast<u32>(easing), t, value, change);
  return true;
}

// --- color ---

void CPropertyDataColor::toString(stringc& out) const { colorToString(value.value, out); }

void CPropertyDataColor::fromString(const stringc& text) { value = parseColor(text); }

bool CPropertyDataColor::equals(const IPropertyData& other) const {
  return value == sameKind<CPropertyDataColor>(other).value;
}

bool CPropertyDataColor::interpolateLinear(const IPropertyData& to, IPropertyData& out, f32 t) const {
  // getInterpolated is called on the end colour, with the start as its argument and t as the
  // weight.
  sameKind<CPropertyDataColor>(out).value = sameKind<CPropertyDataColor>(to).value.getInterpolated(value, t);
  return true;
}

// --- colorf ---

void CPropertyDataColorf::toString(stringc& out) const { colorfToString(value, out); }

void CPropertyDataColorf::fromString(const stringc& text) { value = parseColorf(text); }

bool CPropertyDataColorf::equals(const IPropertyData& other) const {
  return value == sameKind<CPropertyDataColorf>(other).value;
}

bool CPropertyDataColorf::interpolateLinear(const IPropertyData& to, IPropertyData& out, f32 t) const {
  sameKind<CPropertyDataColorf>(out).value = sameKind<CPropertyDataColorf>(to).value.getInterpolated(value, t);
  return true;
}

// --- vector2d ---

void CPropertyDataVector2d::toString(stringc& out) const { vector2dToString(value, out); }

void CPropertyDataVector2d::fromString(const stringc& text) { value = parseVector2d(text); }

bool CPropertyDataVector2d::equals(const IPropertyData& other) const {
  return value == sameKind<CPropertyDataVector2d>(other).value;
}

bool CPropertyDataVector2d::interpolateLinear(const IPropertyData& to, IPropertyData& out, f32 t) const {
  sameKind<CPropertyDataVector2d>(out).value = lerp(value, sameKind<CPropertyDataVector2d>(to).value, t);
  return true;
}

// Each component is eased with the same curve; an easing id that has no curve returns false and
// leaves out as it was.
bool CPropertyDataVector2d::interpolate(const IPropertyData& to, IPropertyData& out, f32 t, s32 easing, f32,
                                        f32) const {
  const EasingFunction curve = getEasingFunction(static_cast<u32>(easing));
  if (!curve) return false;
  const vector2df& end = sameKind<CPropertyDataVector2d>(to).value;
  sameKind<CPropertyDataVector2d>(out).value =
      vector2df(curve(t, value.x, end.x - value.x), curve(t, value.y, end.y - value.y));
  return true;
}

// --- vector3d ---

void CPropertyDataVector3d::toString(stringc& out) const { vector3dToString(value, out); }

void CPropertyDataVector3d::fromString(const stringc& text) { value = parseVector3d(text); }

bool CPropertyDataVector3d::equals(const IPropertyData& other) const {
  return value == sameKind<CPropertyDataVector3d>(other).value;
}

bool CPropertyDataVector3d::interpolateLinear(const IPropertyData& to, IPropertyData& out, f32 t) const {
  sameKind<CPropertyDataVector3d>(out).value = lerp(value, sameKind<CPropertyDataVector3d>(to).value, t);
  return true;
}

// Same rule as vector2d, with a third component.
bool CPropertyDataVector3d::interpolate(const IPropertyData& to, IPropertyData& out, f32 t, s32 easing, f32,
                                        f32) const {
  const EasingFunction curve = getEasingFunction(static_cast<u32>(easing));
  if (!curve) return false;
  const vector3df& end = sameKind<CPropertyDataVector3d>(to).value;
  sameKind<CPropertyDataVector3d>(out).value =
      vector3df(curve(t, value.x, end.x - value.x), curve(t, value.y, end.y - value.y),
                curve(t, value.z, end.z - value.z));
  return true;
}

// --- rect ---

void CPropertyDataRect::toString(stringc& out) const { rectToString(value, out); }

void CPropertyDataRect::fromString(const stringc& text) { value = parseRect(text); }

bool CPropertyDataRect::equals(const IPropertyData& other) const {
  return value == sameKind<CPropertyDataRect>(other).value;
}

// There is no eased override, so the base interpolate sends rectangles here whatever the easing;
// from (0,0)-(10,10) to (10,10)-(20,20) at t = 0.5 both corners move, giving (5,5)-(15,15).
bool CPropertyDataRect::interpolateLinear(const IPropertyData& to, IPropertyData& out, f32 t) const {
  const rectf& end = sameKind<CPropertyDataRect>(to).value;
  rectf& target = sameKind<CPropertyDataRect>(out).value;
  target.upperLeft = lerp(value.upperLeft, end.upperLeft, t);
  target.lowerRight = lerp(value.lowerRight, end.lowerRight, t);
  return true;
}

// --- string ---

void CPropertyDataString::toString(stringc& out) const { out = value; }

// Overrides the base widening and narrowing so that the stored text converts in one assignment,
// without an intermediate string.
void CPropertyDataString::toStringW(stringw& out) const { out = value; }

void CPropertyDataString::fromString(const stringc& text) { value = text; }

void CPropertyDataString::fromStringW(const stringw& text) { value = text; }

bool CPropertyDataString::equals(const IPropertyData& other) const {
  return value == sameKind<CPropertyDataString>(other).value;
}

// Text cannot be blended: it changes in one step at the end.
bool CPropertyDataString::interpolateLinear(const IPropertyData& to, IPropertyData& out, f32 t) const {
  // Written as !(t >= 1) so that a NaN t also returns false and out keeps its text; any t of 1 or
  // more copies the end text.
  if (!(t >= 1.0f)) return false;
  sameKind<CPropertyDataString>(out).value = sameKind<CPropertyDataString>(to).value;
  return true;
}

// --- stringw ---

void CPropertyDataStringW::toString(stringc& out) const { out = value; }

void CPropertyDataStringW::toStringW(stringw& out) const { out = value; }

void CPropertyDataStringW::fromString(const stringc& text) { value = text; }

void CPropertyDataStringW::fromStringW(const stringw& text) { value = text; }

bool CPropertyDataStringW::equals(const IPropertyData& other) const {
  return value == sameKind<CPropertyDataStringW>(other).value;
}

// Follows the same one-step rule as the narrow string.
bool CPropertyDataStringW::interpolateLinear(const IPropertyData& to, IPropertyData& out, f32 t) const {
  if (!(t >= 1.0f)) return false;
  sameKind<CPropertyDataStringW>(out).value = sameKind<CPropertyDataStringW>(to).value;
  return true;
}

// --- stringwArray: no text form, the list lives only in its XML children ---

void CPropertyDataStringWArray::toString(stringc& out) const { out = emptyStringc(); }

// Empty text, so getString and getStringW on a list entry give the empty text.
void CPropertyDataStringWArray::toStringW(stringw& out) const { out = getEmptyStringW(); }

// Text never changes the list, so fromString leaves the items as they are.
void CPropertyDataStringWArray::fromString(const stringc&) {}

void CPropertyDataStringWArray::fromStringW(const stringw&) {}

// Sizes are compared first, then the items in order, so the same items in a different order are
// unequal.
bool CPropertyDataStringWArray::equals(const IPropertyData& other) const {
  const array<stringw>& list = sameKind<CPropertyDataStringWArray>(other).value;
  if (list.size() != value.size()) return false;
  for (u32 i = 0; i < value.size(); ++i) {
    if (value[i] != list[i]) return false;
  }
  return true;
}

// The whole list is copied in one step once t reaches 1.
bool CPropertyDataStringWArray::interpolateLinear(const IPropertyData& to, IPropertyData& out, f32 t) const {
  if (!(t >= 1.0f)) return false;
  sameKind<CPropertyDataStringWArray>(out).value = sameKind<CPropertyDataStringWArray>(to).value;
  return true;
}

// Items take their text from their first attribute whatever its name, so hand-written files
// may call it Value or Text.
void CPropertyDataStringWArray::readXml(io::IXMLReader& reader) {
  // Cleared first, so reading into a reused value replaces the items instead of appending; an
  // empty stringwArray element gives an empty list.
  value.clear();
  if (reader.isEmptyElement()) return;
  // Reads up to the first stringwArray end tag, so readFromXml carries on after this value; at the
  // end of the document the list keeps whatever was read.
  while (reader.read()) {
    const io::XMLNodeType type = reader.getNodeType();
    // Only elements named stringw become items; other child elements are passed over without
    // ending the list.
    if (type == io::EXN_ELEMENT && reader.getNodeName() == u"stringw") {
      value.push_back(reader.getAttributeValue(0u));
    } else if (type == io::EXN_ELEMENT_END && reader.getNodeName() == u"stringwArray") {
      break;
    }
  }
}

// Unlike the base, the element is not empty: the parent carries only Name, with one stringw child
// per item, so the text observer sees empty text for a list.
void CPropertyDataStringWArray::writeXml(io::IXMLWriter& writer, const stringc& name) const {
  const stringw wideName(name);
  writer.writeElement(u"stringwArray", false, u"Name", wideName.c_str());
  writer.writeLineBreak();
  for (const stringw& text : value) {
    writer.writeElement(u"stringw", true, u"Value", text.c_str());
    writer.writeLineBreak();
  }
  // No line break after the closing tag, because writeToXml writes it for every kind.
  writer.writeClosingTag(u"stringwArray");
}

}  // namespace quarl
