/*
 * Checks GIntroScene against a content manager that records each request instead of loading
 * anything, and a hand-built tree holding a 400-wide ProgressBg and a Progress bar. `arrive`
 * builds a fresh intro, sets its load mode and next scene, and feeds it the transition-started and
 * transition-finished events. It then clears the recorded requests, so the tests see only what the
 * stages ask for. The tests check the stage counts and weights for each mode, the exact order of
 * loads, the 200 ms pacing, and how the bar's width follows the shown progress.
 */
#include "game/scenes/IntroScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/ContentManager.h"
#include "engine/core/EventPool.h"
#include "engine/core/Events.h"
#include "game/app/GameSceneRegistry.h"

namespace game {
namespace {

using namespace quarl;
using quarl::scene::CBaseNode;

// Records every request as "<type code> <path>" and loads nothing.
class RecordingContent : public IContentManager {
public:
  // The type code is the four bytes of `type`, lowest first, which gives the readable codes such
  // as "atxc" and "snod" in the expected lists. The path is narrowed by casting each UTF-16 unit
  // to char, so only ASCII paths come through intact. Returning nullptr means no stage ever gets
  // content back.
  IContentObject* getContent(ContentType type, const stringw& path, bool) override {
    std::string code;
    for (int i = 0; i < 4; ++i) code += static_cast<char>((type >> (8 * i)) & 0xff);
    std::string text;
    for (u32 i = 0; i < path.size(); ++i) text += static_cast<char>(path[i]);
    requests.push_back(code + " " + text);
    return nullptr;
  }
  void makeRelativePath(stringw& out, const stringw& path) override { out = path; }
  void pushSearchPath(const stringw&) override {}
  stringw popSearchPath() override { return stringw(); }
  std::vector<std::string> requests;
};

// The intro as its file has it, over the recording content, with a 400-wide bar.
class IntroSceneTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The first-run flag is static, so it is cleared before and after each test. Without this, one
    // test's arrival would change which stage table the next test gets.
    GIntroScene::resetFirstRun();
    key = ContentKey(&content, stringw(u"scenes/IntroScene.qscn"));
  }
  void TearDown() override {
    if (intro) intro->drop();
    GIntroScene::resetFirstRun();
  }

  // A new intro that arrives with the mode.
  void arrive(s32 mode, const char16_t* next = u"") {
    // Dropping the previous intro lets a test call `arrive` again inside a loop.
    if (intro) intro->drop();
    intro = new GIntroScene(&key, nullptr, nullptr);
    // The tree is intro, then Scene, then ProgressBg and Progress. ProgressBg's width of 400 is
    // the bar's full width: shown progress 4 of a total of 80 gives 4 / 80 × 400 = 20. Each node
    // is dropped after it has been parented.
    CBaseNode* stage = new CBaseNode(nullptr, intro, nullptr);
    stage->setName(NameId(stringc("Scene")));
    bg = new CBaseNode(nullptr, stage, nullptr);
    bg->setName(NameId(stringc("ProgressBg")));
    bg->setBounds(vector3df(400.0f, 16.0f, 0.0f));
    bar = new CBaseNode(nullptr, stage, nullptr);
    bar->setName(NameId(stringc("Progress")));
    bg->drop();
    bar->drop();
    stage->drop();
    intro->onLoaded();
    intro->setLoadMode(mode, stringw(next));
    // Both transition events must be taken before the stages run. The requests made while arriving
    // are then cleared.
    EXPECT_TRUE(intro->onEvent(PooledEvent<CEventSceneTransitionStarted>(nullptr, intro, true).get()));
    EXPECT_TRUE(intro->onEvent(PooledEvent<CEventSceneTransitionFinished>(nullptr, intro, true).get()));
    content.requests.clear();
  }

  // Runs every stage, one per 201 ms.
  void runAllStages() {
    // 201 ms is just over the 200 ms a stage waits for, so each call advances exactly one stage.
    for (u32 i = 0; i < intro->getStageCount(); ++i) intro->run(201);
  }

  RecordingContent content;
  ContentKey key;
  GIntroScene* intro = nullptr;
  CBaseNode* bg = nullptr;
  CBaseNode* bar = nullptr;
};

