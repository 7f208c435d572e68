// The rule on a level's start: no task may be met before the player does anything, or it shows
// struck through and plays its completion cue on the first update.
#pragma once

#include <string>
#include <vector>

#include "tools/contentcheck/ContentCheck.h"

namespace quarl::tools {

// The money and energy tasks of every level file against the money and energy it starts with.
void checkLevelStarts(const std::string& folder, std::vector<ContentProblem>& problems);

}  // namespace quarl::tools
