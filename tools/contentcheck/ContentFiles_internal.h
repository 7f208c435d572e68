// The game's content files and level numbering that several checks read: where the game
// configuration, the interface scene and the dictionary are, and each level's two files.
#pragma once

#include <string>

namespace quarl::tools {

inline constexpr const char* kGameConfiguration = "scenes/GameConfiguration.xml";
inline constexpr const char* kInterfaceScene = "scenes/GameInterfaceScene.qscn";
inline constexpr const char* kDictionaryFile = "strings/GameDictionary.xml";

// Levels are numbered 1 to kLevelCount; 1 to 20 play in the European setting, the others in
// the tropical one.
inline constexpr int kLevelCount = 40;
inline constexpr int kFirstTropicLevel = 21;

inline std::string levelScene(int n) { return "scenes/Scene" + std::to_string(n) + ".qscn"; }
inline std::string levelConfiguration(int n) { return "scenes/LevelConfiguration" + std::to_string(n) + ".xml"; }

}  // namespace quarl::tools
