// The player selection, the name entry and the delete question on the started game, driven by
// input sent into the device; each step read back from profile.dat.
#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "engine/audio/SoundManager.h"
#include "engine/core/Logger.h"
#include "engine/platform/os/Window.h"
#include "engine/scene/KeyCodes.h"
#include "engine/scene/NodeState.h"
#include "engine/ui/EditNode.h"
#include "engine/ui/ListNode.h"
#include "engine/ui/TextNode.h"
#include "game/app/GameSceneRegistry.h"
#include "game/scenes/DeletePlayerScene.h"
#include "game/scenes/SelectPlayerInputNameScene.h"
#include "game/scenes/SelectPlayerScene.h"
#include "tests/game/scenes/StartedGame.h"

namespace game {
namespace {

using namespace quarl;
using namespace game::test;

// Gives back the node as the selection scene when its class id matches SelectPlayerScene; the
// tests read a null result as "not the selection" and assert on it.
GSelectPlayerScene* asSelection(scene::CBaseNode* node) {
  return scene::nodeCast<GSelectPlayerScene>(node, GameSceneClassId::SelectPlayerScene);
}
// Same check for the name entry, so a test can wait for or assert that the name entry is the
// current scene.
GSelectPlayerInputNameScene* asNameEntry(scene::CBaseNode* node) {
  return scene::nodeCast<GSelectPlayerInputNameScene>(node, GameSceneClassId::SelectPlayerInputNameScene);
}

// Looks up the named child and casts it to a control node so that its enabled state can be read;
// callers use the result without a null check.
scene::CControlNode* control(scene::CBaseNode* scene, const char* name) {
  return scene::castToControlNode(sceneChild(scene, name));
}

// The player selection opened over another scene, as the menu and the map open it.
GSelectPlayerScene* openSelection(GGameController* controller, scene::CSceneNode** below = nullptr) {
  // The QuitScene is shown first so that the selection has a scene beneath it to go back to; the
  // confirmation test compares the current scene with this one.
  scene::CSceneNode* base = showScene(controller, u"scenes/QuitScene.qscn");
  // The out-parameter is optional; when showing fails it still receives the null base.
  if (below) *below = base;
  if (!base) return nullptr;
  // Null when the scene opened over the base is not a selection scene.
  return asSelection(openOver(controller, u"scenes/SelectPlayerScene.qscn"));
}

// What the list's rows show, in order, for the items there are.
std::string rows(scene::CListNode* list) {
  // Rows are joined with commas, so players Ann, Bob and Cy give "Ann,Bob,Cy", and an empty list
  // gives "".
  std::string out;
  for (s32 i = 0; i < list->getElementCount(); ++i) {
    scene::CBaseNode* row = list->getElement(i);
    // Hidden rows are skipped, so only rows that show an item appear in the result.
    if (!row->isVisible()) continue;
    // The displayed text is read rather than a stored name, so the check covers what the player
    // sees, "%" signs included.
    auto* text = scene::castToTextNode(row->findChild(nameId("Text"), 1));
    if (!out.empty()) out += ",";
    out += quarl::test::narrow(text->getDisplayText());
  }
  return out;
}

// One digit per button in the order OK, new player, delete player; for example "010" means only
// New Player is enabled.
std::string enabled(scene::CBaseNode* scene) {
  std::string out;
  for (const char* name : {"OkButton", "NewPlayerButton", "DeletePlayerButton"}) out += control(scene, name)->isEnabled() ? "1" : "0";
  return out;
}

TEST(SelectPlayerScene, AForwardArrivalListsThePlayersSelectsTheActiveOneAndLimitsTheButtons) {
  // With no active player (-1) the first row is selected; with no players only New Player is
  // enabled; six players still allow a new one, seven disable New Player ("101").
  struct Case {
    std::vector<const char16_t*> players;
    int active;
    s32 selected;
    const char* buttons;  // OK, new, delete
  } cases[] = {
      {{u"Ann", u"Bob", u"Cy"}, 1, 1, "111"},
      {{u"Ann", u"Bob", u"Cy"}, -1, 0, "111"},
      {{}, -1, 0, "010"},
      {{u"50% off", u"%Options%"}, 0, 0, "111"},
      {{u"A", u"B", u"C", u"D", u"E", u"F"}, 5, 5, "111"},
      {{u"A", u"B", u"C", u"D", u"E", u"F", u"G"}, 6, 6, "101"},
  };
  for (const Case& c : cases) {
    // Each case runs in its own inStartedGame call with its own players.
    inStartedGame("0", [&](GGameController* controller) {
      usePlayers(controller, c.players, c.active);
      GSelectPlayerScene* selection = openSelection(controller);
      ASSERT_NE(selection, nullptr);
      scene::CListNode* list = selection->getPlayersList();
      ASSERT_NE(list, nullptr);
      std::string names;
      // The expected rows are built from the case's names in the same comma form that rows()
      // produces.
      for (const char16_t* name : c.players) names += (names.empty() ? "" : ",") + quarl::test::narrow(stringw(name));
      // Shown as typed, "%" included.
      EXPECT_EQ(rows(list), names);
      EXPECT_EQ(list->getSelectedItem(), c.selected);
      EXPECT_EQ(enabled(selection), c.buttons);
      // The remembered count matches the number of players when the scene arrives; a later test
      // shows it stays unchanged after a player is added from the name entry.
      EXPECT_EQ(selection->getRememberedCount(), c.players.size());
    });
  }
}

// Each of the three ways to confirm must give the same result: Bob becomes active ("*" after his
// name), his sound settings are applied, and the scene beneath comes back.
TEST(SelectPlayerScene, ConfirmingMakesTheSelectedPlayerActiveWritesAppliesItsSoundAndGoesBack) {
  struct Case {
    const char* way;
    u32 key;  // 0: OkButton
  } cases[] = {{"ok", 0}, {"escape", scene::kKeyEscape}, {"enter", scene::kKeyEnter}};
  for (const Case& c : cases) {
    inStartedGame("0", [&](GGameController* controller) {
      usePlayers(controller, {u"Ann", u"Bob"}, 0);
      // Bob gets sound off and a music volume of 20, so the volumes checked afterwards can only
      // come from his profile: SoundOn false gives group 0 a volume of 0, and MusicVolume 20 shows
      // up as group 1 at 0.2.
      content::CProfile* bob = profilesOf(controller)->getUserProfile(1);
      bob->setBool("SoundOn", false);
      bob->setFloat("MusicVolume", 20.0f);
      scene::CSceneNode* below = nullptr;
      GSelectPlayerScene* selection = openSelection(controller, &below);
      ASSERT_NE(selection, nullptr);
      // The item is selected directly because Ann is active and would otherwise be the one
      // confirmed.
      selection->getPlayersList()->selectItem(1);
      if (c.key)
        key(controller, c.key);
      else
        click(controller, sceneChild(selection, "OkButton"));
      // SavedProfiles reads profile.dat back; "*" marks the active player.
      EXPECT_EQ(SavedProfiles(controller).names(), "Ann,Bob*") << c.way;
      CSoundManager* sounds = controller->getDevice()->getSoundManager();
      EXPECT_EQ(sounds->getGroupVolume(0), 0.0f) << c.way;
      EXPECT_NEAR(sounds->getGroupVolume(1), 0.2f, 1e-6f) << c.way;
      EXPECT_EQ(currentScene(controller), below) << c.way;
    });
  }
}

// The scene below the selection, loaded as a class that keeps the navigation states it plays.
class RecordingBelow : public StandInScene<GameSceneClassId::DebugStatsScene> {
public:
  using StandInScene::StandInScene;
  // Appends each played state whose name starts with "Nav", followed by a space, then plays the
  // state as the base class would.
  void playState(NameId state, scene::StateResolver resolver) override {
    const std::string name = state.getName().c_str();
    if (name.compare(0, 3, "Nav") == 0) played += name + " ";
    StandInScene::playState(state, resolver);
  }
  // Static, so the test can read what the instance built by the creator recorded; the test clears
  // it just before the input.
  static inline std::string played;
};

// Leaving with a player, by OK, Escape or Enter, brings the scene below back sliding in.
TEST(SelectPlayerScene, ConfirmingBringsTheSceneBelowBackWithItsSlideIn) {
  // The data holds a scene file of type GDebugStatsScene named Below; the creator installed below
  // makes that type a RecordingBelow.
  GameData data;
  data.put("scenes/Below.qscn", sceneOfType("GDebugStatsScene", "Below"));
  for (u32 way : {0u, scene::kKeyEscape, scene::kKeyEnter}) {
    SCOPED_TRACE(way);
    // Each pass needs an X display and is skipped without one.
    if (!quarl::test::ensureDisplay()) GTEST_SKIP() << "no X display";
    GameEnvironment environment("0");
    // This overload takes the data path, the body and a setup call run before the game starts; the
    // body's returned string is the value compared.
    const std::string seen = inStartedGame(
        data.path(), {},
        [&](GGameController* controller) {
          // Below is the only scene, so any Nav state recorded can only come from leaving the
          // selection.
          scene::CSceneNode* below = showOnly(controller, u"scenes/Below.qscn");
          GSelectPlayerScene* selection = below ? asSelection(openOver(controller, u"scenes/SelectPlayerScene.qscn")) : nullptr;
          if (!selection) return std::string("no selection");
          // Settling before clearing keeps states played while the selection opened out of the
          // record.
          settle(controller);
          RecordingBelow::played.clear();
          if (way)
            key(controller, way);
          else
            click(controller, sceneChild(selection, "OkButton"));
          settle(controller);
          // The result is the recorded Nav states followed by what current() reports for the scene
          // manager, compared with one slide-back state and Below.
          return RecordingBelow::played + current(controller->getSceneManager());
        },
        [] { installGameSceneCreator(u"GDebugStatsScene", &createGameScene<RecordingBelow>); });
    EXPECT_EQ(seen, "NavBackToSlide Below:1000");
  }
}

// With no profiles, neither Escape nor Enter leaves the selection, and no profile becomes current.
TEST(SelectPlayerScene, WithoutPlayersNothingCanBeConfirmed) {
  inStartedGame("0", [](GGameController* controller) {
    GSelectPlayerScene* selection = openSelection(controller);
    ASSERT_NE(selection, nullptr);
    for (u32 code : {scene::kKeyEscape, scene::kKeyEnter}) key(controller, code);
    EXPECT_EQ(currentScene(controller), selection);
    EXPECT_EQ(profilesOf(controller)->getCurrentProfile(), nullptr);
  });
}

// Checks the list after the name entry is cancelled and after it creates a player.
TEST(SelectPlayerScene, BackFromTheNameEntrySelectsTheNewPlayerAndAfterCancelKeepsTheSelection) {
  inStartedGame("0", [](GGameController* controller) {
    usePlayers(controller, {u"Ann", u"Bob"}, 0);
    GSelectPlayerScene* selection = openSelection(controller);
    ASSERT_NE(selection, nullptr);
    scene::CListNode* list = selection->getPlayersList();
    list->selectItem(1);

    click(controller, sceneChild(selection, "NewPlayerButton"));
    ASSERT_NE(asNameEntry(currentScene(controller)), nullptr);
    // Escape cancels the name entry; the list keeps Bob selected and gets the focus back.
    key(controller, scene::kKeyEscape);
    ASSERT_EQ(currentScene(controller), selection);
    EXPECT_EQ(list->getSelectedItem(), 1);
    EXPECT_TRUE(list->isFocused());

    click(controller, sceneChild(selection, "NewPlayerButton"));
    // After typing Cy and Enter, the new row is appended and selected (index 2), while Ann stays
    // the active player.
    typeText(controller, "Cy");
    key(controller, scene::kKeyEnter);
    ASSERT_EQ(currentScene(controller), selection);
    EXPECT_EQ(rows(list), "Ann,Bob,Cy");
    EXPECT_EQ(list->getSelectedItem(), 2);
    // Added, not made active.
    EXPECT_EQ(SavedProfiles(controller).names(), "Ann*,Bob,Cy");
    // Still 2: the count stays at what the scene saw on arrival, even though the list now shows
    // three rows.
    EXPECT_EQ(selection->getRememberedCount(), 2u);
  });
}

// The name entry over the selection of the players given.
GSelectPlayerInputNameScene* openNameEntry(GGameController* controller, const std::vector<const char16_t*>& players) {
  // The players are loaded with no active index.
  usePlayers(controller, players);
  GSelectPlayerScene* selection = openSelection(controller);
  if (!selection) return nullptr;
  // The name entry is reached through the selection's New Player button; the result is null if
  // that does not make the name entry current.
  click(controller, sceneChild(selection, "NewPlayerButton"));
  return asNameEntry(currentScene(controller));
}

std::string nameShown(scene::CBaseNode* entry) {
  // The name as shown in the NameText node, which the tests compare with the stored name.
  return quarl::test::narrow(scene::castToTextNode(sceneChild(entry, "NameText"))->getDisplayText());
}

TEST(SelectPlayerInputNameScene, OkIsAvailableExactlyForANameNoPlayerHas) {
  inStartedGame("0", [](GGameController* controller) {
    GSelectPlayerInputNameScene* entry = openNameEntry(controller, {u"Ann"});
    ASSERT_NE(entry, nullptr);
    scene::CControlNode* ok = control(entry, "OkButton");
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_EQ(nameShown(entry), "");
    // Each step types or presses Backspace, then checks the stored name, the shown name and OK; OK
    // is off for an empty name and for "Ann", which exists already, but on for "AnN" (the
    // comparison keeps case) and for a single space.
    struct Step {
      const char* type;  // "<" is Backspace
      const char* name;
      bool ok;
    } steps[] = {{"A", "A", true},   {"n", "An", true}, {"n", "Ann", false}, {"<", "An", true},
                 {"N", "AnN", true}, {"<", "An", true}, {"<", "A", true},    {"<", "", false},
                 {" ", " ", true},   {"a", " a", true}};
    for (const Step& s : steps) {
      if (s.type[0] == '<')
        key(controller, scene::kKeyBackspace);
      else
        typeText(controller, s.type);
      EXPECT_EQ(quarl::test::narrow(entry->getName()), s.name) << s.type;
      EXPECT_EQ(nameShown(entry), s.name) << s.type;
      EXPECT_EQ(ok->isEnabled(), s.ok) << s.type;
    }
  });
}

TEST(SelectPlayerInputNameScene, TheFieldTakesOnlyTheMaskedCharactersUpToItsLength) {
  inStartedGame("0", [](GGameController* controller) {
    GSelectPlayerInputNameScene* entry = openNameEntry(controller, {});
    ASSERT_NE(entry, nullptr);
    auto* edit = scene::castToEditNode(sceneChild(entry, "EditNode"));
    // Twelve characters at most: "Ann 2 Bobbyyyyyy" has 16, and only the first 12, "Ann 2 Bobbyy",
    // are kept.
    EXPECT_EQ(edit->getMaxTextLength(), 12);
    ::usleep(150000);
    // These two keys come with the characters "%" and "-", and neither reaches the name, so both
    // are outside the field's mask.
    key(controller, '5', u'%');
    key(controller, 189, u'-');
    typeText(controller, "Ann 2 Bobbyyyyyy");
    EXPECT_EQ(quarl::test::narrow(entry->getName()), "Ann 2 Bobbyy");
  });
}

// Enter with an empty name and with the existing "Ann" stays on the entry and leaves the file as
// it was; the arrow keys leave the focus on the field; "Anna" is then created.
TEST(SelectPlayerInputNameScene, EnterCreatesOnlyWhileOkIsAvailableAndArrowsKeepTheField) {
  inStartedGame("0", [](GGameController* controller) {
    GSelectPlayerInputNameScene* entry = openNameEntry(controller, {u"Ann"});
    ASSERT_NE(entry, nullptr);
    auto* edit = scene::castToEditNode(sceneChild(entry, "EditNode"));
    EXPECT_TRUE(edit->isFocused());
    // The file's bytes are kept so that a write by the refused Enter would show as a difference.
    const std::string fileBefore = profileFile(controller);
    key(controller, scene::kKeyEnter);
    EXPECT_EQ(currentScene(controller), entry);
    typeText(controller, "Ann");
    key(controller, scene::kKeyEnter);
    EXPECT_EQ(currentScene(controller), entry);
    EXPECT_EQ(profileFile(controller), fileBefore);
    for (u32 code : {scene::kKeyDown, scene::kKeyUp, scene::kKeyLeft, scene::kKeyRight}) key(controller, code);
    EXPECT_TRUE(edit->isFocused());
    typeText(controller, "a");
    key(controller, scene::kKeyEnter);
    EXPECT_NE(currentScene(controller), entry);
    EXPECT_EQ(SavedProfiles(controller).names(), "Ann,Anna");
    SavedProfiles saved(controller);
    // With the user defaults.
    EXPECT_EQ(saved.player(1)->getInt("Level1"), -1);
    EXPECT_TRUE(saved.player(1)->getBool("MusicOn"));
  });
}

TEST(SelectPlayerInputNameScene, CancelAndEscapeLeaveTheProfileFileAlone) {
  // Runs once with Escape and once with the Cancel button; both must leave the entry without
  // changing profile.dat, even with "Bob" typed.
  for (bool escape : {true, false}) {
    inStartedGame("0", [&](GGameController* controller) {
      GSelectPlayerInputNameScene* entry = openNameEntry(controller, {u"Ann"});
      ASSERT_NE(entry, nullptr);
      const std::string fileBefore = profileFile(controller);
      typeText(controller, "Bob");
      if (escape)
        key(controller, scene::kKeyEscape);
      else
        click(controller, sceneChild(entry, "CancelButton"));
      EXPECT_NE(currentScene(controller), entry);
      EXPECT_EQ(profileFile(controller), fileBefore);
    });
  }
}

TEST(SelectPlayerInputNameScene, APromptsTextIsTheNameAndPercentSignsShowAsTyped) {
  inStartedGame("0", [](GGameController* controller) {
    GSelectPlayerInputNameScene* entry = openNameEntry(controller, {u"Ann"});
    ASSERT_NE(entry, nullptr);
    // postTextEdited replaces the whole text at once; "Ann" matches the existing player, so OK
    // stays off.
    controller->postTextEdited(stringw(u"Ann"));
    EXPECT_FALSE(control(entry, "OkButton")->isEnabled());
    controller->postTextEdited(stringw(u"50% %Options%"));
    EXPECT_TRUE(control(entry, "OkButton")->isEnabled());
    // The "%" signs are kept as typed in the field, in the saved file and in the list's row.
    EXPECT_EQ(nameShown(entry), "50% %Options%");
    key(controller, scene::kKeyEnter);
    GSelectPlayerScene* selection = asSelection(currentScene(controller));
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(SavedProfiles(controller).names(), "Ann,50% %Options%");
    EXPECT_EQ(rows(selection->getPlayersList()), "Ann,50% %Options%");
  });
}

TEST(SelectPlayerInputNameScene, EachArrivalStartsFromAnEmptyName) {
  // The scene is built by hand with no game: a root named Scene holding NameText and OkButton, so
  // that onLoaded finds the children the test then reads.
  GSelectPlayerInputNameScene* entry = new GSelectPlayerInputNameScene(nullptr, nullptr, nullptr);
  scene::CSceneNode* root = new scene::CSceneNode(nullptr, entry, nullptr);
  root->setName(nameId("Scene"));
  scene::CTextNode* text = new scene::CTextNode(nullptr, root, nullptr);
  text->setName(nameId("NameText"));
  scene::CControlNode* ok = new scene::CControlNode(nullptr, root, nullptr);
  ok->setName(nameId("OkButton"));
  entry->onLoaded();
  // The text-edited event is handled (returns true), puts "Ann" in NameText and enables OK.
  GEventTextEdited typed(stringw(u"Ann"));
  EXPECT_TRUE(entry->onEvent(&typed));
  EXPECT_EQ(quarl::test::narrow(text->getText()), "Ann");
  EXPECT_TRUE(ok->isEnabled());
  // A transition-started event naming the entry, with the flag set, stands for an arrival; it must
  // clear the name and the shown text and disable OK again.
  CEventSceneTransitionStarted arrival(nullptr, entry, true);
  EXPECT_TRUE(entry->onEvent(&arrival));
  EXPECT_EQ(quarl::test::narrow(text->getText()), "");
  EXPECT_EQ(quarl::test::narrow(entry->getName()), "");
  EXPECT_FALSE(ok->isEnabled());
  // References are released with drop, the children before the nodes that hold them.
  text->drop();
  ok->drop();
  root->drop();
  entry->drop();
}

// --- the delete question ---

struct DeleteCase {
  const char* answer;  // "yes", "no", "escape", "enter"
  // An index of 3 or more lies past the three players and is set on the question directly.
  u32 index;
  const char* after;   // profile.dat read back; "" when it must not have been written
  // Whether the selection is the current scene after the answer.
  bool back;
};

TEST(DeletePlayerScene, YesDeletesThePlayerAndItsSavedFilesLeavesNoneActiveAndAlwaysWrites) {
  // "yes" on indices 0 to 2 removes that player and leaves no one active; "yes" on index 3 removes
  // no one but still writes the file, with Bob active; "no" and Escape write nothing and go back;
  // Enter writes nothing and stays on the question.
  const DeleteCase cases[] = {
      {"yes", 1, "Ann,Cy", true},    {"yes", 0, "Bob,Cy", true},  {"yes", 2, "Ann,Bob", true},
      {"yes", 3, "Ann,Bob*,Cy", true}, {"no", 1, "", true},       {"escape", 1, "", true},
      {"enter", 1, "", false},
  };
  for (const DeleteCase& c : cases) {
    inStartedGame("0", [&](GGameController* controller) {
      usePlayers(controller, {u"Ann", u"Bob", u"Cy"}, 1);
      content::CProfile* bob = profilesOf(controller)->getUserProfile(1);
      const std::string folder = quarl::test::narrow(controller->getDevice()->getFileSystem()->getUserDataFolder());
      // Bob's save file name and a copy with a leading underscore; the copy is written here so the
      // test can see that a deletion removes both.
      const std::string saved = folder + "/" + controller->reserveSaveFileName(bob).c_str();
      const std::string copy = folder + "/_" + controller->reserveSaveFileName(bob).c_str();
      ASSERT_TRUE(quarl::test::writeFileBytes(copy, "x"));
      GSelectPlayerScene* selection = openSelection(controller);
      ASSERT_NE(selection, nullptr);
      // Out-of-range cases select row 0 to reach the question and then overwrite its index.
      selection->getPlayersList()->selectItem(c.index < 3 ? static_cast<s32>(c.index) : 0);
      click(controller, sceneChild(selection, "DeletePlayerButton"));
      GDeletePlayerScene* question = castToDeletePlayerScene(currentScene(controller));
      ASSERT_NE(question, nullptr) << c.answer;
      if (c.index >= 3) question->setPlayerIndex(c.index);
      EXPECT_EQ(question->getPlayerIndex(), c.index);
      // Whether the answer writes the file at all.
      unlink((folder + "/profile.dat").c_str());

      const std::string answer = c.answer;
      if (answer == "yes" || answer == "no")
        click(controller, sceneChild(question, answer == "yes" ? "YesButton" : "NoButton"));
      else
        key(controller, answer == "escape" ? scene::kKeyEscape : scene::kKeyEnter);

      EXPECT_EQ(SavedProfiles(controller).names(), c.after) << c.answer << " " << c.index;
      EXPECT_EQ(profileFile(controller).empty(), std::string(c.after).empty()) << c.answer << " " << c.index;
      EXPECT_EQ(currentScene(controller) == selection, c.back) << c.answer << " " << c.index;
      // The files only disappear when "yes" deletes Bob at index 1.
      const bool bobGone = answer == "yes" && c.index == 1;
      EXPECT_EQ(access(saved.c_str(), F_OK) == 0, !bobGone) << c.answer << " " << c.index;
      EXPECT_EQ(access(copy.c_str(), F_OK) == 0, !bobGone) << c.answer << " " << c.index;
      if (!c.back) return;
      // Back on the list: the last item after a deletion, the same one otherwise.
      const u32 count = profilesOf(controller)->getProfileCount();
      // After a deletion two profiles remain, so the last item, index 1, is expected; with three
      // profiles nothing was deleted and the chosen index stays selected, or 0 for the
      // out-of-range case.
      const s32 expected = count != 3 ? static_cast<s32>(count) - 1 : static_cast<s32>(c.index < 3 ? c.index : 0);
      EXPECT_EQ(selection->getPlayersList()->getSelectedItem(), expected) << c.answer << " " << c.index;
    });
  }
}

// Deleting the only player leaves just New Player enabled ("010"), an empty profile list, and
// Escape no longer leaves the selection.
TEST(DeletePlayerScene, DeletingTheLastPlayerDisablesOkAndDeleteAndEscapeThenStays) {
  inStartedGame("0", [](GGameController* controller) {
    usePlayers(controller, {u"Ann"}, 0);
    GSelectPlayerScene* selection = openSelection(controller);
    ASSERT_NE(selection, nullptr);
    click(controller, sceneChild(selection, "DeletePlayerButton"));
    click(controller, sceneChild(currentScene(controller), "YesButton"));
    ASSERT_EQ(currentScene(controller), selection);
    EXPECT_EQ(enabled(selection), "010");
    EXPECT_EQ(SavedProfiles(controller).names(), "");
    key(controller, scene::kKeyEscape);
    EXPECT_EQ(currentScene(controller), selection);
  });
}

// A failed save leaves the old file and says so in the log.
std::vector<std::string> loggedErrors;
void recordError(void*, s32 level, const stringw& text) {
  // The user-data pointer is not used; levels below ELL_ERROR are ignored.
  if (level >= ELL_ERROR) loggedErrors.push_back(quarl::test::narrow(text));
}

TEST(DeletePlayerScene, AFailedSaveIsLoggedAndKeepsTheOldFile) {
  inStartedGame("0", [](GGameController* controller) {
    usePlayers(controller, {u"Ann", u"Bob"}, 0);
    GSelectPlayerScene* selection = openSelection(controller);
    ASSERT_NE(selection, nullptr);
    click(controller, sceneChild(selection, "DeletePlayerButton"));
    const std::string fileBefore = profileFile(controller);
    // The disk refuses the new file's data.
    content::SProfileDiskSync refusing;
    // A sync whose syncFile reports failure makes the save fail, so the old profile.dat must stay
    // byte for byte.
    refusing.syncFile = [](const stringw&) { return false; };
    profilesOf(controller)->setDiskSync(refusing);
    // The observer is set only around the click and removed right after it, so no other logging
    // reaches the list.
    CLogger::setObserver(&recordError, nullptr);
    click(controller, sceneChild(currentScene(controller), "YesButton"));
    CLogger::setObserver(nullptr, nullptr);
    EXPECT_EQ(currentScene(controller), selection);
    EXPECT_EQ(profileFile(controller), fileBefore);
    bool named = false;
    for (const std::string& line : loggedErrors) named = named || line.find("profile.dat") != std::string::npos;
    EXPECT_TRUE(named) << loggedErrors.size();
  });
}

// --- the whole road through the game's window ---

// What the player does in the game's window, as SDL hands it to the platform layer.
class WindowInput {
public:
  explicit WindowInput(GGameController* controller) : controller(controller) {
    // The SDL window id is taken from the os::Window behind the device; it stays 0 without a
    // window, which ready() reports.
    auto* window = static_cast<os::Window*>(controller->getDevice()->getCreationParameters().windowHandle);
    id = window ? SDL_GetWindowID(static_cast<SDL_Window*>(window->handle())) : 0;
  }
  bool ready() const { return id != 0; }

