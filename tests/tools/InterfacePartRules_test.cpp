// contentcheck's rule on the parts the game looks up by name: a scene holding every one passes,
// one missing or one level too high is caught in its file, and the game's own data holds them.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "game/buildings/InterfaceParts.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/ToolTestSupport.h"
#include "tools/contentcheck/InterfacePartRules.h"

namespace quarl::test {
namespace {

namespace fs = std::filesystem;
using tools::ContentProblem;
namespace parts = game::interface_parts;

// The three scenes the rule reads; completeFiles writes all three, and each problem's file is
// compared against these relative paths.
const char* kInterface = "scenes/GameInterfaceScene.qscn";
const char* kEuro = "scenes/TemplateCollectionEuro.qscn";
const char* kTropic = "scenes/TemplateCollectionTropic.qscn";

// A tree of names, written as nested scene nodes.
struct Tree {
  // std::map keeps siblings in name order and merges a name added twice, so paths sharing a prefix
  // end up under one node.
  std::map<std::string, Tree> children;
  // Splits at the first slash and recurses on the rest. For example, "upgrade/area/p" finds or
  // makes "upgrade", then adds "area/p" below it. A path without a slash only makes sure the leaf
  // exists.
  void add(std::string_view path) {
    const std::size_t slash = path.find('/');
    Tree& child = children[std::string(path.substr(0, slash))];
    if (slash != std::string_view::npos) child.add(path.substr(slash + 1));
  }
  // Writes each child as a hidden SpriteNode carrying its name, with its own children nested one
  // tab deeper, so the nesting depth in the file equals the path's depth.
  std::string text(const std::string& indent) const {
    std::string out;
    for (const auto& [name, child] : children)
      out += indent + "<SceneNode Type=\"SpriteNode\"><Properties><string Name=\"Name\" Value=\"" + name +
             "\" /><bool Name=\"Visible\" Value=\"false\" /></Properties>\n" + child.text(indent + "\t") + indent +
             "</SceneNode>\n";
    return out;
  }
};

// A scene whose root holds the paths, leaving out the one given and adding the extra ones.
template <typename Paths>
std::string sceneWith(const Paths& paths, std::string_view leaveOut = {}, const std::vector<std::string>& extra = {}) {
  // Every path equal to leaveOut is skipped before the extras are added. An extra can therefore
  // put the left-out name back at another level, which the "beside the area" case relies on.
  Tree tree;
  for (std::string_view path : paths)
    if (path != leaveOut) tree.add(path);
  for (const std::string& path : extra) tree.add(path);
  // The root carries the name "root"; the tree's top names become its direct children.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SceneNode Type=\"SceneNode\">\n"
         "\t<Properties><string Name=\"Name\" Value=\"root\" /></Properties>\n" +
         tree.text("\t") + "</SceneNode>\n";
}

// Each call writes into a fresh TempDir, creating parent folders first, runs only
// checkInterfaceParts on it, and returns the problems before the directory goes away. A failed
// write is a non-fatal failure naming the file.
std::vector<ContentProblem> check(const std::map<std::string, std::string>& files) {
  TempDir dir;
  for (const auto& [name, text] : files) {
    fs::create_directories(fs::path(dir.file(name)).parent_path());
    EXPECT_TRUE(writeFileBytes(dir.file(name), text)) << name;
  }
  std::vector<ContentProblem> problems;
  tools::checkInterfaceParts(dir.path(), problems);
  return problems;
}

// Every interface path goes into the interface scene and every template path into both template
// collections; each test swaps out one entry.
std::map<std::string, std::string> completeFiles() {
  return {{kInterface, sceneWith(parts::kInterfacePaths)},
          {kEuro, sceneWith(parts::kTemplatePaths)},
          {kTropic, sceneWith(parts::kTemplatePaths)}};
}

TEST(InterfacePartRules, ScenesHoldingEveryPartPass) {
  const std::vector<ContentProblem> problems = check(completeFiles());
  EXPECT_TRUE(problems.empty()) << describe(problems);
}

TEST(InterfacePartRules, EachPartMissingOrOutOfPlaceIsCaughtInItsFile) {
  // Built from kSitePlaces[2] inside kSiteArea inside "upgrade", so it is one level deeper than
  // the interface's top parts.
  const std::string lastPlace = std::string("upgrade/") + parts::kSiteArea + "/" + parts::kSitePlaces[2];
  const struct {
    const char* what;
    const char* file;
    std::string text;
    std::string path;  // the one reported
  } cases[] = {
      {"the first interface part", kInterface, sceneWith(parts::kInterfacePaths, parts::kInterfacePaths[0]),
       std::string(parts::kInterfacePaths[0])},
      {"the last place of the site area", kInterface, sceneWith(parts::kInterfacePaths, lastPlace), lastPlace},
      // The name is there, one level too high: the game looks only among the area's children.
      {"a place beside the area instead of in it", kInterface,
       sceneWith(parts::kInterfacePaths, lastPlace, {std::string("upgrade/") + parts::kSitePlaces[2]}), lastPlace},
      {"the last interface part", kInterface,
       sceneWith(parts::kInterfacePaths, parts::kInterfacePaths[std::size(parts::kInterfacePaths) - 1]),
       std::string(parts::kInterfacePaths[std::size(parts::kInterfacePaths) - 1])},
      {"a template part of the tropical collection", kTropic, sceneWith(parts::kTemplatePaths, parts::kTemplatePaths[0]),
       std::string(parts::kTemplatePaths[0])},
  };
  // Each case replaces one file of the complete set, so anything reported has to come from that
  // file.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::map<std::string, std::string> files = completeFiles();
    files[c.file] = c.text;
    const std::vector<ContentProblem> problems = check(files);
    // Exactly one problem: the removed path must not also cause reports in the other two files.
    ASSERT_EQ(problems.size(), 1u) << describe(problems);
    EXPECT_EQ(problems[0].file, c.file);
    EXPECT_NE(problems[0].message.find("\"" + c.path + "\""), std::string::npos) << problems[0].message;
  }
}

// The paths read are those of named scene nodes below the root; other elements' names and the
// root's own name are no part of them.
TEST(InterfacePartRules, PathsAreTheNamedNodesBelowTheRoot) {
  TempDir dir;
  // The State's Name "open" and the root's Name "root" both sit outside any child SceneNode's own
  // properties; the expected set below leaves them out, and the nested "b" appears as "a/b".
  ASSERT_TRUE(writeFileBytes(dir.file("s.qscn"),
                             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SceneNode Type=\"SceneNode\">\n"
                             "\t<Properties><string Name=\"Name\" Value=\"root\" /></Properties>\n"
                             "\t<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"a\" /></Properties>\n"
                             "\t\t<States><State><Properties><string Name=\"Name\" Value=\"open\" /></Properties></State></States>\n"
                             "\t\t<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"b\" /></Properties></SceneNode>\n"
                             "\t</SceneNode>\n"
                             "\t<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"c\" /></Properties></SceneNode>\n"
                             "</SceneNode>\n"));
  EXPECT_EQ(tools::sceneNodePaths(dir.path(), "s.qscn"), (std::set<std::string>{"a", "a/b", "c"}));
}

// The tutor's bubble: its picture 460 x 170 at (110, -20), whose bottom 20 the tail takes, and one
// picture of a group at (300, groupY), placed at (x, 0) in it.
std::string tutorWithPicture(int groupY, int x, const std::string& size = "44;44;0") {
  // The body spans x 110 to 570 and y -20 to 130: the bubble is 170 tall, minus the 20-unit tail.
  // The picture spans 300+x to 344+x and groupY to groupY+44. With groupY 86 it ends at 130, and
  // with 87 it ends at 131. With x 226 it ends at 570, and with -190 it starts at 110.
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SceneNode Type=\"SceneNode\">\n") +
         "\t<SceneNode Type=\"SpriteNode\"><Properties><string Name=\"Name\" Value=\"mr_tutorial\" />"
         "<vector3d Name=\"Position\" Value=\"20;505;80\" /></Properties>\n"
         "\t\t<SceneNode Type=\"SpriteNode\"><Properties><string Name=\"Name\" Value=\"bubble_board\" />"
         "<vector3d Name=\"Position\" Value=\"110;-20;0.1\" /><vector3d Name=\"Bounds\" Value=\"460;170;0\" /></Properties></SceneNode>\n"
         "\t\t<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"sun_cloud_bubble\" />"
         "<vector3d Name=\"Position\" Value=\"300;" + std::to_string(groupY) + ";0.3\" /></Properties>\n"
         "\t\t\t<SceneNode Type=\"SpriteNode\"><Properties><string Name=\"Name\" Value=\"p0\" />"
         "<vector3d Name=\"Position\" Value=\"" + std::to_string(x) + ";0;0\" /><vector3d Name=\"Bounds\" Value=\"" + size +
         "\" /></Properties></SceneNode>\n\t\t</SceneNode>\n\t</SceneNode>\n</SceneNode>\n";
}

