/*
 * Tests GLogosScene, the scene that shows a list of logos and then swaps the last one out. SetUp
 * builds the scene over a content manager holding two atlas frames, puts two recording sprites
 * under a "Scene" node, and calls onLoaded. Each test gives the scene a logos config through
 * useLogos and starts the sequence with a finished-transition event (arrive). It then drives time
 * with run(ms) and sends clicks to the children. Checks cover the states each sprite entered, the
 * frame it shows, the time left and the class-wide count of preload stages, which SetUp resets
 * before every test.
 */
#include "game/scenes/LogosScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/EventPool.h"
#include "engine/core/Events.h"
#include "engine/core/TaskScheduler.h"
#include "engine/ui/SpriteNode.h"
#include "game/app/GameSceneRegistry.h"
#include "game/app/LogosConfig.h"
#include "tests/game/app/ConfigFileSupport.h"
#include "tests/ui/UITestSupport.h"

namespace game {
namespace {

using namespace quarl;
using quarl::scene::CBaseNode;

// Records the states it enters.
class RecordingSprite : public scene::CSpriteNode {
public:
  // The name must match what the scene file uses, so that onLoaded finds the sprite under "Scene".
  RecordingSprite(CBaseNode* parent, const char* name) : CSpriteNode(nullptr, parent, nullptr) {
    setName(NameId(stringc(name)));
  }
  // The state is recorded before the base call, so the list keeps the order in which states were
  // asked for.
  void setState(NameId state, scene::StateResolver resolver, NameId notifyState) override {
    states.push_back(state.getName().c_str());
    CSpriteNode::setState(state, resolver, notifyState);
  }
  std::vector<std::string> states;
};

// The logos scene over a content manager that holds the logo frames, with its two sprites
// under "Scene" as the scene file has them.
class LogosSceneTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The stage count is static, so without this reset the stages run by earlier tests would add
    // to each test's count.
    GLogosScene::resetPreloadStages();
    page = quarl::test::makePage(4, 4);
    // The 4x4 page is split so that frame a is the top-left 2x2 square and frame b the
    // bottom-right one.
    frameA = quarl::test::addFrame(content, stringw(u"logo/a"), page, rectf(0, 0, 2, 2));
    frameB = quarl::test::addFrame(content, stringw(u"logo/b"), page, rectf(2, 2, 4, 4));
    // The scene receives the key's address, so the key is a fixture field that outlives the scene,
    // which TearDown drops.
    key = ContentKey(content.get(), stringw(u"scenes/LogosScene.qscn"));
    scene = new GLogosScene(&key, nullptr, nullptr);
    CBaseNode* stage = new CBaseNode(nullptr, scene, nullptr);
    stage->setName(NameId(stringc("Scene")));
    logo1 = new RecordingSprite(stage, "Logo1");
    logo2 = new RecordingSprite(stage, "Logo2");
    // The fixture keeps raw pointers after releasing its own references; the sprites stay alive
    // through the tree under the scene.
    logo1->drop();
    logo2->drop();
    stage->drop();
    // This must come after the sprites are attached, because FindsItsSprites shows the scene
    // holding them afterwards.
    scene->onLoaded();
  }
  void TearDown() override {
    scene->drop();
    page->drop();
  }

  // The entries are wrapped in a <Logos> root. The fixture's reference is released once the scene
  // has been given the config.
  void useLogos(const std::string& entries) {
    GLogosConfig* config = new GLogosConfig();
    game::test::ConfigFiles files;
    files.load(*config, "<Logos>" + entries + "</Logos>", "Logos.xml");
    scene->setLogosConfig(config);
    config->drop();
  }

  // The finished forward transition targets the scene itself; the result is whether the scene took
  // the event.
  bool arrive() { return scene->onEvent(PooledEvent<CEventSceneTransitionFinished>(nullptr, scene, true).get()); }
  bool click() { return scene->sendEventToChildren(0, PooledEvent<CEventMouseInputLMouseDown>(10, 10).get()); }

  quarl::test::UIContent content;
  quarl::test::PageTexture* page = nullptr;
  scene::SAtlasTexture* frameA = nullptr;
  scene::SAtlasTexture* frameB = nullptr;
  ContentKey key;
  GLogosScene* scene = nullptr;
  RecordingSprite* logo1 = nullptr;
  RecordingSprite* logo2 = nullptr;
};

TEST_F(LogosSceneTest, FindsItsSpritesAndIdentifiesAsTheLogosScene) {
  EXPECT_EQ(scene->getLogo1(), logo1);
  EXPECT_EQ(scene->getLogo2(), logo2);
  EXPECT_EQ(std::u16string(scene->getTypeName().c_str()), u"GLogosScene");
  EXPECT_EQ(scene->getTypeId(), GameSceneClassId::LogosScene);
  EXPECT_TRUE(scene->isKindOf(GameSceneClassId::BaseScene));
  // The logos scene offers no back navigation.
  EXPECT_FALSE(scene->isBackNavigationEnabled());
}

