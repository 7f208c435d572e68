// The single-instance guard and the start-up objects with real processes: a later copy makes
// the first raise its window, a copy still starting raises nothing, a killed copy blocks nobody,
// a guard that cannot be set up only logs, and the start-up objects come up in their order.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <vector>

#include "engine/core/Logger.h"
#include "engine/platform/Path.h"
#include "engine/platform/SingleInstanceGuard.h"
#include "engine/platform/StartupObjects.h"
#include "engine/platform/os/Window.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/EnvironmentGuard.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/TestSupport.h"

namespace quarl {
namespace {

using test::EnvTempDir;
using test::exitCodeOf;
using test::filesIn;
using test::narrow;
using test::Pipe;
using test::ScopedEnv;
using test::spawnChild;

// Counts raises; a wake (from the guard's listening thread) is signalled on a pipe.
class RaiseCountingWindow : public os::Window {
public:
  // Keeps the pipe by pointer without owning it, so the pipe must outlive the window; each child
  // declares the pipe just before the window for that reason.
  explicit RaiseCountingWindow(const Pipe* woken) : woken(woken) {}
  // Public so the child can check that one request led to exactly one raise and that a request
  // made before the window was registered led to none.
  u32 raises = 0;

  // Every other override is an inert stub with a fixed answer, so raise and wake are the only
  // calls with an effect a test can observe.
  void show() override {}
  void hide() override {}
  void raise() override { ++raises; }
  void minimize() override {}
  bool isMinimized() const override { return false; }
  bool isVisible() const override { return true; }
  bool hasFocus() const override { return false; }
  bool setMode(os::WindowMode) override { return true; }
  os::WindowMode mode() const override { return os::WindowMode::Windowed; }
  void clientSize(u32& width, u32& height) const override { width = height = 0; }
  void setClientSize(u32, u32) override {}
  void position(s32& x, s32& y) const override { x = y = 0; }
  void setPosition(s32, s32) override {}
  void setCaption(const wchar*) override {}
  bool setIconFromFile(const wchar*) override { return false; }
  bool setIconPixels(const u32*, u32, u32) override { return false; }
  void setCursorVisible(bool) override {}
  bool isCursorVisible() const override { return true; }
  bool cursorPosition(s32&, s32&) const override { return false; }
  void setCursorPosition(s32, s32) override {}
  bool setCursorImage(const u32*, u32, u32, s32, s32) override { return false; }
  void setMouseCapture(bool) override {}
  bool hasMouseCapture() const override { return false; }
  bool pollEvent(os::Event&) override { return false; }
  bool waitEvent(os::Event&, s32) override { return false; }
  bool pushEvent(const os::Event&) override { return true; }
  // The child blocks on woken.wait() until this runs, so it calls raiseMainWindowIfAsked only once
  // a request has actually arrived instead of polling for it.
  void wake() override { woken->signal(); }
  void* handle() const override { return nullptr; }

private:
  const Pipe* woken;
};

// Points XDG_RUNTIME_DIR at a fresh temporary folder for each test, so guards from one test or run
// do not find those of another.
class StartupObjectsTest : public ::testing::Test {
protected:
  EnvTempDir runtime{"XDG_RUNTIME_DIR"};
};

TEST_F(StartupObjectsTest, ALaterCopyMakesTheFirstRaiseItsWindowAndEnds) {
  Pipe ready;
  // spawnChild runs the lambda in a separate process; each distinct nonzero return marks the step
  // that failed, and the parent reads it back through exitCodeOf.
  const pid_t first = spawnChild([&] {
    Pipe woken;
    RaiseCountingWindow window(&woken);
    CSingleInstanceGuard guard("DovaZevide Instance");
    if (guard.isSecondInstance()) return 10;
    // The window is registered before ready is signalled, so the parent's request can only arrive
    // once there is a window to raise.
    guard.setMainWindow(&window);
    ready.signal();
    if (!woken.wait()) return 11;
    // raiseMainWindowIfAsked is true only when it raised for a pending request; the second call
    // below checks that the request was used up.
    if (!guard.raiseMainWindowIfAsked() || window.raises != 1) return 12;
    // One request, one raise.
    return guard.raiseMainWindowIfAsked() || window.raises != 1 ? 13 : 0;
  });
  // The parent waits for the child to hold the guard, so the guard made below is sure to be the
  // later copy.
  ASSERT_TRUE(ready.wait());
  // Creating this guard is what wakes the child; the child then raises its window and exits.
  CSingleInstanceGuard second("DovaZevide Instance");
  EXPECT_TRUE(second.isSecondInstance());
  // exitCodeOf waits for the child; 0 means every step in the child passed.
  EXPECT_EQ(exitCodeOf(first), 0);
}

TEST_F(StartupObjectsTest, ACopyStillStartingRaisesNothingForEarlierRequests) {
  Pipe ready;
  Pipe asked;
  Pipe checked;
  const pid_t first = spawnChild([&] {
    Pipe woken;
    RaiseCountingWindow window(&woken);
    CSingleInstanceGuard guard("DovaZevide Instance");
    if (guard.isSecondInstance()) return 10;
    // Signalled deliberately before setMainWindow, so the parent's early request reaches a copy
    // with no window yet.
    ready.signal();
    // Waits until the parent's early guard has asked and has been destroyed.
    if (!asked.wait()) return 11;
    // Asked while it had no window: nothing to raise, then or later.
    if (guard.raiseMainWindowIfAsked()) return 12;
    // Registering the window now must not replay the request that came in before it.
    guard.setMainWindow(&window);
    if (guard.raiseMainWindowIfAsked() || window.raises != 0) return 13;
    // Only after this does the parent make its later request, so the request cannot mix with the
    // check above.
    checked.signal();
    // A request after the window exists does raise it.
    if (!woken.wait()) return 14;
    return guard.raiseMainWindowIfAsked() && window.raises == 1 ? 0 : 15;
  });
  ASSERT_TRUE(ready.wait());
  {
    // The scope destroys this guard before the child is told to check, so its request is the only
    // one made while the child had no window.
    CSingleInstanceGuard early("DovaZevide Instance");
    EXPECT_TRUE(early.isSecondInstance());
  }
  asked.signal();
  ASSERT_TRUE(checked.wait());
  // This request comes after setMainWindow, so the child's woken.wait() returns and it raises
  // exactly once.
  CSingleInstanceGuard later("DovaZevide Instance");
  EXPECT_TRUE(later.isSecondInstance());
  EXPECT_EQ(exitCodeOf(first), 0);
}

TEST_F(StartupObjectsTest, AKilledFirstCopyBlocksNobody) {
  Pipe ready;
  const pid_t first = spawnChild([&] {
    CSingleInstanceGuard guard("DovaZevide Instance");
    if (guard.isSecondInstance()) return 10;
    ready.signal();
    // Stays alive without returning, so the guard is never closed and is released only when the
    // process is killed.
    for (;;) pause();
  });
  ASSERT_TRUE(ready.wait());
  // SIGKILL cannot be caught, so no destructor or cleanup in the child runs.
  ASSERT_EQ(kill(first, SIGKILL), 0);
  // exitCodeOf reports a death by signal as 1000 plus the signal number.
  EXPECT_EQ(exitCodeOf(first), 1000 + SIGKILL);

  // What the killed copy left behind must not count as a running instance.
  CSingleInstanceGuard next("DovaZevide Instance");
  EXPECT_FALSE(next.isSecondInstance());
  // And it is the first copy now: later ones find it.
  CSingleInstanceGuard later("DovaZevide Instance");
  EXPECT_TRUE(later.isSecondInstance());
  // Closing lets the next copy be the first again.
  next.close();
  CSingleInstanceGuard afterClose("DovaZevide Instance");
  EXPECT_FALSE(afterClose.isSecondInstance());
}

TEST_F(StartupObjectsTest, AGuardThatCannotBeSetUpLogsOnceAndLetsTheProgramRun) {
  // With no runtime folder and a TMPDIR that does not exist, the guard has nowhere to make its
  // lock.
  ScopedEnv noRuntime("XDG_RUNTIME_DIR", nullptr);
  ScopedEnv missing("TMPDIR", "/nonexistent-quarl-folder");
  // Collects each logged line as a pair of level and message for the checks below.
  test::LogCapture log;
  CSingleInstanceGuard guard("DovaZevide Instance");
  // A guard that failed reports itself as the first copy, so start-up goes on.
  EXPECT_FALSE(guard.isSecondInstance());
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].first, ELL_WARNING);
  // The warning names the folder it tried, ending in a slash.
  EXPECT_NE(log.lines[0].second.find("/nonexistent-quarl-folder/"), std::string::npos) << log.lines[0].second;
  // The rest of the guard is harmless without a lock.
  Pipe woken;
  RaiseCountingWindow window(&woken);
  guard.setMainWindow(&window);
  EXPECT_FALSE(guard.raiseMainWindowIfAsked());
  EXPECT_EQ(window.raises, 0u);
}

