// The task panel of every level of the game's built data folder, in a started game with the
// game's own objectives and dictionary: each task reads as words, as a player sees it, and not
// as a dictionary key or an unknown "%tag%", on one line that ends before its count. Level 39's
// frame, whose task adds the farms' level to its words, is kept as screenshots/level39_tasks.png
// beside this test.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/content/AtlasTextureCollection.h"
#include "engine/content/BitmapFont.h"
#include "engine/ui/TextNode.h"
#include "engine/video/Image.h"
#include "engine/video/VideoDriver.h"
#include "game/app/LevelObjectives.h"
#include "game/app/LevelConfiguration.h"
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

// The drawn width of text in node's font, at its scale.
f32 drawnWidth(scene::CTextNode* node, const stringw& text) {
  return node->getFont()->getTextExtent(text, node->getKerning()).x * node->getFontScale();
}

// Task i's text stays on one line of its box (a longer one would be struck through as two
// lines, the second over the next row) and ends before its count begins, the count as wide as
// it gets: its target over itself.
void expectTaskFitsItsRow(GMainGameScene* level, u32 i) {
  const std::string n = std::to_string(i);
  scene::CTextNode* task = scene::castToTextNode(nodeAt(level->Interface, "task" + n));
  scene::CTextNode* remain = scene::castToTextNode(nodeAt(level->Interface, "task" + n + "Remain"));
  ASSERT_TRUE(task && remain && task->getFont() && remain->getFont());
  const f32 taskWidth = drawnWidth(task, task->getDisplayText());
  EXPECT_LT(taskWidth, task->getBounds().x) << "the task runs out of its " << task->getBounds().x << " wide box";
  // Its strike-through, measured on the dictionary's words, is one line too.
  scene::CBaseNode* secondLine = nodeAt(level->Interface, "_line" + n);
  ASSERT_NE(secondLine, nullptr);
  EXPECT_EQ(secondLine->getBounds().x, 0.0f) << "struck through as two lines";

  stringw count = level->LevelConfig->getObjectives().at(i - 1)->getProgressText(level);
  const s32 slash = count.find(" / ");
  if (slash >= 0) {
    const stringw target = count.subString(static_cast<u32>(slash) + 3, count.size());
    count = target + stringw(u" / ") + target;
  }
  const f32 countWidth = drawnWidth(remain, count);
  EXPECT_LE(countWidth, remain->getBounds().x) << quarl::test::narrow(count);
  // Left-aligned task, right-aligned count; a space's width between them at least.
  const f32 taskEnd = task->getPosition().x + taskWidth;
  const f32 countStart = remain->getPosition().x + remain->getBounds().x - countWidth;
  EXPECT_LE(taskEnd + 6.0f, countStart) << "the task runs into \"" << quarl::test::narrow(count) << "\"";
}

// Every picture and text of the building panel beside the tasks (its prices' tags, its buy
// button) ends left of the tasks' bullets, in the rows the tasks use.
void expectBuildingPanelLeftOfTasks(GMainGameScene* level) {
  level->Interface->refreshWorldTransform();
  scene::CBaseNode* bullet = nodeAt(level->Interface, "circle1");
  ASSERT_NE(bullet, nullptr);
  const f32 tasksLeft = bullet->getWorldPosition().x;
  const f32 rowsTop = bullet->getWorldPosition().y - 4.0f;
  u32 checked = 0;
  std::function<void(scene::CBaseNode*)> visit = [&](scene::CBaseNode* node) {
    const vector3df at = node->getWorldPosition();
    const vector3df& size = node->getBounds();
    // Pictures and texts; a grouping node's box holds nothing drawn.
    const bool drawn = node->isKindOf(scene::NodeClassId::Sprite) || node->isKindOf(scene::NodeClassId::Text);
    if (drawn && size.x > 0.0f && size.y > 0.0f && at.y + size.y > rowsTop) {
      ++checked;
      EXPECT_LE(at.x + size.x, tasksLeft) << node->getName().getName().c_str() << " reaches into the tasks";
    }
    for (u32 i = 0; i < node->getChildCount(); ++i) visit(node->getChild(i));
  };
  for (const char* panel : {"upgrade", "upgr_button"}) {
    scene::CBaseNode* node = nodeAt(level->Interface, panel);
    ASSERT_NE(node, nullptr) << panel;
    visit(node);
  }
  EXPECT_GT(checked, 10u);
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
          if (number == 1) expectBuildingPanelLeftOfTasks(level);
          for (u32 i = 1; i <= tasks; ++i) {
            const std::string text = shownText(nodeAt(level->Interface, "task" + std::to_string(i)));
            SCOPED_TRACE("level " + std::to_string(number) + ", task " + std::to_string(i) + ": \"" + text + "\"");
            // Dictionary keys are written with '_' and never stand in a text a player reads.
            EXPECT_EQ(text.find('%'), std::string::npos);
            EXPECT_EQ(text.find('_'), std::string::npos);
            EXPECT_NE(text.find(' '), std::string::npos);
            expectTaskFitsItsRow(level, i);
          }
          if (number != 39) continue;
          // The task shows the words and "Value", 3; it is met with every farm and station at 4.
          EXPECT_EQ(shownText(nodeAt(level->Interface, "task3")), "Get every farm and station above level 3");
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
