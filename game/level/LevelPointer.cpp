// Pointer tests in design units and the cursor confinement while a weather is dragged.
#include <string>

#include "engine/core/Scalar.h"
#include "engine/platform/CursorControl.h"
#include "engine/platform/QuarlDeviceWin32.h"
#include "engine/scene/BaseNode.h"
#include "game/level/LevelSupport.h"
#include "game/level/MainGameScene.h"
#include "game/scenes/SceneFlow.h"
#include "game/world/WeatherNode.h"

namespace game {

using namespace quarl;
using namespace quarl::scene;

namespace {

// With no cursor control the window position falls back to (-1, -1), which the tests below then
// convert and compare like any other point.
vector2di cursorInWindow() {
  ICursorControl* cursor = level::cursorControl();
  return cursor ? cursor->getPosition() : vector2di(-1, -1);
}

void moveCursor(const vector2di& to) {
  if (ICursorControl* cursor = level::cursorControl()) cursor->setPosition(to);
}

// Both ends are inclusive, so a cursor lying exactly on a node's edge counts as over it.
bool between(f32 low, s32 value, f32 high) {
  const f32 v = static_cast<f32>(value);
  return low <= v && v <= high;
}

// The shop backgrounds' names by button count, interned once.
const NameId& shopPanelName(u32 count) {
  // The array index is the weather button count. A count of 7 or more returns the default NameId
  // instead.
  static const NameId names[] = {sceneName("panel0"), sceneName("panel1"), sceneName("panel2"), sceneName("panel3"),
                                 sceneName("panel4"), sceneName("panel5"), sceneName("panel6")};
  static const NameId none;
  return count < std::size(names) ? names[count] : none;
}

}  // namespace

// Window pixels are first mapped to design units, and each axis is then truncated to a whole
// coordinate.
vector2di GMainGameScene::cursorInDesignUnits() const {
  const vector2df design = level::toDesignUnits(cursorInWindow());
  return vector2di(truncateToCoordinate(design.x), truncateToCoordinate(design.y));
}

// The node's position is taken as its top-left corner. For example, a position of (100, 50) with
// bounds (40, 20) accepts x from 100 to 140 and y from 50 to 70.
bool GMainGameScene::isCursorOverNode(CBaseNode* node) const {
  if (!node) return false;
  const vector2di c = cursorInDesignUnits();
  const vector3df& p = node->getPosition();
  const vector3df& b = node->getBounds();
  return between(p.x, c.x, p.x + b.x) && between(p.y, c.y, p.y + b.y);
}

// The sprite's position is the centre of its "image" child's box, which extends half the width and
// half the height to each side. For example, p = (400, 150) with w = 60 and h = 40 gives x from
// 370 to 430 and y from 130 to 170. Without an image child, the cursor is never over the weather.
bool GMainGameScene::isCursorOverWeather(CBaseNode* weatherSprite) const {
  static const NameId image = sceneName("image");
  CBaseNode* picture = namedChild(weatherSprite, image);
  if (!picture) return false;
  const vector2di c = cursorInDesignUnits();
  const vector3df& p = weatherSprite->getPosition();
  const f32 w = picture->getBounds().x;
  const f32 h = picture->getBounds().y;
  return between(p.x - w / 2, c.x, p.x + w - w / 2) && between(p.y - h / 2, c.y, p.y + h - h / 2);
}

// This is the sign of the cross product of (p - p0) and (p - p1). A point on the edge gives zero
// and so counts as outside. For example, with d = (100, 110), a = (100, 1) and p = (300, 50), the
// result is 200*49 + 60*200 = 21800, which is positive, so p is inside that edge.
bool GMainGameScene::isOutsideEdge(const vector2di& p0, const vector2di& p1, const vector2di& p) {
  // 32-bit arithmetic that wraps as the machine does, without the undefined signed overflow.
  auto u = [](s32 v) { return static_cast<u32>(v); };
  const u32 v = u(p.x - p0.x) * u(p.y - p1.y) - u(p.y - p0.y) * u(p.x - p1.x);
  return static_cast<s32>(v) <= 0;
}

// The edges are tried in order: bottom, top, right, then left. Each uses a 2-unit margin plus the
// held weather's half size, and only the first edge that matches nudges the window cursor 2 pixels
// back inward. For example, with FieldBottom 500 and hh 30, any y of 468 or more moves the cursor
// up by 2. The return value says whether the cursor was moved.
bool GMainGameScene::keepCursorInField() {
  if (!HeldWeather) return false;
  const vector2di c = cursorInDesignUnits();
  const f32 hw = HeldWeather->getHalfWidth();
  const f32 hh = HeldWeather->getHalfHeight();
  vector2di r = cursorInWindow();
  const f32 x = static_cast<f32>(c.x);
  const f32 y = static_cast<f32>(c.y);
  if (y >= FieldBottom - 2 - hh) {
    r.y -= 2;
  } else if (y <= FieldTop + 2 + hh) {
    r.y += 2;
  } else if (x >= FieldRight - 2 - hw) {
    r.x -= 2;
  } else if (x <= FieldLeft + 2 + hw) {
    r.x += 2;
  } else {
    return false;
  }
  moveCursor(r);
  return true;
}

// The fixed corners (100, 1) and (560, 110) remain when no panel node is found for the current
// button count. Otherwise the panel's position and position plus bounds are used, truncated.
void GMainGameScene::shopPanelCorners(vector2di& topLeft, vector2di& bottomRight) const {
  static const NameId panelGroup = sceneName("panel");
  topLeft = vector2di(100, 1);
  bottomRight = vector2di(560, 110);
  if (CBaseNode* panel = grandChild(Interface, panelGroup, shopPanelName(WeatherButtonCount))) {
    const vector3df& p = panel->getPosition();
    const vector3df& s = panel->getBounds();
    topLeft = vector2di(truncateToCoordinate(p.x), truncateToCoordinate(p.y));
    bottomRight = vector2di(truncateToCoordinate(p.x + s.x), truncateToCoordinate(p.y + s.y));
  }
}

void GMainGameScene::keepCursorOffShopPanel() {
  const vector2di c = cursorInDesignUnits();
  vector2di r = cursorInWindow();
  vector2di a, cc;
  shopPanelCorners(a, cc);
  // The corners are walked from the top-left a to the top-right b, then to the bottom-right cc and
  // the bottom-left d. The cursor is inside only when it lies strictly within all four edges.
  const vector2di b(cc.x, a.y), d(a.x, cc.y);
  const bool inside = !isOutsideEdge(d, a, c) && !isOutsideEdge(a, b, c) && !isOutsideEdge(b, cc, c) && !isOutsideEdge(cc, d, c);
  if (!inside) return;
  // Within 5 units of the left edge the cursor steps 3 pixels left. Anywhere else it steps 3 right
  // and 3 down, and repeated calls walk it out of the panel.
  if (c.x < a.x + 5) {
    r.x -= 3;
  } else {
    r.x += 3;
    r.y += 3;
  }
  moveCursor(r);
}

}  // namespace game