TEST(InterfacePartRules, TheTutorsPicturesLieInsideHisBubblesBody) {
  const struct {
    const char* what;
    int groupY, x;
    std::string size;
    bool inside;
  } cases[] = {
      {"ending on the body's bottom", 86, 0, "44;44;0", true},
      {"a pixel over the tail", 87, 0, "44;44;0", false},
      {"ending on the bubble's right edge", 86, 226, "44;44;0", true},
      {"a pixel past its right edge", 86, 227, "44;44;0", false},
      {"starting at its left edge", 86, -190, "44;44;0", true},
      {"a pixel left of it", 86, -191, "44;44;0", false},
      {"without a size of its own", 200, 0, "0;0;0", true},
  };
  // Only the interface scene changes; the template collections stay complete, so they add nothing.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::map<std::string, std::string> files = completeFiles();
    files[kInterface] = tutorWithPicture(c.groupY, c.x, c.size);
    std::vector<ContentProblem> problems = check(files);
    // The small scene lacks the interface's other parts.
    std::erase_if(problems, [](const ContentProblem& p) { return p.message.rfind("no node", 0) == 0; });
    // Cases inside the body must leave nothing once the missing-part reports are dropped.
    if (c.inside) {
      EXPECT_TRUE(problems.empty()) << describe(problems);
      continue;
    }
    ASSERT_EQ(problems.size(), 1u) << describe(problems);
    EXPECT_EQ(problems[0].file, kInterface);
    EXPECT_EQ(problems[0].line, 6);
    EXPECT_NE(problems[0].message.find("\"mr_tutorial/sun_cloud_bubble/p0\""), std::string::npos) << problems[0].message;
  }
}

