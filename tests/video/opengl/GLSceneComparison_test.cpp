// The comparison scenes drawn by the OpenGL driver: each frame is read back whole and written
// as the reference picture that the Direct3D 8 driver's tests compare with.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <string>
#include <vector>

#include "engine/video/Image.h"
#include "engine/video/opengl/GLDriver.h"
#include "tests/video/ComparisonScenes.h"
#include "tests/video/opengl/GLTestSupport.h"

namespace quarl::test {
namespace {

class GLSceneComparison : public GLWindowTest {
protected:
  GLSceneComparison() : GLWindowTest(kSceneWidth, kSceneHeight, u"scenes") {}
};

// The back buffer, rows from the top.
std::vector<u8> readFrame() {
  std::vector<u8> bottomUp(kSceneWidth * kSceneHeight * 3);
  glFinish();
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kSceneWidth, kSceneHeight, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
  std::vector<u8> rgb(bottomUp.size());
  const u32 row = kSceneWidth * 3;
  for (u32 y = 0; y < kSceneHeight; ++y) std::copy_n(&bottomUp[(kSceneHeight - 1 - y) * row], row, &rgb[y * row]);
  return rgb;
}

TEST_F(GLSceneComparison, DrawsAndWritesEveryScene) {
  video::CImage* image = makeSceneTextureImage();
  video::ITexture* texture = driver->createTextureFromImage(image);
  image->drop();
  ASSERT_NE(texture, nullptr);

  for (const ComparisonScene& scene : comparisonScenes()) {
    SCOPED_TRACE(scene.name);
    ASSERT_TRUE(driver->beginScene(true, true, SColor(kBlack), nullptr, nullptr));
    scene.draw(driver, texture);
    const std::vector<u8> rgb = readFrame();
    driver->endScene();

    // Every scene draws something and leaves some of the black background.
    u32 lit = 0;
    for (size_t i = 0; i < rgb.size(); i += 3) lit += rgb[i] || rgb[i + 1] || rgb[i + 2];
    EXPECT_GT(lit, 0u);
    EXPECT_LT(lit, kSceneWidth * kSceneHeight);
    EXPECT_TRUE(writePicture(std::string(QUARL_SCENE_REFERENCE_DIR) + "/" + scene.name + ".ppm", kSceneWidth,
                             kSceneHeight, rgb));
  }
  texture->drop();
}

}  // namespace
}  // namespace quarl::test
