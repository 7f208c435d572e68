// The building base.
#include "game/buildings/FarmNode.h"

#include "engine/core/Logger.h"
#include "engine/core/PropertyData.h"
#include "engine/core/Scalar.h"
#include "engine/core/SoundCuePlayer.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/KeyFrameAnimator.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/NodeState.h"
#include "engine/scene/SceneManager.h"
#include "game/app/GameConfiguration.h"
#include "game/buildings/BuildingNames.h"
#include "game/world/WeatherNode.h"

namespace game {

using scene::CBaseNode;
using scene::CControlNode;
using scene::CSceneManager;

namespace {

// Numbers the buildings for the whole run, so their names never repeat between levels.
u32 buildingCounter = 0;

// The child's id fills the high 32 bits and the source text's hash fills the low 32, so the same
// missing child is logged once for each source it is looked up under.
u64 missKey(const char* source, const NameId& child) {
  // FNV-1a over the source text: no allocation on the per-update paths that look children up.
  u32 hash = 2166136261u;
  for (const char* c = source; *c; ++c) hash = (hash ^ static_cast<u8>(*c)) * 16777619u;
  return (static_cast<u64>(static_cast<u32>(child.getId())) << 32) | hash;
}

const vector3df kUnitScale(1.0f, 1.0f, 1.0f);
// Button backgrounds under the cursor grow 10% in x and y in showOverwork; kUnitScale restores
// them.
const vector3df kHoverScale(1.1f, 1.1f, 1.0f);

}  // namespace

// Each building takes the next counter value for its name, "building0", "building1" and so on. The
// panels made here are children of parentNode, not of this node. buildingNode stays null here; a
// derived constructor such as the factory's creates it, and until then part reports the lookup and
// containsPoint returns false.
GFarmNode::GFarmNode(const ContentKey* key, CBaseNode* parentNode, CSceneManager* manager)
    : CBaseNode(key, parentNode, manager),
      buttonPanel(nullptr),
      withFactory(false),
      withCity(false),
      buildingNode(nullptr),
      timerBar(nullptr),
      scaffoldNode(nullptr),
      textNode(nullptr),
      moodMark(nullptr),
      buildingType(kNoBuildingType),
      upgradeElapsed(0.0f),
      upgradeDuration(0.0f),
      income(0.0f),
      level(0),
      nextMoneyPrice(0),
      nextEnergyPrice(0),
      templateManager(manager),
      appliedWeather(nullptr),
      locked(false),
      needsPaused(false),
      upgradeDisabled(false),
      needTimer(0.0f),
      lockNode(nullptr),
      upgradeProgress(0.0f),
      needIndex(0),
      harvestReady(false),
      halfwayPending(true) {
  const BuildingNames& n = names();
  nodeName = "building";
  nodeName.append(buildingCounter++);

  const ContentKey empty;
  buttonPanel = new CControlNode(&empty, parentNode, manager);
  moodMark = new CBaseNode(&empty, parentNode, manager);
  moodMark->setVisible(false);
  fillFromTemplate("farm_buttons", buttonPanel);
  buttonPanel->setVisible(false);
  // This z holds only while the panel sits under parentNode; attachButtonPanel moves it under the
  // building and sets 40.
  buttonPanel->setPositionZ(1500.0f);
  setPartVisible(buttonPanel, "farm_buttons", n.SellButton, false);
  struct Renamed {
    const NameId& child;
    const char* prefix;
  };
  // Each button's name takes the building's name after a prefix, as in "collectbuilding3", so
  // buttons of different buildings never share a name.
  for (const Renamed& r : {Renamed{n.CollectButton, "collect"}, Renamed{n.SellButton, "sell"},
                           Renamed{n.OverworkButton, "overwork"}})
    if (CBaseNode* button = part(buttonPanel, "farm_buttons", r.child))
      button->setName(NameId(stringc(r.prefix) + nodeName));

  textNode = new CBaseNode(&empty, parentNode, manager);
  timerBar = new CBaseNode(&empty, parentNode, manager);
  scaffoldNode = new CBaseNode(&empty, parentNode, manager);
  fillFromTemplate("farm_timing", timerBar);
  fillFromTemplate("building", scaffoldNode);
  fillFromTemplate("farm_text", textNode);
  timerBar->setVisible(false);
  scaffoldNode->setVisible(false);
  lockNode = new CBaseNode(&empty, parentNode, manager);
  fillFromTemplate("lock", lockNode);
  lockNode->setVisible(false);
}

// The building node made by a derived constructor is dropped here as well, together with every
// panel the base created.
GFarmNode::~GFarmNode() {
  for (CBaseNode* node : {static_cast<CBaseNode*>(buttonPanel), moodMark, textNode,
                          static_cast<CBaseNode*>(buildingNode), timerBar, scaffoldNode, lockNode})
    if (node) node->drop();
}

const stringw& GFarmNode::staticTypeName() {
  static const stringw typeName(u"GFarmNode");
  return typeName;
}
const stringw& GFarmNode::getTypeName() const { return staticTypeName(); }
const stringw& GFarmNode::getClassName() const { return staticTypeName(); }
s32 GFarmNode::getTypeId() const { return kFarmNodeClassId; }
bool GFarmNode::isKindOf(s32 classId) const { return classId == kFarmNodeClassId || CBaseNode::isKindOf(classId); }

// The copy takes this node's content key, copies this node's data and runs onLoaded. When a parent
// is given, the creation reference is dropped and the parent holds the node.
CBaseNode* GFarmNode::clone(CBaseNode* newParent, CSceneManager* manager) {
  if (!manager) manager = sceneManager;
  GFarmNode* copy = new GFarmNode(&getContentKey(), newParent, manager);
  copy->copyFrom(this, manager);
  copy->onLoaded();
  if (newParent) copy->drop();
  return copy;
}

// --- checked look-ups ---

CBaseNode* GFarmNode::part(CBaseNode* node, const char* source, const NameId& child) const {
  // A null node counts as a missing child and is reported the same way.
  CBaseNode* found = node ? node->findChild(child, 1) : nullptr;
  if (!found) reportMissing(source, child);
  return found;
}

// loggedMisses belongs to this building, so each source and child pair is warned about once per
// building. The list is searched linearly on every miss.
void GFarmNode::reportMissing(const char* source, const NameId& child) const {
  const u64 key = missKey(source, child);
  for (u32 i = 0; i < loggedMisses.size(); ++i)
    if (loggedMisses[i] == key) return;
  loggedMisses.push_back(key);
  stringc text(nodeName);
  text += ": \"";
  text += source;
  text += "\" has no child \"";
  text += child.getName();
  text += "\"";
  CLogger::getInstance()->log(text, ELL_WARNING);
}

// Unlike part, a missing child here is not logged, for parts that some looks lack, such as the
// workers.
CBaseNode* GFarmNode::optionalPart(CBaseNode* node, const NameId& child) {
  return node ? node->findChild(child, 1) : nullptr;
}

CBaseNode* GFarmNode::findTemplate(const char* name) const {
  CBaseNode* templates = templateManager ? templateManager->getTemplateCollection() : nullptr;
  return part(templates, "template collection", NameId(name));
}

// Returns false when the template or the target is missing; a missing template has already been
// logged by part.
bool GFarmNode::fillFromTemplate(const char* name, CBaseNode* target) const {
  CBaseNode* source = findTemplate(name);
  if (!source || !target) return false;
  source->cloneChildrenAndStatesInto(target);
  return true;
}

CBaseNode* GFarmNode::lookPart(const NameId& child) const { return part(buildingNode, lookName.c_str(), child); }

void GFarmNode::setLookPartVisible(const NameId& child, bool visible) const {
  setPartVisible(buildingNode, lookName.c_str(), child, visible);
}

CBaseNode* GFarmNode::getHitNode() const { return buildingNode; }

void GFarmNode::setPartVisible(CBaseNode* node, const char* source, const NameId& child, bool visible) const {
  if (CBaseNode* found = part(node, source, child)) found->setVisible(visible);
}

void GFarmNode::enterState(CBaseNode* node, const NameId& state) {
  if (node) node->setState(state, nullptr, NameId());
}

// --- operations ---

bool GFarmNode::run(u32 /*elapsedMs*/) {
  // The base class does nothing per update except log, and reports true.
  CLogger::getInstance()->log("update in FarmNode", ELL_INFORMATION);
  return true;
}

void GFarmNode::sendHarvestTo(const vector3df& /*target*/) {}
void GFarmNode::collectHarvest() {}
void GFarmNode::setupForLevel(CControlNode* /*levelNode*/, const GGameConfiguration& /*config*/) {}
void GFarmNode::updateWeatherHint() {}
f32 GFarmNode::applyWeather() { return 0.0f; }
void GFarmNode::upgradeLevel(const GGameConfiguration& /*config*/) {}
void GFarmNode::showNextLevelLook() {}
void GFarmNode::fillUpgradePanel(bool /*flag*/, CBaseNode* /*interfaceNode*/) {}

// The edges are excluded. A building at (100, 200) with bounds (150, 120) takes x from 101 to 249
// and y from 201 to 319.
bool GFarmNode::containsPoint(const vector2d<s32>& point) const {
  if (!buildingNode) return false;
  const vector3df& p = buildingNode->getPosition();
  const vector3df& b = buildingNode->getBounds();
  const f32 x = static_cast<f32>(point.x);
  const f32 y = static_cast<f32>(point.y);
  return p.x < x && x < p.x + b.x && p.y < y && y < p.y + b.y;
}

vector2d<s32> GFarmNode::getAnchorPosition() const {
  if (!buildingNode) return {0, 0};
  const vector3df& p = buildingNode->getPosition();
  const vector3df& b = buildingNode->getBounds();
  // The anchor sits 65 units left of the right edge, at the top: a building at x 100 that is 150
  // wide anchors at x 185.
  return {truncateToCoordinate(p.x + b.x - 65.0f), truncateToCoordinate(p.y)};
}

void GFarmNode::startUpgradeTimer(f32 durationMs) {
  upgradeDuration = durationMs;
  // Non-zero from the first moment, so isUpgrading holds at once.
  upgradeElapsed = 1.0f;
  timerBar->setVisible(true);
}

// Progress is elapsed over duration, so 4501 of 9000 ms draws the full bar at about half the width
// of the empty one. Returns true from the update in which the elapsed time reaches the duration.
bool GFarmNode::advanceUpgradeTimer(u32 elapsedMs) {
  const BuildingNames& n = names();
  upgradeElapsed += static_cast<f32>(elapsedMs);
  upgradeProgress = upgradeElapsed / upgradeDuration;
  CBaseNode* empty = part(timerBar, "farm_timing", n.timing_empty);
  CBaseNode* full = part(timerBar, "farm_timing", n.timing_full);
  if (empty && full) {
    vector3df bounds = empty->getBounds();
    bounds.x *= upgradeProgress;
    full->setBounds(bounds);
    full->refreshWorldTransform();
  }
  return upgradeDuration <= upgradeElapsed;
}

// The full bar is narrowed to zero before it is hidden, so the next timer starts from an empty
// bar.
void GFarmNode::resetUpgradeTimer() {
  upgradeDuration = 0.0f;
  upgradeElapsed = 0.0f;
  if (CBaseNode* full = part(timerBar, "farm_timing", names().timing_full)) {
    vector3df bounds = full->getBounds();
    bounds.x = 0.0f;
    full->setBounds(bounds);
    full->refreshWorldTransform();
  }
  timerBar->setVisible(false);
}

// The scaffold shows in front of and behind the building, and the workers are hidden until
// finishUpgrade.
void GFarmNode::startUpgrade(f32 durationMs) {
  const BuildingNames& n = names();
  startUpgradeTimer(durationMs);
  scaffoldNode->setVisible(true);
  enterState(part(scaffoldNode, "building", n.front), n.upgradeState);
  enterState(part(scaffoldNode, "building", n.behind), n.upgradeState);
  if (CBaseNode* workers = optionalPart(buildingNode, n.workers)) workers->setVisible(false);
}

// For a 10000 ms upgrade updated every 3000 ms, elapsed goes 1, 3001, 6001. The third update sees
// 6001 ≥ 5000 and changes the look, then adds its step to reach 9001, and the fourth update
// finishes.
bool GFarmNode::updateUpgrade(u32 elapsedMs) {
  // Tested before the step is added, so the look changes in the first update past half time.
  if (halfwayPending && upgradeDuration / 2.0f <= upgradeElapsed) {
    showNextLevelLook();
    halfwayPending = false;
  }
  const bool done = advanceUpgradeTimer(elapsedMs);
  // A step that runs from before half time to the end still leaves the new look.
  if (done && halfwayPending) {
    showNextLevelLook();
    halfwayPending = false;
  }
  return done;
}

void GFarmNode::finishUpgrade() {
  const BuildingNames& n = names();
  // Re-armed so that the next upgrade changes its look at its own half time.
  halfwayPending = true;
  resetUpgradeTimer();
  scaffoldNode->setVisible(false);
  // The workers come back only while the need list is at its first entry.
  if (needIndex == 0)
    if (CBaseNode* workers = optionalPart(buildingNode, n.workers)) workers->setVisible(true);
}

// A building row holds the money price in x, the energy price in y and the income in z. At level 2
// the income comes from row 2 and the next prices from row 3, truncated. Level 0 reads row 1 for
// both. From level 4 on, the prices keep their last values.
void GFarmNode::takeRowValues(const GGameConfiguration& config, u32 newLevel) {
  const u32 type = static_cast<u32>(buildingType);
  level = newLevel;
  income = config.getBuildingRow(type, newLevel == 0 ? 1 : newLevel).z;
  if (newLevel >= 4) return;
  const vector3df next = config.getBuildingRow(type, newLevel == 0 ? 1 : newLevel + 1);
  nextMoneyPrice = truncateToUnsigned(next.x);
  nextEnergyPrice = truncateToUnsigned(next.y);
}

// Keeps a running Move or Hit state. Any other state gives Hit only when fallbackHit is set, and
// no hover node or no current state gives an empty name even then.
NameId GFarmNode::hoverStateToKeep(bool fallbackHit) const {
  const BuildingNames& n = names();
  CBaseNode* hover = optionalPart(buildingNode, n.hover);
  scene::CNodeState* state = hover ? hover->getCurrentState() : nullptr;
  if (!state) return NameId();
  if (state->getName() == n.Move || state->getName() == n.Hit) return state->getName();
  return fallbackHit ? n.Hit : NameId();
}

bool GFarmNode::needIconShown() const {
  CBaseNode* bubble = optionalPart(buildingNode, names().bubble);
  if (!bubble) return false;
  // Any one visible child of the bubble counts as a shown need.
  for (u32 i = 0; i < bubble->getChildCount(); ++i)
    if (bubble->getChild(i)->isVisible()) return true;
  return false;
}

void GFarmNode::attachButtonPanel() {
  buttonPanel->setParent(buildingNode);
  buttonPanel->setPositionZ(40.0f);
}

// The building's world transform is refreshed first so the offset is taken from its current place.
// The first value of the burst's second key frame becomes the offset to the target with z 1: a
// building at (300, 400) and a target at (50, 20) give (-250, -380, 1).
void GFarmNode::aimBurst(CBaseNode* flyer, const vector3df& target) const {
  const BuildingNames& n = names();
  buildingNode->refreshWorldTransform();
  const vector3df w = buildingNode->getWorldPosition();
  scene::CNodeState* anim = flyer ? flyer->getState(n.moneyAnim) : nullptr;
  scene::CKeyFrameAnimator* animator =
      anim ? scene::animatorCast<scene::CKeyFrameAnimator>(anim->getAnimator(0)) : nullptr;
  if (animator && animator->getKeyFrames().size() > 1 && animator->getKeyFrames()[1].values.size() > 0) {
    makeVector3dProperty(animator->getKeyFrames()[1].values[0], vector3df(target.x - w.x, target.y - w.y, 1.0f));
  } else {
    reportMissing("MoneyBurst", n.moneyAnim);
  }
}

void GFarmNode::restoreNeedBubble() {
  // The need bubble is shown only when neither the mood mark nor a ripe harvest is showing.
  const bool show = !isMoodMarkShown() && !harvestReady;
  setLookPartVisible(names().bubble, show);
}

// Null weather is refused. Types 0 .. 2 take every kind, 8 only sun, 9 only wind, 10 only
// lightning cloud, and every other type none.
bool GFarmNode::acceptsWeather(const GWeatherNode* weather) const {
  if (!weather) return false;
  const WeatherKind kind = weather->getKind();
  switch (buildingType) {
    case 0:
    case 1:
    case 2:
      return true;
    case 8:
      return kind == WeatherSun;
    case 9:
      return kind == WeatherWind;
    case 10:
      return kind == WeatherLightningCloud;
    default:
      return false;
  }
}

void GFarmNode::showOverwork(const vector3df& cursor) {
  // Nothing is scaled while the panel is hidden.
  if (!buttonPanel->isVisible()) return;
  const BuildingNames& n = names();
  // Hit testing needs the world transforms of this update.
  auto hover = [&](CBaseNode* button) {
    CBaseNode* bg = part(button, "farm_buttons", n.bg);
    if (!bg) return false;
    const bool over = bg->isPointInside(cursor);
    bg->setScale(over ? kHoverScale : kUnitScale);
    return over;
  };
  // The buttons are found by position: child 0 is the collect button and child 2 the overwork
  // button, as in getCollectButton and getOverworkButton. The overwork bubble shows only while the
  // cursor is over a visible overwork button.
  const u32 count = buttonPanel->getChildCount();
  if (count > 0) hover(buttonPanel->getChild(0));
  if (count > 1) hover(buttonPanel->getChild(1));
  if (count > 2) {
    CBaseNode* overwork = buttonPanel->getChild(2);
    if (overwork->isVisible()) {
      const bool over = hover(overwork);
      setPartVisible(overwork, "overwork_bubble", n.overwork_bubble, over);
    }
  }
}

void GFarmNode::stopWork() {
  // While upgrading, under applied weather, locked or ripe, the building keeps its look. Otherwise
  // the bubble and workers are hidden and the mood mark shown; resumeWork below undoes this under
  // the same conditions.
  if (isUpgrading() || appliedWeather || locked || harvestReady) return;
  const BuildingNames& n = names();
  setLookPartVisible(n.bubble, false);
  if (CBaseNode* workers = optionalPart(buildingNode, n.workers)) workers->setVisible(false);
  moodMark->setVisible(true);
}

void GFarmNode::resumeWork() {
  if (isUpgrading() || appliedWeather || locked || harvestReady) return;
  const BuildingNames& n = names();
  setLookPartVisible(n.bubble, true);
  if (CBaseNode* workers = optionalPart(buildingNode, n.workers)) workers->setVisible(true);
  moodMark->setVisible(false);
}

// Acts only on a locked building. When both prices are met, lockA enters NewState1 and the cue
// plays only on the call that first shows it, so later calls do not restart either one.
void GFarmNode::setLockState(u32 money, u32 energy, GFarmNode* /*selected*/, u32 /*elapsedMs*/) {
  if (!locked) return;
  const BuildingNames& n = names();
  CBaseNode* lockA = part(lockNode, "lock", n.lockA);
  CBaseNode* lock = part(lockNode, "lock", n.lock);
  if (money >= nextMoneyPrice && energy >= nextEnergyPrice) {
    if (lockA && !lockA->isVisible()) {
      enterState(lockA, n.NewState1);
      lockA->setVisible(true);
      if (ISoundCuePlayer* player = getSoundCuePlayer()) player->play(n.Can_buy, true, 0);
    }
    if (lock) lock->setVisible(false);
  } else {
    if (lock) lock->setVisible(true);
    if (lockA) lockA->setVisible(false);
  }
}

// The crop id followed by the level, so "corn" at level 2 gives "corn2".
stringc GFarmNode::getLevelIconName() const {
  stringc name(cropId);
  name.append(level);
  return name;
}

// Stones and wood are not checked, and a building that is upgrading or under applied weather is
// never affordable.
bool GFarmNode::canAfford(u32 money, u32 energy, u32 /*stones*/, u32 /*wood*/) const {
  if (isUpgrading() || appliedWeather) return false;
  return money >= nextMoneyPrice && energy >= nextEnergyPrice;
}

CBaseNode* GFarmNode::getCollectButton() const {
  return buttonPanel->getChildCount() > 0 ? buttonPanel->getChild(0) : nullptr;
}

CBaseNode* GFarmNode::getOverworkButton() const {
  return buttonPanel->getChildCount() > 2 ? buttonPanel->getChild(2) : nullptr;
}

void GFarmNode::resetNeedTimer() {
  // The need timer keeps its value while the building is locked, paused or upgrading.
  if (locked || needsPaused || isUpgrading()) return;
  needTimer = 0.0f;
}

bool GFarmNode::isMoodMarkShown() const { return moodMark && moodMark->isVisible(); }

void GFarmNode::setButtonsHittable(bool value) {
  const u32 count = buttonPanel->getChildCount();
  // Only the three buttons, when present, are changed.
  for (u32 i = 0; i < count && i < 3; ++i) buttonPanel->getChild(i)->setCanBeHit(value);
}

// Types 8 .. 10 show their station. Every other type shows its first growth picture and indicator.
// Then the closed parts are hidden and the bubble and workers shown.
void GFarmNode::unlock() {
  const BuildingNames& n = names();
  lockNode->setVisible(false);
  locked = false;
  if (buildingType == 8 || buildingType == 9 || buildingType == 10) {
    setLookPartVisible(n.station, true);
  } else {
    setLookPartVisible(n.num[1], true);
    setLookPartVisible(n.indicator, true);
  }
  setLookPartVisible(n.indicator_close, false);
  setLookPartVisible(n.close, false);
  setLookPartVisible(n.bubble, true);
  if (CBaseNode* workers = optionalPart(buildingNode, n.workers)) workers->setVisible(true);
}

void registerFarmNode(scene::CNodeFactory& factory) {
  // Lets the node factory create a GFarmNode from its type name.
  factory.registerNodeType(GFarmNode::staticTypeName(), &scene::CNodeFactory::createNodeOf<GFarmNode>);
}

}  // namespace game
