// contentcheck's rule for the canvas's central 1024 units: scene nodes are placed through their
// parents and refused one unit past either edge, with their file, line, path and extent;
// decorations, canvases, templates and level fields are left alone.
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
  std::string text = std::string("<SceneNode Type=\"") + type + "\"" + attributes + "><Properties><string Name=\"Name\" Value=\"" +
                     name + "\" /><vector3d Name=\"Position\" Value=\"" + position + "\" />";
  if (*bounds) text += std::string("<vector3d Name=\"Bounds\" Value=\"") + bounds + "\" />";
  text += "</Properties>";
  return text + (open ? "\n" : "</SceneNode>\n");
}

std::string hidden(std::string text) {
  return text.replace(text.find("</Properties>"), 0, "<bool Name=\"Visible\" Value=\"false\" />");
}

struct Case {
  const char* what;
  std::string file;
  int line;         // 0: no problem
  const char* message;  // a part of the problem's text
};

TEST(CentralAreaRules, NodesAreRefusedOneUnitPastEitherEdgeWithTheirPlaceAndExtent) {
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
  for (const Case& c : cases) {
    TempDir dir;
    ASSERT_TRUE(writeFileBytes(dir.file("a.qscn"), c.file)) << c.what;
    const std::vector<ContentProblem> problems = tools::checkCentralArea(dir.path());
    if (c.line == 0) {
      EXPECT_TRUE(problems.empty()) << c.what << ": " << (problems.empty() ? "" : problems[0].message);
      continue;
    }
    ASSERT_EQ(problems.size(), 1u) << c.what;
    EXPECT_EQ(problems[0].file, "a.qscn") << c.what;
    EXPECT_EQ(problems[0].line, c.line) << c.what;
    EXPECT_NE(problems[0].message.find(c.message), std::string::npos) << c.what << ": " << problems[0].message;
    EXPECT_NE(problems[0].message.find("171 to 1195"), std::string::npos) << c.what << ": " << problems[0].message;
  }
}

// Every scene file below the folder, in name order.
TEST(CentralAreaRules, EveryScenesFileIsCheckedInNameOrder) {
  TempDir dir;
  const std::string outside = scene(node("ButtonNode", "Back", "30;694;2", "200;60;0"));
  ASSERT_TRUE(writeFileBytes(dir.file("b.qscn"), outside));
  ASSERT_TRUE(std::filesystem::create_directories(dir.file("scenes")));
  ASSERT_TRUE(writeFileBytes(dir.file("scenes/a.qscn"), outside));
  ASSERT_TRUE(writeFileBytes(dir.file("scenes/c.xml"), outside));
  const std::vector<ContentProblem> problems = tools::checkCentralArea(dir.path());
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0].file, "b.qscn");
  EXPECT_EQ(problems[1].file, "scenes/a.qscn");
}

}  // namespace
}  // namespace quarl::test
