/*
 * Registers each front-end scene class with the game's scene registry, keyed by the class's
 * staticTypeName. That is the same string getTypeName returns, so a scene file must name its class
 * by exactly that string to get it. Each class's creator is the createGameScene template made for
 * that class.
 */
#include "game/scenes/FrontEndScenes.h"

#include "game/app/GameSceneRegistry.h"
#include "game/scenes/AuthorsScene.h"
#include "game/scenes/ChoiceLevelScene.h"
#include "game/scenes/DebugStatsScene.h"
#include "game/scenes/LoadingLevelScene.h"
#include "game/scenes/DeletePlayerScene.h"
#include "game/scenes/LogosScene.h"
#include "game/scenes/OptionsScene.h"
#include "game/scenes/QuitScene.h"
#include "game/scenes/SelectPlayerInputNameScene.h"
#include "game/scenes/SelectPlayerScene.h"
#include "game/scenes/GameMenuScene.h"
#include "game/scenes/LevelResultsScene.h"
#include "game/scenes/MapScene.h"
#include "game/scenes/StartLevelScene.h"

namespace game {

// Fourteen classes are installed; a type name missing here is one this registry cannot create.
void installFrontEndScenes() {
  installGameSceneCreator(GLogosScene::staticTypeName(), &createGameScene<GLogosScene>);
  installGameSceneCreator(GChoiceLevelScene::staticTypeName(), &createGameScene<GChoiceLevelScene>);
  installGameSceneCreator(GLoadingLevelScene::staticTypeName(), &createGameScene<GLoadingLevelScene>);
  installGameSceneCreator(GAuthorsScene::staticTypeName(), &createGameScene<GAuthorsScene>);
  installGameSceneCreator(GDebugStatsScene::staticTypeName(), &createGameScene<GDebugStatsScene>);
  installGameSceneCreator(GOptionsScene::staticTypeName(), &createGameScene<GOptionsScene>);
  installGameSceneCreator(GQuitScene::staticTypeName(), &createGameScene<GQuitScene>);
  installGameSceneCreator(GSelectPlayerScene::staticTypeName(), &createGameScene<GSelectPlayerScene>);
  installGameSceneCreator(GSelectPlayerInputNameScene::staticTypeName(), &createGameScene<GSelectPlayerInputNameScene>);
  installGameSceneCreator(GDeletePlayerScene::staticTypeName(), &createGameScene<GDeletePlayerScene>);
  installGameSceneCreator(GMapScene::staticTypeName(), &createGameScene<GMapScene>);
  installGameSceneCreator(GStartLevelScene::staticTypeName(), &createGameScene<GStartLevelScene>);
  installGameSceneCreator(GLevelResultsScene::staticTypeName(), &createGameScene<GLevelResultsScene>);
  installGameSceneCreator(GGameMenuScene::staticTypeName(), &createGameScene<GGameMenuScene>);
}

}  // namespace game
