// A save never costs the player what was there before: writes that fail (injected, on a full
// file system, past the file-size limit) leave the old file whole and report the failure, and a
// process killed at any point of a save leaves the old file or the new one, whole.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Logger.h"
#include "engine/platform/CFileSystem.h"
#include "tests/content/ProfileTestSupport.h"

namespace quarl::content {
namespace {

using test::Dropper;
using test::readFileBytes;

// Every player's values and the common profile's carry the version they were saved with, so
// a file that mixes two saves or lost a part shows.
void setVersion(CProfileManager& store, s32 version) {
  store.getCommonProfile()->setInt("Version", version);
  for (u32 p = 0; p < store.getProfileCount(); ++p) {
    CProfile* profile = store.getUserProfile(p);
    for (u32 i = 0; i < profile->getCount(); ++i)
      profile->setInt(stringc("Value") + stringc(i), version * 100000 + static_cast<s32>(p * 1000 + i));
  }
}

CProfileManager* storeWith(io::IFileSystem* files, u32 players, u32 values, s32 version) {
  CProfileManager* store = new CProfileManager(files, nullptr);
  for (u32 p = 0; p < players; ++p) {
    store->addUserProfile(stringw(u"Player ") + stringw(p));
    for (u32 i = 0; i < values; ++i) store->getUserProfile(p)->setInt(stringc("Value") + stringc(i), 0);
  }
  store->setActiveUserProfile(0);
  setVersion(*store, version);
  return store;
}

// The version of the file on disk when it reads whole and every value agrees; -1 otherwise.
s32 versionOnDisk(io::IFileSystem* files, const std::string& folder, u32 players, u32 values) {
  Dropper<CProfileManager> store(new CProfileManager(files, nullptr));
  store->loadProfiles();
  if (!readFileBytes(folder + "/profile.dat.corrupt").empty() || store->getProfileCount() != players ||
      !store->getCurrentProfile() || !store->getCommonProfile()->hasProperty("Version"))
    return -1;
  const s32 version = store->getCommonProfile()->getInt("Version");
  for (u32 p = 0; p < players; ++p) {
    CProfile* profile = store->getUserProfile(p);
    if (profile->getCount() != values) return -1;
    for (u32 i = 0; i < values; ++i)
      if (profile->getInt(stringc("Value") + stringc(i)) != version * 100000 + static_cast<s32>(p * 1000 + i))
        return -1;
  }
  return version;
}

// --- injected failures ---

// Takes a budget of bytes; the write that exceeds it is cut short, as on a full disk.
class BudgetWriteFile : public io::IWriteFile {
public:
  BudgetWriteFile(io::IWriteFile* inner, s64 budget) : inner(inner), budget(budget) {}
  ~BudgetWriteFile() override { inner->drop(); }
  s32 write(const void* buffer, s32 size) override {
    const s32 allowed = static_cast<s32>(std::min<s64>(size, std::max<s64>(budget, 0)));
    const s32 written = allowed > 0 ? inner->write(buffer, allowed) : 0;
    budget -= written;
    return written;
  }
  bool seek(s32 finalPos, bool relative) override { return inner->seek(finalPos, relative); }
  s32 getPos() const override { return inner->getPos(); }
  const stringw& getFileName() const override { return inner->getFileName(); }

private:
  io::IWriteFile* inner;
  s64 budget;
};

class FaultyFileSystem : public io::CFileSystem {
public:
  FaultyFileSystem() : io::CFileSystem(nullptr) {}
  s64 writeBudget = -1;  // no limit
  bool refuseCreate = false;
  bool refuseRename = false;

