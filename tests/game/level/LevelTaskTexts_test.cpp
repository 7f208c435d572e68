// The task panel of every level of the game's built data folder, in a started game with the
// game's own objectives and dictionary: each task reads as words, as a player sees it, and not
// as a dictionary key or an unknown "%tag%". Level 39's frame, whose task adds the farms' level
// to its words, is kept as screenshots/level39_tasks.png beside this test.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "engine/content/AtlasTextureCollection.h"
#include "engine/ui/TextNode.h"
#include "engine/video/Image.h"
#include "engine/video/VideoDriver.h"
#include "game/objectives/Objectives.h"
#include "game/objectives/Tutorials.h"
#include "tests/game/level/LevelGame.h"

namespace game::test {
namespace {

using namespace quarl;

constexpr u32 kLevels = 40;

std::string shownText(scene::CBaseNode* node) {
  scene::CTextNode* text = scene::castToTextNode(node);
  return text ? quarl::test::narrow(text->getDisplayText()) : std::string("(no text node)");
}

TEST(LevelTaskTexts, EveryLevelsTasksReadAsWords) {
  if (!quarl::test::ensureDisplay()) GTEST_SKIP() << "no X display";
  // The game goes full screen on the 1366 x 768 screen, which shows the canvas 1:1.
  if (!quarl::test::ownsDisplay() || !quarl::test::ensureWindowManager())
    GTEST_SKIP() << "no private display with a window manager";
  const std::string shot = std::filesystem::absolute("screenshots/level39_tasks.png").string();
  std::filesystem::create_directories("screenshots");
  inLevelGame(
      RAINHOLM_DATA_DIR,
      [&](GGameController* controller) {
        ASSERT_TRUE(keepLevelCollections(controller));
        for (u32 number = 1; number <= kLevels; ++number) {
          GMainGameScene* level = showLevel(controller, number - 1);
          ASSERT_NE(level, nullptr) << "level " << number;
          const u32 tasks = level->getObjectiveCount() < 4 ? level->getObjectiveCount() : 4;
          EXPECT_GT(tasks, 0u) << "level " << number;
          for (u32 i = 1; i <= tasks; ++i) {
            const std::string text = shownText(nodeAt(level->Interface, "task" + std::to_string(i)));
            SCOPED_TRACE("level " + std::to_string(number) + ", task " + std::to_string(i) + ": \"" + text + "\"");
            // Dictionary keys are written with '_' and never stand in a text a player reads.
            EXPECT_EQ(text.find('%'), std::string::npos);
            EXPECT_EQ(text.find('_'), std::string::npos);
            EXPECT_NE(text.find(' '), std::string::npos);
          }
          if (number != 39) continue;
          // The task shows the words and "Value", 3; it is met with every farm and station at 4.
          EXPECT_EQ(shownText(nodeAt(level->Interface, "task3")), "Bring every farm and station above level 3");
          video::IVideoDriver* driver = controller->getDevice()->getVideoDriver();
          ASSERT_NE(driver, nullptr);
          // The frame is taken once the window is full screen with the canvas fitted 1:1, however
          // long a loaded machine takes; the wall clock is only the last guard.
          scene::CSceneManager* scenes = controller->getSceneManager();
          const auto fitted = [&] {
            const dimension2d<u32> screen = driver->getScreenSize();
            return controller->getDevice()->isWindowActive() && screen.width == 1366 && screen.height == 768 &&
                   scenes->getScale().x == 1.0f && scenes->getScale().y == 1.0f && scenes->getPosition().x == 0.0f &&
                   scenes->getChildCount() == 1 && !scenes->isInTransition(level);
          };
          const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
          while (!fitted() && std::chrono::steady_clock::now() < limit) controller->run();
          EXPECT_TRUE(fitted()) << "the level never filled the 1366 x 768 screen";
          // The level lays its panels out over its first frames on the fitted screen.
          for (int i = 0; i < 100; ++i) controller->run();
          ASSERT_TRUE(driver->beginScene(true, true, SColor(255, 0, 0, 0), nullptr, nullptr));
          controller->getSceneManager()->render(driver);
          if (video::IQuadBatch* batch = driver->getQuadBatch()) batch->flush();
          video::CImage* image = driver->takeScreenshot();
          driver->endScene();
          ASSERT_NE(image, nullptr);
          controller->getContentManager()->saveContent(ContentTypes::Image, image, stringw(shot.c_str()), nullptr);
          image->drop();
        }
        controller->getSceneManager()->setScene(nullptr);
      },
      [] {
        installObjectives();
        installTutorials();
      },
      "3");
  EXPECT_TRUE(std::filesystem::exists(shot)) << shot;
}

}  // namespace
}  // namespace game::test
