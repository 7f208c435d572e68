// The level's pointer handlers: the pick-up of a pressed weather and the harvest taken on a
// press, the drop of a held weather (the edge rules of a plain release, the order of the drop's
// takers: split, building, site, combination, release), the double release, that a weather
// leaving the list leaves no pointer behind, and the keys and buttons the level answers.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Logger.h"
#include "engine/scene/ControlNode.h"
#include "game/level/MainGameScene.h"
#include "game/world/ThreeStepObstacleNodes.h"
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

// The release of the button at a design point as the level receives it; whether it was handled.
bool levelReleaseAt(GGameController* controller, GMainGameScene* level, vector2di design) {
  const vector2di at = windowOf(controller, static_cast<f32>(design.x), static_cast<f32>(design.y));
  return level->onEvent(PooledEvent<CEventMouseInputLMouseUp>(at.x, at.y).get());
}

// The hover notification of a node as the level receives it.
bool hoverOf(GMainGameScene* level, scene::CBaseNode* node) {
  return level->onEvent(PooledEvent<CEventNodeHoverNotify>(nullptr, node).get());
}

void setState(scene::CBaseNode* node, const char* state) {
  if (node) node->setState(NameId(state), nullptr, NameId());
}

// The design point at the middle of a node, truncated as a drop point is.
vector2di middleOf(scene::CBaseNode* node) {
  const vector2df centre = centreIn(node);
  return vector2di(static_cast<s32>(centre.x), static_cast<s32>(centre.y));
}

// Every line the game logs, whatever its level.
void collectLines(void* context, s32, const stringw& text) {
  *static_cast<std::string*>(context) += quarl::test::narrow(text) + "\n";
}

// The press on a weather's look: only a pressed, free weather is picked up. It follows the
// pointer above every other weather (1000 over the next depth), the pointer looks active, and
// nothing else on the field can be hit until the release. A rain cloud tells the tutorial 4;
// an open help panel closes.
TEST(LevelDrag, APressedFreeWeatherIsPickedUp) {
  LevelData data;
  putPlayLevel(data);
  inPlayedLevel(data, [](GGameController* controller, GMainGameScene* level) {
    const struct {
      const char* what;
      WeatherKind kind;
      bool pressed, free, helpOpen, picked;
      const char* codes;
    } cases[] = {{"a rain cloud", WeatherRainCloud, true, true, false, true, "4"},
                 {"a sun", WeatherSun, true, true, false, true, ""},
                 {"with the help open", WeatherEmptyCloud, true, true, true, true, ""},
                 {"hovered, not pressed", WeatherRainCloud, false, true, false, false, ""},
                 {"not free", WeatherRainCloud, true, false, false, false, ""}};
    GFarmNode* farm = building(level, "cornB");
    ASSERT_NE(farm, nullptr);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      clearWeathers(level);
      GWeatherNode* other = level->addWeather(WeatherSun);
      other->getSpriteNode()->setPosition(vector3df(1000, 600, 100));
      GWeatherNode* weather = level->addWeather(c.kind);
      weather->setFree(c.free);
      scene::CControlNode* sprite = weather->getSpriteNode();
      sprite->setPosition(vector3df(640, 310, 100));
      sprite->setPressed(c.pressed);
      if (c.helpOpen) pressName(level, "help_button");
      ASSERT_EQ(level->Paused, c.helpOpen);
      setState(nodeAt(level->PointerSprite, "bg"), "back");
      const f32 depth = level->WeatherDepth;
      takeCodes();
      const int caught = cueLog->count("Catch_weather");

      EXPECT_TRUE(hoverOf(level, sprite));
      EXPECT_EQ(level->HeldWeather == weather, c.picked);
      EXPECT_EQ(takeCodes(), c.codes);
      EXPECT_EQ(cueLog->count("Catch_weather") - caught, c.picked ? 1 : 0);
      EXPECT_EQ(stateName(nodeAt(level->PointerSprite, "bg")), c.picked ? "active" : "back");
      EXPECT_EQ(weather->isFree(), c.free && !c.picked);
      EXPECT_EQ(sprite->getCanBeHit(), !c.picked);
      EXPECT_EQ(other->getSpriteNode()->getCanBeHit(), !c.picked);
      EXPECT_EQ(farm->getBuildingNode()->getCanBeHit(), !c.picked);
      if (c.picked) {
        EXPECT_FALSE(level->Paused);
        EXPECT_EQ(weather->getDepth(), depth + 1000.0f);
        EXPECT_EQ(level->WeatherDepth, depth);
        EXPECT_EQ(stateName(nodeAt(sprite, "hover")), "Move");
        EXPECT_EQ(weather->getSegmentStart().x, 640.0f);
        EXPECT_EQ(weather->getSegmentStart().y, 310.0f);
        // The release gives the field back.
        levelReleaseAt(controller, level, vector2di(600, 300));
        EXPECT_EQ(level->HeldWeather, nullptr);
        EXPECT_TRUE(farm->getBuildingNode()->getCanBeHit());
        EXPECT_TRUE(other->getSpriteNode()->getCanBeHit());
      } else {
        EXPECT_LT(weather->getDepth(), depth);
      }
      sprite->setPressed(false);
      if (level->Paused) pressName(level, "help_button");
    }
  });
}

