// Progress bars: the range and value of the base, and the bar node's parts and layout.
#include "engine/ui/ProgressBarNode.h"

#include "engine/core/PropertyData.h"
#include "engine/ui/SliderNode.h"

namespace quarl::scene {

namespace {

// Defaults for a new bar. serialize writes a field only when it differs from these, so changing
// them changes how stored bars that lack the field load.
constexpr f32 kDefaultMin = 0.0f;
constexpr f32 kDefaultMax = 100.0f;
constexpr f32 kDefaultValue = 50.0f;
// The KnobType value that makes updateKnob stretch the knob along the track. Every other value
// makes it slide.
constexpr s32 kFillBar = 1;

// Property-table adapters. Each setter goes through the node's range-checked setter, so values set
// by name follow the same rules as calls from code.
void setMinProperty(CBaseProgressBarNode& node, const PropertyHolder& v) { node.setMinValue(propertyToFloat(v)); }
void getMinProperty(PropertyHolder& out, const CBaseProgressBarNode& node) { makeFloatProperty(out, node.getMinValue()); }
void setMaxProperty(CBaseProgressBarNode& node, const PropertyHolder& v) { node.setMaxValue(propertyToFloat(v)); }
void getMaxProperty(PropertyHolder& out, const CBaseProgressBarNode& node) { makeFloatProperty(out, node.getMaxValue()); }
void setValueProperty(CBaseProgressBarNode& node, const PropertyHolder& v) { node.setValue(propertyToFloat(v)); }
void getValueProperty(PropertyHolder& out, const CBaseProgressBarNode& node) { makeFloatProperty(out, node.getValue()); }
// The KnobType adapters take CProgressBarNode, because knobType lives only in that class and not
// in the base.
void setKnobTypeProperty(CProgressBarNode& node, const PropertyHolder& v) { node.setKnobType(propertyToInt(v)); }
void getKnobTypeProperty(PropertyHolder& out, const CProgressBarNode& node) { makeIntProperty(out, node.getKnobType()); }

}  // namespace

// --- base ---

CBaseProgressBarNode::CBaseProgressBarNode(const ContentKey* key, CBaseNode* parentNode, CSceneManager* manager)
    : CControlNode(key, parentNode, manager), minValue(kDefaultMin), maxValue(kDefaultMax), value(kDefaultValue) {}

CBaseProgressBarNode::~CBaseProgressBarNode() {}

// Built on the first call and shared afterwards, so the returned reference stays valid for the
// program's life.
const stringw& CBaseProgressBarNode::staticTypeName() {
  static const stringw typeName(u"BaseProgressBarNode");
  return typeName;
}

const stringw& CBaseProgressBarNode::getTypeName() const { return staticTypeName(); }
const stringw& CBaseProgressBarNode::getClassName() const { return staticTypeName(); }
s32 CBaseProgressBarNode::getTypeId() const { return NodeClassId::BaseProgressBar; }
// Class checks chain upward, so a bar answers true for its own id and for every id its bases
// accept.
bool CBaseProgressBarNode::isKindOf(s32 classId) const {
  return classId == NodeClassId::BaseProgressBar || CControlNode::isKindOf(classId);
}

// Built once on first use: the control's descriptors followed by the three range properties.
const array<PropertyDescriptor>& CBaseProgressBarNode::staticPropertyTable() {
  using C = CBaseProgressBarNode;
  static const array<PropertyDescriptor> table = extendPropertyTable<CControlNode>({
      propertyDescriptor<C, setMinProperty, getMinProperty>("MinValue"),
      propertyDescriptor<C, setMaxProperty, getMaxProperty>("MaxValue"),
      propertyDescriptor<C, setValueProperty, getValueProperty>("Value"),
  });
  return table;
}

CBaseNode* CBaseProgressBarNode::clone(CBaseNode* /*newParent*/, CSceneManager* /*manager*/) { return nullptr; }

// The control's fields are copied first. A source that is not a base progress bar contributes only
// those, and no relayout happens here.
void CBaseProgressBarNode::copyFrom(CBaseNode* source, CSceneManager* manager) {
  CControlNode::copyFrom(source, manager);
  CBaseProgressBarNode* other = castToBaseProgressBarNode(source);
  if (!other) return;
  minValue = other->minValue;
  maxValue = other->maxValue;
  value = other->value;
}

// Written as !(v < maxValue), so a NaN is rejected too. Example: with range 0..100 and value 50,
// setMinValue(60) stores 60 and lifts value to 60; setMinValue(100) is ignored because the range
// would be empty.
void CBaseProgressBarNode::setMinValue(f32 v) {
  if (!(v < maxValue)) return;
  minValue = v;
  if (v > value) value = v;
  updateKnob();
}

// Mirror of setMinValue. With 0..100 and value 50, setMaxValue(40) stores 40 and lowers value to
// 40; setMaxValue(0) changes nothing.
void CBaseProgressBarNode::setMaxValue(f32 v) {
  if (!(v > minValue)) return;
  maxValue = v;
  if (v < value) value = v;
  updateKnob();
}

// Clamping before the store keeps min <= value <= max for a valid range. For example,
// setValue(130) on 0..100 stores 100. updateKnob runs even when nothing changed.
void CBaseProgressBarNode::setValue(f32 v) {
  if (v < minValue) v = minValue;
  if (v > maxValue) v = maxValue;
  value = v;
  updateKnob();
}

// Example: range 20..120 with value 70 gives (70 - 20) / 100 = 0.5. The guard matters after
// deserialize, which can load a min at or above the max.
f32 CBaseProgressBarNode::ratio() const {
  return maxValue > minValue ? (value - minValue) / (maxValue - minValue) : 0.0f;
}

// Base state first, then only the fields that differ from the defaults.
void CBaseProgressBarNode::serialize(CPropertyCollection& collection) {
  CControlNode::serialize(collection);
  if (minValue != kDefaultMin) collection.setFloat("MinValue", minValue);
  if (maxValue != kDefaultMax) collection.setFloat("MaxValue", maxValue);
  if (value != kDefaultValue) collection.setFloat("Value", value);
}

// The fields are assigned directly, so a loaded value outside the loaded range stays that way
// until a setter next runs.
void CBaseProgressBarNode::deserialize(const CPropertyCollection& collection) {
  CControlNode::deserialize(collection);
  if (collection.hasProperty("MinValue")) minValue = propertyToFloat(collection.getProperty("MinValue"));
  if (collection.hasProperty("MaxValue")) maxValue = propertyToFloat(collection.getProperty("MaxValue"));
  if (collection.hasProperty("Value")) value = propertyToFloat(collection.getProperty("Value"));
}

// --- the bar ---

CProgressBarNode::CProgressBarNode(const ContentKey* key, CBaseNode* parentNode, CSceneManager* manager)
    : CBaseProgressBarNode(key, parentNode, manager), slidingArea(nullptr), knob(nullptr), knobType(0) {}

// Releases the grabbed parts so their references end with the bar.
CProgressBarNode::~CProgressBarNode() { dropParts(); }

const stringw& CProgressBarNode::staticTypeName() {
  static const stringw typeName(u"ProgressBarNode");
  return typeName;
}

const stringw& CProgressBarNode::getTypeName() const { return staticTypeName(); }
const stringw& CProgressBarNode::getClassName() const { return staticTypeName(); }
s32 CProgressBarNode::getTypeId() const { return NodeClassId::ProgressBar; }
bool CProgressBarNode::isKindOf(s32 classId) const {
  return classId == NodeClassId::ProgressBar || CBaseProgressBarNode::isKindOf(classId);
}

const array<PropertyDescriptor>& CProgressBarNode::staticPropertyTable() {
  static const array<PropertyDescriptor> table = extendPropertyTable<CBaseProgressBarNode>({
      propertyDescriptor<CProgressBarNode, setKnobTypeProperty, getKnobTypeProperty>("KnobType"),
  });
  return table;
}

// Falls back to this node's own scene manager. onLoaded then looks up the copy's parts among its
// children. The reference from new is dropped only when a parent was given; without one, the
// caller keeps it.
CBaseNode* CProgressBarNode::clone(CBaseNode* newParent, CSceneManager* manager) {
  if (!manager) manager = sceneManager;
  CProgressBarNode* copy = new CProgressBarNode(&getContentKey(), newParent, manager);
  copy->copyFrom(this, manager);
  copy->onLoaded();
  if (newParent) copy->drop();
  return copy;
}

// The range fields come through the base. knobType is copied only when the source is a full bar.
void CProgressBarNode::copyFrom(CBaseNode* source, CSceneManager* manager) {
  CBaseProgressBarNode::copyFrom(source, manager);
  if (CProgressBarNode* other = castToProgressBarNode(source)) knobType = other->knobType;
}

// Releases both references and nulls the pointers, so repeated calls and later lookups start from
// empty.
void CProgressBarNode::dropParts() {
  dropAndNull(slidingArea);
  dropAndNull(knob);
}

// Drops any earlier parts first so that calling this again does not leave extra references, then
// grabs each part that was found.
void CProgressBarNode::findOwnParts() {
  dropParts();
  slidingArea = findChild(CSliderNode::slidingAreaName(), 1);
  knob = findChild(CSliderNode::knobName(), 1);
  if (slidingArea) slidingArea->grab();
  if (knob) knob->grab();
}

void CProgressBarNode::onLoaded() { findOwnParts(); }

// Without a scene manager nothing happens, not even layout. Parts among the bar's own children
// win; the template root fills only the parts still missing, and layout runs after both lookups.
void CProgressBarNode::applyTemplate() {
  if (!sceneManager) return;
  CControlNode::applyTemplate();
  findOwnParts();
  if (CControlNode* root = getTemplateRoot()) {
    // The assignment sits inside the condition, so grab runs only when the lookup returned a node.
    if (!slidingArea && (slidingArea = root->findChild(CSliderNode::slidingAreaName(), 1))) slidingArea->grab();
    if (!knob && (knob = root->findChild(CSliderNode::knobName(), 1))) knob->grab();
  }
  updateKnob();
}

// Layout needs both parts and otherwise does nothing. The bar counts as horizontal when the area
// is at least as wide as it is tall, so a square area is horizontal.
void CProgressBarNode::updateKnob() {
  if (!slidingArea || !knob) return;
  const f32 r = ratio();
  const vector3df& areaPosition = slidingArea->getPosition();
  const vector3df& areaBounds = slidingArea->getBounds();
  const bool horizontal = areaBounds.y <= areaBounds.x;
  vector3df position = knob->getPosition();
  vector3df bounds = knob->getBounds();
  // Fill example: an area of 200 by 20 with r 0.5 gives a knob width of 100, with its left edge at
  // the area's x. Only the axis of travel changes.
  if (knobType == kFillBar) {
    if (horizontal) {
      bounds.x = areaBounds.x * r;
      position.x = areaPosition.x;
    } else {
      bounds.y = areaBounds.y * r;
      position.y = areaPosition.y;
    }
    knob->setBounds(bounds);
  } else if (horizontal) {
    position.x = r * (areaBounds.x - bounds.x) + areaPosition.x;
  } else {
    position.y = r * (areaBounds.y - bounds.y) + areaPosition.y;
  }
  knob->setPosition(position);
}

// KnobType is written only when it is not 0, the constructor's value.
void CProgressBarNode::serialize(CPropertyCollection& collection) {
  CBaseProgressBarNode::serialize(collection);
  if (knobType != 0) collection.setInt("KnobType", knobType);
}

void CProgressBarNode::deserialize(const CPropertyCollection& collection) {
  CBaseProgressBarNode::deserialize(collection);
  if (collection.hasProperty("KnobType")) knobType = propertyToInt(collection.getProperty("KnobType"));
}

}  // namespace quarl::scene
