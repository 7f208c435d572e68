// The text node's layout: line breaking and word wrap, line placement, glyph quads with the
// half-texel expansion, justification and the caret operations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/Dictionary.h"
#include "engine/core/EngineServices.h"
#include "engine/ui/TextNode.h"
#include "engine/ui/UIServices.h"
#include "tests/support/FileTestSupport.h"
#include "tests/ui/UITestSupport.h"

using namespace quarl;
using namespace quarl::scene;

namespace {

// The font's characters: every one 8 wide and 10 high, side by side on one 512 x 16 page; no
// spacing, so the spaced width of each is 8.
const char* const kCharacters = " -.,!?abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

std::vector<std::string> linesOf(const CTextNode& node) {
  std::vector<std::string> result;
  for (const stringw& line : node.getLines()) result.push_back(test::narrow(line));
  return result;
}

std::vector<bool> endsOf(const CTextNode& node) {
  std::vector<bool> result;
  for (bool end : node.getLineEnds()) result.push_back(end);
  return result;
}

class TextLayoutTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { installUIServices(); }

  void SetUp() override {
    dictionary = EngineServices::get()->getDictionary();
    ASSERT_NE(dictionary, nullptr);
    dictionary->clear();
    page = test::makePage(512, 16);
    test::addFrame(manager, u"fonts/mono.png", page, rectf(0.0f, 0.0f, 1.0f, 1.0f));
    font = test::readFont(manager, test::monoFontXml(kCharacters));
    node = new CTextNode(nullptr, nullptr, nullptr);
    node->setFont(font);
  }

  void TearDown() override {
    node->drop();
    font->drop();
    page->drop();
    dictionary->clear();
  }

  // A node of width w with word wrap.
  void wrapIn(f32 width, const char16_t* text) {
    node->setBounds(vector3df(width, 100.0f, 0.0f));
    node->setWordWrap(true);
    node->setText(text);
  }

  content::CDictionary* dictionary = nullptr;
  test::UIContent manager;
  test::PageTexture* page = nullptr;
  content::CBitmapFont* font = nullptr;
  CTextNode* node = nullptr;
};

TEST_F(TextLayoutTest, WordWrapCases) {
  const struct {
    f32 width;
    const char16_t* text;
    std::vector<std::string> lines;
  } cases[] = {
      // The space at the break is dropped.
      {60.0f, u"Hello world", {"Hello", "world"}},
      // The space after the line's first character gives no candidate: the line runs past.
      {20.0f, u"a bcdefgh", {"a bcdefgh"}},
      // A mark stays at the end of its line.
      {60.0f, u"well-known", {"well-", "known"}},
      // A word longer than the box is never split without character wrapping.
      {20.0f, u"abcdefgh", {"abcdefgh"}},
      // Breaks at the last candidate before the overflow; the rest is measured again.
      {75.0f, u"aa bb cc dd", {"aa bb cc", "dd"}},
      {70.0f, u"aa bb cc dd", {"aa bb", "cc dd"}},
      // A space that comes first on a line is a candidate that cuts the line to nothing.
      {30.0f, u"ab\n  cdefgh", {"ab", "", "cdefgh"}},
      // A space after a hard break is dropped.
      {100.0f, u"ab\n cd", {"ab", "cd"}},
      {100.0f, u"", {""}},
  };
  for (const auto& c : cases) {
    wrapIn(c.width, c.text);
    EXPECT_EQ(linesOf(*node), c.lines) << test::narrow(stringw(c.text));
  }
}

// A line exactly as wide as the box still fits; the character that makes it wider breaks it.
TEST_F(TextLayoutTest, ALineExactlyTheBoxWidthFits) {
  const struct {
    f32 width;
    const char16_t* text;
    std::vector<std::string> lines;
  } cases[] = {
      {64.0f, u"aaa bbbb", {"aaa bbbb"}},
      {63.5f, u"aaa bbbb", {"aaa", "bbbb"}},
      {64.0f, u"abcdefgh", {"abcdefgh"}},
      // The space that overflows is measured before it could be a candidate: the break is at
      // the space before.
      {64.0f, u"aaa bbbb c", {"aaa", "bbbb c"}},
      // One unit more and that space fits, so the break comes after it.
      {72.0f, u"aaa bbbb c", {"aaa bbbb", "c"}},
  };
  for (const auto& c : cases) {
    node->setText(u"");
    wrapIn(c.width, c.text);
    EXPECT_EQ(linesOf(*node), c.lines) << c.width << " " << test::narrow(stringw(c.text));
  }
}