// A press over a ripe harvest takes it at once, before the weather pressed over it is picked
// up: a farm's money, a station's energy. The next press picks the weather up.
TEST(LevelDrag, APressOverARipeHarvestCollectsItBeforeAnyWeather) {
  LevelData data;
  putPlayLevel(data, "0", "0");
  inPlayedLevel(
      data,
      [](GGameController* controller, GMainGameScene* level) {
        const struct {
          const char* building;
          bool station;
          const char* cue;
        } cases[] = {{"cornB", false, "Collect_harv"}, {"sunA", true, "Collect_electric"}};
        for (const auto& c : cases) {
          SCOPED_TRACE(c.building);
          clearWeathers(level);
          GFarmNode* farm = building(level, c.building);
          ASSERT_NE(farm, nullptr);
          if (c.station) {
            GWeatherNode* sun = level->addWeather(WeatherSun);
            farm->setAppliedWeather(sun);
            farm->updateWeatherHint();
            farm->applyWeather();
            farm->setAppliedWeather(nullptr);
            level->discardWeather(0);
          } else {
            ASSERT_TRUE(ripen(level, farm));
          }
          ASSERT_TRUE(farm->isHarvestReady());
          scene::CBaseNode* hit = farm->getHitNode();
          ASSERT_TRUE(hit->getCanBeHit());
          const vector2df centre = centreIn(hit);
          const vector2di at = windowOf(controller, centre.x, centre.y);
          controller->injectMouseMove(at.x, at.y);
          ASSERT_TRUE(level->isCursorOverNode(hit));

          GWeatherNode* weather = level->addWeather(WeatherEmptyCloud);
          scene::CControlNode* sprite = weather->getSpriteNode();
          sprite->setPosition(vector3df(centre.x, centre.y, 100));
          sprite->setPressed(true);
          level->Money = 0;
          level->Energy = 0;
          EXPECT_TRUE(hoverOf(level, sprite));
          EXPECT_FALSE(farm->isHarvestReady());
          EXPECT_EQ(cueLog->count(c.cue), 1);
          const u32 income = static_cast<u32>(farm->getIncome());
          EXPECT_EQ(level->Money, c.station ? 0u : income);
          EXPECT_EQ(level->Energy, c.station ? income : 0u);
          EXPECT_EQ(level->HeldWeather, nullptr);
          EXPECT_TRUE(weather->isFree());

          EXPECT_TRUE(hoverOf(level, sprite));
          EXPECT_EQ(level->HeldWeather, weather);
          EXPECT_EQ(cueLog->count(c.cue), 1);
          sprite->setPressed(false);
          level->releaseHeldWeather(vector2di(600, 300));
          level->setBuildingsHittable(true);
          cueLog->played.clear();
        }
      },
      "3");
}

