// The level player: every level the game's data folder holds, played in a started game with a
// real window as a hand plays it, must complete within its bronze time. The hand has only the
// pointer: it presses a button where the button is shown and takes presses, picks a weather up
// by a press where it floats, drags it and lets go through the controller's pointer input, takes
// a harvest by a press on the ripe building, and the level's time runs by the controller's
// update in 30 ms steps. A small greedy planner chooses what the hand does (buy and combine
// weather, drop it where it is wanted, collect, buy and upgrade what the tasks ask for, repair
// and run the sites, send harvests to the factory). Weather comes back to the sky after its
// work, so the planner buys a kind only while it has none and the money allows (or makes it from
// parts in the sky when that is cheaper), and waits for the one it has otherwise; when a kind it
// has none of costs more than the money left, the basket takes back a weather nothing asks for
// now, never a part of that kind. Blind rain is made from rain and sun where the level allows
// it, and a level whose farms ask for it must see one at work. A station the tasks' energy waits
// for gets a second one while the money left still pays for the tasks. The money and energy the
// sites' repairs still take are kept from the upgrades and the factory, and the mine runs only
// while stones are wanted. It looks every 300 ms of level time and each press, drag and wait for
// a press to work takes the frames it takes, so the time a level takes is that of a quick but
// not instant player, and every combination it drops must make its weather. A started game
// plays five levels in turn; the same levels played again take the same time. A level with an
// input script beside the design table (its tutorial asks for steps no planner guesses) is
// played by that script instead, through the same hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/EngineServices.h"
#include "engine/core/Random.h"
#include "game/app/GameConfiguration.h"
#include "game/app/LevelConfiguration.h"
#include "game/buildings/CropFarmNode.h"
#include "game/buildings/FactoryNode.h"
#include "game/objectives/Objectives.h"
#include "game/objectives/Tutorial.h"
#include "engine/content/AtlasTextureCollection.h"
#include "game/objectives/Tutorials.h"
#include "game/world/MineNode.h"
#include "game/world/QuestCityNode.h"
#include "game/world/QuestObjectNode.h"
#include "game/world/RepairSiteNodes.h"
#include "game/world/ResourceSiteNodes.h"
#include "game/world/TruckNode.h"
#include "game/world/WeatherObstacleNodes.h"
#include "game/world/WeatherNode.h"
#include "tests/game/level/LevelPlay.h"
#include "tests/game/level/LevelScript.h"

namespace game {
namespace {

using namespace quarl;
using namespace game::test;

constexpr u32 kFramesPerAction = 10;
constexpr u32 kSeed = 5489;

// What a level file asks: its shop and its tasks, read from the built configuration.
struct LevelPlan {
  std::map<std::string, std::string> values;  // property name -> value
  std::vector<std::pair<std::string, float>> objectives;
  bool offers(const char* button) const {
    const auto it = values.find(button);
    return it == values.end() || it->second != "0";
  }
  float number(const char* key) const {
    const auto it = values.find(key);
    return it == values.end() ? 0.0f : std::stof(it->second);
  }
  // The value of the task of this type, 0 without one.
  float goal(const char* type) const {
    for (const auto& [kind, value] : objectives)
      if (kind == type) return value;
    return 0.0f;
  }
};

LevelPlan readPlan(u32 number) {
  LevelPlan plan;
  const std::string text =
      quarl::test::readFileBytes(std::string(RAINHOLM_DATA_DIR) + "/scenes/LevelConfiguration" + std::to_string(number) + ".xml");
  // The generator writes one attribute pair per line: Name then Value, Type then Value.
  auto attribute = [&](std::size_t from, const char* key) {
    const std::string marker = std::string(key) + "=\"";
    const std::size_t at = text.find(marker, from);
    if (at == std::string::npos) return std::string();
    const std::size_t start = at + marker.size();
    return text.substr(start, text.find('"', start) - start);
  };
  for (std::size_t at = text.find("Name=\""); at != std::string::npos; at = text.find("Name=\"", at + 1))
    plan.values[attribute(at, "Name")] = attribute(at, "Value");
  for (std::size_t at = text.find("<Objective "); at != std::string::npos; at = text.find("<Objective ", at + 1))
    plan.objectives.emplace_back(attribute(at, "Type"), std::stof(attribute(at, "Value")));
  return plan;
}

// Upgrade tasks by building type: the level each asks for.
const std::map<std::string, s32>& upgradeTypes() {
  static const std::map<std::string, s32> types = {{"upgradeCorn", 0},       {"upgradeGrape", 1},       {"upgradeOrange", 2},
                                                   {"upgradeWheat", 3},      {"upgradeMelon", 4},       {"upgradeBanana", 5},
                                                   {"upgradeAnanas", 6},     {"upgradeCoffe", 7},       {"upgradeSunStation", 8},
                                                   {"upgradeWindStation", 9}, {"upgradeLightningStation", 10}};
  return types;
}

// The player's hand on the game: the pointer moved, pressed and released through the controller
// at window points, as the window's input arrives, and the level's time run by the controller's
// update in 30 ms steps. It presses only what a player sees: a node shown with all its parents
// and hittable, at a point its own hit test takes and no free weather floats over; a weather is
// picked up by a press where it floats.
class Hand {
public:
  Hand(GGameController* controller, GMainGameScene* level) : controller(controller), level(level) {}

  void frame() { update(controller, kFrameMs); }

  // A press and release at the window point, the button held over a frame as a hand holds it
  // (a ripe harvest is taken while the press lasts).
  void pressAt(const vector2di& at) {
    // The pictures' hit tests use the world transforms a drawn frame would have.
    controller->getSceneManager()->refreshWorldTransform();
    controller->injectMouseMove(at.x, at.y);
    controller->injectMouseDown(at.x, at.y);
    frame();
    controller->injectMouseUp(at.x, at.y);
    frame();
  }

  // Presses the node where it is shown, then watches the level for at most a second of its time
  // until done holds, as a player waits to see the press work; false when the node cannot be
  // pressed or nothing came of it. A harvest is pressed whatever floats over it: the game takes
  // a ripe building before a weather on the same press.
  bool press(scene::CBaseNode* node, const std::function<bool()>& done, bool evenUnderWeather = false) {
    vector2di at;
    if (!reachable(node, evenUnderWeather, at)) return false;
    pressAt(at);
    for (u32 ms = 0; !done() && ms < 1000 && level->CompletedTime == 0; ms += kFrameMs) frame();
    return done();
  }

