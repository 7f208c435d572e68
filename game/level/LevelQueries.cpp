// The level's queries over its buildings, sites and weathers, and the switches the tutorials
// and the pointer handlers throw over all of them.
#include "engine/platform/QuarlDeviceWin32.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/SceneManager.h"
#include "engine/video/VideoDriver.h"
#include "game/app/GameConfiguration.h"
#include "game/buildings/FactoryNode.h"
#include "game/buildings/FarmNode.h"
#include "game/level/LevelSupport.h"
#include "game/level/MainGameScene.h"
#include "game/scenes/SceneFlow.h"
#include "game/world/MineNode.h"
#include "game/world/QuestCityNode.h"
#include "game/world/QuestObjectNode.h"
#include "game/world/WeatherNode.h"

namespace game {

using namespace quarl;
using namespace quarl::scene;

namespace {

// Scans every building and keeps the highest level among those of the given type; with none of
// that type, or all at level 0, it gives 0. Example: corn farms at levels 2, 3 and 1 give 3.
u32 maxLevelOfType(const array<GFarmNode*>& buildings, s32 type) {
  u32 best = 0;
  for (u32 i = 0; i < buildings.size(); ++i)
    if (buildings[i]->getBuildingType() == type && buildings[i]->getLevel() > best) best = buildings[i]->getLevel();
  return best;
}

}  // namespace

// A missing city counts as not in a good mood, and a missing mine as not bought, instead of being
// dereferenced.
bool GMainGameScene::isCityInGoodMood() const { return City && City->isGoodMood(); }
bool GMainGameScene::isMineBought() const { return Mine && Mine->isBought(); }

// Each of these getters is one call of maxLevelOfType, so a level without any building of that
// type answers 0.
u32 GMainGameScene::getMaxCornUpgradeLevel() const { return maxLevelOfType(Buildings, BuildingType::CornFarm); }
u32 GMainGameScene::getMaxGrapeUpgradeLevel() const { return maxLevelOfType(Buildings, BuildingType::GrapeFarm); }
u32 GMainGameScene::getMaxOrangeUpgradeLevel() const { return maxLevelOfType(Buildings, BuildingType::OrangeFarm); }
u32 GMainGameScene::getMaxWheatUpgradeLevel() const { return maxLevelOfType(Buildings, BuildingType::WheatFarm); }
u32 GMainGameScene::getMaxMelonUpgradeLevel() const { return maxLevelOfType(Buildings, BuildingType::MelonFarm); }
u32 GMainGameScene::getMaxBananaUpgradeLevel() const { return maxLevelOfType(Buildings, BuildingType::BananaFarm); }
u32 GMainGameScene::getMaxAnanasUpgradeLevel() const { return maxLevelOfType(Buildings, BuildingType::AnanasFarm); }
u32 GMainGameScene::getMaxCoffeUpgradeLevel() const { return maxLevelOfType(Buildings, BuildingType::CoffeFarm); }
u32 GMainGameScene::getMaxSunStationUpgradeLevel() const { return maxLevelOfType(Buildings, BuildingType::SunStation); }
u32 GMainGameScene::getMaxWindStationUpgradeLevel() const { return maxLevelOfType(Buildings, BuildingType::WindStation); }
u32 GMainGameScene::getMaxLightningStationUpgradeLevel() const {
  return maxLevelOfType(Buildings, BuildingType::LightningStation);
}

// The scan starts from 10, so an empty Buildings array gives 10 and levels of 10 or more never
// lower it. Example: levels 3, 1 and 2 give 1.
u32 GMainGameScene::getMinUpgradeLevel() const {
  u32 lowest = 10;
  for (u32 i = 0; i < Buildings.size(); ++i)
    if (Buildings[i]->getLevel() < lowest) lowest = Buildings[i]->getLevel();
  return lowest;
}

// With first set, weathers are scanned from the front; otherwise from the back. Weathers of
// another kind, and those without a sprite node, are skipped. The first match writes its sprite
// position to out.
void GMainGameScene::getWeatherPosition(vector3df& out, s32 weatherKind, bool first) const {
  const u32 count = Weathers.size();
  for (u32 n = 0; n < count; ++n) {
    // Example of the reversed index: with count 3, n = 0 reads Weathers[2] and n = 2 reads
    // Weathers[0].
    GWeatherNode* weather = Weathers[first ? n : count - 1 - n];
    if (weather->getKind() != weatherKind) continue;
    if (CControlNode* sprite = weather->getSpriteNode()) {
      out = sprite->getPosition();
      return;
    }
  }
  // Reached only when no weather of the kind has a sprite, including when Weathers is empty.
  out = vector3df(-100, 100, 100);
}

// Returns the first building of the type in Buildings order, or null when there is none.
GFarmNode* GMainGameScene::findBuildingByType(s32 buildingType) const {
  for (u32 i = 0; i < Buildings.size(); ++i)
    if (Buildings[i]->getBuildingType() == buildingType) return Buildings[i];
  return nullptr;
}

// Same search over Quests, matched by the site's building type.
GQuestObjectNode* GMainGameScene::findQuestSiteByType(s32 buildingType) const {
  for (u32 i = 0; i < Quests.size(); ++i)
    if (Quests[i]->getBuildingType() == buildingType) return Quests[i];
  return nullptr;
}

// Every building's need timer is reset, whether the bubbles are shown or hidden. Only unlocked
// buildings have their bubble's visibility changed, and needs are paused exactly while the bubbles
// are hidden.
void GMainGameScene::showBuildingBubbles(bool show) {
  // Static, so the name is made once, on the first call.
  static const NameId bubble = sceneName("bubble");
  for (u32 i = 0; i < Buildings.size(); ++i) {
    GFarmNode* building = Buildings[i];
    building->resetNeedTimer();
    if (!building->isLocked()) setNodeVisible(namedChild(building->getBuildingNode(), bubble), show);
    building->setNeedsPaused(!show);
  }
}

void GMainGameScene::setUpgradesDisabled(bool disabled) {
  for (u32 i = 0; i < Buildings.size(); ++i) Buildings[i]->setUpgradeDisabled(disabled);
}

// Switches hit testing on the buildings, their buttons, and their harvest hit nodes, though only
// those whose harvest is ready. For quest sites, only active sites get their building node
// switched, but every site gets its collect button switched. The factory's node follows last when
// there is a factory.
void GMainGameScene::setBuildingsHittable(bool hittable) {
  for (u32 i = 0; i < Buildings.size(); ++i) {
    GFarmNode* building = Buildings[i];
    if (CBaseNode* node = building->getBuildingNode()) node->setCanBeHit(hittable);
    building->setButtonsHittable(hittable);
    if (building->isHarvestReady())
      if (CBaseNode* hit = building->getHitNode()) hit->setCanBeHit(hittable);
  }
  for (u32 i = 0; i < Quests.size(); ++i) {
    GQuestObjectNode* site = Quests[i];
    if (site->isActive())
      if (CBaseNode* node = site->getBuildingNode()) node->setCanBeHit(hittable);
    site->setCollectButtonHittable(hittable);
  }
  if (Factory)
    if (CBaseNode* node = Factory->getBuildingNode()) node->setCanBeHit(hittable);
}

// Maps the screen's left and right edges into scene units by undoing the level scene manager's
// offset and scale. Example: position.x 100, scale.x 2 and width 1366 give FieldLeft -50 and
// FieldRight 683 - 50 = 633. Without a manager or driver it uses no offset, scale 1 and width
// 1366.
void GMainGameScene::updateFieldBounds() {
  CSceneManager* manager = level::levelSceneManager();
  CQuarlDeviceWin32* device = level::device();
  video::IVideoDriver* driver = device ? device->getVideoDriver() : nullptr;
  const vector3df position = manager ? manager->getPosition() : vector3df(0, 0, 0);
  const vector3df scale = manager ? manager->getScale() : vector3df(1, 1, 1);
  const f32 width = driver ? static_cast<f32>(driver->getScreenSize().width) : 1366.0f;
  FieldLeft = -position.x / scale.x;
  FieldRight = width / scale.x - position.x / scale.x;
  FieldTop = 0.0f;
  FieldBottom = kFieldBottom;
  // Runs after the field edges are set, so each weather's updateBounds call can see the new
  // values.
  for (u32 i = 0; i < Weathers.size(); ++i) Weathers[i]->updateBounds();
}

}  // namespace game
