// The results scene: what its arrival shows and records in the player's profile, the
// fireworks, and where its buttons lead.
#include "game/scenes/LevelResultsScene.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/SoundManager.h"
#include "engine/core/NameRegistry.h"
#include "game/app/GameSceneRegistry.h"
#include "game/scenes/SceneFlow.h"
#include "tests/game/scenes/StartedGame.h"
#include "tests/platform/os/XSession.h"

namespace game {
namespace {

using namespace quarl;
using namespace game::test;

// Records the states it enters.
class RecordingNode : public scene::CBaseNode {
public:
  // Each node is named when it is built, so the results scene can find the four fireworks under
  // Scene/salut by name.
  RecordingNode(scene::CBaseNode* parent, const char* name, std::string& journal, char mark)
      : CBaseNode(nullptr, parent, nullptr), journal(journal), mark(mark) {
    setName(NameId(stringc(name)));
  }
  void setState(NameId state, scene::StateResolver resolver, NameId notifyState) override {
    // Only the "NewState1" state is journaled as a burst. Any other state passes through
    // unrecorded, so the journal holds exactly one mark per burst.
    if (state.getName() == "NewState1") journal += mark;
    CBaseNode::setState(state, resolver, notifyState);
  }
  // The journal is shared by all four nodes, so one run's bursts collect in a single string in the
  // order the scene sets them.
  std::string& journal;
  char mark;
};

// Which fireworks burst on each run: the first at once, then every 4 s for 1 and 3 and every
// 5 s for 2 and 4, a period reached exactly included.
TEST(LevelResultsFireworks, BurstOnTheirOwnPeriodsFromStaggeredStarts) {
  // The test clears the journal before each run, so after a run it holds only that run's bursts.
  std::string journal;
  GLevelResultsScene* results = new GLevelResultsScene(nullptr, nullptr, nullptr);
  scene::CBaseNode* root = new scene::CBaseNode(nullptr, results, nullptr);
  root->setName(NameId(stringc("Scene")));
  scene::CBaseNode* salut = new scene::CBaseNode(nullptr, root, nullptr);
  salut->setName(NameId(stringc("salut")));
  // This builds fireworks salut1 to salut4, each marking its own digit. The test drops its
  // reference right away and later reaches the nodes only through the scene.
  for (char k : {'1', '2', '3', '4'}) (new RecordingNode(salut, ("salut" + std::string(1, k)).c_str(), journal, k))->drop();
  salut->drop();
  root->drop();
  // onLoaded runs after the whole tree is built, so the salut nodes exist when the scene sets up
  // its fireworks.
  results->onLoaded();

  std::string bursts;
  // Cumulative times are 1000, 2000, 3000, 4000, 5000, 7999 and 8000 ms. Splitting the last 3000
  // ms as 2999 then 1 puts the final run exactly on the 8000 ms boundary.
  for (u32 elapsed : {1000u, 1000u, 1000u, 1000u, 1000u, 2999u, 1u}) {
    journal.clear();
    EXPECT_TRUE(results->run(elapsed));
    // A run without a burst shows as "-". Two bursts in one run appear together in the order they
    // were set, as "14" at 5000 ms.
    bursts += (journal.empty() ? "-" : journal) + " ";
  }
  // The last run finds 1 and 2 exactly at their periods.
  EXPECT_EQ(bursts, "1 3 - 2 14 3 12 ");
  // The timers are read after the last run. Fireworks 1 and 2 have just burst and sit low, while 3
  // and 4 carry time toward their next burst.
  std::vector<u32> timers;
  for (u32 k = 0; k < 4; ++k) timers.push_back(results->getFireworkTimer(k));
  EXPECT_EQ(timers, (std::vector<u32>{2, 2, 3001, 4001}));
  results->drop();
}

// The profile values and the save of a results arrival.
struct Arrival {
  const char* name;
  bool complete;
  u32 index;
  f32 time;
  s32 medal;
  std::vector<std::pair<const char*, f32>> before;  // "Level..." as int, "timeLevel..." as float
  // This is the lambda's output without the " controls 2" that every row shares and that the test
  // appends when comparing.
  const char* expected;
};

// The function formats one profile property as "key=value", or "key=none" when the property is
// absent. Keys starting with "time" print as floats with one decimal and the rest as ints, so
// 75000.5 becomes "timeLevel1=75000.5".
std::string valueOf(content::CProfile* profile, const std::string& key) {
  if (!profile->hasProperty(stringc(key.c_str()))) return key + "=none";
  char text[48];
  // rfind with position 0 only matches at the start, so this is a prefix test.
  if (key.rfind("time", 0) == 0)
    std::snprintf(text, sizeof(text), "%s=%.1f", key.c_str(), static_cast<double>(profile->getFloat(stringc(key.c_str()))));
  else
    std::snprintf(text, sizeof(text), "%s=%d", key.c_str(), profile->getInt(stringc(key.c_str())));
  return text;
}

bool profileFileExists() {
  // The function looks for the profile file under the folder XDG_DATA_HOME names; the rows report
  // its presence as "saved" or "not saved".
  const std::string path = std::string(std::getenv("XDG_DATA_HOME")) + "/Rainholm/Rainholm/profile.dat";
  return access(path.c_str(), F_OK) == 0;
}

// Loads the results, hands it the values as the level scene does and lets it arrive.
GLevelResultsScene* arrive(GGameController* controller, bool complete, u32 index, f32 time, s32 medal) {
  // The scene is loaded from its file as the game would load it.
  scene::CSceneNode* loaded = loadScene(controller, u"scenes/LevelResultsScene.qscn");
  GLevelResultsScene* results = castToLevelResultsScene(loaded);
  // This is null when the file's root is not a results scene; callers report that instead of
  // reading the scene.
  if (!results) return nullptr;
  // Every value is set before setScene, because the arrival is what shows the values and records
  // them in the profile.
  results->setLevelComplete(complete);
  results->setLevelTime(time);
  results->setLevelIndex(index);
  results->setMedal(medal);
  controller->getSceneManager()->setScene(results);
  // The test's reference is dropped once the scene is set. The returned pointer is used only while
  // this scene stays current.
  results->drop();
  // Settling lets the arrival finish before the caller inspects texts, buttons or the profile.
  settle(controller);
  return results;
}

// A player of its own: the results save the profiles into the environment's folders.
struct FreshPlayerFolders {
  // These folders are built anew for each row, so every arrival starts without a saved profile
  // file.
  GameEnvironment environment{"0"};
  // The results music plays through OpenAL on its null output.
  quarl::test::ScopedEnv openAL{"RAINHOLM_AUDIO_DRIVER", "1"};
  quarl::test::ScopedEnv quiet{"ALSOFT_DRIVERS", "null"};
};

class LevelResultsSceneTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The results need a display. Without one the test is skipped rather than failed.
    if (!quarl::test::ensureDisplay()) GTEST_SKIP() << "no X display";
    // Adding the music cues lets each row check that the results music plays; if it does not, " |
    // no music" is appended.
    data.addMusicCues();
  }
  GameData data;
};

