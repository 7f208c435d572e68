// contentcheck: checks data folders against what the engine and the game need of their
// content, printing every problem as FILE:LINE: message. Exit status 0 when every folder is
// clean, 1 when any problem was found, 2 on a bad command line.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/contentcheck/GameContentRules.h"

namespace {

// Printed to standard output with status 0 for -h or --help, and to standard error before status 2
// after a bad command line.
const char* kUsage =
    "usage: contentcheck [--game] FOLDER...\n"
    "  Checks every XML file (.xml, .qscn, .qfnt) of each data folder: the files parse; every\n"
    "  path they name exists with its exact letter case and stays inside the folder; atlas\n"
    "  frames that scenes and logos ask for exist in a collection (or as an image); fonts have\n"
    "  a space glyph; dictionary texts write a literal % as %%; configuration, font and\n"
    "  particle values have the element type the code reads; level medal times lie within\n"
    "  0 to 86400000 ms and increase (gold < silver < bronze) as the game takes them; the\n"
    "  game configuration's prices and weather timings lie within the game's bounds; level\n"
    "  objectives have a goal the game can use and can be completed; scene, animator and\n"
    "  emitter types are registered; scene nodes nest at most 256 deep, as the game reads them,\n"
    "  sub-scene files counted on from the node holding them, and sub-scenes neither include\n"
    "  themselves nor load inside 32 others; number values are finite; atlas frames hold\n"
    "  pixel positions and lie inside their PNG page. Folders that cannot\n"
    "  be listed, links that leave the data folder or loop, and files above 16 MiB (refused\n"
    "  by their size, unread) are reported too.\n"
    "  --game  also checks what the game's own code asks of its data folder: every dictionary\n"
    "          entry and sound cue it uses exists, and the logo images live in an atlas\n"
    "          collection kept loaded from start-up; and the level content: level node\n"
    "          groups hidden, hover and highlight states static, sites with \"hover\",\n"
    "          stations with \"indicator_close\", the need bubbles of the dam of stones,\n"
    "          forest and cow showing the one weather each takes, named panel icons, need\n"
    "          lists by the crops' rules (slepRain from level 9 on, and a farm of level 9\n"
    "          asking for it), weather prices at least the basket's refunds, no objective\n"
    "          the player cannot complete, snowButton 0, frames of scenes without\n"
    "          collections of their own in kept collections, particle nodes naming\n"
    "          emitter files, the Tropic templates holding every node of the Euro ones\n"
    "          (and present once levels 21 to 40 are), a port's level with its ship\n"
    "          nodes, need bubbles above their looks' pictures, the building panel's cost\n"
    "          rows, the buildings and sites of a level with a lesson clear of the tutor's\n"
    "          box, briefings naming the coins of their level's money task, level\n"
    "          files that can be read, objectives the game knows (at least one a level)\n"
    "          and whose buildings the level places, task texts of the kinds that show\n"
    "          InfoStr as written naming dictionary keys only as %key% and only keys of\n"
    "          strings/GameDictionary.xml (the others' keys without percent signs),\n"
    "          start weathers within the game's\n"
    "          bound, farm and station templates of levels 0 to 4, building rows\n"
    "          from 0 to 100000000, every part of the interface scene and the template\n"
    "          collections that the game looks up by name, the building panel's done\n"
    "          marks inside their icons, the interface over the field below the weather's\n"
    "          depth, every site's pressable pictures (repair sites, weather obstacles,\n"
    "          cow, mine, forest) inside the rectangle each answers the pointer with, no level\n"
    "          starting with its money or energy task met, and scenes whose buttons,\n"
    "          counters and texts lie in the canvas's central 1024 units (x 171 to 1195;\n"
    "          a node marked Decoration=\"true\" may lie outside), as the levels'\n"
    "          buildings, stations and sites do with their looks and the rectangles\n"
    "          pressed, between the top bar and the bottom board.\n"
    "  Problems go to standard error as FOLDER/FILE:LINE: message.\n";

}  // namespace

// Reads every argument before checking anything. Help therefore ends the run with 0 even after
// folder names, and an unknown option ends it with 2 before any folder is looked at. Only then are
// the folders checked in the order given.
int main(int argc, char** argv) {
  std::vector<std::string> folders;
  bool game = false;
  // Options and folders may come in any order. "--game" holds for every folder, including those
  // named before it, because checking starts only after this loop.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--game") {
      game = true;
      continue;
    }
    // Any other argument with a leading '-' is refused as an option instead of being taken as a
    // folder, so such a folder has to be written as "./-name".
    if (!arg.empty() && arg[0] == '-') {
      std::fprintf(stderr, "contentcheck: unknown option %s\n", arg.c_str());
      std::fputs(kUsage, stderr);
      return 2;
    }
    // Names are kept as given, duplicates included, so a folder named twice is checked and
    // reported twice.
    folders.push_back(arg);
  }
  if (folders.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  // Counts missing folders as well as reported problems; this count alone decides the exit status.
  std::size_t total = 0;
  for (const std::string& folder : folders) {
    // The error_code overload makes an unreadable path give false instead of throwing. A file or a
    // missing path then counts as one problem, and the remaining folders are still checked.
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
      std::fprintf(stderr, "contentcheck: no such folder: %s\n", folder.c_str());
      ++total;
      continue;
    }
    // Problem files are relative to their folder, so the folder path is printed in front of each
    // one to make the location usable.
    for (const quarl::tools::ContentProblem& p : quarl::tools::checkFolder(folder, game)) {
      std::fprintf(stderr, "%s/%s:%d: %s\n", folder.c_str(), p.file.c_str(), p.line, p.message.c_str());
      ++total;
    }
  }
  // Printed only when something was found, with the plural chosen by count: 1 gives "1 problem", 3
  // gives "3 problems".
  if (total) std::fprintf(stderr, "contentcheck: %zu problem%s\n", total, total == 1 ? "" : "s");
  return total ? 1 : 0;
}
