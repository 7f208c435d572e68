// The edit field: the input mask and its character classes, the maximum length, the editing
// keys and their value-changed events, the key delay after a text is set, the cursor placed
// by keys and presses, and what it writes to scene files.
#include "engine/ui/EditNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/Dictionary.h"
#include "engine/core/EngineServices.h"
#include "engine/core/Timer.h"
#include "engine/platform/VirtualFile.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/SceneFile.h"
#include "engine/ui/TextNode.h"
#include "tests/support/FileTestSupport.h"
#include "tests/ui/ControlsTestSupport.h"
#include "tests/ui/UITestSupport.h"

using namespace quarl;
using namespace quarl::scene;
using test::nameId;

namespace {

constexpr u32 kBackspace = 8;
constexpr u32 kEnter = 13;
constexpr u32 kEscape = 27;
constexpr u32 kEnd = 35;
constexpr u32 kHome = 36;
constexpr u32 kLeft = 37;
constexpr u32 kUp = 38;
constexpr u32 kRight = 39;
constexpr u32 kDown = 40;
constexpr u32 kDelete = 46;

// --- the mask alone ---

TEST(EditMask, MaskLettersSelectTheClasses) {
  const struct {
    const char* mask;
    s32 flags;
    std::u16string accepted;
    std::u16string refused;
  } cases[] = {
      // Letters and digits of every script, whatever the C library's locale says of them.
      {"A0", 3, u"aZ\u00E9\u00DF\u0416\u05D0\u4E2D\uAC0009\u0663\u0966\uFF13",
       u" -.\t\u00D7\u00B2\u2160\x1B"},
      {"a", 2, u"q\u00FF\u03A9", u"5 \u0663"},
      {"0", 1, u"7\u0663", u"x\u00B2\u00BD"},
      {"S", 4, u" \t\u00A0\u3000", u"a\n\u200B"},
      {"r", 16, u"\r\n", u"\ta "},
      {"T", 32, u"\t", u" \n"},
      {"a0srt", 55, u"a1 \t\r\n", u"-\x1B"},
      // A mask without any of the letters accepts nothing.
      {"xyz!", 0, u"", u"xa0 \t"},
      // The empty mask takes every character but the controls.
      {"", -1, u" -!a\u00A0\u00E9\u4E2D\uFFFD\u00D7",
       std::u16string(u"\x01\x08\t\n\r\x1B\x1F\x7F\u0080\u0085\u009F")},
  };
  for (const auto& c : cases) {
    CEditNode node(nullptr, nullptr, nullptr);
    node.setInputMask(stringc(c.mask));
    EXPECT_EQ(node.getMaskFlags(), c.flags) << c.mask;
    for (char16_t ch : c.accepted)
      EXPECT_TRUE(node.acceptsCharacter(ch)) << "mask \"" << c.mask << "\" U+" << std::hex << u32(ch);
    for (char16_t ch : c.refused)
      EXPECT_FALSE(node.acceptsCharacter(ch)) << "mask \"" << c.mask << "\" U+" << std::hex << u32(ch);
    EXPECT_FALSE(node.acceptsCharacter(0)) << c.mask;
  }
}

// --- an edit field on a scene ---

// The device's clock, moved by hand.
class ManualClock : public ITimeSource {
public:
  bool queryFrequency(s64&) override { return false; }
  bool queryCounter(s64&) override { return false; }
  u32 getTickCount() override { return now; }
  u32 now = 5000;
};

// The font's glyphs: every one 8 wide and 10 high, no spacing.
const char* const kGlyphs = " -.,!?abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789%";

// The field at (100, 100); its template's "Text" at (10, 5), 200 x 20, holds the "Cursor".
class EditTest : public test::ControlsFixture {
protected:
  EditTest() { timeSource = &clock; }

  void SetUp() override {
    ControlsFixture::SetUp();
    page = test::makePage(1024, 16);
    test::addFrame(content, u"fonts/mono.png", page, rectf(0.0f, 0.0f, 1.0f, 1.0f));
    font = test::readFont(content, test::monoFontXml(kGlyphs));

    CBaseNode* look = addTemplate("Field", vector3df(220.0f, 30.0f, 0.0f));
    CTextNode* text = new CTextNode(nullptr, look, nullptr);
    text->setName(nameId("Text"));
    text->setFont(font);
    text->setPosition(vector3df(10.0f, 5.0f, 0.0f));
    text->setBounds(vector3df(200.0f, 20.0f, 0.0f));
    CBaseNode* cursor = new CBaseNode(nullptr, text, nullptr);
    cursor->setName(nameId("Cursor"));
    cursor->setVisible(false);
    cursor->drop();
    text->drop();

    edit = new CEditNode(nullptr, scene, nullptr);
    edit->setPosition(vector3df(100.0f, 100.0f, 0.0f));
    edit->setTemplateName(nameId("Field"));
    show();
    ASSERT_NE(edit->getTextChild(), nullptr);
    ASSERT_NE(edit->getCursorChild(), nullptr);
    edit->setFocused(true);
    ASSERT_TRUE(edit->isFocused());
    pastDelay();
  }

