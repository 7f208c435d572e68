// Runs the image loaders' seed corpus through their fuzz target under the normal sanitizer
// build, whole and cut at every length, so the corpus guards against regressions without
// libFuzzer. The seeds themselves must be images the engine reads, or the fuzzer would start
// from nothing but refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Logger.h"
#include "engine/core/Utf.h"
#include "engine/platform/MemoryFile.h"
#include "engine/video/Image.h"
#include "engine/video/ImageIORegistry.h"
#include "tests/support/TestSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

using namespace quarl;

std::vector<std::filesystem::path> corpusFiles() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(QUARL_IMAGE_CORPUS))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

TEST(ImageCorpus, EverySeedIsAnImageTheRegistryLoads) {
  const std::vector<std::filesystem::path> files = corpusFiles();
  ASSERT_GE(files.size(), 10u) << QUARL_IMAGE_CORPUS;
  video::CImageIORegistry registry;
  for (const auto& path : files) {
    SCOPED_TRACE(path.filename().string());
    std::string bytes = test::readFileBytes(path.string());
    ASSERT_FALSE(bytes.empty());
    u8* copy = new u8[bytes.size()];
    std::copy(bytes.begin(), bytes.end(), copy);
    io::IReadFile* file = io::createMemoryReadFile(copy, static_cast<s32>(bytes.size()),
                                                   utf8ToUtf16(path.filename().string().c_str()), true);
    video::CImage* image = registry.createImageFromFile(file, nullptr, ContentKey());
    EXPECT_NE(image, nullptr);
    if (image) image->drop();
    file->drop();
  }
}

TEST(ImageCorpus, EveryFileAndEveryPrefixIsDecodedOrRefused) {
  const std::vector<std::filesystem::path> files = corpusFiles();
  ASSERT_GE(files.size(), 10u) << QUARL_IMAGE_CORPUS;
  const s32 level = CLogger::getInstance()->getMinimumLevel();
  for (const auto& path : files) {
    SCOPED_TRACE(path.filename().string());
    const std::string bytes = test::readFileBytes(path.string());
    ASSERT_FALSE(bytes.empty());
    // A copy of exactly n bytes, so the sanitizer sees any read past the input.
    for (size_t n = 0; n <= bytes.size(); ++n) {
      const std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
      EXPECT_EQ(LLVMFuzzerTestOneInput(prefix.data(), prefix.size()), 0);
    }
  }
  CLogger::getInstance()->setMinimumLevel(level);
}

}  // namespace