  // Picks w up by a press where it floats, carries it in a few moves to the design point that
  // to answers once it is held, and lets go there; false when the press did not take it up.
  bool drag(GWeatherNode* w, const std::function<vector2df()>& to) {
    vector2di from;
    return w->isFree() && floatsAt(w, from) && carry(from, w, to);
  }

  bool drag(GWeatherNode* w, const vector2df& to) {
    return drag(w, [&] { return to; });
  }

  // A press at the window point from; when it took up expected (or expected is null), the hand
  // travels in a few moves to the design point that to answers then and lets go there. False
  // when the press took up something else, which is let go where it was.
  bool carry(const vector2di& from, GWeatherNode* expected, const std::function<vector2df()>& to) {
    controller->getSceneManager()->refreshWorldTransform();
    controller->injectMouseMove(from.x, from.y);
    controller->injectMouseDown(from.x, from.y);
    frame();
    if (expected && level->HeldWeather != expected) {
      controller->injectMouseUp(from.x, from.y);
      frame();
      return false;
    }
    const vector2df design = to();
    const vector2di end = windowOf(controller, design.x, design.y);
    for (int i = 1; i <= 4; ++i) controller->injectMouseMove(from.x + (end.x - from.x) * i / 4, from.y + (end.y - from.y) * i / 4);
    controller->injectMouseUp(end.x, end.y);
    frame();
    return true;
  }

private:
  // Points of a node's bounds, in parts of its size, the centre first and the rest by their
  // distance from it: where a hand tries to press what it sees.
  struct Spot {
    f32 x, y;
  };
  static const std::vector<Spot>& spots() {
    static const std::vector<Spot> all = [] {
      std::vector<Spot> grid;
      for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) grid.push_back({0.1f + 0.2f * static_cast<f32>(i), 0.1f + 0.2f * static_cast<f32>(j)});
      std::stable_sort(grid.begin(), grid.end(), [](const Spot& a, const Spot& b) {
        return (a.x - 0.5f) * (a.x - 0.5f) + (a.y - 0.5f) * (a.y - 0.5f) < (b.x - 0.5f) * (b.x - 0.5f) + (b.y - 0.5f) * (b.y - 0.5f);
      });
      return grid;
    }();
    return all;
  }

  // A window point where node takes a press: its centre or another point of its bounds.
  bool reachable(scene::CBaseNode* node, bool evenUnderWeather, vector2di& at) const {
    if (!node || !node->getCanBeHit()) return false;
    for (scene::CBaseNode* n = node; n; n = n->getParent())
      if (!n->isVisible()) return false;
    controller->getSceneManager()->refreshWorldTransform();
    const vector3df& size = node->getBounds();
    for (const Spot& spot : spots()) {
      at = windowPoint(node, size.x * spot.x, size.y * spot.y);
      if (node->getNodeAt(vector3df(static_cast<f32>(at.x), static_cast<f32>(at.y), 0.0f)) &&
          (evenUnderWeather || !underWeather(at, nullptr)))
        return true;
    }
    return false;
  }

  // Where w's picture takes a press that no other free weather takes first: where it stands,
  // or a little around it.
  bool floatsAt(GWeatherNode* w, vector2di& at) const {
    controller->getSceneManager()->refreshWorldTransform();
    const vector2di p = w->getPosition();
    static const s32 offsets[][2] = {{0, 0}, {-12, 0}, {12, 0}, {0, -12}, {0, 12}};
    bool found = false;
    vector2di first;
    for (const auto& offset : offsets) {
      at = windowOf(controller, static_cast<f32>(p.x + offset[0]), static_cast<f32>(p.y + offset[1]));
      if (!w->getSpriteNode()->getNodeAt(vector3df(static_cast<f32>(at.x), static_cast<f32>(at.y), 0.0f))) continue;
      if (!underWeather(at, w)) return true;
      if (!found) first = at;
      found = true;
    }
    // Under another weather everywhere: the press may still reach it, as the hand finds out.
    at = first;
    return found;
  }

  bool underWeather(const vector2di& at, const GWeatherNode* except) const {
    for (u32 i = 0; i < level->Weathers.size(); ++i) {
      GWeatherNode* w = level->Weathers[i];
      if (w != except && w->isFree() && w->getSpriteNode()->getNodeAt(vector3df(static_cast<f32>(at.x), static_cast<f32>(at.y), 0.0f)))
        return true;
    }
    return false;
  }

  GGameController* controller;
  GMainGameScene* level;
};

class Player {
public:
  Player(GGameController* controller, GMainGameScene* level, const LevelPlan& plan)
      : controller(controller), level(level), plan(plan), hand(controller, level) {
    for (const auto& [type, value] : plan.objectives) {
      const auto it = upgradeTypes().find(type);
      if (it != upgradeTypes().end()) wantedLevel[it->second] = std::max(wantedLevel[it->second], static_cast<u32>(value) + 1);
      // Every farm and station above the value: each type is wanted at that level.
      if (type == "allFarmsUpgrade")
        for (const auto& [name, building] : upgradeTypes())
          wantedLevel[building] = std::max(wantedLevel[building], static_cast<u32>(value) + 1);
    }
    // Probes answer which weather a target takes; they live outside the field.
    const ContentKey empty;
    probeParent = new scene::CBaseNode(&empty, nullptr, controller->getLevelSceneManager());
    for (WeatherKind k = WeatherEmptyCloud; k <= WeatherBlindRain; ++k)
      probes.push_back(new GWeatherNode(&empty, probeParent, controller->getLevelSceneManager(), k));
  }
  ~Player() {
    for (GWeatherNode* p : probes) p->drop();
    probeParent->drop();
  }

  // One decision of the player, carried out by the hand over the level frames it takes; false
  // when it found nothing to do.
  bool act() { return collectMaterials() || collectHarvests() || buyAndUpgrade() || workSites() || feedTargets(); }

  // Level time runs on by one frame.
  void frame() { hand.frame(); }

