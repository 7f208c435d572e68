// The comparison scenes drawn by the Direct3D 9 driver under Wine, compared pixel by pixel with
// the pictures the OpenGL driver drew of them natively (the native suite runs first and writes
// them; QUARL_SCENE_REFERENCE_DIR names their folder) and with what the Direct3D 8 driver draws
// of them in this program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/video/Image.h"
#include "engine/video/VideoDriver.h"
#include "engine/video/direct3d/D3D8Driver.h"
#include "engine/video/direct3d/D3D9Driver.h"
#include "tests/video/ComparisonScenes.h"
#include "tests/video/direct3d/D3DTestSupport.h"

namespace quarl::test {
namespace {

SQuarlCreationParameters sceneParameters(HWND window, u32 driverType) {
  SQuarlCreationParameters parameters;
  parameters.driverType = driverType;
  parameters.windowWidth = kSceneWidth;
  parameters.windowHeight = kSceneHeight;
  parameters.bits = 32;
  parameters.windowHandle = window;
  return parameters;
}

// Every scene drawn by a driver made on its own window, in the order of comparisonScenes().
std::vector<std::vector<u32>> drawScenes(u32 driverType) {
  std::vector<std::vector<u32>> pictures;
  TestWindow window(kSceneWidth, kSceneHeight);
  const SQuarlCreationParameters parameters = sceneParameters(window.handle(), driverType);
  video::IVideoDriver* driver = driverType == 1 ? video::createDirect3D8Driver(parameters, nullptr)
                                                : video::createDirect3D9Driver(parameters, nullptr);
  if (!driver) return pictures;
  video::CImage* image = makeSceneTextureImage();
  video::ITexture* texture = driver->createTextureFromImage(image);
  image->drop();
  for (const ComparisonScene& scene : comparisonScenes()) {
    driver->beginScene(true, true, SColor(0xFF000000u), nullptr, nullptr);
    scene.draw(driver, texture);
    u32 width = 0, height = 0;
    pictures.push_back(driverType == 1 ? readDirect3D8Frame(driver, width, height)
                                       : readDirect3D9Frame(driver, width, height));
    driver->endScene();
    if (width != kSceneWidth || height != kSceneHeight) pictures.back().clear();
  }
  texture->drop();
  driver->drop();
  return pictures;
}

TEST(D3D9SceneComparison, EverySceneEqualsTheOpenGLAndTheDirect3D8Pictures) {
  const std::string folder = QUARL_SCENE_REFERENCE_DIR;
  ASSERT_FALSE(folder.empty()) << "configure with -DQUARL_SCENE_REFERENCE_DIR=<native build>/scene-references";
  const std::vector<std::vector<u32>> drawn = drawScenes(2);
  const std::vector<std::vector<u32>> direct3D8 = drawScenes(1);
  const std::vector<ComparisonScene>& scenes = comparisonScenes();
  ASSERT_EQ(drawn.size(), scenes.size());
  ASSERT_EQ(direct3D8.size(), scenes.size());

  for (size_t i = 0; i < scenes.size(); ++i) {
    const ComparisonScene& scene = scenes[i];
    SCOPED_TRACE(scene.name);
    ASSERT_EQ(drawn[i].size(), kSceneWidth * kSceneHeight);
    ASSERT_EQ(direct3D8[i].size(), kSceneWidth * kSceneHeight);
    std::vector<u8> expected;
    ASSERT_TRUE(readPicture(folder + "/" + scene.name + ".ppm", kSceneWidth, kSceneHeight, expected))
        << "no reference picture: run the native suite first";
    // Exact: every driver ends on Mesa, and all place 2D pixels alike.
    std::string first;
    const u32 differing = countDifferentPixels(drawn[i], expected, kSceneWidth, kSceneHeight, scene.rowsAbove, first,
                                               scene.stretchedImages);
    EXPECT_EQ(differing, 0u) << "against OpenGL:" << first;
    // Beside the reference, to be looked at.
    if (differing)
      writePicture(folder + "/" + scene.name + ".direct3d9.ppm", kSceneWidth, kSceneHeight, toRGB(drawn[i]));
    // Both Direct3D drivers run under Wine: no rows apart.
    first.clear();
    EXPECT_EQ(countDifferentPixels(drawn[i], toRGB(direct3D8[i]), kSceneWidth, kSceneHeight, 0, first,
                                   scene.stretchedImages),
              0u)
        << "against Direct3D 8:" << first;
    // Stretched images are left out of the comparison, not missing: each shows its texture.
    for (const recti& area : scene.stretchedImages) {
      u32 lit = 0;
      for (s32 y = area.upperLeft.y; y < area.lowerRight.y; ++y)
        for (s32 x = area.upperLeft.x; x < area.lowerRight.x; ++x) lit += (drawn[i][y * kSceneWidth + x] & 0xFFFFFFu) != 0;
      EXPECT_GT(lit, static_cast<u32>(area.getWidth() * area.getHeight()) / 2) << area.upperLeft.x << "," << area.upperLeft.y;
    }
  }
}

}  // namespace
}  // namespace quarl::test