TEST_F(IntroSceneTest, IdentifiesAsTheIntroAndIsNotRegistered) {
  arrive(1);
  EXPECT_EQ(std::u16string(intro->getTypeName().c_str()), u"GIntroScene");
  EXPECT_EQ(intro->getTypeId(), GameSceneClassId::IntroScene);
  EXPECT_TRUE(intro->isKindOf(GameSceneClassId::BaseScene));
  EXPECT_EQ(castToIntroScene(intro), intro);
  EXPECT_FALSE(intro->isBackNavigationEnabled());
  // No scene file can name the class.
  EXPECT_FALSE(installGameSceneCreator(u"GIntroScene", &createGameScene<GIntroScene>));
  for (u32 i = 0; i < kGameSceneClassCount; ++i) EXPECT_NE(getGameSceneClass(i).classId, GameSceneClassId::IntroScene);
  // Nothing shows it without a scene manager.
  EXPECT_FALSE(intro->showIntroScene(0, stringw()));
}

TEST_F(IntroSceneTest, TheLoadModeChoosesTheStages) {
  const struct {
    s32 mode;
    u32 stages;
    f32 total;
  } cases[] = {{0, 20, 210.0f}, {0, 5, 80.0f}, {1, 5, 80.0f}, {2, 6, 100.0f}, {3, 6, 100.0f}, {4, 0, 0.0f}, {-1, 0, 0.0f}};
  for (const auto& c : cases) {
    arrive(c.mode);
    EXPECT_EQ(intro->getStageCount(), c.stages) << c.mode;
    EXPECT_EQ(intro->getTotalWeight(), c.total) << c.mode;
  }
  EXPECT_FALSE(GIntroScene::isFirstRun());
}

TEST_F(IntroSceneTest, EachTableLoadsItsContentInOrderAndEndsWhereItShould) {
  const std::string fonts = "font scenes/fonts/";
  const struct {
    s32 mode;
    const char16_t* next;
    std::vector<std::string> requests;
  } cases[] = {
      {0, u"",
       {"sndp sounds/SoundPack.xml", "atxc atlases/Common1.xml", "atxc atlases/Common2.xml", "atxc atlases/Common3.xml",
        "atxc atlases/GameMenu1.xml", "atxc atlases/GameMenu2.xml", fonts + "DejaVuSans10.qfnt", fonts + "DejaVuSans10d.qfnt",
        fonts + "DejaVuSans10sd.qfnt", fonts + "DejaVuSans12.qfnt", fonts + "DejaVuSans12p.qfnt", fonts + "DejaVuSans14.qfnt",
        fonts + "DejaVuSans14d.qfnt", fonts + "DejaVuSans18sd.qfnt", fonts + "DejaVuSans24s.qfnt", fonts + "DejaVuSerif14.qfnt",
        "atxc atlases/AchievementsMenu2.xml", "atxc atlases/Buildings.xml", "atxc atlases/BuildingsGrays.xml",
        "atxc atlases/BuildingsOutlines.xml", "atxc atlases/Env.xml", "atxc atlases/MainMenu1.xml", "atxc atlases/MainMenu2.xml",
        "atxc atlases/AchievementsMenu1.xml", "atxc atlases/AchievementsMenu2.xml", "prtc scenes/ParticleCollection.xml",
        "snod scenes/TemplateCollectionMenu.qscn", "snod scenes/MainMenuScene.qscn"}},
      {1, u"",
       {"atxc atlases/MainMenu1.xml", "atxc atlases/MainMenu2.xml", "atxc atlases/AchievementsMenu1.xml",
        "prtc scenes/ParticleCollection.xml", "snod scenes/TemplateCollectionMenu.qscn", "snod scenes/MainMenuScene.qscn"}},
      {2, u"scenes/OptionsScene.qscn",
       {"atxc atlases/MapMenu1.xml", "atxc atlases/MapMenu2.xml", "atxc atlases/Minigame3.xml", "atxc atlases/ShopMenu1.xml",
        "atxc atlases/Minigame1.xml", "atxc atlases/ShopMenu2.xml", "atxc atlases/ObjMenu.xml",
        "prtc scenes/ParticleCollection.xml", "snod scenes/TemplateCollectionMap.qscn", "snod scenes/MapScene.qscn",
        "snod scenes/OptionsScene.qscn"}},
      // Without a next scene the intro ends on the map.
      {3, u"",
       {"atxc atlases/MapMenu1.xml", "atxc atlases/MapMenu2.xml", "atxc atlases/Minigame3.xml", "atxc atlases/ShopMenu1.xml",
        "atxc atlases/Minigame1.xml", "atxc atlases/ShopMenu2.xml", "atxc atlases/ObjMenu.xml",
        "prtc scenes/ParticleCollection.xml", "snod scenes/TemplateCollectionMap.qscn", "snod scenes/MapScene.qscn"}},
      {7, u"scenes/OptionsScene.qscn", {}},
  };
  for (const auto& c : cases) {
    arrive(c.mode, c.next);
    runAllStages();
    // Nothing more once the stages are done.
    for (int i = 0; i < 10; ++i) intro->run(201);
    EXPECT_EQ(content.requests, c.requests) << c.mode;
  }
}

