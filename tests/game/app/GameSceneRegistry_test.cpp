// The game scene registry with test doubles in place of the scene classes: the fixed table,
// which names can be given creators, what registration makes creatable (also from a real scene
// file), one registrar per class, and the type-tested casts.
#include "game/app/GameSceneRegistry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

#include "engine/core/ContentKey.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/platform/MemoryFile.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneNode.h"
#include "tests/support/FileTestSupport.h"

using namespace quarl;
using namespace quarl::scene;
using namespace game;

namespace {

// Stands in for a game scene class: a scene node answering the class id.
class FakeGameScene : public CSceneNode {
public:
  // Keeps the class id so that one double type can answer as any game scene class; key, parent and
  // manager go unchanged to CSceneNode.
  FakeGameScene(const ContentKey* key, CBaseNode* parent, CSceneManager* manager, s32 classId)
      : CSceneNode(key, parent, manager), classId(classId) {}

  // Returns the stored id, so a node built by a factory reports the id of whichever class its
  // creator was installed for; the tests compare it with the ids in the table below.
  s32 getTypeId() const override { return classId; }
  // Matches its own id first and otherwise defers to CSceneNode, so a double also counts as every
  // kind a plain scene node is; the cast helpers decide through isKindOf.
  bool isKindOf(s32 id) const override { return id == classId || CSceneNode::isKindOf(id); }

private:
  s32 classId;
};

// Fixes the class id at compile time, so that creator templates taking only key, parent and
// manager can build a double: FakeSceneOf<1127> answers 1127, the GMainGameScene id in the table.
template <s32 ClassId>
class FakeSceneOf : public FakeGameScene {
public:
  FakeSceneOf(const ContentKey* key, CBaseNode* parent, CSceneManager* manager)
      : FakeGameScene(key, parent, manager, ClassId) {}
};

// A scene class derived from the start-level scene.
class FakeDerivedStartScene : public FakeGameScene {
public:
  // Built with 2001, an id in no row of the table, so it can pass the start-level cast only
  // through the isKindOf override below.
  FakeDerivedStartScene() : FakeGameScene(nullptr, nullptr, nullptr, 2001) {}
  // Claims the start-level kind besides its own id, which shows that castToStartLevelScene tests
  // the kind and not the exact type id.
  bool isKindOf(s32 id) const override { return id == GameSceneClassId::StartLevelScene || FakeGameScene::isKindOf(id); }
};

// Expected registry contents in registration order: row i must give the name and id that
// getGameSceneTypeName(i) and getGameSceneClass(i) return. createDouble and installAllDoubles
// index it by position, so reordering rows changes which id each name's double answers.
const struct {
  const char16_t* name;
  s32 classId;
  // The per-class registration function, called on a fresh factory in
  // EachRegistrarRegistersItsOwnClassOnly.
  void (*registrar)(CNodeFactory*);
} kExpectedClasses[] = {
    {u"GLogosScene", 1101, &registerGLogosScene},
    {u"GDebugStatsScene", 1000, &registerGDebugStatsScene},
    {u"GLoadingLevelScene", 1120, &registerGLoadingLevelScene},
    {u"GOptionsScene", 1111, &registerGOptionsScene},
    {u"GSelectPlayerScene", 1109, &registerGSelectPlayerScene},
    {u"GSelectPlayerInputNameScene", 1110, &registerGSelectPlayerInputNameScene},
    {u"GMainGameScene", 1127, &registerGMainGameScene},
    {u"GQuitScene", 1170, &registerGQuitScene},
    {u"GDeletePlayerScene", 1177, &registerGDeletePlayerScene},
    {u"GAuthorsScene", 1178, &registerGAuthorsScene},
    {u"GChoiceLevelScene", 1172, &registerGChoiceLevelScene},
    {u"GMapScene", 1117, &registerGMapScene},
    {u"GLevelResultsScene", 1173, &registerGLevelResultsScene},
    {u"GGameMenuScene", 1175, &registerGGameMenuScene},
    {u"GStartLevelScene", 1176, &registerGStartLevelScene},
};

// A creator for every class: each makes a double answering that class's id.
template <u32 I>
CBaseNode* createDouble(const ContentKey* key) {
  // Each instantiation reads row I, so the double created under that row's name answers that row's
  // id; parent and manager stay null.
  return new FakeGameScene(key, nullptr, nullptr, kExpectedClasses[I].classId);
}
// A fold over the comma operator makes one installGameSceneCreator call per index: indices 0 to 14
// give each of the fifteen names its own createDouble; the returned flags are dropped.
template <u32... I>
void installAllDoubles(std::integer_sequence<u32, I...>) {
  (installGameSceneCreator(kExpectedClasses[I].name, &createDouble<I>), ...);
}

class GameSceneRegistry : public ::testing::Test {
protected:
  // A fresh factory per test, so that one test's registrations never show in another.
  void SetUp() override { factory = new CNodeFactory(); }
  void TearDown() override {
    factory->drop();
    // Installed creators belong to the registry and outlive a test, so each name is reset to null;
    // without this, a creator left from one test would make registerGameScenes count it in the
    // next.
    for (u32 i = 0; i < kGameSceneClassCount; ++i) installGameSceneCreator(getGameSceneTypeName(i), nullptr);
  }

