// Saving and loading the profile store with 50 players of 90 values each, on the disk of the
// temporary folder: the store's save (document, temporary file, flush to disk, rename, folder
// flush) beside the same bytes written and flushed by plain system calls, and the store's load
// beside reading the same bytes.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/content/Profile.h"
#include "engine/content/ProfileManager.h"
#include "engine/core/Logger.h"
#include "engine/core/Utf.h"
#include "engine/platform/FileSystem.h"

namespace {

using namespace quarl;
using namespace quarl::content;

// Fifty players; BM_ProfileLoad compares getProfileCount with this after each load, so a load that
// loses or adds a player ends that run with an error.
constexpr u32 kPlayers = 50;

// A fresh folder made by mkdtemp under TMPDIR, or under /tmp when TMPDIR is unset or empty; the
// destructor unlinks the four files the benchmarks write, then removes the folder. If mkdtemp
// fails, path stays empty.
struct BenchFolder {
  std::string path;
  BenchFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && base[0] ? base : "/tmp") + "/quarl-profile-bench-XXXXXX";
    // mkdtemp rewrites the XXXXXX in place, so the pattern is copied into a writable buffer that
    // ends in a NUL.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data())) path = name.data();
  }
  ~BenchFolder() {
    for (const char* file : {"/profile.dat", "/profile.dat.tmp", "/reference.dat", "/reference.tmp"})
      unlink((path + file).c_str());
    // rmdir removes the folder only once it is empty.
    rmdir(path.c_str());
  }
};

// The game's 44 defaults, then 40 best times and 6 more values: 90 per player.
void fillDefaults(CProfileManager& store) {
  store.getCommonProfileDefaults()->setBool("FullScreen", true);
  store.getCommonProfileDefaults()->setBool("WindowsCursor", false);
  // Four sound settings here plus Level1 to Level40 below give the 44 user defaults.
  CProfile* user = store.getUserProfileDefaults();
  user->setBool("SoundOn", true);
  user->setBool("MusicOn", true);
  user->setInt("SoundVolume", 100);
  user->setInt("MusicVolume", 100);
  // The key is "Level" followed by the number, so Level1 through Level40, each starting at 0.
  for (s32 level = 1; level <= 40; ++level) user->setInt(stringc("Level") + stringc(level), 0);
}

// A store with the defaults and kPlayers filled players, active player 7; the caller owns it and
// drops it.
CProfileManager* fullStore(io::IFileSystem* files) {
  CProfileManager* store = new CProfileManager(files, nullptr);
  fillDefaults(*store);
  for (u32 p = 0; p < kPlayers; ++p) {
    // Names run "Player number 0" to "Player number 49"; the player just added is then fetched by
    // its index p.
    store->addUserProfile(stringw(u"Player number ") + stringw(p));
    CProfile* profile = store->getUserProfile(p);
    for (s32 level = 1; level <= 40; ++level) {
      // Levels cycle 1, 2, 3, 0; the time for player 7 on level 3 is 60000 + 3 * 997 + 7 = 62998.
      profile->setInt(stringc("Level") + stringc(level), level % 4);
      profile->setInt(stringc("timeLevel") + stringc(level), 60000 + level * 997 + static_cast<s32>(p));
    }
    // SavedFileName cycles through Level1 to Level40, so player 45 gets Level6.
    profile->setStringW("SavedFileName", stringw(u"Level") + stringw(p % 40 + 1));
    profile->setFloat("Speed", 1.25f);
    profile->setBool("TutorialSeen", true);
    profile->setInt("Money", 123456);
    profile->setInt("Energy", 789);
    // The ampersand, angle brackets and quotes are characters a text format has to escape on save
    // and restore on load.
    profile->setStringW("Notes", stringw(u"& <notes> \"quoted\""));
  }
  store->setActiveUserProfile(7);
  return store;
}

// User data goes straight into the folder, which is where profile.dat is looked for below; common
// data goes under its "common" subfolder. Paths are converted from UTF-8 to UTF-16. The caller
// drops the result.
io::IFileSystem* filesIn(const std::string& folder) {
  io::IFileSystem* files = io::createFileSystem(nullptr);
  files->setUserDataFolder(utf8ToUtf16(folder.c_str()));
  files->setCommonDataFolder(utf8ToUtf16((folder + "/common").c_str()));
  return files;
}

long fileSize(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  // A file that cannot be opened counts as 0 bytes, so a failed save shows as a zero counter.
  if (!file) return 0;
  std::fseek(file, 0, SEEK_END);
  const long size = std::ftell(file);
  std::fclose(file);
  return size;
}

// Reads in 64 KB blocks until fread returns 0; gives an empty string when the file cannot be
// opened.
std::string readWhole(const std::string& path) {
  std::string bytes;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return bytes;
  char block[65536];
  for (size_t got; (got = std::fread(block, 1, sizeof(block), file)) > 0;) bytes.append(block, got);
  std::fclose(file);
  return bytes;
}

