// What an objective's "Value" becomes, and the objectives that the game's rules can never let a
// player complete. Header-only and free of the game's classes, so that the content checker
// refuses exactly what the game warns about.
#pragma once

#include <string_view>

#include "engine/core/Types.h"

namespace game {

// The goal read from "Value": a negative one counts as 0, since the goal is shown and compared
// as an unsigned count. The game refuses such an objective before (isUsableGoal).
inline quarl::f32 objectiveGoal(quarl::f32 value) { return value > 0.0f ? value : 0.0f; }

// The largest count a counter objective compares its goal with.
constexpr quarl::f64 kMaxObjectiveGoal = 4294967295.0;

// Whether a counter or upgrade objective can use the goal read from "Value": a finite number
// from 0 on. A negative one would be met at the first poll; NaN and infinity are no goal. Such
// an objective is refused like an unknown one. The value's text must also read as a number
// (readsAsFloat in ConfigurationLimits.h): "nan" reads as 0.
constexpr bool isUsableGoal(quarl::f32 value) { return value >= 0.0f && value <= 3.40282347e38f; }

// Why a counter objective's usable goal can never be reached, or null: no count goes past the
// largest.
constexpr const char* whyGoalIsNeverReached(quarl::f32 value) {
  return static_cast<quarl::f64>(value) > kMaxObjectiveGoal ? "no count reaches a goal above 4294967295" : nullptr;
}

// Whether a counter reaches an objective's target; in double, as a float holds counters above
// 2^24 only approximately.
inline bool goalReached(quarl::f32 target, quarl::u32 count) {
  return static_cast<quarl::f64>(target) <= static_cast<quarl::f64>(count);
}

// The highest level a building can be upgraded to.
constexpr quarl::f32 kTopUpgradeLevel = 4.0f;

// Why the objective of this key and "Value" (as read, before objectiveGoal) can never complete,
// or null when it can. The city objective depends on the level's scene, not on its element, so
// it is judged where the scene is known.
inline const char* whyObjectiveNeverCompletes(std::u16string_view key, quarl::f32 value) {
  if (key == u"sendProduct") return "nothing in the game sets the products-sent flag";
  if (key == u"buyMine") return "buying the mine never marks it bought";
  if (key == u"collectMilk" && objectiveGoal(value) > 0.0f) return "nothing in the game produces milk";
  // Upgrade goals aim one level above "Value", compared as the objective compares them.
  constexpr std::u16string_view upgradeKeys[] = {
      u"upgradeCorn",   u"upgradeGrape",       u"upgradeOrange",      u"upgradeWheat",
      u"upgradeMelon",  u"upgradeBanana",      u"upgradeAnanas",      u"upgradeCoffe",
      u"upgradeSunStation", u"upgradeWindStation", u"upgradeLightningStation", u"allFarmsUpgrade"};
  for (std::u16string_view upgrade : upgradeKeys)
    if (key == upgrade && objectiveGoal(value) + 1.0f > kTopUpgradeLevel)
      return "it asks for an upgrade level above the highest, 4";
  return nullptr;
}

}  // namespace game
