// The program: finds its data folder beside itself, then runs the game controller.
#include "game/app/GameController.h"

int main(int argc, char** argv) { return game::runGame(argc, argv); }
