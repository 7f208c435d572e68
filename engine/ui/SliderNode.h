// The slider: a control holding a float between a minimum and a maximum, shown by a knob that
// moves or stretches along a sliding area taken from its control template. The player drags,
// presses the track, uses the arrow keys, Home and End, or the template's step buttons; every
// change the player makes is announced to the parent, changes made through setters are not.
#pragma once

#include "engine/core/Types.h"
#include "engine/scene/ControlNode.h"

namespace quarl::scene {

// How the knob shows the value.
namespace SliderKnobType {
enum : s32 {
  Sliding = 0,        // the knob keeps its size and moves along the track
  Fill = 1,           // the knob starts at the track's start and grows with the value
  Proportional = 2,   // the knob's length is the page size, its start the value
};
}  // namespace SliderKnobType

class CSliderNode : public CControlNode {
public:
  QUARL_PROPERTY_TABLE
  QUARL_DECLARE_EVENT_MAP()

  CSliderNode(const ContentKey* key, CBaseNode* parent, CSceneManager* manager);
  // Drops the four part references.
  ~CSliderNode() override;

  static const stringw& staticTypeName();
  // Interned part names.
  static NameId slidingAreaName();
  static NameId knobName();
  static NameId nextButtonName();
  static NameId prevButtonName();

  CBaseNode* clone(CBaseNode* newParent, CSceneManager* manager) override;
  const stringw& getTypeName() const override;
  const stringw& getClassName() const override;
  s32 getTypeId() const override;
  bool isKindOf(s32 classId) const override;
  // The value fields only: neither the page size nor the parts, and no layout.
  void copyFrom(CBaseNode* source, CSceneManager* manager) override;
  // The control's template step, then the parts found again and the knob laid out.
  void applyTemplate() override;

  bool OnEventMouseInputMove(CEventMouseInputMove* event) override;
  bool OnEventMouseInputLMouseDown(CEventMouseInputLMouseDown* event) override;
  bool OnEventKeyInputDown(CEventKeyInputDown* event) override;
  bool OnEventKeyInputUp(CEventKeyInputUp* event) override;

  // The children, then the step buttons, the knob and the sliding area.
  bool sendEventToChildren(u32 mode, IEvent* event) override;

  void serialize(CPropertyCollection& collection) override;
  // Stores what is present without checks and without a layout.
  void deserialize(const CPropertyCollection& collection) override;

  // --- value ---

  f32 getValue() const { return value; }
  // Clamped into the range; no event.
  void setValue(f32 v);
  f32 getMinValue() const { return minValue; }
  // Ignored unless below MaxValue; raises Value when needed.
  void setMinValue(f32 v);
  f32 getMaxValue() const { return maxValue; }
  // Ignored unless above MinValue; lowers Value when needed.
  void setMaxValue(f32 v);
  f32 getPageSize() const { return pageSize; }
  void setPageSize(f32 v);
  f32 getDeltaValue() const { return deltaValue; }
  void setDeltaValue(f32 v) { deltaValue = v; }
  s32 getKnobType() const { return knobType; }
  void setKnobType(s32 type) { knobType = type; }

  CBaseNode* getSlidingArea() const { return slidingArea; }
  CBaseNode* getKnob() const { return knob; }
  CBaseNode* getNextButton() const { return nextButton; }
  CBaseNode* getPrevButton() const { return prevButton; }

  // Horizontal when the sliding area is not taller than wide; true without a sliding area.
  bool isHorizontal() const;

  // --- layout and pointer operations ---

  virtual void updateKnob();
  // From a window position: sets the value from a point on the track.
  virtual void setValueFromPoint(s32 x, s32 y);
  virtual f32 computeKnobPosition(f32 origin, f32 length, f32 knobLength, f32 ratio, f32 pageRatio);
  virtual f32 computeValueFromPosition(f32 length, f32 knobLength, f32 coordinate, f32 pageRatio);
  virtual bool onPartPressStarted(CEventNodeClickNotify* event);
  // Steps the value for the step buttons; never handled, so the press bubbles on.
  virtual bool onPartPressed(CEventNodePressedNotify* event);

private:
  f32 ratio() const;
  f32 pageRatio() const;
  // Queues a value-changed event for the parent when the value differs from before.
  void notifyIfChanged(f32 before);

  CBaseNode* slidingArea;
  CBaseNode* knob;
  CBaseNode* nextButton;
  CBaseNode* prevButton;
  f32 minValue;
  f32 maxValue;
  f32 value;
  f32 pageSize;
  f32 deltaValue;
  s32 knobType;
};

template <typename T = CSliderNode>
T* castToSliderNode(CBaseNode* node) {
  return nodeCast<T>(node, NodeClassId::Slider);
}

}  // namespace quarl::scene
