// The back button: a press sends the scene manager's top scene back to the scene under it,
// wherever the button sits, and the press still reaches the scene.
#include "engine/ui/BackButtonNode.h"

#include <gtest/gtest.h>

#include "tests/ui/ControlsTestSupport.h"

using namespace quarl;
using namespace quarl::scene;
using test::nameId;

namespace {

class BackButtonTest : public test::ControlsFixture {
protected:
  // Builds a back button named "Back" at (10, 10) with a 50 by 20 hit box child, so the tests'
  // click(20, 20) lands on it. The creation references of the hit box and the button are dropped
  // here, so the returned pointer stays usable only while the parent keeps the button.
  CBackButtonNode* addBackButton(CBaseNode* parentNode) {
    CBackButtonNode* button = new CBackButtonNode(nullptr, parentNode, nullptr);
    button->setName(nameId("Back"));
    button->setPosition(vector3df(10.0f, 10.0f, 0.0f));
    new test::HitBox(button, "Hit", vector3df(), vector3df(50.0f, 20.0f, 0.0f));
    button->getChild(0)->drop();
    button->drop();
    return button;
  }
};

// The type id and the kinds the button counts as are checked by number, and a clone must still
// cast to a back button.
TEST_F(BackButtonTest, Identity) {
  CBackButtonNode* button = addBackButton(scene);
  EXPECT_EQ(button->getTypeId(), 10);
  EXPECT_TRUE(button->isKindOf(9));
  EXPECT_TRUE(button->isKindOf(5));
  EXPECT_FALSE(button->isKindOf(11));
  CBaseNode* copy = button->clone(nullptr, nullptr);
  EXPECT_NE(castToBackButtonNode(copy), nullptr);
  copy->drop();
}

// With only the bottom scene shown there is nothing to go back to: the current scene and its
// parent stay as they were, and the log filtered to 67 holds exactly one entry.
TEST_F(BackButtonTest, OnTheBottomSceneNothingHappensButTheSceneSeesThePress) {
  addBackButton(scene);
  show();
  click(20, 20);
  EXPECT_EQ(manager->getCurrentScene(), scene);
  EXPECT_EQ(scene->getParent(), manager);
  EXPECT_EQ(log->only({67}), (std::vector<std::string>{"67"}));
}

TEST_F(BackButtonTest, ClosesTheTopSceneEvenFromASceneBelowIt) {
  show();
  CSceneNode* top = new CSceneNode(nullptr, nullptr, nullptr);
  top->setBounds(vector3df(1000.0f, 1000.0f, 0.0f));
  CBackButtonNode* button = addBackButton(top);
  // Each assert below pins down a settled stack before the click: top is current, neither scene is
  // mid-transition, and the button already knows the manager.
  ASSERT_TRUE(scene->navigateToNode(top, true));
  settle();
  ASSERT_EQ(manager->getCurrentScene(), top);
  ASSERT_FALSE(manager->isInTransition(top));
  ASSERT_FALSE(manager->isInTransition(scene));
  ASSERT_EQ(top->getPreviousScene(), scene);
  ASSERT_EQ(button->getSceneManager(), manager);
  click(20, 20);
  // The scene under it does not see the press.
  EXPECT_TRUE(log->only({67}).empty());
  // The current scene switches back right away, but top leaves its parent only after settle().
  EXPECT_EQ(manager->getCurrentScene(), scene);
  settle();
  EXPECT_EQ(top->getParent(), nullptr);
  // Releases the reference taken by new above.
  top->drop();

  // A button on the covered scene, pressed in code, closes whatever is on top.
  CSceneNode* second = new CSceneNode(nullptr, nullptr, nullptr);
  ASSERT_TRUE(scene->navigateToNode(second, true));
  settle();
  // This button sits on the covered scene, not on second.
  CBackButtonNode* below = addBackButton(scene);
  CEventNodePressedNotify* pressed = new CEventNodePressedNotify(below);
  // The press is expected to return false even though it closes the top scene.
  EXPECT_FALSE(below->onEvent(pressed));
  pressed->drop();
  EXPECT_EQ(manager->getCurrentScene(), scene);
  settle();
  second->drop();
  (void)button;
}

// A button built with no parent and no manager takes the press and returns false.
TEST(BackButtonAlone, WithoutASceneManagerAPressDoesNothing) {
  CBackButtonNode button(nullptr, nullptr, nullptr);
  CEventNodePressedNotify* pressed = new CEventNodePressedNotify(&button);
  EXPECT_FALSE(button.onEvent(pressed));
  pressed->drop();
}

}  // namespace
