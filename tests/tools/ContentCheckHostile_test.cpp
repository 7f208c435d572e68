// contentcheck on hostile data folders, made at test time: nesting far past what the game
// reads, numbers that are no finite number, atlas frames past their page, links that loop, and
// files too large to check. Each ends in a report, never a crash or an endless walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <stdexcept>

#include "tests/tools/LevelContentFixture.h"
#include "tests/tools/ToolTestSupport.h"
#include "tools/contentcheck/ContentCheck.h"
#include "tools/contentcheck/ContentFiles_internal.h"
#include "tools/contentcheck/GameContentRules.h"
#include "tools/contentcheck/RuleXmlReader.h"

namespace quarl::test {
namespace {

namespace fs = std::filesystem;
using tools::ContentProblem;
using Files = std::map<std::string, std::string>;

constexpr std::uintmax_t kLimit = 16u << 20;

// A level scene whose nodes nest depth deep, the root included, one start tag a line: the node
// at depth d starts on line d + 1.
std::string nestedScene(int depth) {
  std::string text = std::string(kXmlHeader) + "<SceneNode Type=\"GMainGameScene\">\n";
  text.reserve(text.size() + static_cast<std::size_t>(depth) * 42);
  for (int d = 2; d <= depth; ++d) text += "<SceneNode Type=\"SceneNode\">\n";
  for (int d = 1; d <= depth; ++d) text += "</SceneNode>\n";
  return text;
}

std::string nestingProblem(int depth) {
  return depth <= 256 ? ""
                      : "scenes/Scene1.qscn:258: scene nodes nested 257 deep: the game refuses a scene whose nodes nest "
                        "deeper than 256\n";
}

// The game refuses a scene file whose nodes nest deeper than 256; the level rules of --game walk
// the tree of any depth without recursing.
TEST(ContentCheckHostile, ScenesNestedPastTheGamesLimitAreRefused) {
  for (const int depth : {256, 257, 300, 40000}) {
    SCOPED_TRACE(depth);
    TempDir dir;
    writeFolder(dir.path(), {{"scenes/Scene1.qscn", nestedScene(depth)}});
    EXPECT_EQ(describe(tools::checkDataFolder(dir.path())), nestingProblem(depth));
    const std::vector<ContentProblem> level = tools::checkLevelContent(dir.path());
    EXPECT_FALSE(level.empty());  // the interface and the configuration are missing
    for (const ContentProblem& p : level) EXPECT_NE(p.file, "scenes/Scene1.qscn") << p.message;
  }
}

// A scene whose nodes nest depth deep and whose deepest node holds a sub-scene of the file, on
// line depth + 2.
std::string sceneHolding(int depth, const std::string& file) {
  std::string text = std::string(kXmlHeader) + "<SceneNode Type=\"SceneNode\">\n";
  for (int d = 2; d <= depth; ++d) text += "<SceneNode Type=\"SceneNode\">\n";
  text += "<SceneNode File=\"" + file + "\" />\n";
  for (int d = 1; d <= depth; ++d) text += "</SceneNode>\n";
  return text;
}

std::string partTooDeep(const std::string& holder, int line, const std::string& part, int depth, const std::string& from = "") {
  return holder + ":" + std::to_string(line) + ": sub-scene \"" + part + "\" puts its nodes " + std::to_string(depth) + " deep" + from +
         ": the game refuses a sub-scene whose nodes nest deeper than 256 and leaves it out\n";
}

// The game counts nesting across files: a sub-scene's root lies one below the node holding it,
// and its nodes on from there. Files that include themselves, or load inside 32 others, are
// refused too; the walk ends on loops and never recurses.
TEST(ContentCheckHostile, ScenesNestedPastTheGamesLimitThroughTheirPartsAreRefused) {
  const std::string level = "scenes/Scene1.qscn", part = "scenes/Part.qscn";
  const struct {
    const char* what;
    Files files;
    std::string problems;
  } cases[] = {
      {"a part reaching the limit", {{level, sceneHolding(246, "Part.qscn")}, {part, nestedScene(10)}}, ""},
      {"a part one past it", {{level, sceneHolding(247, "Part.qscn")}, {part, nestedScene(10)}}, partTooDeep(level, 249, part, 257)},
      {"a part 10 deep in a scene 250 deep", {{level, sceneHolding(250, "Part.qscn")}, {part, nestedScene(10)}},
       partTooDeep(level, 252, part, 260)},
      {"a part's part one past it",
       {{level, sceneHolding(200, "Part.qscn")}, {part, sceneHolding(47, "Inner.qscn")}, {"scenes/Inner.qscn", nestedScene(10)}},
       partTooDeep(part, 49, "scenes/Inner.qscn", 257, " (with " + level + " loaded on its own)")},
      {"parts that include each other",
       {{level, sceneHolding(1, "Part.qscn")}, {part, sceneHolding(1, "Scene1.qscn")}},
       part + ":3: sub-scene \"" + level + "\" is loading already (with " + level +
           " loaded on its own): the game refuses a scene file that includes itself and leaves it out\n" + level +
           ":3: sub-scene \"" + part + "\" is loading already (with " + part +
           " loaded on its own): the game refuses a scene file that includes itself and leaves it out\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    writeFolder(dir.path(), c.files);
    EXPECT_EQ(describe(tools::checkDataFolder(dir.path())), c.problems);
  }
  // A chain of files each holding the next: 32 load one inside another, a 33rd is refused.
  for (const int count : {32, 33}) {
    SCOPED_TRACE(count);
    TempDir dir;
    Files files;
    const auto name = [](int k) { return "C" + std::to_string(100 + k) + ".qscn"; };
    for (int k = 0; k < count; ++k) files["scenes/" + name(k)] = k + 1 < count ? sceneHolding(1, name(k + 1)) : nestedScene(1);
    writeFolder(dir.path(), files);
    EXPECT_EQ(describe(tools::checkDataFolder(dir.path())),
              count == 32 ? std::string()
                          : "scenes/C131.qscn:3: sub-scene \"scenes/C132.qscn\" loads inside 32 scene files loading one inside "
                            "another (with scenes/C100.qscn loaded on its own): the game refuses a sub-scene inside 32 or more "
                            "and leaves it out\n");
  }
}

std::string levelConfiguration(const std::string& properties, const std::string& objectives = "") {
  return std::string(kXmlHeader) + "<Level>\n\t<Properties>\n" + properties + "\t</Properties>\n\t<Objectives>\n" +
         objectives + "\t</Objectives>\n</Level>\n";
}

std::string sceneWithProperty(const std::string& property) {
  return std::string(kXmlHeader) + "<SceneNode Type=\"SceneNode\">\n\t<Properties>\n" + property +
         "\t</Properties>\n</SceneNode>\n";
}

// Every number field: as spelled ("nan", "inf", which this tool's own readers would take) and as
// the engine reads it (digits or an exponent past the float range); and the numbers the game
// passes over or refuses as it reads them: goals, prices, weather timings and medal times.
TEST(ContentCheckHostile, NumbersThatAreNoFiniteNumberAreRefused) {
  struct Case {
    const char* what;
    std::string file;
    std::string text;
    std::string problem;  // "" when the value is sound
  };
  const std::string config = "scenes/LevelConfiguration1.xml";
  const std::string game = "scenes/GameConfiguration.xml";
  const std::string scene = "scenes/Part.qscn";
  auto energy = [](const char* value) { return "\t\t<float Name=\"StartEnergy\" Value=\"" + std::string(value) + "\" />\n"; };
  auto scale = [](const char* value) { return "\t\t<vector2d Name=\"Scale\" Value=\"" + std::string(value) + "\" />\n"; };
  auto goal = [](const char* type, const char* value) {
    return "\t\t<Objective Type=\"" + std::string(type) + "\" Value=\"" + value + "\" />\n";
  };
  auto dropped = [](const char* type, const char* value) {
    return "objective \"" + std::string(type) + "\" Value \"" + value + "\" is no finite goal of 0 or more: the game drops the objective\n";
  };
  auto integer = [](const char* key, const char* value) {
    return "\t\t<int Name=\"" + std::string(key) + "\" Value=\"" + value + "\" />\n";
  };
  auto decimal = [](const char* key, const char* value) {
    return "\t\t<float Name=\"" + std::string(key) + "\" Value=\"" + value + "\" />\n";
  };
  const Case cases[] = {
      {"NaN start energy", config, levelConfiguration(energy("nan")),
       config + ":4: float \"StartEnergy\" is \"nan\", which is no finite number: the game passes it over\n"},
      {"infinite start energy", config, levelConfiguration(energy("-Infinity")),
       config + ":4: float \"StartEnergy\" is \"-Infinity\", which is no finite number: the game passes it over\n"},
      {"start energy past the float range", config, levelConfiguration(energy("1e39")),
       config + ":4: float \"StartEnergy\" is \"1e39\", which is no finite number: the game passes it over\n"},
      {"largest start energy", config, levelConfiguration(energy("3.4e38")), ""},
      {"int spelled infinite", config, levelConfiguration("\t\t<int Name=\"task1Count\" Value=\"inf\" />\n"),
       config + ":4: int \"task1Count\" is \"inf\", which is no finite number: the game passes it over\n"},
      // A counter's goal that is no finite number of 0 or more drops its objective.
      {"NaN goal", config, levelConfiguration("", goal("money", "NaN")), config + ":6: " + dropped("money", "NaN")},
      {"nan goal", config, levelConfiguration("", goal("collectCorn", "nan")), config + ":6: " + dropped("collectCorn", "nan")},
      {"negative goal", config, levelConfiguration("", goal("energy", "-1")), config + ":6: " + dropped("energy", "-1")},
      {"negative upgrade level", config, levelConfiguration("", goal("upgradeCorn", "-0.5")),
       config + ":6: " + dropped("upgradeCorn", "-0.5")},
      {"goal past every count", config, levelConfiguration("", goal("sellCorn", "5e9")),
       config + ":6: objective \"sellCorn\" can never be completed: no count reaches a goal above 4294967295\n"},
      // The largest float below 2^32; 4294967295 itself reads as 2^32.
      {"goal at the largest count", config, levelConfiguration("", goal("money", "4294967040") + goal("money", "0")), ""},
      // Only counters read "Value".
      {"kind without a goal", config, levelConfiguration("", goal("deleteSwamp", "-1")), ""},
      // Prices and weather timings are whole amounts from 0 to the game's bounds; one outside
      // is passed over.
      {"price one past the bound", game, levelConfiguration(integer("CloudPrice", "100000001")),
       game + ":4: \"CloudPrice\" is 100000001, outside 0 to 100000000: the game passes it over\n"},
      {"negative price", game, levelConfiguration(integer("mineEnergyPrice", "-1")),
       game + ":4: \"mineEnergyPrice\" is -1, outside 0 to 100000000: the game passes it over\n"},
      {"prices at the bounds", game, levelConfiguration(integer("hummerPrice", "100000000") + integer("SunPrice", "0")), ""},
      {"negative timing", game, levelConfiguration(integer("Farm1WeatherTiming", "-5")),
       game + ":4: \"Farm1WeatherTiming\" is -5, outside 0 to 86400000: the game passes it over\n"},
      {"timing at the int's end", game, levelConfiguration(integer("Farm4WeatherTiming", "2147483647")),
       game + ":4: \"Farm4WeatherTiming\" is 2147483647, outside 0 to 86400000: the game passes it over\n"},
      {"timing past the int's end", game, levelConfiguration(integer("Farm2WeatherTiming", "2147483648")),
       game + ":4: int \"Farm2WeatherTiming\" is \"2147483648\", which is no number an int holds: the game passes it over\n"},
      {"start money that is no number", config, levelConfiguration(decimal("StartMoney", "abc")),
       config + ":4: float \"StartMoney\" is \"abc\", which is no number the game reads: the game passes it over\n"},
      {"start money written with a sign the reader skips", config, levelConfiguration(decimal("StartMoney", "+5")),
       config + ":4: float \"StartMoney\" is \"+5\", which is no number the game reads: the game passes it over\n"},
      {"timings at the bounds", game, levelConfiguration(integer("Farm3WeatherTiming", "86400000") + integer("Farm2WeatherTiming", "0")),
       ""},
      // Medal times outside 0 to one day are passed over, each keeping its default: the order is
      // that of the defaults then.
      {"gold far below zero", config, levelConfiguration(decimal("LevelTimingGold", "-3e38")),
       config + ":4: \"LevelTimingGold\" is -3e38, outside 0 to 86400000 ms: the game passes it over and keeps 60000\n"},
      {"bronze far past a day", config, levelConfiguration(decimal("LevelTiming", "3e38")),
       config + ":4: \"LevelTiming\" is 3e38, outside 0 to 86400000 ms: the game passes it over and keeps 360000\n"},
      // The float after 86400000; 86400001 reads as 86400000.
      {"silver past a day", config, levelConfiguration(decimal("LevelTimingSilver", "86400008")),
       config + ":4: \"LevelTimingSilver\" is 86400008, outside 0 to 86400000 ms: the game passes it over and keeps 100000\n"},
      {"silver passed over below a gold it would follow", config,
       levelConfiguration(decimal("LevelTimingGold", "200000") + decimal("LevelTimingSilver", "-1")),
       config + ":5: \"LevelTimingSilver\" is -1, outside 0 to 86400000 ms: the game passes it over and keeps 100000\n" +
           config + ":5: medal times must increase: gold 200000 < silver 100000 < bronze 360000\n"},
      // A mark passed over keeps its default only up to the file's own marks for lower medals.
      {"gold passed over above the file's lower marks", config,
       levelConfiguration(decimal("LevelTimingGold", "-5") + decimal("LevelTimingSilver", "1") + decimal("LevelTiming", "2")),
       config + ":4: \"LevelTimingGold\" is -5, outside 0 to 86400000 ms: the game passes it over and keeps 1\n" +
           config + ":6: medal times must increase: gold 1 < silver 1 < bronze 2\n"},
      {"silver passed over above the file's bronze", config,
       levelConfiguration(decimal("LevelTimingGold", "1") + decimal("LevelTimingSilver", "1e12") + decimal("LevelTiming", "2")),
       config + ":5: \"LevelTimingSilver\" is 1e12, outside 0 to 86400000 ms: the game passes it over and keeps 2\n" +
           config + ":6: medal times must increase: gold 1 < silver 2 < bronze 2\n"},
      {"bronze at a whole day", config, levelConfiguration(decimal("LevelTiming", "86400000")), ""},
      {"bronze just past a day reads as a whole day", config, levelConfiguration(decimal("LevelTiming", "86400001")), ""},
      {"gold at zero", config, levelConfiguration(decimal("LevelTimingGold", "0")), ""},
      {"NaN scale", scene, sceneWithProperty(scale("1;nan")),
       scene + ":4: vector2d \"Scale\" is \"1;nan\", which is no finite number\n"},
      {"scale past the float range", scene, sceneWithProperty(scale("1;2e40")),
       scene + ":4: vector2d \"Scale\" is \"1;2e40\", which is no finite number\n"},
      {"sound scale", scene, sceneWithProperty(scale("1.5;-2")), ""},
      {"NaN position depth", scene, sceneWithProperty("\t\t<vector3d Name=\"Position\" Value=\"1;2;nan\" />\n"),
       scene + ":4: vector3d \"Position\" is \"1;2;nan\", which is no finite number\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    writeFolder(dir.path(), {{c.file, c.text}});
    EXPECT_EQ(describe(tools::checkDataFolder(dir.path())), c.problem);
  }
}

// The page's pixel size comes from its PNG header; a frame reaching past it would show whatever
// the page's neighbours in memory hold.
TEST(ContentCheckHostile, AtlasFramesStayInsideTheirPage) {
  struct Frame {
    const char* name;
    const char* rectangle;
    const char* problem;  // "" when the frame is sound
  };
  const Frame frames[] = {
      {"whole", "0,0,16,8", ""},
      {"corner", "15,7,16,8", ""},
      {"wide", "0,0,17,8", "(0,0 - 17,8) leaves its page P.png of 16 x 8 pixels"},
      {"tall", "8,4,16,9", "(8,4 - 16,9) leaves its page P.png of 16 x 8 pixels"},
      {"left", "-1,0,4,4", "(-1,0 - 4,4) leaves its page P.png of 16 x 8 pixels"},
      {"endless", "0,0,1e39,8", ": \"r\" is \"0,0,1e39,8\", which holds no finite number"},
  };
  TempDir dir;
  std::string collection = std::string(kXmlHeader) + "<AtlasTextureCollection>\n\t<a f=\"P.png\" />\n";
  std::string expected;
  int line = 4;
  for (const Frame& f : frames) {
    collection += "\t<t n=\"" + std::string(f.name) + "\" i=\"0\" r=\"" + f.rectangle + "\" />\n";
    if (*f.problem)
      expected += "atlases/A.xml:" + std::to_string(line) + ": frame \"" + f.name + "\"" + (f.problem[0] == ':' ? "" : " ") +
                  f.problem + (f.problem[0] == ':' ? "" : "; the game leaves the frame out") + "\n";
    ++line;
  }
  writeFolder(dir.path(), {{"atlases/A.xml", collection + "</AtlasTextureCollection>\n"}});
  ASSERT_TRUE(savePng(dir.file("atlases/P.png"), 16, 8, [](u32, u32) { return SColor(255, 1, 2, 3); }));
  EXPECT_EQ(describe(tools::checkDataFolder(dir.path())), expected);
}

// The engine reads a frame's numbers as floats and truncates them to pixels; a number no pixel
// position (an int) holds makes the game leave the frame out. Each such frame is one line of its file, saying
// what the game reads; the page's own edge is the last pixel a frame may reach.
TEST(ContentCheckHostile, AtlasFramesPastThePixelRangeAreReported) {
  const struct {
    const char* rectangle;
    const char* index;
    std::string problem;  // "" when the frame is sound
  } frames[] = {
      {"0,0,16,8", "0", ""},
      {"0,0,17,8", "0", " (0,0 - 17,8) leaves its page P.png of 16 x 8 pixels; the game leaves the frame out"},
      {"0,0,16,9", "0", " (0,0 - 16,9) leaves its page P.png of 16 x 8 pixels; the game leaves the frame out"},
      // The largest float below 2^31 is a pixel; 2147483647 reads as 2^31, which is none.
      {"2,2,2147483520,8", "0",
       " (2,2 - 2147483520,8) leaves its page P.png of 16 x 8 pixels; the game leaves the frame out"},
      {"2,2,2147483647,533", "0",
       ": \"r\" is \"2,2,2147483647,533\", which the game reads as 2,2,2147483648,533, past the pixel range "
       "(-2147483648 to 2147483647); the game leaves the frame out"},
      {"2,2,2147483648,533", "0",
       ": \"r\" is \"2,2,2147483648,533\", which the game reads as 2,2,2147483648,533, past the pixel range "
       "(-2147483648 to 2147483647); the game leaves the frame out"},
      {"2,2,4294967297,533", "0",
       ": \"r\" is \"2,2,4294967297,533\", which the game reads as 2,2,4294967296,533, past the pixel range "
       "(-2147483648 to 2147483647); the game leaves the frame out"},
      {"-2147483649,0,4,4", "0",
       " (-2147483648,0 - 4,4) leaves its page P.png of 16 x 8 pixels; the game leaves the frame out"},
      // A page number past the int is held at its end, a page that is not listed.
      {"0,0,4,4", "4294967296", " names page 4294967296 of 1 pages listed before it; it is skipped"},
  };
  std::string collection = std::string(kXmlHeader) + "<AtlasTextureCollection>\n\t<a f=\"P.png\" />\n";
  std::string expected;
  int line = 4;
  for (const auto& f : frames) {
    const std::string name = "f" + std::to_string(line);
    collection += "\t<t n=\"" + name + "\" i=\"" + f.index + "\" r=\"" + f.rectangle + "\" />\n";
    if (!f.problem.empty()) expected += "atlases/A.xml:" + std::to_string(line) + ": frame \"" + name + "\"" + f.problem + "\n";
    ++line;
  }
  TempDir dir;
  writeFolder(dir.path(), {{"atlases/A.xml", collection + "</AtlasTextureCollection>\n"}});
  ASSERT_TRUE(savePng(dir.file("atlases/P.png"), 16, 8, [](u32, u32) { return SColor(255, 1, 2, 3); }));
  EXPECT_EQ(describe(tools::checkDataFolder(dir.path())), expected);
}

// A level scene that names an emitter file it lacks: one problem of the level rules for each.
std::string sceneNamingNoEmitter() {
  return sceneWithProperty("\t\t<string Name=\"EmitterName\" Value=\"none.xml\" />\n");
}

// Links are made with real symlinks: loops of links, and links to a folder that holds them.
// Each is reported and the walk ends; a link to a folder elsewhere in the data folder is fine.
TEST(ContentCheckHostile, LinksThatLoopAreReportedAndTheWalkEnds) {
  TempDir dir;
  writeFolder(dir.path(), {{"scenes/deeper/Part.qscn", sceneWithProperty("")}});
  fs::create_symlink("loop", dir.file("loop"));
  fs::create_symlink("b", dir.file("a"));
  fs::create_symlink("a", dir.file("b"));
  fs::create_symlink("..", dir.file("scenes/up"));
  fs::create_symlink("../../scenes", dir.file("scenes/deeper/back"));
  fs::create_symlink("scenes/deeper", dir.file("linked"));
  EXPECT_EQ(describe(tools::checkDataFolder(dir.path())),
            "a:0: a link that loops; it names nothing\n"
            "b:0: a link that loops; it names nothing\n"
            "loop:0: a link that loops; it names nothing\n"
            "scenes/deeper/back:0: a linked folder that holds its own link: a walk through it would never end\n"
            "scenes/up:0: a linked folder that holds its own link: a walk through it would never end\n");

  // The level rules walk on past a link that loops, wherever the folder lists it.
  TempDir level;
  Files files;
  for (int i = 0; i < 24; ++i) files["scenes/S" + std::to_string(100 + i) + ".qscn"] = sceneNamingNoEmitter();
  writeFolder(level.path(), files);
  fs::create_symlink("Loop.qscn", level.file("scenes/Loop.qscn"));
  const std::vector<ContentProblem> problems = tools::checkLevelContent(level.path());
  EXPECT_EQ(std::count_if(problems.begin(), problems.end(),
                          [](const ContentProblem& p) { return p.message.find("names no emitter file") != std::string::npos; }),
            24)
      << describe(problems);
}

// The game's rules read the level files by name; one above the limit is refused by its size,
// before a byte of it is read. Sparse files cost no disk.
TEST(ContentCheckHostile, LevelFilesAboveTheLimitAreNotRead) {
  for (const std::uintmax_t size : {kLimit, kLimit + 1}) {
    SCOPED_TRACE(size);
    TempDir dir;
    // No snowButton: a problem only when the file is read.
    writeFolder(dir.path(), {{"scenes/LevelConfiguration1.xml", levelConfigurationText("")}});
    fs::resize_file(dir.file("scenes/LevelConfiguration1.xml"), size);
    const std::vector<ContentProblem> problems = tools::checkLevelContent(dir.path());
    const bool read = std::any_of(problems.begin(), problems.end(), [](const ContentProblem& p) {
      return p.file == "scenes/LevelConfiguration1.xml" && p.message.find("snowButton") != std::string::npos;
    });
    EXPECT_EQ(read, size <= kLimit) << describe(problems);
  }
}

// The program itself, as a user runs it with --game on each hostile folder: a report and status 1.
TEST(ContentCheckHostile, ProgramReportsEachHostileFolderAndExitsOne) {
  struct Case {
    const char* what;
    Files files;
    std::string message;
  };
  const Case cases[] = {
      {"nested 40000 deep", {{"scenes/Scene1.qscn", nestedScene(40000)}}, "Scene1.qscn:258: scene nodes nested 257 deep"},
      {"nested 300 deep", {{"scenes/Scene1.qscn", nestedScene(300)}}, "Scene1.qscn:258: scene nodes nested 257 deep"},
      {"NaN start energy",
       {{"scenes/LevelConfiguration1.xml", levelConfiguration("\t\t<float Name=\"StartEnergy\" Value=\"nan\" />\n")}},
       "LevelConfiguration1.xml:4: float \"StartEnergy\" is \"nan\", which is no finite number"},
      {"NaN scale",
       {{"scenes/Scene1.qscn", sceneWithProperty("\t\t<vector2d Name=\"Scale\" Value=\"nan;1\" />\n")}},
       "Scene1.qscn:4: vector2d \"Scale\" is \"nan;1\", which is no finite number"},
      {"frame past its page",
       {{"atlases/A.xml", std::string(kXmlHeader) + "<AtlasTextureCollection>\n\t<a f=\"P.png\" />\n"
                                                    "\t<t n=\"x\" i=\"0\" r=\"0,0,16,9\" />\n</AtlasTextureCollection>\n"}},
       "A.xml:4: frame \"x\" (0,0 - 16,9) leaves its page P.png of 16 x 8 pixels"},
      {"level whose only objective is refused",
       {{"scenes/LevelConfiguration1.xml", levelConfiguration("", "\t\t<Objective Type=\"money\" Value=\"-1\" />\n")}},
       "LevelConfiguration1.xml:6: objective \"money\" Value \"-1\" is no finite goal of 0 or more"},
      {"link loop", {}, "scenes/up:0: a linked folder that holds its own link"},
      {"level configuration above the limit", {{"scenes/LevelConfiguration1.xml", levelConfigurationText()}},
       "LevelConfiguration1.xml:0: is 16777217 bytes; files above 16777216 bytes are not checked"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    writeFolder(dir.path(), c.files);
    fs::create_directories(dir.file("scenes"));
    if (c.files.count("atlases/A.xml")) {
      ASSERT_TRUE(savePng(dir.file("atlases/P.png"), 16, 8, [](u32, u32) { return SColor(255, 1, 2, 3); }));
    }
    if (c.files.empty()) fs::create_symlink("..", dir.file("scenes/up"));
    if (c.files.count("scenes/LevelConfiguration1.xml") && c.message.find("bytes") != std::string::npos)
      fs::resize_file(dir.file("scenes/LevelConfiguration1.xml"), kLimit + 1);
    const ToolRun run = runTool(QUARL_CONTENTCHECK, {"--game", dir.path()});
    EXPECT_EQ(run.status, 1) << run.err.substr(0, 2000);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err.substr(0, 2000);
  }
}

// The game's own interface scene, broken as an editor might leave it: cut in half, and with a
// group that lost its name. The program reports the file and exits 1; none of its rules ends it.
TEST(ContentCheckHostile, BrokenInterfaceScenesAreReportedNeverAnAbort) {
  const std::string whole = readFileBytes(std::string(RAINHOLM_DATA_DIR) + "/scenes/GameInterfaceScene.qscn");
  const std::string named = "<string Name=\"Name\" Value=\"podl_weather\" />";
  const std::size_t at = whole.find(named);
  ASSERT_NE(at, std::string::npos);
  std::string unnamed = whole;
  unnamed.replace(at, named.size(), "<string Value=\"podl_weather\" />");
  const struct {
    const char* what;
    std::string text;
  } cases[] = {{"cut in half", whole.substr(0, whole.size() / 2)}, {"a group without a name", unnamed}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    writeFolder(dir.path(), {{"scenes/GameInterfaceScene.qscn", c.text}});
    const ToolRun run = runTool(QUARL_CONTENTCHECK, {"--game", dir.path()});
    EXPECT_EQ(run.status, 1) << run.err.substr(0, 2000);
    EXPECT_EQ(run.err.find("terminate"), std::string::npos) << run.err.substr(0, 2000);
    EXPECT_EQ(run.err.find("could not be checked"), std::string::npos) << run.err.substr(0, 2000);
    EXPECT_NE(run.err.find("/scenes/GameInterfaceScene.qscn:"), std::string::npos) << run.err.substr(0, 2000);
  }
}

// Whatever a rule lets out becomes one problem of the file it checks, after the problems it found
// before; the rules after it still run.
TEST(ContentCheckHostile, ARuleThatThrowsBecomesAProblemOfItsFile) {
  std::vector<ContentProblem> problems;
  tools::runRule("scenes/A.qscn", problems, [&] {
    problems.push_back({"scenes/A.qscn", 3, "found first"});
    throw std::out_of_range("map::at");
  });
  tools::runRule("scenes/B.qscn", problems, [] { throw 7; });
  tools::runRule("scenes/C.qscn", problems, [&] { problems.push_back({"scenes/C.qscn", 1, "still checked"}); });
  EXPECT_EQ(describe(problems),
            "scenes/A.qscn:3: found first\n"
            "scenes/A.qscn:0: could not be checked to its end: map::at\n"
            "scenes/B.qscn:0: could not be checked to its end\n"
            "scenes/C.qscn:1: still checked\n");
}

// The rules' trees are freed without recursing: a file may nest elements far deeper than the
// stack holds frames (here 200000 deep, read by the engine's reader), and a recursive free would
// overflow it.
TEST(ContentCheckHostile, TreesNestedFarPastTheStackAreFreed) {
  constexpr int kDepth = 200000;
  std::string text = std::string(kXmlHeader);
  text.reserve(text.size() + kDepth * 8);
  for (int d = 0; d < kDepth; ++d) text += "<e>";
  for (int d = 0; d < kDepth; ++d) text += "</e>";
  TempDir dir;
  writeFolder(dir.path(), {{"deep.xml", text}});
  std::unique_ptr<tools::RuleXmlNode> tree = tools::readRuleXmlTree(dir.path(), "deep.xml");
  ASSERT_TRUE(tree);
  int depth = 1;
  for (const tools::RuleXmlNode* node = tree.get(); !node->children.empty(); node = node->children.front().get()) ++depth;
  EXPECT_EQ(depth, kDepth);
  tree.reset();
}

}  // namespace
}  // namespace quarl::test