  // A key with the text it types (none for keys that type nothing).
  void key(SDL_Scancode code, SDL_Keycode sym, const char* text = nullptr) {
    // Pushes a key-down, the optional text event, then a key-up, in that order, into SDL's queue
    // for the game's window.
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_KEYDOWN;
    event.key.windowID = id;
    event.key.state = SDL_PRESSED;
    event.key.keysym.scancode = code;
    event.key.keysym.sym = sym;
    SDL_PushEvent(&event);
    if (text) {
      SDL_Event typed;
      SDL_zero(typed);
      typed.type = SDL_TEXTINPUT;
      typed.text.windowID = id;
      // snprintf keeps the copy within SDL's fixed-size text buffer.
      std::snprintf(typed.text.text, sizeof(typed.text.text), "%s", text);
      SDL_PushEvent(&typed);
    }
    // The same event is reused for the release; only its type and state change.
    event.type = SDL_KEYUP;
    event.key.state = SDL_RELEASED;
    SDL_PushEvent(&event);
  }
  void type(const char* letters) {
    for (const char* c = letters; *c; ++c) {
      // Setting bit 0x20 lowers an ASCII letter: 'A' (0x41) becomes 'a' (0x61), giving scancode
      // SDL_SCANCODE_A + 0, while the typed text keeps the original 'A'; only letters map this
      // way.
      const char lower = static_cast<char>(*c | 0x20);
      const char text[2] = {*c, 0};
      key(static_cast<SDL_Scancode>(SDL_SCANCODE_A + (lower - 'a')), lower, text);
    }
  }
  void moveTo(vector2di at) {
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = id;
    event.motion.x = at.x;
    event.motion.y = at.y;
    SDL_PushEvent(&event);
  }
  void click(scene::CBaseNode* node) {
    // The pointer moves to the node's centre first, then the button goes down and up at that same
    // point.
    const vector2di at = centreOf(node);
    moveTo(at);
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.windowID = id;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = SDL_PRESSED;
    event.button.clicks = 1;
    event.button.x = at.x;
    event.button.y = at.y;
    SDL_PushEvent(&event);
    event.type = SDL_MOUSEBUTTONUP;
    event.button.state = SDL_RELEASED;
    SDL_PushEvent(&event);
  }

