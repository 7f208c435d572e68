// Checks a data folder against what the engine and the game need of their content: files that
// parse, paths that exist with their exact case inside the folder, atlas frames that some
// collection provides, fonts with a space glyph, dictionary texts whose "%" signs are tags or
// doubled, configuration values of the element type the game reads, medal times in order,
// level objectives that can be completed, registered node, animator and emitter types. The engine reads all of these forgivingly and
// silently, so a fault here shows up only as a wrong picture or a zero on screen.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace quarl::tools {

struct ContentProblem {
  std::string file;  // relative to the data folder
  int line = 0;      // 1-based; 0 when the problem belongs to the whole file
  std::string message;
};

// Every problem of the folder's XML files (.xml, .qscn, .qfnt), in file order and then line order,
// with the folders that cannot be listed, the links that leave the folder or loop and the XML
// files too large to check (above 16 MiB, refused by their size).
std::vector<ContentProblem> checkDataFolder(const std::string& folder);

// The names scene files may give as a node's "Type" or "ClassOverride", and as an animator's type.
const std::set<std::string>& knownNodeTypes();
const std::set<std::string>& knownAnimatorTypes();

}  // namespace quarl::tools
