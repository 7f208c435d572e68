// The text node as a scene node: what it collects and draws, its setters, copying and its
// properties in scene files.
#include "engine/ui/TextNode.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/content/Dictionary.h"
#include "engine/core/ContentPropertyData.h"
#include "engine/core/EngineServices.h"
#include "engine/core/PropertyDataTypes.h"
#include "engine/ui/UIServices.h"
#include "engine/video/QuadBatch.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/RecordingVideoDriver.h"
#include "tests/ui/UITestSupport.h"

using namespace quarl;
using namespace quarl::scene;

namespace {

// Five glyphs, each 8 wide and 10 high, side by side on one page: space at x 0, 'a' at 8, 'b' at
// 16, '1' at 24 and '2' at 32.
const char* const kFont = R"(<Font Type="Bitmap"><Texture Filename="page.png"/>
<c c=" " r="0,0,8,10"/><c c="a" r="8,0,16,10"/><c c="b" r="16,0,24,10"/><c c="1" r="24,0,32,10"/>
<c c="2" r="32,0,40,10"/></Font>)";

class TextNodeTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { installUIServices(); }

  // The font goes into the manager's cache so that later lookups by path, from a scene file or
  // setFontFromFile, return this same font object.
  void SetUp() override {
    dictionary = EngineServices::get()->getDictionary();
    dictionary->clear();
    page = test::makePage(64, 16);
    test::addFrame(manager, u"fonts/page.png", page, rectf(0.0f, 0.0f, 1.0f, 1.0f));
    font = test::readFont(manager, kFont);
    manager.get()->addToCache(font);
    node = new CTextNode(nullptr, nullptr, nullptr);
  }

  // The node is dropped before the font and page it uses, and the dictionary is cleared so that
  // tags set by one test never reach the next.
  void TearDown() override {
    node->drop();
    font->drop();
    page->drop();
    dictionary->clear();
  }

  content::CDictionary* dictionary = nullptr;
  test::UIContent manager;
  test::PageTexture* page = nullptr;
  content::CBitmapFont* font = nullptr;
  CTextNode* node = nullptr;
};

// With no text the node still keeps one empty line but builds no quads and adds no render item;
// once there is text, both glyph quads go into a single item.
TEST_F(TextNodeTest, EmptyTextLeavesOneLineAndIsNotDrawn) {
  node->setFont(font);
  EXPECT_EQ(node->getLines().size(), 1u);
  EXPECT_TRUE(node->getLines()[0].empty());
  EXPECT_TRUE(node->getQuads().empty());
  array<SRenderItem> items;
  node->collectRenderItems(items);
  EXPECT_TRUE(items.empty());
  node->setText(u"ab");
  node->collectRenderItems(items);
  EXPECT_EQ(items.size(), 1u);
}

// A zero alpha tint only skips collection: the quad storage keeps its address, so no new layout
// happened, and the next tint is written straight into the vertex colours.
TEST_F(TextNodeTest, AFadeToZeroAlphaHidesWithoutNewLayout) {
  node->setFont(font);
  node->setText(u"ab");
  const video::SQuad2D* quads = node->getQuads().const_pointer();
  array<SRenderItem> items;
  node->setTintColor(SColor(0x00FFFFFFu));
  node->collectRenderItems(items);
  EXPECT_TRUE(items.empty());
  node->setTintColor(SColor(0x80FF0000u));
  node->collectRenderItems(items);
  EXPECT_EQ(items.size(), 1u);
  EXPECT_EQ(node->getQuads().const_pointer(), quads);
  EXPECT_EQ(node->getQuads()[1].vertices[3].color.value, 0x80FF0000u);
}

// setText compares the raw text, not its expansion, so repeating "a%Score%" keeps "a12"; passing
// through "a%Other%" makes the next "a%Score%" a new text that is expanded again to "a2".
TEST_F(TextNodeTest, TextIsExpandedThroughTheDictionary) {
  node->setFont(font);
  dictionary->set("Score", u"12");
  dictionary->set("Other", u"12");
  node->setText(u"a%Score%");
  EXPECT_EQ(test::narrow(node->getDisplayText()), "a12");
  EXPECT_EQ(test::narrow(node->getText()), "a%Score%");
  EXPECT_EQ(node->getQuads().size(), 3u);
  // The same text again does nothing, even though its tag changed meaning.
  dictionary->set("Score", u"2");
  node->setText(u"a%Score%");
  EXPECT_EQ(test::narrow(node->getDisplayText()), "a12");
  // Other tags with the same expansion are a new text.
  node->setText(u"a%Other%");
  EXPECT_EQ(test::narrow(node->getText()), "a%Other%");
  node->setText(u"a%Score%");
  EXPECT_EQ(test::narrow(node->getDisplayText()), "a2");
}

