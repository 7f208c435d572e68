// The 2D quad batch, seen through the recording driver: runs of quads with one material become
// one draw, material changes and full arrays flush, blocks are rebased and never overrun.
#include "engine/video/QuadBatch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

#include "engine/platform/CreationParameters.h"
#include "engine/video/NullDriver.h"
#include "tests/support/RecordingVideoDriver.h"

using namespace quarl;
using namespace quarl::video;
using quarl::test::CRecordingVideoDriver;

#include "tests/support/CountingAllocator.h"

namespace {

// Materials compare texture pointers only; these stand for two different textures.
class StubImageTexture : public IImageTexture {
public:
  // Both overrides return null; the stubs are only used through the distinct addresses of their
  // instances.
  IContentObject* cloneContent() override { return nullptr; }
  ITexture* getTexture() const override { return nullptr; }
};

SQuad2D makeQuad(const SMaterial* material, f32 x, f32 y) {
  SQuad2D quad;
  quad.material = material;
  quad.vertices[0] = S2DVertex(x, y, 0.0f, SColor(0xFF000000u), 0.0f, 0.0f);
  quad.vertices[1] = S2DVertex(x + 1, y, 0.0f, SColor(0xFF000001u), 1.0f, 0.0f);
  quad.vertices[2] = S2DVertex(x + 1, y + 1, 0.0f, SColor(0xFF000002u), 1.0f, 1.0f);
  quad.vertices[3] = S2DVertex(x, y + 1, 0.0f, SColor(0xFF000003u), 0.0f, 1.0f);
  return quad;
}

// A block of `quads` quads as two triangles each, x running with the quad number.
RefHolder<CMeshBuffer2D> makeQuadBlock(u32 quads, const SMaterial& material) {
  // Each quad adds four vertices and indices 0,1,2,0,2,3 offset by 4q; for q = 2 that gives
  // 8,9,10,8,10,11. The base is a u16, so blocks here stay well below 16384 quads (the largest is
  // 1500, 6000 vertices).
  RefHolder<CMeshBuffer2D> block(new CMeshBuffer2D());
  for (u32 q = 0; q < quads; ++q) {
    const f32 x = static_cast<f32>(q);
    block->vertices.push_back(S2DVertex(x, 0, 0, SColor(0xFFFFFFFFu), 0, 0));
    block->vertices.push_back(S2DVertex(x, 1, 0, SColor(0xFFFFFFFFu), 0, 1));
    block->vertices.push_back(S2DVertex(x + 1, 1, 0, SColor(0xFFFFFFFFu), 1, 1));
    block->vertices.push_back(S2DVertex(x + 1, 0, 0, SColor(0xFFFFFFFFu), 1, 0));
    const u16 base = static_cast<u16>(4 * q);
    for (u16 i : {0, 1, 2, 0, 2, 3}) block->indices.push_back(static_cast<u16>(base + i));
  }
  // Two triangles per quad, so the primitive count is independent of how many indices were pushed.
  block->primitiveCount = 2 * quads;
  block->primitiveType = EPT_TRIANGLES;
  block->material = material;
  return block;
}

// A block of n vertices with the given indices.
RefHolder<CMeshBuffer2D> makeBlock(u32 vertexCount, std::vector<u16> indices, u32 primitives, PrimitiveType type,
                                   const SMaterial& material) {
  // Vertex v gets x = v, so after rebasing a test can read which source vertex sits at a given
  // slot. Indices and primitive count are taken as given and not checked against each other or the
  // vertex count, which lets tests build blocks whose counts only need to meet the batch's limits.
  RefHolder<CMeshBuffer2D> block(new CMeshBuffer2D());
  for (u32 v = 0; v < vertexCount; ++v)
    block->vertices.push_back(S2DVertex(static_cast<f32>(v), 0, 0, SColor(0xFF00FF00u), 0, 0));
  for (u16 i : indices) block->indices.push_back(i);
  block->primitiveCount = primitives;
  block->primitiveType = type;
  block->material = material;
  return block;
}

class QuadBatchTest : public ::testing::Test {
protected:
  // The batch comes from the driver in the initialiser list, which relies on driver being declared
  // before batch. The two materials differ in texture and in material type, so they never compare
  // equal.
  QuadBatchTest() : batch(driver.getQuadBatch()) {
    textured.textureLayers[0].texture = &textureA;
    other.textureLayers[0].texture = &textureB;
    other.materialType = EMT_SPRITE_COLOR_MODULATE;
  }

