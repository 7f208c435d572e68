/*
 * Keeps the one installed tutorial creator, which each install overwrites and tutorialCreator
 * returns.
 */
#include "game/level/LevelTutorial.h"

namespace game {

namespace {
LevelTutorialCreator installedCreator = nullptr;
}

void installTutorialCreator(LevelTutorialCreator creator) { installedCreator = creator; }

LevelTutorialCreator tutorialCreator() { return installedCreator; }

}  // namespace game
