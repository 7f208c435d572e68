#include "game/scenes/FrontEndScenes.h"

#include "game/app/GameSceneRegistry.h"
#include "game/scenes/AuthorsScene.h"
#include "game/scenes/ChoiceLevelScene.h"
#include "game/scenes/DebugStatsScene.h"
#include "game/scenes/LoadingLevelScene.h"
#include "game/scenes/LogosScene.h"

namespace game {

void installFrontEndScenes() {
  installGameSceneCreator(GLogosScene::staticTypeName(), &createGameScene<GLogosScene>);
  installGameSceneCreator(GChoiceLevelScene::staticTypeName(), &createGameScene<GChoiceLevelScene>);
  installGameSceneCreator(GLoadingLevelScene::staticTypeName(), &createGameScene<GLoadingLevelScene>);
  installGameSceneCreator(GAuthorsScene::staticTypeName(), &createGameScene<GAuthorsScene>);
  installGameSceneCreator(GDebugStatsScene::staticTypeName(), &createGameScene<GDebugStatsScene>);
}

}  // namespace game
