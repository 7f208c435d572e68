#include "game/scenes/ChoiceLevelScene.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/content/Dictionary.h"
#include "engine/content/Profile.h"
#include "engine/core/EngineServices.h"
#include "engine/core/EventPool.h"
#include "engine/core/Events.h"
#include "engine/ui/ButtonNode.h"
#include "engine/ui/TextNode.h"
#include "engine/ui/UIServices.h"
#include "engine/audio/SoundCue.h"
#include "engine/audio/SoundManager.h"
#include "game/app/GameSceneRegistry.h"
#include "game/scenes/SceneFlow.h"
#include "tests/game/scenes/StartedGame.h"

namespace game {
namespace {

using namespace quarl;
using quarl::scene::CBaseNode;

using test::nameId;

// The main menu with a player (or none) of the test's choosing.
class TestMenu : public GChoiceLevelScene {
public:
  explicit TestMenu(content::CProfile* profile) : GChoiceLevelScene(nullptr, nullptr, nullptr), profile(profile) {}

protected:
  content::CProfile* currentProfile() const override { return profile; }

private:
  content::CProfile* profile;
};

class ChoiceLevelSceneTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { scene::installUIServices(); }

  void SetUp() override {
    dictionary = EngineServices::get()->getDictionary();
    ASSERT_NE(dictionary, nullptr);
    dictionary->clear();
    dictionary->set(stringc("MainMenu_WelcomeTxt"), stringw(u"Welcome, #p!"));
  }
  void TearDown() override {
    if (menu) menu->drop();
    if (profile) profile->drop();
  }

  // The file's "Scene" with the children named; "LevelButtons" adds the forty level buttons,
  // each with its medals under "bg", and the level part's marker "m".
  void build(bool menuPart, bool levelPart) {
    menu = new TestMenu(profile);
    scene::CSceneNode* root = new scene::CSceneNode(nullptr, menu, nullptr);
    root->setName(nameId("Scene"));
    if (menuPart) {
      scene::CTextNode* welcome = new scene::CTextNode(nullptr, root, nullptr);
      welcome->setName(nameId("WelcomeText"));
      welcome->drop();
      for (const char* name : {"GameButton", "OptionsButton", "AuthorsButton", "QuitButton"}) addButton(root, name);
    }
    if (levelPart) {
      CBaseNode* marker = new CBaseNode(nullptr, root, nullptr);
      marker->setName(nameId("m"));
      marker->drop();
      for (u32 level = 1; level <= 40; ++level) {
        char name[24];
        std::snprintf(name, sizeof(name), "Level%uButton", level);
        scene::CButtonNode* button = addButton(root, name);
        CBaseNode* bg = new CBaseNode(nullptr, button, nullptr);
        bg->setName(nameId("bg"));
        for (const char* medal : {"gold", "silver", "bronze"}) {
          CBaseNode* node = new CBaseNode(nullptr, bg, nullptr);
          node->setName(nameId(medal));
          node->setVisible(false);
          node->drop();
        }
        bg->drop();
        levelButtons.push_back(button);
      }
      addButton(root, "BackButton");
      addButton(root, "PlayButton");
    }
    root->drop();
    menu->onLoaded();
  }

  scene::CButtonNode* addButton(CBaseNode* parent, const char* name) {
    scene::CButtonNode* button = new scene::CButtonNode(nullptr, parent, nullptr);
    button->setName(nameId(name));
    button->drop();
    return button;
  }

  void usePlayer(const char16_t* name, const std::vector<s32>& levels) {
    profile = new content::CProfile(nullptr, stringw(name));
    for (u32 i = 0; i < levels.size(); ++i) profile->setInt(stringc(("Level" + std::to_string(i + 1)).c_str()), levels[i]);
  }

  bool medalShown(u32 level, const char* medal) {
    CBaseNode* bg = levelButtons[level - 1]->findChild(nameId("bg"), 1);
    return bg->findChild(nameId(medal), 1)->isVisible();
  }

  bool press(const char* name) {
    CBaseNode* node = menu->getSceneRoot()->findChild(nameId(name), 1);
    return menu->onEvent(PooledEvent<CEventNodePressedNotify>(node).get());
  }

