// Data folders with XDG_DATA_HOME and HOME pointed at a temporary folder: where they go, that
// they are made private whatever the umask, and that names cross as UTF-8.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "engine/core/Utf.h"
#include "engine/platform/os/DataFolders.h"
#include "tests/support/EnvironmentGuard.h"
#include "tests/support/TestSupport.h"

namespace quarl::os {
namespace {

using test::EnvTempDir;
using test::ScopedEnv;
using test::TempDir;

class ScopedUmask {
public:
  explicit ScopedUmask(mode_t mask) : saved_(umask(mask)) {}
  ~ScopedUmask() { umask(saved_); }

private:
  mode_t saved_;
};

std::string narrow(const stringw& text) { return utf16ToUtf8(text.c_str()); }

mode_t folderMode(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return 0;
  return info.st_mode & 07777;
}

TEST(DataFolders, BaseFollowsXdgThenHomeThenThePasswordDatabase) {
  TempDir home;
  const std::string passwordHome = getpwuid(getuid())->pw_dir;
  struct BaseCase {
    const char* xdgDataHome;
    const char* home;
    std::string expected;
  };
  const std::string xdg = home.file("xdg");
  const std::string xdgSlashes = xdg + "//";
  const std::string homeSlash = home.path() + "/";
  const BaseCase cases[] = {
      {xdg.c_str(), home.path().c_str(), xdg},
      {xdgSlashes.c_str(), home.path().c_str(), xdg},
      // A relative XDG_DATA_HOME is to be ignored, as the standard says.
      {"relative/data", home.path().c_str(), home.path() + "/.local/share"},
      {nullptr, home.path().c_str(), home.path() + "/.local/share"},
      {"", homeSlash.c_str(), home.path() + "/.local/share"},
      {nullptr, nullptr, (passwordHome == "/" ? "" : passwordHome) + "/.local/share"},
  };
  for (const BaseCase& c : cases) {
    ScopedEnv xdgEnv("XDG_DATA_HOME", c.xdgDataHome);
    ScopedEnv homeEnv("HOME", c.home);
    EXPECT_EQ(dataHome(), c.expected) << (c.xdgDataHome ? c.xdgDataHome : "(unset)");
  }
}

TEST(DataFolders, DocumentsFolderIsTheOneTheUserDirsFileNames) {
  TempDir home;
  ScopedEnv homeEnv("HOME", home.path());
  ScopedEnv configEnv("XDG_CONFIG_HOME", home.file("config"));
  ASSERT_EQ(test::runCommand("mkdir -p '" + home.file("config") + "'"), 0);
  struct Case {
    std::string file;  // the user-dirs file; empty: none
    std::string expected;
  };
  const Case cases[] = {
      {"", home.path()},
      {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Papiers/\"\n",
       home.path() + "/Papiers"},
      {"XDG_DOCUMENTS_DIR=\"/srv/docs\"\n", "/srv/docs"},
      {"  XDG_DOCUMENTS_DIR=\"$HOME\"\n", home.path()},
      // Neither absolute nor below $HOME: not a folder the standard allows.
      {"XDG_DOCUMENTS_DIR=\"docs\"\n", home.path()},
      {"XDG_DOCUMENTS_DIRX=\"/elsewhere\"\n", home.path()},
  };
  for (const Case& c : cases) {
    std::remove(home.file("config/user-dirs.dirs").c_str());
    if (!c.file.empty()) {
      ASSERT_TRUE(test::writeFileBytes(home.file("config/user-dirs.dirs"), c.file));
    }
    EXPECT_EQ(documentsFolder(), c.expected) << c.file;
  }
  // XDG_CONFIG_HOME unset: the file below the home folder's .config.
  ScopedEnv noConfig("XDG_CONFIG_HOME", nullptr);
  ASSERT_EQ(test::runCommand("mkdir -p '" + home.file(".config") + "'"), 0);
  ASSERT_TRUE(test::writeFileBytes(home.file(".config/user-dirs.dirs"), "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n"));
  EXPECT_EQ(documentsFolder(), home.path() + "/Docs");
}

TEST(DataFolders, UserAndCommonFoldersAreCreatedPrivateAndApart) {
  EnvTempDir root("XDG_DATA_HOME", "share");
  // Neither an open umask nor a closed one changes the folders' mode.
  for (mode_t mask : {mode_t(0), mode_t(0777)}) {
    ScopedUmask umaskScope(mask);
    const std::string publisher = "Pub" + std::to_string(mask);
    const std::string user = narrow(userDataFolder(utf8ToUtf16(publisher.c_str()), u"Rainholm"));
    EXPECT_EQ(user, root.file("share/" + publisher + "/Rainholm"));
    const std::string common = narrow(commonDataFolder(utf8ToUtf16(publisher.c_str()), u"Rainholm"));
    EXPECT_EQ(common, user + "/common");
    for (const std::string& made : {root.file("share"), root.file("share/" + publisher), user, common})
      EXPECT_EQ(folderMode(made), 0700u) << made << " umask " << mask;
  }

  // A second call finds the folder and gives the same path.
  const stringw first = userDataFolder(u"Pub0", u"Rainholm");
  EXPECT_EQ(first, userDataFolder(u"Pub0", u"Rainholm"));
}

TEST(DataFolders, NamesAreLevelsInUtf8) {
  EnvTempDir root("XDG_DATA_HOME");
  struct NameCase {
    const wchar* publisher;
    const wchar* title;
    std::string expected;
  };
  const NameCase cases[] = {
      // Not the engine's byte widening: U+00C9 is two UTF-8 bytes on the disk.
      {u"\u00C9diteur", u"Jeu \u2713", root.path() + "/\xC3\x89" "diteur/Jeu \xE2\x9C\x93"},
      {u"", u"Title", root.path() + "/Title"},
      {u"Pub", u"", root.path() + "/Pub"},
      {u"A\\B", u"C/", root.path() + "/A/B/C"},
  };
  for (const NameCase& c : cases) {
    const std::string path = narrow(userDataFolder(c.publisher, c.title));
    EXPECT_EQ(path, c.expected);
    EXPECT_EQ(folderMode(path), 0700u) << path;
  }
}

TEST(DataFolders, FolderCreationReportsWhatIsInTheWay) {
  TempDir root;
  ASSERT_TRUE(test::writeFileBytes(root.file("file"), "x"));
  EXPECT_FALSE(createPrivateFolders(root.file("file")));
  EXPECT_FALSE(createPrivateFolders(root.file("file/below")));
  EXPECT_FALSE(createPrivateFolders(""));
  EXPECT_TRUE(createPrivateFolders(root.file("a/b/c")));
  EXPECT_TRUE(createPrivateFolders(root.file("a/b/c")));
  // An existing folder keeps its mode.
  chmod(root.file("a").c_str(), 0750);
  EXPECT_TRUE(createPrivateFolders(root.file("a/b/d")));
  EXPECT_EQ(folderMode(root.file("a")), 0750u);
}

}  // namespace
}  // namespace quarl::os
