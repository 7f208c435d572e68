// Runs contentcheck's seed corpus (a small data folder's files, whole, cut and broken) through
// its fuzz target under the normal sanitizer build, so the corpus guards against regressions
// without libFuzzer. Each check reads the whole folder, so each file is cut at a few lengths only.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include "tests/fuzz/CorpusRunner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

TEST(ContentCheckCorpus, EveryFileAndItsCutsAreCheckedToTheEnd) {
  quarl::test::runCorpus(QUARL_CORPUS_DIR, 8, LLVMFuzzerTestOneInput, true, 4);
}

}  // namespace
