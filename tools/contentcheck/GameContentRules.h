// The rules only the game's own data folder must meet: every dictionary entry the game's code
// asks for, every sound cue it plays, and the logo images it asks for at start-up, which must
// live in an atlas collection the game keeps loaded. The engine reads all of these silently:
// a missing entry shows its tag, a missing cue is silence, a missing logo an empty screen.
#pragma once

#include <string>
#include <vector>

#include "tools/contentcheck/ContentCheck.h"

namespace quarl::tools {

// The names the game's start-up and front-end code use, in the order a reader finds them. The
// tool does not link the game, so they are listed here; a test compares them with the code.
const std::vector<std::string>& gameDictionaryKeys();
const std::vector<std::string>& gameSoundCues();
// The names the level's code (level scene, buildings, sites, tutorials) asks for: texts and cues.
const std::vector<std::string>& gameLevelDictionaryKeys();
const std::vector<std::string>& gameLevelSoundCues();
// The atlas collections start-up loads and keeps before the first scene, relative to the folder.
const std::vector<std::string>& gameKeptAtlasCollections();

// The names the level's content rules look for (LevelContentRules.cpp): the node groups of a
// level file, the site and station look templates, the words of the need lists, the objective
// kinds no level may ask for (the player cannot complete them) and the atlas collections the
// level loading screen loads and keeps.
const std::vector<std::string>& gameLevelNodeGroups();
const std::vector<std::string>& gameSiteTemplates();
const std::vector<std::string>& gameStationLooks();
const std::vector<std::string>& gameNeedWords();
const std::vector<std::string>& gameObjectivesKeptOut();
const std::vector<std::string>& gameLevelAtlasCollections();
// The rows of the building panel's site area that show a repair's or a run's costs, and the
// levels whose tutor talks about what lies on the field.
const std::vector<std::string>& gameCostRows();
const std::vector<int>& gameLessonLevels();

// Problems of the level's content: level files, templates, the interface scene and the game
// configuration.
std::vector<ContentProblem> checkLevelContent(const std::string& folder);

// Problems of the game rules in the folder (the level's included), in file order and then line
// order.
std::vector<ContentProblem> checkGameContent(const std::string& folder);

// Everything the program reports of the folder, in the order it prints them: checkDataFolder's
// problems, and with game those of every rule of the game's own (checkGameContent, the interface's
// parts, the levels' starts).
std::vector<ContentProblem> checkFolder(const std::string& folder, bool game);

}  // namespace quarl::tools