TEST_F(LevelResultsSceneTest, ArrivalShowsTheResultAndKeepsTheBestOfACompletedLevel) {
  // In the medal field, the digits show gold, silver, bronze and Award as visible or hidden, so
  // medal 2 gives "0101". The main menu x is 383 while either of continue or restart is shown, and
  // 590 when both are hidden, as on the last level.
  const Arrival rows[] = {
      {"a first finish unlocks the next level and sets the record", true, 0, 75000.5f, 2, {},
       "Level 1 complete! 01:15 01:15 | medal 0101 [Silver] | continue 1 restart 0 x 383 | Level1=2 Level2=-1 timeLevel1=75000.5 | saved"},
      {"a slower replay keeps the record", true, 0, 80000.0f, 2, {{"Level1", 2}, {"Level2", -1}, {"timeLevel1", 70000.0f}},
       "Level 1 complete! 01:20 01:10 | medal 0101 [Silver] | continue 1 restart 0 x 383 | Level1=2 Level2=-1 timeLevel1=70000.0 | saved"},
      {"a faster replay by a tenth replaces it", true, 0, 69999.9f, 2, {{"Level1", 2}, {"timeLevel1", 70000.0f}},
       "Level 1 complete! 01:09 01:09 | medal 0101 [Silver] | continue 1 restart 0 x 383 | Level1=2 Level2=-1 timeLevel1=69999.9 | saved"},
      {"a worse medal keeps the gold", true, 4, 50000.0f, 3, {{"Level5", 1}, {"Level6", 2}, {"timeLevel5", 40000.0f}},
       "Level 5 complete! 00:50 00:40 | medal 0011 [Bronze] | continue 1 restart 0 x 383 | Level5=1 Level6=2 timeLevel5=40000.0 | saved"},
      {"a better medal replaces finished", true, 4, 30000.0f, 1, {{"Level5", 4}, {"Level6", -1}},
       "Level 5 complete! 00:30 00:30 | medal 1001 [Gold] | continue 1 restart 0 x 383 | Level5=1 Level6=-1 timeLevel5=30000.0 | saved"},
      {"no medal hides the award and leaves its text empty", true, 1, 400000.0f, 4, {{"Level2", -1}},
       "Level 2 complete! 06:40 06:40 | medal 0000 [] | continue 1 restart 0 x 383 | Level2=4 Level3=-1 timeLevel2=400000.0 | saved"},
      {"a medal below gold counts as bronze", true, 1, 1000.0f, 0, {{"Level2", -1}},
       "Level 2 complete! 00:01 00:01 | medal 0011 [Bronze] | continue 1 restart 0 x 383 | Level2=3 Level3=-1 timeLevel2=1000.0 | saved"},
      {"a medal past none counts as bronze", true, 1, 1000.0f, 5, {{"Level2", 4}},
       "Level 2 complete! 00:01 00:01 | medal 0011 [Bronze] | continue 1 restart 0 x 383 | Level2=3 Level3=-1 timeLevel2=1000.0 | saved"},
      {"the last level unlocks nothing and has no next", true, 39, 61000.0f, 1, {{"Level40", -1}},
       "Level 40 complete! 01:01 01:01 | medal 1001 [Gold] | continue 0 restart 0 x 590 | Level40=1 Level41=none timeLevel40=61000.0 | saved"},
      {"a failed level records nothing", false, 3, 50000.0f, 1, {{"Level4", -1}},
       "Time is up. 00:50 00:00 | medal 1001 [Gold] | continue 0 restart 1 x 383 | Level4=-1 Level5=0 timeLevel4=none | not saved"},
  };
  for (const Arrival& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh set of folders per row keeps one row's save from showing up as another row's
    // "saved".
    FreshPlayerFolders folders;
    const std::string seen = inStartedGame(data.path(), {}, [&](GGameController* controller) {
      content::CProfile* profile = player(controller);
      // The values in "before" are written before the arrival, so each row checks what the results
      // keep or replace.
      for (const auto& [key, value] : row.before) {
        if (std::string(key).rfind("time", 0) == 0)
          profile->setFloat(stringc(key), value);
        else
          profile->setInt(stringc(key), static_cast<s32>(value));
      }
      GLevelResultsScene* results = arrive(controller, row.complete, row.index, row.time, row.medal);
      if (!results) return std::string("no results");
      std::string medals;
      for (const char* node : {"medal/gold", "medal/silver", "medal/bronze", "Award"}) medals += shown(results, std::string("Scene/") + node);
      // Level keys are 1-based: index 0 reads "Level1" and "Level2", the level after it.
      const u32 number = row.index + 1;
      const bool music = controller->getDevice()->getSoundManager()->isPlaying(NameId(stringc("Music_Game_Statistic")));
      return textAt(results, "Scene/LevelCompleteText") + " " + textAt(results, "Scene/TimeText") + " " +
             textAt(results, "Scene/TimeRecordText") + " | medal " + medals + " [" + textAt(results, "Scene/Award/text") + "] | continue " + shown(results, "Scene/ContinueButton") +
             " restart " + shown(results, "Scene/RestartButton") + " x " +
             std::to_string(static_cast<int>(nodeAt(results, "Scene/MainMenuButton")->getPosition().x)) + " | " +
             valueOf(profile, "Level" + std::to_string(number)) + " " + valueOf(profile, "Level" + std::to_string(number + 1)) + " " +
             valueOf(profile, "timeLevel" + std::to_string(number)) + (profileFileExists() ? " | saved" : " | not saved") +
             (music ? "" : " | no music") + " controls " + std::to_string(results->getControls().size());
    });
    // Every row with a player expects two controls.
    EXPECT_EQ(seen, std::string(row.expected) + " controls 2");
  }
}

