// The level's node presses: buildings and sites with the building panel, harvests and the
// factory, the resource buttons, the help panel (the level's pause), the weather shop, the game
// menu and the construction buttons. One handler compares the pressed node's name with the
// level's nodes in a fixed order and does the first action that matches.
#include "engine/core/Events.h"
#include "engine/core/Logger.h"
#include "engine/core/Scalar.h"
#include "engine/core/SoundCuePlayer.h"
#include "engine/scene/ControlNode.h"
#include "engine/ui/SpriteNode.h"
#include "engine/ui/TextNode.h"
#include "game/app/GameConfiguration.h"
#include "game/app/GameController.h"
#include "game/buildings/FactoryNode.h"
#include "game/level/LevelNames.h"
#include "game/level/LevelSupport.h"
#include "game/level/LevelTutorial.h"
#include "game/level/MainGameScene.h"
#include "game/scenes/SceneFlow.h"
#include "game/world/MineNode.h"
#include "game/world/QuestObjectNode.h"
#include "game/world/RepairSiteNodes.h"
#include "game/world/ResourceSiteNodes.h"
#include "game/world/TruckNode.h"
#include "game/world/WeatherNode.h"
#include "game/world/WorldServices.h"

namespace game {

using namespace quarl;
using scene::CBaseNode;

namespace {

// These are durations in milliseconds: a building's upgrade, the paid work of the mine or a repair
// site, and a road or bridge build.
constexpr f32 kUpgradeMs = 12000.0f;
constexpr f32 kSiteWorkMs = 10000.0f;
constexpr f32 kConstructionMs = 5000.0f;

// This is false for a null node or a default NameId, so a press on an unnamed node never matches
// an unnamed building part.
bool hasName(const CBaseNode* node, const NameId& name) {
  return node && name != NameId() && node->getName() == name;
}

// The crop of a building type, mapped by name: the scene's sold counters are not in type order.
struct CropCounter {
  // This member pointer selects which of the scene's sold counters belongs to this crop.
  u32 GMainGameScene::*sold;
  GCargoCounters::Index collected;
};
// The array is indexed by building type: type 0 is corn and type 7 is coffee. Types from 8 upward
// have no entry and are paid in energy instead.
const CropCounter kCropCounters[] = {
    {&GMainGameScene::SoldCorn, GCargoCounters::CornCollected},
    {&GMainGameScene::SoldGrape, GCargoCounters::GrapeCollected},
    {&GMainGameScene::SoldOrange, GCargoCounters::OrangeCollected},
    {&GMainGameScene::SoldWheat, GCargoCounters::WheatCollected},
    {&GMainGameScene::SoldMelon, GCargoCounters::MelonCollected},
    {&GMainGameScene::SoldBanana, GCargoCounters::BananaCollected},
    {&GMainGameScene::SoldAnanas, GCargoCounters::AnanasCollected},
    {&GMainGameScene::SoldCoffe, GCargoCounters::CoffeCollected},
};
constexpr s32 kCropTypeCount = static_cast<s32>(sizeof(kCropCounters) / sizeof(kCropCounters[0]));

// The price is held as a member pointer, so the scene's current price is read at the moment of the
// press.
struct ShopRow {
  const NameId& button;
  u32 GMainGameScene::*price;
  const NameId& cue;
  WeatherKind kind;
  // Tutorial codes told after the purchase, 0 for none.
  s32 firstEvent, secondEvent;
};

// Held at the top of the range: money and energy never wrap round to nothing.
u32 addIncome(u32 amount, f32 income) { return truncateToUnsigned(static_cast<f64>(amount) + static_cast<f64>(income)); }

// For example, level 3 gives "x 3".
stringw levelTimesText(u32 level) {
  stringw text(u"x ");
  text += level;
  return text;
}

}  // namespace

// Types 8, 9 and 10 are stations. Their panel shows an energy price, and collecting from them adds
// energy rather than money.
bool GMainGameScene::isStationType(s32 buildingType) { return buildingType >= 8 && buildingType <= 10; }

// hudNode looks for a direct child of Interface. panelNode and upgradeButtonPart look one level
// deeper, under the "upgrade" and "upgr_button" groups respectively.
CBaseNode* GMainGameScene::hudNode(const NameId& name) const { return namedChild(Interface, name); }

CBaseNode* GMainGameScene::panelNode(const NameId& name) const {
  return grandChild(Interface, levelNames().upgrade, name);
}

CBaseNode* GMainGameScene::upgradeButtonPart(const NameId& name) const {
  return grandChild(Interface, levelNames().upgr_button, name);
}

// This is false with no tutorial, and otherwise reports whether the tutorial took the event.
// Callers use that result to fall back to a second code, such as 10 then 11.
bool GMainGameScene::tellTutorial(s32 code) { return Tutorial && Tutorial->onGameEvent(code); }

// The button's hit flag follows enabled, and the bg and bg_dark pictures swap so that a disabled
// button looks dark.
void GMainGameScene::setUpgradeButtonEnabled(bool enabled) {
  const LevelNames& n = levelNames();
  setNodeHittable(hudNode(n.upgr_button), enabled);
  setNodeVisible(upgradeButtonPart(n.bg), enabled);
  setNodeVisible(upgradeButtonPart(n.bg_dark), !enabled);
}

// The icon is the child of the panel's "icon" group that carries the building's level icon name.
void GMainGameScene::showLevelIcon(GFarmNode* building, bool shown) {
  if (!building) return;
  const stringc iconName = building->getLevelIconName();
  // An empty name would match the icons that have no name.
  if (iconName.empty()) return;
  setNodeVisible(namedChild(panelNode(levelNames().icon), NameId(iconName)), shown);
}

void GMainGameScene::setPanelNodesVisible(bool shown) {
  for (u32 i = 0; i < UpgradePanelNodes.size(); ++i) setNodeVisible(UpgradePanelNodes[i], shown);
  // The level number tells of the purchase just made: only the purchase shows it, and the panel
  // shown again for any building, or closed, takes it away.
  setNodeVisible(panelNode(levelNames().level_count_text), false);
}

void GMainGameScene::setUpgradeProgressVisible(bool shown) {
  const LevelNames& n = levelNames();
  setNodeVisible(panelNode(n.progress), shown);
  setNodeVisible(panelNode(n.progress_full), shown);
  setNodeVisible(panelNode(n.upgrading_text), shown);
}

// The usual panel nodes are hidden, while the progress nodes, the icon and the UpgrText caption
// are shown instead.
void GMainGameScene::showUpgradingPanel() {
  const LevelNames& n = levelNames();
  setPanelNodesVisible(false);
  setUpgradeProgressVisible(true);
  setNodeVisible(panelNode(n.icon), true);
  setNodeText(panelNode(n.upgrading_text), dictionaryText("UpgrText"));
}

// Stations show the energy price and hide the crop picture and both harvest texts. Crops copy the
// atlas texture of the building's MoneyBurst sprite into harv_image, and set "x N" only from level
// 2 upward.
void GMainGameScene::fillHarvestLook(GFarmNode* building) {
  const LevelNames& n = levelNames();
  CBaseNode* price = panelNode(n.harv_price);
  const bool station = isStationType(building->getBuildingType());
  setNodeVisible(namedChild(price, n.money), !station);
  setNodeVisible(namedChild(price, n.energy), station);
  if (station) {
    setNodeVisible(panelNode(n.harv_image), false);
    setNodeVisible(panelNode(n.type_harv_text), false);
    setNodeVisible(panelNode(n.harv_text), false);
    return;
  }
  scene::CSpriteNode* image = scene::castToSpriteNode(panelNode(n.harv_image));
  scene::CSpriteNode* burst = scene::castToSpriteNode(namedChild(building->getHitNode(), n.MoneyBurst));
  if (image && burst) image->setAtlasTexture(burst->getAtlasTexture());
  const u32 level = building->getLevel();
  CBaseNode* times = panelNode(n.type_harv_text);
  if (level <= 1) {
    setNodeVisible(times, false);
  } else {
    setNodeText(times, levelTimesText(level));
  }
}

// Only quest sites carry a selected flag. The old selection is cleared before the new one is set,
// so reselecting the same site still leaves it selected.
void GMainGameScene::setSelection(GFarmNode* building) {
  if (auto* site = dynamic_cast<GQuestObjectNode*>(SelectedBuilding)) site->setSelected(false);
  SelectedBuilding = building;
  if (auto* site = dynamic_cast<GQuestObjectNode*>(building)) site->setSelected(true);
}

// The hover child goes back to AutoMove, but SelectedBuilding is left unchanged.
void GMainGameScene::leaveSelection() {
  if (!SelectedBuilding) return;
  const LevelNames& n = levelNames();
  level::setNodeState(namedChild(SelectedBuilding->getBuildingNode(), n.hover), n.AutoMove);
}

// --- the handler ---

bool GMainGameScene::OnEventNodePressed(CEventNodePressedNotify* event) {
  const LevelNames& n = levelNames();
  CBaseNode* node = event ? event->getNode() : nullptr;
  if (!node) return false;
  const NameId name = node->getName();

  // The help board lies over the level: a press anywhere closes it, and that is all it does,
  // as on the ground (OnEventMouseInputLMouseDown).
  tellTutorial(18);
  // While paused, any press closes the panel and nothing else. The press is reported as handled
  // only when it was the help button itself.
  if (name == n.help_button || Paused) {
    if (Paused) {
      closeHelpPanel();
    } else {
      openHelpPanel();
    }
    return name == n.help_button;
  }

  // For each building, three checks run in order, and the first match ends the search: the
  // building node selects it, the overwork button sends its harvest to the factory, and the
  // collect button or hit node collects.
  for (u32 i = 0; i < Buildings.size(); ++i) {
    GFarmNode* building = Buildings[i];
    if (hasName(building->getBuildingNode(), name)) {
      selectBuilding(building);
      return true;
    }
    if (hasName(building->getOverworkButton(), name)) {
      sendHarvestToFactory(building);
      return true;
    }
    if (hasName(building->getCollectButton(), name) || hasName(building->getHitNode(), name)) {
      collectBuildingHarvest(i);
      return true;
    }
  }
  // Every site is compared: the search goes on after a selection.
  bool siteSelected = false;
  // siteSelected later keeps a press on a site from also counting as ground.
  for (u32 i = 0; i < Quests.size(); ++i)
    if (hasName(Quests[i]->getBuildingNode(), name)) {
      selectSite(Quests[i]);
      siteSelected = true;
    }

  // When pressUpgradeButton returns false, the press falls through the remaining checks. None of
  // them match, and upgr_button lies under Interface, so the handler returns false.
  if (name == n.upgr_button && SelectedBuilding && pressUpgradeButton()) return true;
  // This is true only for a cloud purchase that the tutorial takes.
  if (buyWeather(name)) return true;
  if (name == n.menu_button) {
    level::playCue(n.ButtonClick, false);
    stopSoundGroup(2);
    openGameMenu();
    if (GGameController* controller = getGameController()) controller->collectGarbage();
    return true;
  }
  // The press is consumed even when the factory has nothing to hand over. The arrow hides only
  // after a successful collection.
  if (Factory && name == n.FactoryCollectButton) {
    if (Factory->collectProducts(Truck)) {
      if (Truck) Truck->updateCargoText();
      Money = addIncome(Money, Factory->getIncome());
      setNodeVisible(namedChild(Factory->getBuildingNode(), n.arrow), false);
    }
    return true;
  }
  // Only the forest button needs the Forest node. The stone and wood buttons work whatever their
  // site.
  if (Forest && name == n.CollectForestButton) {
    collectResource(node, GCargoCounters::Wood, 1, n.Collect_wood);
    return true;
  }
  if (name == n.CollectStonesButton) {
    collectResource(node, GCargoCounters::Stone, 2, n.Collect_stone);
    return true;
  }
  if (name == n.CollectWoodButton) {
    collectResource(node, GCargoCounters::Wood, 2, n.Collect_wood);
    return true;
  }
  if (Mine && pressMineButton(node)) return true;
  // The construction press is acted on but still reported as not handled.
  if (name == n.ConstructRoadButton || name == n.ConstructBridgeButton) {
    pressConstructionButton(node);
    return false;
  }
  // The field's own pictures (the grass, a tree) are ground as the sky is: a press there closes
  // the building panel.
  if (!siteSelected && isFieldGround(node)) closeBuildingPanel();
  return false;
}

bool GMainGameScene::isFieldGround(const CBaseNode* node) {
  // A weather sprite is never ground. Above it, the parent walk decides: reaching Interface first
  // means not ground, and reaching the field child means ground. A node under neither is not
  // ground.
  const CBaseNode* field = namedChild(this, sceneChildName());
  for (u32 i = 0; i < Weathers.size(); ++i)
    if (node == Weathers[i]->getSpriteNode()) return false;
  for (const CBaseNode* up = node; up; up = up->getParent()) {
    if (up == Interface) return false;
    if (up == field) return true;
  }
  return false;
}

// --- buildings ---

void GMainGameScene::selectBuilding(GFarmNode* building) {
  const LevelNames& n = levelNames();
  // The previous building's hover returns to AutoMove and its level icon is hidden before the new
  // one is shown.
  if (SelectedBuilding) {
    leaveSelection();
    showLevelIcon(SelectedBuilding, false);
    CLogger::getInstance()->log(SelectedBuilding->getLevelIconName(), ELL_INFORMATION);
  }
  setSelection(building);
  showLevelIcon(building, true);
  level::setNodeState(namedChild(building->getBuildingNode(), n.hover), n.Move);

  // A building that is upgrading shows only the progress view, with no prices or texts.
  if (building->isUpgrading()) {
    showUpgradingPanel();
    return;
  }
  setUpgradeProgressVisible(false);
  setPanelNodesVisible(true);
  setNodeText(panelNode(n.object_name), building->getDisplayName());
  const u32 level = building->getLevel();
  // The upgrade button stays disabled while a weather is applied to the building.
  setUpgradeButtonEnabled(building->getAppliedWeather() == nullptr);
  // At the top level, or with upgrades disabled, the button and both prices are hidden.
  if (level >= level::kTopLevel || building->isUpgradeDisabled()) {
    setNodeVisible(hudNode(n.upgr_button), false);
    setNodeVisible(panelNode(n.upgr_money), false);
    setNodeVisible(panelNode(n.upgr_energy), false);
  }
  const bool locked = building->isLocked();
  if (isStationType(building->getBuildingType())) {
    level::playCue(locked ? n.Click_close_farm : n.Click_station, false);
  } else {
    level::playCue(locked ? n.Click_close_farm : n.Click_farm, false);
  }
  fillHarvestLook(building);
  setNodeText(panelNode(n.income_count_text), stringw(truncateToIntHeld(building->getIncome())));
  showWeatherNeeds(building);

  // A locked building offers a purchase: BuyFarm is the caption, and the income is zeroed and
  // hidden along with the harvest price.
  if (locked) {
    tellTutorial(12);
    setNodeText(upgradeButtonPart(n.text), dictionaryText("BuyFarm"));
    setNodeText(upgradeButtonPart(n.text_center), stringw());
    CBaseNode* income = panelNode(n.income_count_text);
    setNodeText(income, stringw(u"0"));
    setNodeVisible(income, false);
    setNodeVisible(panelNode(n.income_text), false);
    setNodeVisible(panelNode(n.harv_price), false);
  } else {
    setNodeText(upgradeButtonPart(n.text), dictionaryText("UpgrFarm"));
    setNodeText(upgradeButtonPart(n.text_center), stringw());
  }
  // Here the prices are written unformatted. After a purchase, pressUpgradeButton writes them with
  // thousands separators.
  setNodeText(panelNode(n.upgr_money), stringw(building->getNextMoneyPrice()));
  setNodeText(panelNode(n.upgr_energy), stringw(building->getNextEnergyPrice()));
}

void GMainGameScene::sendHarvestToFactory(GFarmNode* building) {
  const LevelNames& n = levelNames();
  // Nothing happens without a factory, or while the factory is working.
  if (!Factory || Factory->isWorking()) return;
  CBaseNode* arrow = namedChild(Factory->getBuildingNode(), n.arrow);
  CBaseNode* waiting = Factory->getCollectButton();
  // A visible collect button means products are still waiting. The arrow is animated and no
  // harvest is taken.
  if (waiting && waiting->isVisible()) {
    level::setNodeState(arrow, n.moveState);
    return;
  }
  // The cost is known before the factory takes anything: a refused overwork leaves it as it was.
  const u32 cost = Factory->processingCost(building, *GameConfig);
  if (Energy < cost) {
    level::setNodeState(hudNode(n.energy_arrow), n.moveState);
    return;
  }
  Factory->acceptHarvest(building, *GameConfig);
  Factory->updateWeatherHint();
  if (CBaseNode* target = Factory->getBuildingNode()) building->sendHarvestTo(target->getWorldPosition());
  if (building == SelectedBuilding) showWeatherNeeds(building);
  // Energy is taken only after the factory has accepted the harvest, and the amount is the cost
  // computed before acceptance.
  Energy -= cost;
  setNodeVisible(arrow, false);
  tellTutorial(39);
}

void GMainGameScene::collectBuildingHarvest(u32 index) {
  if (index >= Buildings.size()) return;
  GFarmNode* building = Buildings[index];
  // Each press and each hover queue a notification: only the first one finds the harvest.
  if (!building->isHarvestReady()) return;
  const LevelNames& n = levelNames();
  building->collectHarvest();
  if (building == SelectedBuilding) showWeatherNeeds(building);
  const s32 type = building->getBuildingType();
  // For type 0, event 11 is told only when the tutorial does not take event 10.
  if (type == 0) {
    if (!tellTutorial(10)) tellTutorial(11);
  } else if (type == 1) {
    tellTutorial(17);
  } else if (type == 8) {
    tellTutorial(24);
  }
  level::playCue(isStationType(type) ? n.Collect_electric : n.Collect_harv, false);
  // Crop types pay their income in money and add the building's level to both the sold counter and
  // the truck's cargo. For example, a level 3 grape building adds 3 to SoldGrape and 3 to
  // GrapeCollected. All other types add their income to Energy.
  if (type >= 0 && type < kCropTypeCount) {
    Money = addIncome(Money, building->getIncome());
    const CropCounter& crop = kCropCounters[type];
    this->*crop.sold += building->getLevel();
    if (Truck) Truck->cargo.values[crop.collected] += building->getLevel();
  } else {
    Energy = addIncome(Energy, building->getIncome());
  }
}

// The site fills the upgrade panel itself, after the scene has hidden its own building nodes and
// the progress nodes.
void GMainGameScene::selectSite(GQuestObjectNode* site) {
  const LevelNames& n = levelNames();
  leaveSelection();
  setSelection(site);
  level::setNodeState(namedChild(site->getBuildingNode(), n.hover), n.Move);
  setPanelNodesVisible(false);
  setUpgradeProgressVisible(false);
  site->fillUpgradePanel(true, Interface);
}

// The result is true when the press is settled. It is false when the money or energy is short, and
// also after a timed upgrade has started.
bool GMainGameScene::pressUpgradeButton() {
  const LevelNames& n = levelNames();
  GFarmNode* selected = SelectedBuilding;
  // The mine charges energy through payAndStart, and its button is disabled once the work starts.
  if (selected == Mine) {
    if (!Mine->isUpgrading() && Mine->payAndStart(Energy, kSiteWorkMs)) setUpgradeButtonEnabled(false);
    return true;
  }
  // Types 16 to 18 and the two lighthouse types are repair sites. They pay with money, energy and
  // the truck's cargo, or with an empty set of counters when there is no truck.
  switch (selected->getBuildingType()) {
    case 16:
    case 17:
    case 18:
    case kLighthouseDestroyedType:
    case kLighthouseBuiltType:
      if (auto* site = dynamic_cast<GQuestRepairSiteNode*>(selected)) {
        GCargoCounters none;
        GCargoCounters& cargo = Truck ? Truck->cargo : none;
        if (site->payAndStart(Money, Energy, cargo, kSiteWorkMs)) {
          setNodeVisible(hudNode(n.upgr_button), false);
          // The truck's load list shows what is left of the stones and wood just spent.
          if (Truck) Truck->updateCargoText();
        }
      }
      return true;
    default:
      break;
  }

  // The need timer is reset before the level check, so even a press at the top level resets it.
  selected->resetNeedTimer();
  if (selected->getLevel() >= level::kTopLevel) return true;
  const u32 moneyPrice = selected->getNextMoneyPrice();
  const u32 energyPrice = selected->getNextEnergyPrice();
  // The price check covers both currencies before either one is spent.
  if (Money < moneyPrice || Energy < energyPrice) return false;
  Money -= moneyPrice;
  Energy -= energyPrice;
  const s32 type = selected->getBuildingType();

  // A locked building is bought: it unlocks and gains a level at once, with no timer. The icon is
  // hidden before upgradeLevel and looked up again after it, and the new level number is shown.
  if (selected->isLocked()) {
    if (type == 1) tellTutorial(13);
    if (type == 8) tellTutorial(21);
    if (type == 2) tellTutorial(29);
    level::playCue(n.Buy_building, false);
    selected->unlock();
    showLevelIcon(selected, false);
    selected->upgradeLevel(*GameConfig);
    showLevelIcon(selected, true);
    setNodeText(panelNode(n.level_count_text), stringw(selected->getLevel()));
    setNodeVisible(panelNode(n.level_count_text), true);
    CBaseNode* income = panelNode(n.income_count_text);
    setNodeText(income, stringw(truncateToIntHeld(selected->getIncome())));
    setNodeVisible(upgradeButtonPart(n.bg), true);
    setNodeText(upgradeButtonPart(n.text), dictionaryText("UpgrFarm"));
    setNodeText(panelNode(n.upgr_money), formatThousands(static_cast<s32>(selected->getNextMoneyPrice()), u','));
    setNodeText(panelNode(n.upgr_energy), formatThousands(static_cast<s32>(selected->getNextEnergyPrice()), u','));
    setNodeVisible(income, true);
    setNodeVisible(panelNode(n.income_text), true);
    setNodeVisible(panelNode(n.harv_price), true);
    return true;
  }

  // An unlocked building starts a timed upgrade, which hides its bubble and switches the panel to
  // the upgrading view.
  if (type == 1) tellTutorial(26);
  level::playCue(n.Upgrade, true);
  selected->startUpgrade(kUpgradeMs);
  setNodeVisible(namedChild(selected->getBuildingNode(), n.bubble), false);
  showUpgradingPanel();
  return false;
}

// --- resource sites and the mine ---

void GMainGameScene::collectResource(CBaseNode* button, u32 counter, u32 amount, const NameId& cue) {
  // The site leaves the map on its first collection; a second queued press finds it gone.
  CBaseNode* site = button->getParent();
  if (site && !site->isVisible()) return;
  setNodeVisible(site, false);
  if (Truck) {
    // The counter indexes the truck's cargo values. Without a truck, the site still disappears,
    // but nothing is stored.
    Truck->cargo.values[counter] += amount;
    Truck->updateCargoText();
  }
  level::playCue(cue, false);
}

bool GMainGameScene::pressMineButton(CBaseNode* button) {
  const LevelNames& n = levelNames();
  const NameId name = button->getName();
  // The result is false only when the button is none of the three mine buttons.
  if (name == n.MineCollectButton) {
    // A second queued press finds no stone and pays nothing.
    if (!Mine->isStoneWaiting()) return true;
    Mine->collectStone(Truck);
    if (SelectedBuilding == Mine) setUpgradeButtonEnabled(true);
    return true;
  }
  if (name == n.MineStartButton) {
    if (Mine->isUpgrading()) return true;
    // The start button runs for kMineButtonRunMs rather than kSiteWorkMs, and it hides itself once
    // paid.
    if (Mine->payAndStart(Energy, kMineButtonRunMs)) button->setVisible(false);
    return true;
  }
  if (name == n.MineBuyButton) {
    const s32 price = GameConfig->getMinePurchasePrice();
    // A price of zero or below from the configuration makes the mine free.
    const u32 cost = price > 0 ? static_cast<u32>(price) : 0u;
    if (!Mine->isBought() && Money >= cost) {
      Money -= cost;
      Mine->onBought();
      // The panel lives in the interface scene.
      Mine->fillUpgradePanel(true, Interface);
      button->setVisible(false);
    }
    return true;
  }
  return false;
}

void GMainGameScene::pressConstructionButton(CBaseNode* button) {
  const LevelNames& n = levelNames();
  const NameId name = button->getName();
  QuestKind kind;
  u32 stone, wood;
  // A road costs 2 stones and a bridge costs 1 stone and 1 wood. They build quest kinds 3 and 4.
  if (name == n.ConstructRoadButton) {
    kind = 3;
    stone = 2;
    wood = 0;
  } else if (name == n.ConstructBridgeButton) {
    kind = 4;
    stone = 1;
    wood = 1;
  } else {
    return;
  }
  if (!Truck) return;
  GCargoCounters& cargo = Truck->cargo;
  if (cargo.values[GCargoCounters::Stone] < stone || cargo.values[GCargoCounters::Wood] < wood) return;
  // Only sites still broken and idle are built; with none the materials stay on the truck.
  bool started = false;
  // Every matching site starts, but the materials are taken only once. For example, with 3 stones
  // on the truck and two idle broken roads, both roads start and the truck keeps 1 stone.
  for (u32 i = 0; i < Quests.size(); ++i) {
    GQuestObjectNode* site = Quests[i];
    CBaseNode* look = site->getBuildingNode();
    if (site->getQuestKind() != kind || site->isUpgrading() || !look || !look->isVisible()) continue;
    // A mended bridge stays on the field with nothing left to build.
    if (auto* repair = dynamic_cast<GQuestRepairSiteNode*>(site); repair && !repair->currentCost().offered) continue;
    site->startUpgrade(kConstructionMs);
    started = true;
  }
  if (!started) return;
  cargo.takeFrom(GCargoCounters::Stone, stone);
  cargo.takeFrom(GCargoCounters::Wood, wood);
  Truck->updateCargoText();
  button->setVisible(false);
}

// --- help panel, weather shop, game menu ---

void GMainGameScene::openHelpPanel() {
  const LevelNames& n = levelNames();
  level::playCue(n.Help_paper, false);
  level::setNodeState(hudNode(n.helpPanel), n.open);
  CBaseNode* pause = hudNode(n.pause_text);
  setNodeVisible(pause, true);
  level::setNodeState(pause, n.open);
  CBaseNode* weather = hudNode(n.helpPanelWeather);
  setNodeVisible(weather, true);
  level::setNodeState(weather, n.open);
  // Paused is set only after the panel has opened.
  Paused = true;
}

void GMainGameScene::closeHelpPanel() {
  const LevelNames& n = levelNames();
  // Paused is cleared before the panel closes.
  Paused = false;
  level::playCue(n.Help_paper, false);
  level::setNodeState(hudNode(n.helpPanel), n.close);
  setNodeVisible(hudNode(n.pause_text), false);
  CBaseNode* weather = hudNode(n.helpPanelWeather);
  setNodeVisible(weather, false);
  level::setNodeState(weather, n.close);
}

bool GMainGameScene::buyWeather(const NameId& button) {
  const LevelNames& n = levelNames();
  // A first or second event of 0 means no tutorial event.
  const ShopRow rows[] = {
      {n.buy_cloud, &GMainGameScene::CloudPrice, n.Buy_weather, WeatherEmptyCloud, 1, 2},
      {n.buy_sun, &GMainGameScene::SunPrice, n.Buy_weather_sun, WeatherSun, 7, 20},
      {n.buy_wind, &GMainGameScene::WindPrice, n.Buy_weather_wind, WeatherWind, 0, 0},
      {n.buy_rain, &GMainGameScene::RainPrice, n.Buy_weather_rain, WeatherRainCloud, 0, 0},
      {n.buy_partly_cloudy, &GMainGameScene::PeremCloudyPrice, n.Buy_weather, WeatherPartlyCloudy, 20, 0},
  };
  for (const ShopRow& row : rows) {
    if (button != row.button) continue;
    const u32 price = this->*row.price;
    CBaseNode* field = findChild(sceneChildName(), 1);
    // A refused purchase, whether for lack of money or of a field child, returns false and leaves
    // everything as it was.
    if (Money < price || !field) return false;
    level::playCue(row.cue, false);
    GGameController* controller = getGameController();
    const ContentKey empty;
    // Each new weather starts at (400, 150, 1) in the field child. Its depth is 0.1 above the
    // previous purchase's depth.
    auto* weather = new GWeatherNode(&empty, field, controller ? controller->getLevelSceneManager() : getSceneManager(),
                                     vector3df(400.0f, 150.0f, 1.0f), row.kind);
    weather->setDepth(WeatherDepth);
    WeatherDepth += 0.1f;
    Weathers.push_back(weather);
    Money -= price;
    // Both money and energy texts are refreshed with thousands separators.
    setNodeText(MoneyText, formatThousands(static_cast<s32>(Money), u','));
    setNodeText(EnergyText, formatThousands(static_cast<s32>(Energy), u','));
    // Only a cloud purchase returns the tutorial's answer: true when it takes event 1, or
    // otherwise event 2.
    if (row.kind == WeatherEmptyCloud) return tellTutorial(row.firstEvent) || tellTutorial(row.secondEvent);
    if (row.firstEvent) tellTutorial(row.firstEvent);
    if (row.secondEvent) tellTutorial(row.secondEvent);
    return false;
  }
  return false;
}

void GMainGameScene::openGameMenu() {
  const LevelNames& n = levelNames();
  // The press leaves the level for the game menu scene, using the NavFrom and NavTo cues.
  navigateTo(stringw(u"scenes/GameMenuScene.qscn"), true, n.NavFrom, n.NavTo);
}

}  // namespace game
