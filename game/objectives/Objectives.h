// The level objective kinds: the factory that makes one from its key, and the creator that the
// objective list uses to read a level file's "Objective" elements.
#pragma once

#include <string>

#include "engine/core/IXMLReader.h"
#include "engine/core/String.h"

namespace game {

class GObjective;
class ILevelObjective;

// A new objective of the key's kind, not yet loaded; null for a key that names no kind (the
// comparison is exact, case included).
GObjective* createLevelObjective(const quarl::stringw& key);

// Makes the key's kind and reads its attributes from the element the reader stands on. A
// counter or upgrade kind whose "Value" is no usable goal (isUsableGoal) is refused: null, with
// problem saying why. For an objective that the game can never let a player complete, problem
// says why and the objective is made.
ILevelObjective* createObjectiveFromElement(const quarl::stringw& key, quarl::io::IXMLReader& reader,
                                            std::string& problem);

// Installs createObjectiveFromElement as the objective lists' creator.
void installObjectives();

}  // namespace game
