// The level's heartbeat: one run of the scene's update task advances the clock, the tutorial, the
// objectives, the HUD, the hover highlights, the drag hint, the buildings' upgrades, the weather
// applications, the factory and the sites' work. Once every objective is complete it celebrates
// for 3000 ms and opens the results over the level with the play time and the medal.
#include "engine/content/ContentManager.h"
#include "engine/core/Logger.h"
#include "engine/core/Scalar.h"
#include "engine/core/SoundCuePlayer.h"
#include "engine/platform/CursorControl.h"
#include "engine/platform/QuarlDeviceWin32.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/NodeState.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/SpriteNode.h"
#include "engine/ui/TextNode.h"
#include "game/app/GameConfiguration.h"
#include "game/app/GameController.h"
#include "game/app/GameSceneRegistry.h"
#include "game/app/LevelConfiguration.h"
#include "game/buildings/FactoryNode.h"
#include "game/level/LevelNames.h"
#include "game/level/LevelSupport.h"
#include "game/level/LevelTutorial.h"
#include "game/level/MainGameScene.h"
#include "game/scenes/LevelResultsScene.h"
#include "game/scenes/SceneFlow.h"
#include "game/world/QuestCityNode.h"
#include "game/world/QuestObjectNode.h"
#include "game/world/TruckNode.h"
#include "game/world/WeatherNode.h"

