// Runs the profile store's seed corpus through its fuzz target under the normal sanitizer build,
// whole and cut at 16 lengths (each run saves and syncs a file), so the corpus guards against
// regressions without libFuzzer.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include "tests/fuzz/CorpusRunner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

TEST(ProfileCorpus, EveryFileAndItsCutsLoadSaveAndLoadAgain) {
  quarl::test::runCorpus(QUARL_CORPUS_DIR, 6, LLVMFuzzerTestOneInput, true, 16);
}

}  // namespace
