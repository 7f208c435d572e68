// The base of every building on a level's map (farms, stations, the factory and the quest sites):
// its satellite nodes (button panel, timer bar, scaffold, text, mood mark, lock), prices and
// level, the upgrade timer with its halfway look change, the lock look and the stop and resume
// of work under the city's mood. The level scene drives it through the virtual operations.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/core/Task.h"
#include "engine/core/Vector.h"
#include "engine/scene/BaseNode.h"

namespace quarl::scene {
class CControlNode;
class CSceneManager;
}  // namespace quarl::scene

namespace game {

using namespace quarl;

class GGameConfiguration;
class GWeatherNode;

constexpr s32 kFarmNodeClassId = 1165;
// The building type of objects that have none (the factory, most quest sites).
constexpr s32 kNoBuildingType = 2147483647;

class GFarmNode : public core::ITask, public scene::CBaseNode {
public:
  GFarmNode(const ContentKey* key, scene::CBaseNode* parent, scene::CSceneManager* manager);
  ~GFarmNode() override;

  static const stringw& staticTypeName();
  CBaseNode* clone(CBaseNode* newParent, scene::CSceneManager* manager) override;
  const stringw& getTypeName() const override;
  const stringw& getClassName() const override;
  s32 getTypeId() const override;
  bool isKindOf(s32 classId) const override;

  // --- the operations the level scene calls ---

  bool run(u32 elapsedMs) override;
  virtual s32 getBuildingType() const { return buildingType; }
  // The node a press must land on to collect (a crop farm's harvest node).
  virtual scene::CBaseNode* getHitNode() const;
  virtual void sendHarvestTo(const vector3df& target);
  virtual void collectHarvest();
  virtual bool containsPoint(const vector2d<s32>& point) const;
  virtual vector2d<s32> getAnchorPosition() const;
  virtual void setupForLevel(scene::CControlNode* levelNode, const GGameConfiguration& config);
  virtual void updateWeatherHint();
  virtual f32 applyWeather();
  virtual void upgradeLevel(const GGameConfiguration& config);
  virtual void startUpgrade(f32 durationMs);
  // True when the running upgrade is complete.
  virtual bool updateUpgrade(u32 elapsedMs);
  virtual void finishUpgrade();
  virtual bool acceptsWeather(const GWeatherNode* weather) const;
  virtual bool hasVisibleNeed() const { return true; }
  virtual void showNextLevelLook();
  virtual void showOverwork(const vector3df& cursor);
  virtual void stopWork();
  virtual void resumeWork();
  virtual void fillUpgradePanel(bool flag, scene::CBaseNode* interfaceNode);
  virtual void setLockState(u32 money, u32 energy, GFarmNode* selected, u32 elapsedMs);
  virtual stringc getLevelIconName() const;
  virtual bool canAfford(u32 money, u32 energy, u32 stones, u32 wood) const;
  // After an upgrade ends: shows the need bubble unless the city has stopped the work or a
  // harvest waits (its weather is already met, so nothing may be asked until it is taken).
  virtual void restoreNeedBubble();

  // --- accessors ---

  scene::CControlNode* getBuildingNode() const { return buildingNode; }
  u32 getLevel() const { return level; }
  f32 getIncome() const { return income; }
  u32 getNextMoneyPrice() const { return nextMoneyPrice; }
  u32 getNextEnergyPrice() const { return nextEnergyPrice; }
  bool isLocked() const { return locked; }
  stringw getDisplayName() const { return displayName; }
  scene::CBaseNode* getCollectButton() const;
  scene::CBaseNode* getOverworkButton() const;
  s32 getWeatherNeedIndex() const { return needIndex; }
  bool isUpgradeDisabled() const { return upgradeDisabled; }
  void setUpgradeDisabled(bool value) { upgradeDisabled = value; }
  void setNeedsPaused(bool value) { needsPaused = value; }
  // Clears the need timer unless the building is locked, paused or upgrading.
  void resetNeedTimer();
  // Clears the need timer whatever the building does (the tutorials' form).
  void clearNeedTimer() { needTimer = 0.0f; }
  f32 getNeedTimer() const { return needTimer; }
  bool isAffectedByCity() const { return withCity; }
  bool isConnectedToFactory() const { return withFactory; }
  GWeatherNode* getAppliedWeather() const { return appliedWeather; }
  void setAppliedWeather(GWeatherNode* weather) { appliedWeather = weather; }
  bool isUpgrading() const { return upgradeElapsed != 0.0f; }
  f32 getUpgradeProgress() const { return upgradeProgress; }
  bool isHarvestReady() const { return harvestReady; }
  bool isMoodMarkShown() const;
  void setButtonsHittable(bool value);
  void unlock();
  const stringc& getNodeName() const { return nodeName; }