// A site takes a weather only when it asks for that kind and stands visible: its work runs
// 16000 ms (the swamp tells the tutorial 30); any other drop on it throws the weather back.
TEST(LevelDrag, ADropOnASiteStartsItsWorkOnlyWhenTheSiteTakesTheWeather) {
  LevelData data;
  putPlayLevel(data);
  inPlayedLevel(data, [](GGameController* controller, GMainGameScene* level) {
    GQuestObjectNode* swamp = nullptr;
    for (u32 i = 0; i < level->Quests.size(); ++i)
      if (dynamic_cast<GQuestSwarmNode*>(level->Quests[i])) swamp = level->Quests[i];
    ASSERT_NE(swamp, nullptr);
    ASSERT_NE(level->Cow, nullptr);
    const struct {
      const char* what;
      GQuestObjectNode* site;
      WeatherKind kind;
      bool hidden, taken;
      const char* codes;
    } cases[] = {{"rain on the swamp", swamp, WeatherRainCloud, false, false, "0,18"},
                 {"sun on a hidden swamp", swamp, WeatherSun, true, false, "0,18"},
                 {"sun on the swamp", swamp, WeatherSun, false, true, "0,18,30"},
                 {"partly cloudy on the cow", level->Cow, WeatherPartlyCloudy, false, true, "0,18"}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      clearWeathers(level);
      scene::CBaseNode* look = c.site->getBuildingNode();
      const vector2di p = middleOf(look);
      ASSERT_TRUE(c.site->containsPoint(p));
      look->setVisible(!c.hidden);
      GWeatherNode* weather = hold(level, c.kind);
      ASSERT_EQ(c.site->acceptsWeather(weather), c.kind != WeatherRainCloud);
      u32 index = 0;
      while (level->Quests[index] != c.site) ++index;
      takeCodes();
      EXPECT_TRUE(levelReleaseAt(controller, level, p));
      look->setVisible(true);
      EXPECT_EQ(level->HeldWeather, nullptr);
      EXPECT_EQ(takeCodes(), c.codes);
      EXPECT_EQ(weather->isApplying(), c.taken);
      EXPECT_EQ(weather->isFree(), !c.taken);
      EXPECT_EQ(c.site->getAppliedWeather(), c.taken ? weather : nullptr);
      if (!c.taken) continue;
      EXPECT_EQ(weather->getTargetType(), 1);
      EXPECT_EQ(weather->getTargetIndex(), index);
      EXPECT_EQ(weather->getAnchor(), c.site->getAnchorPosition());
      EXPECT_EQ(weather->getDepth(), level->AppliedWeatherDepth);
      EXPECT_FALSE(weather->getSpriteNode()->getCanBeHit());
      // The clock of the work starts at 1 ms.
      EXPECT_FALSE(weather->updateAction(15998));
      EXPECT_TRUE(weather->updateAction(1));
      c.site->setAppliedWeather(nullptr);
      weather->endAction();
    }
  });
}

// A farm that asks for the weather but is locked or upgrading throws it back.
TEST(LevelDrag, ADropOnALockedOrUpgradingFarmThrowsItBack) {
  LevelData data;
  putPlayLevel(data);
  inPlayedLevel(data, [](GGameController* controller, GMainGameScene* level) {
    const struct {
      const char* farm;
      bool upgrading;
    } cases[] = {{"cornA", false}, {"cornB", true}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.farm);
      clearWeathers(level);
      GFarmNode* farm = building(level, c.farm);
      ASSERT_NE(farm, nullptr);
      if (c.upgrading) farm->startUpgrade(12000.0f);
      ASSERT_EQ(farm->isLocked(), !c.upgrading);
      ASSERT_EQ(farm->isUpgrading(), c.upgrading);
      // It shows what it asks for, as it would without the lock or the work.
      nodeAt(farm->getBuildingNode(), "bubble")->setVisible(true);
      GWeatherNode* rain = hold(level, WeatherRainCloud);
      ASSERT_TRUE(farm->acceptsWeather(rain));
      const vector2di p = middleOf(farm->getBuildingNode());
      ASSERT_TRUE(farm->containsPoint(p));
      EXPECT_TRUE(levelReleaseAt(controller, level, p));
      EXPECT_EQ(level->HeldWeather, nullptr);
      EXPECT_EQ(farm->getAppliedWeather(), nullptr);
      EXPECT_FALSE(rain->isApplying());
      EXPECT_TRUE(rain->isFree());
      EXPECT_EQ(rain->getAnchor(), p);
    }
  });
}