  // Records every driver call by name in calls and each draw's arrays in draws; reset() clears
  // both.
  CRecordingVideoDriver driver;
  IQuadBatch* batch;
  StubImageTexture textureA;
  StubImageTexture textureB;
  SMaterial textured;
  SMaterial other;
};

// The arrays hold 4096 vertices, and a quad that would make the pending vertices reach that count
// flushes first. So the 1024th quad flushes 1023 quads: 4092 vertices, 2046 triangles, 6138
// indices.
TEST_F(QuadBatchTest, FullArrayDraws1023QuadsAndTheLastAtFlush) {
  for (u32 q = 0; q < 1024; ++q) batch->addQuad(makeQuad(&textured, static_cast<f32>(q), 0));

  ASSERT_EQ(driver.draws.size(), 1u);
  const CRecordingVideoDriver::DrawCall& full = driver.draws[0];
  EXPECT_EQ(full.vertexCount, 4092u);
  EXPECT_EQ(full.primitiveCount, 2046u);
  EXPECT_EQ(full.vertexType, EVT_STANDARD);
  EXPECT_EQ(full.indexType, EIT_16BIT);
  EXPECT_EQ(full.primitiveType, EPT_TRIANGLES);
  EXPECT_TRUE(full.material == textured);
  ASSERT_EQ(full.indices.size(), 6138u);
  // Quad k's indices are 4k,4k+1,4k+2,4k,4k+2,4k+3, the same split into two triangles as the block
  // helpers; for k = 1022 they end at 4091.
  for (u32 k = 0; k < 1023; ++k) {
    const u32* six = &full.indices[6 * k];
    ASSERT_EQ(six[0], 4 * k);
    ASSERT_EQ(six[1], 4 * k + 1);
    ASSERT_EQ(six[2], 4 * k + 2);
    ASSERT_EQ(six[3], 4 * k);
    ASSERT_EQ(six[4], 4 * k + 2);
    ASSERT_EQ(six[5], 4 * k + 3);
  }
  // Vertex 4088 is corner 0 of quad 1022, whose x was 1022.
  EXPECT_EQ(full.vertices[4088].position.x, 1022.0f);

  // The 1024th quad is the only one left, so its draw restarts at vertex 0.
  batch->flush();
  ASSERT_EQ(driver.draws.size(), 2u);
  const CRecordingVideoDriver::DrawCall& last = driver.draws[1];
  EXPECT_EQ(last.vertexCount, 4u);
  EXPECT_EQ(last.primitiveCount, 2u);
  EXPECT_EQ(last.indices, (std::vector<u32>{0, 1, 2, 0, 2, 3}));
  EXPECT_EQ(last.vertices[0].position.x, 1023.0f);
  EXPECT_EQ(last.vertices[2].color, SColor(0xFF000002u));
  // Each draw is preceded by its material.
  EXPECT_EQ(driver.calls, (std::vector<std::string>{"setMaterial", "drawVertexPrimitiveList", "setMaterial",
                                                    "drawVertexPrimitiveList"}));
}

// Quads of one material stay pending and make no driver call until something forces a draw.
TEST_F(QuadBatchTest, MaterialChangeDrawsThePendingQuadsFirst) {
  batch->addQuad(makeQuad(&textured, 0, 0));
  batch->addQuad(makeQuad(&textured, 1, 0));
  ASSERT_TRUE(driver.draws.empty());

  // Two pending quads are 4 triangles, drawn with the material they were added with (texture A).
  batch->addQuad(makeQuad(&other, 2, 0));
  ASSERT_EQ(driver.draws.size(), 1u);
  EXPECT_EQ(driver.draws[0].primitiveCount, 4u);
  EXPECT_EQ(driver.draws[0].material.textureLayers[0].texture, &textureA);

  // end() draws the remaining quad with the new material, texture B and its material type.
  batch->end();
  ASSERT_EQ(driver.draws.size(), 2u);
  EXPECT_EQ(driver.draws[1].primitiveCount, 2u);
  EXPECT_EQ(driver.draws[1].material.textureLayers[0].texture, &textureB);
  EXPECT_EQ(driver.draws[1].material.materialType, EMT_SPRITE_COLOR_MODULATE);
}

// Materials are compared by value, not by pointer: a copy at another address joins the same draw.
TEST_F(QuadBatchTest, EqualMaterialsAtDifferentAddressesShareADraw) {
  SMaterial copy = textured;
  batch->addQuad(makeQuad(&textured, 0, 0));
  batch->addQuad(makeQuad(&copy, 1, 0));
  batch->flush();
  ASSERT_EQ(driver.draws.size(), 1u);
  EXPECT_EQ(driver.draws[0].primitiveCount, 4u);
}

// With nothing pending, neither flush() nor end() reaches the driver, not even for setMaterial.
TEST_F(QuadBatchTest, EmptyBatchMakesNoDriverCall) {
  batch->flush();
  batch->end();
  EXPECT_TRUE(driver.calls.empty());

  // After a flush has drawn everything, a second flush has nothing left; reset() only clears the
  // recording so that second flush can be checked.
  batch->addQuad(makeQuad(&textured, 0, 0));
  batch->flush();
  driver.reset();
  batch->flush();
  EXPECT_TRUE(driver.calls.empty());
}

// Both addQuad overloads drop a quad whose material is null, so nothing is pending at flush.
TEST_F(QuadBatchTest, NullMaterialAddsNothing) {
  batch->addQuad(makeQuad(nullptr, 0, 0));
  // The corner arrays are default-constructed; their values do not matter since the quad is
  // dropped.
  const vector2df corners[4];
  batch->addQuad(nullptr, corners, corners, 0.0f, SColor(0xFFFFFFFFu));
  batch->flush();
  EXPECT_TRUE(driver.calls.empty());
}

// begin() sets the driver's 2D render states and throws away the two pending quads without drawing
// them.
TEST_F(QuadBatchTest, BeginSwitchesTo2DAndDiscardsPendingQuads) {
  batch->addQuad(makeQuad(&textured, 0, 0));
  batch->addQuad(makeQuad(&textured, 1, 0));
  batch->begin();
  batch->flush();
  EXPECT_EQ(driver.calls, std::vector<std::string>{"set2DRenderStates"});
  EXPECT_TRUE(driver.draws.empty());
}

// The corner overload takes position i and texture coordinate i for vertex i, and gives all four
// the same z and colour.
TEST_F(QuadBatchTest, CornerVariantSharesZAndColour) {
  const vector2df positions[4] = {{10, 20}, {30, 20}, {30, 40}, {10, 40}};
  const vector2df coords[4] = {{0, 0}, {0.5f, 0}, {0.5f, 0.25f}, {0, 0.25f}};
  batch->addQuad(&textured, positions, coords, 0.75f, SColor(0x80112233u));
  batch->flush();

  ASSERT_EQ(driver.draws.size(), 1u);
  const std::vector<S2DVertex>& v = driver.draws[0].vertices;
  ASSERT_EQ(v.size(), 4u);
  for (u32 i = 0; i < 4; ++i) {
    EXPECT_EQ(v[i].position.x, positions[i].x);
    EXPECT_EQ(v[i].position.y, positions[i].y);
    EXPECT_EQ(v[i].position.z, 0.75f);
    EXPECT_EQ(v[i].color, SColor(0x80112233u));
    EXPECT_EQ(v[i].textureCoords, coords[i]);
  }
}

// Four vertices of the first block are pending when the second arrives, so its indices 0,1,2
// become 4,5,6. Vertex 5 is the second block's vertex 1, whose x is 1.
TEST_F(QuadBatchTest, BlocksAreRebasedOntoPendingVertices) {
  RefHolder<CMeshBuffer2D> first = makeBlock(4, {0, 1, 2}, 1, EPT_TRIANGLES, textured);
  RefHolder<CMeshBuffer2D> second = makeBlock(4, {0, 1, 2}, 1, EPT_TRIANGLES, textured);
  batch->addPrimitives(first.get());
  batch->addPrimitives(second.get());
  batch->flush();

  ASSERT_EQ(driver.draws.size(), 1u);
  const CRecordingVideoDriver::DrawCall& draw = driver.draws[0];
  EXPECT_EQ(draw.vertexCount, 8u);
  EXPECT_EQ(draw.primitiveCount, 2u);
  EXPECT_EQ(draw.indices, (std::vector<u32>{0, 1, 2, 4, 5, 6}));
  EXPECT_EQ(draw.vertices[5].position.x, 1.0f);
}

// A block draws with its own primitive type, and its indices pass through unchanged when nothing
// else is pending.
TEST_F(QuadBatchTest, BlockTakesItsOwnPrimitiveType) {
  RefHolder<CMeshBuffer2D> strip = makeBlock(4, {0, 1, 2, 3}, 2, EPT_TRIANGLE_STRIP, textured);
  batch->addPrimitives(strip.get());
  batch->flush();
  ASSERT_EQ(driver.draws.size(), 1u);
  EXPECT_EQ(driver.draws[0].primitiveType, EPT_TRIANGLE_STRIP);
  EXPECT_EQ(driver.draws[0].indices, (std::vector<u32>{0, 1, 2, 3}));
}

// What the second addition does to one pending addition with the same material, unless said.
TEST_F(QuadBatchTest, SwitchingBetweenQuadsBlocksAndTypesFlushes) {
  // drawsBeforeFlush is 0 when the second addition joins the pending one and 1 when it forces the
  // first to be drawn. Quads and blocks never share a draw, even with one material and triangles,
  // and blocks share one only when type and material both match.
  struct Case {
    const char* name;
    bool firstIsBlock;
    bool secondIsBlock;
    PrimitiveType secondType;
    bool secondOtherMaterial;
    size_t drawsBeforeFlush;
  };
  const Case cases[] = {
      {"quad then quad", false, false, EPT_TRIANGLES, false, 0},
      {"quad then block", false, true, EPT_TRIANGLES, false, 1},
      {"block then quad", true, false, EPT_TRIANGLES, false, 1},
      {"block then block", true, true, EPT_TRIANGLES, false, 0},
      {"block then block of other type", true, true, EPT_TRIANGLE_FAN, false, 1},
      {"block then block of other material", true, true, EPT_TRIANGLES, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty recording and an empty batch; begin() also adds its
    // set2DRenderStates call, which is not a draw.
    driver.reset();
    batch->begin();
    RefHolder<CMeshBuffer2D> firstBlock = makeBlock(3, {0, 1, 2}, 1, EPT_TRIANGLES, textured);
    RefHolder<CMeshBuffer2D> secondBlock =
        makeBlock(3, {0, 1, 2}, 1, c.secondType, c.secondOtherMaterial ? other : textured);
    if (c.firstIsBlock)
      batch->addPrimitives(firstBlock.get());
    else
      batch->addQuad(makeQuad(&textured, 0, 0));
    if (c.secondIsBlock)
      batch->addPrimitives(secondBlock.get());
    else
      batch->addQuad(makeQuad(&textured, 1, 0));
    EXPECT_EQ(driver.draws.size(), c.drawsBeforeFlush);
    batch->flush();
    // Something is always pending after the second addition, so the flush adds exactly one draw.
    EXPECT_EQ(driver.draws.size(), c.drawsBeforeFlush + 1);
  }
}

// A null block is ignored without logging a draw or material. With the driver's limit at 4, a
// 2-quad block (4 triangles) equals the limit and is dropped, while the 3-triangle block below it
// is drawn.
TEST_F(QuadBatchTest, NullBlockAndBlockAtThePrimitiveLimitAreIgnored) {
  batch->addPrimitives(nullptr);
  driver.primitiveLimit = 4;
  RefHolder<CMeshBuffer2D> atLimit = makeQuadBlock(2, textured);
  batch->addPrimitives(atLimit.get());
  batch->flush();
  EXPECT_TRUE(driver.calls.empty());

  RefHolder<CMeshBuffer2D> below = makeBlock(3, {0, 1, 2}, 3, EPT_TRIANGLES, textured);
  batch->addPrimitives(below.get());
  batch->flush();
  EXPECT_EQ(driver.draws.size(), 1u);
}

TEST_F(QuadBatchTest, BlockThatWouldFillTheArraysFlushesFirst) {
  // 1000 quads pending: 4000 vertices and 6000 indices.
  RefHolder<CMeshBuffer2D> big = makeQuadBlock(1000, textured);
  // 1000 quads: 4000 vertices and 6000 indices pending, still below both capacities.
  batch->addPrimitives(big.get());
  // 96 more vertices would reach the capacity of 4096.
  RefHolder<CMeshBuffer2D> byVertices = makeBlock(96, {0, 1, 2}, 1, EPT_TRIANGLES, textured);
  // 4000 + 96 = 4096 reaches the vertex capacity, so the 1000 quads are drawn before the 96-vertex
  // block is taken in.
  batch->addPrimitives(byVertices.get());
  ASSERT_EQ(driver.draws.size(), 1u);
  EXPECT_EQ(driver.draws[0].vertexCount, 4000u);

  // Now 96 vertices and 3 indices are pending; 6141 more indices reach 6144.
  std::vector<u16> many(6141, 0);
  // 2047 triangles times 3 gives the 6141 indices; 3 pending + 6141 = 6144 reaches the index
  // capacity and flushes the 96-vertex block first. All indices point at vertex 0, which exists.
  RefHolder<CMeshBuffer2D> byIndices = makeBlock(3, many, 2047, EPT_TRIANGLES, textured);
  batch->addPrimitives(byIndices.get());
  ASSERT_EQ(driver.draws.size(), 2u);
  EXPECT_EQ(driver.draws[1].vertexCount, 96u);
  batch->flush();
  ASSERT_EQ(driver.draws.size(), 3u);
  EXPECT_EQ(driver.draws[2].vertexCount, 3u);
  // The last block drew alone, with its own declared primitive count.
  EXPECT_EQ(driver.draws[2].primitiveCount, 2047u);
}

// 1500 quads need 6000 vertices, more than the 4096 the arrays hold, so the block cannot be
// batched at all.
TEST_F(QuadBatchTest, BlockLargerThanTheBatchIsDrawnWhole) {
  batch->addQuad(makeQuad(&textured, 0, 0));
  RefHolder<CMeshBuffer2D> huge = makeQuadBlock(1500, textured);
  batch->addPrimitives(huge.get());

  // The pending quad first, then the whole block in one draw of its own arrays.
  ASSERT_EQ(driver.draws.size(), 2u);
  EXPECT_EQ(driver.draws[0].primitiveCount, 2u);
  const CRecordingVideoDriver::DrawCall& whole = driver.draws[1];
  EXPECT_EQ(whole.vertexCount, 6000u);
  EXPECT_EQ(whole.primitiveCount, 3000u);
  EXPECT_EQ(whole.primitiveType, EPT_TRIANGLES);
  EXPECT_TRUE(whole.material == textured);
  ASSERT_EQ(whole.indices.size(), 9000u);
  // The last index belongs to quad 1499: base 5996 + 3 = 5999, so the block's indices are not
  // rebased.
  EXPECT_EQ(whole.indices[8999], 5999u);
  // Vertex 5999 is corner 3 of quad 1499, at x = 1499 + 1.
  EXPECT_EQ(whole.vertices[5999].position.x, 1500.0f);

  // Nothing stays pending, and the batch goes on batching blocks of that material.
  batch->flush();
  EXPECT_EQ(driver.draws.size(), 2u);
  // The same 2-quad block added twice batches into one draw of 8 triangles. Index 12 is the second
  // copy's first index, rebased by the first copy's 8 vertices to 8.
  RefHolder<CMeshBuffer2D> small = makeQuadBlock(2, textured);
  batch->addPrimitives(small.get());
  batch->addPrimitives(small.get());
  batch->flush();
  ASSERT_EQ(driver.draws.size(), 3u);
  EXPECT_EQ(driver.draws[2].primitiveCount, 8u);
  EXPECT_EQ(driver.draws[2].indices[12], 8u);
}

// Uses the null driver, whose batch draws into nothing, to count heap allocations during two full
// frames. Allocations made while creating the driver and materials fall outside the counted
// window.
TEST(QuadBatchFrameTest, FrameOfQuadsAllocatesNothing) {
  IVideoDriver* driver = createNullVideoDriver(SQuarlCreationParameters(), nullptr);
  IQuadBatch* batch = driver->getQuadBatch();
  StubImageTexture textures[20];
  SMaterial materials[20];
  for (u32 m = 0; m < 20; ++m) materials[m].textureLayers[0].texture = &textures[m];
  const vector2df corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

  countingAllocations = true;
  // The counter itself works.
  ::operator delete(::operator new(8));
  ASSERT_EQ(allocationCount, 1u);
  allocationCount = 0;
  // Both frames are counted, so even the first frame's flushes must not allocate. The first call
  // cycles through all 20 materials and the second steps through them every 250 quads, so the
  // material changes on nearly every addition and the batch flushes constantly.
  for (u32 frame = 0; frame < 2; ++frame) {
    batch->begin();
    for (u32 q = 0; q < 5000; ++q) {
      batch->addQuad(&materials[q % 20], corners, corners, 0.0f, SColor(0xFFFFFFFFu));
      batch->addQuad(makeQuad(&materials[q / 250], 0, 0));
    }
    batch->end();
  }
  countingAllocations = false;
  EXPECT_EQ(allocationCount, 0u);
  // The driver was created here, so the test releases it.
  driver->drop();
}

// 1500 quads are drawn as 1023 and then 477 quads, yet the driver's count for the ended frame is
// their total of 3000 triangles.
TEST_F(QuadBatchTest, DriverCountsTheBatchesPrimitives) {
  driver.beginScene(true, true, SColor(0xFFFFFFFFu), nullptr, nullptr);
  for (u32 q = 0; q < 1500; ++q) batch->addQuad(makeQuad(&textured, 0, 0));
  batch->end();
  driver.endScene();
  EXPECT_EQ(driver.getPrimitivesDrawn(EPDM_LAST_FRAME), 3000u);
}

}  // namespace
