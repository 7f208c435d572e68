// The simple weather obstacles.
#include "game/world/WeatherObstacleNodes.h"

#include "engine/scene/ControlNode.h"
#include "game/buildings/BuildingNames.h"
#include "game/world/HitBounds.h"

namespace game {

using scene::CBaseNode;
using scene::CControlNode;

namespace {

// Holds the constants of four weather obstacles and the quest-object nodes built from them. Each
// concrete node hands its kind to the shared base constructor, which fills in the quest fields and
// builds the look. acceptsWeather decides whether a given weather may act on the obstacle. Each
// subclass's advanceStep then changes the look and the step counter in its own way.
const WeatherObstacleKind kDam{1, "corn0", hit::kDam.width, hit::kDam.height, "_dam", "dam", WeatherWind};
const WeatherObstacleKind kWaterLevel{6, "", hit::kWaterLevel.width, hit::kWaterLevel.height, "_waterlevel",
                                      "water_level", WeatherRainCloud};
const WeatherObstacleKind kStormAtSea{7, "", hit::kStormAtSea.width, hit::kStormAtSea.height, "_storm", "storm_at_sea",
                                      WeatherPartlyCloudy};
const WeatherObstacleKind kBakingSun{10, "", hit::kBakingSun.width, hit::kBakingSun.height, "_bakingSun", "baking_sun",
                                     WeatherEmptyCloud};

// The dam's step counter once it has fallen: past the removal mark, so it is reported once.
constexpr s32 kDamFallenStep = 5;

// The name is built on the first call and the same object is returned after that.
const NameId& collectWoodButton() {
  static const NameId name("CollectWoodButton");
  return name;
}

}  // namespace

GWeatherObstacleNode::GWeatherObstacleNode(const ContentKey* key, CBaseNode* parentNode,
                                           scene::CSceneManager* manager, CControlNode* levelNode,
                                           const WeatherObstacleKind& kind)
    : GQuestObjectNode(key, parentNode, manager), wantedWeather(kind.weather) {
  // These are set in the body, after the base constructor has run and before buildLook. buildLook
  // takes the size, name suffix and look name from the same kind.
  questKind = kind.questKind;
  cropId = kind.siteName;
  buildLook(levelNode, kind.width, kind.height, kind.nameSuffix, kind.look);
}

vector2d<s32> GWeatherObstacleNode::getAnchorPosition() const { return GFarmNode::getAnchorPosition(); }

bool GWeatherObstacleNode::acceptsWeather(const GWeatherNode* weather) const {
  // A null weather or a different kind is refused before the look is consulted. For example, wind
  // on the water level (which wants rain) gives false. A missing bubble part also gives false.
  if (!weather || weather->getKind() != wantedWeather) return false;
  CBaseNode* bubble = lookPart(names().bubble);
  return bubble && bubble->isVisible();
}

void GWeatherObstacleNode::vanish() {
  buildingNode->setVisible(false);
  // The building node is hidden and the step jumps straight to the removal value, whatever it was
  // before.
  step = static_cast<s32>(kRemovedStep);
}

GQuestDamNode::GQuestDamNode(const ContentKey* key, CBaseNode* parentNode, scene::CSceneManager* manager,
                             CControlNode* levelNode)
    : GWeatherObstacleNode(key, parentNode, manager, levelNode, kDam) {}

void GQuestDamNode::advanceStep(CBaseNode* /*interfaceNode*/) {
  const BuildingNames& n = names();
  // The bubble and the second number part are hidden, so the dam stops asking for wind.
  setLookPartVisible(n.bubble, false);
  setLookPartVisible(n.num[1], false);
  // Behind everything, so the fallen dam no longer highlights.
  if (CBaseNode* hover = lookPart(n.hover)) hover->setPositionZ(-100.0f);
  setLookPartVisible(collectWoodButton(), true);
  // The step is set to a fixed value rather than incremented, so any earlier count is overwritten.
  step = kDamFallenStep;
}

GQuestWaterLevelNode::GQuestWaterLevelNode(const ContentKey* key, CBaseNode* parentNode,
                                           scene::CSceneManager* manager, CControlNode* levelNode)
    : GWeatherObstacleNode(key, parentNode, manager, levelNode, kWaterLevel) {}

void GQuestWaterLevelNode::advanceStep(CBaseNode* /*interfaceNode*/) { vanish(); }

GQuestStormAtSeaNode::GQuestStormAtSeaNode(const ContentKey* key, CBaseNode* parentNode,
                                           scene::CSceneManager* manager, CControlNode* levelNode)
    : GWeatherObstacleNode(key, parentNode, manager, levelNode, kStormAtSea) {}

void GQuestStormAtSeaNode::advanceStep(CBaseNode* /*interfaceNode*/) {
  // Worked trace: step 0 shows the bubble and becomes 1. Step 1 shows it again and becomes 2. Step
  // 2 hides the building node and becomes 3. Any later call only increments the step.
  if (step == 0 || step == 1)
    setLookPartVisible(names().bubble, true);
  else if (step == 2)
    buildingNode->setVisible(false);
  ++step;
}

GQuestBakingSunNode::GQuestBakingSunNode(const ContentKey* key, CBaseNode* parentNode,
                                         scene::CSceneManager* manager, CControlNode* levelNode)
    : GWeatherObstacleNode(key, parentNode, manager, levelNode, kBakingSun) {}

void GQuestBakingSunNode::advanceStep(CBaseNode* /*interfaceNode*/) { vanish(); }

}  // namespace game
