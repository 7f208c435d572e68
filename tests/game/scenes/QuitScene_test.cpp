#include "game/scenes/QuitScene.h"

#include <gtest/gtest.h>

#include "engine/core/EventPool.h"
#include "engine/scene/KeyCodes.h"
#include "engine/ui/ButtonNode.h"
#include "game/app/GameSceneRegistry.h"
#include "tests/game/scenes/StartedGame.h"

namespace game {
namespace {

using namespace quarl;
using namespace game::test;

// The main menu with a player, the quit question opened over it as its QuitButton does.
scene::CSceneNode* openQuitOverMenu(GGameController* controller) {
  usePlayers(controller, {u"Ann"}, 0);
  scene::CSceneNode* menu = showScene(controller, u"scenes/ChoiceLevelScene.qscn");
  EXPECT_NE(menu, nullptr);
  if (!menu) return nullptr;
  // As the menu's QuitButton does.
  menu->navigateTo(stringw(u"scenes/QuitScene.qscn"), true, nameId("NoTransTo"), scene::CSceneNode::navToState());
  step(controller);
  EXPECT_NE(currentScene(controller), menu);
  EXPECT_EQ(currentScene(controller)->getTypeId(), GameSceneClassId::QuitScene);
  return menu;
}

TEST(QuitScene, NoAndEscapeGoBackToTheMenuEnterAndOtherKeysStay) {
  struct Case {
    const char* name;
    u32 key;  // 0: press NoButton
    bool back;
  } cases[] = {{"no button", 0, true}, {"escape", scene::kKeyEscape, true}, {"enter", scene::kKeyEnter, false},
               {"space", 32, false}};
  for (const Case& c : cases) {
    inStartedGame("0", [&](GGameController* controller) {
      scene::CSceneNode* menu = openQuitOverMenu(controller);
      if (!menu) return;
      scene::CSceneNode* question = currentScene(controller);
      if (c.key)
        key(controller, c.key);
      else
        click(controller, sceneChild(question, "NoButton"));
      EXPECT_EQ(currentScene(controller) == menu, c.back) << c.name;
      // Still running: only YesButton ends the program.
      EXPECT_TRUE(controller->run()) << c.name;
    });
  }
}

TEST(QuitScene, YesButtonEndsTheProgram) {
  inStartedGame("0", [](GGameController* controller) {
    if (!openQuitOverMenu(controller)) return;
    EXPECT_TRUE(controller->run());
    click(controller, sceneChild(currentScene(controller), "YesButton"));
    EXPECT_FALSE(controller->run());
  });
}

// The answers are looked up again on every transition that reaches the scene; the control
// list still holds exactly one reference to each.
TEST(QuitScene, RepeatedTransitionsKeepOneReferencePerButton) {
  GQuitScene* quit = new GQuitScene(nullptr, nullptr, nullptr);
  scene::CSceneNode* root = new scene::CSceneNode(nullptr, quit, nullptr);
  root->setName(nameId("Scene"));
  scene::CButtonNode* yes = new scene::CButtonNode(nullptr, root, nullptr);
  yes->setName(nameId("YesButton"));
  scene::CButtonNode* no = new scene::CButtonNode(nullptr, root, nullptr);
  no->setName(nameId("NoButton"));
  const s32 yesCount = yes->getReferenceCount();
  GQuitScene* other = new GQuitScene(nullptr, nullptr, nullptr);

  // Arriving is handled, leaving is not; transitions of other scenes are not either.
  EXPECT_TRUE(quit->onEvent(PooledEvent<CEventSceneTransitionStarted>(other, quit, true).get()));
  EXPECT_FALSE(quit->onEvent(PooledEvent<CEventSceneTransitionStarted>(quit, other, true).get()));
  EXPECT_FALSE(quit->onEvent(PooledEvent<CEventSceneTransitionStarted>(other, nullptr, true).get()));
  for (int i = 0; i < 3; ++i) quit->onEvent(PooledEvent<CEventSceneTransitionStarted>(other, quit, false).get());
  EXPECT_EQ(quit->getSceneRoot(), root);
  ASSERT_EQ(quit->getControls().size(), 2u);
  EXPECT_EQ(quit->getControls()[0], yes);
  EXPECT_EQ(quit->getControls()[1], no);
  EXPECT_EQ(yes->getReferenceCount(), yesCount + 1);
  EXPECT_EQ(quit->getTypeId(), GameSceneClassId::QuitScene);
  EXPECT_FALSE(quit->isBackNavigationEnabled());

  yes->grab();
  other->drop();
  root->drop();
  yes->drop();
  no->drop();
  quit->drop();
  // The scene let go of its references: the test's own is the last.
  EXPECT_EQ(yes->getReferenceCount(), 1);
  yes->drop();
}

}  // namespace
}  // namespace game
