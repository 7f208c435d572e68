// The pointer against the level's objects in design units, and the cursor kept in the field and
// off the shop while a weather is dragged: on the game's real window under Xvfb, where the
// pointer is warped and read back from the server.
#include <gtest/gtest.h>

#include <string>

#include "engine/platform/CursorControl.h"
#include "engine/platform/QuarlDeviceWin32.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/NodeState.h"
#include "game/buildings/FactoryNode.h"
#include "game/world/TruckNode.h"
#include "game/world/WeatherNode.h"
#include "tests/game/level/LevelGame.h"

namespace game {
namespace {

using namespace quarl;
using namespace game::test;

// The game on the OpenGL driver: a real window whose pointer the tests warp.
void inWindowedLevelGame(const std::string& folder, const std::function<void(GGameController*)>& body) {
  inLevelGame(folder, body, {}, "3");
}

ICursorControl* cursorOf(GGameController* controller) { return controller->getDevice()->getCursorControl(); }

// Design units equal to window pixels.
void identityFit(GGameController* controller) {
  controller->getLevelSceneManager()->setPosition(vector3df(0, 0, 0));
  controller->getLevelSceneManager()->setScale(vector3df(1, 1, 1));
}

void putCursor(GGameController* controller, s32 x, s32 y) { cursorOf(controller)->setPosition(vector2di(x, y)); }

// Where the server has the pointer now.
vector2di serverCursor(GGameController* controller) {
  cursorOf(controller)->updatePosition();
  return cursorOf(controller)->getPosition();
}

// The cursor was put at (x, y): as the cursor control holds it and as the X server has it.
void expectCursorAt(GGameController* controller, s32 x, s32 y, const std::string& what) {
  EXPECT_EQ(cursorOf(controller)->getPosition(), vector2di(x, y)) << what;
  EXPECT_EQ(serverCursor(controller), vector2di(x, y)) << what << " (server)";
}

TEST(LevelPointer, NodeAndWeatherTestsIncludeTheirEdges) {
  LevelData data;
  inWindowedLevelGame(data.path(), [](GGameController* controller) {
    GMainGameScene* level = showLevel(controller, 0);
    ASSERT_NE(level, nullptr);
    identityFit(controller);
    scene::CBaseNode* node = new scene::CBaseNode(nullptr, nullptr, nullptr);
    node->setPosition(vector3df(100, 200, 0));
    node->setBounds(vector3df(50, 40, 0));
    scene::CBaseNode* sprite = new scene::CBaseNode(nullptr, nullptr, nullptr);
    sprite->setPosition(vector3df(300, 300, 0));
    scene::CBaseNode* image = new scene::CBaseNode(nullptr, sprite, nullptr);
    image->setName(nameId("image"));
    image->setBounds(vector3df(80, 60, 0));
    image->drop();
    const struct {
      s32 x, y;
      bool overNode, overWeather;
    } cases[] = {
        {100, 200, true, false}, {150, 240, true, false}, {151, 240, false, false}, {99, 220, false, false},
        {120, 241, false, false}, {260, 270, false, true}, {340, 330, false, true}, {341, 330, false, false},
        {259, 300, false, false}, {300, 269, false, false}, {300, 331, false, false},
    };
    for (const auto& c : cases) {
      putCursor(controller, c.x, c.y);
      EXPECT_EQ(level->isCursorOverNode(node), c.overNode) << c.x << "," << c.y;
      EXPECT_EQ(level->isCursorOverWeather(sprite), c.overWeather) << c.x << "," << c.y;
    }
    // Design units: window x 2 * (150 + 50) at scale 2 and offset 100 is design 150.
    controller->getLevelSceneManager()->setPosition(vector3df(100, 0, 0));
    controller->getLevelSceneManager()->setScale(vector3df(2, 2, 1));
    putCursor(controller, 400, 480);
    EXPECT_EQ(level->cursorInDesignUnits(), vector2di(150, 240));
    EXPECT_TRUE(level->isCursorOverNode(node));
    putCursor(controller, 403, 480);
    EXPECT_EQ(level->cursorInDesignUnits(), vector2di(151, 240));
    EXPECT_FALSE(level->isCursorOverNode(node));
    EXPECT_FALSE(level->isCursorOverNode(nullptr));
    node->drop();
    sprite->drop();
  });
}

TEST(LevelPointer, APointOnTheEdgeLineCountsAsOutside) {
  const struct {
    vector2di p0, p1, p;
    bool outside;
  } cases[] = {
      {{100, 1}, {560, 1}, {300, 50}, false},
      {{100, 1}, {560, 1}, {300, -10}, true},
      {{100, 1}, {560, 1}, {300, 1}, true},
      {{100, 1}, {560, 1}, {700, 1}, true},
      {{560, 1}, {560, 110}, {559, 50}, false},
      {{560, 1}, {560, 110}, {561, 50}, true},
      // Products beyond 32 bits wrap as 32-bit arithmetic does.
      {{0, 0}, {0, 35000}, {-70000, 0}, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GMainGameScene::isOutsideEdge(c.p0, c.p1, c.p), c.outside) << c.p.x << "," << c.p.y;
}

TEST(LevelPointer, TheHeldWeatherKeepsTheCursorInTheFieldRuleByRule) {
  LevelData data;
  inWindowedLevelGame(data.path(), [](GGameController* controller) {
    GMainGameScene* level = showLevel(controller, 0);
    ASSERT_NE(level, nullptr);
    identityFit(controller);
    // The pack's empty cloud: an image 120 x 80, so hw 60 and hh 40.
    GWeatherNode* held = level->addWeather(WeatherEmptyCloud);
    // A field well inside the window, so that every point is on it.
    level->FieldLeft = 10;
    level->FieldRight = 600;
    level->FieldBottom = 300;
    putCursor(controller, 300, 150);
    EXPECT_FALSE(level->keepCursorInField()) << "nothing held";
    level->HeldWeather = held;
    const struct {
      s32 x, y;
      s32 toX, toY;
    } cases[] = {
        {300, 257, 300, 257},  // above the bottom band
        {300, 258, 300, 256},  // 300 - 2 - 40: up 2
        {300, 43, 300, 43},
        {300, 42, 300, 44},    // 0 + 2 + 40: down 2
        {537, 150, 537, 150},
        {538, 150, 536, 150},  // 600 - 2 - 60: left 2
        {73, 150, 73, 150},
        {72, 150, 74, 150},    // 10 + 2 + 60: right 2
        {550, 280, 550, 278},  // bottom before right
        {50, 20, 50, 22},      // top before left
    };
    for (const auto& c : cases) {
      putCursor(controller, c.x, c.y);
      const bool moved = level->keepCursorInField();
      EXPECT_EQ(moved, c.toX != c.x || c.toY != c.y) << c.x << "," << c.y;
      expectCursorAt(controller, c.toX, c.toY, std::to_string(c.x) + "," + std::to_string(c.y));
    }
    // The full field's bottom band: 659 - 2 - 40 = 617. At scale 0.5 a window pixel is two design units.
    level->FieldBottom = 659;
    controller->getLevelSceneManager()->setScale(vector3df(0.5f, 0.5f, 1));
    putCursor(controller, 150, 308);  // design y 616
    EXPECT_FALSE(level->keepCursorInField());
    putCursor(controller, 150, 309);  // design y 618
    EXPECT_TRUE(level->keepCursorInField());
    expectCursorAt(controller, 150, 307, "bottom band at scale 0.5");
    level->HeldWeather = nullptr;
  });
}

TEST(LevelPointer, TheCursorIsPushedOffTheShopBackground) {
  LevelData data;
  inWindowedLevelGame(data.path(), [](GGameController* controller) {
    GMainGameScene* level = showLevel(controller, 0);
    ASSERT_NE(level, nullptr);
    identityFit(controller);
    scene::CBaseNode* panel3 = nodeAt(level->Interface, "panel/panel3");
    ASSERT_NE(panel3, nullptr);
    panel3->setPosition(vector3df(100, 0, 0));
    panel3->setBounds(vector3df(300, 110, 0));
    const struct {
      u32 buttons;
      s32 x, y;
      s32 toX, toY;
    } cases[] = {
        {3, 103, 50, 100, 50},   // near the left edge: 3 left
        {3, 250, 50, 253, 53},   // elsewhere inside: 3 right and 3 down
        {3, 100, 50, 100, 50},   // on the left edge: outside
        {3, 399, 109, 402, 112},
        {3, 400, 50, 400, 50},   // on the right edge
        {3, 450, 50, 450, 50},   // right of panel3
        // No "panel0": the default corners (100, 1) to (560, 110).
        {0, 450, 50, 453, 53},
        {0, 560, 50, 560, 50},
        {0, 300, 1, 300, 1},
    };
    for (const auto& c : cases) {
      level->WeatherButtonCount = c.buttons;
      putCursor(controller, c.x, c.y);
      level->keepCursorOffShopPanel();
      expectCursorAt(controller, c.toX, c.toY, std::to_string(c.buttons) + ": " + std::to_string(c.x) + "," + std::to_string(c.y));
    }
  });
}

TEST(LevelPointer, HoverHighlightsFollowTheCursorOnEveryRun) {
  LevelData data;
  inWindowedLevelGame(data.path(), [](GGameController* controller) {
    GMainGameScene* level = showLevel(controller, 0);
    ASSERT_NE(level, nullptr);
    scene::CSceneNode* ui = level->Interface;
    scene::CBaseNode* upgrade = nodeAt(ui, "upgr_button/bg");
    scene::CBaseNode* snow = nodeAt(ui, "buy_snow/bg");
    ASSERT_NE(level->Truck, nullptr);
    ASSERT_NE(level->Factory, nullptr);
    // The pack's truck has a bare highlight: give it one with the "Hit" and "Normal" states.
    scene::CBaseNode* truckButton = nodeAt(level->Truck->getTruckNode(), "TruckButton");
    ASSERT_NE(truckButton, nullptr);
    nodeAt(truckButton, "bg")->removeFromParent();
    upgrade->clone(truckButton, nullptr);
    scene::CBaseNode* truck = nodeAt(truckButton, "bg");
    scene::CBaseNode* factory = nodeAt(level->Factory->getBuildingNode(), "FactoryCollectButton/bg");
    ASSERT_NE(truck, nullptr);
    ASSERT_NE(factory, nullptr);
    // World transforms as a drawn frame leaves them.
    controller->getSceneManager()->refreshWorldTransform();
    const vector2di overUpgrade = centreOf(upgrade);
    putCursor(controller, overUpgrade.x, overUpgrade.y);
    level->updateHoverHighlights();
    EXPECT_EQ(stateName(upgrade), "Hit");
    EXPECT_EQ(stateName(nodeAt(ui, "menu_button/bg")), "Normal");
    EXPECT_EQ(stateName(truck) + " " + stateName(factory), "Normal Normal");
    EXPECT_EQ(stateName(snow), "none");
    // Set again on every run, whatever the state was.
    upgrade->setState(nameId("Normal"), nullptr, NameId());
    level->updateHoverHighlights();
    EXPECT_EQ(stateName(upgrade), "Hit");

    const vector2di overTruck = centreOf(truck);
    putCursor(controller, overTruck.x, overTruck.y);
    level->updateHoverHighlights();
    EXPECT_EQ(stateName(upgrade) + " " + stateName(truck), "Normal Hit");
    const vector2di overFactory = centreOf(factory);
    putCursor(controller, overFactory.x, overFactory.y);
    level->updateHoverHighlights();
    EXPECT_EQ(stateName(factory) + " " + stateName(truck), "Hit Normal");
    putCursor(controller, 2, 2);
    level->updateHoverHighlights();
    EXPECT_EQ(stateName(factory), "Normal");
    EXPECT_EQ(stateName(snow), "none");
  });
}

}  // namespace
}  // namespace game
