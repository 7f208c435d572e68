// The first level's script in a started game, driven through the level scene as the player's
// presses, releases and drops reach it, with the real tutorial that the level's build creates.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/level/MainGameScene.h"
#include "game/objectives/TutorialLevels.h"
#include "game/objectives/Tutorials.h"
#include "game/world/WorldServices.h"
#include "tests/game/level/LevelPlay.h"

namespace game {
namespace {

using namespace quarl;
using namespace game::test;

// The test pack's interface with a tutor as the scripts expect it: a text child, an "open"
// state that shows the figure, and the rain-cloud picture of its bubble.
void putTutorInterface(const LevelData& data) {
  std::string ui = quarl::test::readFileBytes(data.path() + "/scenes/GameInterfaceScene.qscn");
  const std::string from = "<bool Name=\"Visible\" Value=\"false\" /></Properties></SceneNode>";
  const size_t tutor = ui.find("<string Name=\"Name\" Value=\"mr_tutorial\" />");
  ASSERT_NE(tutor, std::string::npos);
  const size_t end = ui.find(from, tutor);
  ASSERT_NE(end, std::string::npos);
  ui.replace(end, from.size(),
             "<bool Name=\"Visible\" Value=\"false\" /></Properties>"
             "<SceneNode Type=\"TextNode\"><Properties><string Name=\"Name\" Value=\"text\" />"
             "<vector3d Name=\"Position\" Value=\"110;20;1\" /><vector3d Name=\"Bounds\" Value=\"300;60;0\" />"
             "<font Name=\"Font\" Value=\"fonts/DejaVuSans14.qfnt\" /></Properties></SceneNode>"
             "<SceneNode Type=\"SpriteNode\"><Properties><string Name=\"Name\" Value=\"rain_cloud_bubble\" />"
             "<bool Name=\"Visible\" Value=\"false\" /></Properties></SceneNode>"
             "<States><State Name=\"open\"><StartAnimator Type=\"SetProps\"><bool Name=\"Visible\" Value=\"true\" />"
             "</StartAnimator></State></States></SceneNode>");
  data.put("scenes/GameInterfaceScene.qscn", ui);
}

// What the tutor shows: its text, or "hidden".
std::string tutorSays(GMainGameScene* level) {
  scene::CBaseNode* tutor = nodeAt(level->Interface, "mr_tutorial");
  if (!tutor || !tutor->isVisible()) return "hidden";
  return textOf(nodeAt(tutor, "text"));
}

// The dictionary's text of a key, as the tutor shows it.
std::string said(const char* key) { return quarl::test::narrow(dictionaryText(key)); }

// Whether each named interface node takes presses, as "1"/"0" in order.
std::string hittable(GMainGameScene* level, std::initializer_list<const char*> names) {
  std::string flags;
  for (const char* name : names) {
    scene::CBaseNode* node = nodeAt(level->Interface, name);
    flags += !node ? "?" : node->getCanBeHit() ? "1" : "0";
  }
  return flags;
}

void inTutorialLevel(const LevelData& data, const std::function<void(GGameController*, GMainGameScene*)>& body) {
  inLevelGame(
      data.path(),
      [&](GGameController* controller) {
        GMainGameScene* level = showLevel(controller, 0);
        ASSERT_NE(level, nullptr);
        ASSERT_FALSE(level->NeedsBuild);
        body(controller, level);
      },
      [] { installTutorials(); });
}

TEST(TutorialLevel1Play, FirstStepsLockTheShopAndFollowTheCloudsThroughTheLevel) {
  LevelData data;
  putPlayLevel(data);
  putTutorInterface(data);
  inTutorialLevel(data, [](GGameController* controller, GMainGameScene* level) {
    auto* tutorial = dynamic_cast<MVTutorial_level1*>(level->Tutorial);
    ASSERT_NE(tutorial, nullptr);
    ASSERT_NE(tutorial->getTutorText(), nullptr);
    const std::initializer_list<const char*> shop{"buy_cloud", "buy_sun", "buy_rain", "buy_partly_cloudy"};

    // From the level's first runs on: the welcome, and all of the shop but the cloud locked.
    level->run(30);
    EXPECT_EQ(tutorSays(level), said("ttr_start"));
    EXPECT_EQ(hittable(level, shop), "1000");
    EXPECT_EQ(shown(level->Interface, "timing_empty") + shown(level->Interface, "korzina"), "00");

    // Any release ends the welcome.
    const vector2di somewhere = windowOf(controller, 683.0f, 500.0f);
    level->onEvent(PooledEvent<CEventMouseInputLMouseUp>(somewhere.x, somewhere.y).get());
    EXPECT_EQ(tutorial->getCurrentStep(), 1);
    EXPECT_EQ(tutorSays(level), "hidden");
    level->run(30);
    EXPECT_EQ(tutorSays(level), said("ttr_buy1_cloud"));
    EXPECT_TRUE(tutorial->getArrowA()->isVisible());

    // Two clouds bought: the level tells 1, then 1 refused and 2; the cloud button locks.
    const u32 before = level->Weathers.size();
    pressName(level, "buy_cloud");
    EXPECT_EQ(tutorial->getCurrentStep(), 2);
    EXPECT_EQ(tutorSays(level), "hidden");
    level->run(30);
    EXPECT_EQ(tutorSays(level), said("ttr_buy2_cloud"));
    pressName(level, "buy_cloud");
    EXPECT_EQ(tutorial->getCurrentStep(), 3);
    ASSERT_EQ(level->Weathers.size(), before + 2);
    EXPECT_EQ(hittable(level, shop), "0000");

    // The arrows find the two new clouds on the level's field. The run places the arrows
    // before it moves the clouds on, so an arrow lags its cloud by one run's drift.
    GWeatherNode* first = level->Weathers[before];
    GWeatherNode* second = level->Weathers[before + 1];
    ASSERT_EQ(first->getKind(), WeatherEmptyCloud);
    for (int i = 0; i < 3; ++i) level->run(30);
    EXPECT_EQ(tutorSays(level), said("ttr_cloud_combi"));
    EXPECT_EQ(shown(level->Interface, "mr_tutorial/rain_cloud_bubble"), "1");
    vector3df firstAt, lastAt;
    level->getWeatherPosition(firstAt, WeatherEmptyCloud, true);
    level->getWeatherPosition(lastAt, WeatherEmptyCloud, false);
    ASSERT_NE(firstAt, lastAt);
    const struct {
      scene::CBaseNode* arrow;
      GWeatherNode* cloud;
      vector3df at;
    } aimed[] = {{tutorial->getArrowA(), first, firstAt}, {tutorial->getArrowB(), second, lastAt}};
    for (const auto& a : aimed) {
      EXPECT_NEAR(a.arrow->getPosition().x, a.at.x, 10.0f);
      EXPECT_NEAR(a.arrow->getPosition().y, a.at.y, 10.0f);
      EXPECT_TRUE(a.arrow->isVisible());
      // Drawn over every part of the cloud it points at, whose parts lie inside its look.
      f32 top = 0.0f;
      scene::CBaseNode* look = a.cloud->getSpriteNode();
      for (u32 i = 0; i < look->getChildCount(); ++i)
        top = std::max(top, look->getPosition().z + look->getChild(i)->getPosition().z);
      // The arrow itself, or the parts its template gave it.
      f32 lowest = a.arrow->getChildCount() ? 1e9f : a.arrow->getPosition().z;
      for (u32 i = 0; i < a.arrow->getChildCount(); ++i)
        lowest = std::min(lowest, a.arrow->getPosition().z + a.arrow->getChild(i)->getPosition().z);
      EXPECT_GT(lowest, top);
    }

    // One cloud dropped on the other: a rain cloud, and the script moves on.
    const vector2di meet(600, 300);
    second->setFree(true);
    second->getSpriteNode()->setPosition(vector3df(600, 300, 100));
    ASSERT_TRUE(second->containsPoint(meet.x, meet.y));
    first->setFree(false);
    level->HeldWeather = first;
    const vector2di at = windowOf(controller, static_cast<f32>(meet.x), static_cast<f32>(meet.y));
    level->onEvent(PooledEvent<CEventMouseInputLMouseUp>(at.x, at.y).get());
    EXPECT_EQ(first->getKind(), WeatherRainCloud);
    EXPECT_EQ(tutorial->getCurrentStep(), 4);
    EXPECT_EQ(tutorSays(level), said("ttr_rain_cloud_complete"));
    EXPECT_EQ(shown(level->Interface, "mr_tutorial/rain_cloud_bubble"), "0");
    EXPECT_FALSE(tutorial->getArrowA()->isVisible() || tutorial->getArrowB()->isVisible());
  });
}

// The level passes no time to its tutorial while the help panel is open.
TEST(TutorialLevel1Play, NoTutorialTimePassesWhileTheHelpPanelIsOpen) {
  LevelData data;
  putPlayLevel(data);
  putTutorInterface(data);
  inTutorialLevel(data, [](GGameController*, GMainGameScene* level) {
    auto* tutorial = dynamic_cast<MVTutorial_level1*>(level->Tutorial);
    ASSERT_NE(tutorial, nullptr);
    level->run(30);
    const u32 timer = tutorial->getStepTimer();
    pressName(level, "help_button");
    ASSERT_TRUE(level->Paused);
    for (int i = 0; i < 5; ++i) level->run(30);
    EXPECT_EQ(tutorial->getStepTimer(), timer);
    pressName(level, "help_button");
    level->run(30);
    EXPECT_EQ(tutorial->getStepTimer(), timer + 30);
  });
}

}  // namespace
}  // namespace game
