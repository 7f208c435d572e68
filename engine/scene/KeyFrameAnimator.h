// The key-frame animator: the animator behind every fade, move, pulse and button look. It
// steps through key frames of property values over time, eased or stepped, and writes the
// values into its target node through the node's property table.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/PropertyCollection.h"
#include "engine/core/PropertyData.h"
#include "engine/core/Types.h"
#include "engine/scene/Animator.h"

namespace quarl::scene {

struct SKeyFrame {
  SKeyFrame() : t(0), g(-1), i(-1) {}

  // One value per template property, in template order.
  array<PropertyHolder> values;
  // Milliseconds of the segment that ends at this key frame. Key frame 0's t only counts
  // towards the duration, the elapsed time and the random start.
  u32 t;
  // Key frame to continue from once this one is reached; -1 for none.
  s32 g;
  // Interpolation of the segment ending here: -1 a step when the key frame is reached,
  // 0 linear, 1 to 30 that easing curve.
  s32 i;
};

// Registered as "KeyFrame". The task interval is the "Period" attribute (20 ms by default).
class CKeyFrameAnimator : public CBaseAnimator {
public:
  static constexpr s32 kTypeId = EAT_KEY_FRAME;

  CKeyFrameAnimator();
  ~CKeyFrameAnimator() override;

  const stringw& getTypeName() const override;
  const stringw& getClassName() const override;
  s32 getTypeId() const override { return kTypeId; }
  bool isKindOf(s32 id) const override { return id == kTypeId || id == EAT_BASE; }

  // Resolves the template's names against the node's property table (once, so runs set by
  // index) and rewinds to key frame 0.
  void setTarget(CBaseNode* node) override;

  // Time 0 means TimeShift (a random point when TimeShift is negative). With set, writes the
  // values at that time.
  void apply(f32 timeMs, bool set) override;
  // Time since key frame 0 was reached, key frame 0's own t included.
  f32 getElapsedTime() const override;
  // The sum of every key frame's t.
  s32 getDuration() const override;
  // With toEnd, first writes the last key frame's values (unless already there).
  bool stop(bool toEnd, bool notify) override;

  void readXml(io::IXMLReader* reader, IContentManager* contentManager, const stringw& endElement) override;
  void writeXml(io::IXMLWriter* writer, const stringw& elementName) const override;

  // Same name, period, time shift, a copy of the template and of every key frame (values
  // included); speed 1.
  CBaseAnimator* clone() const override;

  // Advances by speed x elapsed and writes the values; false once the last key frame is reached.
  bool run(u32 elapsedMs) override;

  // Game code may edit the key frames in place, for example to stretch a t. Values must keep
  // the template's kinds: a value of another kind is never interpolated.
  array<SKeyFrame>& getKeyFrames() { return keyFrames; }
  const array<SKeyFrame>& getKeyFrames() const { return keyFrames; }
  // Appends a copy (sharing the values).
  void addKeyFrame(const SKeyFrame& keyFrame);
  // Keeps the order of the rest; ignored past the end.
  void removeKeyFrame(u32 index);

  // The animated properties by name and kind. The animator grabs the collection and writes its
  // values while it plays (they are its scratch values), so do not share it. Every key frame's
  // values are rebuilt in the new order: a value is kept under the same name when its kind
  // matches, otherwise it starts as a copy of the template's value.
  void setTemplate(CPropertyCollection* collection);
  CPropertyCollection* getTemplate() const { return propertyTemplate; }

  s32 getTimeShift() const { return TimeShift; }
  void setTimeShift(s32 timeShiftMs) { TimeShift = timeShiftMs; }
  u32 getPeriod() const { return interval; }
  void setPeriod(u32 periodMs) { interval = periodMs; }
  // A factor on the elapsed time; not saved, and a clone starts at 1.
  f32 getSpeed() const { return speed; }
  void setSpeed(f32 value) { speed = value; }

  // Where the clock stands: the key frame the current segment starts at, and the time since.
  u32 getCurrentKeyFrame() const { return currentKeyFrame; }
  f32 getSegmentTime() const { return segmentTime; }

private:
  // The map for the current target; empty without target or template.
  void rebuildIndexMap();
  // Moves past every key frame the segment time has reached, following jumps. True when a
  // jump went back.
  bool advanceClock();
  // Writes key frame k's values (applyKeyFrame).
  void applyKeyFrame(u32 k);
  // Writes the values at segmentMs into the current segment (applyInterpolated).
  void applyInterpolated(f32 segmentMs);
  u32 sumOfTimes() const;

  // Per template property, the target's property-table index of the same name, or -1.
  array<s32> indexMap;
  array<SKeyFrame> keyFrames;
  u32 currentKeyFrame;
  f32 segmentTime;
  CPropertyCollection* propertyTemplate;
  s32 TimeShift;
  f32 speed;
};

}  // namespace quarl::scene
