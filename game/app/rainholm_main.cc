// The program: finds its data folder beside itself, then runs the game controller.
#include "game/app/GameController.h"
#include "game/world/WorldServices.h"

int main(int argc, char** argv) {
  game::installWorldServices();
  return game::runGame(argc, argv);
}
