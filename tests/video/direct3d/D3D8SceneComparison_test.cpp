// The comparison scenes drawn by the Direct3D 8 driver under Wine, compared pixel by pixel with
// the pictures the OpenGL driver drew of them natively (the native suite runs first and
// writes them; QUARL_SCENE_REFERENCE_DIR names their folder).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/video/Image.h"
#include "tests/video/ComparisonScenes.h"
#include "tests/video/direct3d/D3D8TestSupport.h"

namespace quarl::test {
namespace {

TEST(D3D8SceneComparison, EverySceneEqualsTheOpenGLPicture) {
  const std::string folder = QUARL_SCENE_REFERENCE_DIR;
  ASSERT_FALSE(folder.empty()) << "configure with -DQUARL_SCENE_REFERENCE_DIR=<native build>/scene-references";
  TestWindow window(kSceneWidth, kSceneHeight);
  video::IVideoDriver* driver =
      video::createDirect3D8Driver(direct3D8Parameters(window.handle(), kSceneWidth, kSceneHeight), nullptr);
  ASSERT_NE(driver, nullptr);
  auto* d3d = static_cast<video::CD3D8Driver*>(driver);
  video::CImage* image = makeSceneTextureImage();
  video::ITexture* texture = driver->createTextureFromImage(image);
  image->drop();
  ASSERT_NE(texture, nullptr);

  for (const ComparisonScene& scene : comparisonScenes()) {
    SCOPED_TRACE(scene.name);
    std::vector<u8> expected;
    ASSERT_TRUE(readPicture(folder + "/" + scene.name + ".ppm", kSceneWidth, kSceneHeight, expected))
        << "no reference picture: run the native suite first";
    ASSERT_TRUE(driver->beginScene(true, true, SColor(0xFF000000u), nullptr, nullptr));
    scene.draw(driver, texture);
    u32 width = 0, height = 0;
    const std::vector<u32> drawn = readBackBuffer(d3d->getDevice(), width, height);
    driver->endScene();
    ASSERT_EQ(width, kSceneWidth);
    ASSERT_EQ(height, kSceneHeight);

    // Exact: both drivers end on Mesa, and both place 2D pixels alike.
    std::string first;
    const u32 differing = countDifferentPixels(drawn, expected, width, height, scene.rowsAbove, first);
    EXPECT_EQ(differing, 0u) << first;
    // Beside the reference, to be looked at.
    if (differing) writePicture(folder + "/" + scene.name + ".direct3d8.ppm", width, height, toRGB(drawn));
  }
  texture->drop();
  driver->drop();
}

}  // namespace
}  // namespace quarl::test
