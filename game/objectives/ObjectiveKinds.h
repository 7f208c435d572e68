// The objective kinds a level file can list, one class per key. Kinds that differ only in the
// number they read share a template; each key still has its own class.
#pragma once

#include "game/level/MainGameScene.h"
#include "game/objectives/Objective.h"
#include "game/world/TruckNode.h"

namespace game {

// --- counters of the level scene: money, energy and upgrade levels ---

using SceneCounter = quarl::u32 (GMainGameScene::*)() const;

template <SceneCounter Counter>
class GAmountObjective final : public GCounterObjective {
public:
  static constexpr ObjectiveText kTextRule = ObjectiveText::Dictionary;
  GAmountObjective() : GCounterObjective(kTextRule, 0.0f, true) {}

protected:
  quarl::u32 count(const GMainGameScene& scene) const override { return (scene.*Counter)(); }
};

// Complete once a building of the type is upgraded above "Value".
template <SceneCounter Counter>
class GUpgradeObjective final : public GCounterObjective {
public:
  static constexpr ObjectiveText kTextRule = ObjectiveText::Dictionary;
  GUpgradeObjective() : GCounterObjective(kTextRule, 1.0f, false) {}

protected:
  quarl::u32 count(const GMainGameScene& scene) const override { return (scene.*Counter)(); }
};

using GMoneyLevelObjective = GAmountObjective<&GMainGameScene::getMoney>;
using GEnergyLevelObjective = GAmountObjective<&GMainGameScene::getEnergy>;
using GCornUpgradeLevelObjective = GUpgradeObjective<&GMainGameScene::getMaxCornUpgradeLevel>;
using GGrapeUpgradeLevelObjective = GUpgradeObjective<&GMainGameScene::getMaxGrapeUpgradeLevel>;
using GOrangeUpgradeLevelObjective = GUpgradeObjective<&GMainGameScene::getMaxOrangeUpgradeLevel>;
using GWheatUpgradeLevelObjective = GUpgradeObjective<&GMainGameScene::getMaxWheatUpgradeLevel>;
using GMelonUpgradeLevelObjective = GUpgradeObjective<&GMainGameScene::getMaxMelonUpgradeLevel>;
using GBananaUpgradeLevelObjective = GUpgradeObjective<&GMainGameScene::getMaxBananaUpgradeLevel>;
using GAnanasUpgradeLevelObjective = GUpgradeObjective<&GMainGameScene::getMaxAnanasUpgradeLevel>;
using GCoffeUpgradeLevelObjective = GUpgradeObjective<&GMainGameScene::getMaxCoffeUpgradeLevel>;
using GSunStationUpgradeLevelObjective = GUpgradeObjective<&GMainGameScene::getMaxSunStationUpgradeLevel>;
using GWindStationUpgradeLevelObjective = GUpgradeObjective<&GMainGameScene::getMaxWindStationUpgradeLevel>;
using GLightningStationUpgradeLevelObjective = GUpgradeObjective<&GMainGameScene::getMaxLightningStationUpgradeLevel>;

// Every farm and station above "Value"; the task text carries the number only when it is not 0.
class GAllFarmsUpgradeLevelObjective final : public GCounterObjective {
public:
  static constexpr ObjectiveText kTextRule = ObjectiveText::InfoAndNonZeroNumber;
  GAllFarmsUpgradeLevelObjective() : GCounterObjective(kTextRule, 1.0f, false) {}

protected:
  quarl::u32 count(const GMainGameScene& scene) const override { return scene.getMinUpgradeLevel(); }
};

// --- products: what the truck holds and what was sold ---

template <GCargoCounters::Index Entry, ObjectiveText Rule>
class GCargoObjective final : public GCounterObjective {
public:
  static constexpr ObjectiveText kTextRule = Rule;
  GCargoObjective() : GCounterObjective(kTextRule, 0.0f, true) {}

protected:
  quarl::u32 count(const GMainGameScene& scene) const override { return scene.getCargoCount(Entry); }
};

// Crops as the sold counters number them: corn, grape, orange, wheat, melon, banana, ananas, coffe.
enum SoldCrop : quarl::u32 { SoldCorn, SoldGrape, SoldOrange, SoldWheat, SoldMelon, SoldBanana, SoldAnanas, SoldCoffe };

template <SoldCrop Crop>
class GSoldObjective final : public GCounterObjective {
public:
  static constexpr ObjectiveText kTextRule = ObjectiveText::InfoAndNumber;
  GSoldObjective() : GCounterObjective(kTextRule, 0.0f, true) {}

protected:
  quarl::u32 count(const GMainGameScene& scene) const override { return scene.getSoldCount(Crop); }
};

template <GCargoCounters::Index Entry>
using GCollectObjective = GCargoObjective<Entry, ObjectiveText::Dictionary>;

using GHasCollectCornObjective = GCollectObjective<GCargoCounters::CornCollected>;
using GHasCollectGrapeObjective = GCollectObjective<GCargoCounters::GrapeCollected>;
using GHasCollectOrangeObjective = GCollectObjective<GCargoCounters::OrangeCollected>;
using GHasCollectWheatObjective = GCollectObjective<GCargoCounters::WheatCollected>;
using GHasCollectMelonObjective = GCollectObjective<GCargoCounters::MelonCollected>;
using GHasCollectBananaObjective = GCollectObjective<GCargoCounters::BananaCollected>;
using GHasCollectAnanasObjective = GCollectObjective<GCargoCounters::AnanasCollected>;
using GHasCollectCoffeObjective = GCollectObjective<GCargoCounters::CoffeCollected>;
using GHasCollectConservCornObjective = GCollectObjective<GCargoCounters::CannedCorn>;
using GHasCollectConservGrapeObjective = GCollectObjective<GCargoCounters::CannedGrape>;
using GHasCollectConservOrangeObjective = GCollectObjective<GCargoCounters::CannedOrange>;
using GHasCollectConservWheatObjective = GCollectObjective<GCargoCounters::CannedWheat>;
using GHasCollectConservMelonObjective = GCollectObjective<GCargoCounters::CannedMelon>;
using GHasCollectConservBananaObjective = GCollectObjective<GCargoCounters::CannedBanana>;
using GHasCollectConservAnanasObjective = GCollectObjective<GCargoCounters::CannedAnanas>;
using GHasCollectConservCoffeObjective = GCollectObjective<GCargoCounters::CannedCoffe>;
using GHasCollectWoodObjective = GCollectObjective<GCargoCounters::Wood>;
using GHasCollectStoneObjective = GCollectObjective<GCargoCounters::Stone>;
using GHasCollectMilkObjective = GCargoObjective<GCargoCounters::Milk, ObjectiveText::InfoAndNumber>;
using GHasCollectCheeseObjective = GCargoObjective<GCargoCounters::Cheese, ObjectiveText::InfoAndNumber>;

using GHasSellCornObjective = GSoldObjective<SoldCorn>;
using GHasSellGrapeObjective = GSoldObjective<SoldGrape>;
using GHasSellOrangeObjective = GSoldObjective<SoldOrange>;
using GHasSellWheatObjective = GSoldObjective<SoldWheat>;
using GHasSellMelonObjective = GSoldObjective<SoldMelon>;
using GHasSellBananaObjective = GSoldObjective<SoldBanana>;
using GHasSellAnanasObjective = GSoldObjective<SoldAnanas>;
using GHasSellCoffeObjective = GSoldObjective<SoldCoffe>;

// --- quest sites: entries of the truck's quest flags ---

enum QuestEntry : quarl::u32 {
  SwampQuest, DamQuest, DamOfStonesQuest, BrokenRoadQuest, BrokenBridgeQuest, PortQuest, WaterLevelQuest,
  StormAtSeeQuest, HurricaneOnTheRoadQuest, FireOnTheRoadQuest, BakingSunQuest, BrokenLighthouseQuest,
  WorkLighthouseQuest
};

template <QuestEntry Entry>
class GQuestKindObjective final : public GQuestObjective {
public:
  GQuestKindObjective() : GQuestObjective(Entry) {}
};

using GHasSwampObjective = GQuestKindObjective<SwampQuest>;
using GHasDamObjective = GQuestKindObjective<DamQuest>;
using GHasDamOfStonesObjective = GQuestKindObjective<DamOfStonesQuest>;
using GHasBrokenRoadObjective = GQuestKindObjective<BrokenRoadQuest>;
using GHasBrokenBridgeObjective = GQuestKindObjective<BrokenBridgeQuest>;
using GHasWaterLevelObjective = GQuestKindObjective<WaterLevelQuest>;
using GHasStormAtSeeObjective = GQuestKindObjective<StormAtSeeQuest>;
using GHasHurricaneOnTheRoadObjective = GQuestKindObjective<HurricaneOnTheRoadQuest>;
using GHasFireOnTheRoadObjective = GQuestKindObjective<FireOnTheRoadQuest>;
using GHasBakingSunObjective = GQuestKindObjective<BakingSunQuest>;
using GHasBrokenLighthouseObjective = GQuestKindObjective<BrokenLighthouseQuest>;
using GHasWorkLighthouseObjective = GQuestKindObjective<WorkLighthouseQuest>;

// The port: when it is done, the ship in the level's scene sails off, once.
class GHasPortObjective final : public GQuestObjective {
public:
  GHasPortObjective() : GQuestObjective(PortQuest) {}
  bool isCompleted(GMainGameScene* scene) override;

