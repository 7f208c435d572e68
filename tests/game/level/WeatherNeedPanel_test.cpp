// The building panel's weather icons by building type and growth step, the combination hint by
// the two weathers' kinds and the level, and the split of combined weather.
#include <gtest/gtest.h>

#include <string>

#include "engine/scene/ControlNode.h"
#include "engine/scene/NodeState.h"
#include "game/buildings/FarmNode.h"
#include "game/world/WeatherNode.h"
#include "tests/game/level/LevelGame.h"

namespace game {
namespace {

using namespace quarl;
using namespace game::test;

// The shown icons of the panel as "name@x" (with "+" when its mark shows), in child order.
std::string panelShows(GMainGameScene* level) {
  scene::CBaseNode* panel = nodeAt(level->Interface, "upgrade/podl_weather");
  std::string out;
  for (scene::CBaseNode* icon : panel->getChildren()) {
    const std::string name = icon->getName().getName().c_str();
    scene::CBaseNode* yes = nodeAt(icon, "yes");
    const bool marked = yes && yes->isVisible();
    if (!icon->isVisible() && !marked) continue;
    out += (out.empty() ? "" : " ") + name;
    if (icon->isVisible()) out += "@" + std::to_string(static_cast<int>(icon->getPosition().x));
    if (marked) out += "+";
  }
  return out;
}

// The pack's lists: corn rain wind sun rain; grape rain sun wind; orange rain sun wind
// emptyCloud; wheat sun rain wind rain. The row starts at "temp" x 300; icon widths: rain 40,
// sun 44, emptyCloud 46, wind 42.
TEST(WeatherNeedPanel, IconsAndMarksFollowTheTypeAndTheStep) {
  LevelData data;
  inLevelGame(data.path(), [](GGameController* controller) {
    GMainGameScene* level = showLevel(controller, 0);
    ASSERT_NE(level, nullptr);
    const struct {
      s32 type, need;
      const char* shows;
    } cases[] = {
        // Corn: entries 0 and 2 on plain slots; marks by the names "rain" and "sun".
        {0, 1, "rain@300 sun@350"},
        {0, 2, "rain@300+ sun@350"},
        {0, 4, "rain@300+ sun@350+"},
        // Grape: every entry packed; marks from the first step on.
        {1, 0, "rain@300 sun@340 wind@384"},
        {1, 1, "rain@300+ sun@340 wind@384"},
        {1, 3, "rain@300+ sun@340+ wind@384+"},
        // Orange: entries from 1 packed; marks on entries 0, 2, 3 (the first icon is not shown).
        {2, 1, "sun@300 emptyCloud@386 wind@344"},
        {2, 2, "rain+ sun@300 emptyCloud@386 wind@344"},
        {2, 4, "rain+ sun@300 emptyCloud@386+ wind@344+"},
        // Wheat names "rain" twice: one icon, at the later slot.
        {3, 0, "rain@382 wind@340"},
        {8, 0, "sun@300"},
        {9, 3, "wind@300"},
        {10, 0, "lightning@300"},
    };
    for (const auto& c : cases) {
      StepBuilding building(c.type, c.need);
      level->showWeatherNeeds(&building);
      EXPECT_EQ(panelShows(level), c.shows) << "type " << c.type << " step " << c.need;
    }
  });
}

void clearHint(GMainGameScene* level) {
  level->CombineBubble->removeAllChildren();
  level->CombineBubbleShown = false;
}

TEST(WeatherNeedPanel, TheHintFollowsTheKindsInEitherOrderAndTheLevel) {
  LevelData data;
  data.putLevelConfig(1, "");
  inLevelGame(data.path(), [](GGameController* controller) {
    GMainGameScene* level = showLevel(controller, 0);
    ASSERT_NE(level, nullptr);
    const struct {
      s32 held, target;
      u32 levelIndex;
      const char* hint;
    } cases[] = {
        {WeatherEmptyCloud, WeatherEmptyCloud, 0, "rain_cloud_bubble"},
        {WeatherEmptyCloud, WeatherSun, 0, "sun_cloud_bubble"},
        {WeatherSun, WeatherEmptyCloud, 0, "sun_cloud_bubble"},
        {WeatherRainCloud, WeatherWind, 0, "lightning_cloud_bubble"},
        {WeatherWind, WeatherRainCloud, 0, "lightning_cloud_bubble"},
        {WeatherRainCloud, WeatherSun, 7, ""},
        {WeatherRainCloud, WeatherSun, 8, "slep_rain_bubble"},
        {WeatherSun, WeatherRainCloud, 8, "slep_rain_bubble"},
        {WeatherSun, WeatherSun, 8, ""},
        {WeatherWind, WeatherEmptyCloud, 8, ""},
    };
    // The hint templates of the pack each hold one node "hint"; tell them apart by the template
    // a fresh copy came from.
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(c.held) + "+" + std::to_string(c.target) + " level " + std::to_string(c.levelIndex));
      clearHint(level);
      controller->setLevelIndex(c.levelIndex);
      GWeatherNode* held = level->addWeather(c.held);
      GWeatherNode* target = level->addWeather(c.target);
      const bool filled = level->showCombineBubble(held, target);
      EXPECT_EQ(filled, *c.hint != '\0');
      EXPECT_EQ(level->CombineBubbleShown, filled);
      EXPECT_EQ(level->CombineBubble->getChildCount(), filled ? 1u : 0u);
      if (filled) {
        scene::CBaseNode* source = controller->getLevelSceneManager()->getTemplateCollection()->findChild(nameId(c.hint), 1);
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(level->CombineBubble->getChild(0)->getName(), source->getChild(0)->getName());
      }
    }
  });
}

