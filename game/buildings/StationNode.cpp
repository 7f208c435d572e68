// The energy stations.
#include "game/buildings/StationNode.h"

#include "engine/core/Logger.h"
#include "engine/core/Scalar.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/TextNode.h"
#include "game/app/GameConfiguration.h"
#include "game/app/HudLayout.h"
#include "game/buildings/BuildingNames.h"
#include "game/world/NodeHelpers_internal.h"
#include "game/world/WorldServices.h"

namespace game {

using scene::CBaseNode;
using scene::CControlNode;

namespace {

// One row per station type 8, 9 and 10: type, weather kind, crop word, look prefix, name key, then
// the timer, scaffold, lock and mood offsets, and whether the mood mark is always placed. Only the
// wind row places the mood mark without the city. Row 0, the sun station, is the fallback layout
// for an unknown type.
constexpr StationProfile kProfiles[] = {
    {8, WeatherSun, "sun", "sunstation", "SunStation", {0, 0}, {0, -20}, {-30, 0}, {-30, 0}, false},
    {9, WeatherWind, "wind", "windstation", "WindStation", {-30, 0}, {-30, 0}, {-30, -20}, {-50, 0}, true},
    {10, WeatherLightningCloud, "lightning", "lightningstation", "LightningStation", {-30, -10}, {-30, -10},
     {-30, -20}, {-30, 0}, false}};

// Where the collected energy flies: the energy counter.
const vector3df kEnergyTarget(hud::kEnergyTargetX, hud::kEnergyTargetY, 0.0f);

// The look name is the prefix with the level appended, so the wind prefix and level 3 give
// "windstation3". Level 0 names the locked look.
stringc lookOf(const StationProfile& profile, u32 lookLevel) {
  stringc name(profile.lookPrefix);
  name.append(lookLevel);
  return name;
}

}  // namespace

// A linear search of the three rows, so any non-station type, such as a farm's, gives null.
const StationProfile* stationProfileOf(s32 buildingType) {
  for (const StationProfile& profile : kProfiles)
    if (profile.type == buildingType) return &profile;
  return nullptr;
}

GStantionNode::GStantionNode(const ContentKey* key, CBaseNode* parentNode, scene::CSceneManager* manager, s32 type,
                             u32 levelArg, CControlNode* levelNode, const GGameConfiguration& config)
    : GFarmNode(key, parentNode, manager), profile(stationProfileOf(type)), energyNode(nullptr) {
  const BuildingNames& n = names();
  // Only the level scene builds stations, always of a station type; another type gets the sun
  // station's layout and keeps its own type.
  if (!profile) profile = &kProfiles[0];
  // These children may be absent by design, so optionalPart is used and no miss is logged.
  if (levelNode && optionalPart(levelNode, n.withFactory)) withFactory = true;
  if (levelNode && optionalPart(levelNode, n.withCity)) withCity = true;
  buildingType = type;
  level = levelArg;

  const ContentKey empty;
  // Both nodes hang from the parent, not from the building node. The energy node only takes
  // presses while a harvest waits, so it starts unhittable.
  buildingNode = new CControlNode(&empty, parentNode, manager);
  energyNode = new CControlNode(&empty, parentNode, manager);
  energyNode->setCanBeHit(false);
  energyNode->setName(NameId(stringc("money") + nodeName));
  buildingNode->setName(NameId(nodeName));

  attachButtonPanel();
  // Hides panel children 1 and 2, leaving only the first button. The bound on the child count
  // keeps a short panel in range.
  for (u32 i = 1; i < 3 && i < buttonPanel->getChildCount(); ++i) buttonPanel->getChild(i)->setVisible(false);

  const stringc look = levelNode ? levelNode->getTemplateNameText() : stringc();
  // This default holds only when the look is neither one of the station's own looks nor a locked
  // look.
  income = 100.0f;
  if (withCity) {
    fillFromTemplate("farmSmile", moodMark);
    moodMark->setVisible(false);
  }
  cropId = profile->word;
  displayName = dictionaryText(profile->nameKey);
  // The level values of the station's own looks; any other look keeps the level argument.
  for (u32 l = 1; l <= 4; ++l)
    if (look == lookOf(*profile, l)) {
      takeRowValues(config, l);
      // takeRowValues keeps the old prices at level 4, so a station placed at level 4 reads its
      // prices from row 4 itself.
      if (l == 4) {
        const vector3df row = config.getBuildingRow(static_cast<u32>(buildingType), 4);
        nextMoneyPrice = truncateToUnsigned(row.x);
        nextEnergyPrice = truncateToUnsigned(row.y);
      }
    }

  // A locked look names the kind it sells, whatever the station's type.
  const StationProfile* lockedKind = nullptr;
  // Every kind is checked, so "windstation0" on a sun station copies "windstation1" and takes
  // income and prices from the wind type's row 1.
  for (const StationProfile& kind : kProfiles)
    if (look == lookOf(kind, 0)) {
      lockedKind = &kind;
      break;
    }
  // A locked station shows the lock and the closed picture, and hides the station picture and the
  // need bubble until it is bought.
  if (lockedKind) {
    level = 0;
    copyLook(lookOf(*lockedKind, 1));
    lockNode->setVisible(true);
    locked = true;
    setLookPartVisible(n.station, false);
    setLookPartVisible(n.close, true);
    setLookPartVisible(n.bubble, false);
    const vector3df row = config.getBuildingRow(static_cast<u32>(lockedKind->type), 1);
    income = row.z;
    nextMoneyPrice = truncateToUnsigned(row.x);
    nextEnergyPrice = truncateToUnsigned(row.y);
    if (lockedKind->type == BuildingType::LightningStation) CLogger::getInstance()->log("error", ELL_INFORMATION);
  } else {
    copyLook(look);
  }

  // Must follow the look copy, because the bounds come from the copied "station" picture. The
  // burst must be filled before showIncome, which reads its text child.
  fitToStation();
  fillFromTemplate("EnergyBurst", energyNode);
  showIncome();

  const vector3df place = levelNode ? levelNode->getPosition() : vector3df();
  buildingNode->setPosition(place);
  timerBar->setPosition(offsetBy(place, profile->timerOffset));
  scaffoldNode->setPosition(offsetBy(place, profile->scaffoldOffset));
  lockNode->setPosition(offsetBy(place, profile->lockOffset));
  // Without the city, only a profile with moodAlwaysPlaced positions the mood mark.
  if (withCity || profile->moodAlwaysPlaced) moodMark->setPosition(offsetBy(place, profile->moodOffset));
  energyNode->setPosition(offsetBy(place, vector2df(0.0f, 60.0f)));
}

GStantionNode::~GStantionNode() {
  if (energyNode) energyNode->drop();
  energyNode = nullptr;
}

// lookName changes only on success, so the logs of part name the template actually copied.
bool GStantionNode::copyLook(const stringc& name) {
  CBaseNode* source = findTemplate(name.c_str());
  if (!source) return false;
  source->cloneChildrenAndStatesInto(buildingNode);
  lookName = name;
  return true;
}

void GStantionNode::fitToStation() {
  CBaseNode* station = lookPart(names().station);
  if (!station) return;
  buildingNode->setBounds(station->getBounds());
  buildingNode->setPivotPoint(vector2df(0.0f, station->getPosition().y));
}

void GStantionNode::showIncome() {
  if (scene::CTextNode* text = scene::castToTextNode(part(energyNode, "EnergyBurst", names().moneyText)))
    text->setText(formatThousands(truncateToIntHeld(income), u','));
}

// Always answers true; a station has no timed work of its own here.
bool GStantionNode::run(u32 /*elapsedMs*/) { return true; }

// This node is hittable only between applyWeather and collectHarvest.
CBaseNode* GStantionNode::getHitNode() const { return energyNode; }

// A station whose type fell back to the sun profile never matches, because its type differs from
// the profile's.
bool GStantionNode::weatherMatches() const {
  return appliedWeather && appliedWeather->getKind() == profile->weather && buildingType == profile->type;
}

// A hidden bubble means locked, upgrading or a harvest waiting, and then no weather is taken.
bool GStantionNode::acceptsWeather(const GWeatherNode* weather) const {
  CBaseNode* bubble = lookPart(names().bubble);
  if (!weather || !bubble || !bubble->isVisible()) return false;
  return GFarmNode::acceptsWeather(weather);
}

void GStantionNode::updateWeatherHint() {
  if (!weatherMatches()) return;
  const BuildingNames& n = names();
  CBaseNode* inner = part(lookPart(n.bubble), lookName.c_str(), n.bubble);
  if (inner && inner->isVisible()) inner->setVisible(false);
}

// Answers 1 on a match, else 0. Presses move from the building to the energy node until
// collectHarvest swaps them back.
f32 GStantionNode::applyWeather() {
  if (!weatherMatches()) return 0.0f;
  const BuildingNames& n = names();
  if (energyNode->getChildCount() > 0) enterState(energyNode->getChild(0), n.MoneyBurst);
  setLookPartVisible(n.bubble, false);
  energyNode->setCanBeHit(true);
  buildingNode->setCanBeHit(false);
  harvestReady = true;
  buttonPanel->setVisible(true);
  return 1.0f;
}

void GStantionNode::collectHarvest() {
  const BuildingNames& n = names();
  CLogger::getInstance()->log("station finish progress", ELL_INFORMATION);
  CBaseNode* flyer = energyNode->getChildCount() > 0 ? energyNode->getChild(0) : nullptr;
  // Child 0 flies to the energy counter. Children 1 and 2 play their text state.
  aimBurst(flyer, kEnergyTarget);
  enterState(flyer, n.moneyAnim);
  for (u32 i = 1; i < 3 && i < energyNode->getChildCount(); ++i) enterState(energyNode->getChild(i), n.moneyText);
  buildingNode->setCanBeHit(true);
  energyNode->setCanBeHit(false);
  harvestReady = false;
  CBaseNode* bubble = lookPart(n.bubble);
  if (bubble) bubble->setVisible(true);
  // Shown again through setPartVisible, which also logs a missing bubble.
  setPartVisible(bubble, lookName.c_str(), n.bubble, true);
  buttonPanel->setVisible(false);
}

// With x 200 and width 180, wind anchors at 290, lightning at 300 and 25 higher, and the other
// types at 290, which is 90 left of the right edge.
vector2d<s32> GStantionNode::getAnchorPosition() const {
  if (!buildingNode) return {0, 0};
  const vector3df& p = buildingNode->getPosition();
  const f32 w = buildingNode->getBounds().x;
  switch (buildingType) {
    case BuildingType::WindStation:
      return {truncateToCoordinate(p.x + w / 2.0f), truncateToCoordinate(p.y)};
    case BuildingType::LightningStation:
      return {truncateToCoordinate(p.x + w / 2.0f + 10.0f), truncateToCoordinate(p.y - 25.0f)};
    default:
      return {truncateToCoordinate(p.x + w - 90.0f), truncateToCoordinate(p.y)};
  }
}

// From level 3, row 4 gives the income, and the prices are then cleared.
void GStantionNode::upgradeLevel(const GGameConfiguration& config) {
  if (level >= 4) return;
  takeRowValues(config, level + 1);
  // The last level has nothing left to buy.
  if (level == 4) nextMoneyPrice = nextEnergyPrice = 0;
  showIncome();
}

void GStantionNode::showNextLevelLook() {
  if (level >= 4) return;
  const BuildingNames& n = names();
  const stringc look = lookOf(*profile, level + 1);
  CBaseNode* source = findTemplate(look.c_str());
  // Without the next look the station keeps its present one.
  if (!source) return;
  // Taken before the children are cleared, since the hover part is among them.
  const NameId hoverState = hoverStateToKeep(true);
  buildingNode->removeAllChildren();
  source->cloneChildrenAndStatesInto(buildingNode);
  lookName = look;
  fitToStation();
  if (hoverState != NameId()) enterState(lookPart(n.hover), hoverState);
  setLookPartVisible(n.bubble, false);
  // The panel rides on the building node whose children were just removed, so it is attached
  // again.
  attachButtonPanel();
}

}  // namespace game
