// Progress bars: a float between a minimum and a maximum shown by a "Knob" that moves or fills
// inside a "SlidingArea", both found among the bar's own children or in its control template.
// A bar takes no input of its own and raises no event.
#pragma once

#include "engine/core/Types.h"
#include "engine/scene/ControlNode.h"

namespace quarl::scene {

// The range and the value; lays out through updateKnob. Built in code only.
class CBaseProgressBarNode : public CControlNode {
public:
  QUARL_PROPERTY_TABLE

  CBaseProgressBarNode(const ContentKey* key, CBaseNode* parent, CSceneManager* manager);
  ~CBaseProgressBarNode() override;

  static const stringw& staticTypeName();

  // Cannot be cloned: null.
  CBaseNode* clone(CBaseNode* newParent, CSceneManager* manager) override;
  const stringw& getTypeName() const override;
  const stringw& getClassName() const override;
  s32 getTypeId() const override;
  bool isKindOf(s32 classId) const override;
  void copyFrom(CBaseNode* source, CSceneManager* manager) override;

  void serialize(CPropertyCollection& collection) override;
  // Stores what is present without checks and without a layout.
  void deserialize(const CPropertyCollection& collection) override;

  f32 getMinValue() const { return minValue; }
  // Ignored unless below MaxValue; raises Value when needed.
  void setMinValue(f32 v);
  f32 getMaxValue() const { return maxValue; }
  // Ignored unless above MinValue; lowers Value when needed.
  void setMaxValue(f32 v);
  f32 getValue() const { return value; }
  // Clamped into the range.
  void setValue(f32 v);

  virtual void updateKnob() {}

protected:
  // (Value - MinValue) / range, 0 for an empty or inverted range.
  f32 ratio() const;

  f32 minValue;
  f32 maxValue;
  f32 value;
};

class CProgressBarNode : public CBaseProgressBarNode {
public:
  QUARL_PROPERTY_TABLE

  CProgressBarNode(const ContentKey* key, CBaseNode* parent, CSceneManager* manager);
  ~CProgressBarNode() override;

  static const stringw& staticTypeName();

  CBaseNode* clone(CBaseNode* newParent, CSceneManager* manager) override;
  const stringw& getTypeName() const override;
  const stringw& getClassName() const override;
  s32 getTypeId() const override;
  bool isKindOf(s32 classId) const override;
  // Finds the parts among the bar's own children.
  void onLoaded() override;
  void copyFrom(CBaseNode* source, CSceneManager* manager) override;
  // The control's template step; parts missing among the children come from the template.
  void applyTemplate() override;

  void serialize(CPropertyCollection& collection) override;
  void deserialize(const CPropertyCollection& collection) override;

  // KnobType 1 fills, anything else slides. Values are not rounded.
  void updateKnob() override;

  s32 getKnobType() const { return knobType; }
  // Lays nothing out.
  void setKnobType(s32 type) { knobType = type; }
  CBaseNode* getSlidingArea() const { return slidingArea; }
  CBaseNode* getKnob() const { return knob; }

private:
  void findOwnParts();
  void dropParts();

  // Grabbed, so removing a child or re-applying the template never leaves them dangling.
  CBaseNode* slidingArea;
  CBaseNode* knob;
  s32 knobType;
};

template <typename T = CBaseProgressBarNode>
T* castToBaseProgressBarNode(CBaseNode* node) {
  return nodeCast<T>(node, NodeClassId::BaseProgressBar);
}
template <typename T = CProgressBarNode>
T* castToProgressBarNode(CBaseNode* node) {
  return nodeCast<T>(node, NodeClassId::ProgressBar);
}

}  // namespace quarl::scene
