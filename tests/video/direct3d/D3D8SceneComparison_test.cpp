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
    u32 differing = 0;
    std::string first;
    for (u32 i = 0; i < width * height; ++i) {
      // The reference pixel rowsAbove rows further down (black beyond the bottom).
      const u32 j = i + scene.rowsAbove * width;
      const u32 rgb = j >= width * height ? 0u
                                          : static_cast<u32>(expected[j * 3]) << 16 |
                                                static_cast<u32>(expected[j * 3 + 1]) << 8 | expected[j * 3 + 2];
      if ((drawn[i] & 0xFFFFFFu) == rgb) continue;
      if (differing++ < 8) {
        char text[80];
        std::snprintf(text, sizeof(text), " (%u,%u) %06X != %06X", i % width, i / width, drawn[i] & 0xFFFFFFu, rgb);
        first += text;
      }
    }
    EXPECT_EQ(differing, 0u) << first;
    if (differing) {
      // Beside the reference, to be looked at.
      std::vector<u8> rgb(expected.size());
      for (u32 i = 0; i < width * height; ++i) {
        rgb[i * 3] = static_cast<u8>(drawn[i] >> 16);
        rgb[i * 3 + 1] = static_cast<u8>(drawn[i] >> 8);
        rgb[i * 3 + 2] = static_cast<u8>(drawn[i]);
      }
      writePicture(folder + "/" + scene.name + ".direct3d8.ppm", width, height, rgb);
    }
  }
  texture->drop();
  driver->drop();
}

}  // namespace
}  // namespace quarl::test
