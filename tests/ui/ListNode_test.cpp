// The list: rows made from the template's prototype, the index rules as tables, scrolling with
// the buttons, the keys and the selection, presses and hovers on rows and their check boxes
// becoming list events, the separator, and what a list writes to a scene file.
#include "engine/ui/ListNode.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/PropertyDataTypes.h"
#include "engine/ui/ButtonNode.h"
#include "engine/ui/CheckBoxNode.h"
#include "engine/ui/SliderNode.h"
#include "engine/ui/TextNode.h"
#include "tests/support/FileTestSupport.h"
#include "tests/ui/ControlsTestSupport.h"

using namespace quarl;
using namespace quarl::scene;
using test::nameId;
using Strings = std::vector<std::string>;

namespace {

// Adds a button of the given size, hit through a box child, to parentNode; borrowed.
CButtonNode* addButton(CBaseNode* parentNode, const char* name, const vector3df& position, const vector3df& size) {
  CButtonNode* button = new CButtonNode(nullptr, parentNode, nullptr);
  button->setName(nameId(name));
  button->setPosition(position);
  button->setBounds(size);
  (new test::HitBox(button, "Hit", vector3df(), size))->drop();
  button->drop();
  return button;
}

// A list 100 x 300 at (0, 0) whose template has a 100 x 60 row: a button with a "Text" and a
// "CheckBox" at (70, 20); and the scroll buttons at x 200.
class ListTest : public test::ControlsFixture {
protected:
  void SetUp() override {
    ControlsFixture::SetUp();
    CBaseNode* look = addTemplate("Rows", vector3df(100.0f, 300.0f, 0.0f));
    CButtonNode* element = addButton(look, "Element", vector3df(), vector3df(100.0f, 60.0f, 0.0f));
    CTextNode* text = new CTextNode(nullptr, element, nullptr);
    text->setName(nameId("Text"));
    text->setBounds(vector3df(60.0f, 20.0f, 0.0f));
    text->drop();
    CCheckBoxNode* box = new CCheckBoxNode(nullptr, element, nullptr);
    box->setName(nameId("CheckBox"));
    box->setPosition(vector3df(70.0f, 20.0f, 0.0f));
    (new test::HitBox(box, "Hit", vector3df(), vector3df(20.0f, 20.0f, 0.0f)))->drop();
    box->drop();
    addButton(look, "PrevButton", vector3df(200.0f, 0.0f, 0.0f), vector3df(40.0f, 40.0f, 0.0f));
    addButton(look, "NextButton", vector3df(200.0f, 100.0f, 0.0f), vector3df(40.0f, 40.0f, 0.0f));

    list = new CListNode(nullptr, scene, nullptr);
    list->setName(nameId("Players"));
    list->setBounds(vector3df(100.0f, 300.0f, 0.0f));
    list->drop();
    show();
    list->setTemplateName(nameId("Rows"));
  }

  // Items named "i0", "i1" ...
  void fill(s32 count, bool circular) {
    list->setCircular(circular);
    array<stringw> strings;
    for (s32 i = 0; i < count; ++i) {
      stringw text(u"i");
      text.append(static_cast<u32>(i));
      strings.push_back(text);
    }
    list->setStrings(strings);
  }

  // The text every row shows, "-" for a hidden row.
  Strings shown() const {
    Strings out;
    for (s32 i = 0; i < list->getElementCount(); ++i) {
      CBaseNode* row = list->getElement(i);
      if (!row->isVisible()) {
        out.push_back("-");
        continue;
      }
      CTextNode* text = castToTextNode(row->findChild(nameId("Text"), 1));
      out.push_back(text ? test::narrow(text->getText()) : "?");
    }
    return out;
  }

