/*
 * Sets up the level scene's state from two configuration files when it is constructed. The level
 * file's start amounts and counts are turned into bounded values, and the game file's prices into
 * unsigned ones, with each value that does not fit reported as a content problem. The destructor
 * drops what the scene holds, and the small accessors give readers of the running level its money,
 * energy, sales, truck counters, quest flags and objectives. A deactivated window pauses the level
 * by opening the help panel, and clone builds a copy through copyFrom and then onLoaded.
 */
#include "game/level/MainGameScene.h"

#include <cmath>
#include <string>

#include "engine/core/Logger.h"
#include "engine/core/Scalar.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/QuarlDeviceWin32.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/SpriteNode.h"
#include "engine/video/VideoDriver.h"
#include "game/app/ConfigurationLimits.h"
#include "game/app/ContentProblems.h"
#include "game/app/GameConfiguration.h"
#include "game/app/GameController.h"
#include "game/app/GameSceneRegistry.h"
#include "game/app/LevelConfiguration.h"
#include "game/buildings/FactoryNode.h"
#include "game/buildings/FarmNode.h"
#include "game/level/LevelSupport.h"
#include "game/level/LevelTutorial.h"
#include "game/scenes/SceneFlow.h"
#include "game/world/MineNode.h"
#include "game/world/QuestCityNode.h"
#include "game/world/QuestObjectNode.h"
#include "game/world/TruckNode.h"
#include "game/world/WeatherNode.h"

