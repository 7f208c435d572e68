// Pointer tests in design units and the cursor confinement while a weather is dragged.
#include "game/level/MainGameScene.h"

namespace game {

using namespace quarl;
using namespace quarl::scene;

bool GMainGameScene::isCursorOverNode(CBaseNode*) const { return false; }
bool GMainGameScene::isCursorOverWeather(CBaseNode*) const { return false; }
bool GMainGameScene::isOutsideEdge(const vector2di&, const vector2di&, const vector2di&) { return false; }
bool GMainGameScene::keepCursorInField() { return false; }
void GMainGameScene::keepCursorOffShopPanel() {}
vector2di GMainGameScene::cursorInDesignUnits() const { return vector2di(0, 0); }

}  // namespace game