  CListNode* list = nullptr;
};

TEST_F(ListTest, RowsComeFromTheAreaHeightAndThePrototypeNeverShows) {
  EXPECT_EQ(list->getElementCount(), 5);
  EXPECT_EQ(list->getRowContainer(), list->getChild(0));
  ASSERT_NE(list->getElementPrototype(), nullptr);
  EXPECT_FALSE(list->getElementPrototype()->isVisible());
  EXPECT_FALSE(list->getElementPrototype()->getCanBeHit());
  EXPECT_EQ(std::string(list->getElement(2)->getName().getName().c_str()), "Element2");
  EXPECT_EQ(list->getElementPosition(3), vector3df(0.0f, 180.0f, 0.0f));
  EXPECT_EQ(list->getElement(5), nullptr);

  fill(3, false);
  EXPECT_EQ(shown(), (Strings{"i0", "i1", "i2", "-", "-"}));
  list->setTopItem(2);
  EXPECT_EQ(list->getTopItem(), 0);
  fill(3, true);
  list->setTopItem(2);
  EXPECT_EQ(list->getTopItem(), 0);
}

TEST_F(ListTest, IndexRules) {
  fill(12, false);
  struct Case {
    bool circular;
    s32 index, wrapped, top;
  } cases[] = {
      {false, 5, 5, 5},   {false, 7, 7, 7},    {false, 8, 8, 7},   {false, 12, 11, 7},
      {false, -1, 0, 0},  {false, -13, 0, 0},  {true, 12, 0, 0},   {true, 25, 1, 1},
      {true, -1, 11, 11}, {true, -13, 11, 11}, {true, -24, 0, 0},  {true, 9, 9, 9},
  };
  for (const Case& c : cases) {
    list->setCircular(c.circular);
    EXPECT_EQ(list->wrapItemIndex(c.index), c.wrapped) << c.circular << " " << c.index;
    EXPECT_EQ(list->clampTopItem(c.index), c.top) << c.circular << " " << c.index;
  }

  // Rows of items with 5 rows over 12 items.
  struct RowCase {
    s32 top, item, row;
  } rows[] = {
      {0, 0, 0},   {0, 4, 4},  {0, 5, 5},   {3, 2, -1},  {7, 11, 4}, {7, 6, -1},
      // Past the end the rows wrap: from top 10 they show 10, 11, 0, 1, 2.
      {10, 11, 1}, {10, 0, 2}, {10, 2, 4},  {10, 3, -1}, {10, 9, -1},
  };
  list->setCircular(true);
  for (const RowCase& r : rows) {
    list->setTopItem(r.top);
    ASSERT_EQ(list->getTopItem(), r.top);
    EXPECT_EQ(list->itemToElementIndex(r.item), r.row) << "top " << r.top << " item " << r.item;
  }
  EXPECT_EQ(shown(), (Strings{"i10", "i11", "i0", "i1", "i2"}));
  list->setItemsCount(0);
  EXPECT_EQ(list->itemToElementIndex(0), -1);
}

TEST_F(ListTest, NextButtonStopsAtTheLastPageUnlessCircular) {
  fill(12, false);
  CButtonNode* next = castToButtonNode(list->getNextButton());
  ASSERT_NE(next, nullptr);
  for (u32 i = 0; i < 9; ++i) click(210, 110);
  EXPECT_EQ(list->getTopItem(), 7);
  EXPECT_FALSE(next->isEnabled());
  EXPECT_EQ(shown(), (Strings{"i7", "i8", "i9", "i10", "i11"}));
  EXPECT_EQ(log->only({68}).size(), 7u);

  fill(12, true);
  next->setEnabled(true);
  list->setTopItem(11);
  click(210, 110);
  EXPECT_EQ(list->getTopItem(), 0);
  list->setTopItem(9);
  EXPECT_EQ(shown(), (Strings{"i9", "i10", "i11", "i0", "i1"}));
}

TEST_F(ListTest, SelectingAnItemScrollsItIntoView) {
  fill(12, false);
  list->selectItem(9);
  EXPECT_EQ(list->getTopItem(), 7);
  EXPECT_EQ(list->getSelectedItem(), 9);
  list->selectItem(2);
  EXPECT_EQ(list->getTopItem(), 2);
  list->selectItem(40);
  EXPECT_EQ(list->getSelectedItem(), 11);
  settle();
  EXPECT_EQ(log->only({69}), (Strings{"69:9", "69:2", "69:11"}));

  list->showItem(4);
  EXPECT_EQ(list->getTopItem(), 4);
  EXPECT_EQ(list->getSelectedItem(), 4);
}

TEST_F(ListTest, KeysStepBySelectionAndLeaveAtTheEnd) {
  fill(12, false);
  list->setFocused(true);
  list->selectItem(10);
  EXPECT_TRUE(key(40));
  EXPECT_EQ(list->getSelectedItem(), 11);
  // The last item: nothing to step to, the key is left to focus navigation.
  EXPECT_FALSE(key(40));
  EXPECT_EQ(list->getSelectedItem(), 11);
  // Left and right are not a vertical list's.
  EXPECT_FALSE(key(39));

  list->setCircular(true);
  EXPECT_TRUE(key(40));
  EXPECT_EQ(list->getSelectedItem(), 0);
  EXPECT_EQ(list->getTopItem(), 0);
  EXPECT_TRUE(key(38));
  EXPECT_EQ(list->getSelectedItem(), 11);
  EXPECT_TRUE(list->isItemVisible(11));

  list->setOrientation(1);
  EXPECT_FALSE(key(38));
  EXPECT_TRUE(key(39));
  EXPECT_EQ(list->getSelectedItem(), 0);
}

TEST_F(ListTest, FocusMovesOutOfTheListByItsNavigationNames) {
  fill(3, false);
  CControlNode* other = new CControlNode(nullptr, scene, nullptr);
  other->setName(nameId("Other"));
  other->drop();
  list->setNavDownObjectName(nameId("Other"));
  list->setFocused(true);
  list->selectItem(2);
  EXPECT_TRUE(key(40));
  EXPECT_TRUE(other->isFocused());
  EXPECT_FALSE(list->isFocused());
}

TEST_F(ListTest, RowPressesAndCheckBoxesBecomeListEvents) {
  fill(12, false);
  list->setTopItem(3);
  log->lines.clear();
  // Row 1 shows item 4; its check box sits at (70, 80).
  click(10, 70);
  EXPECT_EQ(list->getSelectedItem(), 4);
  click(75, 85);
  EXPECT_TRUE(list->getItemChecked(4));
  EXPECT_EQ(log->only({69, 70, 71}), (Strings{"70:4:Element1", "71:4:on"}));
  // The list's for the new selection, and the check box's own, which bubbles past the list.
  EXPECT_EQ(log->only({68}).size(), 2u);

  // A refresh gives the item's state back to whatever row shows it.
  list->setTopItem(4);
  CCheckBoxNode* box = castToCheckBoxNode(list->getElement(0)->findChild(nameId("CheckBox"), 1));
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->getIsChecked());
  EXPECT_FALSE(castToCheckBoxNode(list->getElement(1)->findChild(nameId("CheckBox"), 1))->getIsChecked());
}

