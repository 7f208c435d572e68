// The level's drop of a held weather: the edge rules of a plain release, the order of the
// drop's takers (split, building, combination, release), the double release, and that a
// weather leaving the list leaves no pointer behind.
#include <gtest/gtest.h>

#include <string>

#include "game/level/MainGameScene.h"
#include "tests/game/level/LevelPlay.h"

namespace game {
namespace {

using namespace quarl;
using namespace game::test;

// How a released weather was sent off, read from its path.
std::string launchOf(GWeatherNode* weather) {
  const WeatherPoint start = weather->getSegmentStart();
  const WeatherPoint end = weather->getSegmentEnd();
  if (weather->getStep() == 1.0f && end.x > start.x && end.y > start.y &&
      weather->getAnchor() == vector2di(static_cast<s32>(start.x), static_cast<s32>(start.y)))
    return "downRight";
  if (weather->getStep() == 2.0f && end.y == start.y) return end.x > start.x ? "right" : "left";
  if (weather->getStep() == 2.0f && end.x < start.x && end.y < start.y) return "upLeft";
  if (weather->getStep() == 1.0f)
    return "at " + std::to_string(static_cast<s32>(start.x) + 40) + "," + std::to_string(static_cast<s32>(start.y) + 40);
  return "?";
}

// No weather of the build's stock drifts under a drop.
void clearWeathers(GMainGameScene* level) {
  while (!level->Weathers.empty()) level->discardWeather(0);
}

// The weather held as a pick-up leaves it.
GWeatherNode* hold(GMainGameScene* level, WeatherKind kind) {
  GWeatherNode* weather = level->addWeather(kind);
  weather->setFree(false);
  level->HeldWeather = weather;
  return weather;
}

bool releaseAt(GGameController* controller, GMainGameScene* level, vector2di design) {
  const vector2di at = windowOf(controller, static_cast<f32>(design.x), static_cast<f32>(design.y));
  return level->onEvent(PooledEvent<CEventMouseInputLMouseUp>(at.x, at.y).get());
}

// The first rule that fits sends a released weather off: the left edge (included) to the right,
// the right edge to the left, the top margin down and right, the bottom up and left, else on
// from 45 units below and right of the point.
TEST(LevelDrag, APlainReleaseFollowsTheFieldEdges) {
  LevelData data;
  putPlayLevel(data);
  inPlayedLevel(data, [](GGameController*, GMainGameScene* level) {
    const s32 left = static_cast<s32>(level->FieldLeft);
    const s32 right = static_cast<s32>(level->FieldRight);
    const s32 bottom = static_cast<s32>(level->FieldBottom);
    ASSERT_EQ(static_cast<f32>(left), level->FieldLeft);
    const struct {
      vector2di p;
      std::string launch;
    } cases[] = {{{left, 300}, "right"},
                 {{left, 100}, "right"},
                 {{left + 1, 300}, "at " + std::to_string(left + 46) + ",345"},
                 {{right, 300}, "left"},
                 {{right - 1, 300}, "at " + std::to_string(right + 44) + ",345"},
                 {{600, 100}, "downRight"},
                 {{600, 101}, "at 645,146"},
                 {{600, bottom}, "upLeft"},
                 {{600, bottom - 1}, "at 645," + std::to_string(bottom + 44)}};
    for (const auto& c : cases) {
      GWeatherNode* weather = hold(level, WeatherEmptyCloud);
      level->releaseHeldWeather(c.p);
      EXPECT_EQ(level->HeldWeather, nullptr);
      EXPECT_TRUE(weather->isFree());
      EXPECT_TRUE(weather->getSpriteNode()->getCanBeHit());
      EXPECT_EQ(weather->getAnchor(), c.p);
      EXPECT_EQ(launchOf(weather), c.launch) << c.p.x << "," << c.p.y;
    }
  });
}

// A rain cloud dropped on the corn farm that asks for rain works on it for 8000 ms; a second
// one on the same farm is thrown back; the same drop on a farm that upgrades is thrown back.
TEST(LevelDrag, ADropOnAFarmThatAsksForItStartsItsApplication) {
  LevelData data;
  putPlayLevel(data);
  inPlayedLevel(data, [](GGameController* controller, GMainGameScene* level) {
    clearWeathers(level);
    GFarmNode* farm = building(level, "cornB");
    ASSERT_NE(farm, nullptr);
    const vector2df centre = centreIn(farm->getBuildingNode());
    const vector2di p(static_cast<s32>(centre.x), static_cast<s32>(centre.y));
    ASSERT_TRUE(farm->containsPoint(p));

    GWeatherNode* rain = hold(level, WeatherRainCloud);
    ASSERT_TRUE(farm->acceptsWeather(rain));
    EXPECT_TRUE(releaseAt(controller, level, p));
    EXPECT_EQ(level->HeldWeather, nullptr);
    EXPECT_EQ(farm->getAppliedWeather(), rain);
    EXPECT_TRUE(rain->isApplying());
    EXPECT_FALSE(rain->isFree());
    EXPECT_EQ(rain->getTargetType(), 0);
    EXPECT_EQ(level->Buildings[rain->getTargetIndex()], farm);
    EXPECT_EQ(rain->getDepth(), level->AppliedWeatherDepth);
    EXPECT_EQ(rain->getAnchor(), farm->getAnchorPosition());
    EXPECT_EQ(takeCodes(), "0,18,5,8");

    GWeatherNode* second = hold(level, WeatherRainCloud);
    releaseAt(controller, level, p);
    EXPECT_TRUE(second->isFree());
    EXPECT_EQ(farm->getAppliedWeather(), rain);

    // The application ends after 8000 ms of runs; the farm takes the weather's step.
    for (int i = 0; i < 266; ++i) level->run(30);
    EXPECT_TRUE(rain->isApplying());
    level->run(30);
    level->run(30);
    EXPECT_FALSE(rain->isApplying());
    EXPECT_TRUE(rain->isFree());
    EXPECT_EQ(farm->getAppliedWeather(), nullptr);
    EXPECT_NE(takeCodes().find("6,9"), std::string::npos);
  });
}

// The combinations of two weathers, either way round; blind rain only from level index 8.
TEST(LevelDrag, TheCombinationTable) {
  const struct {
    WeatherKind held, target;
    u32 levelIndex;
    WeatherKind result;
    s32 code;
  } cases[] = {{WeatherRainCloud, WeatherWind, 0, WeatherLightningCloud, 0},
               {WeatherWind, WeatherRainCloud, 0, WeatherLightningCloud, 0},
               {WeatherEmptyCloud, WeatherEmptyCloud, 0, WeatherRainCloud, 3},
               {WeatherEmptyCloud, WeatherSun, 0, WeatherPartlyCloudy, 16},
               {WeatherSun, WeatherEmptyCloud, 0, WeatherPartlyCloudy, 16},
               {WeatherRainCloud, WeatherSun, 7, -1, 0},
               {WeatherSun, WeatherRainCloud, 8, WeatherBlindRain, 0},
               {WeatherRainCloud, WeatherRainCloud, 8, -1, 0},
               {WeatherSun, WeatherSun, 8, -1, 0},
               {WeatherWind, WeatherEmptyCloud, 8, -1, 0}};
  for (const auto& c : cases) {
    const GMainGameScene::WeatherCombination made = GMainGameScene::combinationOf(c.held, c.target, c.levelIndex);
    EXPECT_EQ(made.kind, c.result) << c.held << "+" << c.target << "@" << c.levelIndex;
    EXPECT_EQ(made.tutorialEvent, c.code) << c.held << "+" << c.target;
  }
}

// Two empty clouds merge into one rain cloud where they meet; a drop on a weather that works
// on a farm, or on one that does not combine, throws the held one back.
TEST(LevelDrag, ADropOnAnotherWeatherMergesOrThrowsBack) {
  LevelData data;
  putPlayLevel(data);
  inPlayedLevel(data, [](GGameController* controller, GMainGameScene* level) {
    clearWeathers(level);
    const vector2di p(600, 300);
    auto placeUnder = [&](GWeatherNode* weather) {
      weather->setFree(true);
      weather->getSpriteNode()->setPosition(vector3df(600, 300, 100));
      ASSERT_TRUE(weather->containsPoint(p.x, p.y));
    };
    GWeatherNode* partner = level->addWeather(WeatherEmptyCloud);
    placeUnder(partner);
    const u32 count = level->Weathers.size();
    GWeatherNode* held = hold(level, WeatherEmptyCloud);
    takeCodes();
    EXPECT_TRUE(releaseAt(controller, level, p));
    EXPECT_EQ(level->Weathers.size(), count);
    for (u32 i = 0; i < level->Weathers.size(); ++i) EXPECT_NE(level->Weathers[i], partner);
    EXPECT_EQ(held->getKind(), WeatherRainCloud);
    EXPECT_TRUE(held->isFree());
    EXPECT_EQ(cueLog->count("Combi_weather"), 1);
    EXPECT_EQ(takeCodes(), "0,18,3");
    EXPECT_EQ(level->CombiEffect->getPosition(), vector3df(600, 300, 1));

    // Rain on a sun before level index 8: nothing special.
    GWeatherNode* sun = level->addWeather(WeatherSun);
    placeUnder(sun);
    GWeatherNode* rain = hold(level, WeatherRainCloud);
    const u32 withSun = level->Weathers.size();
    releaseAt(controller, level, p);
    EXPECT_EQ(level->Weathers.size(), withSun);
    EXPECT_EQ(rain->getKind(), WeatherRainCloud);
    EXPECT_EQ(sun->getKind(), WeatherSun);
    EXPECT_TRUE(rain->isFree());

    // On a weather that works on something: thrown back, no merge.
    sun->setApplying(true);
    GWeatherNode* cloud = hold(level, WeatherEmptyCloud);
    releaseAt(controller, level, p);
    EXPECT_TRUE(cloud->isFree());
    EXPECT_EQ(sun->getKind(), WeatherSun);
    sun->setApplying(false);
  });
}

// A second release of the same weather at the same point within 1000 ms of level time starts
// its split (a rain cloud splits); one unit away it does not; a sun never splits.
TEST(LevelDrag, ADoubleReleaseSplitsOnlyAtTheSamePointInTime) {
  LevelData data;
  putPlayLevel(data);
  inPlayedLevel(data, [](GGameController* controller, GMainGameScene* level) {
    const vector2di p(600, 320);
    const struct {
      WeatherKind kind;
      vector2di second;
      f32 later;
      bool splits;
    } cases[] = {{WeatherRainCloud, p, 999.0f, true},
                 {WeatherRainCloud, vector2di(601, 320), 10.0f, false},
                 {WeatherRainCloud, p, 1000.0f, false},
                 {WeatherSun, p, 10.0f, false}};
    for (const auto& c : cases) {
      clearWeathers(level);
      level->LevelTime = 5000.0f;
      level->SplitTimer = 0;
      level->WeatherToSplit = nullptr;
      GWeatherNode* weather = hold(level, c.kind);
      releaseAt(controller, level, p);
      ASSERT_TRUE(weather->isFree());
      EXPECT_EQ(level->LastReleasedWeather, weather);
      level->LevelTime += c.later;
      weather->setFree(false);
      level->HeldWeather = weather;
      takeCodes();
      releaseAt(controller, level, c.second);
      EXPECT_EQ(level->WeatherToSplit == weather, c.splits) << c.kind << " +" << c.later;
      EXPECT_EQ(level->SplitTimer, c.splits ? 1u : 0u);
      EXPECT_EQ(weather->isFree(), !c.splits);
      EXPECT_EQ(takeCodes(), c.splits ? "0,18,15" : "0,18");
      if (c.splits) {
        EXPECT_EQ(level->LastReleasedWeather, nullptr);
        // The run after 20 ms of waiting breaks it.
        level->run(30);
        EXPECT_EQ(level->SplitTimer, 0u);
        EXPECT_EQ(cueLog->count("Break_weather"), 1);
      }
    }
  });
}

// A weather that leaves the list is forgotten by every member that pointed at it: the last
// release, the split and the combination target.
TEST(LevelDrag, AWeatherLeavingTheListLeavesNoPointerBehind) {
  LevelData data;
  putPlayLevel(data);
  inPlayedLevel(data, [](GGameController*, GMainGameScene* level) {
    level->addWeather(WeatherEmptyCloud);
    GWeatherNode* gone = level->Weathers[level->Weathers.size() - 1];
    level->LastReleasedWeather = gone;
    level->WeatherToSplit = gone;
    level->SplitTimer = 1;
    level->CombineTarget = gone;
    level->discardWeather(level->Weathers.size() - 1);
    EXPECT_EQ(level->LastReleasedWeather, nullptr);
    EXPECT_EQ(level->WeatherToSplit, nullptr);
    EXPECT_EQ(level->SplitTimer, 0u);
    EXPECT_EQ(level->CombineTarget, nullptr);
    // The split's run finds nothing to break.
    level->run(30);
    EXPECT_EQ(cueLog->count("Break_weather"), 0);
  });
}

// The breaker: a drop over it starts a split only while none runs and only for the four
// combined kinds.
TEST(LevelDrag, ADropOnTheBreakerSplitsTheCombinedKinds) {
  LevelData data;
  putPlayLevel(data);
  inPlayedLevel(data, [](GGameController* controller, GMainGameScene* level) {
    clearWeathers(level);
    ASSERT_NE(level->Breaker, nullptr);
    const vector2df centre = centreIn(level->Breaker);
    const vector2di p(static_cast<s32>(centre.x), static_cast<s32>(centre.y));
    const vector2di at = windowOf(controller, centre.x, centre.y);
    controller->injectMouseMove(at.x, at.y);
    ASSERT_TRUE(level->isCursorOverNode(level->Breaker));
    const struct {
      WeatherKind kind;
      bool splits;
    } cases[] = {{WeatherEmptyCloud, false}, {WeatherRainCloud, true},     {WeatherLightningCloud, true},
                 {WeatherSun, false},        {WeatherWind, false},         {WeatherPartlyCloudy, true},
                 {WeatherBlindRain, true}};
    for (const auto& c : cases) {
      level->SplitTimer = 0;
      level->WeatherToSplit = nullptr;
      GWeatherNode* weather = hold(level, c.kind);
      level->onEvent(PooledEvent<CEventMouseInputLMouseUp>(at.x, at.y).get());
      EXPECT_EQ(level->WeatherToSplit == weather, c.splits) << c.kind;
      // While a split runs, the next drop on the breaker is a plain release.
      if (!c.splits) continue;
      GWeatherNode* next = hold(level, WeatherRainCloud);
      level->onEvent(PooledEvent<CEventMouseInputLMouseUp>(at.x, at.y).get());
      EXPECT_TRUE(next->isFree()) << c.kind;
      EXPECT_EQ(level->WeatherToSplit, weather) << c.kind;
    }
    (void)p;
  }, "3");
}

// The basket buys back every kind at its price and shows it; the sold weather is gone.
TEST(LevelDrag, TheBasketRefundsEachKind) {
  LevelData data;
  putPlayLevel(data, "0");
  inPlayedLevel(data, [](GGameController* controller, GMainGameScene* level) {
    clearWeathers(level);
    ASSERT_NE(level->BasketSprite, nullptr);
    const vector2df centre = centreIn(level->BasketSprite);
    const vector2di at = windowOf(controller, centre.x, centre.y);
    controller->injectMouseMove(at.x, at.y);
    ASSERT_TRUE(level->isCursorOverNode(level->BasketSprite));
    const struct {
      WeatherKind kind;
      u32 refund;
    } cases[] = {{0, 150}, {1, 300}, {2, 600}, {3, 200}, {4, 300}, {5, 350}, {6, 500}};
    for (const auto& c : cases) {
      level->Money = 0;
      GWeatherNode* weather = hold(level, c.kind);
      const u32 count = level->Weathers.size();
      level->LastReleasedWeather = weather;
      level->onEvent(PooledEvent<CEventMouseInputLMouseUp>(at.x, at.y).get());
      EXPECT_EQ(level->Money, c.refund) << c.kind;
      EXPECT_EQ(textOf(nodeAt(level->BasketSprite, "moneyText")), std::to_string(c.refund)) << c.kind;
      EXPECT_EQ(level->Weathers.size(), count - 1) << c.kind;
      EXPECT_EQ(level->HeldWeather, nullptr);
      EXPECT_EQ(level->LastReleasedWeather, nullptr) << c.kind;
    }
    EXPECT_EQ(cueLog->count("Delete_weather"), 7);
    EXPECT_EQ(stateName(nodeAt(level->BasketSprite, "bg")), "active");
  }, "3");
}

}  // namespace
}  // namespace game