  std::u16string welcome() {
    auto* text = scene::castToTextNode(menu->getSceneRoot()->findChild(nameId("WelcomeText"), 1));
    return text->getDisplayText().c_str();
  }

  content::CDictionary* dictionary = nullptr;
  content::CProfile* profile = nullptr;
  TestMenu* menu = nullptr;
  std::vector<scene::CButtonNode*> levelButtons;
};

TEST(EscapeTextTags, DoublesEveryPercentSign) {
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"Ann", u"Ann"}, {u"%TitleName%", u"%%TitleName%%"}, {u"50%", u"50%%"}, {u"", u""}, {u"%%", u"%%%%"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(std::u16string(escapeTextTags(stringw(in.c_str())).c_str()), out);
}

TEST_F(ChoiceLevelSceneTest, WelcomesThePlayerByTheNameAsTyped) {
  for (const char16_t* name : {u"Ann", u"%MainMenu_WelcomeTxt%", u"50% off"}) {
    usePlayer(name, {});
    build(true, false);
    EXPECT_EQ(welcome(), u"Welcome, " + std::u16string(name) + u"!");
    // The menu part lists its four buttons.
    EXPECT_EQ(menu->getControls().size(), 4u);
    EXPECT_EQ(menu->getSelectedLevel(), GChoiceLevelScene::kNoLevel);
    menu->drop();
    menu = nullptr;
    profile->drop();
    profile = nullptr;
  }
}

TEST_F(ChoiceLevelSceneTest, TheWelcomeFollowsThePlayerOnEachArrival) {
  build(true, false);
  EXPECT_EQ(welcome(), u"Welcome, !");
  dictionary->set(stringc("MainMenu_WelcomeTxt"), stringw(u"Hello #p"));
  EXPECT_TRUE(menu->onEvent(PooledEvent<CEventSceneTransitionStarted>(nullptr, menu, true).get()));
  EXPECT_EQ(welcome(), u"Hello ");
}

TEST_F(ChoiceLevelSceneTest, PreselectsTheFirstUnfinishedLevelAndShowsMedals) {
  struct Case {
    std::vector<s32> levels;
    u32 selected;
  };
  std::vector<s32> allGold(40, 1);
  const Case cases[] = {
      {{-1}, 0},                // a fresh player: level 1 only
      {{1, 2, 3, 4, -1}, 3},    // completed without a medal can be selected
      {{1, 2, -1, -1}, 2},
      {allGold, 39},            // all finished keeps the last
  };
  for (const Case& c : cases) {
    usePlayer(u"Ann", c.levels);
    levelButtons.clear();
    build(false, true);
    EXPECT_EQ(menu->getSelectedLevel(), c.selected);
    // Forty level buttons, then back and play.
    EXPECT_EQ(menu->getControls().size(), 42u);
    for (u32 i = 0; i < 40; ++i) {
      const s32 value = i < c.levels.size() ? c.levels[i] : 0;
      EXPECT_EQ(levelButtons[i]->isVisible(), value != 0) << i;
      EXPECT_EQ(medalShown(i + 1, "gold"), value == 1) << i;
      EXPECT_EQ(medalShown(i + 1, "silver"), value == 2) << i;
      EXPECT_EQ(medalShown(i + 1, "bronze"), value == 3) << i;
    }
    EXPECT_EQ(levelButtons[c.selected]->isHovered(), c.levels.size() <= c.selected || c.levels[c.selected] != 1);
    menu->drop();
    menu = nullptr;
    profile->drop();
    profile = nullptr;
  }
}

TEST_F(ChoiceLevelSceneTest, AFirstPressSelectsALevelAndNamesDecideTheRest) {
  // The level part alone, as its file has it: list positions are the levels.
  usePlayer(u"Ann", {4, -1, -1});
  build(false, true);
  EXPECT_EQ(menu->getSelectedLevel(), 0u);
  EXPECT_TRUE(press("Level3Button"));
  EXPECT_EQ(menu->getSelectedLevel(), 2u);
  // The second press starts the level (no scene manager here: nothing opens), the selection stays.
  EXPECT_TRUE(press("Level3Button"));
  EXPECT_EQ(menu->getSelectedLevel(), 2u);
  EXPECT_TRUE(press("BackButton"));
  EXPECT_TRUE(press("PlayButton"));
  EXPECT_FALSE(press("m"));
  // The focus pass keeps the selected level hovered.
  menu->focusNodesUnderPoint(menu->getControls(), vector3df(-1000, -1000, 0));
  EXPECT_TRUE(levelButtons[2]->isHovered());
  EXPECT_FALSE(levelButtons[0]->isHovered());
}

TEST_F(ChoiceLevelSceneTest, WithoutAPlayerEveryLevelIsLockedAndNothingBreaks) {
  build(true, true);
  EXPECT_EQ(menu->getSelectedLevel(), 39u);
  for (scene::CButtonNode* button : levelButtons) EXPECT_FALSE(button->isVisible());
  EXPECT_TRUE(menu->isBackNavigationEnabled());
  EXPECT_EQ(menu->getTypeId(), GameSceneClassId::ChoiceLevelScene);
}

// The main menu in a started game: the music across its arrivals, and the way a new player is
// sent to name themselves.
class ChoiceLevelSceneFlow : public ::testing::Test {
protected:
  void SetUp() override {
    if (!quarl::test::ensureDisplay()) GTEST_SKIP() << "no X display";
    data.addMusicCues();
  }
  GameEnvironment environment{"0"};
  // The menu music plays through OpenAL on its null output.
  quarl::test::ScopedEnv openAL{"RAINHOLM_AUDIO_DRIVER", "1"};
  quarl::test::ScopedEnv quiet{"ALSOFT_DRIVERS", "null"};
  test::GameData data;
};

// The playing instances of the menu music.
std::vector<CSoundCue*> menuMusicPlaying(CSoundManager* sounds) {
  std::vector<CSoundCue*> found;
  for (u32 i = 0; i < sounds->getPlayingCount(); ++i)
    if (sounds->getPlaying(i)->getName() == menuMusic()) found.push_back(sounds->getPlaying(i));
  return found;
}

// The options opened over the menu and closed again make a second arrival of the same menu:
// the music that plays goes on, it does not start again.
TEST_F(ChoiceLevelSceneFlow, TheMenuMusicGoesOnAcrossASecondArrival) {
  const std::string seen = test::inStartedGame(data.path(), {}, [](GGameController* controller) {
    CSoundManager* sounds = controller->getDevice()->getSoundManager();
    scene::CSceneNode* menu = test::showOnly(controller, u"scenes/ChoiceLevelScene.qscn");
    if (!menu) return std::string("no menu");
    const std::vector<CSoundCue*> first = menuMusicPlaying(sounds);
    if (first.size() != 1) return "first arrival: " + std::to_string(first.size()) + " playing";
    test::openOver(controller, u"scenes/OptionsScene.qscn");
    test::settle(controller);
    test::keyUp(test::currentScene(controller), 27);
    test::settle(controller);
    std::string report = test::current(controller->getSceneManager());
    const std::vector<CSoundCue*> second = menuMusicPlaying(sounds);
    report += " " + std::to_string(second.size()) + " playing";
    report += second.size() == 1 && second[0] == first[0] ? ", the same" : ", started again";
    return report;
  });
  EXPECT_EQ(seen, "ChoiceLevelScene:1172 1 playing, the same");
}

// Without a current player the arrival opens the player selection and, over it, the name
// entry; with one the menu stays.
TEST_F(ChoiceLevelSceneFlow, WithoutAPlayerTheArrivalOpensTheNameEntryOverTheSelection) {
  for (bool withPlayer : {false, true}) {
    SCOPED_TRACE(withPlayer ? "with a player" : "without a player");
    const std::string seen = test::inStartedGame(data.path(), {}, [&](GGameController* controller) {
      if (!withPlayer) test::profilesOf(controller)->removeUserProfile(0);
      scene::CSceneNode* menu = test::showOnly(controller, u"scenes/ChoiceLevelScene.qscn");
      test::settle(controller);
      std::string report;
      for (scene::CSceneNode* scene = test::currentScene(controller); scene; scene = scene->getPreviousScene())
        report += std::to_string(scene->getTypeId()) + (scene->isVisible() ? " " : "(hidden) ");
      return report + (menu == nullptr ? "no menu" : "");
    });
    EXPECT_EQ(seen, withPlayer ? "1172 " : "1110 1109 1172 ");
  }
}

}  // namespace
}  // namespace game
