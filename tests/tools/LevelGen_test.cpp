// levelgen: the level table's rows become the scene and configuration files the game reads;
// level 1 of the game's table is the level that was first written by hand; a bad table is
// refused with its file and line and leaves no files behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/tools/ToolTestSupport.h"
#include "tools/levelgen/LevelTable.h"

namespace quarl::test {
namespace {

namespace fs = std::filesystem;
using tools::LevelRow;

const char* kTableHeader = "# level | backdrop | buildings | sites | money | energy | stock | shop | objectives | medals | unlocks\n";

// The elements and attributes as the engine's reader gives them: comments and layout drop out.
std::string elementsOf(const std::string& path) {
  std::string out;
  for (const XmlElement& e : readXmlElements(path)) {
    out += e.name;
    for (const auto& [key, value] : e.attributes) out += " " + key + "=" + value;
    out += "\n";
  }
  return out;
}

std::vector<LevelRow> parse(const std::string& rows, std::vector<std::string>& errors) {
  std::vector<LevelRow> parsed;
  tools::parseLevelTable(std::string(kTableHeader) + rows, "t.txt", parsed, errors);
  return parsed;
}

TEST(LevelGen, GameTableLevelOneEqualsTheHandMadeLevel) {
  TempDir dir;
  const ToolRun run = runTool(QUARL_LEVELGEN, {"--table", QUARL_LEVEL_TABLE, "-o", dir.path()});
  ASSERT_EQ(run.status, 0) << run.err;
  for (const char* file : {"Scene1.qscn", "LevelConfiguration1.xml"}) {
    const std::string made = elementsOf(fixturePath(std::string("levelgen/") + file));
    ASSERT_FALSE(made.empty()) << file;
    EXPECT_EQ(elementsOf(dir.file(file)), made) << file;
  }
}

// The game's table: forty levels, each opening the next one on the map, the islands' backdrop
// exactly from level 21 on (where the tropical templates and music start), and a port only where
// the sea is in the picture.
TEST(LevelGen, GameTableHasFortyLevelsInTheirSettings) {
  std::vector<std::string> errors;
  std::vector<LevelRow> rows;
  ASSERT_TRUE(tools::parseLevelTable(readFileBytes(QUARL_LEVEL_TABLE), "LevelTable.txt", rows, errors)) << errors[0];
  ASSERT_EQ(rows.size(), 40u);
  for (const LevelRow& row : rows) {
    SCOPED_TRACE(row.number);
    EXPECT_EQ(row.unlocks, row.number < 40 ? std::to_string(row.number + 1) : std::string());
    EXPECT_EQ(row.backdrop.rfind("bg_tropic", 0) == 0, row.number >= 21) << row.backdrop;
    const bool port = std::any_of(row.sites.begin(), row.sites.end(), [](const tools::TableSite& s) { return s.kind == "port"; });
    if (port) {
      EXPECT_TRUE(row.backdrop == "bg_coast1" || row.backdrop == "bg_tropic1") << row.backdrop;
    }
  }
}

// One row with every kind of column filled, read back through the engine's reader.
TEST(LevelGen, RowBecomesGroupsMarkersAndProperties) {
  std::vector<std::string> errors;
  const std::vector<LevelRow> rows =
      parse("1 | bg_a | orange@10,20:0 corn@1.5,-2:4+factory+city sun@5,6:1 corn@7,8:2 | mine0@1,2 Truck@3,4 swamp@5,6 "
            "cow@7,8 swamp@9,9 | 900 | 12.5 | cloud=2 sun=1 wind=3 | rain peremCloudy woodStonePanel | "
            "money=1500:obj_money deleteSwamp=0:%obj_swamp% | 60 120 180 | 2;3\n",
            errors);
  ASSERT_TRUE(errors.empty()) << errors[0];
  ASSERT_EQ(rows.size(), 1u);
  TempDir dir;
  ASSERT_TRUE(writeFileBytes(dir.file("s.qscn"), tools::levelSceneText(rows[0])));
  ASSERT_TRUE(writeFileBytes(dir.file("c.xml"), tools::levelConfigurationText(rows[0])));

  // Names, places and looks, groups in the level's build order whatever the row's order.
  std::vector<std::string> nodes;
  for (const XmlElement& e : readXmlElements(dir.file("s.qscn"))) {
    if (e.attr("Name") == "Name") nodes.push_back(e.attr("Value"));
    if (e.attr("Name") == "Position" || e.attr("Name") == "TemplateName") nodes.back() += " " + e.attr("Value");
  }
  const std::vector<std::string> expected = {
      "Scene1", "Scene", "Background 0;0;0", "BackgroundGround 0;0;0", "cornFarms", "cornFarm1 1.5;-2;10 cornfarm4", "withFactory", "withCity",
      "cornFarm2 7;8;10 cornfarm2", "orangeFarms", "orangeFarm1 10;20;10 orangefarm0", "sunStations",
      "sunStation1 5;6;10 sunstation1", "truck", "truck1 3;4;10 Truck", "roadQuest", "swamp1 5;6;10 swamp",
      "cow1 7;8;10 cow", "swamp2 9;9;10 swamp", "buildResource", "mine1 1;2;10 mine0"};
  EXPECT_EQ(nodes, expected);

  std::map<std::string, std::string> values;
  std::vector<std::string> objectives;
  for (const XmlElement& e : readXmlElements(dir.file("c.xml"))) {
    if (e.attributes.count("Name")) values[e.attr("Name")] = e.name + " " + e.attr("Value");
    if (e.name == "Objective") objectives.push_back(e.attr("Type") + " " + e.attr("Value") + " " + e.attr("InfoStr"));
  }
  const std::map<std::string, std::string> expectedValues = {
      {"Name", "stringw 1"}, {"StartMoney", "float 900"}, {"StartEnergy", "float 12.5"},
      {"StartEmptyCloudCount", "int 2"}, {"StartRainCloudCount", "int 0"}, {"StartLightningCloudCount", "int 0"},
      {"StartSunCount", "int 1"}, {"StartWindCount", "int 3"}, {"woodStonePanel", "int 1"},
      {"cloudButton", "int 0"}, {"rainButton", "int 1"}, {"sunButton", "int 0"}, {"windButton", "int 0"},
      {"peremCloudyButton", "int 1"}, {"snowButton", "int 0"}, {"LevelTimingGold", "float 60000"},
      {"LevelTimingSilver", "float 120000"}, {"LevelTiming", "float 180000"}, {"UnlockLevels", "stringw 2;3"}};
  EXPECT_EQ(values, expectedValues);
  EXPECT_EQ(objectives, (std::vector<std::string>{"money 1500 obj_money", "deleteSwamp 0 %obj_swamp%"}));
}

// A port brings the ships its objective sends off, on the water beside it: ship1 sails away
// from the berth, ship2 comes in to it with its horn; a level without a port has none.
TEST(LevelGen, PortBringsItsShips) {
  const struct {
    const char* sites;
    std::vector<std::string> ships;  // name, position and the states of each node below "ship"
  } cases[] = {
      {"Truck@3,4 port@600,200 forest@5,6",
       {"ship 0;0;0", "ship1 450;220;5 start", "smoke 96;-40;0.1 start", "ship2 -260;220;5 start", "sound default",
        "smoke 96;-40;0.1 start"}},
      {"Truck@3,4 broken_road@600,200", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sites);
    std::vector<std::string> errors;
    const std::vector<LevelRow> rows =
        parse(std::string("1 | bg | corn@1,2:1 | ") + c.sites + " | 1 | 1 | - | rain | money=1:obj_money | 1 2 3 | 2\n", errors);
    ASSERT_EQ(rows.size(), 1u) << (errors.empty() ? "" : errors[0]);
    TempDir dir;
    ASSERT_TRUE(writeFileBytes(dir.file("s.qscn"), tools::levelSceneText(rows[0])));
    std::vector<std::string> ships;
    bool inShips = false;
    for (const XmlElement& e : readXmlElements(dir.file("s.qscn"))) {
      if (e.attr("Name") == "Name") {
        inShips = inShips || e.attr("Value") == "ship";
        if (inShips) ships.push_back(e.attr("Value"));
      }
      if (!inShips || ships.empty()) continue;
      if (e.attr("Name") == "Position" && e.name == "vector3d" && ships.back().find(' ') == std::string::npos)
        ships.back() += " " + e.attr("Value");
      if (e.name == "State") ships.back() += " " + e.attr("Name");
    }
    EXPECT_EQ(ships, c.ships);
  }
}

TEST(LevelGen, BadRowsAreRefusedWithTheirLineAndReason) {
  const std::string good = "| bg | corn@1,2:1 | - | 1 | 1 | - | rain | money=1:obj_money | 1 2 3 | 2\n";
  struct Case {
    std::string rows;
    std::string reason;
  } cases[] = {
      {"1 | bg | corn@1,2:1 | - | 1 | 1 | - | rain | money=1:obj_money | 1 2 3\n", "11 columns"},
      {"0 " + good, "level number \"0\""},
      {"41 " + good, "not 1 to 40"},
      {"2 " + good, "level 2 where level 1 comes next"},
      {"1 " + good + "3 " + good, "level 3 where level 2 comes next"},
      {"1 | bg | rice@1,2:1 | - | 1 | 1 | - | rain | money=1:obj_money | 1 2 3 | 2\n", "unknown building kind \"rice\""},
      {"1 | bg | corn@1,2:5 | - | 1 | 1 | - | rain | money=1:obj_money | 1 2 3 | 2\n", "start level outside 0 to 4"},
      {"1 | bg | corn@1:1 | - | 1 | 1 | - | rain | money=1:obj_money | 1 2 3 | 2\n", "no place X,Y"},
      {"1 | bg | corn@1,2:1+port | - | 1 | 1 | - | rain | money=1:obj_money | 1 2 3 | 2\n", "unknown marker \"+port\""},
      {"1 | bg | corn@1,2:1+city+city | - | 1 | 1 | - | rain | money=1:obj_money | 1 2 3 | 2\n", "given twice"},
      {"1 | bg | - | lake@1,2 | 1 | 1 | - | rain | money=1:obj_money | 1 2 3 | 2\n", "unknown site kind \"lake\""},
      {"1 | bg | - | swamp@1,2 | 1 | 1 | - | rain | money=1:obj_money | 1 2 3 | 2\n", "road site \"swamp\" without a Truck"},
      {"1 | bg | - | Factory@1,2 | 1 | 1 | - | rain | collectConservCorn=1:obj | 1 2 3 | 2\n", "\"collectConservCorn\" counts the truck's cargo"},
      {"1 | bg | - | - | 1 | 1 | - | rain | money=1:obj collectStone=1:obj | 1 2 3 | 2\n", "\"collectStone\" counts the truck's cargo"},
      {"1 | bg | - | City@1,2 Volcano@3,4 | 1 | 1 | - | rain | money=1:obj_money | 1 2 3 | 2\n", "group \"city\""},
      {"1 | bg | - | - | -5 | 1 | - | rain | money=1:obj_money | 1 2 3 | 2\n", "start money and energy"},
      {"1 | bg | - | - | 1 | 1 | snow=1 | rain | money=1:obj_money | 1 2 3 | 2\n", "stock item \"snow=1\""},
      {"1 | bg | - | - | 1 | 1 | sun=21 | rain | money=1:obj_money | 1 2 3 | 2\n", "stock item \"sun=21\""},
      {"1 | bg | - | - | 1 | 1 | - | hail | money=1:obj_money | 1 2 3 | 2\n", "unknown shop item \"hail\""},
      {"1 | bg | - | - | 1 | 1 | - | rain | - | 1 2 3 | 2\n", "1 to 4 objectives"},
      {"1 | bg | - | - | 1 | 1 | - | rain | money=1:a money=2:a money=3:a energy=4:a energy=5:a | 1 2 3 | 2\n", "1 to 4 objectives"},
      {"1 | bg | - | - | 1 | 1 | - | rain | money:obj | 1 2 3 | 2\n", "TYPE=VALUE:TEXTKEY"},
      {"1 | bg | - | - | 1 | 1 | - | rain | money=x:obj | 1 2 3 | 2\n", "no number"},
      {"1 | bg | - | - | 1 | 1 | - | rain | money=1:o\"bj | 1 2 3 | 2\n", "letters, digits"},
      // Keys the game's objective factory does not know: the game would drop the objective.
      {"1 | bg | - | - | 1 | 1 | - | rain | noSuchObjective=1:obj | 1 2 3 | 2\n", "objective type \"noSuchObjective\" is none the game knows"},
      {"1 | bg | - | - | 1 | 1 | - | rain | money=1:obj Money=1:obj | 1 2 3 | 2\n", "objective type \"Money\""},
      // Each kind's key in the form its text rule shows as words.
      {"1 | bg | - | - | 1 | 1 | - | rain | allFarmsUpgrade=3:obj_all | 1 2 3 | 2\n",
       "\"allFarmsUpgrade=3:obj_all\": allFarmsUpgrade shows its text key as written: write it between percent signs"},
      {"1 | bg | - | - | 1 | 1 | - | rain | money=1:%obj% deleteSwamp=0:obj | 1 2 3 | 2\n",
       "\"money=1:%obj%\": money looks its text key up itself"},
      {"1 | bg | - | - | 1 | 1 | - | rain | money=1:obj buyMine=0:obj | 1 2 3 | 2\n", "buyMine shows its text key as written"},
      {"1 | bg | - | - | 1 | 1 | - | rain | money=1:obj | 1 2 | 2\n", "three times"},
      {"1 | bg | - | - | 1 | 1 | - | rain | money=1:obj | 2 2 3 | 2\n", "gold < silver < bronze"},
      {"1 | bg | - | - | 1 | 1 | - | rain | money=1:obj | 0 2 3 | 2\n", "1 to 36000 seconds"},
      {"1 | b g | - | - | 1 | 1 | - | rain | money=1:obj | 1 2 3 | 2\n", "one picture name"},
      {"1 | bg | - | - | 1 | 1 | - | rain | money=1:obj | 1 2 3 | 2 3\n", "separated by ';'"},
      {"", "no level rows"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> errors;
    parse(c.rows, errors);
    ASSERT_FALSE(errors.empty()) << c.rows;
    EXPECT_NE(errors[0].find(c.reason), std::string::npos) << c.rows << "\n" << errors[0];
    // The header is line 1, so the first row is line 2.
    if (!c.rows.empty()) {
      EXPECT_EQ(errors[0].rfind("t.txt:", 0), 0u) << errors[0];
    }
  }
}

TEST(LevelGen, ToolRefusesABadTableAndKeepsTheOldFiles) {
  TempDir dir;
  const std::string table = dir.file("levels.txt");
  const std::string row = "| bg | corn@1,2:1 | - | 1 | 1 | - | rain | money=1:obj_money | 1 2 3 | 2\n";
  ASSERT_TRUE(writeFileBytes(table, std::string(kTableHeader) + "1 " + row + "2 " + row));
  fs::create_directories(dir.file("out"));

  ToolRun run = runTool(QUARL_LEVELGEN, {"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("usage: levelgen"), std::string::npos);
  run = runTool(QUARL_LEVELGEN, {"--table", table});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("-o are needed"), std::string::npos) << run.err;
  run = runTool(QUARL_LEVELGEN, {"--table", table, "-o"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("-o needs a value"), std::string::npos) << run.err;

  run = runTool(QUARL_LEVELGEN, {"--table", table, "-o", dir.file("out"), "--levels", "2"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto before = folderFiles(dir.file("out"));
  EXPECT_EQ(before.size(), 4u);

  // The build's count must match the table's.
  run = runTool(QUARL_LEVELGEN, {"--table", table, "-o", dir.file("out"), "--levels", "3"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("holds 2 levels, the build expects 3"), std::string::npos) << run.err;

  // A bad second row: nothing is written, not even level 1.
  ASSERT_TRUE(writeFileBytes(table, std::string(kTableHeader) + "1 | bg2 | corn@9,9:1 | - | 1 | 1 | - | rain | money=1:obj_money | 1 2 3 | 2\n"
                                                                "2 | bg | corn@1,2:7 | - | 1 | 1 | - | rain | money=1:obj_money | 1 2 3 | 2\n"));
  run = runTool(QUARL_LEVELGEN, {"--table", table, "-o", dir.file("out")});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(table + ":3: building \"corn@1,2:7\" has a start level outside 0 to 4"), std::string::npos) << run.err;
  EXPECT_EQ(folderFiles(dir.file("out")), before);

  // A table that is missing or a folder: one line naming it, and nothing written.
  const struct {
    std::string table, reason;
  } unreadable[] = {{dir.file("missing.txt"), "No such file or directory"}, {dir.file("out"), "it is a folder"}};
  for (const auto& u : unreadable) {
    run = runTool(QUARL_LEVELGEN, {"--table", u.table, "-o", dir.file("out")});
    EXPECT_EQ(run.status, 1) << u.table;
    EXPECT_EQ(run.err, "levelgen: cannot read the table " + u.table + ": " + u.reason + "\n");
    EXPECT_EQ(folderFiles(dir.file("out")), before);
  }
}

// The edges of what a row may ask for: as many start weathers as the game hands out, and the
// first and last of the game's objective keys.
TEST(LevelGen, RowsAtTheEdgesOfTheGamesBoundsAreTaken) {
  std::vector<std::string> errors;
  const std::vector<LevelRow> rows =
      parse("1 | bg | - | - | 1 | 1 | cloud=20 wind=20 | rain | sendProduct=1:%a% buyMine=0:%b% | 1 2 3 | 2\n", errors);
  ASSERT_TRUE(errors.empty()) << errors[0];
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].stock[0], 20);
  EXPECT_EQ(rows[0].stock[4], 20);
  ASSERT_EQ(rows[0].objectives.size(), 2u);
  EXPECT_EQ(rows[0].objectives[1].type, "buyMine");
}

}  // namespace
}  // namespace quarl::test
