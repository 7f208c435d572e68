// Two opaque pictures packed by atlaspack, one right above the other as a backdrop's sky and
// ground are, drawn by sprite nodes under a scene manager scaled as the game fits its canvas to
// the window, by the OpenGL driver on a real window with the game's texture settings: every
// pixel they cover holds a colour between theirs. Filtering at a frame's edge that reached
// transparent pixels around it would show as a darker line along the join (and a fade along
// the outer edges) against the black behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>

#include "engine/content/AtlasFontProcessors.h"
#include "engine/content/AtlasTexture.h"
#include "engine/content/AtlasTextureCollection.h"
#include "engine/ui/SpriteNode.h"
#include "tests/tools/ToolTestSupport.h"
#include "tests/ui/ScaledCanvasTest.h"

namespace quarl::test::atlas_join_on_scaled_canvas {

using namespace quarl::scene;

constexpr u32 kWidth = 200;
constexpr u32 kHeight = 140;
// Pairs side by side, each a whole design unit lower than the one before, so that their joins
// fall at different fractions of a pixel.
constexpr u32 kPairs = 4;
constexpr u32 kPictureWidth = 30, kSkyHeight = 37, kGroundHeight = 41;
constexpr f32 kLeft = 5.0f, kTop = 7.0f, kPairStep = 33.0f;
const SColor kSky(255, 0x6F, 0xA8, 0xDC);
const SColor kGround(255, 0x8F, 0xC4, 0x6A);
// What rounding in the filter may add on either side of the two colours.
constexpr u32 kSlack = 2;

class AtlasJoinOnScaledCanvas : public ScaledCanvasTest {
protected:
  AtlasJoinOnScaledCanvas() : ScaledCanvasTest(kWidth, kHeight, u"Pictures joined on a scaled canvas") {}

  static void SetUpTestSuite() {
    ScaledCanvasTest::SetUpTestSuite();
    content::installAtlasAndFontProcessors();
  }
};

bool between(u32 value, u32 a, u32 b) {
  return value + kSlack >= std::min(a, b) && value <= std::max(a, b) + kSlack;
}

TEST_P(AtlasJoinOnScaledCanvas, NoLineWhereTwoPicturesMeet) {
  const f32 s = GetParam().scale;
  std::filesystem::create_directories(bed->dir.file("in"));
  std::filesystem::create_directories(bed->dir.file("atlases"));
  ASSERT_TRUE(savePng(bed->dir.file("in/sky.png"), kPictureWidth, kSkyHeight, [](u32, u32) { return kSky; }));
  ASSERT_TRUE(savePng(bed->dir.file("in/ground.png"), kPictureWidth, kGroundHeight, [](u32, u32) { return kGround; }));
  // The game's padding, left at its default.
  const ToolRun run = runTool(QUARL_ATLASPACK, {"-o", bed->dir.file("atlases/Join.xml"), bed->dir.file("in")});
  ASSERT_EQ(run.status, 0) << run.err;
  content::CAtlasTextureCollection* collection =
      content::createContent<content::CAtlasTextureCollection>(bed->manager, stringw(u"atlases/Join.xml"));
  ASSERT_NE(collection, nullptr);
  auto frame = [&](const char16_t* name) {
    return static_cast<SAtlasTexture*>(bed->manager->getContent(ContentTypes::AtlasTexture, name, true));
  };
  SAtlasTexture* sky = frame(u"sky.png");
  SAtlasTexture* ground = frame(u"ground.png");
  ASSERT_NE(sky, nullptr);
  ASSERT_NE(ground, nullptr);

  CSceneNode* scene = new CSceneNode(nullptr, nullptr, manager);
  scene->setBounds(vector3df(kWidth, kHeight, 0.0f));
  for (u32 k = 0; k < kPairs; ++k) {
    const f32 x = kLeft + kPairStep * static_cast<f32>(k), y = kTop + static_cast<f32>(k);
    for (const auto& [picture, top] : {std::pair{sky, y}, std::pair{ground, y + kSkyHeight}}) {
      CSpriteNode* sprite = new CSpriteNode(nullptr, scene, manager);
      sprite->setAtlasTexture(picture);
      sprite->setPosition(vector3df(x, top, 2.0f));
      sprite->drop();
    }
  }
  sky->drop();
  ground->drop();
  video::CImage* shot = drawScaled(scene, "atlas_join_on_scaled_canvas_");
  ASSERT_NE(shot, nullptr);

  // Every pixel whose centre lies inside a pair (clear of its outline, where rasterising may
  // go either way) holds a colour between the sky's and the ground's.
  u32 checked = 0, wrong = 0, wrongOnJoins = 0;
  std::string first;
  for (u32 k = 0; k < kPairs; ++k) {
    const f32 left = s * (kLeft + kPairStep * static_cast<f32>(k)), right = left + s * kPictureWidth;
    const f32 top = s * (kTop + static_cast<f32>(k)), bottom = top + s * (kSkyHeight + kGroundHeight);
    for (u32 y = 0; y < kHeight; ++y)
      for (u32 x = 0; x < kWidth; ++x) {
        const f32 cx = static_cast<f32>(x) + 0.5f, cy = static_cast<f32>(y) + 0.5f;
        if (cx < left + 0.05f || cx > right - 0.05f || cy < top + 0.05f || cy > bottom - 0.05f) continue;
        ++checked;
        const SColor c = shot->getPixel(x, y);
        if (between(c.getRed(), kSky.getRed(), kGround.getRed()) &&
            between(c.getGreen(), kSky.getGreen(), kGround.getGreen()) &&
            between(c.getBlue(), kSky.getBlue(), kGround.getBlue()))
          continue;
        const f32 join = top + s * kSkyHeight;
        if (cy > join - 1.0f && cy < join + 1.0f) ++wrongOnJoins;
        if (wrong++ == 0)
          first = std::to_string(x) + "," + std::to_string(y) + " (" + std::to_string(c.getRed()) + "," +
                  std::to_string(c.getGreen()) + "," + std::to_string(c.getBlue()) + ")";
      }
  }
  EXPECT_GT(checked, kPairs * 20 * 60);
  EXPECT_EQ(wrong, 0u) << "of " << checked << " pixels, " << wrongOnJoins << " along the joins; the first at " << first;
  shot->drop();
  collection->drop();
}

INSTANTIATE_TEST_SUITE_P(Scales, AtlasJoinOnScaledCanvas, ::testing::ValuesIn(kGameScales), scaleCaseName);

}  // namespace quarl::test::atlas_join_on_scaled_canvas
