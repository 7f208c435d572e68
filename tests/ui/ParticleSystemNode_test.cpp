// The particle-system node: particle updates (removal, colour stops, growth), quads and their
// frame size, coordinates with and without Global, pregeneration, freezing, hit tests, tasks on
// the scene's scheduler, emitters by name through the real content manager, and scene-file keys.
#include "engine/ui/ParticleSystemNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/AtlasTexture.h"
#include "engine/content/ContentManager.h"
#include "engine/content/ImageTexture.h"
#include "engine/content/ParticleCollection.h"
#include "engine/content/ParticleEmitter.h"
#include "engine/content/ParticleProcessors.h"
#include "engine/core/ContentPropertyData.h"
#include "engine/core/PropertyDataTypes.h"
#include "engine/core/TaskScheduler.h"
#include "engine/scene/SceneNode.h"
#include "tests/content/ContentTestSupport.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/RecordingVideoDriver.h"

namespace quarl::scene {
namespace {

using content::CPointEmitter;
using content::SParticle;

// A texture whose driver rounded it up: the image inside is smaller than the texture.
class PaddedTexture : public test::CMemoryTexture {
public:
  // The base texture gets the 512 x 256 texture size while the 256 x 128 image size is kept apart,
  // so a texture larger than its image can be built for the frame-size checks.
  PaddedTexture(const dimension2d<u32>& image, const dimension2d<u32>& texture)
      : CMemoryTexture(texture, video::ECF_A8R8G8B8), image(image) {}
  // Reports the smaller image size instead of the texture's own size; quads are expected to be
  // sized from this value.
  dimension2d<u32> getImageSize() const override { return image; }

private:
  dimension2d<u32> image;
};

// A page of a 256 x 128 image in a 512 x 256 texture, and a frame of a quarter of its width
// and half its height: 64 x 64 image pixels.
struct Frame {
  // The image page that owns the padded texture; the same page is expected as the material's
  // texture layer.
  content::CImageTexture* page;
  // The frame on the page, handed to nodes as their atlas texture.
  SAtlasTexture* atlas;
  Frame() {
    // A 256 x 128 image inside a 512 x 256 texture, so frame sizes taken from the texture would
    // come out twice as large.
    PaddedTexture* texture = new PaddedTexture(dimension2d<u32>(256, 128), dimension2d<u32>(512, 256));
    page = new content::CImageTexture(ContentKey(), u"page.png", texture);
    // The local reference is released once the page has been built from the texture.
    texture->drop();
    // The rect spans x 0.25 to 0.5 and y 0 to 0.5: 0.25 x 256 = 64 and 0.5 x 128 = 64 image
    // pixels. The key has no content manager.
    atlas = new SAtlasTexture(ContentKey(nullptr, stringw(u"spark.png")), page,
                              rectf(0.25f, 0.0f, 0.5f, 0.5f), vector2df(), vector2df());
  }
  // Drops the frame before the page it points into.
  ~Frame() {
    atlas->drop();
    page->drop();
  }
};

// Value-initialising the struct zeroes every field not set below, so age, velocity, angle, grow
// times and colour speed all start at 0.
SParticle particleAt(f32 x, f32 y, u32 lifeTime) {
  SParticle p{};
  p.position = vector2df(x, y);
  p.scale = 1.0f;
  p.startScale = 1.0f;
  p.color = SColorf(1, 1, 1, 1);
  p.lifeTime = lifeTime;
  return p;
}

// A shown scene with its scheduler, and a particle node in it.
class ParticleNodeTest : public ::testing::Test {
protected:
  // Builds a scene that is its own scene manager and has a scheduler, so its children can find
  // that scheduler when render items are collected.
  void SetUp() override {
    scheduler = new core::CTaskScheduler();
    scene = new CSceneNode(nullptr, nullptr, nullptr);
    scene->setTaskScheduler(scheduler);
    scene->setSceneManager(nullptr, scene);
    node = new CParticleSystemNode(nullptr, scene, nullptr);
    // The scene, as parent, keeps the node alive; only the scene is dropped in TearDown.
    node->drop();
    node->setAtlasTexture(frame.atlas);
    // Computes world transforms once so the node has a world matrix before any test draws or
    // hit-tests.
    scene->refreshWorldTransform();
  }
  // Dropping the scene releases the node with it; the scheduler is released afterwards.
  void TearDown() override {
    scene->drop();
    scheduler->drop();
  }

  // An emitter that makes particles slowly enough to count: 10 per second, 1 to 2 s of life.
  CPointEmitter* makeEmitter() {
    // An emitter with an empty key, so it is not tied to any content manager; only the lifetime
    // range is set, to 5000 ms.
    CPointEmitter* emitter = new CPointEmitter(ContentKey());
    emitter->setLifeTimeRange(vector2df(5000, 5000));
    return emitter;
  }

  // Clears the reused item array before collecting again. Collection is also what joins tasks to
  // the scene's scheduler and starts pregeneration.
  void collect() {
    items.setUsed(0);
    scene->collectRenderItems(items);
  }

