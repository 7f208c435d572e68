/*
 * The options screen. onLoaded finds two sliders and five buttons under "Scene" and makes only
 * back, cursor and full screen focusable controls. On arrival, the switches and sliders show the
 * common profile's FullScreen and WindowsCursor and the active player's volumes, SoundOn and
 * MusicOn. A switch press flips the button's look, stores the new value, saves the profile file
 * and has the controller apply the change. A slider step stores and applies the volume at once,
 * but the file is written later through unsavedVolume: by run once neither slider is held, or when
 * the scene is left.
 */
#include "game/scenes/OptionsScene.h"

#include "engine/audio/SoundManager.h"
#include "engine/content/Profile.h"
#include "engine/content/ProfileManager.h"
#include "engine/platform/QuarlDeviceWin32.h"
#include "engine/platform/VideoModeList.h"
#include "engine/ui/ButtonNode.h"
#include "engine/ui/SliderNode.h"
#include "game/app/GameController.h"
#include "game/app/GameSceneRegistry.h"
#include "game/scenes/SceneFlow.h"

namespace game {

using namespace quarl;
using namespace quarl::scene;

namespace {

// Below this desktop width the game always runs full screen.
constexpr u32 kWindowedDesktopWidth = 1024;

const NameId& backButtonName() {
  static const NameId id(stringc("BackButton"));
  return id;
}

const NameId& volumeSampleSound() {
  static const NameId id(stringc("SoundVolumeChange"));
  return id;
}

// Null when the node is absent or is not a button.
CButtonNode* buttonNamed(CBaseNode* root, const char* name) { return castToButtonNode(namedChild(root, sceneName(name))); }

// A missing slider counts as not held, so it never holds back the volume save.
bool held(const CSliderNode* slider) { return slider && slider->isPressed(); }

}  // namespace

GOptionsScene::GOptionsScene(const ContentKey* key, CBaseNode* parentNode, CSceneManager* manager)
    : GBaseScene(key, parentNode, manager),
      soundSlider(nullptr),
      musicSlider(nullptr),
      fullScreenButton(nullptr),
      cursorButton(nullptr),
      muteSoundButton(nullptr),
      muteMusicButton(nullptr),
      backButton(nullptr),
      unsavedVolume(false) {
  enterGoesBack = true;
}

const stringw& GOptionsScene::staticTypeName() {
  static const stringw typeName(u"GOptionsScene");
  return typeName;
}

const NameId& GOptionsScene::onTemplateName() {
  static const NameId id(stringc("OnOffBlueButton"));
  return id;
}

const NameId& GOptionsScene::offTemplateName() {
  static const NameId id(stringc("OnOffRedButton"));
  return id;
}

CBaseNode* GOptionsScene::clone(CBaseNode* newParent, CSceneManager* manager) {
  if (!manager) manager = sceneManager;
  GOptionsScene* copy = new GOptionsScene(&getContentKey(), newParent, manager);
  copy->copyFrom(this, manager);
  copy->onLoaded();
  if (newParent) copy->drop();
  return copy;
}

const stringw& GOptionsScene::getTypeName() const { return staticTypeName(); }
const stringw& GOptionsScene::getClassName() const { return staticTypeName(); }
s32 GOptionsScene::getTypeId() const { return GameSceneClassId::OptionsScene; }
bool GOptionsScene::isKindOf(s32 classId) const {
  return classId == GameSceneClassId::OptionsScene || GBaseScene::isKindOf(classId);
}

void GOptionsScene::onLoaded() {
  GBaseScene::onLoaded();
  CBaseNode* root = namedChild(this, sceneChildName());
  if (!root) return;
  soundSlider = castToSliderNode(namedChild(root, sceneName("SoundSlider")));
  musicSlider = castToSliderNode(namedChild(root, sceneName("MusicSlider")));
  muteSoundButton = buttonNamed(root, "MuteSoundButton");
  muteMusicButton = buttonNamed(root, "MuteMusicButton");
  fullScreenButton = buttonNamed(root, "FullscreenButton");
  cursorButton = buttonNamed(root, "CursorButton");
  backButton = buttonNamed(root, "BackButton");
  releaseControls();
  // The sliders and mute switches are not appended, so the pointer focus in run covers only these
  // three buttons.
  appendControl(backButton);
  appendControl(cursorButton);
  appendControl(fullScreenButton);
}

void GOptionsScene::setOnOffButton(CButtonNode* button, bool on) {
  if (!button) return;
  // The on/off state lives only in the template name; the toggles read it back from there.
  button->setTemplateName(on ? onTemplateName() : offTemplateName());
  button->setText(stringw(on ? u"%On%" : u"%Off%"));
}

bool GOptionsScene::goBack() {
  navigateBack(0, navBackFromState(), navBackToState());
  return true;
}

bool GOptionsScene::OnEventSceneTransitionStarted(CEventSceneTransitionStarted* event) {
  if (GBaseScene::OnEventSceneTransitionStarted(event)) return true;
  // Runs before the arrival check, so leaving saves a pending volume even when a slider is still
  // held.
  if (event->getFrom() == this) writeUnsavedVolume();
  if (event->getTo() != this) return false;

  content::CProfileManager* profiles = playerProfiles();
  if (content::CProfile* common = profiles ? profiles->getCommonProfile() : nullptr) {
    setOnOffButton(fullScreenButton, common->getBool("FullScreen"));
    setOnOffButton(cursorButton, common->getBool("WindowsCursor"));
  }
  content::CProfile* user = profiles ? profiles->getCurrentProfile() : nullptr;
  // Without an active player, the sliders and mute switches keep what they showed before, yet the
  // event is still taken.
  if (!user) return true;
  if (soundSlider) soundSlider->setValue(user->getFloat("SoundVolume"));
  if (musicSlider) musicSlider->setValue(user->getFloat("MusicVolume"));
  setOnOffButton(muteSoundButton, user->getBool("SoundOn"));
  setOnOffButton(muteMusicButton, user->getBool("MusicOn"));
  return true;
}

bool GOptionsScene::toggleSoundSwitch(CButtonNode* button, const char* key) {
  content::CProfile* user = currentPlayerProfile();
  if (!user) return false;
  // The new state is the opposite of the blue "on" look: a blue button turns off, and any other
  // template, red or whatever the file set, turns on.
  const bool on = button->getTemplateName() != onTemplateName();
  setOnOffButton(button, on);
  user->setBool(key, on);
  user->save();
  if (GGameController* controller = getGameController()) controller->applySoundSettings();
  // Answers the new state, so false means either "turned off" or "no player".
  return on;
}

bool GOptionsScene::toggleDisplaySwitch(CButtonNode* button, const char* key) {
  content::CProfileManager* profiles = playerProfiles();
  content::CProfile* common = profiles ? profiles->getCommonProfile() : nullptr;
  if (!common) return false;
  const bool on = button->getTemplateName() != onTemplateName();
  setOnOffButton(button, on);
  common->setBool(key, on);
  common->save();
  return true;
}

bool GOptionsScene::OnEventNodePressed(CEventNodePressedNotify* event) {
  GBaseScene::OnEventNodePressed(event);
  CBaseNode* node = event->getNode();
  if (!node) return false;
  if (node->getName() == backButtonName()) {
    goBack();
    return true;
  }
  GGameController* controller = getGameController();
  if (node == muteSoundButton) {
    // The effects just came back: one click at their new volume.
    if (toggleSoundSwitch(muteSoundButton, "SoundOn")) playSceneSound(buttonClickSound());
  } else if (node == muteMusicButton) {
    toggleSoundSwitch(muteMusicButton, "MusicOn");
  } else if (node == fullScreenButton) {
    CQuarlDeviceWin32* device = controller ? controller->getDevice() : nullptr;
    const u32 desktopWidth = device ? device->getVideoModeList()->getDesktopResolution().width : 0;
    // Without a device or controller the width is 0, which leads to the error scene too. A
    // 1024-wide desktop also leads there; a 1280-wide one toggles.
    if (desktopWidth <= kWindowedDesktopWidth) {
      navigateTo(stringw(u"scenes/ErrorScene.qscn"), true, noTransToState(), navToState());
    } else if (toggleDisplaySwitch(fullScreenButton, "FullScreen") && controller) {
      controller->updateWindowSize();
    }
  } else if (node == cursorButton) {
    if (toggleDisplaySwitch(cursorButton, "WindowsCursor") && controller) controller->updateCursor();
  }
  // Answers false even for a press it handled.
  return false;
}

bool GOptionsScene::OnEventValueChanged(CEventValueChanged* event) {
  GBaseScene::OnEventValueChanged(event);
  CBaseNode* node = event->getNode();
  // Events from any node other than the two sliders are left alone.
  if (!node || (node != soundSlider && node != musicSlider)) return false;
  content::CProfile* user = currentPlayerProfile();
  if (!user) return false;
  CSliderNode* slider = node == soundSlider ? soundSlider : musicSlider;
  user->setFloat(slider == soundSlider ? "SoundVolume" : "MusicVolume", slider->getValue());
  // Every save syncs to the disk: a drag is written once, by the update after it ends.
  unsavedVolume = true;
  if (GGameController* controller = getGameController()) controller->applySoundSettings();
  if (slider == soundSlider) {
    CSoundManager* sounds = gameSoundManager();
    // While the sample is still playing it is not started again, so a drag gives one sound at a
    // time rather than one per step.
    if (sounds && !sounds->isPlaying(volumeSampleSound())) sounds->play(volumeSampleSound(), false, 0);
  }
  return false;
}

void GOptionsScene::writeUnsavedVolume() {
  if (!unsavedVolume) return;
  // Cleared before saving, so with no active player the pending flag is dropped without a write.
  unsavedVolume = false;
  if (content::CProfile* user = currentPlayerProfile()) user->save();
}

bool GOptionsScene::run(u32) {
  focusNodesUnderPoint(controls, cursorPoint());
  // Example: a drag of the music slider sets the flag on every step; run skips the save while the
  // slider is held, and the first frame after release saves once.
  if (unsavedVolume && !held(soundSlider) && !held(musicSlider)) writeUnsavedVolume();
  return true;
}

}  // namespace game
