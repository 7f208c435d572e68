// The device makes the profile store through the installed creator, and the store's files land
// in the data folders that the device's settings name, below XDG_DATA_HOME.
#include <gtest/gtest.h>

#include "engine/core/PropertyCollection.h"
#include "engine/platform/CreationParameters.h"
#include "engine/platform/DeviceFactories.h"
#include "engine/platform/FileSystemWin32.h"
#include "engine/platform/QuarlDeviceStub.h"
#include "tests/content/ProfileTestSupport.h"
#include "tests/support/EnvironmentGuard.h"

namespace quarl::content {
namespace {

class StoreDevice : public CQuarlDeviceStub {
public:
  StoreDevice() : CQuarlDeviceStub(SQuarlCreationParameters()) {}
  using CQuarlDeviceStub::createManagers;
  void useFileSystem(io::IFileSystem* files) { fileSystem = files; }
};

TEST(ProfileDevice, TheDeviceMakesTheStoreAndItsFilesGoToTheDataFolders) {
  // EnvTempDir points XDG_DATA_HOME at a temporary folder for this test, so both runs write their
  // files there.
  test::EnvTempDir data("XDG_DATA_HOME");
  installProfileManagerFactory();
  {
    StoreDevice* device = new StoreDevice();
    device->getSettings()->setStringW(DeviceSettings::PublisherName, u"Tide Works");
    device->getSettings()->setStringW(DeviceSettings::TitleName, u"Rainholm");
    device->useFileSystem(new io::CFileSystemWin32(device));
    device->createManagers();
    CProfileManager* store = device->getProfileManager();
    ASSERT_NE(store, nullptr);
    // Defaults go in before loadProfiles; no file exists yet, so FullScreen comes from them.
    test::fillGameDefaults(*store);
    store->loadProfiles();
    EXPECT_TRUE(store->getCommonProfile()->getBool("FullScreen"));
    ASSERT_TRUE(store->addUserProfile(u"Mia"));
    // Mia is the only user profile, so index 0 is her.
    store->setActiveUserProfile(0);
    store->getCurrentProfile()->setInt("Level1", 2);
    EXPECT_TRUE(store->getCurrentProfile()->save());
    EXPECT_TRUE(store->saveGlobalProfile());
    // Dropping the device inside this block ends the first run before the files on disk are
    // checked.
    device->drop();
  }
  const std::string folder = data.path() + "/Tide Works/Rainholm";
  // The two entries are the user's profile.dat and the common folder.
  EXPECT_EQ(test::filesIn(folder).size(), 2u);  // profile.dat and common
  EXPECT_FALSE(test::readFileBytes(folder + "/profile.dat").empty());
  EXPECT_FALSE(test::readFileBytes(folder + "/common/profile.dat").empty());
  struct stat info;
  ASSERT_EQ(stat((folder + "/common").c_str(), &info), 0);
  // Only the permission bits are compared: the common folder must be readable by its owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  // A new run finds the player where the last one left it.
  StoreDevice* device = new StoreDevice();
  device->getSettings()->setStringW(DeviceSettings::PublisherName, u"Tide Works");
  device->getSettings()->setStringW(DeviceSettings::TitleName, u"Rainholm");
  device->useFileSystem(new io::CFileSystemWin32(device));
  device->createManagers();
  CProfileManager* store = device->getProfileManager();
  test::fillGameDefaults(*store);
  store->loadProfiles();
  ASSERT_NE(store->getCurrentProfile(), nullptr);
  // The second run made a fresh device and store, so Level1 can only come from the saved file.
  EXPECT_EQ(store->getCurrentProfile()->getInt("Level1"), 2);
  // The first run never set Level2, so it still reads 0.
  EXPECT_EQ(store->getCurrentProfile()->getInt("Level2"), 0);
  device->drop();
  DeviceFactories::installProfileManager(nullptr);
}

}  // namespace
}  // namespace quarl::content
