// The sprite node: corners from the frame, margins and stretch modes, flipping, the alpha hit
// test, drawing, and its properties.
#include "engine/ui/SpriteNode.h"

#include <gtest/gtest.h>

#include "engine/core/ContentPropertyData.h"
#include "engine/core/EngineServices.h"
#include "engine/scene/NodeFactory.h"
#include "engine/core/PropertyDataTypes.h"
#include "engine/ui/UIServices.h"
#include "engine/video/QuadBatch.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/RecordingVideoDriver.h"
#include "tests/ui/UITestSupport.h"

using namespace quarl;
using namespace quarl::scene;

namespace {

// Screen rectangle of the packed picture. Left and top come from vertex 0, and right and bottom
// from vertex 2, the diagonally opposite corner of the quad.
struct Corners {
  f32 left, top, right, bottom;
};

// Reads only vertices 0 and 2, so the sprite must already have built its four vertices. The
// positions include the world transform, as the pivot test shows.
Corners cornersOf(const CSpriteNode& sprite) {
  const video::S2DVertex* v = sprite.getVertices();
  return {v[0].position.x, v[0].position.y, v[2].position.x, v[2].position.y};
}

// Each edge is checked on its own with EXPECT_FLOAT_EQ, so a failure names the edge that is off.
void expectCorners(const CSpriteNode& sprite, Corners expected) {
  const Corners c = cornersOf(sprite);
  EXPECT_FLOAT_EQ(c.left, expected.left);
  EXPECT_FLOAT_EQ(c.top, expected.top);
  EXPECT_FLOAT_EQ(c.right, expected.right);
  EXPECT_FLOAT_EQ(c.bottom, expected.bottom);
}

// A page whose image has the given pixels, row by row.
test::PageTexture* pageWithPixels(u32 width, u32 height, const std::vector<u32>& argb, bool keepImage) {
  // The image is 32-bit ARGB, so each value in argb is one whole pixel.
  video::CImage* image = new video::CImage(ContentKey(), video::ECF_A8R8G8B8, dimension2d<u32>(width, height));
  // Pixels fill row by row: with width 4, index 5 lands at column 1, row 1.
  for (u32 i = 0; i < argb.size(); ++i) image->setPixel(i % width, i / width, SColor(argb[i]));
  // keepImage decides whether the pixels stay readable; the hit test below treats every texel as
  // hit when it is false.
  test::CMemoryTexture* texture = new test::CMemoryTexture(image, video::ECF_A8R8G8B8, keepImage);
  // The helper releases its own references to the image and, below, to the texture; callers drop
  // the returned page.
  image->drop();
  test::PageTexture* page = new test::PageTexture(texture);
  texture->drop();
  return page;
}

// Each test starts from a sprite with no frame and a 64 x 32 frame on a 256 x 128 page. With
// margins, the full image is 2 + 64 + 4 = 70 wide and 3 + 32 + 5 = 40 high.
class SpriteNodeTest : public ::testing::Test {
protected:
  void SetUp() override {
    page = test::makePage(256, 128);
    // 64 x 32 texels with margins before (2, 3) and after (4, 5).
    frame = test::addFrame(manager, u"walk0001.png", page, rectf(0.0f, 0.0f, 0.25f, 0.25f), vector2df(2.0f, 3.0f),
                           vector2df(4.0f, 5.0f));
    // Built with null arguments, outside any scene. The world transform and color are computed
    // once here; tests that move the node or its pivot recompute the transform themselves.
    sprite = new CSpriteNode(nullptr, nullptr, nullptr);
    sprite->refreshWorldTransform();
    sprite->updateWorldColor();
  }
  // Only the sprite and the page are dropped here, not the frame.
  void TearDown() override {
    sprite->drop();
    page->drop();
  }