namespace game {

using namespace quarl;
using namespace quarl::scene;

namespace {

// The configuration file read into config through the device's file system; a file that does
// not read leaves the defaults (or what it held before it ended), with a line.
void loadConfiguration(GConfigurationBase* config, const std::string& path) {
  CQuarlDeviceWin32* device = level::device();
  io::IFileSystem* files = device ? device->getFileSystem() : nullptr;
  // A false return only adds a report line; the configuration object stays as loadFile left it,
  // and every later getter reads those values.
  if (!config->loadFile(files, path)) reportContentProblem(path, "missing or not a whole configuration file: defaults kept");
}

// A start count of the level file: more weather objects than the bound are cut to it.
s32 boundedStartCount(s32 count, const char* key, const std::string& path) {
  // Counts at or below the bound pass unchanged, negatives included; a count one above the bound
  // is reported and comes back as the bound itself.
  if (count <= kMaxStartWeatherCount) return count;
  reportContentProblem(path, std::string(key) + " " + std::to_string(count) + " is above " +
                                 std::to_string(kMaxStartWeatherCount) + ": cut to " + std::to_string(kMaxStartWeatherCount));
  return kMaxStartWeatherCount;
}

// A start amount of the level file as the whole number the level counts in, truncated toward
// zero. One that no u32 holds (below 0 after truncation, above its range, not a number) is held
// at the nearer end, 0 for not a number, with a line.
u32 wholeStartAmount(f32 value, const char* key, const std::string& path) {
  const u32 amount = truncateToUnsigned(value);
  // The range test is made on the float, not on the truncated result: -0.9 truncates to 0 and
  // passes, while -1.0 fails. 4294967296.0f is 2^32, the first value no u32 holds, and a NaN fails
  // both comparisons and falls through to the report.
  if (value > -1.0f && value < 4294967296.0f) return amount;
  reportContentProblem(path, std::string(key) + " " + std::string(stringc(static_cast<f64>(value)).c_str()) +
                                 " is outside 0 to 4294967295: held at " + std::to_string(amount));
  return amount;
}

// Drops each non-null entry once, then empties the list so that no released pointer stays in it.
template <typename T>
void dropAll(array<T*>& list) {
  for (u32 i = 0; i < list.size(); ++i)
    if (list[i]) list[i]->drop();
  list.clear();
}

}  // namespace

GMainGameScene::GMainGameScene(const ContentKey* key, CBaseNode* parentNode, CSceneManager* manager)
    : GBaseScene(key, parentNode, manager),
      UseOwnCursor(false),
      FireworkTimer1(0),
      FireworkTimer2(4500),
      FireworkTimer3(3000),
      FireworkTimer4(4100),
      BasketSprite(nullptr),
      PointerSprite(nullptr),
      CompletedTime(0),
      NeedsBuild(true),
      FieldLeft(0.0f),
      FieldRight(0.0f),
      FieldTop(0.0f),
      FieldBottom(kFieldBottom),
      WeatherButtonCount(0),
      Tutorial(nullptr),
      MinePanelNode(nullptr),
      CompletedObjectiveCount(0),
      Forest(nullptr),
      City(nullptr),
      Cow(nullptr),
      Mine(nullptr),
      WeatherToSplit(nullptr),
      SplitTimer(0),
      SoldCorn(0),
      SoldGrape(0),
      SoldOrange(0),
      SoldWheat(0),
      SoldBanana(0),
      SoldAnanas(0),
      SoldMelon(0),
      SoldCoffe(0),
      TutorNode(nullptr),
      LastReleaseTime(-1000),
      LastReleasePoint(0, 0),
      LastReleasedWeather(nullptr),
      Truck(nullptr),
      Factory(nullptr),
      SceneScale(1.0f),
      WeatherDepth(kFirstWeatherDepth),
      AppliedWeatherDepth(kAppliedWeatherDepth),
      LevelTime(0.0f),
      MedalSpan(0.0f),
      MedalTimeLeft(0.0f),
      MedalBar(nullptr),
      BronzeMark(nullptr),
      Breaker(nullptr),
      CombiEffect(nullptr),
      Paused(false),
      GameConfig(nullptr),
      LevelConfig(nullptr),
      CloudPrice(0),
      SunPrice(0),
      WindPrice(0),
      SnowPrice(0),
      RainPrice(0),
      PeremCloudyPrice(0),
      StartEmptyClouds(0),
      StartRainClouds(0),
      StartLightningClouds(0),
      StartSuns(0),
      StartWinds(0),
      CombineBubble(nullptr),
      CombineBubbleShown(false),
      Interface(nullptr),
      SelectedBuilding(nullptr),
      HeldWeather(nullptr),
      CombineTarget(nullptr),
      MoneyText(nullptr),
      EnergyText(nullptr),
      Money(0),
      Energy(0),
      productsSent(false) {
  updateFieldBounds();
  CQuarlDeviceWin32* device = level::device();
  video::IVideoDriver* driver = device ? device->getVideoDriver() : nullptr;
  // SceneScale is the screen height over a design height of 768, so a 1080-pixel-high screen gives
  // 1080 / 768 = 1.40625; without a driver it stays 1.
  if (driver) SceneScale = static_cast<f32>(driver->getScreenSize().height) / 768.0f;
  level::logInfo("main const-r");

  LevelConfig = new GLevelConfiguration();
  // The level file is chosen by the current level index, and it is loaded before any start value
  // is read, so a failed load hands the getters' defaults to the bounding helpers.
  const std::string levelPath = levelConfigurationPath(level::levelIndex());
  loadConfiguration(LevelConfig, levelPath);
  level::logInfo("main const-r2");
  // A StartMoney of 250.7 becomes 250, and one of -5 is reported.
  Money = wholeStartAmount(LevelConfig->getStartMoney(), "StartMoney", levelPath);
  Energy = wholeStartAmount(LevelConfig->getStartEnergy(), "StartEnergy", levelPath);
  // Each weather start count is cut to the shared bound separately.
  StartEmptyClouds = boundedStartCount(LevelConfig->getStartEmptyCloudCount(), "StartEmptyCloudCount", levelPath);
  StartRainClouds = boundedStartCount(LevelConfig->getStartRainCloudCount(), "StartRainCloudCount", levelPath);
  StartLightningClouds =
      boundedStartCount(LevelConfig->getStartLightningCloudCount(), "StartLightningCloudCount", levelPath);
  StartSuns = boundedStartCount(LevelConfig->getStartSunCount(), "StartSunCount", levelPath);
  StartWinds = boundedStartCount(LevelConfig->getStartWindCount(), "StartWindCount", levelPath);

  GameConfig = new GGameConfiguration();
  // The game configuration comes from one fixed path, the same for every level.
  loadConfiguration(GameConfig, "scenes/GameConfiguration.xml");
  // The configuration takes no negative price.
  CloudPrice = static_cast<u32>(GameConfig->getCloudPrice());
  SunPrice = static_cast<u32>(GameConfig->getSunPrice());
  WindPrice = static_cast<u32>(GameConfig->getWindPrice());
  SnowPrice = static_cast<u32>(GameConfig->getSnowPrice());
  RainPrice = static_cast<u32>(GameConfig->getRainPrice());
  PeremCloudyPrice = static_cast<u32>(GameConfig->getPeremCloudyPrice());
  level::logInfo("main const-r3");
}

GMainGameScene::~GMainGameScene() {
  level::logInfo("destruct------------");
  // Each owned object is dropped once; null members, such as on a scene whose level was never
  // built, are skipped.
  if (LevelConfig) LevelConfig->drop();
  if (GameConfig) GameConfig->drop();
  if (PointerSprite) PointerSprite->drop();
  if (Breaker) Breaker->drop();
  if (CombiEffect) CombiEffect->drop();
  if (MinePanelNode) MinePanelNode->drop();
  if (CombineBubble) CombineBubble->drop();
  if (Tutorial) Tutorial->drop();
  if (Truck) Truck->drop();
  dropAll(Buildings);
  dropAll(Weathers);
  dropAll(Quests);
  // Interface is only found, not owned, so it is not dropped; only its children are removed.
  if (Interface) Interface->removeAllChildren();
  level::logInfo("introScene removed");
}

const stringw& GMainGameScene::staticTypeName() {
  static const stringw typeName(u"GMainGameScene");
  return typeName;
}

CBaseNode* GMainGameScene::clone(CBaseNode* newParent, CSceneManager* manager) {
  // A null manager falls back to this scene's own.
  if (!manager) manager = sceneManager;
  GMainGameScene* copy = new GMainGameScene(&getContentKey(), newParent, manager);
  copy->copyFrom(this, manager);
  copy->onLoaded();
  // With a parent given, the reference from new is dropped, so the copy lives on only through what
  // the parent holds; without a parent, the caller receives that reference.
  if (newParent) copy->drop();
  return copy;
}

const stringw& GMainGameScene::getTypeName() const { return staticTypeName(); }
const stringw& GMainGameScene::getClassName() const { return staticTypeName(); }
s32 GMainGameScene::getTypeId() const { return GameSceneClassId::MainGameScene; }
bool GMainGameScene::isKindOf(s32 classId) const {
  // True for this scene's id and for any id the base scene accepts.
  return classId == GameSceneClassId::MainGameScene || GBaseScene::isKindOf(classId);
}

void GMainGameScene::onLoaded() {}

bool GMainGameScene::OnEventSystemFlowActivate(CEventSystemFlowWindowActivate* event) {
  // Regaining activation only logs; Paused is not cleared here.
  if (event->isActive()) {
    level::logInfo("--- active");
    return false;
  }
  level::logInfo("---! active");
  static const NameId open = sceneName("open");
  level::setNodeState(namedChild(Interface, sceneName("helpPanel")), open);
  // The pause text and the weather help are shown and opened only when they exist under the
  // interface.
  if (CBaseNode* pause = namedChild(Interface, sceneName("pause_text"))) {
    pause->setVisible(true);
    level::setNodeState(pause, open);
  }
  if (CBaseNode* weather = namedChild(Interface, sceneName("helpPanelWeather"))) {
    weather->setVisible(true);
    level::setNodeState(weather, open);
  }
  Paused = true;
  return false;
}

bool GMainGameScene::OnEventNodeFocused(CEventNodeFocusNotify* event) {
  CLogger* logger = CLogger::getInstance();
  logger->logTrace("focusSet", ELL_INFORMATION);
  CBaseNode* node = event->getTo();
  // A null target logs an empty name.
  logger->logTrace(stringc("Node was focused: ") + (node ? stringc(node->getName().getName()) : stringc()), ELL_INFORMATION);
  return true;
}

u32 GMainGameScene::getMoney() const { return Money; }
u32 GMainGameScene::getEnergy() const { return Energy; }

u32 GMainGameScene::getSoldCount(u32 crop) const {
  // The accessor's crop order follows the building types; the counters are declared otherwise.
  switch (crop) {
    // Crop 4 reads SoldMelon even though SoldBanana is declared before it; any crop above 7 reads
    // 0.
    case 0: return SoldCorn;
    case 1: return SoldGrape;
    case 2: return SoldOrange;
    case 3: return SoldWheat;
    case 4: return SoldMelon;
    case 5: return SoldBanana;
    case 6: return SoldAnanas;
    case 7: return SoldCoffe;
    default: return 0;
  }
}

u32 GMainGameScene::getCargoCount(u32 entry) const {
  // A missing truck, or an entry at or past GCargoCounters::Count, reads 0, which keeps the index
  // inside values.
  return Truck && entry < GCargoCounters::Count ? Truck->cargo.values[entry] : 0;
}

bool GMainGameScene::hasQuest(u32 entry) const {
  // A nonzero flag byte counts as having the quest; with no truck or an entry out of range the
  // answer is false.
  return Truck && entry < kQuestEntryCount && Truck->questFlags.values[entry] != 0;
}

// Without a level configuration the objective count is 0.
u32 GMainGameScene::getObjectiveCount() const { return LevelConfig ? LevelConfig->getObjectives().size() : 0; }
u32 GMainGameScene::getCompletedObjectiveCount() const { return CompletedObjectiveCount; }
// Nothing sends products away in this game: the byte stays 0.
bool GMainGameScene::isProductSent() const { return productsSent; }
CSceneNode* GMainGameScene::getInterfaceScene() const { return Interface; }

}  // namespace game
