// Folders mounted as archives: naming, lookups on the disk, and names that try to leave.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/core/Logger.h"
#include "engine/platform/FolderArchive.h"
#include "engine/platform/MemoryFile.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/TestSupport.h"

namespace quarl::io {
namespace {

// The shared file-test helpers (TempDir, LogCapture, readAll, wide, ...).
using namespace test;

class FolderArchiveTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The layout puts images/menu/bg.png inside the mountable folder and secret.txt beside it,
    // outside, as the target of the escape attempts.
    ASSERT_EQ(mkdir(dir.file("images").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(dir.file("images/menu").c_str(), 0700), 0);
    ASSERT_TRUE(test::writeFileBytes(dir.file("images/menu/bg.png"), "background"));
    ASSERT_TRUE(test::writeFileBytes(dir.file("secret.txt"), "outside"));
    loader = createFolderArchiveLoader(nullptr);
  }
  void TearDown() override { loader->drop(); }

  TempDir dir;
  IVirtualFilesLoader* loader = nullptr;
};

TEST_F(FolderArchiveTest, AcceptsOnlyNamesWithoutExtension) {
  // Any name whose last part has no extension is accepted; the dot in the parent folder data.d
  // does not count.
  EXPECT_TRUE(loader->isALoadableFileName(u"images"));
  EXPECT_TRUE(loader->isALoadableFileName(u"data.d/images"));
  EXPECT_FALSE(loader->isALoadableFileName(u"images.qca"));

  // Never by content, and never over an open file.
  char bytes[] = "PK\3\4";
  IReadFile* file = createMemoryReadFile(bytes, 4, u"images", false);
  // The folder loader rejects every open file, whatever its bytes, and builds nothing from one.
  EXPECT_FALSE(loader->isALoadableFileFormat(file));
  EXPECT_EQ(loader->createArchive(file, nullptr), nullptr);
  file->drop();
}

TEST_F(FolderArchiveTest, MountsAFolderByItsAbsolutePath) {
  WorkingDirectoryGuard guard;
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  char cwd[PATH_MAX];
  ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);

  // The relative name resolves against the working directory set above, and the password argument
  // has no effect on a folder.
  IVirtualFilesReader* archive = loader->createArchive(u"images", "ignored");
  ASSERT_NE(archive, nullptr);
  // The stored name is absolute and ends with a separator.
  EXPECT_EQ(narrow(archive->getArchiveName()), std::string(cwd) + "/images/");
  EXPECT_EQ(narrow(archive->getArchiveType()), "mount");
  // Nothing is listed: the count is 0, and index-based lookups answer nullptr.
  EXPECT_EQ(archive->getFileCount(), 0u);
  EXPECT_EQ(archive->getFileInfo(0), nullptr);
  EXPECT_EQ(archive->createAndOpenFile(0u), nullptr);

  IReadFile* file = archive->createAndOpenFile(u"menu/bg.png");
  ASSERT_NE(file, nullptr);
  // An opened file is named by its path relative to the mount, not by its full path.
  EXPECT_EQ(narrow(file->getFileName()), "menu/bg.png");
  EXPECT_EQ(readAll(file), "background");
  file->drop();
  // findFile answers 1 when the file is on disk and -1 when it is not, rather than an index into a
  // listing.
  EXPECT_EQ(archive->findFile(u"menu/bg.png"), 1);
  EXPECT_EQ(archive->findFile(u"menu/BG.png"), -1);  // the disk's own case rules

  // Nothing is listed at mount time: a file written afterwards is found.
  ASSERT_TRUE(test::writeFileBytes(dir.file("images/late.txt"), "late"));
  // late.txt, written after mounting, is found because each lookup goes to the disk.
  EXPECT_EQ(archive->findFile(u"late.txt"), 1);
  // Folders are not files.
  EXPECT_EQ(archive->createAndOpenFile(u"menu"), nullptr);
  // An empty name opens nothing either.
  EXPECT_EQ(archive->createAndOpenFile(u""), nullptr);
  archive->drop();

  // An absolute path given with a trailing separator names the same folder.
  archive = loader->createArchive(wide(dir.path() + "/images/"), nullptr);
  ASSERT_NE(archive, nullptr);
  // When the name is given with a trailing separator, the separator is not doubled.
  EXPECT_EQ(narrow(archive->getArchiveName()), dir.path() + "/images/");
  archive->drop();
}

TEST_F(FolderArchiveTest, RefusesWhatIsNotAFolderAndLeavesTheWorkingDirectory) {
  WorkingDirectoryGuard guard;
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  char before[PATH_MAX];
  ASSERT_NE(getcwd(before, sizeof(before)), nullptr);

  // A missing name, a regular file and an empty name are each refused.
  EXPECT_EQ(loader->createArchive(u"missing", nullptr), nullptr);
  EXPECT_EQ(loader->createArchive(u"secret.txt", nullptr), nullptr);
  EXPECT_EQ(loader->createArchive(u"", nullptr), nullptr);

  char after[PATH_MAX];
  ASSERT_NE(getcwd(after, sizeof(after)), nullptr);
  // The working directory must be the same after these attempts as it was before.
  EXPECT_STREQ(before, after);
}

TEST_F(FolderArchiveTest, LookupsNeverLeaveTheFolder) {
  IVirtualFilesReader* archive = loader->createArchive(wide(dir.file("images")), nullptr);
  ASSERT_NE(archive, nullptr);
  ASSERT_TRUE(test::writeFileBytes(dir.file("images/a..b"), "dots"));
  ASSERT_TRUE(test::writeFileBytes(dir.file("images/..."), "three"));

  // The escape attempts are ".." segments with either separator, a bare "..", and the outside file
  // by its full path, alone, with an extra leading slash, or with a leading backslash.
  const std::string escapes[] = {
      "../secret.txt", "..\\secret.txt", "menu/../../secret.txt", "menu\\..\\..\\secret.txt",
      "..", dir.file("secret.txt"), "/" + dir.file("secret.txt"), "\\" + dir.file("secret.txt"),
  };
  for (const std::string& name : escapes) {
    LogCapture log;
    EXPECT_EQ(archive->createAndOpenFile(wide(name)), nullptr) << name;
    EXPECT_EQ(archive->findFile(wide(name)), -1) << name;
    // Each of the two calls logs one warning that quotes the name as given.
    ASSERT_EQ(log.lines.size(), 2u) << name;
    EXPECT_EQ(log.lines[0].first, ELL_WARNING);
    EXPECT_EQ(log.lines[0].second, "Refused a file name outside the mounted folder: " + name);
  }

  // Dots that are not a whole ".." segment are ordinary names.
  for (const char* name : {"a..b", "..."}) {
    // These names stay inside the folder and open normally.
    IReadFile* file = archive->createAndOpenFile(wide(name));
    EXPECT_NE(file, nullptr) << name;
    if (file) file->drop();
  }
  // A missing file is no refusal: nothing is logged.
  LogCapture log;
  // A name inside the folder that does not exist is not a refusal, so no warning is logged.
  EXPECT_EQ(archive->findFile(u"menu/none.png"), -1);
  EXPECT_TRUE(log.lines.empty());
  archive->drop();
}

}  // namespace
}  // namespace quarl::io
