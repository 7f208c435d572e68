// The building panel's weather needs, the combination hint and the weather split.
#include "game/level/MainGameScene.h"

namespace game {

void GMainGameScene::showWeatherNeeds(GFarmNode*) {}
bool GMainGameScene::showCombineBubble(GWeatherNode*, GWeatherNode*) { return false; }
void GMainGameScene::splitWeather() {}

}  // namespace game
