// The "Type" keys of the objectives a level file can list, in the order the factory tries
// them, each with the rule its kind makes its task text by. Header-only, so that the content
// tools refuse exactly the keys the game drops and judge "InfoStr" as the game shows it; the
// factory checks at compile time that its table holds these keys, in this order, with these rules.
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
};

inline constexpr ObjectiveKindKey kObjectiveKinds[] = {
    {"sendProduct", ObjectiveText::InfoWithoutLine},
    {"goodMoodCity", ObjectiveText::Info},
    {"deleteSwamp", ObjectiveText::Info},
    {"deleteDamOfStones", ObjectiveText::Info},
    {"deleteDam", ObjectiveText::Info},
    {"deleteBrokenRoad", ObjectiveText::Info},
    {"deleteBrokenBridge", ObjectiveText::Info},
    {"deleteBrokenLighthouse", ObjectiveText::Info},
    {"startLighthouse", ObjectiveText::Info},
    {"buildPort", ObjectiveText::Info},
    {"waterLevel", ObjectiveText::Info},
    {"stormAtSee", ObjectiveText::Info},
    {"hurricaneOnTheRoad", ObjectiveText::Info},
    {"fireOnTheRoad", ObjectiveText::Info},
    {"bakingSun", ObjectiveText::Info},
    {"sellCorn", ObjectiveText::InfoAndNumber},
    {"sellGrape", ObjectiveText::InfoAndNumber},
    {"sellOrange", ObjectiveText::InfoAndNumber},
    {"sellWheat", ObjectiveText::InfoAndNumber},
    {"sellMelon", ObjectiveText::InfoAndNumber},
    {"sellBanana", ObjectiveText::InfoAndNumber},
    {"sellAnanas", ObjectiveText::InfoAndNumber},
    {"sellCoffe", ObjectiveText::InfoAndNumber},
    {"collectCorn", ObjectiveText::Dictionary},
    {"collectConservCorn", ObjectiveText::Dictionary},
    {"collectGrape", ObjectiveText::Dictionary},
    {"collectWheat", ObjectiveText::Dictionary},
    {"collectMelon", ObjectiveText::Dictionary},
    {"collectBanana", ObjectiveText::Dictionary},
    {"collectAnanas", ObjectiveText::Dictionary},
    {"collectCoffe", ObjectiveText::Dictionary},
    {"collectConservWheat", ObjectiveText::Dictionary},
    {"collectConservMelon", ObjectiveText::Dictionary},
    {"collectConservBanana", ObjectiveText::Dictionary},
    {"collectConservAnanas", ObjectiveText::Dictionary},
    {"collectConservCoffe", ObjectiveText::Dictionary},
    {"collectConservGrape", ObjectiveText::Dictionary},
    {"collectOrange", ObjectiveText::Dictionary},
    {"collectConservOrange", ObjectiveText::Dictionary},
    {"collectMilk", ObjectiveText::InfoAndNumber},
    {"collectCheese", ObjectiveText::InfoAndNumber},
    {"collectStone", ObjectiveText::Dictionary},
    {"collectWood", ObjectiveText::Dictionary},
    {"money", ObjectiveText::Dictionary},
    {"energy", ObjectiveText::Dictionary},
    {"upgradeCorn", ObjectiveText::Dictionary},
    {"upgradeGrape", ObjectiveText::Dictionary},
    {"upgradeOrange", ObjectiveText::Dictionary},
    {"upgradeWheat", ObjectiveText::Dictionary},
    {"upgradeMelon", ObjectiveText::Dictionary},
    {"upgradeBanana", ObjectiveText::Dictionary},
    {"upgradeAnanas", ObjectiveText::Dictionary},
    {"upgradeCoffe", ObjectiveText::Dictionary},
    {"upgradeSunStation", ObjectiveText::Dictionary},
    {"upgradeWindStation", ObjectiveText::Dictionary},
    {"upgradeLightningStation", ObjectiveText::Dictionary},
    {"allFarmsUpgrade", ObjectiveText::InfoAndNonZeroNumber},
    {"buyMine", ObjectiveText::InfoWithoutLine},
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

}  // namespace game
