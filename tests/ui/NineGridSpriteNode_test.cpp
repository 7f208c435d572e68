// The nine-grid sprite: column and row edges from the deltas, trims and small boxes, texture
// splits, the box hit test, drawing through the quad batch, and its properties.
#include "engine/ui/NineGridSpriteNode.h"

#include <gtest/gtest.h>

#include "engine/core/EngineServices.h"
#include "engine/core/PropertyCollection.h"
#include "engine/core/PropertyData.h"
#include "engine/scene/NodeFactory.h"
#include "engine/ui/UIServices.h"
#include "tests/support/RecordingVideoDriver.h"
#include "tests/ui/UITestSupport.h"

using namespace quarl;
using namespace quarl::scene;

namespace {

class NineGridTest : public ::testing::Test {
protected:
  void SetUp() override {
    page = test::makePage(100, 50);
    // 40 x 40 texels at the page's top-left.
    frame = test::addFrame(manager, u"panel.png", page, rectf(0.0f, 0.0f, 0.4f, 0.8f));
    grid = new CNineGridSpriteNode(nullptr, nullptr, nullptr);
    grid->setBounds(vector3df(40.0f, 40.0f, 0.0f));
    grid->refreshWorldTransform();
    grid->updateWorldColor();
  }
  void TearDown() override {
    grid->drop();
    page->drop();
  }
  void build() { grid->updateGeometry(); }
  // Left x of column c (c = 3: right edge of the last column), read from the quads.
  f32 columnEdge(u32 c) const {
    return c < 3 ? grid->getQuads()[c].vertices[0].position.x : grid->getQuads()[2].vertices[1].position.x;
  }
  f32 rowEdge(u32 r) const {
    return r < 3 ? grid->getQuads()[r * 3].vertices[0].position.y : grid->getQuads()[6].vertices[3].position.y;
  }

