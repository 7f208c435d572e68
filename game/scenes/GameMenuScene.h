// The pause menu of a running level, opened over the level scene, which stays visible but
// stands still while the menu is shown. Resume (and Escape or Enter) goes back to the level,
// Restart plays it again, MapButton ends it for the main menu, Options and Exit open over the
// menu. The background follows the level: the euro look up to level 20, the tropic one after.
#pragma once

#include "game/app/GameSceneRegistry.h"
#include "game/scenes/BaseScene.h"

namespace game {

class GGameMenuScene : public GBaseScene {
public:
  GGameMenuScene(const quarl::ContentKey* key, quarl::scene::CBaseNode* parent, quarl::scene::CSceneManager* manager);
  ~GGameMenuScene() override;

  static const quarl::stringw& staticTypeName();

  quarl::scene::CBaseNode* clone(quarl::scene::CBaseNode* newParent, quarl::scene::CSceneManager* manager) override;
  const quarl::stringw& getTypeName() const override;
  const quarl::stringw& getClassName() const override;
  quarl::s32 getTypeId() const override;
  bool isKindOf(quarl::s32 classId) const override;
  void onLoaded() override;

  bool OnEventSceneTransitionStarted(quarl::CEventSceneTransitionStarted* event) override;
  // The arrived menu shows the background of the current level.
  bool OnEventSceneTransitionFinished(quarl::CEventSceneTransitionFinished* event) override;
  bool OnEventNodePressed(quarl::CEventNodePressedNotify* event) override;

  bool run(quarl::u32 elapsedMs) override;

  quarl::scene::CSceneNode* getSceneRoot() const { return sceneRoot; }
  const quarl::array<quarl::scene::CControlNode*>& getControls() const { return controls; }

private:
  // False, with a warning and nothing changed, when the file lacks either background.
  bool showBackgroundOfLevel(quarl::u32 levelIndex);

  quarl::scene::CSceneNode* sceneRoot;
};

}  // namespace game
