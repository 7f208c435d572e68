// Opens a level from each file of its seed corpus (the game's own level files and the broken
// and hostile files found by hand) in the game started on the null drivers, under the normal
// sanitizer build. Each file is opened whole only: a level opening is far slower than a
// parse.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include "tests/fuzz/CorpusRunner.h"
#include "tests/platform/os/XSession.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

TEST(LevelCorpus, EveryFileOpensItsLevelAndRuns) {
  if (!quarl::test::ensureDisplay()) GTEST_SKIP() << "no X display";
  quarl::test::runCorpus(QUARL_CORPUS_DIR, 10, LLVMFuzzerTestOneInput, false);
}

}  // namespace