  // Drops of one part on the other that made nothing.
  u32 getMissedCombinations() const { return missedCombinations; }

private:
  // A site's button pressed where it is shown; whether it took the materials it offered.
  bool pressVisible(GFarmNode* owner, const char* name) {
    if (!owner) return false;
    // A site's buttons live in its look, which the field holds beside the site itself.
    const NameId id{stringc(name)};
    scene::CBaseNode* button = owner->findChild(id, 0);
    if (!button && owner->getBuildingNode()) button = owner->getBuildingNode()->findChild(id, 0);
    const u32 money = level->getMoney();
    u32 stones = 0, wood = 0;
    truckLoad(stones, wood);
    return hand.press(button, [&] {
      u32 s = 0, w = 0;
      truckLoad(s, w);
      return s != stones || w != wood || level->getMoney() != money;
    });
  }

  bool collectMaterials() {
    for (u32 i = 0; i < level->Quests.size(); ++i)
      for (const char* name : {"CollectStonesButton", "CollectForestButton", "MineCollectButton", "CollectWoodButton",
                               "FactoryCollectButton"})
        if (pressVisible(level->Quests[i], name)) return true;
    return false;
  }

  bool collectHarvests() {
    for (u32 i = 0; i < level->Buildings.size(); ++i) {
      GFarmNode* b = level->Buildings[i];
      if (!b->isHarvestReady()) continue;
      const auto taken = [b] { return !b->isHarvestReady(); };
      if (b->isConnectedToFactory() && level->Factory && !level->Factory->isWorking() && wantsCans() &&
          level->getEnergy() >= level->Factory->processingCost(b, *level->GameConfig) + energyReserve())
        if (hand.press(b->getOverworkButton(), taken)) return true;
      // A press on the ripe building takes its harvest.
      if (hand.press(b->getHitNode(), taken, true)) return true;
    }
    return false;
  }

  bool wantsCans() const {
    for (const auto& [type, value] : plan.objectives)
      if (type.rfind("collectConserv", 0) == 0) return true;
    return false;
  }

  bool buyAndUpgrade() {
    for (u32 i = 0; i < level->Buildings.size(); ++i) {
      GFarmNode* b = level->Buildings[i];
      const auto it = wantedLevel.find(b->getBuildingType());
      if (it == wantedLevel.end() || b->getLevel() >= it->second || b->isUpgrading()) continue;
      if (b->getAppliedWeather()) continue;
      if (level->getMoney() < b->getNextMoneyPrice() + moneyReserve() ||
          level->getEnergy() < b->getNextEnergyPrice() + energyReserve())
        continue;
      if (!select(b)) continue;
      const u32 before = b->getLevel();
      if (hand.press(panelButton(), [&] { return b->getLevel() != before || b->isUpgrading(); })) return true;
    }
    return false;
  }

  // What the repair sites' stages still to be paid ask, with the stones and wood a task asks the
  // truck to hold at the end.
  struct SiteNeeds {
    u32 stones = 0, wood = 0, money = 0, energy = 0;
  };
  SiteNeeds siteNeeds() const {
    SiteNeeds needs;
    needs.stones = static_cast<u32>(plan.goal("collectStone"));
    needs.wood = static_cast<u32>(plan.goal("collectWood"));
    for (u32 i = 0; i < level->Quests.size(); ++i) {
      auto* site = dynamic_cast<GQuestRepairSiteNode*>(level->Quests[i]);
      if (!site || !site->getBuildingNode() || !site->getBuildingNode()->isVisible()) continue;
      if (!site->isUpgrading()) {
        const RepairCost cost = site->currentCost();
        if (cost.offered) {
          needs.stones += cost.stone;
          needs.wood += cost.wood;
          needs.money += cost.money;
          needs.energy += cost.energy;
        }
      }
      auto* lighthouse = dynamic_cast<GQuestLighthouseNode*>(site);
      if (lighthouse && lighthouse->getBuildingType() == kLighthouseDestroyedType && lighthouse->isRunOffered())
        needs.energy += GQuestLighthouseNode::runCost().energy;
    }
    return needs;
  }

  // The materials on the truck and those the sites already worked or still to be worked will
  // give: a dam of stones or forest not yet collected, a dam's wood pile, the mine's stone at work
  // or waiting.
  void materialsComing(u32& stones, u32& wood) const {
    truckLoad(stones, wood);
    for (u32 i = 0; i < level->Quests.size(); ++i) {
      GQuestObjectNode* site = level->Quests[i];
      if (!site->getBuildingNode() || !site->getBuildingNode()->isVisible()) continue;
      if (auto* material = dynamic_cast<GQuestMaterialSiteNode*>(site)) {
        const MaterialSiteProfile& profile = material->getProfile();
        (profile.material == GCargoCounters::Stone ? stones : wood) += profile.amount;
      } else if (dynamic_cast<GQuestDamNode*>(site)) {
        wood += 2;
      } else if (site == level->Mine && (level->Mine->isUpgrading() || level->Mine->isStoneWaiting())) {
        ++stones;
      }
    }
  }

  void truckLoad(u32& stones, u32& wood) const {
    stones = level->Truck ? level->Truck->cargo.values[GCargoCounters::Stone] : 0;
    wood = level->Truck ? level->Truck->cargo.values[GCargoCounters::Wood] : 0;
  }

  // Mine runs still wanted: the stones the sites and tasks ask beyond what is coming.
  u32 mineRunsWanted(const SiteNeeds& needs) const {
    if (!level->Mine) return 0;
    u32 stones = 0, wood = 0;
    materialsComing(stones, wood);
    return needs.stones > stones ? needs.stones - stones : 0;
  }

  // The money and energy held back from upgrades: the repair stages' prices and the mine's runs.
  u32 moneyReserve() const { return siteNeeds().money; }
  u32 energyReserve() const {
    const SiteNeeds needs = siteNeeds();
    return needs.energy + mineRunsWanted(needs) * level->GameConfig->getMineEnergyPrice();
  }

  // Starts every repair stage the truck's materials, money and energy pay for, and runs the mine
  // while stones are wanted, as a player does: the site pressed, then the panel's button.
  bool workSites() {
    u32 stones = 0, wood = 0;
    truckLoad(stones, wood);
    for (u32 i = 0; i < level->Quests.size(); ++i) {
      GQuestObjectNode* site = level->Quests[i];
      if (site->isUpgrading() || !site->getBuildingNode() || !site->getBuildingNode()->isVisible()) continue;
      if (site == level->Mine) {
        if (mineRunsWanted(siteNeeds()) == 0) continue;
      } else if (!dynamic_cast<GQuestRepairSiteNode*>(site)) {
        continue;
      }
      if (!site->canAfford(level->getMoney(), level->getEnergy(), stones, wood)) continue;
      if (!select(site)) continue;
      if (hand.press(panelButton(), [site] { return site->isUpgrading(); })) return true;
    }
    return false;
  }

