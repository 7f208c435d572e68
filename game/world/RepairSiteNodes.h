// The sites that workers repair or build for materials (broken road, broken bridge, lighthouse,
// port) and the work timer with its sound that they share with the mine.
#pragma once

#include "game/world/QuestObjectNode.h"

namespace quarl::scene {
class CSoundNode;
}

namespace game {

// A site with a timed work stage: its timer bar and the sound node it keeps, which plays the
// site's cue while it works.
class GQuestWorkSiteNode : public GQuestObjectNode {
public:
  GQuestWorkSiteNode(const ContentKey* key, scene::CBaseNode* parent, scene::CSceneManager* manager, const char* cue);

  vector2d<s32> getAnchorPosition() const override;
  bool updateUpgrade(u32 elapsedMs) override;

  scene::CSoundNode* getSoundNode() const { return sound; }

protected:
  // The timer bar at (X + dx, Y + dy) of the level node, its z kept.
  void placeTimerBar(const scene::CBaseNode* levelNode, f32 dx, f32 dy);
  void setSoundPlaying(bool value);

  scene::CSoundNode* sound;
};

// What a repair site asks for its next work stage.
struct RepairCost {
  u32 stone, wood, money, energy;
  // Dictionary key of the panel button.
  const char* label;
  // False when the site has no stage left to pay for (a built port, a lit lighthouse).
  bool offered;
  bool coveredBy(u32 money, u32 energy, u32 stone, u32 wood) const;
};

struct RepairSiteProfile {
  QuestKind questKind;
  s32 buildingType;
  const char* name;
  f32 width, height;
  const char* suffix;
  const char* look;
  const char* displayKey;
  f32 timerDx, timerDy;
  RepairCost cost;
  // The look's part the end of the work shows (the built port, the mended bridge) and the one
  // it hides; without a mended part the site leaves the field at the end.
  const char* mendedPart = nullptr;
  const char* brokenPart = nullptr;
  // The display name's key once mended; null keeps the name.
  const char* mendedKey = nullptr;
};

class GQuestRepairSiteNode : public GQuestWorkSiteNode {
public:
  GQuestRepairSiteNode(const ContentKey* key, scene::CBaseNode* parent, scene::CSceneManager* manager,
                       scene::CBaseNode* levelNode, const RepairSiteProfile& profile);
  ~GQuestRepairSiteNode() override;

  void startUpgrade(f32 durationMs) override;
  void finishUpgrade() override;
  void fillUpgradePanel(bool flag, scene::CBaseNode* interfaceNode) override;
  bool canAfford(u32 money, u32 energy, u32 stones, u32 wood) const override;
  void hideWeatherPanel(scene::CBaseNode* interfaceNode) override;

  // The cost of the next stage; none is offered once the site shows its mended part.
  virtual RepairCost currentCost() const;
  // The level scene's start from the panel button: refused while working, when no stage is
  // offered or the counters do not cover the cost; else takes the cost and starts the timer.
  bool payAndStart(u32& money, u32& energy, GCargoCounters& cargo, f32 durationMs);

protected:
  // Whether this stage shows workers and plays the workers' sound.
  virtual bool stageHasWorkers() const { return true; }
  // What the end of the timer changes besides the timer bar.
  virtual void endStage();
  void stopWorkers();

  const RepairSiteProfile& profile;

private:
  NameId mendedName, brokenName;
};

class GQuestBrokenRoadNode : public GQuestRepairSiteNode {
public:
  GQuestBrokenRoadNode(const ContentKey* key, scene::CBaseNode* parent, scene::CSceneManager* manager,
                       scene::CBaseNode* levelNode);
};

class GQuestBrokenBridgeNode : public GQuestRepairSiteNode {
public:
  GQuestBrokenBridgeNode(const ContentKey* key, scene::CBaseNode* parent, scene::CSceneManager* manager,
                         scene::CBaseNode* levelNode);
};

class GQuestPortNode : public GQuestRepairSiteNode {
public:
  GQuestPortNode(const ContentKey* key, scene::CBaseNode* parent, scene::CSceneManager* manager,
                 scene::CBaseNode* levelNode);
};

// Built from "lighthouse0" or "lighthouse01" (destroyed: construction, then for the latter a run)
// or "lighthouse" (built, to be run).
class GQuestLighthouseNode : public GQuestRepairSiteNode {
public:
  GQuestLighthouseNode(const ContentKey* key, scene::CBaseNode* parent, scene::CSceneManager* manager,
                       scene::CControlNode* levelNode);
  RepairCost currentCost() const override;
  bool isRunOffered() const { return runOffered; }
  // What the run after the construction costs.
  static RepairCost runCost();

protected:
  bool stageHasWorkers() const override;
  void endStage() override;

private:
  bool runOffered;
};

// Building types of the lighthouse's two stages.
constexpr s32 kLighthouseDestroyedType = 28;
constexpr s32 kLighthouseBuiltType = 29;

}  // namespace game
