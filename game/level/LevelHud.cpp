// The HUD the level keeps: the task panel and its objective poll, the weather shop, the timing
// bar and the hover highlights.
#include "game/level/MainGameScene.h"

namespace game {

using namespace quarl;

void GMainGameScene::setupTaskPanel() {}
void GMainGameScene::pollObjectives() {}
void GMainGameScene::setupWeatherShop() {}
void GMainGameScene::updateTimingBar(u32) {}
void GMainGameScene::updateHoverHighlights() {}

}  // namespace game