TEST(WeatherNeedPanel, AShownHintOnlyMovesWithTheHeldWeather) {
  LevelData data;
  inLevelGame(data.path(), [](GGameController* controller) {
    GMainGameScene* level = showLevel(controller, 0);
    ASSERT_NE(level, nullptr);
    scene::CSceneManager* levelManager = controller->getLevelSceneManager();
    levelManager->setPosition(vector3df(100, 0, 0));
    levelManager->setScale(vector3df(2, 2, 1));
    GWeatherNode* held = level->addWeather(WeatherEmptyCloud);
    GWeatherNode* target = level->addWeather(WeatherSun);
    ASSERT_TRUE(level->showCombineBubble(held, target));
    const u32 children = level->CombineBubble->getChildCount();
    held->getSpriteNode()->setPosition(vector3df(300, 200, 5));
    held->getSpriteNode()->refreshWorldTransform();
    const vector3df w = held->getSpriteNode()->getWorldPosition();
    EXPECT_FALSE(level->showCombineBubble(held, target));
    EXPECT_EQ(level->CombineBubble->getChildCount(), children);
    EXPECT_EQ(level->CombineBubble->getPosition(), vector3df(w.x / 2.0f - 100.0f / 2.0f, w.y / 2.0f, 2000.0f));
  });
}

TEST(WeatherNeedPanel, SplittingLeavesTwoPartsDriftingApartAtConsecutiveDepths) {
  LevelData data;
  inLevelGame(data.path(), [](GGameController* controller) {
    GMainGameScene* level = showLevel(controller, 0);
    ASSERT_NE(level, nullptr);
    const struct {
      s32 kind, becomes, released;
    } cases[] = {{WeatherRainCloud, WeatherEmptyCloud, WeatherEmptyCloud},
                 {WeatherLightningCloud, WeatherRainCloud, WeatherWind},
                 {WeatherPartlyCloudy, WeatherEmptyCloud, WeatherSun},
                 {WeatherBlindRain, WeatherRainCloud, WeatherSun}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.kind);
      GWeatherNode* weather = level->addWeather(c.kind);
      weather->getSpriteNode()->setCanBeHit(false);
      // Mid-field, where it drifts.
      weather->getSpriteNode()->setPosition(vector3df(600.7f, 300.2f, 100));
      level->WeatherToSplit = weather;
      const u32 count = level->Weathers.size();
      const f32 depth = level->WeatherDepth;
      const vector2di p = weather->getPosition();
      ASSERT_EQ(p, vector2di(600, 300));
      level->splitWeather();
      EXPECT_EQ(level->WeatherToSplit, nullptr);
      EXPECT_EQ(weather->getKind(), c.becomes);
      EXPECT_TRUE(weather->isFree());
      EXPECT_EQ(weather->getAnchor(), p);
      EXPECT_EQ(weather->getDepth(), depth);
      EXPECT_TRUE(weather->getSpriteNode()->getCanBeHit());
      ASSERT_EQ(level->Weathers.size(), count + 1);
      GWeatherNode* released = level->Weathers[count];
      EXPECT_EQ(released->getKind(), c.released);
      EXPECT_EQ(released->getDepth(), depth + 0.1f);
      EXPECT_EQ(released->getAnchor(), p);
      EXPECT_EQ(released->getParent(), nodeAt(level, "Scene"));
      // One drifts down and left, the other down and right.
      EXPECT_LT(weather->getSegmentEnd().x, weather->getSegmentStart().x);
      EXPECT_GT(weather->getSegmentEnd().y, weather->getSegmentStart().y);
      EXPECT_GT(released->getSegmentEnd().x, released->getSegmentStart().x);
      EXPECT_GT(released->getSegmentEnd().y, released->getSegmentStart().y);
      EXPECT_EQ(level->CombiEffect->getPosition(), vector3df(static_cast<f32>(p.x), static_cast<f32>(p.y), 0));
      EXPECT_EQ(stateName(nodeAt(level->CombiEffect, "back")) + stateName(nodeAt(level->CombiEffect, "front")), "runrun");
    }
    // A kind that is no combination stays chosen and unchanged.
    GWeatherNode* sun = level->addWeather(WeatherSun);
    level->WeatherToSplit = sun;
    const u32 count = level->Weathers.size();
    level->splitWeather();
    EXPECT_EQ(level->WeatherToSplit, sun);
    EXPECT_EQ(sun->getKind(), WeatherSun);
    EXPECT_EQ(level->Weathers.size(), count);
  });
}

}  // namespace
}  // namespace game