// A weather waiting to be split takes no partner: a wind dropped on it is thrown back; once
// the wait is over, the same drop makes lightning.
TEST(LevelDrag, AWeatherWaitingToSplitIsNoPartner) {
  LevelData data;
  putPlayLevel(data);
  inPlayedLevel(data, [](GGameController* controller, GMainGameScene* level) {
    clearWeathers(level);
    const vector2di p(600, 300);
    GWeatherNode* waiting = level->addWeather(WeatherRainCloud);
    waiting->setFree(false);
    waiting->getSpriteNode()->setPosition(vector3df(600, 300, 100));
    ASSERT_TRUE(waiting->containsPoint(p.x, p.y));
    level->WeatherToSplit = waiting;
    level->SplitTimer = 1;
    GWeatherNode* wind = hold(level, WeatherWind);
    levelReleaseAt(controller, level, p);
    EXPECT_EQ(level->Weathers.size(), 2u);
    EXPECT_EQ(wind->getKind(), WeatherWind);
    EXPECT_TRUE(wind->isFree());
    EXPECT_EQ(waiting->getKind(), WeatherRainCloud);
    EXPECT_EQ(level->WeatherToSplit, waiting);
    EXPECT_EQ(cueLog->count("Combi_weather"), 0);

    level->WeatherToSplit = nullptr;
    level->SplitTimer = 0;
    GWeatherNode* second = hold(level, WeatherWind);
    levelReleaseAt(controller, level, p);
    EXPECT_EQ(second->getKind(), WeatherLightningCloud);
    EXPECT_EQ(cueLog->count("Combi_weather"), 1);
  });
}

