// The factory of the objective kinds and the kinds whose test is more than a comparison.
#include "game/objectives/ObjectiveKinds.h"

#include <string_view>

#include "engine/core/Logger.h"
#include "engine/core/NameRegistry.h"
#include "engine/scene/BaseNode.h"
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

const ShipStep* shipSteps() {
  static const auto steps = [] {
    struct Steps {
      ShipStep step[kShipStateCount];
    } out;
    for (u32 i = 0; i < kShipStateCount; ++i) {
      for (const char* name : kShipStates[i].path)
        if (name) out.step[i].path[out.step[i].depth++] = NameId(stringc(name));
      out.step[i].state = NameId(stringc(kShipStates[i].state));
    }
    return out;
  }();
  return steps.step;
}

scene::CBaseNode* findPath(scene::CBaseNode* from, const NameId* path, u32 depth) {
  for (u32 i = 0; from && i < depth; ++i) from = from->findChild(path[i], 1);
  return from;
}

template <typename Kind>
GObjective* make() {
  return new Kind;
}

struct KindEntry {
  const char16_t* key;
  GObjective* (*create)();
};

constexpr KindEntry kKinds[] = {
    {u"sendProduct", &make<GSendProductObjective>},
    {u"goodMoodCity", &make<GHasGoodMoodObjective>},
    {u"deleteSwamp", &make<GHasSwampObjective>},
    {u"deleteDamOfStones", &make<GHasDamOfStonesObjective>},
    {u"deleteDam", &make<GHasDamObjective>},
    {u"deleteBrokenRoad", &make<GHasBrokenRoadObjective>},
    {u"deleteBrokenBridge", &make<GHasBrokenBridgeObjective>},
    {u"deleteBrokenLighthouse", &make<GHasBrokenLighthouseObjective>},
    {u"startLighthouse", &make<GHasWorkLighthouseObjective>},
    {u"buildPort", &make<GHasPortObjective>},
    {u"waterLevel", &make<GHasWaterLevelObjective>},
    {u"stormAtSee", &make<GHasStormAtSeeObjective>},
    {u"hurricaneOnTheRoad", &make<GHasHurricaneOnTheRoadObjective>},
    {u"fireOnTheRoad", &make<GHasFireOnTheRoadObjective>},
    {u"bakingSun", &make<GHasBakingSunObjective>},
    {u"sellCorn", &make<GHasSellCornObjective>},
    {u"sellGrape", &make<GHasSellGrapeObjective>},
    {u"sellOrange", &make<GHasSellOrangeObjective>},
    {u"sellWheat", &make<GHasSellWheatObjective>},
    {u"sellMelon", &make<GHasSellMelonObjective>},
    {u"sellBanana", &make<GHasSellBananaObjective>},
    {u"sellAnanas", &make<GHasSellAnanasObjective>},
    {u"sellCoffe", &make<GHasSellCoffeObjective>},
    {u"collectCorn", &make<GHasCollectCornObjective>},
    {u"collectConservCorn", &make<GHasCollectConservCornObjective>},
    {u"collectGrape", &make<GHasCollectGrapeObjective>},
    {u"collectWheat", &make<GHasCollectWheatObjective>},
    {u"collectMelon", &make<GHasCollectMelonObjective>},
    {u"collectBanana", &make<GHasCollectBananaObjective>},
    {u"collectAnanas", &make<GHasCollectAnanasObjective>},
    {u"collectCoffe", &make<GHasCollectCoffeObjective>},
    {u"collectConservWheat", &make<GHasCollectConservWheatObjective>},
    {u"collectConservMelon", &make<GHasCollectConservMelonObjective>},
    {u"collectConservBanana", &make<GHasCollectConservBananaObjective>},
    {u"collectConservAnanas", &make<GHasCollectConservAnanasObjective>},
    {u"collectConservCoffe", &make<GHasCollectConservCoffeObjective>},
    {u"collectConservGrape", &make<GHasCollectConservGrapeObjective>},
    {u"collectOrange", &make<GHasCollectOrangeObjective>},
    {u"collectConservOrange", &make<GHasCollectConservOrangeObjective>},
    {u"collectMilk", &make<GHasCollectMilkObjective>},
    {u"collectCheese", &make<GHasCollectCheeseObjective>},
    {u"collectStone", &make<GHasCollectStoneObjective>},
    {u"collectWood", &make<GHasCollectWoodObjective>},
    {u"money", &make<GMoneyLevelObjective>},
    {u"energy", &make<GEnergyLevelObjective>},
    {u"upgradeCorn", &make<GCornUpgradeLevelObjective>},
    {u"upgradeGrape", &make<GGrapeUpgradeLevelObjective>},
    {u"upgradeOrange", &make<GOrangeUpgradeLevelObjective>},
    {u"upgradeWheat", &make<GWheatUpgradeLevelObjective>},
    {u"upgradeMelon", &make<GMelonUpgradeLevelObjective>},
    {u"upgradeBanana", &make<GBananaUpgradeLevelObjective>},
    {u"upgradeAnanas", &make<GAnanasUpgradeLevelObjective>},
    {u"upgradeCoffe", &make<GCoffeUpgradeLevelObjective>},
    {u"upgradeSunStation", &make<GSunStationUpgradeLevelObjective>},
    {u"upgradeWindStation", &make<GWindStationUpgradeLevelObjective>},
    {u"upgradeLightningStation", &make<GLightningStationUpgradeLevelObjective>},
    {u"allFarmsUpgrade", &make<GAllFarmsUpgradeLevelObjective>},
    {u"buyMine", &make<GBuyMineObjective>},
};
static_assert(sizeof(kKinds) / sizeof(kKinds[0]) == 58);

