// The spawner: rate and carried time, start delay, template names, lifetimes, ghosts and its
// properties.
#include "engine/ui/SpawnerNode.h"

#include <gtest/gtest.h>

#include "engine/core/ContentPropertyData.h"
#include "engine/core/EngineServices.h"
#include "engine/core/PropertyCollection.h"
#include "engine/core/PropertyData.h"
#include "engine/core/Random.h"
#include "engine/core/TaskScheduler.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/SceneNode.h"
#include "engine/scene/TemplateCollectionNode.h"
#include "engine/ui/SpriteNode.h"
#include "engine/ui/UIServices.h"

using namespace quarl;
using namespace quarl::scene;

namespace {

NameId nameOf(const char* text) { return NameId(stringc(text)); }

// Each test gets a collection holding two hidden sprite templates named Drop and Leaf, and a
// spawner with no parent or scene. Spawned copies come out visible even though their patterns are
// hidden.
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
      // The collection keeps its own reference to each pattern, so the creator's reference is
      // given up here.
      pattern->drop();
    }
    spawner = new CSpawnerNode(nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    spawner->drop();
    collection->drop();
  }
  // Setting the names alone spawns nothing. resolveTemplates must look them up in a collection
  // before run or spawn has anything to copy.
  void useTemplates(const char* text) {
    spawner->setObjTemplate(stringc(text));
    spawner->resolveTemplates(collection);
  }

  CTemplateCollectionNode* collection = nullptr;
  CSpawnerNode* spawner = nullptr;
};

TEST_F(SpawnerTest, NamesAreTrimmedAndMissingTemplatesSkipped) {
  // The names are trimmed of spaces, tabs and line ends, and the empty entry between ";;" is
  // dropped, leaving Drop, Nope and Leaf. Nope has no template, so only two templates remain, in
  // the order written.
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
  // With no resolved template, even five seconds of running adds no child.
  spawner->run(5000);
  EXPECT_EQ(spawner->getChildren().size(), 0u);
}

TEST_F(SpawnerTest, RateCarriesTheRemainder) {
  useTemplates("Drop");
  // Four objects a second gives a 250 ms period. A 600 ms run spawns two and carries 100 ms, so
  // 149 more (249 in all) is still short and the next 1 ms reaches 250 for the third.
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
  // The default rate is one per second: 999 ms spawns nothing and the 1000th ms spawns the first
  // object.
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
  // Enabling starts the carried time at minus the delay, so the first object needs 500 + 1000 =
  // 1500 ms. Disabling resets the carried time to 0 but keeps the objects already spawned.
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
  // With every range's ends equal, each object draws only one number, for its template choice.
  // Three spawns therefore advance the generator exactly three draws.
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
  // Asking for zero objects answers null.
  EXPECT_EQ(spawner->spawn(0), nullptr);
}

