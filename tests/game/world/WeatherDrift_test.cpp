// A seeded weather object drifts along the same positions on every run; the levels'
// winnability check replays drifts on this. Alone in its program: seeding resets only one of the
// generator's two carry words, so the values hold for a generator that has not drawn before.
#include <gtest/gtest.h>

#include "game/world/WeatherNode.h"
#include "tests/game/world/WorldFixture.h"

namespace quarl::test {
namespace {

using WeatherDrift = WorldFixture;

TEST_F(WeatherDrift, SeededDriftGivesTheSamePositions) {
  EngineServices::get()->getRandom()->seed(7u);
  game::GWeatherNode* weather = new game::GWeatherNode(nullptr, sceneNode, manager, game::WeatherRainCloud);
  weather->setDepth(100.0f);
  struct Golden {
    int step;
    s32 x, y;
  };
  const Golden golden[] = {{1, 277, 337}, {100, 366, 380}, {1000, 1178, 454}, {5000, 284, 585}};
  int done = 0;
  for (const Golden& g : golden) {
    for (; done < g.step; ++done) weather->moveStep();
    const vector2d<s32> p = weather->getPosition();
    EXPECT_EQ(p.x, g.x) << g.step;
    EXPECT_EQ(p.y, g.y) << g.step;
  }
  weather->drop();
}

}  // namespace
}  // namespace quarl::test
