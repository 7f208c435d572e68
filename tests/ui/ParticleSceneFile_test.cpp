// A particle effect from files, end to end through the real content manager: a particle
// collection registers its emitters, a scene file names one in a "ParticleSystemNode" with its
// "ParticleTexture", and the shown scene pregenerates, updates on its scheduler and draws the
// particles as one mesh with the atlas page.
#include <gtest/gtest.h>

#include "engine/content/AtlasTexture.h"
#include "engine/content/ContentManager.h"
#include "engine/content/ImageTexture.h"
#include "engine/content/ParticleCollection.h"
#include "engine/content/ParticleProcessors.h"
#include "engine/core/TaskScheduler.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/SceneNode.h"
#include "engine/ui/ParticleSystemNode.h"
#include "tests/content/ContentTestSupport.h"
#include "tests/support/RecordingVideoDriver.h"

namespace quarl::scene {
namespace {

const char* kCollection = R"(<?xml version="1.0"?>
<ParticleCollection>
  <ParticleEmitter Type="PointEmitter">
    <Properties>
      <string Name="Name" Value="Sparks"/>
      <vector2d Name="PPSRange" Value="10;10"/>
      <vector2d Name="LifeTimeRange" Value="5000;5000"/>
      <vector2d Name="RadiusRange" Value="4;4"/>
      <string Name="ColorsRange" Value="ffffffff;80ff8000;00ff0000"/>
    </Properties>
  </ParticleEmitter>
</ParticleCollection>
)";

const char* kScene = R"(<?xml version="1.0"?>
<SceneNode Type="SceneNode">
  <Properties><string Name="Name" Value="FxScene"/></Properties>
  <SceneNode Type="ParticleSystemNode">
    <Properties>
      <string Name="Name" Value="Fx"/>
      <vector3d Name="Position" Value="200;100;0"/>
      <stringw Name="EmitterName" Value="Sparks"/>
      <atlasTexture Name="ParticleTexture" Value="spark.png"/>
      <int Name="PregenTime" Value="400"/>
      <bool Name="AdditiveBlending" Value="true"/>
    </Properties>
  </SceneNode>
</SceneNode>
)";

class ParticleSceneFile : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    content::installContentServices();
    content::installParticleServices();
  }
};

TEST_F(ParticleSceneFile, AnEffectFromFilesPregeneratesUpdatesAndDraws) {
  CNodeFactory* factory = new CNodeFactory();
  registerParticleSystemNode(*factory);
  test::CRecordingVideoDriver* driver = new test::CRecordingVideoDriver();
  {
    test::ContentBed bed(driver, factory);
    // The frame the scene's "spark.png" resolves to, as an atlas collection would register it.
    test::CMemoryTexture* texture = new test::CMemoryTexture(dimension2d<u32>(256, 128), video::ECF_A8R8G8B8);
    content::CImageTexture* page = new content::CImageTexture(ContentKey(), u"atlas.png", texture);
    texture->drop();
    SAtlasTexture* frame = new SAtlasTexture(ContentKey(bed.manager, stringw(u"scenes/spark.png")), page,
                                             rectf(0, 0, 0.25f, 0.5f), vector2df(), vector2df());
    ASSERT_TRUE(bed.manager->addToCache(frame));
    frame->drop();

    bed.write("scenes/ParticleCollection.xml", kCollection);
    bed.write("scenes/Fx.qscn", kScene);
    content::CParticleCollection* collection =
        content::createContent<content::CParticleCollection>(bed.manager, u"scenes/ParticleCollection.xml", false);
    ASSERT_NE(collection, nullptr);

    CBaseNode* root = dynamic_cast<CBaseNode*>(bed.manager->getContent(ContentTypes::SceneNode, u"scenes/Fx.qscn", false));
    ASSERT_NE(root, nullptr);
    CSceneNode* scene = castToSceneNode(root);
    ASSERT_NE(scene, nullptr);
    CParticleSystemNode* fx =
        nodeCast<CParticleSystemNode>(root->findChild(NameId(stringc("Fx")), 1), NodeClassId::ParticleSystem);
    ASSERT_NE(fx, nullptr);
    ASSERT_NE(fx->getEmitter(), nullptr);
    EXPECT_NE(fx->getEmitter(), collection->findEmitter("Sparks"));
    EXPECT_EQ(fx->getEmitterName(), stringw(u"Sparks"));
    EXPECT_EQ(fx->getAtlasTexture(), frame);
    EXPECT_EQ(fx->getColorStops().size(), 3u);
    EXPECT_TRUE(fx->getAdditiveBlending());
    EXPECT_EQ(fx->getPregenerationLeft(), 400);

    // Shown: the scene has its scheduler.
    core::CTaskScheduler* scheduler = new core::CTaskScheduler();
    scene->setTaskScheduler(scheduler);
    root->setSceneManager(nullptr, scene);

    array<SRenderItem> items;
    root->collectRenderItems(items);
    // 400 ms in two steps of 200 at 10 per second, on the circle of radius 4 around the node.
    ASSERT_EQ(fx->getParticles().size(), 4u);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].node, fx);
    for (const content::SParticle& p : fx->getParticles()) {
      const f32 distance = p.position.x * p.position.x + p.position.y * p.position.y;
      EXPECT_NEAR(distance, 16.0f, 1e-3f);
    }

    for (u32 step = 0; step < 20; ++step) {
      scheduler->update(30);
      items.setUsed(0);
      root->collectRenderItems(items);
    }
    EXPECT_EQ(fx->getParticles().size(), 10u);

    driver->reset();
    for (SRenderItem& item : items) item.node->render(driver, 0);
    ASSERT_EQ(driver->draws.size(), 1u);
    const test::CRecordingVideoDriver::DrawCall& draw = driver->draws[0];
    // The node's task runs before the emitter's in a step, so the newest particle waits for the
    // next update to get its quad.
    EXPECT_EQ(draw.primitiveCount, 18u);
    EXPECT_EQ(draw.primitiveType, video::EPT_TRIANGLES);
    EXPECT_EQ(draw.material.textureLayers[0].texture, page);
    EXPECT_TRUE(draw.material.additiveBlending);
    EXPECT_EQ(draw.world[12], 200.0f);
    EXPECT_EQ(draw.world[13], 100.0f);
    // Each quad is the 64 x 64 frame at the particle's scale around its position.
    const content::SParticle& first = fx->getParticles()[0];
    EXPECT_FLOAT_EQ(draw.vertices[0].position.x, first.position.x - 32.0f);
    EXPECT_EQ(draw.vertices[2].textureCoords, vector2df(0.25f, 0.5f));

    // A second request clones the cached tree: the copy has its own emitter and pregenerates anew.
    CBaseNode* second = dynamic_cast<CBaseNode*>(bed.manager->getContent(ContentTypes::SceneNode, u"scenes/Fx.qscn", false));
    ASSERT_NE(second, nullptr);
    CParticleSystemNode* fx2 =
        nodeCast<CParticleSystemNode>(second->findChild(NameId(stringc("Fx")), 1), NodeClassId::ParticleSystem);
    ASSERT_NE(fx2, nullptr);
    ASSERT_NE(fx2->getEmitter(), nullptr);
    EXPECT_NE(fx2->getEmitter(), fx->getEmitter());
    EXPECT_EQ(fx2->getPregenerationLeft(), 400);
    EXPECT_EQ(fx2->getParticles().size(), 0u);

    second->drop();
    root->drop();
    scheduler->drop();
    collection->drop();
    page->drop();
  }
  driver->drop();
  factory->drop();
}

}  // namespace
}  // namespace quarl::scene
