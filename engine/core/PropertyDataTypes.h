// The eleven plain property kinds: numbers, a flag, colours, vectors, a rectangle, texts and a
// list of wide texts. Each holds exactly its value; the text forms are those of the math types.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Color.h"
#include "engine/core/PropertyData.h"
#include "engine/core/Rect.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/core/Vector.h"

namespace quarl {

// The declarations every plain kind shares; only the value type differs.
#define QUARL_PLAIN_PROPERTY_KIND(Class, ValueType)                                              \
public:                                                                                          \
  Class();                                                                                       \
  explicit Class(const ValueType& initial) : value(initial) {}                                   \
  const stringw& getTypeName() const override;                                                   \
  const stringw& getClassName() const override;                                                  \
  s32 getTypeId() const override;                                                                \
  bool isKindOf(s32 id) const override;                                                          \
  IPropertyData* clone() const override;                                                         \
  void toString(stringc& out) const override;                                                    \
  void fromString(const stringc& text) override;                                                 \
  bool equals(const IPropertyData& other) const override;                                        \
  bool interpolateLinear(const IPropertyData& to, IPropertyData& out, f32 t) const override;      \
  const ValueType& getValue() const { return value; }                                            \
  void setValue(const ValueType& newValue) { value = newValue; }

// Int, Float, Vector2d and Vector3d are the four kinds that also override the eased interpolate,
// which takes an easing id and the two parameters p1 and p2 besides t. The other seven offer only
// interpolateLinear.
class CPropertyDataInt : public IPropertyData {
  // The macro opens with public:, so the interpolate override written after it is public as well,
  // and each class must write private: itself before its field.
  QUARL_PLAIN_PROPERTY_KIND(CPropertyDataInt, s32)
  bool interpolate(const IPropertyData& to, IPropertyData& out, f32 t, s32 easing, f32 p1,
                   f32 p2) const override;

private:
  // The only stored state. The explicit constructor copies its argument here, and getValue returns
  // a reference to it rather than a copy.
  s32 value;
};

// Declares nothing past the macro, so between two flags only interpolateLinear is offered.
class CPropertyDataBool : public IPropertyData {
  QUARL_PLAIN_PROPERTY_KIND(CPropertyDataBool, bool)

private:
  bool value;
};

class CPropertyDataFloat : public IPropertyData {
  QUARL_PLAIN_PROPERTY_KIND(CPropertyDataFloat, f32)
  bool interpolate(const IPropertyData& to, IPropertyData& out, f32 t, s32 easing, f32 p1,
                   f32 p2) const override;

private:
  f32 value;
};

// Holds the colour as SColor. CPropertyDataColorf holds the SColorf form as a separate kind with
// its own overrides.
class CPropertyDataColor : public IPropertyData {
  QUARL_PLAIN_PROPERTY_KIND(CPropertyDataColor, SColor)

private:
  SColor value;
};

class CPropertyDataColorf : public IPropertyData {
  QUARL_PLAIN_PROPERTY_KIND(CPropertyDataColorf, SColorf)

private:
  SColorf value;
};

class CPropertyDataVector2d : public IPropertyData {
  QUARL_PLAIN_PROPERTY_KIND(CPropertyDataVector2d, vector2df)
  bool interpolate(const IPropertyData& to, IPropertyData& out, f32 t, s32 easing, f32 p1,
                   f32 p2) const override;

private:
  vector2df value;
};

class CPropertyDataVector3d : public IPropertyData {
  QUARL_PLAIN_PROPERTY_KIND(CPropertyDataVector3d, vector3df)
  bool interpolate(const IPropertyData& to, IPropertyData& out, f32 t, s32 easing, f32 p1,
                   f32 p2) const override;

private:
  vector3df value;
};

// Holds a rectf given by its two corners, so its width and height follow from them rather than
// being stored.
class CPropertyDataRect : public IPropertyData {
  QUARL_PLAIN_PROPERTY_KIND(CPropertyDataRect, rectf)

private:
  rectf value;
};

// Besides the narrow toString and fromString from the macro, each text kind also overrides the
// wide pair, toStringW and fromStringW.
class CPropertyDataString : public IPropertyData {
  QUARL_PLAIN_PROPERTY_KIND(CPropertyDataString, stringc)
  void toStringW(stringw& out) const override;
  void fromStringW(const stringw& text) override;

private:
  stringc value;
};

class CPropertyDataStringW : public IPropertyData {
  QUARL_PLAIN_PROPERTY_KIND(CPropertyDataStringW, stringw)
  void toStringW(stringw& out) const override;
  void fromStringW(const stringw& text) override;

private:
  stringw value;
};

// Has no text form: the list travels only as its XML element list.
class CPropertyDataStringWArray : public IPropertyData {
  // getValue comes in two forms here: the const one from the macro, and a non-const one below that
  // lets callers change the list in place.
  QUARL_PLAIN_PROPERTY_KIND(CPropertyDataStringWArray, array<stringw>)
  array<stringw>& getValue() { return value; }
  void toStringW(stringw& out) const override;
  void fromStringW(const stringw& text) override;
  // The XML pair carries the list. writeXml takes the element name to write under as its name
  // argument.
  void readXml(io::IXMLReader& reader) override;
  void writeXml(io::IXMLWriter& writer, const stringc& name) const override;

private:
  // setValue replaces the whole list, while the non-const getValue edits this very array.
  array<stringw> value;
};

#undef QUARL_PLAIN_PROPERTY_KIND

}  // namespace quarl
