// Bitmap fonts: reading the file format, glyph and kerning lookups and text measurement.
#include "engine/content/BitmapFont.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/content/AtlasTexture.h"
#include "tests/support/FileTestSupport.h"
#include "tests/ui/UITestSupport.h"

using namespace quarl;
using namespace quarl::content;

namespace {

// Space 4 wide, 'A' 8 x 12 with spacing, 'B' 6 x 10 without; GlobalKerning (1, 2).
const char* const kFont = R"(<?xml version="1.0"?>
<Font Type="Bitmap">
  <Properties>
    <vector2d Name="GlobalKerning" Value="1;2"/>
    <float Name="GlobalBaseline" Value="3"/>
  </Properties>
  <Texture Filename="page.png"/>
  <c c=" " r="0,0,4,10" b="1 0" a="1 0"/>
  <c c="A" r="10;0;18;12" b="1,2" a="2,1" i="0"/>
  <c c="B" r="20 0 26"/>
  <c c="A" r="0,0,5,5"/>
  <k c="AB" k="-2"/>
  <k c="AB" k="-3"/>
  <k c="A " k="4"/>
  <k c="ABC" k="9"/>
  <k c="B" k="9"/>
  <unknown c="C" r="0,0,50,50"/>
</Font>
)";

class BitmapFontTest : public ::testing::Test {
protected:
  void SetUp() override {
    page = test::makePage(32, 16);
    frame = test::addFrame(manager, u"fonts/page.png", page, rectf(0.0f, 0.0f, 1.0f, 1.0f));
    font = test::readFont(manager, kFont);
  }
  void TearDown() override {
    font->drop();
    page->drop();
  }

  test::UIContent manager;
  test::PageTexture* page = nullptr;
  scene::SAtlasTexture* frame = nullptr;
  CBitmapFont* font = nullptr;
};

TEST_F(BitmapFontTest, ReadsGlyphsKerningAndProperties) {
  EXPECT_EQ(font->getGlyphCount(), 4u);
  EXPECT_EQ(font->getGlobalKerning(), vector2df(1.0f, 2.0f));
  EXPECT_FLOAT_EQ(font->getGlobalBaseline(), 3.0f);
  // 'A': 12 high with 2 above and 1 below; the later, smaller 'A' only adds to the array.
  EXPECT_FLOAT_EQ(font->getLineHeight(), 15.0f);
  EXPECT_EQ(font->getDefaultGlyphIndex(), 0);

  const SFontGlyph& a = font->getGlyph(u'A');
  EXPECT_EQ(a.x1, 10.0f);
  EXPECT_EQ(a.x2, 18.0f);
  EXPECT_EQ(a.width, 8.0f);
  EXPECT_EQ(a.height, 12.0f);
  EXPECT_EQ(a.spacingBefore, vector2df(1.0f, 2.0f));
  EXPECT_EQ(a.spacingAfter, vector2df(2.0f, 1.0f));
  // Missing numbers read as 0.
  const SFontGlyph& b = font->getGlyph(u'B');
  EXPECT_EQ(b.x2, 26.0f);
  EXPECT_EQ(b.y2, 0.0f);
  EXPECT_EQ(b.spacingBefore, vector2df());

  EXPECT_EQ(font->getKerningPair(u'A', u'B'), -3);
  EXPECT_EQ(font->getKerningPair(u'A', u' '), 4);
  EXPECT_EQ(font->getKerningPair(u'B', u'A'), 0);
  EXPECT_EQ(font->getKerningPairCount(), 2u);
}

TEST_F(BitmapFontTest, PagesComeThroughTheManagerRelativeToTheFontFile) {
  ASSERT_EQ(font->getPageCount(), 1u);
  EXPECT_EQ(font->getPage(0), frame);
  // The driver texture no longer keeps its image: glyphs never read pixels.
  EXPECT_EQ(frame->getDriverTexture()->getImage(), nullptr);
  EXPECT_EQ(manager.get()->getSearchPathCount(), 1u);
}

TEST_F(BitmapFontTest, MissingCharactersUseTheSpaceGlyph) {
  EXPECT_EQ(font->getGlyphIndex(u'Z'), 0);
  EXPECT_EQ(&font->getGlyph(u'Z'), &font->getGlyph(u' '));
  EXPECT_EQ(font->getCharDimension(u'A', false), vector2df(12.0f, 12.0f));
  EXPECT_EQ(font->getCharDimension(u'A', true), vector2df(8.0f, 12.0f));
}