  // Counts the factory's type names that equal one of the fifteen game names and ignores any other
  // names it holds; two installs followed by a registration give 2.
  u32 gameNamesRegistered() const {
    u32 count = 0;
    for (const stringw& name : factory->getNodeTypeNames()) {
      for (const auto& expected : kExpectedClasses) count += name == expected.name ? 1 : 0;
    }
    return count;
  }

  CNodeFactory* factory = nullptr;
};

TEST_F(GameSceneRegistry, FifteenClassesInRegistrationOrder) {
  // Compile-time check, so the loop and the fifteen-row table cannot drift apart unnoticed.
  static_assert(kGameSceneClassCount == 15);
  for (u32 i = 0; i < kGameSceneClassCount; ++i) {
    EXPECT_EQ(getGameSceneTypeName(i), kExpectedClasses[i].name) << i;
    EXPECT_EQ(getGameSceneClass(i).classId, kExpectedClasses[i].classId) << i;
  }
  // An index one past the end gives an empty name rather than failing.
  EXPECT_TRUE(getGameSceneTypeName(kGameSceneClassCount).empty());
  // Built once: the same string every time.
  EXPECT_EQ(&getGameSceneTypeName(3), &getGameSceneTypeName(3));
}

TEST_F(GameSceneRegistry, OnlyRegisteredClassesTakeACreator) {
  // Near misses must all be refused: unlisted scene names, a lowercase and a trailing-space form
  // of a listed name, the empty string and an engine type name. Only exact table names take a
  // creator.
  for (const char16_t* name : {u"GIntroScene", u"GBaseScene", u"glogosscene", u"GLogosScene ", u"", u"SceneNode"}) {
    EXPECT_FALSE(installGameSceneCreator(name, &CNodeFactory::createNodeOf<FakeSceneOf<1102>>))
        << quarl::test::narrow(name);
  }
  // With every install refused, registration reports 0 and adds nothing to the factory.
  EXPECT_EQ(registerGameScenes(factory), 0u);
  EXPECT_EQ(gameNamesRegistered(), 0u);
}

TEST_F(GameSceneRegistry, RegistrationMakesInstalledClassesCreatableByName) {
  // ASSERT, because the count of 2 below holds only if both installs succeed.
  ASSERT_TRUE(installGameSceneCreator(u"GMainGameScene", &createGameScene<FakeSceneOf<1127>>));
  ASSERT_TRUE(installGameSceneCreator(u"GStartLevelScene", &createGameScene<FakeSceneOf<1176>>));
  // The count is the number of classes with a creator: 2 here, though the table lists fifteen.
  EXPECT_EQ(registerGameScenes(factory), 2u);
  EXPECT_EQ(gameNamesRegistered(), 2u);

  // A distinctive key name, so that the check below shows the factory handing the key through to
  // the creator.
  const ContentKey key(nullptr, stringw(u"scenes/Scene4.qscn"));
  CBaseNode* level = factory->createNode(stringw(u"GMainGameScene"), &key);
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->getTypeId(), 1127);
  // The caller holds the only reference to the new node and drops it below.
  EXPECT_EQ(level->getReferenceCount(), 1);
  EXPECT_EQ(level->getParent(), nullptr);
  EXPECT_EQ(level->getSceneManager(), nullptr);
  EXPECT_EQ(level->getContentKey().getName(), u"scenes/Scene4.qscn");
  level->drop();

  // GLogosScene is listed but has no creator, and the other two are not listed, so none of them
  // can be created.
  for (const char16_t* name : {u"GLogosScene", u"GIntroScene", u"GBaseScene"}) {
    EXPECT_EQ(factory->createNode(stringw(name), &key), nullptr) << quarl::test::narrow(name);
  }
  // A null factory registers nothing.
  EXPECT_EQ(registerGameScenes(nullptr), 0u);
}

