// The game's content files and level numbering that several checks read: where the game
// configuration, the interface scene and the dictionary are, and each level's two files.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/core/Types.h"
#include "tools/contentcheck/ContentCheck.h"

namespace quarl::tools {

// What a walk through a data folder finds: its regular files (links to files included) and its
// folders, relative and '/'-separated, files in name order, and what stops the walk somewhere.
struct DataFolderListing {
  std::vector<std::string> files;
  std::set<std::string> folders;
  std::vector<ContentProblem> problems;
};

// Walks the data folder without recursing, whatever its depth. A folder that cannot be listed
// is reported and the walk goes on past it. Links to folders are not walked into: one whose target
// lies outside the data folder is reported (the engine would read whatever is there), and so are
// links that loop, to themselves or to a folder that holds them.
DataFolderListing listDataFolder(const std::string& root);

inline constexpr const char* kGameConfiguration = "scenes/GameConfiguration.xml";
inline constexpr const char* kInterfaceScene = "scenes/GameInterfaceScene.qscn";
inline constexpr const char* kDictionaryFile = "strings/GameDictionary.xml";

// Levels are numbered 1 to kLevelCount; 1 to 20 play in the European setting, the others in
// the tropical one.
inline constexpr int kLevelCount = 40;
inline constexpr int kFirstTropicLevel = 21;

inline std::string levelScene(int n) { return "scenes/Scene" + std::to_string(n) + ".qscn"; }
inline std::string levelConfiguration(int n) { return "scenes/LevelConfiguration" + std::to_string(n) + ".xml"; }

// Whether the game refuses the objective of this key for the text of its "Value", as it refuses
// an unknown key: a kind that reads its goal there takes only one that reads as a number and is
// a usable goal. goal is what the game reads from the text.
bool refusesObjectiveGoal(const std::string& key, const std::string& valueText, f32& goal);

}  // namespace quarl::tools
