// Path utilities: the text rules as tables of examples, then the calls that touch the disk.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "engine/core/Utf.h"
#include "engine/platform/Path.h"
#include "tests/platform/PlatformTestSupport.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/TestSupport.h"

namespace quarl::io {
namespace {

using test::isFolder;
using test::narrow;
using test::TempDir;
using test::wide;
using test::WorkingDirectoryGuard;

// One input path and the exact text it must produce.
struct OneArgumentCase {
  const char* path;
  const char* expected;
};

TEST(Path, SplitsIntoFolderNameAndExtension) {
  // A drive prefix counts as a folder, so "C:file" has the folder "C:". A trailing separator
  // leaves the whole path as the folder.
  const OneArgumentCase folders[] = {
      {"a/b/c.txt", "a/b/"}, {"C:file", "C:"}, {"/file", ""}, {"file", ""},
      {"a\\b\\c", "a\\b\\"}, {"a/b/", "a/b/"}, {"", ""},
  };
  for (const auto& c : folders) EXPECT_EQ(narrow(getDirectoryPart(wide(c.path))), c.expected) << c.path;

  // The name is what follows the last separator or drive colon. A trailing separator leaves it
  // empty.
  const OneArgumentCase names[] = {
      {"a/b/c.txt", "c.txt"}, {"C:file", "file"}, {"file", "file"}, {"a\\b", "b"}, {"a/", ""}, {"", ""},
  };
  for (const auto& c : names) EXPECT_EQ(narrow(getFileNamePart(wide(c.path))), c.expected) << c.path;

  // The extension is taken after the last dot of the name part only. A dot in a folder ("a.b/c")
  // or a trailing dot gives none, case is kept, and "archive.tar.gz" gives only "gz".
  const OneArgumentCase extensions[] = {
      {"a.b/c.png", "png"}, {"a.b/c", ""},    {"x.PNG", "PNG"}, {"a.b\\c", ""},
      {"C:x.y", "y"},       {"noext", ""},    {"a.", ""},       {"archive.tar.gz", "gz"},
  };
  for (const auto& c : extensions) EXPECT_EQ(narrow(getFileExtension(wide(c.path))), c.expected) << c.path;
}

TEST(Path, FindsRoots) {
  const OneArgumentCase roots[] = {
      {"C:/x", "C"},
      {"C:", "C"},
      {"\\\\srv\\shr\\x", "\\\\srv\\sh"},
      {"//srv/shr/x", "//srv/sh"},
      {"//srv/shr", "//srv/shr"},  // no separator ends the share name
      {"/file", "/"},              // the Linux root
      {"/", "/"},
      {"\\file", ""},
      {"a/b", ""},
      {"x", ""},
      {"", ""},
  };
  for (const auto& c : roots) {
    EXPECT_EQ(narrow(getRoot(wide(c.path))), c.expected) << c.path;
    // isAbsolutePath must agree with getRoot: a path is absolute exactly when its root is
    // non-empty, so "\\file" and "a/b" count as relative.
    EXPECT_EQ(isAbsolutePath(wide(c.path)), *c.expected != 0) << c.path;
  }
}

struct TwoArgumentCase {
  const char* base;
  const char* path;
  const char* expected;
};

TEST(Path, ResolvesAgainstTheBaseFilesFolder) {
  // resolvePath folds "." and ".." against the base's folder, turns backslashes into '/', and
  // returns absolute paths unchanged. For example, "scenes/menu/" plus "../fonts/a.xml" gives
  // "scenes/fonts/a.xml".
  const TwoArgumentCase cases[] = {
      {"scenes/menu/main.xml", "../fonts/a.xml", "scenes/fonts/a.xml"},
      {"scenes/menu/main.xml", "./a.xml", "scenes/menu/a.xml"},
      {"scenes/menu/main.xml", "C:/x.xml", "C:/x.xml"},
      {"scenes/menu/main.xml", "./../a.xml", "scenes/a.xml"},
      {"scenes/menu/main.xml", "a.xml", "scenes/menu/a.xml"},
      {"scenes\\menu\\main.xml", "..\\a.xml", "scenes/a.xml"},
      {"scenes/menu/main.xml", "/abs/x.xml", "/abs/x.xml"},
      {"", "./a.xml", "./a.xml"},
      {"main.xml", "./a.xml", "./a.xml"},    // a base without a folder changes nothing
      {"a/b.xml", "../../x.xml", "x.xml"},   // folding stops at the working directory
      {"/data/scenes/main.xml", "../a.xml", "/data/a.xml"},
      {"/main.xml", "a.xml", "/a.xml"},      // an absolute base keeps its root
      {"/data/main.xml", "../../a.xml", "/a.xml"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(narrow(resolvePath(wide(c.base), wide(c.path))), c.expected) << c.base << " + " << c.path;
  }
}

TEST(Path, MakesPathsRelativeToTheBaseFilesFolder) {
  // The result climbs with ".." from the base's folder to the common prefix. A different drive or
  // an absolute target returns the target unchanged.
  const TwoArgumentCase cases[] = {
      {"scenes/menu/main.xml", "scenes/fonts/a.xml", "../fonts/a.xml"},
      {"a/b.xml", "c/d.xml", "../c/d.xml"},
      {"", "c/d.xml", "c/d.xml"},
      {"a\\b\\c.xml", "a/b/d.xml", "d.xml"},  // either separator agrees with the other
      {"a/b.xml", "a/c\\d.xml", "c/d.xml"},
      {"C:/a/b.xml", "D:/a/c.xml", "D:/a/c.xml"},
      {"a/b.xml", "/x/y.xml", "/x/y.xml"},
      {"/a/b/c.xml", "/a/d/e.xml", "../d/e.xml"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(narrow(makeRelativePath(wide(c.base), wide(c.path))), c.expected) << c.base << " + " << c.path;
  }
}

TEST(Path, AbsolutePathsAreFoldedLexically) {
  WorkingDirectoryGuard guard;
  TempDir dir;
  // Running inside a fresh temporary folder makes relative results predictable. The guard restores
  // the previous working directory afterwards.
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  const std::string cwd = narrow(getWorkingDirectory());
  ASSERT_FALSE(cwd.empty());

  const OneArgumentCase cases[] = {
      {"/a/./b/../c", "/a/c"}, {"/a//b/", "/a/b/"}, {"/..", "/"}, {"/", "/"}, {"\\a\\b", "/a/b"},
  };
  // Absolute inputs are folded as text: "/.." stops at "/", a trailing separator is kept, and
  // backslashes become '/'.
  for (const auto& c : cases) EXPECT_EQ(narrow(getAbsolutePath(wide(c.path))), c.expected) << c.path;
  EXPECT_EQ(narrow(getAbsolutePath(u"x/y")), cwd + "/x/y");
  // "missing" never exists on disk, so the folding is purely lexical. The trailing backslash
  // survives as '/'.
  EXPECT_EQ(narrow(getAbsolutePath(u"missing/../z\\")), cwd + "/z/");
  EXPECT_EQ(narrow(getAbsolutePath(u"")), "");
}

TEST(Path, ChangesTheWorkingDirectoryOnlyToFolders) {
  WorkingDirectoryGuard guard;
  TempDir dir;
  char resolved[PATH_MAX];
  // realpath resolves any links in the temporary path, so the comparison holds against the
  // resolved folder that getWorkingDirectory reports.
  ASSERT_NE(realpath(dir.path().c_str(), resolved), nullptr);

  EXPECT_TRUE(setWorkingDirectory(wide(dir.path())));
  EXPECT_EQ(narrow(getWorkingDirectory()), resolved);

  ASSERT_TRUE(test::writeFileBytes(dir.file("plain"), "x"));
  // Relative names resolve against the new working directory, so "plain" is the file just written,
  // and it must be refused as not a folder.
  EXPECT_FALSE(setWorkingDirectory(u"plain"));
  EXPECT_FALSE(setWorkingDirectory(u"missing"));
  EXPECT_FALSE(setWorkingDirectory(u""));
  EXPECT_EQ(narrow(getWorkingDirectory()), resolved);
}

TEST(Path, CreatesFoldersOneByOneOrRecursively) {
  TempDir dir;
  const std::string root = dir.path();

  EXPECT_TRUE(createDirectory(wide(root + "/one"), false));
  // Without recursion, an existing folder counts as a failure, and a missing parent is not
  // created.
  EXPECT_FALSE(createDirectory(wide(root + "/one"), false));
  EXPECT_FALSE(createDirectory(wide(root + "/missing/two"), false));
  EXPECT_FALSE(isFolder(root + "/missing"));

  // Prefixes that exist are passed over; the answer is the last creation's.
  EXPECT_TRUE(createDirectory(wide(root + "/one/a\\b/c"), true));
  EXPECT_TRUE(isFolder(root + "/one/a/b/c"));
  // Every level already exists, so nothing is created and the answer is false.
  EXPECT_FALSE(createDirectory(wide(root + "/one/a/b/c"), true));
  // Doubled and trailing separators create no empty-named folders.
  EXPECT_TRUE(createDirectory(wide(root + "/x//y/"), true));
  EXPECT_TRUE(isFolder(root + "/x/y"));

  // A file in the way stops the walk.
  ASSERT_TRUE(test::writeFileBytes(root + "/file", "x"));
  EXPECT_FALSE(createDirectory(wide(root + "/file/sub/deeper"), true));
  EXPECT_FALSE(isFolder(root + "/file/sub"));

  struct stat info;
  ASSERT_EQ(stat((root + "/one/a").c_str(), &info), 0);
  // Masking with 0077 keeps the group and other permission bits; zero means only the owner has any
  // access.
  EXPECT_EQ(info.st_mode & 0077, 0u) << "folders are private to the user";

  // Removal is not recursive.
  EXPECT_FALSE(removeDirectory(wide(root + "/one/a")));  // not empty
  EXPECT_TRUE(removeDirectory(wide(root + "/one/a/b/c")));
  EXPECT_FALSE(isFolder(root + "/one/a/b/c"));
  // removeDirectory does not remove a plain file.
  EXPECT_FALSE(removeDirectory(wide(root + "/file")));
}

}  // namespace
}  // namespace quarl::io