namespace game {

using namespace quarl;
using scene::CBaseNode;

namespace {

// Once SplitTimer is non-zero, run adds dt each time, and the split happens when the total reaches
// this many milliseconds.
constexpr u32 kSplitDelayMs = 20;
// The results open on the first celebration run whose CompletedTime exceeds this.
constexpr u32 kCelebrationMs = 3000;
// A site of this kind that finishes its upgrade is switched to kStartedLighthouseKind.
constexpr QuestKind kBrokenLighthouseKind = 15;
constexpr QuestKind kStartedLighthouseKind = 16;

}  // namespace

// Thresholds are tried from gold to silver to the plain timing, and a time equal to a threshold
// earns it. Example: gold 60000, silver 90000, timing 120000 and a level time of 75000 give 2. A
// time over all three gives 4.
s32 GMainGameScene::medalFor(f32 levelTime, const GLevelConfiguration& config) {
  if (levelTime <= config.getLevelTimingGold()) return 1;
  if (levelTime <= config.getLevelTimingSilver()) return 2;
  if (levelTime <= config.getLevelTiming()) return 3;
  return 4;
}

// Nodes that are not text nodes are ignored. The value's sign chooses between the s32 and u32
// appends into NumberText.
void GMainGameScene::writeNumber(CBaseNode* node, s64 value) {
  scene::CTextNode* text = scene::castToTextNode(node);
  if (!text) return;
  // One reused buffer: the texts are rewritten on every run.
  NumberText.erase(0, NumberText.size());
  if (value < 0) {
    NumberText += static_cast<s32>(value);
  } else {
    NumberText += static_cast<u32>(value);
  }
  text->setText(NumberText);
}

// Paused levels do nothing. Once CompletedTime is non-zero, only the celebration advances.
// Otherwise the steps below run in a fixed order, and the answer is always true.
bool GMainGameScene::run(u32 dt) {
  if (Paused) return true;
  if (CompletedTime != 0) {
    celebrate(dt);
    return true;
  }
  const LevelNames& n = levelNames();
  // On the first unpaused run, LevelTime starts at 1 rather than 0, then grows by dt on every
  // later run.
  if (LevelTime == 0.0f) LevelTime = 1.0f;
  if (Tutorial) Tutorial->update(dt);
  pollObjectives();

  // A non-zero SplitTimer marks a pending split, and setting it back to 0 ends it. Example: at 1
  // with dt 16 it becomes 17, and the next such run reaches 33, which is 20 or more, so the
  // weather splits.
  if (SplitTimer != 0) {
    SplitTimer += dt;
    if (SplitTimer >= kSplitDelayMs) {
      level::playCue(n.Break_weather, false);
      splitWeather();
      SplitTimer = 0;
    }
  }

  // The city's mood is re-read on every run: each building affected by the city resumes work in a
  // good mood and stops it otherwise.
  if (City) {
    City->update(dt);
    const bool goodMood = City->isGoodMood();
    for (u32 i = 0; i < Buildings.size(); ++i) {
      GFarmNode* building = Buildings[i];
      if (!building->isAffectedByCity()) continue;
      if (goodMood) {
        building->resumeWork();
      } else {
        building->stopWork();
      }
    }
  }

  LevelTime += static_cast<f32>(dt);
  updateHoverHighlights();
  updateTimingBar(dt);
  // Weather hover is skipped while a weather is held, so the held one's pointer and highlight
  // handling stay as they were.
  if (!HeldWeather) hoverWeathers();
  hoverBuildings();
  hoverSites();

  // The work state is set only when the hammer is not already in it, while the default state is
  // set on every run without the held-weather-over-breaker case.
  CBaseNode* hummer = namedChild(Breaker, n.hummer);
  if (HeldWeather && Breaker && isCursorOverNode(Breaker)) {
    const scene::CNodeState* state = hummer ? hummer->getCurrentState() : nullptr;
    if (!state || state->getName() != n.workState) level::setNodeState(hummer, n.workState);
  } else {
    level::setNodeState(hummer, n.defaultState);
  }

  if (HeldWeather) followCombineTarget();

  writeNumber(MoneyText, Money);
  writeNumber(EnergyText, Energy);
  // Without a truck, the stone and wood counters keep their last text.
  if (Truck) {
    writeNumber(hudNode(n.mine_count), static_cast<s32>(Truck->cargo.values[GCargoCounters::Stone]));
    writeNumber(hudNode(n.wood_count), static_cast<s32>(Truck->cargo.values[GCargoCounters::Wood]));
  }

  // Every building gets its lock state from the current money, energy and selection. An upgrade
  // completes on the run where updateUpgrade reports true.
  for (u32 i = 0; i < Buildings.size(); ++i) {
    GFarmNode* building = Buildings[i];
    building->setLockState(Money, Energy, SelectedBuilding, dt);
    if (building->isUpgrading() && building->updateUpgrade(dt)) completeBuildingUpgrade(building);
  }

  // refreshSelectedPanel dereferences SelectedBuilding, so it runs only with a selection.
  if (SelectedBuilding) refreshSelectedPanel();

  // Free weathers only move. Weathers that are not free are checked for an application ending, and
  // only while they are applying.
  for (u32 i = 0; i < Weathers.size(); ++i) {
    GWeatherNode* weather = Weathers[i];
    if (weather->isFree()) {
      weather->moveStep();
      continue;
    }
    if (weather->isApplying() && weather->updateAction(dt)) endWeatherApplication(weather);
  }

  // The factory's production timer advances here only, once per run.
  if (Factory && Factory->isWorking() && Factory->updateUpgrade(dt)) {
    // Tutorial code 35 follows each finished factory run.
    Factory->finishUpgrade();
    tellTutorial(35);
  }
  // The factory and the city's kind are handled elsewhere, so this loop finishes only the other
  // sites' upgrades. A finished site is taken off the truck's list, and kind 15 becomes kind 16.
  // Its weather panel is then hidden.
  for (u32 i = 0; i < Quests.size(); ++i) {
    GQuestObjectNode* site = Quests[i];
    const QuestKind kind = site->getQuestKind();
    // Because of the short-circuit, updateUpgrade is called only for sites that are upgrading.
    if (site == Factory || kind == kCityQuestKind || !site->isUpgrading() || !site->updateUpgrade(dt)) continue;
    site->finishUpgrade();
    CLogger::getInstance()->log("stop factory", ELL_INFORMATION);
    if (Truck) Truck->onQuestRemoved(kind);
    if (kind == kBrokenLighthouseKind) site->setQuestKind(kStartedLighthouseKind);
    site->hideWeatherPanel(Interface);
  }
  return true;
}

// --- hover walks ---

void GMainGameScene::hoverWeathers() {
  // The pointer sprite follows the cursor in design units at kPointerZ. The first weather under
  // the cursor that is not applying gets the Hit highlight. With UseOwnCursor, the system cursor
  // is then hidden and the sprite shown.
  const LevelNames& n = levelNames();
  ICursorControl* cursor = level::cursorControl();
  if (PointerSprite && cursor) {
    const vector2di pixel = cursor->getPosition();
    const vector2df p = level::toDesignUnits(pixel);
    PointerSprite->setPosition(vector3df(p.x, p.y, level::kPointerZ));
  }
  for (u32 i = 0; i < Weathers.size(); ++i) {
    GWeatherNode* weather = Weathers[i];
    CBaseNode* sprite = weather->getSpriteNode();
    CBaseNode* hover = namedChild(sprite, n.hover);
    if (sprite && !weather->isApplying() && isCursorOverWeather(sprite)) {
      level::setNodeState(hover, n.Hit);
      if (UseOwnCursor) {
        if (cursor) cursor->setVisible(false);
        setNodeVisible(PointerSprite, true);
      }
      // Returning here leaves the highlights of later weathers as they were on the previous run,
      // and keeps the cursor hidden.
      return;
    }
    level::setNodeState(hover, n.AutoMove);
  }
  // Reached only when no weather is under the cursor.
  if (cursor) cursor->setVisible(true);
  setNodeVisible(PointerSprite, false);
}

// Skips the selected building and highlights the first building under the cursor, then stops.
// Buildings before it get AutoMove.
void GMainGameScene::hoverBuildings() {
  const LevelNames& n = levelNames();
  for (u32 i = 0; i < Buildings.size(); ++i) {
    GFarmNode* building = Buildings[i];
    if (building == SelectedBuilding) continue;
    CBaseNode* look = building->getBuildingNode();
    CBaseNode* hover = namedChild(look, n.hover);
    if (look && isCursorOverNode(look)) {
      level::setNodeState(hover, n.Hit);
      return;
    }
    level::setNodeState(hover, n.AutoMove);
  }
}

// Like hoverBuildings, but only active sites can take the Hit highlight.
void GMainGameScene::hoverSites() {
  const LevelNames& n = levelNames();
  for (u32 i = 0; i < Quests.size(); ++i) {
    GQuestObjectNode* site = Quests[i];
    if (site == SelectedBuilding) continue;
    CBaseNode* look = site->getBuildingNode();
    CBaseNode* hover = namedChild(look, n.hover);
    // A site without a highlight is left alone.
    if (!hover) continue;
    if (site->isActive() && isCursorOverNode(look)) {
      level::setNodeState(hover, n.Hit);
      return;
    }
    level::setNodeState(hover, n.AutoMove);
  }
}

// Uses the held weather's sprite position, truncated to whole coordinates. A current target that
// still contains that point keeps its bubble. One that does not is released, marked free again and
// forgotten. Without a target, the first other free weather under the point becomes one.
void GMainGameScene::followCombineTarget() {
  CBaseNode* sprite = HeldWeather->getSpriteNode();
  if (!sprite) return;
  const vector3df& position = sprite->getPosition();
  const s32 x = truncateToCoordinate(position.x);
  const s32 y = truncateToCoordinate(position.y);
  if (CombineTarget) {
    if (CombineTarget->containsPoint(x, y)) {
      showCombineBubble(HeldWeather, CombineTarget);
      return;
    }
    if (CombineBubble) CombineBubble->removeAllChildren();
    CombineTarget->setFree(true);
    CombineTarget = nullptr;
    CombineBubbleShown = false;
    return;
  }
  for (u32 i = 0; i < Weathers.size(); ++i) {
    GWeatherNode* weather = Weathers[i];
    if (weather == HeldWeather || !weather->isFree() || !weather->containsPoint(x, y)) continue;
    CombineTarget = weather;
    // Marked not free, so run stops moving it while it is the combine target.
    weather->setFree(false);
    CombineBubbleShown = false;
    showCombineBubble(HeldWeather, weather);
    return;
  }
}

// --- the building panel ---

void GMainGameScene::refreshSelectedPanel() {
  // The upgrade button is enabled only when the selection can pay with the current money, energy
  // and truck cargo, where cargo counts as 0 without a truck. During an upgrade the full bar's
  // width is the bar's width times the progress. Example: 200 times 0.25 gives 50.
  const LevelNames& n = levelNames();
  CBaseNode* button = hudNode(n.upgr_button);
  if (button && button->isVisible()) {
    u32 stone = 0, wood = 0;
    if (Truck) {
      stone = Truck->cargo.values[GCargoCounters::Stone];
      wood = Truck->cargo.values[GCargoCounters::Wood];
    }
    setUpgradeButtonEnabled(SelectedBuilding->canAfford(Money, Energy, stone, wood));
  }
  if (!SelectedBuilding->isUpgrading()) return;
  CBaseNode* bar = panelNode(n.progress);
  CBaseNode* full = panelNode(n.progress_full);
  if (!bar || !full) return;
  vector3df bounds = bar->getBounds();
  bounds.x *= SelectedBuilding->getUpgradeProgress();
  full->setBounds(bounds);
  full->refreshWorldTransform();
}

// Prices are shown only below kTopLevel and while upgrades are not disabled. Example: level 3
// shows them, level 4 hides them.
void GMainGameScene::showPanelPrices(GFarmNode* building) {
  const LevelNames& n = levelNames();
  const bool offered = building->getLevel() < level::kTopLevel && !building->isUpgradeDisabled();
  setNodeVisible(panelNode(n.upgr_money), offered);
  setNodeVisible(panelNode(n.upgr_energy), offered);
}

// The level icon is hidden while the building still has its old level and shown again after
// upgradeLevel. The upgrade sound stops only once no building is upgrading. The panel is refilled
// only for the selected building.
void GMainGameScene::completeBuildingUpgrade(GFarmNode* building) {
  const LevelNames& n = levelNames();
  const bool selected = building == SelectedBuilding;
  building->finishUpgrade();
  if (selected) showLevelIcon(building, false);
  building->upgradeLevel(*GameConfig);
  if (selected) showLevelIcon(building, true);
  level::playCue(n.Finish_upgrade, false);
  // A ripe harvest keeps its look: its need is met until the harvest is taken.
  building->restoreNeedBubble();
  bool anyUpgrading = false;
  // The loop ends at the first building still upgrading.
  for (u32 i = 0; i < Buildings.size() && !anyUpgrading; ++i) anyUpgrading = Buildings[i]->isUpgrading();
  if (!anyUpgrading) stopSceneSound(n.Upgrade);
  if (!selected) return;

  setPanelNodesVisible(true);
  setUpgradeProgressVisible(false);
  setNodeText(panelNode(n.income_count_text), stringw(static_cast<s32>(building->getIncome())));
  fillHarvestLook(building);
  setNodeText(panelNode(n.upgr_money), stringw(building->getNextMoneyPrice()));
  setNodeText(panelNode(n.upgr_energy), stringw(building->getNextEnergyPrice()));
  // At the top level, or with upgrades disabled, the upgrade button and both prices are hidden
  // again after being filled.
  if (building->getLevel() >= level::kTopLevel || building->isUpgradeDisabled()) {
    setNodeVisible(hudNode(n.upgr_button), false);
    setNodeVisible(panelNode(n.upgr_money), false);
    setNodeVisible(panelNode(n.upgr_energy), false);
  }
}

// --- the end of a weather application ---

void GMainGameScene::endWeatherApplication(GWeatherNode* weather) {
  // The target type picks the target: 0 is a building, 1 a quest site and 2 the city. An index
  // past the end, or an unknown type, skips the target's part, but the weather's action still ends
  // below.
  const LevelNames& n = levelNames();
  const u32 index = weather->getTargetIndex();
  switch (weather->getTargetType()) {
    case 0:
      if (index < Buildings.size()) {
        GFarmNode* building = Buildings[index];
        const s32 type = building->getBuildingType();
        if (type == 0) {
          tellTutorial(6);
          tellTutorial(9);
        } else if (type == 1) {
          tellTutorial(14);
        } else if (type == 8) {
          tellTutorial(22);
        }
        // A non-zero result of applyWeather picks the cue: stations play Electric, and other
        // buildings play Harvest and send tutorial code 34.
        if (building->applyWeather() != 0.0f) {
          if (isStationType(type)) {
            level::playCue(n.Electric, false);
          } else {
            level::playCue(n.Harvest, false);
            tellTutorial(34);
          }
        }
        building->setAppliedWeather(nullptr);
        if (building == SelectedBuilding) {
          setUpgradeButtonEnabled(true);
          showPanelPrices(building);
          showWeatherNeeds(building);
        }
      }
      break;
    case 1:
      if (index < Quests.size()) {
        GQuestObjectNode* site = Quests[index];
        site->advanceStep(Interface);
        weather->setTargetType(0);
        site->setAppliedWeather(nullptr);
        // When the step just reached is a removed step, a selected site is deselected and its
        // panel hidden. The truck drops the site's kind.
        if (isRemovedStep(site->getStep())) {
          if (site == SelectedBuilding) {
            site->hideWeatherPanel(Interface);
            setSelection(nullptr);
          }
          if (Truck) Truck->onQuestRemoved(site->getQuestKind());
        }
      }
      break;
    case 2:
      weather->setTargetType(0);
      if (City) {
        City->setAppliedWeather(nullptr);
        City->collectHarvest();
      }
      break;
    default:
      break;
  }
  // Every path ends the action. The weather takes the current WeatherDepth, which then grows by
  // 0.1. Example: 10 gives this weather 10 and the next ended one 10.1.
  weather->endAction();
  weather->setDepth(WeatherDepth);
  WeatherDepth += 0.1f;
  // While another weather is held, the ended weather's sprite cannot be hit.
  if (HeldWeather) setNodeHittable(weather->getSpriteNode(), false);
}

// --- the level end ---

void GMainGameScene::celebrate(u32 dt) {
  const LevelNames& n = levelNames();
  // The setup runs only while CompletedTime is exactly 1, before the first dt is added to it.
  if (CompletedTime == 1) {
    // The HUD keeps only its first child.
    for (u32 i = 0; Interface && i < Interface->getChildCount(); ++i) Interface->getChild(i)->setVisible(i == 0);
    for (u32 i = 0; i < Weathers.size(); ++i) {
      Weathers[i]->setVisible(false);
      setNodeVisible(Weathers[i]->getSpriteNode(), false);
    }
    level::playCue(n.Passed, false);
  }
  CompletedTime += dt;

  CBaseNode* fireworks = hudNode(n.salut);
  // The timers are held by reference, so firing and advancing write to the scene's own
  // FireworkTimer fields.
  struct Firework {
    u32& timer;
    u32 fireAt;
    // The first one also fires at 0, the start of the celebration.
    bool firesAtZero;
    const NameId& node;
  };
  const Firework list[] = {{FireworkTimer1, 4000, true, n.salut1},
                           {FireworkTimer2, 5000, false, n.salut2},
                           {FireworkTimer3, 4000, false, n.salut3},
                           {FireworkTimer4, 5000, false, n.salut4}};
  for (const Firework& firework : list) {
    // A firework fires once its timer reaches fireAt, and the first also fires at 0. Firing resets
    // its timer to 1. Example: timer 1 fires on the first run, then again once it climbs back to
    // 4000, while timer 2, starting at 0, first fires at 5000.
    if (firework.timer < firework.fireAt && !(firework.firesAtZero && firework.timer == 0)) continue;
    firework.timer = 1;
    level::setNodeState(namedChild(fireworks, firework.node), n.NewState1);
  }
  for (const Firework& firework : list) firework.timer += dt;

  // celebrate keeps running after this, but ResultsOpened makes later calls of openResults return
  // at once.
  if (CompletedTime > kCelebrationMs) openResults();
}

void GMainGameScene::openResults() {
  // ResultsOpened is set before the load, so a failed load is not retried.
  if (ResultsOpened) return;
  // Whatever the load gives, it is tried once.
  ResultsOpened = true;
  const LevelNames& n = levelNames();
  CLogger::getInstance()->log("saluuut!", ELL_INFORMATION);
  GGameController* controller = getGameController();
  scene::CSceneNode* loaded =
      game::loadSceneOfClass(controller ? controller->getContentManager() : nullptr, stringw(u"scenes/LevelResultsScene.qscn"),
                       GameSceneClassId::LevelResultsScene);
  GLevelResultsScene* results = castToLevelResultsScene(loaded);
  // A loaded node of another class is dropped, and the level stays as it is.
  if (!results) {
    CLogger::getInstance()->log("the results scene did not load", ELL_WARNING);
    if (loaded) loaded->drop();
    return;
  }
  results->setLevelComplete(true);
  results->setLevelTime(LevelTime);
  results->setLevelIndex(controller ? controller->getLevelIndex() : 0);
  // Without a level configuration, the results get medal 4.
  results->setMedal(LevelConfig ? medalFor(LevelTime, *LevelConfig) : 4);
  navigateToNode(results, true, n.NavFrom, n.NavTo);
  // Drops the reference that came with the load, after the scene has been handed to navigation.
  results->drop();
}

}  // namespace game
