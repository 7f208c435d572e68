// contentcheck's rule for the canvas's central 1024 units: scene nodes are placed through their
// parents and refused one unit past either edge, with their file, line, path and extent;
// decorations, canvases, templates and level fields are left alone. The levels' fields: every
// building and site, with its look at rest and the rectangle the game tests it by, is refused
// one unit past the band's edges, the top bar or the bottom board.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tools/contentcheck/CentralAreaRules.h"

namespace quarl::test {
namespace {

using tools::ContentProblem;

// A scene file: the root (line 2) holding a full-canvas "Scene" (line 5) that holds body, whose
// first line is line 9.
std::string scene(const std::string& body, const char* rootType = "GBaseScene") {
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + "<SceneNode Type=\"" + rootType + "\">\n" +
         "\t<Properties><string Name=\"Name\" Value=\"Root\" /><vector3d Name=\"Bounds\" Value=\"1366;768;0\" /></Properties>\n"
         "\t<!-- the scene -->\n"
         "\t<SceneNode Type=\"SceneNode\">\n"
         "\t\t<Properties><string Name=\"Name\" Value=\"Scene\" /><vector3d Name=\"Position\" Value=\"0;0;0\" />\n"
         "\t\t<vector3d Name=\"Bounds\" Value=\"1366;768;0\" /></Properties>\n"
         "\t\t<!-- body -->\n" +
         body + "\t</SceneNode>\n</SceneNode>\n";
}

// One node on one line, closed there, or left open for children when open is set.
std::string node(const char* type, const char* name, const char* position, const char* bounds, bool open = false,
                 const char* attributes = "") {
  // Each attribute passed in must begin with a space, as " Decoration=\"true\"", because it is
  // pasted straight after the Type attribute. Position is written "x;y;z".
  std::string text = std::string("<SceneNode Type=\"") + type + "\"" + attributes + "><Properties><string Name=\"Name\" Value=\"" +
                     name + "\" /><vector3d Name=\"Position\" Value=\"" + position + "\" />";
  // An empty bounds string leaves out Bounds, giving a node with no size, as the groups of the
  // cases use.
  if (*bounds) text += std::string("<vector3d Name=\"Bounds\" Value=\"") + bounds + "\" />";
  text += "</Properties>";
  return text + (open ? "\n" : "</SceneNode>\n");
}

// Inserts a Visible=false property before the node's first "</Properties>" (a replace of zero
// characters). The text must hold that tag, or find returns npos and replace throws
// std::out_of_range.
std::string hidden(std::string text) {
  return text.replace(text.find("</Properties>"), 0, "<bool Name=\"Visible\" Value=\"false\" />");
}

// One scene file and the single problem it should give, if any.
struct Case {
  const char* what;
  std::string file;
  int line;         // 0: no problem
  const char* message;  // a part of the problem's text
};

// With 1024 central units on a 1366-wide canvas, the band runs from (1366 - 1024) / 2 = 171 to 171
// + 1024 = 1195. A node whose left edge is 171 or whose right edge is exactly 1195 passes, and one
// unit further out is refused.
TEST(CentralAreaRules, NodesAreRefusedOneUnitPastEitherEdgeWithTheirPlaceAndExtent) {
  // Group offsets add up: a group at x 100 with a sprite at 70 puts the sprite at 170 to 280, and
  // a decoration at 61 with its text at 100 gives 161 to 561. A hidden node is still checked, and
  // a position set inside a State is not.
  const std::vector<Case> cases = {
      {"a button whose left edge is the band's", scene(node("ButtonNode", "Play", "171;700;2", "200;60;0")), 0, ""},
      {"a button one unit left of it", scene(node("ButtonNode", "Play", "170;700;2", "200;60;0")), 9,
       "\"Root/Scene/Play\" spans x 170 to 370"},
      {"a text whose right edge is the band's", scene(node("TextNode", "Money", "1095;10;2", "100;36;0")), 0, ""},
      {"a text one unit right of it", scene(node("TextNode", "Money", "1096;10;2", "100;36;0")), 9,
       "\"Root/Scene/Money\" spans x 1096 to 1196"},
      {"a sprite placed by its group, just inside",
       scene(node("BaseNode", "group", "100;0;0", "", true) + node("SpriteNode", "basket", "71;560;2", "110;90;0") + "</SceneNode>\n"),
       0, ""},
      {"a sprite placed by its group, one unit out",
       scene(node("BaseNode", "group", "100;0;0", "", true) + node("SpriteNode", "basket", "70;560;2", "110;90;0") + "</SceneNode>\n"),
       10, "\"Root/Scene/group/basket\" spans x 170 to 280"},
      {"a hidden counter still shows some time",
       scene(hidden(node("TextNode", "wood_count", "1164;58;2", "50;36;0"))), 9,
       "\"Root/Scene/wood_count\" spans x 1164 to 1214"},
      {"a decoration may fill the canvas",
       scene(node("SpriteNode", "Shade", "-40;-40;0", "1446;848;0", false, " Decoration=\"true\"")), 0, ""},
      {"a decoration's text is no decoration",
       scene(node("SpriteNode", "tutor", "61;505;0", "120;150;0", true, " Decoration=\"true\"") +
             node("TextNode", "text", "100;0;0", "400;120;0") + "</SceneNode>\n"),
       10, "\"Root/Scene/tutor/text\" spans x 161 to 561"},
      {"a group without a size is no control", scene(node("BaseNode", "panel", "0;0;1", "")), 0, ""},
      {"a state's position is the code's to keep",
       scene("<SceneNode Type=\"SpriteNode\"><Properties><string Name=\"Name\" Value=\"arrow\" />"
             "<vector3d Name=\"Position\" Value=\"900;52;2\" /><vector3d Name=\"Bounds\" Value=\"40;50;0\" /></Properties>"
             "<States><State Name=\"move\"><StartAnimator Type=\"SetProps\"><vector3d Name=\"Position\" Value=\"1300;52;2\" />"
             "</StartAnimator></State></States></SceneNode>\n"),
       0, ""},
      {"templates stand where their users put them",
       scene(node("ButtonNode", "Play", "1136;700;2", "200;60;0"), "TemplateCollectionNode"), 0, ""},
      {"a level's field comes from the level table", scene(node("SpriteNode", "station", "1200;300;0", "150;150;0"), "GMainGameScene"),
       0, ""},
  };
  // A fresh folder per case holds only a.qscn, so every problem found belongs to that case.
  for (const Case& c : cases) {
    TempDir dir;
    ASSERT_TRUE(writeFileBytes(dir.file("a.qscn"), c.file)) << c.what;
    const std::vector<ContentProblem> problems = tools::checkCentralArea(dir.path());
    if (c.line == 0) {
      EXPECT_TRUE(problems.empty()) << c.what << ": " << (problems.empty() ? "" : problems[0].message);
      continue;
    }
    // Being an ASSERT inside the loop, a failure here returns from the whole test, and the later
    // cases are not run.
    ASSERT_EQ(problems.size(), 1u) << c.what;
    EXPECT_EQ(problems[0].file, "a.qscn") << c.what;
    EXPECT_EQ(problems[0].line, c.line) << c.what;
    EXPECT_NE(problems[0].message.find(c.message), std::string::npos) << c.what << ": " << problems[0].message;
    // Every refusal must also name the band itself, 171 to 1195.
    EXPECT_NE(problems[0].message.find("171 to 1195"), std::string::npos) << c.what << ": " << problems[0].message;
  }
}

// Every scene file below the folder, in name order.
TEST(CentralAreaRules, EveryScenesFileIsCheckedInNameOrder) {
  TempDir dir;
  // The button spans x 30 to 230, outside the band, so each file that is checked gives exactly one
  // problem.
  const std::string outside = scene(node("ButtonNode", "Back", "30;694;2", "200;60;0"));
  ASSERT_TRUE(writeFileBytes(dir.file("b.qscn"), outside));
  ASSERT_TRUE(std::filesystem::create_directories(dir.file("scenes")));
  ASSERT_TRUE(writeFileBytes(dir.file("scenes/a.qscn"), outside));
  // The .xml file holds the same outside button but is expected to give no problem, so only .qscn
  // files count.
  ASSERT_TRUE(writeFileBytes(dir.file("scenes/c.xml"), outside));
  const std::vector<ContentProblem> problems = tools::checkCentralArea(dir.path());
  // Two problems: the root's b.qscn and scenes/a.qscn, named relative to the checked folder and
  // ordered as strings, where "b" comes before "s".
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0].file, "b.qscn");
  EXPECT_EQ(problems[1].file, "scenes/a.qscn");
}

