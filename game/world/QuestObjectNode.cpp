// The quest site base.
#include "game/world/QuestObjectNode.h"

#include "engine/scene/ControlNode.h"
#include "game/buildings/BuildingNames.h"

namespace game {

using scene::CBaseNode;

GQuestObjectNode::GQuestObjectNode(const ContentKey* key, CBaseNode* parentNode, scene::CSceneManager* manager)
    : GFarmNode(key, parentNode, manager),
      questKind(kNoQuestKind),
      step(0),
      active(true),
      ownedNode(nullptr),
      selected(false) {}

GQuestObjectNode::~GQuestObjectNode() {
  if (ownedNode) ownedNode->drop();
}

void GQuestObjectNode::keepNode(CBaseNode* node) {
  if (ownedNode) ownedNode->drop();
  ownedNode = node;
}

void GQuestObjectNode::collectHarvest() {}

vector2d<s32> GQuestObjectNode::getAnchorPosition() const {
  if (!buildingNode) return {0, 0};
  const vector3df& p = buildingNode->getPosition();
  const vector3df& b = buildingNode->getBounds();
  return {static_cast<s32>(p.x + b.x / 2.0f), static_cast<s32>(p.y)};
}

void GQuestObjectNode::updateWeatherHint() {
  // A site that asks for weather with its bubble refuses more until it shows the bubble again.
  if (CBaseNode* bubble = optionalPart(buildingNode, names().bubble)) bubble->setVisible(false);
}

f32 GQuestObjectNode::applyWeather() { return 0.0f; }

bool GQuestObjectNode::acceptsWeather(const GWeatherNode* /*weather*/) const { return false; }

bool GQuestObjectNode::hasVisibleNeed() const {
  return needIconShown();
}

void GQuestObjectNode::showOverwork(const vector3df& /*cursor*/) {}
void GQuestObjectNode::fillUpgradePanel(bool /*flag*/, CBaseNode* /*interfaceNode*/) {}
stringc GQuestObjectNode::getLevelIconName() const { return cropId; }

void GQuestObjectNode::hideLevelIcon(CBaseNode* interfaceNode) const {
  const stringc name = getLevelIconName();
  // An empty name would match the icons that have no name.
  if (name.empty()) return;
  CBaseNode* icons = optionalPart(optionalPart(interfaceNode, NameId("upgrade")), NameId("icon"));
  if (CBaseNode* icon = optionalPart(icons, NameId(name))) icon->setVisible(false);
}

void GQuestObjectNode::advanceStep(CBaseNode* /*interfaceNode*/) {}
void GQuestObjectNode::update(u32 /*elapsedMs*/) {}
void GQuestObjectNode::hideWeatherPanel(CBaseNode* /*interfaceNode*/) {}
void GQuestObjectNode::setCollectButtonHittable(bool /*value*/) {}

}  // namespace game
