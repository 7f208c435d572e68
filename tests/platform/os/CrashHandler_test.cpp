// Crashing child processes: each kind of fatal signal leaves one private report in the chosen
// folder and ends the process with the signal's status.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/os/CrashHandler.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestSupport.h"

namespace quarl::os {
namespace {

using test::filesIn;
using test::isCrashReportName;
using test::spawnChild;
using test::TempDir;
using test::waitStatusOf;
using test::writeToUnmappedAddress;

// Runs crash in a child that installed the handler; its wait status.
int crashChild(const std::string& folder, const char* program, const std::function<void()>& crash) {
  return waitStatusOf(spawnChild([&] {
    if (!installCrashHandler(folder.c_str(), program)) return 90;
    crash();
    return 91;  // survived: the test fails on this status
  }));
}

volatile int zero = 0;
volatile int noLimit = 0x7FFFFFFF;

// Deep enough to exhaust any stack; the work after the call stops it becoming a loop.
int recurse(int depth) {
  volatile char frame[512];
  frame[depth % 512] = static_cast<char>(depth);
  if (depth >= noLimit) return 0;
  return recurse(depth + 1) + frame[(depth + 7) % 512];
}

TEST(CrashHandler, EachFatalSignalLeavesOnePrivateReport) {
  struct CrashCase {
    const char* name;
    int signal;
    std::function<void()> crash;
    const char* address;  // expected fault address, or null when any
  };
  const CrashCase cases[] = {
      {"raised segv", SIGSEGV, [] { raise(SIGSEGV); }, nullptr},
      {"bad write", SIGSEGV, [] { writeToUnmappedAddress(); }, "0x10"},
      {"abort", SIGABRT, [] { abort(); }, nullptr},
      {"raised fpe", SIGFPE, [] { raise(SIGFPE); }, nullptr},
      {"raised bus", SIGBUS, [] { raise(SIGBUS); }, nullptr},
      {"raised ill", SIGILL, [] { raise(SIGILL); }, nullptr},
      {"stack overflow", SIGSEGV, [] { recurse(zero); }, nullptr},
  };
  for (const CrashCase& c : cases) {
    TempDir root;
    const std::string folder = root.file("data/crashes");
    const int status = crashChild(folder, "rainholm", c.crash);
    ASSERT_TRUE(WIFSIGNALED(status)) << c.name << " status " << status;
    EXPECT_EQ(WTERMSIG(status), c.signal) << c.name;

    const std::vector<std::string> reports = filesIn(folder);
    ASSERT_EQ(reports.size(), 1u) << c.name;
    EXPECT_TRUE(isCrashReportName(reports[0], "rainholm")) << reports[0];
    struct stat info;
    ASSERT_EQ(stat((folder + "/" + reports[0]).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u) << c.name;
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u) << c.name;

    const std::string report = test::readFileBytes(folder + "/" + reports[0]);
    EXPECT_NE(report.find("Program: rainholm\n"), std::string::npos) << report;
    EXPECT_NE(report.find("Signal: " + std::to_string(c.signal) + " ("), std::string::npos) << report;
    if (c.address) {
      EXPECT_NE(report.find(std::string("Address: ") + c.address + "\n"), std::string::npos) << report;
    }
    // The backtrace has frames after its heading.
    const size_t backtrace = report.find("Backtrace:\n");
    ASSERT_NE(backtrace, std::string::npos) << c.name;
    EXPECT_GT(report.size(), backtrace + 20) << c.name;
  }
}

TEST(CrashHandler, ReportNamesStayBoundedAndPlain) {
  TempDir root;
  const std::string longName(300, 'x');
  const int status = crashChild(root.path(), (longName + "/../evil name").c_str(), [] { raise(SIGSEGV); });
  ASSERT_TRUE(WIFSIGNALED(status));
  const std::vector<std::string> reports = filesIn(root.path());
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_TRUE(isCrashReportName(reports[0], std::string(64, 'x'))) << reports[0];
}

TEST(CrashHandler, RefusesFoldersItCannotUse) {
  TempDir root;
  ASSERT_TRUE(test::writeFileBytes(root.file("file"), "x"));
  // Checked in a child: installing changes the process's signal handling.
  const int status = waitStatusOf(spawnChild([&] {
    const bool relative = installCrashHandler("relative/folder", "p");
    const bool underFile = installCrashHandler(root.file("file/below").c_str(), "p");
    const bool tooLong = installCrashHandler(("/" + std::string(5000, 'a')).c_str(), "p");
    return relative || underFile || tooLong ? 1 : 0;
  }));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
}  // namespace quarl::os
