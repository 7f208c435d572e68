// The resource sites.
#include "game/world/ResourceSiteNodes.h"

#include "engine/core/SoundCuePlayer.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/NodeState.h"
#include "engine/ui/SpriteNode.h"
#include "game/buildings/BuildingNames.h"
#include "game/buildings/InterfaceParts.h"
#include "game/world/HitBounds.h"
#include "game/world/WorldServices.h"

namespace game {

using scene::CBaseNode;

namespace {

// Dam of stones: takes a lightning cloud, adds 2 stones to the truck and stays active after its
// step.
const MaterialSiteProfile kDamOfStones{
    2, 15, "dam_of_stones", "DamOfStones", hit::kDamOfStones.width, hit::kDamOfStones.height, "_dam_of_stones",
    "dam_of_stones",
    WeatherLightningCloud, -45.0f, -30.0f, "CollectStonesButton", GCargoCounters::Stone, 2, "Collect_stone",
    "lightning", -1000.0f, false};
// Forest: takes wind, adds 1 wood and retires after its step.
const MaterialSiteProfile kForest{
    11, kNoBuildingType, "tree", "Forest", hit::kForest.width, hit::kForest.height, "_forest", "forest", WeatherWind,
    -100.0f, 60.0f,
    "CollectForestButton", GCargoCounters::Wood, 1, "Collect_wood", "wind", -100.0f, true};

struct SiteNames {
  NameId num1, upgrade, podl_weather, temp, tmp1, MilkButton, buttons, OverworkMilkButton;
};
// The names are built once, on the first call, and shared by all resource sites.
const SiteNames& siteNames() {
  static const SiteNames n{NameId("num1"),
                           NameId("upgrade"),
                           NameId(interface_parts::kSiteArea),
                           NameId(interface_parts::kSiteAreaStart),
                           NameId(interface_parts::kSitePlaces[0]),
                           NameId("MilkButton"),
                           NameId("buttons"),
                           NameId("OverworkMilkButton")};
  return n;
}

bool takesWeather(const GWeatherNode* weather, const CBaseNode* bubble, WeatherKind kind) {
  // A hidden bubble refuses every weather. updateWeatherHint hides it when an application starts,
  // and advanceStep hides it for good.
  return weather && bubble && bubble->isVisible() && weather->getKind() == kind;
}

}  // namespace

// --- dam of stones and forest ---

GQuestMaterialSiteNode::GQuestMaterialSiteNode(const ContentKey* key, CBaseNode* parentNode,
                                               scene::CSceneManager* manager, CBaseNode* levelNode,
                                               const MaterialSiteProfile& siteProfile)
    : GQuestObjectNode(key, parentNode, manager),
      profile(siteProfile),
      collectButton(nullptr),
      collectCue(siteProfile.cue) {
  questKind = profile.questKind;
  buildingType = profile.buildingType;
  cropId = profile.name;
  buildLook(levelNode, profile.width, profile.height, profile.suffix, profile.look);
  // Looked up once; it is null when the look lacks the button, and every later use checks for
  // that.
  collectButton = lookPart(NameId(profile.collectButton));
  displayName = dictionaryText(profile.displayKey);
}

vector2d<s32> GQuestMaterialSiteNode::getAnchorPosition() const {
  return anchorFromRight(profile.anchorDx, profile.anchorDy);
}

bool GQuestMaterialSiteNode::acceptsWeather(const GWeatherNode* weather) const {
  return takesWeather(weather, optionalPart(buildingNode, names().bubble), profile.weather);
}

void GQuestMaterialSiteNode::showOverwork(const vector3df& cursor) {
  const BuildingNames& n = names();
  CBaseNode* bg = collectButton ? part(collectButton, profile.collectButton, n.bg) : nullptr;
  if (!bg) return;
  // The cursor over the button's background plays Hit. Otherwise Move is entered only when the
  // current state is something else.
  if (bg->isPointInside(cursor)) {
    enterState(bg, n.Hit);
    return;
  }
  const scene::CNodeState* state = bg->getCurrentState();
  if (!state || state->getName() != n.Move) enterState(bg, n.Move);
}

void GQuestMaterialSiteNode::fillUpgradePanel(bool /*flag*/, CBaseNode* interfaceNode) {
  const SiteNames& s = siteNames();
  CBaseNode* upgrade = part(interfaceNode, "interface", s.upgrade);
  // The area is shown with every child hidden, and then only the first slot is filled.
  CBaseNode* area = part(upgrade, "upgrade", s.podl_weather);
  if (area) {
    area->setVisible(true);
    for (u32 i = 0; i < area->getChildCount(); ++i) area->getChild(i)->setVisible(false);
    CBaseNode* temp = part(area, "podl_weather", s.temp);
    CBaseNode* slot = part(area, "podl_weather", s.tmp1);
    CBaseNode* icon = part(area, "podl_weather", NameId(profile.weatherIcon));
    if (temp && slot) {
      // The slot is emptied first, so repeated fills do not pile up cloned icons.
      slot->removeAllChildren();
      slot->setVisible(true);
      const vector3df& p = slot->getPosition();
      // The slot moves to the start marker's x and keeps its own y and z.
      slot->setPosition(vector3df(temp->getPosition().x, p.y, p.z));
      if (icon) {
        scene::CSpriteNode* target = scene::castToSpriteNode(slot);
        scene::CSpriteNode* source = scene::castToSpriteNode(icon);
        // The slot takes the weather icon's atlas and a copy of its children and states.
        if (target && source) target->setAtlasTexture(source->getAtlasTexture());
        icon->cloneChildrenAndStatesInto(slot);
      }
    }
  }
  showTitleAndIcon(interfaceNode, profile.name);
}

void GQuestMaterialSiteNode::advanceStep(CBaseNode* /*interfaceNode*/) {
  const BuildingNames& n = names();
  setLookPartVisible(n.bubble, false);
  setLookPartVisible(siteNames().num1, false);
  if (collectButton) collectButton->setVisible(true);
  if (CBaseNode* hover = lookPart(n.hover)) {
    // The highlight is moved out of view at (-1000, -1000), using the profile's z.
    hover->setPosition(vector3df(-1000.0f, -1000.0f, profile.hoverZ));
    if (profile.retires) hover->setVisible(false);
  }
  // 5 is at least kRemovedStep, so the level scene drops the site from its quests.
  step = 5;
  if (profile.retires) active = false;
}

void GQuestMaterialSiteNode::hideWeatherPanel(CBaseNode* interfaceNode) { hideSitePanel(interfaceNode); }

void GQuestMaterialSiteNode::setCollectButtonHittable(bool value) {
  if (collectButton) collectButton->setCanBeHit(value);
}

void GQuestMaterialSiteNode::collectMaterial(GTruckNode* truck) {
  // The site disappears from the map; with a null truck the material is lost, but the cue still
  // plays.
  if (buildingNode) buildingNode->setVisible(false);
  if (truck) {
    // Adds the profile's amount, e.g. 2 stones for the dam, to the truck's counter and refreshes
    // its text.
    truck->cargo.values[profile.material] += profile.amount;
    truck->updateCargoText();
  }
  if (ISoundCuePlayer* player = getSoundCuePlayer()) player->play(collectCue, false, 0);
}

GQuestDamOfStonesNode::GQuestDamOfStonesNode(const ContentKey* key, CBaseNode* parentNode,
                                             scene::CSceneManager* manager, CBaseNode* levelNode)
    : GQuestMaterialSiteNode(key, parentNode, manager, levelNode, kDamOfStones) {}

GQuestForestNode::GQuestForestNode(const ContentKey* key, CBaseNode* parentNode, scene::CSceneManager* manager,
                                   CBaseNode* levelNode)
    : GQuestMaterialSiteNode(key, parentNode, manager, levelNode, kForest) {}

// --- cow ---

GQuestCowNode::GQuestCowNode(const ContentKey* key, CBaseNode* parentNode, scene::CSceneManager* manager,
                             CBaseNode* levelNode)
    : GQuestObjectNode(key, parentNode, manager) {
  const SiteNames& s = siteNames();
  // The cow leaves cropId empty, so hideSitePanel and hideLevelIcon skip its icon.
  buildingType = 11;
  buildLook(levelNode, hit::kCow.width, hit::kCow.height, "_cow", "cow");
  // The milk button stays hidden until a partly cloudy weather application ends in advanceStep.
  setLookPartVisible(s.MilkButton, false);
  // Without a "withFactory" child on the level node, the overwork milk button is hidden and
  // withFactory stays unchanged.
  if (levelNode && levelNode->findChild(names().withFactory, 1)) {
    withFactory = true;
  } else {
    setPartVisible(lookPart(s.buttons), "buttons", s.OverworkMilkButton, false);
  }
}

vector2d<s32> GQuestCowNode::getAnchorPosition() const { return anchorFromRight(-65.0f, 0.0f); }

bool GQuestCowNode::acceptsWeather(const GWeatherNode* weather) const {
  return takesWeather(weather, optionalPart(buildingNode, names().bubble), WeatherPartlyCloudy);
}

// The cow writes nothing into the panel.
void GQuestCowNode::fillUpgradePanel(bool /*flag*/, CBaseNode* /*interfaceNode*/) {}

// The step counter stays 0: the cow is never removed.
void GQuestCowNode::advanceStep(CBaseNode* /*interfaceNode*/) { setLookPartVisible(siteNames().MilkButton, true); }

}  // namespace game
