// The level's truck: a node on the map that carries the level statistics (cargo counters,
// presence flags and counts of the removable quest sites) and writes the cargo text.
#pragma once

#include "engine/core/Task.h"
#include "engine/scene/BaseNode.h"

namespace quarl::scene {
class CControlNode;
class CSceneManager;
}  // namespace quarl::scene

namespace game {

using namespace quarl;

using QuestKind = s32;
constexpr QuestKind kNoQuestKind = 2147483647;
constexpr s32 kTruckNodeClassId = 1174;

// Counters of collected and canned goods and of materials on hand. Unsigned: lowering stops at
// 0 (see takeFrom).
struct GCargoCounters {
  enum Index : u32 {
    CornCollected, GrapeCollected, OrangeCollected, WheatCollected, MelonCollected, AnanasCollected,
    BananaCollected, CoffeCollected, CannedCorn, CannedGrape, CannedOrange, CannedWheat, CannedMelon,
    CannedAnanas, CannedBanana, CannedCoffe, Wood, Stone, Milk, Cheese, Count
  };
  GCargoCounters() { clear(); }
  void clear();
  // Lowers a counter by amount, stopping at 0.
  void takeFrom(Index index, u32 amount);
  u32 values[Count];
};

constexpr u32 kQuestEntryCount = 13;

struct GQuestFlags {
  GQuestFlags() { clear(); }
  void clear();
  u8 values[kQuestEntryCount];
};

struct GQuestCounts {
  GQuestCounts() { clear(); }
  void clear();
  u32 values[kQuestEntryCount];
};

// The statistics entry of a quest kind, or -1 for kinds without one.
s32 questEntryOf(QuestKind kind);

class GTruckNode : public core::ITask, public scene::CBaseNode {
public:
  GTruckNode(const ContentKey* key, scene::CBaseNode* parent, scene::CSceneManager* manager,
             scene::CBaseNode* levelNode, scene::CBaseNode* cargoTextNode, scene::CBaseNode* extraNode);
  // For the node factory and clone: the base-node part only, no truck node.
  GTruckNode(const ContentKey* key, scene::CBaseNode* parent, scene::CSceneManager* manager);
  ~GTruckNode() override;

  static const stringw& staticTypeName();
  CBaseNode* clone(CBaseNode* newParent, scene::CSceneManager* manager) override;
  const stringw& getTypeName() const override;
  const stringw& getClassName() const override;
  s32 getTypeId() const override;
  bool isKindOf(s32 classId) const override;
  bool run(u32 elapsedMs) override;

  scene::CControlNode* getTruckNode() const { return truckNode; }
  // Writes one line per shown non-zero counter from the cargo text node's child 0 on and
  // empties the remaining children.
  void updateCargoText();
  // One site of the kind is gone; the flag clears when the last one goes.
  void onQuestRemoved(QuestKind kind);
  // Records one more site of the kind at level build.
  void onQuestAdded(QuestKind kind);

  GCargoCounters cargo;
  GQuestFlags questFlags;
  GQuestCounts questCounts;

private:
  scene::CControlNode* truckNode;
  scene::CBaseNode* cargoText;
  scene::CBaseNode* extra;
};

void registerTruckNode(scene::CNodeFactory& factory);

}  // namespace game