  // Energy the tasks still ask for: the upgrades they want, the sites' stages and the mine's
  // runs, and the energy a task asks to hold, with a margin. The stations are fed only below it,
  // so that they do not hold weather the farms need.
  u32 energyWanted() const {
    u32 money = 0, energy = 0;
    upgradesWanted(money, energy);
    return 200 + static_cast<u32>(plan.goal("energy")) + energy + energyReserve() + (level->Factory ? 500 : 0);
  }

  // Money the tasks still ask for: the money task and the upgrades still wanted.
  u32 moneyWanted() const {
    u32 money = 0, energy = 0;
    upgradesWanted(money, energy);
    return static_cast<u32>(plan.goal("money")) + money;
  }

  // The prices of the next level of every building the tasks still want higher.
  void upgradesWanted(u32& money, u32& energy) const {
    for (u32 i = 0; i < level->Buildings.size(); ++i) {
      GFarmNode* b = level->Buildings[i];
      const auto it = wantedLevel.find(b->getBuildingType());
      if (it == wantedLevel.end() || b->getLevel() >= it->second) continue;
      money += b->getNextMoneyPrice();
      energy += b->getNextEnergyPrice();
    }
  }

  // Whether a second weather of kind k is worth buying for target while the first is at work on
  // a farm: a station the tasks' energy waits for (it is served only then), when the money left
  // still pays for every task. Otherwise the farms keep the one weather busy and the station
  // never sees it.
  bool spareWanted(const GFarmNode* target, WeatherKind k, u32 cost) const {
    if (!isStation(target)) return false;
    return owned(k) < 2 && level->getMoney() >= cost + moneyWanted();
  }

  // The targets in the order they are served: the sites first (the tasks name them, and the
  // city's mood keeps its farms working), then the farms, the stations last and only while
  // energy is wanted.
  std::vector<GFarmNode*> servedTargets() const {
    std::vector<GFarmNode*> targets;
    for (u32 i = 0; i < level->Quests.size(); ++i) targets.push_back(level->Quests[i]);
    const bool energy = level->getEnergy() < energyWanted();
    for (bool stations : {false, true})
      for (u32 i = 0; i < level->Buildings.size(); ++i) {
        GFarmNode* b = level->Buildings[i];
        if (isStation(b) == stations && (!stations || energy)) targets.push_back(b);
      }
    return targets;
  }

  static bool isStation(const GFarmNode* b) { return b->getBuildingType() >= 8 && b->getBuildingType() <= 10; }

  // Whether a target is free to take a weather. The city's mood runs on its upgrade clock, so it
  // is never upgrading in the farms' sense.
  bool waiting(GFarmNode* target) const {
    const bool upgrading = target->isUpgrading() && target != level->City;
    return !target->isLocked() && !upgrading && !target->isHarvestReady() && !target->getAppliedWeather();
  }

  // A target that takes a weather in the sky gets it. Otherwise the first one asking for a kind
  // the player has none of gets one made, when the money allows; a kind the player has waits
  // for its weather to come back, since every weather returns to the sky after its work.
  bool feedTargets() {
    const std::vector<GFarmNode*> targets = servedTargets();
    for (GFarmNode* target : targets) {
      if (!waiting(target)) continue;
      for (WeatherKind k = WeatherEmptyCloud; k <= WeatherBlindRain; ++k)
        if (target->acceptsWeather(probes[k]))
          if (GWeatherNode* weather = freeWeather(k, nullptr)) {
            if (hand.drag(weather, centreIn(target->getBuildingNode()))) return true;
          }
    }
    WeatherKind unaffordable = -1;
    for (GFarmNode* target : targets) {
      if (!waiting(target)) continue;
      for (WeatherKind k = WeatherEmptyCloud; k <= WeatherBlindRain; ++k) {
        if (!target->acceptsWeather(probes[k])) continue;
        u32 cost = 0;
        if (!costToMake(k, 0, cost)) continue;
        if (owned(k) > 0 && !spareWanted(target, k, cost)) continue;
        if (cost > level->getMoney()) {
          if (owned(k) == 0 && unaffordable < 0) unaffordable = k;
          continue;
        }
        GWeatherNode* weather = make(k, 0);
        if (!weather) continue;
        hand.drag(weather, centreIn(target->getBuildingNode()));
        return true;
      }
    }
    return unaffordable >= 0 && sellIdle(unaffordable);
  }

  // A weather made for one step (blind rain for the melons) holds the money of its parts while it
  // waits for the next harvest's turn. When a target waits for a kind the money no longer pays,
  // the basket takes back a free weather nothing asks for now and that is no part of the wanted
  // kind; the basket pays back what the shop asks here, so nothing is lost but the drop.
  bool sellIdle(WeatherKind wanted) {
    WeatherKind a, b;
    const bool made = partsOf(wanted, a, b);
    for (u32 i = 0; i < level->Weathers.size(); ++i) {
      GWeatherNode* w = level->Weathers[i];
      const WeatherKind k = w->getKind();
      if (!isFree(w, k) || (made && (k == a || k == b)) || asked(k)) continue;
      if (hand.drag(w, centreIn(level->BasketSprite))) return true;
    }
    return false;
  }

  // Whether a building or site on the field takes kind k now, whether or not it is free to.
  bool asked(WeatherKind k) const {
    for (u32 i = 0; i < level->Buildings.size(); ++i)
      if (!level->Buildings[i]->isLocked() && level->Buildings[i]->acceptsWeather(probes[k])) return true;
    for (u32 i = 0; i < level->Quests.size(); ++i) {
      GQuestObjectNode* site = level->Quests[i];
      if (site->getBuildingNode() && site->getBuildingNode()->isVisible() && site->acceptsWeather(probes[k])) return true;
    }
    return false;
  }

  // Weathers of kind k the player has, in the sky, held or at work.
  u32 owned(WeatherKind k) const {
    u32 count = 0;
    for (u32 i = 0; i < level->Weathers.size(); ++i) count += level->Weathers[i]->getKind() == k ? 1 : 0;
    return count;
  }

