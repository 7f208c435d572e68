// Plain property values: text forms in both widths, comparison, cloning, linear interpolation,
// the value helpers, the factory, and the XML element each value reads and writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/EngineServices.h"
#include "engine/core/PropertyData.h"
#include "engine/core/PropertyDataFactory.h"
#include "engine/core/PropertyDataTypes.h"
#include "engine/core/Utf.h"
#include "engine/platform/VirtualFile.h"
#include "engine/platform/XMLReader.h"
#include "engine/platform/XMLWriter.h"

namespace quarl {
namespace {

// Converts wide text to UTF-8 so gtest can compare and print it as std::string.
std::string utf8(const stringw& text) { return utf16ToUtf8(text.c_str()); }

std::string text(const IPropertyData& value) {
  stringc out;
  value.toString(out);
  return out.c_str();
}

std::string wideText(const IPropertyData& value) {
  stringw out;
  value.toStringW(out);
  return utf8(out);
}

// Gives an empty holder when the factory does not know the type name.
PropertyHolder create(const CPropertyDataFactory& factory, const char16_t* typeName) {
  return PropertyHolder(factory.create(stringw(typeName), nullptr));
}

// --- the factory ---

TEST(PropertyDataFactory, CreatesEachPlainKindEmptyUnderItsExactTypeName) {
  struct Kind {
    const char16_t* typeName;
    s32 typeId;
    const char* className;
    const char* emptyText;
  };
  // Each row pairs a type name with its id, its class name and the text of a freshly made value.
  const Kind kinds[] = {
      {u"int", EPDT_INT, "CPropertyDataInt", "0"},
      {u"bool", EPDT_BOOL, "CPropertyDataBool", "false"},
      {u"float", EPDT_FLOAT, "CPropertyDataFloat", "0"},
      {u"color", EPDT_COLOR, "CPropertyDataColor", "00000000"},
      {u"colorf", EPDT_COLORF, "CPropertyDataColorf", "0;0;0;0"},
      {u"vector2d", EPDT_VECTOR2D, "CPropertyDataVector2d", "0;0"},
      {u"vector3d", EPDT_VECTOR3D, "CPropertyDataVector3d", "0;0;0"},
      {u"rect", EPDT_RECT, "CPropertyDataRect", "0;0;0;0"},
      {u"string", EPDT_STRING, "CPropertyDataString", ""},
      {u"stringw", EPDT_STRINGW, "CPropertyDataStringW", ""},
      {u"stringwArray", EPDT_STRINGW_ARRAY, "CPropertyDataStringWArray", ""},
  };
  CPropertyDataFactory factory;
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(utf16ToUtf8(kind.typeName));
    PropertyHolder value = create(factory, kind.typeName);
    ASSERT_FALSE(value.isNull());
    EXPECT_EQ(value->getReferenceCount(), 1);
    EXPECT_EQ(value->getTypeName(), kind.typeName);
    EXPECT_EQ(value->getTypeId(), kind.typeId);
    EXPECT_EQ(utf8(value->getClassName()), kind.className);
    EXPECT_EQ(text(*value.get()), kind.emptyText);
    // Every kind counts as a kind of EPDT_NONE. int is checked against float, so the negative
    // check never compares a kind with itself.
    EXPECT_TRUE(value->isKindOf(kind.typeId));
    EXPECT_TRUE(value->isKindOf(EPDT_NONE));
    EXPECT_FALSE(value->isKindOf(kind.typeId == EPDT_INT ? EPDT_FLOAT : EPDT_INT));
  }
}

TEST(PropertyDataFactory, KnowsTheContentKindsAndNothingElse) {
  CPropertyDataFactory factory;
  // Content kinds can also be created here, with a null content manager.
  const std::pair<const char16_t*, s32> contentKinds[] = {
      {u"properties", EPDT_PROPERTIES}, {u"atlasTexture", EPDT_ATLAS_TEXTURE}, {u"font", EPDT_FONT}, {u"sound", EPDT_SOUND}};
  for (const auto& [typeName, typeId] : contentKinds) {
    PropertyHolder value = create(factory, typeName);
    ASSERT_FALSE(value.isNull()) << utf16ToUtf8(typeName);
    EXPECT_EQ(value->getTypeId(), typeId);
  }
  // Type names must match exactly, so a different case, a trailing space, the empty name and none
  // all give null.
  for (const char16_t* unknown : {u"Float", u"Int", u"none", u"", u"float "}) {
    EXPECT_EQ(factory.create(stringw(unknown), nullptr), nullptr) << utf16ToUtf8(unknown);
  }
}

TEST(PropertyDataFactory, IsAnEngineServiceWithoutFurtherSetUp) {
  CPropertyDataFactory* factory = EngineServices::get()->getPropertyDataFactory();
  ASSERT_NE(factory, nullptr);
  PropertyHolder value = create(*factory, u"vector3d");
  ASSERT_FALSE(value.isNull());
  EXPECT_EQ(value->getTypeId(), EPDT_VECTOR3D);
}

// Factory functions for the registration test; both ignore the content manager.
IPropertyData* makeZeroInt(IContentManager*) { return new CPropertyDataInt(0); }
IPropertyData* makeSevenInt(IContentManager*) { return new CPropertyDataInt(7); }

TEST(PropertyDataFactory, FirstRegistrationOfANameWins) {
  CPropertyDataFactory factory;
  // int is already registered, so this call leaves the built-in creator in place and int still
  // makes 0.
  factory.registerType(stringw(u"int"), &makeSevenInt);
  EXPECT_EQ(text(*create(factory, u"int").get()), "0");
  // counter is new: the first registration makes sevens, and the second one is ignored.
  factory.registerType(stringw(u"counter"), &makeSevenInt);
  factory.registerType(stringw(u"counter"), &makeZeroInt);
  EXPECT_EQ(text(*create(factory, u"counter").get()), "7");
}

// --- text forms ---

TEST(PropertyData, FromStringThenToStringPerKind) {
  // Each case sets a freshly made value from input and expects the given text back. int skips
  // leading whitespace and one sign, stops at the first non-digit, clamps to the s32 range and
  // gives 0 with no digits. bool reads true only from exactly true.
  struct Case {
    const char16_t* typeName;
    const char* input;
    const char* expected;
  };
  const Case cases[] = {
      {u"int", "-42", "-42"},
      {u"int", "2147483648", "2147483647"},
      {u"int", "99999999999999999999999", "2147483647"},
      {u"int", "-2147483648", "-2147483648"},
      {u"int", "-2147483649", "-2147483648"},
      {u"int", "  -7xyz", "-7"},
      {u"int", " \t\n\v\f\r+12", "12"},
      {u"int", "x", "0"},
      {u"int", "-", "0"},
      {u"int", "", "0"},
      {u"bool", "true", "true"},
      {u"bool", "TRUE", "false"},
      {u"bool", "True", "false"},
      {u"bool", "1", "false"},
      {u"bool", "true ", "false"},
      {u"bool", "", "false"},
      {u"float", "0.5", "0.5"},
      {u"float", "3", "3"},
      {u"float", "-0", "-0"},
      {u"float", "-2.25xyz", "-2.25"},
      {u"float", " 1.5", "0"},
      {u"float", "+1", "0"},
      {u"color", "ff336699", "ff336699"},
      {u"color", "FF336699", "ff336699"},
      {u"color", "#ff0000", "00000000"},
      {u"colorf", "1;0.5;0;1", "1;0.5;0;1"},
      {u"vector2d", "12;-3.5", "12;-3.5"},
      {u"vector2d", "x=4 y=-6", "4;-6"},
      {u"vector3d", "1;2;3", "1;2;3"},
      {u"vector3d", "1;2", "1;2;0"},
      {u"rect", "0;0;64;32", "0;0;64;32"},
      {u"string", " any <text> ", " any <text> "},
      {u"stringw", "any text", "any text"},
      {u"stringwArray", "a;b", ""},
  };
  // float takes neither leading whitespace nor a plus sign, and it keeps -0. color takes eight hex
  // digits in either case and writes lower case, and a leading # gives zero. A missing vector3d
  // component is 0. stringwArray has no text form, so it stays empty.
  CPropertyDataFactory factory;
  for (const Case& c : cases) {
    SCOPED_TRACE(utf16ToUtf8(c.typeName) + " \"" + c.input + "\"");
    PropertyHolder narrow = create(factory, c.typeName);
    narrow->fromString(stringc(c.input));
    EXPECT_EQ(text(*narrow.get()), c.expected);
    // The narrow and wide text forms must agree for every case.
    EXPECT_EQ(wideText(*narrow.get()), c.expected);

    // The wide forms go through the same conversion.
    PropertyHolder wide = create(factory, c.typeName);
    wide->fromStringW(stringw(c.input));
    EXPECT_EQ(text(*wide.get()), c.expected);
    // The values made from text of the two widths must compare equal.
    EXPECT_TRUE(wide->equals(*narrow.get()));
  }
}

TEST(PropertyData, TextOfTheOtherWidthWidensBySignAndNarrowsToTheLowByte) {
  CPropertyDataString narrow(stringc("caf\xE9"));
  stringw widened;
  narrow.toStringW(widened);
  // The byte 0xE9 widens as a signed char, giving 0xFFE9 rather than 0x00E9.
  EXPECT_EQ(widened, u"caf\xFFE9");

  CPropertyDataStringW wide(stringw(u"\u20AC1"));
  stringc narrowed;
  wide.toString(narrowed);
  // Narrowing keeps only the low byte of each unit, so U+20AC becomes 0xAC.
  EXPECT_EQ(narrowed, "\xAC" "1");

  // Numbers read from wide text see only the low byte of each unit: U+0135 reads as '5'.
  CPropertyDataInt number;
  number.fromStringW(stringw(u"1\u0135"));
  EXPECT_EQ(number.getValue(), 15);
}

// --- comparison and cloning ---

TEST(PropertyData, EqualityIsExactExceptForThe3dVectorTolerance) {
  // Only the 3d vector allows a tolerance. A difference of 0.0000005 counts as equal, while
  // 0.00001 does not.
  EXPECT_TRUE(CPropertyDataVector3d(vector3df(1, 2, 3)).equals(CPropertyDataVector3d(vector3df(1.0000005f, 2, 3))));
  EXPECT_FALSE(CPropertyDataVector3d(vector3df(1, 2, 3)).equals(CPropertyDataVector3d(vector3df(1.00001f, 2, 3))));
  // The 2d vector, float, colorf and rect compare exactly, so the same small difference makes two
  // 2d vectors unequal.
  EXPECT_FALSE(CPropertyDataVector2d(vector2df(1, 2)).equals(CPropertyDataVector2d(vector2df(1.0000005f, 2))));
  EXPECT_FALSE(CPropertyDataFloat(1.0f).equals(CPropertyDataFloat(1.0000001f)));
  EXPECT_TRUE(CPropertyDataColorf(SColorf(1, 0.5f, 0, 1)).equals(CPropertyDataColorf(SColorf(1, 0.5f, 0, 1))));
  EXPECT_FALSE(CPropertyDataColorf(SColorf(1, 0.5f, 0, 1)).equals(CPropertyDataColorf(SColorf(1, 0.5f, 0, 0.99f))));
  EXPECT_FALSE(CPropertyDataRect(rectf(0, 0, 64, 32)).equals(CPropertyDataRect(rectf(0, 0, 64, 32.5f))));
  // String comparison is case-sensitive.
  EXPECT_FALSE(CPropertyDataString(stringc("a")).equals(CPropertyDataString(stringc("A"))));

  array<stringw> ab;
  ab.push_back(stringw(u"a"));
  ab.push_back(stringw(u"b"));
  array<stringw> abc = ab;
  abc.push_back(stringw(u"c"));
  array<stringw> ba;
  ba.push_back(stringw(u"b"));
  ba.push_back(stringw(u"a"));
  // Lists are equal only with the same length and the same items in the same order. The prefix
  // case is checked both ways round.
  EXPECT_TRUE(CPropertyDataStringWArray(ab).equals(CPropertyDataStringWArray(ab)));
  EXPECT_FALSE(CPropertyDataStringWArray(ab).equals(CPropertyDataStringWArray(abc)));
  EXPECT_FALSE(CPropertyDataStringWArray(abc).equals(CPropertyDataStringWArray(ab)));
  EXPECT_FALSE(CPropertyDataStringWArray(ab).equals(CPropertyDataStringWArray(ba)));
}

TEST(PropertyData, CloneIsAnIndependentEqualValueOfTheSameClass) {
  array<stringw> list;
  list.push_back(stringw(u"one"));
  std::vector<PropertyHolder> values = {
      PropertyHolder(new CPropertyDataInt(-42)),
      PropertyHolder(new CPropertyDataBool(true)),
      PropertyHolder(new CPropertyDataFloat(0.5f)),
      PropertyHolder(new CPropertyDataColor(SColor(0xff336699u))),
      PropertyHolder(new CPropertyDataColorf(SColorf(1, 0.5f, 0, 1))),
      PropertyHolder(new CPropertyDataVector2d(vector2df(12, -3.5f))),
      PropertyHolder(new CPropertyDataVector3d(vector3df(1, 2, 3))),
      PropertyHolder(new CPropertyDataRect(rectf(0, 0, 64, 32))),
      PropertyHolder(new CPropertyDataString(stringc("text"))),
      PropertyHolder(new CPropertyDataStringW(stringw(u"text"))),
      PropertyHolder(new CPropertyDataStringWArray(list)),
  };
  for (const PropertyHolder& value : values) {
    SCOPED_TRACE(utf8(value->getTypeName()));
    PropertyHolder copy(value->clone());
    ASSERT_FALSE(copy.isNull());
    // The clone is a new object of the same class, holding its own single reference.
    EXPECT_NE(copy.get(), value.get());
    EXPECT_EQ(copy->getReferenceCount(), 1);
    EXPECT_EQ(copy->getClassName(), value->getClassName());
    EXPECT_TRUE(copy->equals(*value.get()));
    EXPECT_EQ(text(*copy.get()), text(*value.get()));
  }

  // The clone's list is a separate copy, so pushing onto it leaves the original with one item.
  CPropertyDataStringWArray original(list);
  PropertyHolder copy(original.clone());
  castToPropertyDataStringWArray(copy.get())->getValue().push_back(stringw(u"two"));
  EXPECT_EQ(original.getValue().size(), 1u);
}

// --- linear interpolation ---

template <typename T, typename V>
bool interpolateLinearly(const V& from, const V& to, T& out, f32 t) {
  return T(from).interpolateLinear(T(to), out, t);
}

TEST(PropertyData, IntInterpolationTruncatesTheStepBeforeAddingTheStart) {
  struct Case {
    s32 from, to;
    f32 t;
    s32 expected;
  };
  // Worked through: 0 to 10 at 0.55 is a step of 5.5, truncated to 5. 10 to 0 is -5.5, truncated
  // to -5, plus 10 gives 5. 0 to -10 at 0.99 is -9.9, truncated to -9.
  const Case cases[] = {
      {0, 10, 0.55f, 5}, {10, 0, 0.55f, 5}, {0, 10, 1.0f, 10}, {0, -10, 0.99f, -9}, {-3, 3, 0.5f, 0}, {7, 7, 0.3f, 7},
  };
  for (const Case& c : cases) {
    CPropertyDataInt out(123);
    // Each of these cases reports true, including 7 to 7.
    EXPECT_TRUE(interpolateLinearly(c.from, c.to, out, c.t));
    EXPECT_EQ(out.getValue(), c.expected) << c.from << " -> " << c.to << " at " << c.t;
  }
}

TEST(PropertyData, BoolSwitchesOnlyAtExactlyTheEnd) {
  struct Case {
    bool from, to, outBefore;
    f32 t;
    bool expected, changed;
  };
  // Below t of exactly 1, out takes from; at exactly 1 it takes to; 1.5 does not count as the end.
  // The return value tells whether out's value changed.
  const Case cases[] = {
      {false, true, false, 0.999f, false, false},
      {false, true, true, 0.999f, false, true},
      {false, true, false, 1.0f, true, true},
      {false, true, true, 1.0f, true, false},
      {true, false, true, 1.5f, true, false},
  };
  for (const Case& c : cases) {
    CPropertyDataBool out(c.outBefore);
    EXPECT_EQ(interpolateLinearly(c.from, c.to, out, c.t), c.changed) << c.t;
    EXPECT_EQ(out.getValue(), c.expected) << c.t;
  }
}

TEST(PropertyData, TextsAndListsStepAtTheEndAndReportOnlyThen) {
  // Below 1 the text is left as it was, not set to from, and false is returned.
  for (f32 t : {0.5f, 0.999f}) {
    CPropertyDataString out(stringc("before"));
    EXPECT_FALSE(interpolateLinearly(stringc("a"), stringc("b"), out, t));
    EXPECT_EQ(out.getValue(), "before");
  }
  // Unlike bool, any t of 1 or more takes the end value.
  for (f32 t : {1.0f, 2.0f}) {
    CPropertyDataStringW out(stringw(u"before"));
    EXPECT_TRUE(interpolateLinearly(stringw(u"a"), stringw(u"b"), out, t));
    EXPECT_EQ(out.getValue(), u"b");
  }

  array<stringw> to;
  to.push_back(stringw(u"x"));
  array<stringw> before;
  before.push_back(stringw(u"old"));
  CPropertyDataStringWArray out(before);
  // The list follows the same rule: below 1 the old item stays, and at 1 the list becomes to.
  EXPECT_FALSE(interpolateLinearly(array<stringw>(), to, out, 0.9f));
  EXPECT_EQ(out.getValue()[0], u"old");
  EXPECT_TRUE(interpolateLinearly(array<stringw>(), to, out, 1.0f));
  ASSERT_EQ(out.getValue().size(), 1u);
  EXPECT_EQ(out.getValue()[0], u"x");
}

TEST(PropertyData, NumbersColoursVectorsAndRectsBlendLinearly) {
  CPropertyDataFloat f;
  EXPECT_TRUE(interpolateLinearly(2.0f, 4.0f, f, 0.25f));
  // 2 + (4 - 2) * 0.25 = 2.5.
  EXPECT_EQ(f.getValue(), 2.5f);

  // Each channel truncates: 255 * 0.5 gives 127.
  CPropertyDataColor c;
  EXPECT_TRUE(interpolateLinearly(SColor(255, 255, 0, 0), SColor(255, 0, 0, 255), c, 0.5f));
  EXPECT_EQ(c.getValue(), SColor(255, 127, 0, 127));
  EXPECT_TRUE(interpolateLinearly(SColor(255, 255, 0, 0), SColor(255, 0, 0, 255), c, 1.0f));
  EXPECT_EQ(c.getValue(), SColor(255, 0, 0, 255));

  CPropertyDataColorf cf;
  EXPECT_TRUE(interpolateLinearly(SColorf(0, 0, 0, 0), SColorf(1, 1, 1, 1), cf, 0.25f));
  // Each float channel is 0 + (1 - 0) * 0.25.
  EXPECT_EQ(cf.getValue(), SColorf(0.25f, 0.25f, 0.25f, 0.25f));

  CPropertyDataVector2d v2;
  EXPECT_TRUE(interpolateLinearly(vector2df(0, 10), vector2df(10, -10), v2, 0.5f));
  // At the halfway point x moves from 0 to 5 and y from 10 to 0.
  EXPECT_EQ(v2.getValue(), vector2df(5, 0));

  CPropertyDataVector3d v3;
  EXPECT_TRUE(interpolateLinearly(vector3df(0, 0, 100), vector3df(4, -8, 0), v3, 0.75f));
  // At 0.75: x is 4 * 0.75 = 3, y is -8 * 0.75 = -6, and z is 100 - 75 = 25.
  EXPECT_EQ(text(v3), "3;-6;25");

  CPropertyDataRect r;
  EXPECT_TRUE(interpolateLinearly(rectf(0, 0, 10, 20), rectf(10, 20, 30, 60), r, 0.5f));
  // Each edge moves halfway: 0 to 10 gives 5, 0 to 20 gives 10, 10 to 30 gives 20, and 20 to 60
  // gives 40.
  EXPECT_EQ(text(r), "5;10;20;40");
}

// --- helpers ---

TEST(PropertyData, ReadingHelpersGiveTheDefaultForOtherKindsAndEmptyHolders) {
  PropertyHolder empty;
  PropertyHolder wrong(new CPropertyDataString(stringc("12")));
  // An empty holder and a string holding 12 both read as each kind's default; the text is never
  // parsed into a number.
  for (const PropertyHolder* holder : {&empty, &wrong}) {
    EXPECT_EQ(propertyToInt(*holder), 0);
    EXPECT_FALSE(propertyToBool(*holder));
    EXPECT_EQ(propertyToFloat(*holder), 0.0f);
    EXPECT_EQ(propertyToColor(*holder), SColor());
    EXPECT_EQ(propertyToVector2d(*holder), vector2df());
    EXPECT_EQ(propertyToVector3d(*holder), vector3df());
    EXPECT_TRUE(propertyToStringWArray(*holder).empty());
  }
  // An int where a float is expected is not converted.
  PropertyHolder number;
  makeIntProperty(number, 5);
  EXPECT_EQ(propertyToFloat(number), 0.0f);
  EXPECT_EQ(castToPropertyDataStringWArray(number.get()), nullptr);
  // A null pointer casts to null as well.
  EXPECT_EQ(castToPropertyDataStringWArray(nullptr), nullptr);
}

TEST(PropertyData, MakingAndReadingBackEachKind) {
  PropertyHolder h;
  makeIntProperty(h, -9);
  EXPECT_EQ(propertyToInt(h), -9);
  // The holder owns the only reference to the newly made value.
  EXPECT_EQ(h->getReferenceCount(), 1);
  // Each make call replaces the holder's previous value with one of the new kind.
  makeBoolProperty(h, true);
  EXPECT_TRUE(propertyToBool(h));
  makeFloatProperty(h, 0.5f);
  EXPECT_EQ(propertyToFloat(h), 0.5f);
  makeColorProperty(h, SColor(0x80112233u));
  EXPECT_EQ(propertyToColor(h), SColor(0x80112233u));
  makeVector2dProperty(h, vector2df(1, -2));
  EXPECT_EQ(propertyToVector2d(h), vector2df(1, -2));
  makeVector3dProperty(h, vector3df(1, -2, 3));
  EXPECT_EQ(propertyToVector3d(h), vector3df(1, -2, 3));
  makeStringProperty(h, stringc("narrow"));
  EXPECT_EQ(propertyAsString(h), "narrow");
  makeStringWProperty(h, stringw(u"wide"));
  EXPECT_EQ(propertyAsStringW(h), u"wide");
  // propertyAsString also gives the narrow text of a wide string.
  EXPECT_EQ(propertyAsString(h), "wide");

  array<stringw> list;
  list.push_back(stringw(u"a"));
  h.reset(new CPropertyDataStringWArray(list));
  ASSERT_EQ(castToPropertyDataStringWArray(h.get()), h.get());
  ASSERT_EQ(propertyToStringWArray(h).size(), 1u);
  EXPECT_EQ(propertyToStringWArray(h)[0], u"a");

  PropertyHolder empty;
  // Empty holders give empty text in both widths.
  EXPECT_EQ(propertyAsString(empty), "");
  EXPECT_EQ(propertyAsStringW(empty), u"");
}

TEST(PropertyData, NamesTravelAsStringValues) {
  const NameId walk(stringc("PropertyDataWalk"));
  PropertyHolder h;
  // A name is stored as a string value that holds the name's text.
  makeNamePropertyString(h, walk);
  EXPECT_EQ(h->getTypeId(), EPDT_STRING);
  EXPECT_EQ(propertyAsString(h), "PropertyDataWalk");

  NameId back(stringc("something else"));
  // Reading back interns the text, which gives an id equal to walk.
  propertyToNameId(back, h);
  EXPECT_EQ(back, walk);

  // Any kind's narrow text is interned.
  makeIntProperty(h, 77);
  propertyToNameId(back, h);
  EXPECT_EQ(back.getName(), "77");

  makeStringProperty(h, stringc());
  propertyToNameId(back, h);
  // Empty text leaves back with id -1, and an empty holder does too.
  EXPECT_EQ(back.getId(), -1);
  propertyToNameId(back, PropertyHolder());
  EXPECT_EQ(back.getId(), -1);

  // An id never handed out gives the empty text.
  makeNamePropertyString(h, NameId(NameRegistry::get().getLastId() + 1000));
  EXPECT_EQ(propertyAsString(h), "");
}

// --- XML ---

// Runs body on a writer over a memory file and returns what it wrote, without a header.
template <typename Body>
std::u16string writeXml(Body body) {
  io::CVirtualFile* file = new io::CVirtualFile(stringw(u"value.xml"), 64);
  // The body lambda writes through the writer, which is dropped before the file is read back.
  io::IXMLWriter* writer = io::createXMLWriter(file);
  body(*writer);
  EXPECT_FALSE(writer->hasFailed());
  writer->drop();
  // The bytes are read into a string of the file's size and then paired, low byte first, into
  // UTF-16 units.
  std::string bytes(static_cast<size_t>(file->getSize()), '\0');
  EXPECT_TRUE(file->seek(0));
  EXPECT_EQ(file->read(bytes.data(), file->getSize()), file->getSize());
  file->drop();
  std::u16string units;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    units.push_back(static_cast<char16_t>(static_cast<u8>(bytes[i]) | static_cast<u8>(bytes[i + 1]) << 8));
  }
  return units;
}

