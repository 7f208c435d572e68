// The front end's screens as the game's own built scene files make them, over its main menu:
// Escape takes the way back of every screen that has one.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/scene/KeyCodes.h"
#include "tests/game/scenes/StartedGame.h"

namespace game {
namespace {

using namespace quarl;
using namespace game::test;

// The game started in a child over its built data, with the player Ann current; the child's
// failures fail the test.
void inBuiltGame(const std::function<void(GGameController*)>& body) {
  if (!quarl::test::ensureDisplay()) GTEST_SKIP() << "no X display";
  GameEnvironment environment("0");
  const int code = runStartedGame(RAINHOLM_DATA_DIR, [&](GGameController* controller) {
    usePlayers(controller, {u"Ann"}, 0);
    body(controller);
    return ::testing::Test::HasFailure() ? 1 : 0;
  });
  EXPECT_EQ(code, 0) << "the started game's checks failed (see above)";
}

// Each screen opened over the main menu as its button opens it, left by the key or by its own
// button: every way back ends on the main menu, one step down. The help and the full-screen
// notice are panels of the scene files alone, the others scenes of their own.
TEST(FrontEndScreens, EscapeTakesTheWayBackOfEveryScreen) {
  struct Case {
    const char* what;
    const char16_t* file;
    u32 key;             // 0: the button instead
    const char* button;  // under "Scene"
  } cases[] = {
      {"help, escape", u"scenes/HelpScene.qscn", scene::kKeyEscape, nullptr},
      {"help, enter", u"scenes/HelpScene.qscn", scene::kKeyEnter, nullptr},
      {"help, its button", u"scenes/HelpScene.qscn", 0, "OkButton"},
      {"full-screen notice, escape", u"scenes/ErrorScene.qscn", scene::kKeyEscape, nullptr},
      {"full-screen notice, its button", u"scenes/ErrorScene.qscn", 0, "OkButton"},
      {"options, escape", u"scenes/OptionsScene.qscn", scene::kKeyEscape, nullptr},
      {"credits, escape", u"scenes/AuthorsScene.qscn", scene::kKeyEscape, nullptr},
      {"quit question, escape", u"scenes/QuitScene.qscn", scene::kKeyEscape, nullptr},
      {"player selection, escape", u"scenes/SelectPlayerScene.qscn", scene::kKeyEscape, nullptr},
  };
  inBuiltGame([&](GGameController* controller) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      scene::CSceneNode* menu = showOnly(controller, u"scenes/ChoiceLevelScene.qscn");
      ASSERT_NE(menu, nullptr);
      scene::CSceneNode* screen = openOver(controller, c.file);
      settle(controller);
      ASSERT_NE(screen, nullptr);
      ASSERT_EQ(currentScene(controller), screen);
      if (c.key) {
        key(controller, c.key);
      } else {
        ASSERT_NE(sceneChild(screen, c.button), nullptr);
        click(controller, sceneChild(screen, c.button));
      }
      settle(controller);
      EXPECT_EQ(currentScene(controller), menu);
    }
  });
}

}  // namespace
}  // namespace game
