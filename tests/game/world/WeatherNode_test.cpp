// The weather object: its look and sound from the templates, the field bounds, the border
// geometry of its drift, movement steps, throws and launches, depths, the hit test and the timed
// application.
#include "game/world/WeatherNode.h"

#include <cmath>
#include <string>

#include "engine/scene/ControlNode.h"
#include "engine/ui/SoundNode.h"
#include "tests/game/world/WorldFixture.h"

namespace quarl::test {
namespace {

using game::GWeatherNode;
using game::WeatherField;
using game::WeatherPoint;

// The empty cloud's field on a 1366 pixel wide window with an unscaled canvas at 0: its image
// is 120 x 80.
constexpr WeatherField kField{60.0f, 1306.0f, 140.0f, 619.0f};

class WeatherNodeTest : public WorldFixture {
protected:
  // Every object gets depth 100 so the z checks of the movement tests have a known value.
  GWeatherNode* make(game::WeatherKind kind) {
    GWeatherNode* weather = new GWeatherNode(nullptr, sceneNode, manager, kind);
    weather->setDepth(100.0f);
    weather->drop();  // the Scene node holds it
    return weather;
  }
  // An object placed for a launch from anchor.
  GWeatherNode* launched(s32 x, s32 y) {
    // The empty cloud's field is kField, so launch ends can be checked against it.
    GWeatherNode* weather = make(game::WeatherEmptyCloud);
    weather->setAnchor({x, y});
    return weather;
  }
  // Searches only one level below the look node.
  scene::CBaseNode* part(GWeatherNode* weather, const char* name) {
    return weather->getSpriteNode()->findChild(NameId(name), 1);
  }
};

void expectPoint(WeatherPoint actual, f32 x, f32 y, const std::string& label) {
  EXPECT_NEAR(actual.x, x, 1e-3) << label;
  EXPECT_NEAR(actual.y, y, 1e-3) << label;
}

// The ray from a through b is extended to kField's border. For a (100, 300) and b (90, 290) the
// step is (-1, -1): the left border at 60 is 40 away and the top at 140 is 160 away, so it ends at
// (60, 260). From (200, 280) both are 140 away, and the tie is reported as the left border.
TEST(WeatherPath, RaysEndOnTheBorderTheyRunTowards) {
  struct Case {
    const char* label;
    WeatherPoint a, b;
    f32 x, y;
  };
  const Case cases[] = {
      {"up-left, left border", {100, 300}, {90, 290}, 60, 260},
      {"up-left, top border", {500, 300}, {490, 290}, 340, 140},
      {"up-left, exactly the corner counts as left", {200, 280}, {190, 270}, 60, 140},
      {"up-right, right border", {1300, 300}, {1305, 295}, 1306, 294},
      {"up-right, top border", {500, 300}, {510, 290}, 660, 140},
      {"down-right, right border", {1300, 300}, {1305, 305}, 1306, 306},
      {"down-right, bottom border", {500, 300}, {510, 310}, 819, 619},
      {"down-left, left border", {100, 300}, {95, 305}, 60, 340},
      {"down-left, bottom border", {500, 300}, {490, 310}, 181, 619},
      {"horizontal to the left", {500, 300}, {495, 300}, 60, 300},
      {"horizontal to the right", {500, 300}, {505, 300}, 1306, 300},
      {"vertical up", {500, 300}, {500, 295}, 500, 140},
      {"vertical down", {500, 300}, {500, 305}, 500, 619},
      {"no direction", {500, 300}, {500, 300}, 1, 0},
  };
  // The "no direction" case expects (1, 0) as the result when a equals b.
  for (const Case& c : cases) expectPoint(game::extendToBorder(kField, c.a, c.b), c.x, c.y, c.label);
}

// The component that crossed the border is reversed and the ray extended again. Off the top at
// (340, 140) the move (-1, -1) becomes (-1, 1): the left border is 280 away and the bottom 479, so
// it ends at (60, 420).
TEST(WeatherPath, BouncesReverseTheComponentAcrossTheBorder) {
  struct Case {
    const char* label;
    WeatherPoint start, end;
    f32 x, y;
  };
  const Case cases[] = {
      {"off the top, on down-left", {500, 300}, {340, 140}, 60, 420},
      {"off the left, on up-right", {100, 300}, {60, 260}, 180, 140},
      {"off the right, on down-left", {1300, 300}, {1306, 306}, 993, 619},
      {"off the bottom, on up-right", {400, 300}, {719, 619}, 1198, 140},
      {"horizontal off the left turns right", {500, 300}, {60, 300}, 1306, 300},
      {"horizontal off the right turns left", {500, 300}, {1306, 300}, 60, 300},
      {"vertical off the top turns down", {500, 300}, {500, 140}, 500, 619},
      {"vertical off the bottom turns up", {500, 300}, {500, 619}, 500, 140},
      {"empty segment", {500, 300}, {500, 300}, 1, 0},
  };
  for (const Case& c : cases) expectPoint(game::nextBounce(kField, c.start, c.end), c.x, c.y, c.label);
}

// Objects built one after another get consecutive numbers: if the first is "weatherN", the second
// is "weatherN+1".
TEST_F(WeatherNodeTest, LooksAreNumberedSiblingsWithTheKindsTemplateAndCue) {
  GWeatherNode* first = make(game::WeatherRainCloud);
  GWeatherNode* second = make(game::WeatherSun);
  scene::CBaseNode* look = first->getSpriteNode();
  EXPECT_EQ(look->getParent(), sceneNode);
  EXPECT_EQ(look->getTypeId(), scene::NodeClassId::Control);
  const std::string name = first->getName().getName().c_str();
  // The name must begin with "weather"; substr(7) then parses the number after those seven
  // letters.
  ASSERT_EQ(name.rfind("weather", 0), 0u) << name;
  const u32 number = static_cast<u32>(std::stoul(name.substr(7)));
  EXPECT_EQ(second->getName(), NameId(("weather" + std::to_string(number + 1)).c_str()));
  EXPECT_NE(part(first, "drops"), nullptr);
  EXPECT_NE(part(second, "sun1"), nullptr);
  EXPECT_NE(part(first, "timing_full"), nullptr);
  EXPECT_EQ(first->getSoundNode()->getSoundCueName(), NameId("Effect_rain_cloud"));
  EXPECT_EQ(first->getSoundNode()->getParent(), first);
  // A new object starts free, not applying, with target type 0.
  EXPECT_TRUE(first->isFree());
  EXPECT_FALSE(first->isApplying());
  EXPECT_EQ(first->getTargetType(), 0);
  EXPECT_EQ(first->getTypeName(), stringw(u"GWeatherNode"));
  EXPECT_TRUE(first->isKindOf(game::kWeatherNodeClassId));
  EXPECT_TRUE(first->isKindOf(scene::NodeClassId::Base));
}

TEST_F(WeatherNodeTest, MissingTemplateFallsBackOnlyAtConstruction) {
  removeTemplate("wind");
  // With "wind" removed, construction falls back to the empty cloud's look, but the sound cue
  // stays the wind's.
  GWeatherNode* weather = make(game::WeatherWind);
  // The empty cloud's image is 120 wide, the wind's 110.
  ASSERT_NE(part(weather, "image"), nullptr);
  EXPECT_FLOAT_EQ(weather->getHalfWidth(), 60.0f);
  EXPECT_EQ(weather->getSoundNode()->getSoundCueName(), NameId("Effect_wind"));

  GWeatherNode* other = make(game::WeatherSun);
  // Changing kind after construction does not fall back: the look is left with no children while
  // the kind still changes.
  other->setKind(game::WeatherWind);
  EXPECT_EQ(other->getSpriteNode()->getChildCount(), 0u);
  EXPECT_EQ(other->getKind(), game::WeatherWind);

  // Unknown kinds use the empty cloud's template and cue.
  other->setKind(42);
  // 60 is half of the empty cloud's 120-pixel-wide image.
  EXPECT_FLOAT_EQ(other->getHalfWidth(), 60.0f);
  EXPECT_EQ(other->getSoundNode()->getSoundCueName(), NameId("Effect_empty_cloud"));
}

TEST_F(WeatherNodeTest, BoundsFollowTheImageAndTheCanvasPlacement) {
  GWeatherNode* weather = make(game::WeatherEmptyCloud);
  const WeatherField& f = weather->getField();
  // The left bound is the half width of 60, the right is 1366 less 60.
  EXPECT_FLOAT_EQ(f.left, 60.0f);
  EXPECT_FLOAT_EQ(f.right, 1306.0f);
  EXPECT_FLOAT_EQ(f.top, 140.0f);
  EXPECT_FLOAT_EQ(f.bottom, 619.0f);

  manager->setPosition(vector3df(100.0f, 0.0f, 0.0f));
  manager->setScale(vector3df(2.0f, 2.0f, 1.0f));
  // With the canvas at x 100 and scaled by 2, the window's left edge is (0 - 100) / 2 = -50 in
  // canvas units, so left is -50 + 60 = 10 and right is (1366 - 100) / 2 - 60 = 573.
  weather->updateBounds();
  EXPECT_FLOAT_EQ(weather->getField().left, 10.0f);
  EXPECT_FLOAT_EQ(weather->getField().right, 573.0f);
}

TEST_F(WeatherNodeTest, LevelStartLiesInsideTheField) {
  for (int i = 0; i < 100; ++i) {
    // Half of them with the window reaching 200 pixels left of the canvas: the field's left
    // bound is then negative.
    manager->setPosition(vector3df(i < 50 ? 0.0f : 200.0f, 0.0f, 0.0f));
    // i % 7 cycles through kinds 0 to 6.
    GWeatherNode* weather = make(i % 7);
    const WeatherField& f = weather->getField();
    const WeatherPoint s = weather->getSegmentStart();
    EXPECT_GE(s.x, f.left);
    EXPECT_LE(s.x, f.right);
    EXPECT_GE(s.y, f.top);
    EXPECT_LE(s.y, f.bottom);
    // The start x is a whole number.
    EXPECT_EQ(s.x, std::trunc(s.x));
  }
}

TEST_F(WeatherNodeTest, BoughtObjectStartsAtTheShopPoint) {
  // A bought object starts at the given point with its x of 400.5 kept, not truncated; kind 3
  // plays the sun's cue.
  GWeatherNode* weather = new GWeatherNode(nullptr, sceneNode, manager, vector3df(400.5f, 150.0f, 9.0f), 3);
  expectPoint(weather->getSegmentStart(), 400.5f, 150.0f, "start");
  EXPECT_EQ(weather->getSoundNode()->getSoundCueName(), NameId("Effect_sun"));
  weather->drop();
}

TEST_F(WeatherNodeTest, FirstStepLandsAtTwoStepsAndSegmentsSwitchOnWholeLengths) {
  GWeatherNode* weather = launched(400, 300);
  // From (400, 300) the move (1, 1) reaches the bottom at 619 after 319, which gives the end (719,
  // 619).
  weather->launchDownRight();
  expectPoint(weather->getSegmentEnd(), 719, 619, "end");
  weather->moveStep();
  const vector3df& p = weather->getSpriteNode()->getPosition();
  // The first step already moves 2 along the diagonal, sqrt 2 on each axis.
  EXPECT_NEAR(p.x, 400.0f + std::sqrt(2.0f), 1e-3);
  EXPECT_NEAR(p.y, 300.0f + std::sqrt(2.0f), 1e-3);
  EXPECT_FLOAT_EQ(p.z, 100.0f);

  // Length 319 * sqrt 2 = 451.1: travelled is 2 after the first step, 451 after the 450th.
  for (int i = 1; i < 448; ++i) weather->moveStep();
  expectPoint(weather->getSegmentStart(), 400, 300, "448 steps");
  weather->moveStep();
  expectPoint(weather->getSegmentStart(), 400, 300, "449 steps");
  weather->moveStep();
  expectPoint(weather->getSegmentStart(), 719, 619, "switched");
  // From (719, 619) the move (1, -1) reaches the top at 140 after 479, before the right border, so
  // x is 1198.
  expectPoint(weather->getSegmentEnd(), 1198, 140, "bounced up-right");
  // The switching step still shows the old segment.
  EXPECT_NEAR(weather->getSpriteNode()->getPosition().x, 400.0f + 451.0f / std::sqrt(2.0f), 1e-2);
  weather->moveStep();
  // The step after the switch is measured from the new start, so the 0.1 overshoot of the old
  // segment is not carried over.
  EXPECT_NEAR(weather->getSpriteNode()->getPosition().x, 719.0f + std::sqrt(2.0f), 1e-3);
}

TEST_F(WeatherNodeTest, LaunchesAimFromTheAnchor) {
  struct Case {
    const char* label;
    void (GWeatherNode::*launch)();
    s32 anchorY;
    f32 startX, startY, endX, endY, step;
  };
  // The field runs from y 140 to 619: a sideways launch from above or below it flies at its edge.
  const Case cases[] = {
      {"up-left", &GWeatherNode::launchUpLeft, 300, 400, 300, 240, 140, 2},
      {"down-left", &GWeatherNode::launchDownLeft, 300, 400, 300, 81, 619, 1},
      {"down-right", &GWeatherNode::launchDownRight, 300, 400, 300, 719, 619, 1},
      {"left", &GWeatherNode::launchLeft, 300, 400, 300, 60, 300, 2},
      {"right starts on the left bound", &GWeatherNode::launchRight, 300, 60, 300, 1306, 300, 2},
      {"left from above the field", &GWeatherNode::launchLeft, 87, 400, 140, 60, 140, 2},
      {"right from the field's top", &GWeatherNode::launchRight, 140, 60, 140, 1306, 140, 2},
      {"right from below the field", &GWeatherNode::launchRight, 700, 60, 619, 1306, 619, 2},
  };
  for (const Case& c : cases) {
    GWeatherNode* weather = launched(400, c.anchorY);
    (weather->*c.launch)();
    expectPoint(weather->getSegmentStart(), c.startX, c.startY, c.label);
    expectPoint(weather->getSegmentEnd(), c.endX, c.endY, c.label);
    EXPECT_EQ(weather->getStep(), c.step) << c.label;
    // It stays in the field's height while it drifts on.
    for (int i = 0; i < 2000; ++i) weather->moveStep();
    const f32 y = weather->getSpriteNode()->getPosition().y;
    EXPECT_TRUE(y >= 140.0f && y <= 619.0f) << c.label << ": " << y;
  }
}

TEST_F(WeatherNodeTest, DoubleSpeedLaunchSlowsAfterItsFirstBounce) {
  GWeatherNode* weather = launched(400, 300);
  weather->launchUpLeft();
  // 160 * sqrt 2 = 226.3 long, travelled 2, 4, ...: the switch comes with the 112th step.
  for (int i = 0; i < 111; ++i) weather->moveStep();
  // The step stays 2 through 111 steps and drops to 1 on the 112th, when the segment switches at
  // the bounce point.
  EXPECT_EQ(weather->getStep(), 2.0f);
  weather->moveStep();
  EXPECT_EQ(weather->getStep(), 1.0f);
  expectPoint(weather->getSegmentStart(), 240, 140, "bounce point");
}

TEST_F(WeatherNodeTest, ReleaseThrowsAlongTheDrag) {
  struct Case {
    const char* label;
    f32 pickX, pickY;
    s32 x, y;
    f32 endX, endY;
  };
  const Case cases[] = {
      {"diagonal", 300, 300, 400, 400, 619, 619},
      {"vertical drag shifts 10 left", 360, 300, 400, 500, 360.0f - 10.0f * 319.0f / 160.0f, 619},
      {"horizontal drag runs to the side border", 300, 300, 200, 340, 60, 300},
  };
  for (const Case& c : cases) {
    GWeatherNode* weather = make(game::WeatherEmptyCloud);
    weather->setPathStart(c.pickX, c.pickY);
    weather->releaseAt(c.x, c.y);
    // The segment starts at the release point less 40 on each axis, so a release at (400, 400)
    // starts at (360, 360); every throw moves 1 per step.
    expectPoint(weather->getSegmentStart(), static_cast<f32>(c.x - 40), static_cast<f32>(c.y - 40), c.label);
    expectPoint(weather->getSegmentEnd(), c.endX, c.endY, c.label);
    EXPECT_EQ(weather->getStep(), 1.0f) << c.label;
    weather->moveStep();
    // The first move after a throw must give a real number.
    EXPECT_FALSE(std::isnan(weather->getSpriteNode()->getPosition().x)) << c.label;
  }
}

TEST_F(WeatherNodeTest, EmptySegmentMovesStraightOn) {
  GWeatherNode* weather = launched(60, 300);
  // From the left bound the ray to the left ends where it starts.
  weather->launchLeft();
  expectPoint(weather->getSegmentEnd(), 60, 300, "empty");
  weather->moveStep();
  const vector3df& p = weather->getSpriteNode()->getPosition();
  EXPECT_FALSE(std::isnan(p.x));
  // Moving along the empty segment leaves x at 60 instead of producing NaN from the zero length.
  EXPECT_FLOAT_EQ(p.x, 60.0f);
  // An empty segment has no bounce of its own: the next one aims at (1, 0).
  expectPoint(weather->getSegmentStart(), 60, 300, "switched at once");
  // (1, 0) is the same result nextBounce gives for an empty segment in the path tests.
  expectPoint(weather->getSegmentEnd(), 1, 0, "next segment");
}

TEST_F(WeatherNodeTest, DepthsPerKind) {
  struct Case {
    game::WeatherKind kind;
    const char* partName;
    f32 z;
  };
  const Case cases[] = {
      {0, "image", 50.0f},       {0, "hover", 49.97f},      {1, "drops", 49.95f},      {1, "hover", 49.97f},
      {2, "drops", 49.95f},      {3, "image", 49.97f},      {3, "sun1", 49.95f},       {3, "blik1", 50.0f},
      {3, "hover", 49.93f},      {4, "image", 50.0f},       {4, "hover", 50.0f},       {5, "sun_center", 49.97f},
      {5, "blik2", 49.99f},      {5, "hover", 49.93f},      {6, "rainbow", 49.94f},    {6, "sun1", 49.95f},
  };
  for (const Case& c : cases) {
    GWeatherNode* weather = make(c.kind);
    weather->setDepth(50.0f);
    // The look itself sits at the given depth; its parts are placed at small offsets around it,
    // for example kind 3's hover at 49.93 below its image at 49.97.
    EXPECT_FLOAT_EQ(weather->getSpriteNode()->getPosition().z, 50.0f);
    scene::CBaseNode* node = part(weather, c.partName);
    ASSERT_NE(node, nullptr) << c.kind << " " << c.partName;
    EXPECT_NEAR(node->getPosition().z, c.z, 1e-4) << c.kind << " " << c.partName;
  }
}

TEST_F(WeatherNodeTest, HitTestIsStrictlyInsideShiftedBy45) {
  GWeatherNode* weather = launched(200, 300);
  // The look keeps the control's default 100 x 100 bounds.
  struct Case {
    s32 x, y;
    bool inside;
  };
  // With the anchor at (200, 300), the box runs from 45 below the anchor to 55 above it, both ends
  // excluded: x 155 and 255 are outside, 156 and 254 inside, and the same holds for y with 255 and
  // 355.
  const Case cases[] = {{155, 255, false}, {156, 256, true}, {254, 354, true}, {255, 300, false}, {200, 355, false}};
  for (const Case& c : cases) EXPECT_EQ(weather->containsPoint(c.x, c.y), c.inside) << c.x << "," << c.y;
}

TEST_F(WeatherNodeTest, ApplicationFillsTheBarAndRelaunchesDownRight) {
  GWeatherNode* weather = make(game::WeatherLightningCloud);
  weather->setDepth(90.0f);
  weather->setAnchor({500, 300});
  weather->setFree(false);
  weather->setApplying(true);
  weather->getSpriteNode()->setCanBeHit(false);
  weather->startAction(8000.0f);
  EXPECT_TRUE(part(weather, "timing_empty")->isVisible());
  EXPECT_TRUE(part(weather, "timing_full")->isVisible());
  EXPECT_TRUE(part(weather, "light")->isVisible());
  // The light is placed 0.1 above the object's depth of 90.
  EXPECT_NEAR(part(weather, "light")->getPosition().z, 90.1f, 1e-4);
  EXPECT_TRUE(weather->getSoundNode()->getPlay());

  // With 8000 passed, 3999 is not yet done and 4000 is; at 3999 the full bar is 50 wide and 8
  // high.
  EXPECT_FALSE(weather->updateAction(3999));
  EXPECT_FLOAT_EQ(part(weather, "timing_full")->getBounds().x, 50.0f);
  EXPECT_FLOAT_EQ(part(weather, "timing_full")->getBounds().y, 8.0f);
  EXPECT_TRUE(weather->updateAction(4000));

  weather->endAction();
  EXPECT_TRUE(weather->isFree());
  EXPECT_FALSE(weather->isApplying());
  EXPECT_FALSE(part(weather, "timing_empty")->isVisible());
  EXPECT_FALSE(part(weather, "timing_full")->isVisible());
  EXPECT_FALSE(part(weather, "light")->isVisible());
  // Ending resets the full bar to a width of 10 and stops the sound.
  EXPECT_FLOAT_EQ(part(weather, "timing_full")->getBounds().x, 10.0f);
  EXPECT_FALSE(weather->getSoundNode()->getPlay());
  expectPoint(weather->getSegmentStart(), 500, 300, "anchor");
  // The lightning cloud's image is 100 high: the bottom bound is 609.
  expectPoint(weather->getSegmentEnd(), 809, 609, "down-right");

  // A second application starts its bar again.
  weather->startAction(16000.0f);
  // With 16000 passed, 7999 is still not done and the bar is again 50 wide, so the finishing time
  // grows with the value given to startAction.
  EXPECT_FALSE(weather->updateAction(7999));
  EXPECT_FLOAT_EQ(part(weather, "timing_full")->getBounds().x, 50.0f);
}

}  // namespace
}  // namespace quarl::test
