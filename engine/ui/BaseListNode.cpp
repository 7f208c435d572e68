// The base list node: items, settings, the template parts and the routing into them.
#include "engine/ui/BaseListNode.h"

#include "engine/content/AtlasTexture.h"
#include "engine/core/PropertyData.h"
#include "engine/ui/SliderNode.h"

namespace quarl::scene {

namespace {

// These free functions adapt the typed accessors to the property table's holders. Orientation set
// this way goes through setOrientation, so it is clamped and the rows are rebuilt.
void setCircularProperty(CBaseListNode& node, const PropertyHolder& v) { node.setCircular(propertyToBool(v)); }
void getCircularProperty(PropertyHolder& out, const CBaseListNode& node) { makeBoolProperty(out, node.getCircular()); }
void setOrientationProperty(CBaseListNode& node, const PropertyHolder& v) { node.setOrientation(propertyToInt(v)); }
void getOrientationProperty(PropertyHolder& out, const CBaseListNode& node) {
  makeIntProperty(out, node.getOrientation());
}
void setSelectWhileListingProperty(CBaseListNode& node, const PropertyHolder& v) {
  node.setIsSelectWhileListingOn(propertyToBool(v));
}
void getSelectWhileListingProperty(PropertyHolder& out, const CBaseListNode& node) {
  makeBoolProperty(out, node.getIsSelectWhileListingOn());
}

}  // namespace

// --- items ---

SListItem::~SListItem() {
  // Each non-null image is dropped once, matching the grab taken when copyFrom stored it.
  for (u32 i = 0; i < images.size(); ++i)
    if (images[i]) images[i]->drop();
  if (userObject) userObject->drop();
}

void SListItem::copyFrom(const SListItem& other) {
  strings = other.strings;
  // New references are grabbed before the old ones are dropped, so a texture shared by both items
  // never reaches zero in between. With one reference held, grab makes it two and drop brings it
  // back to one.
  for (u32 i = 0; i < other.images.size(); ++i)
    if (other.images[i]) other.images[i]->grab();
  for (u32 i = 0; i < images.size(); ++i)
    if (images[i]) images[i]->drop();
  images = other.images;
  if (other.userObject) other.userObject->grab();
  if (userObject) userObject->drop();
  userObject = other.userObject;
  templateId = other.templateId;
  checked = other.checked;
  enabled = other.enabled;
}

// --- the node ---

QUARL_BEGIN_EVENT_MAP(CBaseListNode, CControlNode)
  QUARL_EVENT_ENTRY(CEventNodeClickNotify, OnEventNodeClickNotify)
  QUARL_EVENT_ENTRY(CEventNodePressedNotify, OnEventNodePressedNotify)
  QUARL_EVENT_ENTRY(CEventNodeHoverNotify, OnEventNodeHoverNotify)
  QUARL_EVENT_ENTRY(CEventNodeUnhoverNotify, OnEventNodeUnhoverNotify)
  QUARL_EVENT_ENTRY(CEventValueChanged, OnEventValueChanged)
QUARL_END_EVENT_MAP()

CBaseListNode::CBaseListNode(const ContentKey* key, CBaseNode* parentNode, CSceneManager* manager)
    : CControlNode(key, parentNode, manager),
      orientation(ListOrientation::Vertical),
      circular(true),
      selectedItem(0),
      selectWhileListing(false),
      rowContainer(nullptr),
      columns(0),
      rows(0),
      element(nullptr),
      prevButton(nullptr),
      nextButton(nullptr),
      slider(nullptr) {
  setIsFocusOnHover(true);
  // Added before anything else, so it is the first child; the mark keeps the rows out of
  // clones and scene files, which get their own.
  rowContainer = new CBaseNode(nullptr, this, manager);
  rowContainer->setTemplateRoot(true);
}

CBaseListNode::~CBaseListNode() {
  // Releases only the list's own extra reference on the row container; the children array keeps
  // its own.
  dropAndNull(rowContainer);
  dropParts();
  clearItems();
}

const stringw& CBaseListNode::staticTypeName() {
  static const stringw typeName(u"BaseListNode");
  return typeName;
}

NameId CBaseListNode::elementName() {
  static const NameId name(stringc("Element"));
  return name;
}
NameId CBaseListNode::prevButtonName() {
  static const NameId name(stringc("PrevButton"));
  return name;
}
NameId CBaseListNode::nextButtonName() {
  static const NameId name(stringc("NextButton"));
  return name;
}
NameId CBaseListNode::sliderName() {
  static const NameId name(stringc("Slider"));
  return name;
}

const stringw& CBaseListNode::getTypeName() const { return staticTypeName(); }
const stringw& CBaseListNode::getClassName() const { return staticTypeName(); }
s32 CBaseListNode::getTypeId() const { return NodeClassId::BaseList; }
bool CBaseListNode::isKindOf(s32 classId) const {
  return classId == NodeClassId::BaseList || CControlNode::isKindOf(classId);
}

const array<PropertyDescriptor>& CBaseListNode::staticPropertyTable() {
  using C = CBaseListNode;
  static const array<PropertyDescriptor> table = extendPropertyTable<CControlNode>({
      propertyDescriptor<C, setCircularProperty, getCircularProperty>("Circular"),
      propertyDescriptor<C, setOrientationProperty, getOrientationProperty>("Orientation"),
      propertyDescriptor<C, setSelectWhileListingProperty, getSelectWhileListingProperty>("IsSelectWhileListingOn"),
  });
  return table;
}

CBaseNode* CBaseListNode::clone(CBaseNode* newParent, CSceneManager* manager) {
  if (!manager) manager = sceneManager;
  CBaseListNode* copy = new CBaseListNode(&getContentKey(), newParent, manager);
  copy->copyFrom(this, manager);
  copy->onLoaded();
  if (newParent) copy->drop();
  return copy;
}

void CBaseListNode::clearItems() {
  for (u32 i = 0; i < items.size(); ++i) delete items[i];
  items.clear();
}

void CBaseListNode::copyFrom(CBaseNode* source, CSceneManager* manager) {
  CControlNode::copyFrom(source, manager);
  CBaseListNode* other = castToBaseListNode(source);
  // A source that is not a list, or this node itself, gets only the control part copied. The self
  // check also keeps clearItems from deleting the items about to be copied.
  if (!other || other == this) return;
  selectedItem = other->selectedItem;
  circular = other->circular;
  orientation = other->orientation;
  selectWhileListing = other->selectWhileListing;
  // Existing items are deleted first. Each copy is its own SListItem with grabbed images and user
  // object, so the two lists can be cleared independently.
  clearItems();
  for (u32 i = 0; i < other->items.size(); ++i) {
    SListItem* item = new SListItem();
    item->copyFrom(*other->items[i]);
    items.push_back(item);
  }
}

// Each pointer is nulled after release, so applyTemplate can look the parts up again and the
// destructor never drops one twice.
void CBaseListNode::dropParts() {
  dropAndNull(element);
  dropAndNull(prevButton);
  dropAndNull(nextButton);
  dropAndNull(slider);
}

void CBaseListNode::applyTemplate() {
  if (!sceneManager) return;
  // The control's template step runs first because it sets the template root the parts are found
  // in. The old parts are released even when no root follows, leaving all four null.
  CControlNode::applyTemplate();
  dropParts();
  CControlNode* root = getTemplateRoot();
  if (!root) return;
  element = root->findChild(elementName(), 1);
  if (element) {
    // Each found part is grabbed so the list keeps it while holding the pointer; dropParts gives
    // that reference back.
    element->grab();
    // Only the prototype of the rows: never shown, never hit.
    element->setVisible(false);
    element->setCanBeHit(false);
  }
  prevButton = root->findChild(prevButtonName(), 1);
  if (prevButton) prevButton->grab();
  nextButton = root->findChild(nextButtonName(), 1);
  if (nextButton) nextButton->grab();
  // A child named Slider that is not a slider node leaves slider null.
  slider = castToSliderNode(root->findChild(sliderName(), 1));
  if (slider) slider->grab();
}

void CBaseListNode::setOrientation(s32 value) {
  // Example: 2 stores GridByColumns, while 5 or -1 store Vertical. rebuildElements runs even when
  // the value is unchanged.
  orientation = value >= ListOrientation::Vertical && value <= ListOrientation::GridByRows ? value : 0;
  rebuildElements();
}

void CBaseListNode::setNavButtonsVisible(bool value) {
  if (prevButton) prevButton->setVisible(value);
  if (nextButton) nextButton->setVisible(value);
}

// --- item accessors ---

SListItem* CBaseListNode::itemAt(s32 index) const {
  // Negative indices are rejected before the cast. -1 returns null, and so does an index equal to
  // the item count.
  return index >= 0 && static_cast<u32>(index) < items.size() ? items[static_cast<u32>(index)] : nullptr;
}

const SListItem* CBaseListNode::getItem(s32 index) const { return itemAt(index); }

void CBaseListNode::setItemTemplate(s32 index, NameId templateId) {
  if (SListItem* item = itemAt(index)) item->templateId = templateId;
}
NameId CBaseListNode::getItemTemplate(s32 index) const {
  const SListItem* item = itemAt(index);
  // A missing item yields a default-constructed NameId.
  return item ? item->templateId : NameId();
}
void CBaseListNode::setItemChecked(s32 index, bool checked) {
  if (SListItem* item = itemAt(index)) item->checked = checked;
}
bool CBaseListNode::getItemChecked(s32 index) const {
  const SListItem* item = itemAt(index);
  // A missing item reads as unchecked here, and as disabled below.
  return item && item->checked;
}
void CBaseListNode::setItemEnabled(s32 index, bool enabled) {
  if (SListItem* item = itemAt(index)) item->enabled = enabled;
}
bool CBaseListNode::getItemEnabled(s32 index) const {
  const SListItem* item = itemAt(index);
  return item && item->enabled;
}

// --- events ---

bool CBaseListNode::OnEventNodeClickNotify(CEventNodeClickNotify* /*event*/) { return false; }
// These defaults leave every event unhandled, so it keeps travelling until an override takes it.
bool CBaseListNode::OnEventNodePressedNotify(CEventNodePressedNotify* /*event*/) { return false; }
bool CBaseListNode::OnEventNodeHoverNotify(CEventNodeHoverNotify* /*event*/) { return false; }
bool CBaseListNode::OnEventNodeUnhoverNotify(CEventNodeUnhoverNotify* /*event*/) { return false; }
bool CBaseListNode::OnEventValueChanged(CEventValueChanged* /*event*/) { return false; }

bool CBaseListNode::sendEventToChildren(u32 mode, IEvent* event) {
  // Whatever the control routes first wins; the list's own parts only see an event it left
  // unhandled.
  if (CControlNode::sendEventToChildren(mode, event)) return true;
  // The control's rule holds for the parts and rows too.
  if ((!enabled || !visible) && event->isKindOf(EventTypeId::IEventGenericInput)) return false;
  // This is short-circuited: the next button only sees an event the previous button did not
  // handle.
  if (sendEventHeld(prevButton, mode, event) || sendEventHeld(nextButton, mode, event)) return true;
  // Key input skips the slider but still reaches the rows.
  if (!event->isKindOf(EventTypeId::IEventKeyInput) && sendEventHeld(slider, mode, event)) return true;
  // A handler may change the rows meanwhile: re-check the count. A hidden row shows no item,
  // so neither it nor its parts take input.
  for (u32 i = 0; rowContainer && i < rowContainer->getChildCount(); ++i) {
    CBaseNode* row = rowContainer->getChild(i);
    if (!row->isVisible() && event->isKindOf(EventTypeId::IEventGenericInput)) continue;
    if (sendEventHeld(row, mode, event)) return true;
  }
  return false;
}

// --- serialisation ---

void CBaseListNode::serialize(CPropertyCollection& collection) {
  CControlNode::serialize(collection);
  // Only values that differ from the constructor's defaults are written. A fresh list, with
  // selection 0, Circular true, orientation 0 and select-while-listing off, writes none of these
  // four.
  if (selectedItem != 0) collection.setInt("SelectedItem", selectedItem);
  if (!circular) collection.setBool("Circular", false);
  if (orientation != 0) collection.setInt("Orientation", orientation);
  if (selectWhileListing) collection.setBool("IsSelectWhileListingOn", true);
}

void CBaseListNode::deserialize(const CPropertyCollection& collection) {
  CControlNode::deserialize(collection);
  if (collection.hasProperty("Circular")) circular = propertyToBool(collection.getProperty("Circular"));
  // Orientation goes through setOrientation, so a stored value outside 0 to 3 loads as Vertical
  // and the rows are rebuilt. The two flags are assigned directly.
  if (collection.hasProperty("Orientation")) setOrientation(propertyToInt(collection.getProperty("Orientation")));
  if (collection.hasProperty("IsSelectWhileListingOn"))
    selectWhileListing = propertyToBool(collection.getProperty("IsSelectWhileListingOn"));
}

}  // namespace quarl::scene
