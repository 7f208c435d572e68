/*
 * Registers GMainGameScene's creator under its type name with the scene registry.
 */
#include "game/level/LevelScene.h"

#include "game/app/GameSceneRegistry.h"
#include "game/level/MainGameScene.h"

namespace game {

void installLevelScene() { installGameSceneCreator(GMainGameScene::staticTypeName(), &createGameScene<GMainGameScene>); }

}  // namespace game
