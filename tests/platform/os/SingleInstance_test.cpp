// The single-instance guard with real processes: a second copy raises the first, a killed
// first copy blocks nobody, the files are private, and strangers are not listened to.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "engine/platform/os/SingleInstance.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/EnvironmentGuard.h"
#include "tests/support/TestSupport.h"

namespace quarl::os {
namespace {

using test::EnvTempDir;
using test::exitCodeOf;
using test::Pipe;
using test::ScopedEnv;
using test::spawnChild;
using test::TempDir;

// The raise callback: a byte on the pipe it was given.
void signalPipe(void* pipe) { static_cast<const Pipe*>(pipe)->signal(); }

mode_t modeOf(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 ? info.st_mode : 0;
}

// Connects to the socket and sends text; the reply line, or "" when none came.
std::string talkTo(const std::string& socketPath, const char* text) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address;
  std::memset(&address, 0, sizeof(address));
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socketPath.c_str(), sizeof(address.sun_path) - 1);
  std::string reply;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
      send(fd, text, std::strlen(text), MSG_NOSIGNAL) == ssize_t(std::strlen(text))) {
    char c = 0;
    struct pollfd wait = {fd, POLLIN, 0};
    while (poll(&wait, 1, 3000) == 1 && read(fd, &c, 1) == 1) reply += c;
  }
  close(fd);
  return reply;
}

class SingleInstanceTest : public ::testing::Test {
protected:
  EnvTempDir runtime{"XDG_RUNTIME_DIR"};
};

TEST_F(SingleInstanceTest, SecondCopyRaisesTheFirstAndEnds) {
  Pipe ready;
  const pid_t first = spawnChild([&] {
    Pipe raised;
    SingleInstance instance("quarl-game");
    if (instance.role() != SingleInstance::Role::First) return 10;
    instance.setRaiseCallback(signalPipe, &raised);
    ready.signal();
    if (!raised.wait()) return 11;
    if (!instance.takeRaiseRequest()) return 12;
    // Taken once: the flag is down again.
    return instance.takeRaiseRequest() ? 13 : 0;
  });
  ASSERT_TRUE(ready.wait());
  const pid_t second = spawnChild([] {
    SingleInstance instance("quarl-game");
    if (instance.role() != SingleInstance::Role::Second) return 20 + int(instance.role());
    return instance.raiseDelivered() ? 0 : 30;
  });
  EXPECT_EQ(exitCodeOf(second), 0);
  EXPECT_EQ(exitCodeOf(first), 0);
}

TEST_F(SingleInstanceTest, AKilledFirstCopyBlocksNobody) {
  Pipe ready;
  std::string socketPath;
  const pid_t first = spawnChild([&] {
    SingleInstance instance("quarl-game");
    if (instance.role() != SingleInstance::Role::First) return 10;
    ready.signal();
    for (;;) pause();
  });
  ASSERT_TRUE(ready.wait());
  ASSERT_EQ(kill(first, SIGKILL), 0);
  EXPECT_EQ(exitCodeOf(first), 1000 + SIGKILL);

  // The dead copy's socket file is still there; the lock is not.
  SingleInstance next("quarl-game");
  ASSERT_EQ(next.role(), SingleInstance::Role::First) << next.error();
  // The old socket was replaced by one that answers.
  SingleInstance later("quarl-game");
  EXPECT_EQ(later.role(), SingleInstance::Role::Second);
  EXPECT_TRUE(later.raiseDelivered());
  EXPECT_TRUE(next.takeRaiseRequest());
}

TEST_F(SingleInstanceTest, FilesArePrivateAndNamedPerUser) {
  TempDir temp;
  ScopedEnv tmpEnv("TMPDIR", temp.path().c_str());
  const std::string uid = std::to_string(getuid());
  TempDir open;
  chmod(open.path().c_str(), 0755);

  struct PlaceCase {
    const char* runtimeDir;  // XDG_RUNTIME_DIR, null for unset
    std::string expectedLock;
  };
  const PlaceCase cases[] = {
      {runtime.path().c_str(), runtime.file("a_b_c.lock")},
      {nullptr, temp.file("a_b_c-" + uid + ".lock")},
      {"relative/run", temp.file("a_b_c-" + uid + ".lock")},
      // A runtime folder others may enter is not what the standard promises.
      {open.path().c_str(), temp.file("a_b_c-" + uid + ".lock")},
  };
  for (const PlaceCase& c : cases) {
    ScopedEnv env("XDG_RUNTIME_DIR", c.runtimeDir);
    SingleInstance instance("a/b c");
    ASSERT_EQ(instance.role(), SingleInstance::Role::First) << instance.error();
    EXPECT_EQ(instance.lockPath(), c.expectedLock);
    EXPECT_EQ(modeOf(instance.lockPath()) & 07777, 0600u);
    EXPECT_TRUE(S_ISSOCK(modeOf(instance.socketPath())));
    EXPECT_EQ(modeOf(instance.socketPath()) & 0077, 0u);
    instance.close();
    // Closing removes the socket and frees the lock for the next copy.
    EXPECT_EQ(modeOf(instance.socketPath()), 0u);
    SingleInstance again("a/b c");
    EXPECT_EQ(again.role(), SingleInstance::Role::First);
  }
}

TEST_F(SingleInstanceTest, AnUnusableLockPlaceIsReportedNotFatal) {
  ScopedEnv noRuntime("XDG_RUNTIME_DIR", nullptr);
  ScopedEnv missing("TMPDIR", "/nonexistent-quarl-folder");
  SingleInstance instance("quarl-game");
  EXPECT_EQ(instance.role(), SingleInstance::Role::Failed);
  EXPECT_NE(std::string(instance.error()).find("/nonexistent-quarl-folder/quarl-game-"), std::string::npos)
      << instance.error();
}

TEST_F(SingleInstanceTest, OnlyARaiseRequestOfTheSameUserCounts) {
  SingleInstance first("quarl-game");
  ASSERT_EQ(first.role(), SingleInstance::Role::First) << first.error();
  EXPECT_EQ(talkTo(first.socketPath(), "hello\n"), "");
  EXPECT_FALSE(first.takeRaiseRequest());
  EXPECT_EQ(talkTo(first.socketPath(), "raise\n"), "ok\n");
  EXPECT_TRUE(first.takeRaiseRequest());

  if (getuid() != 0) return;  // another user needs root to become
  // Let a stranger reach the socket at all, then check that it is not listened to.
  chmod(runtime.path().c_str(), 0777);
  chmod(first.socketPath().c_str(), 0777);
  const std::string socketPath = first.socketPath();
  const pid_t stranger = spawnChild([&] {
    if (setgid(65534) != 0 || setuid(65534) != 0) return 40;
    return talkTo(socketPath, "raise\n").empty() ? 0 : 41;
  });
  EXPECT_EQ(exitCodeOf(stranger), 0);
  EXPECT_FALSE(first.takeRaiseRequest());
}

}  // namespace
}  // namespace quarl::os
