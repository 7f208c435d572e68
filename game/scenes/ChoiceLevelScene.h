// The main menu: greets the active player, plays the menu music, leads to the map, options,
// credits, quit and player selection, and sends a new player to the name entry. When its file
// holds the level buttons it also lets the player pick a level (first press selects, second
// starts).
#pragma once

#include "game/scenes/BaseScene.h"
#include "game/scenes/LevelChoice.h"

namespace quarl::content {
class CProfile;
}

namespace game {

// The text as a %tag% expanding text node shows it literally: every '%' doubled.
quarl::stringw escapeTextTags(const quarl::stringw& text);

class GChoiceLevelScene : public GBaseScene {
public:
  static constexpr quarl::u32 kLevelCount = game::kLevelCount;
  static constexpr quarl::u32 kNoLevel = game::kNoLevel;

  GChoiceLevelScene(const quarl::ContentKey* key, quarl::scene::CBaseNode* parent, quarl::scene::CSceneManager* manager);
  ~GChoiceLevelScene() override;

  static const quarl::stringw& staticTypeName();

  quarl::scene::CBaseNode* clone(quarl::scene::CBaseNode* newParent, quarl::scene::CSceneManager* manager) override;
  const quarl::stringw& getTypeName() const override;
  const quarl::stringw& getClassName() const override;
  quarl::s32 getTypeId() const override;
  bool isKindOf(quarl::s32 classId) const override;
  // Finds "Scene", greets the player and sets up the menu and level parts.
  void onLoaded() override;

  // Collects garbage and starts the menu music on every transition; the arriving menu plays
  // "navTo" and greets the player again, the leaving one plays "navFrom".
  bool OnEventSceneTransitionStarted(quarl::CEventSceneTransitionStarted* event) override;
  // Without an active player the player selection and the name entry open over the menu.
  bool OnEventSceneTransitionFinished(quarl::CEventSceneTransitionFinished* event) override;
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
  void refreshWelcomeText();
  void setUpLevelPart(quarl::scene::CBaseNode* root);
  bool openMap();

  quarl::scene::CSceneNode* sceneRoot;
  quarl::u32 selectedLevel;
};

}  // namespace game
