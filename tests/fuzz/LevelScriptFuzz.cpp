// Fuzz target for the level scripts (data/levels/LevelN.script) that the headless player and the
// end-to-end test play: any bytes as a script, every step read back. Built as a libFuzzer
// binary with clang, and run over the seed corpus by the normal test suite.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/game/level/LevelScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const game::test::LevelScript script = game::test::parseLevelScript(std::string(reinterpret_cast<const char*>(data), size));
  // Each step comes from a line of the text.
  volatile float sink = 0;
  for (const game::test::ScriptStep& step : script.steps) {
    if (step.line < 1 || static_cast<size_t>(step.line) > size) std::abort();
    sink = sink + step.from.x + step.to.y + static_cast<float>(step.ms);
  }
  return 0;
}