TEST_F(StartupObjectsTest, StartupObjectsReportCrashesAndGuardTheInstance) {
  // Crash reports go under this data folder: the subfolder name is appended to the XDG_DATA_HOME
  // path.
  EnvTempDir data("XDG_DATA_HOME");
  EXPECT_EQ(getCrashReportFolder("Rainholm/CrashReports"), data.file("Rainholm/CrashReports"));

  Pipe ready;
  Pipe go;
  const pid_t first = spawnChild([&] {
    SStartupSettings settings;
    settings.crashReportSubfolder = "Rainholm/CrashReports";
    // Constructing the start-up objects installs the crash handler and sets up the instance guard
    // before any paths are known.
    CStartupObjects objects(settings);
    if (!objects.getCrashHandler().isInstalled()) return 10;
    // The installed handler is also the process-wide one that CCrashDumpHandler::get returns.
    if (CCrashDumpHandler::get() != &objects.getCrashHandler()) return 11;
    if (objects.getGuard().isSecondInstance()) return 12;
    // Empty until the entry function fills them.
    if (!objects.getProgramPath().empty() || !objects.getWorkingFolder().empty()) return 13;
    // The program folder is the path cut after its last slash, and the working folder comes from
    // io::getWorkingDirectory at this point.
    objects.setPaths("/opt/rainholm/bin/rainholm");
    if (narrow(objects.getProgramPath()) != "/opt/rainholm/bin/rainholm") return 14;
    if (narrow(objects.getProgramFolder()) != "/opt/rainholm/bin/") return 15;
    if (objects.getWorkingFolder() != io::getWorkingDirectory()) return 16;
    ready.signal();
    if (!go.wait()) return 17;
    // The crash handler should write a report and let the signal end the process; 18 is returned
    // only if the process survived.
    raise(SIGSEGV);
    return 18;
  });
  ASSERT_TRUE(ready.wait());
  // The start-up objects' guard uses the same name as the guards in the tests above, so this guard
  // finds it.
  CSingleInstanceGuard second("DovaZevide Instance");
  EXPECT_TRUE(second.isSecondInstance());
  // Released only after the guard check, so the child is still alive and holding its guard while
  // the parent checks.
  go.signal();

  const int status = exitCodeOf(first);
  // The child died of the signal itself, not by returning from the lambda.
  EXPECT_EQ(status, 1000 + SIGSEGV);
  const std::vector<std::string> reports = filesIn(data.file("Rainholm/CrashReports"));
  // One crash gives exactly one report file.
  ASSERT_EQ(reports.size(), 1u);
  const std::string report = test::readFileBytes(data.file("Rainholm/CrashReports/" + reports[0]));
  EXPECT_NE(report.find("SIGSEGV"), std::string::npos) << report;
}

}  // namespace
}  // namespace quarl
