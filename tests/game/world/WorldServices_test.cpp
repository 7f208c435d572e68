// The installed gameplay node classes: scene files create them by type name, and a clone is a
// bare node of the same class.
#include <gtest/gtest.h>

#include "engine/core/EngineServices.h"
#include "engine/scene/NodeFactory.h"
#include "game/buildings/FarmNode.h"
#include "game/world/TruckNode.h"
#include "game/world/WeatherNode.h"
#include "game/world/WorldServices.h"

namespace quarl::test {
namespace {

TEST(WorldServices, FactoryCreatesTheGameplayNodesByTypeName) {
  game::installWorldServices();
  game::installWorldServices();  // again: harmless
  scene::CNodeFactory* factory = EngineServices::get()->getNodeFactory();
  ASSERT_NE(factory, nullptr);
  struct Case {
    const char16_t* typeName;
    s32 classId;
  };
  const Case cases[] = {{u"GWeatherNode", game::kWeatherNodeClassId},
                        {u"GTruckNode", game::kTruckNodeClassId},
                        {u"GFarmNode", game::kFarmNodeClassId}};
  for (const Case& c : cases) {
    scene::CBaseNode* node = factory->createNode(stringw(c.typeName), nullptr);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getTypeId(), c.classId);
    EXPECT_EQ(node->getTypeName(), stringw(c.typeName));
    node->setPosition(vector3df(3.0f, 4.0f, 5.0f));
    scene::CBaseNode* copy = node->clone(nullptr, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getTypeId(), c.classId);
    EXPECT_EQ(copy->getPosition(), vector3df(3.0f, 4.0f, 5.0f));
    EXPECT_EQ(copy->getChildCount(), 0u);
    copy->drop();
    node->drop();
  }
}

}  // namespace
}  // namespace quarl::test
