// The crash handler in crashing child processes: a report lands in the chosen folder without a
// question, the process ends with a non-zero status, only the first handler of a process is
// installed, and no name or folder can make the report's path overflow.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/core/Logger.h"
#include "engine/platform/CrashHandler.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/TestSupport.h"

namespace quarl {
namespace {

using test::filesIn;
using test::isCrashReportName;
using test::runChild;
using test::TempDir;
using test::writeToUnmappedAddress;

TEST(CrashHandlerTest, ACrashWritesATextReportWithoutAskingAndEndsNonZero) {
  TempDir base;
  const std::string folder = base.file("Rainholm/CrashReports");
  // As the game installs it: asking on, normal dump kind; stdin closed, so a question would
  // show as a read failure rather than a hang.
  const int status = runChild([&] {
    close(STDIN_FILENO);
    CCrashDumpHandler handler(folder, true, 0);
    if (!handler.install()) return 10;
    writeToUnmappedAddress();
    return 11;
  });
  EXPECT_EQ(status, 1000 + SIGSEGV);
  const std::vector<std::string> reports = filesIn(folder);
  ASSERT_EQ(reports.size(), 1u);
  // Named after the running program.
  EXPECT_TRUE(isCrashReportName(reports[0], "platform_tests")) << reports[0];
  const std::string report = test::readFileBytes(folder + "/" + reports[0]);
  EXPECT_NE(report.find("SIGSEGV"), std::string::npos) << report;
  EXPECT_NE(report.find("Backtrace"), std::string::npos) << report;
}

TEST(CrashHandlerTest, KnowsTheRunningProgram) {
  CCrashDumpHandler handler("/unused", true, 1);
  EXPECT_EQ(handler.getProgramFileName(), "platform_tests");
  EXPECT_EQ(handler.getReportName(), "platform_tests");
  ASSERT_FALSE(handler.getProgramFolder().empty());
  EXPECT_EQ(handler.getProgramFolder().front(), '/');
  EXPECT_EQ(handler.getProgramFolder().back(), '/');
  EXPECT_EQ(CCrashDumpHandler::get(), nullptr);
}

TEST(CrashHandlerTest, OnlyTheFirstHandlerOfAProcessIsInstalled) {
  TempDir base;
  const int status = runChild([&] {
    CCrashDumpHandler first(base.file("first"), true, 0, "game");
    CCrashDumpHandler second(base.file("second"), true, 0, "game");
    if (!first.install()) return 10;
    if (second.install() || second.isInstalled()) return 11;
    if (CCrashDumpHandler::get() != &first) return 12;
    raise(SIGABRT);
    return 13;
  });
  EXPECT_EQ(status, 1000 + SIGABRT);
  EXPECT_EQ(filesIn(base.file("first")).size(), 1u);
  EXPECT_TRUE(filesIn(base.file("second")).empty());
}

TEST(CrashHandlerTest, ALongProgramNameIsCutAndAnUnusableFolderOnlyLogs) {
  TempDir base;
  const std::string longName(300, 'n');
  int status = runChild([&] {
    CCrashDumpHandler handler(base.path(), true, 0, longName.c_str());
    if (!handler.install()) return 10;
    writeToUnmappedAddress();
    return 11;
  });
  EXPECT_EQ(status, 1000 + SIGSEGV);
  const std::vector<std::string> reports = filesIn(base.path());
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_TRUE(isCrashReportName(reports[0], std::string(64, 'n'))) << reports[0];

  struct Case {
    const char* what;
    std::string folder;
  };
  const Case cases[] = {
      {"too long", "/" + std::string(5000, 'f')},
      {"relative", "CrashReports"},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The program runs on: the child gets to its own exit with one warning logged.
    status = runChild([&] {
      test::LogCapture log;
      CCrashDumpHandler handler(c.folder, true, 0);
      if (handler.install() || handler.isInstalled() || CCrashDumpHandler::get()) return 10;
      if (log.lines.size() != 1 || log.lines[0].first != ELL_WARNING) return 11;
      return log.lines[0].second.find("crash handler") != std::string::npos ? 0 : 12;
    });
    EXPECT_EQ(status, 0);
  }
}

}  // namespace
}  // namespace quarl
