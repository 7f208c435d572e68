// The built program as the player starts it: real processes on the test pack under a private
// Xvfb, each with its own lock folder and data folder, so they never meet a real running game.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/platform/os/XSession.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/EnvironmentGuard.h"
#include "tests/support/TestSupport.h"

// Last: Xlib's macros would clash with names in the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

using namespace quarl;

// Every copy of one test shares these: the lock folder, the user's data folder and the data.
struct ProgramEnvironment {
  quarl::test::TempDir home;
  quarl::test::ScopedEnv xdg{"XDG_DATA_HOME", home.path()};
  quarl::test::ScopedEnv homeVar{"HOME", home.path()};
  quarl::test::ScopedEnv runtime{"XDG_RUNTIME_DIR", home.path()};
  quarl::test::ScopedEnv data{"RAINHOLM_DATA", QUARL_TEST_DATA_DIR};
  quarl::test::ScopedEnv audio{"RAINHOLM_AUDIO_DRIVER", "0"};
};

// One started copy of the program; its output goes to a file. Killed if still running at the
// end of the test.
class Program {
public:
  Program(const std::string& logFile, const char* videoDriver) : log(logFile) {
    pid = fork();
    if (pid == 0) {
      const int fd = open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (fd >= 0) {
        dup2(fd, 1);
        dup2(fd, 2);
      }
      setenv("RAINHOLM_VIDEO_DRIVER", videoDriver, 1);
      execl(RAINHOLM_PROGRAM, "rainholm", static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~Program() {
    if (pid > 0 && code == kRunning) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  static constexpr int kRunning = -1;

  // The exit code, 1000 + the signal that ended it, or kRunning after ms.
  int waitForExit(int ms) {
    if (code != kRunning) return code;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        code = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
        return code;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < end);
    return kRunning;
  }

  std::string output() const { return quarl::test::readFileBytes(log); }

  // Up to ms for the text to appear in the output (false when the program ended first).
  bool waitForOutput(const std::string& text, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (output().find(text) == std::string::npos) {
      if (waitForExit(0) != kRunning || std::chrono::steady_clock::now() >= end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

  pid_t pid = -1;

private:
  std::string log;
  int code = kRunning;
};

// The line the program writes once start-up has shown the logo scene and sized the window.
const char* const kStarted = "------------------------------->update window size";
// Leaving saves the profiles (synced to disk) and, under the sanitizers, scans for leaks: that
// takes seconds on a loaded machine.
constexpr int kExitWaitMs = 30000;
// The last guard of a wait on the window system: each wait ends as soon as the window is as
// asked, so only a window that never gets there takes this long on a loaded machine.
constexpr int kWindowWaitMs = 60000;

// A signal is the system's request to end: the program leaves through its close path and
// exits 0, with a window and without one.
TEST(GameProgram, TerminationSignalsEndTheProgramThroughItsClosePath) {
  if (!quarl::test::ensureDisplay()) GTEST_SKIP() << "no X display";
  struct Case {
    const char* videoDriver;
    int signal;
  } cases[] = {{"3", SIGTERM}, {"3", SIGINT}, {"0", SIGTERM}, {"0", SIGINT}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("video driver ") + c.videoDriver + ", signal " + std::to_string(c.signal));
    ProgramEnvironment environment;
    Program program(environment.home.file("log.txt"), c.videoDriver);
    ASSERT_TRUE(program.waitForOutput(kStarted, 30000)) << program.output();
    // Let the frame loop run.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(kill(program.pid, c.signal), 0);
    EXPECT_EQ(program.waitForExit(kExitWaitMs), 0) << program.output();
    const std::string text = program.output();
    EXPECT_NE(text.find("CEventSystemFlowCloseRequest event received"), std::string::npos) << text;
    EXPECT_NE(text.find("WM_DESTROY command received"), std::string::npos) << text;
  }
}

// The X side of the raise: the first copy's window (found by the process id SDL gives it in
// _NET_WM_PID), minimised through the window manager, and whether it is on screen.
class Screen {
public:
  Screen() : display(XOpenDisplay(nullptr)) {}
  ~Screen() {
    if (display) XCloseDisplay(display);
  }
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  bool ok() const { return display != nullptr; }

  // The window below the root (the manager puts frames between) that carries the process id.
  Window windowOf(pid_t pid) { return find(DefaultRootWindow(display), pid, XInternAtom(display, "_NET_WM_PID", False)); }

  void minimize(Window window) {
    XIconifyWindow(display, window, DefaultScreen(display));
    XSync(display, False);
  }

  // Asks again each second until the window is down, or ms have passed: a window manager on a
  // loaded machine may not have taken the window in yet when the first request comes, and drops it.
  bool minimizeWithin(Window window, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    auto nextAsk = std::chrono::steady_clock::now();
    while (isViewable(window)) {
      const auto now = std::chrono::steady_clock::now();
      if (now >= end) return false;
      if (now >= nextAsk) {
        minimize(window);
        nextAsk = now + std::chrono::seconds(1);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

  bool isViewable(Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
  }

  Window focus() {
    Window window = 0;
    int revert = 0;
    XGetInputFocus(display, &window, &revert);
    return window;
  }

private:
  Window find(Window parentWindow, pid_t pid, Atom pidAtom) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (!XQueryTree(display, parentWindow, &root, &parent, &children, &count)) return 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
      Atom type = 0;
      int format = 0;
      unsigned long items = 0, after = 0;
      unsigned char* data = nullptr;
      if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                             &data) == Success &&
          data) {
        if (items == 1 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid) found = children[i];
        XFree(data);
      }
      if (!found) found = find(children[i], pid, pidAtom);
    }
    if (children) XFree(children);
    return found;
  }

  Display* display;
};

// Polls for up to ms.
template <typename F>
bool eventually(F condition, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// A minimised window waits for its next event without a frame loop; the signal still ends it.
TEST(GameProgram, ATerminationSignalEndsAMinimisedCopy) {
  if (!quarl::test::ensureDisplay()) GTEST_SKIP() << "no X display";
  if (!quarl::test::ownsDisplay() || !quarl::test::ensureWindowManager()) GTEST_SKIP() << "no window manager";
  ProgramEnvironment environment;
  Program program(environment.home.file("log.txt"), "3");
  ASSERT_TRUE(program.waitForOutput(kStarted, 30000)) << program.output();
  Screen screen;
  ASSERT_TRUE(screen.ok());
  Window game = 0;
  ASSERT_TRUE(eventually([&] { return (game = screen.windowOf(program.pid)) != 0 && screen.isViewable(game); }, kWindowWaitMs));
  ASSERT_TRUE(screen.minimizeWithin(game, kWindowWaitMs));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_EQ(kill(program.pid, SIGTERM), 0);
  EXPECT_EQ(program.waitForExit(kExitWaitMs), 0) << program.output();
  EXPECT_NE(program.output().find("CEventSystemFlowCloseRequest event received"), std::string::npos);
}

// A later copy finds the first through the lock in its runtime folder, asks it to bring its
// window to the front and ends with 0 before it makes a device; the first copy's minimised
// window comes back on screen with the focus.
TEST(GameProgram, ASecondCopyEndsAtOnceAndRestoresTheFirstCopysWindow) {
  if (!quarl::test::ensureDisplay()) GTEST_SKIP() << "no X display";
  // Minimising needs a window manager.
  if (!quarl::test::ownsDisplay() || !quarl::test::ensureWindowManager()) GTEST_SKIP() << "no window manager";
  ProgramEnvironment environment;
  Program first(environment.home.file("first.txt"), "3");
  ASSERT_TRUE(first.waitForOutput(kStarted, 30000)) << first.output();
  // The lock lives in this test's own runtime folder.
  bool lockHere = false;
  for (const std::string& name : quarl::test::filesIn(environment.home.path()))
    lockHere = lockHere || (name.size() > 5 && name.compare(name.size() - 5, 5, ".lock") == 0);
  EXPECT_TRUE(lockHere);

  Screen screen;
  ASSERT_TRUE(screen.ok());
  Window game = 0;
  ASSERT_TRUE(eventually([&] { return (game = screen.windowOf(first.pid)) != 0 && screen.isViewable(game); }, kWindowWaitMs));
  ASSERT_TRUE(screen.minimizeWithin(game, kWindowWaitMs));
  // It stays down on its own.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_FALSE(screen.isViewable(game));

  Program second(environment.home.file("second.txt"), "3");
  EXPECT_EQ(second.waitForExit(kExitWaitMs), 0) << second.output();
  // It ended before it looked for its data or made a device.
  EXPECT_EQ(second.output().find("Game data folder"), std::string::npos) << second.output();
  EXPECT_EQ(second.output().find("Using renderer"), std::string::npos) << second.output();

  EXPECT_TRUE(eventually([&] { return screen.isViewable(game) && screen.focus() == game; }, kWindowWaitMs))
      << "viewable " << screen.isViewable(game) << ", focus " << screen.focus() << ", game " << game;
  EXPECT_EQ(first.waitForExit(0), Program::kRunning) << first.output();
}

}  // namespace
