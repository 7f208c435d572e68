#include "game/scenes/FrontEndScenes.h"

#include "game/app/GameSceneRegistry.h"
#include "game/scenes/ChoiceLevelScene.h"
#include "game/scenes/LogosScene.h"
#include "game/scenes/GameMenuScene.h"
#include "game/scenes/LevelResultsScene.h"
#include "game/scenes/MapScene.h"
#include "game/scenes/StartLevelScene.h"

namespace game {

void installFrontEndScenes() {
  installGameSceneCreator(GLogosScene::staticTypeName(), &createGameScene<GLogosScene>);
  installGameSceneCreator(GChoiceLevelScene::staticTypeName(), &createGameScene<GChoiceLevelScene>);
  installGameSceneCreator(GMapScene::staticTypeName(), &createGameScene<GMapScene>);
  installGameSceneCreator(GStartLevelScene::staticTypeName(), &createGameScene<GStartLevelScene>);
  installGameSceneCreator(GLevelResultsScene::staticTypeName(), &createGameScene<GLevelResultsScene>);
  installGameSceneCreator(GGameMenuScene::staticTypeName(), &createGameScene<GGameMenuScene>);
}

}  // namespace game
