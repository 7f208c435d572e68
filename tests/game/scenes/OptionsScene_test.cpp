/*
 * Tests GOptionsScene, opened over the main menu in a started game. On/off switches change their
 * template and text, store the value in the player's or the common profile, and write the file on
 * each press. The full-screen switch depends on the desktop width. On arrival the scene shows the
 * stored settings, and every way back leaves without writing. Volume sliders store and apply each
 * drag step but write the file only on release or when the scene is left. openOptions builds the
 * player and menu the scene is opened from, and button, looksOn and shownText read a switch's
 * look.
 */
#include "game/scenes/OptionsScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/audio/SoundCue.h"
#include "engine/audio/SoundManager.h"
#include "engine/platform/VideoModeList.h"
#include "engine/scene/KeyCodes.h"
#include "engine/ui/ButtonNode.h"
#include "engine/ui/SliderNode.h"
#include "engine/ui/TextNode.h"
#include "game/app/GameSceneRegistry.h"
#include "tests/audio/AudioTestSupport.h"
#include "tests/game/scenes/StartedGame.h"

namespace game {
namespace {

using namespace quarl;
using namespace game::test;

GOptionsScene* castToOptionsSceneForTest(scene::CBaseNode* node) {
  return scene::nodeCast<GOptionsScene>(node, GameSceneClassId::OptionsScene);
}

// The main menu of the active player Ann, and the options opened over it as the menu does.
GOptionsScene* openOptions(GGameController* controller, scene::CSceneNode** below = nullptr) {
  // Ann is added only to an empty store, so tests that set up players first keep theirs and their
  // active choice.
  if (profilesOf(controller)->getProfileCount() == 0) usePlayers(controller, {u"Ann"}, 0);
  scene::CSceneNode* menu = showScene(controller, u"scenes/ChoiceLevelScene.qscn");
  // The menu is passed back before the null check, so the caller sees the menu even when it is
  // null.
  if (below) *below = menu;
  if (!menu) return nullptr;
  openOver(controller, u"scenes/OptionsScene.qscn");
  return castToOptionsSceneForTest(currentScene(controller));
}

scene::CButtonNode* button(scene::CBaseNode* scene, const char* name) { return scene::castToButtonNode(sceneChild(scene, name)); }

// A switch counts as on when its template is the one GOptionsScene names for on.
bool looksOn(scene::CButtonNode* node) { return node->getTemplateName() == GOptionsScene::onTemplateName(); }

// What the switch shows: its template's text after the dictionary.
std::string shownText(scene::CButtonNode* node) {
  return node->getTextChild() ? quarl::test::narrow(node->getTextChild()->getDisplayText()) : "";
}

// Sound and music switches use the current player's profile, while cursor and full screen use the
// common profile.
TEST(OptionsScene, EachSwitchFlipsItsLookStoresAndWritesTheProfileOnEveryPress) {
  struct Case {
    const char* button;
    const char* key;
    bool common;
  } cases[] = {{"MuteSoundButton", "SoundOn", false},
               {"MuteMusicButton", "MusicOn", false},
               {"CursorButton", "WindowsCursor", true},
               {"FullscreenButton", "FullScreen", true}};
  inStartedGame("0", [&](GGameController* controller) {
    // A desktop 1366 wide is wider than 1024, so the full-screen switch flips here instead of
    // opening the error scene.
    controller->getDevice()->getVideoModeList()->setDesktop(1366, 768, 32);
    RecordingPlayer sounds;
    recordSounds(&sounds);
    GOptionsScene* options = openOptions(controller);
    ASSERT_NE(options, nullptr);
    for (const Case& c : cases) {
      content::CProfile* profile =
          c.common ? profilesOf(controller)->getCommonProfile() : profilesOf(controller)->getCurrentProfile();
      scene::CButtonNode* node = button(options, c.button);
      ASSERT_NE(node, nullptr) << c.button;
      const bool before = profile->getBool(c.key);
      EXPECT_EQ(looksOn(node), before) << c.button;
      // Two presses per switch flip it and then flip it back, so each case ends in the state it
      // started from.
      for (bool expected : {!before, before}) {
        sounds.played.clear();
        click(controller, node);
        EXPECT_EQ(looksOn(node), expected) << c.button;
        EXPECT_EQ(shownText(node), expected ? "On" : "Off") << c.button;
        EXPECT_EQ(profile->getBool(c.key), expected) << c.button;
        // The profiles are read back from the file, which shows that each press wrote it.
        SavedProfiles saved(controller);
        content::CProfile* written = c.common ? saved.common() : saved.player(0);
        EXPECT_EQ(written->getBool(c.key), expected) << c.button;
        // Effects coming back on confirm with a second click after the press's own.
        const bool extraClick = std::string(c.button) == "MuteSoundButton" && expected;
        EXPECT_EQ(sounds.count("ButtonClick"), extraClick ? 2 : 1) << c.button << " " << expected;
      }
      // The options stay.
      EXPECT_EQ(currentScene(controller), options) << c.button;
    }
    recordSounds(nullptr);
  });
}

// The game runs full screen on a desktop at most 1024 wide: the switch shows why instead.
TEST(OptionsScene, FullScreenSwitchOnANarrowDesktopOpensTheErrorSceneOnly) {
  struct Case {
    u32 desktopWidth;
    bool toggles;
  } cases[] = {{1024, false}, {1025, true}, {800, false}};
  for (const Case& c : cases) {
    inStartedGame("0", [&](GGameController* controller) {
      GOptionsScene* options = openOptions(controller);
      ASSERT_NE(options, nullptr);
      CQuarlDeviceWin32* device = controller->getDevice();
      device->getVideoModeList()->setDesktop(c.desktopWidth, 600, 32);
      content::CProfile* common = profilesOf(controller)->getCommonProfile();
      // Both the stored value and the switch's look start as on, so a toggle would turn them off.
      common->setBool("FullScreen", true);
      scene::CButtonNode* fullScreen = button(options, "FullscreenButton");
      options->setOnOffButton(fullScreen, true);
      // The file is captured so the test can check that a refused toggle writes nothing.
      const std::string fileBefore = profileFile(controller);

      click(controller, fullScreen);
      EXPECT_EQ(common->getBool("FullScreen"), !c.toggles) << c.desktopWidth;
      EXPECT_EQ(looksOn(fullScreen), !c.toggles) << c.desktopWidth;
      if (c.toggles) {
        // A window on the wide desktop.
        EXPECT_FALSE(device->getCreationParameters().fullscreen);
        // After the toggle the device is in windowed mode, 1024 wide.
        EXPECT_EQ(device->getCreationParameters().windowWidth, 1024u);
        EXPECT_EQ(currentScene(controller), options);
        return;
      }
      EXPECT_EQ(profileFile(controller), fileBefore) << c.desktopWidth;
      scene::CSceneNode* error = currentScene(controller);
      ASSERT_NE(error, options) << c.desktopWidth;
      // The error scene is opened over the options, which stay as its previous scene.
      EXPECT_EQ(error->getPreviousScene(), options);
      // Its own back button returns to the options, which take their settings again.
      click(controller, sceneChild(error, "OkButton"));
      EXPECT_EQ(currentScene(controller), options) << c.desktopWidth;
    });
  }
}

TEST(OptionsScene, ArrivalShowsTheStoredSettingsAndWritesNothingAndEachWayBackLeaves) {
  struct Case {
    const char* way;
    // Enter and Escape go through the key path; 0 means the BackButton is clicked.
    u32 key;  // 0: BackButton
  } cases[] = {{"escape", scene::kKeyEscape}, {"enter", scene::kKeyEnter}, {"back button", 0}};
  for (const Case& c : cases) {
    inStartedGame("0", [&](GGameController* controller) {
      // Bob, at index 1, is made the active player, so his profile is the one the sound settings
      // come from.
      usePlayers(controller, {u"Ann", u"Bob"}, 1);
      content::CProfile* bob = profilesOf(controller)->getCurrentProfile();
      bob->setBool("SoundOn", false);
      bob->setFloat("SoundVolume", 70.0f);
      bob->setFloat("MusicVolume", 30.0f);
      profilesOf(controller)->getCommonProfile()->setBool("WindowsCursor", true);
      // The non-default values are saved before opening, so the file check below shows that
      // arrival itself writes nothing.
      profilesOf(controller)->saveUserProfiles();
      const std::string fileBefore = profileFile(controller);

      scene::CSceneNode* menu = nullptr;
      GOptionsScene* options = openOptions(controller, &menu);
      ASSERT_NE(options, nullptr);
      EXPECT_FALSE(looksOn(button(options, "MuteSoundButton")));
      // Sound off shows the off template and the text "Off".
      EXPECT_EQ(button(options, "MuteSoundButton")->getTemplateName(), GOptionsScene::offTemplateName());
      EXPECT_EQ(shownText(button(options, "MuteSoundButton")), "Off");
      EXPECT_TRUE(looksOn(button(options, "MuteMusicButton")));
      EXPECT_TRUE(looksOn(button(options, "CursorButton")));
      EXPECT_EQ(scene::castToSliderNode(sceneChild(options, "SoundSlider"))->getValue(), 70.0f);
      EXPECT_EQ(scene::castToSliderNode(sceneChild(options, "MusicSlider"))->getValue(), 30.0f);

      if (c.key)
        key(controller, c.key);
      else
        click(controller, sceneChild(options, "BackButton"));
      EXPECT_EQ(currentScene(controller), menu) << c.way;
      // Whichever way the scene is left, the file still matches what was saved before opening.
      EXPECT_EQ(profileFile(controller), fileBefore) << c.way;
    });
  }
}

// Moves the pointer over the slider's track to the fraction of its width.
void dragTo(GGameController* controller, scene::CBaseNode* slider, f32 fraction) {
  // The point sits at the given fraction of the slider's width, halfway down its height.
  const vector2di at = windowPoint(slider, slider->getBounds().x * fraction, slider->getBounds().y / 2);
  send<CEventMouseInputMove>(controller->getDevice(), at.x, at.y);
  step(controller);
}

TEST(OptionsScene, ADragStoresEveryStepAndWritesTheFileOnceLetGo) {
  inStartedGame("0", [](GGameController* controller) {
    CSoundManager* sounds = controller->getDevice()->getSoundManager();
    // A cue named SoundVolumeChange with one scripted sound lets the test see whether dragging
    // starts the sample.
    CSoundCue* sample = new CSoundCue(nameId("SoundVolumeChange"));
    sample->addVariant(new quarl::test::ScriptedSound());
    sounds->addCue(sample);
    sample->drop();
    GOptionsScene* options = openOptions(controller);
    ASSERT_NE(options, nullptr);
    auto* slider = scene::castToSliderNode(sceneChild(options, "SoundSlider"));
    content::CProfile* ann = profilesOf(controller)->getCurrentProfile();
    // Ann's sound volume starts at 50.
    EXPECT_EQ(slider->getValue(), 50.0f);

    const vector2di start = windowPoint(slider, slider->getBounds().x * 0.2f, slider->getBounds().y / 2);
    // The press at 0.2 of the width already sets the value, before any move.
    send<CEventMouseInputLMouseDown>(controller->getDevice(), start.x, start.y);
    step(controller);
    for (f32 fraction : {0.2f, 0.6f, 0.9f}) {
      if (fraction != 0.2f) dragTo(controller, slider, fraction);
      // Stored and applied at once, the sample started once and not again while it plays.
      EXPECT_EQ(ann->getFloat("SoundVolume"), slider->getValue()) << fraction;
      // Group 0 follows the slider at a hundredth of its value; for example, 70 gives 0.7.
      EXPECT_NEAR(sounds->getGroupVolume(0), slider->getValue() * 0.01f, 1e-6f) << fraction;
      EXPECT_TRUE(sounds->isPlaying(nameId("SoundVolumeChange")));
      EXPECT_EQ(sounds->getPlayingCount(), 1u) << fraction;
      EXPECT_TRUE(options->hasUnsavedVolume()) << fraction;
      SavedProfiles saved(controller);
      // The file still holds 50 at every step, because writing waits for the release.
      EXPECT_EQ(saved.player(0)->getFloat("SoundVolume"), 50.0f) << fraction;
    }
    const f32 last = slider->getValue();
    EXPECT_GT(last, 60.0f);
    const vector2di end = windowPoint(slider, slider->getBounds().x * 0.9f, slider->getBounds().y / 2);
    send<CEventMouseInputLMouseUp>(controller->getDevice(), end.x, end.y);
    step(controller);
    // Releasing the button writes the last value to the file and clears the unsaved flag.
    EXPECT_FALSE(options->hasUnsavedVolume());
    SavedProfiles saved(controller);
    EXPECT_NEAR(saved.player(0)->getFloat("SoundVolume"), last, 1e-4f);
  });
}

TEST(OptionsScene, AVolumeNotYetWrittenIsWrittenWhenTheSceneIsLeft) {
  inStartedGame("0", [](GGameController* controller) {
    scene::CSceneNode* menu = nullptr;
    GOptionsScene* options = openOptions(controller, &menu);
    ASSERT_NE(options, nullptr);
    auto* slider = scene::castToSliderNode(sceneChild(options, "MusicSlider"));
    // Still held when Escape leaves.
    const vector2di at = windowPoint(slider, slider->getBounds().x * 0.1f, slider->getBounds().y / 2);
    send<CEventMouseInputLMouseDown>(controller->getDevice(), at.x, at.y);
    step(controller);
    ASSERT_TRUE(options->hasUnsavedVolume());
    const f32 value = slider->getValue();
    EXPECT_LT(value, 40.0f);
    // Escape leaves while the volume is still unsaved, and leaving writes it to the file.
    key(controller, scene::kKeyEscape);
    EXPECT_EQ(currentScene(controller), menu);
    SavedProfiles saved(controller);
    // The file keeps six decimals.
    EXPECT_NEAR(saved.player(0)->getFloat("MusicVolume"), value, 1e-4f);
  });
}

TEST(OptionsScene, WithoutAPlayerTheSoundControlsChangeNothing) {
  inStartedGame("0", [](GGameController* controller) {
    // A player exists but none is active (the store as a deletion leaves it).
    usePlayers(controller, {u"Ann"});
    // SelectPlayerScene is the scene below, so the options open with Ann stored but no active
    // player.
    scene::CSceneNode* menu = showScene(controller, u"scenes/SelectPlayerScene.qscn");
    ASSERT_NE(menu, nullptr);
    openOver(controller, u"scenes/OptionsScene.qscn");
    GOptionsScene* options = castToOptionsSceneForTest(currentScene(controller));
    ASSERT_NE(options, nullptr);
    const std::string fileBefore = profileFile(controller);
    scene::CButtonNode* mute = button(options, "MuteSoundButton");
    // With no player the switch keeps its look, and a full press and release on the slider neither
    // stores nor writes.
    const NameId look = mute->getTemplateName();
    click(controller, mute);
    EXPECT_EQ(mute->getTemplateName(), look);
    auto* slider = scene::castToSliderNode(sceneChild(options, "SoundSlider"));
    const vector2di at = windowPoint(slider, slider->getBounds().x * 0.9f, slider->getBounds().y / 2);
    send<CEventMouseInputLMouseDown>(controller->getDevice(), at.x, at.y);
    send<CEventMouseInputLMouseUp>(controller->getDevice(), at.x, at.y);
    step(controller);
    EXPECT_FALSE(options->hasUnsavedVolume());
    // Ann's stored volume stays at 50 and the file is unchanged.
    EXPECT_EQ(profilesOf(controller)->getUserProfile(0)->getFloat("SoundVolume"), 50.0f);
    EXPECT_EQ(profileFile(controller), fileBefore);
  });
}

}  // namespace
}  // namespace game
