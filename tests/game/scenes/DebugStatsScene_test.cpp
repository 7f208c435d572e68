/*
 * Tests the frame-statistics overlay scene. On its arrival it creates one text node at the origin,
 * and while it is registered with a scheduler its task rewrites that text from the figures it
 * reads at each update. TestStats replaces that reading with a queue that the test fills. An empty
 * queue stands for no driver, and the text then keeps what was last written.
 */
#include "game/scenes/DebugStatsScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/EventPool.h"
#include "engine/core/Events.h"
#include "engine/core/TaskScheduler.h"
#include "engine/ui/TextNode.h"
#include "engine/ui/UIServices.h"
#include "game/app/GameSceneRegistry.h"

namespace game {
namespace {

using namespace quarl;

// The overlay with the figures the test gives, one set per update; none left means no driver.
class TestStats : public GDebugStatsScene {
public:
  TestStats() : GDebugStatsScene(nullptr, nullptr, nullptr) {}
  std::vector<SFrameStatistics> figures;

protected:
  // Each call hands out the oldest set and removes it. The const_cast is needed because the
  // overridden method is const. It returns false when the queue is empty.
  bool readFrameStatistics(SFrameStatistics& out) const override {
    if (figures.empty()) return false;
    out = figures.front();
    const_cast<TestStats*>(this)->figures.erase(figures.begin());
    return true;
  }
};

class DebugStatsSceneTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { scene::installUIServices(); }
  void SetUp() override { stats = new TestStats(); }
  void TearDown() override { stats->drop(); }

  // An arrival is a transition that starts with the overlay as its destination.
  bool arrive() { return stats->onEvent(PooledEvent<CEventSceneTransitionStarted>(nullptr, stats, true).get()); }
  std::u16string text() const { return stats->getStatisticsText()->getText().c_str(); }

  TestStats* stats = nullptr;
};

TEST_F(DebugStatsSceneTest, MakesOneTextInTheCornerAndKeepsItOnEveryArrival) {
  EXPECT_EQ(stats->getTypeId(), GameSceneClassId::DebugStatsScene);
  EXPECT_EQ(castToDebugStatsScene(stats), stats);
  EXPECT_EQ(stats->getStatisticsText(), nullptr);
  // Leaving makes nothing.
  EXPECT_FALSE(stats->onEvent(PooledEvent<CEventSceneTransitionStarted>(stats, nullptr, true).get()));
  EXPECT_EQ(stats->getStatisticsText(), nullptr);

  EXPECT_TRUE(arrive());
  scene::CTextNode* text = stats->getStatisticsText();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->getParent(), stats);
  EXPECT_EQ(text->getPosition(), vector3df(0.0f, 0.0f, 0.0f));
  EXPECT_EQ(std::u16string(text->getText().c_str()), u"0");
  // A second arrival reuses the same node, so the overlay still has one child.
  EXPECT_TRUE(arrive());
  EXPECT_EQ(stats->getStatisticsText(), text);
  EXPECT_EQ(stats->getChildren().size(), 1u);
}

TEST_F(DebugStatsSceneTest, ShowsFrameRateStepAndQuadsOnEveryUpdate) {
  core::CTaskScheduler* scheduler = new core::CTaskScheduler();
  stats->setTaskScheduler(scheduler);
  arrive();
  stats->onEvent(PooledEvent<CEventSceneTransitionFinished>(nullptr, stats, true).get());
  ASSERT_EQ(stats->getScheduler(), scheduler);
  // An interval of 0 lets a 1 ms step run the task on every update.
  EXPECT_EQ(stats->interval, 0u);

  const struct {
    SFrameStatistics figures;
    std::u16string text;
  } cases[] = {
      {{60, 16, 30}, u"fps: 60\nms:16\n15"},
      // Half the triangles, rounded down; a count below zero as it comes.
      {{-1, 200, 7}, u"fps: -1\nms:200\n3"},
      {{0, 0, 0}, u"fps: 0\nms:0\n0"},
      {{1234, 4294967295u, 4294967295u}, u"fps: 1234\nms:4294967295\n2147483647"},
  };
  for (const auto& c : cases) {
    stats->figures = {c.figures};
    // A step of 1 ms runs it: the overlay follows every update.
    scheduler->update(1);
    EXPECT_EQ(text(), c.text);
  }
  // Without a driver the text stays.
  scheduler->update(1);
  EXPECT_EQ(text(), u"fps: 1234\nms:4294967295\n2147483647");
  stats->detach();
  scheduler->drop();
}

}  // namespace
}  // namespace game