// A picture of a template's look.
std::string picture(const char* name, const char* position, const char* bounds, bool shown = true) {
  // One sprite of a look, on its own line, indented two tabs; when shown is false it carries
  // Visible=false.
  return std::string("\t\t<SceneNode Type=\"SpriteNode\"><Properties><string Name=\"Name\" Value=\"") + name +
         "\" /><vector3d Name=\"Position\" Value=\"" + position + "\" /><vector3d Name=\"Bounds\" Value=\"" + bounds +
         "\" />" + (shown ? "" : "<bool Name=\"Visible\" Value=\"false\" />") + "</Properties></SceneNode>\n";
}

// A template: a BaseNode with only a name, holding its parts and no position or size of its own.
std::string look(const char* name, const std::string& parts) {
  return std::string("\t<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"") + name +
         "\" /></Properties>\n" + parts + "\t</SceneNode>\n";
}

// The collection of a setting; the swamp's picture is swampWidth wide.
std::string templates(const char* swampWidth) {
  // Every picture of the swamp is 110 tall; its width is what tells the European collection (160)
  // from the tropical one (200).
  const std::string swamp = std::string(swampWidth) + ";110;0";
  // The swamp's bubble child sits at 40;-40 and takes the 64 x 68 "bubble" look, so a swamp placed
  // at y 140 reaches up to y 100. Its 400-wide hover is hidden and is expected to be left out.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SceneNode Type=\"TemplateCollectionNode\">\n" +
         look("bubble", picture("bg", "0;0;0", "64;68;0")) +
         // The need bubble is filled from "bubble"; the hover shows only under the pointer.
         look("swamp", picture("num1", "0;0;0", swamp.c_str()) +
                           "\t\t<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"bubble\" />"
                           "<vector3d Name=\"Position\" Value=\"40;-40;0\" /></Properties></SceneNode>\n" +
                           picture("hover", "0;0;0", "400;140;0", false)) +
         // The forest is pressed on a rectangle (192 x 183) larger than its picture.
         look("forest", picture("tree", "0;0;0", "170;130;0")) +
         // The mine's picture is wider than its rectangle (119).
         look("mine", picture("mine", "0;-60;0", "170;130;0")) +
         // A station is pressed on its station picture's size from its own position.
         // A station locked until bought shows its fence, wider than the station.
         look("sunstation1", picture("station", "20;10;0", "150;130;0") + picture("close", "0;0;0", "180;120;0", false)) +
         look("cornfarm1", picture("num1", "0;0;0", "180;120;0")) + "</SceneNode>\n";
}

// A level whose field holds one node of the group (line 6).
std::string level(const char* group, const char* name, const char* look, const char* position) {
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SceneNode Type=\"GMainGameScene\">\n") +
         "\t<SceneNode Type=\"SceneNode\"><Properties><string Name=\"Name\" Value=\"Scene\" /></Properties>\n" +
         "\t\t<SceneNode Type=\"ControlNode\"><Properties><string Name=\"Name\" Value=\"" + group +
         "\" /><bool Name=\"Visible\" Value=\"false\" /></Properties>\n"
         "\t\t<!-- the node -->\n"
         "\t\t\t<SceneNode Type=\"ControlNode\"><Properties><string Name=\"Name\" Value=\"" + name +
         "\" /><vector3d Name=\"Position\" Value=\"" + position + "\" /><string Name=\"TemplateName\" Value=\"" + look +
         "\" /></Properties></SceneNode>\n\t\t</SceneNode>\n\t</SceneNode>\n</SceneNode>\n";
}

