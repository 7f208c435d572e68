// The base of the engine's list: a control that owns the items and the settings every list
// shares (orientation, wrap-around, selection), finds the named parts of its template (the row
// prototype "Element", the scroll buttons and the scroll bar) and routes input to them and to
// the visible rows. It draws nothing itself; the list node adds the scrolling window.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/scene/ControlNode.h"

namespace quarl::scene {

class SAtlasTexture;
class CSliderNode;

// Orientation values; anything else is stored as Vertical.
namespace ListOrientation {
enum : s32 {
  Vertical = 0,
  Horizontal = 1,
  GridByColumns = 2,  // a grid filled column by column
  GridByRows = 3,     // a grid filled row by row
};
}  // namespace ListOrientation

// One item of a list, owned by the list.
struct SListItem {
  SListItem() = default;
  // Drops the images and the user object.
  ~SListItem();
  SListItem(const SListItem&) = delete;
  SListItem& operator=(const SListItem&) = delete;
  // A deep copy: strings copied, images and user object grabbed.
  void copyFrom(const SListItem& other);

  // Column texts, in the order of the row's text children.
  array<stringw> strings;
  // Column pictures (grabbed, null for none), in the order of the row's image children.
  array<SAtlasTexture*> images;
  // TemplateName given to a row that is a control.
  NameId templateId;
  // State given to the row's "CheckBox" child.
  bool checked = false;
  // Enabled given to a row that is a control.
  bool enabled = true;
  // Anything the owner attaches; grabbed.
  IReferenceCounted* userObject = nullptr;
};

class CBaseListNode : public CControlNode {
public:
  QUARL_PROPERTY_TABLE
  QUARL_DECLARE_EVENT_MAP()

  CBaseListNode(const ContentKey* key, CBaseNode* parent, CSceneManager* manager);
  // Drops the row container, the parts and the items.
  ~CBaseListNode() override;

  static const stringw& staticTypeName();
  // Interned part names.
  static NameId elementName();
  static NameId prevButtonName();
  static NameId nextButtonName();
  static NameId sliderName();

  CBaseNode* clone(CBaseNode* newParent, CSceneManager* manager) override;
  const stringw& getTypeName() const override;
  const stringw& getClassName() const override;
  s32 getTypeId() const override;
  bool isKindOf(s32 classId) const override;
  // The list settings and a deep copy of the items.
  void copyFrom(CBaseNode* source, CSceneManager* manager) override;
  // The control's template step, then the parts found again.
  void applyTemplate() override;

  // The control's routing, then the scroll buttons, the scroll bar (not for keys) and the rows.
  bool sendEventToChildren(u32 mode, IEvent* event) override;

  void serialize(CPropertyCollection& collection) override;
  void deserialize(const CPropertyCollection& collection) override;

  // --- settings ---

  s32 getOrientation() const { return orientation; }
  // Values outside 0 to 3 store 0; the rows are rebuilt.
  void setOrientation(s32 value);
  bool getCircular() const { return circular; }
  void setCircular(bool value) { circular = value; }
  bool getIsSelectWhileListingOn() const { return selectWhileListing; }
  void setIsSelectWhileListingOn(bool value) { selectWhileListing = value; }
  s32 getSelectedItem() const { return selectedItem; }
  void setNavButtonsVisible(bool value);

  // --- items; an index that is not an item is ignored (getters answer -1 or false) ---

  u32 getItemCount() const { return items.size(); }
  // Null for an index that is not an item.
  const SListItem* getItem(s32 index) const;
  void setItemTemplate(s32 index, NameId templateId);
  NameId getItemTemplate(s32 index) const;
  void setItemChecked(s32 index, bool checked);
  bool getItemChecked(s32 index) const;
  void setItemEnabled(s32 index, bool enabled);
  bool getItemEnabled(s32 index) const;

  // --- parts ---

  CBaseNode* getElementPrototype() const { return element; }
  CBaseNode* getPrevButton() const { return prevButton; }
  CBaseNode* getNextButton() const { return nextButton; }
  CSliderNode* getSlider() const { return slider; }
  // The child that holds the rows; always the list's first child.
  CBaseNode* getRowContainer() const { return rowContainer; }
  s32 getColumns() const { return columns; }
  s32 getRows() const { return rows; }

  // --- operations the list node implements ---

  virtual void rebuildElements() {}
  virtual bool OnEventNodeClickNotify(CEventNodeClickNotify* event);
  virtual bool OnEventNodePressedNotify(CEventNodePressedNotify* event);
  virtual bool OnEventNodeHoverNotify(CEventNodeHoverNotify* event);
  virtual bool OnEventNodeUnhoverNotify(CEventNodeUnhoverNotify* event);
  virtual bool OnEventValueChanged(CEventValueChanged* event);

protected:
  SListItem* itemAt(s32 index) const;
  void dropParts();
  void clearItems();

  array<SListItem*> items;
  s32 orientation;
  bool circular;
  s32 selectedItem;
  bool selectWhileListing;
  // One reference of our own besides the children array's.
  CBaseNode* rowContainer;
  s32 columns;
  s32 rows;
  CBaseNode* element;
  CBaseNode* prevButton;
  CBaseNode* nextButton;
  CSliderNode* slider;
};

template <typename T = CBaseListNode>
T* castToBaseListNode(CBaseNode* node) {
  return nodeCast<T>(node, NodeClassId::BaseList);
}

}  // namespace quarl::scene
