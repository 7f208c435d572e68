// A small level folder that contentcheck's level rules are happy with: the game configuration,
// level 1 and level 9, a template collection, the interface scene, an emitter file and the atlas
// collections the frames come from. The game rules' tests add it to their game folder.
#pragma once

#include <algorithm>
#include <map>
#include <string>

#include "tests/tools/ToolTestSupport.h"

namespace quarl::test {

using LevelFiles = std::map<std::string, std::string>;

// Prices at the basket's refunds exactly.
inline std::string refundPrices() {
  // Each line is an int property indented to sit inside Properties, and the prices text is spliced
  // in as it is. The tests show CloudPrice at the lower edge of what the rule accepts: one less,
  // 149, is reported as "below the basket's refund of 150". Leaving PeremCloudyPrice out lets the
  // game's default of 100 fall below its 350.
  return "\t\t<int Name=\"CloudPrice\" Value=\"150\" />\n\t\t<int Name=\"RainPrice\" Value=\"300\" />\n"
         "\t\t<int Name=\"SunPrice\" Value=\"200\" />\n\t\t<int Name=\"WindPrice\" Value=\"300\" />\n"
         "\t\t<int Name=\"PeremCloudyPrice\" Value=\"350\" />\n";
}

// Melon asks for blind rain, which level 9 may place.
inline std::string gameConfigurationText(const std::string& prices = refundPrices(),
                                         const std::string& corn = "rain;rain;sun;sun",
                                         const std::string& grape = "rain;sun;partlyCloudy",
                                         const std::string& orange = "rain;rain;sun;emptyCloud",
                                         const std::string& melon = "slepRain;slepRain;sun;rain",
                                         const std::string& objectives = "") {
  // The prices come first and go in verbatim, so a caller's prices text must bring its own
  // indentation and line ends. The need lists follow inside the same Properties.
  std::string text = std::string(kXmlHeader) + "<Level>\n\t<Properties>\n" + prices;
  // There are eight need lists. Corn, grape, orange and melon come from the arguments and the
  // other four are fixed. Passing "-" for one leaves its stringwArray out altogether, which the
  // tests use for a missing list and to write corn in another form.
  const std::pair<const char*, std::string> lists[] = {
      {"CornFarmWeather", corn},           {"GrapeFarmWeather", grape},         {"OrangeFarmWeather", orange},
      {"WheatFarmWeather", "sun;sun;rain;wind"}, {"MelonFarmWeather", melon}, {"BananaFarmWeather", "rain;rain;wind;sun"},
      {"AnanasFarmWeather", "sun;sun;rain;partlyCloudy"}, {"CoffeFarmWeather", "rain;rain;partlyCloudy;sun"}};
  for (const auto& [key, value] : lists)
    if (value != "-") {
      // The game reads a list only from its children, one stringw each.
      text += "\t\t<stringwArray Name=\"" + std::string(key) + "\">";
      // Splits at ';' into one stringw per word, and the bound start <= size keeps an empty last
      // word. For "rain;sun": start 0 and end 4 give "rain"; start 5 finds no ';', so end is 8 and
      // gives "sun"; start 9 ends the loop. "rain;" gives "rain" and then an empty word, and an
      // empty list gives one empty stringw.
      for (std::size_t start = 0; start <= value.size();) {
        // find returns npos after the last ';', and min turns that into the string's end, so the
        // last word runs to it.
        const std::size_t end = std::min(value.find(';', start), value.size());
        text += "<stringw Value=\"" + value.substr(start, end - start) + "\" />";
        // Steps past the ';'. After the last word start becomes size + 1, which ends the loop.
        start = end + 1;
      }
      text += "</stringwArray>\n";
    }
  // The objectives text goes in verbatim, so with the default the Objectives element is empty. One
  // case passes an Objective line here to have the game configuration's objectives checked too.
  return text + "\t</Properties>\n\t<Objectives>\n" + objectives + "\t</Objectives>\n</Level>\n";
}

// The level's configuration holds cloudButton 1, the snow line and one objective, and the last two
// can be replaced. An empty snow text drops snowButton entirely, which the rules report as
// missing, and a Value of 1 is reported as on.
inline std::string levelConfigurationText(const std::string& snow = "\t\t<int Name=\"snowButton\" Value=\"0\" />\n",
                                          const std::string& objective = "\t\t<Objective Type=\"money\" Value=\"500\" InfoStr=\"m\" />\n") {
  return std::string(kXmlHeader) + "<Level>\n\t<Properties>\n\t\t<int Name=\"cloudButton\" Value=\"1\" />\n" + snow +
         "\t</Properties>\n\t<Objectives>\n" + objective + "\t</Objectives>\n</Level>\n";
}

// A level scene: its backdrop from a collection of its own, one group with one hidden child.
inline std::string levelSceneText(const std::string& group = "cornFarms", const std::string& childVisible = "false") {
  // The outer GMainGameScene uses bg.xml, so the Background frame comes from the level's own
  // collection. Inside, the field node "Scene" holds the backdrop and one group whose single child
  // farm1 carries the Visible text given. Each node's Properties sit on the line after its start
  // tag, which is why cases that mark farm1 shift the expected line by -1. The tail
  // "\t</SceneNode>\n</SceneNode>\n" is where the rule tests add nodes to the field.
  return std::string(kXmlHeader) +
         "<SceneNode Type=\"GMainGameScene\">\n"
         "\t<Uses>\n\t\t<AtlasTextureCollection Value=\"../atlasCollection/bg.xml\" />\n\t</Uses>\n"
         "\t<SceneNode Type=\"SceneNode\">\n"
         "\t\t<Properties><string Name=\"Name\" Value=\"Scene\" /></Properties>\n"
         "\t\t<SceneNode Type=\"SpriteNode\">\n"
         "\t\t\t<Properties><string Name=\"Name\" Value=\"Background\" /><atlasTexture Name=\"AtlasTexture\" Value=\"images/bg.png\" /></Properties>\n"
         "\t\t</SceneNode>\n"
         "\t\t<SceneNode Type=\"ControlNode\">\n"
         "\t\t\t<Properties><string Name=\"Name\" Value=\"" + group + "\" /></Properties>\n"
         "\t\t\t<SceneNode Type=\"ControlNode\">\n"
         "\t\t\t\t<Properties><string Name=\"Name\" Value=\"farm1\" /><bool Name=\"Visible\" Value=\"" + childVisible + "\" /></Properties>\n"
         "\t\t\t</SceneNode>\n"
         "\t\t</SceneNode>\n"
         "\t</SceneNode>\n"
         "</SceneNode>\n";
}

// The state only sets Visible when it starts and has no Animator, which the highlight rules take
// as static.
inline std::string staticState(const char* name) {
  return std::string("<State Name=\"") + name + "\"><StartAnimator Type=\"SetProps\"><bool Name=\"Visible\" Value=\"true\" /></StartAnimator></State>";
}

// A KeyFrame animator with keyframes at t 0 and t 500 holding different values, so the state runs
// over time. The whole state lands on one line of the templates, so the marker "<Animator" finds
// it.
inline std::string timedState(const char* name) {
  return std::string("<State Name=\"") + name +
         "\"><Animator Type=\"KeyFrame\"><Properties><color Name=\"TintColor\" Value=\"ffffffff\" /></Properties>"
         "<KeyFrame t=\"0\" Value0=\"ffffffff\" /><KeyFrame t=\"500\" i=\"0\" Value0=\"00ffffff\" /></Animator></State>";
}

// Marks a node that takes no press.
inline constexpr const char* kNoPress = "<bool Name=\"CanBeHit\" Value=\"false\" />";

// A site with its highlight and a button, a forest with its need bubble, a station look with
// its closed lamp, the city with its wish bubble and mood face, and a farm of 171 x 110 with a
// hidden highlight reaching 200 to its left and its need bubble (64 x 68) at farmBubble. The
// bubbles, the mood face and the far highlight take no press.
inline std::string templatesText(const std::string& siteChildren = "hover", const std::string& hoverStates = "",
                                 const std::string& stationLamp = "indicator_close",
                                 const std::string& frame = "images/late.png",
                                 const std::string& forestNeed = "images/need_wind.png",
                                 const std::string& cityFace = "34;-36;0", const std::string& farmBubble = "120;-40;0.4") {
  // Without hoverStates, dam's child gets the three static states Move, Hit and AutoMove. Tests
  // pass their own set to make one of them timed.
  const std::string states = hoverStates.empty() ? staticState("Move") + staticState("Hit") + staticState("AutoMove") : hoverStates;
  // Holds five templates: dam, forest, sunstation1, City and cornfarm1. City's wish bubble at
  // (-30, -56) of 64 x 68 spans x -30 to 34 and y -56 to 12, so the default face at (34, -36) of
  // 40 x 40 only touches its right edge. "33;11;0" overlaps it by one unit at the corner (33..34,
  // 11..12). cornfarm1's bubble takes its third coordinate as depth against num1: 0.4 is above, 0
  // or below is reported, unless the bubble starts at x 171, past num1's right edge.
  return std::string(kXmlHeader) +
         "<SceneNode Type=\"TemplateCollectionNode\">\n"
         "\t<SceneNode Type=\"ControlNode\">\n"
         "\t\t<Properties><string Name=\"Name\" Value=\"dam\" /></Properties>\n"
         "\t\t<SceneNode Type=\"SpriteNode\">\n"
         "\t\t\t<Properties><string Name=\"Name\" Value=\"" + siteChildren + "\" /><atlasTexture Name=\"AtlasTexture\" Value=\"" + frame + "\" /></Properties>\n"
         "\t\t\t<States>" + states + "</States>\n"
         "\t\t</SceneNode>\n"
         "\t</SceneNode>\n"
         "\t<SceneNode Type=\"ControlNode\">\n"
         "\t\t<Properties><string Name=\"Name\" Value=\"forest\" /></Properties>\n"
         "\t\t<SceneNode Type=\"SpriteNode\">\n"
         "\t\t\t<Properties><string Name=\"Name\" Value=\"hover\" /></Properties>\n"
         "\t\t\t<States>" + staticState("Move") + staticState("Hit") + staticState("AutoMove") + "</States>\n"
         "\t\t</SceneNode>\n"
         "\t\t<SceneNode Type=\"BaseNode\">\n"
         "\t\t\t<Properties><string Name=\"Name\" Value=\"bubble\" />" + kNoPress + "</Properties>\n"
         "\t\t\t<SceneNode Type=\"SpriteNode\">\n"
         "\t\t\t\t<Properties><string Name=\"Name\" Value=\"bubble\" /><atlasTexture Name=\"AtlasTexture\" Value=\"" + forestNeed + "\" /></Properties>\n"
         "\t\t\t</SceneNode>\n"
         "\t\t</SceneNode>\n"
         "\t</SceneNode>\n"
         "\t<SceneNode Type=\"ControlNode\">\n"
         "\t\t<Properties><string Name=\"Name\" Value=\"sunstation1\" /></Properties>\n"
         "\t\t<SceneNode Type=\"SpriteNode\">\n"
         "\t\t\t<Properties><string Name=\"Name\" Value=\"" + stationLamp + "\" /></Properties>\n"
         "\t\t</SceneNode>\n"
         "\t</SceneNode>\n"
         "\t<SceneNode Type=\"ControlNode\">\n"
         "\t\t<Properties><string Name=\"Name\" Value=\"City\" /></Properties>\n"
         "\t\t<SceneNode Type=\"SpriteNode\">\n"
         "\t\t\t<Properties><string Name=\"Name\" Value=\"hover\" /></Properties>\n"
         "\t\t\t<States>" + staticState("Move") + staticState("Hit") + staticState("AutoMove") + "</States>\n"
         "\t\t</SceneNode>\n"
         "\t\t<SceneNode Type=\"BaseNode\">\n"
         "\t\t\t<Properties><string Name=\"Name\" Value=\"bubble\" /><vector3d Name=\"Position\" Value=\"-30;-56;0\" />" + kNoPress + "</Properties>\n"
         "\t\t\t<SceneNode Type=\"SpriteNode\"><Properties><string Name=\"Name\" Value=\"sun\" /><vector3d Name=\"Bounds\" Value=\"64;68;0\" /></Properties></SceneNode>\n"
         "\t\t</SceneNode>\n"
         "\t\t<SceneNode Type=\"BaseNode\">\n"
         "\t\t\t<Properties><string Name=\"Name\" Value=\"smile\" /><vector3d Name=\"Position\" Value=\"" + cityFace + "\" />" + kNoPress +
         "</Properties>\n"
         "\t\t\t<SceneNode Type=\"SpriteNode\"><Properties><string Name=\"Name\" Value=\"smile1\" /><vector3d Name=\"Bounds\" Value=\"40;40;0\" /></Properties></SceneNode>\n"
         "\t\t</SceneNode>\n"
         "\t</SceneNode>\n"
         "\t<SceneNode Type=\"ControlNode\">\n"
         "\t\t<Properties><string Name=\"Name\" Value=\"cornfarm1\" /></Properties>\n"
         "\t\t<SceneNode Type=\"SpriteNode\"><Properties><string Name=\"Name\" Value=\"num1\" /><vector3d Name=\"Bounds\" Value=\"171;110;0\" /></Properties></SceneNode>\n"
         "\t\t<SceneNode Type=\"SpriteNode\"><Properties><string Name=\"Name\" Value=\"hover\" /><vector3d Name=\"Position\" Value=\"-200;0;0\" />"
         "<vector3d Name=\"Bounds\" Value=\"300;300;0\" /><bool Name=\"Visible\" Value=\"false\" />" + kNoPress + "</Properties>\n"
         "\t\t\t<States>" + staticState("Move") + staticState("Hit") + staticState("AutoMove") + "</States>\n"
         "\t\t</SceneNode>\n"
         "\t\t<SceneNode Type=\"BaseNode\">\n"
         "\t\t\t<Properties><string Name=\"Name\" Value=\"bubble\" /><vector3d Name=\"Position\" Value=\"" + farmBubble + "\" />" + kNoPress + "</Properties>\n"
         "\t\t\t<SceneNode Type=\"SpriteNode\"><Properties><string Name=\"Name\" Value=\"rain\" /><vector3d Name=\"Bounds\" Value=\"64;68;0\" /></Properties></SceneNode>\n"
         "\t\t</SceneNode>\n"
         "\t</SceneNode>\n"
         "</SceneNode>\n";
}

// The building panel's cost rows, each an icon and a TextNode "text"; the row named leaveOut is
// left out, the one named noText has a sprite in place of its text.
inline std::string costRowsText(const std::string& leaveOut = "", const std::string& noText = "") {
  // The group opens here and closes at the end, so the rows become its children. Each row is a
  // BaseNode named after its material with one child named "text". Comparing const char* with
  // std::string uses string equality, and no row name is empty, so the default "" leaves nothing
  // out.
  std::string text = "\t\t<SceneNode Type=\"BaseNode\">\n\t\t\t<Properties><string Name=\"Name\" Value=\"podl_weather\" /></Properties>\n";
  for (const char* row : {"stone", "wood", "money", "energy"}) {
    if (row == leaveOut) continue;
    // The row named noText gets a SpriteNode in place of its TextNode, which the rule reports as
    // no cost row for that material.
    text += std::string("\t\t\t<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"") + row +
            "\" /></Properties><SceneNode Type=\"" + (row == noText ? "SpriteNode" : "TextNode") +
            "\"><Properties><string Name=\"Name\" Value=\"text\" /></Properties></SceneNode></SceneNode>\n";
  }
  return text + "\t\t</SceneNode>\n";
}

// The tutor at (20, 505) of 120 x 150 with his bubble at (110, -20) of 460 x 170: his box runs
// from (20, 485) to (590, 655). Both pictures are marked as decorations, which may stand outside
// the canvas's central 1024 units.
inline std::string tutorText() {
  // The bubble's corner is (20 + 110, 505 - 20) = (130, 485), and it reaches x 130 + 460 = 590 and
  // y 485 + 170 = 655. The tutor spans x 20 to 140 and y 505 to 655, so the union is the box (20,
  // 485) to (590, 655). The third coordinates are depths and take no part in the box.
  return "\t<SceneNode Type=\"SpriteNode\" Decoration=\"true\"><Properties><string Name=\"Name\" Value=\"mr_tutorial\" />"
         "<vector3d Name=\"Position\" Value=\"20;505;3000\" /><vector3d Name=\"Bounds\" Value=\"120;150;0\" /></Properties>\n"
         "\t\t<SceneNode Type=\"SpriteNode\" Decoration=\"true\"><Properties><string Name=\"Name\" Value=\"tutor_bubble\" />"
         "<vector3d Name=\"Position\" Value=\"110;-20;0.1\" /><vector3d Name=\"Bounds\" Value=\"460;170;0\" /></Properties></SceneNode>\n"
         "\t</SceneNode>\n";
}

// The interface: a highlighted button, the building panel's icons and cost rows, a firework
// emitter, the tutor and the first task of the task list (its bullet at (940, 670), its text at
// (960, 666) of 235 x 24, ending at the central band's right edge).
inline std::string interfaceText(const std::string& iconName = "corn1", const std::string& bgStates = "",
                                 const std::string& emitter = "particles/Salut.xml", const std::string& costRows = costRowsText()) {
  // Without bgStates, the buy_cloud button's bg gets static Normal and Hit states. A case passes a
  // timed Normal instead.
  const std::string states = bgStates.empty() ? staticState("Normal") + staticState("Hit") : bgStates;
  // The task text spans x 960 to 1195 and y 666 to 690, the band the town cases measure against.
  // iconName names the single sprite under upgrade/icon, and an empty name is reported. costRows
  // is spliced after the icon group, so the rows sit in upgrade. emitter goes into EmitterName as
  // given, so a bare name or a file of another kind can be tried.
  return std::string(kXmlHeader) +
         "<SceneNode Type=\"SceneNode\">\n"
         "\t<SceneNode Type=\"SpriteNode\"><Properties><string Name=\"Name\" Value=\"circle1\" />"
         "<vector3d Name=\"Position\" Value=\"940;670;2\" /><vector3d Name=\"Bounds\" Value=\"16;16;0\" /></Properties></SceneNode>\n"
         "\t<SceneNode Type=\"TextNode\"><Properties><string Name=\"Name\" Value=\"task1\" />"
         "<vector3d Name=\"Position\" Value=\"960;666;2\" /><vector3d Name=\"Bounds\" Value=\"235;24;0\" /></Properties></SceneNode>\n"
         "\t<SceneNode Type=\"ControlNode\">\n"
         "\t\t<Properties><string Name=\"Name\" Value=\"buy_cloud\" /></Properties>\n"
         "\t\t<SceneNode Type=\"SpriteNode\">\n"
         "\t\t\t<Properties><string Name=\"Name\" Value=\"bg\" /></Properties>\n"
         "\t\t\t<States>" + states + "</States>\n"
         "\t\t</SceneNode>\n"
         "\t</SceneNode>\n"
         "\t<SceneNode Type=\"BaseNode\">\n"
         "\t\t<Properties><string Name=\"Name\" Value=\"upgrade\" /></Properties>\n"
         "\t\t<SceneNode Type=\"BaseNode\">\n"
         "\t\t\t<Properties><string Name=\"Name\" Value=\"icon\" /></Properties>\n"
         "\t\t\t<SceneNode Type=\"SpriteNode\">\n"
         "\t\t\t\t<Properties><string Name=\"Name\" Value=\"" + iconName + "\" /></Properties>\n"
         "\t\t\t</SceneNode>\n"
         "\t\t</SceneNode>\n" + costRows +
         "\t</SceneNode>\n" + tutorText() +
         "\t<SceneNode Type=\"ParticleSystemNode\">\n"
         "\t\t<Properties><string Name=\"Name\" Value=\"salut1\" /><stringw Name=\"EmitterName\" Value=\"" + emitter + "\" /></Properties>\n"
         "\t</SceneNode>\n"
         "</SceneNode>\n";
}

// The collection has one page, p.png, holding frame at the rectangle 0,0,8,8 and, when second is
// given, a second frame beside it at 8,0. Each t names its page by i="0", the index of the single
// a entry.
inline std::string frameCollection(const std::string& frame, const std::string& second = "") {
  std::string text = std::string(kXmlHeader) + "<AtlasTextureCollection>\n\t<a f=\"p.png\" />\n\t<t n=\"" + frame +
                     "\" i=\"0\" r=\"0,0,8,8\" />\n";
  if (!second.empty()) text += "\t<t n=\"" + second + "\" i=\"0\" r=\"8,0,8,8\" />\n";
  return text + "</AtlasTextureCollection>\n";
}

// Paths are relative to the folder the tests write. Scene1 places corn, and Scene9 places melons,
// whose default list holds slepRain. bg.xml serves the level scene's backdrop through its Uses:
// bg.png used from a template is reported as being in no collection that stays loaded.
// animation.xml and other.xml hold the frames the templates name. Tests start from this map and
// replace or drop files.
inline LevelFiles cleanLevelFiles() {
  return {
      {"scenes/GameConfiguration.xml", gameConfigurationText()},
      {"scenes/LevelConfiguration1.xml", levelConfigurationText()},
      {"scenes/Scene1.qscn", levelSceneText()},
      {"scenes/Scene9.qscn", levelSceneText("melonFarms")},
      {"scenes/TemplateCollectionEuro.qscn", templatesText()},
      {"scenes/GameInterfaceScene.qscn", interfaceText()},
      {"scenes/particles/Salut.xml", std::string(kXmlHeader) +
                                         "<ParticleEmitter Type=\"PointEmitter\">\n\t<Properties>\n"
                                         "\t\t<string Name=\"Name\" Value=\"Salut\" />\n\t</Properties>\n</ParticleEmitter>\n"},
      {"atlasCollection/bg.xml", frameCollection("scenes/images/bg.png")},
      {"atlasCollection/animation.xml", frameCollection("scenes/images/late.png")},
      {"atlasCollection/other.xml", frameCollection("scenes/images/need_wind.png", "scenes/images/need_rain.png")},
  };
}

// The line of the first occurrence of marker in text (1-based), or 0.
inline int lineOf(const std::string& text, const std::string& marker) {
  // Counts the line ends before the first match, so the result is 1-based: in "a\nb\nmark" the
  // match is at 4 after two line ends, giving 3. Only the first match counts, so a marker must be
  // unique or its first match must be the one meant. An empty marker matches at 0 and gives 1, so
  // callers that mean no line check for empty first.
  const std::size_t at = text.find(marker);
  if (at == std::string::npos) return 0;
  int line = 1;
  for (std::size_t i = 0; i < at; ++i)
    if (text[i] == '\n') ++line;
  return line;
}

}  // namespace quarl::test
