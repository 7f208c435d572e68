// The results that close a level: outcome, play time, best time and medal, the results music
// and fireworks. On arrival a completed level is recorded in the active player's profile (the
// next level unlocked, the best time and the best medal kept) and the profiles are saved.
// Continue opens the next level's briefing, Restart plays the level again, MainMenuButton ends
// it.
#pragma once

#include "game/app/GameSceneRegistry.h"
#include "game/scenes/BaseScene.h"

namespace quarl::content {
class CProfile;
}

namespace game {

class GLevelResultsScene : public GBaseScene {
public:
  static constexpr quarl::u32 kFireworkCount = 4;

  GLevelResultsScene(const quarl::ContentKey* key, quarl::scene::CBaseNode* parent, quarl::scene::CSceneManager* manager);
  ~GLevelResultsScene() override;

  static const quarl::stringw& staticTypeName();

  quarl::scene::CBaseNode* clone(quarl::scene::CBaseNode* newParent, quarl::scene::CSceneManager* manager) override;
  const quarl::stringw& getTypeName() const override;
  const quarl::stringw& getClassName() const override;
  quarl::s32 getTypeId() const override;
  bool isKindOf(quarl::s32 classId) const override;
  void onLoaded() override;

  // Escape and Enter never leave the results.
  bool OnEventKeyInputUp(quarl::CEventKeyInputUp* event) override;
  // The arrival shows and records the result; without an active player nothing is done.
  bool OnEventSceneTransitionStarted(quarl::CEventSceneTransitionStarted* event) override;
  // Every press is taken; without an active player nothing is done.
  bool OnEventNodePressed(quarl::CEventNodePressedNotify* event) override;

  // Fireworks, then the focus pass.
  bool run(quarl::u32 elapsedMs) override;

  // The level's values, set before the scene arrives.
  void setLevelComplete(bool complete);
  void setLevelTime(quarl::f32 milliseconds);
  void setLevelIndex(quarl::u32 index);
  // 1 gold, 2 silver, 3 bronze, 4 none; any other value counts as bronze.
  void setMedal(quarl::s32 medal);

  bool isLevelComplete() const { return levelComplete; }
  quarl::f32 getLevelTime() const { return levelTime; }
  quarl::u32 getLevelIndex() const { return levelIndex; }
  quarl::s32 getMedal() const { return medal; }
  quarl::u32 getFireworkTimer(quarl::u32 k) const { return fireworkTimers[k]; }
  quarl::scene::CBaseNode* getSceneRoot() const { return sceneRoot; }
  const quarl::array<quarl::scene::CControlNode*>& getControls() const { return controls; }

private:
  // Unlock, best time and best medal in the profile; the record shown.
  void recordResult(quarl::content::CProfile* profile, quarl::s32 shownMedal);

  quarl::u32 fireworkTimers[kFireworkCount];
  quarl::scene::CBaseNode* sceneRoot;
  quarl::f32 levelTime;
  quarl::u32 levelIndex;
  quarl::s32 medal;
  bool levelComplete;
};

}  // namespace game
