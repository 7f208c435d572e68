// The question before a player is deleted, naming the player: YesButton removes the player's
// profile and saved files and leaves no player active; NoButton and Escape go back without a
// change. The player list below stays visible and arrives again with "NoTransTo".
#pragma once

#include "game/scenes/QuestionScene.h"

namespace game {

class GDeletePlayerScene : public GQuestionScene {
public:
  GDeletePlayerScene(const quarl::ContentKey* key, quarl::scene::CBaseNode* parent, quarl::scene::CSceneManager* manager);

  static const quarl::stringw& staticTypeName();

  // The copy asks about player 0 until told otherwise.
  quarl::scene::CBaseNode* clone(quarl::scene::CBaseNode* newParent, quarl::scene::CSceneManager* manager) override;
  const quarl::stringw& getTypeName() const override;
  const quarl::stringw& getClassName() const override;
  quarl::s32 getTypeId() const override;
  bool isKindOf(quarl::s32 classId) const override;

  bool OnEventNodePressed(quarl::CEventNodePressedNotify* event) override;
  // Arriving, the question names the player it is about.
  bool OnEventSceneTransitionStarted(quarl::CEventSceneTransitionStarted* event) override;

  // The player to delete, by its index in the profile store (the order of the player list).
  void setPlayerIndex(quarl::u32 index) { playerIndex = index; }
  quarl::u32 getPlayerIndex() const { return playerIndex; }

private:
  // "Scene"/"Question" asks about the player by name, as typed; without that player it keeps
  // the scene file's question.
  void namePlayer();
  // Saved files, then the profile; the profile file is written even when the index names no
  // player, so that no player is left marked active in it.
  void deletePlayer();

  quarl::u32 playerIndex;
};

}  // namespace game
