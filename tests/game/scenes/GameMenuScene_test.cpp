// The game menu over a stand-in level scene in a started game: the background of the level,
// the level standing still under the menu, and where each button leads.
#include "game/scenes/GameMenuScene.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Logger.h"
#include "game/app/GameSceneRegistry.h"
#include "tests/game/scenes/StartedGame.h"
#include "tests/platform/os/XSession.h"

namespace game {
namespace {

using namespace quarl;
using namespace game::test;

using LevelStandIn = StandInScene<GameSceneClassId::MainGameScene>;

// Forwards to `installLevelStandIns`, in the shape `inStartedGame` takes as its last argument.
void installLevelStandIn() { installLevelStandIns(); }

// A logger observer: it appends each entry at ELL_WARNING or above, narrowed and ending in a
// newline, to the std::string behind `context`. Quieter levels are dropped.
void recordWarning(void* context, s32 level, const stringw& text) {
  if (level >= ELL_WARNING) *static_cast<std::string*>(context) += quarl::test::narrow(text) + "\n";
}

class GameMenuSceneTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!quarl::test::ensureDisplay()) GTEST_SKIP() << "no X display";
    // The background test sets level indices 0, 19, 20 and 39. Its expected report shows the first
    // two with bg_euro and the last two with bg_tropic.
    for (u32 number : {1u, 20u, 21u, 40u}) putPlayableLevel(data, number, "Level" + std::to_string(number));
    // Plain scenes named Options and Quit. The button rows expect "Options:6" and "Quit:6" as the
    // current scene once these open over the menu.
    for (const char* name : {"Options", "Quit"}) data.put(std::string("scenes/") + name + "Scene.qscn", sceneOfType("SceneNode", name));
  }
  GameEnvironment environment{"0"};
  GameData data;
};

// The level scene opens the menu over itself, as the level does on Escape.
GGameMenuScene* openMenu(GGameController* controller, const char16_t* file = u"scenes/GameMenuScene.qscn") {
  // The level must be loaded and settled first, because the menu is navigated to from the current
  // scene, as the level would do. The second settle lets the transition end before the menu is
  // returned.
  controller->loadLevelScene();
  settle(controller);
  scene::CSceneNode* level = controller->getSceneManager()->getCurrentScene();
  GGameMenuScene* menu = castToGameMenuScene(level->navigateTo(stringw(file), true));
  settle(controller);
  return menu;
}

// The menu file shows both backgrounds; the arrival keeps the one of the level.
TEST_F(GameMenuSceneTest, TheBackgroundFollowsTheLevelAndAFileWithoutItIsNamed) {
  // A GGameMenuScene file named Bare whose only node is Scene, so it has neither background. It is
  // expected to open with 5 controls and log one warning.
  data.put("scenes/MenuWithoutBackground.qscn",
           sceneOfType("GGameMenuScene", "Bare", "<SceneNode Type=\"SceneNode\"><Properties><string Name=\"Name\" Value=\"Scene\" /></Properties></SceneNode>\n"));
  const std::string seen = inStartedGame(
      data.path(), {-1},
      [](GGameController* controller) {
        std::string report;
        for (u32 index : {0u, 19u, 20u, 39u}) {
          controller->setLevelIndex(index);
          GGameMenuScene* menu = openMenu(controller);
          // Each entry is the index, then bg_euro's state, then bg_tropic's. For example, "20:01"
          // means bg_euro hidden and bg_tropic shown.
          report += std::to_string(index) + ":" + shown(menu, "Scene/bg/bg_euro") + shown(menu, "Scene/bg/bg_tropic") + " ";
        }
        std::string warnings;
        // The observer is set only around the bare menu, so only its warning is caught. It is
        // cleared before returning, because `warnings` dies with the lambda.
        CLogger::setObserver(&recordWarning, &warnings);
        GGameMenuScene* bare = openMenu(controller, u"scenes/MenuWithoutBackground.qscn");
        CLogger::setObserver(nullptr, nullptr);
        return report + "| " + current(controller->getSceneManager()) + " controls " + std::to_string(bare->getControls().size()) +
               " | " + warnings;
      },
      installLevelStandIn);
  EXPECT_EQ(seen,
            "0:10 19:10 20:01 39:01 | Bare:1175 controls 5 | "
            "Game menu: the scene file lacks Scene/bg/bg_euro or Scene/bg/bg_tropic\n");
}

// Runs of the level's update task over some updates.
int levelRunsOver(GGameController* controller, int updates) {
  // `runs` is a static counter, so only the difference across these updates means anything.
  const int before = LevelStandIn::runs;
  for (int i = 0; i < updates; ++i) update(controller, 40);
  return LevelStandIn::runs - before;
}

