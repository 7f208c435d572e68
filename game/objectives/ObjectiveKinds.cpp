// The factory of the objective kinds and the kinds whose test is more than a comparison.
#include "game/objectives/ObjectiveKinds.h"

#include <string>
#include <string_view>

#include "engine/core/Logger.h"
#include "engine/core/NameRegistry.h"
#include "engine/scene/BaseNode.h"
#include "game/app/ConfigurationLimits.h"
#include "game/objectives/ObjectiveKeys.h"
#include "game/objectives/ObjectiveLimits.h"
#include "game/objectives/Objectives.h"

using namespace quarl;

namespace game {

namespace {

// Each step starts again from the level scene and goes down one direct child per name.
struct ShipState {
  const char* path[4];
  const char* state;
};

// The ship leaves: both ships and their smoke start, the second ship's sound plays.
constexpr ShipState kShipStates[] = {
    {{"Scene", "ship", "ship1", nullptr}, "start"},
    {{"Scene", "ship", "ship1", "smoke"}, "start"},
    {{"Scene", "ship", "ship2", nullptr}, "start"},
    {{"Scene", "ship", "ship2", "sound"}, "default"},
    {{"Scene", "ship", "ship2", "smoke"}, "start"},
};
constexpr u32 kShipStateCount = sizeof(kShipStates) / sizeof(kShipStates[0]);

// The names interned once: a level without a ship is searched again at every poll.
struct ShipStep {
  NameId path[4];
  u32 depth = 0;
  NameId state;
};

// Builds the interned steps on the first call, inside a function-local static, and hands back the
// same array of kShipStateCount steps after that; step i matches kShipStates[i].
const ShipStep* shipSteps() {
  static const auto steps = [] {
    // The array is wrapped in a struct because a lambda cannot return a plain array.
    struct Steps {
      ShipStep step[kShipStateCount];
    } out;
    for (u32 i = 0; i < kShipStateCount; ++i) {
      // Null names are skipped, so depth counts only the names given: the first state's path has
      // depth 3, the second's has depth 4.
      for (const char* name : kShipStates[i].path)
        if (name) out.step[i].path[out.step[i].depth++] = NameId(stringc(name));
      out.step[i].state = NameId(stringc(kShipStates[i].state));
    }
    return out;
  }();
  return steps.step;
}

// Goes down one child per name and stops with null at the first name that has no child. A depth of
// 0 returns from unchanged.
scene::CBaseNode* findPath(scene::CBaseNode* from, const NameId* path, u32 depth) {
  for (u32 i = 0; from && i < depth; ++i) from = from->findChild(path[i], 1);
  return from;
}

// The new object belongs to the caller, which releases it with drop().
template <typename Kind>
GObjective* make() {
  return new Kind;
}

struct KindEntry {
  const char16_t* key;
  GObjective* (*create)();
  ObjectiveText text;
};

template <typename Kind>
constexpr KindEntry entryOf(const char16_t* key) {
  // The text rule comes from the kind itself, so the check below compares each class's own rule
  // with the shared table.
  return {key, &make<Kind>, Kind::kTextRule};
}

// createLevelObjective takes the first row whose key matches, and the rows must keep the order of
// kObjectiveKinds: kindsAreTheSharedKeys compares them by index.
constexpr KindEntry kKinds[] = {
    entryOf<GSendProductObjective>(u"sendProduct"),
    entryOf<GHasGoodMoodObjective>(u"goodMoodCity"),
    entryOf<GHasSwampObjective>(u"deleteSwamp"),
    entryOf<GHasDamOfStonesObjective>(u"deleteDamOfStones"),
    entryOf<GHasDamObjective>(u"deleteDam"),
    entryOf<GHasBrokenRoadObjective>(u"deleteBrokenRoad"),
    entryOf<GHasBrokenBridgeObjective>(u"deleteBrokenBridge"),
    entryOf<GHasBrokenLighthouseObjective>(u"deleteBrokenLighthouse"),
    entryOf<GHasWorkLighthouseObjective>(u"startLighthouse"),
    entryOf<GHasPortObjective>(u"buildPort"),
    entryOf<GHasWaterLevelObjective>(u"waterLevel"),
    entryOf<GHasStormAtSeeObjective>(u"stormAtSee"),
    entryOf<GHasHurricaneOnTheRoadObjective>(u"hurricaneOnTheRoad"),
    entryOf<GHasFireOnTheRoadObjective>(u"fireOnTheRoad"),
    entryOf<GHasBakingSunObjective>(u"bakingSun"),
    entryOf<GHasSellCornObjective>(u"sellCorn"),
    entryOf<GHasSellGrapeObjective>(u"sellGrape"),
    entryOf<GHasSellOrangeObjective>(u"sellOrange"),
    entryOf<GHasSellWheatObjective>(u"sellWheat"),
    entryOf<GHasSellMelonObjective>(u"sellMelon"),
    entryOf<GHasSellBananaObjective>(u"sellBanana"),
    entryOf<GHasSellAnanasObjective>(u"sellAnanas"),
    entryOf<GHasSellCoffeObjective>(u"sellCoffe"),
    entryOf<GHasCollectCornObjective>(u"collectCorn"),
    entryOf<GHasCollectConservCornObjective>(u"collectConservCorn"),
    entryOf<GHasCollectGrapeObjective>(u"collectGrape"),
    entryOf<GHasCollectWheatObjective>(u"collectWheat"),
    entryOf<GHasCollectMelonObjective>(u"collectMelon"),
    entryOf<GHasCollectBananaObjective>(u"collectBanana"),
    entryOf<GHasCollectAnanasObjective>(u"collectAnanas"),
    entryOf<GHasCollectCoffeObjective>(u"collectCoffe"),
    entryOf<GHasCollectConservWheatObjective>(u"collectConservWheat"),
    entryOf<GHasCollectConservMelonObjective>(u"collectConservMelon"),
    entryOf<GHasCollectConservBananaObjective>(u"collectConservBanana"),
    entryOf<GHasCollectConservAnanasObjective>(u"collectConservAnanas"),
    entryOf<GHasCollectConservCoffeObjective>(u"collectConservCoffe"),
    entryOf<GHasCollectConservGrapeObjective>(u"collectConservGrape"),
    entryOf<GHasCollectOrangeObjective>(u"collectOrange"),
    entryOf<GHasCollectConservOrangeObjective>(u"collectConservOrange"),
    entryOf<GHasCollectMilkObjective>(u"collectMilk"),
    entryOf<GHasCollectCheeseObjective>(u"collectCheese"),
    entryOf<GHasCollectStoneObjective>(u"collectStone"),
    entryOf<GHasCollectWoodObjective>(u"collectWood"),
    entryOf<GMoneyLevelObjective>(u"money"),
    entryOf<GEnergyLevelObjective>(u"energy"),
    entryOf<GCornUpgradeLevelObjective>(u"upgradeCorn"),
    entryOf<GGrapeUpgradeLevelObjective>(u"upgradeGrape"),
    entryOf<GOrangeUpgradeLevelObjective>(u"upgradeOrange"),
    entryOf<GWheatUpgradeLevelObjective>(u"upgradeWheat"),
    entryOf<GMelonUpgradeLevelObjective>(u"upgradeMelon"),
    entryOf<GBananaUpgradeLevelObjective>(u"upgradeBanana"),
    entryOf<GAnanasUpgradeLevelObjective>(u"upgradeAnanas"),
    entryOf<GCoffeUpgradeLevelObjective>(u"upgradeCoffe"),
    entryOf<GSunStationUpgradeLevelObjective>(u"upgradeSunStation"),
    entryOf<GWindStationUpgradeLevelObjective>(u"upgradeWindStation"),
    entryOf<GLightningStationUpgradeLevelObjective>(u"upgradeLightningStation"),
    entryOf<GAllFarmsUpgradeLevelObjective>(u"allFarmsUpgrade"),
    entryOf<GBuyMineObjective>(u"buyMine"),
};
// Adding a kind means changing this count, adding a row here and adding a row at the same index in
// kObjectiveKinds.
static_assert(sizeof(kKinds) / sizeof(kKinds[0]) == 58);

// The content tools refuse the keys missing from kObjectiveKinds and judge each kind's "InfoStr"
// by its rule there: both tables must agree.
constexpr bool kindsAreTheSharedKeys() {
  if (sizeof(kKinds) / sizeof(kKinds[0]) != kObjectiveKeyCount) return false;
  for (std::size_t i = 0; i < kObjectiveKeyCount; ++i) {
    // A UTF-16 key cannot be compared directly with a narrow view, so each narrow char is widened
    // and the keys are compared unit by unit; a difference in length or in any unit fails the
    // check.
    const std::u16string_view key = kKinds[i].key;
    if (kKinds[i].text != kObjectiveKinds[i].text) return false;
    const std::string_view shared = kObjectiveKinds[i].key;
    if (key.size() != shared.size()) return false;
    for (std::size_t c = 0; c < key.size(); ++c)
      if (key[c] != static_cast<char16_t>(shared[c])) return false;
  }
  return true;
}
static_assert(kindsAreTheSharedKeys());

}  // namespace

bool GHasPortObjective::isCompleted(GMainGameScene* scene) {
  const bool done = GQuestObjective::isCompleted(scene);
  // Until the quest is done, and once the ship has played, the scene is left untouched and only
  // the quest result is returned.
  if (!done || !shipAnimationPending) return done;
  const ShipStep* steps = shipSteps();
  // "Scene"/"ship" first; without them the ship is looked for again at the next poll.
  if (!findPath(scene, steps[0].path, 2)) return done;
  // A node missing under "ship" is left out; the others still play.
  for (u32 i = 0; i < kShipStateCount; ++i)
    if (scene::CBaseNode* node = findPath(scene, steps[i].path, steps[i].depth)) node->setState(steps[i].state, nullptr, NameId());
  // Cleared even when some nodes under "ship" were missing, so the states are set at most once.
  shipAnimationPending = false;
  return done;
}

bool GSendProductObjective::isCompleted(GMainGameScene* scene) {
  // The objectives before this one in the list; wraps to the largest count for an empty list.
  const u32 others = scene->getObjectiveCount() - 1u;
  // Example: with 4 objectives in the list, others is 3, and this objective needs 3 completed
  // before the sent product counts.
  if (scene->getCompletedObjectiveCount() < others) return false;
  return scene->isProductSent();
}

// The key must match exactly, letter case included. Null means the key makes no objective.
GObjective* createLevelObjective(const stringw& key) {
  for (const KindEntry& kind : kKinds)
    if (key == kind.key) return kind.create();
  return nullptr;
}

// Creates the kind, refuses a goal kind whose "Value" is unusable, loads the kind, then reports
// whether it can ever be completed. An unknown key returns null and leaves problem untouched. A
// refused goal returns null with problem set. An objective that can never complete is still
// returned, with problem set.
ILevelObjective* createObjectiveFromElement(const stringw& key, io::IXMLReader& reader, std::string& problem) {
  GObjective* objective = createLevelObjective(key);
  if (!objective) return nullptr;
  const std::string named = "objective \"" + std::string(stringc(key).c_str()) + "\"";
  // Copied: the objective's load reads other attributes.
  const stringw text = reader.getAttributeValue(stringw(u"Value"));
  // A missing "Value" reads as 0 here.
  const f32 value = reader.getAttributeValueAsFloat(stringw(u"Value"), 0.0f);
  // Only counter and upgrade kinds read their goal from "Value"; contentcheck asks the same table.
  const stringc narrowKey(key);
  const bool counter = readsObjectiveGoal(std::string_view(narrowKey.c_str(), narrowKey.size()));
  // The text must parse as a float and the parsed value must be a usable goal; only kinds that
  // read a goal are refused for this.
  if (counter && !(readsAsFloat(std::u16string_view(text.c_str(), text.size())) && isUsableGoal(value))) {
    problem = named + " Value \"" + std::string(stringc(text).c_str()) + "\" is no finite goal of 0 or more: passed over";
    // Nothing else holds the new objective, so it is released here before it is passed over.
    objective->drop();
    return nullptr;
  }
  // Loaded only after the check, so a goal kind builds its target from a "Value" that passed it.
  objective->load(reader);
  // Every kind is checked here first; the goal check runs only for goal kinds that have no reason
  // yet, so at most one reason is reported.
  const char* reason = whyObjectiveNeverCompletes(std::u16string_view(key.c_str(), key.size()), value);
  if (!reason && counter) reason = whyGoalIsNeverReached(value);
  if (reason) problem = named + " can never be completed: " + reason;
  return objective;
}

bool GHasGoodMoodObjective::isCompleted(GMainGameScene* scene) {
  // levelChecked makes the warning appear once per objective, on its first poll.
  if (!levelChecked) {
    levelChecked = true;
    if (!scene->City)
      CLogger::getInstance()->log(stringw(u"Objective \"goodMoodCity\" can never be completed: the level has no city or volcano"),
                                  ELL_WARNING);
  }
  // Without a city the result is still polled each time; the warning does not stop the polling.
  return scene->isCityInGoodMood();
}

// From here on the level's objectives are built through createObjectiveFromElement.
void installObjectives() { GLevelObjectives::installCreator(&createObjectiveFromElement); }

}  // namespace game
