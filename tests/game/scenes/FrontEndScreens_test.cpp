// The front end's screens as the game's own built scene files make them, over its main menu:
// Escape takes the way back of every screen that has one, and the delete question and the main
// menu's welcome name the player within their boxes.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/scene/KeyCodes.h"
#include "engine/ui/EditNode.h"
#include "engine/ui/ListNode.h"
#include "engine/ui/TextNode.h"
#include "game/scenes/DeletePlayerScene.h"
#include "game/scenes/SelectPlayerScene.h"
#include "tests/game/scenes/StartedGame.h"

namespace game {
namespace {

using namespace quarl;
using namespace game::test;

// The game started in a child over its built data, with the player Ann current; the child's
// failures fail the test. Text is laid out only with fonts, which want a driver that draws
// ("3", OpenGL); "0" is the null driver.
void inBuiltGame(const std::function<void(GGameController*)>& body, const char* videoDriver = "0") {
  if (!quarl::test::ensureDisplay()) GTEST_SKIP() << "no X display";
  GameEnvironment environment(videoDriver);
  const int code = runStartedGame(RAINHOLM_DATA_DIR, [&](GGameController* controller) {
    usePlayers(controller, {u"Ann"}, 0);
    body(controller);
    return ::testing::Test::HasFailure() ? 1 : 0;
  });
  EXPECT_EQ(code, 0) << "the started game's checks failed (see above)";
}

// Each screen opened over the main menu as its button opens it, left by the key or by its own
// button: every way back ends on the main menu, one step down. The help and the full-screen
// notice are panels of the scene files alone, the others scenes of their own.
TEST(FrontEndScreens, EscapeTakesTheWayBackOfEveryScreen) {
  struct Case {
    const char* what;
    const char16_t* file;
    u32 key;             // 0: the button instead
    const char* button;  // under "Scene"
  } cases[] = {
      {"help, escape", u"scenes/HelpScene.qscn", scene::kKeyEscape, nullptr},
      {"help, enter", u"scenes/HelpScene.qscn", scene::kKeyEnter, nullptr},
      {"help, its button", u"scenes/HelpScene.qscn", 0, "OkButton"},
      {"full-screen notice, escape", u"scenes/ErrorScene.qscn", scene::kKeyEscape, nullptr},
      {"full-screen notice, its button", u"scenes/ErrorScene.qscn", 0, "OkButton"},
      {"options, escape", u"scenes/OptionsScene.qscn", scene::kKeyEscape, nullptr},
      {"credits, escape", u"scenes/AuthorsScene.qscn", scene::kKeyEscape, nullptr},
      {"quit question, escape", u"scenes/QuitScene.qscn", scene::kKeyEscape, nullptr},
      {"player selection, escape", u"scenes/SelectPlayerScene.qscn", scene::kKeyEscape, nullptr},
  };
  inBuiltGame([&](GGameController* controller) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      scene::CSceneNode* menu = showOnly(controller, u"scenes/ChoiceLevelScene.qscn");
      ASSERT_NE(menu, nullptr);
      scene::CSceneNode* screen = openOver(controller, c.file);
      settle(controller);
      ASSERT_NE(screen, nullptr);
      ASSERT_EQ(currentScene(controller), screen);
      if (c.key) {
        key(controller, c.key);
      } else {
        ASSERT_NE(sceneChild(screen, c.button), nullptr);
        click(controller, sceneChild(screen, c.button));
      }
      settle(controller);
      EXPECT_EQ(currentScene(controller), menu);
    }
  });
}

// The longest name the name field takes, as the name entry scene's field holds it.
s32 longestName(GGameController* controller) {
  scene::CSceneNode* entry = loadScene(controller, u"scenes/SelectPlayerInputNameScene.qscn");
  if (!entry) return 0;
  auto* field = scene::castToEditNode(sceneChild(entry, "EditNode"));
  const s32 longest = field ? field->getMaxTextLength() : 0;
  entry->drop();
  return longest;
}

