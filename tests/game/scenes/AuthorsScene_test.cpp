/*
 * Tests the credits scene on a real scene manager. Each case opens it over a menu by navigation. A
 * released Escape or Enter, or the OK button, must navigate back to the menu, while other buttons,
 * other keys and a key press must not. The menu and credits subclasses record each navigation
 * state they play into one shared string, which is cleared after opening and compared after
 * settling. The OK button must be the scene's one control, focused only while the test's pointer
 * lies over it.
 */
#include "game/scenes/AuthorsScene.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/EventPool.h"
#include "engine/core/Events.h"
#include "engine/ui/ButtonNode.h"
#include "engine/ui/UIServices.h"
#include "game/app/GameSceneRegistry.h"
#include "tests/game/scenes/SceneFlowSupport.h"

namespace game {
namespace {

using namespace quarl;
using quarl::scene::CBaseNode;

// Every navigation state the scene was asked to play.
std::string gStates;

// Only the navigation states: focus looks come and go with them.
void record(const char* scene, NameId state) {
  const std::string name = state.getName().c_str();
  // Only names starting with "Nav" are kept, each behind its scene label; for example, NavBackFrom
  // on the credits adds " authors:NavBackFrom".
  if (name.compare(0, 3, "Nav") == 0) gStates += scene + name;
}

// A button hit where it lies, without a template to give it a shape.
class PlainButton : public scene::CButtonNode {
public:
  explicit PlainButton(CBaseNode* parent) : CButtonNode(nullptr, parent, nullptr) {}
  // With the position and bounds set in open(), the point (150, 110) hits and (50, 110) misses, as
  // the focus test expects.
  bool hitTest(const vector3df& point) override { return isPointInside(point); }
};

// The menu below the credits.
class MenuBelowCredits : public GBaseScene {
public:
  MenuBelowCredits() : GBaseScene(nullptr, nullptr, nullptr) {}
  void playState(NameId state, scene::StateResolver resolver) override {
    record(" menu:", state);
    GBaseScene::playState(state, resolver);
  }
};

// The credits with the pointer where the test puts it.
class TestAuthors : public GAuthorsScene {
public:
  TestAuthors() : GAuthorsScene(nullptr, nullptr, nullptr) {}
  void playState(NameId state, scene::StateResolver resolver) override {
    record(" authors:", state);
    GAuthorsScene::playState(state, resolver);
  }
  // Starts at (-1, -1), off every button, until a test moves it.
  vector3df pointer{-1.0f, -1.0f, 0.0f};

protected:
  // Focus follows this field in place of a real pointer.
  vector3df pointerPosition() const override { return pointer; }
};

// The credits over a menu on a real scene manager, with or without its OK button.
class AuthorsSceneTest : public test::SceneFlowTest {
public:
  static void SetUpTestSuite() { scene::installUIServices(); }

  void open(bool withButton) {
    menu = new MenuBelowCredits();
    authors = new TestAuthors();
    CBaseNode* stage = new CBaseNode(nullptr, authors, nullptr);
    stage->setName(NameId(stringc("Scene")));
    for (const char* name : {"Thanks", withButton ? "OkButton" : "Other"}) {
      scene::CButtonNode* button = new PlainButton(stage);
      button->setName(NameId(stringc(name)));
      button->setPosition(vector3df(100.0f, 100.0f, 0.0f));
      button->setBounds(vector3df(80.0f, 30.0f, 0.0f));
      button->drop();
    }
    stage->drop();
    // Called only after the stage and both buttons exist, so the scene can find its OK button
    // among them.
    authors->onLoaded();
    ASSERT_TRUE(manager->setScene(menu, NameId()));
    ASSERT_TRUE(settle());
    ASSERT_TRUE(menu->navigateToNode(authors, true, NameId(), NameId()));
    ASSERT_TRUE(settle());
    ASSERT_EQ(manager->getCurrentScene(), authors);
    // Clears what opening played, so each case compares only its own transition.
    gStates.clear();
    // The scenes are used after these drops, so they are kept alive by the manager holding them.
    menu->drop();
    authors->drop();
  }

