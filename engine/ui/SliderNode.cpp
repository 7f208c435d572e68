// The slider node: its parts, the knob layout, the value from a pointer position, keys, the
// step buttons, the routing into its parts, the property table and serialisation.
#include "engine/ui/SliderNode.h"

#include <cmath>

#include "engine/core/PropertyData.h"
#include "engine/scene/KeyCodes.h"
#include "engine/video/Matrix4.h"

namespace quarl::scene {

namespace {

// Defaults shared by the constructor and serialize. serialize skips any field that still equals
// one of these.
constexpr f32 kSliderDefaultMin = 0.0f;
constexpr f32 kSliderDefaultMax = 100.0f;
constexpr f32 kSliderDefaultValue = 50.0f;
constexpr f32 kSliderDefaultDelta = 5.0f;
// A proportional knob never gets shorter than this, so it stays easy to grab.
constexpr f32 kMinimumThumbLength = 25.0f;

// Rounds halves upward: 12.5 becomes 13, -12.5 becomes -12, and 12.4 becomes 12.
f32 roundToWhole(f32 x) { return std::floor(x + 0.5f); }

// Looks the part up under the template root and grabs it so the slot holds its own reference. The
// slot becomes null when nothing is found, so callers drop the old slot first.
void grabPart(CBaseNode*& slot, CBaseNode* root, NameId name) {
  slot = root->findChild(name, 1);
  if (slot) slot->grab();
}

// The range adapters go through the checked setters, so values set by name obey the range rules.
// DeltaValue and KnobType are stored as given.
void setMinProperty(CSliderNode& node, const PropertyHolder& v) { node.setMinValue(propertyToFloat(v)); }
void getMinProperty(PropertyHolder& out, const CSliderNode& node) { makeFloatProperty(out, node.getMinValue()); }
void setMaxProperty(CSliderNode& node, const PropertyHolder& v) { node.setMaxValue(propertyToFloat(v)); }
void getMaxProperty(PropertyHolder& out, const CSliderNode& node) { makeFloatProperty(out, node.getMaxValue()); }
void setValueProperty(CSliderNode& node, const PropertyHolder& v) { node.setValue(propertyToFloat(v)); }
void getValueProperty(PropertyHolder& out, const CSliderNode& node) { makeFloatProperty(out, node.getValue()); }
void setDeltaProperty(CSliderNode& node, const PropertyHolder& v) { node.setDeltaValue(propertyToFloat(v)); }
void getDeltaProperty(PropertyHolder& out, const CSliderNode& node) { makeFloatProperty(out, node.getDeltaValue()); }
void setKnobTypeProperty(CSliderNode& node, const PropertyHolder& v) { node.setKnobType(propertyToInt(v)); }
void getKnobTypeProperty(PropertyHolder& out, const CSliderNode& node) { makeIntProperty(out, node.getKnobType()); }

}  // namespace

// Notifications from child parts arrive here. A click start goes to onPartPressStarted, and a
// pressed notice goes to onPartPressed, which does the stepping for the buttons.
QUARL_BEGIN_EVENT_MAP(CSliderNode, CControlNode)
  QUARL_EVENT_ENTRY(CEventNodeClickNotify, onPartPressStarted)
  QUARL_EVENT_ENTRY(CEventNodePressedNotify, onPartPressed)
QUARL_END_EVENT_MAP()

CSliderNode::CSliderNode(const ContentKey* key, CBaseNode* parentNode, CSceneManager* manager)
    : CControlNode(key, parentNode, manager),
      slidingArea(nullptr),
      knob(nullptr),
      nextButton(nullptr),
      prevButton(nullptr),
      minValue(kSliderDefaultMin),
      maxValue(kSliderDefaultMax),
      value(kSliderDefaultValue),
      pageSize(0.0f),
      deltaValue(kSliderDefaultDelta),
      knobType(SliderKnobType::Sliding) {
  // All parts are still null at this point, so this call returns without laying anything out.
  updateKnob();
}

// Each part was grabbed when it was found, so each is dropped once here.
CSliderNode::~CSliderNode() {
  dropAndNull(slidingArea);
  dropAndNull(knob);
  dropAndNull(nextButton);
  dropAndNull(prevButton);
}

const stringw& CSliderNode::staticTypeName() {
  static const stringw typeName(u"SliderNode");
  return typeName;
}

// Each name is built once on first call. CProgressBarNode looks up its parts with the same names.
NameId CSliderNode::slidingAreaName() {
  static const NameId name(stringc("SlidingArea"));
  return name;
}
NameId CSliderNode::knobName() {
  static const NameId name(stringc("Knob"));
  return name;
}
NameId CSliderNode::nextButtonName() {
  static const NameId name(stringc("NextButton"));
  return name;
}
NameId CSliderNode::prevButtonName() {
  static const NameId name(stringc("PrevButton"));
  return name;
}

const stringw& CSliderNode::getTypeName() const { return staticTypeName(); }
const stringw& CSliderNode::getClassName() const { return staticTypeName(); }
s32 CSliderNode::getTypeId() const { return NodeClassId::Slider; }
// Class checks chain to CControlNode, so a slider also answers for the control's ids.
bool CSliderNode::isKindOf(s32 classId) const { return classId == NodeClassId::Slider || CControlNode::isKindOf(classId); }

const array<PropertyDescriptor>& CSliderNode::staticPropertyTable() {
  using C = CSliderNode;
  // Built once: the control's descriptors followed by the five slider properties.
  static const array<PropertyDescriptor> table = extendPropertyTable<CControlNode>({
      propertyDescriptor<C, setMinProperty, getMinProperty>("MinValue"),
      propertyDescriptor<C, setMaxProperty, getMaxProperty>("MaxValue"),
      propertyDescriptor<C, setValueProperty, getValueProperty>("Value"),
      propertyDescriptor<C, setDeltaProperty, getDeltaProperty>("DeltaValue"),
      propertyDescriptor<C, setKnobTypeProperty, getKnobTypeProperty>("KnobType"),
  });
  return table;
}

// The reference from new is dropped only when a parent was given; without one, the caller keeps
// it. onLoaded runs after the fields are copied.
CBaseNode* CSliderNode::clone(CBaseNode* newParent, CSceneManager* manager) {
  if (!manager) manager = sceneManager;
  CSliderNode* copy = new CSliderNode(&getContentKey(), newParent, manager);
  copy->copyFrom(this, manager);
  copy->onLoaded();
  if (newParent) copy->drop();
  return copy;
}

// Beyond CControlNode::copyFrom, a source that is not a slider changes nothing.
void CSliderNode::copyFrom(CBaseNode* source, CSceneManager* manager) {
  CControlNode::copyFrom(source, manager);
  CSliderNode* other = castToSliderNode(source);
  if (!other) return;
  minValue = other->minValue;
  maxValue = other->maxValue;
  value = other->value;
  deltaValue = other->deltaValue;
  knobType = other->knobType;
}

// Without a scene manager the old parts stay. Otherwise all four are dropped and looked up only
// under the template root, so a part the template lacks ends up null.
void CSliderNode::applyTemplate() {
  if (!sceneManager) return;
  CControlNode::applyTemplate();
  dropAndNull(slidingArea);
  dropAndNull(knob);
  dropAndNull(nextButton);
  dropAndNull(prevButton);
  if (CControlNode* root = getTemplateRoot()) {
    grabPart(slidingArea, root, slidingAreaName());
    grabPart(knob, root, knobName());
    grabPart(nextButton, root, nextButtonName());
    grabPart(prevButton, root, prevButtonName());
  }
  updateKnob();
}

// --- value ---

void CSliderNode::setValue(f32 v) {
  // Example: on range 0..100, setValue(-7) stores 0 and setValue(130) stores 100.
  if (v < minValue) v = minValue;
  if (v > maxValue) v = maxValue;
  value = v;
  updateKnob();
}

// The !(v < maxValue) test also rejects NaN. With 0..100 and value 50, setMinValue(60) lifts value
// to 60; setMinValue(100) is ignored.
void CSliderNode::setMinValue(f32 v) {
  if (!(v < maxValue)) return;
  minValue = v;
  if (v > value) value = v;
  updateKnob();
}

void CSliderNode::setMaxValue(f32 v) {
  if (!(v > minValue)) return;
  maxValue = v;
  if (v < value) value = v;
  updateKnob();
}

// The page size is stored unchecked; pageRatio caps it when it is used.
void CSliderNode::setPageSize(f32 v) {
  pageSize = v;
  updateKnob();
}

// Example: range 20..120 with value 70 gives 0.5. An empty or inverted range gives 0.
f32 CSliderNode::ratio() const { return maxValue > minValue ? (value - minValue) / (maxValue - minValue) : 0.0f; }

// The page size as a fraction of the range, capped at 1. A page of 25 over 0..100 gives 0.25, and
// a page of 150 gives 1.
f32 CSliderNode::pageRatio() const {
  if (!(maxValue > minValue)) return 0.0f;
  const f32 p = pageSize / (maxValue - minValue);
  return p > 1.0f ? 1.0f : p;
}

bool CSliderNode::isHorizontal() const {
  if (!slidingArea) return true;
  const vector3df& area = slidingArea->getBounds();
  return area.y <= area.x;
}

// Compares the exact float values. Every input path calls this once after its changes, which is
// why setters alone announce nothing. The local reference from new is dropped after queuing.
void CSliderNode::notifyIfChanged(f32 before) {
  if (value == before) return;
  CEventValueChanged* changed = new CEventValueChanged(this);
  queueEventToParent(SendMode::SelfThenParents, changed);
  changed->drop();
}

// --- layout ---

f32 CSliderNode::computeKnobPosition(f32 origin, f32 length, f32 knobLength, f32 r, f32 p) {
  // A ratio of exactly 1 returns origin, which also avoids dividing by zero. Example: origin 10,
  // length 200, knob 20, r 0.25 and p 0 give 10 + 180 * 0.25 = 55.
  if (p == 1.0f) return origin;
  return origin + (length - knobLength) * r / (1.0f - p);
}

f32 CSliderNode::computeValueFromPosition(f32 length, f32 knobLength, f32 coordinate, f32 p) {
  // e is where the knob's leading edge would be if the knob were centred on the point. Example:
  // length 200, knob 20, coordinate 100 and p 0 give e = 90 and f = 0.5, the mid value. A
  // coordinate of 5 gives the minimum, and a coordinate of 190 or more gives the maximum.
  const f32 e = coordinate - knobLength / 2.0f;
  f32 f;
  if (e <= 0.0f)
    f = 0.0f;
  else if (e >= length - knobLength)
    f = 1.0f;
  else
    f = e * (1.0f - p) / (length - knobLength);
  return minValue + (maxValue - minValue) * f;
}

void CSliderNode::updateKnob() {
  if (!knob || !slidingArea) return;
  const bool horizontal = isHorizontal();
  const vector3df& areaPosition = slidingArea->getPosition();
  const vector3df& areaBounds = slidingArea->getBounds();
  vector3df position = knob->getPosition();
  vector3df bounds = knob->getBounds();

  const f32 origin = horizontal ? areaPosition.x : areaPosition.y;
  const f32 length = horizontal ? areaBounds.x : areaBounds.y;
  // References into the local copies let one code path serve both axes. The results are written
  // back through setPosition and setBounds.
  f32& start = horizontal ? position.x : position.y;
  f32& knobLength = horizontal ? bounds.x : bounds.y;
  const f32 r = ratio();
  const f32 p = pageRatio();

  switch (knobType) {
    case SliderKnobType::Sliding:
      start = computeKnobPosition(origin, length, knobLength, r, p);
      break;
    // Fill example: length 200 and r 0.3 give a knob 60 long that starts at origin.
    case SliderKnobType::Fill:
      start = origin;
      knobLength = length * r;
      break;
    // Proportional example: origin 0, length 200, r 0.5 and p 0.05 give start 100, and the thumb
    // of 10 is raised to 25.
    case SliderKnobType::Proportional: {
      start = origin + length * r;
      const f32 thumb = p * length;
      knobLength = thumb < kMinimumThumbLength ? kMinimumThumbLength : thumb;
      break;
    }
    // An unknown type keeps the knob's current start and length, but they are still rounded and
    // written back.
    default:
      break;
  }
  // Whole units, so the knob never sits between pixels; lengths keep their fractions.
  position.x = roundToWhole(position.x);
  position.y = roundToWhole(position.y);
  knob->setPosition(position);
  knob->setBounds(bounds);
}

void CSliderNode::setValueFromPoint(s32 x, s32 y) {
  if (!knob || !slidingArea) return;
  // Refreshes the area's world transform first, so the inverse matrix matches where the area is
  // now drawn.
  if (slidingArea->isTransformDirty()) slidingArea->updateWorldTransform();
  if (slidingArea->isColorDirty()) slidingArea->updateWorldColor();

  vector3df point(static_cast<f32>(x), static_cast<f32>(y), 0.0f);
  video::matrix4 inverse;
  // Converts the window point into the area's local space. If the matrix cannot be inverted, the
  // point stays in window coordinates.
  if (slidingArea->getWorldMatrix().getInverse(inverse)) inverse.transformVect(point);
  // A point outside the local bounds returns with the value unchanged.
  const vector3df& area = slidingArea->getBounds();
  // Both edges belong to the track.
  if (point.x < 0.0f || point.x > area.x || point.y < 0.0f || point.y > area.y) return;

  const bool horizontal = isHorizontal();
  const f32 c = horizontal ? point.x : point.y;
  const f32 length = horizontal ? area.x : area.y;
  const f32 knobLength = horizontal ? knob->getBounds().x : knob->getBounds().y;
  f32 v = value;
  switch (knobType) {
    case SliderKnobType::Sliding:
    case SliderKnobType::Proportional:
      // Sliding and Proportional share the inverse of the sliding layout, including the page
      // ratio.
      v = computeValueFromPosition(length, knobLength, c, pageRatio());
      break;
    case SliderKnobType::Fill:
      // Fill maps the point straight onto the range. Length 200, c 50 and range 0..100 give 25.
      // With pageSize 10, c 200 gives 100, which is lowered to 90. A zero length keeps the old
      // value.
      if (length > 0.0f) v = minValue + (c / length) * (maxValue - minValue);
      if (v < minValue) v = minValue;
      if (v + pageSize > maxValue) v = maxValue - pageSize;
      break;
    default:
      break;
  }
  // setValue clamps once more and lays out the knob.
  setValue(v);
}

// --- input ---

bool CSliderNode::OnEventMouseInputMove(CEventMouseInputMove* event) {
  // The control's handler decides first, and a false result stops here. The value follows the
  // pointer only while pressed, so hovering changes nothing.
  if (!CControlNode::OnEventMouseInputMove(event)) return false;
  if (isPressed()) {
    const f32 before = value;
    setValueFromPoint(event->getX(), event->getY());
    notifyIfChanged(before);
  }
  return true;
}

bool CSliderNode::OnEventMouseInputLMouseDown(CEventMouseInputLMouseDown* event) {
  if (!CControlNode::OnEventMouseInputLMouseDown(event)) return false;
  // A press on the track jumps there.
  const f32 before = value;
  // Runs on each accepted left press. notifyIfChanged announces a change only if the point
  // actually moved the value.
  setValueFromPoint(event->getX(), event->getY());
  notifyIfChanged(before);
  return true;
}

bool CSliderNode::OnEventKeyInputDown(CEventKeyInputDown* event) {
  // The value before the key is kept so that any change gets exactly one notification.
  const f32 before = value;
  bool applied = false;
  const u32 key = event->getKeyCode();
  // Home and End work without a sliding area. The arrow keys need it to learn the orientation.
  if (key == kKeyEnd) {
    setValue(maxValue);
    applied = true;
  } else if (key == kKeyHome) {
    setValue(minValue);
    applied = true;
  } else if (slidingArea) {
    // The arrows of the other axis stay with focus navigation.
    const bool horizontal = isHorizontal();
    if ((key == kKeyLeft && horizontal) || (key == kKeyDown && !horizontal)) {
      // At a limit the key stays unapplied and falls through to the control's handler. Example:
      // value 3, delta 5 and Left give setValue(-2), which clamps to 0.
      if (value > minValue) {
        setValue(value - deltaValue);
        applied = true;
      }
    } else if ((key == kKeyRight && horizontal) || (key == kKeyUp && !horizontal)) {
      if (value < maxValue) {
        setValue(value + deltaValue);
        applied = true;
      }
    }
  }
  // Runs before any fall-through, so a change is announced even when the key is passed on.
  notifyIfChanged(before);
  if (applied) return true;
  return CControlNode::OnEventKeyInputDown(event);
}

// Key releases are never handled here.
bool CSliderNode::OnEventKeyInputUp(CEventKeyInputUp* /*event*/) { return false; }

bool CSliderNode::onPartPressStarted(CEventNodeClickNotify* /*event*/) { return false; }

// Only the two step buttons change the value; presses from other parts or with a null node change
// nothing. The value is clamped as usual.
bool CSliderNode::onPartPressed(CEventNodePressedNotify* event) {
  CBaseNode* node = event->getNode();
  const f32 before = value;
  if (node && node == prevButton)
    setValue(value - deltaValue);
  else if (node && node == nextButton)
    setValue(value + deltaValue);
  notifyIfChanged(before);
  return false;
}

bool CSliderNode::sendEventToChildren(u32 mode, IEvent* event) {
  // The ordinary children get the event first.
  if (CControlNode::sendEventToChildren(mode, event)) return true;
  // The control's rule holds for the parts too.
  if ((!enabled || !visible) && event->isKindOf(EventTypeId::IEventGenericInput)) return false;
  // The buttons and then the knob get the event in turn; the first one that handles it ends the
  // routing.
  CBaseNode* const parts[] = {nextButton, prevButton, knob};
  for (CBaseNode* part : parts)
    if (sendEventHeld(part, mode, event)) return true;
  // The sliding area goes last. If it does not handle the event, the slider reports it as
  // unhandled.
  if (!sendEventHeld(slidingArea, mode, event)) return false;
  // The slider's own handlers still get the pointer moves and presses on the track.
  const u32 type = event->getType();
  // When the area handled a pointer move or a left press, false is returned so the slider's own
  // handlers still run. Other events the area handled stop here.
  return type != EventTypeId::CEventMouseInputMove && type != EventTypeId::CEventMouseInputLMouseDown;
}

// --- serialisation ---

void CSliderNode::serialize(CPropertyCollection& collection) {
  // The page size is not written, so it resets to 0 when loaded.
  CControlNode::serialize(collection);
  if (minValue != kSliderDefaultMin) collection.setFloat("MinValue", minValue);
  if (maxValue != kSliderDefaultMax) collection.setFloat("MaxValue", maxValue);
  if (value != kSliderDefaultValue) collection.setFloat("Value", value);
  if (deltaValue != kSliderDefaultDelta) collection.setFloat("DeltaValue", deltaValue);
  if (knobType != SliderKnobType::Sliding) collection.setInt("KnobType", knobType);
}

// No updateKnob here; the knob keeps its old place until a setter or applyTemplate runs.
void CSliderNode::deserialize(const CPropertyCollection& collection) {
  CControlNode::deserialize(collection);
  if (collection.hasProperty("MinValue")) minValue = propertyToFloat(collection.getProperty("MinValue"));
  if (collection.hasProperty("MaxValue")) maxValue = propertyToFloat(collection.getProperty("MaxValue"));
  if (collection.hasProperty("Value")) value = propertyToFloat(collection.getProperty("Value"));
  if (collection.hasProperty("DeltaValue")) deltaValue = propertyToFloat(collection.getProperty("DeltaValue"));
  if (collection.hasProperty("KnobType")) knobType = propertyToInt(collection.getProperty("KnobType"));
}

}  // namespace quarl::scene
