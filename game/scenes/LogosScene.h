// The first scene: plays the controller's logo list one logo after the other on two sprites,
// lets a click skip the logos marked skippable, runs the preload stages along the way, and
// then opens the main menu.
#pragma once

#include "game/scenes/BaseScene.h"

namespace quarl::scene {
class CSpriteNode;
}

namespace game {

class GLogosConfig;

class GLogosScene : public GBaseScene {
public:
  GLogosScene(const quarl::ContentKey* key, quarl::scene::CBaseNode* parent, quarl::scene::CSceneManager* manager);
  ~GLogosScene() override;

  static const quarl::stringw& staticTypeName();

  quarl::scene::CBaseNode* clone(quarl::scene::CBaseNode* newParent, quarl::scene::CSceneManager* manager) override;
  const quarl::stringw& getTypeName() const override;
  const quarl::stringw& getClassName() const override;
  quarl::s32 getTypeId() const override;
  bool isKindOf(quarl::s32 classId) const override;
  // Finds "Logo1" and "Logo2" under "Scene" and keeps the frame loop going in the background.
  void onLoaded() override;

  // Handled when this scene arrives.
  bool OnEventSceneTransitionStarted(quarl::CEventSceneTransitionStarted* event) override;
  // The arriving logos scene shows its first (or next) logo.
  bool OnEventSceneTransitionFinished(quarl::CEventSceneTransitionFinished* event) override;
  // A click cuts a skippable logo short; always taken.
  virtual bool skipLogo(quarl::IEvent* event);
  // A left button down never reaches the scene's nodes.
  bool sendEventToChildren(quarl::u32 mode, quarl::IEvent* event) override;

  // Counts the logo down; the next logo when it is over, the main menu after the last.
  bool run(quarl::u32 elapsedMs) override;

  // Shows the next logo, or swaps the last one out when none is left; true when a logo was
  // taken from the list.
  bool selectNextLogo();

  // The list the scene consumes: the controller's, unless one is set here.
  void setLogosConfig(GLogosConfig* config);
  GLogosConfig* getLogosConfig() const { return logos; }
  quarl::s32 getTimeLeft() const { return timeLeft; }
  bool isCurrentLogoSkippable() const { return currentLogoSkippable; }
  bool isSequenceFinished() const { return sequenceFinished; }
  quarl::scene::CSpriteNode* getLogo1() const { return logo1; }
  quarl::scene::CSpriteNode* getLogo2() const { return logo2; }

  // How many preload stages have run in this program (each runs once).
  static quarl::u32 preloadStagesRun();
  // Lets the stages run again; for a fresh program run in tests.
  static void resetPreloadStages();

private:
  void preloadStage1() {}
  void preloadStage2() {}
  void preloadStage3() {}
  void runPreloadStage();
  // Plays the swap on Logo1 with the picture Logo2 shows.
  void swapOutCurrentLogo();
  bool openMainMenu();

  bool currentLogoSkippable;
  // Signed: a run may take it below zero, which ends the logo.
  quarl::s32 timeLeft;
  quarl::scene::CSpriteNode* logo1;
  quarl::scene::CSpriteNode* logo2;
  bool sequenceFinished;
  // One reference; null until the list is known.
  GLogosConfig* logos;

  struct SPreloadStage {
    void (GLogosScene::*operation)();
    bool done;
  };
  static SPreloadStage preloadStages[3];
};

}  // namespace game