// The content tools refuse the keys missing from kObjectiveKeys: both lists must agree.
constexpr bool kindsAreTheSharedKeys() {
  if (sizeof(kKinds) / sizeof(kKinds[0]) != kObjectiveKeyCount) return false;
  for (std::size_t i = 0; i < kObjectiveKeyCount; ++i) {
    const std::u16string_view key = kKinds[i].key;
    const std::string_view shared = kObjectiveKeys[i];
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
  if (!done || !shipAnimationPending) return done;
  const ShipStep* steps = shipSteps();
  // "Scene"/"ship" first; without them the ship is looked for again at the next poll.
  if (!findPath(scene, steps[0].path, 2)) return done;
  // A node missing under "ship" is left out; the others still play.
  for (u32 i = 0; i < kShipStateCount; ++i)
    if (scene::CBaseNode* node = findPath(scene, steps[i].path, steps[i].depth)) node->setState(steps[i].state, nullptr, NameId());
  shipAnimationPending = false;
  return done;
}

bool GSendProductObjective::isCompleted(GMainGameScene* scene) {
  // The objectives before this one in the list; wraps to the largest count for an empty list.
  const u32 others = scene->getObjectiveCount() - 1u;
  if (scene->getCompletedObjectiveCount() < others) return false;
  return scene->isProductSent();
}

GObjective* createLevelObjective(const stringw& key) {
  for (const KindEntry& kind : kKinds)
    if (key == kind.key) return kind.create();
  return nullptr;
}

ILevelObjective* createObjectiveFromElement(const stringw& key, io::IXMLReader& reader) {
  GObjective* objective = createLevelObjective(key);
  if (!objective) return nullptr;
  objective->load(reader);
  const f32 value = reader.getAttributeValueAsFloat(stringw(u"Value"), 0.0f);
  if (const char* reason = whyObjectiveNeverCompletes(std::u16string_view(key.c_str(), key.size()), value)) {
    stringw message(u"Objective \"");
    message += key;
    message += u"\" can never be completed: ";
    message += stringw(reason);
    CLogger::getInstance()->log(message, ELL_WARNING);
  }
  return objective;
}

bool GHasGoodMoodObjective::isCompleted(GMainGameScene* scene) {
  if (!levelChecked) {
    levelChecked = true;
    if (!scene->City)
      CLogger::getInstance()->log(stringw(u"Objective \"goodMoodCity\" can never be completed: the level has no city or volcano"),
                                  ELL_WARNING);
  }
  return scene->isCityInGoodMood();
}

void installObjectives() { GLevelObjectives::installCreator(&createObjectiveFromElement); }

}  // namespace game
