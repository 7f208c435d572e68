// Animators that act at one instant instead of over time: one writes a fixed set of property
// values into its target, the other puts nodes into named states. Both act in apply, so they
// belong in a state's start and end lists; they never report finishing.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/NameRegistry.h"
#include "engine/core/PropertyCollection.h"
#include "engine/core/Types.h"
#include "engine/scene/Animator.h"

namespace quarl::scene {

// Registered as "SetProps". Its XML content is the typed property values themselves, without a
// "Properties" element around them.
class CSetPropsAnimator : public CBaseAnimator {
public:
  static constexpr s32 kTypeId = EAT_SET_PROPS;

  // Interval 1 ms, an empty property set.
  CSetPropsAnimator();
  ~CSetPropsAnimator() override;

  const stringw& getTypeName() const override;
  const stringw& getClassName() const override;
  s32 getTypeId() const override { return kTypeId; }
  bool isKindOf(s32 id) const override { return id == kTypeId || id == EAT_BASE; }

  // Resolves the set's names against the node's property table once.
  void setTarget(CBaseNode* node) override;
  // The time is ignored; with set, writes every value the target has a property for.
  void apply(f32 timeMs, bool set) override;
  f32 getElapsedTime() const override { return 0.0f; }
  s32 getDuration() const override { return 0; }

  void readXml(io::IXMLReader* reader, IContentManager* contentManager, const stringw& endElement) override;
  void writeXml(io::IXMLWriter* writer, const stringw& elementName) const override;
  // Same name and a copy of the property set.
  CBaseAnimator* clone() const override;

  // Replaces the set (grabbing collection; null gives an empty set) and resolves its names
  // against the current target. The values are passed to the target's setters as they are.
  void setProperties(CPropertyCollection* collection);
  CPropertyCollection* getProperties() const { return properties; }

private:
  void rebuildIndexMap();

  // Per property of the set, the target's property-table index of the same name, or -1.
  array<s32> indexMap;
  // Never null.
  CPropertyCollection* properties;
};

// One state to set: on the target's children as a whole, or on named descendants.
struct SStateSetting {
  // Never -1 in a stored entry.
  NameId state;
  // Descendants of the target (searched at any depth) that enter the state; empty: the
  // target plays the state on its children.
  array<NameId> children;
};

// Registered as "SetStates". Its XML content is a list of empty "State" elements with "Name"
// and "Children" (names separated by ';').
class CSetStatesAnimator : public CBaseAnimator {
public:
  static constexpr s32 kTypeId = EAT_SET_STATES;

  // Interval 1 ms, no entries.
  CSetStatesAnimator();
  ~CSetStatesAnimator() override;

  const stringw& getTypeName() const override;
  const stringw& getClassName() const override;
  s32 getTypeId() const override { return kTypeId; }
  bool isKindOf(s32 id) const override { return id == kTypeId || id == EAT_BASE; }

  // The time is ignored; with set, sets every entry's state in order.
  void apply(f32 timeMs, bool set) override;
  f32 getElapsedTime() const override { return 0.0f; }
  s32 getDuration() const override { return 0; }

  void readXml(io::IXMLReader* reader, IContentManager* contentManager, const stringw& endElement) override;
  void writeXml(io::IXMLWriter* writer, const stringw& elementName) const override;
  // Same name and copies of the entries.
  CBaseAnimator* clone() const override;

  // Entries whose state is -1 are ignored by apply and never written.
  array<SStateSetting>& getEntries() { return entries; }
  const array<SStateSetting>& getEntries() const { return entries; }
  void addEntry(NameId state, const array<NameId>& children);

private:
  array<SStateSetting> entries;
};

}  // namespace quarl::scene