// The level stands still while the menu is shown; Resume, Escape and Enter all take the menu
// away and the level runs on.
TEST_F(GameMenuSceneTest, TheLevelStandsStillUnderTheMenuAndRunsOnAfterResumeEscapeOrEnter) {
  const std::string seen = inStartedGame(
      data.path(), {-1},
      [](GGameController* controller) {
        // The level runs before the menu opens.
        controller->loadLevelScene();
        settle(controller);
        std::string report = levelRunsOver(controller, 5) > 0 ? "level runs | " : "level still | ";
        for (const char* resume : {"ResumeButton", "key 27", "key 13"}) {
          GGameMenuScene* menu = openMenu(controller);
          const int paused = levelRunsOver(controller, 5);
          const std::string what = resume;
          // "key 27" and "key 13" carry their key code after four characters. `substr(4)` gives
          // "27", which becomes 27.
          const bool handled = what == "ResumeButton" ? pressNamed(menu, resume) : keyUp(menu, static_cast<u32>(std::stoi(what.substr(4))));
          settle(controller);
          const int running = levelRunsOver(controller, 5);
          // A row reads, for example, "key 27: 0 1 Level1:1127 runs": updates under the menu,
          // whether the input was taken, the current scene, and whether the level ran afterwards.
          report += what + ": " + std::to_string(paused) + " " + std::to_string(handled) + " " + current(controller->getSceneManager()) +
                    (running > 0 ? " runs" : " still") + " | ";
        }
        return report;
      },
      installLevelStandIn);
  EXPECT_EQ(seen,
            "level runs | ResumeButton: 0 1 Level1:1127 runs | key 27: 0 1 Level1:1127 runs | key 13: 0 1 Level1:1127 runs | ");
}

TEST_F(GameMenuSceneTest, ButtonsRestartEndOrLeaveTheLevelOrOpenOverTheMenu) {
  // A scene in the level scene manager, whose presence afterwards shows which buttons clear it.
  data.put("scenes/Layer.qscn", sceneOfType("SceneNode", "Layer"));
  struct Row {
    const char* name;
    const char* button;
    bool menuIsAScene;
    const char* expected;
  };
  const Row rows[] = {
      {"restart leaves only a fresh level", "RestartButton", true, "1 Level1:1127 new scenes 1 layer"},
      {"the map button ends the level", "MapButton", true, "1 ChoiceLevelScene:1172 new scenes 1 no layer"},
      {"a main menu of another class is not shown", "MapButton", false, "0 GameMenuScene:1175 old scenes 2 no layer"},
      {"options open over the menu", "OptionsButton", true, "1 Options:6 new scenes 3 layer"},
      {"exit asks over the menu", "ExitButton", true, "1 Quit:6 new scenes 3 layer"},
      {"the main menu button does nothing", "MainMenuButton", true, "1 GameMenuScene:1175 old scenes 2 layer"},
      {"another press is not taken", "bg", true, "0 GameMenuScene:1175 old scenes 2 layer"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // From this row on, the map button's target file is a plain SceneNode named NotAMenu.
    if (!row.menuIsAScene) data.put("scenes/ChoiceLevelScene.qscn", sceneOfType("SceneNode", "NotAMenu"));
    const std::string seen = inStartedGame(
        data.path(), {-1},
        [&](GGameController* controller) {
          scene::CSceneNode* layer = loadScene(controller, u"scenes/Layer.qscn");
          controller->getLevelSceneManager()->setScene(layer);
          layer->drop();
          GGameMenuScene* menu = openMenu(controller);
          scene::CSceneManager* scenes = controller->getSceneManager();
          // The level is grabbed so that the pointer stays valid for the comparison even if the
          // button removes it. It is dropped only after `fresh` has been computed.
          scene::CSceneNode* level = scene::castToSceneNode(scenes->getChildren()[0]);
          level->grab();
          const bool handled = pressNamed(menu, row.button);
          settle(controller);
          scene::CSceneNode* now = scenes->getCurrentScene();
          // Restart must count as fresh. It ends on a Level1 that is neither the old level nor the
          // menu.
          const bool fresh = now != level && now != menu;
          level->drop();
          return std::to_string(handled) + " " + current(scenes) + (fresh ? " new" : " old") + " scenes " +
                 std::to_string(scenes->getChildCount()) + (controller->getLevelSceneManager()->getCurrentScene() ? " layer" : " no layer");
        },
        installLevelStandIn);
    EXPECT_EQ(seen, row.expected);
  }
}

}  // namespace
}  // namespace game