  // Runs the game's frames until done, for at most five seconds.
  bool runUntil(const std::function<bool()>& done) {
    // 500 tries with a 10 ms sleep each give the five-second limit; done is checked before each
    // frame and once more after the last.
    for (int i = 0; i < 500; ++i) {
      if (done()) return true;
      controller->run();
      ::usleep(10000);
    }
    return done();
  }
  // A few frames more, so the edit field takes keys again (it holds them back briefly after
  // its text was set).
  void pause() {
    // Frames keep running for 200 ms instead of a frame count, so the hold-back time passes
    // whatever the frame rate.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    while (std::chrono::steady_clock::now() < until) {
      controller->run();
      ::usleep(10000);
    }
  }

private:
  GGameController* controller;
  // 0 until the constructor finds a window.
  u32 id = 0;
};

TEST(PlayerScenesThroughTheWindow, AFirstStartNamesAPlayerThenPicksAnotherAndDeletesOne) {
  // A first start with no player, driven through real SDL events instead of calls into the
  // controller.
  inStartedGame("3", [](GGameController* controller) {
    WindowInput input(controller);
    ASSERT_TRUE(input.ready());
    // The menu without a player opens the list and the name entry over it at once.
    scene::CSceneNode* menu = showScene(controller, u"scenes/ChoiceLevelScene.qscn");
    ASSERT_NE(menu, nullptr);
    // Without a player the menu opens the selection and the name entry over it, with no input
    // needed.
    ASSERT_TRUE(input.runUntil([&] { return asNameEntry(currentScene(controller)) != nullptr; }));
    GSelectPlayerInputNameScene* entry = asNameEntry(currentScene(controller));
    // The previous-scene chain runs name entry, selection, menu.
    GSelectPlayerScene* selection = asSelection(entry->getPreviousScene());
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(selection->getPreviousScene(), menu);

    // The pause lets the field take keys before "Ann" is typed.
    input.pause();
    input.type("Ann");
    ASSERT_TRUE(input.runUntil([&] { return entry->getName() == stringw(u"Ann"); }));
    EXPECT_EQ(nameShown(entry), "Ann");
    input.key(SDL_SCANCODE_RETURN, SDLK_RETURN);
    ASSERT_TRUE(input.runUntil([&] { return currentScene(controller) == selection; }));
    EXPECT_EQ(SavedProfiles(controller).names(), "Ann");
    // The first player created is selected at index 0 once the list is back.
    EXPECT_EQ(selection->getPlayersList()->getSelectedItem(), 0);

    input.click(sceneChild(selection, "NewPlayerButton"));
    ASSERT_TRUE(input.runUntil([&] { return asNameEntry(currentScene(controller)) != nullptr; }));
    entry = asNameEntry(currentScene(controller));
    input.pause();
    input.type("Bob");
    // Off the buttons, so that the list keeps the keys when it is back.
    input.moveTo(vector2di(5, 5));
    ASSERT_TRUE(input.runUntil([&] { return entry->getName() == stringw(u"Bob"); }));
    input.key(SDL_SCANCODE_RETURN, SDLK_RETURN);
    ASSERT_TRUE(input.runUntil([&] { return currentScene(controller) == selection; }));
    EXPECT_EQ(SavedProfiles(controller).names(), "Ann,Bob");
    // The new player Bob is selected after the return, at index 1.
    EXPECT_EQ(selection->getPlayersList()->getSelectedItem(), 1);

    // Up to Ann, and Enter plays as her.
    input.key(SDL_SCANCODE_UP, SDLK_UP);
    ASSERT_TRUE(input.runUntil([&] { return selection->getPlayersList()->getSelectedItem() == 0; }));
    input.key(SDL_SCANCODE_RETURN, SDLK_RETURN);
    // Enter on Ann makes her active and goes back to the menu, shown by "*" in the saved names.
    ASSERT_TRUE(input.runUntil([&] { return currentScene(controller) == menu; }));
    EXPECT_EQ(SavedProfiles(controller).names(), "Ann*,Bob");

    // As the menu's ChangeLoginButton: the list again, Bob picked with Down and deleted.
    selection = asSelection(menu->navigateTo(stringw(u"scenes/SelectPlayerScene.qscn"), true));
    ASSERT_NE(selection, nullptr);
    // The test waits for the list's focus so that the Down key reaches it.
    ASSERT_TRUE(input.runUntil([&] { return selection->getPlayersList()->isFocused(); }));
    EXPECT_EQ(selection->getPlayersList()->getSelectedItem(), 0);
    input.key(SDL_SCANCODE_DOWN, SDLK_DOWN);
    ASSERT_TRUE(input.runUntil([&] { return selection->getPlayersList()->getSelectedItem() == 1; }));
    input.click(sceneChild(selection, "DeletePlayerButton"));
    ASSERT_TRUE(input.runUntil([&] { return castToDeletePlayerScene(currentScene(controller)) != nullptr; }));
    input.click(sceneChild(currentScene(controller), "YesButton"));
    ASSERT_TRUE(input.runUntil([&] { return currentScene(controller) == selection; }));
    // Deleting Bob leaves only Ann, in the saved file and in the list.
    EXPECT_EQ(SavedProfiles(controller).names(), "Ann");
    EXPECT_EQ(rows(selection->getPlayersList()), "Ann");
  });
}

std::string bgState(scene::CBaseNode* entry, const char* button) {
  // Reads the state of the button's child named bg; an empty string means no state is playing.
  scene::CNodeState* state = sceneChild(entry, button)->findChild(nameId("bg"), 1)->getCurrentState();
  return state ? state->getNameString().c_str() : "";
}

// Without a cursor (no window) the pointer is over neither button.
TEST(SelectPlayerInputNameScene, EveryUpdateShowsOkUnavailableUntilANameIsTyped) {
  inStartedGame("0", [](GGameController* controller) {
    GSelectPlayerInputNameScene* entry = openNameEntry(controller, {});
    ASSERT_NE(entry, nullptr);
    // Before a name is typed OK shows NormalDisable and Cancel shows Normal; typing "A" turns OK
    // to Normal, and Backspace back to NormalDisable.
    EXPECT_EQ(bgState(entry, "OkButton"), "NormalDisable");
    EXPECT_EQ(bgState(entry, "CancelButton"), "Normal");
    typeText(controller, "A");
    EXPECT_EQ(bgState(entry, "OkButton"), "Normal");
    key(controller, scene::kKeyBackspace);
    EXPECT_EQ(bgState(entry, "OkButton"), "NormalDisable");
  });
}

}  // namespace
}  // namespace game