TEST_F(ListTest, HoverOnRowsOnlyWithItems) {
  list->setItemsCount(0);
  mouse<CEventMouseInputMove>(10, 10);
  settle();
  EXPECT_EQ(list->getSelectedItem(), 0);
  EXPECT_TRUE(log->only({72, 73}).empty());
  for (s32 i = 0; i < list->getElementCount(); ++i) EXPECT_FALSE(list->getElement(i)->isVisible());

  fill(12, false);
  list->setTopItem(2);
  mouse<CEventMouseInputMove>(10, 10);
  mouse<CEventMouseInputMove>(10, 70);
  settle();
  EXPECT_EQ(log->only({72, 73}), (Strings{"72:2", "73:2", "72:3"}));
}

TEST_F(ListTest, SeparatorLeavesAGapAfterItsRow) {
  CBaseNode* prototype = list->getElementPrototype();
  prototype->setBounds(vector3df(100.0f, 40.0f, 0.0f));
  list->setSeparationItemIndex(1);
  list->setSeparatorWidth(0.5f);
  list->setOrientation(0);
  const f32 expected[] = {0, 40, 100, 140, 180, 220, 260};
  ASSERT_EQ(list->getElementCount(), 7);
  for (s32 i = 0; i < 7; ++i) EXPECT_EQ(list->getElementPosition(i).y, expected[i]) << i;
}