  test::UIContent manager;
  test::PageTexture* page = nullptr;
  SAtlasTexture* frame = nullptr;
  CSpriteNode* sprite = nullptr;
};

TEST_F(SpriteNodeTest, DefaultModesFitTheBoxToTheFullImage) {
  sprite->setAtlasTexture(frame);
  // 70 x 40 is the packed 64 x 32 plus both margins.
  EXPECT_EQ(sprite->getBounds(), vector3df(70.0f, 40.0f, 0.0f));
  // The picture starts after the leading margin (2, 3) and ends at 2 + 64 = 66 and 3 + 32 = 35.
  expectCorners(*sprite, {2.0f, 3.0f, 66.0f, 35.0f});
  EXPECT_EQ(sprite->getMaterial().textureLayers[0].texture, page);
  // Vertex 2 carries the frame's far texture corner, (0.25, 0.25) of the page.
  EXPECT_EQ(sprite->getVertices()[2].textureCoords, vector2df(0.25f, 0.25f));
  EXPECT_EQ(sprite->getVertices()[0].position.z, 1.0f);
}

TEST_F(SpriteNodeTest, PivotCentresTheImageOnTheNodePosition) {
  sprite->setImagePivotPoint(vector2df(35.0f, 20.0f));
  sprite->setPosition(vector3df(100.0f, 50.0f, 0.0f));
  sprite->setAtlasTexture(frame);
  sprite->refreshWorldTransform();
  // The full image (70 x 40) spans 65..135 and 30..70; the packed part sits inside its margins.
  expectCorners(*sprite, {67.0f, 33.0f, 131.0f, 65.0f});
}

// A frame whose rect is the whole page can repeat. With ETW_REPEAT, stretching 100 units over a
// 32-wide tile gives texture x 100 / 32 = 3.125 at vertex 1.
TEST_F(SpriteNodeTest, StretchTilesAFrameThatCoversItsPage) {
  test::PageTexture* tile = test::makePage(32, 16);
  SAtlasTexture* whole = test::addFrame(manager, u"tile.png", tile, rectf(0.0f, 0.0f, 1.0f, 1.0f));
  sprite->setBounds(vector3df(100.0f, 16.0f, 0.0f));
  sprite->setWrapType(video::ETW_REPEAT);
  sprite->setImageStretchX(ImageStretch::Stretch);
  sprite->setImageStretchY(ImageStretch::Natural);
  sprite->setAtlasTexture(whole);
  expectCorners(*sprite, {0.0f, 0.0f, 100.0f, 16.0f});
  EXPECT_FLOAT_EQ(sprite->getVertices()[1].textureCoords.x, 100.0f / 32.0f);
  // Clamped, the frame stretches instead.
  sprite->setWrapType(video::ETW_CLAMP);
  // The mode is set again so the vertices are rebuilt under the new wrap type.
  sprite->setImageStretchX(ImageStretch::Stretch);
  EXPECT_FLOAT_EQ(sprite->getVertices()[1].textureCoords.x, 1.0f);
  // Stretching goes to the box edge minus the trailing margin.
  sprite->setAtlasTexture(frame);
  // X stretches to 100 - 4 = 96, while Y stays natural, from 3 to 3 + 32.
  expectCorners(*sprite, {2.0f, 3.0f, 96.0f, 35.0f});
  // The sprite lets go of the tile frame before its page is dropped.
  sprite->setAtlasTexture(nullptr);
  tile->drop();
}

// Clip keeps texels at their natural size and cuts whatever falls outside the box. Only X
// overflows here: 40 of the 64 texels stay, so the texture range is 40 / 64 of 0.25. The 32-high
// frame fits the 100-high box and keeps its full height.
TEST_F(SpriteNodeTest, ClipCutsThePictureAndItsTextureRange) {
  SAtlasTexture* plain = test::addFrame(manager, u"plain.png", page, rectf(0.0f, 0.0f, 0.25f, 0.25f));
  sprite->setBounds(vector3df(40.0f, 100.0f, 0.0f));
  sprite->setImageStretchX(ImageStretch::Clip);
  sprite->setImageStretchY(ImageStretch::Clip);
  sprite->setAtlasTexture(plain);
  expectCorners(*sprite, {0.0f, 0.0f, 40.0f, 32.0f});
  EXPECT_FLOAT_EQ(sprite->getVertices()[1].textureCoords.x, 0.25f * 40.0f / 64.0f);
  EXPECT_FLOAT_EQ(sprite->getVertices()[2].textureCoords.y, 0.25f);
  // A frame left of the box loses its left part.
  sprite->setImagePivotPoint(vector2df(16.0f, 0.0f));
  sprite->refreshWorldTransform();
  expectCorners(*sprite, {0.0f, 0.0f, 40.0f, 32.0f});
  EXPECT_FLOAT_EQ(sprite->getVertices()[0].textureCoords.x, 0.0625f);
  // Both cuts use the frame's own range: 0.25 + 0.25 x (40 - 48) / 64.
  EXPECT_FLOAT_EQ(sprite->getVertices()[1].textureCoords.x, 0.21875f);
}

TEST_F(SpriteNodeTest, FlipSwapsTextureCoordinatesOnly) {
  sprite->setAtlasTexture(frame);
  const Corners before = cornersOf(*sprite);
  sprite->setFlipX(true);
  // Shows at the next rebuild; the trailing margin now leads.
  sprite->setAtlasTexture(frame);
  const Corners after = cornersOf(*sprite);
  // The leading X margin is now the trailing 4 instead of 2, while Y keeps its top margin of 3.
  EXPECT_FLOAT_EQ(after.left, before.left + 2.0f);
  EXPECT_FLOAT_EQ(after.top, before.top);
  // Vertices run top-left, top-right, bottom-right, bottom-left. Flipping X swaps the left and
  // right texture x values, 0 and 0.25.
  EXPECT_EQ(sprite->getVertices()[0].textureCoords, vector2df(0.25f, 0.0f));
  EXPECT_EQ(sprite->getVertices()[1].textureCoords, vector2df(0.0f, 0.0f));
  EXPECT_EQ(sprite->getVertices()[3].textureCoords, vector2df(0.25f, 0.25f));
}

TEST_F(SpriteNodeTest, HitTestReadsAlphaAndMirrorsWithFlipX) {
  // Four texels in a row, only the right-most one opaque.
  test::PageTexture* strip = pageWithPixels(4, 1, {0x00FFFFFFu, 0x10FFFFFFu, 0x14FFFFFFu, 0xFFFFFFFFu}, true);
  // The frame covers the whole 4 x 1 page, so one unit is one texel. x 3.5 reads the fourth texel,
  // and x 4.5 is past the frame.
  SAtlasTexture* row = test::addFrame(manager, u"row.png", strip, rectf(0.0f, 0.0f, 1.0f, 1.0f));
  sprite->setAtlasTexture(row);
  EXPECT_FALSE(sprite->hitTest(vector3df(0.5f, 0.5f, 0.0f)));
  EXPECT_FALSE(sprite->hitTest(vector3df(2.5f, 0.5f, 0.0f)));  // alpha 20 is not above 20
  EXPECT_TRUE(sprite->hitTest(vector3df(3.5f, 0.5f, 0.0f)));
  EXPECT_FALSE(sprite->hitTest(vector3df(4.5f, 0.5f, 0.0f)));
  // Flipped, x 0.5 reads the mirrored texel 3, which is the opaque one.
  sprite->setFlipX(true);
  EXPECT_TRUE(sprite->hitTest(vector3df(0.5f, 0.5f, 0.0f)));
  EXPECT_FALSE(sprite->hitTest(vector3df(3.5f, 0.5f, 0.0f)));
  // A tint of alpha 20 or less is never hit.
  sprite->setTintColor(SColor(0x14FFFFFFu));
  EXPECT_FALSE(sprite->hitTest(vector3df(0.5f, 0.5f, 0.0f)));
  sprite->setTintColor(SColor(0x15FFFFFFu));
  EXPECT_TRUE(sprite->hitTest(vector3df(0.5f, 0.5f, 0.0f)));
  // Without a frame nothing is hit, and the frame is cleared before its page is dropped.
  sprite->setAtlasTexture(nullptr);
  EXPECT_FALSE(sprite->hitTest(vector3df(0.5f, 0.5f, 0.0f)));
  strip->drop();
}

TEST_F(SpriteNodeTest, WithoutTheImageTheWholeFrameIsHit) {
  // With keepImage false there are no pixels to read. The fully transparent frame is still hit
  // anywhere inside its 4 x 4 area and missed outside it.
  test::PageTexture* clear = pageWithPixels(4, 4, std::vector<u32>(16, 0u), false);
  SAtlasTexture* glass = test::addFrame(manager, u"glass.png", clear, rectf(0.0f, 0.0f, 1.0f, 1.0f));
  sprite->setAtlasTexture(glass);
  EXPECT_TRUE(sprite->hitTest(vector3df(1.0f, 1.0f, 0.0f)));
  EXPECT_FALSE(sprite->hitTest(vector3df(5.0f, 1.0f, 0.0f)));
  sprite->setAtlasTexture(nullptr);
  clear->drop();
}

TEST_F(SpriteNodeTest, CollectedOnlyWithAFrameAndVisibleAlpha) {
  array<SRenderItem> items;
  sprite->collectRenderItems(items);
  EXPECT_TRUE(items.empty());
  sprite->setAtlasTexture(frame);
  // The item's depth follows the node's z position.
  sprite->setPositionZ(4.0f);
  sprite->collectRenderItems(items);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].textureKey, page);
  EXPECT_EQ(items[0].depth, 4.0f);
  // setUsed(0) empties the list, so the next collection is counted alone.
  items.setUsed(0);
  // Tint alpha 0 keeps the sprite out of the list, yet the vertex color already takes the tint.
  sprite->setTintColor(SColor(0x00FFFFFFu));
  sprite->collectRenderItems(items);
  EXPECT_TRUE(items.empty());
  EXPECT_EQ(sprite->getVertices()[0].color.value, 0x00FFFFFFu);
}

