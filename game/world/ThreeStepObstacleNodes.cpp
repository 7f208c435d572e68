// The three-step weather obstacles.
#include "game/world/ThreeStepObstacleNodes.h"

#include "engine/core/Scalar.h"
#include "engine/core/SoundCuePlayer.h"
#include "engine/scene/ControlNode.h"
#include "engine/ui/SpriteNode.h"
#include "engine/ui/TextNode.h"
#include "game/buildings/BuildingNames.h"
#include "game/buildings/InterfaceParts.h"
#include "game/world/HitBounds.h"
#include "game/world/WorldServices.h"

namespace game {

using scene::CBaseNode;
using scene::CControlNode;

namespace {

// The swamp takes sun. Its anchor sits at the building's right edge minus 50, so a building at x
// 200 that is 120 wide anchors at 200 + 120 * 1.0 - 50 = 270. It shows a site icon, moves its
// highlight through hover2 and hover3, hides itself on the third step and plays no panel cue.
const ThreeStepObstacleKind kSwamp{0, "swamp", hit::kSwamp.width, hit::kSwamp.height, "_swamp", "swamp", "Swamp",
                                   WeatherSun, 1.0f, 50.0f, "sun", "swamp", {"num1", "num2", "num3"}, true, false,
                                   nullptr};
// The hurricane also takes sun and hides on the third step. Its anchor is 65 in from the right
// edge, and it shows no site icon and keeps a single highlight.
const ThreeStepObstacleKind kHurricane{8, "corn0", hit::kHurricane.width, hit::kHurricane.height, "_hurricane",
                                       "hurricane_on_the_road", "Hurricane",
                                       WeatherSun, 1.0f, 65.0f, "sun", nullptr, {"num1", "num2", "num3"}, false,
                                       false, nullptr};
// The fire takes rain and anchors at the middle of its building (share 0.5, no inset). It goes out
// instead of hiding, and it plays the "Fire" cue each time its panel is filled.
const ThreeStepObstacleKind kFire{9, "fire", hit::kFire.width, hit::kFire.height, "_fire", "fire_on_the_road",
                                  "FireOnTheRoad",
                                  WeatherRainCloud, 0.5f, 0.0f, "rain", "fire", {"fire1", "fire2", "fire3"}, false,
                                  true, "Fire"};

// Interned names of the shared upgrade panel's parts; tmp holds the three icon places.
struct PanelNames {
  NameId upgrade, podl_weather, temp, tmp[3], yes, object_name, icon, hover2, hover3;
};
// A function-local static, so the names are built once on the first call and shared by every
// obstacle.
const PanelNames& panelNames() {
  static const PanelNames n{NameId("upgrade"),
                            NameId(interface_parts::kSiteArea),
                            NameId(interface_parts::kSiteAreaStart),
                            {NameId(interface_parts::kSitePlaces[0]), NameId(interface_parts::kSitePlaces[1]),
                             NameId(interface_parts::kSitePlaces[2])},
                            NameId("yes"),
                            NameId("object_name"),
                            NameId("icon"),
                            NameId("hover2"),
                            NameId("hover3")};
  return n;
}

// Place i goes to temp.x + 50 * i, so a temp at x 100 gives icon places at 100, 150 and 200.
constexpr f32 kIconSpacing = 50.0f;

// Hides each child the node reports; the node's own visibility is left alone.
void hideChildren(CBaseNode* node) {
  for (u32 i = 0; i < node->getChildCount(); ++i) node->getChild(i)->setVisible(false);
}

}  // namespace

// The three subclasses pass the file-level constants, which live for the whole run, so holding
// kind by reference outlives every node. questKind and cropId are set before buildLook runs.
GThreeStepObstacleNode::GThreeStepObstacleNode(const ContentKey* key, CBaseNode* parentNode,
                                               scene::CSceneManager* manager, CControlNode* levelNode,
                                               const ThreeStepObstacleKind& obstacle)
    : GQuestObjectNode(key, parentNode, manager), kind(obstacle) {
  questKind = kind.questKind;
  cropId = kind.siteName;
  buildLook(levelNode, kind.width, kind.height, kind.nameSuffix, kind.look);
  displayName = dictionaryText(kind.titleKey);
}

// Gives (0, 0) while there is no building. For the fire, a building at x 300 that is 80 wide
// anchors at 300 + 80 * 0.5 - 0 = 340.
vector2d<s32> GThreeStepObstacleNode::getAnchorPosition() const {
  if (!buildingNode) return {0, 0};
  const vector3df& p = buildingNode->getPosition();
  const vector3df& b = buildingNode->getBounds();
  return {truncateToCoordinate(p.x + b.x * kind.anchorShare - kind.anchorInset), truncateToCoordinate(p.y)};
}

// The bubble is the gate. advanceStep shows it again after the first and second steps, and the
// fire's third step hides it, so a gone-out fire takes no more weather.
bool GThreeStepObstacleNode::acceptsWeather(const GWeatherNode* weather) const {
  if (!weather || weather->getKind() != kind.weather) return false;
  CBaseNode* bubble = lookPart(names().bubble);
  return bubble && bubble->isVisible();
}

// Place i is ticked only when i < steps; with steps 2, places 0 and 1 are ticked and place 2 is
// not. A missing place is skipped.
void GThreeStepObstacleNode::writeTicks(CBaseNode* weatherArea, s32 steps) const {
  const PanelNames& p = panelNames();
  for (s32 i = 0; i < 3; ++i)
    if (CBaseNode* place = part(weatherArea, "podl_weather", p.tmp[i]))
      setPartVisible(place, "podl_weather", p.yes, i < steps);
}

// The flag is ignored. Each call rebuilds the area from scratch: it hides every child, lays the
// three places in a row at temp's x with place 0's y and z, and clones the weather icon's children
// into each place.
void GThreeStepObstacleNode::fillUpgradePanel(bool /*flag*/, CBaseNode* interfaceNode) {
  const PanelNames& p = panelNames();
  CBaseNode* upgrade = part(interfaceNode, "interface", p.upgrade);
  CBaseNode* area = part(upgrade, "upgrade", p.podl_weather);
  if (area) {
    area->setVisible(true);
    hideChildren(area);
    CBaseNode* temp = part(area, "podl_weather", p.temp);
    CBaseNode* places[3] = {part(area, "podl_weather", p.tmp[0]), part(area, "podl_weather", p.tmp[1]),
                            part(area, "podl_weather", p.tmp[2])};
    CBaseNode* icon = part(area, "podl_weather", NameId(kind.weatherIcon));
    // A missing temp or first place lays the row out from the origin instead.
    const vector3df t = temp ? temp->getPosition() : vector3df();
    const vector3df row = places[0] ? places[0]->getPosition() : vector3df();
    scene::CSpriteNode* iconSprite = scene::castToSpriteNode(icon);
    for (u32 i = 0; i < 3; ++i) {
      CBaseNode* place = places[i];
      if (!place) continue;
      // Emptied first, so filling again never stacks a second set of icon children.
      place->removeAllChildren();
      place->setVisible(true);
      place->setPosition(vector3df(t.x + kIconSpacing * static_cast<f32>(i), row.y, row.z));
      if (scene::CSpriteNode* sprite = scene::castToSpriteNode(place))
        if (iconSprite) sprite->setAtlasTexture(iconSprite->getAtlasTexture());
      if (icon) icon->cloneChildrenAndStatesInto(place);
    }
    // Past two steps the ticks stay as the icon draws them.
    if (step >= 0 && step <= 2) writeTicks(area, step);
  }
  // The title takes the dictionary name looked up at construction.
  if (CBaseNode* title = part(upgrade, "upgrade", p.object_name)) {
    if (scene::CTextNode* text = scene::castToTextNode(title)) text->setText(displayName);
    title->setVisible(true);
  }
  // Every site icon is hidden and only this obstacle's is shown again, so the hurricane leaves the
  // icon row empty.
  if (CBaseNode* icons = part(upgrade, "upgrade", p.icon)) {
    icons->setVisible(true);
    hideChildren(icons);
    if (kind.siteIcon) setPartVisible(icons, "upgrade", NameId(kind.siteIcon), true);
  }
  if (kind.panelCue)
    if (ISoundCuePlayer* player = getSoundCuePlayer()) player->play(NameId(kind.panelCue), false, 0);
}

// The order matters: if the replacement were renamed first, lookPart(hover) could find it and
// remove it.
void GThreeStepObstacleNode::swapHover(const NameId& next) {
  const BuildingNames& n = names();
  if (CBaseNode* hover = lookPart(n.hover)) hover->removeFromParent();
  if (CBaseNode* replacement = lookPart(next)) replacement->setName(n.hover);
}

// step counts the applications taken. The first two swap stage images and re-arm the bubble; the
// third finishes the obstacle. step grows on every call, so calls past the third change nothing
// but the count.
void GThreeStepObstacleNode::advanceStep(CBaseNode* interfaceNode) {
  const BuildingNames& n = names();
  const PanelNames& p = panelNames();
  // The shared panel is written only while it is this obstacle's own.
  CBaseNode* area = nullptr;
  if (selected) area = part(part(interfaceNode, "interface", p.upgrade), "upgrade", p.podl_weather);
  if (step == 0 || step == 1) {
    // For the fire, goesOut skips showing the next stage, so each step only hides the current one.
    setLookPartVisible(NameId(kind.stages[step]), false);
    if (!kind.goesOut) setLookPartVisible(NameId(kind.stages[step + 1]), true);
    setLookPartVisible(n.bubble, true);
    // The panel ticks match the steps taken after this one; the first application ticks one place.
    if (area) writeTicks(area, step + 1);
    // hover2 after the first application, hover3 after the second.
    if (kind.swapsHover) swapHover(step == 0 ? p.hover2 : p.hover3);
  } else if (step == 2) {
    // The fire stays in the scene as scenery: inactive, not hittable, and with no highlight, last
    // stage or bubble.
    if (kind.goesOut) {
      active = false;
      buildingNode->setCanBeHit(false);
      setLookPartVisible(n.hover, false);
      setLookPartVisible(NameId(kind.stages[2]), false);
      setLookPartVisible(n.bubble, false);
    } else {
      buildingNode->setVisible(false);
    }
  }
  ++step;
}

// Leaves the icon container itself visible and hides only this obstacle's site icon inside it.
void GThreeStepObstacleNode::hideWeatherPanel(CBaseNode* interfaceNode) {
  const PanelNames& p = panelNames();
  CBaseNode* upgrade = part(interfaceNode, "interface", p.upgrade);
  if (CBaseNode* area = part(upgrade, "upgrade", p.podl_weather)) {
    area->setVisible(false);
    hideChildren(area);
  }
  if (kind.siteIcon) setPartVisible(part(upgrade, "upgrade", p.icon), "upgrade", NameId(kind.siteIcon), false);
  setPartVisible(upgrade, "upgrade", p.object_name, false);
}

// Each subclass only chooses which constant table its node holds.
GQuestSwarmNode::GQuestSwarmNode(const ContentKey* key, CBaseNode* parentNode, scene::CSceneManager* manager,
                                 CControlNode* levelNode)
    : GThreeStepObstacleNode(key, parentNode, manager, levelNode, kSwamp) {}

GQuestHurricaneOnTheRoadNode::GQuestHurricaneOnTheRoadNode(const ContentKey* key, CBaseNode* parentNode,
                                                           scene::CSceneManager* manager, CControlNode* levelNode)
    : GThreeStepObstacleNode(key, parentNode, manager, levelNode, kHurricane) {}

GQuestFireOnTheRoadNode::GQuestFireOnTheRoadNode(const ContentKey* key, CBaseNode* parentNode,
                                                 scene::CSceneManager* manager, CControlNode* levelNode)
    : GThreeStepObstacleNode(key, parentNode, manager, levelNode, kFire) {}

}  // namespace game