  test::UIContent manager;
  test::PageTexture* page = nullptr;
  SAtlasTexture* frame = nullptr;
  CNineGridSpriteNode* grid = nullptr;
};

TEST_F(NineGridTest, ColumnsFromDeltasAndBoxWidth) {
  struct Case {
    f32 width, dL, dR;
    f32 edges[4];
  };
  const Case cases[] = {
      {40.0f, 10.0f, 10.0f, {0.0f, 10.0f, 30.0f, 40.0f}},
      {12.0f, 10.0f, 10.0f, {0.0f, 6.0f, 6.0f, 12.0f}},   // overlap 8 split 4 : 4
      {20.0f, 30.0f, 10.0f, {0.0f, 15.0f, 15.0f, 20.0f}},  // overlap 20 split 15 : 5
      {100.0f, 5.0f, 25.0f, {0.0f, 5.0f, 75.0f, 100.0f}},
  };
  grid->setAtlasTexture(frame);
  for (const Case& c : cases) {
    grid->setBounds(vector3df(c.width, 40.0f, 0.0f));
    grid->setTopLeftDelta(vector2df(c.dL, 10.0f));
    grid->setBottomRightDelta(vector2df(c.dR, 10.0f));
    build();
    for (u32 i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(columnEdge(i), c.edges[i]) << c.width << " column " << i;
    // Rows stay at the defaults.
    EXPECT_FLOAT_EQ(rowEdge(1), 10.0f);
    EXPECT_FLOAT_EQ(rowEdge(2), 30.0f);
  }
}

TEST_F(NineGridTest, SmallBoxShrinksRowsInProportion) {
  grid->setAtlasTexture(frame);
  grid->setBounds(vector3df(40.0f, 8.0f, 0.0f));
  grid->setTopLeftDelta(vector2df(10.0f, 6.0f));
  grid->setBottomRightDelta(vector2df(10.0f, 2.0f));
  build();
  EXPECT_FLOAT_EQ(rowEdge(1), 6.0f);
  EXPECT_FLOAT_EQ(rowEdge(3), 8.0f);
  grid->setBounds(vector3df(40.0f, 4.0f, 0.0f));
  build();
  // Overlap 4 split 3 : 1.
  EXPECT_FLOAT_EQ(rowEdge(1), 3.0f);
  EXPECT_FLOAT_EQ(rowEdge(2), 3.0f);
}

TEST_F(NineGridTest, TextureSplitsFollowTheBordersInTexels) {
  grid->setAtlasTexture(frame);
  build();
  const video::SQuad2D* q = grid->getQuads();
  // Columns 0, 10, 30, 40 texels of a 100-wide page; rows of a 50-high page. The corners take
  // them as they are; the stretched middle column and row start and end half a texel inside.
  EXPECT_FLOAT_EQ(q[0].vertices[0].textureCoords.x, 0.0f);
  EXPECT_FLOAT_EQ(q[0].vertices[1].textureCoords.x, 0.1f);
  EXPECT_FLOAT_EQ(q[1].vertices[0].textureCoords.x, 0.105f);
  EXPECT_FLOAT_EQ(q[1].vertices[1].textureCoords.x, 0.295f);
  EXPECT_FLOAT_EQ(q[1].vertices[0].textureCoords.y, 0.0f);
  EXPECT_FLOAT_EQ(q[1].vertices[3].textureCoords.y, 0.2f);
  EXPECT_FLOAT_EQ(q[2].vertices[0].textureCoords.x, 0.3f);
  EXPECT_FLOAT_EQ(q[2].vertices[1].textureCoords.x, 0.4f);
  EXPECT_FLOAT_EQ(q[3].vertices[0].textureCoords.x, 0.0f);
  EXPECT_FLOAT_EQ(q[3].vertices[1].textureCoords.x, 0.1f);
  EXPECT_FLOAT_EQ(q[3].vertices[0].textureCoords.y, 0.21f);
  EXPECT_FLOAT_EQ(q[3].vertices[3].textureCoords.y, 0.59f);
  EXPECT_FLOAT_EQ(q[4].vertices[0].textureCoords.x, 0.105f);
  EXPECT_FLOAT_EQ(q[4].vertices[2].textureCoords.y, 0.59f);
  EXPECT_FLOAT_EQ(q[6].vertices[0].textureCoords.y, 0.6f);
  EXPECT_FLOAT_EQ(q[8].vertices[2].textureCoords.y, 0.8f);
  // Corner sizes in the box: 10 x 10; the centre 20 x 20.
  EXPECT_FLOAT_EQ(q[4].vertices[2].position.x - q[4].vertices[0].position.x, 20.0f);
  EXPECT_FLOAT_EQ(q[4].vertices[2].position.y - q[4].vertices[0].position.y, 20.0f);
  EXPECT_EQ(q[0].material, &grid->getMaterial());
  EXPECT_EQ(grid->getMaterial().textureLayers[0].texture, page);
}

TEST_F(NineGridTest, TrimsInsetTheGrid) {
  SAtlasTexture* trimmed =
      test::addFrame(manager, u"trimmed.png", page, rectf(0.0f, 0.0f, 0.4f, 0.8f), vector2df(2.0f, 0.0f), vector2df(0.0f, 3.0f));
  grid->setAtlasTexture(trimmed);
  build();
  EXPECT_FLOAT_EQ(columnEdge(0), 2.0f);
  EXPECT_FLOAT_EQ(columnEdge(1), 10.0f);  // 2 + (10 - 2)
  EXPECT_FLOAT_EQ(columnEdge(3), 40.0f);
  EXPECT_FLOAT_EQ(rowEdge(3), 37.0f);
  EXPECT_FLOAT_EQ(rowEdge(2), 30.0f);  // 37 - (10 - 3)
  EXPECT_FLOAT_EQ(grid->getQuads()[0].vertices[1].textureCoords.x, 0.08f);
  EXPECT_FLOAT_EQ(grid->getQuads()[1].vertices[0].textureCoords.x, 0.085f);
}

// A backdrop's sky column: the frame's own height is the screen's, the rows below the sky are
// trimmed away, and the deltas give the whole height to the bottom border. Every row it has is
// drawn one to one from the top, nothing below them, and only its middle column stretches.
TEST_F(NineGridTest, ASkyColumnTrimmedBelowDrawsItsRowsOneToOne) {
  // 12 x 20 texels of the 100 x 50 page, 30 rows trimmed below: a 12 x 50 frame.
  SAtlasTexture* column =
      test::addFrame(manager, u"sky.png", page, rectf(0.0f, 0.0f, 0.12f, 0.4f), vector2df(), vector2df(0.0f, 30.0f));
  grid->setAtlasTexture(column);
  grid->setTopLeftDelta(vector2df(4.0f, 0.0f));
  grid->setBottomRightDelta(vector2df(4.0f, 50.0f));
  grid->setBounds(vector3df(200.0f, 50.0f, 0.0f));
  build();
  const video::SQuad2D* q = grid->getQuads();
  for (u32 r = 0; r < 3; ++r) EXPECT_FLOAT_EQ(rowEdge(r), 0.0f) << r;
  EXPECT_FLOAT_EQ(rowEdge(3), 20.0f);
  for (u32 c = 0; c < 3; ++c) {
    SCOPED_TRACE(c);
    EXPECT_FLOAT_EQ(q[6 + c].vertices[0].textureCoords.y, 0.0f);
    EXPECT_FLOAT_EQ(q[6 + c].vertices[3].textureCoords.y, 0.4f);
  }
  EXPECT_FLOAT_EQ(columnEdge(1), 4.0f);
  EXPECT_FLOAT_EQ(columnEdge(2), 196.0f);
  EXPECT_FLOAT_EQ(columnEdge(3), 200.0f);
  EXPECT_FLOAT_EQ(q[7].vertices[0].textureCoords.x, 0.045f);
  EXPECT_FLOAT_EQ(q[7].vertices[1].textureCoords.x, 0.075f);
}

// Borders that take the whole frame leave the middle no texels: it samples the one place
// between the borders.
TEST_F(NineGridTest, AMiddleWithoutTexelsSamplesBetweenTheBorders) {
  grid->setAtlasTexture(frame);
  grid->setTopLeftDelta(vector2df(20.0f, 20.0f));
  grid->setBottomRightDelta(vector2df(20.0f, 20.0f));
  grid->setBounds(vector3df(80.0f, 80.0f, 0.0f));
  build();
  const video::SQuad2D* q = grid->getQuads();
  EXPECT_FLOAT_EQ(q[1].vertices[0].textureCoords.x, 0.2f);
  EXPECT_FLOAT_EQ(q[1].vertices[1].textureCoords.x, 0.2f);
  EXPECT_FLOAT_EQ(q[3].vertices[0].textureCoords.y, 0.4f);
  EXPECT_FLOAT_EQ(q[3].vertices[3].textureCoords.y, 0.4f);
}

TEST_F(NineGridTest, BoxHitWithoutAFrame) {
  EXPECT_TRUE(grid->hitTest(vector3df(39.0f, 1.0f, 0.0f)));
  EXPECT_FALSE(grid->hitTest(vector3df(41.0f, 1.0f, 0.0f)));
  grid->setTintColor(SColor(0x14FFFFFFu));
  EXPECT_FALSE(grid->hitTest(vector3df(20.0f, 20.0f, 0.0f)));
  grid->setTintColor(SColor(0x15FFFFFFu));
  EXPECT_TRUE(grid->hitTest(vector3df(20.0f, 20.0f, 0.0f)));
  grid->setCanBeHit(false);
  EXPECT_FALSE(grid->hitTest(vector3df(20.0f, 20.0f, 0.0f)));
  array<SRenderItem> items;
  grid->collectRenderItems(items);
  EXPECT_TRUE(items.empty());
}

TEST_F(NineGridTest, MovingRebuildsAtDrawAndTintOnlyRecolours) {
  test::CRecordingVideoDriver driver;
  grid->setAtlasTexture(frame);
  grid->render(&driver, 0);
  EXPECT_FALSE(grid->needsRebuild());
  grid->setPosition(vector3df(100.0f, 50.0f, 0.0f));
  array<SRenderItem> items;
  grid->collectRenderItems(items);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].textureKey, page);
  EXPECT_TRUE(grid->needsRebuild());
  EXPECT_FLOAT_EQ(grid->getQuads()[0].vertices[0].position.x, 0.0f);
  grid->render(&driver, 0);
  EXPECT_FLOAT_EQ(grid->getQuads()[0].vertices[0].position.x, 100.0f);
  EXPECT_FLOAT_EQ(grid->getQuads()[8].vertices[2].position.y, 90.0f);

