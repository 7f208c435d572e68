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
#include "tests/fuzz/CorpusRunner.h"
#include "tests/support/TestSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

using namespace quarl;

TEST(ImageCorpus, EverySeedIsAnImageTheRegistryLoads) {
  const std::vector<std::filesystem::path> files = test::corpusFiles(QUARL_CORPUS_DIR);
  ASSERT_GE(files.size(), 10u) << QUARL_CORPUS_DIR;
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
  // The target quietens the logger; later tests get the level back.
  const s32 level = CLogger::getInstance()->getMinimumLevel();
  test::runCorpus(QUARL_CORPUS_DIR, 10, LLVMFuzzerTestOneInput);
  CLogger::getInstance()->setMinimumLevel(level);
}

}  // namespace