TEST_F(BitmapFontTest, WithoutSpaceTheFirstGlyphIsTheDefault) {
  CBitmapFont* noSpace = test::readFont(manager, R"(<Font Type="Bitmap"><c c="Q" r="0,0,3,3"/><c c="R" r="0,0,5,9"/></Font>)");
  EXPECT_EQ(noSpace->getDefaultGlyphIndex(), 0);
  EXPECT_EQ(noSpace->getGlyph(u'x').width, 3.0f);
  EXPECT_FLOAT_EQ(noSpace->getLineHeight(), 9.0f);
  noSpace->drop();
}

TEST_F(BitmapFontTest, TextExtent) {
  const struct {
    const char16_t* text;
    f32 width;
    f32 height;
  } cases[] = {
      {u"", 0.0f, 15.0f},
      // 1 + 8 + 2, the global kerning after the last character taken off again.
      {u"A", 11.0f, 15.0f},
      // 12 - 3 (pair) + 7 - 1.
      {u"AB", 15.0f, 15.0f},
      // Kerning with the next unit, whatever it is: 12 + 4 + 7 - 1.
      {u"A ", 22.0f, 15.0f},
      // CR LF is one break: 15 + (2 + 15).
      {u"A\r\nB", 11.0f, 32.0f},
      // LF then CR are two.
      {u"A\n\rB", 11.0f, 49.0f},
      {u"\n", 0.0f, 32.0f},
      {u"B\rAB", 15.0f, 32.0f},
      // Unknown characters measure as the space.
      {u"Z", 6.0f, 15.0f},
  };
  for (const auto& c : cases) {
    const vector2df extent = font->getTextExtent(stringw(c.text), vector2df());
    EXPECT_FLOAT_EQ(extent.x, c.width) << test::narrow(stringw(c.text));
    EXPECT_FLOAT_EQ(extent.y, c.height) << test::narrow(stringw(c.text));
  }
  // Extra kerning adds to the global kerning: x between characters, y between lines.
  const vector2df extra = font->getTextExtent(stringw(u"AB\nA"), vector2df(2.0f, 3.0f));
  EXPECT_FLOAT_EQ(extra.x, 12.0f + 2.0f - 3.0f + 7.0f + 2.0f - 3.0f);
  EXPECT_FLOAT_EQ(extra.y, 15.0f + 5.0f + 15.0f);
}

// A pair whose second character is a CR, as a font file gives it: the XML reader keeps a CR
// written in an attribute, and a hexadecimal reference to it is one too. It counts at the end
// of a line.
TEST_F(BitmapFontTest, KerningBeforeALineBreakComesFromTheFile) {
  for (const char* pair : {"A\r", "A&#xD;"}) {
    SCOPED_TRACE(pair);
    std::string file = kFont;
    file.insert(file.find("</Font>"), std::string("  <k c=\"") + pair + "\" k=\"5\"/>\n");
    CBitmapFont* withPair = test::readFont(manager, file);
    EXPECT_EQ(withPair->getKerningPair(u'A', u'\r'), 5);
    EXPECT_EQ(withPair->getKerningPairCount(), 3u);
    // 12 + 5 (pair) - 1 on the first line, 7 - 1 on the second.
    for (const char16_t* text : {u"A\rB", u"A\r\nB"}) {
      const vector2df extent = withPair->getTextExtent(stringw(text), vector2df());
      EXPECT_FLOAT_EQ(extent.x, 16.0f) << test::narrow(stringw(text));
      EXPECT_FLOAT_EQ(extent.y, 32.0f) << test::narrow(stringw(text));
    }
    // The pair belongs to CR alone.
    EXPECT_FLOAT_EQ(withPair->getTextExtent(stringw(u"A\nB"), vector2df()).x, 11.0f);
    withPair->drop();
  }
}

TEST(BitmapFontAttributesTest, WritesOnlyValuesAwayFromZero) {
  CBitmapFont font(ContentKey{});
  font.setGlobalBaseline(0.0000005f);
  CPropertyCollection nothing;
  font.writeAttributes(nothing);
  EXPECT_EQ(nothing.getCount(), 0u);

  font.setGlobalKerning(vector2df(0.0f, -1.0f));
  font.setGlobalBaseline(-2.5f);
  CPropertyCollection both;
  font.writeAttributes(both);
  EXPECT_EQ(both.getCount(), 2u);

  CBitmapFont copy(ContentKey{});
  copy.readAttributes(both);
  EXPECT_EQ(copy.getGlobalKerning(), vector2df(0.0f, -1.0f));
  EXPECT_FLOAT_EQ(copy.getGlobalBaseline(), -2.5f);

  // A value of another kind reads as zero; absent names leave the field.
  CPropertyCollection wrong;
  wrong.setInt("GlobalKerning", 4);
  copy.readAttributes(wrong);
  EXPECT_EQ(copy.getGlobalKerning(), vector2df());
  EXPECT_FLOAT_EQ(copy.getGlobalBaseline(), -2.5f);
}

}  // namespace
