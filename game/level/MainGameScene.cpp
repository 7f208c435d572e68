#include "game/level/MainGameScene.h"

namespace game {

using namespace quarl;

GMainGameScene::GMainGameScene(const ContentKey* key, scene::CBaseNode* parent, scene::CSceneManager* manager)
    : GBaseScene(key, parent, manager) {}

GMainGameScene::~GMainGameScene() = default;

u32 GMainGameScene::getMoney() const { return 0; }
u32 GMainGameScene::getEnergy() const { return 0; }
u32 GMainGameScene::getSoldCount(u32) const { return 0; }
u32 GMainGameScene::getCargoCount(u32) const { return 0; }
bool GMainGameScene::hasQuest(u32) const { return false; }
bool GMainGameScene::isCityInGoodMood() const { return false; }
bool GMainGameScene::isMineBought() const { return false; }
u32 GMainGameScene::getMaxCornUpgradeLevel() const { return 0; }
u32 GMainGameScene::getMaxGrapeUpgradeLevel() const { return 0; }
u32 GMainGameScene::getMaxOrangeUpgradeLevel() const { return 0; }
u32 GMainGameScene::getMaxWheatUpgradeLevel() const { return 0; }
u32 GMainGameScene::getMaxMelonUpgradeLevel() const { return 0; }
u32 GMainGameScene::getMaxBananaUpgradeLevel() const { return 0; }
u32 GMainGameScene::getMaxAnanasUpgradeLevel() const { return 0; }
u32 GMainGameScene::getMaxCoffeUpgradeLevel() const { return 0; }
u32 GMainGameScene::getMaxSunStationUpgradeLevel() const { return 0; }
u32 GMainGameScene::getMaxWindStationUpgradeLevel() const { return 0; }
u32 GMainGameScene::getMaxLightningStationUpgradeLevel() const { return 0; }
u32 GMainGameScene::getMinUpgradeLevel() const { return 10; }
u32 GMainGameScene::getObjectiveCount() const { return 0; }
u32 GMainGameScene::getCompletedObjectiveCount() const { return 0; }
bool GMainGameScene::isProductSent() const { return false; }
scene::CSceneNode* GMainGameScene::getInterfaceScene() const { return nullptr; }
GFarmNode* GMainGameScene::findBuildingByType(s32) const { return nullptr; }
GQuestObjectNode* GMainGameScene::findQuestSiteByType(s32) const { return nullptr; }
void GMainGameScene::getWeatherPosition(vector3df& out, s32, bool) const { out = vector3df(-100, 100, 100); }
void GMainGameScene::setUpgradesDisabled(bool) {}
void GMainGameScene::showBuildingBubbles(bool) {}

}  // namespace game