// What the level answers to the other keys and buttons: Escape opens the game menu over the
// level without a cue, other keys pass; a right release and a double click are only logged; a
// press on empty ground closes the help and the building panel.
TEST(LevelDrag, KeysAndOtherButtonsAnswerAsTheLevelWants) {
  LevelData data;
  putPlayLevel(data);
  inPlayedLevel(data, [](GGameController* controller, GMainGameScene* level) {
    enum Input { KeyUp, RightUp, DoubleClick, LeftDown };
    const struct {
      const char* what;
      Input input;
      u32 key;
      bool handled;
      const char* logged;
      bool opensMenu;
    } cases[] = {{"enter", KeyUp, 13, false, "", false},
                 {"right release", RightUp, 0, false, "r mouse up", false},
                 {"double click", DoubleClick, 0, false, "l dbbl click", false},
                 {"press on empty ground", LeftDown, 0, true, "", false},
                 {"escape", KeyUp, 27, true, "", true}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      GFarmNode* farm = building(level, "cornB");
      pressNode(level, farm->getBuildingNode());
      pressName(level, "help_button");
      ASSERT_TRUE(level->Paused);
      ASSERT_EQ(level->SelectedBuilding, farm);
      cueLog->played.clear();
      const u32 scenes = controller->getSceneManager()->getChildCount();
      std::string lines;
      CLogger::setObserver(&collectLines, &lines);
      bool handled = false;
      switch (c.input) {
        case KeyUp:
          handled = level->onEvent(PooledEvent<CEventKeyInputUp>(static_cast<wchar>(c.key), c.key, false, false, false).get());
          break;
        case RightUp:
          handled = level->onEvent(PooledEvent<CEventMouseInputRMouseUp>(300, 300).get());
          break;
        case DoubleClick:
          handled = level->OnEventMouseInputLDoubleClick(nullptr);
          break;
        case LeftDown:
          handled = level->onEvent(PooledEvent<CEventMouseInputLMouseDown>(300, 300).get());
          break;
      }
      CLogger::setObserver(nullptr, nullptr);
      EXPECT_EQ(handled, c.handled);
      for (const char* line : {"r mouse up", "l dbbl click"}) {
        const bool expected = std::string(c.logged) == line;
        EXPECT_EQ(lines.find(std::string(line) + "\n") != std::string::npos, expected) << line << "\n" << lines;
      }
      // No cue but the help panel's closing.
      EXPECT_EQ(cueLog->count("Help_paper"), c.input == LeftDown ? 1 : 0);
      EXPECT_EQ(cueLog->played.size(), c.input == LeftDown ? 1u : 0u);
      // Only the press on the ground closes anything, and it closes the help panel alone: the
      // farm stays selected.
      EXPECT_EQ(level->Paused, c.input != LeftDown);
      EXPECT_EQ(level->SelectedBuilding, farm);
      if (level->Paused) pressName(level, "help_button");
      step(controller, 5);
      EXPECT_EQ(controller->getSceneManager()->getChildCount(), scenes + (c.opensMenu ? 1u : 0u));
      EXPECT_EQ(currentScene(controller)->isKindOf(GameSceneClassId::GameMenuScene), c.opensMenu);
    }
  });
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
                 // Right of the shop's board, whose own rule sets a weather down below it.
                 {{700, 100}, "downRight"},
                 {{700, 101}, "at 745,146"},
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
    EXPECT_TRUE(levelReleaseAt(controller, level, p));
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
    levelReleaseAt(controller, level, p);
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
    EXPECT_TRUE(levelReleaseAt(controller, level, p));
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
    levelReleaseAt(controller, level, p);
    EXPECT_EQ(level->Weathers.size(), withSun);
    EXPECT_EQ(rain->getKind(), WeatherRainCloud);
    EXPECT_EQ(sun->getKind(), WeatherSun);
    EXPECT_TRUE(rain->isFree());

    // On a weather that works on something: thrown back, no merge.
    sun->setApplying(true);
    GWeatherNode* cloud = hold(level, WeatherEmptyCloud);
    levelReleaseAt(controller, level, p);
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
      levelReleaseAt(controller, level, p);
      ASSERT_TRUE(weather->isFree());
      EXPECT_EQ(level->LastReleasedWeather, weather);
      level->LevelTime += c.later;
      weather->setFree(false);
      level->HeldWeather = weather;
      takeCodes();
      levelReleaseAt(controller, level, c.second);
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
      // The hammer swings while a held weather is over it.
      level->run(1);
      EXPECT_EQ(stateName(nodeAt(level->Breaker, "hummer")), "workState") << c.kind;
      takeCodes();
      level->onEvent(PooledEvent<CEventMouseInputLMouseUp>(at.x, at.y).get());
      EXPECT_EQ(level->WeatherToSplit == weather, c.splits) << c.kind;
      // The tutorial hears of a weather taken to be broken, and only then.
      EXPECT_EQ(takeCodes(), c.splits ? "0,18,15" : "0,18") << c.kind;
      level->run(1);
      EXPECT_EQ(stateName(nodeAt(level->Breaker, "hummer")), "defaultState") << c.kind;
      // While a split runs, the next drop on the breaker is a plain release.
      if (!c.splits) continue;
      GWeatherNode* next = hold(level, WeatherRainCloud);
      level->onEvent(PooledEvent<CEventMouseInputLMouseUp>(at.x, at.y).get());
      EXPECT_TRUE(next->isFree()) << c.kind;
      EXPECT_EQ(level->WeatherToSplit, weather) << c.kind;
      EXPECT_EQ(takeCodes(), "0,18") << c.kind;
      level->SplitTimer = 0;
      level->WeatherToSplit = nullptr;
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

    // Level 1's lesson hides the basket: a drop where it stands sells nothing.
    level->BasketSprite->setVisible(false);
    level->Money = 0;
    GWeatherNode* weather = hold(level, WeatherSun);
    const u32 count = level->Weathers.size();
    level->onEvent(PooledEvent<CEventMouseInputLMouseUp>(at.x, at.y).get());
    EXPECT_EQ(level->Money, 0u);
    EXPECT_EQ(level->Weathers.size(), count);
    EXPECT_TRUE(weather->isFree());
    EXPECT_EQ(cueLog->count("Delete_weather"), 7);
  }, "3");
}

}  // namespace
}  // namespace game
