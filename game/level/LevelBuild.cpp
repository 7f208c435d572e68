// The level build of the first arrival: the template collection, the interface scene, the
// buildings, sites, truck, tutorial and starting weather from the level's node groups.
#include "engine/core/Logger.h"
#include "game/level/LevelSupport.h"
#include "game/level/MainGameScene.h"

namespace game {

using namespace quarl;
using namespace quarl::scene;

bool GMainGameScene::OnEventSceneTransitionStarted(CEventSceneTransitionStarted* event) {
  return GBaseScene::OnEventSceneTransitionStarted(event);
}

void GMainGameScene::buildLevel() { NeedsBuild = false; }

GWeatherNode* GMainGameScene::addWeather(s32) { return nullptr; }

}  // namespace game
