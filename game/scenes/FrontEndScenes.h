// Installs the front-end scene classes with the game's scene registry.
#pragma once

namespace game {

// Sets the creator of each front-end scene class; call before the game runs.
void installFrontEndScenes();

}  // namespace game
