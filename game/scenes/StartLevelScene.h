// The level briefing: the level number, the level's help text and the medal time marks (none
// on the first level). Continue shows the level itself; Escape and Enter do nothing here.
#pragma once

#include "game/app/GameSceneRegistry.h"
#include "game/app/StartLevelBriefing.h"
#include "game/scenes/BaseScene.h"

namespace game {

class GStartLevelScene : public GBaseScene, public IStartLevelBriefing {
public:
  GStartLevelScene(const quarl::ContentKey* key, quarl::scene::CBaseNode* parent, quarl::scene::CSceneManager* manager);
  // Empties the scene root before the controls and the scene part go.
  ~GStartLevelScene() override;

  static const quarl::stringw& staticTypeName();

  quarl::scene::CBaseNode* clone(quarl::scene::CBaseNode* newParent, quarl::scene::CSceneManager* manager) override;
  const quarl::stringw& getTypeName() const override;
  const quarl::stringw& getClassName() const override;
  quarl::s32 getTypeId() const override;
  bool isKindOf(quarl::s32 classId) const override;
  // Shows the number of the level the controller is about to start.
  void onLoaded() override;

  // Escape and Enter are taken without any action.
  bool OnEventKeyInputUp(quarl::CEventKeyInputUp* event) override;
  bool OnEventSceneTransitionStarted(quarl::CEventSceneTransitionStarted* event) override;
  // ContinueButton shows the current level's scene; every press is taken.
  bool OnEventNodePressed(quarl::CEventNodePressedNotify* event) override;

  bool run(quarl::u32 elapsedMs) override;

  void setHelpText(const quarl::stringw& text) override;
  void hideMedals(bool keep) override;
  void setMedalTimes(quarl::f32 gold, quarl::f32 silver, quarl::f32 bronze) override;

  quarl::u32 getLevelNumber() const { return levelNumber; }
  quarl::scene::CBaseNode* getSceneRoot() const { return sceneRoot; }

private:
  quarl::scene::CBaseNode* sceneRoot;
  quarl::u32 levelNumber;
};

}  // namespace game