// A scene of sprites, each given as (path of its parent or empty, name, position, bounds).
struct Part {
  // Position and bounds are "x;y;z" strings copied verbatim into the scene.
  std::string parent, name, position, bounds;
};
// Each call writes only the parts whose parent equals the given path, then recurses with each
// part's own path. A part naming a parent that is never written is dropped. Siblings keep their
// order in the vector.
std::string sceneOf(const std::vector<Part>& parts, const std::string& parent = "", const std::string& indent = "\t") {
  std::string out;
  for (const Part& p : parts) {
    if (p.parent != parent) continue;
    const std::string path = parent.empty() ? p.name : parent + "/" + p.name;
    out += indent + "<SceneNode Type=\"SpriteNode\"><Properties><string Name=\"Name\" Value=\"" + p.name +
           "\" /><vector3d Name=\"Position\" Value=\"" + p.position + "\" /><vector3d Name=\"Bounds\" Value=\"" + p.bounds +
           "\" /></Properties>\n" + sceneOf(parts, path, indent + "\t") + indent + "</SceneNode>\n";
  }
  // Nested calls return only their fragment; the top call (empty parent) wraps it in the XML
  // header and an unnamed root.
  if (!parent.empty()) return out;
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SceneNode Type=\"SceneNode\">\n" + out + "</SceneNode>\n";
}

