// The input script's lines: what each step reads as, and the first bad line named.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/level/LevelScript.h"

namespace game::test {
namespace {

TEST(LevelScript, ReadsEachKindOfStep) {
  // A comment line and a blank line give no steps, so the first press carries line number 3; its
  // trailing comment is removed before the words are read.
  const LevelScript script = parseLevelScript(
      "# a comment\n"
      "\n"
      "press 240,50   # the cloud button\n"
      "drag cloud@400,150 to cloud@400,150\n"
      "drag rain@773,538 to 510,360\n"
      "wait 9000\n");
  ASSERT_EQ(script.error, "");
  ASSERT_EQ(script.steps.size(), 4u);
  EXPECT_EQ(script.steps[0].kind, ScriptStep::Press);
  EXPECT_EQ(script.steps[0].line, 3);
  EXPECT_EQ(script.steps[0].from.x, 240.0f);
  EXPECT_EQ(script.steps[0].from.y, 50.0f);
  EXPECT_EQ(script.steps[1].kind, ScriptStep::Drag);
  // A drag may name a weather at both ends, while a plain point, such as step 2's target, leaves
  // weather empty.
  EXPECT_EQ(script.steps[1].from.weather, "cloud");
  EXPECT_EQ(script.steps[1].to.weather, "cloud");
  EXPECT_EQ(script.steps[2].from.weather, "rain");
  EXPECT_EQ(script.steps[2].from.x, 773.0f);
  EXPECT_EQ(script.steps[2].to.weather, "");
  EXPECT_EQ(script.steps[2].to.y, 360.0f);
  EXPECT_EQ(script.steps[3].kind, ScriptStep::Wait);
  EXPECT_EQ(script.steps[3].ms, 9000u);
}

// A bad line stops the reading: no steps, and the line with its number.
TEST(LevelScript, NamesTheFirstBadLine) {
  // Bounds are inclusive on the 1366 x 768 canvas, a press may not name a weather, a drag needs
  // the word "to" and a non-empty name before '@', and a wait takes 1 to 600000 with no suffix.
  const struct {
    const char* line;
    bool ok;
  } cases[] = {
      {"press 0,0", true},           {"press 1366,768", true},       {"press 1367,10", false},
      {"press 10,769", false},       {"press -1,10", false},         {"press 10", false},
      {"press ,10", false},          {"press 10,", false},           {"press 10,2x", false},
      {"press sun@10,10", false},    {"press 1,1 2,2", false},       {"drag 1,1 to 2,2", true},
      {"drag 1,1 2,2", false},       {"drag 1,1 onto 2,2", false},   {"drag @1,1 to 2,2", false},
      {"drag sun@1,1 to rain@2,2", true}, {"wait 1", true},          {"wait 600000", true},
      {"wait 600001", false},        {"wait 0", false},              {"wait -5", false},
      {"wait 5ms", false},           {"hold 1,1", false},
  };
  for (const auto& c : cases) {
    const LevelScript script = parseLevelScript(std::string("wait 10\n") + c.line + "\n");
    if (c.ok) {
      EXPECT_EQ(script.error, "") << c.line;
      EXPECT_EQ(script.steps.size(), 2u) << c.line;
    } else {
      EXPECT_EQ(script.error, std::string("line 2: ") + c.line);
      EXPECT_TRUE(script.steps.empty()) << c.line;
    }
  }
}

TEST(LevelScript, LevelsWithoutAScriptHaveNoSteps) {
  // Level 999 has no script file, so the reader returns the empty default: no steps and no error.
  const LevelScript script = readLevelScript(RAINHOLM_LEVELS_DIR, 999);
  EXPECT_TRUE(script.steps.empty());
  EXPECT_EQ(script.error, "");
}

// The first level's script reads cleanly and ends on a press, the harvest that wins it.
TEST(LevelScript, TheFirstLevelsScriptReads) {
  // The first level's script is read from the real levels folder; it must parse, and its last step
  // must be a press.
  const LevelScript script = readLevelScript(RAINHOLM_LEVELS_DIR, 1);
  ASSERT_EQ(script.error, "");
  ASSERT_FALSE(script.steps.empty());
  EXPECT_EQ(script.steps.back().kind, ScriptStep::Press);
}

}  // namespace
}  // namespace game::test
