// Nodes under a scene manager scaled as the game fits its 1366 x 768 canvas to the window, drawn
// by the OpenGL driver on a real window and read back: one case per scale the game draws at.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/content/ContentManager.h"
#include "engine/core/EngineServices.h"
#include "engine/platform/QuarlDeviceStub.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneNode.h"
#include "engine/ui/UIServices.h"
#include "engine/video/Image.h"
#include "engine/video/ImageIORegistry.h"
#include "tests/content/ContentTestSupport.h"
#include "tests/platform/os/XSession.h"
#include "tests/video/opengl/GLTestSupport.h"

namespace quarl::test {

struct ScaleCase {
  const char* name;
  f32 scale;
};

// A 1024 x 720 window, the design size, full screen at 1280 x 1024 and at 1920 x 1080.
inline constexpr ScaleCase kGameScales[] = {
    {"Window1024x720", 720.0f / 768.0f},
    {"Design", 1.0f},
    {"Screen1280x1024", 1024.0f / 768.0f},
    {"Screen1920x1080", 1080.0f / 768.0f},
};

inline std::string scaleCaseName(const ::testing::TestParamInfo<ScaleCase>& info) { return info.param.name; }

class ScaledCanvasTest : public GLWindowTest, public ::testing::WithParamInterface<ScaleCase> {
protected:
  ScaledCanvasTest(u32 width, u32 height, const char16_t* caption) : GLWindowTest(width, height, caption) {}

  static void SetUpTestSuite() {
    video::installVideoServices();
    scene::installUIServices();
    content::installContentServices();
  }

  void SetUp() override {
    if (!ensureDisplay()) GTEST_SKIP() << "no X display";
    GLWindowTest::SetUp();
    if (!driver) return;
    // As the game sets them.
    driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, false);
    driver->setTextureCreationFlag(video::ETCF_RELEASE_IMAGE, true);
    buildFolder = std::filesystem::current_path().string();
    bed = new ContentBed(driver, EngineServices::get()->getNodeFactory());
    device = new CQuarlDeviceStub(parameters);
    setDevice(device);
    manager = device->createSceneManager();
    ASSERT_NE(manager, nullptr);
  }

  void TearDown() override {
    if (manager) manager->drop();
    if (device) device->drop();
    delete bed;
    GLWindowTest::TearDown();
  }

  // Shows scene (its reference taken over) at the case's scale on black and answers the frame
  // read back (the caller drops it), also saved as <prefix><case>.png in the build folder.
  video::CImage* drawScaled(scene::CSceneNode* scene, const std::string& prefix) {
    EXPECT_TRUE(manager->setScene(scene, NameId()));
    scene->drop();
    const f32 s = GetParam().scale;
    manager->setScale(vector3df(s, s, 1.0f));
    EXPECT_TRUE(driver->beginScene(true, true, SColor(kBlack), nullptr, nullptr));
    manager->render(driver);
    video::CImage* shot = driver->takeScreenshot();
    if (shot) {
      EXPECT_TRUE(content::saveImage(bed->manager, shot, wide(buildFolder + "/" + prefix + GetParam().name + ".png")));
    }
    EXPECT_TRUE(driver->endScene());
    return shot;
  }

  std::string buildFolder;
  ContentBed* bed = nullptr;
  CQuarlDeviceStub* device = nullptr;
  scene::CSceneManager* manager = nullptr;
};

}  // namespace quarl::test
