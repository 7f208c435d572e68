// A staged preloading screen: loads the menus' content one stage every 200 ms while its bar
// moves towards the weight of the stages done, then opens the main menu file or the level
// map. The game registers it nowhere and no scene shows it; it is kept whole for a flow that
// wants a preloading screen.
#pragma once

#include <initializer_list>

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "game/scenes/BaseScene.h"

namespace quarl::content {
class CAtlasTextureCollection;
class CParticleCollection;
}  // namespace quarl::content

namespace game {

class GIntroScene : public GBaseScene {
public:
  GIntroScene(const quarl::ContentKey* key, quarl::scene::CBaseNode* parent, quarl::scene::CSceneManager* manager);
  // Releases the collections it keeps.
  ~GIntroScene() override;

  static const quarl::stringw& staticTypeName();

  quarl::scene::CBaseNode* clone(quarl::scene::CBaseNode* newParent, quarl::scene::CSceneManager* manager) override;
  const quarl::stringw& getTypeName() const override;
  const quarl::stringw& getClassName() const override;
  quarl::s32 getTypeId() const override;
  bool isKindOf(quarl::s32 classId) const override;
  // Finds the bar's "ProgressBg" and "Progress" under "Scene".
  void onLoaded() override;

  // The arriving intro silences the music and the effects.
  bool OnEventSceneTransitionStarted(quarl::CEventSceneTransitionStarted* event) override;
  // The arrival chooses the stage table by the load mode.
  bool OnEventSceneTransitionFinished(quarl::CEventSceneTransitionFinished* event) override;

  // One stage once more than 200 ms have gathered; the bar catches up by a twentieth of the
  // total weight per run.
  bool run(quarl::u32 elapsedMs) override;

  // Which stages run (0 the long first-run table, then the short one; 1 the short one; 2 and 3
  // the map's; others none) and the scene opened over the map at the end.
  void setLoadMode(quarl::s32 mode, const quarl::stringw& nextScene);

  quarl::s32 getLoadMode() const { return loadMode; }
  const quarl::stringw& getNextScenePath() const { return nextScenePath; }
  quarl::u32 getStageCount() const { return stageCount; }
  quarl::u32 getNextStage() const { return nextStage; }
  quarl::f32 getShownProgress() const { return shownProgress; }
  quarl::f32 getTargetProgress() const { return targetProgress; }
  quarl::f32 getTotalWeight() const { return totalWeight; }
  quarl::u32 getKeptAtlasCollectionCount() const { return keptAtlasCollections.size(); }
  quarl::u32 getKeptParticleCollectionCount() const { return keptParticleCollections.size(); }

  // Whether the next load mode 0 still takes the long table; reset for a fresh run in tests.
  static bool isFirstRun();
  static void resetFirstRun();

  struct SStage {
    void (GIntroScene::*operation)();
    quarl::f32 weight;
  };

private:
  void chooseStages();
  void advanceBar();

  // The stages.
  void loadSoundPack();
  void loadCommon1() { keepForGame(u"atlases/Common1.xml"); }
  void loadCommon2() { keepForGame(u"atlases/Common2.xml"); }
  void loadCommon3() { keepForGame(u"atlases/Common3.xml"); }
  void loadGameMenu1() { keepForGame(u"atlases/GameMenu1.xml"); }
  void loadGameMenu2() { keepForGame(u"atlases/GameMenu2.xml"); }
  void loadFonts1();
  void loadFonts2();
  void loadFonts3();
  void loadBuildings() { keepForGame(u"atlases/Buildings.xml"); }
  void loadBuildingsGrays() { keepForGame(u"atlases/BuildingsGrays.xml"); }
  void loadBuildingsOutlines() { keepForGame(u"atlases/BuildingsOutlines.xml"); }
  void loadEnv() { keepForGame(u"atlases/Env.xml"); }
  void loadMainMenu1() { keepHere(u"atlases/MainMenu1.xml"); }
  void loadMainMenu2() { keepHere(u"atlases/MainMenu2.xml"); }
  void loadAchievementsMenu1() { keepHere(u"atlases/AchievementsMenu1.xml"); }
  void loadAchievementsMenu2() { keepForGame(u"atlases/AchievementsMenu2.xml"); }
  void loadMapMenu1() { keepHere(u"atlases/MapMenu1.xml"); }
  void loadMapMenu2();
  void loadShopMenu1();
  void loadShopMenu2();
  void loadMenuTemplates() { loadTemplates(u"scenes/TemplateCollectionMenu.qscn"); }
  void loadMapTemplates() { loadTemplates(u"scenes/TemplateCollectionMap.qscn"); }
  void openMainMenu();
  void openMap();

  // An atlas collection the controller keeps for the rest of the run.
  void keepForGame(const char16_t* path);
  // An atlas collection this scene keeps while it exists.
  void keepHere(const char16_t* path);
  // Fonts the controller keeps.
  void keepFonts(std::initializer_list<const char16_t*> paths);
  // The particles, kept here, and a template collection for the main scene manager.
  void loadTemplates(const char16_t* path);

  quarl::scene::CBaseNode* progressBg;
  quarl::scene::CBaseNode* progressBar;
  quarl::f32 shownProgress;
  quarl::f32 targetProgress;
  quarl::f32 totalWeight;
  const SStage* stageTable;
  quarl::u32 stageCount;
  quarl::u32 nextStage;
  quarl::u32 timeSinceStage;
  quarl::s32 loadMode;
  quarl::stringw nextScenePath;
  // One reference each.
  quarl::array<quarl::content::CAtlasTextureCollection*> keptAtlasCollections;
  quarl::array<quarl::content::CParticleCollection*> keptParticleCollections;

  static const SStage kLongStages[];
  static const SStage kShortStages[];
  static const SStage kMapStages[];
};

}  // namespace game