  Frame frame;
  core::CTaskScheduler* scheduler = nullptr;
  CSceneNode* scene = nullptr;
  CParticleSystemNode* node = nullptr;
  array<SRenderItem> items;
};

// A lifetime of 0 expires on the first update. Of three particles only the middle one survives,
// and its single quad is two triangles.
TEST_F(ParticleNodeTest, ALifetimeOfZeroIsRemovedBeforeItIsDrawn) {
  node->getParticles().push_back(particleAt(1, 1, 0));
  node->getParticles().push_back(particleAt(2, 2, 1000));
  node->getParticles().push_back(particleAt(3, 3, 0));
  EXPECT_TRUE(node->run(30));
  ASSERT_EQ(node->getParticles().size(), 1u);
  EXPECT_EQ(node->getParticles()[0].position.x, 2.0f);
  EXPECT_EQ(node->getMeshBuffer().primitiveCount, 2u);
  // With nothing left the task leaves its scheduler.
  node->getParticles()[0].lifeTime = 10;
  EXPECT_TRUE(node->run(30));
  EXPECT_EQ(node->getMeshBuffer().primitiveCount, 0u);
  EXPECT_FALSE(node->run(30));
}

// The first particle expires and is removed. The second one, which takes its place, must still be
// aged in the same pass instead of being skipped.
TEST_F(ParticleNodeTest, TheMovedParticleIsUpdatedInTheSamePass) {
  node->getParticles().push_back(particleAt(0, 0, 10));
  SParticle moving = particleAt(0, 0, 1000);
  moving.velocity = vector2df(100, 0);
  node->getParticles().push_back(moving);
  node->run(30);
  ASSERT_EQ(node->getParticles().size(), 1u);
  EXPECT_EQ(node->getParticles()[0].age, 30u);
  // 100 units per second over 30 ms: 100 x 30 / 1000 = 3.
  EXPECT_FLOAT_EQ(node->getParticles()[0].position.x, 3.0f);
}

// The stops are spread evenly over the lifetime. With age 470 plus a 30 ms step the particle is at
// 500 of 1000 ms, exactly the middle stop.
TEST_F(ParticleNodeTest, ThreeColourStopsGiveTheMiddleStopAtHalfLife) {
  RefHolder<CPointEmitter> emitter(makeEmitter());
  emitter->getColorsRange().push_back(SColor(0xFF000000u));
  emitter->getColorsRange().push_back(SColor(0x80FF4020u));
  emitter->getColorsRange().push_back(SColor(0x00FFFFFFu));
  node->setEmitter(emitter.get());
  ASSERT_EQ(node->getColorStops().size(), 3u);
  SParticle p = particleAt(0, 0, 1000);
  p.age = 470;
  node->getParticles().push_back(p);
  node->run(30);
  EXPECT_EQ(node->getParticles()[0].color.toSColor(), SColor(0x80FF4020u));
  // A quarter of the way: halfway between the first two stops, truncated.
  node->getParticles()[0].age = 220;
  node->run(30);
  EXPECT_EQ(node->getParticles()[0].color.toSColor(), SColor(0xBF7F2010u));
}

TEST_F(ParticleNodeTest, WithoutStopsColoursRunByTheirSpeed) {
  // The first pass has no colour stops and the second has a single stop. Both must leave the
  // colour to its speed.
  for (u32 stops = 0; stops < 2; ++stops) {
    node->getParticles().setUsed(0);
    RefHolder<CPointEmitter> emitter(makeEmitter());
    if (stops) emitter->getColorsRange().push_back(SColor(0xFF00FF00u));
    node->setEmitter(emitter.get());
    SParticle p = particleAt(0, 0, 1000);
    p.color = SColorf(1, 0, 0, 1);
    p.colorSpeed = SColorf(-1, 1, 0, -0.5f);
    node->getParticles().push_back(p);
    // Half a second applies half of each speed: red 1 - 0.5, green 0 + 0.5, alpha 1 - 0.25.
    node->run(500);
    const SColorf& c = node->getParticles()[0].color;
    EXPECT_FLOAT_EQ(c.r, 0.5f) << stops;
    EXPECT_FLOAT_EQ(c.g, 0.5f) << stops;
    EXPECT_FLOAT_EQ(c.a, 0.75f) << stops;
  }
}

// Grows over a 500 ms start-scale time to a scale of 1. At 1000 particles per second a 1 ms
// emitter run yields the one particle that is then followed.
TEST_F(ParticleNodeTest, GrowsFromZeroToItsScaleOverTheGrowTime) {
  RefHolder<CPointEmitter> emitter(makeEmitter());
  emitter->getSettings().startScaleTimeRange = vector2df(500, 500);
  emitter->getSettings().scaleRange = vector2df(1, 1);
  emitter->setLifeTimeRange(vector2df(2000, 2000));
  emitter->setPPSRange(vector2df(1000, 1000));
  node->setEmitter(emitter.get());
  emitter->run(1);
  ASSERT_EQ(node->getParticles().size(), 1u);
  node->run(30);
  // The first step starts from the full grow time left, so the scale is still 0.
  EXPECT_EQ(node->getParticles()[0].scale, 0.0f);
  f32 previous = 0.0f;
  u32 elapsed = 30;
  // Sixteen more 30 ms steps bring the elapsed time to 510, past the 500 ms grow time. The scale
  // must rise on every step and end at exactly 1.
  while (elapsed < 510) {
    node->run(30);
    elapsed += 30;
    const f32 scale = node->getParticles()[0].scale;
    EXPECT_GT(scale, previous) << elapsed;
    previous = scale;
  }
  EXPECT_EQ(node->getParticles()[0].scale, 1.0f);
  node->run(30);
  // A long step after growth has ended must not push the scale past its end value.
  node->run(900);
  EXPECT_EQ(node->getParticles()[0].scale, 1.0f);
}

// A grow time of whole update steps: the step that uses up the time exactly (left 0) ends the
// growth at the full scale, and the scale stays there.
TEST_F(ParticleNodeTest, AGrowTimeOfWholeStepsEndsAtTheFullScale) {
  // Grow time 90 ms in steps of 30: three steps use it up exactly.
  SParticle p = particleAt(0, 0, 10000);
  p.startScale = 2.0f;
  p.scale = 0.0f;
  p.growTime = 90.0f;
  p.growTimeLeft = 90.0f;
  node->getParticles().push_back(p);
  std::vector<f32> scales;
  for (int i = 0; i < 5; ++i) {
    node->run(30);
    scales.push_back(node->getParticles()[0].scale);
  }
  // The scale comes from the time left before each step: 90 left gives 0, 60 left gives (1 -
  // 60/90) x 2. The step that takes the time left to 0 sets the full start scale of 2, and the
  // scale stays there.
  EXPECT_EQ(scales, (std::vector<f32>{0.0f, (1.0f - 60.0f / 90.0f) * 2.0f, 2.0f, 2.0f, 2.0f}));
  EXPECT_EQ(node->getParticles()[0].growTimeLeft, 0.0f);
}

TEST_F(ParticleNodeTest, QuadsSpanTheFrameInImagePixelsTurnedByTheAngle) {
  // A grey tint of 80 per channel, spread to the node's world colour before the mesh is built.
  node->setTintColor(SColor(0xFF808080u));
  scene->updateWorldColor();
  SParticle p = particleAt(100, 50, 1000);
  p.scale = 0.5f;
  p.color = SColorf(SColor(0xFFFF0000u));
  node->getParticles().push_back(p);
  SParticle turned = particleAt(0, 0, 1000);
  turned.angle = 90.9f;  // truncated to 90 degrees
  node->getParticles().push_back(turned);
  // A step of 0 ms builds the mesh without ageing the particles.
  node->run(0);

  const video::CMeshBuffer2D& mesh = node->getMeshBuffer();
  ASSERT_EQ(mesh.vertices.size(), 8u);
  ASSERT_EQ(mesh.indices.size(), 12u);
  // 64 x 64 image pixels at half scale: 32 x 32 around (100, 50).
  const f32 expected[4][2] = {{84, 34}, {116, 34}, {116, 66}, {84, 66}};
  for (u32 i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(mesh.vertices[i].position.x, expected[i][0]) << i;
    EXPECT_FLOAT_EQ(mesh.vertices[i].position.y, expected[i][1]) << i;
    EXPECT_EQ(mesh.vertices[i].position.z, 0.0f);
    // The red particle colour times the 80 grey tint gives red 80 with full alpha.
    EXPECT_EQ(mesh.vertices[i].color, SColor(0xFF800000u));
  }
  // The frame rect's corners in the same order as the positions: x 0.25 to 0.5, y 0 to 0.5.
  const vector2df uv[4] = {{0.25f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.5f}, {0.25f, 0.5f}};
  for (u32 i = 0; i < 4; ++i) EXPECT_EQ(mesh.vertices[4 + i].textureCoords, uv[i]) << i;
  // Turned by 90 degrees, the top-left corner (-32, -32) goes to (32, -32).
  EXPECT_FLOAT_EQ(mesh.vertices[4].position.x, 32.0f);
  EXPECT_FLOAT_EQ(mesh.vertices[4].position.y, -32.0f);
  // Two triangles per quad, 0-1-2 and 0-2-3, with the second quad's indices offset by its 4
  // vertices.
  const u16 indices[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
  for (u32 i = 0; i < 12; ++i) EXPECT_EQ(mesh.indices[i], indices[i]);

  // The mesh keeps its largest size; only the live quads are drawn.
  node->getParticles().setUsed(1);
  node->run(0);
  EXPECT_EQ(mesh.vertices.size(), 8u);
  EXPECT_EQ(mesh.primitiveCount, 2u);

  // A new frame rewrites the texture coordinates of every quad already made.
  SAtlasTexture* other = new SAtlasTexture(ContentKey(), frame.page, rectf(0, 0, 0.125f, 0.25f), vector2df(), vector2df());
  node->setAtlasTexture(other);
  other->drop();
  EXPECT_EQ(mesh.vertices[6].textureCoords, vector2df(0.125f, 0.25f));
  EXPECT_EQ(node->getMaterial().textureLayers[0].texture, frame.page);
}

// Expects the node's material as built before any setter runs, apart from the page that SetUp's
// atlas texture supplies.
TEST_F(ParticleNodeTest, MaterialDefaults) {
  const video::SMaterial& m = node->getMaterial();
  EXPECT_EQ(m.materialType, video::EMT_SPRITE_COLOR_MODULATE);
  EXPECT_EQ(m.textureLayerCount, 1u);
  EXPECT_FALSE(m.lighting);
  EXPECT_EQ(m.depthTest, video::ECFN_OFF);
  EXPECT_FALSE(m.depthWrite);
  EXPECT_FALSE(m.gouraudShading);
  EXPECT_TRUE(m.textureLayers[0].bilinearFilter);
  EXPECT_TRUE(m.textureLayers[0].trilinearFilter);
  EXPECT_FALSE(m.additiveBlending);
  EXPECT_EQ(m.textureLayers[0].texture, frame.page);
}

// With Global off, particles are kept in the node's own space. Emission starts at the origin and
// the node's transform is applied when drawing.
TEST_F(ParticleNodeTest, WithGlobalOffParticlesMoveWithTheNode) {
  RefHolder<CPointEmitter> emitter(makeEmitter());
  emitter->setPPSRange(vector2df(1000, 1000));
  node->setEmitter(emitter.get());
  node->setPosition(vector3df(40, 30, 5));
  scene->refreshWorldTransform();
  // Collection first joins the tasks to the scheduler. Then 30 ms at 1000 per second produces
  // particles.
  collect();
  scheduler->update(30);
  ASSERT_GT(node->getParticles().size(), 0u);
  EXPECT_EQ(node->getEmissionOrigin(), vector3df());
  EXPECT_EQ(node->getParticles()[0].position, vector2df(0, 0));

  test::CRecordingVideoDriver driver;
  node->render(&driver, 0);
  ASSERT_EQ(driver.draws.size(), 1u);
  // World entries 12 and 13 carry the node's x and y. Entry 14 is expected to be 0 even though the
  // node's z is 5.
  EXPECT_EQ(driver.draws[0].world[12], 40.0f);
  EXPECT_EQ(driver.draws[0].world[13], 30.0f);
  EXPECT_EQ(driver.draws[0].world[14], 0.0f);
  EXPECT_EQ(driver.draws[0].primitiveCount, node->getMeshBuffer().primitiveCount);
  EXPECT_EQ(driver.draws[0].material.materialType, video::EMT_SPRITE_COLOR_MODULATE);
  // The world transform is set back afterwards.
  EXPECT_TRUE(driver.getTransform(video::ETS_WORLD).isIdentity());
}

// With Global on, particles are born at the node's world position and keep it after the node
// moves. They are then drawn with an identity world matrix.
TEST_F(ParticleNodeTest, WithGlobalOnParticlesStayWhereTheyWereBorn) {
  RefHolder<CPointEmitter> emitter(makeEmitter());
  emitter->setPPSRange(vector2df(100, 100));
  node->setGlobal(true);
  // Set while the node's transform is not computed yet, as scene reading does: the first
  // drawing still starts the particles at the node.
  node->setPosition(vector3df(40, 30, 0));
  node->setEmitter(emitter.get());
  collect();
  scheduler->update(30);
  scheduler->update(30);
  // Two 30 ms steps at 100 per second: 60 / 1000 x 100 = 6 particles.
  ASSERT_EQ(node->getParticles().size(), 6u);
  EXPECT_EQ(node->getParticles()[0].position, vector2df(40, 30));

  // Only a collection comes between the move and the next update. The newest particle must start
  // at the new position while the oldest keeps its old one.
  node->setPosition(vector3df(100, 0, 0));
  collect();
  scheduler->update(30);
  EXPECT_EQ(node->getParticles()[0].position, vector2df(40, 30));
  EXPECT_EQ(node->getParticles().getLast().position, vector2df(100, 0));

  test::CRecordingVideoDriver driver;
  node->render(&driver, 0);
  ASSERT_EQ(driver.draws.size(), 1u);
  EXPECT_TRUE(driver.draws[0].world.isIdentity());
}

// With a named global parent, particles live in that ancestor's coordinates. Here that is the
// node's position plus the middle node's: (1+5, 2+6) = (6, 8).
TEST_F(ParticleNodeTest, GlobalParentHoldsTheParticlesInItsCoordinates) {
  CBaseNode* holder = new CBaseNode(nullptr, scene, nullptr);
  holder->drop();
  holder->setName(NameId(stringc("Holder")));
  holder->setPosition(vector3df(100, 200, 0));
  CBaseNode* middle = new CBaseNode(nullptr, holder, nullptr);
  middle->drop();
  middle->setPosition(vector3df(5, 6, 0));
  // Moves the particle node from the scene to the middle node.
  middle->addChild(node);
  node->setPosition(vector3df(1, 2, 0));
  node->setGlobal(true);
  node->setGlobalParentName(NameId(stringc("Holder")));
  scene->refreshWorldTransform();
  EXPECT_EQ(node->getEmissionOrigin(), vector3df(6, 8, 0));

  node->getParticles().push_back(particleAt(0, 0, 1000));
  node->run(0);
  test::CRecordingVideoDriver driver;
  node->render(&driver, 0);
  ASSERT_EQ(driver.draws.size(), 1u);
  // Drawing uses the named ancestor's world matrix as the world transform.
  EXPECT_EQ(driver.draws[0].world, holder->getWorldMatrix());

  // A name no ancestor has gives world coordinates.
  node->setGlobalParentName(NameId(stringc("Nobody")));
  // With no matching ancestor the origin is the full world position: 100 + 5 + 1 = 106 and 200 + 6
  // + 2 = 208.
  EXPECT_EQ(node->getEmissionOrigin(), vector3df(106, 208, 0));
}

// Pregeneration is rounded up to whole 200 ms steps: 1000 ms is 5 steps and 10 particles, 450 ms
// is 3 steps (600 ms) and 6 particles, and 0 runs nothing.
TEST_F(ParticleNodeTest, PregenerationRunsOnceInStepsOf200Ms) {
  struct Case {
    s32 pregen;
    u32 particles;  // 10 per second over whole 200 ms steps
  };
  const Case cases[] = {{1000, 10}, {450, 6}, {0, 0}};
  for (const Case& c : cases) {
    CParticleSystemNode* fresh = new CParticleSystemNode(nullptr, scene, nullptr);
    fresh->drop();
    fresh->setAtlasTexture(frame.atlas);
    RefHolder<CPointEmitter> emitter(makeEmitter());
    fresh->setEmitter(emitter.get());
    fresh->setPregenTime(c.pregen);
    collect();
    EXPECT_EQ(fresh->getParticles().size(), c.particles) << c.pregen;
    EXPECT_EQ(fresh->getPregenerationLeft(), 0);
    if (c.particles) {
      // The integer form of rounding up: (450 + 199) / 200 = 3, and 3 x 200 = 600 ms as the oldest
      // particle's age.
      EXPECT_EQ(fresh->getParticles()[0].age, static_cast<u32>((c.pregen + 199) / 200 * 200));
    }
    collect();
    // A second collection must not pregenerate again, because the time left is already 0.
    EXPECT_EQ(fresh->getParticles().size(), c.particles) << "once only";
    // Takes the node out of the scene so the next case starts with only its own node.
    scene->removeChild(fresh);
  }
}

// A huge PregenTime must not freeze the first frame: the simulation stops at its cap, says so,
// and a time below the cap runs whole without a word.
TEST_F(ParticleNodeTest, PregenerationIsCappedAndTheCapIsLogged) {
  struct Case {
    s32 pregen;
    u32 simulatedMs;
    bool logged;
  };
  // Every time above 60000 ms stops at 60000 and is logged, including the largest s32. Times up to
  // and including 60000 run whole with no log entry.
  const Case cases[] = {{2000000, 60000, true}, {0x7FFFFFFF, 60000, true}, {60001, 60000, true},
                        {60000, 60000, false}, {59999, 60000, false}, {1000, 1000, false}};
  for (const Case& c : cases) {
    test::LogCapture log;
    CParticleSystemNode* fresh = new CParticleSystemNode(nullptr, scene, nullptr);
    fresh->drop();
    fresh->setAtlasTexture(frame.atlas);
    // A particle that outlives any pregeneration counts the simulated time in its age.
    fresh->getParticles().push_back(particleAt(0, 0, 0xFFFFFFFFu));
    RefHolder<CPointEmitter> emitter(makeEmitter());
    fresh->setEmitter(emitter.get());
    fresh->setPregenTime(c.pregen);
    collect();
    ASSERT_FALSE(fresh->getParticles().empty());
    EXPECT_EQ(fresh->getParticles()[0].age, c.simulatedMs) << c.pregen;
    EXPECT_EQ(fresh->getPregenerationLeft(), 0);
    // The log entry is expected to name the PregenTime key.
    EXPECT_EQ(log.contains("PregenTime"), c.logged) << c.pregen;
    scene->removeChild(fresh);
  }
}

// A clone copies settings but not particles. It gets its own emitter bound to its own particle
// array, and its pregeneration time is pending again.
TEST_F(ParticleNodeTest, ACloneGetsItsOwnEmitterAndPregeneratesAgain) {
  RefHolder<CPointEmitter> emitter(makeEmitter());
  emitter->getColorsRange().push_back(SColor(0xFF112233u));
  node->setEmitter(emitter.get());
  node->setPregenTime(400);
  node->setGlobal(true);
  node->setAdditiveBlending(true);
  collect();
  ASSERT_EQ(node->getParticles().size(), 4u);

  // The copy is made a child of the scene, so collecting the scene reaches it.
  CParticleSystemNode* copy = static_cast<CParticleSystemNode*>(node->clone(scene, nullptr));
  EXPECT_EQ(copy->getParticles().size(), 0u);
  ASSERT_NE(copy->getEmitter(), nullptr);
  EXPECT_NE(copy->getEmitter(), node->getEmitter());
  EXPECT_EQ(copy->getEmitter()->getParticleArray(), &copy->getParticles());
  EXPECT_EQ(copy->getPregenerationLeft(), 400);
  EXPECT_TRUE(copy->isGlobal());
  EXPECT_TRUE(copy->getAdditiveBlending());
  EXPECT_EQ(copy->getAtlasTexture(), frame.atlas);
  EXPECT_EQ(copy->getColorStops().size(), 1u);
  collect();
  // Pregenerating the copy fills only the copy; the original keeps its 4 particles.
  EXPECT_EQ(copy->getParticles().size(), 4u);
  EXPECT_EQ(node->getParticles().size(), 4u);
}

// Neither task has a scheduler until the first collection, which joins both the node's and the
// emitter's to the scene's scheduler.
TEST_F(ParticleNodeTest, TasksJoinTheScenesSchedulerOnTheFirstCollection) {
  RefHolder<CPointEmitter> emitter(makeEmitter());
  node->setEmitter(emitter.get());
  EXPECT_EQ(node->getScheduler(), nullptr);
  EXPECT_EQ(emitter->getScheduler(), nullptr);
  collect();
  EXPECT_EQ(node->getScheduler(), scheduler);
  EXPECT_EQ(emitter->getScheduler(), scheduler);

  // Disabling the emitter takes it off the scheduler at once, and later collections do not add it
  // back. Enabling it again rejoins at once, because the scheduler is known by then.
  node->setEmitterEnabled(false);
  EXPECT_EQ(emitter->getScheduler(), nullptr);
  collect();
  EXPECT_EQ(emitter->getScheduler(), nullptr);
  node->setEmitterEnabled(true);
  EXPECT_EQ(emitter->getScheduler(), scheduler);

  // Replacing the emitter takes the old one off the scheduler.
  node->setEmitter(nullptr);
  EXPECT_EQ(emitter->getScheduler(), nullptr);
  // A count of 1 means only the RefHolder still holds the old emitter; the node has released its
  // reference.
  EXPECT_EQ(emitter->getReferenceCount(), 1);
}

// A disabled node is not put on the scheduler, so 300 ms pass without moving the particle. It is
// still collected for drawing.
TEST_F(ParticleNodeTest, DisabledNodesFreezeButStillDraw) {
  RefHolder<CPointEmitter> emitter(makeEmitter());
  SParticle p = particleAt(0, 0, 5000);
  p.velocity = vector2df(10, 0);
  node->getParticles().push_back(p);
  node->setEnabled(false);
  node->setEmitterEnabled(false);
  collect();
  scheduler->update(300);
  EXPECT_EQ(node->getScheduler(), nullptr);
  EXPECT_EQ(node->getParticles()[0].position, vector2df(0, 0));
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].node, node);