TEST_F(GameSceneRegistry, SceneFilesCreateTheirRootByGameClassName) {
  ASSERT_TRUE(installGameSceneCreator(u"GMainGameScene", &createGameScene<FakeSceneOf<1127>>));
  // The count is not checked here; only GMainGameScene's registration matters to the load.
  registerGameScenes(factory);

  const auto load = [this](const std::string& xml) {
    u8* copy = new u8[xml.size()];
    std::memcpy(copy, xml.data(), xml.size());
    // The length is narrowed to s32 for the memory file; the test documents are far below that
    // limit.
    io::IReadFile* file = io::createMemoryReadFile(copy, static_cast<s32>(xml.size()), u"scenes/Scene1.qscn", true);
    // The factory resolves each SceneNode's Type attribute; with a null parent the root comes back
    // to the caller.
    CBaseNode* root = loadSceneFile(file, nullptr, stringw(u"scenes/Scene1.qscn"), factory);
    file->drop();
    return root;
  };
  // The root names the installed game class, and the child names an engine BaseNode type.
  CBaseNode* level = load("<SceneNode Type=\"GMainGameScene\"><SceneNode Type=\"BaseNode\"/></SceneNode>");
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->getTypeId(), GameSceneClassId::MainGameScene);
  level->drop();
  // A root type that has no creator makes the whole load yield null.
  EXPECT_EQ(load("<SceneNode Type=\"GIntroScene\"/>"), nullptr);
  EXPECT_EQ(load("<SceneNode Type=\"GBaseScene\"/>"), nullptr);
}

TEST_F(GameSceneRegistry, EachRegistrarRegistersItsOwnClassOnly) {
  // A double creator for every listed name, so each registrar has something to register.
  installAllDoubles(std::make_integer_sequence<u32, kGameSceneClassCount>());
  for (const auto& expected : kExpectedClasses) {
    // A separate factory per registrar, so no other class's registration can make an extra name
    // creatable.
    CNodeFactory* own = new CNodeFactory();
    expected.registrar(own);
    const ContentKey key;
    u32 creatable = 0;
    // Tries every listed name: only the registrar's own class may yield a node, and that node must
    // answer the class's id.
    for (const auto& other : kExpectedClasses) {
      CBaseNode* node = own->createNode(stringw(other.name), &key);
      if (!node) continue;
      ++creatable;
      EXPECT_EQ(node->getTypeId(), expected.classId) << quarl::test::narrow(other.name);
      node->drop();
    }
    EXPECT_EQ(creatable, 1u) << quarl::test::narrow(expected.name);
    own->drop();
  }
  // With all fifteen creators installed, full registration counts every class.
  EXPECT_EQ(registerGameScenes(factory), kGameSceneClassCount);
}

TEST_F(GameSceneRegistry, CastsAcceptOnlyTheirOwnKind) {
  // castToIntroScene must accept this double, so 1102 is the kind that cast tests for, although
  // GIntroScene is not in the table.
  FakeSceneOf<1102>* intro = new FakeSceneOf<1102>(nullptr, nullptr, nullptr);
  FakeSceneOf<1120>* loading = new FakeSceneOf<1120>(nullptr, nullptr, nullptr);
  FakeSceneOf<1172>* choice = new FakeSceneOf<1172>(nullptr, nullptr, nullptr);
  FakeSceneOf<1176>* start = new FakeSceneOf<1176>(nullptr, nullptr, nullptr);
  FakeDerivedStartScene* derived = new FakeDerivedStartScene();
  CSceneNode* plain = new CSceneNode(nullptr, nullptr, nullptr);
  // The null entry checks that every cast returns null for null input.
  CBaseNode* nodes[] = {nullptr, intro, loading, choice, start, derived, plain};

  for (CBaseNode* node : nodes) {
    // Each cast hands the node back only when its kind matches; the plain CSceneNode and the other
    // doubles give null.
    EXPECT_EQ(castToIntroScene<FakeGameScene>(node), node == intro ? node : nullptr);
    EXPECT_EQ(castToLoadingLevelScene<FakeGameScene>(node), node == loading ? node : nullptr);
    EXPECT_EQ(castToChoiceLevelScene<FakeGameScene>(node), node == choice ? node : nullptr);
    EXPECT_EQ(castToStartLevelScene<FakeGameScene>(node), node == start || node == derived ? node : nullptr);
  }
  // Every node was made with new above; the null entry is skipped.
  for (CBaseNode* node : nodes) {
    if (node) node->drop();
  }
}

}  // namespace
