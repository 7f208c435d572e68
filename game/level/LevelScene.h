// Installs the level scene class with the game's scene registry.
#pragma once

namespace game {

// Sets the creator of "GMainGameScene"; call before the game runs.
void installLevelScene();

}  // namespace game
