// The program: installs the game's scene classes, finds its data folder beside itself, then
// runs the game controller.
#include "game/app/GameController.h"
#include "game/scenes/FrontEndScenes.h"

int main(int argc, char** argv) {
  game::installFrontEndScenes();
  return game::runGame(argc, argv);
}
