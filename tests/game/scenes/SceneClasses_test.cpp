// The options, quit and player scene classes: their names and ids, their clones, and their
// registration by the front-end install.
#include <gtest/gtest.h>

#include <string>

#include "engine/scene/NodeFactory.h"
#include "game/app/GameSceneRegistry.h"
#include "game/scenes/DeletePlayerScene.h"
#include "game/scenes/FrontEndScenes.h"
#include "game/scenes/OptionsScene.h"
#include "game/scenes/QuitScene.h"
#include "game/scenes/SelectPlayerInputNameScene.h"
#include "game/scenes/SelectPlayerScene.h"

namespace game {
namespace {

using namespace quarl;

// Each case creates a scene by its type name through a factory filled by the game's registration,
// then checks its names, ids, kinds, back navigation and clone.
TEST(SceneClasses, EachNamesItselfClonesItsOwnClassAndLoadsByItsName) {
  struct Case {
    const char16_t* typeName;
    s32 id;
  } cases[] = {{u"GOptionsScene", GameSceneClassId::OptionsScene},
               {u"GQuitScene", GameSceneClassId::QuitScene},
               {u"GSelectPlayerScene", GameSceneClassId::SelectPlayerScene},
               {u"GSelectPlayerInputNameScene", GameSceneClassId::SelectPlayerInputNameScene},
               {u"GDeletePlayerScene", GameSceneClassId::DeletePlayerScene}};
  // The front-end install runs before the factory is filled, so the game's registration can find
  // these scene classes.
  installFrontEndScenes();
  scene::CNodeFactory factory;
  registerGameScenes(&factory);
  for (const Case& c : cases) {
    // Both the type name and the class name must equal the name the node was created by.
    const std::u16string name(c.typeName);
    scene::CBaseNode* node = factory.createNode(stringw(c.typeName), nullptr);
    // ASSERT ends the test on an unknown name, so a null node is never used below.
    ASSERT_NE(node, nullptr) << c.id;
    EXPECT_EQ(std::u16string(node->getTypeName().c_str()), name);
    EXPECT_EQ(std::u16string(node->getClassName().c_str()), name);
    EXPECT_EQ(node->getTypeId(), c.id);
    for (s32 kind : {c.id, s32(GameSceneClassId::BaseScene), 6, 5, 0}) EXPECT_TRUE(node->isKindOf(kind)) << c.id << " " << kind;
    // For the first case, the second case's id stands in as another class's id; e.g. GOptionsScene
    // is checked against GQuitScene's id.
    const s32 others[] = {c.id == cases[0].id ? cases[1].id : cases[0].id, 9};
    for (s32 other : others) EXPECT_FALSE(node->isKindOf(other)) << c.id << " " << other;
    // No scene of these goes back on Escape by the base's rule: each handles its keys itself.
    EXPECT_FALSE(scene::nodeCast<GBaseScene>(node, GameSceneClassId::BaseScene)->isBackNavigationEnabled());
    // The copy is a new node of the same class; the test owns both references and drops both.
    scene::CBaseNode* copy = node->clone(nullptr, nullptr);
    EXPECT_NE(copy, node);
    EXPECT_EQ(copy->getTypeId(), c.id);
    copy->drop();
    node->drop();
  }
}

TEST(SceneClasses, TheDeleteQuestionsCopyAsksAboutThePlayerAtIndexZero) {
  GDeletePlayerScene* question = new GDeletePlayerScene(nullptr, nullptr, nullptr);
  // After cloning, the original keeps index 4 while the copy starts at 0.
  question->setPlayerIndex(4);
  auto* copy = castToDeletePlayerScene(question->clone(nullptr, nullptr));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->getPlayerIndex(), 0u);
  EXPECT_EQ(question->getPlayerIndex(), 4u);
  GQuitScene* other = new GQuitScene(nullptr, nullptr, nullptr);
  // The cast answers null for a scene of another class.
  EXPECT_EQ(castToDeletePlayerScene(other), nullptr);
  other->drop();
  copy->drop();
  question->drop();
}

}  // namespace
}  // namespace game
