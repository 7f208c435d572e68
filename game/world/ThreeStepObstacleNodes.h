// The obstacles that take one kind of weather three times: the swamp and the hurricane on the
// road (sun; they vanish) and the fire on the road (rain; it goes out and stays as scenery).
// While one is selected the shared upgrade panel shows three icons of its weather, one ticked
// for every step taken.
#pragma once

#include "game/world/QuestObjectNode.h"
#include "game/world/WeatherNode.h"

namespace game {

// The constants that set one obstacle apart.
struct ThreeStepObstacleKind {
  QuestKind questKind;
  const char* siteName;  // cropId
  f32 width;
  f32 height;
  const char* nameSuffix;
  const char* look;
  const char* titleKey;
  WeatherKind weather;
  // Anchor x = X + W * anchorShare - anchorInset.
  f32 anchorShare;
  f32 anchorInset;
  const char* weatherIcon;
  const char* siteIcon;  // null: the panel shows no site icon
  const char* stages[3];
  bool swapsHover;
  // The third step puts the obstacle out (it stays as inert scenery) instead of hiding it.
  bool goesOut;
  const char* panelCue;  // null: none
};

class GThreeStepObstacleNode : public GQuestObjectNode {
public:
  vector2d<s32> getAnchorPosition() const override;
  bool acceptsWeather(const GWeatherNode* weather) const override;
  void fillUpgradePanel(bool flag, scene::CBaseNode* interfaceNode) override;
  void advanceStep(scene::CBaseNode* interfaceNode) override;
  void hideWeatherPanel(scene::CBaseNode* interfaceNode) override;

protected:
  GThreeStepObstacleNode(const ContentKey* key, scene::CBaseNode* parent, scene::CSceneManager* manager,
                         scene::CControlNode* levelNode, const ThreeStepObstacleKind& kind);

private:
  // The ticks of the three icon places for this many steps taken.
  void writeTicks(scene::CBaseNode* weatherArea, s32 steps) const;
  // Removes "hover" and lets the named highlight take its name.
  void swapHover(const NameId& next);

  const ThreeStepObstacleKind& kind;
};

class GQuestSwarmNode : public GThreeStepObstacleNode {
public:
  GQuestSwarmNode(const ContentKey* key, scene::CBaseNode* parent, scene::CSceneManager* manager,
                  scene::CControlNode* levelNode);
};

class GQuestHurricaneOnTheRoadNode : public GThreeStepObstacleNode {
public:
  GQuestHurricaneOnTheRoadNode(const ContentKey* key, scene::CBaseNode* parent, scene::CSceneManager* manager,
                               scene::CControlNode* levelNode);
};

class GQuestFireOnTheRoadNode : public GThreeStepObstacleNode {
public:
  GQuestFireOnTheRoadNode(const ContentKey* key, scene::CBaseNode* parent, scene::CSceneManager* manager,
                          scene::CControlNode* levelNode);
};

}  // namespace game