// The problems of an interface scene of those parts, but for the parts it lacks.
std::vector<ContentProblem> interfaceProblems(const std::vector<Part>& parts) {
  std::map<std::string, std::string> files = completeFiles();
  files[kInterface] = sceneOf(parts);
  std::vector<ContentProblem> problems = check(files);
  // rfind with position 0 is a prefix test, so only messages starting with "no node" are dropped.
  std::erase_if(problems, [](const ContentProblem& p) { return p.message.rfind("no node", 0) == 0; });
  return problems;
}

// The panel packs its icons edge to edge: a done mark reaching out of its 44 x 44 icon lies over
// the next one.
TEST(InterfacePartRules, DoneMarksLieInsideTheirIcons) {
  // The icon "rain" is 44 x 44 at (0,0), and the 24 x 24 mark at (20,20) ends exactly at 44. At 21
  // it reaches 45; at -1 it starts outside.
  const struct {
    const char* what;
    std::string mark;
    bool inside;
  } cases[] = {
      {"in the bottom right corner", "20;20;0.1", true},
      {"at the top left", "0;0;0.1", true},
      {"a unit past the right edge", "21;20;0.1", false},
      {"a unit past the bottom", "20;21;0.1", false},
      {"a unit left of the icon", "-1;0;0.1", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<ContentProblem> problems =
        interfaceProblems({{"", "upgrade", "170;662;2", "0;0;0"},
                           {"upgrade", "podl_weather", "96;34;0.1", "0;0;0"},
                           {"upgrade/podl_weather", "rain", "0;0;0", "44;44;0"},
                           {"upgrade/podl_weather/rain", "yes", c.mark, "24;24;0"}});
    if (c.inside) {
      EXPECT_TRUE(problems.empty()) << describe(problems);
      continue;
    }
    ASSERT_EQ(problems.size(), 1u) << describe(problems);
    // The mark "yes" is the sixth line: header, root, upgrade, podl_weather, rain, yes.
    EXPECT_EQ(problems[0].line, 6);
    EXPECT_NE(problems[0].message.find("\"upgrade/podl_weather/rain/yes\""), std::string::npos) << problems[0].message;
  }
}

// Weather drifts over the field (rows 100 to 659) from depth 90 up: what of the interface lies
// there stands below it, its depth counted with its parents'; the boards of a paused or won level
// may cover it.
TEST(InterfacePartRules, WhatLiesOverTheFieldStandsUnderTheWeather) {
  // The field is half-open, rows 100 up to 659. A 100-tall box at y 0 ends at 100 and passes,
  // while one at y 1 reaches 101. One at y 659 starts outside, while one at 658 covers a row. On
  // depth, 89.9 passes while 90 is reported, and "tutor/box" is reported because 80 plus 10 makes
  // 90.
  const struct {
    const char* what;
    std::vector<Part> parts;
    const char* reported;  // null: none
  } cases[] = {
      {"just under the weather", {{"", "box", "200;400;89.9", "100;100;0"}}, nullptr},
      {"at the weather's depth", {{"", "box", "200;400;90", "100;100;0"}}, "box"},
      {"over it by its parent's depth", {{"", "tutor", "0;0;80", "0;0;0"}, {"tutor", "box", "200;400;10", "100;100;0"}}, "tutor/box"},
      {"ending on the top bar's bottom", {{"", "box", "200;0;3000", "100;100;0"}}, nullptr},
      {"reaching a unit into the field", {{"", "box", "200;1;3000", "100;100;0"}}, "box"},
      {"starting on the bottom board", {{"", "box", "200;659;3000", "100;100;0"}}, nullptr},
      {"starting a unit above it", {{"", "box", "200;658;3000", "100;100;0"}}, "box"},
      {"the help board of a paused level", {{"", "helpPanel", "323;140;4000", "0;0;0"}, {"helpPanel", "board", "0;0;0", "720;400;0"}}, nullptr},
      {"without a size", {{"", "box", "200;400;3000", "0;0;0"}}, nullptr},
  };
  // Each case builds its own interface scene, with missing-part reports already removed by
  // interfaceProblems.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<ContentProblem> problems = interfaceProblems(c.parts);
    // A null reported name means the parts must raise nothing else either.
    if (!c.reported) {
      EXPECT_TRUE(problems.empty()) << describe(problems);
      continue;
    }
    // When one is expected, it is the only one, and its message quotes the full slash path.
    ASSERT_EQ(problems.size(), 1u) << describe(problems);
    EXPECT_EQ(problems[0].file, kInterface);
    EXPECT_NE(problems[0].message.find("\"" + std::string(c.reported) + "\""), std::string::npos) << problems[0].message;
  }
}

