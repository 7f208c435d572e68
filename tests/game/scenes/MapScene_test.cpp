// The level map loaded from its file in a started game: marks and preselection from the
// player's progress, the focus pass, and what each press starts.
#include "game/scenes/MapScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/SoundManager.h"
#include "engine/core/Logger.h"
#include "engine/scene/ControlNode.h"
#include "game/app/GameSceneRegistry.h"
#include "engine/ui/ListNode.h"
#include "game/scenes/SelectPlayerScene.h"
#include "game/scenes/SceneFlow.h"
#include "tests/game/scenes/StartedGame.h"
#include "tests/platform/os/XSession.h"

namespace game {
namespace {

using namespace quarl;
using namespace game::test;

// Per level button: "." hidden, "o" open, "g"/"s"/"b" medal, "k" finished; upper case when
// hovered. Then the selected level.
std::string marksOf(GMapScene* map) {
  // Each of the 40 level buttons adds one character, so the string is always 40 characters plus
  // the selection.
  std::string marks;
  for (u32 level = 1; level <= 40; ++level) {
    const std::string button = "Scene/Level" + std::to_string(level) + "Button";
    char mark = '.';
    if (shown(map, button) == "1") {
      mark = 'o';
      // Later matches overwrite earlier ones, so if several of these nodes were shown, "ok" would
      // win.
      for (auto [node, letter] : {std::pair{"gold", 'g'}, {"silver", 's'}, {"bronze", 'b'}, {"ok", 'k'}})
        if (shown(map, button + "/bg/" + node) == "1") mark = letter;
    }
    // The hover test comes after the mark is chosen; a hidden button stays '.' because toupper
    // leaves it as it is.
    if (scene::castToControlNode(nodeAt(map, button))->isHovered()) mark = static_cast<char>(std::toupper(mark));
    marks += mark;
  }
  // The selected level is written 0-based; for example, a selection of 3 means the fourth button.
  return marks + " " + std::to_string(map->getSelectedLevel());
}

// Progress values map to marks as shown by the rows: 1 gold, 2 silver, 3 bronze, 4 finished, -1
// open, and levels past the list are hidden. The preselection is the first open level, or the last
// level when none is open.
TEST(MapScene, MarksEachLevelFromTheProgressAndPreselectsTheFirstOpenOne) {
  if (!quarl::test::ensureDisplay()) GTEST_SKIP() << "no X display";
  GameEnvironment environment("0");
  GameData data;
  struct Row {
    const char* name;
    std::vector<s32> levels;
    const char* marks;
  };
  // All 40 levels are finished except the first, which has gold, so nothing is open and the
  // selection stays on index 39.
  std::vector<s32> allDone(40, 4);
  allDone[0] = 1;
  std::vector<s32> lastOpen(40, 2);
  // Thirty-nine silvers followed by an open last level, so the first open level is index 39.
  lastOpen[39] = -1;
  const Row rows[] = {
      {"a fresh player", {}, "O....................................... 0"},
      {"gold, bronze, finished, then open", {1, 3, 4, -1}, "gbkO.................................... 3"},
      {"values no one writes read as open", {5, -2, -1}, "Ooo..................................... 0"},
      {"every level finished keeps the last", allDone, "gkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk 39"},
      {"the last level open", lastOpen, "sssssssssssssssssssssssssssssssssssssssO 39"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row starts its own game with that row's progress.
    const std::string seen = inStartedGame(data.path(), row.levels, [](GGameController* controller) {
      scene::CSceneNode* loaded = loadScene(controller, u"scenes/MapScene.qscn");
      GMapScene* map = castToMapScene(loaded);
      if (!map) return std::string("not a map");
      std::string marks = marksOf(map) + " controls " + std::to_string(map->getControls().size());
      // The reference loadScene returned is released once the marks have been read.
      loaded->drop();
      return marks;
    });
    // The control count is expected to be the same for every row, whatever the progress.
    EXPECT_EQ(seen, std::string(row.marks) + " controls 42");
  }
}

using LoadingStandIn = StandInScene<GameSceneClassId::LoadingLevelScene>;

// Scene files whose type is GLoadingLevelScene are then built as LoadingStandIn, which lets the
// test see whether a start reaches the loading scene.
void installLoadingStandIn() {
  installGameSceneCreator(u"GLoadingLevelScene", &createGameScene<LoadingStandIn>);
}

// The map as the only scene, with the menu music playing and a scene in the level layer.
GMapScene* showMap(GGameController* controller, const char16_t* file = u"scenes/MapScene.qscn") {
  // The menu music loops (true), and a level scene is put in place, so that stateOf can show
  // whether a press stops the music or clears the level layer.
  GMapScene* map = castToMapScene(showOnly(controller, file));
  controller->getDevice()->getSoundManager()->play(menuMusic(), true, 0);
  // If Layer.qscn fails to load, no level scene is set and stateOf reports "no layer".
  if (scene::CSceneNode* layer = loadScene(controller, u"scenes/Layer.qscn")) {
    controller->getLevelSceneManager()->setScene(layer);
    layer->drop();
  }
  return map;
}

// Index, current scene, whether the map is still shown (kept under another), the menu music
// and the level layer.
std::string stateOf(GGameController* controller, GMapScene* map) {
  CSoundManager* sounds = controller->getDevice()->getSoundManager();
  // A stop fades out over the group's default; let it end.
  CEventSystemFlowUpdate fade(1100);
  sounds->onEvent(&fade);
  // The report combines the level index, the current scene, whether the map is visible, whether
  // the menu music plays and whether the level layer holds a scene.
  return "index " + std::to_string(controller->getLevelIndex()) + " " + current(controller->getSceneManager()) +
         (map && map->isVisible() ? " map shown" : " map hidden") +
         (sounds->isPlaying(menuMusic()) ? " music" : " silence") +
         (controller->getLevelSceneManager()->getCurrentScene() ? " layer" : " no layer");
}

class MapSceneFlow : public ::testing::Test {
protected:
  void SetUp() override {
    // Each test needs a window, so it is skipped when no X display can be opened.
    if (!quarl::test::ensureDisplay()) GTEST_SKIP() << "no X display";
    // Layer.qscn is what showMap puts in the level layer; the music cues give showMap something to
    // play.
    data.put("scenes/Layer.qscn", sceneOfType("SceneNode", "Layer"));
    data.addMusicCues();
  }
  GameEnvironment environment{"0"};
  // The menu music plays through OpenAL on its null output.
  quarl::test::ScopedEnv openAL{"RAINHOLM_AUDIO_DRIVER", "1"};
  quarl::test::ScopedEnv quiet{"ALSOFT_DRIVERS", "null"};
  GameData data;
};

TEST_F(MapSceneFlow, AFirstPressSelectsASecondStartsAtOnceWithoutMusicOrLevelLayer) {
  // The same presses are checked with and without a loading scene file in the data.
  for (bool loadingScene : {false, true}) {
    SCOPED_TRACE(loadingScene ? "with the loading scene" : "without the loading scene");
    if (loadingScene)
      data.put("scenes/LoadingLevelScene.qscn", sceneOfType("GLoadingLevelScene", "Loading"));
    else
      data.remove("scenes/LoadingLevelScene.qscn");
    // The progress {1, -1, -1} preselects index 1, the first open level.
    const std::string seen = inStartedGame(
        data.path(), {1, -1, -1},
        [](GGameController* controller) {
          GMapScene* map = showMap(controller);
          if (!map) return std::string("no map");
          std::string report = "selected " + std::to_string(map->getSelectedLevel());
          // The first press on a level that is not selected only selects it and sets the level
          // index to 2; the music and layer stay.
          bool handled = press(map, "Scene/Level3Button");
          report += " | " + std::to_string(handled) + " selected " + std::to_string(map->getSelectedLevel());
          report += " " + stateOf(controller, map);
          // The second press may replace the map as the current scene, so the test holds its own
          // reference across it and drops it afterwards.
          map->grab();
          handled = press(map, "Scene/Level3Button");
          report += " | " + std::to_string(handled) + " " + stateOf(controller, map);
          map->drop();
          return report;
        },
        installLoadingStandIn);
    // The second press always stops the music and clears the layer. It is reported as handled only
    // when the loading scene exists to go to.
    EXPECT_EQ(seen, "selected 1 | 1 selected 2 index 2 MapScene:1117 map shown music layer | " +
                        std::string(loadingScene ? "1 index 2 Loading:1120" : "0 index 2 MapScene:1117") +
                        " map shown silence no layer");
  }
}

TEST_F(MapSceneFlow, PlayStartsTheSelectedLevelThroughTheLeavingAnimationOnlyWithALevelChoice) {
  data.put("scenes/LoadingLevelScene.qscn", sceneOfType("GLoadingLevelScene", "Loading"));
  // The map's class without the level part.
  data.put("scenes/MapWithoutLevels.qscn",
           sceneOfType("GMapScene", "Bare", "<SceneNode Type=\"SceneNode\"><Properties><string Name=\"Name\" Value=\"Scene\" /></Properties></SceneNode>\n"));
  const std::string seen = inStartedGame(
      data.path(), {-1, -1},
      [](GGameController* controller) {
        GMapScene* map = showMap(controller);
        press(map, "Scene/Level2Button");
        // The index is set to 7 so that the report shows whether Play writes the selected level
        // over it.
        controller->setLevelIndex(7);
        const bool handled = press(map, "Scene/PlayButton");
        // Play writes index 1 from the selection and hides the map; unlike a second level press,
        // it keeps the music and the layer.
        std::string report = std::to_string(handled) + " " + stateOf(controller, map);
        settle(controller);
        report += " | " + stateOf(controller, map);
        // A map without level buttons has no selection to start, so Play is taken but the index
        // stays 7 and the scene does not change.
        GMapScene* bare = showMap(controller, u"scenes/MapWithoutLevels.qscn");
        controller->setLevelIndex(7);
        report += " | selected " + std::to_string(bare->getSelectedLevel()) + " controls " + std::to_string(bare->getControls().size());
        const bool bareHandled = pressNamed(bare, "PlayButton");
        report += " " + std::to_string(bareHandled) + " " + stateOf(controller, bare);
        return report;
      },
      installLoadingStandIn);
  EXPECT_EQ(seen,
            "1 index 1 Loading:1120 map hidden music layer | index 1 Loading:1120 map hidden music layer | "
            "selected 100 controls 0 1 index 7 Bare:1117 map shown music layer");
}

// Without an active player a press does nothing, whatever it names.
TEST_F(MapSceneFlow, WithoutAPlayerNoPressIsTaken) {
  const std::string seen = inStartedGame(data.path(), {-1, -1}, [](GGameController* controller) {
    GMapScene* map = showMap(controller);
    // Removing the only profile leaves no active player, so all four presses return 0 and nothing
    // changes.
    controller->getDevice()->getProfileManager()->removeUserProfile(0);
    std::string report;
    for (const char* button : {"Level1Button", "Level2Button", "PlayButton", "BackButton"})
      report += std::to_string(press(map, std::string("Scene/") + button));
    return report + " " + stateOf(controller, map);
  });
  EXPECT_EQ(seen, "0000 index 0 MapScene:1117 map shown music layer");
}

TEST_F(MapSceneFlow, NamedButtonsLeadToTheirScenesKeepingTheMapWhereTheyShould) {
  // Each named scene gets a file so that the button leading to it has a scene to show.
  for (const char* name : {"Options", "Help", "Quit", "SelectPlayer"})
    data.put(std::string("scenes/") + name + "Scene.qscn", sceneOfType("SceneNode", name));
  data.put("scenes/Below.qscn", sceneOfType("SceneNode", "Below"));
  struct Row {
    const char* button;
    const char* expected;
  };
  const Row rows[] = {
      {"OptionsButton", "1 Options:6 map shown"},
      {"HelpButton", "1 Help:6 map shown"},
      {"QuitButton", "1 Quit:6 map shown"},
      {"ChangeLoginButton", "1 SelectPlayer:6 map shown"},
      {"BackButton", "1 ChoiceLevelScene:1172 map hidden"},
      {"GameButton", "1 MapScene:1117 map hidden"},
      // The next level's briefing replaces every scene.
      {"MainMenuButton", "1 StartLevelScene:1176 map shown"},
      {"ResumeButton", "1 Below:6 map shown"},
      {"m", "0 MapScene:1117 map shown"},
  };
  // Each row starts from Below with the map navigated over it, so the rows can show whether the
  // map stays kept under the new scene or is hidden.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.button);
    const std::string seen = inStartedGame(data.path(), {-1}, [&](GGameController* controller) {
      scene::CSceneNode* below = showOnly(controller, u"scenes/Below.qscn");
      // The map is reached by navigation from Below, so Below is what ResumeButton returns to.
      GMapScene* map = castToMapScene(below->navigateTo(stringw(u"scenes/MapScene.qscn"), true));
      settle(controller);
      // The map is held because the press may replace it, and the test still reads its visibility
      // afterwards.
      map->grab();
      const bool handled = pressNamed(map, row.button);
      settle(controller);
      std::string report = std::to_string(handled) + " " + current(controller->getSceneManager()) +
                           (map->isVisible() ? " map shown" : " map hidden");
      map->drop();
      return report;
    });
    // The last row, "m", names no button the map knows, so the press is not taken and the map
    // stays current.
    EXPECT_EQ(seen, row.expected);
  }
}

TEST_F(MapSceneFlow, TheSelectedLevelStaysHoveredWhileThePointerFocusesVisibleButtons) {
  // With {1, -1, -1}, Level2Button (index 1) is the selection and stays hovered throughout.
  const std::string seen = inStartedGame(data.path(), {1, -1, -1}, [](GGameController* controller) {
    GMapScene* map = showMap(controller);
    // World matrices are refreshed first; the button points below are taken from them.
    map->refreshWorldTransform();
    auto centreOf = [&](const char* button) {
      // The point 50,40 in the button's own space is taken into world space through the button's
      // matrix.
      vector3df point(50.0f, 40.0f, 0.0f);
      nodeAt(map, std::string("Scene/") + button)->getWorldMatrix().transformVect(point);
      return point;
    };
    auto states = [&] {
      std::string out;
      for (const char* button : {"Level1Button", "Level2Button", "Level3Button", "Level4Button"}) {
        auto* control = scene::castToControlNode(nodeAt(map, std::string("Scene/") + button));
        out += std::string(control->isHovered() ? "h" : "-") + (control->isFocused() ? "f" : "-") + " ";
      }
      return out;
    };
    std::string report;
    // Level 4 is locked: hidden, never focused.
    for (const char* button : {"Level1Button", "Level3Button", "Level4Button"}) {
      // Each call focuses only the controls under the point, so focus moves from button to button
      // and is cleared when the point is over the hidden button.
      map->focusNodesUnderPoint(map->getControls(), centreOf(button));
      report += states() + "| ";
    }
    return report;
  });
  // The trace reads: Level1 focused, then Level3 focused; over the hidden Level4 nothing is
  // focused, while Level2's hover stays throughout.
  EXPECT_EQ(seen, "-f h- -- -- | -- h- -f -- | -- h- -- -- | ");
}

// The player changes, or is deleted and another picked, on the player selection opened from
// the map: back on the map the marks, the selection and what Play starts are the new
// player's. The same player coming back keeps the level picked before.
TEST_F(MapSceneFlow, BackFromThePlayerSelectionTheMapShowsTheCurrentPlayersProgress) {
  struct Row {
    const char* name;
    bool deleteAnn;
    s32 pick;  // the list item confirmed: Ann 0, Dee 1
    const char* marks;  // the first buttons; the rest hidden
    const char* play;
  };
  const Row rows[] = {
      {"another player", false, 1, "O", "index 0"},
      {"the current player deleted, another picked", true, 0, "O", "index 0"},
      {"the same player again", false, 0, "gsKooo", "index 2"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row starts from no profile file.
    GameEnvironment fresh("0");
    // Ann's progress {1, 2, 4, -1, -1, -1} marks as g s k o o o; picking Level3Button makes that
    // third button hovered, hence "gsKooo".
    const std::string seen = inStartedGame(data.path(), {1, 2, 4, -1, -1, -1}, [&](GGameController* controller) {
      // Dee is added second, so she is item 1 in the list while Ann is the current player.
      profilesOf(controller)->addUserProfile(stringw(u"Dee"));
      GMapScene* map = showMap(controller);
      // Ann picks level 3, then opens the player selection over the map.
      press(map, "Scene/Level3Button");
      if (!pressNamed(map, "ChangeLoginButton")) return std::string("no selection");
      settle(controller);
      GSelectPlayerScene* selection =
          scene::nodeCast<GSelectPlayerScene>(currentScene(controller), GameSceneClassId::SelectPlayerScene);
      if (!selection) return std::string("the selection is not shown");
      if (row.deleteAnn) {
        press(selection, "Scene/DeletePlayerButton");
        settle(controller);
        scene::CSceneNode* question = currentScene(controller);
        press(question, "Scene/YesButton");
        settle(controller);
        // Confirming the deletion must bring the selection back, or the pick below would go to the
        // wrong scene.
        if (currentScene(controller) != selection) return std::string("the question stays");
      }
      // After Ann is deleted, Dee moves to item 0, which is why that row picks 0 and still expects
      // Dee.
      selection->getPlayersList()->selectItem(row.pick);
      press(selection, "Scene/OkButton");
      settle(controller);
      std::string report = quarl::test::narrow(player(controller)->getName()) + " " + current(controller->getSceneManager()) +
                           " " + marksOf(map);
      press(map, "Scene/PlayButton");
      return report + " | index " + std::to_string(controller->getLevelIndex());
    }, installLoadingStandIn);
    // Dee has no progress, so only her first button shows, open and selected at index 0; Ann keeps
    // index 2.
    const std::string who = row.pick == 1 || row.deleteAnn ? "Dee" : "Ann";
    std::string marks = row.marks;
    // The marks are padded with '.' up to 40 buttons before the selection is appended.
    marks += std::string(40 - marks.size(), '.') + (who == "Dee" ? " 0" : " 2");
    EXPECT_EQ(seen, who + " MapScene:1117 " + marks + " | " + row.play);
  }
}

// A node whose navigation states move it for the given times, so that the scene it is put in
// takes that long to arrive, leave and go back.
std::string navigationPanel(u32 toMs, u32 fromMs, u32 backToMs, u32 backFromMs) {
  // Each state moves Position from 0 to 1 along x over the given milliseconds, so a transition
  // lasts as long as that state's key frames.
  auto state = [](const char* name, u32 ms) {
    return std::string("<State Name=\"") + name +
           "\"><Animator Type=\"KeyFrame\"><Properties><vector3d Name=\"Position\" Value=\"0;0;0\"/></Properties>"
           "<KeyFrame t=\"0\" Value0=\"0;0;0\"/><KeyFrame t=\"" + std::to_string(ms) + "\" i=\"0\" Value0=\"1;0;0\"/></Animator></State>";
  };
  // The four states are named NavTo, NavFrom, NavBackTo and NavBackFrom, in that order.
  return "<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"Panel\"/></Properties><States>" +
         state("NavTo", toMs) + state("NavFrom", fromMs) + state("NavBackTo", backToMs) + state("NavBackFrom", backFromMs) +
         "</States></SceneNode>\n";
}

// The pack's scene file with the panel added to its root.
std::string withPanel(const char* file, const std::string& panel) {
  // The first "</Properties>" in the file is taken as the root's, and the panel is inserted right
  // after it. A file without one is returned unchanged.
  std::string xml = quarl::test::readFileBytes(std::string(QUARL_TEST_DATA_DIR) + "/scenes/" + file);
  const size_t rootProperties = xml.find("</Properties>");
  if (rootProperties == std::string::npos) return xml;
  xml.insert(rootProperties + std::string("</Properties>").size(), "\n" + panel);
  return xml;
}

// Counts the end of the map's return and the presses the map logs.
class MapWatch : public IEventHandler {
public:
  explicit MapWatch(scene::CSceneNode* map) : map(map) {}
  // Only a finished transition that arrives back at the map (not forward) counts as its return
  // ending. The event is never consumed, so it goes on to the map.
  bool onEvent(IEvent* event) override {
    if (event->getType() != EventTypeId::CEventSceneTransitionFinished) return false;
    auto* finished = static_cast<CEventSceneTransitionFinished*>(event);
    if (finished->getTo() == map && !finished->isForward()) ++returnsEnded;
    return false;
  }
  scene::CSceneNode* map;
  int returnsEnded = 0;
};

// The map's logged press text is counted when it equals "BackButton"; the context is the test's
// local counter.
void countMenuPresses(void* context, s32, const stringw& text) {
  if (text == stringw(u"BackButton")) ++*static_cast<int*>(context);
}

// One update of 50 ms, so that the frames of a transition can be counted.
void frame(GGameController* controller) { update(controller, 50); }

// Up to 40 frames of 50 ms are spent waiting for transitions, then one more frame. The result is
// whether none remain.
bool settled(GGameController* controller) {
  for (int i = 0; i < 40 && !controller->getSceneManager()->getTransitions().empty(); ++i) frame(controller);
  frame(controller);
  return controller->getSceneManager()->getTransitions().empty();
}

// Move, press and release go to the device at the same point, so the button sees a full click
// under the pointer.
void clickAt(GGameController* controller, vector2di at) {
  send<CEventMouseInputMove>(controller->getDevice(), at.x, at.y);
  send<CEventMouseInputLMouseDown>(controller->getDevice(), at.x, at.y);
  send<CEventMouseInputLMouseUp>(controller->getDevice(), at.x, at.y);
}

// Menu on the map opens the main menu over it, Escape there goes back; then the player presses
// the map's Menu button at each frame of the return and of the settled map after it, again on
// each frame until the map takes a press. The press the map takes opens the main menu, and the
// map has heard its return end.
TEST_F(MapSceneFlow, MenuAtEachFrameOfTheReturnFromTheMainMenuOpensTheMainMenu) {
  struct Row {
    const char* name;
    u32 mapBackTo;
    u32 menuBackFrom;
  };
  // The rows make the map's return animation end after, before or together with the main menu's
  // departure.
  const Row rows[] = {
      {"the menu leaves first", 200, 50},
      {"the map arrives first", 50, 200},
      {"both at once", 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Only the back timings differ between rows; the forward ones stay at 100 ms.
    data.put("scenes/MapScene.qscn", withPanel("MapScene.qscn", navigationPanel(100, 100, row.mapBackTo, 100)));
    data.put("scenes/ChoiceLevelScene.qscn", withPanel("ChoiceLevelScene.qscn", navigationPanel(100, 100, 100, row.menuBackFrom)));
    const std::string seen = inStartedGame(data.path(), {-1}, [&](GGameController* controller) {
      std::string report;
      int presses = 0;
      // The observer points at the local counter, so it is cleared before the lambda returns.
      CLogger::setObserver(&countMenuPresses, &presses);
      // Pressing starts 0 to 7 frames (0 to 350 ms) into the return, covering frames during and
      // after it.
      for (int pressFrame = 0; pressFrame < 8; ++pressFrame) {
        GMapScene* map = showMap(controller);
        if (!map || !settled(controller)) return std::string("no map");
        map->grab();
        // BackButton is the map's Menu button, the one that opens ChoiceLevelScene.
        const vector2di menuButton = centreOf(sceneChild(map, "BackButton"));
        clickAt(controller, menuButton);
        // The button plays its press first.
        for (int i = 0; i < 3; ++i) frame(controller);
        if (!settled(controller) || currentScene(controller)->getTypeId() != GameSceneClassId::ChoiceLevelScene)
          return "Menu did not open the main menu: " + current(controller->getSceneManager());
        RefHolder<MapWatch> watch(new MapWatch(map));
        map->addPreHandler(watch.get());
        // Escape in the main menu starts the return to the map.
        keyDown(controller, 27);
        keyUp(controller, 27);
        for (int i = 0; i < pressFrame; ++i) frame(controller);
        // The counter is reset so that only presses made during the return are counted.
        presses = 0;
        // A click and a frame are repeated, up to 20 times, until the map logs a press.
        for (int i = 0; i < 20 && presses == 0; ++i) {
          clickAt(controller, menuButton);
          frame(controller);
        }
        for (int i = 0; i < 3; ++i) frame(controller);
        settled(controller);
        report += std::to_string(pressFrame) + ": " + std::to_string(presses) + " " + current(controller->getSceneManager()) +
                  " return ended " + std::to_string(watch->returnsEnded) + "\n";
        map->removePreHandler(watch.get());
        map->drop();
      }
      CLogger::setObserver(nullptr, nullptr);
      return report;
    });
    std::string expected;
    for (int pressFrame = 0; pressFrame < 8; ++pressFrame)
      expected += std::to_string(pressFrame) + ": 1 ChoiceLevelScene:1172 return ended 1\n";
    EXPECT_EQ(seen, expected);
  }
}

// 27 and 13 (Escape and Enter) are handled and lead back to Below; any other key, here 65, is not
// taken.
TEST_F(MapSceneFlow, EscapeAndEnterGoBack) {
  data.put("scenes/Below.qscn", sceneOfType("SceneNode", "Below"));
  const std::string seen = inStartedGame(data.path(), {-1}, [&](GGameController* controller) {
    std::string report;
    for (u32 key : {27u, 13u, 65u}) {
      scene::CSceneNode* below = showOnly(controller, u"scenes/Below.qscn");
      scene::CSceneNode* map = below->navigateTo(stringw(u"scenes/MapScene.qscn"), true);
      settle(controller);
      const bool handled = keyUp(map, key);
      report += std::to_string(handled);
      settle(controller);
      report += current(controller->getSceneManager()) + " ";
    }
    return report;
  });
  EXPECT_EQ(seen, "1Below:6 1Below:6 0MapScene:1117 ");
}

}  // namespace
}  // namespace game
