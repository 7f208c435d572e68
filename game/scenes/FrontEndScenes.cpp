#include "game/scenes/FrontEndScenes.h"

#include "game/app/GameSceneRegistry.h"

namespace game {

void installFrontEndScenes() {}

}  // namespace game