// Without an active player the results neither show nor record anything, and take no press.
TEST_F(LevelResultsSceneTest, WithoutAPlayerNothingIsShownRecordedOrPressed) {
  FreshPlayerFolders folders;
  const std::string seen = inStartedGame(data.path(), {}, [](GGameController* controller) {
    // Removing profile 0 leaves the game with no active player.
    controller->getDevice()->getProfileManager()->removeUserProfile(0);
    GLevelResultsScene* results = arrive(controller, true, 0, 1000.0f, 1);
    // The press result is recorded: false means the button was not handled and the scene stays
    // current.
    const bool handled = press(results, "Scene/MainMenuButton");
    return "[" + textAt(results, "Scene/LevelCompleteText") + "] controls " + std::to_string(results->getControls().size()) +
           (profileFileExists() ? " saved " : " not saved ") + std::to_string(handled) + " " + current(controller->getSceneManager());
  });
  EXPECT_EQ(seen, "[] controls 0 not saved 0 LevelResultsScene:1173");
}

TEST_F(LevelResultsSceneTest, ButtonsLeadToTheNextBriefingTheLevelAgainOrTheMainMenuAndBackKeysStay) {
  // This puts a playable level under the name "Level3", which is level index 2, so restart has a
  // level to open.
  putPlayableLevel(data, 3, "Level3");
  // The Layer scene stands in for the running level's scene in the level scene manager.
  data.put("scenes/Layer.qscn", sceneOfType("SceneNode", "Layer"));
  struct Row {
    const char* name;
    const char* press;  // a button name, or "key <code>"
    bool menuIsAScene;
    const char* expected;
  };
  const Row rows[] = {
      {"continue opens the next briefing", "ContinueButton", true, "1 StartLevelScene:1176 index 3 layer"},
      {"restart shows the level again", "RestartButton", true, "1 Level3:1127 index 2 layer"},
      {"the main menu ends the level", "MainMenuButton", true, "1 ChoiceLevelScene:1172 index 2 no layer"},
      {"a main menu of another class is not shown", "MainMenuButton", false, "0 LevelResultsScene:1173 index 2 no layer"},
      {"another press is taken", "Award", true, "1 LevelResultsScene:1173 index 2 layer"},
      {"escape stays", "key 27", true, "1 LevelResultsScene:1173 index 2 layer"},
      {"enter stays", "key 13", true, "1 LevelResultsScene:1173 index 2 layer"},
      {"other keys are not taken", "key 65", true, "0 LevelResultsScene:1173 index 2 layer"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FreshPlayerFolders folders;
    // The replaced menu file persists into later rows. Those rows never open the menu, so the rows
    // that need the real menu come first.
    if (!row.menuIsAScene) data.put("scenes/ChoiceLevelScene.qscn", sceneOfType("SceneNode", "NotAMenu"));
    const std::string seen = inStartedGame(data.path(), {-1, -1, -1}, [&](GGameController* controller) {
      controller->setLevelIndex(2);
      // Each row shows whether a press ends the level ("no layer") or leaves this layer in place
      // ("layer").
      scene::CSceneNode* layer = loadScene(controller, u"scenes/Layer.qscn");
      controller->getLevelSceneManager()->setScene(layer);
      layer->drop();
      GLevelResultsScene* results = arrive(controller, true, 2, 1000.0f, 1);
      const std::string what = row.press;
      // "key 27" becomes keyUp(27) through substr(4) and stoi. Any other text is pressed as a
      // named button.
      const bool handled = what.rfind("key ", 0) == 0 ? keyUp(results, static_cast<u32>(std::stoi(what.substr(4))))
                                                      : pressNamed(results, row.press);
      // Settling lets a started transition finish, so current() reports where the press led.
      settle(controller);
      return std::to_string(handled) + " " + current(controller->getSceneManager()) + " index " +
             std::to_string(controller->getLevelIndex()) + (controller->getLevelSceneManager()->getCurrentScene() ? " layer" : " no layer");
    }, installLevelStandIns);
    EXPECT_EQ(seen, row.expected);
  }
}

}  // namespace
}  // namespace game