  void TearDown() override {
    edit->drop();
    ControlsFixture::TearDown();
    font->drop();
    page->drop();
  }

  // Well past the key delay of the last setText.
  void pastDelay() { clock.now += 1000; }

  // One key down straight to the field: its answer says whether it took the key.
  bool press(u32 code, wchar character = 0) {
    CEventKeyInputDown* event = new CEventKeyInputDown(character, code, false, false, false);
    const bool handled = edit->OnEventKeyInputDown(event);
    event->drop();
    return handled;
  }
  // Characters through the device, as the window sends them: only the focused field gets them.
  void type(const std::u16string& text) {
    for (char16_t c : text) {
      CEventKeyInputDown* event = new CEventKeyInputDown(c, 0, false, false, false);
      device->sendEvent(SendMode::SelfThenChildren, event);
      event->drop();
    }
  }
  // The value-changed events that reached the scene since the last call.
  size_t changes() {
    settle();
    const size_t count = log->only({EventTypeId::CEventValueChanged}).size();
    log->lines.clear();
    return count;
  }
  std::u16string text() const { return std::u16string(edit->getText().c_str()); }
  std::u16string shown() const { return std::u16string(edit->getTextChild()->getText().c_str()); }
  vector3df cursorAt() const { return edit->getCursorChild()->getPosition(); }