  // The shop's button that sells kind k and the level file's switch that offers it; null for a
  // kind no button sells.
  struct ShopButton {
    const char* button;
    const char* offered;
  };
  static const ShopButton* shopButton(WeatherKind k) {
    static const ShopButton buttons[] = {{"buy_cloud", "cloudButton"}, {"buy_rain", "rainButton"}, {nullptr, nullptr},
                                         {"buy_sun", "sunButton"},     {"buy_wind", "windButton"}, {"buy_partly_cloudy", "peremCloudyButton"},
                                         {nullptr, nullptr}};
    return k >= 0 && k < static_cast<WeatherKind>(std::size(buttons)) && buttons[k].button ? &buttons[k] : nullptr;
  }

  // The shop's price of kind k, or 0 when the level's shop does not sell it.
  u32 shopPrice(WeatherKind k) const {
    const ShopButton* button = shopButton(k);
    if (!button || !plan.offers(button->offered)) return 0;
    const u32 prices[] = {level->CloudPrice, level->RainPrice, 0, level->SunPrice, level->WindPrice, level->PeremCloudyPrice, 0};
    return prices[k];
  }

  // The two kinds whose drop one on the other makes k on this level, by the game's own rule:
  // two clouds make rain, a cloud and a sun a partly cloudy sky, rain and wind lightning, and
  // from level 9 on rain and sun blind rain. The first is dropped on the second.
  bool partsOf(WeatherKind k, WeatherKind& a, WeatherKind& b) const {
    for (a = WeatherEmptyCloud; a <= WeatherBlindRain; ++a)
      for (b = a; b <= WeatherBlindRain; ++b)
        if (GMainGameScene::combinationOf(a, b, controller->getLevelIndex()).kind == k) return true;
    a = b = -1;
    return false;
  }

  // What make(k) spends, following the same choices; false when k cannot be made. A part in the
  // sky counts once, as make takes it once.
  bool costToMake(WeatherKind k, int depth, u32& cost) const {
    if (freeWeather(k, nullptr)) return true;
    if (combines(k, depth)) return costToCombine(k, depth, cost);
    const u32 price = shopPrice(k);
    cost += price;
    return price > 0;
  }

  // What making k from its two parts spends; false when it cannot be made so.
  bool costToCombine(WeatherKind k, int depth, u32& cost) const {
    WeatherKind a, b;
    if (depth > 2 || !partsOf(k, a, b)) return false;
    if (a == b) {
      // Both parts of one kind: the ones in the sky, the rest from the shop.
      u32 free = 0;
      for (u32 i = 0; i < level->Weathers.size(); ++i) free += isFree(level->Weathers[i], a) ? 1 : 0;
      const u32 missing = free >= 2 ? 0 : 2 - free;
      if (missing > 0 && shopPrice(a) == 0) return false;
      cost += missing * shopPrice(a);
      return true;
    }
    return costToMake(a, depth + 1, cost) && costToMake(b, depth + 1, cost);
  }

  // Whether k is made from its parts rather than bought: the shop does not sell it, or parts in
  // the sky make it cheaper (two clouds left over are a rain for nothing).
  bool combines(WeatherKind k, int depth) const {
    u32 combined = 0;
    if (!costToCombine(k, depth, combined)) return false;
    const u32 price = shopPrice(k);
    return price == 0 || combined < price;
  }

  static bool isFree(const GWeatherNode* w, WeatherKind k) { return w->getKind() == k && w->isFree() && !w->isApplying(); }

  GWeatherNode* freeWeather(WeatherKind k, GWeatherNode* other) const {
    for (u32 i = 0; i < level->Weathers.size(); ++i) {
      GWeatherNode* w = level->Weathers[i];
      if (w != other && isFree(w, k)) return w;
    }
    return nullptr;
  }

  // One weather of kind k from the shop, or null when the shop does not sell it or the money
  // does not pay it.
  GWeatherNode* buy(WeatherKind k) {
    if (shopPrice(k) == 0) return nullptr;
    const u32 before = level->Weathers.size();
    const u32 money = level->getMoney();
    const auto bought = [&] { return level->Weathers.size() > before && level->getMoney() < money; };
    return hand.press(level->Interface->findChild(NameId(stringc(shopButton(k)->button)), 0), bought)
               ? level->Weathers[level->Weathers.size() - 1]
               : nullptr;
  }

  // A free weather of kind k other than other: one already in the sky, one bought, or two
  // combined.
  GWeatherNode* make(WeatherKind k, int depth, GWeatherNode* other = nullptr) {
    if (GWeatherNode* w = freeWeather(k, other)) return w;
    if (depth > 2) return nullptr;
    if (!combines(k, depth))
      if (GWeatherNode* bought = buy(k)) return bought;
    WeatherKind a, b;
    if (!partsOf(k, a, b)) return nullptr;
    GWeatherNode* first = make(a, depth + 1);
    if (!first) return nullptr;
    GWeatherNode* second = make(b, depth + 1, first);
    if (!second) return nullptr;
    // Onto the part where it floats when the first is in hand (its anchor is the last place it
    // worked), once it floats clear of what would take the drop first.
    if (!reachesWeathers(first, second->getPosition())) return nullptr;
    const bool dropped = hand.drag(first, [second] {
      const vector2di at = second->getPosition();
      return vector2df(static_cast<f32>(at.x), static_cast<f32>(at.y));
    });
    if (!dropped) return nullptr;
    GWeatherNode* made = freeWeather(k, nullptr);
    if (!made) ++missedCombinations;
    return made;
  }

  // Whether a drop of held at p reaches the weathers there: no building or site there takes it
  // first, and no weather at work there turns it away.
  bool reachesWeathers(GWeatherNode* held, const vector2di& p) const {
    for (u32 i = 0; i < level->Buildings.size(); ++i)
      if (level->Buildings[i]->containsPoint(p) && level->Buildings[i]->acceptsWeather(held)) return false;
    for (u32 i = 0; i < level->Quests.size(); ++i)
      if (level->Quests[i]->containsPoint(p) && level->Quests[i]->acceptsWeather(held)) return false;
    for (u32 i = 0; i < level->Weathers.size(); ++i)
      if (level->Weathers[i]->isApplying() && level->Weathers[i]->containsPoint(p.x, p.y)) return false;
    return true;
  }

  // The building or site pressed where it stands, so that the panel shows what it offers now.
  bool select(GFarmNode* b) {
    return hand.press(b->getBuildingNode(), [&] { return level->SelectedBuilding == b; });
  }

