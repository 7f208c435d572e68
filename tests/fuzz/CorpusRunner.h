// Replays a fuzz target's seed corpus under the normal sanitizer build, so the corpus guards
// against regressions without libFuzzer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quarl::test {

// A function shaped like LLVMFuzzerTestOneInput.
using FuzzTarget = int (*)(const uint8_t* data, size_t size);

// The regular files in the folder, sorted so that failures repeat in one order.
std::vector<std::filesystem::path> corpusFiles(const std::string& folder);

// Feeds every file of the folder to the target, and with everyPrefix each of its prefixes
// as well, from empty to whole; the target must return 0 each time. A target too slow for
// every prefix gives maxCuts: a longer file is then cut at that many evenly spaced lengths.
// Fails when the folder holds fewer than minimumFiles files or any of them is empty.
void runCorpus(const std::string& folder, size_t minimumFiles, FuzzTarget target, bool everyPrefix = true,
               size_t maxCuts = 0);

}  // namespace quarl::test
