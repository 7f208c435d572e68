// contentcheck's rules on what a level may ask of the game: each fault caught at its file and
// line, each rule's edge passing on its clean side, and the tool naming a level file that is a
// folder instead of aborting.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "tests/tools/LevelContentFixture.h"
#include "tests/tools/ToolTestSupport.h"
#include "tools/contentcheck/LevelLimitRules.h"

namespace quarl::test {
namespace {

namespace fs = std::filesystem;
using tools::ContentProblem;

// Every configuration built below carries this snowButton property first, ahead of whatever
// properties the caller adds.
const char* kSnow = "\t\t<int Name=\"snowButton\" Value=\"0\" />\n";

// Builds one Objective entry at a list entry's indent, with InfoStr fixed to "t" and Value
// defaulting to "1", so most cases pass only a type; objective("money", "-1") gives Type="money"
// Value="-1" InfoStr="t".
std::string objective(const std::string& type, const std::string& value = "1") {
  return "\t\t<Objective Type=\"" + type + "\" Value=\"" + value + "\" InfoStr=\"t\" />\n";
}

// Level 2's configuration with extra properties and the objectives given (raw XML after the
// Properties element: the Objectives element is the caller's).
std::string configuration(const std::string& properties, const std::string& tail) {
  // The tail follows the closing Properties tag as raw text, so a tail of "" yields a Level with
  // no Objectives element at all, which is the shape the "no objective list" case needs.
  return std::string(kXmlHeader) + "<Level>\n\t<Properties>\n" + kSnow + properties + "\t</Properties>\n" + tail + "</Level>\n";
}

// Wraps entries that are already indented and newline-ended; an empty list gives an open and a
// close tag with nothing between, unlike the self-closing form the cases write by hand.
std::string objectives(const std::string& list) { return "\t<Objectives>\n" + list + "\t</Objectives>\n"; }

// Level 2's field: each group with its buildings' templates.
std::string field(const std::vector<std::pair<std::string, std::vector<std::string>>>& groups) {
  // The root is a GMainGameScene holding one SceneNode named "Scene"; each group becomes a
  // ControlNode child of that node.
  std::string text = std::string(kXmlHeader) +
                     "<SceneNode Type=\"GMainGameScene\">\n"
                     "\t<SceneNode Type=\"SceneNode\">\n"
                     "\t\t<Properties><string Name=\"Name\" Value=\"Scene\" /></Properties>\n";
  // Groups come out in the vector's order, and a group with no looks still gets its named node
  // with nothing under it, as the "upgrade with an empty group" case needs.
  for (const auto& [group, looks] : groups) {
    text += "\t\t<SceneNode Type=\"ControlNode\">\n\t\t\t<Properties><string Name=\"Name\" Value=\"" + group + "\" /></Properties>\n";
    // The counter restarts for each group and is pre-incremented, so the buildings in every group
    // are named b1, b2 and so on.
    int n = 0;
    for (const std::string& look : looks)
      text += "\t\t\t<SceneNode Type=\"ControlNode\">\n\t\t\t\t<Properties><string Name=\"Name\" Value=\"b" + std::to_string(++n) +
              "\" />\n\t\t\t\t\t<string Name=\"TemplateName\" Value=\"" + look + "\" /></Properties>\n\t\t\t</SceneNode>\n";
    text += "\t\t</SceneNode>\n";
  }
  // Closes the "Scene" node and then the root, the two nodes opened before the loop.
  return text + "\t</SceneNode>\n</SceneNode>\n";
}

// One vector3d property for the game configuration: the key names a building row and the value
// holds three numbers joined by ';', as in row("CornFarm1", "0;0;0").
std::string row(const std::string& key, const std::string& value) {
  return "\t\t<vector3d Name=\"" + key + "\" Value=\"" + value + "\" />\n";
}

// These folder-relative paths are both the keys of LevelFiles and the file names that
// ContentProblem::file is compared against.
const std::string kConfig = "scenes/LevelConfiguration2.xml";
const std::string kScene = "scenes/Scene2.qscn";
const std::string kGame = "scenes/GameConfiguration.xml";

// The clean level folder with level 2: a corn farm and a sun station, a money task.
LevelFiles levelTwo(const std::string& config = configuration("", objectives(objective("money"))),
                    const std::string& scene = field({{"cornFarms", {"cornfarm1"}}, {"sunStations", {"sunstation1"}}})) {
  // Starts from the clean folder, which the first edge case shows gives no problem, so any problem
  // a case reports comes from the files it replaced.
  LevelFiles files = cleanLevelFiles();
  files[kConfig] = config;
  files[kScene] = scene;
  return files;
}

// Each call writes into its own fresh TempDir, so no case sees another case's files.
std::vector<ContentProblem> checkLimits(const LevelFiles& files) {
  TempDir dir;
  writeFolder(dir.path(), files);
  return tools::checkLevelLimits(dir.path());
}

// Each case builds a folder with one fault and expects exactly that problem, in the named file and
// at the line where the case's marker sits.
TEST(LevelLimitRules, EachFaultIsCaughtAtItsFileAndLine) {
  const struct {
    const char* what;
    LevelFiles files;
    std::string file;
    std::string marker;  // the problem's line is the marker's line in the file; "" for line 0
    std::string message;
  } cases[] = {
      {"unknown objective type", levelTwo(configuration("", objectives(objective("money") + objective("noSuchObjective")))),
       kConfig, "noSuchObjective", "objective type \"noSuchObjective\" is none the game knows"},
      {"objective type in another letter case", levelTwo(configuration("", objectives(objective("money") + objective("Money")))),
       kConfig, "\"Money\"", "objective type \"Money\""},
      {"empty objective list", levelTwo(configuration("", objectives(""))), kConfig, "<Objectives>",
       "no objective the game knows"},
      {"no objective list", levelTwo(configuration("", "")), kConfig, "<Level>", "no objective the game knows"},
      // Read as the game reads: a later list replaces the first, a self-closing one holds
      // nothing, and objectives outside a list are not read.
      {"a second, empty list", levelTwo(configuration("", objectives(objective("money")) + "\t<Objectives>\n\t</Objectives>\n")),
       kConfig, "\t<Objectives>\n\t</Objectives>", "no objective the game knows"},
      {"self-closing list", levelTwo(configuration("", "\t<Objectives />\n")), kConfig, "<Objectives />",
       "no objective the game knows"},
      {"self-closing list before loose objectives", levelTwo(configuration("", "\t<Objectives />\n" + objective("money"))),
       kConfig, "<Objectives />", "no objective the game knows"},
      // A goal the game cannot use drops its objective as an unknown key is dropped.
      {"only objective with a negative goal", levelTwo(configuration("", objectives(objective("money", "-1")))), kConfig,
       "<Objectives>", "no objective the game knows with a goal it can use: the level does not open"},
      {"only objective with a goal that is no number", levelTwo(configuration("", objectives(objective("energy", "nan")))),
       kConfig, "<Objectives>", "no objective the game knows with a goal it can use"},
      {"only objectives with infinite goals",
       levelTwo(configuration("", objectives(objective("money", "1e39") + objective("upgradeCorn", "-inf")))), kConfig,
       "<Objectives>", "no objective the game knows with a goal it can use"},
      {"start count above the bound", levelTwo(configuration("\t\t<int Name=\"StartRainCloudCount\" Value=\"21\" />\n",
                                                             objectives(objective("money")))),
       kConfig, "StartRainCloudCount", "\"StartRainCloudCount\" is 21, above the 20 weathers"},
      {"huge start count", levelTwo(configuration("\t\t<int Name=\"StartWindCount\" Value=\"2000000000\" />\n",
                                                  objectives(objective("money")))),
       kConfig, "StartWindCount", "\"StartWindCount\" is 2000000000"},
      {"upgrade without the building", levelTwo(configuration("", objectives(objective("upgradeGrape")))), kConfig,
       "upgradeGrape", "objective \"upgradeGrape\" can never be completed: scenes/Scene2.qscn places no building in \"grapeFarms\""},
      {"station upgrade without the station", levelTwo(configuration("", objectives(objective("upgradeWindStation")))), kConfig,
       "upgradeWindStation", "places no building in \"windStations\""},
      {"sold crop without its farm", levelTwo(configuration("", objectives(objective("sellMelon")))), kConfig, "sellMelon",
       "places no building in \"melonFarms\""},
      {"upgrade with an empty group",
       levelTwo(configuration("", objectives(objective("upgradeCorn"))), field({{"cornFarms", {}}, {"sunStations", {"sunstation1"}}})),
       kConfig, "upgradeCorn", "places no building in \"cornFarms\""},
      {"farm template above level 4", levelTwo(configuration("", objectives(objective("money"))), field({{"cornFarms", {"cornfarm9"}}})),
       kScene, "cornfarm9", "building template \"cornfarm9\" in \"cornFarms\" is none of cornfarm0 to cornfarm4"},
      {"unknown farm template",
       levelTwo(configuration("", objectives(objective("money"))), field({{"cornFarms", {"cornfarm1", "no_such_template"}}})), kScene,
       "no_such_template", "building template \"no_such_template\""},
      {"another crop's template", levelTwo(configuration("", objectives(objective("money"))), field({{"cornFarms", {"grapefarm1"}}})),
       kScene, "grapefarm1", "building template \"grapefarm1\""},
      {"another station's open look",
       levelTwo(configuration("", objectives(objective("money"))), field({{"sunStations", {"windstation2"}}})), kScene,
       "windstation2", "building template \"windstation2\" in \"sunStations\" is none of sunstation0 to sunstation4"},
      {"negative building row", levelTwo(), kGame, "", ""},  // filled below
      {"building row one past the game's bound", levelTwo(), kGame, "", ""},
      {"building row far past the unsigned range", levelTwo(), kGame, "", ""},
  };
  // The case is taken by copy because the three building-row cases fill in their files, marker and
  // message in this loop; the table itself is left untouched.
  for (auto c : cases) {
    SCOPED_TRACE(c.what);
    const std::string what = c.what;
    // The building-row cases replace the game configuration, not level 2's files: refundPrices()
    // plus one extra row, so that row is the only fault.
    if (what == "negative building row") {
      c.files[kGame] = gameConfigurationText(refundPrices() + row("GrapeFarm2", "-200;-200;-200"));
      c.marker = "GrapeFarm2";
      c.message = "building row \"GrapeFarm2\" is \"-200;-200;-200\"";
    } else if (what == "building row one past the game's bound") {
      // The case's name puts this third value one past the game's bound; the passing edge case
      // uses 100000000 in a row of the same form.
      c.files[kGame] = gameConfigurationText(refundPrices() + row("LightningStation4", "1;1;100000008"));
      c.marker = "LightningStation4";
      c.message = "building row \"LightningStation4\"";
    } else if (what == "building row far past the unsigned range") {
      // 3e38 still fits a float but, as the case's name says, lies far past the unsigned range.
      c.files[kGame] = gameConfigurationText(refundPrices() + row("CornFarm1", "3e38;0;0"));
      c.marker = "CornFarm1";
      c.message = "building row \"CornFarm1\" is \"3e38;0;0\"";
    }
    const std::vector<ContentProblem> problems = checkLimits(c.files);
    // Exactly one problem is expected, so a rule that also flags something else fails the case
    // here.
    EXPECT_EQ(problems.size(), 1u) << describe(problems);
    // Skipping on a wrong count keeps the checks below from reading problems[0] when there is
    // none.
    if (problems.size() != 1) continue;
    EXPECT_EQ(problems[0].file, c.file);
    EXPECT_EQ(problems[0].line, c.marker.empty() ? 0 : lineOf(c.files[c.file], c.marker));
    // Messages are matched as substrings, so each case names only the part of the text it cares
    // about.
    EXPECT_NE(problems[0].message.find(c.message), std::string::npos) << problems[0].message;
  }
}

// Each rule's edge on its clean side.
TEST(LevelLimitRules, ValuesAtTheEdgesPass) {
  // Each case is a folder that sits exactly at a rule's edge and must give no problem at all.
  const struct {
    const char* what;
    LevelFiles files;
  } cases[] = {
      {"clean level folder", cleanLevelFiles()},
      {"start counts at the bound, and below zero",
       levelTwo(configuration("\t\t<int Name=\"StartEmptyCloudCount\" Value=\"20\" />\n"
                              "\t\t<int Name=\"StartSunCount\" Value=\"-5\" />\n",
                              objectives(objective("money"))))},
      // Another element type reads as 0.
      {"start count of another type", levelTwo(configuration("\t\t<float Name=\"StartWindCount\" Value=\"99\" />\n",
                                                               objectives(objective("money"))))},
      // The refused goal is named by the objective rules of every folder; one usable goal opens the level.
      {"a refused goal beside a usable one",
       levelTwo(configuration("", objectives(objective("money", "-1") + objective("energy", "0"))))},
      {"a kind without a goal ignores its Value", levelTwo(configuration("", objectives(objective("buyMine", "nan"))))},
      {"first and last objective keys", levelTwo(configuration("", objectives(objective("sendProduct") + objective("buyMine"))))},
      {"an unknown element beside a known objective", levelTwo(configuration("", objectives("\t\t<Goal Type=\"x\" />\n" + objective("energy"))))},
      {"upgrades of the buildings placed",
       levelTwo(configuration("", objectives(objective("upgradeCorn") + objective("upgradeSunStation") + objective("sellCorn") +
                                             objective("collectConservCorn"))))},
      {"looks of levels 0 and 4, a locked station of another kind",
       levelTwo(configuration("", objectives(objective("money"))),
                field({{"cornFarms", {"cornfarm0", "cornfarm4"}}, {"sunStations", {"sunstation4", "lightningstation0"}}}))},
      {"building rows at 0 and at the last float below 2^32",
       [] {
         // Only the game configuration changes from the clean level 2, so these two rows are the
         // only thing being tested.
         LevelFiles files = levelTwo();
         // 0;0;0 is the low edge; 100000000 and 1e8 are the same value in two notations, and 0.5
         // adds a fraction.
         files[kGame] = gameConfigurationText(refundPrices() + row("CornFarm1", "0;0;0") + row("CoffeFarm4", "100000000;1e8;0.5"));
         return files;
       }()},
      {"a vector2d row is another key's business", [] {
         LevelFiles files = levelTwo();
         // A vector2d element under a building row's name, even with negative values, must pass:
         // the building-row rule does not read it.
         files[kGame] = gameConfigurationText(refundPrices() + "\t\t<vector2d Name=\"CornFarm1\" Value=\"-1;-1\" />\n");
         return files;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<ContentProblem> problems = checkLimits(c.files);
    // describe lists any problems that turn up, so a failure shows which rule fired.
    EXPECT_TRUE(problems.empty()) << describe(problems);
  }
}

// --- task texts ---

std::string task(const std::string& type, const std::string& info, const std::string& value = "3") {
  // Like objective(), but InfoStr is the caller's and Value defaults to "3".
  return "\t\t<Objective Type=\"" + type + "\" Value=\"" + value + "\" InfoStr=\"" + info + "\" />\n";
}

const std::string kDictionary = "strings/GameDictionary.xml";

// The game's dictionary with a few task keys; the last one in the other layout's words.
std::string dictionary() {
  // "obj_all_farms_above_level" lets cases check that a shorter word such as "obj_all_farms", or a
  // longer tag such as "%obj_all_farms_level4%", is not taken as a key; "Port" lets cases check
  // that a key inside prose, such as "Mend the Port", is left alone.
  return std::string(kXmlHeader) +
         "<Dictionary>\n"
         "\t<s n=\"obj_all_farms_above_level\">Bring every farm and station above level </s>\n"
         "\t<s n=\"obj_swamp\">Dry the swamp</s>\n"
         "\t<s n=\"obj_money\">Earn #p coins</s>\n"
         "\t<s n=\"Port\">Port</s>\n"
         "</Dictionary>\n";
}

// The dictionary is optional so the "no dictionary" case can show that the text rules say nothing
// when there is no dictionary to know keys by.
LevelFiles withTasks(const std::string& list, bool withDictionary = true) {
  LevelFiles files = levelTwo(configuration("", objectives(list)));
  if (withDictionary) files[kDictionary] = dictionary();
  return files;
}

// A kind that shows InfoStr as written leaves a bare key on screen as the key; the text node
// turns only "%tag%" into words.
TEST(LevelLimitRules, TaskTextFaultsAreCaughtAtTheirObjective) {
  // Each case's marker is text found only on the faulty objective's line, and it fixes the line
  // the problem must name.
  const struct {
    const char* what;
    std::string list;
    std::string marker;
    std::string message;
  } cases[] = {
      {"bare key on the number-when-nonzero kind", task("allFarmsUpgrade", "obj_all_farms_above_level"), "allFarmsUpgrade",
       "objective \"allFarmsUpgrade\" shows its InfoStr as written, and \"obj_all_farms_above_level\" is a dictionary key"},
      {"bare key on a quest kind", task("deleteSwamp", "obj_swamp", "0"), "deleteSwamp", "write it as \"%obj_swamp%\""},
      {"bare key with blanks around it", task("goodMoodCity", " obj_swamp ", "0"), "goodMoodCity",
       "\"obj_swamp\" is a dictionary key"},
      {"bare key on a kind without a line", task("sendProduct", "Port", "0"), "sendProduct", "\"Port\" is a dictionary key"},
      {"bare key on a kind that always adds the number", task("sellCorn", "obj_swamp"), "sellCorn",
       "\"obj_swamp\" is a dictionary key"},
      {"unknown tag", task("allFarmsUpgrade", "%obj_all_farms_level4%"), "allFarmsUpgrade",
       "\"%obj_all_farms_level4%\" names no entry of strings/GameDictionary.xml"},
      {"unknown tag after a known one", task("buyMine", "%obj_swamp% %obj_mine%", "0"), "buyMine",
       "\"%obj_mine%\" names no entry"},
      {"tag in another letter case", task("stormAtSee", "%Obj_swamp%", "0"), "stormAtSee", "\"%Obj_swamp%\" names no entry"},
      {"unclosed tag", task("bakingSun", "%obj_swamp", "0"), "bakingSun", "a single \"%\" drops the rest"},
      {"percent signs on a kind that looks its key up", task("money", "%obj_money%", "500"), "%obj_money%",
       "looks its InfoStr up in the dictionary itself: write \"obj_money\" without percent signs"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The faulty objective follows a clean one, so the line is the faulty one's own.
    const LevelFiles files = withTasks(task("money", "obj_money", "500") + c.list);
    const std::vector<ContentProblem> problems = checkLimits(files);
    EXPECT_EQ(problems.size(), 1u) << describe(problems);
    if (problems.size() != 1) continue;
    EXPECT_EQ(problems[0].file, kConfig);
    // Most markers are the faulty objective's type. The percent-sign case uses "%obj_money%"
    // instead, since the clean leading objective also has Type="money" but only a bare
    // "obj_money".
    EXPECT_EQ(problems[0].line, lineOf(files.at(kConfig), c.marker));
    EXPECT_NE(problems[0].message.find(c.message), std::string::npos) << problems[0].message;
  }
}

TEST(LevelLimitRules, TaskTextsAsTheGameShowsThemPass) {
  const struct {
    const char* what;
    std::string list;
    bool dictionary;
  } cases[] = {
      {"known tags on the kinds that show InfoStr as written",
       task("allFarmsUpgrade", "%obj_all_farms_above_level%") + task("deleteSwamp", "%obj_swamp%", "0") +
           task("sendProduct", "%Port%", "0"),
       true},
      // Words around a tag, and "%%" as one '%', are the writer's own.
      {"a tag inside words, and a doubled percent sign", task("sellCorn", "Sell 100%% of the corn: %obj_swamp% ") , true},
      {"prose that holds a key among other words", task("goodMoodCity", "Mend the Port", "0"), true},
      {"a word that is no key", task("sellCorn", "obj_all_farms"), true},
      {"keys on the kinds that look them up, known or not", task("money", "obj_money", "500") + task("energy", "t", "5"), true},
      {"an empty InfoStr", task("buyMine", "", "0"), true},
      // Without the game's dictionary there is nothing to know keys by; its absence is another rule's.
      {"no dictionary", task("allFarmsUpgrade", "obj_all_farms_above_level") + task("deleteDam", "%obj_dam%", "0"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Unlike the fault test, no clean objective is put in front; the list stands alone, and any
    // problem fails the case.
    const std::vector<ContentProblem> problems = checkLimits(withTasks(c.list, c.dictionary));
    EXPECT_TRUE(problems.empty()) << describe(problems);
  }
}

// A level file the game cannot read is named, by the rules and by the tool, which used to
// abort on it with an uncaught exception.
TEST(LevelLimitRules, LevelFileThatIsAFolderIsNamed) {
  // Each of level 2's two files takes its turn as the folder, while the other stays a normal file.
  for (const std::string& file : {kConfig, kScene}) {
    SCOPED_TRACE(file);
    TempDir dir;
    LevelFiles files = levelTwo();
    // The path is dropped from the files to write, so no regular file stands where the folder is
    // made next.
    files.erase(file);
    writeFolder(dir.path(), files);
    // create_directories makes any missing parent folder as well as the path itself.
    fs::create_directories(dir.file(file));
    const std::vector<ContentProblem> problems = tools::checkLevelLimits(dir.path());
    ASSERT_GE(problems.size(), 1u);
    EXPECT_EQ(problems[0].file, file);
    EXPECT_EQ(problems[0].line, 0);
    EXPECT_EQ(problems[0].message, "cannot be read: it is a folder");

    // The tool is run on the same folder, so the command line has to report the same problem and
    // exit with status 1.
    const ToolRun run = runTool(QUARL_CONTENTCHECK, {"--game", dir.path()});
    EXPECT_EQ(run.status, 1) << run.err;
    // The tool prints the folder path and the file joined by '/', then ":0:" and the message,
    // ending with a newline.
    EXPECT_NE(run.err.find(dir.path() + "/" + file + ":0: cannot be read: it is a folder\n"), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace quarl::test