// The welcome with the longest name of the widest letters lies on its plate and in its own box.
TEST(FrontEndScreens, TheMainMenuWelcomesTheLongestNameOnItsPlate) {
  inBuiltGame([](GGameController* controller) {
    const s32 longest = longestName(controller);
    ASSERT_GT(longest, 0);
    for (const char16_t letter : {u'W', u'M', u'm'}) {
      const std::u16string name(static_cast<size_t>(longest), letter);
      SCOPED_TRACE(quarl::test::narrow(stringw(name.c_str())));
      content::CProfileManager* profiles = profilesOf(controller);
      while (profiles->getProfileCount() > 1) profiles->removeUserProfile(1);
      usePlayers(controller, {name.c_str()}, 1);
      scene::CSceneNode* menu = showOnly(controller, u"scenes/ChoiceLevelScene.qscn");
      ASSERT_NE(menu, nullptr);
      settle(controller);
      scene::CTextNode* text = scene::castToTextNode(sceneChild(menu, "WelcomeText"));
      scene::CBaseNode* plate = sceneChild(menu, "WelcomePlate");
      ASSERT_NE(text, nullptr);
      ASSERT_NE(plate, nullptr);
      const std::string shown = quarl::test::narrow(text->getDisplayText());
      ASSERT_NE(shown.find(quarl::test::narrow(stringw(name.c_str()))), std::string::npos) << shown;
      const vector3df at = text->getPosition(), box = text->getBounds();
      const vector3df plateAt = plate->getPosition(), plateSize = plate->getSize();
      ASSERT_GT(plateSize.x, 0.0f);
      ASSERT_FALSE(text->getQuads().empty());
      for (const video::SQuad2D& glyph : text->getQuads()) {
        EXPECT_GE(glyph.vertices[0].position.x, 0.0f) << shown;
        EXPECT_LE(glyph.vertices[2].position.x, box.x) << shown;
        EXPECT_GE(at.x + glyph.vertices[0].position.x, plateAt.x) << shown;
        EXPECT_LE(at.x + glyph.vertices[2].position.x, plateAt.x + plateSize.x) << shown;
        EXPECT_GE(at.y + glyph.vertices[0].position.y, plateAt.y) << shown;
        EXPECT_LE(at.y + glyph.vertices[2].position.y, plateAt.y + plateSize.y) << shown;
      }
    }
  }, "3");
}

// The longest name the name field takes, of its widest letters, still fits the question's box:
// every letter drawn lies inside it. A name is shown as typed, '%' and '#' included.
TEST(FrontEndScreens, TheDeleteQuestionNamesThePlayerWithinItsBox) {
  inBuiltGame([](GGameController* controller) {
    const s32 longest = longestName(controller);
    ASSERT_GT(longest, 0);
    const std::u16string names[] = {u"Bob", std::u16string(static_cast<size_t>(longest), u'W'),
                                    std::u16string(static_cast<size_t>(longest), u'M'),
                                    (std::u16string(static_cast<size_t>(longest) / 2, u'W') + u" " +
                                     std::u16string(static_cast<size_t>(longest) - longest / 2 - 1, u'W')),
                                    u"100% #p Rain"};
    for (const std::u16string& name : names) {
      SCOPED_TRACE(quarl::test::narrow(stringw(name.c_str())));
      content::CProfileManager* profiles = profilesOf(controller);
      while (profiles->getProfileCount() > 1) profiles->removeUserProfile(1);
      usePlayers(controller, {name.c_str()}, 0);

      ASSERT_NE(showOnly(controller, u"scenes/ChoiceLevelScene.qscn"), nullptr);
      auto* selection = scene::nodeCast<GSelectPlayerScene>(openOver(controller, u"scenes/SelectPlayerScene.qscn"),
                                                            GameSceneClassId::SelectPlayerScene);
      ASSERT_NE(selection, nullptr);
      settle(controller);
      selection->getPlayersList()->selectItem(1);
      click(controller, sceneChild(selection, "DeletePlayerButton"));
      settle(controller);
      GDeletePlayerScene* question = castToDeletePlayerScene(currentScene(controller));
      ASSERT_NE(question, nullptr);

      scene::CTextNode* text = scene::castToTextNode(sceneChild(question, "Question"));
      ASSERT_NE(text, nullptr);
      const std::string shown = quarl::test::narrow(text->getDisplayText());
      EXPECT_NE(shown.find("\"" + quarl::test::narrow(stringw(name.c_str())) + "\""), std::string::npos) << shown;
      EXPECT_NE(shown.find("Delete"), std::string::npos) << shown;
      const vector3df box = text->getBounds();
      EXPECT_LE(text->getTextHeight(), box.y) << shown;
      EXPECT_FALSE(text->getQuads().empty());
      // Centred text lands on half units: half a unit over is the same row of pixels.
      for (const video::SQuad2D& glyph : text->getQuads()) {
        EXPECT_GE(glyph.vertices[0].position.x, -0.5f) << shown;
        EXPECT_GE(glyph.vertices[0].position.y, -0.5f) << shown;
        EXPECT_LE(glyph.vertices[2].position.x, box.x + 0.5f) << shown;
        EXPECT_LE(glyph.vertices[2].position.y, box.y + 0.5f) << shown;
      }
      // No leaves the player there.
      click(controller, sceneChild(question, "NoButton"));
      settle(controller);
      EXPECT_EQ(currentScene(controller), selection);
      EXPECT_EQ(profiles->getProfileCount(), 2u);
    }
  }, "3");
}

}  // namespace
}  // namespace game
