// The XML reader: node sequence, encodings, entities, markup kinds, attribute access, and
// malformed documents that must end without reading past the text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "engine/core/Utf.h"
#include "engine/platform/MemoryFile.h"
#include "engine/platform/XMLReader.h"
#include "tests/platform/PlatformTestSupport.h"
#include "tests/support/CountingAllocator.h"

namespace quarl::io {
namespace {

using Bytes = std::string;

// Copies the bytes into a buffer of its own; the final true gives that buffer to the memory file
// to free, so the caller's string may go away at once.
IReadFile* fileOver(const Bytes& bytes) {
  u8* copy = new u8[bytes.size() + 1];
  std::memcpy(copy, bytes.data(), bytes.size());
  return createMemoryReadFile(copy, static_cast<s32>(bytes.size()), stringw(u"doc.xml"), true);
}

// The file is dropped as soon as the reader exists; the caller owns the returned reader and must
// drop it.
IXMLReader* readerOver(const Bytes& bytes) {
  IReadFile* file = fileOver(bytes);
  IXMLReader* reader = createXMLReader(file);
  file->drop();
  return reader;
}

using test::utf8;

// One line per node, so whole documents compare as tables.
std::string describe(const IXMLReader& r) {
  // Taken first because every node kind prints its name, except an unknown node, which prints
  // none.
  const std::string name = utf8(r.getNodeName());
  switch (r.getNodeType()) {
    case EXN_ELEMENT: {
      std::string s = "<" + name;
      for (u32 i = 0; i < r.getAttributeCount(); ++i)
        s += " " + utf8(r.getAttributeName(i)) + "=" + utf8(r.getAttributeValue(i));
      // An empty element is shown as "/>", so "<b/>" and "<b>" differ in the comparisons.
      return s + (r.isEmptyElement() ? "/>" : ">");
    }
    case EXN_ELEMENT_END: return "</" + name + ">";
    case EXN_TEXT: return "text:" + name;
    case EXN_COMMENT: return "comment:" + name;
    case EXN_CDATA: return "cdata:" + name;
    case EXN_UNKNOWN: return "unknown";
    case EXN_NONE: return "none";
  }
  // Reached only for a type value outside the enumeration.
  return "bad type";
}

// Every node until read() is false, dropping the reader; a document that does not end is
// reported as such (each node after the first takes at least one character of the text).
std::vector<std::string> readThrough(IXMLReader* reader, std::size_t characters) {
  std::vector<std::string> nodes;
  while (reader->read()) {
    // Example: a 4-character text can give at most 5 nodes, so a reader still returning true after
    // 6 nodes is stopped and marked instead of looping forever.
    if (nodes.size() > characters + 1) {
      nodes.push_back("<<does not end>>");
      break;
    }
    nodes.push_back(describe(*reader));
  }
  // Dropping here means callers hand over the reader and never touch it again.
  reader->drop();
  return nodes;
}

// The byte count is used as the character bound; each encoding needs at least one byte per
// character, so the bound is never too small.
std::vector<std::string> readNodes(const Bytes& bytes) { return readThrough(readerOver(bytes), bytes.size()); }

using Nodes = std::vector<std::string>;

// --- encodings, built from UTF-16 text ---

Bytes utf16le(const std::u16string& s, bool mark = true) {
  // The mark FF FE comes first, then each unit low byte first: '<' (0x3C) becomes 3C 00.
  Bytes b = mark ? Bytes("\xFF\xFE") : Bytes();
  for (char16_t c : s) {
    b += static_cast<char>(c & 0xFF);
    b += static_cast<char>(c >> 8);
  }
  return b;
}
Bytes utf16be(const std::u16string& s) {
  // The mark FE FF comes first, then each unit high byte first: '<' becomes 00 3C.
  Bytes b("\xFE\xFF");
  for (char16_t c : s) {
    b += static_cast<char>(c >> 8);
    b += static_cast<char>(c & 0xFF);
  }
  return b;
}
Bytes utf32le(const std::u32string& s) {
  // The length is given because the mark holds zero bytes that would otherwise end the literal
  // early.
  Bytes b("\xFF\xFE\0\0", 4);
  for (char32_t c : s)
    for (int k = 0; k < 4; ++k) b += static_cast<char>((c >> (8 * k)) & 0xFF);
  return b;
}
Bytes utf32be(const std::u32string& s) {
  // Same mark bytes in reverse order, then each unit highest byte first.
  Bytes b("\0\0\xFE\xFF", 4);
  for (char32_t c : s)
    for (int k = 3; k >= 0; --k) b += static_cast<char>((c >> (8 * k)) & 0xFF);
  return b;
}
// Prefixes the UTF-8 mark EF BB BF, without which the reader takes the text as 8-bit.
Bytes utf8WithMark(const std::string& s) { return "\xEF\xBB\xBF" + s; }

// One text in every form the reader detects; 8-bit text holds only Latin-1 characters.
struct SEncoding {
  const char* name;
  Bytes (*encode)(const std::u16string& text);
};

// The 8-bit form keeps only the low byte of each unit, so it holds only characters up to U+00FF;
// the UTF-32 forms widen each UTF-16 unit, which is exact only for text without surrogates.
const SEncoding kEncodings[] = {
    {"8-bit",
     [](const std::u16string& s) {
       Bytes b;
       for (char16_t c : s) b += static_cast<char>(c);
       return b;
     }},
    {"UTF-8", [](const std::u16string& s) { return utf8WithMark(utf16ToUtf8(s.data(), static_cast<u32>(s.size()))); }},
    {"UTF-16 LE", [](const std::u16string& s) { return utf16le(s); }},
    {"UTF-16 BE", [](const std::u16string& s) { return utf16be(s); }},
    {"UTF-32 LE", [](const std::u16string& s) { return utf32le(std::u32string(s.begin(), s.end())); }},
    {"UTF-32 BE", [](const std::u16string& s) { return utf32be(std::u32string(s.begin(), s.end())); }},
};

// Compares the name pointers, so it works only for entries of kEncodings itself.
bool isLatin1(const SEncoding& encoding) { return encoding.name == kEncodings[0].name; }

// Tens of kilobytes of elements in any encoding, so the file is read in several steps and
// multi-byte characters lie across every kind of step boundary.
struct SLongDocument {
  std::u16string text;
  Nodes nodes;
};

SLongDocument longDocument(char16_t wide) {
  // The document opens with <r> directly followed by <e>, so no text node comes before the first
  // element.
  SLongDocument doc{u"<r>", {"<r>"}};
  const std::u16string value = std::u16string(u"\u00E9") + wide + u"&amp;";
  // Only the first two units, é and the wide character, are converted; "&amp;" becomes "&" in the
  // expected attribute value.
  const std::string described = utf16ToUtf8(value.data(), 2) + "&";
  // 3000 lines of some 30 characters each make tens of kilobytes; the "\r\n" between lines is two
  // blank characters and gives no text node.
  for (int i = 0; i < 3000; ++i) {
    doc.text += u"<e v='" + value + u"'>t\u00E9xt</e>\r\n";
    doc.nodes.insert(doc.nodes.end(), {"<e v=" + described + ">", "text:t\u00E9xt", "</e>"});
  }
  doc.text += u"</r>";
  doc.nodes.push_back("</r>");
  return doc;
}

// The "\r\n\t" after <a> is three characters and gives a text node; the "\r\n" before </a> is only
// two and is dropped.
const char* const kExample = "<a>\r\n\t<b/>\r\n</a>";

TEST(XMLReader, ExampleDocumentGivesElementTextEmptyElementAndEnd) {
  EXPECT_EQ(readNodes(kExample), (Nodes{"<a>", "text:\r\n\t", "<b/>", "</a>"}));
}

TEST(XMLReader, TrailingTextRepeatsTheLastNodeOnceThenEnds) {
  IXMLReader* r = readerOver(std::string(kExample) + "\r\n");
  // Four reads reach </a>, the last node of the example.
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(r->read());
  ASSERT_EQ(describe(*r), "</a>");
  EXPECT_TRUE(r->read());
  EXPECT_EQ(describe(*r), "</a>");
  EXPECT_FALSE(r->read());
  EXPECT_FALSE(r->read());
  r->drop();
}

TEST(XMLReader, EmptyOrNullInputGivesNoNodes) {
  // A null file gives no reader at all, while an empty file gives a reader with no nodes.
  EXPECT_EQ(createXMLReader(nullptr), nullptr);
  IXMLReader* r = readerOver("");
  // Before the first read the node type is EXN_NONE.
  EXPECT_EQ(r->getNodeType(), EXN_NONE);
  EXPECT_FALSE(r->read());
  r->drop();
}

TEST(XMLReader, EveryEncodingGivesTheSameNodes) {
  const std::u16string doc = u"<a v=\"\u00E9\u4E2D\">\r\n\t<b/>\r\n</a>";
  // The same document as UTF-32, written out separately because both characters fit in one unit.
  const std::u32string doc32 = U"<a v=\"\u00E9\u4E2D\">\r\n\t<b/>\r\n</a>";
  const Nodes expected{"<a v=\u00E9\u4E2D>", "text:\r\n\t", "<b/>", "</a>"};
  struct Case {
    const char* name;
    Bytes bytes;
  };
  const Case cases[] = {
      {"UTF-32 BE", utf32be(doc32)},
      {"UTF-32 LE", utf32le(doc32)},
      {"UTF-16 BE", utf16be(doc)},
      {"UTF-16 LE", utf16le(doc)},
      {"UTF-8", utf8WithMark("<a v=\"\xC3\xA9\xE4\xB8\xAD\">\r\n\t<b/>\r\n</a>")},
  };
  for (const Case& c : cases) EXPECT_EQ(readNodes(c.bytes), expected) << c.name;
}

TEST(XMLReader, DecodedCharactersKeepTheirValues) {
  struct Case {
    const char* name;
    Bytes bytes;
    std::u16string value;
  };
  // Worked cases: C3 then 41 gives (3 << 6) | 1 = 0xC1, then 41 is read again as 'A'; U+1F600 in
  // UTF-32 is 0x0001F600, of which 0xF600 remains; in UTF-16 it is the pair D83D DE00, kept as two
  // units.
  const Case cases[] = {
      // Without a mark every byte is the Latin-1 character of the same value, not sign-extended.
      {"8-bit", "<a v='\xE9\xFF'/>", u"\u00E9\u00FF"},
      {"UTF-8 two bytes", utf8WithMark("<a v='\xC3\xA9'/>"), u"\u00E9"},
      {"UTF-8 three bytes", utf8WithMark("<a v='\xEF\xBF\xBD'/>"), u"\uFFFD"},
      {"UTF-8 four bytes become '?'", utf8WithMark("<a v='\xF0\x9F\x98\x80!'/>"), u"?!"},
      // Bytes after a lead are taken unchecked, and a non-continuation one is read again.
      {"UTF-8 lead before ASCII", utf8WithMark("<a v='\xC3\x41'/>"), u"\u00C1A"},
      {"UTF-8 stray continuation", utf8WithMark("<a v='\x80x'/>"), u"x"},
      {"UTF-8 lead F8-FF", utf8WithMark("<a v='\xF8\xFF'/>"), u"??"},
      // UTF-32 keeps only the low 16 bits of each unit.
      {"UTF-32 beyond 16 bits", utf32le(U"<a v='\U0001F600'/>"), u"\uF600"},
      {"UTF-16 surrogates pass through", utf16le(u"<a v='\U0001F600'/>"), u"\U0001F600"},
  };
  for (const Case& c : cases) {
    IXMLReader* r = readerOver(c.bytes);
    ASSERT_TRUE(r->read()) << c.name;
    const stringw& v = r->getAttributeValue(stringw(u"v"));
    // Compares raw 16-bit units, so a surrogate pair counts as two.
    EXPECT_EQ(std::u16string(v.c_str(), v.size()), c.value) << c.name;
    r->drop();
  }
}

TEST(XMLReader, TextWithoutAMarkEndsAtTheFirstZeroByte) {
  // UTF-16 without its mark reads as 8-bit "<" and stops there.
  EXPECT_EQ(readNodes(utf16le(u"<r/>", false)), (Nodes{"<>"}));
  // The zero byte at index 4 ends the text, so <s/> after it is never read.
  EXPECT_EQ(readNodes(Bytes("<r/>\0<s/>", 9)), (Nodes{"<r/>"}));
  // The same holds for UTF-8 with its mark.
  EXPECT_EQ(readNodes(utf8WithMark(Bytes("<r/>\0<s/>", 9))), (Nodes{"<r/>"}));
}

TEST(XMLReader, ShortBlankTextIsDroppedOtherTextKept) {
  // Here blank text of two characters is dropped while the three-character "\r\n\t" below is kept.
  EXPECT_EQ(readNodes("<a> \t</a>"), (Nodes{"<a>", "</a>"}));
  EXPECT_EQ(readNodes("<a>\r\n\t</a>"), (Nodes{"<a>", "text:\r\n\t", "</a>"}));
  EXPECT_EQ(readNodes("<a>x</a>"), (Nodes{"<a>", "text:x", "</a>"}));
  EXPECT_EQ(readNodes("<a> x</a>"), (Nodes{"<a>", "text: x", "</a>"}));
  // Text before the first tag is kept as its own node.
  EXPECT_EQ(readNodes("lead<a/>"), (Nodes{"text:lead", "<a/>"}));
}

TEST(XMLReader, EntitiesAreReplacedInOnePass) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Only the built-in names, plus the exact forms "#xD;" and "#xA;", are replaced: "&#x20;", the
  // lower-case forms and the decimal "&#13;" stay as written, and "&amp;lt;" gives "&lt;" rather
  // than "<".
  const Case cases[] = {
      {"&amp;&#x20;&lt;", "&&#x20;<"},
      {"&amp;lt;", "&lt;"},
      {"&gt;&quot;&apos;", ">\"'"},
      {"a&#xD;&#xA;b", "a\r\nb"},
      {"&#xd;&#xa;&#13;", "&#xd;&#xa;&#13;"},
      {"&unknown; & &amp", "&unknown; & &amp"},
      {"&&amp;", "&&"},
      {"x&", "x&"},
      {"&lt", "&lt"},
      {"no entities", "no entities"},
  };
  for (const Case& c : cases) {
    // Each case is checked both in an attribute value and in element text.
    EXPECT_EQ(readNodes(std::string("<a v=\"") + c.in + "\"/>"), (Nodes{std::string("<a v=") + c.out + "/>"})) << c.in;
    EXPECT_EQ(readNodes(std::string("<a>") + c.in + "</a>")[1], std::string("text:") + c.out) << c.in;
  }
}

TEST(XMLReader, AddedSpecialCharacterIsUsedByEveryReader) {
  IXMLReader* first = readerOver("<a/>");
  // Each entry is the replacement character followed by the entity name without its '&', as the
  // seven built-in entries below show.
  const array<stringw>& table = first->getSpecialCharacters();
  const char16_t* const builtIn[] = {u"&amp;", u"<lt;", u">gt;", u"\"quot;", u"'apos;", u"\r#xD;", u"\n#xA;"};
  ASSERT_GE(table.size(), 7u);
  for (u32 i = 0; i < 7; ++i) EXPECT_TRUE(table[i] == builtIn[i]) << i;

  const u32 before = table.size();
  // Adds © for "&copy;"; an entry of a single character has no name and is ignored, as the size
  // check shows.
  first->addSpecialCharacter(stringw(u"\u00A9copy;"));
  first->addSpecialCharacter(stringw(u"x"));  // no entity name: ignored
  EXPECT_EQ(table.size(), before + 1);
  first->drop();

  // This reader is created after the first was dropped and still replaces "&copy;", so the added
  // entry is not tied to the reader that added it.
  EXPECT_EQ(readNodes("<a v='&copy;2024'/>"), (Nodes{"<a v=\u00A92024/>"}));
}

TEST(XMLReader, CDataKeepsItsContentAsWritten) {
  // Content runs to the first "]]>" and is kept as written: no entities are replaced and tags are
  // not parsed, and the lone "]] " stays in it.
  EXPECT_EQ(readNodes("<a><![CDATA[x &amp; <b> ]] ]]></a>"), (Nodes{"<a>", "cdata:x &amp; <b> ]] ", "</a>"}));
  EXPECT_EQ(readNodes("<![CDATA[]]>"), (Nodes{"cdata:"}));
  // A CDATA section that never ends gives an empty node.
  EXPECT_EQ(readNodes("<![CDATA[open"), (Nodes{"cdata:"}));
}

TEST(XMLReader, CommentsDropTwoCharactersOnEachSide) {
  EXPECT_EQ(readNodes("<!-- hi -->"), (Nodes{"comment: hi "}));
  EXPECT_EQ(readNodes("<!-- <b x='1'/> -->"), (Nodes{"comment: <b x='1'/> "}));
  // Two characters are dropped from each end of the text between "<!" and ">": "DOCTYPE x" loses
  // "DO" and " x", leaving "CTYPE".
  EXPECT_EQ(readNodes("<!DOCTYPE x>"), (Nodes{"comment:CTYPE"}));
  EXPECT_EQ(readNodes("<!--x-->"), (Nodes{"comment:x"}));
  EXPECT_EQ(readNodes("<!---->"), (Nodes{"comment:"}));
  // Text shorter than four characters leaves an empty comment.
  EXPECT_EQ(readNodes("<!-->"), (Nodes{"comment:"}));
  EXPECT_EQ(readNodes("<!>"), (Nodes{"comment:"}));
}

TEST(XMLReader, NodesBetweenTagsKeepTheLastElementsFlagAndAttributes) {
  // The declaration reads as an unknown node with an empty name and no attributes.
  IXMLReader* r = readerOver("<?xml version=\"1.0\"?><a x='1'/><!-- c -->text<?pi?></a>");
  ASSERT_TRUE(r->read());
  EXPECT_EQ(r->getNodeType(), EXN_UNKNOWN);
  EXPECT_TRUE(r->getNodeName().empty());
  EXPECT_EQ(r->getAttributeCount(), 0u);

  ASSERT_TRUE(r->read());
  EXPECT_EQ(describe(*r), "<a x=1/>");
  // Comment, text and processing instruction between tags still report the empty flag and
  // attribute x of the preceding <a x='1'/>.
  for (XMLNodeType type : {EXN_COMMENT, EXN_TEXT, EXN_UNKNOWN}) {
    ASSERT_TRUE(r->read());
    EXPECT_EQ(r->getNodeType(), type);
    EXPECT_TRUE(r->isEmptyElement());
    EXPECT_TRUE(r->getAttributeValue(stringw(u"x")) == u"1");
  }
  EXPECT_EQ(utf8(r->getNodeName()), "text");  // an unknown node keeps the name too

  // An end tag clears both the empty flag and the attributes.
  ASSERT_TRUE(r->read());
  EXPECT_EQ(describe(*r), "</a>");
  EXPECT_FALSE(r->isEmptyElement());
  EXPECT_EQ(r->getAttributeCount(), 0u);
  r->drop();
}

TEST(XMLReader, TagForms) {
  struct Case {
    const char* in;
    Nodes out;
  };
  // Quoted values may hold '>' and the other quote character; an end tag's name keeps everything
  // up to '>' including spaces, and "<>" gives an element with an empty name.
  const Case cases[] = {
      {"<a  >", {"<a>"}},
      {"<a/ >", {"<a/>"}},
      {"<a x = \"1\"\ty='2' />", {"<a x=1 y=2/>"}},
      {"<a x=\"a>b\" y='say \"hi\"'>", {"<a x=a>b y=say \"hi\">"}},
      {"<a:b-c.d/>", {"<a:b-c.d/>"}},
      {"</a  >", {"</a  >"}},
      {"</a b>", {"</a b>"}},
      {"<>", {"<>"}},
  };
  for (const Case& c : cases) EXPECT_EQ(readNodes(c.in), c.out) << c.in;
}

// Names and values are refilled in place from node to node: nothing of a longer earlier node
// may show through a shorter later one, and fewer attributes hide the rest.
TEST(XMLReader, LaterNodesShowNothingOfLongerEarlierOnes) {
  // Each node here is shorter than, or has fewer attributes than, one before it, so leftovers from
  // the earlier node would show in the output.
  EXPECT_EQ(readNodes("<element one='first &amp; long' two='2' three='3'><e one='&lt;'/>text &amp; more<b y=''/>"
                    "</element><!-- a long comment --><c z='x'>t</c>"),
            (Nodes{"<element one=first & long two=2 three=3>", "<e one=</>", "text:text & more", "<b y=/>",
                   "</element>", "comment: a long comment ", "<c z=x>", "text:t", "</c>"}));

  IXMLReader* r = readerOver("<a x='1' y='2' z='3'/><b x='4'/>");
  ASSERT_TRUE(r->read());
  ASSERT_TRUE(r->read());
  // The second element has one attribute, so y and z and index 1 or 2 all count as missing.
  EXPECT_EQ(r->getAttributeCount(), 1u);
  EXPECT_EQ(&r->getAttributeValue(stringw(u"y")), &getEmptyStringW());
  EXPECT_EQ(&r->getAttributeName(1), &getEmptyStringW());
  EXPECT_EQ(r->getAttributeValueAsInt(stringw(u"z"), 7), 7);
  EXPECT_EQ(r->getAttributeValueAsInt(2u, 7), 7);
  r->drop();
}

TEST(XMLReader, AttributesByNameAndIndexWithDefaults) {
  IXMLReader* r = readerOver("<a x='1' y=\"2\" n='12abc' t='text' big='-9000000000' wrap='18446744073709551617' "
                             "f='2.5' x='dup' X='upper'/>");
  ASSERT_TRUE(r->read());
  EXPECT_TRUE(r->isEmptyElement());
  // Nine attributes, including the repeated x and the upper-case X.
  EXPECT_EQ(r->getAttributeCount(), 9u);
  EXPECT_TRUE(r->getAttributeName(0) == u"x");
  EXPECT_TRUE(r->getAttributeName(1) == u"y");
  EXPECT_TRUE(r->getAttributeValue(1u) == u"2");

  // The first of two equal names wins; names are case-sensitive.
  EXPECT_TRUE(r->getAttributeValue(stringw(u"x")) == u"1");
  EXPECT_TRUE(r->getAttributeValue(stringw(u"X")) == u"upper");

  // Missing: the shared empty string, and the default from every typed getter.
  for (const stringw* missing : {&r->getAttributeName(9), &r->getAttributeValue(9u), &r->getAttributeValue(0xFFFFFFFFu),
                                 &r->getAttributeValue(stringw(u"z")), &r->getAttributeValue(stringw())})
    EXPECT_EQ(missing, &getEmptyStringW());
  EXPECT_EQ(r->getAttributeValueAsInt(stringw(u"z"), 7), 7);
  EXPECT_EQ(r->getAttributeValueAsInt(9u, 7), 7);
  EXPECT_EQ(r->getAttributeValueAsInt64(stringw(u"z"), -7), -7);
  EXPECT_EQ(r->getAttributeValueAsInt64(9u, -7), -7);
  EXPECT_EQ(r->getAttributeValueAsFloat(stringw(u"z"), 1.5f), 1.5f);
  EXPECT_EQ(r->getAttributeValueAsFloat(9u, 1.5f), 1.5f);

  // Present: parsed even when it is not a number.
  EXPECT_EQ(r->getAttributeValueAsInt(stringw(u"y"), 7), 2);
  EXPECT_EQ(r->getAttributeValueAsInt(1u, 7), 2);
  // Only the leading digits of "12abc" are used, giving 12; "text" has none and gives 0, not the
  // default.
  EXPECT_EQ(r->getAttributeValueAsInt(stringw(u"n"), 7), 12);
  EXPECT_EQ(r->getAttributeValueAsInt(stringw(u"t"), 7), 0);
  // The 32-bit getter gives -2147483647 for a value below its range, while the 64-bit getter keeps
  // the whole value.
  EXPECT_EQ(r->getAttributeValueAsInt(stringw(u"big"), 7), -2147483647);
  EXPECT_EQ(r->getAttributeValueAsInt64(stringw(u"big"), 7), -9000000000LL);
  // Index 5 is wrap: 18446744073709551617 is 2^64 + 1, so it reads as 1.
  EXPECT_EQ(r->getAttributeValueAsInt64(5u, 7), 1);  // wraps modulo 2^64
  EXPECT_EQ(r->getAttributeValueAsInt64(stringw(u"t"), 7), 0);
  EXPECT_EQ(r->getAttributeValueAsFloat(stringw(u"f"), 1.5f), 2.5f);
  EXPECT_EQ(r->getAttributeValueAsFloat(6u, 1.5f), 2.5f);
  EXPECT_EQ(r->getAttributeValueAsFloat(stringw(u"t"), 1.5f), 0.0f);
  r->drop();
}

TEST(XMLReader, TheFileMayBeDroppedRightAfterCreation) {
  u8* bytes = new u8[4]{'<', 'a', '/', '>'};
  IReadFile* file = createMemoryReadFile(bytes, 4, stringw(u"f"), true);
  IXMLReader* r = createXMLReader(file);
  // drop is expected to report the file as freed here, so the reader holds no reference and must
  // already have taken in all its text.
  EXPECT_TRUE(file->drop());
  ASSERT_TRUE(r->read());
  EXPECT_EQ(describe(*r), "<a/>");
  r->drop();
}

TEST(XMLReader, MalformedInputEndsCleanly) {
  struct Case {
    const char* name;
    Bytes bytes;
    Nodes out;
  };
  // When a tag is cut off, the outputs show what the reader kept from before it: after "<r>" an
  // unfinished "<a" reports "<r>" again, and an unfinished tag at the start reports an empty name;
  // a lone mark gives no nodes.
  const Case cases[] = {
      {"lone '<'", "<", {"<>"}},
      {"ends in element name", "<r><a", {"<r>", "<r>"}},
      {"ends in attribute name", "<a x", {"<>"}},
      {"ends before the quote", "<a x=", {"<>"}},
      {"unterminated attribute", "<r><a x='1' y=\"2", {"<r>", "<r x=1>"}},
      {"attribute without value", "<a x='1' y>", {"< x=1>"}},
      {"ends after slash", "<a/", {"<>"}},
      {"unterminated end tag", "</a", {"</a>"}},
      {"unterminated comment", "<a/><!-- open", {"<a/>", "comment:"}},
      {"unterminated nested comment", "<!-- <<<> -->", {"comment:"}},
      {"lone '<!'", "<!", {"comment:"}},
      {"unterminated PI", "<a/><?pi", {"<a/>", "unknown"}},
      {"unterminated CDATA", "<![CDATA[abc]]", {"cdata:"}},
      {"short CDATA opener", "<![", {"cdata:"}},
      {"UTF-8 mark only", "\xEF\xBB\xBF", {}},
      {"UTF-16 mark only", "\xFF\xFE", {}},
      {"UTF-32 mark only", Bytes("\0\0\xFE\xFF", 4), {}},
      {"UTF-8 cut two-byte", utf8WithMark("<a/>\xC3"), {"<a/>"}},
      {"UTF-8 cut three-byte", utf8WithMark("<a v='\xE4\xB8"), {"<>"}},
      {"UTF-8 cut four-byte", utf8WithMark("<a/>\xF0\x9F\x98"), {"<a/>"}},
      {"UTF-8 bytes F8-FF", utf8WithMark("\xF8\xFE\xFF<a/>"), {"text:???", "<a/>"}},
      // The unpaired last byte must not close the quote.
      {"UTF-16 LE odd length", utf16le(u"<a x='1") + "'", {"<>"}},
      {"UTF-16 BE odd length", utf16be(u"<a x='1") + "'", {"<>"}},
      {"UTF-32 LE cut unit", utf32le(U"<a/>") + Bytes("A\0\0", 3), {"<a/>"}},
      {"UTF-32 BE cut unit", utf32be(U"<a/>") + Bytes("\0\0", 2), {"<a/>"}},
      {"UTF-32 zero unit ends", utf32le(U"<a/>") + Bytes(4, '\0') + utf32le(U"<b/>").substr(4), {"<a/>"}},
  };
  // Each case is read through readNodes, so a reader that never ends shows up as a marked node
  // instead of a hang.
  for (const Case& c : cases) EXPECT_EQ(readNodes(c.bytes), c.out) << c.name;
}

// Pages freshly taken from the kernel cost more to touch than parsing the text on them: the
// document is converted as it is read, into the one buffer that holds the text, and a reader
// made after another was dropped takes over that buffer.
TEST(XMLReader, DocumentTextIsItsOnlyLargeBlockAndTheNextReaderReusesIt) {
  for (const SEncoding& encoding : kEncodings) {
    // The 8-bit form cannot hold a CJK character, so it uses ÿ as its non-ASCII character instead.
    const SLongDocument doc = longDocument(isLatin1(encoding) ? u'\u00FF' : u'\u4E2D');
    const Bytes bytes = encoding.encode(doc.text);
    // Sets the size from which an allocation counts as large to half the encoded size, so the text
    // buffer counts and small helper blocks do not.
    largeAllocationSize = bytes.size() / 2;
    // The first pass may make one large block, the text buffer; the second, made after the first
    // reader was dropped, must make none and take over that buffer instead.
    for (unsigned allowed : {1u, 0u}) {
      IReadFile* file = fileOver(bytes);
      largeAllocations = 0;
      // Only allocations made inside createXMLReader are counted.
      watchingAllocations = true;
      IXMLReader* reader = createXMLReader(file);
      watchingAllocations = false;
      file->drop();
      EXPECT_LE(largeAllocations, allowed) << encoding.name;
      // readThrough drops the reader, which leaves its buffer for the next pass to take over.
      EXPECT_EQ(readThrough(reader, bytes.size()), doc.nodes) << encoding.name;
    }
    // A shorter document in the taken-over buffer shows nothing of the longer one.
    EXPECT_EQ(readNodes(encoding.encode(u"<a/><b")), (Nodes{"<a/>", "<a>"})) << encoding.name;
  }
}

TEST(XMLReader, LongDocumentsEndAtTheirFirstZeroCharacter) {
  for (const SEncoding& encoding : kEncodings) {
    SLongDocument doc = longDocument(isLatin1(encoding) ? u'\u00FF' : u'\u4E2D');
    // A zero unit followed by <s/> is appended; the expected nodes stop at </r>.
    doc.text += std::u16string(1, u'\0') + u"<s/>";
    EXPECT_EQ(readNodes(encoding.encode(doc.text)), doc.nodes) << encoding.name;
  }
}

// Multi-byte characters at every offset from wherever the file's bytes are split up.
TEST(XMLReader, LongRunsOfMultiByteCharactersDecodeWhole) {
  for (const SEncoding& encoding : kEncodings) {
    // 20000 copies of one non-ASCII character, so the multi-byte units cross many read-step
    // boundaries.
    const std::u16string run(20000, isLatin1(encoding) ? u'\u00E9' : u'\u4E2D');
    // Zero to three leading single units shift the run against the step boundaries by one unit
    // each time, covering every offset within a UTF-8 or UTF-32 character.
    for (const char16_t* lead : {u"", u"x", u"xx", u"xxx"}) {
      const Bytes bytes = encoding.encode(u"<a v='" + (lead + run) + u"'/>");
      IXMLReader* r = readerOver(bytes);
      ASSERT_TRUE(r->read()) << encoding.name;
      const stringw& v = r->getAttributeValue(stringw(u"v"));
      // The length in the message shows how much decoded before any mismatch.
      EXPECT_TRUE(std::u16string(v.c_str(), v.size()) == lead + run) << encoding.name << " after " << v.size();
      // The attribute is the whole document, so a second read must fail.
      EXPECT_FALSE(r->read()) << encoding.name;
      r->drop();
    }
  }
}

// A file whose size promises more than it delivers, as a cut archive entry does.
class CShortFile : public CMemoryFile {
public:
  using CMemoryFile::CMemoryFile;
  // Reports one byte more than the file holds, so a read of the whole reported size comes up
  // short.
  s32 getSize() const override { return CMemoryFile::getSize() + 1; }
};

TEST(XMLReader, FileThatDeliversLessThanItsSizeGivesNoNodes) {
  for (const SEncoding& encoding : kEncodings) {
    for (const Bytes& bytes : {encoding.encode(u"<a/>"), encoding.encode(longDocument(u'\u00E9').text)}) {
      // false leaves the bytes with the caller; they live in the loop's string for as long as the
      // file exists.
      IReadFile* file = new CShortFile(const_cast<char*>(bytes.data()), static_cast<s32>(bytes.size()), stringw(u"cut.xml"), false);
      IXMLReader* r = createXMLReader(file);
      file->drop();
      // The reader neither fails nor keeps a partial text: it reports EXN_NONE and gives no nodes.
      EXPECT_EQ(r->getNodeType(), EXN_NONE) << encoding.name;
      EXPECT_FALSE(r->read()) << encoding.name << " of " << bytes.size() << " bytes";
      r->drop();
    }
  }
}

}  // namespace
}  // namespace quarl::io
