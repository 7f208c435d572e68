// The spawner: rate and carried time, start delay, template names, lifetimes, ghosts and its
// properties.
#include "engine/ui/SpawnerNode.h"

#include <gtest/gtest.h>

#include "engine/core/ContentPropertyData.h"
#include "engine/core/EngineServices.h"
#include "engine/core/PropertyCollection.h"
#include "engine/core/PropertyData.h"
#include "engine/core/Random.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/TemplateCollectionNode.h"
#include "engine/ui/SpriteNode.h"
#include "engine/ui/UIServices.h"

using namespace quarl;
using namespace quarl::scene;

namespace {

NameId nameOf(const char* text) { return NameId(stringc(text)); }

class SpawnerTest : public ::testing::Test {
protected:
  void SetUp() override {
    installUIServices();
    collection = new CTemplateCollectionNode(nullptr, nullptr, nullptr);
    for (const char* name : {"Drop", "Leaf"}) {
      CSpriteNode* pattern = new CSpriteNode(nullptr, nullptr, nullptr);
      pattern->setName(nameOf(name));
      pattern->setVisible(false);
      collection->addTemplate(pattern);
      pattern->drop();
    }
    spawner = new CSpawnerNode(nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    spawner->drop();
    collection->drop();
  }
  void useTemplates(const char* text) {
    spawner->setObjTemplate(stringc(text));
    spawner->resolveTemplates(collection);
  }

  CTemplateCollectionNode* collection = nullptr;
  CSpawnerNode* spawner = nullptr;
};

TEST_F(SpawnerTest, NamesAreTrimmedAndMissingTemplatesSkipped) {
  useTemplates(" Drop ;;\tNope\r\n; Leaf");
  EXPECT_EQ(spawner->getTemplateNames().size(), 3u);
  ASSERT_EQ(spawner->getTemplates().size(), 2u);
  EXPECT_EQ(spawner->getTemplates()[0], collection->findTemplate(nameOf("Drop")));
  EXPECT_EQ(spawner->getTemplates()[1], collection->findTemplate(nameOf("Leaf")));
  // Without a collection the old templates stay.
  spawner->resolveTemplates(nullptr);
  EXPECT_EQ(spawner->getTemplates().size(), 2u);
  useTemplates("Nope");
  EXPECT_TRUE(spawner->getTemplates().empty());
  spawner->run(5000);
  EXPECT_EQ(spawner->getChildren().size(), 0u);
}

TEST_F(SpawnerTest, RateCarriesTheRemainder) {
  useTemplates("Drop");
  spawner->setObjectsPerSecRange(vector2df(4.0f, 4.0f));
  spawner->setLifeTimeRange(vector2df(10000.0f, 10000.0f));
  spawner->run(600);
  EXPECT_EQ(spawner->getChildren().size(), 2u);
  EXPECT_FLOAT_EQ(spawner->getAccumulatedTime(), 100.0f);
  spawner->run(149);
  EXPECT_EQ(spawner->getChildren().size(), 2u);
  spawner->run(1);
  EXPECT_EQ(spawner->getChildren().size(), 3u);
}

TEST_F(SpawnerTest, DefaultsSpawnOnePerSecondAtTheOriginVisible) {
  useTemplates("Drop");
  spawner->run(999);
  EXPECT_TRUE(spawner->getChildren().empty());
  spawner->run(1);
  ASSERT_EQ(spawner->getChildren().size(), 1u);
  CBaseNode* object = spawner->getChildren()[0];
  EXPECT_TRUE(object->isVisible());
  EXPECT_EQ(object->getPosition(), vector3df(0.0f, 0.0f, 0.0f));
  EXPECT_EQ(object->getRotation(), vector3df(0.0f, 0.0f, 0.0f));
  EXPECT_TRUE(object->isTemplateRoot());
}

TEST_F(SpawnerTest, StartDelayComesBeforeTheFirstPeriod) {
  useTemplates("Drop");
  spawner->setStartDelayRange(vector2df(500.0f, 500.0f));
  spawner->setEnabled(true);
  EXPECT_FLOAT_EQ(spawner->getAccumulatedTime(), -500.0f);
  spawner->run(1499);
  EXPECT_TRUE(spawner->getChildren().empty());
  spawner->run(1);
  EXPECT_EQ(spawner->getChildren().size(), 1u);
  spawner->setEnabled(false);
  EXPECT_FLOAT_EQ(spawner->getAccumulatedTime(), 0.0f);
  EXPECT_EQ(spawner->getChildren().size(), 1u);
}

TEST_F(SpawnerTest, EqualRangeEndsDrawOnlyTheTemplateChoice) {
  useTemplates("Drop;Leaf");
  CMersenneTwister* random = EngineServices::get()->getRandom();
  CMersenneTwister expected = *random;
  spawner->spawn(3);
  for (int i = 0; i < 3; ++i) expected.nextMwc();
  EXPECT_EQ(random->nextMwc(), expected.nextMwc());
}

TEST_F(SpawnerTest, RangesPlaceAndTurnObjects) {
  useTemplates("Drop");
  spawner->setXDeltaRange(vector2df(10.0f, 20.0f));
  spawner->setYDeltaRange(vector2df(-5.0f, -1.0f));
  spawner->setRotationDeltaRange(vector2df(90.0f, 180.0f));
  for (int i = 0; i < 20; ++i) {
    CBaseNode* object = spawner->spawn(1);
    ASSERT_NE(object, nullptr);
    EXPECT_GE(object->getPosition().x, 10.0f);
    EXPECT_LE(object->getPosition().x, 20.0f);
    EXPECT_GE(object->getPosition().y, -5.0f);
    EXPECT_LE(object->getPosition().y, -1.0f);
    EXPECT_GE(object->getRotation().z, 90.0f);
    EXPECT_LE(object->getRotation().z, 180.0f);
  }
  EXPECT_EQ(spawner->spawn(0), nullptr);
}

TEST_F(SpawnerTest, ObjectsLeaveWhenTheirLifetimePasses) {
  useTemplates("Drop");
  spawner->setLifeTimeRange(vector2df(1500.0f, 1500.0f));
  spawner->run(1000);  // one spawned, 1500 ms to live
  spawner->run(1000);  // 500 left; a second one spawned
  EXPECT_EQ(spawner->getChildren().size(), 2u);
  spawner->run(499);
  EXPECT_EQ(spawner->getChildren().size(), 2u);
  spawner->run(1);  // the first leaves
  EXPECT_EQ(spawner->getChildren().size(), 1u);
  EXPECT_EQ(spawner->getLivingCount(), 1u);
  // One taken away by something else is only forgotten.
  spawner->getChildren()[0]->grab();
  CBaseNode* taken = spawner->getChildren()[0];
  spawner->removeChild(taken);
  spawner->run(1000);
  EXPECT_EQ(spawner->getLivingCount(), 1u);  // the new one
  taken->drop();
}

TEST_F(SpawnerTest, PropertySetGoesOnTheTemplate) {
  useTemplates("Drop");
  CPropertyCollection* properties = new CPropertyCollection();
  PropertyHolder value;
  makeBoolProperty(value, true);
  properties->setProperty("FlipX", value);
  makeBoolProperty(value, true);
  properties->setProperty("NoSuchProperty", value);
  spawner->setObjectsProperties(properties);
  properties->drop();
  CSpriteNode* object = castToSpriteNode(spawner->spawn(1));
  ASSERT_NE(object, nullptr);
  EXPECT_TRUE(object->getFlipX());
}

TEST_F(SpawnerTest, GhostsAreLeftOutOfCopies) {
  useTemplates("Drop");
  spawner->spawn(2);
  CBaseNode* copy = spawner->clone(nullptr, nullptr);
  EXPECT_EQ(copy->getChildren().size(), 0u);
  copy->drop();
  spawner->setSpawnedObjectGhost(false);
  spawner->spawn(1);
  copy = spawner->clone(nullptr, nullptr);
  EXPECT_EQ(copy->getChildren().size(), 1u);
  copy->drop();
}

TEST_F(SpawnerTest, WritesWhatDiffersAndReadsItBack) {
  CPropertyCollection defaults;
  spawner->serialize(defaults);
  for (const char* key : {"ObjTemplate", "Enabled", "IsSpawnedObjectGhost", "ObjectsPerSecRange",
                          "ObjectsLifeTimeRange", "ObjectsSpawnStartDelayRange", "ObjectsProperties"})
    EXPECT_FALSE(defaults.hasProperty(key)) << key;

  spawner->setObjTemplate("Drop; Leaf");
  spawner->setEnabled(false);
  spawner->setSpawnedObjectGhost(false);
  spawner->setObjectsPerSecRange(vector2df(2.0f, 3.0f));
  CPropertyCollection written;
  spawner->serialize(written);
  EXPECT_EQ(written.getString("ObjTemplate"), stringc("Drop;Leaf"));

  CSpawnerNode* copy = new CSpawnerNode(nullptr, nullptr, nullptr);
  copy->deserialize(written);
  EXPECT_FALSE(copy->isEnabled());
  EXPECT_FALSE(copy->isSpawnedObjectGhost());
  EXPECT_EQ(copy->getObjectsPerSecRange(), vector2df(2.0f, 3.0f));
  EXPECT_EQ(copy->getTemplateNames().size(), 2u);
  copy->drop();

  CBaseNode* node = EngineServices::get()->getNodeFactory()->createNode(stringw(u"SpawnerNode"), nullptr);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->getTypeId(), 20);
  node->drop();
}

}  // namespace
