// XML writer: the exact UTF-16LE bytes of small documents, and reporting of short writes.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Utf.h"
#include "engine/platform/DiskFile.h"
#include "engine/platform/MemoryFile.h"
#include "engine/platform/VirtualFile.h"
#include "engine/platform/XMLWriter.h"
#include "tests/support/TestSupport.h"

namespace quarl::io {
namespace {

// UTF-16LE bytes of the expected text, so each case reads as the text it writes.
std::string le(const std::u16string& text) {
  // Each UTF-16 unit becomes two bytes, low first: u"<" (0x003C) gives "\x3C\x00", and 0x20AC
  // gives "\xAC\x20".
  std::string out;
  for (char16_t c : text) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out;
}

// The UTF-16LE byte order mark; only writeXMLHeader emits it, so cases without a header expect
// none.
const std::string bom = "\xFF\xFE";

// A writer over a growing memory file; bytes() reads back everything written so far.
class Document {
public:
  // The writer takes its own reference on the file; the destructor drops the writer before the
  // file.
  Document() : file(new CVirtualFile(u"doc.xml", 16)), writer(createXMLWriter(file)) {}
  ~Document() {
    writer->drop();
    file->drop();
  }
  IXMLWriter* operator->() { return writer; }
  // Saves the position and restores it after reading everything, so later writes still append at
  // the end.
  std::string bytes() {
    IReadFile* reader = file;
    const s32 pos = reader->getPos();
    std::string out(static_cast<std::size_t>(reader->getSize()), '\0');
    reader->seek(0);
    reader->read(out.data(), reader->getSize());
    reader->seek(pos);
    return out;
  }

private:
  CVirtualFile* file;
  IXMLWriter* writer;
};

TEST(XMLWriter, HeaderIsMarkDeclarationAndLineBreak) {
  Document doc;
  doc->writeXMLHeader();
  static const char expected[] = "\xFF\xFE<\0?\0x\0m\0l\0 \0v\0e\0r\0s\0i\0o\0n\0=\0\"\0\x31\0.\0\x30\0\"\0?\0>\0\r\0\n\0";
  // Two mark bytes plus 23 characters of two bytes each; sizeof counts the literal's closing NUL,
  // hence the minus one. The digits are written \x31 and \x30 because "\0" followed by a digit
  // would read as a single octal escape.
  static_assert(sizeof expected - 1 == 2 + 23 * 2);
  EXPECT_EQ(doc.bytes(), std::string(expected, sizeof expected - 1));
  // The same bytes again, built with le as the other cases are.
  EXPECT_EQ(doc.bytes(), bom + le(u"<?xml version=\"1.0\"?>\r\n"));
}

TEST(XMLWriter, WritesATypicalDocument) {
  Document doc;
  doc->writeXMLHeader();
  doc->writeElement(u"root", false, u"version", u"2");
  doc->writeLineBreak();
  doc->writeElement(u"group", false);
  doc->writeLineBreak();
  doc->writeElement(u"int", true, u"name", u"Count", u"value", u"3");
  doc->writeLineBreak();
  doc->writeElement(u"text");
  doc->writeText(u"a<b");
  doc->writeClosingTag(u"text");
  doc->writeLineBreak();
  doc->writeComment(u"note");  // comments are never indented
  doc->writeClosingTag(u"group");
  doc->writeLineBreak();
  doc->writeClosingTag(u"root");
  doc->writeLineBreak();
  EXPECT_FALSE(doc->hasFailed());
  // Opening tags get one tab per depth; the comment starts its line with no tab even at depth 2,
  // and </group> follows it directly.
  EXPECT_EQ(doc.bytes(), bom + le(u"<?xml version=\"1.0\"?>\r\n"
                                  u"<root version=\"2\">\r\n"
                                  u"\t<group>\r\n"
                                  u"\t\t<int name=\"Count\" value=\"3\" />\r\n"
                                  u"\t\t<text>a&lt;b</text>\r\n"
                                  u"<!--note--></group>\r\n"
                                  u"</root>\r\n"));
}

// Values and text are escaped; element and attribute names are written as given.
TEST(XMLWriter, EscapesValuesTextAndComments) {
  // Names are written raw; in values the quote, ampersand, apostrophe, angle brackets, CR and LF
  // become references; in text LF becomes &#xA; and é stays literal; in a comment the ampersand is
  // escaped and the dashes are not.
  Document doc;
  doc->writeElement(u"a&b", true, u"Na\"me", u"say \"hi\" & 'bye' <now>\r\n");
  doc->writeText(u"x\ny\u00E9");
  doc->writeComment(u"-- & --");
  EXPECT_EQ(doc.bytes(), le(u"<a&b Na\"me=\"say &quot;hi&quot; &amp; &apos;bye&apos; &lt;now&gt;&#xD;&#xA;\" />"
                            u"x&#xA;y\u00E9<!---- &amp; ---->"));
}

// Depth only counts: empty elements keep it, others raise it, closing tags lower it.
// After text or a comment the closing tag follows directly, whatever the depth.
TEST(XMLWriter, IndentsByDepthAndKeepsClosingTagsAfterText) {
  // Each case runs on a fresh Document and writes no line breaks, so every tab shows directly
  // before its tag.
  struct Case {
    const char* what;
    void (*steps)(IXMLWriter*);
    std::u16string expected;
  };
  const Case cases[] = {
      {"empty at depth 2",
       [](IXMLWriter* w) {
         w->writeElement(u"a");
         w->writeElement(u"b");
         // c and d are both empty at depth 2, so each gets two tabs and neither raises the depth.
         w->writeElement(u"c", true);
         w->writeElement(u"d", true);
       },
       u"<a>\t<b>\t\t<c />\t\t<d />"},
      {"non-empty at depth 2 raises it to 3",
       [](IXMLWriter* w) {
         w->writeElement(u"a");
         w->writeElement(u"b");
         w->writeElement(u"c");
         w->writeElement(u"d", true);
       },
       u"<a>\t<b>\t\t<c>\t\t\t<d />"},
      {"closing tag after text",
       [](IXMLWriter* w) {
         w->writeElement(u"a");
         w->writeElement(u"b");
         w->writeText(u"t");
         // Closing tags lower the depth before indenting: </b> goes 2 to 1 and </a> 1 to 0; after
         // text neither gets tabs.
         w->writeClosingTag(u"b");
         w->writeClosingTag(u"a");
       },
       u"<a>\t<b>t</b></a>"},
      {"empty text still counts as text",
       [](IXMLWriter* w) {
         w->writeElement(u"a");
         w->writeElement(u"b");
         w->writeText(u"");
         w->writeClosingTag(u"b");
       },
       u"<a>\t<b></b>"},
      {"a line break ends the text",
       [](IXMLWriter* w) {
         w->writeElement(u"a");
         w->writeElement(u"b");
         w->writeText(u"t");
         // The break ends the text state, so </b> lowers 2 to 1 and gets one tab.
         w->writeLineBreak();
         w->writeClosingTag(u"b");
       },
       u"<a>\t<b>t\r\n\t</b>"},
      {"closing tag after a comment",
       [](IXMLWriter* w) {
         w->writeElement(u"a");
         w->writeElement(u"b");
         w->writeComment(u"c");
         w->writeClosingTag(u"b");
       },
       u"<a>\t<b><!--c--></b>"},
      {"opening tag after text is indented",
       [](IXMLWriter* w) {
         w->writeElement(u"a");
         w->writeText(u"t");
         // Opening tags are indented even right after text: a raised depth to 1, so b gets one
         // tab.
         w->writeElement(u"b", true);
       },
       u"<a>t\t<b />"},
      {"depth may go negative without tabs",
       [](IXMLWriter* w) {
         // Depth goes from 0 to -1; a is at -1 and c at 0, so neither gets a tab, and b raises -1
         // to 0.
         w->writeClosingTag(u"x");
         w->writeElement(u"a", true);
         w->writeElement(u"b");
         w->writeElement(u"c", true);
       },
       u"</x><a /><b><c />"},
  };
  for (const Case& c : cases) {
    Document doc;
    // operator-> hands the raw writer to the steps.
    c.steps(doc.operator->());
    EXPECT_EQ(doc.bytes(), le(c.expected)) << c.what;
  }
}

TEST(XMLWriter, WritesOnlyCompleteAttributePairs) {
  Document doc;
  // Five pairs are given; b with a null value is dropped whole, and the pairs after it are still
  // written.
  doc->writeElement(u"e", true, u"a", u"1", u"b", nullptr, u"c", u"3", u"d", u"4", u"f", u"5");
  // A null attribute name drops its pair the same way.
  doc->writeElement(u"e", true, nullptr, u"1", u"b", u"2");

  array<stringw> names;
  array<stringw> values;
  names.push_back(u"x");
  names.push_back(u"y");
  names.push_back(u"z");
  values.push_back(u"1");
  values.push_back(u"&");
  // Three names but two values: only complete pairs are written, so z is left out, and & is
  // escaped.
  doc->writeElement(u"e", false, names, values);
  // No names means no attributes; f follows the open e at depth 1, hence one tab.
  doc->writeElement(u"f", true, array<stringw>(), values);
  EXPECT_EQ(doc.bytes(), le(u"<e a=\"1\" c=\"3\" d=\"4\" f=\"5\" /><e b=\"2\" /><e x=\"1\" y=\"&amp;\">\t<f />"));
}

TEST(XMLWriter, NullNamesAndTextsWriteNothing) {
  Document doc;
  doc->writeElement(u"a");
  doc->writeText(u"t");
  doc->writeElement(nullptr, false, u"n", u"v");
  doc->writeElement(nullptr, false, array<stringw>(), array<stringw>());
  doc->writeClosingTag(nullptr);  // depth unchanged
  doc->writeText(nullptr);
  doc->writeComment(nullptr);
  doc->writeClosingTag(u"a");  // still after text, still at depth 1 -> 0
  doc->writeElement(u"b", true);
  // The bytes equal those of the calls with real names alone, so each null call wrote nothing.
  EXPECT_EQ(doc.bytes(), le(u"<a>t</a><b />"));
  EXPECT_FALSE(doc->hasFailed());
}

TEST(XMLWriter, WithoutAFileWritesNothingAndReportsIt) {
  // With no file every write fails, and hasFailed reports it.
  IXMLWriter* writer = createXMLWriter(nullptr);
  writer->writeXMLHeader();
  writer->writeElement(u"a", true);
  writer->writeLineBreak();
  EXPECT_TRUE(writer->hasFailed());
  writer->drop();
}

// The writer holds its own reference to the file.
TEST(XMLWriter, KeepsItsFileAlive) {
  CVirtualFile* file = new CVirtualFile(u"doc.xml", 64);
  IXMLWriter* writer = createXMLWriter(file);
  // One reference from new, one taken by the writer.
  EXPECT_EQ(file->getReferenceCount(), 2);
  writer->drop();
  EXPECT_EQ(file->getReferenceCount(), 1);
  file->drop();
}

// A short write is remembered, and nothing follows it: a cut document, never one with a hole.
TEST(XMLWriter, ReportsAFileTooSmall) {
  // whole is 62 bytes: 2 mark bytes, 23×2 for the header and 7×2 for "<a />\r\n". Every room is
  // short: 49 ends inside the first unit of "<", 50 holds the 48-byte header plus "<".
  const std::string whole = bom + le(u"<?xml version=\"1.0\"?>\r\n<a />\r\n");
  for (s32 room : {0, 1, 10, 49, 50}) {
    std::string buffer(static_cast<std::size_t>(room), '\0');
    char dummy;
    // With room 0 the string has no bytes to point into, so the address of a local char is passed.
    IWriteFile* file = createMemoryWriteFile(room ? buffer.data() : &dummy, room, u"small", false);
    IXMLWriter* writer = createXMLWriter(file);
    writer->writeXMLHeader();
    writer->writeElement(u"a", true);
    writer->writeLineBreak();
    EXPECT_TRUE(writer->hasFailed()) << room;
    // The buffer holds exactly the leading bytes that fit, so what came before the failure is
    // intact and nothing is written after it.
    EXPECT_EQ(buffer, whole.substr(0, buffer.size())) << room;
    writer->drop();
    file->drop();
  }

  std::string buffer(whole.size(), '\0');
  // A buffer of exactly 62 bytes takes the whole document, and no failure is reported.
  IWriteFile* file = createMemoryWriteFile(buffer.data(), static_cast<s32>(buffer.size()), u"exact", false);
  IXMLWriter* writer = createXMLWriter(file);
  writer->writeXMLHeader();
  writer->writeElement(u"a", true);
  writer->writeLineBreak();
  EXPECT_FALSE(writer->hasFailed());
  EXPECT_EQ(buffer, whole);
  writer->drop();
  file->drop();
}

TEST(XMLWriter, ReportsAFullDisk) {
  // On Linux /dev/full opens for writing, but every write fails for lack of space.
  IWriteFile* file = createWriteFile(u"/dev/full", false);
  ASSERT_NE(file, nullptr);
  IXMLWriter* writer = createXMLWriter(file);
  file->drop();
  writer->writeXMLHeader();
  // The header's first write already fails.
  EXPECT_TRUE(writer->hasFailed());
  writer->drop();
}

TEST(XMLWriter, WritesToADiskFile) {
  test::TempDir dir;
  const stringw name = utf8ToUtf16(dir.file("out.xml").c_str());
  IWriteFile* file = createWriteFile(name, false);
  ASSERT_NE(file, nullptr);
  IXMLWriter* writer = createXMLWriter(file);
  file->drop();
  writer->writeXMLHeader();
  // é and € are single BMP units, written literally rather than as references.
  writer->writeElement(u"a", true, u"v", u"\u00E9\u20AC");
  writer->writeLineBreak();
  EXPECT_FALSE(writer->hasFailed());
  // This drops the last reference to the file before it is read back from disk.
  writer->drop();
  EXPECT_EQ(test::readFileBytes(dir.file("out.xml")),
            bom + le(u"<?xml version=\"1.0\"?>\r\n<a v=\"\u00E9\u20AC\" />\r\n"));
}

}  // namespace
}  // namespace quarl::io
