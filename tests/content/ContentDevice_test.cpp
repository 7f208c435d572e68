// The content manager and processors as the device makes them: through the creators this
// library installs, registered as the device registers them, with a driver change travelling
// through the device's own dispatch.
#include <gtest/gtest.h>

#include "engine/content/ContentManager.h"
#include "engine/content/ContentProcessorsManager.h"
#include "engine/content/ImageTexture.h"
#include "engine/core/EngineServices.h"
#include "engine/platform/DeviceFactories.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/QuarlDeviceStub.h"
#include "engine/scene/NodeFactory.h"
#include "engine/video/ImageIORegistry.h"
#include "tests/content/ContentTestSupport.h"
#include "tests/content/RealTypeDriver.h"
#include "tests/support/RecordingVideoDriver.h"

namespace quarl::test {
namespace {

// The stub with a file system and a video driver, as the platform device sets them up.
class ContentDevice : public CQuarlDeviceStub {
public:
  // Sets fileSystem and videoDriver before calling createManagers, so the managers are built on a
  // device that already has both.
  ContentDevice() : CQuarlDeviceStub(SQuarlCreationParameters()) {
    fileSystem = io::createFileSystem(this);
    // The driver is made as a CRealTypeDriver and held through its CRecordingVideoDriver base
    // before makeDeviceObject wraps it for the device.
    CRecordingVideoDriver* driver = new CRealTypeDriver();
    videoDriver = makeDeviceObject<video::IVideoDriver>(driver);
    createManagers();
  }
};

TEST(ContentDevice, DeviceMakesTheManagersThroughTheInstalledCreatorsAndAChangeOfDriverReachesTextures) {
  // The three installs run before the device exists, so the processors manager the device builds
  // finds the image texture and scene node creators.
  video::installVideoServices();
  scene::installSceneServices();
  content::installContentServices();
  ContentFolder folder;
  folder.write("images/a.png", "");
  // The empty write makes the folder and file; convert then overwrites it with a 6x5 blue PNG, the
  // size checked once the texture is remade.
  ASSERT_EQ(runCommand("convert -size 6x5 xc:blue " + folder.dir.file("images/a.png")), 0);

  ContentDevice* device = new ContentDevice();
  content::CContentProcessorsManager* processors = device->getProcessorsManager();
  ASSERT_NE(processors, nullptr);
  EXPECT_NE(processors->findProcessor(ContentTypes::ImageTexture), nullptr);
  EXPECT_NE(processors->findProcessor(ContentTypes::SceneNode), nullptr);

  content::CContentManager* manager = device->createContentManager();
  ASSERT_NE(manager, nullptr);
  // A count of 1 means the caller holds the only reference, released by the drop at the end.
  EXPECT_EQ(manager->getReferenceCount(), 1);
  EXPECT_EQ(manager->getProcessorsManager(), processors);
  // Registered as a handler so that both driver events reach the manager through the device's
  // dispatch rather than a direct call.
  device->addEventHandler(manager, 1);

  auto* texture = static_cast<content::CImageTexture*>(
      manager->getContent(ContentTypes::ImageTexture, stringw(u"images/a.png"), true));
  ASSERT_NE(texture, nullptr);
  ASSERT_NE(texture->getTexture(), nullptr);

  CEventDeviceParametersApplied removed;
  device->dispatchEvent(SendMode::SelfThenChildren, &removed);
  // After the parameters-applied event the content object still exists but holds no driver
  // texture.
  EXPECT_EQ(texture->getTexture(), nullptr);

  CRealTypeDriver* next = new CRealTypeDriver();
  CEventVideoDriverCreated created(next);
  // The created event carries the second driver; the texture is remade through it exactly once,
  // from the file, so its size is 6x5 again.
  device->dispatchEvent(SendMode::SelfThenChildren, &created);
  ASSERT_NE(texture->getTexture(), nullptr);
  EXPECT_EQ(next->texturesCreated, 1u);
  EXPECT_EQ(texture->getTexture()->getImageSize(), dimension2d<u32>(6, 5));

  texture->drop();
  // The manager is taken off the device's handlers before the test drops its reference; the second
  // driver is dropped last, after the device.
  device->removeEventHandler(manager);
  manager->drop();
  device->drop();
  next->drop();
}

}  // namespace
}  // namespace quarl::test
