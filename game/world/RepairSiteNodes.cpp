// The repair and construction sites.
#include "game/world/RepairSiteNodes.h"

#include "engine/scene/ControlNode.h"
#include "engine/ui/SoundNode.h"
#include "engine/ui/TextNode.h"
#include "game/buildings/BuildingNames.h"
#include "game/world/HitBounds.h"
#include "game/world/NodeHelpers_internal.h"
#include "game/world/WorldServices.h"

namespace game {

using scene::CBaseNode;

namespace {

// Broken road: 2 stone, "Repair" button, and no mended part, so its endStage hides the whole
// building instead of swapping parts.
const RepairSiteProfile kBrokenRoad{3, 16, "road", hit::kBrokenRoad.width, hit::kBrokenRoad.height,
                                    "_broken_road", "broken_road", "BrokenRoad", -50.0f, -10.0f,
                                    {2, 0, 0, 0, "Repair", true}};
// Broken bridge: 3 stone and 1 wood; the end shows "bridge1", hides "bridge" and renames the site
// with the "Bridge" key.
const RepairSiteProfile kBrokenBridge{4, 17, "bridge", hit::kBrokenBridge.width, hit::kBrokenBridge.height,
                                      "_broken_bridge", "broken_bridge", "BrokenBridge", -20.0f, -10.0f,
                                      {3, 1, 0, 0, "Repair", true}, "bridge1", "bridge", "Bridge"};
// Port: 2 wood and 1000 money; the end shows "port1" and hides nothing, and the name stays since
// no mended key is given.
const RepairSiteProfile kPort{5, 18, "port", hit::kPort.width, hit::kPort.height, "_port", "port", "Port", 25.0f,
                              -10.0f, {0, 2, 1000, 0, "Repair", true}, "port1"};
// The lighthouse's kind, type and display name follow its level node; its costs are its stages'.
const RepairSiteProfile kLighthouse{16, kLighthouseBuiltType, "lighthouse", hit::kLighthouse.width,
                                    hit::kLighthouse.height, "_lighthouse", "lighthouse", "Lighthouse", -50.0f, -10.0f,
                                    {0, 0, 0, 0, "Run", false}};
// The lighthouse's three costs: 5 stone to construct, 1000 energy to run, and a not-offered cost
// once nothing is left.
constexpr RepairCost kConstructLighthouse{5, 0, 0, 0, "Construct", true};
constexpr RepairCost kRunLighthouse{0, 0, 0, 1000, "Run", true};
constexpr RepairCost kNothingLeft{0, 0, 0, 0, "Run", false};

struct RepairNames {
  NameId upgrade, podl_weather, upgr_button, text_center, bg_dark, stone, wood, money, energy, lighthouse0,
      lighthouse1, light, hover1, hover2, _hover;
};
// The names are built once, on the first call, and shared by every repair site after that.
const RepairNames& repairNames() {
  static const RepairNames n{NameId("upgrade"),     NameId("podl_weather"), NameId("upgr_button"),
                             NameId("text_center"), NameId("bg_dark"),      NameId("stone"),
                             NameId("wood"),        NameId("money"),        NameId("energy"),
                             NameId("lighthouse0"), NameId("lighthouse1"),  NameId("light"),
                             NameId("hover1"),      NameId("hover2"),       NameId("_hover")};
  return n;
}

// A null part name gives an empty NameId, which is what a profile without a mended or broken part
// produces.
NameId partName(const char* name) { return name ? NameId(name) : NameId(); }

// The site whose workers' sound is on: only one plays at a time.
GQuestRepairSiteNode* workersSoundSite = nullptr;

}  // namespace

// --- the work timer ---

GQuestWorkSiteNode::GQuestWorkSiteNode(const ContentKey* key, CBaseNode* parentNode, scene::CSceneManager* manager,
                                       const char* cue)
    : GQuestObjectNode(key, parentNode, manager), sound(nullptr) {
  const ContentKey empty;
  // The sound node is a child of this site and is also kept through keepNode, so the site drops
  // its reference when destroyed.
  sound = new scene::CSoundNode(&empty, this, manager);
  sound->setSoundCueName(NameId(cue));
  keepNode(sound);
}

// 65 units left of the building's right edge, at its top.
vector2d<s32> GQuestWorkSiteNode::getAnchorPosition() const { return anchorFromRight(-65.0f, 0.0f); }

// No look change at half time, unlike the buildings.
bool GQuestWorkSiteNode::updateUpgrade(u32 elapsedMs) { return advanceUpgradeTimer(elapsedMs); }

void GQuestWorkSiteNode::placeTimerBar(const CBaseNode* levelNode, f32 dx, f32 dy) {
  // Without a level node the timer bar stays where it is.
  if (!levelNode) return;
  const vector3df& p = levelNode->getPosition();
  timerBar->setPosition(vector3df(p.x + dx, p.y + dy, p.z));
}

void GQuestWorkSiteNode::setSoundPlaying(bool value) { sound->setPlay(value); }

// --- repair sites ---

bool RepairCost::coveredBy(u32 haveMoney, u32 haveEnergy, u32 haveStone, u32 haveWood) const {
  // Each counter must cover its own share, and a zero share always passes. The parameters come in
  // money, energy, stone, wood order, unlike the fields.
  return haveStone >= stone && haveWood >= wood && haveMoney >= money && haveEnergy >= energy;
}

// The profile is held by reference; the profiles passed in are namespace-scope constants that
// outlive every node.
GQuestRepairSiteNode::GQuestRepairSiteNode(const ContentKey* key, CBaseNode* parentNode, scene::CSceneManager* manager,
                                           CBaseNode* levelNode, const RepairSiteProfile& siteProfile)
    : GQuestWorkSiteNode(key, parentNode, manager, "Workers"),
      profile(siteProfile),
      mendedName(partName(siteProfile.mendedPart)),
      brokenName(partName(siteProfile.brokenPart)) {
  questKind = profile.questKind;
  buildingType = profile.buildingType;
  cropId = profile.name;
  // The base fields are filled from the profile before the look is built, so the look and panel
  // see this site's kind, type and name.
  buildLook(levelNode, profile.width, profile.height, profile.suffix, profile.look);
  placeTimerBar(levelNode, profile.timerDx, profile.timerDy);
}

GQuestRepairSiteNode::~GQuestRepairSiteNode() {
  // Clears the shared pointer so a later start never reaches a destroyed site.
  if (workersSoundSite == this) workersSoundSite = nullptr;
}

void GQuestRepairSiteNode::startUpgrade(f32 durationMs) {
  // The timer always starts; only stages with workers show them and turn the sound on, so the
  // lighthouse run stays silent.
  startUpgradeTimer(durationMs);
  if (!stageHasWorkers()) return;
  setLookPartVisible(names().workers, true);
  // Silences whichever other site was playing, keeping one workers' sound at a time.
  if (workersSoundSite && workersSoundSite != this) workersSoundSite->setSoundPlaying(false);
  workersSoundSite = this;
  setSoundPlaying(true);
}

void GQuestRepairSiteNode::stopWorkers() {
  setSoundPlaying(false);
  if (workersSoundSite == this) workersSoundSite = nullptr;
}

void GQuestRepairSiteNode::finishUpgrade() {
  // The timer is reset before endStage, which derived sites override to change their look.
  resetUpgradeTimer();
  endStage();
}

// A site with a mended look shows it (the ruin's lamp and the workers go); the broken road
// leaves the field with all it holds.
void GQuestRepairSiteNode::endStage() {
  stopWorkers();
  // A site without a mended part, the broken road, is hidden as a whole, and nothing else changes.
  if (!profile.mendedPart) {
    if (buildingNode) buildingNode->setVisible(false);
    return;
  }
  setLookPartVisible(mendedName, true);
  if (profile.brokenPart) setLookPartVisible(brokenName, false);
  // The progress indicator and the workers go with the broken look.
  for (const NameId& gone : {names().indicator, names().workers})
    if (CBaseNode* p = optionalPart(buildingNode, gone)) p->setVisible(false);
  if (profile.mendedKey) displayName = dictionaryText(profile.mendedKey);
}

RepairCost GQuestRepairSiteNode::currentCost() const {
  RepairCost cost = profile.cost;
  // Once the mended part shows, the stage counts as done; e.g. a port showing "port1" offers
  // nothing, and the panel hides its button.
  const CBaseNode* mended = profile.mendedPart ? optionalPart(buildingNode, mendedName) : nullptr;
  if (mended && mended->isVisible()) cost.offered = false;
  return cost;
}

void GQuestRepairSiteNode::fillUpgradePanel(bool /*flag*/, CBaseNode* interfaceNode) {
  // While the work runs the panel keeps what it shows.
  if (isUpgrading()) return;
  const RepairNames& r = repairNames();
  CBaseNode* upgrade = showTitleAndIcon(interfaceNode, profile.name);
  CBaseNode* area = part(upgrade, "upgrade", r.podl_weather);
  if (area)
    for (u32 i = 0; i < area->getChildCount(); ++i) area->getChild(i)->setVisible(false);
  CBaseNode* button = part(interfaceNode, "interface", r.upgr_button);
  const RepairCost cost = currentCost();
  // With nothing offered, both the cost area and the button disappear.
  if (!cost.offered) {
    if (area) area->setVisible(false);
    if (button) button->setVisible(false);
    return;
  }
  if (area) {
    area->setVisible(true);
    struct Row {
      // Refers to the names held by repairNames, which outlive the loop.
      const NameId& name;
      u32 amount;
    };
    for (const Row& row : {Row{r.stone, cost.stone}, Row{r.wood, cost.wood}, Row{r.money, cost.money},
                           Row{r.energy, cost.energy}}) {
      // For the port (0 stone, 2 wood, 1000 money, 0 energy) only the wood and money rows appear.
      if (row.amount == 0) continue;
      CBaseNode* shownRow = part(area, "podl_weather", row.name);
      if (!shownRow) continue;
      shownRow->setVisible(true);
      setText(part(shownRow, "cost row", names().text), stringw(row.amount));
    }
  }
  if (!button) return;
  button->setVisible(true);
  // The label goes to the centre text and the side text is cleared; the button is made pressable
  // in its light look.
  setText(part(button, "upgr_button", r.text_center), dictionaryText(cost.label));
  setText(part(button, "upgr_button", names().text), stringw());
  button->setCanBeHit(true);
  setPartVisible(button, "upgr_button", names().bg, true);
  setPartVisible(button, "upgr_button", r.bg_dark, false);
}

bool GQuestRepairSiteNode::canAfford(u32 money, u32 energy, u32 stones, u32 wood) const {
  const RepairCost cost = currentCost();
  // The same three checks payAndStart makes before it takes anything.
  return !isUpgrading() && cost.offered && cost.coveredBy(money, energy, stones, wood);
}

void GQuestRepairSiteNode::hideWeatherPanel(CBaseNode* interfaceNode) { hideSitePanel(interfaceNode); }

bool GQuestRepairSiteNode::payAndStart(u32& money, u32& energy, GCargoCounters& cargo, f32 durationMs) {
  const RepairCost cost = currentCost();
  // Checking coverage first means the subtractions below never take more than the counters hold.
  if (isUpgrading() || !cost.offered ||
      !cost.coveredBy(money, energy, cargo.values[GCargoCounters::Stone], cargo.values[GCargoCounters::Wood]))
    return false;
  money -= cost.money;
  energy -= cost.energy;
  cargo.takeFrom(GCargoCounters::Stone, cost.stone);
  cargo.takeFrom(GCargoCounters::Wood, cost.wood);
  startUpgrade(durationMs);
  return true;
}

GQuestBrokenRoadNode::GQuestBrokenRoadNode(const ContentKey* key, CBaseNode* parentNode,
                                           scene::CSceneManager* manager, CBaseNode* levelNode)
    : GQuestRepairSiteNode(key, parentNode, manager, levelNode, kBrokenRoad) {
  // The display name comes from the profile's key, here "BrokenRoad".
  displayName = dictionaryText(profile.displayKey);
}

GQuestBrokenBridgeNode::GQuestBrokenBridgeNode(const ContentKey* key, CBaseNode* parentNode,
                                               scene::CSceneManager* manager, CBaseNode* levelNode)
    : GQuestRepairSiteNode(key, parentNode, manager, levelNode, kBrokenBridge) {
  displayName = dictionaryText(profile.displayKey);
}

// --- port ---

GQuestPortNode::GQuestPortNode(const ContentKey* key, CBaseNode* parentNode, scene::CSceneManager* manager,
                               CBaseNode* levelNode)
    : GQuestRepairSiteNode(key, parentNode, manager, levelNode, kPort) {
  displayName = dictionaryText(profile.displayKey);
}

// --- lighthouse ---

GQuestLighthouseNode::GQuestLighthouseNode(const ContentKey* key, CBaseNode* parentNode, scene::CSceneManager* manager,
                                           scene::CControlNode* levelNode)
    : GQuestRepairSiteNode(key, parentNode, manager, levelNode, kLighthouse), runOffered(true) {
  const RepairNames& r = repairNames();
  // Without a level node the template name is empty and the site is treated as already built.
  const NameId templateName = levelNode ? levelNode->getTemplateName() : NameId();
  const char* displayKey = "Lighthouse";
  // Both destroyed variants take quest kind 15 and the destroyed type, and show the ruin with its
  // indicator.
  if (templateName == NameId("lighthouse0") || templateName == NameId("lighthouse01")) {
    questKind = 15;
    buildingType = kLighthouseDestroyedType;
    setLookPartVisible(r.lighthouse0, true);
    setLookPartVisible(names().indicator, true);
    setLookPartVisible(r.lighthouse1, false);
    // The destroyed outline becomes the highlight the level scene drives; the built one waits.
    if (CBaseNode* built = lookPart(names().hover)) built->setName(r.hover2);
    if (CBaseNode* destroyed = lookPart(r.hover1)) destroyed->setName(names().hover);
    displayKey = "DestroyedLighthouse";
    // "lighthouse0" offers no run after its construction; "lighthouse01" does.
    runOffered = templateName == NameId("lighthouse01");
  } else {
    setLookPartVisible(r.lighthouse1, true);
    setLookPartVisible(names().indicator, false);
    setLookPartVisible(r.lighthouse0, false);
  }
  displayName = dictionaryText(displayKey);
}

RepairCost GQuestLighthouseNode::runCost() { return kRunLighthouse; }

RepairCost GQuestLighthouseNode::currentCost() const {
  // Destroyed: 5 stone to construct. Built: 1000 energy while the run is offered, then nothing.
  if (buildingType == kLighthouseDestroyedType) return kConstructLighthouse;
  return runOffered ? kRunLighthouse : kNothingLeft;
}

// Only the construction has workers; the run lights the lamp quietly.
bool GQuestLighthouseNode::stageHasWorkers() const { return buildingType == kLighthouseDestroyedType; }

void GQuestLighthouseNode::endStage() {
  const RepairNames& r = repairNames();
  // End of the run: no further run is offered and the lamp lights; the workers were never started.
  if (buildingType != kLighthouseDestroyedType) {
    runOffered = false;
    setLookPartVisible(r.light, true);
    return;
  }
  stopWorkers();
  setLookPartVisible(names().workers, false);
  setLookPartVisible(r.lighthouse1, true);
  setLookPartVisible(names().indicator, false);
  setLookPartVisible(r.lighthouse0, false);
  // After construction the site is built, so the next currentCost is the run or nothing, according
  // to runOffered.
  buildingType = kLighthouseBuiltType;
  displayName = dictionaryText("Lighthouse");
  // The built outline takes over the highlight.
  if (CBaseNode* destroyed = lookPart(names().hover)) destroyed->removeFromParent();
  if (CBaseNode* built = lookPart(r.hover2)) built->setName(names().hover);
}

}  // namespace game