// Wrapped lines keep the blanks they were cut with, except centred and justified ones, which are
// trimmed at both ends.
TEST_F(TextLayoutTest, WrappedLinesAreTrimmedWhenCentredOrJustified) {
  const struct {
    s32 align;
    std::vector<std::string> lines;
  } cases[] = {
      {TextAlign::Left, {"aa  ", "bb \t"}},
      {TextAlign::Center, {"aa", "bb"}},
      {TextAlign::Right, {"aa  ", "bb \t"}},
      {TextAlign::Justify, {"aa", "bb"}},
  };
  for (const auto& c : cases) {
    node->setText(u"");
    node->setTextHAlign(c.align);
    wrapIn(40.0f, u"aa   bb \t");
    EXPECT_EQ(linesOf(*node), c.lines) << c.align;
  }
  // The justified lines, trimmed, take no pads from the blanks they lost.
  std::vector<f32> lefts;
  for (const video::SQuad2D& quad : node->getQuads()) lefts.push_back(quad.vertices[0].position.x + 0.5f);
  EXPECT_EQ(lefts, (std::vector<f32>{0, 8, 0, 8}));
}

TEST_F(TextLayoutTest, CharacterWrapKeepsTwoCharactersPerLine) {
  dictionary->set("IsCharWrapOn", u"true");
  wrapIn(20.0f, u"abcdefgh");
  EXPECT_EQ(linesOf(*node), (std::vector<std::string>{"ab", "cd", "ef", "gh"}));
  // Anything but exactly "true" leaves it off.
  dictionary->set("IsCharWrapOn", u"True");
  node->setText(u"abcdefghi");
  EXPECT_EQ(linesOf(*node), (std::vector<std::string>{"abcdefghi"}));
}

TEST_F(TextLayoutTest, PunctuationMarksComeFromTheDictionary) {
  // An empty list switches breaks after marks off; a list of its own replaces the default.
  dictionary->set("PunctuationMarks", u"");
  wrapIn(60.0f, u"well-known");
  EXPECT_EQ(linesOf(*node), (std::vector<std::string>{"well-known"}));
  dictionary->set("PunctuationMarks", u"o");
  node->setText(u"well-knownx");
  EXPECT_EQ(linesOf(*node), (std::vector<std::string>{"well-kno", "wnx"}));
  // A stored text equal to the answer for a missing tag means the default marks too.
  dictionary->set("PunctuationMarks", u"%PunctuationMarks%");
  node->setText(u"well-known");
  EXPECT_EQ(linesOf(*node), (std::vector<std::string>{"well-", "known"}));
}

// One node whose text goes back and forth between longer and shorter texts, more and fewer
// lines, tags and none, lays out each exactly as a new node given only that text.
TEST_F(TextLayoutTest, ATextChangingBackAndForthLaysOutAsANewNode) {
  dictionary->set("Greeting", u"Hello world");
  node->setBounds(vector3df(60.0f, 100.0f, 0.0f));
  node->setWordWrap(true);
  const char16_t* const texts[] = {
      u"Hello world again and again", u"ab", u"%Greeting% there", u"", u"ab\r\ncd",
      u"Hello world again and again", u"%Greeting%", u"ab", u"well-known words",
  };
  for (const char16_t* text : texts) {
    node->setText(text);
    CTextNode* fresh = new CTextNode(nullptr, nullptr, nullptr);
    fresh->setFont(font);
    fresh->setBounds(vector3df(60.0f, 100.0f, 0.0f));
    fresh->setWordWrap(true);
    fresh->setText(text);
    const std::string name = test::narrow(stringw(text));
    EXPECT_TRUE(node->getDisplayText() == fresh->getDisplayText()) << name;
    EXPECT_EQ(linesOf(*node), linesOf(*fresh)) << name;
    EXPECT_EQ(endsOf(*node), endsOf(*fresh)) << name;
    ASSERT_EQ(node->getQuads().size(), fresh->getQuads().size()) << name;
    for (u32 q = 0; q < node->getQuads().size(); ++q)
      for (u32 v = 0; v < 4; ++v) {
        EXPECT_EQ(node->getQuads()[q].vertices[v].position, fresh->getQuads()[q].vertices[v].position) << name;
        EXPECT_EQ(node->getQuads()[q].vertices[v].textureCoords, fresh->getQuads()[q].vertices[v].textureCoords)
            << name;
      }
    fresh->drop();
  }
  // The texts that wrap did wrap.
  node->setText(u"%Greeting% there");
  EXPECT_EQ(linesOf(*node), (std::vector<std::string>{"Hello", "world", "there"}));
}

