// What the XML writer produces, the XML reader gives back: structure, attribute values with
// every escaped character, and text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Utf.h"
#include "engine/platform/VirtualFile.h"
#include "engine/platform/XMLReader.h"
#include "engine/platform/XMLWriter.h"

namespace quarl::io {
namespace {

// Writes through `body` into a memory file and opens a reader over the result.
template <typename Body>
IXMLReader* writeThenRead(Body body) {
  CVirtualFile* file = new CVirtualFile(stringw(u"roundtrip.xml"), 16);
  IXMLWriter* writer = createXMLWriter(file);
  writer->writeXMLHeader();
  body(*writer);
  EXPECT_FALSE(writer->hasFailed());
  writer->drop();
  EXPECT_TRUE(file->seek(0));
  IXMLReader* reader = createXMLReader(file);
  file->drop();
  return reader;
}

bool isBlank(const stringw& s) {
  for (u32 i = 0; i < s.size(); ++i)
    if (s.c_str()[i] != u' ' && s.c_str()[i] != u'\t' && s.c_str()[i] != u'\r' && s.c_str()[i] != u'\n') return false;
  return true;
}

// Reads to the next node that is not indentation.
bool nextNode(IXMLReader& r) {
  while (r.read())
    if (r.getNodeType() != EXN_TEXT || !isBlank(r.getNodeName())) return true;
  return false;
}

std::string utf8(const stringw& s) { return utf16ToUtf8(s.c_str()); }

TEST(XMLRoundTrip, AttributeValuesComeBackUnchanged) {
  const char16_t* const values[] = {
      u"",
      u"plain",
      u"&<>\"'\r\n",
      u"&amp; &#xD; &lt;",  // entity spellings written literally stay literal
      u"\t padded \t",
      u"\u00E9\u4E2D\U0001F600",
      u"C:\\data\\file.qscn",
  };
  for (const char16_t* value : values) {
    IXMLReader* r = writeThenRead([&](IXMLWriter& w) { w.writeElement(u"e", true, u"v", value); });
    ASSERT_TRUE(nextNode(*r));
    ASSERT_EQ(r->getNodeType(), EXN_UNKNOWN);
    ASSERT_TRUE(nextNode(*r));
    EXPECT_EQ(r->getNodeType(), EXN_ELEMENT);
    EXPECT_TRUE(r->isEmptyElement());
    EXPECT_EQ(utf8(r->getAttributeValue(stringw(u"v"))), utf16ToUtf8(value));
    EXPECT_FALSE(nextNode(*r));
    r->drop();
  }
}

TEST(XMLRoundTrip, NestedDocumentKeepsStructureTextAndComments) {
  IXMLReader* r = writeThenRead([](IXMLWriter& w) {
    array<stringw> names;
    array<stringw> values;
    names.push_back(stringw(u"Name"));
    values.push_back(stringw(u"root <1>"));
    names.push_back(stringw(u"Count"));
    values.push_back(stringw(u"-42"));
    w.writeElement(u"Root", false, names, values);
    w.writeLineBreak();
    w.writeElement(u"Item", true, u"Value", u"1.5", u"Big", u"-9000000000");
    w.writeLineBreak();
    w.writeElement(u"Text");
    w.writeText(u"x < y & \"z\"\r\n");
    w.writeClosingTag(u"Text");
    w.writeLineBreak();
    w.writeComment(u"a note");
    w.writeLineBreak();
    w.writeClosingTag(u"Root");
    w.writeLineBreak();
  });

  ASSERT_TRUE(nextNode(*r));
  EXPECT_EQ(r->getNodeType(), EXN_UNKNOWN);

  ASSERT_TRUE(nextNode(*r));
  EXPECT_EQ(r->getNodeType(), EXN_ELEMENT);
  EXPECT_EQ(utf8(r->getNodeName()), "Root");
  EXPECT_FALSE(r->isEmptyElement());
  EXPECT_EQ(utf8(r->getAttributeValue(stringw(u"Name"))), "root <1>");
  EXPECT_EQ(r->getAttributeValueAsInt(stringw(u"Count"), 0), -42);

  ASSERT_TRUE(nextNode(*r));
  EXPECT_EQ(utf8(r->getNodeName()), "Item");
  EXPECT_TRUE(r->isEmptyElement());
  EXPECT_EQ(r->getAttributeValueAsFloat(stringw(u"Value"), 0.0f), 1.5f);
  EXPECT_EQ(r->getAttributeValueAsInt64(1u, 0), -9000000000LL);

  ASSERT_TRUE(nextNode(*r));
  EXPECT_EQ(utf8(r->getNodeName()), "Text");
  ASSERT_TRUE(nextNode(*r));
  EXPECT_EQ(r->getNodeType(), EXN_TEXT);
  EXPECT_EQ(utf8(r->getNodeName()), "x < y & \"z\"\r\n");
  ASSERT_TRUE(nextNode(*r));
  EXPECT_EQ(r->getNodeType(), EXN_ELEMENT_END);
  EXPECT_EQ(utf8(r->getNodeName()), "Text");

  ASSERT_TRUE(nextNode(*r));
  EXPECT_EQ(r->getNodeType(), EXN_COMMENT);
  EXPECT_EQ(utf8(r->getNodeName()), "a note");

  ASSERT_TRUE(nextNode(*r));
  EXPECT_EQ(r->getNodeType(), EXN_ELEMENT_END);
  EXPECT_EQ(utf8(r->getNodeName()), "Root");
  // The final line break repeats the last node once.
  EXPECT_TRUE(r->read());
  EXPECT_EQ(r->getNodeType(), EXN_ELEMENT_END);
  EXPECT_FALSE(r->read());
  r->drop();
}

}  // namespace
}  // namespace quarl::io
