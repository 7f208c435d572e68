// The short loading screen between the level choice and the level's briefing: loads the
// levels' atlas collections the first time a level starts, fills its bar for three seconds,
// then has the controller open the level. A level that does not open is tried once, and the
// player is taken back to the main menu.
#pragma once

#include "game/scenes/BaseScene.h"

namespace quarl::scene {
class CSpriteNode;
}

namespace game {

class GLoadingLevelScene : public GBaseScene {
public:
  GLoadingLevelScene(const quarl::ContentKey* key, quarl::scene::CBaseNode* parent, quarl::scene::CSceneManager* manager);
  ~GLoadingLevelScene() override;

  static const quarl::stringw& staticTypeName();

  quarl::scene::CBaseNode* clone(quarl::scene::CBaseNode* newParent, quarl::scene::CSceneManager* manager) override;
  const quarl::stringw& getTypeName() const override;
  const quarl::stringw& getClassName() const override;
  quarl::s32 getTypeId() const override;
  bool isKindOf(quarl::s32 classId) const override;
  // Finds the bar's sprites under "Scene" and starts the count at 1 ms of 3000.
  void onLoaded() override;

  bool OnEventMessageBoxResult(quarl::CEventMessageBoxResult* event) override;
  // The arriving scene has the levels' atlas collections loaded at its first update, once per
  // program run.
  bool OnEventSceneTransitionStarted(quarl::CEventSceneTransitionStarted* event) override;
  bool OnEventSceneTransitionFinished(quarl::CEventSceneTransitionFinished* event) override;

  bool run(quarl::u32 elapsedMs) override;
  // Counts the time on and grows the bar; once the time is up, opens the level (or the main
  // menu when it does not open). False once that was tried: the count is over.
  bool advance(quarl::u32 ms);

  quarl::f32 getElapsed() const { return elapsed; }
  quarl::f32 getDuration() const { return duration; }
  quarl::scene::CSpriteNode* getEmptyBar() const { return emptyBar; }
  quarl::scene::CSpriteNode* getBar() const { return bar; }

  // Whether the levels' atlas collections are still to be loaded in this program run.
  static bool areLevelCollectionsPending();
  // Lets them load again; for a fresh program run in tests.
  static void resetLevelCollections();

private:
  void loadLevelCollections();
  void openLevel();

  quarl::scene::CSpriteNode* emptyBar;
  quarl::scene::CSpriteNode* bar;
  quarl::f32 elapsed;
  quarl::f32 duration;
  // The level was asked for; it is never asked for twice.
  bool levelRequested;
  // Arrived with the collections pending: the first update loads them.
  bool collectionsDue;
};

}  // namespace game
