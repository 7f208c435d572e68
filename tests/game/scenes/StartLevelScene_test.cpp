// The level briefing from its file, opened by the controller as a level starts: number, help
// text, medal times, and the level it shows on Continue.
#include "game/scenes/StartLevelScene.h"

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

// Warnings and errors, one line each.
void collectWarnings(void* context, s32 level, const stringw& text) {
  if (level >= ELL_WARNING) *static_cast<std::string*>(context) += quarl::test::narrow(text) + "\n";
}

std::string medalTimes(const std::string& gold, const std::string& silver, const std::string& bronze) {
  return "<?xml version=\"1.0\"?>\n<Level>\n<Properties>\n<float Name=\"LevelTimingGold\" Value=\"" + gold +
         "\"/>\n<float Name=\"LevelTimingSilver\" Value=\"" + silver + "\"/>\n<float Name=\"LevelTiming\" Value=\"" + bronze +
         "\"/>\n</Properties>\n</Level>\n";
}

class StartLevelSceneTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!quarl::test::ensureDisplay()) GTEST_SKIP() << "no X display";
  }
  GameEnvironment environment{"0"};
  GameData data;
};

// The title is the dictionary's "Level #p" with the number, in one text.
TEST_F(StartLevelSceneTest, ShowsTheLevelNumberHelpTextAndMedalTimesInMinutesAndSeconds) {
  data.put("scenes/LevelConfiguration1.xml", medalTimes("120000", "180000", "300000"));
  data.put("scenes/LevelConfiguration2.xml", medalTimes("60000", "100000", "360000"));
  // Truncated to whole seconds; whole hours are dropped.
  data.put("scenes/LevelConfiguration3.xml", medalTimes("59999.9", "3600000", "3659999"));
  data.put("scenes/LevelConfiguration4.xml", medalTimes("-1", "0", "1000"));
  struct Row {
    u32 index;
    const char* expected;
  };
  const Row rows[] = {
      // The first level shows its times as every other level does.
      {0, "Level 1 | Bring the rain to the corn. | 02:00 03:00 05:00 | medals 1111"},
      {1, "Level 2 | The grapes want sun. | 01:00 01:40 06:00 | medals 1111"},
      {2, "Level 3 | %ttr3_first_meeting% | 00:59 00:00 00:59 | medals 1111"},
      // A negative mark is passed over when the file is read: gold keeps its default, but
      // never above the file's own silver and bronze marks, here silver's 0.
      {3, "Level 4 | %ttr4_first_meeting% | 00:00 00:00 00:01 | medals 1111"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.index);
    const std::string seen = inStartedGame(data.path(), {-1}, [&](GGameController* controller) {
      if (!controller->loadLevel(row.index)) return std::string("no briefing");
      auto* briefing = castToStartLevelScene(controller->getSceneManager()->getCurrentScene());
      if (!briefing) return std::string("not a briefing");
      std::string medals;
      for (const char* node : {"list", "gold", "silver", "bronze"}) medals += shown(briefing, std::string("Scene/") + node);
      return textAt(briefing, "Scene/levelNumber") + " | " + textAt(briefing, "Scene/helpText") + " | " +
             textAt(briefing, "Scene/task1") + " " + textAt(briefing, "Scene/task2") + " " + textAt(briefing, "Scene/task3") +
             " | medals " + medals;
    });
    EXPECT_EQ(seen, row.expected);
  }
}

// Continue opens the level of the index at the time of the press; a level that cannot be
// played (here: no configuration, and a scene file of another class) leaves the briefing for
// the level map with one line naming the file, so the button never stays dead. Every other
// press is taken, and Escape and Enter do nothing.
TEST_F(StartLevelSceneTest, ContinueLeavesForTheMapWhenTheLevelCannotBePlayedOtherPressesAndBackKeysAreTaken) {
  data.put("scenes/Scene4.qscn", sceneOfType("SceneNode", "Level4"));
  const std::string seen = inStartedGame(data.path(), {-1}, [](GGameController* controller) {
    scene::CSceneManager* scenes = controller->getSceneManager();
    std::string report;
    auto step = [&](const std::string& what, bool handled) {
      settle(controller);
      report += what + " " + std::to_string(handled) + " " + current(scenes) + " | ";
    };
    controller->loadLevel(2);
    scene::CSceneNode* briefing = scenes->getCurrentScene();
    for (u32 key : {27u, 13u, 65u}) step("key " + std::to_string(key), keyUp(briefing, key));
    step("other", pressNamed(briefing, "task1"));
    controller->setLevelIndex(3);
    std::string warnings;
    quarl::CLogger::setObserver(&collectWarnings, &warnings);
    step("continue", press(briefing, "Scene/ContinueButton"));
    quarl::CLogger::setObserver(nullptr, nullptr);
    return report + warnings;
  });
  EXPECT_EQ(seen,
            "key 27 1 StartLevelScene:1176 | key 13 1 StartLevelScene:1176 | key 65 0 StartLevelScene:1176 | "
            "other 1 StartLevelScene:1176 | continue 1 MapScene:1117 | "
            "scenes/LevelConfiguration4.xml: missing or not a whole level configuration file: level 4 does not open, back "
            "to the level map\n");
}

}  // namespace
}  // namespace game
