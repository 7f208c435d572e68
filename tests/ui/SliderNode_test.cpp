// The slider: its value rules, the knob layout of each knob type, the pointer on the track,
// the keys by orientation, the step buttons and what it writes to scene files.
#include "engine/ui/SliderNode.h"

#include <gtest/gtest.h>

#include "engine/ui/ButtonNode.h"
#include "tests/ui/ControlsTestSupport.h"

using namespace quarl;
using namespace quarl::scene;
using test::nameId;

namespace {

TEST(SliderValue, SettersClampAndKeepTheRange) {
  struct Case {
    const char* what;
    void (*apply)(CSliderNode&);
    f32 min, max, value;
  } cases[] = {
      {"value above the range", [](CSliderNode& s) { s.setValue(150.0f); }, 0, 100, 100},
      {"value below the range", [](CSliderNode& s) { s.setValue(-3.0f); }, 0, 100, 0},
      {"min equal to max is ignored", [](CSliderNode& s) { s.setMinValue(100.0f); }, 0, 100, 50},
      {"min above the value raises it", [](CSliderNode& s) { s.setMinValue(60.0f); }, 60, 100, 60},
      {"max equal to min is ignored", [](CSliderNode& s) { s.setMaxValue(0.0f); }, 0, 100, 50},
      {"max below the value lowers it", [](CSliderNode& s) { s.setMaxValue(20.0f); }, 0, 20, 20},
      {"min below keeps the value", [](CSliderNode& s) { s.setMinValue(-10.0f); }, -10, 100, 50},
  };
  for (const Case& c : cases) {
    CSliderNode slider(nullptr, nullptr, nullptr);
    c.apply(slider);
    EXPECT_EQ(slider.getMinValue(), c.min) << c.what;
    EXPECT_EQ(slider.getMaxValue(), c.max) << c.what;
    EXPECT_EQ(slider.getValue(), c.value) << c.what;
  }
}

TEST(SliderValue, DefaultsWriteNothingAndFileValuesAreStoredUnchecked) {
  CSliderNode slider(nullptr, nullptr, nullptr);
  CPropertyCollection plain;
  slider.serialize(plain);
  CControlNode control(nullptr, nullptr, nullptr);
  CPropertyCollection controlKeys;
  control.serialize(controlKeys);
  EXPECT_EQ(plain.getCount(), controlKeys.getCount());

  CPropertyCollection file;
  file.setFloat("MinValue", 10.0f);
  file.setFloat("MaxValue", 5.0f);
  file.setFloat("Value", 99.0f);
  file.setInt("DeltaValue", 3);  // not a float: reads as 0
  file.setInt("KnobType", 2);
  slider.deserialize(file);
  EXPECT_EQ(slider.getMinValue(), 10.0f);
  EXPECT_EQ(slider.getMaxValue(), 5.0f);
  EXPECT_EQ(slider.getValue(), 99.0f);
  EXPECT_EQ(slider.getDeltaValue(), 0.0f);
  EXPECT_EQ(slider.getKnobType(), 2);

  CPropertyCollection written;
  slider.serialize(written);
  EXPECT_EQ(written.getFloat("MinValue"), 10.0f);
  EXPECT_TRUE(written.hasProperty("DeltaValue"));
  EXPECT_EQ(written.getInt("KnobType"), 2);
}

// A slider wearing a template: a track 200 x 20 at (10, 5), a knob 20 x 20, step buttons.
class SliderTest : public test::ControlsFixture {
protected:
  void SetUp() override {
    ControlsFixture::SetUp();
    CBaseNode* look = addTemplate("Track", vector3df(300.0f, 40.0f, 0.0f));
    // A backdrop under the parts, so that presses around the track still land on the slider.
    new test::HitBox(look, "Backdrop", vector3df(), vector3df(400.0f, 40.0f, 0.0f));
    new test::HitBox(look, "SlidingArea", vector3df(10.0f, 5.0f, 0.0f), vector3df(200.0f, 20.0f, 0.0f));
    new test::HitBox(look, "Knob", vector3df(0.0f, 5.0f, 0.0f), vector3df(20.0f, 20.0f, 0.0f));
    addButton(look, "PrevButton", 220.0f);
    addButton(look, "NextButton", 260.0f);
    for (u32 i = 0; i < look->getChildCount(); ++i) look->getChild(i)->drop();
    CBaseNode* column = addTemplate("Column", vector3df(40.0f, 300.0f, 0.0f));
    new test::HitBox(column, "SlidingArea", vector3df(0.0f, 0.0f, 0.0f), vector3df(20.0f, 200.0f, 0.0f));
    new test::HitBox(column, "Knob", vector3df(0.0f, 0.0f, 0.0f), vector3df(20.0f, 20.0f, 0.0f));
    for (u32 i = 0; i < column->getChildCount(); ++i) column->getChild(i)->drop();

    slider = new CSliderNode(nullptr, scene, nullptr);
    slider->setName(nameId("Volume"));
    slider->setPosition(vector3df(100.0f, 100.0f, 0.0f));
    slider->drop();
    show();
    slider->setTemplateName(nameId("Track"));
  }

