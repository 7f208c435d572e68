// The city (or, by its level node's template name, the volcano): a quest site that never leaves
// the map. Its mood bar sinks by itself; the weather it wishes for, dropped on it, raises the bar
// by a third. Below half the mood is bad and the level stops the buildings placed "withCity".
#pragma once

#include "game/world/QuestObjectNode.h"

namespace game {

constexpr QuestKind kCityQuestKind = 13;

// 1 bad, 2 normal, 3 good.
using CityMood = u32;

// The wish a generator value in [0, count] picks: truncated, and kept below count when the value
// rounds up to count itself.
u32 wishIndexOf(f32 drawn, u32 count);

class GQuestCityNode : public GQuestObjectNode {
public:
  GQuestCityNode(const ContentKey* key, scene::CBaseNode* parent, scene::CSceneManager* manager,
                 scene::CControlNode* levelNode);

  // The end of a weather application: the next wish is drawn and the bar starts to rise.
  void collectHarvest() override;
  vector2d<s32> getAnchorPosition() const override;
  // A weather application starts: the bar stands still and its rise is prepared.
  void updateWeatherHint() override;
  bool acceptsWeather(const GWeatherNode* weather) const override;
  void fillUpgradePanel(bool flag, scene::CBaseNode* interfaceNode) override;
  void update(u32 elapsedMs) override;
  bool isGoodMood() const override { return goodMood; }

  bool isVolcano() const { return volcano; }
  CityMood getMood() const { return mood; }
  CityMood getAnnouncedMood() const { return announcedMood; }
  bool isMoodRising() const { return moodRising; }
  bool isWeatherRunning() const { return weatherRunning; }
  f32 getRiseTarget() const { return riseTarget; }
  f32 getMoodClock() const { return upgradeElapsed; }
  f32 getMoodClockLength() const { return upgradeDuration; }
  const array<stringc>& getWantedWeathers() const { return wantedWeathers; }

private:
  void riseMood(u32 elapsedMs);
  void decayMood(u32 elapsedMs);
  void restartDecay();
  // The bar's full width E and filled width F; false when the look lacks the bar.
  bool readBar(f32& full, f32& filled) const;
  void showMoodInPanel(scene::CBaseNode* upgrade) const;
  // Fills the bar to the given share of its full width.
  void setBarShare(f32 share);
  void setBarWidth(f32 width);
  void playMoodCue(CityMood value, bool onlyIfNotPlaying) const;

  array<stringc> wantedWeathers;
  bool goodMood;
  bool moodRising;
  bool weatherRunning;
  f32 risingWidth;
  f32 riseTarget;
  CityMood announcedMood;
  CityMood mood;
  bool volcano;
  scene::CBaseNode* barEmpty;
  scene::CBaseNode* barFull;
  scene::CBaseNode* smile;
};

}  // namespace game
