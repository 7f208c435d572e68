// The list node: a window of rows cloned from the template's "Element" prototype that shows a
// slice of the items, laid out in one of four orientations, scrolled by whole lines with the
// template's buttons and scroll bar, with one selected item moved by the arrow keys. Presses and
// hovers on the rows become the list events (69 to 73), which bubble to the scene.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/core/Vector.h"
#include "engine/ui/BaseListNode.h"

namespace quarl::scene {

// What one scroll step moves (a line) and how many lines show at once.
struct SListPageLayout {
  s32 visibleLines = 0;
  s32 itemsPerLine = 0;
  s32 lineCount = 0;
};

class CListNode : public CBaseListNode {
public:
  QUARL_PROPERTY_TABLE

  CListNode(const ContentKey* key, CBaseNode* parent, CSceneManager* manager);
  ~CListNode() override;

  static const stringw& staticTypeName();

  CBaseNode* clone(CBaseNode* newParent, CSceneManager* manager) override;
  const stringw& getTypeName() const override;
  const stringw& getClassName() const override;
  s32 getTypeId() const override;
  bool isKindOf(s32 classId) const override;
  void copyFrom(CBaseNode* source, CSceneManager* manager) override;
  // The base's step, then the prototype's text and image positions, new rows and a refresh.
  void applyTemplate() override;
  // The list's focus goes to the row of the selected item.
  void focusDefaultChild() override;
  // Arrow keys move the selection by the orientation's steps.
  bool OnEventKeyInputDown(CEventKeyInputDown* event) override;

  // Grid from the prototype and the list's size, new rows, then placing.
  void rebuildElements() override;
  bool OnEventNodeClickNotify(CEventNodeClickNotify* event) override;
  bool OnEventNodePressedNotify(CEventNodePressedNotify* event) override;
  bool OnEventNodeHoverNotify(CEventNodeHoverNotify* event) override;
  bool OnEventNodeUnhoverNotify(CEventNodeUnhoverNotify* event) override;
  // From the scroll bar: scrolls to its value.
  bool OnEventValueChanged(CEventValueChanged* event) override;
  // Enables the scroll buttons by whether there is anywhere to scroll (not when circular).
  virtual void updateNavButtons();

  void serialize(CPropertyCollection& collection) override;
  void deserialize(const CPropertyCollection& collection) override;

  // --- selection and scrolling ---

  // setSelectedItem with scrolling.
  void selectItem(s32 index) { setSelectedItem(index, true); }
  // Wraps or clamps the index; with scroll an item without a row is brought into view.
  void setSelectedItem(s32 index, bool scroll);
  s32 getTopItem() const { return topItem; }
  // Clamped; 0 whenever the rows hold every item. Refreshes the rows.
  void setTopItem(s32 index);
  // setTopItem, then the selection without scrolling.
  void showItem(s32 index);

  // --- items ---

  // Appends empty items or releases items from the end.
  void setItemsCount(s32 count);
  // Grows the item's strings up to the column; shows at the next refresh.
  void setItemString(s32 item, s32 column, const stringw& text);
  // One item per text, in column 0.
  void setStrings(const array<stringw>& strings);
  // Column 0 of every item ("" for an item without strings).
  array<stringw> getStrings() const;
  void insertItem(s32 index);
  void removeItem(s32 index);
  // Grows the item's images with empty entries up to the column; grabs the new image.
  void setItemImage(s32 item, s32 column, SAtlasTexture* image);
  void setItemUserObject(s32 item, IReferenceCounted* object);

  s32 getSeparationItemIndex() const { return separationItemIndex; }
  void setSeparationItemIndex(s32 index) { separationItemIndex = index; }
  f32 getSeparatorWidth() const { return separatorWidth; }
  void setSeparatorWidth(f32 width) { separatorWidth = width; }

  // --- rows ---

  // The number of rows (clones of the prototype).
  s32 getElementCount() const;
  // Null for an index outside the rows.
  CBaseNode* getElement(s32 row) const;
  // (0, 0, 0) outside the rows.
  vector3df getElementPosition(s32 row) const;
  // The prototype's width and height, (0, 0) without one.
  vector2df getElementSize() const;
  bool isItemVisible(s32 item) const;

  // --- index rules ---

  SListPageLayout getPageLayout() const;
  s32 wrapItemIndex(s32 index) const;
  s32 clampTopItem(s32 index) const;
  // The top of the last page: the first item of the last full page of lines, 0 when all fit.
  s32 lastPageTop() const;
  // clampTopItem, but 0 whenever the rows hold every item.
  s32 fitTopItem(s32 index) const;
  // The row that shows the item; outside [0, rows) when none does, -1 without items.
  s32 itemToElementIndex(s32 item) const;

  // Brings every row up to date with its item, then places the rows and updates the parts.
  void updateElements();
  void placeElements();
  void updateScrollSlider();

private:
  // Index of node among the rows, -1 when it is not one.
  s32 rowIndexOf(const CBaseNode* node) const;
  // The item a hovered row stands for; -1 without items.
  s32 hoveredItemOf(s32 row) const;
  void queueListEvent(IEvent* event);

  s32 topItem;
  s32 separationItemIndex;
  f32 separatorWidth;
  array<s32> imagePositions;
  array<s32> textPositions;
};

template <typename T = CListNode>
T* castToListNode(CBaseNode* node) {
  return nodeCast<T>(node, NodeClassId::List);
}

}  // namespace quarl::scene
