// The list node: grid and rows, the index rules, refreshing the rows from the items, scrolling,
// selection, keys, the list events, item operations, the property table and serialisation.
#include "engine/ui/ListNode.h"

#include <cmath>

#include "engine/content/AtlasTexture.h"
#include "engine/core/PropertyData.h"
#include "engine/core/PropertyDataTypes.h"
#include "engine/scene/KeyCodes.h"
#include "engine/ui/CheckBoxNode.h"
#include "engine/ui/SliderNode.h"
#include "engine/ui/SpriteNode.h"
#include "engine/ui/TextNode.h"

namespace quarl::scene {

namespace {

// Differences below this are the default separator width.
constexpr f32 kSeparatorEpsilon = 0.000001f;

// The name of each row's child whose checked state mirrors the item's.
NameId checkBoxChildName() {
  static const NameId name(stringc("CheckBox"));
  return name;
}

// "Text" and "Image" children of the prototype row receive an item's strings and images in child
// order.
NameId textChildName() {
  static const NameId name(stringc("Text"));
  return name;
}

NameId imageChildName() {
  static const NameId name(stringc("Image"));
  return name;
}

// How many boxes of size part fit into whole, truncated. A prototype without size, or one so
// small that the count leaves the integer range, gives no rows rather than an undefined count.
s32 fitCount(f32 whole, f32 part) {
  // The negated test also turns a NaN size into no rows.
  if (!(part > 0.0f)) return 0;
  const f32 count = whole / part;
  // A bounds width of 300 over a part of 64 gives 4.6875, which truncates to 4. A NaN count gives
  // 0.
  if (!(count >= 0.0f) || count >= 2147483520.0f) return 0;
  return static_cast<s32>(count);
}

// Accessors for the property table. TopItem and ItemsCount go through the setters, so the top is
// fitted and the rows refreshed. Strings holds column 0 of each item.
void setSelectedProperty(CListNode& node, const PropertyHolder& v) { node.selectItem(propertyToInt(v)); }
void getSelectedProperty(PropertyHolder& out, const CListNode& node) { makeIntProperty(out, node.getSelectedItem()); }
void setTopProperty(CListNode& node, const PropertyHolder& v) { node.setTopItem(propertyToInt(v)); }
void getTopProperty(PropertyHolder& out, const CListNode& node) { makeIntProperty(out, node.getTopItem()); }
void setCountProperty(CListNode& node, const PropertyHolder& v) { node.setItemsCount(propertyToInt(v)); }
void getCountProperty(PropertyHolder& out, const CListNode& node) {
  makeIntProperty(out, static_cast<s32>(node.getItemCount()));
}
void setStringsProperty(CListNode& node, const PropertyHolder& v) { node.setStrings(propertyToStringWArray(v)); }
void getStringsProperty(PropertyHolder& out, const CListNode& node) {
  out.reset(new CPropertyDataStringWArray(node.getStrings()));
}
void setSeparationProperty(CListNode& node, const PropertyHolder& v) {
  node.setSeparationItemIndex(propertyToInt(v));
}
void getSeparationProperty(PropertyHolder& out, const CListNode& node) {
  makeIntProperty(out, node.getSeparationItemIndex());
}
void setSeparatorProperty(CListNode& node, const PropertyHolder& v) { node.setSeparatorWidth(propertyToFloat(v)); }
void getSeparatorProperty(PropertyHolder& out, const CListNode& node) {
  makeFloatProperty(out, node.getSeparatorWidth());
}

}  // namespace

// An index of -1 means no separator. Rows and columns are set by rebuildElements.
CListNode::CListNode(const ContentKey* key, CBaseNode* parentNode, CSceneManager* manager)
    : CBaseListNode(key, parentNode, manager), topItem(0), separationItemIndex(-1), separatorWidth(0.0f) {}

CListNode::~CListNode() {}

const stringw& CListNode::staticTypeName() {
  static const stringw typeName(u"ListNode");
  return typeName;
}

const stringw& CListNode::getTypeName() const { return staticTypeName(); }
const stringw& CListNode::getClassName() const { return staticTypeName(); }
s32 CListNode::getTypeId() const { return NodeClassId::List; }
bool CListNode::isKindOf(s32 classId) const { return classId == NodeClassId::List || CBaseListNode::isKindOf(classId); }

const array<PropertyDescriptor>& CListNode::staticPropertyTable() {
  using C = CListNode;
  static const array<PropertyDescriptor> table = extendPropertyTable<CBaseListNode>({
      propertyDescriptor<C, setSelectedProperty, getSelectedProperty>("SelectedItem"),
      propertyDescriptor<C, setTopProperty, getTopProperty>("TopItem"),
      propertyDescriptor<C, setCountProperty, getCountProperty>("ItemsCount"),
      propertyDescriptor<C, setStringsProperty, getStringsProperty>("Strings"),
      propertyDescriptor<C, setSeparationProperty, getSeparationProperty>("SeparationItemIndex"),
      propertyDescriptor<C, setSeparatorProperty, getSeparatorProperty>("SeparatorWidth"),
  });
  return table;
}

CBaseNode* CListNode::clone(CBaseNode* newParent, CSceneManager* manager) {
  if (!manager) manager = sceneManager;
  CListNode* copy = new CListNode(&getContentKey(), newParent, manager);
  copy->copyFrom(this, manager);
  copy->onLoaded();
  if (newParent) copy->drop();
  return copy;
}

// Adds only the top item and the separator settings to what the base copies.
void CListNode::copyFrom(CBaseNode* source, CSceneManager* manager) {
  CBaseListNode::copyFrom(source, manager);
  CListNode* other = castToListNode(source);
  if (!other) return;
  topItem = other->topItem;
  separationItemIndex = other->separationItemIndex;
  separatorWidth = other->separatorWidth;
}

// Without a manager nothing is done.
void CListNode::applyTemplate() {
  if (!sceneManager) return;
  CBaseListNode::applyTemplate();
  if (!element) return;
  textPositions.clear();
  imagePositions.clear();
  // Records the prototype's child indices. Each row is a clone of it, so the same index finds the
  // same child in every row. The k-th recorded text child shows item string k, and images work the
  // same way.
  for (u32 k = 0; k < element->getChildCount(); ++k) {
    CBaseNode* child = element->getChild(k);
    if (child->getName() == textChildName() && castToTextNode(child)) textPositions.push_back(static_cast<s32>(k));
    if (child->getName() == imageChildName() && castToSpriteNode(child)) imagePositions.push_back(static_cast<s32>(k));
  }
  rebuildElements();
  // A top read from a file before the rows existed was clamped against no rows.
  topItem = fitTopItem(topItem);
  updateElements();
}

// --- grid and rows ---

void CListNode::rebuildElements() {
  // The grid is how many prototypes fit in the list's bounds, and orientation then forces one
  // column or one row. Bounds 200×300 over a 200×64 prototype in a vertical list gives 1×4, so 4
  // rows. Without a prototype there are no rows.
  columns = 0;
  rows = 0;
  if (element) {
    const vector3df& size = element->getBounds();
    columns = fitCount(bounds.x, size.x);
    rows = fitCount(bounds.y, size.y);
  }
  if (orientation == ListOrientation::Vertical) columns = 1;
  if (orientation == ListOrientation::Horizontal) rows = 1;
  if (columns < 0) columns = 0;
  if (rows < 0) rows = 0;

  // Rows are rebuilt from scratch and named "Element0", "Element1" and so on. They are made
  // visible and hittable whatever the prototype's own flags. A failed clone is skipped, and
  // placeElements then leaves the positions alone.
  rowContainer->removeAllChildren();
  if (element) {
    const s32 count = rows * columns;
    for (s32 i = 0; i < count; ++i) {
      CBaseNode* row = element->clone(rowContainer, rowContainer->getSceneManager());
      if (!row) continue;
      stringc rowName("Element");
      rowName.append(static_cast<u32>(i));
      row->setName(NameId(rowName));
      row->setVisible(true);
      row->setCanBeHit(true);
    }
  }
  placeElements();
}

// Places nothing unless the whole grid of rows exists.
void CListNode::placeElements() {
  const s32 count = getElementCount();
  if (!element || count < rows * columns) return;
  const vector3df& size = element->getBounds();
  const f32 w = size.x;
  const f32 h = size.y;
  switch (orientation) {
    case ListOrientation::Vertical:
    case ListOrientation::Horizontal: {
      const bool vertical = orientation == ListOrientation::Vertical;
      const f32 step = vertical ? h : w;
      f32 at = 0.0f;
      for (s32 i = 0; i < count; ++i) {
        rowContainer->getChild(static_cast<u32>(i))
            ->setPosition(vertical ? vector3df(0.0f, at, 0.0f) : vector3df(at, 0.0f, 0.0f));
        at += step;
        // The gap follows the row with that index, not the item. With h 40, index 1 and width 0.5,
        // four rows sit at 0, 40, 100 and 140.
        if (i == separationItemIndex) at += separatorWidth * step;
      }
      break;
    }
    // Fills each column top to bottom before the next. With 3 rows, child 4 is column 1, row 1, at
    // (w,h).
    case ListOrientation::GridByColumns:
      for (s32 i = 0; i < columns; ++i)
        for (s32 j = 0; j < rows; ++j)
          rowContainer->getChild(static_cast<u32>(j + i * rows))
              ->setPosition(vector3df(static_cast<f32>(i) * w, static_cast<f32>(j) * h, 0.0f));
      break;
    // Fills each row left to right before the next one down.
    case ListOrientation::GridByRows:
      for (s32 i = 0; i < rows; ++i)
        for (s32 j = 0; j < columns; ++j)
          rowContainer->getChild(static_cast<u32>(j + i * columns))
              ->setPosition(vector3df(static_cast<f32>(j) * w, static_cast<f32>(i) * h, 0.0f));
      break;
    default:
      break;
  }
}

s32 CListNode::getElementCount() const { return static_cast<s32>(rowContainer->getChildCount()); }

CBaseNode* CListNode::getElement(s32 row) const {
  return row >= 0 && row < getElementCount() ? rowContainer->getChild(static_cast<u32>(row)) : nullptr;
}

vector3df CListNode::getElementPosition(s32 row) const {
  const CBaseNode* node = getElement(row);
  return node ? node->getPosition() : vector3df();
}

vector2df CListNode::getElementSize() const {
  return element ? vector2df(element->getBounds().x, element->getBounds().y) : vector2df();
}

bool CListNode::isItemVisible(s32 item) const {
  const s32 row = itemToElementIndex(item);
  return row >= 0 && row < getElementCount();
}

// Only direct children of the row container count. The result is the child's index among them, and
// -1 for anything else or null.
s32 CListNode::rowIndexOf(const CBaseNode* node) const {
  if (!node || node->getParent() != rowContainer) return -1;
  return rowContainer->getChildren().linear_search(const_cast<CBaseNode*>(node));
}

// --- index rules ---

SListPageLayout CListNode::getPageLayout() const {
  // visibleLines is the number of lines on a page, itemsPerLine the items on one line, and
  // lineCount is rounded up. GridByRows with 3 rows, 4 columns and 10 items gives 3, 4 and 3.
  SListPageLayout layout;
  switch (orientation) {
    case ListOrientation::Horizontal:
      layout.visibleLines = columns;
      layout.itemsPerLine = 1;
      break;
    case ListOrientation::GridByColumns:
      layout.visibleLines = columns;
      layout.itemsPerLine = rows;
      break;
    case ListOrientation::GridByRows:
      layout.visibleLines = rows;
      layout.itemsPerLine = columns;
      break;
    default:
      layout.visibleLines = rows;
      layout.itemsPerLine = 1;
      break;
  }
  const s32 count = static_cast<s32>(items.size());
  layout.lineCount = layout.itemsPerLine > 0 ? (count + layout.itemsPerLine - 1) / layout.itemsPerLine : 0;
  return layout;
}

// With 5 items, 7 becomes 2 when circular and 4 otherwise, and -1 becomes 4 or 0. An empty list
// always gives 0.
s32 CListNode::wrapItemIndex(s32 index) const {
  const s32 count = static_cast<s32>(items.size());
  if (count == 0) return 0;
  if (index >= 0 && index < count) return index;
  if (index >= count) return circular ? index % count : count - 1;
  if (!circular) return 0;
  const s32 wrapped = index % count;
  return wrapped < 0 ? wrapped + count : wrapped;
}

// In a circular list any item may be the top. A straight list stops at the top of its last full
// page, and gives 0 when there are no items or rows, or the index is negative.
s32 CListNode::clampTopItem(s32 index) const {
  if (circular) return wrapItemIndex(index);
  if (items.empty() || getElementCount() == 0 || index < 0) return 0;
  const s32 last = lastPageTop();
  return index < last ? index : last;
}

// A vertical list with 4 rows and 10 items gives 6. A 3×4 grid by rows with 20 items has 5 lines,
// so (5-3)*4 = 8. When everything fits, the result is 0.
s32 CListNode::lastPageTop() const {
  const SListPageLayout layout = getPageLayout();
  const s32 last = (layout.lineCount - layout.visibleLines) * layout.itemsPerLine;
  return last < 0 ? 0 : last;
}

s32 CListNode::fitTopItem(s32 index) const {
  // When every item has a row, the top is 0 even in a circular list.
  return getElementCount() >= static_cast<s32>(items.size()) ? 0 : clampTopItem(index);
}

// Counts from the top item, and in a circular list items past the end wrap into the last rows.
// With 10 items, 4 rows and top 8, item 9 gives 1, item 0 gives 2, item 1 gives 3 and item 5 gives
// -1. Results outside 0 to n-1 are possible, so callers check the range.
s32 CListNode::itemToElementIndex(s32 item) const {
  const s32 count = static_cast<s32>(items.size());
  if (count == 0) return -1;
  const s32 n = getElementCount();
  const s32 t = topItem;
  if (t + n < count || (t <= item && item < count)) return item - t;
  const s32 c = (t + n) % count;
  if (item >= 0 && item < c) return n - c + item;
  return -1;
}

// --- refreshing ---

void CListNode::updateElements() {
  const s32 count = static_cast<s32>(items.size());
  const s32 n = getElementCount();
  for (s32 i = 0; i < n; ++i) {
    CBaseNode* row = rowContainer->getChild(static_cast<u32>(i));
    s32 index = topItem + i;
    // Rows past the end show wrapped items only in a circular list with more items than rows;
    // otherwise they hide. With 10 items, 4 rows and top 8, the rows show 8, 9, 0 and 1.
    if (index >= count) index = circular && count > n ? index % count : -1;
    row->setVisible(index >= 0);
    if (index < 0) continue;
    const SListItem& item = *items[static_cast<u32>(index)];

    CControlNode* control = castToControlNode(row);
    if (control) control->setTemplateName(item.templateId);
    for (u32 k = 0; k < textPositions.size(); ++k) {
      const u32 position = static_cast<u32>(textPositions[k]);
      if (position >= row->getChildCount()) continue;
      if (CTextNode* text = castToTextNode(row->getChild(position))) {
        static const stringw empty;
        // Missing strings show as empty and missing images as null, so a row never keeps an
        // earlier item's content.
        text->setText(k < item.strings.size() ? item.strings[k] : empty);
        text->setWordWrap(text->getWordWrap());
      }
    }
    for (u32 k = 0; k < imagePositions.size(); ++k) {
      const u32 position = static_cast<u32>(imagePositions[k]);
      if (position >= row->getChildCount()) continue;
      if (CSpriteNode* sprite = castToSpriteNode(row->getChild(position)))
        sprite->setAtlasTexture(k < item.images.size() ? item.images[k] : nullptr);
    }
    if (control) control->setEnabled(item.enabled);
    // Only the selected item's row is told to play the focus state.
    if (index == selectedItem) row->playState(stateNames().focus, &CControlNode::fallbackState);
    // setIsChecked raises no event, so refreshing never reads back as a press.
    if (CCheckBoxNode* box = castToCheckBoxNode(row->findChild(checkBoxChildName(), 1))) box->setIsChecked(item.checked);
  }
  placeElements();
  updateScrollSlider();
  updateNavButtons();
}

// The bar counts lines, not items. A vertical list with 10 items, 4 rows and top 6 gets max 10,
// value 6 and page 4. An empty layout leaves the slider as it was.
void CListNode::updateScrollSlider() {
  if (!slider) return;
  const SListPageLayout layout = getPageLayout();
  if (layout.visibleLines == 0 || layout.itemsPerLine == 0 || layout.lineCount == 0) return;
  slider->setMinValue(0.0f);
  slider->setMaxValue(static_cast<f32>(layout.lineCount));
  slider->setValue(static_cast<f32>(topItem / layout.itemsPerLine));
  slider->setDeltaValue(static_cast<f32>(layout.visibleLines));
  slider->setPageSize(static_cast<f32>(layout.visibleLines));
}

void CListNode::updateNavButtons() {
  // Circular lists leave the buttons' enabled state alone. In a straight list, Next is enabled
  // while a top one further on still clamps to something new.
  if (circular) return;
  if (CControlNode* prev = castToControlNode(prevButton)) prev->setEnabled(topItem != 0);
  if (CControlNode* next = castToControlNode(nextButton)) next->setEnabled(clampTopItem(topItem + 1) != topItem);
}

// --- scrolling and selection ---

void CListNode::setTopItem(s32 index) {
  topItem = fitTopItem(index);
  updateElements();
  setSelectedItem(selectedItem, false);
  updateScrollSlider();
}

// The index passed to the selection is clamped or wrapped there. The top itself is fitted, so the
// item need not end up first.
void CListNode::showItem(s32 index) {
  setTopItem(index);
  setSelectedItem(index, false);
}

// Out-of-range indices wrap in a circular list and clamp in a straight one, and an empty list
// selects 0. A hidden selection takes focus from the focused child and scrolls only when asked. A
// visible one gets focus only while the list has it. The event is raised only on a real change, so
// the nested call from setTopItem adds none.
void CListNode::setSelectedItem(s32 index, bool scroll) {
  const s32 before = selectedItem;
  const s32 count = static_cast<s32>(items.size());
  if (count == 0)
    selectedItem = 0;
  else if (index >= 0 && index < count)
    selectedItem = index;
  else if (circular)
    selectedItem = wrapItemIndex(index);
  else
    selectedItem = index < 0 ? 0 : count - 1;

  const s32 row = itemToElementIndex(selectedItem);
  if (row < 0 || row >= getElementCount()) {
    if (focusedChild) focusedChild->setFocused(false);
    if (scroll) setTopItem(selectedItem);
  } else if (focused) {
    CControlNode* control = castToControlNode(rowContainer->getChild(static_cast<u32>(row)));
    if (control && !control->isFocused()) control->setFocused(true);
  }
  if (selectedItem != before) queueListEvent(new CEventListSelectionChanged(this, selectedItem));
}

// Scrolls the current selection into view.
void CListNode::focusDefaultChild() { setSelectedItem(selectedItem, true); }

// Grids step a whole line for the cross direction. In GridByRows with 4 columns, Down from 2
// selects 6.
bool CListNode::OnEventKeyInputDown(CEventKeyInputDown* event) {
  s32 step = 0;
  const u32 key = event->getKeyCode();
  switch (orientation) {
    case ListOrientation::Vertical:
      step = key == kKeyUp ? -1 : key == kKeyDown ? 1 : 0;
      break;
    case ListOrientation::Horizontal:
      step = key == kKeyLeft ? -1 : key == kKeyRight ? 1 : 0;
      break;
    case ListOrientation::GridByColumns:
      step = key == kKeyLeft ? -rows : key == kKeyRight ? rows : key == kKeyUp ? -1 : key == kKeyDown ? 1 : 0;
      break;
    case ListOrientation::GridByRows:
      step = key == kKeyLeft ? -1 : key == kKeyRight ? 1 : key == kKeyUp ? -columns : key == kKeyDown ? columns : 0;
      break;
    default:
      break;
  }
  if (step != 0) {
    // In a straight list the target clamps at the ends. When it equals the selection, as with Down
    // on the last item, the key goes to the base.
    const s32 target = wrapItemIndex(selectedItem + step);
    if (target != selectedItem) {
      setSelectedItem(target, true);
      return true;
    }
  }
  return CBaseListNode::OnEventKeyInputDown(event);
}

// --- list events ---

void CListNode::queueListEvent(IEvent* event) {
  queueEventToParent(SendMode::SelfThenParents, event);
  event->drop();
}

bool CListNode::OnEventNodeClickNotify(CEventNodeClickNotify* event) { return rowIndexOf(event->getNode()) >= 0; }

bool CListNode::OnEventNodePressedNotify(CEventNodePressedNotify* event) {
  CBaseNode* node = event->getNode();
  if (!node) return false;
  const s32 selectedBefore = selectedItem;
  const s32 topBefore = topItem;
  // Items per line, so the buttons scroll one line at a time.
  const s32 lineStep = orientation == ListOrientation::GridByColumns ? rows
                       : orientation == ListOrientation::GridByRows  ? columns
                                                                      : 1;
  const s32 count = static_cast<s32>(items.size());

  if (node == prevButton || node == nextButton) {
    const s32 t = clampTopItem(node == prevButton ? topItem - lineStep : topItem + lineStep);
    setTopItem(t);
    if (selectWhileListing) setSelectedItem(t, false);
  } else if (const s32 row = rowIndexOf(node); row >= 0) {
    if (count > 0) {
      const s32 item = wrapItemIndex(topItem + row);
      selectedItem = item;
      queueListEvent(new CEventListItemPressed(this, item, node->getName()));
    }
  } else if (const s32 parentRow = rowIndexOf(node->getParent()); parentRow >= 0) {
    if (count > 0) {
      const s32 item = wrapItemIndex(topItem + parentRow);
      CCheckBoxNode* box = castToCheckBoxNode(node);
      // Only a check box named "CheckBox" counts as the item's check. Its state is read as it
      // stands when the notification arrives and copied into the item. Any other child selects the
      // item and reports its own name.
      if (box && node->getName() == checkBoxChildName()) {
        const bool checked = box->getIsChecked();
        items[static_cast<u32>(item)]->checked = checked;
        queueListEvent(new CEventListItemChecked(this, item, checked));
      } else {
        selectedItem = item;
        queueListEvent(new CEventListItemPressed(this, item, node->getName()));
      }
    }
  } else {
    return false;
  }
  // A press that moved the top or the selection also reports a value change.
  if (selectedItem != selectedBefore || topItem != topBefore) queueListEvent(new CEventValueChanged(this));
  return true;
}

// A straight list maps a row past the end to its last item, and a circular list wraps it.
s32 CListNode::hoveredItemOf(s32 row) const {
  const s32 count = static_cast<s32>(items.size());
  if (count == 0) return -1;
  const s32 item = topItem + row;
  if (circular) return wrapItemIndex(item);
  return item >= count ? count - 1 : item;
}

bool CListNode::OnEventNodeHoverNotify(CEventNodeHoverNotify* event) {
  const s32 row = rowIndexOf(event->getTo());
  if (row < 0) return false;
  const s32 item = hoveredItemOf(row);
  if (item >= 0) queueListEvent(new CEventListItemHovered(this, item));
  return true;
}

bool CListNode::OnEventNodeUnhoverNotify(CEventNodeUnhoverNotify* event) {
  const s32 row = rowIndexOf(event->getFrom());
  if (row < 0) return false;
  const s32 item = hoveredItemOf(row);
  if (item >= 0) queueListEvent(new CEventListItemUnhovered(this, item));
  return true;
}

bool CListNode::OnEventValueChanged(CEventValueChanged* event) {
  if (!slider || event->getNode() != slider) return false;
  const SListPageLayout layout = getPageLayout();
  // The slider value truncates to a line. With 10 items and 4 rows, a value of 8 gives t 8, capped
  // to top 6; a straight list with selectWhileListing then selects 8 and a circular one selects 6.
  const s32 t = static_cast<s32>(slider->getValue()) * layout.itemsPerLine;
  // The bar's end is the last page; a circular list would otherwise wrap it round to the top.
  const s32 last = lastPageTop();
  const s32 top = t < last ? t : last;
  setTopItem(top);
  // A circular list would wrap a selection past the end too; a straight one stops at its last item.
  if (selectWhileListing) setSelectedItem(circular ? top : t, false);
  return true;
}

// --- items ---

void CListNode::setItemsCount(s32 count) {
  // Shrinking deletes items from the end. Afterwards the top, rows, selection and slider are
  // brought back into range.
  if (count < 0) count = 0;
  while (static_cast<s32>(items.size()) < count) items.push_back(new SListItem());
  while (static_cast<s32>(items.size()) > count) {
    delete items[items.size() - 1];
    items.erase(items.size() - 1);
  }
  topItem = fitTopItem(topItem);
  updateElements();
  setSelectedItem(selectedItem, false);
  updateScrollSlider();
}

void CListNode::setItemString(s32 index, s32 column, const stringw& text) {
  SListItem* item = itemAt(index);
  // Pads with empty strings up to the column. The rows are not refreshed here.
  if (!item || column < 0) return;
  while (item->strings.size() <= static_cast<u32>(column)) item->strings.push_back(stringw());
  item->strings[static_cast<u32>(column)] = text;
}

void CListNode::setStrings(const array<stringw>& strings) {
  // Items beyond the new count are deleted. The surviving items keep their other columns, images
  // and checks, and only column 0 is overwritten.
  setItemsCount(static_cast<s32>(strings.size()));
  for (u32 i = 0; i < strings.size(); ++i) setItemString(static_cast<s32>(i), 0, strings[i]);
  // setItemString refreshes nothing, so the rows are refreshed once here.
  updateElements();
}

array<stringw> CListNode::getStrings() const {
  array<stringw> out;
  // Items without strings give an empty entry.
  for (u32 i = 0; i < items.size(); ++i) out.push_back(items[i]->strings.empty() ? stringw() : items[i]->strings[0]);
  return out;
}

void CListNode::insertItem(s32 index) {
  // The index must name an existing item, so this cannot append at the end. The new empty item
  // goes before that item.
  if (!itemAt(index)) return;
  items.insert(new SListItem(), static_cast<u32>(index));
  setTopItem(topItem);
}

void CListNode::removeItem(s32 index) {
  // Refreshes the same way setItemsCount does.
  if (!itemAt(index)) return;
  delete items[static_cast<u32>(index)];
  items.erase(static_cast<u32>(index));
  topItem = fitTopItem(topItem);
  updateElements();
  setSelectedItem(selectedItem, false);
  updateScrollSlider();
}

void CListNode::setItemImage(s32 index, s32 column, SAtlasTexture* image) {
  SListItem* item = itemAt(index);
  if (!item || column < 0) return;
  while (item->images.size() <= static_cast<u32>(column)) item->images.push_back(nullptr);
  holdReference(item->images[static_cast<u32>(column)], image);
}

void CListNode::setItemUserObject(s32 index, IReferenceCounted* object) {
  SListItem* item = itemAt(index);
  if (!item) return;
  holdReference(item->userObject, object);
}

// --- serialisation ---

void CListNode::serialize(CPropertyCollection& collection) {
  CBaseListNode::serialize(collection);
  // Writes only what differs from the defaults. Circular is written only when false, and Strings
  // carries column 0 only.
  if (selectedItem != 0) collection.setInt("SelectedItem", selectedItem);
  if (topItem != 0) collection.setInt("TopItem", topItem);
  if (!items.empty()) collection.setInt("ItemsCount", static_cast<s32>(items.size()));
  if (!circular) collection.setBool("Circular", false);
  if (orientation != 0) collection.setInt("Orientation", orientation);
  if (selectWhileListing) collection.setBool("IsSelectWhileListingOn", true);
  if (!items.empty()) {
    PropertyHolder strings;
    getStringsProperty(strings, *this);
    collection.setProperty("Strings", strings);
  }
  if (separationItemIndex >= 0) collection.setInt("SeparationItemIndex", separationItemIndex);
  if (std::fabs(separatorWidth) > kSeparatorEpsilon) collection.setFloat("SeparatorWidth", separatorWidth);
}

void CListNode::deserialize(const CPropertyCollection& collection) {
  // The base reads Circular, Orientation and IsSelectWhileListingOn, in that order.
  CBaseListNode::deserialize(collection);
  // The count comes first, so the selection and top clamp against real items. The selection
  // scrolls into view, then a stored top overrides that scroll. Strings come last and may change
  // the count again.
  if (collection.hasProperty("ItemsCount")) setItemsCount(propertyToInt(collection.getProperty("ItemsCount")));
  if (collection.hasProperty("SelectedItem")) setSelectedItem(propertyToInt(collection.getProperty("SelectedItem")), true);
  if (collection.hasProperty("TopItem")) setTopItem(propertyToInt(collection.getProperty("TopItem")));
  if (collection.hasProperty("Strings")) setStrings(propertyToStringWArray(collection.getProperty("Strings")));
  if (collection.hasProperty("SeparationItemIndex"))
    separationItemIndex = propertyToInt(collection.getProperty("SeparationItemIndex"));
  if (collection.hasProperty("SeparatorWidth"))
    separatorWidth = propertyToFloat(collection.getProperty("SeparatorWidth"));
}

}  // namespace quarl::scene