// A reader standing on the first element of the document, stored as UTF-16LE with its mark.
io::IXMLReader* readerOnFirstElement(const std::u16string& document) {
  io::CVirtualFile* file = new io::CVirtualFile(stringw(u"value.xml"), 64);
  const std::u16string marked = u"\uFEFF" + document;
  for (char16_t unit : marked) {
    const u8 bytes[2] = {static_cast<u8>(unit & 0xFF), static_cast<u8>(unit >> 8)};
    // Each unit goes out as two bytes, low byte first.
    file->write(bytes, 2);
  }
  file->seek(0);
  io::IXMLReader* reader = io::createXMLReader(file);
  file->drop();
  // Skips the mark and any other nodes, stopping on the first element or at the end if there is
  // none.
  while (reader->read() && reader->getNodeType() != io::EXN_ELEMENT) {
  }
  // The caller owns the returned reader and must drop it.
  return reader;
}

TEST(PropertyDataXml, PlainValueIsOneEmptyElementWithNameAndValue) {
  CPropertyDataBool visible(true);
  // A plain value writes one self-closing element named by its type, with Name from the argument
  // and Value from its text. No line break follows unless the caller writes one.
  EXPECT_EQ(writeXml([&](io::IXMLWriter& w) { visible.writeXml(w, stringc("Visible")); }),
            u"<bool Name=\"Visible\" Value=\"true\" />");
  CPropertyDataVector3d position(vector3df(100, 200, 0));
  EXPECT_EQ(writeXml([&](io::IXMLWriter& w) { position.writeXml(w, stringc("Position")); }),
            u"<vector3d Name=\"Position\" Value=\"100;200;0\" />");
}