  scene::CBaseNode* panelButton() const { return level->Interface->findChild(NameId(stringc("upgr_button")), 0); }

  GGameController* controller;
  GMainGameScene* level;
  const LevelPlan& plan;
  Hand hand;
  std::map<s32, u32> wantedLevel;
  scene::CBaseNode* probeParent = nullptr;
  std::vector<GWeatherNode*> probes;
  u32 missedCombinations = 0;
};

// --- the scripted path

int tutorialStep(GMainGameScene* level) {
  const auto* tutorial = dynamic_cast<const MVTutorial*>(level->Tutorial);
  return tutorial ? tutorial->getCurrentStep() : -1;
}

WeatherKind weatherKindOf(const std::string& word) {
  static const char* const words[] = {"cloud", "rain", "lightning", "sun", "wind", "partlyCloudy", "blindRain"};
  for (WeatherKind k = 0; k < static_cast<WeatherKind>(std::size(words)); ++k)
    if (word == words[k]) return k;
  return -1;
}

// The level played by its script: every press and drag is the pointer moved, pressed and
// released through the controller at the window point of the design point, and the level runs
// in 30 ms steps of the controller's update, so the presses reach it as the scene's own
// notifications. A named weather is pressed where it is at that moment (the free one of its kind
// nearest the script's point); a drop on a named weather goes to the other one of its kind.
class ScriptedPlayer {
public:
  ScriptedPlayer(GGameController* controller, GMainGameScene* level) : controller(controller), level(level), hand(controller, level) {}

  void frame() { hand.frame(); }

  // Whether the step could be made; what was missing otherwise.
  ::testing::AssertionResult perform(const ScriptStep& step) {
    switch (step.kind) {
      case ScriptStep::Wait:
        for (u32 ms = 0; ms < step.ms && level->CompletedTime == 0; ms += kFrameMs) frame();
        return ::testing::AssertionSuccess();
      case ScriptStep::Press:
        hand.pressAt(windowOf(controller, step.from.x, step.from.y));
        return ::testing::AssertionSuccess();
      case ScriptStep::Drag: {
        GWeatherNode* held = nullptr;
        vector2df from, to;
        if (!locate(step.from, nullptr, from, held)) return missing(step, step.from);
        GWeatherNode* partner = nullptr;
        if (!locate(step.to, held, to, partner)) return missing(step, step.to);
        if (!hand.carry(windowOf(controller, from.x, from.y), held, [&] { return to; }))
          return ::testing::AssertionFailure() << "line " << step.line << ": the press did not take up the " << step.from.weather;
        return ::testing::AssertionSuccess();
      }
    }
    return ::testing::AssertionFailure();
  }

  // Where the free weathers are, for the script's author.
  std::string weathers() const {
    std::string text;
    for (u32 i = 0; i < level->Weathers.size(); ++i) {
      const GWeatherNode* w = level->Weathers[i];
      const vector2di p = w->getPosition();
      text += " " + std::to_string(w->getKind()) + "@" + std::to_string(p.x) + "," + std::to_string(p.y) +
              (w->isFree() ? "" : (w->isApplying() ? "a" : "h"));
    }
    return text;
  }

private:
  ::testing::AssertionResult missing(const ScriptStep& step, const ScriptPlace& place) const {
    return ::testing::AssertionFailure() << "line " << step.line << ": no free " << place.weather << " near " << place.x << ","
                                         << place.y << " at " << level->LevelTime << " ms; weathers" << weathers();
  }

  bool locate(const ScriptPlace& place, GWeatherNode* except, vector2df& point, GWeatherNode*& found) const {
    found = nullptr;
    if (place.weather.empty()) {
      point = vector2df(place.x, place.y);
      return true;
    }
    const WeatherKind kind = weatherKindOf(place.weather);
    f32 best = 0.0f;
    for (u32 i = 0; i < level->Weathers.size(); ++i) {
      GWeatherNode* w = level->Weathers[i];
      if (w == except || w->getKind() != kind || !w->isFree()) continue;
      const vector2di p = w->getPosition();
      const f32 dx = static_cast<f32>(p.x) - place.x, dy = static_cast<f32>(p.y) - place.y;
      if (found && dx * dx + dy * dy >= best) continue;
      found = w;
      best = dx * dx + dy * dy;
      point = vector2df(static_cast<f32>(p.x), static_cast<f32>(p.y));
    }
    return found != nullptr;
  }