  grid->setTintColor(SColor(0x80FF0000u));
  items.setUsed(0);
  grid->collectRenderItems(items);
  EXPECT_FALSE(grid->needsRebuild());
  for (u32 q = 0; q < 9; ++q)
    for (u32 v = 0; v < 4; ++v) EXPECT_EQ(grid->getQuads()[q].vertices[v].color.value, 0x80FF0000u);
  // All nine quads share the material: one draw of nine quads once the batch flushes.
  driver.getQuadBatch()->begin();
  driver.reset();
  grid->render(&driver, 0);
  driver.getQuadBatch()->flush();
  ASSERT_EQ(driver.draws.size(), 1u);
  EXPECT_EQ(driver.getQuadCount(0), 9u);
}

TEST_F(NineGridTest, WritesDeltasThatDifferAndReadsThemBack) {
  CPropertyCollection defaults;
  grid->serialize(defaults);
  EXPECT_FALSE(defaults.hasProperty("TopLeftDelta"));
  EXPECT_FALSE(defaults.hasProperty("BottomRightDelta"));
  EXPECT_FALSE(defaults.hasProperty("AtlasTexture"));

  grid->setAtlasTexture(frame);
  grid->setBottomRightDelta(vector2df(10.0f, 12.5f));
  CPropertyCollection written(manager.get());
  grid->serialize(written);
  EXPECT_FALSE(written.hasProperty("TopLeftDelta"));
  EXPECT_EQ(propertyToVector2d(written.getProperty("BottomRightDelta")), vector2df(10.0f, 12.5f));

  CNineGridSpriteNode* copy = new CNineGridSpriteNode(nullptr, nullptr, nullptr);
  copy->deserialize(written);
  EXPECT_EQ(copy->getAtlasTexture(), frame);
  EXPECT_EQ(copy->getBottomRightDelta(), vector2df(10.0f, 12.5f));
  copy->drop();

  CBaseNode* clone = grid->clone(nullptr, nullptr);
  CNineGridSpriteNode* cloned = castToNineGridSpriteNode(clone);
  ASSERT_NE(cloned, nullptr);
  EXPECT_EQ(cloned->getAtlasTexture(), frame);
  EXPECT_EQ(cloned->getBottomRightDelta(), vector2df(10.0f, 12.5f));
  clone->drop();
}

TEST(NineGridRegistryTest, SceneFilesCreateIt) {
  installUIServices();
  CBaseNode* node = EngineServices::get()->getNodeFactory()->createNode(stringw(u"NineGridSpriteNode"), nullptr);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->getTypeId(), 4);
  EXPECT_TRUE(node->isKindOf(0));
  node->drop();
}

}  // namespace
