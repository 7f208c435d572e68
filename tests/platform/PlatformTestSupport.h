// Helpers the platform tests share: a clock the test moves by hand, a folder check on the disk,
// and UTF-16 text as UTF-8 up to its first zero.
#pragma once

#include <sys/stat.h>

#include <string>

#include "engine/core/String.h"
#include "engine/core/Timer.h"
#include "engine/core/Types.h"
#include "engine/core/Utf.h"

namespace quarl::test {

// No high-resolution counter, only the millisecond count.
class ManualTimeSource : public ITimeSource {
public:
  explicit ManualTimeSource(u32 start = 0) : now(start) {}
  bool queryFrequency(s64&) override { return false; }
  bool queryCounter(s64&) override { return false; }
  u32 getTickCount() override { return now; }
  u32 now;
};

inline bool isFolder(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

inline std::string utf8(const stringw& text) { return utf16ToUtf8(text.c_str()); }

}  // namespace quarl::test
