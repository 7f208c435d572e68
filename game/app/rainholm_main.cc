// The program: installs the game's scene classes, finds its data folder beside itself, then
// runs the game controller.
#include "game/app/GameController.h"
#include "game/level/LevelScene.h"
#include "game/objectives/Objectives.h"
#include "game/objectives/Tutorials.h"
#include "game/scenes/FrontEndScenes.h"
#include "game/world/WorldServices.h"

int main(int argc, char** argv) {
  game::installWorldServices();
  game::installFrontEndScenes();
  game::installLevelScene();
  game::installObjectives();
  game::installTutorials();
  return game::runGame(argc, argv);
}
