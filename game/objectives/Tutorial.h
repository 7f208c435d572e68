// The base of the scripted level tutorials: the tutor figure with its text, four arrows made from
// the level's templates, the step and its timer, and the guidance operations the scripts are
// written in. The level drives it through ILevelTutorial; it is also a node under the level's
// "Scene" (drawing nothing itself) and a task that no scheduler runs.
#pragma once

#include "engine/core/NameRegistry.h"
#include "engine/core/String.h"
#include "engine/core/Task.h"
#include "engine/core/Types.h"
#include "engine/core/Vector.h"
#include "engine/scene/BaseNode.h"
#include "game/level/LevelTutorial.h"

namespace quarl::scene {
class CSpriteNode;
class CTextNode;
}  // namespace quarl::scene

namespace game {

class GFarmNode;
class GMainGameScene;

// The node and state names the scripts look up, interned once so that the per-update guidance
// compares ids and allocates nothing.
struct TutorialNames {
  TutorialNames();

  quarl::NameId text, open, stop;
  quarl::NameId t_arrow_top, t_arrow_bot, t_circle;
  quarl::NameId rain_cloud_bubble, sun_cloud_bubble, hummer, lightning_cloud_bubble, slep_cloud_bubble;
  quarl::NameId city_timing, timing_full, timing_empty, timings, clock, korzina, bubble;
  quarl::NameId buy_cloud, buy_sun, buy_rain, buy_wind, buy_partly_cloudy, upgr_button;
};

const TutorialNames& tutorialNames();

class MVTutorial : public quarl::core::ITask, public quarl::scene::CBaseNode, public ILevelTutorial {
public:
  MVTutorial(const quarl::ContentKey* key, quarl::scene::CBaseNode* parent, quarl::scene::CSceneManager* manager);
  ~MVTutorial() override;

  // Never scheduled: the level calls update itself.
  bool run(quarl::u32 elapsedMs) override;
  // The base keeps no script: it ignores time and codes.
  bool update(quarl::u32 elapsedMs) override;
  bool onGameEvent(quarl::s32 code) override;
  void setTutorNode(quarl::scene::CSpriteNode* tutor) override;
  void setScene(GMainGameScene* scene) override;

  quarl::s32 getLevelNumber() const { return levelNumber; }
  quarl::s32 getCurrentStep() const { return currentStep; }
  quarl::u32 getStepTimer() const { return stepTimer; }
  quarl::scene::CSpriteNode* getTutorNode() const { return tutorNode; }
  quarl::scene::CTextNode* getTutorText() const { return tutorText; }
  // A and B point down from above (top), C and D up from below (bottom).
  quarl::scene::CSpriteNode* getArrowA() const { return topArrow1; }
  quarl::scene::CSpriteNode* getArrowB() const { return topArrow2; }
  quarl::scene::CSpriteNode* getArrowC() const { return bottomArrow1; }
  quarl::scene::CSpriteNode* getArrowD() const { return bottomArrow2; }

protected:
  // A sprite under the tutorial's parent filled from the named template of the manager's
  // collection; hidden. Without the template it stays empty and shows nothing.
  quarl::scene::CSpriteNode* makeTemplateSprite(const quarl::NameId& templateName,
                                                quarl::scene::CSceneManager* manager);

  // --- the guidance operations of the scripts ---

  // Plays the tutor's "open" state when the tutor is hidden (always: also when it is shown).
  void open();
  void openAlways();
  // The tutor text becomes the dictionary's text of the key (a string literal).
  void say(const char* key);
  void hideTutor();
  void setTutorChildVisible(const quarl::NameId& child, bool visible);
  bool isTutorChildVisible(const quarl::NameId& child) const;
  // Moves the tutor text down (positive) or up (negative) on y.
  void moveText(quarl::f32 dy);
  // At the first or last weather of the kind; shown only when there is one.
  void arrowAtWeather(quarl::scene::CBaseNode* arrow, quarl::s32 weatherKind, bool first);
  // At the place's building node plus the offset; a null place hides the arrow.
  void arrowAtPlace(quarl::scene::CBaseNode* arrow, const GFarmNode* place, quarl::f32 dx, quarl::f32 dy);
  // At the place's collect node plus the offset; a null place hides the arrow.
  void arrowAtHarvest(quarl::scene::CBaseNode* arrow, const GFarmNode* place, quarl::f32 dx, quarl::f32 dy);
  // At the interface node plus the offset and shown; nothing when the interface lacks it.
  void arrowAtInterface(quarl::scene::CBaseNode* arrow, const quarl::NameId& name, quarl::f32 dx, quarl::f32 dy);
  void arrowAt(quarl::scene::CBaseNode* arrow, const quarl::vector3df& position);
  static void hide(quarl::scene::CBaseNode* node);
  void setInterfaceHittable(const quarl::NameId& name, bool hittable);
  void setInterfaceVisible(const quarl::NameId& name, bool visible);
  void setInterfacePosition(const quarl::NameId& name, const quarl::vector3df& position);
  // The direct child of the level's interface scene, null without one.
  quarl::scene::CBaseNode* interfaceNode(const quarl::NameId& name) const;
  // The level's first building (farm or station) or first quest site of the type; null when
  // the level has none or there is no level.
  GFarmNode* building(quarl::s32 buildingType) const;
  GFarmNode* questSite(quarl::s32 buildingType) const;
  // A timed step begins.
  void clearTimer() { stepTimer = 0; }
  // One update of a timed message: until the step's time passes limitMs the tutor opens and
  // says the key (null: keeps its text), then it hides. Answers whether the message still
  // shows, so that the script adds the step's guidance while it does and moves on once not.
  bool timedMessage(quarl::u32 limitMs, const char* key);
  // A timed step is over: it is marked done and the next one begins with its own time.
  void nextTimedStep(bool& done, quarl::s32 step) {
    done = true;
    currentStep = step;
    clearTimer();
  }

  quarl::scene::CSpriteNode* tutorNode;
  quarl::scene::CTextNode* tutorText;
  quarl::scene::CSpriteNode* topArrow1;
  quarl::scene::CSpriteNode* topArrow2;
  quarl::scene::CSpriteNode* bottomArrow1;
  quarl::scene::CSpriteNode* bottomArrow2;
  quarl::s32 levelNumber;
  quarl::u32 stepTimer;
  quarl::s32 currentStep;
  GMainGameScene* levelScene;

private:
  // The last key said and its text: the scripts say the same key on every run, so the
  // dictionary is asked only when the key changes.
  const char* saidKey;
  quarl::stringw saidText;
};

}  // namespace game
