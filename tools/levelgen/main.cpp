// levelgen: turns the level design table into each level's scene file and configuration file.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/common/FileBytes.h"
#include "tools/common/ToolSupport.h"
#include "tools/levelgen/LevelTable.h"

using namespace quarl::tools;

namespace {

const char* kUsage =
    "usage: levelgen --table TABLE -o FOLDER [--levels N]\n"
    "  Reads the level design table and writes FOLDER/SceneN.qscn and\n"
    "  FOLDER/LevelConfigurationN.xml for every row. All files appear together or none do.\n"
    "  --levels  fail unless the table holds exactly N levels (the build's own count)\n"
    "  --help    this text\n";

}  // namespace

int main(int argc, char** argv) {
  std::string table, folder;
  // Stays -1 unless --levels is given, and the count check further down only runs when it is 0 or
  // more.
  long expected = -1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "-h" || arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    // The three options named here are the ones that take a value. Exit code 2 marks a usage
    // mistake throughout, while 1 marks a read, parse, count or write failure.
    if (valueMissing("levelgen", arg, hasValue, {"--table", "-o", "--levels"})) return 2;
    if (arg == "--table") {
      table = argv[++i];
    } else if (arg == "-o") {
      folder = argv[++i];
    } else if (arg == "--levels") {
      std::uint32_t n = 0;
      // The index moves to the value before the check, so argv[i] in the message names the
      // rejected text.
      if (!parseNumber(argv[++i], 1, 40, n)) {
        std::fprintf(stderr, "levelgen: --levels takes a number from 1 to 40, not \"%s\"\n", argv[i]);
        return 2;
      }
      expected = n;
    } else {
      std::fprintf(stderr, "levelgen: unknown argument \"%s\"\n%s", arg.c_str(), kUsage);
      return 2;
    }
  }
  if (table.empty() || folder.empty()) {
    std::fprintf(stderr, "levelgen: --table and -o are needed\n%s", kUsage);
    return 2;
  }
  std::string text, reason;
  if (!readFileBytes(table, text, reason)) {
    std::fprintf(stderr, "levelgen: cannot read the table %s: %s\n", table.c_str(), reason.c_str());
    return 1;
  }
  std::vector<LevelRow> rows;
  std::vector<std::string> errors;
  if (!parseLevelTable(text, table, rows, errors)) {
    for (const std::string& e : errors) std::fprintf(stderr, "levelgen: %s\n", e.c_str());
    return 1;
  }
  // For example, --levels 12 against an 11-row table fails here, before any file is staged.
  if (expected >= 0 && static_cast<long>(rows.size()) != expected) {
    std::fprintf(stderr, "levelgen: %s holds %zu levels, the build expects %ld\n", table.c_str(), rows.size(), expected);
    return 1;
  }
  OutputSet outputs;
  std::string error;
  // Both files of every row are added to the set before the single commit. An error on any row
  // returns before commit is reached.
  for (const LevelRow& row : rows) {
    // The row's number, not its place in the table, names the files: number 7 gives Scene7.qscn
    // and LevelConfiguration7.xml.
    const std::string n = std::to_string(row.number);
    // The || stops at the first failure, so the configuration file is not added when the scene
    // file fails, and error holds the reason from whichever call failed.
    if (!outputs.addBytes(folder + "/Scene" + n + ".qscn", levelSceneText(row), error) ||
        !outputs.addBytes(folder + "/LevelConfiguration" + n + ".xml", levelConfigurationText(row), error)) {
      std::fprintf(stderr, "levelgen: %s\n", error.c_str());
      return 1;
    }
  }
  if (!outputs.commit(error)) {
    std::fprintf(stderr, "levelgen: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
