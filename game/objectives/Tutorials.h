// The level tutorials' entry point: installs the creator through which a level gets the
// script of its index.
#pragma once

#include "engine/core/Types.h"
#include "game/level/LevelTutorial.h"

namespace game {

// The script of a 0-based level index under parent, holding one reference for the caller; null
// for the levels without a tutorial.
ILevelTutorial* createLevelTutorial(quarl::u32 levelIndex, quarl::scene::CBaseNode* parent,
                                    quarl::scene::CSceneManager* manager);

void installTutorials();

}  // namespace game
