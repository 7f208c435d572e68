// Runs the level script reader's seed corpus through its fuzz target under the normal sanitizer build,
// whole and cut at every length, so the corpus guards against regressions without libFuzzer.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include "tests/fuzz/CorpusRunner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

TEST(LevelScriptCorpus, EveryFileAndEveryPrefixIsReadToTheEnd) {
  quarl::test::runCorpus(QUARL_CORPUS_DIR, 3, LLVMFuzzerTestOneInput);
}

}  // namespace
