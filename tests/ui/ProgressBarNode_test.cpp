// Progress bars: the value rules, the parts found among the bar's own children or in its
// template, and the fill and sliding layouts, unrounded.
#include "engine/ui/ProgressBarNode.h"

#include <gtest/gtest.h>

#include "tests/ui/ControlsTestSupport.h"

using namespace quarl;
using namespace quarl::scene;
using test::nameId;

namespace {

// A default bar writes none of its value or knob keys, so only changed values reach a file. The
// base bar answers null from clone, so only the derived bar can be copied.
TEST(ProgressBar, IdentityDefaultsAndTheBaseThatCannotBeCloned) {
  CProgressBarNode bar(nullptr, nullptr, nullptr);
  EXPECT_EQ(bar.getTypeId(), 16);
  EXPECT_TRUE(bar.isKindOf(15));
  EXPECT_TRUE(bar.isKindOf(5));
  EXPECT_FALSE(bar.isKindOf(17));
  CPropertyCollection plain;
  bar.serialize(plain);
  EXPECT_FALSE(plain.hasProperty("MinValue") || plain.hasProperty("MaxValue") || plain.hasProperty("Value") ||
               plain.hasProperty("KnobType"));
  CBaseProgressBarNode base(nullptr, nullptr, nullptr);
  EXPECT_EQ(base.clone(nullptr, nullptr), nullptr);
  EXPECT_TRUE(base.getTypeName() == stringw(u"BaseProgressBarNode"));
}

// The bar carries its parts: a 200 x 10 area at (5, 0) and a 20 x 10 knob.
class OwnPartsBar : public ::testing::Test {
protected:
  // Both parts are attached as children before onLoaded, so that onLoaded finds them. Each drop
  // gives up the creator's reference, which leaves area and knob alive only through the bar.
  // Dropping the bar in the destructor releases all three.
  OwnPartsBar() : bar(new CProgressBarNode(nullptr, nullptr, nullptr)) {
    area = new test::HitBox(bar, "SlidingArea", vector3df(5.0f, 0.0f, 0.0f), vector3df(200.0f, 10.0f, 0.0f));
    knob = new test::HitBox(bar, "Knob", vector3df(0.0f, 3.0f, 0.0f), vector3df(20.0f, 10.0f, 0.0f));
    area->drop();
    knob->drop();
    bar->onLoaded();
  }
  ~OwnPartsBar() override { bar->drop(); }
  CProgressBarNode* bar;
  CBaseNode* area;
  CBaseNode* knob;
};

// Knob type 0 slides a fixed-length knob over the area's travel: x = 5 + (200 - 20) × value / 100,
// so 50 gives 95 and 100 gives 185. Type 1 keeps the knob at the area's start and stretches it to
// 200 × value / 100, so 25 gives 50.
TEST_F(OwnPartsBar, LaysOutWithoutATemplate) {
  struct Case {
    s32 knobType;
    f32 value;
    f32 x, length;
  } cases[] = {
      {0, 0, 5, 20},   {0, 100, 185, 20}, {0, 120, 185, 20},  // 120 clamps to 100
      {0, 33.3f, 33.3f * 1.8f + 5.0f, 20},                   // not rounded
      {2, 50, 95, 20},                                        // any other type slides
      {1, 0, 5, 0},    {1, 100, 5, 200},  {1, 25, 5, 50},
  };
  for (const Case& c : cases) {
    bar->setKnobType(c.knobType);
    bar->setValue(c.value);
    EXPECT_FLOAT_EQ(knob->getPosition().x, c.x) << c.knobType << " " << c.value;
    EXPECT_FLOAT_EQ(knob->getBounds().x, c.length) << c.knobType << " " << c.value;
    // Only the x axis of a horizontal area is laid out; the knob keeps its own y of 3.
    EXPECT_EQ(knob->getPosition().y, 3.0f);
  }
  // A knob as long as the area stays at its start.
  knob->setBounds(vector3df(200.0f, 10.0f, 0.0f));
  // The travel is 200 - 200 = 0, so every value leaves the knob at x = 5.
  bar->setKnobType(0);
  bar->setValue(70.0f);
  EXPECT_EQ(knob->getPosition().x, 5.0f);
}

TEST_F(OwnPartsBar, RangeSettersAndAVerticalArea) {
  // A max of 0 would equal the min of 0, so it is ignored and max stays 100. Raising min to 60
  // then pulls the value up with it.
  bar->setMaxValue(0.0f);
  EXPECT_EQ(bar->getMaxValue(), 100.0f);
  bar->setMinValue(60.0f);
  EXPECT_EQ(bar->getValue(), 60.0f);
  // An area taller than it is wide fills along y: (80 - 60) / (100 - 60) = 0.5 of 100 gives 50,
  // starting from the area's y of 0.
  area->setBounds(vector3df(10.0f, 100.0f, 0.0f));
  bar->setKnobType(1);
  bar->setValue(80.0f);
  EXPECT_FLOAT_EQ(knob->getBounds().y, 50.0f);
  EXPECT_EQ(knob->getPosition().y, 0.0f);
}

class TemplateBarTest : public test::ControlsFixture {};

TEST_F(TemplateBarTest, PartsComeFromTheTemplateWhenTheBarHasNone) {
  CBaseNode* look = addTemplate("Bar", vector3df(100.0f, 10.0f, 0.0f));
  (new test::HitBox(look, "SlidingArea", vector3df(), vector3df(100.0f, 10.0f, 0.0f)))->drop();
  (new test::HitBox(look, "Knob", vector3df(), vector3df(10.0f, 10.0f, 0.0f)))->drop();
  CProgressBarNode* bar = new CProgressBarNode(nullptr, scene, nullptr);
  // Its own knob wins over the template's.
  test::HitBox* ownKnob = new test::HitBox(bar, "Knob", vector3df(), vector3df(10.0f, 10.0f, 0.0f));
  ownKnob->drop();
  bar->drop();
  show();
  // The value is set before the template arrives, and the knob is laid out again once
  // setTemplateName finds the template's area.
  bar->setValue(25.0f);
  bar->setTemplateName(nameId("Bar"));
  ASSERT_NE(bar->getSlidingArea(), nullptr);
  EXPECT_EQ(bar->getSlidingArea()->getParent(), bar->getTemplateRoot());
  EXPECT_EQ(bar->getKnob(), ownKnob);
  // The template's area is 100 long at x 0 and the own knob is 10 long: (100 - 10) × 0.25 = 22.5,
  // left unrounded.
  EXPECT_FLOAT_EQ(ownKnob->getPosition().x, 22.5f);
  settle();
  EXPECT_TRUE(log->lines.empty());
}

}  // namespace
