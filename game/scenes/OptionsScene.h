// The options: effects and music volumes and on/off switches of the active player, and the
// full-screen and cursor choices all players share. Each change applies at once; a switch is
// written to the profile file at once, a volume when its slider is let go or the scene is left.
#pragma once

#include "game/scenes/BaseScene.h"

namespace quarl::scene {
class CButtonNode;
class CSliderNode;
}  // namespace quarl::scene

namespace game {

class GOptionsScene : public GBaseScene {
public:
  GOptionsScene(const quarl::ContentKey* key, quarl::scene::CBaseNode* parent, quarl::scene::CSceneManager* manager);

  static const quarl::stringw& staticTypeName();
  // The looks of a switch that is on and off.
  static const quarl::NameId& onTemplateName();
  static const quarl::NameId& offTemplateName();

  quarl::scene::CBaseNode* clone(quarl::scene::CBaseNode* newParent, quarl::scene::CSceneManager* manager) override;
  const quarl::stringw& getTypeName() const override;
  const quarl::stringw& getClassName() const override;
  quarl::s32 getTypeId() const override;
  bool isKindOf(quarl::s32 classId) const override;
  // Finds the sliders and switches below "Scene".
  void onLoaded() override;

  // The back button's way back, which Escape and Enter take too.
  bool goBack() override;
  // Arriving shows the stored settings (and writes nothing); leaving writes a volume not yet
  // written.
  bool OnEventSceneTransitionStarted(quarl::CEventSceneTransitionStarted* event) override;
  bool OnEventNodePressed(quarl::CEventNodePressedNotify* event) override;
  // A slider step: the volume stored and applied, the effects sampled.
  bool OnEventValueChanged(quarl::CEventValueChanged* event) override;

  // Focus follows the pointer over back, cursor and full screen; a volume changed by a slider
  // no longer held is written.
  bool run(quarl::u32 elapsedMs) override;

  // A null button is left alone.
  void setOnOffButton(quarl::scene::CButtonNode* button, bool on);

  // Whether a volume was stored in the player's profile but not yet written to the file.
  bool hasUnsavedVolume() const { return unsavedVolume; }

private:
  // Switches a sound setting of the active player; nothing without one. Answers the new state.
  bool toggleSoundSwitch(quarl::scene::CButtonNode* button, const char* key);
  // Switches a display setting of the common profile; nothing without it.
  bool toggleDisplaySwitch(quarl::scene::CButtonNode* button, const char* key);
  void writeUnsavedVolume();

  quarl::scene::CSliderNode* soundSlider;
  quarl::scene::CSliderNode* musicSlider;
  quarl::scene::CButtonNode* fullScreenButton;
  quarl::scene::CButtonNode* cursorButton;
  quarl::scene::CButtonNode* muteSoundButton;
  quarl::scene::CButtonNode* muteMusicButton;
  quarl::scene::CButtonNode* backButton;
  bool unsavedVolume;
};

}  // namespace game
