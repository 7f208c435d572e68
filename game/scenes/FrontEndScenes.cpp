#include "game/scenes/FrontEndScenes.h"

#include "game/app/GameSceneRegistry.h"
#include "game/scenes/ChoiceLevelScene.h"
#include "game/scenes/LogosScene.h"

namespace game {

void installFrontEndScenes() {
  installGameSceneCreator(GLogosScene::staticTypeName(), &createGameScene<GLogosScene>);
  installGameSceneCreator(GChoiceLevelScene::staticTypeName(), &createGameScene<GChoiceLevelScene>);
}

}  // namespace game