TEST_F(ListTest, GridsFillByColumnOrByRow) {
  list->getElementPrototype()->setBounds(vector3df(50.0f, 100.0f, 0.0f));
  list->setOrientation(2);
  EXPECT_EQ(list->getColumns(), 2);
  EXPECT_EQ(list->getRows(), 3);
  EXPECT_EQ(list->getElementPosition(1), vector3df(0.0f, 100.0f, 0.0f));
  EXPECT_EQ(list->getElementPosition(3), vector3df(50.0f, 0.0f, 0.0f));
  list->setOrientation(3);
  EXPECT_EQ(list->getElementPosition(1), vector3df(50.0f, 0.0f, 0.0f));
  EXPECT_EQ(list->getElementPosition(2), vector3df(0.0f, 100.0f, 0.0f));
  fill(20, false);
  const SListPageLayout layout = list->getPageLayout();
  EXPECT_EQ(layout.visibleLines, 3);
  EXPECT_EQ(layout.itemsPerLine, 2);
  EXPECT_EQ(layout.lineCount, 10);
  list->setFocused(true);
  list->selectItem(0);
  EXPECT_TRUE(key(40));
  EXPECT_EQ(list->getSelectedItem(), 2);

  list->setOrientation(7);
  EXPECT_EQ(list->getOrientation(), 0);
}

TEST_F(ListTest, SerialisesInItsOrder) {
  fill(4, true);
  CPropertyCollection written;
  list->serialize(written);
  EXPECT_EQ(written.getInt("ItemsCount"), 4);
  EXPECT_FALSE(written.hasProperty("TopItem"));
  EXPECT_FALSE(written.hasProperty("Circular"));
  EXPECT_FALSE(written.hasProperty("SeparationItemIndex"));
  ASSERT_TRUE(written.hasProperty("Strings"));
  EXPECT_EQ(propertyToStringWArray(written.getProperty("Strings")).size(), 4u);

  fill(12, false);
  list->setTopItem(3);
  list->selectItem(4);
  list->setSeparationItemIndex(2);
  list->setSeparatorWidth(0.25f);
  CPropertyCollection more;
  list->serialize(more);
  Strings keys;
  for (u32 i = 0; i < more.getCount(); ++i) keys.push_back(more.getNameAt(i).c_str());
  const Strings tail(keys.end() - 7, keys.end());
  EXPECT_EQ(tail, (Strings{"SelectedItem", "Circular", "TopItem", "ItemsCount", "Strings", "SeparationItemIndex",
                           "SeparatorWidth"}));
  EXPECT_FALSE(more.getBool("Circular"));

  // Read back in its own order: items first, then the selection and the top.
  CListNode* copy = new CListNode(nullptr, scene, nullptr);
  copy->drop();
  copy->setBounds(vector3df(100.0f, 300.0f, 0.0f));
  copy->setTemplateName(nameId("Rows"));
  copy->deserialize(more);
  EXPECT_EQ(copy->getItemCount(), 12u);
  EXPECT_EQ(copy->getSelectedItem(), 4);
  EXPECT_EQ(copy->getTopItem(), 3);
  EXPECT_FALSE(copy->getCircular());
  EXPECT_EQ(copy->getSeparationItemIndex(), 2);
}

