// The base of every quest site: whatever on a level's map is not a farm or a station but works
// like a building (obstacles that weather clears, sites that workers repair, resource sites, the
// city, the factory). It adds a quest kind, a step counter, an active flag and a kept node to
// the building, and six operations through which the level scene drives all sites alike.
#pragma once

#include "game/buildings/FarmNode.h"
#include "game/world/TruckNode.h"

namespace game {

// A site whose step counter reaches this after a step has left the level's quests. The counter
// is compared unsigned, as the level scene does.
constexpr u32 kRemovedStep = 3;
inline bool isRemovedStep(s32 step) { return static_cast<u32>(step) >= kRemovedStep; }

class GQuestObjectNode : public GFarmNode {
public:
  GQuestObjectNode(const ContentKey* key, scene::CBaseNode* parent, scene::CSceneManager* manager);
  ~GQuestObjectNode() override;

  QuestKind getQuestKind() const { return questKind; }
  void setQuestKind(QuestKind kind) { questKind = kind; }
  bool isActive() const { return active; }
  // The level scene marks the site it has selected (the one whose panel shows), so a site may
  // write into the shared panel only while the panel is its own.
  void setSelected(bool value) { selected = value; }
  bool isSelected() const { return selected; }

  // --- building operations every site answers alike ---

  void collectHarvest() override;
  vector2d<s32> getAnchorPosition() const override;
  void updateWeatherHint() override;
  f32 applyWeather() override;
  bool acceptsWeather(const GWeatherNode* weather) const override;
  bool hasVisibleNeed() const override;
  void showOverwork(const vector3df& cursor) override;
  void fillUpgradePanel(bool flag, scene::CBaseNode* interfaceNode) override;
  // The site's name: its icon below "upgrade"/"icon" in the interface.
  stringc getLevelIconName() const override;
  // Hides that icon, as the level scene does when the selection moves away from the site.
  void hideLevelIcon(scene::CBaseNode* interfaceNode) const;

  // --- the sites' own operations ---

  // A weather application on the site has ended.
  virtual void advanceStep(scene::CBaseNode* interfaceNode);
  virtual void update(u32 elapsedMs);
  virtual bool isGoodMood() const { return true; }
  virtual s32 getStep() const { return step; }
  virtual void hideWeatherPanel(scene::CBaseNode* interfaceNode);
  virtual void setCollectButtonHittable(bool value);

protected:
  // Takes over one reference of node (dropped with the site).
  void keepNode(scene::CBaseNode* node);
  // Creates the building node at the level node's place with the given size and name suffix and
  // fills it from the look template.
  void buildLook(const scene::CBaseNode* levelNode, f32 width, f32 height, const char* suffix, const char* look);
  // (X + W + dx, Y + dy) of the building node truncated toward zero; (0, 0) without one.
  vector2d<s32> anchorFromRight(f32 dx, f32 dy) const;
  // Hides the panel's site part: "podl_weather" with its children, the site's icon below
  // "upgrade"/"icon" and "upgrade"/"object_name".
  void hideSitePanel(scene::CBaseNode* interfaceNode) const;
  // Shows "upgrade"/"object_name" with the display name and "upgrade"/"icon" with only the named
  // icon; gives the "upgrade" node (null when missing).
  scene::CBaseNode* showTitleAndIcon(scene::CBaseNode* interfaceNode, const char* icon) const;

  QuestKind questKind;
  s32 step;
  bool active;
  scene::CBaseNode* ownedNode;
  bool selected;
};

}  // namespace game
