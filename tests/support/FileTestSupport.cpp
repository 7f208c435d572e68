/*
 * Converts between UTF-8 and the engine's wide strings, reads whole files and archive entry names,
 * and provides scope guards that restore the working directory or collect logged lines for
 * assertions.
 */
#include "tests/support/FileTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>

#include "engine/core/Logger.h"
#include "engine/core/Utf.h"

namespace quarl::test {

stringw wide(const std::string& utf8) { return utf8ToUtf16(utf8.c_str()); }

std::string narrow(const stringw& text) { return utf16ToUtf8(text.c_str(), text.size()); }

std::string readAll(io::IReadFile* file) {
  // The buffer is sized from the reported size and then cut to the bytes actually read, with a
  // negative read count becoming an empty string.
  std::string out(static_cast<std::size_t>(file->getSize()), '\0');
  const s32 got = file->read(out.data(), file->getSize());
  out.resize(static_cast<std::size_t>(got < 0 ? 0 : got));
  return out;
}

std::vector<std::string> listing(io::IVirtualFilesReader* archive) {
  std::vector<std::string> names;
  for (u32 i = 0; i < archive->getFileCount(); ++i) names.push_back(narrow(archive->getFileInfo(i)->name));
  return names;
}

WorkingDirectoryGuard::WorkingDirectoryGuard() {
  char buffer[PATH_MAX];
  // Falls back to "/" when getcwd fails, for example for a path longer than PATH_MAX.
  saved = getcwd(buffer, sizeof(buffer)) ? buffer : "/";
}

WorkingDirectoryGuard::~WorkingDirectoryGuard() { EXPECT_EQ(chdir(saved.c_str()), 0); }

// The logger calls record with this as self, and the destructor clears the observer so it is never
// called on a dead capture.
LogCapture::LogCapture() { CLogger::setObserver(&LogCapture::record, this); }

LogCapture::~LogCapture() { CLogger::setObserver(nullptr, nullptr); }

void LogCapture::record(void* self, s32 level, const stringw& text) {
  static_cast<LogCapture*>(self)->lines.emplace_back(level, narrow(text));
}

u32 LogCapture::count(s32 level) const {
  u32 n = 0;
  // The comparison adds 1 for each line at the level.
  for (const auto& line : lines) n += line.first == level;
  return n;
}

bool LogCapture::contains(const std::string& text) const {
  for (const auto& line : lines)
    if (line.second.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace quarl::test
