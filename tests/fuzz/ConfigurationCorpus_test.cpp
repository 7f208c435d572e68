// Runs the game's configuration readers' seed corpus through their fuzz target under the normal
// sanitizer build, whole and cut at up to 128 lengths, so the corpus guards against regressions
// without libFuzzer.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include "tests/fuzz/CorpusRunner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

TEST(ConfigurationCorpus, EveryFileAndItsCutsAreReadToTheEnd) {
  quarl::test::runCorpus(QUARL_CORPUS_DIR, 8, LLVMFuzzerTestOneInput, true, 128);
}

}  // namespace
