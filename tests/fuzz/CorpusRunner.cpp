/*
 * Replays a folder of corpus files into a fuzz target. corpusFiles lists the folder's regular
 * files in sorted order, runCorpus reads each one and runs the whole file or chosen prefixes, and
 * runOnce copies exactly the chosen bytes into a fresh vector and expects the target to return 0.
 */
#include "tests/fuzz/CorpusRunner.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/TestSupport.h"

namespace quarl::test {

namespace {

// A copy of exactly n bytes, so the sanitizer sees any read past the input.
void runOnce(FuzzTarget target, const std::string& bytes, size_t n) {
  const std::vector<uint8_t> input(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
  EXPECT_EQ(target(input.data(), input.size()), 0) << n << " bytes";
}

}  // namespace

std::vector<std::filesystem::path> corpusFiles(const std::string& folder) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

void runCorpus(const std::string& folder, size_t minimumFiles, FuzzTarget target, bool everyPrefix, size_t maxCuts) {
  const std::vector<std::filesystem::path> files = corpusFiles(folder);
  ASSERT_GE(files.size(), minimumFiles) << folder;
  for (const auto& path : files) {
    SCOPED_TRACE(path.filename().string());
    const std::string bytes = readFileBytes(path.string());
    ASSERT_FALSE(bytes.empty());
    if (!everyPrefix) {
      runOnce(target, bytes, bytes.size());
      continue;
    }
    // With maxCuts zero, or a file no longer than maxCuts, every length from 0 to the whole size
    // runs, so n bytes give n+1 runs.
    if (maxCuts == 0 || bytes.size() <= maxCuts) {
      for (size_t n = 0; n <= bytes.size(); ++n) runOnce(target, bytes, n);
      continue;
    }
    // Cuts start at 0 and stay below the whole size, e.g. 1000 bytes with maxCuts 4 give 0, 250,
    // 500 and 750, so the whole file runs once more after them.
    for (size_t cut = 0; cut < maxCuts; ++cut) runOnce(target, bytes, cut * bytes.size() / maxCuts);
    runOnce(target, bytes, bytes.size());
  }
}

}  // namespace quarl::test
