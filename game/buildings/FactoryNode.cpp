// The factory.
#include "game/buildings/FactoryNode.h"

#include "engine/core/Scalar.h"
#include "engine/core/SoundCuePlayer.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/TextNode.h"
#include "game/app/GameConfiguration.h"
#include "game/buildings/BuildingNames.h"
#include "game/world/HitBounds.h"
#include "game/world/NodeHelpers_internal.h"
#include "game/world/WorldServices.h"

namespace game {

using scene::CBaseNode;
using scene::CControlNode;

namespace {

// Banana and ananas change places between the building types and the counters.
constexpr FactoryProduct kCrops[] = {
    {"corn", true, 0, GCargoCounters::CannedCorn},     {"grape", true, 0, GCargoCounters::CannedGrape},
    {"orange", true, 0, GCargoCounters::CannedOrange}, {"wheat", true, 0, GCargoCounters::CannedWheat},
    {"melon", true, 0, GCargoCounters::CannedMelon},   {"banana", true, 0, GCargoCounters::CannedBanana},
    {"ananas", true, 0, GCargoCounters::CannedAnanas}, {"coffe", true, 0, GCargoCounters::CannedCoffe}};
// The cow entry books cheese at a fixed cost of 100 whatever the farm's level, and has no picture,
// so acceptHarvest leaves every child of the collect button's "bg" hidden.
constexpr FactoryProduct kCow = {nullptr, false, 100, GCargoCounters::Cheese};
// Every type other than 0 .. 7 and kCowType costs nothing and books nothing, because
// collectProducts skips the Count counter.
constexpr FactoryProduct kNothing = {nullptr, false, 0, GCargoCounters::Count};
constexpr s32 kCowType = 11;

struct FactoryNames {
  NameId Factory, FactoryCollectButton, image, arrow, moveState, Factory_work, Collect_harv, upgrade,
      object_name, icon, factory;
};
// The names are built on the first call and the same object is returned afterwards, so the update
// paths do not rebuild NameIds.
const FactoryNames& factoryNames() {
  static const FactoryNames n{NameId("Factory"),      NameId("FactoryCollectButton"), NameId("image"),
                              NameId("arrow"),        NameId("moveState"),            NameId("Factory_work"),
                              NameId("Collect_harv"), NameId("upgrade"),              NameId("object_name"),
                              NameId("icon"),         NameId("factory")};
  return n;
}

// Returns null when there is no cue player. updateWeatherHint keeps the instance it gets and grabs
// it; the other callers drop the return value.
ISoundCueInstance* playCue(const NameId& cue) {
  ISoundCuePlayer* player = getSoundCuePlayer();
  return player ? player->play(cue, false, 0) : nullptr;
}

}  // namespace

// Types 0 .. 7 index kCrops directly, so type 3 gives the wheat entry. Type 11 gives kCow, and 8
// or -1 gives kNothing.
const FactoryProduct& factoryProductOf(s32 buildingType) {
  if (buildingType >= 0 && buildingType < static_cast<s32>(std::size(kCrops))) return kCrops[buildingType];
  return buildingType == kCowType ? kCow : kNothing;
}

// Unlike the farms, the factory builds its own building node from the "Factory" template. Where a
// level node is given, both that node and the inherited timer bar are moved to its position.
GFactoryNode::GFactoryNode(const ContentKey* key, CBaseNode* parentNode, scene::CSceneManager* manager,
                           CControlNode* levelNode)
    : GQuestObjectNode(key, parentNode, manager),
      collectButton(nullptr),
      working(false),
      sourceFarm(nullptr),
      workSound(nullptr) {
  const FactoryNames& f = factoryNames();
  questKind = kFactoryQuestKind;
  cropId = "factory";
  const ContentKey empty;
  buildingNode = new CControlNode(&empty, parentNode, manager);
  fillFromTemplate("Factory", buildingNode);
  lookName = "Factory";
  displayName = dictionaryText("Factory");
  if (levelNode) {
    buildingNode->setPosition(levelNode->getPosition());
    timerBar->setPosition(levelNode->getPosition());
  }
  collectButton = lookPart(f.FactoryCollectButton);
  // The button stays hidden until finishUpgrade, so nothing can be collected while canning runs.
  if (collectButton) collectButton->setVisible(false);
  // The base class's containsPoint and getAnchorPosition read these bounds.
  buildingNode->setBounds(vector3df(hit::kFactory.width, hit::kFactory.height, 0.0f));
  buildingNode->setName(f.Factory);
}

GFactoryNode::~GFactoryNode() {
  if (workSound) workSound->drop();
}

// The factory has nothing to do per update beyond its upgrade timer, so run always returns false.
bool GFactoryNode::run(u32 /*elapsedMs*/) { return false; }

void GFactoryNode::updateWeatherHint() {
  working = true;
  startUpgradeTimer(kFactoryProductionMs);
  // Any instance left from an earlier start is released before it is replaced, so the factory
  // holds at most one.
  if (workSound) workSound->drop();
  workSound = playCue(factoryNames().Factory);
  if (workSound) workSound->grab();
}

// No halfway look change and no scaffold: production is the timer alone.
bool GFactoryNode::updateUpgrade(u32 elapsedMs) { return advanceUpgradeTimer(elapsedMs); }

// Ends production: the collect button appears and the work sound is stopped and released. The text
// shows "x" plus the level copied from the farm, so level 3 gives "x3", and the text is hidden at
// level 1.
void GFactoryNode::finishUpgrade() {
  const FactoryNames& f = factoryNames();
  resetUpgradeTimer();
  working = false;
  if (collectButton) collectButton->setVisible(true);
  if (workSound) {
    workSound->stop(0);
    workSound->drop();
    workSound = nullptr;
  }
  playCue(f.Factory_work);
  if (CBaseNode* text = lookPart(names().text)) {
    text->setVisible(level > 1);
    if (level > 1) {
      stringw label(u"x");
      label += stringw(level);
      setText(text, label);
    }
  }
}

// The farm is remembered until collectProducts. The income is doubled now, so a farm earning 15
// pays 30 at collection.
u32 GFactoryNode::acceptHarvest(GFarmNode* farm, const GGameConfiguration& config) {
  sourceFarm = farm;
  const s32 type = farm->getBuildingType();
  // A missing collect button is logged once, at construction.
  CBaseNode* bg = collectButton ? part(collectButton, "Factory", names().bg) : nullptr;
  // Every product picture is hidden first so that only the current crop's picture is visible
  // afterwards.
  if (bg)
    for (u32 i = 0; i < bg->getChildCount(); ++i) bg->getChild(i)->setVisible(false);
  income = 2.0f * farm->getIncome();
  level = farm->getLevel();
  const FactoryProduct& product = factoryProductOf(type);
  if (product.picture && bg) setPartVisible(bg, "Factory", NameId(product.picture), true);
  return processingCost(farm, config);
}

u32 GFactoryNode::processingCost(const GFarmNode* farm, const GGameConfiguration& config) const {
  const FactoryProduct& product = factoryProductOf(farm->getBuildingType());
  // A level 3 wheat farm with a processing price of 5 costs 3 × 5 = 15. A cow costs 100 at any
  // level, and every other type costs 0.
  return product.costPerLevel ? farm->getLevel() * static_cast<u32>(config.getProcessingPrice()) : product.fixedCost;
}

bool GFactoryNode::collectProducts(GTruckNode* truck) {
  // Clearing sourceFarm below makes a second call return false, so the products are paid once.
  if (!sourceFarm) return false;
  const BuildingNames& n = names();
  const FactoryNames& f = factoryNames();
  const FactoryProduct& product = factoryProductOf(sourceFarm->getBuildingType());
  // The farm's level is the amount booked: a level 2 grape farm adds 2 to CannedGrape. Without a
  // truck, or for a type with no counter, nothing is booked, but the collect look is still reset.
  if (truck && product.counter != GCargoCounters::Count) truck->cargo.values[product.counter] += level;
  sourceFarm = nullptr;
  playCue(f.Collect_harv);
  if (collectButton) collectButton->setVisible(false);
  CBaseNode* moneyText = lookPart(n.moneyText);
  // The fractional part of the income is dropped, so 30.7 shows as "30".
  setText(moneyText, stringw(truncateToUnsigned(income)));
  enterState(moneyText, n.moneyText);
  enterState(lookPart(f.image), n.moneyText);
  if (CBaseNode* text = lookPart(n.text)) text->setVisible(false);
  return true;
}

// The flag is ignored. Every icon is hidden and then only "factory" is shown, so an icon left from
// another building does not stay visible.
void GFactoryNode::fillUpgradePanel(bool /*flag*/, CBaseNode* interfaceNode) {
  const FactoryNames& f = factoryNames();
  CBaseNode* upgrade = part(interfaceNode, "interface", f.upgrade);
  if (CBaseNode* name = part(upgrade, "upgrade", f.object_name)) {
    setText(name, displayName);
    name->setVisible(true);
  }
  CBaseNode* icon = part(upgrade, "upgrade", f.icon);
  if (!icon) return;
  icon->setVisible(true);
  for (u32 i = 0; i < icon->getChildCount(); ++i) icon->getChild(i)->setVisible(false);
  setPartVisible(icon, "upgrade", f.factory, true);
}

}  // namespace game