  // A button part hit through a box child of its own.
  static void addButton(CBaseNode* look, const char* name, f32 x) {
    CButtonNode* button = new CButtonNode(nullptr, look, nullptr);
    button->setName(nameId(name));
    button->setPosition(vector3df(x, 0.0f, 0.0f));
    new test::HitBox(button, "Hit", vector3df(), vector3df(30.0f, 30.0f, 0.0f));
    button->getChild(0)->drop();
  }

  f32 knobStart() const { return slider->getKnob()->getPosition().x; }
  f32 knobLength() const { return slider->getKnob()->getBounds().x; }

  CSliderNode* slider = nullptr;
};

TEST_F(SliderTest, FindsItsPartsInTheTemplate) {
  ASSERT_NE(slider->getSlidingArea(), nullptr);
  ASSERT_NE(slider->getKnob(), nullptr);
  ASSERT_NE(slider->getPrevButton(), nullptr);
  ASSERT_NE(slider->getNextButton(), nullptr);
  EXPECT_EQ(slider->getKnob()->getParent(), slider->getTemplateRoot());
  EXPECT_TRUE(slider->isHorizontal());
  // Laid out when the template came: 10 + (200 - 20) x 0.5.
  EXPECT_EQ(knobStart(), 100.0f);
}

TEST_F(SliderTest, KnobLayoutOfEachKnobType) {
  struct Case {
    s32 knobType;
    f32 value, pageSize;
    f32 start, length;
  } cases[] = {
      {0, 0, 0, 10, 20},      {0, 100, 0, 190, 20},    {0, 25, 0, 55, 20},
      // The page ratio stretches the travel so that the last page ends at the far end.
      {0, 40, 20, 100, 20},   {0, 80, 20, 190, 20},
      // A page at least as large as the range: ratio 1, the knob stays at the origin.
      {0, 60, 150, 10, 20},
      {1, 0, 0, 10, 0},       {1, 25, 0, 10, 50},      {1, 100, 0, 10, 200},
      {2, 50, 50, 110, 100},
      // Below 25 / L of the range the thumb keeps 25 units.
      {2, 0, 5, 10, 25},      {2, 0, 0, 10, 25},
      // Other types leave the knob where it is (start 110, length 100 from the case before).
      {7, 10, 0, 10, 25},
  };
  for (const Case& c : cases) {
    slider->setKnobType(c.knobType);
    slider->setPageSize(c.pageSize);
    slider->setValue(c.value);
    EXPECT_EQ(knobStart(), c.start) << "type " << c.knobType << " value " << c.value << " page " << c.pageSize;
    EXPECT_EQ(knobLength(), c.length) << "type " << c.knobType << " value " << c.value << " page " << c.pageSize;
  }
}

TEST_F(SliderTest, KnobPositionsAreRoundedHalfUpAndLengthsAreNot) {
  // (200 - 20) x r + 10 = 12.5 and, on a track moved to -20, -2.5.
  slider->setValue(2.5f / 1.8f);
  EXPECT_EQ(knobStart(), 13.0f);
  slider->getSlidingArea()->setPosition(vector3df(-20.0f, 5.0f, 0.0f));
  slider->setValue(17.5f / 1.8f);
  EXPECT_EQ(knobStart(), -2.0f);
  slider->setKnobType(1);
  slider->setValue(33.3f);
  EXPECT_FLOAT_EQ(knobLength(), 66.6f);
}

// The track spans window x 110 to 310 and y 105 to 125.
TEST_F(SliderTest, PressOnTheTrackJumpsThereAndTellsTheParentOnce) {
  mouse<CEventMouseInputLMouseDown>(110 + 120, 115);
  settle();
  // The knob's centre follows the pointer: (120 - 10) / 180.
  EXPECT_FLOAT_EQ(slider->getValue(), 110.0f / 180.0f * 100.0f);
  EXPECT_EQ(log->only({68}), (std::vector<std::string>{"68"}));

  // The same point again changes nothing and raises nothing.
  mouse<CEventMouseInputLMouseUp>(110 + 120, 115);
  mouse<CEventMouseInputLMouseDown>(110 + 120, 115);
  settle();
  EXPECT_EQ(log->only({68}).size(), 1u);
}

TEST_F(SliderTest, TheTracksEdgeCountsAndTheOtherPartsDoNot) {
  struct Case {
    s32 x, y;
    f32 value;
  } cases[] = {
      {310, 115, 100},  // the far edge of the track
      {110, 105, 0},    // the near corner
      {105, 115, 50},   // on the slider, a little before the track: unchanged
      {200, 104, 50},   // just above the track
  };
  for (const Case& c : cases) {
    slider->setValue(50.0f);
    mouse<CEventMouseInputLMouseDown>(c.x, c.y);
    mouse<CEventMouseInputLMouseUp>(c.x, c.y);
    settle();
    EXPECT_FLOAT_EQ(slider->getValue(), c.value) << c.x << "," << c.y;
  }
}

TEST_F(SliderTest, DraggingAFillBarStopsOnePageBeforeTheEnd) {
  slider->setKnobType(1);
  slider->setPageSize(30.0f);
  mouse<CEventMouseInputLMouseDown>(150, 115);
  EXPECT_FLOAT_EQ(slider->getValue(), 40.0f / 200.0f * 100.0f);
  mouse<CEventMouseInputMove>(300, 115);
  EXPECT_FLOAT_EQ(slider->getValue(), 70.0f);
  mouse<CEventMouseInputLMouseUp>(300, 115);
  // Once released, moves leave the value alone.
  mouse<CEventMouseInputMove>(200, 115);
  EXPECT_FLOAT_EQ(slider->getValue(), 70.0f);

  slider->setKnobType(0);
  mouse<CEventMouseInputLMouseDown>(309, 115);
  EXPECT_FLOAT_EQ(slider->getValue(), 100.0f);
  settle();
  EXPECT_EQ(log->only({68}).size(), 3u);
}

TEST_F(SliderTest, KeysFollowTheOrientation) {
  slider->setFocused(true);
  struct Case {
    const char* look;
    u32 key;
    bool handled;
    f32 value;
  } cases[] = {
      {"Track", 39, true, 55},  {"Track", 37, true, 45},  {"Track", 38, false, 50}, {"Track", 40, false, 50},
      {"Column", 38, true, 55}, {"Column", 40, true, 45}, {"Column", 37, false, 50},
      {"Track", 35, true, 100}, {"Track", 36, true, 0},
  };
  for (const Case& c : cases) {
    slider->setTemplateName(nameId(c.look));
    slider->setValue(50.0f);
    EXPECT_EQ(key(c.key), c.handled) << c.look << " key " << c.key;
    EXPECT_EQ(slider->getValue(), c.value) << c.look << " key " << c.key;
  }
  // On a vertical track a higher value lies further down.
  slider->setTemplateName(nameId("Column"));
  slider->setValue(80.0f);
  EXPECT_GT(slider->getKnob()->getPosition().y, 100.0f);
  // At the end of the range the arrow is not applied and goes to focus navigation.
  slider->setValue(100.0f);
  EXPECT_FALSE(key(38));
}

TEST_F(SliderTest, StepButtonsStepAndThePressStillReachesTheScene) {
  slider->setDeltaValue(10.0f);
  click(100 + 260 + 5, 105);
  EXPECT_EQ(slider->getValue(), 60.0f);
  slider->setValue(0.0f);
  log->lines.clear();
  click(100 + 220 + 5, 105);
  EXPECT_EQ(slider->getValue(), 0.0f);
  // No change, no 68; the press goes on to the scene.
  EXPECT_EQ(log->only({67, 68}), (std::vector<std::string>{"67"}));
}

TEST_F(SliderTest, CloneCopiesTheValuesButNotThePageSize) {
  slider->setMinValue(-5.0f);
  slider->setValue(7.0f);
  slider->setDeltaValue(2.0f);
  slider->setKnobType(1);
  slider->setPageSize(3.0f);
  CSliderNode* copy = castToSliderNode(slider->clone(nullptr, nullptr));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->getMinValue(), -5.0f);
  EXPECT_EQ(copy->getValue(), 7.0f);
  EXPECT_EQ(copy->getDeltaValue(), 2.0f);
  EXPECT_EQ(copy->getKnobType(), 1);
  EXPECT_EQ(copy->getPageSize(), 0.0f);
  EXPECT_EQ(copy->getKnob(), nullptr);
  copy->drop();
}

}  // namespace
