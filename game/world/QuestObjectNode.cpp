// The quest site base.
#include "game/world/QuestObjectNode.h"

#include "engine/core/Scalar.h"
#include "engine/scene/ControlNode.h"
#include "engine/ui/TextNode.h"
#include "game/buildings/BuildingNames.h"

namespace game {

using scene::CBaseNode;

// Starts with no quest kind, step 0, active, no kept node and not selected; derived constructors
// overwrite the kind and fill the building fields.
GQuestObjectNode::GQuestObjectNode(const ContentKey* key, CBaseNode* parentNode, scene::CSceneManager* manager)
    : GFarmNode(key, parentNode, manager),
      questKind(kNoQuestKind),
      step(0),
      active(true),
      ownedNode(nullptr),
      selected(false) {}

// Releases the single reference handed over through keepNode, if any.
GQuestObjectNode::~GQuestObjectNode() {
  if (ownedNode) ownedNode->drop();
}

// Drops the node kept so far before storing the new one, so the site holds at most one kept
// reference at a time; passing null just releases the old one.
void GQuestObjectNode::keepNode(CBaseNode* node) {
  if (ownedNode) ownedNode->drop();
  ownedNode = node;
}

void GQuestObjectNode::buildLook(const CBaseNode* levelNode, f32 width, f32 height, const char* suffix,
                                 const char* look) {
  // The building node gets an empty key; all of its content comes from the look template filled in
  // below.
  const ContentKey empty;
  buildingNode = new scene::CControlNode(&empty, getParent(), templateManager);
  // Without a level node the building keeps its default position.
  if (levelNode) buildingNode->setPosition(levelNode->getPosition());
  buildingNode->setBounds(vector3df(width, height, 0.0f));
  // The node name is the site's name plus the suffix, e.g. a nodeName of "site3" with "_cow" gives
  // "site3_cow".
  stringc name(nodeName);
  name += suffix;
  buildingNode->setName(NameId(name));
  fillFromTemplate(look, buildingNode);
  lookName = look;
}

// Example: position (100, 40), bounds width 200, dx -65, dy 0 gives (235, 40).
vector2d<s32> GQuestObjectNode::anchorFromRight(f32 dx, f32 dy) const {
  if (!buildingNode) return {0, 0};
  const vector3df& p = buildingNode->getPosition();
  const vector3df& b = buildingNode->getBounds();
  return {truncateToCoordinate(p.x + b.x + dx), truncateToCoordinate(p.y + dy)};
}

void GQuestObjectNode::hideSitePanel(CBaseNode* interfaceNode) const {
  const NameId upgradeName("upgrade");
  CBaseNode* upgrade = part(interfaceNode, "interface", upgradeName);
  if (!upgrade) return;
  // The area and each of its children are hidden, leaving nothing from an earlier fill visible.
  if (CBaseNode* area = part(upgrade, "upgrade", NameId("podl_weather"))) {
    area->setVisible(false);
    for (u32 i = 0; i < area->getChildCount(); ++i) area->getChild(i)->setVisible(false);
  }
  // An empty name (the cow) names no icon.
  if (!cropId.empty())
    if (CBaseNode* icon = part(upgrade, "upgrade", NameId("icon"))) setPartVisible(icon, "icon", NameId(cropId), false);
  setPartVisible(upgrade, "upgrade", NameId("object_name"), false);
}

CBaseNode* GQuestObjectNode::showTitleAndIcon(CBaseNode* interfaceNode, const char* iconName) const {
  CBaseNode* upgrade = part(interfaceNode, "interface", NameId("upgrade"));
  if (!upgrade) return nullptr;
  if (CBaseNode* title = part(upgrade, "upgrade", NameId("object_name"))) {
    if (scene::CTextNode* text = scene::castToTextNode(title)) text->setText(displayName);
    title->setVisible(true);
  }
  if (CBaseNode* icon = part(upgrade, "upgrade", NameId("icon"))) {
    icon->setVisible(true);
    // Every icon is hidden first, so only the one named by iconName is left showing.
    for (u32 i = 0; i < icon->getChildCount(); ++i) icon->getChild(i)->setVisible(false);
    setPartVisible(icon, "icon", NameId(iconName), true);
  }
  return upgrade;
}

// No harvest by default; the city overrides it.
void GQuestObjectNode::collectHarvest() {}

// Top middle of the building: position (100, 40) with width 200 gives (200, 40).
vector2d<s32> GQuestObjectNode::getAnchorPosition() const {
  if (!buildingNode) return {0, 0};
  const vector3df& p = buildingNode->getPosition();
  const vector3df& b = buildingNode->getBounds();
  return {truncateToCoordinate(p.x + b.x / 2.0f), truncateToCoordinate(p.y)};
}

void GQuestObjectNode::updateWeatherHint() {
  // A site that asks for weather with its bubble refuses more until it shows the bubble again.
  if (CBaseNode* bubble = optionalPart(buildingNode, names().bubble)) bubble->setVisible(false);
}

// Sites without an override gain nothing from weather.
f32 GQuestObjectNode::applyWeather() { return 0.0f; }

// Sites without an override refuse every weather.
bool GQuestObjectNode::acceptsWeather(const GWeatherNode* /*weather*/) const { return false; }

bool GQuestObjectNode::hasVisibleNeed() const {
  return needIconShown();
}

void GQuestObjectNode::showOverwork(const vector3df& /*cursor*/) {}
void GQuestObjectNode::fillUpgradePanel(bool /*flag*/, CBaseNode* /*interfaceNode*/) {}
// cropId is set from the profile name by the site constructors; the cow leaves it empty.
stringc GQuestObjectNode::getLevelIconName() const { return cropId; }

void GQuestObjectNode::hideLevelIcon(CBaseNode* interfaceNode) const {
  const stringc name = getLevelIconName();
  // An empty name would match the icons that have no name.
  if (name.empty()) return;
  // Looks for "upgrade", then "icon", then the site's own icon below it.
  CBaseNode* icons = optionalPart(optionalPart(interfaceNode, NameId("upgrade")), NameId("icon"));
  if (CBaseNode* icon = optionalPart(icons, NameId(name))) icon->setVisible(false);
}

// No step change by default; each site that reacts to the end of a weather application overrides
// this.
void GQuestObjectNode::advanceStep(CBaseNode* /*interfaceNode*/) {}
void GQuestObjectNode::update(u32 /*elapsedMs*/) {}
void GQuestObjectNode::hideWeatherPanel(CBaseNode* /*interfaceNode*/) {}
void GQuestObjectNode::setCollectButtonHittable(bool /*value*/) {}

}  // namespace game
