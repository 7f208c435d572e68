// The name entry: the player types a new player's name into the edit field, NameText shows it
// as typed, and OK (available only for a name no player has) adds the player, writes the
// profile file and goes back. The new player is not made active here.
#pragma once

#include "game/scenes/BaseScene.h"

namespace quarl::scene {
class CTextNode;
}

namespace game {

class GSelectPlayerInputNameScene : public GBaseScene {
public:
  QUARL_DECLARE_EVENT_MAP()

  GSelectPlayerInputNameScene(const quarl::ContentKey* key, quarl::scene::CBaseNode* parent,
                              quarl::scene::CSceneManager* manager);

  static const quarl::stringw& staticTypeName();

  quarl::scene::CBaseNode* clone(quarl::scene::CBaseNode* newParent, quarl::scene::CSceneManager* manager) override;
  const quarl::stringw& getTypeName() const override;
  const quarl::stringw& getClassName() const override;
  quarl::s32 getTypeId() const override;
  bool isKindOf(quarl::s32 classId) const override;
  // Finds NameText and the two buttons below "Scene".
  void onLoaded() override;

  // Every key-down that reaches the scene stops here: the arrows never move the focus off
  // the edit field.
  bool OnEventKeyInputDown(quarl::CEventKeyInputDown* event) override;
  // Enter creates the player while OK is available (Escape takes the way back).
  bool OnEventKeyInputUp(quarl::CEventKeyInputUp* event) override;
  // Cancel's way back, which Escape takes.
  bool goBack() override;
  // Each arrival starts from an empty name with OK unavailable.
  bool OnEventSceneTransitionStarted(quarl::CEventSceneTransitionStarted* event) override;
  bool OnEventNodePressed(quarl::CEventNodePressedNotify* event) override;
  // The edit field's text became the name.
  bool OnEventValueChanged(quarl::CEventValueChanged* event) override;
  // A text from a platform prompt becomes the name.
  virtual bool OnEventTextEdited(GEventTextEdited* event);

  // The highlight of the two buttons.
  bool run(quarl::u32 elapsedMs) override;

  // Adds a player of the typed name, writes the profile file and goes back.
  void createPlayer();
  void updateButtonHighlights();

  // The name as typed (NameText shows it with its "%" signs doubled).
  const quarl::stringw& getName() const { return name; }

private:
  // Takes a typed name: shown, and OK available exactly when no player has it.
  void setName(const quarl::stringw& typed);

  quarl::scene::CTextNode* nameText;
  quarl::scene::CControlNode* okButton;
  quarl::scene::CBaseNode* sceneRoot;
  quarl::stringw name;
};

}  // namespace game