TEST_F(SpriteNodeTest, RendersOneFanWithItsMaterial) {
  test::CRecordingVideoDriver driver;
  // Blend type 1 selects the additive sprite material seen in the recorded draw.
  sprite->setBlendType(1);
  sprite->setAdditiveBlending(true);
  sprite->setAtlasTexture(frame);
  sprite->render(&driver, 0);
  // The quad is drawn as one non-indexed fan: four vertices make two triangles.
  ASSERT_EQ(driver.draws.size(), 1u);
  const auto& draw = driver.draws[0];
  EXPECT_EQ(draw.primitiveType, video::EPT_TRIANGLE_FAN);
  EXPECT_EQ(draw.vertexCount, 4u);
  EXPECT_EQ(draw.primitiveCount, 2u);
  EXPECT_FALSE(draw.indexed);
  EXPECT_EQ(draw.material.materialType, video::EMT_SPRITE_COLOR_ADD);
  EXPECT_TRUE(draw.material.additiveBlending);
  EXPECT_EQ(draw.vertices[2].position.x, 66.0f);
}

TEST_F(SpriteNodeTest, SetterRules) {
  sprite->setWrapType(video::ETW_MIRROR);
  // 5 and -1 are ignored, leaving ETW_MIRROR.
  sprite->setWrapType(5);
  sprite->setWrapType(-1);
  EXPECT_EQ(sprite->getWrapType(), video::ETW_MIRROR);
  // A value of another kind reads as 0.
  sprite->setProperty("WrapType", PropertyHolder(new CPropertyDataStringW(stringw(u"2"))));
  // The string reads as 0, which is ETW_REPEAT.
  EXPECT_EQ(sprite->getWrapType(), video::ETW_REPEAT);
  sprite->setImageStretchX(0x13);
  // 0x13 reads back as 3.
  EXPECT_EQ(sprite->getImageStretchX(), 3u);
  sprite->setBlendType(2);
  // Blend type 2 is not kept: the getter returns 0 and the material falls back to modulate.
  EXPECT_EQ(sprite->getBlendType(), 0);
  EXPECT_EQ(sprite->getMaterial().materialType, video::EMT_SPRITE_COLOR_MODULATE);
  sprite->setBlendType(1);
  EXPECT_EQ(sprite->getMaterial().materialType, video::EMT_SPRITE_COLOR_ADD);
}

