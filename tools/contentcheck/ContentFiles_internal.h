// The game's content files and level numbering that several checks read: where the game
// configuration, the interface scene and the dictionary are, and each level's two files.
#pragma once

#include <exception>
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

// The float the engine reads from a configuration's float text, and whether the game takes it:
// text that reads as a number and a finite value. The game passes any other over.
bool takesFloat(const std::string& text, f32& value);

// The int the engine reads from a configuration's int text, and whether the game takes it as a
// price, count or time: text that reads as an int an s32 holds, and a value from 0 to most. The
// game passes any other over and keeps what it had.
bool takesAmount(const std::string& text, s32 most, s32& value);

// Runs one rule over the file it checks (its main one when it reads several). Whatever the rule
// lets out of it becomes one problem of that file, and the other rules still run: a broken file
// is reported, never the end of the whole check.
template <typename Rule>
void runRule(const std::string& file, std::vector<ContentProblem>& problems, Rule&& rule) {
  try {
    rule();
  } catch (const std::exception& e) {
    problems.push_back({file, 0, std::string("could not be checked to its end: ") + e.what()});
  } catch (...) {
    problems.push_back({file, 0, "could not be checked to its end"});
  }
}

}  // namespace quarl::tools
