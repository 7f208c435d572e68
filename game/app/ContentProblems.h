// Lines about broken game data: a file that does not read, a value out of range, a name the
// game does not know. Each distinct line is written once per run: the level scene reads its
// files again for every copy the content manager makes of it, and one mistake needs one line.
#pragma once

#include <string>

namespace game {

// Logs "<file>: <problem>" as a warning unless the same line was logged before in this run.
void reportContentProblem(const std::string& file, const std::string& problem);

}  // namespace game