TEST_F(SpawnerTest, ObjectsLeaveWhenTheirLifetimePasses) {
  useTemplates("Drop");
  // The first object spawns at 1000 ms with 1500 ms to live and the second at 2000 ms. The first
  // leaves at 2500 ms, after 499 + 1 more.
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

// The scheduler's reference to the task is what runs it: the spawner joins its scene's
// scheduler on the first collection and is driven by its 30 ms updates from then on.
class SpawnerInSceneTest : public SpawnerTest {
protected:
  // The scene is given the scheduler and set as its own scene before the spawner is added. The
  // spawner has no scheduler until the scene is collected.
  void SetUp() override {
    SpawnerTest::SetUp();
    scheduler = new core::CTaskScheduler();
    scene = new CSceneNode(nullptr, nullptr, nullptr);
    scene->setTaskScheduler(scheduler);
    scene->setSceneManager(nullptr, scene);
    scene->addChild(spawner);
    useTemplates("Drop");
  }
  void TearDown() override {
    scene->drop();
    scheduler->drop();
    SpawnerTest::TearDown();
  }
  // Collecting render items is what enrols the spawner in the scene's scheduler.
  void collect() {
    items.setUsed(0);
    scene->collectRenderItems(items);
  }
  // steps updates of 30 ms each.
  void advance(int steps) {
    for (int i = 0; i < steps; ++i) scheduler->update(30);
  }

  core::CTaskScheduler* scheduler = nullptr;
  CSceneNode* scene = nullptr;
  array<SRenderItem> items;
};

TEST_F(SpawnerInSceneTest, RunsFromItsScenesSchedulerAndStandsStillWithIt) {
  EXPECT_EQ(spawner->getScheduler(), nullptr);
  // Forty updates before the first collection spawn nothing.
  advance(40);
  EXPECT_TRUE(spawner->getChildren().empty()) << "not in a scheduler before the first collection";
  collect();
  EXPECT_EQ(spawner->getScheduler(), scheduler);
  // After collection, 33 updates are 990 ms and the 34th reaches 1020 ms, spawning one object and
  // carrying 20 ms. A disabled scheduler runs nothing, and once enabled again 990 + 20 = 1010 ms
  // gives the second.
  advance(33);  // 990 ms
  EXPECT_TRUE(spawner->getChildren().empty());
  advance(1);  // 1020 ms
  EXPECT_EQ(spawner->getChildren().size(), 1u);
  scheduler->setEnabled(false);
  advance(100);
  EXPECT_EQ(spawner->getChildren().size(), 1u);
  scheduler->setEnabled(true);
  advance(33);  // 990 ms since the last run, 20 ms carried
  EXPECT_EQ(spawner->getChildren().size(), 2u);
}

TEST_F(SpawnerInSceneTest, ADisabledSpawnerStillLetsItsObjectsExpire) {
  // The object spawned at the 34th update ages from that update: 19 more updates are 570 ms and
  // the 20th reaches 600 ms, removing it even though the spawner is disabled.
  spawner->setLifeTimeRange(vector2df(600.0f, 600.0f));
  collect();
  advance(34);  // one object, 600 ms to live
  ASSERT_EQ(spawner->getChildren().size(), 1u);
  spawner->setEnabled(false);
  collect();
  advance(19);  // 570 ms
  EXPECT_EQ(spawner->getChildren().size(), 1u);
  advance(1);
  EXPECT_TRUE(spawner->getChildren().empty());
  EXPECT_EQ(spawner->getLivingCount(), 0u);
  // Nothing new comes, and with nothing left to age the task leaves the scheduler.
  advance(100);
  collect();
  EXPECT_TRUE(spawner->getChildren().empty());
  EXPECT_EQ(spawner->getScheduler(), nullptr);
}

// A seeded generator gives the same objects every run: template choice, y, x, then the angle.
TEST_F(SpawnerTest, ASeededSpawnerPlacesObjectsAtKnownPositions) {
  useTemplates("Drop;Leaf");
  spawner->setXDeltaRange(vector2df(10.0f, 20.0f));
  spawner->setYDeltaRange(vector2df(-5.0f, -1.0f));
  spawner->setRotationDeltaRange(vector2df(0.0f, 360.0f));
  CMersenneTwister* random = EngineServices::get()->getRandom();
  *random = CMersenneTwister();
  // Resetting and seeding the shared generator fixes its stream. Each spawn draws the template
  // choice, then y, x and the angle, and any change to that order or number of draws changes the
  // expected values below.
  random->seed(20240611u);
  struct Golden {
    const char* name;
    f32 x, y, angle;
  };
  const Golden golden[] = {{"Drop", 14.9801655f, -3.53459191f, 217.984863f},
                           {"Drop", 15.6677628f, -1.0664947f, 146.287796f},
                           {"Leaf", 15.2449617f, -3.69354677f, 65.1172791f},
                           {"Drop", 14.8396854f, -1.25641179f, 178.600449f}};
  for (const Golden& g : golden) {
    CBaseNode* object = spawner->spawn(1);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->getName(), nameOf(g.name));
    EXPECT_EQ(object->getPosition(), vector3df(g.x, g.y, 0.0f)) << g.x;
    EXPECT_EQ(object->getRotation(), vector3df(0.0f, 0.0f, g.angle)) << g.angle;
  }
}

TEST_F(SpawnerTest, PropertySetGoesOnTheTemplate) {
  useTemplates("Drop");
  CPropertyCollection* properties = new CPropertyCollection();
  PropertyHolder value;
  makeBoolProperty(value, true);
  properties->setProperty("FlipX", value);
  makeBoolProperty(value, true);
  properties->setProperty("NoSuchProperty", value);
  // The property set is applied to each spawned copy: FlipX takes effect and the unknown key is
  // passed over. The spawner keeps its own reference, so the collection can be dropped first.
  spawner->setObjectsProperties(properties);
  properties->drop();
  CSpriteNode* object = castToSpriteNode(spawner->spawn(1));
  ASSERT_NE(object, nullptr);
  EXPECT_TRUE(object->getFlipX());
}

TEST_F(SpawnerTest, GhostsAreLeftOutOfCopies) {
  useTemplates("Drop");
  // Spawned objects are ghosts by default, and clone leaves them out. Turning ghosts off only
  // affects later spawns, so the copy holds just the third object.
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
  // None of these keys is written while it still has its default value.
  for (const char* key : {"ObjTemplate", "Enabled", "IsSpawnedObjectGhost", "ObjectsPerSecRange",
                          "ObjectsLifeTimeRange", "ObjectsSpawnStartDelayRange", "ObjectsProperties"})
    EXPECT_FALSE(defaults.hasProperty(key)) << key;

  spawner->setObjTemplate("Drop; Leaf");
  spawner->setEnabled(false);
  spawner->setSpawnedObjectGhost(false);
  spawner->setObjectsPerSecRange(vector2df(2.0f, 3.0f));
  CPropertyCollection written;
  spawner->serialize(written);
  // The names are written back trimmed and joined with ";".
  EXPECT_EQ(written.getString("ObjTemplate"), stringc("Drop;Leaf"));

  CSpawnerNode* copy = new CSpawnerNode(nullptr, nullptr, nullptr);
  copy->deserialize(written);
  EXPECT_FALSE(copy->isEnabled());
  EXPECT_FALSE(copy->isSpawnedObjectGhost());
  EXPECT_EQ(copy->getObjectsPerSecRange(), vector2df(2.0f, 3.0f));
  EXPECT_EQ(copy->getTemplateNames().size(), 2u);
  copy->drop();

  // The factory builds the spawner from its type name alone.
  CBaseNode* node = EngineServices::get()->getNodeFactory()->createNode(stringw(u"SpawnerNode"), nullptr);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->getTypeId(), 20);
  node->drop();
}

}  // namespace
