// The rules on what a level may ask of the game at all: readable level files, objectives the
// game knows and the level's buildings can meet, task texts that read as words rather than
// dictionary keys or unknown tags, start weathers within the game's bound,
// building templates the buildings know, and building rows whose prices and incomes fit the
// unsigned counts the buildings keep. The game drops, cuts or refuses each of these.
#pragma once

#include <string>
#include <vector>

#include "tools/contentcheck/ContentCheck.h"

namespace quarl::tools {

// Problems of the level files and the game configuration's building rows.
std::vector<ContentProblem> checkLevelLimits(const std::string& folder);

}  // namespace quarl::tools