  bool press(const char* name) {
    // Looks down one level to the "Scene" stage, then one level to the named button.
    CBaseNode* node = authors->findChild(NameId(stringc("Scene")), 1)->findChild(NameId(stringc(name)), 1);
    return authors->onEvent(PooledEvent<CEventNodePressedNotify>(node).get());
  }

  GBaseScene* menu = nullptr;
  TestAuthors* authors = nullptr;
};

TEST_F(AuthorsSceneTest, OkEscapeAndEnterGoBackToTheMenuWhichSlidesIn) {
  // The transition every back navigation must produce: the credits play NavBackFrom, then the menu
  // plays NavBackToSlide.
  const std::string back = " authors:NavBackFrom menu:NavBackToSlide";
  struct Case {
    const char* name;
    bool withButton;
    std::function<bool(AuthorsSceneTest&)> trigger;
    bool handled;
    // The states the scenes played.
    std::string transition;
  };
  auto keyUp = [](u32 key) {
    return [key](AuthorsSceneTest& t) {
      return t.authors->onEvent(PooledEvent<CEventKeyInputUp>(u'\0', key, false, false, false).get());
    };
  };
  const Case cases[] = {
      {"the OK button", true, [](AuthorsSceneTest& t) { return t.press("OkButton"); }, true, back},
      {"Escape released", true, keyUp(27), true, back},
      {"Enter released", true, keyUp(13), true, back},
      {"Escape without an OK button", false, keyUp(27), true, back},
      {"another button", true, [](AuthorsSceneTest& t) { return t.press("Thanks"); }, false, ""},
      {"another key", true, keyUp(65), false, ""},
      {"Escape pressed, not released", true,
       [](AuthorsSceneTest& t) {
         return t.authors->onEvent(PooledEvent<CEventKeyInputDown>(u'\0', 27, false, false, false).get());
       },
       false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open(c.withButton);
    EXPECT_EQ(c.trigger(*this), c.handled);
    ASSERT_TRUE(settle());
    EXPECT_EQ(gStates, c.transition);
    // An empty transition means the credits must still be current; otherwise the menu must have
    // come back.
    EXPECT_EQ(manager->getCurrentScene(), c.transition.empty() ? static_cast<scene::CSceneNode*>(authors) : menu);
    // Clears the scene so the next case opens from nothing.
    manager->setScene(nullptr);
    ASSERT_TRUE(settle());
  }
}

TEST_F(AuthorsSceneTest, ListsItsOkButtonAndFocusesItUnderThePointer) {
  open(true);
  ASSERT_NE(authors->getOkButton(), nullptr);
  ASSERT_EQ(authors->getControls().size(), 1u);
  EXPECT_EQ(authors->getControls()[0], authors->getOkButton());
  EXPECT_EQ(authors->getTypeId(), GameSceneClassId::AuthorsScene);
  EXPECT_EQ(castToAuthorsScene(authors), authors);
  EXPECT_FALSE(authors->isBackNavigationEnabled());
  // As the first frame drawn would.
  authors->refreshWorldTransform();
  authors->pointer = vector3df(150.0f, 110.0f, 0.0f);
  // The first run, with the pointer at (150, 110) over the button, must focus it; moving it to
  // (50, 110) must take the focus away.
  EXPECT_TRUE(authors->run(30));
  EXPECT_TRUE(authors->getOkButton()->isFocused());
  authors->pointer = vector3df(50.0f, 110.0f, 0.0f);
  EXPECT_TRUE(authors->run(30));
  EXPECT_FALSE(authors->getOkButton()->isFocused());
  manager->setScene(nullptr);
  ASSERT_TRUE(settle());
}

}  // namespace
}  // namespace game
