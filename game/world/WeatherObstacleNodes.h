// The obstacles that one kind of weather clears: the dam (taken apart by wind, leaving a wood
// pile), the water level (rain), the storm at sea (partly cloudy sky, three times) and the baking
// sun (an empty cloud). They differ only in their constants and in what a step does.
#pragma once

#include "game/world/QuestObjectNode.h"
#include "game/world/WeatherNode.h"

namespace game {

// The constants that set one obstacle apart.
struct WeatherObstacleKind {
  QuestKind questKind;
  const char* siteName;  // cropId; empty for all but the dam
  f32 width;
  f32 height;
  const char* nameSuffix;
  const char* look;
  WeatherKind weather;
};

class GWeatherObstacleNode : public GQuestObjectNode {
public:
  // (X + W - 65, Y) of the building node.
  vector2d<s32> getAnchorPosition() const override;
  // Only the obstacle's own weather, and only while it shows its bubble.
  bool acceptsWeather(const GWeatherNode* weather) const override;

protected:
  GWeatherObstacleNode(const ContentKey* key, scene::CBaseNode* parent, scene::CSceneManager* manager,
                       scene::CControlNode* levelNode, const WeatherObstacleKind& kind);
  // The obstacle leaves the map and the level's quests.
  void vanish();

  WeatherKind wantedWeather;
};

class GQuestDamNode : public GWeatherObstacleNode {
public:
  GQuestDamNode(const ContentKey* key, scene::CBaseNode* parent, scene::CSceneManager* manager,
                scene::CControlNode* levelNode);
  // The dam falls apart and its wood pile's button shows.
  void advanceStep(scene::CBaseNode* interfaceNode) override;
};

class GQuestWaterLevelNode : public GWeatherObstacleNode {
public:
  GQuestWaterLevelNode(const ContentKey* key, scene::CBaseNode* parent, scene::CSceneManager* manager,
                       scene::CControlNode* levelNode);
  void advanceStep(scene::CBaseNode* interfaceNode) override;
};

class GQuestStormAtSeaNode : public GWeatherObstacleNode {
public:
  GQuestStormAtSeaNode(const ContentKey* key, scene::CBaseNode* parent, scene::CSceneManager* manager,
                       scene::CControlNode* levelNode);
  // Asks for its weather again after the first and second step; gone after the third.
  void advanceStep(scene::CBaseNode* interfaceNode) override;
};

class GQuestBakingSunNode : public GWeatherObstacleNode {
public:
  GQuestBakingSunNode(const ContentKey* key, scene::CBaseNode* parent, scene::CSceneManager* manager,
                      scene::CControlNode* levelNode);
  void advanceStep(scene::CBaseNode* interfaceNode) override;
};

}  // namespace game