  ManualClock clock;
  test::UIContent content;
  test::PageTexture* page = nullptr;
  content::CBitmapFont* font = nullptr;
  CEditNode* edit = nullptr;
};

TEST_F(EditTest, MaskA0TypesLettersAndDigitsAndLeavesTheRestToFocusNavigation) {
  edit->setInputMask(stringc("A0"));
  type(u"a5\u00E9\u0416\u0663");
  EXPECT_EQ(text(), u"a5\u00E9\u0416\u0663");
  EXPECT_EQ(shown(), text());
  EXPECT_EQ(changes(), 5u);

  // Refused characters go to the control's key handling, which has nothing to move to.
  EXPECT_FALSE(press(0, u' '));
  EXPECT_FALSE(press(0, u'-'));
  EXPECT_EQ(text(), u"a5\u00E9\u0416\u0663");
  EXPECT_EQ(changes(), 0u);
}

TEST_F(EditTest, EmptyMaskRefusesControlCharacters) {
  // Escape, Ctrl+A and Ctrl+[ as the key translation delivers them.
  EXPECT_FALSE(press(kEscape, 27));
  EXPECT_FALSE(press('A', 1));
  EXPECT_FALSE(press(0xDB, 27));
  EXPECT_FALSE(press(0, 0x85));
  EXPECT_TRUE(text().empty());
  EXPECT_EQ(changes(), 0u);
  EXPECT_TRUE(press(0, u'!'));
  EXPECT_EQ(text(), u"!");
  EXPECT_EQ(changes(), 1u);
}

TEST_F(EditTest, MaximumLength) {
  edit->setMaxTextLength(0);
  EXPECT_TRUE(press(0, u'a'));  // handled, nothing typed
  EXPECT_TRUE(text().empty());
  EXPECT_EQ(changes(), 0u);

  edit->setMaxTextLength(3);
  type(u"abcd");
  EXPECT_EQ(text(), u"abc");
  EXPECT_EQ(changes(), 3u);
  edit->setInputMask(stringc("AR"));
  EXPECT_TRUE(press(kEnter, 13));
  EXPECT_EQ(text(), u"abc");
  EXPECT_EQ(changes(), 0u);

  edit->setMaxTextLength(-1);
  const std::u16string many(300, u'x');
  type(many);
  EXPECT_EQ(text(), u"abc" + many);
}

TEST_F(EditTest, BackspaceAndDeleteAtTheEnds) {
  // Nothing before the cursor: no change, no event.
  EXPECT_TRUE(press(kBackspace, 8));
  EXPECT_EQ(changes(), 0u);

  type(u"abc");
  changes();
  // Nothing after the cursor: the text stays, the event still comes.
  EXPECT_TRUE(press(kDelete));
  EXPECT_EQ(text(), u"abc");
  EXPECT_EQ(changes(), 1u);

  EXPECT_TRUE(press(kBackspace, 8));
  EXPECT_EQ(text(), u"ab");
  EXPECT_EQ(changes(), 1u);
  press(kHome);
  EXPECT_TRUE(press(kDelete));
  EXPECT_EQ(text(), u"b");
  EXPECT_TRUE(press(kBackspace, 8));
  EXPECT_EQ(text(), u"b");
  EXPECT_EQ(changes(), 1u);
}

TEST_F(EditTest, SetTextPutsTheCursorAfterTheLastCharacterWithoutAnEvent) {
  edit->setText(stringw(u"abc"));
  EXPECT_EQ(shown(), u"abc");
  EXPECT_EQ(edit->getCursorLine(), 0);
  EXPECT_EQ(edit->getCursorColumn(), 2);
  // The right edge of the third 8-unit glyph, half a unit of padding included.
  EXPECT_EQ(cursorAt(), vector3df(24.5f, 0.0f, 0.0f));
  EXPECT_EQ(changes(), 0u);

  pastDelay();
  press(kHome);
  EXPECT_EQ(edit->getCursorColumn(), -1);
  EXPECT_EQ(cursorAt(), vector3df(-0.5f, 0.0f, 0.0f));
  press(kRight);
  EXPECT_EQ(cursorAt(), vector3df(8.5f, 0.0f, 0.0f));
  press(kEnd);
  EXPECT_EQ(edit->getCursorColumn(), 2);
  press(kLeft);
  press(0, u'X');
  EXPECT_EQ(text(), u"abXc");
}

TEST_F(EditTest, KeysWithinTheDelayAfterSetTextAreSwallowed) {
  edit->setText(stringw(u"ab"));
  EXPECT_TRUE(press(0, u'x'));
  clock.now += 100;
  EXPECT_TRUE(press(0, u'y'));
  EXPECT_TRUE(press(kBackspace, 8));
  EXPECT_EQ(text(), u"ab");
  EXPECT_EQ(changes(), 0u);
  clock.now += 1;
  EXPECT_TRUE(press(0, u'z'));
  EXPECT_EQ(text(), u"abz");
  EXPECT_EQ(changes(), 1u);
}

TEST_F(EditTest, KeyDelayStartsWhenTheTemplateIsApplied) {
  edit->setText(stringw(u"ab"));
  pastDelay();
  edit->setTemplateName(nameId("Field"));
  EXPECT_EQ(shown(), u"ab");
  EXPECT_TRUE(press(0, u'x'));
  EXPECT_EQ(text(), u"ab");
  clock.now += 101;
  press(0, u'x');
  EXPECT_EQ(text(), u"abx");
}

TEST_F(EditTest, APressPutsTheCursorAtTheCharacterUnderIt) {
  edit->setText(stringw(u"abc"));
  pastDelay();
  // Local x 13 lies right of the middle of "b" (12): the cursor goes after it.
  mouse<CEventMouseInputLMouseDown>(100 + 10 + 13, 100 + 5 + 6);
  EXPECT_EQ(edit->getCursorLine(), 0);
  EXPECT_EQ(edit->getCursorColumn(), 1);
  EXPECT_EQ(cursorAt(), vector3df(16.5f, 0.0f, 0.0f));
  press(0, u'X');
  EXPECT_EQ(text(), u"abXc");

  // Left of the first character's middle: before it.
  mouse<CEventMouseInputLMouseDown>(100 + 10 + 3, 100 + 5 + 6);
  EXPECT_EQ(edit->getCursorColumn(), -1);
}

TEST_F(EditTest, CursorShowsWhileFocused) {
  EXPECT_TRUE(edit->getCursorChild()->isVisible());
  edit->setFocused(false);
  EXPECT_FALSE(edit->getCursorChild()->isVisible());
  edit->setFocused(true);
  EXPECT_TRUE(edit->getCursorChild()->isVisible());
}

// A template that shows its cursor must not show it in a field without the focus.
TEST_F(EditTest, TheTemplatesVisibleCursorShowsOnlyInTheFocusedField) {
  CBaseNode* look = addTemplate("ShownCursor", vector3df(220.0f, 30.0f, 0.0f));
  CTextNode* part = new CTextNode(nullptr, look, nullptr);
  part->setName(nameId("Text"));
  part->setFont(font);
  part->setBounds(vector3df(200.0f, 20.0f, 0.0f));
  CBaseNode* cursor = new CBaseNode(nullptr, part, nullptr);
  cursor->setName(nameId("Cursor"));
  cursor->setVisible(true);
  cursor->drop();
  part->drop();
  templates->onLoaded();

  CEditNode* other = new CEditNode(nullptr, scene, nullptr);
  other->setPosition(vector3df(100.0f, 300.0f, 0.0f));
  other->setTemplateName(nameId("ShownCursor"));
  settle();
  ASSERT_NE(other->getCursorChild(), nullptr);
  EXPECT_FALSE(other->isFocused());
  EXPECT_FALSE(other->getCursorChild()->isVisible());

  // The focused field keeps its cursor through a change of template.
  edit->setTemplateName(nameId("ShownCursor"));
  ASSERT_NE(edit->getCursorChild(), nullptr);
  EXPECT_TRUE(edit->isFocused());
  EXPECT_TRUE(edit->getCursorChild()->isVisible());
  other->drop();
}

// Typed text is the player's own: a "%tag%" in it is shown as typed, and the cursor follows it.
TEST_F(EditTest, TypedTagsAreShownAsTyped) {
  content::CDictionary* dictionary = EngineServices::get()->getDictionary();
  ASSERT_NE(dictionary, nullptr);
  dictionary->set("Name", u"a much longer text");
  type(u"%Name%");
  EXPECT_EQ(text(), u"%Name%");
  const CTextNode* part = edit->getTextChild();
  EXPECT_EQ(std::u16string(part->getDisplayText().c_str()), u"%Name%");
  ASSERT_EQ(part->getLines().size(), 1u);
  EXPECT_EQ(part->getQuads().size(), 6u);
  EXPECT_EQ(edit->getCursorColumn(), 5);
  EXPECT_EQ(cursorAt().x, 48.5f);  // glyph quads reach half a unit past their cell
  // So does a text set from code or a scene file.
  edit->setText(stringw(u"%Name%!"));
  EXPECT_EQ(std::u16string(part->getDisplayText().c_str()), u"%Name%!");
  EXPECT_EQ(cursorAt().x, 56.5f);
  dictionary->clear();
}

TEST_F(EditTest, LeftAtColumnZeroStopsBeforeTheFirstCharacter) {
  edit->setText(stringw(u"ab\r\ncde"));
  pastDelay();
  const struct {
    s32 line, column;  // before Left
    s32 wantLine, wantColumn;
  } cases[] = {
      {1, 0, 1, -1},   // column 0: before the line's first character, same line
      {1, -1, 0, 1},   // before the first character: the previous line's end
      {0, 0, 0, -1},   // first line, column 0
      {0, -1, 0, -1},  // nothing before the text
  };
  for (const auto& c : cases) {
    // Home, then Right as often as the column asks.
    while (edit->getCursorLine() != c.line) press(edit->getCursorLine() < c.line ? kDown : kUp);
    press(kHome);
    for (s32 i = -1; i < c.column; ++i) press(kRight);
    ASSERT_EQ(edit->getCursorColumn(), c.column);
    EXPECT_TRUE(press(kLeft));
    EXPECT_EQ(edit->getCursorLine(), c.wantLine) << c.line << "," << c.column;
    EXPECT_EQ(edit->getCursorColumn(), c.wantColumn) << c.line << "," << c.column;
    // Glyph quads reach half a unit beyond their 8-unit cells.
    EXPECT_EQ(cursorAt().x, c.wantColumn == -1 ? -0.5f : 8.0f * static_cast<f32>(c.wantColumn + 1) + 0.5f);
  }
}

TEST_F(EditTest, EnterNeedsALineBreakInTheMask) {
  type(u"ab");
  changes();
  EXPECT_TRUE(press(kEnter, 13));
  EXPECT_EQ(text(), u"ab");
  EXPECT_EQ(changes(), 0u);

  edit->setInputMask(stringc("aR"));
  EXPECT_TRUE(press(kEnter, 13));
  EXPECT_EQ(text(), u"ab\n");
  EXPECT_EQ(edit->getCursorLine(), 1);
  EXPECT_EQ(edit->getCursorColumn(), -1);
  EXPECT_EQ(changes(), 1u);
  type(u"cd");
  EXPECT_EQ(text(), u"ab\ncd");
}

TEST_F(EditTest, ArrowsMoveAcrossHardLinesAndHandTheEdgesToNavigation) {
  edit->setText(stringw(u"ab\r\ncde"));
  pastDelay();
  // Up and Down leave the first and last line to focus navigation.
  EXPECT_FALSE(press(kUp));
  // setText leaves the column at the text's length - 1, which Down lowers to the line's end.
  press(kDown);
  EXPECT_EQ(edit->getCursorLine(), 1);
  EXPECT_EQ(edit->getCursorColumn(), 2);
  EXPECT_FALSE(press(kDown));
  EXPECT_TRUE(press(kUp));
  EXPECT_EQ(edit->getCursorLine(), 0);
  EXPECT_EQ(edit->getCursorColumn(), 1);  // lowered to the shorter line's last character

  // Right past the end of a line goes to the start of the next, Left back again.
  press(kRight);
  EXPECT_EQ(edit->getCursorLine(), 1);
  EXPECT_EQ(edit->getCursorColumn(), -1);
  EXPECT_EQ(cursorAt().y, 10.0f);
  press(kLeft);
  EXPECT_EQ(edit->getCursorLine(), 0);
  EXPECT_EQ(edit->getCursorColumn(), 1);
  press(kRight);

  // Backspace at the start of a line takes the whole line break and joins the lines.
  EXPECT_TRUE(press(kBackspace, 8));
  EXPECT_EQ(text(), u"abcde");
  EXPECT_EQ(edit->getCursorLine(), 0);
  EXPECT_EQ(edit->getCursorColumn(), 1);
  press(0, u'X');
  EXPECT_EQ(text(), u"abXcde");
}

TEST_F(EditTest, WithoutATextPartKeysAndPressesAreSwallowed) {
  edit->setText(stringw(u"keep"));
  addTemplate("Bare", vector3df(220.0f, 30.0f, 0.0f));
  templates->onLoaded();
  edit->setTemplateName(nameId("Bare"));
  EXPECT_EQ(edit->getTextChild(), nullptr);
  EXPECT_EQ(edit->getCursorChild(), nullptr);
  pastDelay();
  EXPECT_TRUE(press(0, u'x'));
  EXPECT_TRUE(press(kUp));
  EXPECT_EQ(text(), u"keep");
  EXPECT_EQ(changes(), 0u);
}

// --- scene files ---

CBaseNode* saveAndLoad(CBaseNode* root) {
  io::CVirtualFile* file = new io::CVirtualFile(stringw(u"edit.qscn"), 256);
  EXPECT_TRUE(saveSceneFile(file, root, nullptr));
  file->seek(0);
  CBaseNode* loaded = loadSceneFile(file, nullptr, stringw(u"edit.qscn"), nullptr);
  file->drop();
  return loaded;
}

class EditFile : public ::testing::Test {
protected:
  static void SetUpTestSuite() { installUIServices(); }
};

TEST_F(EditFile, FieldsComeBackFromASavedScene) {
  const struct {
    const char16_t* text;
    s32 maxLength;
    const char* mask;
  } cases[] = {
      {u"Zo\u00EB \u4E2D", 64, "A0s"},
      {u"", 0, ""},
      {u"x", -1, "r"},
      {u"", -5, ""},
  };
  for (const auto& c : cases) {
    CEditNode* edit = new CEditNode(nullptr, nullptr, nullptr);
    edit->setText(stringw(c.text));
    edit->setMaxTextLength(c.maxLength);
    edit->setInputMask(stringc(c.mask));
    CBaseNode* loaded = saveAndLoad(edit);
    ASSERT_NE(loaded, nullptr);
    CEditNode* back = castToEditNode(loaded);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->isKindOf(NodeClassId::Control));
    EXPECT_EQ(back->getText(), edit->getText());
    EXPECT_EQ(back->getMaxTextLength(), c.maxLength);
    EXPECT_EQ(back->getInputMask(), stringc(c.mask));
    EXPECT_EQ(back->getMaskFlags(), edit->getMaskFlags());
    loaded->drop();
    edit->drop();
  }
}

TEST_F(EditFile, DefaultsWriteNoKeysAndTheLengthIsWrittenAgainstTheConstructorDefault) {
  CControlNode control(nullptr, nullptr, nullptr);
  CPropertyCollection controlKeys;
  control.serialize(controlKeys);

  CEditNode edit(nullptr, nullptr, nullptr);
  CPropertyCollection plain;
  edit.serialize(plain);
  EXPECT_EQ(plain.getCount(), controlKeys.getCount());

  edit.setMaxTextLength(64);
  CPropertyCollection written;
  edit.serialize(written);
  EXPECT_EQ(written.getInt("MaxTextLength"), 64);

  // A length of another type reads as 0.
  CPropertyCollection file;
  file.setFloat("MaxTextLength", 12.0f);
  edit.deserialize(file);
  EXPECT_EQ(edit.getMaxTextLength(), 0);
}

}  // namespace
