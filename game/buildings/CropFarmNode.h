// The crop farms: a building that shows the weather it needs next in a bubble, grows one step
// per met need and, when ripe, shows a money burst that the player collects or sends to the
// factory. The eight crops share this class; what sets one apart (values, the need words each
// operation knows, where a release already grows the crop, the steps, the worker animation) is
// its profile.
#pragma once

#include "game/buildings/FarmNode.h"
#include "game/world/WeatherNode.h"

namespace game {

// The need words in the order the farms try them. Each asks for one weather kind.
enum NeedWord : u32 { NeedRain, NeedSun, NeedEmptyCloud, NeedWind, NeedPartlyCloudy, NeedSlepRain, kNeedWordCount };

constexpr u32 needBit(NeedWord word) { return 1u << word; }
constexpr u32 kAllNeedWords = (1u << kNeedWordCount) - 1u;
constexpr u32 kNeedWordsButSlepRain = kAllNeedWords & ~needBit(NeedSlepRain);

const char* needWordText(NeedWord word);
WeatherKind needWordKind(NeedWord word);

// A worker key frame whose time each farm draws anew, so that the farms' workers do not move in
// step: the second key frame of the animator of that index in the state of the first worker.
struct WorkerTime {
  const char* state;
  u32 animator;
  u32 lowMs, highMs;
};

struct CropProfile {
  s32 type;
  // Names the looks (crop + "farm" + level), the worker, harvest and overwork children.
  const char* crop;
  const char* nameKey;
  f32 startIncome;
  u32 startMoney, startEnergy;
  // Offsets from the level node's Position.
  vector2df harvestOffset, scaffoldOffset;
  vector3df bounds;
  // Added to the y of the weather anchor.
  s32 anchorDrop;
  // The need words acceptsWeather, updateWeatherHint and applyWeather recognise (needBit).
  u32 acceptWords, hintWords, applyWords;
  // Bit i: a release at need index i already grows the crop.
  u32 releaseGrowth;
  // Growth steps per harvest; the pictures are "num1" .. "num" steps + 1.
  u32 steps;
  const WorkerTime* workerTimes;
  u32 workerTimeCount;
  // Workers come back when an application ends and after an upgrade.
  bool workersReshown;
};

class GCropFarmNode : public GFarmNode {
public:
  GCropFarmNode(const ContentKey* key, scene::CBaseNode* parent, scene::CSceneManager* manager,
                const CropProfile& profile);
  ~GCropFarmNode() override;

  bool run(u32 elapsedMs) override;
  scene::CBaseNode* getHitNode() const override;
  void sendHarvestTo(const vector3df& target) override;
  void collectHarvest() override;
  vector2d<s32> getAnchorPosition() const override;
  void setupForLevel(scene::CControlNode* levelNode, const GGameConfiguration& config) override;
  void updateWeatherHint() override;
  f32 applyWeather() override;
  void upgradeLevel(const GGameConfiguration& config) override;
  bool acceptsWeather(const GWeatherNode* weather) const override;
  bool hasVisibleNeed() const override;
  void showNextLevelLook() override;

  // One growth step; true when it made the harvest ripe.
  bool advanceGrowth();

  scene::CControlNode* getHarvestNode() const { return harvestNode; }
  const array<stringc>& getNeedList() const { return needList; }
  const CropProfile& getProfile() const { return profile; }
  // The need word at index i; empty past the end of the list.
  const stringc& needWordAt(s32 index) const;

private:
  // The look template of a level: crop + "farm" + level.
  stringc lookOf(u32 lookLevel) const;
  // Copies the look into the building node and remembers its name; false when it is missing.
  bool copyLook(const stringc& name);
  void prepareMoneyBurst();
  void showIncome();
  void fillBubble();
  void prepareWorkers();
  void showNeedIcon(s32 index);
  void showRipeHarvest();
  void showEnergyCost();
  void restartCycle(const vector3df& target, bool collected);
  // The recognised word of the weather's kind, or kNeedWordCount.
  NeedWord wordOfKind(WeatherKind kind, u32 words) const;

  const CropProfile& profile;
  scene::CControlNode* harvestNode;
  array<stringc> needList;
  s32 overworkEnergyPrice;
};

class GCornFarmNode : public GCropFarmNode {
public:
  GCornFarmNode(const ContentKey* key, scene::CBaseNode* parent, scene::CSceneManager* manager);
};
class GGrapeFarmNode : public GCropFarmNode {
public:
  GGrapeFarmNode(const ContentKey* key, scene::CBaseNode* parent, scene::CSceneManager* manager);
};
class GOrangeFarmNode : public GCropFarmNode {
public:
  GOrangeFarmNode(const ContentKey* key, scene::CBaseNode* parent, scene::CSceneManager* manager);
};
class GWheatFarmNode : public GCropFarmNode {
public:
  GWheatFarmNode(const ContentKey* key, scene::CBaseNode* parent, scene::CSceneManager* manager);
};
class GMelonFarmNode : public GCropFarmNode {
public:
  GMelonFarmNode(const ContentKey* key, scene::CBaseNode* parent, scene::CSceneManager* manager);
};
class GBananaFarmNode : public GCropFarmNode {
public:
  GBananaFarmNode(const ContentKey* key, scene::CBaseNode* parent, scene::CSceneManager* manager);
};
class GAnanasFarmNode : public GCropFarmNode {
public:
  GAnanasFarmNode(const ContentKey* key, scene::CBaseNode* parent, scene::CSceneManager* manager);
};
class GCoffeFarmNode : public GCropFarmNode {
public:
  GCoffeFarmNode(const ContentKey* key, scene::CBaseNode* parent, scene::CSceneManager* manager);
};

// The crop farm of a building type 0 .. 7 (null for other types), as the level scene creates
// them from its node groups.
GCropFarmNode* createCropFarm(s32 buildingType, scene::CBaseNode* parent, scene::CSceneManager* manager);

}  // namespace game