  GGameController* controller;
  GMainGameScene* level;
  Hand hand;
};

// Plays level number by its script, then lets its time run until it completes or its bronze
// time has passed; the level time at completion in ms, or -1.
void playScripted(GGameController* controller, u32 number, const LevelPlan& plan, const LevelScript& script, float& completed) {
  completed = -1.0f;
  GMainGameScene* level = showLevel(controller, number - 1);
  ASSERT_NE(level, nullptr) << "level " << number;
  const float bronze = plan.number("LevelTiming");
  ScriptedPlayer player(controller, level);
  for (const ScriptStep& step : script.steps) {
    if (level->CompletedTime != 0) break;
    ASSERT_TRUE(player.perform(step)) << "level " << number;
  }
  while (level->CompletedTime == 0 && level->LevelTime <= bronze) player.frame();
  if (level->CompletedTime != 0) {
    completed = level->LevelTime;
    return;
  }
  std::printf("level %u not won by its script: money %u, energy %u, objectives met %u, tutorial step %d; weathers%s\n", number,
              level->getMoney(), level->getEnergy(), level->getCompletedObjectiveCount(),
              tutorialStep(level), player.weathers().c_str());
}

// The kinds of the weathers at work on a farm or station now, one bit per kind.
u32 kindsAtWork(const GMainGameScene* level) {
  u32 kinds = 0;
  for (u32 i = 0; i < level->Weathers.size(); ++i) {
    const GWeatherNode* w = level->Weathers[i];
    if (w->isApplying() && w->getTargetType() == 0) kinds |= 1u << w->getKind();
  }
  return kinds;
}

// Whether a crop farm on the field names blind rain in its need list.
bool asksForBlindRain(const GMainGameScene* level) {
  for (u32 i = 0; i < level->Buildings.size(); ++i)
    if (const auto* crop = dynamic_cast<const GCropFarmNode*>(level->Buildings[i]))
      for (u32 w = 0; w < crop->getNeedList().size(); ++w)
        if (crop->getNeedList()[w] == "slepRain") return true;
  return false;
}

// What a play reached: the level time at completion in ms (-1: not won) and, for a level the
// planner played, the weather kinds it had at work on the farms and stations (one bit per
// kind), whether a farm there asks for blind rain and the combinations it dropped in vain.
struct Played {
  float time = -1.0f;
  u32 kindsAtWork = 0;
  u32 blindRainAsked = 0;
  u32 missedCombinations = 0;
};

// Plays level number until it completes or its bronze time has passed.
void play(GGameController* controller, u32 number, const LevelPlan& plan, Played& played) {
  // The game seeds its random numbers from the clock at start; a play is repeated from a seed of
  // its own (the city draws its wishes, the farms their workers' times).
  EngineServices::get()->getRandom()->seed(kSeed);
  GMainGameScene* level = showLevel(controller, number - 1);
  ASSERT_NE(level, nullptr) << "level " << number;
  ASSERT_EQ(level->getObjectiveCount(), plan.objectives.size()) << "level " << number << ": an objective the game does not know";
  const float bronze = plan.number("LevelTiming");
  played.blindRainAsked = asksForBlindRain(level) ? 1 : 0;
  Player player(controller, level, plan);
  // The player looks again every 300 ms of level time; what it does takes the frames it takes.
  for (float next = 0; level->CompletedTime == 0 && level->LevelTime <= bronze;) {
    if (level->LevelTime >= next) {
      next = level->LevelTime + kFramesPerAction * kFrameMs;
      player.act();
      played.kindsAtWork |= kindsAtWork(level);
    }
    player.frame();
  }
  played.missedCombinations = player.getMissedCombinations();
  if (level->CompletedTime != 0) {
    played.time = level->LevelTime;
    return;
  }
  // What the player reached, to see why a level was lost.
  std::string state = "money " + std::to_string(level->getMoney()) + ", energy " + std::to_string(level->getEnergy()) +
                      ", objectives met " + std::to_string(level->getCompletedObjectiveCount()) + ", weathers " +
                      std::to_string(level->Weathers.size()) + (level->Paused ? ", paused" : "") + "; buildings";
  for (u32 i = 0; i < level->Buildings.size(); ++i) {
    GFarmNode* b = level->Buildings[i];
    state += " " + std::to_string(b->getBuildingType()) + (b->isLocked() ? "L" : "") + "@" + std::to_string(b->getLevel()) +
             (b->getAppliedWeather() ? "w" : "") + (b->isHarvestReady() ? "h" : "");
    scene::CBaseNode* bubble = b->getBuildingNode() ? b->getBuildingNode()->findChild(NameId("bubble"), 0) : nullptr;
    state += bubble ? (bubble->isVisible() ? "B" : "b") : "-";
    if (auto* crop = dynamic_cast<GCropFarmNode*>(b)) state += std::string(":") + crop->needWordAt(crop->getWeatherNeedIndex()).c_str();
  }
  state += "; weathers";
  for (u32 i = 0; i < level->Weathers.size(); ++i) {
    GWeatherNode* w = level->Weathers[i];
    state += " " + std::to_string(w->getKind()) + (w->isFree() ? "f" : "") + (w->isApplying() ? "a" : "");
  }
  state += "; sites";
  for (u32 i = 0; i < level->Quests.size(); ++i)
    state += " " + std::to_string(level->Quests[i]->getBuildingType()) + (level->Quests[i]->getBuildingNode()->isVisible() ? "v" : "") +
             (level->Quests[i]->getAppliedWeather() ? "w" : "");
  if (level->City) state += level->City->isGoodMood() ? "; good mood" : "; bad mood";
  if (level->Truck)
    state += "; stone " + std::to_string(level->Truck->cargo.values[GCargoCounters::Stone]) + " wood " +
             std::to_string(level->Truck->cargo.values[GCargoCounters::Wood]);
  // Which tasks hold at the end, in the table's order.
  state += "; tasks ";
  for (u32 i = 0; i < level->getObjectiveCount(); ++i)
    state += level->LevelConfig->getObjectives().at(i)->isCompleted(level) ? "1" : "0";
  state += "; time " + std::to_string(level->LevelTime);
  std::printf("level %u not won: %s\n", number, state.c_str());
}

std::vector<u32> generatedLevels() {
  std::vector<u32> levels;
  for (u32 n = 1; std::filesystem::exists(std::string(RAINHOLM_DATA_DIR) + "/scenes/Scene" + std::to_string(n) + ".qscn"); ++n)
    levels.push_back(n);
  return levels;
}

// Plays the levels in turn in one started game, as a player goes from one level to the next:
// starting the game costs more than playing most levels.
std::vector<Played> playInGame(const std::vector<u32>& numbers) {
  std::vector<LevelPlan> plans;
  std::vector<LevelScript> scripts;
  for (u32 number : numbers) {
    plans.push_back(readPlan(number));
    scripts.push_back(readLevelScript(RAINHOLM_LEVELS_DIR, number));
    EXPECT_EQ(scripts.back().error, "") << "Level" << number << ".script";
    if (!scripts.back().error.empty()) return std::vector<Played>(numbers.size());
  }
  // The started game runs in a child: the results come back through a file of this run's own,
  // a line per level.
  quarl::test::TempDir dir;
  const std::string result = dir.file("played");
  inLevelGame(
      RAINHOLM_DATA_DIR,
      [&](GGameController* controller) {
        ASSERT_TRUE(keepLevelCollections(controller));
        std::string lines;
        for (std::size_t i = 0; i < numbers.size(); ++i) {
          Played played;
          if (scripts[i].steps.empty()) {
            play(controller, numbers[i], plans[i], played);
          } else {
            playScripted(controller, numbers[i], plans[i], scripts[i], played.time);
          }
          lines += std::to_string(played.time) + " " + std::to_string(played.kindsAtWork) + " " + std::to_string(played.blindRainAsked) +
                   " " + std::to_string(played.missedCombinations) + "\n";
        }
        quarl::test::writeFileBytes(result, lines);
      },
      [] {
        installObjectives();
        installTutorials();
      },
      "3");
  std::vector<Played> played(numbers.size());
  std::istringstream lines(quarl::test::readFileBytes(result));
  for (Played& p : played) lines >> p.time >> p.kindsAtWork >> p.blindRainAsked >> p.missedCombinations;
  return played;
}

// The levels a started game plays in one case of the table: five in a row, the last case what
// is left.
constexpr u32 kLevelsPerGame = 5;

std::vector<std::vector<u32>> levelGroups() {
  const std::vector<u32> levels = generatedLevels();
  std::vector<std::vector<u32>> groups;
  for (std::size_t i = 0; i < levels.size(); i += kLevelsPerGame)
    groups.emplace_back(levels.begin() + static_cast<std::ptrdiff_t>(i),
                        levels.begin() + static_cast<std::ptrdiff_t>(std::min(levels.size(), i + kLevelsPerGame)));
  return groups;
}

class LevelPlayer : public ::testing::TestWithParam<std::vector<u32>> {};

// One line of the table of times per level: completion beside the medal marks, in seconds.
TEST_P(LevelPlayer, IsWonWithinItsBronzeTime) {
  const std::vector<u32>& numbers = GetParam();
  const std::vector<Played> results = playInGame(numbers);
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const u32 number = numbers[i];
    const LevelPlan plan = readPlan(number);
    const Played& played = results[i];
    const float time = played.time;
    const float gold = plan.number("LevelTimingGold"), silver = plan.number("LevelTimingSilver"), bronze = plan.number("LevelTiming");
    const bool close = time >= 0 && time > 0.9f * bronze;
    std::printf("level %u | completed %.1f s | gold %.0f | silver %.0f | bronze %.0f%s\n", number, time / 1000.0f,
                gold / 1000.0f, silver / 1000.0f, bronze / 1000.0f,
                time < 0 ? " | NOT WON" : close ? " | just inside bronze" : "");
    EXPECT_GE(time, 0.0f) << "level " << number << " was not won within its bronze time";
    EXPECT_LE(time, bronze) << "level " << number;
    // Every part dropped on the other made the combined weather.
    EXPECT_EQ(played.missedCombinations, 0u) << "level " << number;
    // Farms that ask for blind rain get it: the player makes it from rain and sun.
    if (played.blindRainAsked) {
      EXPECT_NE(played.kindsAtWork & (1u << WeatherBlindRain), 0u) << "level " << number << ": no blind rain at work";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Generated, LevelPlayer, ::testing::ValuesIn(levelGroups()),
                         [](const ::testing::TestParamInfo<std::vector<u32>>& info) {
                           return "Levels" + std::to_string(info.param.front()) + "To" + std::to_string(info.param.back());
                         });

// A weather let go over the shop is set down below the shop's board: left on the buttons it
// would hide them, and the press meant to pick it up again would go to the button under it and
// buy. On level 6 of the game's data: a click on the cloud button buys a cloud; that cloud is
// carried onto the rain button and let go there; it lies below the board, buys nothing, and a
// press where it lies picks it up. The hand is the controller's pointer in a real window:
// moves, the button down and up, the level run in 30 ms frames.
TEST(LevelShop, AWeatherLetGoOverTheShopIsSetDownBelowIt) {
  inLevelGame(
      RAINHOLM_DATA_DIR,
      [](GGameController* controller) {
        ASSERT_TRUE(keepLevelCollections(controller));
        GMainGameScene* level = showLevel(controller, 5);
        ASSERT_NE(level, nullptr);
        auto frames = [&](int count) {
          for (int i = 0; i < count; ++i) update(controller, kFrameMs);
        };
        auto pointerAt = [&](vector2df p) {
          const vector2di at = windowOf(controller, p.x, p.y);
          controller->injectMouseMove(at.x, at.y);
          return at;
        };
        auto pressAt = [&](vector2df p) {
          controller->getSceneManager()->refreshWorldTransform();
          const vector2di at = pointerAt(p);
          controller->injectMouseDown(at.x, at.y);
          frames(1);
        };
        auto releaseAt = [&](vector2df p) {
          const vector2di at = windowOf(controller, p.x, p.y);
          controller->injectMouseUp(at.x, at.y);
          frames(1);
        };
        frames(2);
        const u32 money = level->Money;
        const u32 before = level->Weathers.size();
        const vector2df cloudButton = centreIn(nodeAt(level->Interface, "buy_cloud"));
        pressAt(cloudButton);
        releaseAt(cloudButton);
        frames(10);
        ASSERT_EQ(level->Weathers.size(), before + 1);
        const u32 paid = money - level->CloudPrice;
        EXPECT_EQ(level->Money, paid);

        GWeatherNode* cloud = level->Weathers[level->Weathers.size() - 1];
        const vector3df at = cloud->getSpriteNode()->getPosition();
        pressAt(vector2df(at.x, at.y));
        ASSERT_EQ(level->HeldWeather, cloud);
        const vector2df rainButton = centreIn(nodeAt(level->Interface, "buy_rain"));
        for (int i = 1; i <= 4; ++i)
          pointerAt(vector2df(at.x + (rainButton.x - at.x) * i / 4, at.y + (rainButton.y - at.y) * i / 4));
        releaseAt(rainButton);
        EXPECT_EQ(level->HeldWeather, nullptr);
        EXPECT_TRUE(cloud->isFree());
        // The shop's board ends at y 110.
        const vector3df down = cloud->getSpriteNode()->getPosition();
        EXPECT_GE(down.y - cloud->getHalfHeight(), 110.0f);

        pressAt(vector2df(down.x, down.y));
        EXPECT_EQ(level->HeldWeather, cloud);
        releaseAt(vector2df(640, 300));
        frames(10);
        EXPECT_EQ(level->Weathers.size(), before + 1);
        EXPECT_EQ(level->Money, paid);
        EXPECT_EQ(level->HeldWeather, nullptr);
      },
      [] {
        installObjectives();
        installTutorials();
      },
      "3");
}

// The same levels played again in a game started anew take the same time to the millisecond:
// level 2 and level 8, whose city draws its wishes at random. The game draws every random
// number from one generator (the animations and particles too), so a level's time depends on
// what the game did before it: both plays start the same way.
TEST(LevelReplay, TakesTheSameTime) {
  const std::vector<u32> numbers = {2, 8};
  const std::vector<Played> first = playInGame(numbers), second = playInGame(numbers);
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    EXPECT_GT(first[i].time, 0.0f) << "level " << numbers[i];
    EXPECT_EQ(first[i].time, second[i].time) << "level " << numbers[i];
  }
}

}  // namespace
}  // namespace game
