// OS services: which addresses may be opened and how the opener is started, the version and
// memory figures, and the clipboard on a real display.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/OsUtils.h"
#include "engine/core/Utf.h"
#include "engine/platform/os/System.h"
#include "tests/platform/os/XSession.h"
#include "tests/support/EnvironmentGuard.h"
#include "tests/support/FreedHeap.h"
#include "tests/support/TestSupport.h"

namespace quarl::os {
namespace {

using test::ScopedEnv;
using test::TempDir;

// Only the http and https schemes are accepted, in any letter case, and only with a host after the
// slashes. Shell syntax in the query is no reason to refuse, as the second case shows. Whitespace,
// control characters, non-ASCII bytes, a leading space or dash, an empty string and null are all
// refused.
TEST(OpenURL, OnlyPlainWebAddressesAreAccepted) {
  struct UrlCase {
    const char* url;
    bool accepted;
  };
  const UrlCase cases[] = {
      {"http://example.com", true},
      {"https://example.com/a/b?c=1&d=$(rm%20-rf);e#f", true},
      {"HTTPS://EXAMPLE.COM", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"http://x y", false},
      {"http://x\ty", false},
      {"https://example.com/\n", false},
      {"http://caf\xC3\xA9.example", false},
      {"http://", false},
      {"https:///path", false},
      {"ftp://example.com", false},
      {"mailto:someone@example.com", false},
      {" http://example.com", false},
      {"-http://example.com", false},
      {"", false},
      {nullptr, false},
  };
  // The message names the failing case, and prints "(null)" for the null pointer because streaming
  // a null char pointer is not allowed.
  for (const UrlCase& c : cases) EXPECT_EQ(isOpenableURL(c.url), c.accepted) << (c.url ? c.url : "(null)");
}

TEST(OpenURL, StartsTheOpenerWithTheAddressAsItsOneArgument) {
  // A stand-in xdg-open first on the PATH records how it was called.
  TempDir bin;
  const std::string record = bin.file("record");
  // The script writes the argument count and the first argument to a .tmp file and then renames it
  // into place, so a reader finds either no record or a whole one. One argument gives
  // "1\n<url>\n".
  const std::string script = "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" + record + ".tmp\"\nmv \"" + record +
                             ".tmp\" \"" + record + "\"\n";
  ASSERT_TRUE(test::writeFileBytes(bin.file("xdg-open"), script));
  // The mode bits make the script executable, so the PATH search will run it.
  ASSERT_EQ(chmod(bin.file("xdg-open").c_str(), 0755), 0);
  // The script's directory goes first on the PATH so it is found before any real opener.
  // "/usr/bin:/bin" is used when PATH is unset.
  ScopedEnv path("PATH", bin.path() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin"));

  // Refused addresses never reach the opener.
  for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "http://x y"}) {
    EXPECT_FALSE(openURL(refused)) << refused;
  }
  // Shell syntax in an address stays text: no shell ever sees it.
  const std::string url = "https://example.com/?q=$(touch%20" + bin.file("hacked") + ")&x=`id`;ls";
  // Success only means the opener was started. It runs on its own, so its record is polled for
  // below.
  ASSERT_TRUE(openURL(url.c_str()));
  std::string recorded;
  // The record is polled at most 400 times, 25 ms apart, about 10 s in all, which leaves room for
  // a loaded machine.
  for (int attempt = 0; attempt < 400 && recorded.empty(); ++attempt) {
    recorded = test::readFileBytes(record);
    if (recorded.empty()) sleepMilliseconds(25);
  }
  // A count of 1 and the exact text show that the address arrived as one argument, not split at
  // spaces, ampersands or semicolons.
  EXPECT_EQ(recorded, "1\n" + url + "\n");
  struct stat info;
  // A failing stat means the file named in the $(touch ...) part was never created.
  EXPECT_NE(stat(bin.file("hacked").c_str(), &info), 0);
}

TEST(OpenURL, AMissingOpenerIsReported) {
  TempDir empty;
  // With only an empty directory on the PATH, no opener can be found, so openURL must return
  // false.
  ScopedEnv path("PATH", empty.path());
  EXPECT_FALSE(openURL("https://example.com"));
}

TEST(SystemFacts, VersionAndMemoryFigures) {
  struct utsname name;
  ASSERT_EQ(uname(&name), 0);
  const std::string version = utf16ToUtf8(operatingSystemVersion().c_str());
  // rfind with position 0 is a starts-with test: the version must begin with the kernel name, its
  // release and a space.
  EXPECT_EQ(version.rfind(std::string(name.sysname) + " " + name.release + " ", 0), 0u) << version;
  // The version must end with the machine name from uname.
  EXPECT_EQ(version.substr(version.size() - std::string(name.machine).size()), name.machine);

  u32 total = 0, available = 0;
  ASSERT_TRUE(systemMemory(&total, &available));
  EXPECT_GT(total, 1024u);  // more than a MiB
  EXPECT_GT(available, 0u);
  EXPECT_LE(available, total);
  // Both outputs may be null, and the call still succeeds.
  EXPECT_TRUE(systemMemory(nullptr, nullptr));

  u32 mhz = 0;
  // The speed is optional: it is checked only when it is reported, and then it must be above zero
  // and below 100000 MHz.
  if (processorSpeedMHz(&mhz)) {
    EXPECT_GT(mhz, 0u);
    EXPECT_LT(mhz, 100000u);
  }
}

TEST(SystemFacts, ProcessorsAvailableFollowTheAffinityMask) {
  cpu_set_t saved;
  ASSERT_EQ(sched_getaffinity(0, sizeof(saved), &saved), 0);
  // The count must follow this thread's affinity mask, not the number of processors in the
  // machine.
  EXPECT_EQ(processorsAvailable(), static_cast<u32>(CPU_COUNT(&saved)));
  int first = 0;
  while (!CPU_ISSET(first, &saved)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
  EXPECT_EQ(processorsAvailable(), 1u);
  // Restoring the mask lets later tests run on every allowed CPU. A failed EXPECT above does not
  // return, so this line still runs.
  ASSERT_EQ(sched_setaffinity(0, sizeof(saved), &saved), 0);
}

#if !defined(__SANITIZE_ADDRESS__)
// Bytes of the heap's mappings that ask for huge pages ("hg" among their flags).
std::uintptr_t hugePageHeapBytes() {
  // In this file a header line "start-end perms ..." opens each mapping, and the mapping's fields
  // follow, with VmFlags last.
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  std::uintptr_t total = 0, start = 0, end = 0;
  bool heap = false;
  while (std::getline(smaps, line)) {
    unsigned long long from = 0, to = 0;
    char dash = 0;
    std::istringstream fields(line);
    if (line.find("VmFlags:") == 0) {
      // The appended space lets " hg " match even when it is the last flag on the line. The range
      // counted is the one from the latest header.
      if (heap && (line + " ").find(" hg ") != std::string::npos) total += end - start;
    } else if (std::isxdigit(static_cast<unsigned char>(line[0])) && (fields >> std::hex >> from >> dash >> to) && dash == '-') {
      start = static_cast<std::uintptr_t>(from);
      end = static_cast<std::uintptr_t>(to);
      // The heap flag is set again at every header, so only the VmFlags of the [heap] mapping are
      // counted.
      heap = line.find("[heap]") != std::string::npos;
    }
  }
  return total;
}
#endif

TEST(Memory, TheHeapGrowsAtOnceWithHugePagesAskedFor) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator has no heap of the C library's";
#else
  keepFreedMemoryForReuse();
  // The 128 MiB taken at once, less what rounding to whole 2 MiB pages leaves at its ends.
  EXPECT_GE(hugePageHeapBytes(), std::uintptr_t{124} << 20);
#endif
}

// Freed heap memory stays resident for reuse until it is handed back, then it is gone.
TEST(Memory, FreedMemoryStaysForReuseUntilHandedBack) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator has no heap of the C library's";
#else
  const test::FreedHeapFigures f = test::freeBelowTheTopThen([] { returnFreedMemory(); });
  // Handing memory back must drop resident memory by at least three quarters of the freed bytes.
  // For example, 64 MiB freed needs a drop of 48 MiB or more.
  EXPECT_GE(f.residentFreed, f.residentAfter + f.freedBytes * 3 / 4) << f.residentFreed << " then " << f.residentAfter;
#endif
}

TEST(Clipboard, TextRoundTripsAndEmptyTextChangesNothing) {
  if (!test::ensureDisplay()) GTEST_SKIP() << "no X display";
  // The text holds a character beyond U+FFFF, which is a surrogate pair in UTF-16, so the round
  // trip covers pairs as well.
  const stringw text = u"Gr\u00FC\u00DFe \u2713 \U0001F600";
  ASSERT_TRUE(copyToClipboard(text));
  EXPECT_EQ(textFromClipboard(), text);
  // Copying empty text still reports success, but the clipboard keeps the text it had before.
  EXPECT_TRUE(copyToClipboard(stringw()));
  EXPECT_EQ(textFromClipboard(), text);
}

}  // namespace
}  // namespace quarl::os