// The position 10.4, 20.6 is rounded to 10, 21 in the world matrix given with the draw; z becomes
// the item's depth 3, not a translation, and the driver's own world transform is left at identity.
TEST_F(TextNodeTest, DrawsOnWholePixels) {
  test::CRecordingVideoDriver driver;
  node->setFont(font);
  node->setText(u"ab");
  node->setPosition(vector3df(10.4f, 20.6f, 3.0f));
  array<SRenderItem> items;
  node->collectRenderItems(items);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].depth, 3.0f);
  node->render(&driver, 0);
  ASSERT_EQ(driver.draws.size(), 1u);
  const video::matrix4& world = driver.draws[0].world;
  EXPECT_EQ(world[12], 10.0f);
  EXPECT_EQ(world[13], 21.0f);
  EXPECT_EQ(world[14], 0.0f);
  EXPECT_EQ(driver.getQuadCount(0), 2u);
  EXPECT_TRUE(driver.getTransform(video::ETS_WORLD).isIdentity());
}

// "a\nb\n" is three lines, the last empty. With no font each line is just the kerning, 3 x 2 = 6;
// with the font at scale 2 each step is 2 x (10 + 2), so 72.
TEST_F(TextNodeTest, TextHeight) {
  node->setText(u"a\nb\n");
  EXPECT_EQ(node->getTextHeight(), 0.0f);
  node->setKerning(vector2df(0.0f, 2.0f));
  EXPECT_EQ(node->getTextHeight(), 6.0f);
  node->setFont(font);
  node->setFontScale(2.0f);
  EXPECT_EQ(node->getTextHeight(), 3.0f * 2.0f * 12.0f);
}

// A new node writes no properties, because values equal to the defaults are left out.
TEST_F(TextNodeTest, DefaultsAreNotWritten) {
  CPropertyCollection written;
  node->serialize(written);
  EXPECT_EQ(written.getCount(), 0u);
}

// Text is written last, so a reader applies alignment and wrap before laying out; the centred "
// ab " then comes back trimmed. Values of the wrong kind read as zero or no font, while an int
// Text becomes "42".
TEST_F(TextNodeTest, PropertiesRoundTripAndTextIsLaidOutLast) {
  node->setFont(font);
  node->setKerning(vector2df(1.0f, 0.0f));
  node->setFontScale(2.0f);
  node->setTextHAlign(TextAlign::Center);
  node->setWordWrap(true);
  node->setText(u"  ab ");
  CPropertyCollection written(manager.get());
  node->serialize(written);
  EXPECT_EQ(test::narrow(written.getStringW("Font")), "fonts/test.qfnt");
  EXPECT_FALSE(written.hasProperty("TextVAlign"));
  EXPECT_EQ(written.getNameAt(written.getCount() - 1), "Text");

  CTextNode* copy = new CTextNode(nullptr, nullptr, nullptr);
  copy->deserialize(written);
  EXPECT_EQ(copy->getFont(), font);
  EXPECT_EQ(copy->getFontScale(), 2.0f);
  EXPECT_TRUE(copy->getWordWrap());
  // Read after the alignment: the centred line is trimmed.
  ASSERT_EQ(copy->getLines().size(), 1u);
  EXPECT_EQ(test::narrow(copy->getLines()[0]), "ab");
  copy->drop();

  // Values of the wrong kind become zero, false or no font.
  CPropertyCollection wrong;
  wrong.setString("FontScale", "3");
  wrong.setInt("Font", 1);
  wrong.setInt("Text", 42);
  node->deserialize(wrong);
  EXPECT_EQ(node->getFontScale(), 0.0f);
  EXPECT_EQ(node->getFont(), nullptr);
  EXPECT_EQ(test::narrow(node->getText()), "42");
}

// The clone keeps the display text "1" although the dictionary now says "2", shares the same font
// and has its single quad already laid out.
TEST_F(TextNodeTest, CloneCopiesTheDisplayTextWithoutExpandingAgain) {
  dictionary->set("N", u"1");
  node->setFont(font);
  node->setText(u"%N%");
  dictionary->set("N", u"2");
  CBaseNode* clone = node->clone(nullptr, nullptr);
  CTextNode* copy = castToTextNode(clone);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(test::narrow(copy->getDisplayText()), "1");
  EXPECT_EQ(copy->getFont(), font);
  EXPECT_EQ(copy->getQuads().size(), 1u);
  clone->drop();
}

// The node's content key supplies the manager, so a path resolves through its cache; a missing
// path clears the font that was set before.
TEST_F(TextNodeTest, FontFromFileUsesTheNodesContentManager) {
  const ContentKey key(manager.get(), u"scenes/menu.qscn");
  CTextNode* loaded = new CTextNode(&key, nullptr, nullptr);
  loaded->setFontFromFile(u"fonts/test.qfnt");
  EXPECT_EQ(loaded->getFont(), font);
  loaded->setFontFromFile(u"fonts/missing.qfnt");
  EXPECT_EQ(loaded->getFont(), nullptr);
  loaded->drop();
}

// Hits are tested against the bounds only after refreshWorldTransform, and an invisible node is
// never hit.
TEST_F(TextNodeTest, HitInsideItsBoxWhileVisible) {
  node->setBounds(vector3df(20.0f, 10.0f, 0.0f));
  node->refreshWorldTransform();
  EXPECT_TRUE(node->hitTest(vector3df(5.0f, 5.0f, 0.0f)));
  EXPECT_FALSE(node->hitTest(vector3df(25.0f, 5.0f, 0.0f)));
  node->setVisible(false);
  EXPECT_FALSE(node->hitTest(vector3df(5.0f, 5.0f, 0.0f)));
}

}  // namespace
