// The platform file system: data folders from the device's settings (private, made by the
// getters, made again when deleted), the cache folder, and the disk test with wildcards.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "engine/core/PropertyCollection.h"
#include "engine/platform/CreationParameters.h"
#include "engine/platform/FileSystemWin32.h"
#include "engine/platform/QuarlDeviceStub.h"
#include "tests/platform/PlatformTestSupport.h"
#include "tests/support/EnvironmentGuard.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/TestSupport.h"

namespace quarl::io {
namespace {

using test::EnvTempDir;
using test::isFolder;
using test::narrow;
using test::ScopedEnv;
using test::TempDir;
using test::wide;

// Permission bits; 0 when the path is missing.
mode_t permissionsOf(const std::string& path) {
  struct stat info;
  // The 07777 mask keeps the permission, setuid, setgid and sticky bits and drops the file-type
  // bits.
  return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

class FileSystemWin32Test : public ::testing::Test {
protected:
  // Publisher and title become the two folder levels under the data base.
  FileSystemWin32Test() {
    device.getSettings()->setStringW(DeviceSettings::PublisherName, u"Rainholm");
    device.getSettings()->setStringW(DeviceSettings::TitleName, u"Rainholm");
  }
  // Only fs is dropped here; the device is a plain member and is destroyed after this body.
  ~FileSystemWin32Test() override { fs->drop(); }

  // Points XDG_DATA_HOME at a "data" folder inside a temporary directory for the fixture's
  // lifetime.
  EnvTempDir home{"XDG_DATA_HOME", "data"};
  CQuarlDeviceStub device{SQuarlCreationParameters()};
  // Declared after device, so it is constructed after device and takes its address.
  CFileSystemWin32* fs = new CFileSystemWin32(&device);
};

TEST_F(FileSystemWin32Test, UserFolderIsMadePrivateByTheGetterAndMadeAgainWhenDeleted) {
  const std::string expected = home.file("data/Rainholm/Rainholm");
  // The path is the data base, then the publisher, then the title.
  EXPECT_EQ(narrow(fs->getUserDataFolder()), expected);
  // Every level the getter made is the user's alone.
  for (const std::string& level : {home.file("data"), home.file("data/Rainholm"), expected}) {
    // Names the level that failed.
    SCOPED_TRACE(level);
    EXPECT_TRUE(isFolder(level));
    EXPECT_EQ(permissionsOf(level), 0700u);
  }

  // Not kept: the next call finds the same path and makes what went missing.
  ASSERT_EQ(rmdir(expected.c_str()), 0);
  // Same path as before, and the folder exists again.
  EXPECT_EQ(narrow(fs->getUserDataFolder()), expected);
  EXPECT_TRUE(isFolder(expected));
}

TEST_F(FileSystemWin32Test, CommonFolderLivesUnderTheUsersOwnBaseAndIsNeverWorldWritable) {
  const std::string expected = home.file("data/Rainholm/Rainholm/common");
  // A "common" folder under the user's own folder, not a shared location.
  EXPECT_EQ(narrow(fs->getCommonDataFolder()), expected);
  EXPECT_TRUE(isFolder(expected));
  EXPECT_EQ(permissionsOf(expected), 0700u);
}

TEST_F(FileSystemWin32Test, FoldersFollowTheSettingsAtTheTimeOfTheCall) {
  // A new title alone changes the last level.
  device.getSettings()->setStringW(DeviceSettings::TitleName, u"Second Title");
  EXPECT_EQ(narrow(fs->getUserDataFolder()), home.file("data/Rainholm/Second Title"));
  // A missing setting is an empty name, which adds no level.
  device.getSettings()->removeProperty(DeviceSettings::PublisherName);
  // Base then title, with no publisher level.
  EXPECT_EQ(narrow(fs->getUserDataFolder()), home.file("data/Second Title"));
}

TEST_F(FileSystemWin32Test, WithoutXdgDataHomeTheBaseIsBelowHome) {
  // With XDG_DATA_HOME unset, the base falls back to HOME/.local/share.
  ScopedEnv noXdg("XDG_DATA_HOME", nullptr);
  ScopedEnv fakeHome("HOME", home.path().c_str());
  EXPECT_EQ(narrow(fs->getUserDataFolder()), home.file(".local/share/Rainholm/Rainholm"));
  EXPECT_EQ(permissionsOf(home.file(".local/share/Rainholm/Rainholm")), 0700u);
}

TEST_F(FileSystemWin32Test, FoldersThatWereSetAreReturnedWithoutTouchingTheDisk) {
  // Set folders are returned verbatim, even when relative or missing.
  fs->setUserDataFolder(u"/nonexistent/user");
  fs->setCommonDataFolder(u"relative/common");
  fs->setCacheFolder(u"/nonexistent/cache");
  EXPECT_EQ(narrow(fs->getUserDataFolder()), "/nonexistent/user");
  EXPECT_EQ(narrow(fs->getCommonDataFolder()), "relative/common");
  EXPECT_EQ(narrow(fs->getCacheFolder()), "/nonexistent/cache");
  // Neither the data base nor the relative folder was created.
  EXPECT_FALSE(isFolder(home.file("data")));
  EXPECT_FALSE(isFolder("relative"));
}

TEST_F(FileSystemWin32Test, SpecialFolderHelpersAnswerTheUsersBasesAndCreateNothing) {
  TempDir user;
  ScopedEnv homeEnv("HOME", user.path());
  ScopedEnv configEnv("XDG_CONFIG_HOME", user.file("config"));
  // The user and common app-data helpers both answer the XDG data base.
  EXPECT_EQ(narrow(getUserAppDataFolder()), home.path() + "/data");
  EXPECT_EQ(narrow(getCommonAppDataFolder()), home.path() + "/data");
  // Asking does not create the folder.
  EXPECT_FALSE(isFolder(home.path() + "/data"));
  // With no user-dirs file, the documents folder is HOME itself.
  EXPECT_EQ(narrow(getUserDocumentsFolder()), user.path());
  ASSERT_EQ(test::runCommand("mkdir -p '" + user.file("config") + "'"), 0);
  ASSERT_TRUE(test::writeFileBytes(user.file("config/user-dirs.dirs"), "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"));
  // The $HOME inside the user-dirs entry is expanded to the HOME set above.
  EXPECT_EQ(narrow(getUserDocumentsFolder()), user.path() + "/Dokumente");
}

TEST_F(FileSystemWin32Test, CacheFolderIsMadeInTheWorkingDirectory) {
  test::WorkingDirectoryGuard back;
  ASSERT_EQ(chdir(home.path().c_str()), 0);
  // The relative name "cache" is returned, and the folder is made below the working directory.
  EXPECT_EQ(narrow(fs->getCacheFolder()), "cache");
  EXPECT_TRUE(isFolder(home.file("cache")));
  EXPECT_EQ(permissionsOf(home.file("cache")), 0700u);
  // Already there: still the same answer.
  EXPECT_EQ(narrow(fs->getCacheFolder()), "cache");
}

TEST_F(FileSystemWin32Test, ExistFileFindsFilesFoldersAndWildcardMatches) {
  TempDir files;
  ASSERT_TRUE(test::writeFileBytes(files.file("level1.xml"), "x"));
  ASSERT_TRUE(test::writeFileBytes(files.file("n\xC3\xA9.txt"), "x"));
  ASSERT_EQ(mkdir(files.file("sub").c_str(), 0700), 0);
  ASSERT_EQ(mkdir(files.file("empty").c_str(), 0700), 0);

  struct Case {
    std::string path;
    bool exists;
  };
  const Case cases[] = {
      {"level1.xml", true},
      {"Level1.xml", false},  // names are case-sensitive here
      {"sub", true},
      {"missing.xml", false},
      {"level?.xml", true},
      {"level??.xml", false},
      {"*.xml", true},
      {"*.png", false},
      {"lev*1*", true},
      {"n?.txt", true},  // '?' takes the whole two-byte character
      {"n??.txt", false},
      {"empty\\*", true},  // the folder's own "." entry
      {"empty/*.*", true},
      {"empty/?*x", false},
      {"s*b/any", false},  // wildcards only in the last part
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Each pattern is tried against its full path inside the temporary folder.
    EXPECT_EQ(fs->existFile(wide(files.file(c.path)), false), c.exists);
  }
  // An empty path is not found, even when the archives are asked.
  EXPECT_FALSE(fs->existFile(u"", true));
}

TEST_F(FileSystemWin32Test, ExistFileAsksTheArchivesOnlyWhenToldTo) {
  TempDir mounted;
  ASSERT_TRUE(test::writeFileBytes(mounted.file("inside.txt"), "x"));
  // A plain folder serves as the archive.
  ASSERT_NE(fs->addFileArchive(wide(mounted.path())), nullptr);
  test::WorkingDirectoryGuard back;
  ASSERT_EQ(chdir(home.path().c_str()), 0);
  EXPECT_TRUE(fs->existFile(u"inside.txt", true));
  // The file exists only in the archive, so it is found only when the archives are asked.
  EXPECT_FALSE(fs->existFile(u"inside.txt", false));
}

}  // namespace
}  // namespace quarl::io