struct QuietLog {
  // The default member initializer runs before the constructor body, so the earlier level is
  // captured before it is raised to errors only.
  s32 saved = CLogger::getInstance()->getMinimumLevel();
  QuietLog() { CLogger::getInstance()->setMinimumLevel(ELL_ERROR); }
  ~QuietLog() { CLogger::getInstance()->setMinimumLevel(saved); }
};

// Each iteration saves the same unchanged store again.
void BM_ProfileSave(benchmark::State& state) {
  QuietLog quiet;
  BenchFolder folder;
  io::IFileSystem* files = filesIn(folder.path);
  CProfileManager* store = fullStore(files);
  for (auto _ : state)
    if (!store->saveUserProfiles()) state.SkipWithError("save failed");
  state.counters["bytes_written"] = static_cast<double>(fileSize(folder.path + "/profile.dat"));
  store->drop();
  files->drop();
}
// Wall-clock time, so the time spent waiting on the flushes to disk is counted.
BENCHMARK(BM_ProfileSave)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same bytes by plain system calls: write, fsync, rename, fsync of the folder.
void BM_ProfileSaveReference(benchmark::State& state) {
  BenchFolder folder;
  std::string bytes;
  {
    QuietLog quiet;
    io::IFileSystem* files = filesIn(folder.path);
    CProfileManager* store = fullStore(files);
    store->saveUserProfiles();
    bytes = readWhole(folder.path + "/profile.dat");
    store->drop();
    files->drop();
  }
  const std::string temporary = folder.path + "/reference.tmp";
  const std::string target = folder.path + "/reference.dat";
  for (auto _ : state) {
    // O_TRUNC empties the temporary file, so each pass writes the whole save anew.
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || fsync(fd) != 0)
      state.SkipWithError("write failed");
    close(fd);
    // The rename replaces reference.dat in one step; the folder is then flushed so that the new
    // entry itself reaches the disk.
    rename(temporary.c_str(), target.c_str());
    const int dir = open(folder.path.c_str(), O_RDONLY | O_DIRECTORY);
    fsync(dir);
    close(dir);
  }
  state.counters["bytes_written"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_ProfileSaveReference)->Unit(benchmark::kMillisecond)->UseRealTime();

// A new store as at start-up: defaults, then both files.
void BM_ProfileLoad(benchmark::State& state) {
  QuietLog quiet;
  BenchFolder folder;
  io::IFileSystem* files = filesIn(folder.path);
  // The file is saved once by a separate store, which is dropped; the file system is kept for
  // every load.
  CProfileManager* saved = fullStore(files);
  saved->saveUserProfiles();
  saved->drop();
  for (auto _ : state) {
    // Each pass builds a new store and fills its defaults before loading, as at start-up.
    CProfileManager* store = new CProfileManager(files, nullptr);
    fillDefaults(*store);
    store->loadProfiles();
    if (store->getProfileCount() != kPlayers) state.SkipWithError("load failed");
    store->drop();
  }
  state.counters["bytes_read"] = static_cast<double>(fileSize(folder.path + "/profile.dat"));
  files->drop();
}
BENCHMARK(BM_ProfileLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

// Many players of one value each, so the time goes to taking the players in: it grows with
// their number, not with its square (each name is checked against those already loaded).
void BM_ProfileLoadManyPlayers(benchmark::State& state) {
  QuietLog quiet;
  BenchFolder folder;
  io::IFileSystem* files = filesIn(folder.path);
  // Range with multiplier 2 gives 2500, 4096, 8192, 16384, 32768 and 40000 players.
  const u32 players = static_cast<u32>(state.range(0));
  {
    CProfileManager* saved = new CProfileManager(files, nullptr);
    for (u32 p = 0; p < players; ++p) {
      saved->addUserProfile(stringw(u"Player number ") + stringw(p));
      // One value per player keeps the file small, so the load time mostly reflects the number of
      // players.
      saved->getUserProfile(p)->setInt("Level1", 1);
    }
    saved->saveUserProfiles();
    saved->drop();
  }
  for (auto _ : state) {
    CProfileManager* store = new CProfileManager(files, nullptr);
    store->loadProfiles();
    if (store->getProfileCount() != players) state.SkipWithError("load failed");
    store->drop();
  }
  // Together with Complexity() below, this lets the library fit how the time grows with the number
  // of players.
  state.SetComplexityN(state.range(0));
  state.counters["bytes_read"] = static_cast<double>(fileSize(folder.path + "/profile.dat"));
  files->drop();
}
BENCHMARK(BM_ProfileLoadManyPlayers)
    ->RangeMultiplier(2)
    ->Range(2500, 40000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Complexity();

void BM_ProfileLoadReference(benchmark::State& state) {
  QuietLog quiet;
  BenchFolder folder;
  io::IFileSystem* files = filesIn(folder.path);
  CProfileManager* saved = fullStore(files);
  saved->saveUserProfiles();
  saved->drop();
  files->drop();
  const std::string path = folder.path + "/profile.dat";
  // DoNotOptimize keeps the read from being dropped as unused.
  for (auto _ : state) benchmark::DoNotOptimize(readWhole(path));
  state.counters["bytes_read"] = static_cast<double>(fileSize(path));
}
BENCHMARK(BM_ProfileLoadReference)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
