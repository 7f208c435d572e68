// The quest site base: what a site answers when its class overrides nothing, its anchor and hit
// rectangle at their edges, the bubble it hides when weather comes, when a step counts as removed,
// and the node it keeps.
#include "game/world/QuestObjectNode.h"

#include "engine/scene/ControlNode.h"
#include "game/world/WeatherNode.h"
#include "tests/game/world/WorldFixture.h"

namespace quarl::test {
namespace {

using game::GQuestObjectNode;

// A site with a plain building node: Position, Bounds and a "bubble" with two icons.
class PlainSite : public GQuestObjectNode {
public:
  // With withLook false the constructor returns before any building node or bubble exists, so the
  // tests below can check the anchor, hit and need answers of a site that has no look.
  PlainSite(scene::CBaseNode* parent, scene::CSceneManager* manager, bool withLook)
      : GQuestObjectNode(nullptr, parent, manager) {
    // The base site with no override answers getLevelIconName with this cropId, as the first test
    // checks.
    cropId = "swamp";
    if (!withLook) return;
    const ContentKey empty;
    // The building node is a control node that carries the position and bounds that the anchor and
    // hit tests set through getBuildingNode.
    buildingNode = new scene::CControlNode(&empty, parent, manager);
    bubble = new scene::CBaseNode(&empty, buildingNode, manager);
    bubble->setName(NameId("bubble"));
    // The drop gives up the creating reference, so the parent's reference is the one that keeps
    // the bubble alive; the icons below follow the same pattern.
    bubble->drop();
    // These are two hidden icons under the bubble, and hasVisibleNeed reads them: showing the
    // second one alone is enough to turn it true.
    for (int i = 0; i < 2; ++i) {
      scene::CBaseNode* icon = new scene::CBaseNode(&empty, bubble, manager);
      icon->setVisible(false);
      icon->drop();
    }
  }
  using GQuestObjectNode::keepNode;
  // This is a non-owning pointer that lets tests reach the icons. It stays null when the site was
  // made without a look.
  scene::CBaseNode* bubble = nullptr;
};

class QuestObjectNodeTest : public WorldFixture {
protected:
  // Every site and weather node collected in owned is dropped here, before the base fixture's own
  // teardown runs.
  void TearDown() override {
    for (scene::CBaseNode* node : owned) node->drop();
    owned.clear();
    WorldFixture::TearDown();
  }
  // Each site made here goes into owned and is dropped once in TearDown, so a test must not drop
  // it itself; the kept-node test builds its own site for that reason.
  PlainSite* site(bool withLook = true) {
    PlainSite* made = new PlainSite(sceneNode, manager, withLook);
    owned.push_back(made);
    return made;
  }
  std::vector<scene::CBaseNode*> owned;
};

TEST_F(QuestObjectNodeTest, SiteThatOverridesNothingTakesNoWeatherAndIsNeverRemoved) {
  PlainSite* s = site();
  EXPECT_EQ(s->getQuestKind(), game::kNoQuestKind);
  EXPECT_EQ(s->getBuildingType(), game::kNoBuildingType);
  EXPECT_EQ(s->getStep(), 0);
  EXPECT_TRUE(s->isActive());
  EXPECT_TRUE(s->isGoodMood());
  EXPECT_EQ(std::string(s->getLevelIconName().c_str()), "swamp");
  // The loop covers weather kinds 0 through 6 inclusive, seven in all. Each weather node is pushed
  // to owned so TearDown releases it.
  for (game::WeatherKind kind = 0; kind <= 6; ++kind) {
    game::GWeatherNode* w = new game::GWeatherNode(nullptr, sceneNode, manager, kind);
    owned.push_back(w);
    EXPECT_FALSE(s->acceptsWeather(w)) << kind;
  }
  EXPECT_EQ(s->applyWeather(), 0.0f);
  // Five advance-and-update rounds, with a null panel and 1000 ms each, leave the step at 0, so
  // the base never moves toward a removed step.
  for (int i = 0; i < 5; ++i) {
    s->advanceStep(nullptr);
    s->update(1000);
  }
  EXPECT_EQ(s->getStep(), 0);
  EXPECT_FALSE(game::isRemovedStep(s->getStep()));
  s->setQuestKind(7);
  EXPECT_EQ(s->getQuestKind(), 7);
}

// isRemovedStep compares as unsigned, so -1 wraps to the largest u32 and counts as removed, while
// 0 and 2 stay below 3.
TEST_F(QuestObjectNodeTest, StepsOfThreeOrMoreCountAsRemovedComparedUnsigned) {
  struct Case {
    s32 step;
    bool removed;
  };
  for (const Case& c : {Case{0, false}, Case{2, false}, Case{3, true}, Case{5, true}, Case{-1, true}})
    EXPECT_EQ(game::isRemovedStep(c.step), c.removed) << c.step;
}

// The anchor is the building's x plus half its width, and its y, each truncated toward zero. For
// example, 100.5 + 51/2 = 126.0 gives 126, and 200.9 gives 200. Then -10.5 + 0.5 = -10.0 gives
// -10, and -3.7 gives -3 rather than the floored -4.
TEST_F(QuestObjectNodeTest, AnchorIsTheTopMiddleTruncatedTowardZero) {
  struct Case {
    vector3df position;
    f32 width;
    vector2d<s32> anchor;
  };
  const Case cases[] = {{{100.5f, 200.9f, 0.0f}, 51.0f, {126, 200}},
                        {{-10.5f, -3.7f, 0.0f}, 1.0f, {-10, -3}},
                        {{0.0f, 0.0f, 0.0f}, 0.0f, {0, 0}}};
  for (const Case& c : cases) {
    PlainSite* s = site();
    s->getBuildingNode()->setPosition(c.position);
    // The height of 40 plays no part, because the anchor's y comes from the position alone.
    s->getBuildingNode()->setBounds(vector3df(c.width, 40.0f, 0.0f));
    EXPECT_EQ(s->getAnchorPosition(), c.anchor) << c.position.x;
  }
  EXPECT_EQ(site(false)->getAnchorPosition(), (vector2d<s32>{0, 0}));
}

// The rectangle spans x 100 to 150 and y 200 to 240, open at both ends. The two points one unit
// inside the corners hit, while one point on each of the four edges misses.
TEST_F(QuestObjectNodeTest, HitRectangleExcludesItsEdges) {
  PlainSite* s = site();
  s->getBuildingNode()->setPosition(vector3df(100.0f, 200.0f, 0.0f));
  s->getBuildingNode()->setBounds(vector3df(50.0f, 40.0f, 0.0f));
  struct Case {
    vector2d<s32> point;
    bool inside;
  };
  for (const Case& c : {Case{{101, 201}, true}, Case{{149, 239}, true}, Case{{100, 220}, false},
                        Case{{120, 200}, false}, Case{{150, 220}, false}, Case{{120, 240}, false}})
    EXPECT_EQ(s->containsPoint(c.point), c.inside) << c.point.x << "," << c.point.y;
  // A site without a building node contains no point.
  EXPECT_FALSE(site(false)->containsPoint({1, 1}));
}

TEST_F(QuestObjectNodeTest, WeatherHintHidesTheBubbleAndVisibleNeedReadsItsIcons) {
  PlainSite* s = site();
  EXPECT_FALSE(s->hasVisibleNeed());
  s->bubble->getChild(1)->setVisible(true);
  EXPECT_TRUE(s->hasVisibleNeed());
  s->updateWeatherHint();
  EXPECT_FALSE(s->bubble->isVisible());
  // Without a look there is nothing to hide and no need.
  PlainSite* bare = site(false);
  // On a site without a look, updateWeatherHint runs with no bubble to hide.
  bare->updateWeatherHint();
  EXPECT_FALSE(bare->hasVisibleNeed());
}

// keepNode takes over a reference the caller already holds instead of adding one. The count is 2
// after construction and grab, stays 2 after keepNode, and the site's drop releases exactly that
// kept reference.
TEST_F(QuestObjectNodeTest, KeptNodeIsDroppedWithTheSite) {
  scene::CBaseNode* kept = new scene::CBaseNode(nullptr, nullptr, nullptr);
  kept->grab();
  // The site is built directly rather than through site(), so the test itself drops it and can
  // check the count right after.
  PlainSite* s = new PlainSite(nullptr, manager, true);
  s->keepNode(kept);
  EXPECT_EQ(kept->getReferenceCount(), 2);
  s->drop();
  EXPECT_EQ(kept->getReferenceCount(), 1);
  // This releases the last reference, the one taken at construction.
  kept->drop();
}

}  // namespace
}  // namespace quarl::test
