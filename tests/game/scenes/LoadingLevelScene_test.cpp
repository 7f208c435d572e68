#include "game/scenes/LoadingLevelScene.h"

#include <gtest/gtest.h>

#include "engine/core/EventPool.h"
#include "engine/core/Events.h"
#include "engine/ui/SpriteNode.h"
#include "game/app/GameSceneRegistry.h"

namespace game {
namespace {

using namespace quarl;
using quarl::scene::CBaseNode;

// The loading scene as its file has it: "Scene" with the bar's two sprites, of the kinds given.
struct LoadingScene {
  explicit LoadingScene(bool emptyIsSprite = true, bool barIsSprite = true) {
    scene = new GLoadingLevelScene(nullptr, nullptr, nullptr);
    CBaseNode* stage = new CBaseNode(nullptr, scene, nullptr);
    stage->setName(NameId(stringc("Scene")));
    empty = add(stage, "ProgressEmpty", emptyIsSprite);
    empty->setBounds(vector3df(600.0f, 24.0f, 0.0f));
    bar = add(stage, "Progress", barIsSprite);
    bar->setBounds(vector3df(5.0f, 24.0f, 0.0f));
    stage->drop();
    scene->onLoaded();
  }
  ~LoadingScene() { scene->drop(); }

  static CBaseNode* add(CBaseNode* parent, const char* name, bool sprite) {
    CBaseNode* node = sprite ? new scene::CSpriteNode(nullptr, parent, nullptr) : new CBaseNode(nullptr, parent, nullptr);
    node->setName(NameId(stringc(name)));
    node->drop();
    return node;
  }

  GLoadingLevelScene* scene;
  CBaseNode* empty;
  CBaseNode* bar;
};

TEST(LoadingLevelScene, IdentifiesAsTheLoadingSceneAndStartsItsCountAtOne) {
  LoadingScene loading;
  GLoadingLevelScene* scene = loading.scene;
  EXPECT_EQ(std::u16string(scene->getTypeName().c_str()), u"GLoadingLevelScene");
  EXPECT_EQ(scene->getTypeId(), GameSceneClassId::LoadingLevelScene);
  EXPECT_TRUE(scene->isKindOf(GameSceneClassId::BaseScene));
  EXPECT_EQ(castToLoadingLevelScene(scene), scene);
  EXPECT_FALSE(scene->isBackNavigationEnabled());
  EXPECT_EQ(scene->interval, 30u);
  EXPECT_EQ(scene->getElapsed(), 1.0f);
  EXPECT_EQ(scene->getDuration(), 3000.0f);
  EXPECT_EQ(scene->getEmptyBar(), loading.empty);
  EXPECT_EQ(scene->getBar(), loading.bar);
  // Escape and Enter do nothing here.
  for (u32 key : {27u, 13u})
    EXPECT_FALSE(scene->onEvent(PooledEvent<CEventKeyInputUp>(u'\0', key, false, false, false).get())) << key;
}

// The bar is the empty bar's width times elapsed / duration; the level is asked for at the
// first run that reaches 3000 ms, once.
TEST(LoadingLevelScene, TheBarGrowsWithTheTimeAndTheLevelIsAskedForOnceAtThreeSeconds) {
  LoadingScene loading;
  GLoadingLevelScene* scene = loading.scene;
  EXPECT_TRUE(scene->run(1499));
  EXPECT_EQ(loading.bar->getBounds(), vector3df(300.0f, 24.0f, 0.0f));
  EXPECT_TRUE(scene->run(1499));
  EXPECT_EQ(scene->getElapsed(), 2999.0f);
  EXPECT_EQ(loading.bar->getBounds().x, 600.0f * (2999.0f / 3000.0f));
  // No controller here: the level does not open, and it is not asked for again.
  EXPECT_FALSE(scene->run(1));
  EXPECT_EQ(loading.bar->getBounds().x, 600.0f);
  EXPECT_FALSE(scene->run(30));
  EXPECT_EQ(scene->getElapsed(), 3000.0f);
}

TEST(LoadingLevelScene, ABarThatIsNotTwoSpritesStaysAndTheTimingGoesOn) {
  const struct {
    bool emptyIsSprite;
    bool barIsSprite;
  } cases[] = {{false, true}, {true, false}};
  for (const auto& c : cases) {
    LoadingScene loading(c.emptyIsSprite, c.barIsSprite);
    EXPECT_TRUE(loading.scene->run(1499));
    EXPECT_EQ(loading.bar->getBounds().x, 5.0f);
    EXPECT_FALSE(loading.scene->run(1500));
  }
  GLoadingLevelScene* bare = new GLoadingLevelScene(nullptr, nullptr, nullptr);
  bare->onLoaded();
  EXPECT_EQ(bare->getBar(), nullptr);
  EXPECT_TRUE(bare->run(2998));
  EXPECT_FALSE(bare->run(1));
  bare->drop();
}

// The first update after the first arrival in a run clears the flag whether or not the
// collections loaded (an update without an arrival does not); the transitions of this scene are
// its own, others' are not.
TEST(LoadingLevelScene, TheFirstUpdateAfterArrivalClearsTheCollectionsFlagAndItsTransitionsAreHandled) {
  GLoadingLevelScene::resetLevelCollections();
  LoadingScene loading;
  GLoadingLevelScene* scene = loading.scene;
  scene::CSceneNode* other = new scene::CSceneNode(nullptr, nullptr, nullptr);
  auto started = [&](scene::CSceneNode* from, scene::CSceneNode* to) {
    return scene->onEvent(PooledEvent<CEventSceneTransitionStarted>(from, to, true).get());
  };
  auto finished = [&](scene::CSceneNode* from, scene::CSceneNode* to) {
    return scene->onEvent(PooledEvent<CEventSceneTransitionFinished>(from, to, true).get());
  };
  EXPECT_FALSE(started(other, other));
  EXPECT_TRUE(started(scene, other));
  EXPECT_TRUE(GLoadingLevelScene::areLevelCollectionsPending());
  scene->run(16);
  EXPECT_TRUE(GLoadingLevelScene::areLevelCollectionsPending());
  EXPECT_TRUE(started(other, scene));
  EXPECT_TRUE(GLoadingLevelScene::areLevelCollectionsPending());
  scene->run(16);
  EXPECT_FALSE(GLoadingLevelScene::areLevelCollectionsPending());
  EXPECT_FALSE(finished(other, other));
  EXPECT_TRUE(finished(other, scene));
  EXPECT_TRUE(finished(scene, other));
  EXPECT_TRUE(scene->onEvent(PooledEvent<CEventMessageBoxResult>(1).get()));
  other->drop();
  GLoadingLevelScene::resetLevelCollections();
}

}  // namespace
}  // namespace game
