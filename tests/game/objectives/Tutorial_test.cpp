// The tutorial base: what it builds and releases, its place in the scene graph, the creator the
// level finds in its slot, and the guidance operations every script shares.
#include <gtest/gtest.h>

#include "engine/scene/NodeState.h"
#include "game/objectives/Tutorials.h"
#include "tests/game/objectives/TutorialFixture.h"
#include "tests/support/FileTestSupport.h"

namespace quarl::test {
namespace {

using game::MVTutorial;

class TutorialTest : public TutorialFixture {
protected:
  static std::string firstChildName(scene::CBaseNode* node) {
    return node->getChildCount() ? node->getChild(0)->getName().getName().c_str() : "";
  }
};

TEST_F(TutorialTest, BuildsFourHiddenArrowsUnderItsParentFromTheTemplates) {
  const u32 before = sceneNode->getChildCount();
  MVTutorial* tutorial = make<MVTutorial>();

  // The tutorial joins the parent first, then the arrows in the order C, D, A, B.
  ASSERT_EQ(sceneNode->getChildCount(), before + 5);
  EXPECT_EQ(sceneNode->getChild(before), tutorial);
  const std::vector<scene::CSpriteNode*> order{tutorial->getArrowC(), tutorial->getArrowD(), tutorial->getArrowA(),
                                               tutorial->getArrowB()};
  for (u32 i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    scene::CSpriteNode* arrow = order[i];
    EXPECT_EQ(sceneNode->getChild(before + 1 + i), arrow);
    EXPECT_FALSE(arrow->isVisible());
    // The tutorial's reference and the parent's.
    EXPECT_EQ(arrow->getReferenceCount(), 2);
    EXPECT_EQ(firstChildName(arrow), i < 2 ? "point_up" : "point_down");
    EXPECT_EQ(arrow->getState(NameId("bounce")) != nullptr, i >= 2);
  }
  EXPECT_EQ(tutorial->getTutorText(), text());

  // A node that draws nothing of its own, and a task that no scheduler keeps.
  EXPECT_EQ(tutorial->getTypeId(), 0);
  EXPECT_EQ(utf16ToUtf8(tutorial->getTypeName().c_str()), "BaseNode");
  EXPECT_EQ(tutorial->interval, 30u);
  EXPECT_FALSE(tutorial->run(30));
  EXPECT_FALSE(tutorial->update(30));
  for (s32 code = 0; code <= 40; ++code) EXPECT_FALSE(tutorial->onGameEvent(code)) << code;
}

TEST_F(TutorialTest, MissingTemplateLeavesAnEmptyArrowThatStillMoves) {
  removeTemplate("t_arrow_top");
  game::MVTutorial_level1* tutorial = make<game::MVTutorial_level1>();
  scene::CSpriteNode* a = tutorial->getArrowA();
  EXPECT_EQ(a->getChildCount(), 0u);
  EXPECT_EQ(a->getState(NameId("bounce")), nullptr);
  EXPECT_EQ(firstChildName(tutorial->getArrowC()), "point_up");

  // Step 1 still places it (it shows nothing, having no picture).
  tutorial->onGameEvent(0);
  tutorial->update(30);
  EXPECT_TRUE(a->isVisible());
  EXPECT_EQ(at(a), vector3df(240.0f, 70.0f, 2000.0f));
}

TEST_F(TutorialTest, DestructionReleasesArrowsTutorAndTextAndLogs) {
  const s32 tutorRefs = tutor->getReferenceCount();
  const s32 textRefs = text()->getReferenceCount();
  MVTutorial* tutorial = make<MVTutorial>();
  tutorials.clear();
  EXPECT_EQ(tutor->getReferenceCount(), tutorRefs + 1);
  EXPECT_EQ(text()->getReferenceCount(), textRefs + 1);
  scene::CSpriteNode* arrows[] = {tutorial->getArrowA(), tutorial->getArrowB(), tutorial->getArrowC(),
                                  tutorial->getArrowD()};

  LogCapture log;
  // The level's reference and then the parent's: the parent keeps the arrows.
  tutorial->drop();
  sceneNode->removeChild(tutorial);
  EXPECT_TRUE(log.contains("tutorual destruct>>>>"));
  EXPECT_EQ(log.count(1), 1u);
  EXPECT_EQ(tutor->getReferenceCount(), tutorRefs);
  EXPECT_EQ(text()->getReferenceCount(), textRefs);
  for (scene::CSpriteNode* arrow : arrows) EXPECT_EQ(arrow->getReferenceCount(), 1);
}

TEST_F(TutorialTest, TutorWithoutATextChildGetsNoText) {
  // A text node that is not the direct child "text" does not count.
  scene::CSpriteNode* bare = SiteFixture::add<scene::CSpriteNode>(interface, "bare_tutor");
  scene::CBaseNode* holder = SiteFixture::add<scene::CBaseNode>(bare, "holder");
  SiteFixture::add<scene::CTextNode>(holder, "text");
  SiteFixture::add<scene::CSpriteNode>(bare, "text");
  game::MVTutorial_level1* tutorial = make<game::MVTutorial_level1>();
  tutorial->setTutorNode(bare);
  EXPECT_EQ(tutorial->getTutorNode(), bare);
  EXPECT_EQ(tutorial->getTutorText(), nullptr);
  // The script runs on without a text to set; the real tutor's text is left alone.
  const stringw before = text()->getText();
  EXPECT_TRUE(tutorial->update(30));
  EXPECT_EQ(text()->getText(), before);
}

TEST_F(TutorialTest, CreatorMakesTheScriptOfEachTutorialLevelAndNothingElse) {
  game::installTutorialCreator(nullptr);
  game::installTutorials();
  ASSERT_EQ(game::tutorialCreator(), &game::createLevelTutorial);

  // 0-based level index to level number; every other index of the forty has none.
  const std::vector<std::pair<u32, s32>> scripted{{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {6, 7}, {8, 9}, {14, 15}};
  for (u32 index = 0; index < 40; ++index) {
    SCOPED_TRACE(index);
    const u32 children = sceneNode->getChildCount();
    game::ILevelTutorial* made = game::tutorialCreator()(index, sceneNode, manager);
    s32 expected = 0;
    for (const auto& [scriptIndex, number] : scripted)
      if (scriptIndex == index) expected = number;
    if (!expected) {
      EXPECT_EQ(made, nullptr);
      EXPECT_EQ(sceneNode->getChildCount(), children);
      continue;
    }
    MVTutorial* tutorial = dynamic_cast<MVTutorial*>(made);
    ASSERT_NE(tutorial, nullptr);
    EXPECT_EQ(tutorial->getLevelNumber(), expected);
    EXPECT_EQ(tutorial->getCurrentStep(), expected == 2 ? 20 : 0);
    EXPECT_EQ(tutorial->getStepTimer(), 0u);
    EXPECT_EQ(tutorial->getParent(), sceneNode);
    // The level's reference and the parent's.
    EXPECT_EQ(tutorial->getReferenceCount(), 2);
    tutorials.push_back(tutorial);
  }
  game::installTutorialCreator(nullptr);
}

// The weather a step points at: shown exactly when the level has one of the kind (the level
// answers x = -100 without one), following it on every update.
TEST_F(TutorialTest, WeatherArrowShowsOnlyWhereTheLevelHasThatWeather) {
  game::MVTutorial_level1* tutorial = make<game::MVTutorial_level1>();
  for (s32 code : {0, 1, 2}) ASSERT_TRUE(tutorial->onGameEvent(code));
  ASSERT_EQ(tutorial->getCurrentStep(), 3);
  scene::CSpriteNode* a = tutorial->getArrowA();
  scene::CSpriteNode* b = tutorial->getArrowB();

  struct Case {
    const char* what;
    std::vector<std::pair<s32, vector3df>> field;
    bool aShown, bShown;
    vector3df aAt, bAt;
  };
  const vector3df c1(300.0f, 200.0f, 5.0f), c2(500.0f, 250.0f, 6.0f), sun(700.0f, 100.0f, 5.0f);
  const vector3df edge(-99.5f, 10.0f, 5.0f), none(-100.0f, 100.0f, 100.0f);
  const std::vector<Case> cases{
      {"no cloud", {{3, sun}}, false, false, none, none},
      {"one cloud: both at it", {{3, sun}, {0, c1}}, true, true, c1, c1},
      {"two clouds: first and last", {{0, c1}, {3, sun}, {0, c2}}, true, true, c1, c2},
      {"a cloud just right of the no-weather x", {{0, edge}}, true, true, edge, edge},
      {"a cloud at the no-weather x itself", {{0, vector3df(-100.0f, 40.0f, 1.0f)}}, false, false,
       vector3df(-100.0f, 40.0f, 1.0f), vector3df(-100.0f, 40.0f, 1.0f)},
      {"clouds used up again", {}, false, false, none, none},
  };
  // The arrows stand over the look, whose parts draw at twice the weather's depth.
  auto over = [](const vector3df& weather) { return vector3df(weather.x, weather.y, 2.0f * weather.z + 1.0f); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    level->weathers = c.field;
    tutorial->update(30);
    EXPECT_EQ(a->isVisible(), c.aShown);
    EXPECT_EQ(b->isVisible(), c.bShown);
    EXPECT_EQ(at(a), over(c.aAt));
    EXPECT_EQ(at(b), over(c.bAt));
  }
}

TEST_F(TutorialTest, SaidTextIsTheDictionaryFormatWithEmptyArguments) {
  game::MVTutorial_level1* tutorial = make<game::MVTutorial_level1>();
  tutorial->update(30);
  EXPECT_EQ(message(), said("ttr_start"));
  // A key the dictionary lacks shows the key framed by '%'.
  EngineServices::get()->getDictionary()->clear();
  game::MVTutorial_level3* other = make<game::MVTutorial_level3>();
  other->update(30);
  EXPECT_EQ(message(), "%ttr3_start%");
}

}  // namespace
}  // namespace quarl::test