TEST_F(TextLayoutTest, HardBreaks) {
  node->setText(u"A\r\nB");
  EXPECT_EQ(linesOf(*node), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(endsOf(*node), (std::vector<bool>{true, false}));
  node->setText(u"A\n\rB");
  EXPECT_EQ(linesOf(*node), (std::vector<std::string>{"A", "", "B"}));
  EXPECT_EQ(endsOf(*node), (std::vector<bool>{true, true, false}));
  // Without a font lines still split at hard breaks but never wrap.
  node->setFont(nullptr);
  wrapIn(8.0f, u"abc def\rg");
  EXPECT_EQ(linesOf(*node), (std::vector<std::string>{"abc def", "g"}));
  EXPECT_TRUE(node->getQuads().empty());
}

TEST_F(TextLayoutTest, CentredAndJustifiedLinesAreTrimmedAtTheNextBreak) {
  node->setText(u"  ab \t");
  node->setTextHAlign(TextAlign::Center);
  // Alignment alone does not break the lines again.
  EXPECT_EQ(linesOf(*node), (std::vector<std::string>{"  ab \t"}));
  node->setText(u"  ab \t ");
  EXPECT_EQ(linesOf(*node), (std::vector<std::string>{"ab"}));
}

TEST_F(TextLayoutTest, VerticalPlacement) {
  node->setBounds(vector3df(100.0f, 100.0f, 0.0f));
  node->setText(u"a\nb\nc");
  const struct {
    s32 align;
    f32 scale;
    f32 kerningY;
    f32 first, second, third;
  } cases[] = {
      {TextAlign::Top, 1.0f, 0.0f, 0.0f, 10.0f, 20.0f},
      // Three lines of 10: top = (100 - 30) / 2.
      {TextAlign::Middle, 1.0f, 0.0f, 35.0f, 45.0f, 55.0f},
      {TextAlign::Bottom, 1.0f, 0.0f, 70.0f, 80.0f, 90.0f},
      // Step 2 x (10 + 3), block 20 + 2 x 26: top = 14.
      {TextAlign::Middle, 2.0f, 3.0f, 14.0f, 40.0f, 66.0f},
      {7, 1.0f, 0.0f, 0.0f, 10.0f, 20.0f},
  };
  for (const auto& c : cases) {
    node->setTextVAlign(c.align);
    node->setFontScale(c.scale);
    node->setKerning(vector2df(0.0f, c.kerningY));
    EXPECT_EQ(node->getLineOffsetY(0), c.first) << c.align;
    EXPECT_EQ(node->getLineOffsetY(1), c.second) << c.align;
    EXPECT_EQ(node->getLineOffsetY(2), c.third) << c.align;
  }
  // Past the lines: the top alone.
  node->setTextVAlign(TextAlign::Bottom);
  node->setFontScale(1.0f);
  node->setKerning(vector2df());
  EXPECT_EQ(node->getLineOffsetY(3), 70.0f);
  // Rounded to whole units: (155 - 150) / 2 = 2.5 -> 3.
  node->setText(u"a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk\nl\nm\nn\no");
  node->setBounds(vector3df(100.0f, 155.0f, 0.0f));
  node->setTextVAlign(TextAlign::Middle);
  EXPECT_EQ(node->getLineOffsetY(0), 3.0f);
}

TEST_F(TextLayoutTest, HorizontalPlacement) {
  node->setBounds(vector3df(101.0f, 20.0f, 0.0f));
  node->setText(u"abc");
  const struct {
    s32 align;
    f32 offset;
  } cases[] = {{TextAlign::Left, 0.0f}, {TextAlign::Center, 39.0f}, {TextAlign::Right, 77.0f},
               {TextAlign::Justify, 0.0f}, {0, 0.0f}};
  for (const auto& c : cases) {
    node->setTextHAlign(c.align);
    EXPECT_EQ(node->getLineOffsetX(0), c.offset) << c.align;
    ASSERT_EQ(node->getQuads().size(), 3u);
    EXPECT_EQ(node->getQuads()[0].vertices[0].position.x, c.offset - 0.5f);
  }
  // The node's kerning counts between characters, not after the last one: 24 + 2 x 2.
  node->setTextHAlign(TextAlign::Right);
  node->setKerning(vector2df(2.0f, 0.0f));
  EXPECT_EQ(node->getLineOffsetX(0), 73.0f);
}

TEST_F(TextLayoutTest, GlyphQuadsExpandHalfATexel) {
  font->setGlobalBaseline(3.0f);
  node->setFontScale(2.0f);
  node->setTintColor(SColor(0x80102030u));
  node->updateWorldColor();
  node->setText(u"b");
  ASSERT_EQ(node->getQuads().size(), 1u);
  const video::SQuad2D& quad = node->getQuads()[0];
  // 'b' is the 8th character: x1 = 56 on a 512-wide page, y from 0 to 10 on a 16-high one.
  const f32 uL = 55.5f / 512.0f, uR = 64.5f / 512.0f, vT = -0.5f / 16.0f, vB = 10.5f / 16.0f;
  const video::S2DVertex expected[4] = {
      {-0.5f, 2.5f, 0.0f, SColor(0x80102030u), uL, vT},
      {16.5f, 2.5f, 0.0f, SColor(0x80102030u), uR, vT},
      {16.5f, 23.5f, 0.0f, SColor(0x80102030u), uR, vB},
      {-0.5f, 23.5f, 0.0f, SColor(0x80102030u), uL, vB},
  };
  for (u32 i = 0; i < 4; ++i) {
    EXPECT_EQ(quad.vertices[i].position, expected[i].position) << i;
    EXPECT_EQ(quad.vertices[i].textureCoords, expected[i].textureCoords) << i;
    EXPECT_EQ(quad.vertices[i].color.value, expected[i].color.value) << i;
  }
  ASSERT_NE(quad.material, nullptr);
  EXPECT_EQ(quad.material->materialType, video::EMT_SPRITE_COLOR_MODULATE);
  EXPECT_EQ(quad.material->textureLayers[0].texture, page);
  EXPECT_EQ(quad.material->textureLayers[0].wrapMode, video::ETW_CLAMP_TO_BORDER);
  EXPECT_FALSE(quad.material->depthWrite);
}

TEST_F(TextLayoutTest, JustifySpreadsTheFreeWidthOverWrappedLinesOnly) {
  node->setTextHAlign(TextAlign::Justify);
  wrapIn(75.0f, u"aa bb cc dd");
  ASSERT_EQ(linesOf(*node), (std::vector<std::string>{"aa bb cc", "dd"}));
  // Free width 75 - 64 = 11 over two spaces: pads 6, then 5 so they never exceed it.
  std::vector<f32> lefts;
  for (const video::SQuad2D& quad : node->getQuads()) lefts.push_back(quad.vertices[0].position.x + 0.5f);
  EXPECT_EQ(lefts, (std::vector<f32>{0, 8, 16, 30, 38, 46, 59, 67, 0, 8}));

  // A line that ends in a hard break stays as it is.
  node->setText(u"aa bb\ncc dd ee ff gg");
  std::vector<f32> hard;
  for (u32 i = 0; i < 5; ++i) hard.push_back(node->getQuads()[i].vertices[0].position.x + 0.5f);
  EXPECT_EQ(hard, (std::vector<f32>{0, 8, 16, 24, 32}));
}

TEST_F(TextLayoutTest, MissingGlyphsAndPagelessGlyphs) {
  // '#' is not in the font: drawn as the space.
  node->setText(u"a#b");
  ASSERT_EQ(node->getQuads().size(), 3u);
  EXPECT_EQ(node->getQuads()[2].vertices[0].position.x, 15.5f);
  // A glyph on a page the font does not have takes no room and gets no quad.
  content::CBitmapFont* paged = test::readFont(
      manager, "<Font Type=\"Bitmap\"><Texture Filename=\"mono.png\"/><c c=\"a\" r=\"0,0,8,10\"/>"
               "<c c=\"b\" r=\"8,0,16,10\" i=\"1\"/><c c=\"c\" r=\"16,0,24,10\" i=\"-1\"/></Font>");
  node->setFont(paged);
  node->setText(u"abca");
  ASSERT_EQ(node->getQuads().size(), 2u);
  EXPECT_EQ(node->getQuads()[1].vertices[0].position.x, 7.5f);
  paged->drop();
}

TEST_F(TextLayoutTest, CaretColumnsAtBothEnds) {
  node->setBounds(vector3df(100.0f, 10.0f, 0.0f));
  node->setText(u"abc");
  s32 line = 9, column = 9;
  node->getCharAt(vector2df(-3.0f, 5.0f), &line, &column);
  EXPECT_EQ(line, 0);
  EXPECT_EQ(column, -1);
  node->getCharAt(vector2df(500.0f, 5.0f), &line, &column);
  EXPECT_EQ(column, 2);
  // Past the middle of 'b' (12) but not of 'c' (20).
  EXPECT_EQ(node->getCharAt(vector2df(13.0f, 5.0f), &line, &column), 1);
  EXPECT_EQ(column, 1);
  // Above the lines.
  EXPECT_EQ(node->getCharAt(vector2df(13.0f, -20.0f), &line, &column), -1);
  EXPECT_EQ(column, -1);
  // Either output may be left out.
  EXPECT_EQ(node->getCharAt(vector2df(13.0f, 5.0f), nullptr, nullptr), 1);

  CTextNode bare(nullptr, nullptr, nullptr);
  bare.setText(u"abc");
  line = 7;
  EXPECT_EQ(bare.getCharAt(vector2df(13.0f, 5.0f), &line, nullptr), -1);
  EXPECT_EQ(line, 7);
}

TEST_F(TextLayoutTest, CharRects) {
  node->setText(u"ab\r\ncd");
  const rectf c = node->getCharRect(1, 0);
  EXPECT_EQ(c, rectf(-0.5f, 9.5f, 8.5f, 20.5f));
  // Past the quads: a point at the start of the first line.
  EXPECT_EQ(node->getCharRect(1, 5), rectf(0.0f, 0.0f, 0.0f, 0.0f));
}

TEST_F(TextLayoutTest, InsertAndEraseTreatCrLfAsOnePosition) {
  node->setText(u"ab\r\ncd");
  node->insertChar(u'X', 1, 0);
  EXPECT_EQ(test::narrow(node->getText()), "ab\r\nXcd");
  node->insertChar(u'Y', 0, 0);
  EXPECT_EQ(test::narrow(node->getText()), "Yab\r\nXcd");
  node->insertChar(u'Z', 1, 3);
  EXPECT_EQ(test::narrow(node->getText()), "Yab\r\nXcdZ");
  // Out of the text: nothing.
  node->insertChar(u'Q', 1, 9);
  EXPECT_EQ(test::narrow(node->getText()), "Yab\r\nXcdZ");
  node->eraseChar(0, 3);
  EXPECT_EQ(test::narrow(node->getText()), "YabXcdZ");
  EXPECT_EQ(linesOf(*node), (std::vector<std::string>{"YabXcdZ"}));
  node->eraseChar(0, 0);
  node->eraseChar(0, 40);
  EXPECT_EQ(test::narrow(node->getText()), "abXcdZ");
}

TEST_F(TextLayoutTest, DrawListKeepsEachPageTogether) {
  test::PageTexture* second = test::makePage(64, 16);
  test::addFrame(manager, u"fonts/second.png", second, rectf(0.0f, 0.0f, 1.0f, 1.0f));
  content::CBitmapFont* twoPages = test::readFont(
      manager, "<Font Type=\"Bitmap\"><Texture Filename=\"mono.png\"/><Texture Filename=\"second.png\"/>"
               "<c c=\"a\" r=\"0,0,8,10\"/><c c=\"b\" r=\"0,0,8,10\" i=\"1\"/></Font>");
  node->setFont(twoPages);
  node->setText(u"abab");
  const auto& list = node->getDrawList();
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0]->material, list[1]->material);
  EXPECT_EQ(list[2]->material, list[3]->material);
  EXPECT_NE(list[0]->material, list[2]->material);
  EXPECT_EQ(list[0]->material->textureLayers[0].texture, page);
  EXPECT_EQ(list[2]->material->textureLayers[0].texture, second);
  twoPages->drop();
  second->drop();
}

}  // namespace
