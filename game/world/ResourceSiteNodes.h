// The resource sites: the dam of stones and the forest, which weather breaks up into a material
// the player collects, and the cow, which shows its milk button after partly cloudy weather.
#pragma once

#include "game/world/QuestObjectNode.h"
#include "game/world/WeatherNode.h"

namespace game {

// What tells the dam of stones and the forest apart.
struct MaterialSiteProfile {
  QuestKind questKind;
  s32 buildingType;
  const char* name;
  const char* displayKey;
  f32 width, height;
  const char* suffix;
  const char* look;
  WeatherKind weather;
  f32 anchorDx, anchorDy;
  const char* collectButton;
  GCargoCounters::Index material;
  u32 amount;
  const char* cue;
  const char* weatherIcon;
  f32 hoverZ;
  // The forest also hides its highlight and leaves the active sites.
  bool retires;
};

// A site that one application of its weather turns into a collect button.
class GQuestMaterialSiteNode : public GQuestObjectNode {
public:
  GQuestMaterialSiteNode(const ContentKey* key, scene::CBaseNode* parent, scene::CSceneManager* manager,
                         scene::CBaseNode* levelNode, const MaterialSiteProfile& profile);

  vector2d<s32> getAnchorPosition() const override;
  bool acceptsWeather(const GWeatherNode* weather) const override;
  // Hover feedback of the collect button's "bg", on every update whatever the site's state.
  void showOverwork(const vector3df& cursor) override;
  void fillUpgradePanel(bool flag, scene::CBaseNode* interfaceNode) override;
  void advanceStep(scene::CBaseNode* interfaceNode) override;
  void hideWeatherPanel(scene::CBaseNode* interfaceNode) override;
  void setCollectButtonHittable(bool value) override;

  // A press on the collect button: the site leaves the map and the truck gets the material.
  void collectMaterial(GTruckNode* truck);
  scene::CBaseNode* getMaterialButton() const { return collectButton; }
  const MaterialSiteProfile& getProfile() const { return profile; }

private:
  const MaterialSiteProfile& profile;
  scene::CBaseNode* collectButton;
  NameId collectCue;
};

class GQuestDamOfStonesNode : public GQuestMaterialSiteNode {
public:
  GQuestDamOfStonesNode(const ContentKey* key, scene::CBaseNode* parent, scene::CSceneManager* manager,
                        scene::CBaseNode* levelNode);
};

class GQuestForestNode : public GQuestMaterialSiteNode {
public:
  GQuestForestNode(const ContentKey* key, scene::CBaseNode* parent, scene::CSceneManager* manager,
                   scene::CBaseNode* levelNode);
};

// The cow: one partly cloudy application shows its milk button; it is never removed.
class GQuestCowNode : public GQuestObjectNode {
public:
  GQuestCowNode(const ContentKey* key, scene::CBaseNode* parent, scene::CSceneManager* manager,
                scene::CBaseNode* levelNode);

  vector2d<s32> getAnchorPosition() const override;
  bool acceptsWeather(const GWeatherNode* weather) const override;
  void fillUpgradePanel(bool flag, scene::CBaseNode* interfaceNode) override;
  void advanceStep(scene::CBaseNode* interfaceNode) override;
};

}  // namespace game