TEST(PropertyDataXml, EachPlainKindSurvivesAWriteAndReadCycle) {
  // The values include the int minimum, XML special characters, CR LF and non-ASCII text, all of
  // which must be escaped on writing and restored on reading.
  std::vector<PropertyHolder> values = {
      PropertyHolder(new CPropertyDataInt(-2147483647 - 1)),
      PropertyHolder(new CPropertyDataBool(true)),
      PropertyHolder(new CPropertyDataFloat(-0.125f)),
      PropertyHolder(new CPropertyDataColor(SColor(0x01abcdefu))),
      PropertyHolder(new CPropertyDataColorf(SColorf(1, 0.5f, 0.25f, 0))),
      PropertyHolder(new CPropertyDataVector2d(vector2df(12, -3.5f))),
      PropertyHolder(new CPropertyDataVector3d(vector3df(1, 2, 3))),
      PropertyHolder(new CPropertyDataRect(rectf(0, 0, 64, 32))),
      PropertyHolder(new CPropertyDataString(stringc("a & b < \"c\"\r\n"))),
      PropertyHolder(new CPropertyDataStringW(stringw(u"\u00e9\u4e2d & 'q'"))),
  };
  CPropertyDataFactory factory;
  for (const PropertyHolder& value : values) {
    SCOPED_TRACE(utf8(value->getTypeName()));
    const std::u16string written = writeXml([&](io::IXMLWriter& w) { value->writeXml(w, stringc("Entry")); });
    io::IXMLReader* reader = readerOnFirstElement(written);
    EXPECT_EQ(reader->getNodeName(), value->getTypeName());
    EXPECT_EQ(reader->getAttributeValue(stringw(u"Name")), u"Entry");
    // The element name is the type name, so the factory rebuilds the same kind from it.
    PropertyHolder back(factory.create(reader->getNodeName(), nullptr));
    ASSERT_FALSE(back.isNull());
    // readXml is called with the reader standing on the value's own element.
    back->readXml(*reader);
    reader->drop();
    EXPECT_TRUE(back->equals(*value.get())) << text(*back.get());
  }
}