TEST_F(LogosSceneTest, HandsEachLogoFromOneSpriteToTheOtherThenSwapsTheLastOut) {
  useLogos(R"(<Logo Image="logo/a" Time="100" Skippable="false"/><Logo Image="logo/b" Time="60"/>)");
  EXPECT_TRUE(arrive());
  EXPECT_EQ(logo2->states, std::vector<std::string>{"Swap0"});
  // Logo1 swaps too, with no previous logo to show.
  EXPECT_EQ(logo1->states, std::vector<std::string>{"Swap"});
  EXPECT_EQ(logo1->getAtlasTexture(), nullptr);
  EXPECT_EQ(logo2->getAtlasTexture(), frameA);
  EXPECT_EQ(scene->getTimeLeft(), 100);

  // The time left is kept while it is not below zero.
  EXPECT_TRUE(scene->run(100));
  // 100 - 100 leaves 0, which is not below zero, so the first logo stays; the next 1 ms gives -1
  // and moves on.
  EXPECT_EQ(logo2->getAtlasTexture(), frameA);
  EXPECT_TRUE(scene->run(1));
  // On the second logo both sprites swap again: Logo1 takes over frame a and Logo2 shows frame b.
  EXPECT_EQ(logo2->states, (std::vector<std::string>{"Swap0", "Swap"}));
  EXPECT_EQ(logo1->states, (std::vector<std::string>{"Swap", "Swap"}));
  EXPECT_EQ(logo1->getAtlasTexture(), frameA);
  EXPECT_EQ(logo2->getAtlasTexture(), frameB);
  EXPECT_EQ(scene->getTimeLeft(), 60);

  // 60 - 61 = -1 ends the list; the last logo moves to Logo1 and the swap-out counts down from
  // 1000.
  EXPECT_TRUE(scene->run(61));
  EXPECT_TRUE(scene->isSequenceFinished());
  EXPECT_EQ(logo1->getAtlasTexture(), frameB);
  EXPECT_EQ(logo2->getAtlasTexture(), nullptr);
  EXPECT_EQ(scene->getTimeLeft(), 1000);
  // 1000 - 1000 leaves 0, so the task still runs; only the following 30 ms end it.
  EXPECT_TRUE(scene->run(1000));
  // No main menu to open here: the task ends and the scene stays.
  EXPECT_FALSE(scene->run(30));
  // All three preload stages have run by the end of this single pass.
  EXPECT_EQ(GLogosScene::preloadStagesRun(), 3u);
}

TEST_F(LogosSceneTest, ClicksAreAlwaysTakenAndOnlyCutASkippableLogoShort) {
  useLogos(R"(<Logo Image="logo/a" Time="500" Skippable="true"/>)"
           R"(<Logo Image="logo/b" Time="500" Skippable="false"/>)");
  arrive();
  EXPECT_TRUE(scene->isCurrentLogoSkippable());
  EXPECT_TRUE(click());
  // Only a skippable logo has its time cut to zero by a click; the click is still reported as
  // taken.
  EXPECT_EQ(scene->getTimeLeft(), 0);
  // 0 - 30 is below zero, so the next run moves to the second logo.
  EXPECT_TRUE(scene->run(30));
  EXPECT_EQ(logo2->getAtlasTexture(), frameB);
  // The skip does not carry over to a logo that is not skippable.
  EXPECT_FALSE(scene->isCurrentLogoSkippable());
  EXPECT_TRUE(click());
  // On the unskippable logo the click is taken but its 500 ms are left untouched.
  EXPECT_EQ(scene->getTimeLeft(), 500);
  // Other events still go to the children.
  EXPECT_FALSE(scene->sendEventToChildren(0, PooledEvent<CEventMouseInputLMouseUp>(10, 10).get()));
}

TEST_F(LogosSceneTest, AnEmptyListGoesStraightToTheSwapOutAndASecondPassRunsNoStage) {
  // With no entries there is nothing to hand over, so arrival goes straight to the 1000 ms
  // swap-out and runs one stage.
  useLogos("");
  arrive();
  EXPECT_TRUE(scene->isSequenceFinished());
  EXPECT_EQ(scene->getTimeLeft(), 1000);
  EXPECT_EQ(GLogosScene::preloadStagesRun(), 1u);
  EXPECT_TRUE(scene->run(999));
  // 999 + 1 brings the time to 0, which still runs; the third call takes it below zero and ends
  // the task.
  EXPECT_TRUE(scene->run(1));
  EXPECT_FALSE(scene->run(1));

  // Stages run one per pass, each once.
  arrive();
  arrive();
  arrive();
  EXPECT_EQ(GLogosScene::preloadStagesRun(), 3u);
  // Logo2 never swaps when there is no logo to show.
  EXPECT_TRUE(logo2->states.empty());
}

}  // namespace
}  // namespace game