// A node's depth counts every parent's, whether the parent has a name or not and whether its end
// tag was ever written (a file cut short).
TEST(InterfacePartRules, DepthsCountParentsWithoutANameOrAnEnd) {
  // The box at depth 10, plus two groups at 40 each, comes to 90, exactly the weather's depth.
  const std::string box = "<SceneNode Type=\"SpriteNode\"><Properties><string Name=\"Name\" Value=\"box\" />"
                          "<vector3d Name=\"Position\" Value=\"200;400;10\" /><vector3d Name=\"Bounds\" Value=\"100;100;0\" />"
                          "</Properties></SceneNode>\n";
  // A group opens a BaseNode without closing it; each case appends its own end tags, and the
  // cut-short case leaves them off. An empty name writes no Name property at all.
  const auto group = [](const char* name) {
    return std::string("<SceneNode Type=\"BaseNode\"><Properties>") +
           (*name ? "<string Name=\"Name\" Value=\"" + std::string(name) + "\" />" : std::string()) +
           "<vector3d Name=\"Position\" Value=\"0;0;40\" /></Properties>\n";
  };
  // The root has no name, so the first group is at the top of every reported path.
  const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SceneNode Type=\"SceneNode\">\n";
  const struct {
    const char* what;
    std::string scene;
    const char* reported;
  } cases[] = {
      {"below a group without a name", head + group("") + group("") + box + "</SceneNode>\n</SceneNode>\n</SceneNode>\n", "box"},
      {"below a named group's unnamed one", head + group("g") + group("") + box + "</SceneNode>\n</SceneNode>\n</SceneNode>\n",
       "g//box"},
      {"in a file cut before its groups end", head + group("g") + group("h") + box, "g/h/box"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::map<std::string, std::string> files = completeFiles();
    files[kInterface] = c.scene;
    std::vector<ContentProblem> problems = check(files);
    std::erase_if(problems, [](const ContentProblem& p) { return p.message.rfind("no node", 0) == 0; });
    ASSERT_EQ(problems.size(), 1u) << describe(problems);
    EXPECT_EQ(problems[0].file, kInterface);
    EXPECT_EQ(problems[0].line, 5);
    // The reported rectangle is the position plus the bounds: 200,400 to 300,500.
    EXPECT_NE(problems[0].message.find("\"" + std::string(c.reported) + "\" (200,400 - 300,500) lies over the field at depth 90"),
              std::string::npos)
        << problems[0].message;
  }
}

// Runs on the folder RAINHOLM_DATA_DIR names, through the same entry point as check, with no
// missing-part reports dropped.
TEST(InterfacePartRules, GameDataHoldsEveryPart) {
  std::vector<ContentProblem> problems;
  tools::checkInterfaceParts(RAINHOLM_DATA_DIR, problems);
  EXPECT_TRUE(problems.empty()) << describe(problems);
}

}  // namespace
}  // namespace quarl::test