TEST(PropertyDataXml, MissingValueAttributeReadsAsTheEmptyText) {
  io::IXMLReader* reader = readerOnFirstElement(u"<int Name=\"X\" />");
  CPropertyDataInt number(5);
  number.readXml(*reader);
  // With no Value attribute the int reads the empty text, which gives 0 and replaces the 5.
  EXPECT_EQ(number.getValue(), 0);
  reader->drop();
}

TEST(PropertyDataXml, StringListWritesOneChildPerText) {
  array<stringw> list;
  list.push_back(stringw(u"a"));
  list.push_back(stringw(u"b"));
  CPropertyDataStringWArray items(list);
  // Items are written as children with only a Value attribute, indented by one tab, and the list
  // closes with its own tag.
  EXPECT_EQ(writeXml([&](io::IXMLWriter& w) {
              items.writeXml(w, stringc("Items"));
              w.writeLineBreak();
            }),
            u"<stringwArray Name=\"Items\">\r\n"
            u"\t<stringw Value=\"a\" />\r\n"
            u"\t<stringw Value=\"b\" />\r\n"
            u"</stringwArray>\r\n");

  // Reading it back stops at the list's own end.
  const std::u16string written = writeXml([&](io::IXMLWriter& w) {
    w.writeElement(u"Properties");
    w.writeLineBreak();
    items.writeXml(w, stringc("Items"));
    w.writeLineBreak();
    w.writeElement(u"stringw", true, u"Value", u"outside");
    w.writeClosingTag(u"Properties");
  });
  io::IXMLReader* reader = readerOnFirstElement(written);
  // Moves forward until the reader stands on the list element.
  while (reader->getNodeName() != u"stringwArray" && reader->read()) {
  }
  CPropertyDataStringWArray back;
  back.readXml(*reader);
  EXPECT_TRUE(back.equals(items));
  // After readXml the reader stands on the list's closing tag, so the next reads reach the outside
  // element.
  ASSERT_TRUE(reader->read());
  while (reader->getNodeType() == io::EXN_TEXT) reader->read();
  // Attribute index 0 is the first attribute, Value.
  EXPECT_EQ(reader->getAttributeValue(0u), u"outside");
  reader->drop();
}

