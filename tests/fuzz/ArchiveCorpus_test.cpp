// Runs the archive readers' seed corpus through their fuzz target under the normal sanitizer
// build, whole and cut at every length, so the corpus guards against regressions without
// libFuzzer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::vector<std::filesystem::path> corpusFiles() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(QUARL_ARCHIVE_CORPUS))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

TEST(ArchiveCorpus, EveryFileAndEveryPrefixIsReadToTheEnd) {
  const std::vector<std::filesystem::path> files = corpusFiles();
  ASSERT_GE(files.size(), 8u) << QUARL_ARCHIVE_CORPUS;
  for (const auto& path : files) {
    SCOPED_TRACE(path.filename().string());
    const std::string bytes = quarl::test::readFileBytes(path.string());
    ASSERT_FALSE(bytes.empty());
    // A copy of exactly n bytes, so the sanitizer sees any read past the input.
    for (size_t n = 0; n <= bytes.size(); ++n) {
      const std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
      EXPECT_EQ(LLVMFuzzerTestOneInput(prefix.data(), prefix.size()), 0);
    }
  }
}

}  // namespace
