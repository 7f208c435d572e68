// The "Type" keys of the objectives a level file can list, in the order the factory tries
// them. Header-only, so that the content tools refuse exactly the keys the game drops; the
// factory checks at compile time that its table holds these keys in this order.
#pragma once

#include <cstddef>
#include <string_view>

namespace game {

inline constexpr std::string_view kObjectiveKeys[] = {
    "sendProduct",         "goodMoodCity",         "deleteSwamp",          "deleteDamOfStones",
    "deleteDam",           "deleteBrokenRoad",     "deleteBrokenBridge",   "deleteBrokenLighthouse",
    "startLighthouse",     "buildPort",            "waterLevel",           "stormAtSee",
    "hurricaneOnTheRoad",  "fireOnTheRoad",        "bakingSun",            "sellCorn",
    "sellGrape",           "sellOrange",           "sellWheat",            "sellMelon",
    "sellBanana",          "sellAnanas",           "sellCoffe",            "collectCorn",
    "collectConservCorn",  "collectGrape",         "collectWheat",         "collectMelon",
    "collectBanana",       "collectAnanas",        "collectCoffe",         "collectConservWheat",
    "collectConservMelon", "collectConservBanana", "collectConservAnanas", "collectConservCoffe",
    "collectConservGrape", "collectOrange",        "collectConservOrange", "collectMilk",
    "collectCheese",       "collectStone",         "collectWood",          "money",
    "energy",              "upgradeCorn",          "upgradeGrape",         "upgradeOrange",
    "upgradeWheat",        "upgradeMelon",         "upgradeBanana",        "upgradeAnanas",
    "upgradeCoffe",        "upgradeSunStation",    "upgradeWindStation",   "upgradeLightningStation",
    "allFarmsUpgrade",     "buyMine"};

inline constexpr std::size_t kObjectiveKeyCount = sizeof(kObjectiveKeys) / sizeof(kObjectiveKeys[0]);

// Whether the key (compared exactly, letter case included) makes an objective.
constexpr bool isObjectiveKey(std::string_view key) {
  for (std::string_view known : kObjectiveKeys)
    if (key == known) return true;
  return false;
}

}  // namespace game
