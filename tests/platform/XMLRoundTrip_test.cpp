// What the XML writer produces, the XML reader gives back: structure, attribute values with
// every escaped character, and text.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Utf.h"
#include "engine/platform/DiskFile.h"
#include "engine/platform/VirtualFile.h"
#include "engine/platform/XMLReader.h"
#include "engine/platform/XMLWriter.h"
#include "tests/platform/PlatformTestSupport.h"

namespace quarl::io {
namespace {

// Declared here for posix_spawnp below, so the xmllint child runs with this process's environment.
extern "C" char** environ;

// Writes through `body` into a memory file and opens a reader over the result.
template <typename Body>
IXMLReader* writeThenRead(Body body) {
  // As in the writer tests, the memory file grows with what is written, so 16 does not bound the
  // document.
  CVirtualFile* file = new CVirtualFile(stringw(u"roundtrip.xml"), 16);
  IXMLWriter* writer = createXMLWriter(file);
  writer->writeXMLHeader();
  body(*writer);
  // Checked while the writer still exists, since hasFailed is a question put to the writer itself.
  EXPECT_FALSE(writer->hasFailed());
  writer->drop();
  // The writer leaves the position at the end; rewinding makes the reader start at the byte order
  // mark and the header.
  EXPECT_TRUE(file->seek(0));
  IXMLReader* reader = createXMLReader(file);
  // This function's reference is released; from here the caller reaches the file only through the
  // returned reader, which it drops when done.
  file->drop();
  return reader;
}

// True for the empty string too, since the loop never runs; only space, tab, CR and LF count as
// blank.
bool isBlank(const stringw& s) {
  for (u32 i = 0; i < s.size(); ++i)
    if (s.c_str()[i] != u' ' && s.c_str()[i] != u'\t' && s.c_str()[i] != u'\r' && s.c_str()[i] != u'\n') return false;
  return true;
}

// Reads to the next node that is not indentation.
bool nextNode(IXMLReader& r) {
  // Text nodes carry their content in getNodeName, so the line breaks and tab indentation between
  // elements arrive as blank text nodes and are skipped; returns false once read reports the end.
  while (r.read())
    if (r.getNodeType() != EXN_TEXT || !isBlank(r.getNodeName())) return true;
  return false;
}

using test::utf8;

TEST(XMLRoundTrip, AttributeValuesComeBackUnchanged) {
  // Each value goes through its own document: the empty value, every character the writer escapes,
  // entity spellings, tabs and spaces at both ends, a character beyond U+FFFF (two units) next to
  // BMP ones, and backslashes.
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
    // The first node after the header is the XML declaration, which the reader reports as
    // EXN_UNKNOWN.
    ASSERT_EQ(r->getNodeType(), EXN_UNKNOWN);
    ASSERT_TRUE(nextNode(*r));
    EXPECT_EQ(r->getNodeType(), EXN_ELEMENT);
    EXPECT_TRUE(r->isEmptyElement());
    // Both sides go to UTF-8 so a mismatch prints readably; the padded value's tabs must come back
    // as tabs, not spaces.
    EXPECT_EQ(utf8(r->getAttributeValue(stringw(u"v"))), utf16ToUtf8(value));
    // A self-closing element yields no separate end node, so the reader is already at the end.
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
    // Big holds -9000000000, beyond the 32-bit range, so only a 64-bit read gives it back.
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
  // Index 1 is the second attribute, Big, so reading by position also checks that attributes keep
  // their written order.
  EXPECT_EQ(r->getAttributeValueAsInt64(1u, 0), -9000000000LL);

  ASSERT_TRUE(nextNode(*r));
  EXPECT_EQ(utf8(r->getNodeName()), "Text");
  ASSERT_TRUE(nextNode(*r));
  EXPECT_EQ(r->getNodeType(), EXN_TEXT);
  // Markup characters and the CR LF pair come back as plain text, so everything the writer escaped
  // is undone exactly.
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
  // After the repeated end node the document is exhausted.
  EXPECT_FALSE(r->read());
  r->drop();
}

// Units that XML 1.0 cannot hold, not even as references: controls, the two non-characters and
// surrogates without their other half. Each becomes U+FFFD; what XML allows stays.
const char16_t kUnwritable[] = {u'a', 0x01, 0x1B, u'\t', 0x7F, 0x9F, 0xFFFE, 0xFFFF, 0xD83D, u'b', 0xDE00,
                                0xD83D, 0xDE00, 0xDBFF, 0};
// Traced unit by unit: 0x01 and 0x1B are controls XML forbids, tab stays, 0x7F and 0x9F are
// allowed and stay, 0xFFFE and 0xFFFF are replaced, 0xD83D before 'b' and the lone 0xDE00 after it
// are unpaired, the 0xD83D 0xDE00 pair stays whole, and the final 0xDBFF has no low half. Both
// arrays have 15 units with the terminator, so position i maps to i.
const char16_t kWritten[] = {u'a', 0xFFFD, 0xFFFD, u'\t', 0x7F, 0x9F, 0xFFFD, 0xFFFD, 0xFFFD, u'b', 0xFFFD,
                             0xD83D, 0xDE00, 0xFFFD, 0};

TEST(XMLRoundTrip, UnitsXmlCannotHoldComeBackAsReplacementCharacters) {
  IXMLReader* r = writeThenRead([](IXMLWriter& w) {
    // The same units go through an attribute value and through element text, the two places the
    // writer escapes.
    w.writeElement(u"e", false, u"v", kUnwritable);
    w.writeText(kUnwritable);
    w.writeClosingTag(u"e");
  });
  ASSERT_TRUE(nextNode(*r));
  ASSERT_TRUE(nextNode(*r));
  ASSERT_EQ(r->getNodeType(), EXN_ELEMENT);
  EXPECT_EQ(r->getAttributeValue(stringw(u"v")), stringw(kWritten));
  ASSERT_TRUE(nextNode(*r));
  ASSERT_EQ(r->getNodeType(), EXN_TEXT);
  EXPECT_EQ(r->getNodeName(), stringw(kWritten));
  ASSERT_TRUE(nextNode(*r));
  EXPECT_EQ(r->getNodeType(), EXN_ELEMENT_END);
  r->drop();
}

// A conforming parser takes the document: no typed text can make a file that does not read.
TEST(XMLRoundTrip, DocumentWithUnwritableUnitsIsWellFormed) {
  // mkstemp replaces the Xs and creates the file; the descriptor is closed because the writer
  // opens the file again by name.
  char path[] = "/tmp/quarl-xml-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  IWriteFile* file = createWriteFile(utf8ToUtf16(path), false);
  ASSERT_NE(file, nullptr);
  IXMLWriter* writer = createXMLWriter(file);
  // The writer holds its own reference, so the file stays open for the writes below.
  file->drop();
  writer->writeXMLHeader();
  writer->writeElement(u"Properties", false, u"Name", kUnwritable);
  writer->writeText(kUnwritable);
  writer->writeClosingTag(u"Properties");
  writer->writeLineBreak();
  EXPECT_FALSE(writer->hasFailed());
  // This drops the last reference to the file, so the writer is done with it before xmllint reads
  // the path.
  writer->drop();

  const char* arguments[] = {"xmllint", "--noout", path, nullptr};
  pid_t pid = 0;
  // posix_spawnp looks xmllint up on PATH; with --noout it reports well-formedness only through
  // its exit status.
  const int error = posix_spawnp(&pid, "xmllint", nullptr, nullptr, const_cast<char**>(arguments), environ);
  if (error != 0) {
    // Removed first because GTEST_SKIP returns from the test.
    std::remove(path);
    GTEST_SKIP() << "xmllint is not installed";
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // The temporary file goes before the asserts below, which return early on failure.
  std::remove(path);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace quarl::io