TEST(PropertyDataXml, StringListReadsTheFirstAttributeOfItsItemsAndSkipsTheRest) {
  io::IXMLReader* reader = readerOnFirstElement(
      u"<stringwArray Name=\"L\"><!-- note --><stringw Text=\"x\" Value=\"ignored\"/>loose text"
      u"<other Value=\"no\"/><stringw/><stringw Value=\"y\"></stringw></stringwArray>");
  array<stringw> before;
  before.push_back(stringw(u"stale"));
  CPropertyDataStringWArray list(before);
  // Only stringw children add items, each taken from its first attribute whatever that attribute's
  // name. Text gives x, a bare stringw gives the empty text, and the last gives y. The comment,
  // loose text and other are skipped, and the stale item is replaced.
  list.readXml(*reader);
  reader->drop();
  ASSERT_EQ(list.getValue().size(), 3u);
  EXPECT_EQ(list.getValue()[0], u"x");
  EXPECT_EQ(list.getValue()[1], u"");
  EXPECT_EQ(list.getValue()[2], u"y");

  // An empty element is an empty list, and nothing after it is read.
  reader = readerOnFirstElement(u"<stringwArray Name=\"L\"/><stringw Value=\"after\"/>");
  list.readXml(*reader);
  EXPECT_TRUE(list.getValue().empty());
  // The reader stays on the list element itself.
  EXPECT_EQ(reader->getNodeName(), u"stringwArray");
  reader->drop();
}

}  // namespace
}  // namespace quarl
