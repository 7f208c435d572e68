// The level scene's life: what construction reads from the two configuration files, clones,
// registration, and the pause when the application loses the focus.
#include "game/level/MainGameScene.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "engine/core/Events.h"
#include "engine/core/Logger.h"
#include "engine/platform/QuarlDeviceWin32.h"
#include "engine/scene/NodeState.h"
#include "engine/video/VideoDriver.h"
#include "game/app/GameConfiguration.h"
#include "game/app/GameSceneRegistry.h"
#include "game/app/LevelConfiguration.h"
#include "game/world/WeatherNode.h"
#include "tests/game/level/LevelGame.h"

namespace game {
namespace {

using namespace quarl;
using namespace game::test;

// Yields the node as a level only when its class id says it is one, and null for a null node or
// any other scene class, so callers can assert on null instead of using a bad cast.
GMainGameScene* asLevel(scene::CSceneNode* node) {
  return node && node->isKindOf(GameSceneClassId::MainGameScene) ? static_cast<GMainGameScene*>(node) : nullptr;
}

// The first level's file as a new scene, not shown; the caller drops it.
GMainGameScene* constructLevel(GGameController* controller) {
  // The scene comes back unshown, so it is never built: its building, site and weather lists stay
  // empty and NeedsBuild stays set, which the construction tests rely on.
  return asLevel(loadScene(controller, u"scenes/Scene1.qscn"));
}

TEST(MainGameScene, ConstructionTakesTheConfiguredValuesAndTheClassAnswersAsTheLevel) {
  LevelData data;
  inLevelGame(data.path(), [](GGameController* controller) {
    controller->setLevelIndex(0);
    GMainGameScene* level = constructLevel(controller);
    ASSERT_NE(level, nullptr);
    // The id is checked both as the exact type and through isKindOf, which must also answer for
    // the base scene class and refuse a sibling menu class.
    EXPECT_EQ(level->getTypeId(), 1127);
    EXPECT_TRUE(level->isKindOf(1127));
    EXPECT_TRUE(level->isKindOf(GameSceneClassId::BaseScene));
    EXPECT_FALSE(level->isKindOf(GameSceneClassId::GameMenuScene));
    EXPECT_EQ(quarl::test::narrow(level->getTypeName()), "GMainGameScene");
    // StartMoney 1500.9 truncates; LightningPrice 7777 reaches no member.
    EXPECT_EQ(level->Money, 1500u);
    EXPECT_EQ(level->getMoney(), 1500u);
    EXPECT_EQ(level->Energy, 0u);
    // The two arrays pair up index by index; the streamed index names the entry that differs.
    const u32 prices[] = {level->CloudPrice, level->SunPrice, level->WindPrice, level->SnowPrice, level->RainPrice, level->PeremCloudyPrice};
    const u32 expectedPrices[] = {100, 150, 200, 999, 1500, 250};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(prices[i], expectedPrices[i]) << i;
    const s32 stock[] = {level->StartEmptyClouds, level->StartRainClouds, level->StartLightningClouds, level->StartSuns, level->StartWinds};
    const s32 expectedStock[] = {2, 0, 0, 1, 0};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(stock[i], expectedStock[i]) << i;
    EXPECT_TRUE(level->NeedsBuild);
    EXPECT_EQ(level->Buildings.size() + level->Quests.size() + level->Weathers.size(), 0u);
    EXPECT_EQ(level->FireworkTimer2, 4500u);
    EXPECT_EQ(level->FireworkTimer3, 3000u);
    EXPECT_EQ(level->FireworkTimer4, 4100u);
    EXPECT_EQ(level->LastReleaseTime, -1000);
    EXPECT_EQ(level->WeatherDepth, 100.0f);
    EXPECT_EQ(level->AppliedWeatherDepth, 90.0f);
    EXPECT_EQ(level->FieldTop, 0.0f);
    EXPECT_EQ(level->FieldBottom, 659.0f);
    EXPECT_FALSE(level->isProductSent());
    // The caller owns the reference constructLevel returned, so each constructed level is dropped
    // before the next test step.
    level->drop();
  });
}

// The money of a file's StartMoney: truncated toward zero; below zero clamps at 0; exact far
// above 2^24.
TEST(MainGameScene, StartMoneyTruncatesAndClampsAtZero) {
  LevelData data;
  inLevelGame(data.path(), [&data](GGameController* controller) {
    controller->setLevelIndex(0);
    const struct {
      const char* value;
      u32 money;
    } cases[] = {{"1500.9", 1500}, {"0.99", 0}, {"-5", 0}, {"-0.5", 0}, {"4294967040", 4294967040u}, {"1e10", 0xFFFFFFFFu}};
    for (const auto& c : cases) {
      // The level file is rewritten before every construction, and each construction reads it
      // anew. Both keys get the same value, so one level checks Money and Energy together.
      data.putLevelConfig(1, std::string("<float Name=\"StartMoney\" Value=\"") + c.value + "\" />\n<float Name=\"StartEnergy\" Value=\"" +
                                 c.value + "\" />\n");
      GMainGameScene* level = constructLevel(controller);
      ASSERT_NE(level, nullptr);
      EXPECT_EQ(level->Money, c.money) << c.value;
      EXPECT_EQ(level->Energy, c.money) << c.value;
      level->drop();
    }
  });
}

// A start amount that no u32 holds is a fault of the level file: held at the nearer end, with one
// line naming the file and the key; amounts inside the range give no line.
TEST(MainGameScene, StartAmountsNoUnsignedHoldsAreHeldWithALine) {
  LevelData data;
  inLevelGame(data.path(), [&data](GGameController* controller) {
    controller->setLevelIndex(0);
    // A text that reads as no finite number is passed over when the file is read: the amount
    // keeps its default 0, with a line of the reader's.
    const struct {
      const char* value;
      u32 amount;
      bool line;
      // Rows with three values default to finite. 1e39 overflows a float and so reads as no finite
      // number, like nan and inf. -0.9 truncates toward zero into the range and so gives no line,
      // while -1 does give one.
      bool finite = true;
    } cases[] = {{"3e38", 0xFFFFFFFFu, true},  {"-3e38", 0, true},  {"1e39", 0, true, false},
                 {"-1e39", 0, true, false},    {"nan", 0, true, false}, {"inf", 0, true, false},
                 {"4294967296", 0xFFFFFFFFu, true},
                 {"-1", 0, true},              {"-0.9", 0, false}, {"4294967040", 4294967040u, false}};
    for (const auto& c : cases) {
      data.putLevelConfig(1, std::string("<float Name=\"StartMoney\" Value=\"") + c.value + "\" />\n<float Name=\"StartEnergy\" Value=\"" +
                                 c.value + "\" />\n");
      std::string warnings;
      // The observer collects only what construction logs. It is removed before the ASSERT, so an
      // early return cannot leave it pointing at this local string.
      CLogger::setObserver(&collectWarnings, &warnings);
      GMainGameScene* level = constructLevel(controller);
      CLogger::setObserver(nullptr, nullptr);
      ASSERT_NE(level, nullptr);
      EXPECT_EQ(level->Money, c.amount) << c.value;
      EXPECT_EQ(level->Energy, c.amount) << c.value;
      level->drop();
      // This is the expected tail of the line for each case, up to and including its newline.
      const std::string held = c.finite ? " is outside 0 to 4294967295: held at " + std::to_string(c.amount) + "\n"
                                        : std::string(" is not a finite number: passed over, 0 kept\n");
      for (const char* key : {"StartMoney ", "StartEnergy "}) {
        // The key keeps its trailing space, so the match cannot stop on a longer key that merely
        // starts the same way.
        const std::string start = std::string("scenes/LevelConfiguration1.xml: ") + key;
        const size_t at = warnings.find(start);
        if (!c.line) {
          EXPECT_EQ(at, std::string::npos) << c.value << ": " << warnings;
          continue;
        }
        ASSERT_NE(at, std::string::npos) << c.value << ": " << warnings;
        const size_t end = warnings.find('\n', at);
        // The slice ends just past the line's newline and is as long as the expected tail, so it
        // checks how the line ends without fixing the value written in the middle. The next check
        // searches again from one past the first hit, so a second line for the same key fails.
        EXPECT_EQ(warnings.substr(end + 1 - held.size(), held.size()), held) << warnings;
        EXPECT_EQ(warnings.find(start, at + 1), std::string::npos) << "twice: " << warnings;
      }
    }
  });
}

// Without its configuration files the level keeps the configurations' defaults.
TEST(MainGameScene, MissingConfigurationFilesLeaveTheDefaults) {
  LevelData data;
  data.remove("scenes/LevelConfiguration1.xml");
  // With both files gone, every value must come from the configuration classes' own defaults.
  data.remove("scenes/GameConfiguration.xml");
  inLevelGame(data.path(), [](GGameController* controller) {
    controller->setLevelIndex(0);
    GMainGameScene* level = constructLevel(controller);
    ASSERT_NE(level, nullptr);
    GLevelConfiguration defaults;
    GGameConfiguration gameDefaults;
    // The cast truncates the float default the same way construction does.
    EXPECT_EQ(level->Money, static_cast<u32>(defaults.getStartMoney()));
    EXPECT_EQ(level->StartSuns, defaults.getStartSunCount());
    EXPECT_EQ(level->RainPrice, static_cast<u32>(gameDefaults.getRainPrice()));
    EXPECT_EQ(level->getObjectiveCount(), 0u);
    level->drop();
  });
}

// A game configuration that does not read whole leaves the defaults, named in one line however
// often the level is made; the price of a negative "CloudPrice" is never a huge unsigned one.
TEST(MainGameScene, ABrokenGameConfigurationIsNamedOnceAndItsDefaultsServe) {
  // A whole file whose CloudPrice is negative but whose SunPrice 7 is usable.
  const std::string whole = "<?xml version=\"1.0\"?>\n<Level>\n<Properties>\n<int Name=\"CloudPrice\" Value=\"-150\" />\n"
                            "<int Name=\"SunPrice\" Value=\"7\" />\n</Properties>\n</Level>\n";
  const struct {
    const char* what;
    std::string bytes;  // "-": no file; "/": a folder
    const char* line;
    u32 sunPrice;
  } cases[] = {
      {"missing", "-", "scenes/GameConfiguration.xml: missing or not a whole configuration file: defaults kept\n", 200},
      {"a folder", "/", "scenes/GameConfiguration.xml: missing or not a whole configuration file: defaults kept\n", 200},
      {"empty", "", "scenes/GameConfiguration.xml: missing or not a whole configuration file: defaults kept\n", 200},
      {"cut short", "<?xml version=\"1.0\"?>\n<Level>\n<Properties>\n<int Name=\"SunPrice\" Value=\"7\" />\n</Properties>\n",
       "scenes/GameConfiguration.xml: missing or not a whole configuration file: defaults kept\n", 7},
      {"random bytes", "\x89\x01\xfe<\x13garbage&;\xff\x7f",
       "scenes/GameConfiguration.xml: missing or not a whole configuration file: defaults kept\n", 200},
      {"a negative price", whole, "scenes/GameConfiguration.xml: CloudPrice -150 is below 0: passed over, 100 kept\n", 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LevelData data;
    data.remove("scenes/GameConfiguration.xml");
    if (c.bytes == "/") {
      // POSIX mkdir puts a directory where the file is expected, so opening it as a file fails.
      ASSERT_EQ(::mkdir((data.path() + "/scenes/GameConfiguration.xml").c_str(), 0700), 0);
    } else if (c.bytes != "-") {
      data.put("scenes/GameConfiguration.xml", c.bytes);
    }
    inLevelGame(data.path(), [&c](GGameController* controller) {
      controller->setLevelIndex(0);
      std::string warnings;
      CLogger::setObserver(&collectWarnings, &warnings);
      // The level is made twice under one observer, so a line written on every construction would
      // show up as a duplicate.
      for (int i = 0; i < 2; ++i) {
        GMainGameScene* level = constructLevel(controller);
        ASSERT_NE(level, nullptr);
        // CloudPrice stays 100 in every case, whether from the default or because -150 was passed
        // over, and never wraps to a huge unsigned value.
        EXPECT_EQ(level->CloudPrice, 100u);
        EXPECT_EQ(level->SunPrice, c.sunPrice);
        level->drop();
      }
      CLogger::setObserver(nullptr, nullptr);
      std::string named;
      // The log is split on newlines, keeping only the lines that begin with the 28 characters of
      // the game configuration's path.
      for (size_t start = 0, end; (end = warnings.find('\n', start)) != std::string::npos; start = end + 1)
        if (warnings.compare(start, 28, "scenes/GameConfiguration.xml") == 0) named += warnings.substr(start, end + 1 - start);
      EXPECT_EQ(named, c.line);
    });
  }
}

// The visible field follows the level scene manager's fit: -P.x / S.x to W / S.x - P.x / S.x.
TEST(MainGameScene, TheFieldBoundsFollowTheLevelSceneManager) {
  LevelData data;
  inLevelGame(data.path(), [](GGameController* controller) {
    controller->setLevelIndex(0);
    scene::CSceneManager* levelManager = controller->getLevelSceneManager();
    const f32 width = static_cast<f32>(controller->getDevice()->getVideoDriver()->getScreenSize().width);
    const f32 height = static_cast<f32>(controller->getDevice()->getVideoDriver()->getScreenSize().height);
    const struct {
      f32 x, scale;
    } fits[] = {{171.0f, 1.0f}, {0.0f, 1.0f}, {100.0f, 2.0f}, {-20.0f, 0.5f}};
    for (const auto& fit : fits) {
      levelManager->setPosition(vector3df(fit.x, 0, 0));
      levelManager->setScale(vector3df(fit.scale, fit.scale, 1));
      GMainGameScene* level = constructLevel(controller);
      ASSERT_NE(level, nullptr);
      EXPECT_EQ(level->FieldLeft, -fit.x / fit.scale) << fit.x;
      EXPECT_EQ(level->FieldRight, width / fit.scale - fit.x / fit.scale) << fit.x;
      // SceneScale depends only on the screen height, whatever the fit.
      EXPECT_EQ(level->SceneScale, height / 768.0f);
      level->drop();
    }
  });
}

// A clone runs the whole constructor: it reads the files again and builds its own level.
TEST(MainGameScene, ACloneOfABuiltLevelReadsItsFilesAgainAndBuildsOnItsOwnArrival) {
  LevelData data;
  inLevelGame(data.path(), [&data](GGameController* controller) {
    GMainGameScene* built = showLevel(controller, 0);
    ASSERT_NE(built, nullptr);
    ASSERT_FALSE(built->NeedsBuild);
    // The file is changed after the first level is already built, so the clone's 777 and its
    // single wind can only come from a fresh read.
    data.putLevelConfig(1, "<float Name=\"StartMoney\" Value=\"777\" />\n<int Name=\"StartWindCount\" Value=\"1\" />\n");
    // clone returns a base node, which is cast to a scene node and then checked as a level.
    GMainGameScene* copy = asLevel(scene::castToSceneNode(built->clone(nullptr, nullptr)));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Money, 777u);
    EXPECT_TRUE(copy->NeedsBuild);
    EXPECT_EQ(copy->Buildings.size(), 0u);
    EXPECT_NE(copy->getSceneManager(), nullptr);
    controller->getSceneManager()->setScene(copy);
    // This releases the test's own reference; the later checks rely on the scene manager keeping
    // the copy alive.
    copy->drop();
    settle(controller);
    EXPECT_FALSE(copy->NeedsBuild);
    // The build runs only once the copy is shown and settled, and it gives the copy its own four
    // buildings and the one wind the rewritten file asks for.
    EXPECT_EQ(copy->Buildings.size(), 4u);
    ASSERT_EQ(copy->Weathers.size(), 1u);
    EXPECT_EQ(copy->Weathers[0]->getKind(), WeatherWind);
  });
}

TEST(MainGameScene, TheRegisteredCreatorMakesTheLevelFromItsFile) {
  LevelData data;
  inLevelGame(data.path(), [](GGameController* controller) {
    controller->setLevelIndex(0);
    // This goes through the registered creator rather than constructLevel; once settled, the
    // current scene must be the built level named after its file.
    controller->loadLevelScene();
    settle(controller);
    GMainGameScene* level = asLevel(currentScene(controller));
    ASSERT_NE(level, nullptr);
    EXPECT_FALSE(level->NeedsBuild);
    EXPECT_EQ(std::string(level->getName().getName().c_str()), "Scene1");
  });
}

// Losing the focus opens the help panel with the pause text and pauses; getting it back
// changes nothing, and both leave the event unhandled.
TEST(MainGameScene, DeactivationPausesAndReactivationDoesNotResume) {
  LevelData data;
  inLevelGame(data.path(), [](GGameController* controller) {
    GMainGameScene* level = showLevel(controller, 0);
    ASSERT_NE(level, nullptr);
    scene::CBaseNode* ui = level->Interface;
    ASSERT_NE(ui, nullptr);
    ASSERT_EQ(shown(ui, "pause_text") + shown(ui, "helpPanelWeather"), "00");
    EXPECT_FALSE(level->Paused);
    // The return of false leaves the event unhandled, so it can still reach other receivers after
    // the level has paused.
    EXPECT_FALSE(level->onEvent(PooledEvent<CEventSystemFlowWindowActivate>(false).get()));
    EXPECT_TRUE(level->Paused);
    EXPECT_EQ(shown(ui, "pause_text") + shown(ui, "helpPanelWeather"), "11");
    EXPECT_EQ(stateName(nodeAt(ui, "helpPanel")), "open");
    EXPECT_EQ(stateName(nodeAt(ui, "pause_text")), "none");  // the file gives it no "open" state
    EXPECT_EQ(stateName(nodeAt(ui, "helpPanelWeather")), "open");
    // Getting the focus back keeps the pause and the open panel; only something else ends the
    // pause.
    EXPECT_FALSE(level->onEvent(PooledEvent<CEventSystemFlowWindowActivate>(true).get()));
    EXPECT_TRUE(level->Paused);
    EXPECT_EQ(shown(ui, "pause_text") + shown(ui, "helpPanelWeather"), "11");
  });
}

// A focus event that reaches the level ends there.
TEST(MainGameScene, AFocusEventIsConsumed) {
  LevelData data;
  inLevelGame(data.path(), [](GGameController* controller) {
    GMainGameScene* level = showLevel(controller, 0);
    ASSERT_NE(level, nullptr);
    // The return of true marks the focus notice as handled by the level.
    EXPECT_TRUE(level->onEvent(PooledEvent<CEventNodeFocusNotify>(nullptr, level->Interface).get()));
  });
}

}  // namespace
}  // namespace game
