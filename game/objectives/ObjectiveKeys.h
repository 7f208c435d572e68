// The "Type" keys of the objectives a level file can list, in the order the factory tries
// them, each with the rule its kind makes its task text by and whether it reads a goal.
// Header-only, so that the content tools refuse exactly the keys (and goals) the game drops and
// judge "InfoStr" as the game shows it; the factory checks at compile time that its table holds
// these keys, in this order, with these rules, and a test that the goal flags match its kinds.
#pragma once

#include <cstddef>
#include <string_view>

namespace game {

// How a kind turns its "InfoStr" (and goal) into its task text and the text its completion line
// is measured by.
enum class ObjectiveText {
  // Both: InfoStr as a dictionary key, its first "#p" filled with the goal.
  Dictionary,
  // Task text: InfoStr and the goal's whole number; line text: InfoStr.
  InfoAndNumber,
  // As InfoAndNumber, but no number when the goal is 0.
  InfoAndNonZeroNumber,
  // Both: InfoStr.
  Info,
  // Task text: InfoStr; no line text.
  InfoWithoutLine,
};

// Whether the kind shows "InfoStr" as written, so that only the text node's "%tag%" expansion
// can turn it into words; the Dictionary rule looks it up itself.
constexpr bool showsInfoAsWritten(ObjectiveText rule) { return rule != ObjectiveText::Dictionary; }

struct ObjectiveKindKey {
  std::string_view key;
  ObjectiveText text;
  // Whether the kind counts towards a goal read from "Value" (a counter or upgrade kind): only
  // these refuse a "Value" that is no usable goal.
  bool readsGoal;
};

inline constexpr ObjectiveKindKey kObjectiveKinds[] = {
    {"sendProduct", ObjectiveText::InfoWithoutLine, false},
    {"goodMoodCity", ObjectiveText::Info, false},
    {"deleteSwamp", ObjectiveText::Info, false},
    {"deleteDamOfStones", ObjectiveText::Info, false},
    {"deleteDam", ObjectiveText::Info, false},
    {"deleteBrokenRoad", ObjectiveText::Info, false},
    {"deleteBrokenBridge", ObjectiveText::Info, false},
    {"deleteBrokenLighthouse", ObjectiveText::Info, false},
    {"startLighthouse", ObjectiveText::Info, false},
    {"buildPort", ObjectiveText::Info, false},
    {"waterLevel", ObjectiveText::Info, false},
    {"stormAtSee", ObjectiveText::Info, false},
    {"hurricaneOnTheRoad", ObjectiveText::Info, false},
    {"fireOnTheRoad", ObjectiveText::Info, false},
    {"bakingSun", ObjectiveText::Info, false},
    {"sellCorn", ObjectiveText::InfoAndNumber, true},
    {"sellGrape", ObjectiveText::InfoAndNumber, true},
    {"sellOrange", ObjectiveText::InfoAndNumber, true},
    {"sellWheat", ObjectiveText::InfoAndNumber, true},
    {"sellMelon", ObjectiveText::InfoAndNumber, true},
    {"sellBanana", ObjectiveText::InfoAndNumber, true},
    {"sellAnanas", ObjectiveText::InfoAndNumber, true},
    {"sellCoffe", ObjectiveText::InfoAndNumber, true},
    {"collectCorn", ObjectiveText::Dictionary, true},
    {"collectConservCorn", ObjectiveText::Dictionary, true},
    {"collectGrape", ObjectiveText::Dictionary, true},
    {"collectWheat", ObjectiveText::Dictionary, true},
    {"collectMelon", ObjectiveText::Dictionary, true},
    {"collectBanana", ObjectiveText::Dictionary, true},
    {"collectAnanas", ObjectiveText::Dictionary, true},
    {"collectCoffe", ObjectiveText::Dictionary, true},
    {"collectConservWheat", ObjectiveText::Dictionary, true},
    {"collectConservMelon", ObjectiveText::Dictionary, true},
    {"collectConservBanana", ObjectiveText::Dictionary, true},
    {"collectConservAnanas", ObjectiveText::Dictionary, true},
    {"collectConservCoffe", ObjectiveText::Dictionary, true},
    {"collectConservGrape", ObjectiveText::Dictionary, true},
    {"collectOrange", ObjectiveText::Dictionary, true},
    {"collectConservOrange", ObjectiveText::Dictionary, true},
    {"collectMilk", ObjectiveText::InfoAndNumber, true},
    {"collectCheese", ObjectiveText::InfoAndNumber, true},
    {"collectStone", ObjectiveText::Dictionary, true},
    {"collectWood", ObjectiveText::Dictionary, true},
    {"money", ObjectiveText::Dictionary, true},
    {"energy", ObjectiveText::Dictionary, true},
    {"upgradeCorn", ObjectiveText::Dictionary, true},
    {"upgradeGrape", ObjectiveText::Dictionary, true},
    {"upgradeOrange", ObjectiveText::Dictionary, true},
    {"upgradeWheat", ObjectiveText::Dictionary, true},
    {"upgradeMelon", ObjectiveText::Dictionary, true},
    {"upgradeBanana", ObjectiveText::Dictionary, true},
    {"upgradeAnanas", ObjectiveText::Dictionary, true},
    {"upgradeCoffe", ObjectiveText::Dictionary, true},
    {"upgradeSunStation", ObjectiveText::Dictionary, true},
    {"upgradeWindStation", ObjectiveText::Dictionary, true},
    {"upgradeLightningStation", ObjectiveText::Dictionary, true},
    {"allFarmsUpgrade", ObjectiveText::InfoAndNonZeroNumber, true},
    {"buyMine", ObjectiveText::InfoWithoutLine, false},
};

inline constexpr std::size_t kObjectiveKeyCount = sizeof(kObjectiveKinds) / sizeof(kObjectiveKinds[0]);

// The kind of the key (compared exactly, letter case included), or null when it makes no objective.
constexpr const ObjectiveKindKey* findObjectiveKind(std::string_view key) {
  for (const ObjectiveKindKey& kind : kObjectiveKinds)
    if (key == kind.key) return &kind;
  return nullptr;
}

// Whether the key makes an objective.
constexpr bool isObjectiveKey(std::string_view key) { return findObjectiveKind(key) != nullptr; }

// Whether the key makes an objective that reads its goal from "Value".
constexpr bool readsObjectiveGoal(std::string_view key) {
  const ObjectiveKindKey* kind = findObjectiveKind(key);
  return kind && kind->readsGoal;
}

}  // namespace game