  // The satellite nodes, for the level scene's layout and the tests.
  scene::CControlNode* getButtonPanel() const { return buttonPanel; }
  scene::CBaseNode* getTimerBar() const { return timerBar; }
  scene::CBaseNode* getScaffold() const { return scaffoldNode; }
  scene::CBaseNode* getTextNode() const { return textNode; }
  scene::CBaseNode* getMoodMark() const { return moodMark; }
  scene::CBaseNode* getLockNode() const { return lockNode; }

protected:
  // The named direct child of node, which was filled from the template source. A missing node
  // or child is logged once per building (with source and name) and gives null, so the caller
  // skips what it would have done with it.
  scene::CBaseNode* part(scene::CBaseNode* node, const char* source, const NameId& child) const;
  // Logs once per building that source lacks the named child (or state).
  void reportMissing(const char* source, const NameId& child) const;
  // A child that may be absent by design (a station's "workers"): no log.
  static scene::CBaseNode* optionalPart(scene::CBaseNode* node, const NameId& child);
  // The named template of the scene manager's collection, checked as part is.
  scene::CBaseNode* findTemplate(const char* name) const;
  // Clones the named template's children and states into target; false (and nothing copied)
  // when the template is missing.
  bool fillFromTemplate(const char* name, scene::CBaseNode* target) const;
  // A building-node child, checked against the current look.
  scene::CBaseNode* lookPart(const NameId& child) const;
  void setPartVisible(scene::CBaseNode* node, const char* source, const NameId& child, bool visible) const;
  void setLookPartVisible(const NameId& child, bool visible) const;
  static void enterState(scene::CBaseNode* node, const NameId& state);

  // Level, income and next prices from the configuration rows of the building type: at level 0
  // (locked) row 1 gives all three; otherwise the level's row gives the income and the next
  // level's row the prices. Level 4 has no next level and keeps the prices it has.
  void takeRowValues(const GGameConfiguration& config, u32 newLevel);
  // The upgrade timer alone, as every timed building uses it: starting shows the timer bar,
  // advancing fills it and answers whether the time is up, resetting empties and hides it.
  void startUpgradeTimer(f32 durationMs);
  bool advanceUpgradeTimer(u32 elapsedMs);
  void resetUpgradeTimer();
  // The "hover" state a new look keeps: "Move" or "Hit" when the hover is in it; otherwise
  // "Hit" when fallbackHit and the hover runs some state, else no state.
  NameId hoverStateToKeep(bool fallbackHit) const;
  // Whether any icon of the look's need bubble shows.
  bool needIconShown() const;
  // The button panel rides on the building node, above its look.
  void attachButtonPanel();
  // Aims the flying burst (flyer, whose "moneyAnim" moves it) from the building node to target.
  void aimBurst(scene::CBaseNode* flyer, const vector3df& target) const;

  scene::CControlNode* buttonPanel;
  bool withFactory;
  bool withCity;
  scene::CControlNode* buildingNode;
  scene::CBaseNode* timerBar;
  scene::CBaseNode* scaffoldNode;
  scene::CBaseNode* textNode;
  scene::CBaseNode* moodMark;
  s32 buildingType;
  f32 upgradeElapsed;
  f32 upgradeDuration;
  f32 income;
  u32 level;
  u32 nextMoneyPrice;
  u32 nextEnergyPrice;
  scene::CSceneManager* templateManager;
  GWeatherNode* appliedWeather;
  stringc nodeName;
  bool locked;
  bool needsPaused;
  bool upgradeDisabled;
  f32 needTimer;
  scene::CBaseNode* lockNode;
  f32 upgradeProgress;
  stringw displayName;
  s32 needIndex;
  bool harvestReady;
  bool halfwayPending;
  stringc cropId;
  // The template the building node's look was copied from, for the logs of part.
  stringc lookName;

private:
  // (child name id, hash of the source) of every miss already logged.
  mutable array<u64> loggedMisses;
};

void registerFarmNode(scene::CNodeFactory& factory);

}  // namespace game