  // Enabling joins the scheduler right away; 30 ms at 10 units per second then moves the particle
  // 0.3 along x.
  node->setEnabled(true);
  EXPECT_EQ(node->getScheduler(), scheduler);
  scheduler->update(30);
  EXPECT_GT(node->getParticles()[0].position.x, 0.0f);
}

// Without an atlas the update returns false and leaves the particle's age at 0, and collection
// adds no render item.
TEST_F(ParticleNodeTest, WithoutAnAtlasNothingUpdatesOrDraws) {
  node->setAtlasTexture(nullptr);
  node->getParticles().push_back(particleAt(0, 0, 1000));
  EXPECT_FALSE(node->run(30));
  EXPECT_EQ(node->getParticles()[0].age, 0u);
  collect();
  EXPECT_EQ(items.size(), 0u);
}

// The node's own bounds cover the particle at (10, 10), yet a point query never returns the node,
// either directly or from the scene.
TEST_F(ParticleNodeTest, APointQueryNeverYieldsTheNodeButFindsItsChildren) {
  node->setBounds(vector3df(100, 100, 0));
  node->getParticles().push_back(particleAt(10, 10, 1000));
  node->run(0);
  scene->refreshWorldTransform();
  EXPECT_EQ(node->getNodeAt(vector3df(10, 10, 0)), nullptr);
  EXPECT_EQ(scene->getNodeAt(vector3df(10, 10, 0)), nullptr);

  class HitNode : public CBaseNode {
  public:
    HitNode(CBaseNode* parent) : CBaseNode(nullptr, parent, nullptr) {}
    // Hits at any point, so the query through the particle node reaches this child.
    bool hitTest(const vector3df&) override { return true; }
  };
  CBaseNode* child = new HitNode(node);
  child->drop();
  EXPECT_EQ(node->getNodeAt(vector3df(10, 10, 0)), child);
}

// At 100000 per second, 30 ms would make 3000 particles, so the count stops at the default
// capacity. A larger maximum is clamped to kMaxCapacity.
TEST_F(ParticleNodeTest, TheEmitterStopsAtTheReservedParticles) {
  RefHolder<CPointEmitter> emitter(makeEmitter());
  emitter->setPPSRange(vector2df(100000, 100000));
  node->setEmitter(emitter.get());
  emitter->run(30);
  EXPECT_EQ(node->getParticles().size(), CParticleSystemNode::kDefaultCapacity);
  node->setMaxParticles(20000);
  EXPECT_EQ(node->getMaxParticles(), CParticleSystemNode::kMaxCapacity);
  emitter->run(300);
  EXPECT_EQ(node->getParticles().size(), CParticleSystemNode::kMaxCapacity);
  node->run(1);
  // Every index still addresses a vertex of the mesh.
  const video::CMeshBuffer2D& mesh = node->getMeshBuffer();
  // The last index written must point at the mesh's last vertex even at full capacity.
  EXPECT_EQ(mesh.indices.getLast(), mesh.vertices.size() - 1);
}

// Keys left at their defaults are not written, but ParticleTexture is written even with its
// default value.
TEST_F(ParticleNodeTest, SceneFileKeysAndDefaults) {
  CPropertyCollection defaults;
  node->serialize(defaults);
  const char* nodeKeys[] = {"EmitterName", "AdditiveBlending", "Enabled", "EmitterEnabled", "PregenTime", "Global",
                            "GlobalParentName", "AtlasTexture"};
  for (const char* key : nodeKeys) EXPECT_FALSE(defaults.hasProperty(key)) << key;
  EXPECT_TRUE(defaults.hasProperty("ParticleTexture"));

  CPropertyCollection file;
  file.setBool("AdditiveBlending", true);
  file.setBool("Enabled", false);
  file.setInt("PregenTime", 600);
  file.setBool("Global", true);
  file.setString("GlobalParentName", "Holder");
  PropertyHolder atlasValue(new CPropertyDataAtlasTexture(frame.atlas));
  file.setProperty("AtlasTexture", atlasValue);
  // Built with no key and no parent; the test drops it itself.
  CParticleSystemNode* read = new CParticleSystemNode(nullptr, nullptr, nullptr);
  read->deserialize(file);
  EXPECT_TRUE(read->getAdditiveBlending());
  EXPECT_FALSE(read->isEnabled());
  EXPECT_EQ(read->getPregenTime(), 600);
  // Reading PregenTime also sets the pregeneration still to run.
  EXPECT_EQ(read->getPregenerationLeft(), 600);
  EXPECT_TRUE(read->isGlobal());
  EXPECT_EQ(read->getGlobalParentName(), NameId(stringc("Holder")));
  // The file's key for the image is "ParticleTexture".
  EXPECT_EQ(read->getAtlasTexture(), nullptr);
  file.setProperty("ParticleTexture", atlasValue);
  read->deserialize(file);
  EXPECT_EQ(read->getAtlasTexture(), frame.atlas);

  CPropertyCollection written;
  read->serialize(written);
  EXPECT_TRUE(written.getBool("AdditiveBlending"));
  // A non-default Enabled of false is written back.
  EXPECT_TRUE(written.hasProperty("Enabled"));
  EXPECT_FALSE(written.getBool("Enabled"));
  EXPECT_EQ(written.getInt("PregenTime"), 600);
  EXPECT_EQ(written.getString("GlobalParentName"), "Holder");
  read->drop();
}

// The node's 8 properties follow the base node's table in this order. The table name
// "AtlasTexture" is listed, but setting an int through it leaves the texture unset.
TEST_F(ParticleNodeTest, PropertyTableFollowsTheBaseNode) {
  const u32 base = CBaseNode::staticPropertyTable().size();
  const char* names[] = {"EmitterName", "AtlasTexture", "AdditiveBlending", "Enabled",
                         "EmitterEnabled", "PregenTime", "Global", "GlobalParentName"};
  ASSERT_EQ(node->getPropertyCount(), base + 8);
  for (u32 i = 0; i < 8; ++i) EXPECT_STREQ(node->getPropertyName(base + i).c_str(), names[i]);
  PropertyHolder value;
  makeIntProperty(value, 5);
  node->setProperty("AtlasTexture", value);
  EXPECT_EQ(node->getAtlasTexture(), nullptr);
  node->setProperty("PregenTime", value);
  // An int set on PregenTime through the table also resets the pregeneration left, to 5.
  EXPECT_EQ(node->getPregenerationLeft(), 5);
}

// Emitters named in a particle collection, through the real content manager.
TEST(ParticleNodeContent, EmitterNameTakesAClonedPrototypeFromTheCollection) {
  // Particle content types must be installed before the collection file can be read.
  content::installParticleServices();
  test::ContentBed bed;
  bed.write("scenes/ParticleCollection.xml",
            "<ParticleCollection><ParticleEmitter Type=\"PointEmitter\"><Properties>"
            "<string Name=\"Name\" Value=\"Sparks\"/><string Name=\"ColorsRange\" Value=\"ffffffff;00ff0000\"/>"
            "<vector2d Name=\"PPSRange\" Value=\"40;40\"/></Properties></ParticleEmitter></ParticleCollection>");
  content::CParticleCollection* collection =
      content::createContent<content::CParticleCollection>(bed.manager, u"scenes/ParticleCollection.xml", false);
  ASSERT_NE(collection, nullptr);

  // The key gives the node its content manager; without one, emitter names cannot be looked up.
  const ContentKey key(bed.manager, stringw(u"scenes/Menu.qscn"));
  CParticleSystemNode* node = new CParticleSystemNode(&key, nullptr, nullptr);
  node->setEmitterName(u"Sparks");
  ASSERT_NE(node->getEmitter(), nullptr);
  // The node gets a clone of the collection's emitter, not the registered prototype. The clone
  // keeps the prototype's settings and fills the node's particles.
  EXPECT_NE(node->getEmitter(), collection->findEmitter("Sparks"));
  EXPECT_EQ(node->getEmitter()->getPPSRange(), vector2df(40, 40));
  EXPECT_EQ(node->getEmitter()->getParticleArray(), &node->getParticles());
  // Two colours in ColorsRange give two colour stops.
  EXPECT_EQ(node->getColorStops().size(), 2u);
  EXPECT_EQ(node->getEmitterName(), stringw(u"Sparks"));

  // A name that is neither cached nor a file leaves the node without an emitter.
  node->setEmitterName(u"Nothing");
  EXPECT_EQ(node->getEmitter(), nullptr);
  EXPECT_EQ(node->getEmitterName(), stringw());

  // Without a content manager there is nothing to ask.
  CParticleSystemNode* loose = new CParticleSystemNode(nullptr, nullptr, nullptr);
  loose->setEmitterName(u"Sparks");
  EXPECT_EQ(loose->getEmitter(), nullptr);
  loose->drop();
  node->drop();
  collection->drop();
}

TEST(ParticleNodeContent, EmitterFilesAreNamedByTheirRelativePath) {
  content::installParticleServices();
  test::ContentBed bed;
  bed.write("scenes/fx/smoke.pemt",
            "<ParticleEmitter Type=\"RectangleEmitter\"><Properties><vector2d Name=\"XRange\" Value=\"1;2\"/>"
            "</Properties></ParticleEmitter>");
  const ContentKey key(bed.manager, stringw(u"scenes/Menu.qscn"));
  CParticleSystemNode* node = new CParticleSystemNode(&key, nullptr, nullptr);
  bed.manager->pushSearchPath(u"scenes/Menu.qscn");
  // A relative emitter path is resolved against the pushed search path, here the scene file's
  // scenes folder.
  node->setEmitterName(u"fx/smoke.pemt");
  ASSERT_NE(node->getEmitter(), nullptr);
  EXPECT_EQ(node->getEmitter()->getTypeId(), content::EmitterTypeId::Rectangle);
  EXPECT_EQ(node->getEmitterName(), stringw(u"fx/smoke.pemt"));
  bed.manager->popSearchPath();
  // The name is reported relative to the current search path, so after the pop it shows the full
  // path.
  EXPECT_EQ(node->getEmitterName(), stringw(u"scenes/fx/smoke.pemt"));
  node->drop();
}

TEST(ParticleNodeContent, AnEmitterNotInTheCacheIsLoadedRelativeToTheSearchPath) {
  test::CRecordingContentManager manager;
  // A prototype cached under its full path.
  CPointEmitter* prototype = new CPointEmitter(ContentKey(&manager, stringw(u"scenes/fx/rain.pemt")));
  prototype->setPPSRange(vector2df(3, 3));
  ASSERT_TRUE(manager.addToCache(prototype));
  const ContentKey key(&manager, stringw(u"scenes/Menu.qscn"));
  CParticleSystemNode* node = new CParticleSystemNode(&key, nullptr, nullptr);
  manager.pushSearchPath(u"scenes/Menu.qscn");
  // Looking up the relative name must make one load marked relative, resolved to the full path.
  // The node then gets a clone of the cached prototype rather than the prototype itself.
  node->setEmitterName(u"fx/rain.pemt");
  ASSERT_NE(node->getEmitter(), nullptr);
  EXPECT_NE(node->getEmitter(), prototype);
  EXPECT_EQ(node->getEmitter()->getPPSRange(), vector2df(3, 3));
  ASSERT_EQ(manager.getLoads().size(), 1u);
  EXPECT_TRUE(manager.getLoads()[0].relative);
  EXPECT_EQ(manager.getLoads()[0].resolved, stringw(u"scenes/fx/rain.pemt"));
  EXPECT_EQ(node->getEmitterName(), stringw(u"fx/rain.pemt"));
  node->drop();
  // The prototype is dropped after the node, which holds only its clone.
  prototype->drop();
}

}  // namespace
}  // namespace quarl::scene
