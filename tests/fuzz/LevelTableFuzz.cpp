// Fuzz target for the level design table: any bytes as the table levelgen reads, and every row
// it takes written out as the level's scene and configuration files. Built as a libFuzzer binary
// with clang, and run over the seed corpus by the normal test suite.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/levelgen/LevelTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<quarl::tools::LevelRow> rows;
  std::vector<std::string> errors;
  quarl::tools::parseLevelTable(text, "fuzz.txt", rows, errors);
  volatile size_t sink = errors.size();
  for (const quarl::tools::LevelRow& row : rows)
    sink = sink + quarl::tools::levelSceneText(row).size() + quarl::tools::levelConfigurationText(row).size();
  return 0;
}