// A level file and the extent text its one problem should contain, or nullptr if it should pass.
struct FieldCase {
  const char* what;
  int levelNumber;
  std::string level;
  const char* extent;  // nullptr: no problem
};

// The allowed area is x 171 to 1195 and y 100 to 659. A swamp at 170;140 spans its picture's 170
// to 330 across and runs from its bubble's top at 100 down to its picture's bottom at 250. A
// forest at 1003;476 is pressed on 192 x 183, ending at 1195;659. A mine at 1025 has a 170-wide
// picture ending at 1195. A locked station at 1016 shows its 180-wide fence, ending at 1196.
TEST(CentralAreaRules, LevelFieldsAreRefusedOneUnitPastTheBandTheTopBarOrTheBottomBoard) {
  // "sunstation0", "cornfarm0" and "mine0" name no template; they are expected to take the look
  // "sunstation1", "cornfarm1" and "mine", as the messages show.
  const std::vector<FieldCase> cases = {
      {"a site whose picture starts at the band and whose bubble at the top bar", 1,
       level("roadQuest", "swamp1", "swamp", "171;140;10"), nullptr},
      {"one unit left", 1, level("roadQuest", "swamp1", "swamp", "170;140;10"), "spans x 170 to 330, y 100 to 250"},
      {"its bubble one unit into the top bar", 1, level("roadQuest", "swamp1", "swamp", "171;139;10"),
       "spans x 171 to 331, y 99 to 249"},
      {"a picture ending at the band's right edge, its hover wider", 1,
       level("roadQuest", "swamp1", "swamp", "1035;300;10"), nullptr},
      {"one unit right", 1, level("roadQuest", "swamp1", "swamp", "1036;300;10"), "spans x 1036 to 1196"},
      {"a forest pressed up to the right edge and the bottom board", 1,
       level("buildResource", "forest1", "forest", "1003;476;10"), nullptr},
      {"its pressed rectangle one unit past the right edge", 1,
       level("buildResource", "forest1", "forest", "1004;476;10"), "spans x 1004 to 1196, y 476 to 659"},
      {"its pressed rectangle one unit on the bottom board", 1,
       level("buildResource", "forest1", "forest", "1003;477;10"), "spans x 1003 to 1195, y 477 to 660"},
      {"a station pressed from the band's edge", 1, level("sunStations", "sunStation1", "sunstation1", "171;300;10"),
       nullptr},
      {"a station pressed one unit left of it, its picture inside", 1,
       level("sunStations", "sunStation1", "sunstation1", "170;300;10"), "(sunstation1) spans x 170 to 340"},
      {"a bought station, its fence hidden", 1,
       level("sunStations", "sunStation1", "sunstation1", "1016;300;10"), nullptr},
      {"a station locked until bought shows its fence one unit past it", 1,
       level("sunStations", "sunStation1", "sunstation0", "1016;300;10"), "(sunstation1) spans x 1016 to 1196"},
      {"a farm pressed on the group's size", 1, level("cornFarms", "cornFarm1", "cornfarm1", "1015;300;10"), nullptr},
      {"a locked farm shows its first look", 1, level("cornFarms", "cornFarm1", "cornfarm0", "1016;300;10"),
       "\"cornFarms/cornFarm1\" (cornfarm1) spans x 1016 to 1196"},
      {"a mine of another look number shows the mine, ending at the edge", 1,
       level("buildResource", "mine1", "mine0", "1025;300;10"), nullptr},
      {"the mine's picture one unit past it", 1, level("buildResource", "mine1", "mine0", "1026;300;10"),
       "(mine) spans x 1026 to 1196"},
      {"level 20 takes the European looks", 20, level("roadQuest", "swamp1", "swamp", "1035;300;10"), nullptr},
      {"level 21 the tropical ones", 21, level("roadQuest", "swamp1", "swamp", "1035;300;10"), "spans x 1035 to 1235"},
  };
  for (const FieldCase& c : cases) {
    TempDir dir;
    ASSERT_TRUE(std::filesystem::create_directories(dir.file("scenes")));
    // Both collections are written for every case, so the level number alone picks the swamp's
    // width. A swamp at 1035 ends at 1195 with 160 and at 1235 with 200.
    ASSERT_TRUE(writeFileBytes(dir.file("scenes/TemplateCollectionEuro.qscn"), templates("160")));
    ASSERT_TRUE(writeFileBytes(dir.file("scenes/TemplateCollectionTropic.qscn"), templates("200")));
    // The file is named after the level number, and the problem must name this exact relative
    // path.
    const std::string file = "scenes/Scene" + std::to_string(c.levelNumber) + ".qscn";
    ASSERT_TRUE(writeFileBytes(dir.file(file), c.level));
    const std::vector<ContentProblem> problems = tools::checkLevelFields(dir.path());
    if (!c.extent) {
      EXPECT_TRUE(problems.empty()) << c.what << ": " << (problems.empty() ? "" : problems[0].message);
      continue;
    }
    ASSERT_EQ(problems.size(), 1u) << c.what;
    EXPECT_EQ(problems[0].file, file) << c.what;
    EXPECT_EQ(problems[0].line, 6) << c.what;
    EXPECT_NE(problems[0].message.find(c.extent), std::string::npos) << c.what << ": " << problems[0].message;
    // Every refusal also names the whole allowed area, x and y together.
    EXPECT_NE(problems[0].message.find("x 171 to 1195, y 100 to 659"), std::string::npos) << c.what << ": " << problems[0].message;
  }
}

