// Image textures on a real OpenGL driver: a texture loaded through the content manager draws
// its file's pixels; between the two events of a driver change the quad still draws (without a
// texture), and after them the texture is remade from its file and draws again.
#include <gtest/gtest.h>

#include "engine/content/ContentManager.h"
#include "engine/content/ContentProcessorsManager.h"
#include "engine/content/ImageTexture.h"
#include "engine/platform/FileSystem.h"
#include "engine/scene/NodeFactory.h"
#include "engine/video/ImageIORegistry.h"
#include "engine/video/opengl/GLDriver.h"
#include "tests/content/ContentTestSupport.h"
#include "tests/video/opengl/GLTestSupport.h"

namespace quarl::test {
namespace {

class ContentOpenGLTest : public GLWindowTest {
protected:
  ContentOpenGLTest() : GLWindowTest(128, 96, u"Content on OpenGL") {}
};

TEST_F(ContentOpenGLTest, TextureSurvivesADriverChangeAndDrawsInBetween) {
  video::installVideoServices();
  content::installContentServices();
  ContentBed bed(driver);
  bed.write("images/red.png", "");
  ASSERT_EQ(runCommand("convert -size 4x4 xc:'#FF0000' " + bed.dir.file("images/red.png")), 0);

  auto* texture = static_cast<content::CImageTexture*>(
      bed.manager->getContent(ContentTypes::ImageTexture, stringw(u"images/red.png"), true));
  ASSERT_NE(texture, nullptr);
  ASSERT_NE(texture->getTexture(), nullptr);
  const video::SMaterial material = material2D(video::EMT_SOLID, texture);

  auto drawAndRead = [&] {
    beginFrame(SColor(kBlack));
    addQuad(material, 0, 0, 64, 64, SColor(kWhite));
    flush();
    return screenPixel(32, 32);
  };
  EXPECT_EQ(drawAndRead(), rgbOf(kRed));

  auto deliver = [&](IEvent* event) {
    bed.processors->sendEvent(SendMode::SelfThenChildren, event);
    bed.manager->sendEvent(SendMode::SelfThenChildren, event);
  };
  CEventDeviceParametersApplied removed;
  deliver(&removed);
  EXPECT_EQ(texture->getTexture(), nullptr);
  // No texture: the quad shows its vertex colour.
  EXPECT_EQ(drawAndRead(), rgbOf(kWhite));

  bed.manager->collectGarbage();  // the image goes too: it comes back from the file
  CEventVideoDriverCreated created(driver);
  deliver(&created);
  ASSERT_NE(texture->getTexture(), nullptr);
  EXPECT_EQ(texture->getTexture()->getDriverType(), static_cast<u32>(video::EDT_OPENGL));
  EXPECT_EQ(drawAndRead(), rgbOf(kRed));
  texture->drop();
}

}  // namespace
}  // namespace quarl::test
