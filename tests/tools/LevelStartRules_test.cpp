// contentcheck's rule on a level's start: a money or energy task the start amount already meets
// is caught at its line, one a coin short is not, and the game's own levels start with none.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/tools/ToolTestSupport.h"
#include "tools/contentcheck/LevelStartRules.h"

namespace quarl::test {
namespace {

using tools::ContentProblem;

// A level file with these start values (none when empty) and one task.
std::string levelFile(const std::string& money, const std::string& energy, const std::string& type,
                      const std::string& value) {
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Level>\n\t<Properties>\n";
  if (!money.empty()) text += "\t\t<float Name=\"StartMoney\" Value=\"" + money + "\" />\n";
  if (!energy.empty()) text += "\t\t<float Name=\"StartEnergy\" Value=\"" + energy + "\" />\n";
  return text + "\t</Properties>\n\t<Objectives>\n\t\t<Objective Type=\"upgradeGrape\" Value=\"0\" InfoStr=\"g\" />\n"
                "\t\t<Objective Type=\"" + type + "\" Value=\"" + value + "\" InfoStr=\"t\" />\n\t</Objectives>\n</Level>\n";
}

std::vector<ContentProblem> check(int level, const std::string& text) {
  TempDir dir;
  std::filesystem::create_directories(dir.file("scenes"));
  EXPECT_TRUE(writeFileBytes(dir.file("scenes/LevelConfiguration" + std::to_string(level) + ".xml"), text));
  std::vector<ContentProblem> problems;
  tools::checkLevelStarts(dir.path(), problems);
  return problems;
}

TEST(LevelStartRules, ATaskTheStartMeetsIsCaughtAndOneJustAboveItPasses) {
  const struct {
    const char* what;
    int level;
    std::string money, energy, type, value;
    const char* message;  // nullptr: no problem
  } cases[] = {
      {"money equal to the task", 1, "800", "200", "money", "800", "the money task is met at the start: the level starts with 800"},
      {"money above the task", 1, "800", "200", "money", "400", "the level starts with 800 (StartMoney), the task asks for 400"},
      {"money a coin short", 1, "799", "200", "money", "800", nullptr},
      {"a fraction of a coin does not count", 40, "799.9", "0", "money", "800", nullptr},
      {"energy equal to the task", 40, "0", "300", "energy", "300", "the energy task is met at the start"},
      {"energy a unit short", 40, "5000", "299", "energy", "300", nullptr},
      {"no start money against a task of none", 2, "", "", "money", "0", "the level starts with 0 (StartMoney)"},
      // The game drops a money or energy task whose goal is no finite number of 0 or more, or
      // whose text reads as no number: no task is met then. It reads the rest as its float
      // reader does.
      {"a negative task is dropped", 2, "0", "0", "energy", "-5", nullptr},
      {"a task of no number is dropped", 2, "0", "0", "money", "nan", nullptr},
      {"an infinite task is dropped", 2, "0", "0", "money", "inf", nullptr},
      {"a task after a blank is dropped", 2, "1000", "0", "money", " 5", nullptr},
      {"a task of minus none asks for none", 2, "0", "0", "energy", "-0", "the task asks for 0"},
      {"a task read up to its first letter", 2, "0", "0", "money", "0x10", "the task asks for 0"},
      {"a negative start is none", 2, "-100", "0", "money", "1", nullptr},
      // A start the game reads as no finite number is passed over: the level keeps 0.
      {"infinite start money", 3, "inf", "0", "money", "1", nullptr},
      {"infinite start money against a task of none", 3, "inf", "0", "money", "0", "the level starts with 0 (StartMoney)"},
      {"start energy past the float range", 3, "0", "1e39", "energy", "1", nullptr},
      {"start money the game holds at the largest count", 3, "1e30", "0", "money", "4294967040",
       "the level starts with 4294967295 (StartMoney), the task asks for 4294967040"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<ContentProblem> problems = check(c.level, levelFile(c.money, c.energy, c.type, c.value));
    if (!c.message) {
      EXPECT_TRUE(problems.empty()) << describe(problems);
      continue;
    }
    ASSERT_EQ(problems.size(), 1u) << describe(problems);
    EXPECT_EQ(problems[0].file, "scenes/LevelConfiguration" + std::to_string(c.level) + ".xml");
    EXPECT_EQ(problems[0].line, 9 - static_cast<int>(c.money.empty()) - static_cast<int>(c.energy.empty()));
    EXPECT_NE(problems[0].message.find(c.message), std::string::npos) << problems[0].message;
  }
}

// A start amount of another element type is taken as zero.
TEST(LevelStartRules, AStartOfAnotherTypeIsNone) {
  std::string text = levelFile("800", "0", "money", "1");
  const std::string written = "<float Name=\"StartMoney\"";
  text.replace(text.find(written), written.size(), "<int Name=\"StartMoney\"");
  EXPECT_TRUE(check(1, text).empty()) << describe(check(1, text));
}

TEST(LevelStartRules, GameLevelsStartWithNoTaskMet) {
  std::vector<ContentProblem> problems;
  tools::checkLevelStarts(RAINHOLM_DATA_DIR, problems);
  EXPECT_TRUE(problems.empty()) << describe(problems);
}

}  // namespace
}  // namespace quarl::test