// One stage once more than 200 ms have gathered; the bar follows by a twentieth of the total
// per run, never past the stages done.
TEST_F(IntroSceneTest, OneStagePerTwoHundredMillisecondsAndTheBarCatchesUpInTwentieths) {
  arrive(1);
  // 200 ms is not yet over the threshold, so no stage runs and the bar stays at 0.
  EXPECT_TRUE(intro->run(200));
  EXPECT_EQ(intro->getNextStage(), 0u);
  EXPECT_EQ(intro->getShownProgress(), 0.0f);
  EXPECT_TRUE(intro->run(1));
  EXPECT_EQ(intro->getNextStage(), 1u);
  // The first stage carries weight 20 of 80. Shown progress moves by a twentieth of the total, 80
  // / 20 = 4, per run, so the bar is 4 / 80 × 400 = 20 wide.
  EXPECT_EQ(intro->getTargetProgress(), 20.0f);
  EXPECT_EQ(intro->getShownProgress(), 4.0f);
  EXPECT_EQ(bar->getBounds(), vector3df(20.0f, 16.0f, 0.0f));
  // Shown progress climbs by 4 per run and stops at the target of 20; it never passes the stages
  // done.
  for (f32 shown : {8.0f, 12.0f, 16.0f, 20.0f, 20.0f}) {
    intro->run(30);
    EXPECT_EQ(intro->getShownProgress(), shown);
  }
  EXPECT_EQ(bar->getBounds().x, 100.0f);
  // 150 ms gathered so far: the next stage comes after another 51.
  EXPECT_TRUE(intro->run(50));
  EXPECT_EQ(intro->getNextStage(), 1u);
  EXPECT_TRUE(intro->run(1));
  EXPECT_EQ(intro->getNextStage(), 2u);

  // The bar is full before the last stage (weight 0) navigates.
  while (intro->getNextStage() < 4) intro->run(201);
  // Twenty runs of 10 ms gather only 200 ms, so the weight-0 last stage does not run. Meanwhile
  // the shown progress reaches the full 80, which is the full 400 width.
  for (int i = 0; i < 20; ++i) intro->run(10);
  EXPECT_EQ(intro->getShownProgress(), 80.0f);
  EXPECT_EQ(bar->getBounds().x, 400.0f);
  EXPECT_EQ(intro->getNextStage(), 4u);
}

TEST_F(IntroSceneTest, AModeWithoutStagesNeverMovesTheBar) {
  // Mode 9 has no stages. Every run still returns true, but the bar and the request list stay
  // untouched.
  arrive(9);
  const vector3df bounds = bar->getBounds();
  for (int i = 0; i < 30; ++i) EXPECT_TRUE(intro->run(201));
  EXPECT_EQ(intro->getShownProgress(), 0.0f);
  EXPECT_EQ(bar->getBounds(), bounds);
  EXPECT_TRUE(content.requests.empty());
}

}  // namespace
}  // namespace game