TEST_F(ListTest, PartsOfTheWrongKindAndCopies) {
  // A "Slider" that is a button is no scroll bar; a plain "PrevButton" still scrolls.
  CBaseNode* look = addTemplate("Odd", vector3df(100.0f, 300.0f, 0.0f));
  addButton(look, "Element", vector3df(), vector3df(100.0f, 100.0f, 0.0f));
  addButton(look, "Slider", vector3df(200.0f, 0.0f, 0.0f), vector3df(10.0f, 10.0f, 0.0f));
  (new test::HitBox(look, "PrevButton", vector3df(300.0f, 0.0f, 0.0f), vector3df(10.0f, 10.0f, 0.0f)))->drop();
  templates->onLoaded();
  list->setTemplateName(nameId("Odd"));
  EXPECT_EQ(list->getSlider(), nullptr);
  ASSERT_NE(list->getPrevButton(), nullptr);
  EXPECT_EQ(list->getElementCount(), 3);

  fill(5, false);
  list->setItemChecked(1, true);
  CListNode* copy = castToListNode(list->clone(nullptr, nullptr));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->getItemCount(), 5u);
  EXPECT_TRUE(copy->getItemChecked(1));
  EXPECT_FALSE(copy->getCircular());
  // The copy has its own empty row container and no rows until its template is applied.
  EXPECT_NE(copy->getRowContainer(), list->getRowContainer());
  EXPECT_EQ(copy->getElementCount(), 0);
  copy->drop();
}

TEST_F(ListTest, ScrollBarFollowsAndDrivesTheTop) {
  CBaseNode* look = addTemplate("Scrolled", vector3df(100.0f, 300.0f, 0.0f));
  addButton(look, "Element", vector3df(), vector3df(100.0f, 60.0f, 0.0f));
  CSliderNode* bar = new CSliderNode(nullptr, look, nullptr);
  bar->setName(nameId("Slider"));
  bar->drop();
  templates->onLoaded();
  list->setTemplateName(nameId("Scrolled"));
  ASSERT_NE(list->getSlider(), nullptr);
  fill(12, false);
  list->setTopItem(4);
  EXPECT_EQ(list->getSlider()->getMaxValue(), 12.0f);
  EXPECT_EQ(list->getSlider()->getValue(), 4.0f);
  EXPECT_EQ(list->getSlider()->getDeltaValue(), 5.0f);
  EXPECT_EQ(list->getSlider()->getPageSize(), 5.0f);

  CEventValueChanged* changed = new CEventValueChanged(list->getSlider());
  list->getSlider()->setValue(6.0f);
  EXPECT_TRUE(list->onEvent(changed));
  changed->drop();
  EXPECT_EQ(list->getTopItem(), 6);
}

// The bar's end is the last page: a circular list must not wrap a top from the bar to the start.
TEST_F(ListTest, TheScrollBarsEndShowsTheLastPage) {
  CBaseNode* look = addTemplate("Scrolled", vector3df(100.0f, 300.0f, 0.0f));
  addButton(look, "Element", vector3df(), vector3df(100.0f, 60.0f, 0.0f));
  CSliderNode* bar = new CSliderNode(nullptr, look, nullptr);
  bar->setName(nameId("Slider"));
  bar->drop();
  templates->onLoaded();
  list->setTemplateName(nameId("Scrolled"));
  ASSERT_NE(list->getSlider(), nullptr);
  const struct {
    bool circular;
    f32 value;
    s32 top;
  } cases[] = {
      {true, 12.0f, 7}, {true, 9.0f, 7}, {true, 7.0f, 7}, {true, 6.0f, 6}, {true, 0.0f, 0},
      {false, 12.0f, 7}, {false, 9.0f, 7}, {false, 6.0f, 6},
  };
  for (const auto& c : cases) {
    fill(12, c.circular);
    list->setTopItem(3);
    list->getSlider()->setValue(c.value);
    CEventValueChanged* changed = new CEventValueChanged(list->getSlider());
    EXPECT_TRUE(list->onEvent(changed));
    changed->drop();
    EXPECT_EQ(list->getTopItem(), c.top) << c.circular << " " << c.value;
  }
}

