/*
 * Exercises the process-wide logger: the console line format and level prefixes, minimum-level
 * filtering, the observer callback, and the UTF-16LE log file with its byte-order mark and
 * time-stamped banner. It also covers reopening and replacing files, a recursive CCriticalSection,
 * and recreating the logger from an exit handler. The fixture's SetUp resets the minimum level to
 * 1 and routes every observed line into a vector. TearDown detaches the observer and lets go of
 * the current file by opening a path that cannot exist. The banner's second is not known in
 * advance, so the file checks try every second between the times read just before and just after
 * the open.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/CriticalSection.h"
#include "engine/core/Logger.h"
#include "tests/support/TestSupport.h"

namespace quarl {
namespace {

// One call seen through the observer hook: the level passed to log and the text as UTF-16 units.
struct Logged {
  s32 level;
  std::u16string text;
};

// The context must be the std::vector<Logged> registered alongside this callback, because the cast
// relies on that pairing. The text is built from c_str() and size(), so its length comes from the
// string and not from a terminator.
void recordLine(void* context, s32 level, const stringw& text) {
  static_cast<std::vector<Logged>*>(context)->push_back({level, std::u16string(text.c_str(), text.size())});
}

// UTF-16LE bytes of 8-bit ASCII text.
std::string le(const std::string& ascii) {
  std::string out;
  // Each byte becomes one little-endian unit with a zero high byte, so "INF" becomes the six bytes
  // I,0,N,0,F,0.
  for (char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

// The explicit length of 2 keeps both bytes of the byte-order mark that every opened log file is
// expected to start with.
const std::string kBom("\xFF\xFE", 2);

// Rebuilds the header expected when a file opens at second `when`: the mark, then in UTF-16LE a
// CR, 63 dashes and a CR, then "Logging started, " with the local month/day/year
// hour:minute:second stamp, then the same rule again.
std::string bannerAt(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char stamp[32];
  std::strftime(stamp, sizeof(stamp), "%m/%d/%y %H:%M:%S", &local);
  const std::string rule = "\r" + std::string(63, '-') + "\r";
  return kBom + le(rule + "Logging started, " + stamp + rule);
}

// The file must equal head + banner + tail for a banner stamped at some second the test saw.
void expectFileWithBanners(const std::string& bytes, const std::vector<std::string>& pieces, std::time_t from,
                           std::time_t to) {
  // pieces alternate: text, banner slot, text, banner slot, ..., text
  for (std::time_t t = from; t <= to; ++t) {
    std::string expected;
    // Even-index pieces are literal text and odd-index pieces are replaced by the banner for
    // second t, so {"", "", body} expects banner followed by body.
    for (size_t i = 0; i < pieces.size(); ++i) expected += (i % 2 == 1) ? bannerAt(t) : pieces[i];
    if (bytes == expected) return;
  }
  // Reached only when no second in [from, to] gave an exact byte match.
  ADD_FAILURE() << "log file bytes differ; got " << bytes.size() << " bytes";
}

class LoggerTest : public testing::Test {
protected:
  // The singleton outlives each test, so the minimum level is reset here in case an earlier test
  // changed it.
  void SetUp() override {
    logger = CLogger::getInstance();
    logger->setMinimumLevel(1);
    CLogger::setObserver(&recordLine, &lines);
  }
  void TearDown() override {
    // The observer is cleared first so the callback never writes into this fixture's vector after
    // the fixture is destroyed.
    CLogger::setObserver(nullptr, nullptr);
    logger->setMinimumLevel(1);
    // There is no close: a failed open is how the current file is let go.
    logger->openLogFile(stringw(asciiPath(dir.file("missing/none.log"))), false);
  }

  static stringw asciiPath(const std::string& path) {
    stringw out;
    for (unsigned char c : path) out.append(static_cast<wchar>(c));  // test paths are ASCII
    return out;
  }

  // Logs and returns what reached standard output.
  std::string captured(const stringw& text, s32 level) {
    // Capture covers exactly one log call, so the result is that call's console line alone.
    testing::internal::CaptureStdout();
    logger->log(text, level);
    return testing::internal::GetCapturedStdout();
  }

  CLogger* logger = nullptr;
  std::vector<Logged> lines;
  test::TempDir dir;
};

TEST_F(LoggerTest, IsOneSingletonThatKeepsItsReference) {
  // Repeated getInstance calls return the same object, and the test expects its reference count to
  // stay at 1.
  EXPECT_EQ(CLogger::getInstance(), logger);
  EXPECT_EQ(logger->getReferenceCount(), 1);
}

TEST_F(LoggerTest, ConsoleLineIsPrefixTextCrLf) {
  // Levels 1 to 4 take the prefixes INF, WRN, ERR and USR. Percent sequences come out unchanged,
  // so the text is never treated as a format, and non-ASCII text is expected on stdout in UTF-8.
  EXPECT_EQ(captured(stringw(u"started"), 1), "INF: started\r\n");
  EXPECT_EQ(captured(stringw(u"100% of %s %d %n"), 2), "WRN: 100% of %s %d %n\r\n");
  EXPECT_EQ(captured(stringw(u"caf\u00E9 \U0001F600"), 3), "ERR: caf\xC3\xA9 \xF0\x9F\x98\x80\r\n");
  EXPECT_EQ(captured(stringw(u"x"), 4), "USR: x\r\n");
  // The observer sees all four lines with their original UTF-16 text and level.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1].level, 2);
  EXPECT_EQ(lines[1].text, u"100% of %s %d %n");
}

TEST_F(LoggerTest, NarrowTextIsWidenedByteByByte) {
  testing::internal::CaptureStdout();
  // A narrow byte above 0x7F is sign-extended when widened, so the observer gets the unit 0xFFE9
  // and stdout carries the UTF-8 form of that unit.
  logger->log("a\xE9", 1);
  logger->log(stringc("b"), 1);
  logger->log(u"c", 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "INF: a\xEF\xBF\xA9\r\nINF: b\r\nINF: c\r\n");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].text, (std::u16string{u'a', 0xFFE9}));
}

TEST_F(LoggerTest, MinimumLevelRules) {
  struct Case {
    s32 setTo;  // handed to setMinimumLevel
    s32 level;
    const char* expected;
  };
  const Case cases[] = {
      {1, 0, ""},
      {1, 1, "INF: m\r\n"},
      {5, 0, ""},  // 5 and above are ignored, the minimum stays 1
      {99, 1, "INF: m\r\n"},
      {3, 2, ""},
      {3, 3, "ERR: m\r\n"},
      {-1, 0, "DBG: m\r\n"},
      {4, 4, "USR: m\r\n"},
      // Out of the table: the nearest prefix, never a read past it.
      {-10, -3, "DBG: m\r\n"},
      {-10, 9, "USR: m\r\n"},
      {4, 9, "USR: m\r\n"},
  };
  for (const Case& c : cases) {
    // Resetting to 1 before each case means a rejected value, such as 5 or 99, leaves 1 in place
    // rather than the previous case's minimum.
    logger->setMinimumLevel(1);
    logger->setMinimumLevel(c.setTo);
    lines.clear();
    EXPECT_EQ(captured(stringw(u"m"), c.level), c.expected) << "minimum " << c.setTo << " level " << c.level;
    // The observer fires exactly when a console line appears and never for a filtered one.
    EXPECT_EQ(lines.size(), c.expected[0] ? 1u : 0u);
  }
}

TEST_F(LoggerTest, TraceWritesNothing) {
  testing::internal::CaptureStdout();
  // Even at level 3, which passes the minimum, logTrace produces neither console output nor an
  // observer call.
  logger->logTrace(stringc("Update lag: 250"), 3);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(lines.empty());
}

TEST_F(LoggerTest, FileHoldsBomBannerAndCrEndedLines) {
  std::string path = dir.file("game.log");
  std::time_t before = std::time(nullptr);
  // Reading the time before and after the open brackets the second stamped into the banner.
  logger->openLogFile(asciiPath(path), false);
  std::time_t after = std::time(nullptr);
  testing::internal::CaptureStdout();
  logger->log(u"first", 1);
  logger->log(u"hidden", 0);
  logger->log(u"50% \u00E9", 3);
  testing::internal::GetCapturedStdout();

  // File lines end in a lone CR, unlike the CRLF on the console, and the é is written as the
  // single unit E9 00. The level-0 line is absent because it falls below the minimum of 1.
  std::string body = le("INF: first\r") + le("ERR: 50% ") + std::string("\xE9\x00", 2) + le("\r");
  expectFileWithBanners(test::readFileBytes(path), {"", "", body}, before, after);
}

TEST_F(LoggerTest, AppendAddsASecondBomAndBannerAndRewriteReplaces) {
  std::string path = dir.file("append.log");
  stringw widePath = asciiPath(path);
  std::time_t before = std::time(nullptr);
  logger->openLogFile(widePath, false);
  testing::internal::CaptureStdout();
  logger->log(u"one", 1);
  // Reopening with append set adds a second mark and banner after the first file's content.
  logger->openLogFile(widePath, true);
  logger->log(u"two", 1);
  testing::internal::GetCapturedStdout();
  std::time_t after = std::time(nullptr);
  expectFileWithBanners(test::readFileBytes(path), {"", "", le("INF: one\r"), "", le("INF: two\r")}, before,
                        after);

  before = std::time(nullptr);
  // Reopening without append truncates, so only one mark and one banner remain.
  logger->openLogFile(widePath, false);
  after = std::time(nullptr);
  expectFileWithBanners(test::readFileBytes(path), {"", "", ""}, before, after);
}

TEST_F(LoggerTest, SecondOpenReplacesTheFirstEvenWhenItFails) {
  std::string first = dir.file("first.log");
  std::string second = dir.file("second.log");
  testing::internal::CaptureStdout();
  logger->openLogFile(asciiPath(first), false);
  logger->openLogFile(asciiPath(second), false);
  logger->log(u"to second", 1);
  // After this failed open, logging still reaches the console, as the captured text shows, but no
  // longer reaches second.log.
  logger->openLogFile(asciiPath(dir.file("no/such/folder.log")), false);
  logger->log(u"to none", 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "INF: to second\r\nINF: to none\r\n");

  std::string firstBytes = test::readFileBytes(first);
  std::string secondBytes = test::readFileBytes(second);
  // first.log holds no log line, because the second open took over before anything was logged.
  EXPECT_EQ(firstBytes.find(le("INF:")), std::string::npos);
  EXPECT_NE(secondBytes.find(le("INF: to second\r")), std::string::npos);
  EXPECT_EQ(secondBytes.find(le("to none")), std::string::npos);
}

TEST_F(LoggerTest, PathIsOpenedAsUtf8WithForwardSlashes) {
  // The directory path is single-quoted for the shell, and test paths are ASCII.
  ASSERT_EQ(std::system(("mkdir -p '" + dir.file("sub") + "'").c_str()), 0);
  stringw path = asciiPath(dir.path());
  // Backslash separators in the wide path are expected to become forward slashes, and the
  // non-ASCII file name to be encoded as UTF-8 bytes on disk.
  path.append(stringw(u"\\sub\\l\u00F6g.log"));
  logger->openLogFile(path, false);
  std::string bytes = test::readFileBytes(dir.file("sub/l\xC3\xB6g.log"));
  EXPECT_EQ(bytes.substr(0, 2), kBom);
}

TEST(CriticalSection, IsRecursiveAndExcludesOtherThreads) {
  // The section is released with drop() rather than delete, and the test expects drop to return
  // true.
  CCriticalSection* section = new CCriticalSection();
  section->lock();
  EXPECT_TRUE(section->tryLock());  // the owner may enter again

  bool otherGotIt = true;
  // Joining the thread before the check orders its write to otherGotIt before the read.
  std::thread([&] { otherGotIt = section->tryLock(); }).join();
  EXPECT_FALSE(otherGotIt);

  // One unlock undoes only the re-entry, so the count goes from two to one and other threads stay
  // locked out.
  section->unlock();
  std::thread([&] { otherGotIt = section->tryLock(); }).join();
  EXPECT_FALSE(otherGotIt);  // still held once

  section->unlock();
  std::thread([&] {
    otherGotIt = section->tryLock();
    // The other thread releases the section when it gets it, so it is not held when drop is
    // called.
    if (otherGotIt) section->unlock();
  }).join();
  EXPECT_TRUE(otherGotIt);
  EXPECT_TRUE(section->drop());
}

// Runs after the logger's own exit handler: the logger must come back, fresh and working.
void logFromLateExitHandler() {
  CLogger* logger = CLogger::getInstance();
  static std::vector<Logged> seen;
  CLogger::setObserver(&recordLine, &seen);
  logger->log("late line", 1);
  // A minimum of 1 rather than the 3 set before exit shows the logger was recreated, not reused.
  bool fresh = logger->getMinimumLevel() == 1;
  // The message goes to stderr, which EXPECT_EXIT matches against its pattern.
  std::fprintf(stderr, "%s\n", fresh && seen.size() == 1 ? "late logger works" : "late logger broken");
}

TEST(LoggerDeathTest, UsableFromAnExitHandlerThatRunsAfterItsDestruction) {
  // A fresh process, so the logger is first made after the late handler is registered.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::atexit(&logFromLateExitHandler);
        CLogger::getInstance()->setMinimumLevel(3);
        std::exit(0);
      },
      testing::ExitedWithCode(0), "late logger works");
}

}  // namespace
}  // namespace quarl
