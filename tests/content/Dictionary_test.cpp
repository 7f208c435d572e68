// The dictionary: lookups, the expansion and formatting of texts, and both file layouts.
#include "engine/content/Dictionary.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/IXMLReader.h"
#include "engine/platform/MemoryFile.h"
#include "engine/platform/XMLReader.h"
#include "tests/support/FileTestSupport.h"

using namespace quarl;
using namespace quarl::content;

namespace {

// Loads the XML text into the dictionary.
bool loadText(CDictionary& dictionary, const std::string& xml) {
  // The memory file reads straight from xml's bytes, so xml must outlive the load. The reader is
  // dropped before the file it reads from.
  io::IReadFile* file =
      io::createMemoryReadFile(const_cast<char*>(xml.data()), static_cast<s32>(xml.size()), u"strings.xml", false);
  io::IXMLReader* reader = io::createXMLReader(file);
  const bool loaded = dictionary.load(reader);
  reader->drop();
  file->drop();
  return loaded;
}

// Results are narrowed so gtest can print and compare them as std::string.
std::string text(const stringw& wide) { return test::narrow(wide); }

TEST(DictionaryTest, MissingTagComesBackEnclosedInPercentSigns) {
  CDictionary dictionary;
  EXPECT_EQ(text(dictionary.lookup("Level")), "%Level%");
  dictionary.set("Level", u"Stufe");
  EXPECT_EQ(text(dictionary.lookup("Level")), "Stufe");
}

// The byte 0xE9 becomes the unit 0xFFE9 (sign-extended), while 0x7F, being positive, stays as it
// is. The size 5 covers the two percent signs and three tag units.
TEST(DictionaryTest, MissingTagBytesAreSignExtendedOnEveryPlatform) {
  CDictionary dictionary;
  const stringw answer = dictionary.lookup(stringc("\xE9t\x7F"));
  ASSERT_EQ(answer.size(), 5u);
  EXPECT_EQ(answer[1], static_cast<wchar>(0xFFE9));
  EXPECT_EQ(answer[2], u't');
  EXPECT_EQ(answer[3], static_cast<wchar>(0x7F));
}

// An unclosed tag is dropped along with the rest of the text ("a %b" gives "a "), a lone trailing
// percent sign is dropped ("ab%"), and an unknown tag keeps its percent signs.
TEST(DictionaryTest, ExpandReplacesTagsAndDoubledPercentSigns) {
  CDictionary dictionary;
  dictionary.set("Score", u"5");
  dictionary.set("Empty", u"");
  const struct {
    const char16_t* in;
    const char* out;
  } cases[] = {
      {u"Score: %Score% (100%%)", "Score: 5 (100%)"},
      {u"a %b", "a "},
      {u"%Missing%", "%Missing%"},
      {u"%Score%%Score%", "55"},
      {u"[%Empty%]", "[]"},
      {u"%%", "%"},
      {u"%", "%"},  // shorter than two characters: unchanged
      {u"x", "x"},
      {u"", ""},
      {u"ab%", "ab"},
      {u"100%% %Score", "100% "},
      {u"no tags at all", "no tags at all"},
  };
  for (const auto& c : cases) EXPECT_EQ(text(dictionary.expand(stringw(c.in))), c.out) << test::narrow(stringw(c.in));
}

// One buffer carried through the table, so every result is written over a longer or shorter
// earlier one; tags of different lengths follow each other.
TEST(DictionaryTest, ExpandIntoAKeptBufferGivesTheSameTexts) {
  CDictionary dictionary;
  dictionary.set("Score", u"5");
  dictionary.set("LongTagName", u"L");
  dictionary.set("A", u"a");
  dictionary.set("Empty", u"");
  const struct {
    const char16_t* in;
    const char16_t* out;
  } cases[] = {
      {u"Score: %Score% (100%%) and %LongTagName%", u"Score: 5 (100%) and L"},
      {u"%A%", u"a"},
      {u"%Lo%", u"%Lo%"},
      {u"%LongTagName%%A%", u"La"},
      {u"[%Empty%]", u"[]"},
      {u"", u""},
      {u"x", u"x"},
      {u"%", u"%"},
      {u"%%", u"%"},
      {u"ab%", u"ab"},
      {u"a %b", u"a "},
      {u"plain text without tags", u"plain text without tags"},
      {u"%\u00E9t%", u"%\uFFE9t%"},
      // Tags keep the low byte of each unit: U+0141 is the tag "A".
      {u"%\u0141%", u"a"},
  };
  // The buffer starts longer than any result, so expandInto must shorten it as well as grow it.
  stringw out(u"an earlier, longer result that the first case overwrites");
  for (const auto& c : cases) {
    const stringw in(c.in);
    dictionary.expandInto(in, out);
    EXPECT_TRUE(out == stringw(c.out)) << test::narrow(in) << " -> " << test::narrow(out);
    // expandInto must give exactly what expand gives for the same input.
    EXPECT_TRUE(out == dictionary.expand(in)) << test::narrow(in);
    // Into the text itself.
    stringw same(in);
    // Input and output are the same string here, so expansion has to work when it overwrites its
    // own source.
    dictionary.expandInto(same, same);
    EXPECT_TRUE(same == stringw(c.out)) << test::narrow(in);
  }
}

// Matching is exact and case-sensitive. A stored empty text still gives a pointer; only an absent
// tag gives null.
TEST(DictionaryTest, FindTextPointsAtTheStoredTextOrNothing) {
  CDictionary dictionary;
  dictionary.set("Title", u"Rainholm");
  dictionary.set("Empty", u"");
  ASSERT_NE(dictionary.findText("Title"), nullptr);
  EXPECT_EQ(text(*dictionary.findText("Title")), "Rainholm");
  ASSERT_NE(dictionary.findText("Empty"), nullptr);
  EXPECT_TRUE(dictionary.findText("Empty")->empty());
  EXPECT_EQ(dictionary.findText("title"), nullptr);
  EXPECT_EQ(dictionary.findText("Titl"), nullptr);
}

// Each #p or #P takes the next argument in order ("#p of #P done" with "3" and "5" gives "3 of 5
// done"). A fifth placeholder and "#x" stay as written, and an absent tag gives "%Absent%".
TEST(DictionaryTest, FormatFillsTheFirstFourPlaceholders) {
  CDictionary dictionary;
  dictionary.set("Progress", u"#p of #P done");
  dictionary.set("Five", u"#p#p#p#p#p");
  dictionary.set("Plain", u"no holes #x");
  EXPECT_EQ(text(dictionary.format("Progress", u"3", u"5", u"", u"")), "3 of 5 done");
  EXPECT_EQ(text(dictionary.format("Five", u"a", u"b", u"c", u"d")), "abcd#p");
  EXPECT_EQ(text(dictionary.format("Plain", u"a", u"b", u"c", u"d")), "no holes #x");
  EXPECT_EQ(text(dictionary.format("Absent", u"a", u"b", u"c", u"d")), "%Absent%");
}

// Six entries: a repeated tag keeps its last text, the tag n="" is not stored, and tags differing
// only in case are separate.
TEST(DictionaryTest, ReadsTaggedLayout) {
  CDictionary dictionary;
  ASSERT_TRUE(loadText(dictionary, R"(<?xml version="1.0"?>
<Dictionary>
  <s n="Title">Rainholm</s>
  <s n="title">lower case is another tag</s>
  <s n="Empty"></s>
  <s n="Short"/>
  <s n="Amp">Salt &amp; pepper</s>
  <s n="Twice">first</s>
  <s n="Twice">second</s>
  <s n="">no tag</s>
</Dictionary>
)"));
  EXPECT_EQ(text(dictionary.lookup("Title")), "Rainholm");
  EXPECT_EQ(text(dictionary.lookup("title")), "lower case is another tag");
  EXPECT_EQ(text(dictionary.lookup("Empty")), "");
  EXPECT_EQ(text(dictionary.lookup("Short")), "");
  EXPECT_EQ(text(dictionary.lookup("Amp")), "Salt & pepper");
  EXPECT_EQ(text(dictionary.lookup("Twice")), "second");
  EXPECT_EQ(dictionary.getCount(), 6u);
}

// A CDATA section is the entry's text, markup characters and all.
TEST(DictionaryTest, TaggedLayoutTakesACDataSectionAsTheText) {
  // CDATA text is stored as it is, with "%%" left unexpanded at load time. An empty section gives
  // an empty text.
  CDictionary dictionary;
  ASSERT_TRUE(loadText(dictionary, R"(<?xml version="1.0"?>
<Dictionary>
  <s n="Rule"><![CDATA[Press <Enter> & go]]></s>
  <s n="Percent"><![CDATA[100%% of %Name%]]></s>
  <s n="EmptySection"><![CDATA[]]></s>
  <s n="After">plain</s>
</Dictionary>
)"));
  EXPECT_EQ(text(dictionary.lookup("Rule")), "Press <Enter> & go");
  EXPECT_EQ(text(dictionary.lookup("Percent")), "100%% of %Name%");
  EXPECT_EQ(text(dictionary.lookup("EmptySection")), "");
  EXPECT_EQ(text(dictionary.lookup("After")), "plain");
  EXPECT_EQ(dictionary.getCount(), 4u);
}

// Phrases are read only inside texts, so Outside stays unknown. The empty tag is stored here,
// unlike n="" in the tagged layout, and a Dictionary nested in another root is read too.
TEST(DictionaryTest, ReadsPhraseLayoutAndBothInOneFile) {
  CDictionary dictionary;
  ASSERT_TRUE(loadText(dictionary, R"(<?xml version="1.0"?>
<root>
  <texts>
    <phrase tag="Play" text="Play now"/>
    <phrase tag="Play" text="Play!"/>
    <phrase tag="" text="empty tag"/>
  </texts>
  <phrase tag="Outside" text="not read"/>
  <Dictionary><s n="Quit">Quit game</s></Dictionary>
</root>
)"));
  EXPECT_EQ(text(dictionary.lookup("Play")), "Play!");
  EXPECT_EQ(text(dictionary.lookup("")), "empty tag");
  EXPECT_EQ(text(dictionary.lookup("Outside")), "%Outside%");
  EXPECT_EQ(text(dictionary.lookup("Quit")), "Quit game");
}

// Only a null reader fails. Empty input succeeds, and a file cut off midway still keeps the
// entries read before the break.
TEST(DictionaryTest, LoadAnswersFalseOnlyWithoutReader) {
  CDictionary dictionary;
  EXPECT_FALSE(dictionary.load(nullptr));
  EXPECT_TRUE(loadText(dictionary, ""));
  // A file cut short keeps what was read before.
  EXPECT_TRUE(loadText(dictionary, "<Dictionary><s n=\"A\">a</s><s n=\"B\">b"));
  EXPECT_EQ(text(dictionary.lookup("A")), "a");
  dictionary.clear();
  EXPECT_EQ(dictionary.getCount(), 0u);
}

}  // namespace