// A circular list read from a file with its selection past the first page: once the rows exist
// the top is clamped again, so no row stays empty.
TEST_F(ListTest, ACircularListReadBeforeItsRowsShowsEveryItem) {
  const struct {
    s32 items, selected;
    s32 top;
    Strings rows;
  } cases[] = {
      {4, 3, 0, {"i0", "i1", "i2", "i3", "-"}},
      {5, 4, 0, {"i0", "i1", "i2", "i3", "i4"}},
      {12, 9, 9, {"i9", "i10", "i11", "i0", "i1"}},
  };
  for (const auto& c : cases) {
    CPropertyCollection file;
    file.setBool("Circular", true);
    file.setInt("ItemsCount", c.items);
    file.setInt("SelectedItem", c.selected);
    array<stringw> strings;
    for (s32 i = 0; i < c.items; ++i) {
      stringw text(u"i");
      text.append(static_cast<u32>(i));
      strings.push_back(text);
    }
    PropertyHolder value;
    value.reset(new CPropertyDataStringWArray(strings));
    file.setProperty("Strings", value);

    // As a scene file builds it: read without a scene manager, shown with its scene later.
    CSceneNode* fileScene = new CSceneNode(nullptr, nullptr, nullptr);
    fileScene->setBounds(vector3df(1000.0f, 1000.0f, 0.0f));
    CListNode* read = new CListNode(nullptr, fileScene, nullptr);
    read->drop();
    read->setBounds(vector3df(100.0f, 300.0f, 0.0f));
    read->setTemplateName(nameId("Rows"));
    read->deserialize(file);
    EXPECT_EQ(read->getElementCount(), 0) << "no rows before the scene";
    ASSERT_TRUE(manager->setScene(fileScene, NameId()));
    fileScene->drop();
    settle();
    ASSERT_EQ(read->getElementCount(), 5) << c.items;
    EXPECT_EQ(read->getSelectedItem(), c.selected);
    EXPECT_EQ(read->getTopItem(), c.top) << c.items;
    Strings rows;
    for (s32 i = 0; i < read->getElementCount(); ++i) {
      CBaseNode* row = read->getElement(i);
      CTextNode* text = castToTextNode(row->findChild(nameId("Text"), 1));
      rows.push_back(!row->isVisible() ? "-" : text ? test::narrow(text->getText()) : "?");
    }
    EXPECT_EQ(rows, c.rows) << c.items;
  }
}

// As many items as rows: nothing to scroll; one more item and there is one step.
TEST_F(ListTest, RowsEqualToItemsIsTheLastCountWithoutScrolling) {
  CButtonNode* next = castToButtonNode(list->getNextButton());
  ASSERT_NE(next, nullptr);
  const struct {
    s32 items;
    bool circular;
    s32 topAfterSet;
    bool nextEnabled;
    Strings rows;
  } cases[] = {
      {5, false, 0, false, {"i0", "i1", "i2", "i3", "i4"}},
      {5, true, 0, true, {"i0", "i1", "i2", "i3", "i4"}},
      {6, false, 1, false, {"i1", "i2", "i3", "i4", "i5"}},
      {6, true, 3, true, {"i3", "i4", "i5", "i0", "i1"}},
  };
  for (const auto& c : cases) {
    fill(c.items, c.circular);
    next->setEnabled(true);
    list->setTopItem(c.circular ? 3 : 1);
    EXPECT_EQ(list->getTopItem(), c.topAfterSet) << c.items << " " << c.circular;
    EXPECT_EQ(shown(), c.rows) << c.items << " " << c.circular;
    if (!c.circular) {
      EXPECT_EQ(next->isEnabled(), c.nextEnabled) << c.items;
    }
  }
}