// Every level file of the folder is checked, in level order, and only the levels' fields.
TEST(CentralAreaRules, EveryLevelFileIsCheckedInLevelOrder) {
  TempDir dir;
  ASSERT_TRUE(std::filesystem::create_directories(dir.file("scenes")));
  ASSERT_TRUE(writeFileBytes(dir.file("scenes/TemplateCollectionEuro.qscn"), templates("160")));
  ASSERT_TRUE(writeFileBytes(dir.file("scenes/TemplateCollectionTropic.qscn"), templates("160")));
  // A swamp at x 100 lies left of the band, so each level file that is checked gives one problem.
  const std::string outside = level("roadQuest", "swamp1", "swamp", "100;300;10");
  // SceneMenu has no level number, and Scene1.qscn lies outside scenes/; neither is expected to be
  // checked.
  for (const char* file : {"scenes/Scene10.qscn", "scenes/Scene9.qscn", "scenes/SceneMenu.qscn", "Scene1.qscn"})
    ASSERT_TRUE(writeFileBytes(dir.file(file), outside));
  const std::vector<ContentProblem> problems = tools::checkLevelFields(dir.path());
  // Scene9 comes before Scene10 by level number, though "Scene10" sorts first as a string.
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0].file, "scenes/Scene9.qscn");
  EXPECT_EQ(problems[1].file, "scenes/Scene10.qscn");
}

}  // namespace
}  // namespace quarl::test
