/*
 * Tests for CPropertyCollection. They cover reading entries from an XML element, writing them back
 * as exact UTF-16 text, name lookup when names repeat, removal, cloning and the reference counts
 * of held values. Helpers write a collection to an in-memory virtual file and decode its
 * little-endian bytes into UTF-16 units. Other helpers build readers over copies of ASCII or
 * UTF-16 text. readFromXml is called with the reader already standing on the collection element,
 * so each read first moves there. Written text is compared through show, so control characters and
 * non-ASCII units appear spelled out in a failure message.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/EngineServices.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/IXMLWriter.h"
#include "engine/core/PropertyCollection.h"
#include "engine/core/PropertyDataFactory.h"
#include "engine/core/PropertyDataTypes.h"
#include "engine/platform/MemoryFile.h"
#include "engine/platform/VirtualFile.h"
#include "engine/platform/XMLReader.h"
#include "engine/platform/XMLWriter.h"
#include "tests/properties/PropertyTestSupport.h"

using namespace quarl;
using namespace quarl::io;

namespace {

using quarl::test::intValue;

// UTF-16 text as ASCII with the control and non-ASCII units spelled out, so a failed
// comparison shows where the bytes differ.
std::string show(const std::u16string& text) {
  std::string out;
  // For the units a, U+00E9 and CR the result is a, then the six characters of the escape for
  // U+00E9, then a backslash and r.
  for (char16_t c : text) {
    if (c == u'\r')
      out += "\\r";
    else if (c == u'\n')
      out += "\\n";
    else if (c == u'\t')
      out += "\\t";
    else if (c >= 0x20 && c < 0x7F)
      out += static_cast<char>(c);
    else {
      // Sixteen bytes hold the six characters of the escape plus the terminator, and every
      // char16_t fits in four hex digits.
      char buffer[16];
      std::snprintf(buffer, sizeof(buffer), "\\u%04X", static_cast<unsigned>(c));
      out += buffer;
    }
  }
  return out;
}

// Everything written, as UTF-16 units (the writer writes little-endian units).
std::u16string writeCollection(const CPropertyCollection& collection, bool header, const stringw& element,
                               bool writeElement) {
  // Both the file and the writer are reference counted, so the test drops each one when it has
  // finished with it.
  CVirtualFile* file = new CVirtualFile(stringw(u"memory.xml"), 64);
  IXMLWriter* writer = createXMLWriter(file);
  EXPECT_TRUE(collection.writeToXml(writer, header, element, writeElement));
  EXPECT_FALSE(writer->hasFailed());
  // The writer is dropped before the file is read back, so reading sees everything it wrote.
  writer->drop();
  // The size is in bytes, and each UTF-16 unit takes two of them.
  const s32 size = file->getSize();
  std::vector<u8> bytes(static_cast<size_t>(size));
  file->seek(0);
  EXPECT_EQ(file->read(bytes.data(), size), size);
  file->drop();
  std::u16string text;
  // The test i + 1 < size stops before a trailing odd byte, so a size of 5 decodes two units. The
  // low byte comes first, so the bytes 0x3C 0x00 give u'<'.
  for (s32 i = 0; i + 1 < size; i += 2)
    text += static_cast<char16_t>(bytes[static_cast<size_t>(i)] | bytes[static_cast<size_t>(i) + 1] << 8);
  return text;
}

// Writes a whole Properties element without the XML header, which is the form most tests compare
// against.
std::u16string writeProperties(const CPropertyCollection& collection) {
  return writeCollection(collection, false, stringw(), true);
}

// A reader over a copy of the bytes.
RefHolder<IXMLReader> openReader(const void* data, size_t size) {
  u8* copy = new u8[size];
  std::memcpy(copy, data, size);
  IReadFile* file = createMemoryReadFile(copy, static_cast<s32>(size), stringw(u"memory.xml"), true);
  RefHolder<IXMLReader> reader(createXMLReader(file));
  file->drop();
  return reader;
}

RefHolder<IXMLReader> openReader(const std::string& xml) { return openReader(xml.data(), xml.size()); }

// Each unit is encoded as two bytes, low byte first, matching what writeCollection decodes, so
// written text can be read straight back; no byte order mark is added here.
RefHolder<IXMLReader> openReader(const std::u16string& xml) {
  std::vector<u8> bytes;
  for (char16_t c : xml) {
    bytes.push_back(static_cast<u8>(c & 0xFF));
    bytes.push_back(static_cast<u8>(c >> 8));
  }
  return openReader(bytes.data(), bytes.size());
}

// Moves to the first element, where readFromXml expects to stand.
void toFirstElement(IXMLReader* reader) {
  // Skips any declaration, comments or text and stops on the first element node. A document with
  // no element fails the current test.
  while (reader->read())
    if (reader->getNodeType() == EXN_ELEMENT) return;
  FAIL() << "no element in the document";
}

// Reads the first element of the document as a collection.
bool readText(CPropertyCollection& collection, const std::string& xml, bool checkName = true,
              const stringw& element = stringw()) {
  // The RefHolder keeps the reader alive for the read and releases it when readText returns.
  RefHolder<IXMLReader> reader = openReader(xml);
  toFirstElement(reader.get());
  return collection.readFromXml(reader.get(), checkName, element);
}

// Gives the names in storage order, duplicates included, so tests can check both order and
// positions.
std::vector<std::string> entryNames(const CPropertyCollection& collection) {
  std::vector<std::string> names;
  for (u32 i = 0; i < collection.getCount(); ++i) names.push_back(collection.getNameAt(i).c_str());
  return names;
}

}  // namespace

TEST(PropertyCollection, DuplicateNamesAreBothKeptAndWrittenBack) {
  CPropertyCollection c;
  // Both A entries are kept in document order, and lookups by name resolve to the later one.
  ASSERT_TRUE(readText(c, "<Properties><int Name=\"A\" Value=\"1\"/><int Name=\"A\" Value=\"2\"/></Properties>"));
  ASSERT_EQ(c.getCount(), 2u);
  EXPECT_EQ(c.getInt("A"), 2);
  // findIndex gives the last entry with the name, index 1, while index 0 still holds the first
  // value.
  EXPECT_EQ(c.findIndex("A"), 1);
  EXPECT_EQ(propertyToInt(c.getAt(0)), 1);
  EXPECT_EQ(show(writeProperties(c)),
            "<Properties>\\r\\n"
            "\\t<int Name=\"A\" Value=\"1\" />\\r\\n"
            "\\t<int Name=\"A\" Value=\"2\" />\\r\\n"
            "</Properties>\\r\\n");

  // setProperty replaces the entry the name finds, the last one.
  c.setInt("A", 3);
  EXPECT_EQ(propertyToInt(c.getAt(0)), 1);
  EXPECT_EQ(propertyToInt(c.getAt(1)), 3);

  // With the last one gone, the earlier entry is found again.
  c.removeAt(1);
  EXPECT_EQ(c.getCount(), 1u);
  // After removal only one A remains, so the name now resolves to index 0 with value 1.
  EXPECT_EQ(c.getInt("A"), 1);
}

TEST(PropertyCollection, RemovalRebuildsTheNameMap) {
  CPropertyCollection c;
  c.setInt("A", 1);
  c.setInt("B", 2);
  c.setInt("A2", 3);
  // addProperty appends even when the name exists, so a second B lands at index 3, whereas setInt
  // would replace the existing B.
  c.addProperty("B", intValue(4));
  c.setInt("C", 5);

  c.removeAt(0);  // every later index moves down
  // Removing index 0 shifts every later entry down by one, and the lookups below must follow the
  // new positions.
  EXPECT_EQ(entryNames(c), (std::vector<std::string>{"B", "A2", "B", "C"}));
  EXPECT_FALSE(c.hasProperty("A"));
  EXPECT_EQ(c.findIndex("A2"), 1);
  EXPECT_EQ(c.findIndex("B"), 2);
  EXPECT_EQ(c.findIndex("C"), 3);
  EXPECT_EQ(c.getInt("C"), 5);

  c.removeProperty("B");  // the entry the name finds: the second B
  EXPECT_EQ(entryNames(c), (std::vector<std::string>{"B", "A2", "C"}));
  EXPECT_EQ(c.getInt("B"), 2);
  EXPECT_EQ(c.findIndex("C"), 2);

  // Out of range and unknown names change nothing.
  c.removeAt(3);
  c.removeProperty("Missing");
  c.setPropertyAt(3, intValue(9));
  EXPECT_EQ(entryNames(c), (std::vector<std::string>{"B", "A2", "C"}));
  // Reading past the end gives an empty holder and an empty name rather than failing.
  EXPECT_TRUE(c.getAt(3).isNull());
  EXPECT_TRUE(c.getNameAt(3).empty());
}

TEST(PropertyCollection, SettingAnExistingNameKeepsItsPosition) {
  CPropertyCollection c;
  c.setInt("A", 1);
  c.setString("B", "old");
  c.setBool("C", true);
  c.setFloat("B", 2.5f);  // another kind replaces the value in place
  // B keeps its middle slot but is written with the float element name and the new value.
  EXPECT_EQ(show(writeProperties(c)),
            "<Properties>\\r\\n"
            "\\t<int Name=\"A\" Value=\"1\" />\\r\\n"
            "\\t<float Name=\"B\" Value=\"2.5\" />\\r\\n"
            "\\t<bool Name=\"C\" Value=\"true\" />\\r\\n"
            "</Properties>\\r\\n");
}

TEST(PropertyCollection, UnknownTypeLeavesAnEntryWithoutValue) {
  CPropertyCollection c;
  // Element names choose the value kind and are case-sensitive. Int matches no kind, so X is added
  // without a value, while Y after it is read normally.
  ASSERT_TRUE(readText(c,
                       "<Properties>"
                       "<Int Name=\"X\" Value=\"5\"/>"
                       "<int Name=\"Y\" Value=\"6\"/>"
                       "</Properties>"));
  EXPECT_EQ(entryNames(c), (std::vector<std::string>{"X", "Y"}));
  EXPECT_TRUE(c.hasProperty("X"));
  EXPECT_TRUE(c.getProperty("X").isNull());
  // Typed getters on an entry without a value return the kind's zero: 0 for int and the empty
  // string for text.
  EXPECT_EQ(c.getInt("X"), 0);
  EXPECT_EQ(c.getString("X"), "");
  EXPECT_EQ(c.getInt("Y"), 6);

  // Entries without a value are not written, and a clone keeps them empty.
  EXPECT_EQ(show(writeProperties(c)),
            "<Properties>\\r\\n"
            "\\t<int Name=\"Y\" Value=\"6\" />\\r\\n"
            "</Properties>\\r\\n");
  RefHolder<CPropertyCollection> copy(c.clone());
  EXPECT_EQ(entryNames(*copy.get()), entryNames(c));
  // The clone carries the empty entry over by name, still without a value.
  EXPECT_TRUE(copy->hasProperty("X"));
  EXPECT_TRUE(copy->getProperty("X").isNull());
}

TEST(PropertyCollection, ElementsWithoutANameAddNothing) {
  const char* const cases[] = {
      "<int Value=\"1\"/>",
      "<int Name=\"\" Value=\"1\"/>",
      "<int name=\"A\" Value=\"1\"/>",  // attribute names are case-sensitive
      "<Unknown Value=\"1\"/>",
      "<stringwArray><stringw Name=\"Inner\" Value=\"a\"/></stringwArray>",  // read to its end, then dropped
  };
  // Each case is followed by a valid bool element. This shows that reading carries on past an
  // element that adds nothing.
  for (const char* element : cases) {
    CPropertyCollection c;
    const std::string xml = std::string("<Properties>") + element + "<bool Name=\"After\" Value=\"true\"/></Properties>";
    ASSERT_TRUE(readText(c, xml)) << element;
    EXPECT_EQ(entryNames(c), (std::vector<std::string>{"After"})) << element;
    EXPECT_TRUE(c.getBool("After")) << element;
  }
}

TEST(PropertyCollection, MissingValueGivesTheKindsZero) {
  CPropertyCollection c;
  ASSERT_TRUE(readText(c,
                       "<Properties><int Name=\"I\"/><bool Name=\"B\"/><float Name=\"F\"/>"
                       "<string Name=\"S\"/></Properties>"));
  EXPECT_EQ(entryNames(c), (std::vector<std::string>{"I", "B", "F", "S"}));
  EXPECT_EQ(c.getInt("I"), 0);
  EXPECT_FALSE(c.getBool("B"));
  EXPECT_EQ(c.getFloat("F"), 0.0f);
  EXPECT_EQ(c.getString("S"), "");
  // A string element with no Value still gets a value object, unlike an element of an unknown
  // kind.
  EXPECT_FALSE(c.getProperty("S").isNull());
}

TEST(PropertyCollection, ElementNameCheck) {
  CPropertyCollection c;
  c.setInt("Old", 1);
  // The wrong element still empties the collection.
  EXPECT_FALSE(readText(c, "<Settings><int Name=\"A\" Value=\"1\"/></Settings>"));
  // The collection is emptied even though the read fails.
  EXPECT_EQ(c.getCount(), 0u);
  EXPECT_FALSE(readText(c, "<properties><int Name=\"A\" Value=\"1\"/></properties>"));  // case-sensitive
  EXPECT_EQ(c.getCount(), 0u);

  // When an element name is given, the check compares against it instead of Properties.
  EXPECT_TRUE(readText(c, "<Settings><int Name=\"A\" Value=\"1\"/></Settings>", true, stringw(u"Settings")));
  EXPECT_EQ(c.getInt("A"), 1);
  // Without the check any element is read.
  EXPECT_TRUE(readText(c, "<Other><int Name=\"B\" Value=\"2\"/></Other>", false, stringw(u"Other")));
  // Each read replaces the earlier contents, so A from the previous read is gone.
  EXPECT_EQ(entryNames(c), (std::vector<std::string>{"B"}));
}

TEST(PropertyCollection, NullReaderOrWriterChangesNothing) {
  CPropertyCollection c;
  c.setInt("A", 1);
  // For a null reader, false is returned and the existing entry stays.
  EXPECT_FALSE(c.readFromXml(nullptr, true, stringw()));
  EXPECT_EQ(c.getInt("A"), 1);
  EXPECT_FALSE(c.writeToXml(nullptr, true, stringw(), true));
}

TEST(PropertyCollection, EmptyElementGivesAnEmptyCollection) {
  // A self-closing tag with or without a space and an opening and closing pair all read as empty.
  // Each read also clears the Old entry set before it.
  for (const char* xml : {"<Properties/>", "<Properties />", "<Properties></Properties>"}) {
    CPropertyCollection c;
    c.setInt("Old", 1);
    EXPECT_TRUE(readText(c, xml)) << xml;
    EXPECT_EQ(c.getCount(), 0u) << xml;
  }
  // An empty collection element ends at once: the following sibling is not read into it.
  CPropertyCollection c;
  RefHolder<IXMLReader> reader = openReader(std::string("<Root><Properties/><int Name=\"A\" Value=\"1\"/></Root>"));
  toFirstElement(reader.get());
  // Steps from Root onto the Properties element, the position readFromXml expects.
  ASSERT_TRUE(reader->read());
  ASSERT_EQ(reader->getNodeName(), u"Properties");
  EXPECT_TRUE(c.readFromXml(reader.get(), true, stringw()));
  EXPECT_EQ(c.getCount(), 0u);
}

TEST(PropertyCollection, DocumentEndingEarlyKeepsWhatWasRead) {
  CPropertyCollection c;
  // The document has no closing tags, yet the read succeeds and keeps the two entries read before
  // the end.
  EXPECT_TRUE(readText(c, "<Properties><int Name=\"A\" Value=\"1\"/><bool Name=\"B\" Value=\"true\"/>"));
  EXPECT_EQ(entryNames(c), (std::vector<std::string>{"A", "B"}));
  EXPECT_TRUE(c.getBool("B"));
}

TEST(PropertyCollection, ReadingStopsAtItsOwnElementEnd) {
  RefHolder<IXMLReader> reader = openReader(std::string(
      "<Root>\n"
      "  <Properties>\n"
      "    <!-- a comment --> text\n"
      "    <stringwArray Name=\"List\"><stringw Value=\"a\"/><stringw Value=\"b\"/></stringwArray>\n"
      "    <Group></Group>\n"
      "    <int Name=\"N\" Value=\"7\"/>\n"
      "  </Properties>\n"
      "  <int Name=\"Outside\" Value=\"1\"/>\n"
      "</Root>\n"));
  toFirstElement(reader.get());
  // Moves from Root to the next element, Properties, passing the whitespace text between them.
  while (reader->read() && reader->getNodeType() != EXN_ELEMENT) {
  }
  CPropertyCollection c;
  // The comment, the loose text and the unnamed Group element add nothing.
  ASSERT_TRUE(c.readFromXml(reader.get(), true, stringw()));
  // The list read its items up to its own end, and the collection went on after it.
  EXPECT_EQ(entryNames(c), (std::vector<std::string>{"List", "N"}));
  EXPECT_EQ(propertyToStringWArray(c.getProperty("List")).size(), 2u);
  EXPECT_EQ(c.getInt("N"), 7);
  // The reader is left on the collection's own closing tag, so the Outside element after it is not
  // consumed.
  EXPECT_EQ(reader->getNodeType(), EXN_ELEMENT_END);
  EXPECT_EQ(reader->getNodeName(), u"Properties");
}

TEST(PropertyCollection, WritesExactBytes) {
  CPropertyCollection empty;
  // With header true, the output starts with the byte order mark U+FEFF and the XML declaration.
  // Lines end with CR LF and children are indented by one tab.
  EXPECT_EQ(show(writeCollection(empty, true, stringw(), true)),
            "\\uFEFF<?xml version=\"1.0\"?>\\r\\n"
            "<Properties>\\r\\n"
            "</Properties>\\r\\n");

  CPropertyCollection c;
  c.setBool("Visible", false);
  PropertyHolder position;
  makeVector3dProperty(position, vector3df(100, 200, 0));
  c.setProperty("Position", position);
  c.setColor("Tint", SColor(0xFF336699));
  // On writing, the ampersand, less-than sign and double quote become entities, while U+00E9 is
  // written as the unit itself.
  c.setStringW("Title", stringw(u"a&b<\"c\u00E9"));
  // An entry without a value is skipped on writing, so Nothing never appears in the output.
  c.addProperty("Nothing", PropertyHolder());
  EXPECT_EQ(show(writeCollection(c, true, stringw(), true)),
            "\\uFEFF<?xml version=\"1.0\"?>\\r\\n"
            "<Properties>\\r\\n"
            "\\t<bool Name=\"Visible\" Value=\"false\" />\\r\\n"
            "\\t<vector3d Name=\"Position\" Value=\"100;200;0\" />\\r\\n"
            "\\t<color Name=\"Tint\" Value=\"ff336699\" />\\r\\n"
            "\\t<stringw Name=\"Title\" Value=\"a&amp;b&lt;&quot;c\\u00E9\" />\\r\\n"
            "</Properties>\\r\\n");

  // Children only, at the writer's depth: how a nested collection is written.
  CPropertyCollection small;
  small.setInt("A", -1);
  // With writeElement false the element name is ignored and only the children are written. They
  // get no indent at the writer's starting depth.
  EXPECT_EQ(show(writeCollection(small, false, stringw(u"Ignored"), false)),
            "<int Name=\"A\" Value=\"-1\" />\\r\\n");
  EXPECT_EQ(show(writeCollection(small, false, stringw(u"Settings"), true)),
            "<Settings>\\r\\n"
            "\\t<int Name=\"A\" Value=\"-1\" />\\r\\n"
            "</Settings>\\r\\n");
}

TEST(PropertyCollection, WriteReadRoundTripKeepsEveryPlainKind) {
  struct Case {
    const char* name;
    const char16_t* typeName;
    const char16_t* text;
  };
  // The texts cover the int minimum, XML special characters, CR LF, non-ASCII units and an empty
  // string, so both escaping and number limits go through the round trip.
  const Case cases[] = {
      {"Int", u"int", u"-2147483648"},
      {"Bool", u"bool", u"true"},
      {"Float", u"float", u"0.125"},
      {"Color", u"color", u"80ff0001"},
      {"Colorf", u"colorf", u"1;0.5;0;0.25"},
      {"Vector2d", u"vector2d", u"12;-3.5"},
      {"Vector3d", u"vector3d", u"1;2;-3"},
      {"Rect", u"rect", u"0;0;64;32"},
      {"String", u"string", u"a & b < c \"quoted\" 'single'"},
      {"StringW", u"stringw", u"line\r\nbreak \u00E9\u4E2D>"},
      {"Empty", u"string", u""},
  };
  // Linking the collection brings the factory's service with it.
  CPropertyDataFactory* factory = EngineServices::get()->getPropertyDataFactory();
  // The factory comes from the engine services with no set-up in the test.
  ASSERT_NE(factory, nullptr);
  CPropertyCollection source;
  for (const Case& c : cases) {
    PropertyHolder value(factory->create(stringw(c.typeName), nullptr));
    ASSERT_FALSE(value.isNull()) << c.name;
    value->fromStringW(stringw(c.text));
    source.addProperty(c.name, value);
  }
  PropertyHolder list(new CPropertyDataStringWArray());
  // The list holds one item with markup characters and one empty item. After follows the list to
  // check that reading resumes past the list's end.
  castToPropertyDataStringWArray(list.get())->getValue().push_back(stringw(u"first & <second>"));
  castToPropertyDataStringWArray(list.get())->getValue().push_back(stringw(u""));
  source.addProperty("List", list);
  source.setInt("After", 3);

  const std::u16string text = writeCollection(source, true, stringw(), true);
  // The written text begins with the byte order mark, and openReader passes it through as ordinary
  // bytes.
  RefHolder<IXMLReader> reader = openReader(text);
  toFirstElement(reader.get());
  CPropertyCollection copy;
  ASSERT_TRUE(copy.readFromXml(reader.get(), true, stringw()));

  ASSERT_EQ(entryNames(copy), entryNames(source));
  for (u32 i = 0; i < source.getCount(); ++i) {
    const PropertyHolder a = source.getAt(i);
    const PropertyHolder b = copy.getAt(i);
    ASSERT_FALSE(b.isNull()) << source.getNameAt(i).c_str();
    EXPECT_EQ(b->getTypeId(), a->getTypeId()) << source.getNameAt(i).c_str();
    // Each entry must match its source in kind and value, compared with equals rather than by
    // text.
    EXPECT_TRUE(a->equals(*b.get())) << source.getNameAt(i).c_str();
  }
  // Writing the copy gives the same document again.
  EXPECT_EQ(show(writeCollection(copy, true, stringw(), true)), show(text));
}

TEST(PropertyCollection, CloneIsIndependent) {
  // The pointer is only compared here, to check that the clone takes the same content manager.
  CPropertyCollection source(reinterpret_cast<IContentManager*>(0x1000));
  source.setInt("A", 1);
  source.setString("B", "text");
  RefHolder<CPropertyCollection> copy(source.clone());
  // The clone starts with a single reference, which the RefHolder takes over.
  EXPECT_EQ(copy->getReferenceCount(), 1);
  EXPECT_EQ(copy->getContentManager(), source.getContentManager());
  EXPECT_EQ(entryNames(*copy.get()), entryNames(source));
  // The value objects at index 0 differ, so the clone copies its values rather than sharing them.
  EXPECT_NE(copy->getAt(0).get(), source.getAt(0).get());

  // Changing a value object of the clone leaves the source alone.
  static_cast<CPropertyDataInt*>(copy->getAt(0).get())->setValue(5);
  copy->setString("B", "changed");
  copy->setInt("C", 3);
  EXPECT_EQ(source.getInt("A"), 1);
  EXPECT_EQ(source.getString("B"), "text");
  EXPECT_FALSE(source.hasProperty("C"));
  // The change made through the clone's value object shows up only in the clone.
  EXPECT_EQ(copy->getInt("A"), 5);
}

TEST(PropertyCollection, TypedAccessorsNeverConvertBetweenKinds) {
  CPropertyCollection c;
  c.setFloat("F", 0.5f);
  c.setInt("I", 7);
  c.setVector2d("V", vector2df(1, -2));
  // Text getters format any kind, so the float reads as 0.5 and the vector as 1;-2. Number and
  // bool getters give zero for a different kind.
  EXPECT_EQ(c.getString("F"), "0.5");
  EXPECT_EQ(c.getStringW("F"), u"0.5");
  EXPECT_EQ(c.getInt("F"), 0);
  EXPECT_EQ(c.getFloat("I"), 0.0f);
  EXPECT_FALSE(c.getBool("I"));
  EXPECT_EQ(c.getString("V"), "1;-2");
  // Absent names give the defaults.
  EXPECT_EQ(c.getInt("Missing"), 0);
  EXPECT_TRUE(c.getString("Missing").empty());
  EXPECT_TRUE(c.getProperty("Missing").isNull());
}

TEST(PropertyCollection, HoldsOneReferenceOfEachValue) {
  PropertyHolder value = intValue(1);
  {
    CPropertyCollection c;
    c.addProperty("A", value);
    c.addProperty("B", value);
    // Three references: the local holder plus one for each entry.
    EXPECT_EQ(value->getReferenceCount(), 3);
    c.removeAt(0);
    EXPECT_EQ(value->getReferenceCount(), 2);
    c.setProperty("B", intValue(2));
    // Replacing B's value releases the collection's last reference to it, leaving only the local
    // one.
    EXPECT_EQ(value->getReferenceCount(), 1);
    c.setPropertyAt(0, value);
    EXPECT_EQ(value->getReferenceCount(), 2);
  }
  // Destroying the collection released the reference it held.
  EXPECT_EQ(value->getReferenceCount(), 1);
}