// Grids scroll by whole lines: a column of rows for orientation 2, a row of columns for 3.
TEST_F(ListTest, GridsScrollByWholeLines) {
  const struct {
    s32 orientation;
    s32 step;     // items per press of NextButton, and per line
    s32 lastTop;  // where NextButton stops
    s32 sideStep;  // Right moves the selection this far
    s32 downStep;  // Down moves the selection this far
  } cases[] = {
      {2, 3, 15, 3, 1},
      {3, 2, 14, 1, 2},
  };
  list->getElementPrototype()->setBounds(vector3df(50.0f, 100.0f, 0.0f));
  for (const auto& c : cases) {
    list->setOrientation(c.orientation);
    ASSERT_EQ(list->getElementCount(), 6);
    fill(20, false);
    CButtonNode* next = castToButtonNode(list->getNextButton());
    ASSERT_NE(next, nullptr);
    next->setEnabled(true);
    list->setTopItem(0);
    std::vector<s32> tops;
    for (int i = 0; i < 8; ++i) {
      click(210, 110);
      tops.push_back(list->getTopItem());
    }
    std::vector<s32> expected;
    for (int i = 1; i <= 8; ++i) expected.push_back(std::min(i * c.step, c.lastTop));
    EXPECT_EQ(tops, expected) << c.orientation;
    EXPECT_FALSE(next->isEnabled()) << c.orientation;
    // The last page starts at the last line and shows the last item.
    const Strings rows = shown();
    EXPECT_EQ(rows.front(), "i" + std::to_string(c.lastTop)) << c.orientation;
    EXPECT_NE(std::find(rows.begin(), rows.end(), "i19"), rows.end()) << c.orientation;

    // Keys step through the grid and scroll whole lines into view.
    list->setFocused(true);
    list->setTopItem(0);
    list->selectItem(0);
    EXPECT_TRUE(key(39));
    EXPECT_EQ(list->getSelectedItem(), c.sideStep) << c.orientation;
    list->selectItem(0);
    EXPECT_TRUE(key(40));
    EXPECT_EQ(list->getSelectedItem(), c.downStep) << c.orientation;
    list->selectItem(19);
    EXPECT_EQ(list->getTopItem(), c.lastTop) << c.orientation;
    list->setFocused(false);
  }
}

}  // namespace

namespace {

TEST_F(ListTest, APrototypeWithoutHeightGivesNoRows) {
  list->getElementPrototype()->setBounds(vector3df(100.0f, 0.0f, 0.0f));
  list->setOrientation(0);
  EXPECT_EQ(list->getRows(), 0);
  EXPECT_EQ(list->getElementCount(), 0);
  fill(3, false);
  list->selectItem(2);
  EXPECT_EQ(list->getSelectedItem(), 2);
  EXPECT_EQ(list->getTopItem(), 0);
}

}  // namespace

namespace {

// The rows here are plain nodes, which pass input to their children whatever they look like.
TEST_F(ListTest, HiddenRowsTakeNoInput) {
  CBaseNode* look = addTemplate("Plain", vector3df(100.0f, 300.0f, 0.0f));
  CBaseNode* element = new CBaseNode(nullptr, look, nullptr);
  element->setName(nameId("Element"));
  element->setBounds(vector3df(100.0f, 60.0f, 0.0f));
  CCheckBoxNode* box = new CCheckBoxNode(nullptr, element, nullptr);
  box->setName(nameId("CheckBox"));
  box->setPosition(vector3df(70.0f, 20.0f, 0.0f));
  (new test::HitBox(box, "Hit", vector3df(), vector3df(20.0f, 20.0f, 0.0f)))->drop();
  box->drop();
  element->drop();
  templates->onLoaded();
  list->setTemplateName(nameId("Plain"));
  fill(3, false);
  click(75, 145);
  EXPECT_EQ(log->only({70, 71}), (Strings{"71:2:on"}));
  log->lines.clear();
  // Row 4 shows nothing; its check box would sit at (70, 260).
  click(75, 265);
  EXPECT_TRUE(log->only({70, 71}).empty());
  EXPECT_FALSE(castToCheckBoxNode(list->getElement(4)->findChild(nameId("CheckBox"), 1))->getIsChecked());
}

}  // namespace