  io::IWriteFile* createAndWriteFile(const stringw& path, bool append) override {
    if (refuseCreate) return nullptr;
    io::IWriteFile* file = io::CFileSystem::createAndWriteFile(path, append);
    if (!file || writeBudget < 0) return file;
    return new BudgetWriteFile(file, writeBudget);
  }
  bool renameFile(const stringw& oldPath, const stringw& newPath) override {
    return !refuseRename && io::CFileSystem::renameFile(oldPath, newPath);
  }
};

TEST(ProfileSafeSave, AFailedWriteOrRenameKeepsTheOldFileAndIsReported) {
  test::ProfileFolders folders;
  Dropper<FaultyFileSystem> files(new FaultyFileSystem());
  files->setUserDataFolder(test::wide(folders.user));
  files->setCommonDataFolder(test::wide(folders.common));

  Dropper<CProfileManager> store(storeWith(files.get(), 2, 90, 1));
  ASSERT_TRUE(store->saveUserProfiles());
  const std::string oldFile = readFileBytes(folders.userFile());
  setVersion(*store.get(), 2);
  ASSERT_TRUE(store->saveUserProfiles());
  const s64 newSize = static_cast<s64>(readFileBytes(folders.userFile()).size());
  ASSERT_GT(newSize, 8192);

  struct Case {
    const char* what;
    s64 budget;
    bool refuseCreate;
    bool refuseRename;
  };
  const std::vector<Case> cases = {
      {"the file cannot be created", -1, true, false},
      {"no byte is taken", 0, false, false},
      {"one byte is taken", 1, false, false},
      {"a block and a bit are taken", 5000, false, false},
      {"all but the last byte", newSize - 1, false, false},
      {"the rename is refused", -1, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(test::writeFileBytes(folders.userFile(), oldFile));
    files->writeBudget = c.budget;
    files->refuseCreate = c.refuseCreate;
    files->refuseRename = c.refuseRename;
    test::LogCapture log;
    EXPECT_FALSE(store->saveUserProfiles());
    EXPECT_TRUE(readFileBytes(folders.userFile()) == oldFile);
    EXPECT_EQ(test::filesIn(folders.user), std::vector<std::string>{"profile.dat"});
    EXPECT_TRUE(log.contains("Saving user profile to " + folders.userFile() + ": fail"));
    EXPECT_EQ(log.count(ELL_ERROR), 2u);
  }
  files->writeBudget = -1;
  files->refuseCreate = files->refuseRename = false;
  EXPECT_TRUE(store->saveUserProfiles());
  EXPECT_EQ(versionOnDisk(files.get(), folders.user, 2, 90), 2);
}

// The save flushes the complete temporary file before it renames it into place, then the
// folder; a file flush that fails keeps the old file, a folder flush that fails is only a
// warning (the new file is already in place).
TEST(ProfileSafeSave, TheNewFileIsFlushedWholeBeforeTheRenameAndTheFolderAfter) {
  test::ProfileFolders folders;
  Dropper<io::IFileSystem> files(test::fileSystemFor(folders));
  Dropper<CProfileManager> store(storeWith(files.get(), 2, 20, 1));
  ASSERT_TRUE(store->saveUserProfiles());
  const std::string oldFile = readFileBytes(folders.userFile());
  const std::string temporary = folders.userFile() + ".tmp";

  struct Call {
    std::string what;
    std::string path;
    std::string temporaryBytes;  // the temporary file at the time of the call
    std::string targetBytes;     // profile.dat at the time of the call
  };
  struct Case {
    const char* what;
    bool fileSyncs;
    bool folderSyncs;
    bool saved;
    s32 errors;
    s32 warnings;
  };
  const std::vector<Case> cases = {
      {"both flushes succeed", true, true, true, 0, 0},
      {"the file flush fails", false, true, false, 2, 0},
      {"the folder flush fails", true, false, true, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(test::writeFileBytes(folders.userFile(), oldFile));
    std::vector<Call> calls;
    auto record = [&](const char* what, bool answer) {
      return [&, what, answer](const stringw& path) {
        calls.push_back({what, test::narrow(path), readFileBytes(temporary), readFileBytes(folders.userFile())});
        return answer;
      };
    };
    store->setDiskSync({record("file", c.fileSyncs), record("folder", c.folderSyncs)});
    setVersion(*store.get(), 2);
    test::LogCapture log;
    EXPECT_EQ(store->saveUserProfiles(), c.saved);
    EXPECT_EQ(log.count(ELL_ERROR), static_cast<u32>(c.errors));
    EXPECT_EQ(log.count(ELL_WARNING), static_cast<u32>(c.warnings));
    const std::string newFile = c.saved ? readFileBytes(folders.userFile()) : std::string();
    ASSERT_EQ(calls.size(), c.fileSyncs ? 2u : 1u);
    EXPECT_EQ(calls[0].what, "file");
    EXPECT_EQ(calls[0].path, temporary);
    EXPECT_EQ(calls[0].targetBytes, oldFile);
    if (c.fileSyncs) {
      EXPECT_TRUE(calls[0].temporaryBytes == newFile);
      EXPECT_EQ(calls[1].what, "folder");
      EXPECT_EQ(calls[1].path, folders.user);
      EXPECT_TRUE(calls[1].targetBytes == newFile);
      EXPECT_EQ(calls[1].temporaryBytes, "");
      EXPECT_EQ(versionOnDisk(files.get(), folders.user, 2, 20), 2);
    } else {
      EXPECT_TRUE(readFileBytes(folders.userFile()) == oldFile);
      EXPECT_TRUE(log.contains("Could not flush to the disk " + temporary));
    }
    EXPECT_EQ(test::filesIn(folders.user), std::vector<std::string>{"profile.dat"});
    setVersion(*store.get(), 1);
  }
}

// A save whose file system cannot take the new file: run in a child, which exits with 0 when
// every check holds and with the number of the first that fails.
int saveOntoAFullDisk(const std::string& folder, const std::string& filler, bool someRoomLeft) {
  Dropper<io::IFileSystem> files(io::createFileSystem(nullptr));
  files->setUserDataFolder(test::wide(folder));
  files->setCommonDataFolder(test::wide(folder));
  Dropper<CProfileManager> store(storeWith(files.get(), 1, 90, 1));
  if (!store->saveUserProfiles()) return 10;
  const std::string oldFile = readFileBytes(folder + "/profile.dat");
  if (!filler.empty()) {
    const int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return 11;
    const std::string block(4096, 'f');
    off_t size = 0;
    while (write(fd, block.data(), block.size()) > 0) size += static_cast<off_t>(block.size());
    if (someRoomLeft && ftruncate(fd, size > 8192 ? size - 8192 : 0) != 0) return 12;
    close(fd);
  }
  for (u32 p = 1; p < 6; ++p) {
    store->addUserProfile(stringw(u"Player ") + stringw(p));
    for (u32 i = 0; i < 90; ++i) store->getUserProfile(p)->setInt(stringc("Value") + stringc(i), 0);
  }
  setVersion(*store.get(), 2);
  if (store->saveUserProfiles()) return 13;
  if (readFileBytes(folder + "/profile.dat") != oldFile) return 14;
  if (!readFileBytes(folder + "/profile.dat.tmp").empty() || test::filesIn(folder).size() != (filler.empty() ? 1u : 2u))
    return 15;
  if (versionOnDisk(files.get(), folder, 1, 90) != 1) return 16;
  // With room again the same store saves.
  if (!filler.empty()) {
    unlink(filler.c_str());
    if (!store->saveUserProfiles()) return 17;
    if (versionOnDisk(files.get(), folder, 6, 90) != 2) return 18;
  }
  return 0;
}

bool writeText(const char* path, const std::string& text) {
  const int fd = open(path, O_WRONLY);
  if (fd < 0) return false;
  const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  return ok;
}

// A small tmpfs of our own in a private mount namespace (no root rights needed where user
// namespaces are allowed); the test is skipped where they are not.
constexpr int kNoNamespaces = 77;

int inPrivateTmpfs(const std::string& mountPoint, const std::function<int()>& body) {
  const uid_t uid = geteuid();
  const gid_t gid = getegid();
  if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return kNoNamespaces;
  writeText("/proc/self/setgroups", "deny");
  if (!writeText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
      !writeText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
    return kNoNamespaces;
  // Nothing mounted here may reach the test's own namespace.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return kNoNamespaces;
  if (mount("tmpfs", mountPoint.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k,mode=0700") != 0)
    return kNoNamespaces;
  return body();
}

TEST(ProfileSafeSave, OntoAFullFileSystemTheOldFileStaysAndTheFailureIsReported) {
  for (bool someRoomLeft : {false, true}) {
    SCOPED_TRACE(someRoomLeft ? "8 KiB left" : "no room left");
    test::TempDir root;
    const std::string folder = root.file("full");
    mkdir(folder.c_str(), 0700);
    const int result = test::runChild([&] {
      return inPrivateTmpfs(folder, [&] { return saveOntoAFullDisk(folder, folder + "/filler", someRoomLeft); });
    });
    if (result == kNoNamespaces) GTEST_SKIP() << "no private mount namespace for a small tmpfs here";
    EXPECT_EQ(result, 0);
  }
}

// The file-size limit makes the system refuse writes past it (EFBIG), which needs no rights.
TEST(ProfileSafeSave, PastTheFileSizeLimitTheOldFileStaysAndTheFailureIsReported) {
  test::TempDir root;
  const int result = test::runChild([&] {
    signal(SIGXFSZ, SIG_IGN);
    // The old file fits; the new one does not.
    struct rlimit limit = {16384, 16384};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 20;
    return saveOntoAFullDisk(root.path(), std::string(), false);
  });
  EXPECT_EQ(result, 0);
}

TEST(ProfileSafeSave, AFileLeftByAnInterruptedSaveIsReplacedByTheNext) {
  test::ProfileFolders folders;
  Dropper<io::IFileSystem> files(test::fileSystemFor(folders));
  Dropper<CProfileManager> store(storeWith(files.get(), 1, 3, 1));
  ASSERT_TRUE(store->saveUserProfiles());
  ASSERT_TRUE(test::writeFileBytes(folders.user + "/profile.dat.tmp", std::string(100000, 'z')));
  EXPECT_EQ(versionOnDisk(files.get(), folders.user, 1, 3), 1);
  setVersion(*store.get(), 2);
  ASSERT_TRUE(store->saveUserProfiles());
  EXPECT_EQ(test::filesIn(folders.user), std::vector<std::string>{"profile.dat"});
  EXPECT_EQ(versionOnDisk(files.get(), folders.user, 1, 3), 2);
}

// A folder on a memory file system when there is one: flushing costs nothing there, so the
// kills land in the writing, and the run stays short.
struct KillFolder {
  std::string path;
  std::unique_ptr<test::TempDir> fallback;
  KillFolder() {
    char name[] = "/dev/shm/quarl-profile-XXXXXX";
    if (mkdtemp(name)) {
      path = name;
    } else {
      fallback = std::make_unique<test::TempDir>();
      path = fallback->path();
    }
  }
  ~KillFolder() {
    if (fallback) return;
    for (const std::string& name : test::filesIn(path)) unlink((path + "/" + name).c_str());
    rmdir(path.c_str());
  }
};

// Children save one version after another until they are killed at a random moment; each
// tells the versions it starts through a pipe. After every kill the file must be whole and hold
// the version last started or the one before; at least 1,000 saves and 100 kills.
TEST(ProfileSafeSave, AProcessKilledAnywhereInASaveLeavesTheOldOrTheNewFileWhole) {
  constexpr u32 kPlayers = 4;
  constexpr u32 kValues = 30;
  constexpr s32 kSaves = 1000;
  constexpr int kKills = 100;
  KillFolder folder;
  Dropper<io::IFileSystem> files(io::createFileSystem(nullptr));
  files->setUserDataFolder(test::wide(folder.path));
  files->setCommonDataFolder(test::wide(folder.path + "/common"));
  const s32 savedMinimum = CLogger::getInstance()->getMinimumLevel();
  CLogger::getInstance()->setMinimumLevel(ELL_WARNING);

  Dropper<CProfileManager> store(storeWith(files.get(), kPlayers, kValues, 0));
  ASSERT_TRUE(store->saveUserProfiles());
  // The longest wait before a kill: first ten saves' time measured here, then steered so that a
  // child starts about five saves (sleeps overshoot on a busy machine).
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 10; ++i) store->saveUserProfiles();
  double longestWait = std::max<double>(
      10.0, std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(fcntl(fds[0], F_SETFL, O_NONBLOCK), 0);
  std::mt19937 random(20261212);
  s32 onDisk = 0;
  s32 savesStarted = 0;
  int kills = 0, keptOld = 0, gotNew = 0, cutMidWrite = 0;
  while (savesStarted < kSaves || kills < kKills) {
    const s32 first = onDisk + 1;
    const pid_t child = test::spawnChild([&] {
      // The first save after the fork copies the memory it shares with the parent; made before
      // the clock starts, with the content already on disk, so a kill there changes nothing.
      setVersion(*store.get(), onDisk);
      store->saveUserProfiles();
      for (s32 version = first;; ++version) {
        if (write(fds[1], &version, sizeof(version)) != sizeof(version)) return 1;
        setVersion(*store.get(), version);
        store->saveUserProfiles();
      }
    });
    ASSERT_GT(child, 0);
    s32 started = 0;
    struct pollfd readable = {fds[0], POLLIN, 0};
    ASSERT_EQ(poll(&readable, 1, 20000), 1);
    const double wait = std::uniform_real_distribution<double>(0.0, longestWait)(random);
    std::this_thread::sleep_for(std::chrono::microseconds(static_cast<s64>(wait)));
    kill(child, SIGKILL);
    test::waitStatusOf(child);
    ++kills;
    for (s32 version; read(fds[0], &version, sizeof(version)) == sizeof(version);) started = version;
    ASSERT_GE(started, first);
    savesStarted += started - first + 1;
    longestWait = std::max(10.0, longestWait * (started - first + 1 > 5 ? 0.8 : 1.25));
    if (!readFileBytes(folder.path + "/profile.dat.tmp").empty()) ++cutMidWrite;
    const s32 found = versionOnDisk(files.get(), folder.path, kPlayers, kValues);
    ASSERT_TRUE(found == started || found == started - 1)
        << "kill " << kills << ": found " << found << ", started " << started;
    (found == started ? gotNew : keptOld)++;
    onDisk = found;
  }
  close(fds[0]);
  close(fds[1]);
  CLogger::getInstance()->setMinimumLevel(savedMinimum);
  std::printf(
      "%d saves, %d kills (longest wait at the end %.0f us): %d kept the old file, %d found the new one, "
      "%d cut a write\n",
      savesStarted, kills, longestWait, keptOld, gotNew, cutMidWrite);
  EXPECT_GT(keptOld, 0);
  EXPECT_GT(gotNew, 0);
  EXPECT_GT(cutMidWrite, 0);
}

}  // namespace
}  // namespace quarl::content
