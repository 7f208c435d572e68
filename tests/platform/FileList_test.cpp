// Listing of the working directory: order, folder flags and full names.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/core/Utf.h"
#include "engine/platform/FileList.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/TestSupport.h"

namespace quarl::io {
namespace {

using test::TempDir;
using test::WorkingDirectoryGuard;

std::vector<std::string> namesOf(IFileList* list) {
  std::vector<std::string> names;
  for (u32 i = 0; i < list->getFileCount(); ++i) names.push_back(utf16ToUtf8(list->getFileName(i)));
  return names;
}

TEST(FileList, ListsFoldersFirstThenNamesIgnoringCase) {
  WorkingDirectoryGuard guard;
  TempDir dir;
  ASSERT_TRUE(test::writeFileBytes(dir.file("b.txt"), "bb"));
  ASSERT_TRUE(test::writeFileBytes(dir.file("A.txt"), "a"));
  ASSERT_TRUE(test::writeFileBytes(dir.file("ab"), ""));
  ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0700), 0);
  ASSERT_EQ(mkdir(dir.file("Sub2").c_str(), 0700), 0);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);

  IFileList* list = createFileList();
  ASSERT_NE(list, nullptr);
  // "." is a prefix of "..", "sub" of "Sub2"; "A.txt" sorts before "ab" because '.' < 'b'.
  EXPECT_EQ(namesOf(list), (std::vector<std::string>{".", "..", "sub", "Sub2", "A.txt", "ab", "b.txt"}));
  const bool folders[] = {true, true, true, true, false, false, false};
  for (u32 i = 0; i < 7; ++i) EXPECT_EQ(list->isDirectory(i), folders[i]) << i;

  char cwd[PATH_MAX];
  ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
  EXPECT_EQ(utf16ToUtf8(list->getFullFileName(4)), std::string(cwd) + "/A.txt");
  // Asking again gives the same text, built once.
  EXPECT_EQ(list->getFullFileName(4), list->getFullFileName(4));

  EXPECT_EQ(list->getFileName(7), nullptr);
  EXPECT_EQ(list->getFullFileName(7), nullptr);
  EXPECT_FALSE(list->isDirectory(7));
  list->drop();
}

TEST(FileList, FullNamesAtTheRootHaveOneSeparator) {
  WorkingDirectoryGuard guard;
  ASSERT_EQ(chdir("/"), 0);
  IFileList* list = createFileList();
  ASSERT_GT(list->getFileCount(), 2u);
  // Past "." and "..": a real entry of the root.
  EXPECT_EQ(utf16ToUtf8(list->getFullFileName(2)), "/" + utf16ToUtf8(list->getFileName(2)));
  list->drop();
}

}  // namespace
}  // namespace quarl::io
