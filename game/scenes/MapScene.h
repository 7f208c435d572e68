// The level map: one button per level marked with the player's medal or "ok", locked levels
// hidden, the first open level preselected; a first press selects a level, a second press on
// it starts it at once, and the PlayButton starts the selected one through the usual leaving
// animation. Further buttons lead to the main menu, options, help, quit and player selection.
#pragma once

#include "game/app/GameSceneRegistry.h"
#include "game/scenes/BaseScene.h"
#include "game/scenes/LevelChoice.h"

namespace quarl::content {
class CProfile;
}

namespace game {

class GMapScene : public GBaseScene {
public:
  GMapScene(const quarl::ContentKey* key, quarl::scene::CBaseNode* parent, quarl::scene::CSceneManager* manager);
  ~GMapScene() override;

  static const quarl::stringw& staticTypeName();

  quarl::scene::CBaseNode* clone(quarl::scene::CBaseNode* newParent, quarl::scene::CSceneManager* manager) override;
  const quarl::stringw& getTypeName() const override;
  const quarl::stringw& getClassName() const override;
  quarl::s32 getTypeId() const override;
  bool isKindOf(quarl::s32 classId) const override;
  // Marks the level buttons from the player's progress when the file has the level part ("m").
  void onLoaded() override;

  // Collects garbage on every transition; the arriving map plays "navTo", the leaving one
  // "navFrom".
  bool OnEventSceneTransitionStarted(quarl::CEventSceneTransitionStarted* event) override;
  bool OnEventSceneTransitionFinished(quarl::CEventSceneTransitionFinished* event) override;
  // Without an active player nothing is done.
  bool OnEventNodePressed(quarl::CEventNodePressedNotify* event) override;
  // Keeps the selected level's button hovered; focuses what lies under the point.
  void focusNodesUnderPoint(const quarl::array<quarl::scene::CControlNode*>& list, const quarl::vector3df& point) override;

  bool run(quarl::u32 elapsedMs) override;

  quarl::u32 getSelectedLevel() const { return selectedLevel; }
  quarl::scene::CSceneNode* getSceneRoot() const { return sceneRoot; }
  const quarl::array<quarl::scene::CControlNode*>& getControls() const { return controls; }

protected:
  // The active player's profile; null when there is none.
  virtual quarl::content::CProfile* currentProfile() const;

private:
  // The second press on the selected level: the menu music stops, the level layer empties and
  // the loading scene replaces every scene. Whether it is shown.
  bool startSelectedLevelNow();
  // The player may have changed, or been deleted, while a scene above the map was shown: the
  // marks and the selection follow the current player's progress again.
  void refreshLevelMarks();

  quarl::scene::CSceneNode* sceneRoot;
  quarl::u32 selectedLevel;
  // The progress the level buttons show.
  SLevelProgress shownProgress{};
};

}  // namespace game
