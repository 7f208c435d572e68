// The check box: which visual state its parts play for each combination of its flags (with the
// fallback chain a sparse template takes), toggling by presses, and the setter's silence.
#include "engine/ui/CheckBoxNode.h"

#include <gtest/gtest.h>

#include "tests/ui/ControlsTestSupport.h"

using namespace quarl;
using namespace quarl::scene;
using test::nameId;
using Strings = std::vector<std::string>;

namespace {

// Lets the test set the control flags directly.
class TestCheckBox : public CCheckBoxNode {
public:
  // The first and third constructor arguments are left null; only the parent is passed through.
  explicit TestCheckBox(CBaseNode* parentNode) : CCheckBoxNode(nullptr, parentNode, nullptr) {}
  // Writes the fields without going through the setters, so nothing is requested from the part
  // until setIsChecked runs. That keeps each case's expected list down to one request and its
  // fallbacks.
  void setFlags(bool isEnabled, bool isFocused, bool isHovered) {
    enabled = isEnabled;
    focused = isFocused;
    hovered = isHovered;
  }
};

// The part knows only "NormalCheck" and most unchecked states, so each checked request (and
// "FocusDisable") shows its whole fallback chain.
TEST(CheckBoxStates, EachFlagCombinationPlaysItsStateThroughTheFallbacks) {
  // asked is the exact state requested first, followed by each fallback in turn until one the part
  // knows.
  struct Case {
    bool checked, enabled, focused, hovered;
    Strings asked;
  } cases[] = {
      {true, true, true, true, {"FocusCheckHover", "NormalCheckHover", "NormalCheck"}},
      {true, true, true, false, {"FocusCheck", "NormalCheck"}},
      {true, true, false, true, {"NormalCheckHover", "NormalCheck"}},
      {true, true, false, false, {"NormalCheck"}},
      {true, false, true, true, {"FocusCheckDisable", "FocusCheck", "NormalCheck"}},
      {true, false, false, false, {"NormalCheckDisable", "NormalCheck"}},
      {false, true, true, true, {"FocusHover"}},
      {false, true, true, false, {"Focus"}},
      {false, true, false, true, {"NormalHover"}},
      {false, true, false, false, {"Normal"}},
      {false, false, true, false, {"FocusDisable", "NormalDisable"}},
      {false, false, false, true, {"NormalDisable"}},
  };
  for (const Case& c : cases) {
    TestCheckBox box(nullptr);
    // The test drops its own reference at once, so the part stays reachable only through the box.
    test::StateLog* part = new test::StateLog(&box);
    part->drop();
    // These six are the only states the part knows. For example, "FocusCheckHover" is missing, so
    // the request falls back to "NormalCheckHover" (also missing) and then to "NormalCheck", which
    // exists.
    for (const char* name : {"Normal", "Focus", "NormalDisable", "NormalHover", "FocusHover", "NormalCheck"})
      part->give(name);
    box.setFlags(c.enabled, c.focused, c.hovered);
    box.setIsChecked(c.checked);
    // The four flags are printed as digits to name the failing case.
    EXPECT_EQ(part->asked, c.asked) << c.checked << c.enabled << c.focused << c.hovered;
  }
}

TEST(CheckBoxStates, DisabledBoxIgnoresHoverButReplaysItsStateOnFocus) {
  TestCheckBox box(nullptr);
  test::StateLog* part = new test::StateLog(&box);
  part->drop();
  // Hover alone: with focus on hover the focus change would replay the state.
  box.setIsFocusOnHover(false);
  box.setIsChecked(true);
  box.setEnabled(false);
  // Clearing here leaves only the requests made by the hover change.
  part->asked.clear();
  box.setHovered(true);
  EXPECT_TRUE(part->asked.empty());
  box.setFocused(true);
  ASSERT_FALSE(part->asked.empty());
  // front() is the exact state asked for, before any fallback.
  EXPECT_EQ(part->asked.front(), "FocusCheckDisable");

  box.setEnabled(true);
  part->asked.clear();
  box.setHovered(false);
  // Enabled, focused and checked, losing the hover asks for this state first.
  EXPECT_EQ(part->asked.front(), "FocusCheckKillHover");
}

TEST(CheckBoxFile, WritesIsCheckedOnlyWhenCheckedAndShowsItWhenRead) {
  CCheckBoxNode box(nullptr, nullptr, nullptr);
  EXPECT_TRUE(box.getIsFocusOnHover());
  CPropertyCollection plain;
  box.serialize(plain);
  // An unchecked box writes no key at all.
  EXPECT_FALSE(plain.hasProperty("IsChecked"));

  test::StateLog* part = new test::StateLog(&box);
  part->drop();
  CPropertyCollection file;
  file.setBool("IsChecked", true);
  box.deserialize(file);
  EXPECT_TRUE(box.getIsChecked());
  // This is the same first request as the table's checked, enabled, unfocused, unhovered case.
  EXPECT_EQ(part->asked.front(), "NormalCheck");
  CPropertyCollection written;
  box.serialize(written);
  EXPECT_TRUE(written.getBool("IsChecked"));
}

class CheckBoxTest : public test::ControlsFixture {
protected:
  void SetUp() override {
    ControlsFixture::SetUp();
    box = new CCheckBoxNode(nullptr, scene, nullptr);
    box->setName(nameId("Music"));
    box->setPosition(vector3df(50.0f, 50.0f, 0.0f));
    // A 40 x 40 hit area at the box's (50, 50), so a click at (60, 60) falls inside it.
    new test::HitBox(box, "Hit", vector3df(), vector3df(40.0f, 40.0f, 0.0f));
    // Dropping the hit box and then the box leaves their parents holding them; the fixture keeps
    // box only as a borrowed pointer.
    box->getChild(0)->drop();
    box->drop();
    show();
  }
  CCheckBoxNode* box = nullptr;
};

TEST_F(CheckBoxTest, EveryPressTogglesAndTellsTheParent) {
  click(60, 60);
  EXPECT_TRUE(box->getIsChecked());
  click(60, 60);
  EXPECT_FALSE(box->getIsChecked());
  // Each press sends one type-68 event to the scene.
  EXPECT_EQ(log->only({68}), (Strings{"68", "68"}));

  // Setting the value from code sends no event, even after settle() delivers anything queued, and
  // repeating the same value sends none either.
  box->setIsChecked(true);
  box->setIsChecked(true);
  settle();
  EXPECT_EQ(log->only({68}).size(), 2u);
}

}  // namespace