TEST_F(SpriteNodeTest, WritesOnlyWhatDiffersFromTheDefaults) {
  CPropertyCollection defaults;
  // A fresh sprite serializes nothing, since every value still equals its default.
  sprite->serialize(defaults);
  EXPECT_EQ(defaults.getCount(), 0u);

  sprite->setImageStretchY(ImageStretch::Clip);
  sprite->setFlipY(true);
  sprite->setAtlasTexture(frame);
  // This collection is tied to the fixture's manager, and the frame is written by its name.
  CPropertyCollection written(manager.get());
  sprite->serialize(written);
  // ImageStretchX still has its default, so it is left out; Clip is written as 3.
  EXPECT_FALSE(written.hasProperty("ImageStretchX"));
  EXPECT_EQ(written.getInt("ImageStretchY"), 3);
  EXPECT_TRUE(written.getBool("FlipY"));
  EXPECT_EQ(test::narrow(written.getStringW("AtlasTexture")), "walk0001.png");

  CSpriteNode* copy = new CSpriteNode(nullptr, nullptr, nullptr);
  // Reading back resolves the written name to the same frame object.
  copy->deserialize(written);
  EXPECT_EQ(copy->getAtlasTexture(), frame);
  EXPECT_EQ(copy->getImageStretchY(), 3u);
  EXPECT_TRUE(copy->getFlipY());
  copy->drop();

  // A clone made without a parent or manager carries the frame and the flip as well.
  CBaseNode* clone = sprite->clone(nullptr, nullptr);
  CSpriteNode* cloned = castToSpriteNode(clone);
  ASSERT_NE(cloned, nullptr);
  EXPECT_EQ(cloned->getAtlasTexture(), frame);
  EXPECT_TRUE(cloned->getFlipY());
  clone->drop();
}

TEST(SpriteNodeRegistryTest, SceneFilesCreateTheUINodes) {
  // Registers the UI node types with the node factory. Each type must be created by its name and
  // report that same name.
  installUIServices();
  CNodeFactory* factory = EngineServices::get()->getNodeFactory();
  ASSERT_NE(factory, nullptr);
  for (const char16_t* name : {u"TextNode", u"SpriteNode", u"ButtonNode"}) {
    CBaseNode* node = factory->createNode(stringw(name), nullptr);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getTypeName(), stringw(name));
    node->drop();
  }
}

}  // namespace
