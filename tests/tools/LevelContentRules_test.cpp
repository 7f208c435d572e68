// contentcheck's level rules: each caught on a small level folder at the right file and line,
// with the boundary of each rule on its clean side; and the names the rules look for equal to the
// names the game's code uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

// g++ 12 warns falsely inside <regex>'s own automaton when optimising (GCC bug 105562).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop

#include "game/app/ConfigurationLimits.h"
#include "tests/tools/LevelContentFixture.h"
#include "tests/tools/ToolTestSupport.h"
#include "tools/contentcheck/GameContentRules.h"

namespace quarl::test {
namespace {

using tools::ContentProblem;

// Writes the files into a new TempDir and checks that folder. Problems name files by the same
// relative paths as the map's keys, which is how the tests compare them.
std::vector<ContentProblem> checkFolder(const LevelFiles& files) {
  TempDir dir;
  writeFolder(dir.path(), files);
  return tools::checkLevelContent(dir.path());
}

TEST(LevelContentRules, CleanLevelFolderHasNoProblems) {
  // Among others: prices equal to the refunds, blind rain on a level-9 farm, a backdrop frame
  // from the level file's own collection.
  const std::vector<ContentProblem> problems = checkFolder(cleanLevelFiles());
  // describe(problems) is printed only when the expectation fails, to show what was found.
  EXPECT_TRUE(problems.empty()) << describe(problems);
}

// Each case has a name for the trace and changes applied to a fresh clean folder. Exactly one
// problem must come back, in file, at the marker's line plus shift, with message as part of its
// text.
struct BrokenLevelCase {
  const char* what;
  LevelFiles changes;  // replaces files of the clean folder; an empty text removes the file
  // This may name a file the case removes or never adds, and then the expected line is 0.
  std::string file;
  std::string marker;  // the problem's line is the marker's line in the changed file; "" for line 0
  std::string message;
  int shift = 0;  // -1: the marker names a node, whose start tag is the line before
};

// The corn list written as a text value, a form the game's stringwArray does not read.
std::string cornListAsAttribute() {
  // Drops the corn list by passing "-". It then writes the list back just before the closing
  // Properties as one self-closing stringwArray with the words in Value and no stringw children.
  std::string text = gameConfigurationText(refundPrices(), "-");
  const std::size_t end = text.find("\t</Properties>");
  return text.insert(end, "\t\t<stringwArray Name=\"CornFarmWeather\" Value=\"rain;rain;sun;sun\" />\n");
}

// A node group of the field with one hidden child per site look, named "site1", "site2", ...
// from first.
std::string siteGroup(const std::string& group, const std::vector<std::string>& looks, int first = 1) {
  // Each child carries its number, its TemplateName and Visible false, so the visible-node rule
  // stays quiet. first lets two groups share one numbering: sitesSceneText starts the resources
  // after the road quests, so quests {"port"} and resources {"forest"} give site1 a port and site2
  // a forest.
  std::string text = "\t\t<SceneNode Type=\"ControlNode\">\n\t\t\t<Properties><string Name=\"Name\" Value=\"" + group +
                     "\" /></Properties>\n";
  for (const std::string& look : looks)
    text += "\t\t\t<SceneNode Type=\"ControlNode\">\n\t\t\t\t<Properties><string Name=\"Name\" Value=\"site" +
            std::to_string(first++) + "\" /><string Name=\"TemplateName\" Value=\"" + look +
            "\" /><bool Name=\"Visible\" Value=\"false\" /></Properties>\n\t\t\t</SceneNode>\n";
  return text + "\t\t</SceneNode>\n";
}

// Inserts before the last closing pair of field and scene, so the nodes become the last children
// of the field node "Scene". scene must end with that tail, as levelSceneText's text does, and
// rfind takes the final one.
std::string withInField(std::string scene, const std::string& nodes) {
  const std::string fieldEnd = "\t</SceneNode>\n</SceneNode>\n";
  return scene.insert(scene.rfind(fieldEnd), nodes);
}

// A level scene whose road quest is a port, with the two forests that give its wood and the ship
// group given (empty for none).
std::string portSceneText(const std::string& ships) {
  // Starts from a roadQuest group and gives its farm1 the TemplateName port right after its name.
  // Two hidden forests are added as buildResource, and the ships text follows in the field. ""
  // leaves the port without ships.
  std::string text = levelSceneText("roadQuest");
  const std::string child = "<string Name=\"Name\" Value=\"farm1\" />";
  text.insert(text.find(child) + child.size(), "<string Name=\"TemplateName\" Value=\"port\" />");
  return withInField(text, siteGroup("buildResource", {"forest", "forest"}) + ships);
}


// The ship group: ship1 with its smoke, ship2 with its sound and smoke; a name left out is omitted.
std::string shipsText(const std::string& leftOut = "") {
  // Leaving a name out drops that node with all it holds. "ship1" also removes ship1's smoke, and
  // "smoke" would remove both smokes, since both carry that name.
  auto node = [&](const std::string& name, const std::string& inner) {
    return name == leftOut ? std::string()
                           : "<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"" + name + "\" /></Properties>" +
                                 inner + "</SceneNode>\n";
  };
  // Builds ship > ship1 > smoke and ship > ship2 > sound, smoke, the same paths the port's
  // objective starts.
  return "\t\t" + node("ship", node("ship1", node("smoke", "")) + node("ship2", node("sound", "") + node("smoke", "")));
}

// A level scene with these road quests and resource sites, and the ships of its port.
std::string sitesSceneText(const std::vector<std::string>& roadQuests, const std::vector<std::string>& resources) {
  // Road quests come first and resources are numbered after them. The full ship group is always
  // added, so a port among the quests passes the ship rule and only the materials rule can fire.
  return withInField(levelSceneText(),
                     siteGroup("roadQuest", roadQuests) + siteGroup("buildResource", resources, 1 + static_cast<int>(roadQuests.size())) +
                         shipsText());
}

// A level scene with a town in the field at (1000, y): its wish bubble, the lowest part of the
// clean templates' City, spans (970, y - 56) to (1034, y + 12).
std::string townSceneText(int y) {
  // city1 sits hidden at (1000, y), at depth 10, with the City template. The task text spans y 666
  // to 690. y 655 puts the bubble's bottom at 667, one unit in, and y 654 puts it at 666, which
  // only touches. y 745 puts its top at 689, one unit in, and y 746 puts it at 690, which is
  // clean.
  return withInField(levelSceneText(),
                     "\t\t<SceneNode Type=\"ControlNode\"><Properties><string Name=\"Name\" Value=\"city\" /></Properties>\n"
                     "\t\t\t<SceneNode Type=\"ControlNode\">\n\t\t\t\t<Properties><string Name=\"Name\" Value=\"city1\" />"
                     "<vector3d Name=\"Position\" Value=\"1000;" + std::to_string(y) + ";10\" />"
                     "<string Name=\"TemplateName\" Value=\"City\" /><bool Name=\"Visible\" Value=\"false\" /></Properties>\n"
                     "\t\t\t</SceneNode>\n\t\t</SceneNode>\n");
}

// The interface of the clean folder with the basket at (1230, 560) of size 110 x 90 (its refund
// text over its picture) and a load line of 200 x 18 at (x, 622) in a group at (140, 662).
std::string basketWithLoadAt(int x) {
  // Inserted before the interface's final closing tag, so both nodes are children of the root. The
  // basket spans x 1230 to 1340 and y 560 to 650. line0 sits at x - 140 inside a group at 140, so
  // its left lands at x and its top at 662 - 40 = 622, and it reaches x + 200. With x 1031 its
  // right is 1231, one unit in; with 1030 it ends at 1230 and is clean.
  std::string text = interfaceText();
  const std::string end = "</SceneNode>\n";
  return text.insert(text.rfind(end),
                     "\t<SceneNode Type=\"SpriteNode\"><Properties><string Name=\"Name\" Value=\"korzina\" />"
                     "<vector3d Name=\"Position\" Value=\"1230;560;2\" /><vector3d Name=\"Bounds\" Value=\"110;90;0\" /></Properties>\n"
                     "\t\t<SceneNode Type=\"TextNode\"><Properties><string Name=\"Name\" Value=\"moneyText\" />"
                     "<vector3d Name=\"Position\" Value=\"0;10;0.1\" /><vector3d Name=\"Bounds\" Value=\"110;30;0\" /></Properties></SceneNode>\n"
                     "\t</SceneNode>\n"
                     "\t<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"truckLoad\" />"
                     "<vector3d Name=\"Position\" Value=\"140;662;2\" /></Properties>\n"
                     "\t\t<SceneNode Type=\"TextNode\"><Properties><string Name=\"Name\" Value=\"line0\" />"
                     "<vector3d Name=\"Position\" Value=\"" + std::to_string(x - 140) + ";-40;0\" /><vector3d Name=\"Bounds\" Value=\"200;18;0\" />"
                     "</Properties></SceneNode>\n\t</SceneNode>\n");
}

// The Euro templates of the clean folder with a rain cloud (its picture and drops) and a
// lightning cloud whose drops and hidden flash show the pictures given.
std::string withClouds(const std::string& lightningDrops, const std::string& flash = "images/need_rain.png") {
  // A sprite with its name and picture; hidden adds Visible false.
  auto sprite = [](const std::string& name, const std::string& picture, bool hidden) {
    return "\t\t<SceneNode Type=\"SpriteNode\"><Properties><string Name=\"Name\" Value=\"" + name +
           "\" /><atlasTexture Name=\"AtlasTexture\" Value=\"" + picture + "\" />" +
           (hidden ? "<bool Name=\"Visible\" Value=\"false\" />" : "") + "</Properties></SceneNode>\n";
  };
  // A cloud template: a ControlNode named name whose Properties line follows its start tag, then
  // the parts given, one per line.
  auto cloud = [](const std::string& name, const std::string& parts) {
    return "\t<SceneNode Type=\"ControlNode\">\n\t\t<Properties><string Name=\"Name\" Value=\"" + name +
           "\" /></Properties>\n" + parts + "\t</SceneNode>\n";
  };
  std::string text = templatesText();
  // Both clouds go in before the collection's closing tag. The rain cloud's drops show
  // need_rain.png, and the lightning cloud shows need_wind.png with the drops and hidden flash
  // given. Drops of need_rain.png are reported, while the same picture in the hidden flash alone
  // is not.
  return text.insert(text.rfind("</SceneNode>"),
                     cloud("rainCloud", sprite("image", "images/late.png", false) + sprite("drops", "images/need_rain.png", false)) +
                         cloud("lightningCloud", sprite("image", "images/need_wind.png", false) +
                                                     sprite("drops", lightningDrops, false) + sprite("light", flash, true)));
}

// The Euro templates of the clean folder with the site template renamed.
std::string tropicWithoutDam() {
  // The first Value="dam" is the dam template's name. The copy keeps every other template and
  // lacks dam, so used as the Tropic collection it is reported as missing that node.
  std::string text = templatesText();
  const std::string dam = "Value=\"dam\"";
  return text.replace(text.find(dam), dam.size(), "Value=\"shore\"");
}

// The Euro templates of the clean folder with one more template.
std::string tropicWithPalm() {
  // A Euro copy plus an empty palm template inserted before the collection's closing tag. Tropic
  // templates with a node of their own stay clean.
  std::string text = templatesText();
  return text.insert(text.rfind("</SceneNode>"),
                     "\t<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"palm\" /></Properties></SceneNode>\n");
}

// The interface of the clean folder with the panel at (140, 662), a price text in it at the
// panel's (x, y) of size 120 x 24 (carrying an icon at (iconX, 2) when iconX is given) and the
// buy button at (760, 690) of size 150 x 50.
std::string panelWithPrice(int x, int y, const char* iconX = nullptr) {
  // The panel upgrade gets position (140, 662), so the price text spans (140 + x, 662 + y) to (260
  // + x, 686 + y). The button spans x 760 to 910 and y 690 to 740. (640, 5) reaches y 691, one
  // unit into the button's top, while (640, 4) ends at 690. (501, 40) reaches x 761, while (500,
  // 40) ends at 760.
  std::string text = interfaceText();
  const std::string panel = "<string Name=\"Name\" Value=\"upgrade\" />";
  // The icon is a child of the price text, so (iconX, 2) is relative to it. With the price at
  // (480, 40) and iconX 130, the icon spans x 750 to 772 and y 704 to 726. That is inside the
  // button, while the text itself ends at x 740.
  const std::string icon = iconX ? std::string("\t\t\t<SceneNode Type=\"SpriteNode\"><Properties><string Name=\"Name\" Value=\"icon\" />"
                                               "<vector3d Name=\"Position\" Value=\"") + iconX +
                                       ";2;0\" /><vector3d Name=\"Bounds\" Value=\"22;22;0\" /></Properties></SceneNode>\n"
                                 : std::string();
  text.insert(text.find(panel) + panel.size(), "<vector3d Name=\"Position\" Value=\"140;662;2\" />");
  // Searching from the panel's name finds the icon group's start tag, so the price text goes in
  // before it as a child of upgrade. The position inserted just above lies after the name and does
  // not move that search's start.
  text.insert(text.find("\t\t<SceneNode Type=\"BaseNode\">", text.find(panel)),
              "\t\t<SceneNode Type=\"TextNode\">\n\t\t\t<Properties><string Name=\"Name\" Value=\"upgr_energy\" />"
              "<vector3d Name=\"Position\" Value=\"" + std::to_string(x) + ";" + std::to_string(y) +
                  ";0\" /><vector3d Name=\"Bounds\" Value=\"120;24;0\" /></Properties>\n" + icon + "\t\t</SceneNode>\n");
  const std::string end = "</SceneNode>\n";
  // The buy button is a root child, added before the interface's final closing tag.
  return text.insert(text.rfind(end), "\t<SceneNode Type=\"ControlNode\"><Properties><string Name=\"Name\" Value=\"upgr_button\" />"
                                      "<vector3d Name=\"Position\" Value=\"760;690;2\" /><vector3d Name=\"Bounds\" Value=\"150;50;0\" />"
                                      "</Properties></SceneNode>\n");
}

// The templates with the farm's need bubble at farmBubble holding no picture of its own: the
// level fills it from the "bubble" template, whose need pictures are hidden.
std::string bubbleFromTemplate(const std::string& farmBubble) {
  // The farm's bubble keeps its position but loses its own rain sprite. The exact text erased
  // belongs only to cornfarm1, since City's bubble holds "sun". A bubble template with a hidden
  // rain sprite is added before the collection's end, so the part the farm's bubble is measured
  // against lies in another template.
  std::string text = templatesText("hover", "", "indicator_close", "images/late.png", "images/need_wind.png", "34;-36;0", farmBubble);
  const std::string own = "\t\t\t<SceneNode Type=\"SpriteNode\"><Properties><string Name=\"Name\" Value=\"rain\" /><vector3d Name=\"Bounds\" Value=\"64;68;0\" /></Properties></SceneNode>\n";
  text.erase(text.find(own), own.size());
  return text.insert(text.rfind("</SceneNode>"),
                     "\t<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"bubble\" /></Properties>\n"
                     "\t\t<SceneNode Type=\"SpriteNode\"><Properties><string Name=\"Name\" Value=\"rain\" /><vector3d Name=\"Bounds\" Value=\"64;68;0\" />"
                     "<bool Name=\"Visible\" Value=\"false\" /></Properties></SceneNode>\n\t</SceneNode>\n");
}

// The clean templates with the need bubble of the look named taking presses.
std::string withPressableBubble(const std::string& look, std::string text = templatesText()) {
  // Finds the look's name, then the first bubble after it, then the first kNoPress after that, and
  // erases that mark. The look must hold a bubble carrying kNoPress. The first "Value=\"bubble\""
  // in the file is forest's, so the City case marks its bubble by its Position value instead.
  const std::size_t from = text.find("Value=\"" + look + "\"");
  const std::size_t bubble = text.find("Value=\"bubble\"", from);
  const std::size_t mark = text.find(kNoPress, bubble);
  return text.erase(mark, std::string(kNoPress).size());
}

// A level scene with the farm of the templates at (x, y).
std::string farmSceneText(int x, int y, const std::string& group = "cornFarms") {
  // farm1 gets TemplateName cornfarm1 and position (x, y) at depth 10, so num1 spans x to x + 171
  // and y to y + 110. Against the tutor's box (20, 485) to (590, 655), x 589 overlaps by one and x
  // 590 touches. y 376 reaches 486, one unit into the top, and y 375 touches. At (600, 400) only
  // the hidden highlight enters the box, spanning x 400 to 700, and the level stays clean.
  std::string text = levelSceneText(group);
  const std::string child = "<string Name=\"Name\" Value=\"farm1\" />";
  return text.insert(text.find(child) + child.size(), "<string Name=\"TemplateName\" Value=\"cornfarm1\" /><vector3d Name=\"Position\" Value=\"" +
                                                          std::to_string(x) + ";" + std::to_string(y) + ";10\" />");
}

TEST(LevelContentRules, EachRuleIsCaughtAtItsFileAndLine) {
  const std::string config = "scenes/GameConfiguration.xml";
  const std::string level = "scenes/LevelConfiguration1.xml";
  const std::string hud = "scenes/GameInterfaceScene.qscn";
  const std::string templates = "scenes/TemplateCollectionEuro.qscn";
  // The Tropic collection is not in the clean folder; the cases that need it add it.
  const std::string tropic = "scenes/TemplateCollectionTropic.qscn";
  // Move and AutoMove stay static, so a case that appends a timed Hit breaks only the Hit state.
  const std::string staticHover = staticState("Move") + staticState("AutoMove");
  // The tutor cases use levels 4, 7, 15 and 9, while level 6 with the same farm is clean, so only
  // lesson levels are checked. A shift of -1 takes a node's name line up to its start tag. The
  // lightning cloud's shift of 2 moves from its name line down past its image to its drops sprite.
  const BrokenLevelCase cases[] = {
      // Level files.
      {"visible level node", {{"scenes/Scene1.qscn", levelSceneText("cornFarms", "true")}}, "scenes/Scene1.qscn",
       "Value=\"farm1\"", "level node \"farm1\" of the group \"cornFarms\" is visible", -1},
      {"level node without a Visible flag", {{"scenes/Scene1.qscn", levelSceneText("roadQuest", "maybe")}},
       "scenes/Scene1.qscn", "Value=\"farm1\"", "of the group \"roadQuest\" is visible", -1},
      // Static highlights.
      {"timed hover Hit", {{templates, templatesText("hover", staticHover + timedState("Hit"))}}, templates,
       "<Animator", "state \"Hit\" of \"hover\" runs a timed animator"},
      {"timed hover AutoMove", {{templates, templatesText("hover", staticState("Move") + timedState("AutoMove"))}},
       templates, "<Animator", "state \"AutoMove\" of \"hover\" runs a timed animator"},
      {"timed button Normal", {{hud, interfaceText("corn1", timedState("Normal") + staticState("Hit"))}}, hud,
       "<Animator", "state \"Normal\" of \"bg\" runs a timed animator"},
      // Templates and the interface.
      {"site without hover", {{templates, templatesText("highlight")}}, templates, "Value=\"dam\"",
       "site template \"dam\" has no child \"hover\"", -1},
      {"station without closed lamp", {{templates, templatesText("hover", "", "indicator")}}, templates,
       "Value=\"sunstation1\"", "station template \"sunstation1\" has no child \"indicator_close\"", -1},
      {"forest bubble showing rain",
       {{templates, templatesText("hover", "", "indicator_close", "images/late.png", "images/need_rain.png")}}, templates,
       "images/need_rain.png", "the need bubble of site template \"forest\" shows \"images/need_rain.png\", but the site takes only wind"},
      {"mood face over the city's wish bubble",
       {{templates, templatesText("hover", "", "indicator_close", "images/late.png", "images/need_wind.png", "-10;-40;0")}},
       templates, "Value=\"-10;-40;0\"", "the mood face of template \"City\" covers its wish bubble", -1},
      {"mood face touching the wish bubble's corner",
       {{templates, templatesText("hover", "", "indicator_close", "images/late.png", "images/need_wind.png", "33;11;0")}},
       templates, "Value=\"33;11;0\"", "the mood face of template \"City\" covers its wish bubble", -1},
      {"lightning cloud with the rain cloud's drops", {{templates, withClouds("images/need_rain.png")}}, templates,
       "Value=\"lightningCloud\"", "weather template \"lightningCloud\" shows \"images/need_rain.png\" as \"rainCloud\" does: drifting, the two clouds look alike", 2},
      {"unnamed panel icon", {{hud, interfaceText("")}}, hud, "Value=\"\"", "a building panel icon without a name", -1},
      {"farm's need bubble at its picture's depth",
       {{templates, templatesText("hover", "", "indicator_close", "images/late.png", "images/need_wind.png", "34;-36;0", "120;-40;0")}},
       templates, "Value=\"120;-40;0\"", "the need bubble of template \"cornfarm1\" is not above its part \"num1\"", -1},
      {"farm's need bubble under its picture",
       {{templates, templatesText("hover", "", "indicator_close", "images/late.png", "images/need_wind.png", "34;-36;0", "120;-40;-0.1")}},
       templates, "Value=\"120;-40;-0.1\"", "is not above its part \"num1\"", -1},
      {"farm's need bubble from the template at its picture's depth", {{templates, bubbleFromTemplate("120;-40;0")}}, templates,
       "Value=\"120;-40;0\"", "the need bubble of template \"cornfarm1\" is not above its part \"num1\"", -1},
      {"forest's need bubble taking presses", {{templates, withPressableBubble("forest")}}, templates, "Value=\"bubble\"",
       "the need bubble of template \"forest\" takes presses", -1},
      {"city's wish bubble taking presses", {{templates, withPressableBubble("City")}}, templates, "Value=\"-30;-56;0\"",
       "the need bubble of template \"City\" takes presses", -1},
      {"farm's need bubble from the template taking presses",
       {{templates, withPressableBubble("cornfarm1", bubbleFromTemplate("120;-40;0.4"))}}, templates,
       "Value=\"120;-40;0.4\"", "the need bubble of template \"cornfarm1\" takes presses", -1},
      {"no cost row for wood", {{hud, interfaceText("corn1", "", "particles/Salut.xml", costRowsText("wood"))}}, hud,
       "Value=\"podl_weather\"", "no cost row \"upgrade\"/\"podl_weather\"/\"wood\" with its TextNode \"text\"", -1},
      {"energy cost row whose text is a sprite", {{hud, interfaceText("corn1", "", "particles/Salut.xml", costRowsText("", "energy"))}},
       hud, "Value=\"podl_weather\"", "no cost row \"upgrade\"/\"podl_weather\"/\"energy\"", -1},
      {"no cost rows", {{hud, interfaceText("corn1", "", "particles/Salut.xml", "")}}, hud, "Value=\"upgrade\"",
       "no node \"upgrade\"/\"podl_weather\"", -1},
      // The tutor's box over the field of a level with a lesson.
      {"farm under the tutor's bubble", {{"scenes/Scene4.qscn", farmSceneText(300, 520)}}, "scenes/Scene4.qscn",
       "Value=\"farm1\"", "the tutor's box (\"mr_tutorial\" in scenes/GameInterfaceScene.qscn) covers \"farm1\" while level 4's lesson speaks", -1},
      {"farm one point into the tutor's box's right", {{"scenes/Scene7.qscn", farmSceneText(589, 520)}}, "scenes/Scene7.qscn",
       "Value=\"farm1\"", "covers \"farm1\" while level 7's", -1},
      {"farm one point into the tutor's box's top", {{"scenes/Scene15.qscn", farmSceneText(300, 376)}}, "scenes/Scene15.qscn",
       "Value=\"farm1\"", "covers \"farm1\" while level 15's", -1},
      {"farm under the tutor while level 9 shows its weathers", {{"scenes/Scene9.qscn", farmSceneText(300, 520, "melonFarms")}},
       "scenes/Scene9.qscn",
       "Value=\"farm1\"", "covers \"farm1\" while level 9's", -1},
      {"price one point into the buy button's top", {{hud, panelWithPrice(640, 5)}}, hud, "Value=\"upgr_energy\"",
       "\"upgrade\"/\"upgr_energy\" overlaps the button \"upgr_button\"", -1},
      {"price one point into the buy button's left", {{hud, panelWithPrice(501, 40)}}, hud, "Value=\"upgr_energy\"",
       "\"upgrade\"/\"upgr_energy\" overlaps the button", -1},
      {"price whose icon reaches the buy button", {{hud, panelWithPrice(480, 40, "130")}}, hud, "Value=\"icon\"",
       "\"upgrade\"/\"upgr_energy\"/\"icon\" overlaps the button"},
      {"town one point into the task's text from above", {{"scenes/Scene8.qscn", townSceneText(655)}}, "scenes/Scene8.qscn",
       "Value=\"city1\"", "the look of \"city1\" (City) covers the task list of scenes/GameInterfaceScene.qscn", -1},
      {"town one point into the task's text from below", {{"scenes/Scene15.qscn", townSceneText(745)}}, "scenes/Scene15.qscn",
       "Value=\"city1\"", "the look of \"city1\" (City) covers the task list", -1},
      {"tropical town over the task list",
       {{"scenes/Scene24.qscn", townSceneText(700)}, {tropic, templatesText()}}, "scenes/Scene24.qscn",
       "Value=\"city1\"", "the look of \"city1\" (City) covers the task list", -1},
      {"load line one point into the basket", {{hud, basketWithLoadAt(1031)}}, hud, "Value=\"line0\"",
       "the text \"truckLoad/line0\" lies under the basket \"korzina\""},
      // Need lists.
      {"corn not in pairs", {{config, gameConfigurationText(refundPrices(), "rain;sun;rain;sun")}},
       config, "CornFarmWeather", "corn asks for four words in pairs"},
      {"corn asks for wind", {{config, gameConfigurationText(refundPrices(), "wind;wind;sun;sun")}}, config, "CornFarmWeather",
       "pairs of \"rain\" or \"sun\""},
      {"grape with four words", {{config, gameConfigurationText(refundPrices(), "rain;rain;sun;sun", "rain;sun;wind;sun")}}, config,
       "GrapeFarmWeather", "grape asks for exactly three words"},
      {"orange whose first two words differ",
       {{config, gameConfigurationText(refundPrices(), "rain;rain;sun;sun", "rain;sun;wind", "sun;rain;sun;wind")}}, config,
       "OrangeFarmWeather", "orange asks for four words whose first two are the same"},
      {"orange with three words",
       {{config, gameConfigurationText(refundPrices(), "rain;rain;sun;sun", "rain;sun;wind", "rain;rain;sun")}}, config,
       "OrangeFarmWeather", "orange asks for four words"},
      {"unknown word", {{config, gameConfigurationText(refundPrices(), "rain;rain;sun;sun", "rain;snow;wind")}}, config,
       "GrapeFarmWeather", "asks for \"snow\", which no weather meets"},
      {"need list as a Value attribute",
       {{config, cornListAsAttribute()}},
       config, "CornFarmWeather", "\"CornFarmWeather\" holds its words in a Value attribute, which the game does not read"},
      {"need list missing", {{config, gameConfigurationText(refundPrices(), "rain;rain;sun;sun", "-")}}, config, "<Properties>",
       "no stringwArray \"GrapeFarmWeather\""},
      {"blind rain before level 9", {{"scenes/Scene8.qscn", levelSceneText("melonFarms")}}, "scenes/Scene8.qscn",
       "Value=\"melonFarms\"", "level 8 places a melon farm, whose need list \"MelonFarmWeather\" holds \"slepRain\"", -1},
      {"level 9 without the blind-rain crop", {{"scenes/Scene9.qscn", levelSceneText("cornFarms")}}, "scenes/Scene9.qscn",
       "Value=\"Scene\"", "level 9 shows how blind rain is made but places no farm whose need list holds \"slepRain\"", -1},
      {"level 9's melons without blind rain",
       {{config, gameConfigurationText(refundPrices(), "rain;rain;sun;sun", "rain;sun;partlyCloudy", "rain;rain;sun;emptyCloud",
                                       "rain;rain;sun;partlyCloudy")}},
       "scenes/Scene9.qscn", "Value=\"Scene\"", "level 9 shows how blind rain is made but places no farm", -1},
      // Objectives and switches.
      {"objective sendProduct", {{level, levelConfigurationText("\t\t<int Name=\"snowButton\" Value=\"0\" />\n",
                                                                "\t\t<Objective Type=\"sendProduct\" />\n")}},
       level, "sendProduct", "objective \"sendProduct\" can never be completed"},
      {"objective buyMine in the game configuration",
       {{config, gameConfigurationText(refundPrices(), "rain;rain;sun;sun", "rain;sun;partlyCloudy", "rain;rain;sun;emptyCloud",
                                       "slepRain;slepRain;sun;rain", "\t\t<Objective Type=\"buyMine\" />\n")}},
       config, "buyMine", "objective \"buyMine\" can never be completed"},
      {"snowButton missing", {{level, levelConfigurationText("")}}, level, "<Properties>", "no int \"snowButton\" 0"},
      {"snowButton on", {{level, levelConfigurationText("\t\t<int Name=\"snowButton\" Value=\"1\" />\n")}}, level,
       "snowButton", "\"snowButton\" must be the int 0"},
      // Frames and emitters.
      {"frame in no kept collection", {{templates, templatesText("hover", "", "indicator_close", "images/bg.png")}},
       templates, "images/bg.png", "frame \"images/bg.png\" is in no atlas collection that stays loaded"},
      {"emitter by a bare name", {{hud, interfaceText("corn1", "", "Salut")}}, hud, "EmitterName",
       "EmitterName \"Salut\" names no emitter file"},
      {"emitter file of another kind", {{hud, interfaceText("corn1", "", "../atlasCollection/bg.xml")}}, hud, "EmitterName",
       "names no emitter file"},
      // Weather prices against the basket's refunds.
      {"cloud one below its refund",
       {{config, gameConfigurationText("\t\t<int Name=\"CloudPrice\" Value=\"149\" />\n\t\t<int Name=\"RainPrice\" Value=\"300\" />\n"
                                       "\t\t<int Name=\"SunPrice\" Value=\"200\" />\n\t\t<int Name=\"WindPrice\" Value=\"300\" />\n"
                                       "\t\t<int Name=\"PeremCloudyPrice\" Value=\"350\" />\n")}},
       config, "CloudPrice", "\"CloudPrice\" is 149, below the basket's refund of 150"},
      {"partly cloudy at its default",
       {{config, gameConfigurationText("\t\t<int Name=\"CloudPrice\" Value=\"150\" />\n\t\t<int Name=\"RainPrice\" Value=\"300\" />\n"
                                       "\t\t<int Name=\"SunPrice\" Value=\"200\" />\n\t\t<int Name=\"WindPrice\" Value=\"300\" />\n")}},
       config, "<Properties>", "\"PeremCloudyPrice\" is 100, below the basket's refund of 350"},
      {"rain price as a float",
       {{config, gameConfigurationText("\t\t<int Name=\"CloudPrice\" Value=\"150\" />\n\t\t<float Name=\"RainPrice\" Value=\"300\" />\n"
                                       "\t\t<int Name=\"SunPrice\" Value=\"200\" />\n\t\t<int Name=\"WindPrice\" Value=\"300\" />\n"
                                       "\t\t<int Name=\"PeremCloudyPrice\" Value=\"350\" />\n")}},
       config, "RainPrice", "\"RainPrice\" is 0"},
      // Files the level cannot do without.
      {"no game configuration", {{config, ""}}, config, "", "missing"},
      {"no interface scene", {{hud, ""}}, hud, "", "missing"},
      {"tropical level without the Tropic templates", {{"scenes/Scene21.qscn", levelSceneText()}}, tropic, "",
       "missing: level 21"},
      // The settings' templates, one report for a node and all it holds.
      {"Tropic templates without a Euro template", {{tropic, tropicWithoutDam()}}, tropic,
       "<SceneNode Type=\"TemplateCollectionNode\">", "no node \"dam\" as in scenes/TemplateCollectionEuro.qscn"},
      // Ports and their ships.
      {"port without ships", {{"scenes/Scene14.qscn", portSceneText("")}}, "scenes/Scene14.qscn", "Value=\"farm1\"",
       "a port without its ships", -1},
      {"port whose second ship has no sound", {{"scenes/Scene14.qscn", portSceneText(shipsText("sound"))}},
       "scenes/Scene14.qscn", "Value=\"farm1\"", "a port without its ships", -1},
      {"port whose first ship has no smoke", {{"scenes/Scene14.qscn", portSceneText(shipsText("ship1"))}},
       "scenes/Scene14.qscn", "Value=\"farm1\"", "a port without its ships", -1},
      // Repairs against the materials the level's sites give, reported at the first site short.
      {"port with one forest", {{"scenes/Scene14.qscn", sitesSceneText({"port"}, {"forest"})}}, "scenes/Scene14.qscn",
       "Value=\"site1\"", "the repairs take 1 wood more than the level's sites give", -1},
      {"bridge with a dam of stones", {{"scenes/Scene18.qscn", sitesSceneText({"dam_of_stones", "broken_bridge"}, {"forest"})}},
       "scenes/Scene18.qscn", "Value=\"site2\"", "the repairs take 1 stones more", -1},
      {"bridge and port with a forest",
       {{"scenes/Scene20.qscn", sitesSceneText({"broken_bridge", "port", "dam_of_stones"}, {"forest", "mine"})}},
       "scenes/Scene20.qscn", "Value=\"site1\"", "the repairs take 2 wood more", -1},
      {"two ruined lighthouses and a road with two dams of stones",
       {{"scenes/Scene16.qscn", sitesSceneText({"dam_of_stones", "lighthouse0", "broken_road", "lighthouse01", "dam_of_stones"}, {})}},
       "scenes/Scene16.qscn", "Value=\"site2\"", "the repairs take 8 stones more", -1},
  };
  // Runs every broken case in turn, each against its own checked folder.
  for (const BrokenLevelCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh clean copy per case, so no case's changes carry into the next.
    LevelFiles files = cleanLevelFiles();
    for (const auto& [name, text] : c.changes) {
      // An empty text removes the file, as in the missing-file cases.
      if (text.empty()) files.erase(name);
      else files[name] = text;
    }
    const std::vector<ContentProblem> problems = checkFolder(files);
    // Exactly one problem, so a change that also trips another rule fails here. ASSERT ends the
    // whole test on a wrong count, so problems[0] is never read from an empty list.
    ASSERT_EQ(problems.size(), 1u) << describe(problems);
    EXPECT_EQ(problems[0].file, c.file);
    const auto changed = files.find(c.file);
    const int line = c.marker.empty() || changed == files.end() ? 0 : lineOf(changed->second, c.marker);
    // The shift applies only to a found line, so a line-0 report stays 0.
    EXPECT_EQ(problems[0].line, line == 0 ? 0 : line + c.shift);
    // The expected message needs to be only a part of the reported one.
    EXPECT_NE(problems[0].message.find(c.message), std::string::npos) << problems[0].message;
  }
}

// A weather price is read as the game reads it: a whole amount from 0 to kMaxPrice. A price that
// is no int, or one outside that range, is passed over and the game keeps its default (the cloud's
// is 100, below its refund of 150); one of another element type is taken as zero.
TEST(LevelContentRules, AWeatherPriceTheGamePassesOverKeepsItsDefault) {
  const std::string config = "scenes/GameConfiguration.xml";
  // Each case writes CloudPrice with its element type and value text.
  const struct {
    const char* what;
    const char* element;
    std::string value;
    const char* message;  // nullptr: no problem
  } cases[] = {
      {"the largest price", "int", std::to_string(game::kMaxPrice), nullptr},
      {"one above the largest", "int", std::to_string(game::kMaxPrice + 1), "\"CloudPrice\" is 100, below"},
      {"past the int range", "int", "99999999999", "\"CloudPrice\" is 100, below"},
      {"past the int range by one", "int", "2147483648", "\"CloudPrice\" is 100, below"},
      {"no number", "int", "nan", "\"CloudPrice\" is 100, below"},
      {"one below none", "int", "-1", "\"CloudPrice\" is 100, below"},
      {"none", "int", "0", "\"CloudPrice\" is 0, below"},
      {"the refund after blanks", "int", " 150", nullptr},
      {"a price of another type", "float", "300", "\"CloudPrice\" is 0, below"},
  };
  // kMaxPrice is the edge: one more falls back to the default of 100. 2147483648 is one past the
  // largest 32-bit int, and "-1" and "nan" also fall back. "0" is read and reported as 0, and "
  // 150" with a leading blank is read as 150 and stays clean.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LevelFiles files = cleanLevelFiles();
    std::string prices = refundPrices();
    const std::string cloud = "<int Name=\"CloudPrice\" Value=\"150\" />";
    // Only the cloud line is replaced. The other prices stay at their refunds, so CloudPrice is
    // the one price that can be reported.
    prices.replace(prices.find(cloud), cloud.size(),
                   "<" + std::string(c.element) + " Name=\"CloudPrice\" Value=\"" + c.value + "\" />");
    files[config] = gameConfigurationText(prices);
    const std::vector<ContentProblem> problems = checkFolder(files);
    // nullptr marks a price the game reads and accepts.
    if (!c.message) {
      EXPECT_TRUE(problems.empty()) << describe(problems);
      continue;
    }
    // EXPECT followed by continue rather than ASSERT, so one wrong case does not stop the
    // remaining prices.
    EXPECT_EQ(problems.size(), 1u) << describe(problems);
    if (problems.size() != 1u) continue;
    EXPECT_EQ(problems[0].file, config);
    // The configuration has a single CloudPrice line, and the problem must name it.
    EXPECT_EQ(problems[0].line, lineOf(files[config], "CloudPrice"));
    EXPECT_NE(problems[0].message.find(c.message), std::string::npos) << problems[0].message;
  }
}

// The clean templates with a site's look of one picture, shown or hidden, at a place and size,
// beside its highlight filling the rectangle (other parts given as extra).
std::string withSitePicture(const std::string& site, const std::string& rectangle, const std::string& position,
                            const std::string& bounds, bool shown = true, const std::string& extra = "") {
  // The new template goes before the collection's closing tag, after the clean templates. For dam,
  // forest or City the collection then holds two templates of that name. look0's name, position
  // and bounds share one line. hover has bounds but no position, so the rectangle starts at the
  // template's origin.
  std::string text = templatesText();
  const std::string end = "</SceneNode>\n";
  return text.insert(text.rfind(end),
                     "\t<SceneNode Type=\"ControlNode\">\n\t\t<Properties><string Name=\"Name\" Value=\"" + site + "\" /></Properties>\n"
                     "\t\t<SceneNode Type=\"SpriteNode\"><Properties><string Name=\"Name\" Value=\"look0\" />"
                     "<atlasTexture Name=\"AtlasTexture\" Value=\"images/late.png\" /><vector3d Name=\"Position\" Value=\"" + position +
                     "\" /><vector3d Name=\"Bounds\" Value=\"" + bounds + "\" />" + (shown ? "" : "<bool Name=\"Visible\" Value=\"false\" />") +
                     "</Properties></SceneNode>\n"
                     "\t\t<SceneNode Type=\"SpriteNode\"><Properties><string Name=\"Name\" Value=\"hover\" />"
                     "<atlasTexture Name=\"AtlasTexture\" Value=\"images/late.png\" /><vector3d Name=\"Bounds\" Value=\"" + rectangle + "\" />"
                     "</Properties><States>" + staticState("Move") + staticState("Hit") + staticState("AutoMove") +
                     "</States></SceneNode>\n" + extra + "\t</SceneNode>\n");
}

// std::to_string of a float writes six decimals, so vec(52, 65) gives "52.000000;65.000000;0". The
// rule must read such values as well as whole ones.
std::string vec(float x, float y) { return std::to_string(x) + ";" + std::to_string(y) + ";0"; }

// Each site answers the pointer and a dropped weather by its rectangle from its node: each of its
// pictures that takes a press, a hidden one too, lies inside it.
TEST(LevelContentRules, EachSitesPicturesLieInItsRectangle) {
  // Each site's rectangle size. kind changes only the report's wording, "farm template" for the
  // four farms.
  const std::string templates = "scenes/TemplateCollectionEuro.qscn";
  const struct {
    const char* site;
    float w, h;
    const char* kind = "site";
  } sites[] = {{"broken_road", 52, 65},   {"broken_bridge", 124, 84},  {"lighthouse", 48, 108},
               {"port", 175, 94},        {"swamp", 100, 75},          {"dam", 72, 42},
               {"water_level", 90, 70},  {"storm_at_sea", 90, 70},    {"baking_sun", 90, 70},
               {"dam_of_stones", 90, 70}, {"hurricane_on_the_road", 90, 70}, {"cow", 64, 45},
               {"mine", 119, 141},       {"fire_on_the_road", 192, 183}, {"forest", 192, 183},
               {"Factory", 200, 188},    {"City", 280, 265},          {"Volcano", 262, 139},
               {"grapefarm1", 180, 120, "farm"}, {"orangefarm4", 180, 120, "farm"},
               {"wheatfarm2", 175, 160, "farm"}, {"coffefarm3", 175, 160, "farm"}};
  for (const auto& site : sites) {
    const std::string rect = vec(site.w, site.h);
    const auto with = [&](const std::string& position, const std::string& bounds, bool shown = true, const std::string& extra = "") {
      return withSitePicture(site.site, rect, position, bounds, shown, extra);
    };
    const struct {
      const char* what;
      std::string text;
      // false means one problem at look0 is expected. Each failing case crosses one edge by one
      // unit, except the hidden picture at h - 20, which reaches 2h - 20. It is still reported
      // because it takes presses. The clean cases add parts that have no picture, take no press,
      // or answer their own press.
      bool inside;
    } cases[] = {
        {"filling it", with("0;0;0", rect), true},
        {"a unit too wide", with("0;0;0", vec(site.w + 1, site.h)), false},
        {"a unit too low", with("0;1;0", rect), false},
        {"a unit above it", with("10;-1;0", "20;30;0"), false},
        {"a unit left of it", with("-1;10;0", "20;30;0"), false},
        {"hidden, below it", with(vec(0, site.h - 20), rect, false), false},
        {"beside a larger part without a picture", with("0;0;0", rect, true,
          "\t\t<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"workers\" />"
          "<vector3d Name=\"Bounds\" Value=\"300;300;0\" /></Properties></SceneNode>\n"), true},
        {"beside a larger picture that takes no press", with("0;0;0", rect, true,
          "\t\t<SceneNode Type=\"SpriteNode\"><Properties><string Name=\"Name\" Value=\"light\" />"
          "<bool Name=\"CanBeHit\" Value=\"false\" /><atlasTexture Name=\"AtlasTexture\" Value=\"images/late.png\" />"
          "<vector3d Name=\"Position\" Value=\"-76;-23;0\" /><vector3d Name=\"Bounds\" Value=\"200;80;0\" /></Properties></SceneNode>\n"), true},        {"beside a bubble that takes no press, out of it", with("0;0;0", rect, true,
          "\t\t<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"bubble\" />" + std::string(kNoPress) +
          "<vector3d Name=\"Position\" Value=\"40;-40;0.4\" /></Properties>\n"
          "\t\t\t<SceneNode Type=\"SpriteNode\"><Properties><string Name=\"Name\" Value=\"rain\" />"
          "<atlasTexture Name=\"AtlasTexture\" Value=\"images/late.png\" /><vector3d Name=\"Bounds\" Value=\"64;68;0\" /></Properties></SceneNode>\n"
          "\t\t</SceneNode>\n"), true},
        {"beside a button above it, which answers its own press", with("0;0;0", rect, true,
          "\t\t<SceneNode Type=\"ControlNode\"><Properties><string Name=\"Name\" Value=\"CollectButton\" />"
          "<vector3d Name=\"Position\" Value=\"10;-60;0\" /><vector3d Name=\"Bounds\" Value=\"60;60;0\" /></Properties>\n"
          "\t\t\t<SceneNode Type=\"SpriteNode\"><Properties><string Name=\"Name\" Value=\"bg\" />"
          "<atlasTexture Name=\"AtlasTexture\" Value=\"images/late.png\" /><vector3d Name=\"Bounds\" Value=\"40;40;0\" /></Properties></SceneNode>\n"
          "\t\t</SceneNode>\n"), true},
    };
    for (const auto& c : cases) {
      // The trace names both the site and the case, since the same cases run for every site.
      SCOPED_TRACE(std::string(site.site) + ": " + c.what);
      LevelFiles files = cleanLevelFiles();
      files[templates] = c.text;
      const std::vector<ContentProblem> problems = checkFolder(files);
      if (c.inside) {
        EXPECT_TRUE(problems.empty()) << describe(problems);
        continue;
      }
      ASSERT_EQ(problems.size(), 1u) << describe(problems);
      EXPECT_EQ(problems[0].file, templates);
      // look0's name shares its line with its position and bounds, so the reported line is that
      // line with no shift.
      EXPECT_EQ(problems[0].line, lineOf(c.text, "Value=\"look0\""));
      // The report names the picture, the kind and the site, so the same check fits sites and
      // farms.
      EXPECT_NE(problems[0].message.find("the picture \"look0\" of " + std::string(site.kind) + " template \"" + site.site + "\""),
                std::string::npos)
          << problems[0].message;
    }
  }
}

// What a site shows at rest reaches each edge of its rectangle, its lit frame left aside: a bare
// strip is lit and dropped on but takes no press. Hidden pictures show only at times.
TEST(LevelContentRules, ASitesShownPicturesReachEachEdgeOfItsRectangle) {
  // The picture property every added look carries, so each counts as showing something.
  const std::string picture = "<atlasTexture Name=\"AtlasTexture\" Value=\"images/late.png\" />";
  // A second shown picture, look1, at the position and size given.
  const auto extra = [&](const std::string& position, const std::string& bounds) {
    return "\t\t<SceneNode Type=\"SpriteNode\"><Properties><string Name=\"Name\" Value=\"look1\" />" + picture +
           "<vector3d Name=\"Position\" Value=\"" + position + "\" /><vector3d Name=\"Bounds\" Value=\"" + bounds +
           "\" /></Properties></SceneNode>\n";
  };
  // The dam's rectangle is 72 x 42. At (1, 0) of 71 x 42 the picture still reaches x 72 but leaves
  // the left bare. At (0, 1) of 71 x 41 it reaches y 42 but leaves the top and the right bare. Two
  // halves of 36 meet at x 36 and reach every edge. A hidden full picture counts for nothing at
  // rest, so a shown 20 x 20 leaves the right and bottom bare, and with nothing shown nothing is
  // reported.
  const struct {
    const char* what;
    std::string text;
    std::string bare;  // "" for none
  } cases[] = {
      {"the factory's hall 28 short of its bottom", withSitePicture("Factory", "200;188;0", "0;0;0", "200;160;0"), "bottom"},
      {"the factory's hall filling it", withSitePicture("Factory", "200;188;0", "0;0;0", "200;188;0"), ""},
      {"a dam a unit in from its left", withSitePicture("dam", "72;42;0", "1;0;0", "71;42;0"), "left"},
      {"a dam a unit short of its top and right", withSitePicture("dam", "72;42;0", "0;1;0", "71;41;0"), "top, right"},
      {"a dam of two halves", withSitePicture("dam", "72;42;0", "0;0;0", "36;42;0", true, extra("36;0;0", "36;42;0")), ""},
      {"a dam filled by a hidden picture, a small one shown",
       withSitePicture("dam", "72;42;0", "0;0;0", "72;42;0", false, extra("0;0;0", "20;20;0")), "right, bottom"},
      {"a dam showing nothing at rest", withSitePicture("dam", "72;42;0", "0;0;0", "72;42;0", false), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LevelFiles files = cleanLevelFiles();
    files["scenes/TemplateCollectionEuro.qscn"] = c.text;
    const std::vector<ContentProblem> problems = checkFolder(files);
    if (c.bare.empty()) {
      EXPECT_TRUE(problems.empty()) << describe(problems);
      continue;
    }
    ASSERT_EQ(problems.size(), 1u) << describe(problems);
    // The clean templates already hold a dam, so the look is told apart by whether a Factory
    // template is present. The expected line lies two above look0's: the template's start tag,
    // then its Properties line with the name, then look0.
    const std::string look = c.text.find("Value=\"Factory\"") != std::string::npos ? "Factory" : "dam";
    // The look added last, after the clean templates' own dam.
    EXPECT_EQ(problems[0].line, lineOf(c.text, "Value=\"look0\"") - 2);
    // The site's name must appear with the word "shows", so the report names the template that was
    // changed.
    EXPECT_NE(problems[0].message.find("site template \"" + look + "\" shows"), std::string::npos) << problems[0].message;
    // The bare edges are joined by ", " in the order the cases give, such as "top, right".
    EXPECT_NE(problems[0].message.find("bare at its " + c.bare + " edge"), std::string::npos) << problems[0].message;
  }
}

// A part that takes presses counts with all it holds, texts too: a need bubble marked as
// pressable reaches out above a site with its picture, a text above a factory with its box.
TEST(LevelContentRules, PressablePartsBelowAPartOrTextsOutOfTheRectangleAreReported) {
  // The dam's bubble sits at (40, -40) and its 64 x 68 picture spans to (104, 28), above and right
  // of the 72 x 42 rectangle. The factory's text sits at (80, -20), and at 120 x 26 it spans to
  // (200, 6): 20 units above the top, though within the width.
  const struct {
    const char* what;
    std::string text;
    std::string marker;  // the line reported
    std::string message;
    std::size_t count;  // the dam's bubble is reported twice: it takes presses, and its picture lies out
  } cases[] = {
      {"a dam's pressable bubble",
       withSitePicture("dam", "72;42;0", "0;0;0", "72;42;0", true,
                       "\t\t<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"bubble\" />"
                       "<vector3d Name=\"Position\" Value=\"40;-40;0.4\" /></Properties>\n"
                       "\t\t\t<SceneNode Type=\"SpriteNode\"><Properties><string Name=\"Name\" Value=\"wind\" />"
                       "<atlasTexture Name=\"AtlasTexture\" Value=\"images/late.png\" /><vector3d Name=\"Bounds\" Value=\"64;68;0\" /></Properties></SceneNode>\n"
                       "\t\t</SceneNode>\n"),
       "Value=\"wind\"", "the picture \"bubble/wind\" of site template \"dam\" (40,-40 - 104,28) reaches out", 2},
      {"a factory's money text",
       withSitePicture("Factory", "200;188;0", "0;0;0", "200;188;0", true,
                       "\t\t<SceneNode Type=\"TextNode\"><Properties><string Name=\"Name\" Value=\"moneyText\" />"
                       "<vector3d Name=\"Position\" Value=\"80;-20;0\" /><vector3d Name=\"Bounds\" Value=\"120;26;0\" /></Properties></SceneNode>\n"),
       "Value=\"moneyText\"", "the picture \"moneyText\" of site template \"Factory\" (80,-20 - 200,6) reaches out", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LevelFiles files = cleanLevelFiles();
    files["scenes/TemplateCollectionEuro.qscn"] = c.text;
    const std::vector<ContentProblem> problems = checkFolder(files);
    ASSERT_EQ(problems.size(), c.count) << describe(problems);
    // The order of the dam's two reports is not fixed, so the one with the expected message is
    // searched for.
    const auto found = std::find_if(problems.begin(), problems.end(),
                                    [&](const ContentProblem& p) { return p.message.find(c.message) != std::string::npos; });
    ASSERT_NE(found, problems.end()) << describe(problems);
    // The line of the sprite or text itself, with no shift, since its name shares its line with
    // its bounds.
    EXPECT_EQ(found->line, lineOf(c.text, c.marker));
  }
}

// A picture that takes presses is held inside however it is drawn: the lighthouse's beam marked
// as pressable reaches out of the lighthouse's rectangle.
TEST(LevelContentRules, APressablePictureOutOfItsSitesRectangleIsReported) {
  // The beam has the same geometry as the clean case in the rectangle test, but CanBeHit is true.
  // At (-76, -23) of 200 x 80 it spans to (124, 57), past the 48 x 108 lighthouse on the left, top
  // and right.
  const std::string text = withSitePicture("lighthouse", "48;108;0", "0;0;0", "48;108;0", true,
                                           "\t\t<SceneNode Type=\"SpriteNode\"><Properties><string Name=\"Name\" Value=\"light\" />"
                                           "<bool Name=\"CanBeHit\" Value=\"true\" /><atlasTexture Name=\"AtlasTexture\" Value=\"images/late.png\" />"
                                           "<vector3d Name=\"Position\" Value=\"-76;-23;0\" /><vector3d Name=\"Bounds\" Value=\"200;80;0\" /></Properties></SceneNode>\n");
  LevelFiles files = cleanLevelFiles();
  files["scenes/TemplateCollectionEuro.qscn"] = text;
  const std::vector<ContentProblem> problems = checkFolder(files);
  ASSERT_EQ(problems.size(), 1u) << describe(problems);
  EXPECT_EQ(problems[0].line, lineOf(text, "Value=\"light\""));
  // The report prints the part's corners as "x,y - x,y", so the text here is the beam's full span.
  EXPECT_NE(problems[0].message.find("(-76,-23 - 124,57)"), std::string::npos) << problems[0].message;
}

// The clean side of the settings', ports', materials' and panel's rules.
TEST(LevelContentRules, TropicTemplatesAndShipsWhereTheyAreDue) {
  // Level 20 without Tropic templates is clean, while level 21 in the rule table is reported.
  // Scene40 with the palm collection shows that a Tropic-only node is accepted.
  const struct {
    const char* what;
    LevelFiles changes;
  } cases[] = {
      {"level 20 without the Tropic templates", {{"scenes/Scene20.qscn", levelSceneText()}}},
      {"Tropic templates equal to the Euro ones", {{"scenes/Scene21.qscn", levelSceneText()}, {"scenes/TemplateCollectionTropic.qscn", templatesText()}}},
      {"Tropic templates with a node of their own",
       {{"scenes/TemplateCollectionTropic.qscn", tropicWithPalm()}, {"scenes/Scene40.qscn", levelSceneText()}}},
      {"port with its ships", {{"scenes/Scene14.qscn", portSceneText(shipsText())}}},
      {"road quest that is no port, without ships", {{"scenes/Scene14.qscn", levelSceneText("roadQuest")}}},
      {"port with two forests", {{"scenes/Scene14.qscn", sitesSceneText({"port"}, {"forest", "forest"})}}},
      {"bridge and port with a forest, a dam and a mine",
       {{"scenes/Scene20.qscn", sitesSceneText({"broken_bridge", "port", "dam"}, {"forest", "mine"})}}},
      {"road and bridge with a dam of stones, a forest and a closed mine",
       {{"scenes/Scene18.qscn", sitesSceneText({"broken_road", "broken_bridge", "dam_of_stones"}, {"forest", "mine0"})}}},
      {"road with a dam of stones", {{"scenes/Scene4.qscn", sitesSceneText({"broken_road", "dam_of_stones"}, {})}}},
      {"ruined lighthouse with a mine", {{"scenes/Scene16.qscn", sitesSceneText({"lighthouse0", "dam_of_stones"}, {"mine"})}}},
      {"materials no repair takes", {{"scenes/Scene6.qscn", sitesSceneText({"dam", "dam_of_stones"}, {"forest"})}}},
      {"town whose wish bubble ends at the task list's top", {{"scenes/Scene8.qscn", townSceneText(654)}}},
      {"town whose wish bubble starts at the task list's bottom", {{"scenes/Scene8.qscn", townSceneText(746)}}},
      {"lightning cloud with drops of its own and the rain's picture only in its hidden flash",
       {{"scenes/TemplateCollectionEuro.qscn", withClouds("images/need_wind.png")}}},
      {"load line ending at the basket's left", {{"scenes/GameInterfaceScene.qscn", basketWithLoadAt(1030)}}},
      {"farm's need bubble clear of its picture at its depth",
       {{"scenes/TemplateCollectionEuro.qscn",
         templatesText("hover", "", "indicator_close", "images/late.png", "images/need_wind.png", "34;-36;0", "171;-40;0")}}},
      {"farm's need bubble from the template above its picture", {{"scenes/TemplateCollectionEuro.qscn", bubbleFromTemplate("120;-40;0.4")}}},
      {"farm at the tutor's box's right", {{"scenes/Scene4.qscn", farmSceneText(590, 520)}}},
      {"farm on the tutor's box's top", {{"scenes/Scene4.qscn", farmSceneText(300, 375)}}},
      {"farm whose hidden highlight reaches into the tutor's box", {{"scenes/Scene5.qscn", farmSceneText(600, 400)}}},
      {"farm under the tutor in a level without a lesson", {{"scenes/Scene6.qscn", farmSceneText(300, 520)}}},
      {"price ending at the buy button's top", {{"scenes/GameInterfaceScene.qscn", panelWithPrice(640, 4)}}},
      {"price ending at the buy button's left", {{"scenes/GameInterfaceScene.qscn", panelWithPrice(500, 40)}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LevelFiles files = cleanLevelFiles();
    // Changes here only add or replace files; none removes one.
    for (const auto& [name, text] : c.changes) files[name] = text;
    const std::vector<ContentProblem> problems = checkFolder(files);
    // Each case is the near side of a rule's boundary, so any problem at all fails it.
    EXPECT_TRUE(problems.empty()) << describe(problems);
  }
}

// --- the tables equal the code ---

// The first group of every match of the pattern in the texts.
std::set<std::string> firstGroups(const std::vector<std::string>& texts, const std::regex& pattern) {
  // Each match adds its first capture group. The set merges repeats across all texts, so the
  // result tells which names occur, not how often.
  std::set<std::string> found;
  for (const std::string& text : texts)
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) found.insert((*it)[1].str());
  return found;
}

// Turns a table into a set, so order and repeats do not matter when comparing.
std::set<std::string> asSet(const std::vector<std::string>& table) { return std::set<std::string>(table.begin(), table.end()); }

// The words the crop farms compare their need lists with.
TEST(LevelContentRules, NeedWordsAreTheFarmsWords) {
  // Reads the farm code's source as text. The pattern captures everything between the braces of
  // the kNeedWordTexts initializer and stops at the first '}', so the list must hold plain quoted
  // words with no braces. Each quoted word is then collected.
  const std::string code = readFileBytes(sourceDir() + "/game/buildings/CropFarmNode.cpp");
  std::smatch list;
  ASSERT_TRUE(std::regex_search(code, list, std::regex(R"re(kNeedWordTexts\[\w+\]\s*=\s*\{([^}]*)\})re")));
  const std::string words = list[1].str();
  // Equality both ways: a word only the rules know, or only the farm knows, fails.
  EXPECT_EQ(asSet(tools::gameNeedWords()), firstGroups({words}, std::regex(R"re("(\w+)")re")));
}

// The station looks are the stations' look names followed by the level 1 to 4.
TEST(LevelContentRules, StationLooksAreTheStationsLooks) {
  // Quoted literals ending in "station" in the buildings' code are taken as the look prefixes, and
  // exactly three are expected. A prefix p gives the looks p1 to p4.
  const std::set<std::string> prefixes = firstGroups(sourceTexts({"game/buildings"}), std::regex(R"re("(\w+station)")re"));
  ASSERT_EQ(prefixes.size(), 3u);
  std::set<std::string> looks;
  for (const std::string& prefix : prefixes)
    for (int level = 1; level <= 4; ++level) looks.insert(prefix + std::to_string(level));
  EXPECT_EQ(asSet(tools::gameStationLooks()), looks);
}

// Every site template is one the sites' code reads: the test pack's template collection, which
// the world tests build their sites from, holds it.
TEST(LevelContentRules, SiteTemplatesAreTemplatesTheSitesRead) {
  // The search expects each template on one line, as a ControlNode indented one tab that opens
  // straight into its Name property. A template of another node type, or laid out differently in
  // the pack, would not be found.
  const std::string pack = readFileBytes(sourceDir() + "/tests/data/scenes/TemplateCollectionEuro.qscn");
  for (const std::string& site : tools::gameSiteTemplates())
    EXPECT_NE(pack.find("\t<SceneNode Type=\"ControlNode\"><Properties><string Name=\"Name\" Value=\"" + site + "\" />"),
              std::string::npos)
        << site;
}

// The loading screen's collections, which stay loaded for the level.
TEST(LevelContentRules, LevelCollectionsAreTheOnesTheLoadingSceneLoads) {
  // Only u"atlasCollection/<name>.xml" literals in the scenes' code count, and the table must
  // equal them both ways.
  const std::set<std::string> loaded =
      firstGroups(sourceTexts({"game/scenes"}), std::regex(R"re(u"(atlasCollection/\w+\.xml)")re"));
  EXPECT_EQ(asSet(tools::gameLevelAtlasCollections()), loaded);
}

// Texts the buildings and sites ask for by a literal key, and the cues of the weather at work
// and the city's moods, are in the level's tables.
TEST(LevelContentRules, LevelTablesHoldWhatBuildingsAndSitesAskFor) {
  const std::vector<std::string> code = sourceTexts({"game/buildings", "game/world"});
  const std::set<std::string> keys = asSet(tools::gameLevelDictionaryKeys());
  // Only keys passed as a literal first argument to dictionaryText are seen; keys built at run
  // time are not checked.
  const std::set<std::string> asked = firstGroups(code, std::regex(R"re(dictionaryText\(\s*"(\w+)")re"));
  // Stops the test if the pattern matches nothing, since the loop would then pass on an empty set.
  ASSERT_FALSE(asked.empty());
  for (const std::string& key : asked) EXPECT_TRUE(keys.count(key)) << key;
  const std::set<std::string> cues = asSet(tools::gameLevelSoundCues());
  // Cues are literals starting with Effect_, ending in _mood, or exactly Finish_effect.
  const std::set<std::string> played = firstGroups(code, std::regex(R"re("(Effect_\w+|\w+_mood|Finish_effect)")re"));
  // At least ten cues must match, so a pattern that drifted from the code cannot pass on a few
  // strays.
  ASSERT_GE(played.size(), 10u);
  for (const std::string& cue : played) EXPECT_TRUE(cues.count(cue)) << cue;
}

// The cost rows are the rows the repair sites fill, the mine's among them.
TEST(LevelContentRules, CostRowsAreTheRowsTheSitesFill) {
  // Each Row{r.<row>, cost.<field>} in the world code names a cost row a repair fills, and the
  // table must equal that set.
  const std::set<std::string> repairs = firstGroups(sourceTexts({"game/world"}), std::regex(R"re(Row\{r\.(\w+), cost\.\w+\})re"));
  EXPECT_EQ(asSet(tools::gameCostRows()), repairs);
  const std::set<std::string> mine = firstGroups(sourceTexts({"game/world"}), std::regex(R"re(part\(area, "podl_weather", m\.(\w+)\))re"));
  // Exactly one mine row written into podl_weather is expected, and it must be one the repairs
  // fill too.
  ASSERT_EQ(mine.size(), 1u);
  EXPECT_TRUE(repairs.count(*mine.begin())) << *mine.begin();
}

// The lesson levels are the levels with a tutorial, every one: level 9's picture of two weathers
// stands over the field as long as the others' words.
TEST(LevelContentRules, LessonLevelsAreLevelsWithATutorial) {
  // Collects the N of each MVTutorial_levelN construction the objectives' code returns. At least
  // eight are required, so an empty or shrunken match fails.
  std::set<std::string> tutorials = firstGroups(sourceTexts({"game/objectives"}), std::regex(R"re(return new MVTutorial_level(\d+)\()re"));
  ASSERT_GE(tutorials.size(), 8u);
  // erase returns 1 only the first time, so a lesson level listed twice, or one with no tutorial,
  // fails.
  for (int n : tools::gameLessonLevels()) EXPECT_EQ(tutorials.erase(std::to_string(n)), 1u) << n;
  // gtest builds the streamed message only on failure, so *begin() is read only when tutorials is
  // not empty.
  EXPECT_TRUE(tutorials.empty()) << *tutorials.begin();
}

// The ship nodes the port rule asks for are the ones the port's objective starts.
TEST(LevelContentRules, ShipNodesAreTheOnesThePortObjectiveStarts) {
  const std::string code = readFileBytes(sourceDir() + "/game/objectives/ObjectiveKinds.cpp");
  // Captures the last two entries of each {{"Scene", "ship", ...} path as written, quotes and
  // nullptr included. The expected set is the five paths shipsText builds: ship1, its smoke,
  // ship2, its sound and its smoke.
  const std::set<std::string> paths = firstGroups({code}, std::regex(R"re(\{\{"Scene", "ship", ("\w+", (?:"\w+"|nullptr))\})re"));
  EXPECT_EQ(paths, (std::set<std::string>{"\"ship1\", nullptr", "\"ship1\", \"smoke\"", "\"ship2\", nullptr", "\"ship2\", \"sound\"",
                                          "\"ship2\", \"smoke\""}));
}

}  // namespace
}  // namespace quarl::test
