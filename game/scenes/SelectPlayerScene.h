// The player list: picks the player to play with (made active, saved, the player's sound
// settings applied), opens the name entry for a new player (at most seven) and the question
// that deletes the selected one, and refreshes the list when either comes back.
#pragma once

#include "game/scenes/BaseScene.h"

namespace quarl::scene {
class CListNode;
}

namespace game {

class GSelectPlayerScene : public GBaseScene {
public:
  // No new player while this many exist.
  static constexpr quarl::u32 kMaxPlayers = 7;

  GSelectPlayerScene(const quarl::ContentKey* key, quarl::scene::CBaseNode* parent, quarl::scene::CSceneManager* manager);

  static const quarl::stringw& staticTypeName();

  quarl::scene::CBaseNode* clone(quarl::scene::CBaseNode* newParent, quarl::scene::CSceneManager* manager) override;
  const quarl::stringw& getTypeName() const override;
  const quarl::stringw& getClassName() const override;
  quarl::s32 getTypeId() const override;
  bool isKindOf(quarl::s32 classId) const override;
  // Finds the list and the three buttons below "Scene".
  void onLoaded() override;

  // The way back is the confirmation of the selection (OK), which Escape and Enter take too;
  // handled also when nothing happens.
  bool goBack() override;
  // A forward arrival selects the active player; coming back selects the newest item when
  // the number of players changed meanwhile.
  bool OnEventSceneTransitionStarted(quarl::CEventSceneTransitionStarted* event) override;
  bool OnEventNodePressed(quarl::CEventNodePressedNotify* event) override;
  // Focus follows the pointer over the three buttons.
  bool run(quarl::u32 elapsedMs) override;

  // The items from the players' names, shown as typed; selectCurrent selects the active one.
  void refreshPlayersList(bool selectCurrent);
  // The selected player becomes active and the scene goes back; nothing while no player is
  // active afterwards.
  void confirmSelection();

  quarl::scene::CListNode* getPlayersList() const { return playersList; }
  quarl::u32 getRememberedCount() const { return rememberedCount; }

private:
  // OK and delete while there are players, new while there are fewer than the maximum.
  void enableButtons(quarl::u32 count);
  // Opens the delete question about the selected player; false when its file does not load
  // as one.
  bool openDeleteQuestion();

  quarl::u32 rememberedCount;
  quarl::scene::CListNode* playersList;
  quarl::scene::CControlNode* okButton;
  quarl::scene::CControlNode* newPlayerButton;
  quarl::scene::CControlNode* deleteButton;
};

}  // namespace game
