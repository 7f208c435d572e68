// Shared by the profile store's tests: a store over private user and common folders, the
// game's defaults, and profile files written as UTF-16LE text.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "engine/content/Profile.h"
#include "engine/content/ProfileManager.h"
#include "engine/platform/FileSystem.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/TestSupport.h"

namespace quarl::test {

// A document as the writer makes it: byte-order mark, UTF-16LE, "\r\n" line ends.
inline std::string utf16File(const std::u16string& text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

inline void removeFile(const std::string& path) { std::remove(path.c_str()); }

inline std::u16string crlf(const std::u16string& text) {
  std::u16string out;
  for (char16_t c : text) {
    if (c == u'\n') out += u'\r';
    out += c;
  }
  return out;
}

// A user file with these elements inside "Profiles".
inline std::string userFileWith(const std::u16string& inner) {
  return utf16File(crlf(u"<?xml version=\"1.0\"?>\n<Profiles>\n" + inner + u"</Profiles>\n"));
}

// Two folders under a private temporary one, named as the file system names them.
struct ProfileFolders {
  TempDir root;
  std::string user = root.file("user");
  std::string common = root.file("common");
  ProfileFolders() {
    mkdir(user.c_str(), 0700);
    mkdir(common.c_str(), 0700);
  }
  std::string userFile() const { return user + "/profile.dat"; }
  std::string commonFile() const { return common + "/profile.dat"; }
};

// A disk file system whose data folders are the given ones.
inline io::IFileSystem* fileSystemFor(const ProfileFolders& folders) {
  io::IFileSystem* files = io::createFileSystem(nullptr);
  files->setUserDataFolder(wide(folders.user));
  files->setCommonDataFolder(wide(folders.common));
  return files;
}

// The game's defaults: the common profile's two and a player's 44.
inline void fillGameDefaults(content::CProfileManager& store) {
  store.getCommonProfileDefaults()->setBool("FullScreen", true);
  store.getCommonProfileDefaults()->setBool("WindowsCursor", false);
  content::CProfile* user = store.getUserProfileDefaults();
  user->setBool("SoundOn", true);
  user->setBool("MusicOn", true);
  user->setInt("SoundVolume", 100);
  user->setInt("MusicVolume", 100);
  for (int level = 1; level <= 40; ++level) user->setInt(stringc("Level") + stringc(static_cast<s32>(level)), 0);
}

}  // namespace quarl::test