  bool isShipAnimationPending() const { return shipAnimationPending; }

private:
  // Stays set while the scene has no "Scene"/"ship" to animate, so a later poll tries again.
  bool shipAnimationPending = true;
};

// --- the level's special sites ---

class GHasGoodMoodObjective final : public GObjective {
public:
  static constexpr ObjectiveText kTextRule = ObjectiveText::Info;

  // False on a level without a city or volcano; such a level is only known at the first poll, which
  // says so once.
  bool isCompleted(GMainGameScene* scene) override;
  void load(quarl::io::IXMLReader& reader) override { readTexts(reader, kTextRule, 0.0f); }

private:
  bool levelChecked = false;
};

// Products sent once every other objective is met; only as the last objective of the list, since
// it counts the objectives found complete before it in the same poll.
class GSendProductObjective final : public GObjective {
public:
  static constexpr ObjectiveText kTextRule = ObjectiveText::InfoWithoutLine;

  bool isCompleted(GMainGameScene* scene) override;
  void load(quarl::io::IXMLReader& reader) override { readTexts(reader, kTextRule, 0.0f); }
};

// False on a level without a mine.
class GBuyMineObjective final : public GObjective {
public:
  static constexpr ObjectiveText kTextRule = ObjectiveText::InfoWithoutLine;

  bool isCompleted(GMainGameScene* scene) override { return scene->isMineBought(); }
  void load(quarl::io::IXMLReader& reader) override { readTexts(reader, kTextRule, 0.0f); }
};

}  // namespace game
