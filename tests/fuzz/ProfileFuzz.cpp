// Fuzz target for the player profile file: any bytes as the user's profile.dat, loaded by the
// profile store with the game's defaults, every player's values read, saved back and loaded
// again as the next start of the game would. Built as a libFuzzer binary with clang, and run
// over the seed corpus by the normal test suite.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/content/Profile.h"
#include "engine/content/ProfileManager.h"
#include "engine/core/Utf.h"
#include "engine/platform/FileSystem.h"

using namespace quarl;

namespace {

// Private user and common folders under one made once per process.
struct Folders {
  std::string root, user, common;
  Folders() {
    char pattern[] = "/tmp/quarl-profile-fuzz-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    root = pattern;
    user = root + "/user";
    common = root + "/common";
    mkdir(user.c_str(), 0700);
    mkdir(common.c_str(), 0700);
  }
  ~Folders() {
    empty(user);
    empty(common);
    rmdir(user.c_str());
    rmdir(common.c_str());
    rmdir(root.c_str());
  }
  // Removes what a run left: the saved file and any damaged file set aside.
  static void empty(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") std::remove((folder + "/" + name).c_str());
    }
    closedir(dir);
  }
};

content::CProfileManager* newStore(io::IFileSystem* files) {
  content::CProfileManager* store = new content::CProfileManager(files, nullptr);
  store->getCommonProfileDefaults()->setBool("FullScreen", true);
  content::CProfile* user = store->getUserProfileDefaults();
  user->setBool("SoundOn", true);
  user->setInt("SoundVolume", 100);
  for (int level = 1; level <= 40; ++level) user->setInt(stringc("Level") + stringc(static_cast<s32>(level)), 0);
  store->loadProfiles();
  return store;
}

u32 touch(const content::CProfileManager* store) {
  u32 sum = 0;
  for (u32 i = 0; i < store->getProfileCount(); ++i) {
    const content::CProfile* p = store->getUserProfile(i);
    const stringw& name = p->getName();
    for (u32 c = 0; c <= name.size(); ++c) sum += name.c_str()[c];
    sum += static_cast<u32>(p->getInt("Level1")) + p->getBool("SoundOn");
  }
  return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Folders folders;
  Folders::empty(folders.user);
  Folders::empty(folders.common);
  std::FILE* f = std::fopen((folders.user + "/profile.dat").c_str(), "wb");
  if (!f) std::abort();
  if (size && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);

  io::IFileSystem* files = io::createFileSystem(nullptr);
  files->setUserDataFolder(utf8ToUtf16(folders.user.c_str()));
  files->setCommonDataFolder(utf8ToUtf16(folders.common.c_str()));
  volatile u32 sink = 0;
  content::CProfileManager* store = newStore(files);
  sink = sink + touch(store);
  store->saveUserProfiles();
  store->drop();
  store = newStore(files);
  sink = sink + touch(store);
  store->drop();
  files->drop();
  return 0;
}
