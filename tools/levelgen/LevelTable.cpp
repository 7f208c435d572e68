/*
 * Reads a text level table into LevelRow records and writes each level's scene and configuration
 * XML from them. parseLevelTable skips blank lines and lines starting with '#', splits every other
 * line on '|' into eleven columns and hands them to a RowReader. The reader checks them, stops at
 * a row's first problem and adds "FILE:LINE: reason" to a shared error list. Rows must number 1,
 * 2, 3 without gaps. levelSceneText then writes the backdrop, the building and site groups and the
 * port's ships, and levelConfigurationText writes the level properties and objectives. Both write
 * values into the XML without escaping, which holds because the reader accepts only names, numbers
 * and markers.
 */
#include "tools/levelgen/LevelTable.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "game/app/ConfigurationLimits.h"
#include "game/objectives/ObjectiveKeys.h"

namespace quarl::tools {
namespace {

// Column order of a row; the header comment of the table names them the same way.
enum Column { kLevel, kBackdrop, kBuildings, kSites, kMoney, kEnergy, kStock, kShop, kObjectives, kMedals, kUnlocks, kColumns };

// For example "corn" with start level 2 becomes child "cornFarm1" of group "cornFarms", with
// TemplateName "cornfarm2".
struct BuildingKind {
  const char* kind;
  const char* group;  // node group of the field
  const char* child;  // child names are this followed by 1, 2, ...
  const char* look;   // template name: this followed by the start level
};

// In the order the level builds its groups, which is the order the scene lists them.
const BuildingKind kBuildingKinds[] = {
    {"corn", "cornFarms", "cornFarm", "cornfarm"},           {"orange", "orangeFarms", "orangeFarm", "orangefarm"},
    {"grape", "grapeFarms", "grapeFarm", "grapefarm"},       {"wheat", "wheatFarms", "wheatFarm", "wheatfarm"},
    {"melon", "melonFarms", "melonFarm", "melonfarm"},       {"banana", "bananaFarms", "bananaFarm", "bananafarm"},
    {"ananas", "ananasFarms", "ananasFarm", "ananasfarm"},   {"coffe", "coffeFarms", "coffeFarm", "coffefarm"},
    {"sun", "sunStations", "sunStation", "sunstation"},      {"wind", "windStations", "windStation", "windstation"},
    {"lightning", "lightningStations", "lightningStation", "lightningstation"},
};

// A site's group is the one whose kinds list holds its table kind; no kind appears in two lists.
struct SiteGroup {
  const char* group;
  bool single;  // the level builds only child 0
  std::vector<std::string> kinds;
};

// Built once on first use and returned by reference. siteGroup's result is compared by address
// with elements of this vector, which works only because every caller sees the same vector.
const std::vector<SiteGroup>& siteGroups() {
  static const std::vector<SiteGroup> groups = {
      {"factory", true, {"Factory"}},
      {"city", true, {"City", "Volcano"}},
      {"truck", true, {"Truck"}},
      {"roadQuest", false, {"swamp", "dam", "dam_of_stones", "broken_road", "broken_bridge", "port", "water_level",
                            "storm_at_sea", "hurricane_on_the_road", "fire_on_the_road", "baking_sun", "cow",
                            "lighthouse0", "lighthouse", "lighthouse01"}},
      {"buildResource", false, {"forest", "mine", "mine0"}},
  };
  return groups;
}

// Index i here matches r.stock[i] and the i-th Start...Count key in the configuration, so "cloud"
// fills StartEmptyCloudCount.
const char* const kStockNames[5] = {"cloud", "rain", "lightning", "sun", "wind"};
// Each becomes an int property "<name>Button", set to 1 or 0. woodStonePanel is accepted
// separately and written as a property of its own.
const char* const kShopButtons[6] = {"cloud", "rain", "sun", "wind", "peremCloudy", "snow"};
const char* const kMarkers[3] = {"factory", "city", "truck"};

// Removes carriage returns too, so table files with CRLF line ends read the same; a blank string
// becomes empty.
std::string trim(const std::string& s) {
  const std::size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return std::string();
  const std::size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// A lone "-" marks an empty column; among other words a "-" stays a word.
std::vector<std::string> words(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  std::string w;
  while (in >> w) out.push_back(w);
  if (out.size() == 1 && out[0] == "-") out.clear();
  return out;
}

// Empty fields are kept: "a||b" gives three parts and "" gives one empty part, which the column
// count depends on.
std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = s.find(sep, start);
    out.push_back(s.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return out;
    start = end + 1;
  }
}

// A decimal number, optionally signed and with a fraction, and nothing else.
bool isNumber(const std::string& s, bool allowNegative) {
  // At least one digit is required, and no exponent or '+': "12.5" and "5." pass, while ".", "-",
  // "1.2.3" and "1e3" fail.
  if (s.empty()) return false;
  std::size_t i = 0;
  if (s[0] == '-') {
    if (!allowNegative) return false;
    i = 1;
  }
  bool digits = false, point = false;
  for (; i < s.size(); ++i) {
    if (s[i] >= '0' && s[i] <= '9') {
      digits = true;
    } else if (s[i] == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digits;
}

bool isName(const std::string& s) {
  return !s.empty() && s.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_") == std::string::npos;
}

bool wholeNumber(const std::string& s, long low, long high, long& value) {
  // Unsigned digits only, at most nine of them, so atol always fits in a long; "0400" is read as
  // 400.
  if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos) return false;
  value = std::atol(s.c_str());
  return value >= low && value <= high;
}

const BuildingKind* buildingKind(const std::string& kind) {
  for (const BuildingKind& k : kBuildingKinds)
    if (kind == k.kind) return &k;
  return nullptr;
}

const SiteGroup* siteGroup(const std::string& kind) {
  for (const SiteGroup& g : siteGroups())
    if (std::find(g.kinds.begin(), g.kinds.end(), kind) != g.kinds.end()) return &g;
  return nullptr;
}

// "x,y" after the '@' of a token.
bool parsePlace(const std::string& text, std::string& x, std::string& y) {
  // Exactly one comma: "420,300" passes and "420,300,5" fails. Both parts are kept as text and
  // copied into the scene as written.
  const std::vector<std::string> parts = split(text, ',');
  if (parts.size() != 2 || !isNumber(parts[0], true) || !isNumber(parts[1], true)) return false;
  x = parts[0];
  y = parts[1];
  return true;
}

// Reads one table line. It holds references to the file name and the error list, so it must not
// outlive them; parseLevelTable makes a new one for each line. fail returns false so callers can
// write return fail(...), which gives one error per row.
class RowReader {
public:
  RowReader(const std::string& file, int line, std::vector<std::string>& errors) : file_(file), line_(line), errors_(errors) {}

  bool fail(const std::string& reason) {
    errors_.push_back(file_ + ":" + std::to_string(line_) + ": " + reason);
    return false;
  }

  // "corn@420,300:1+factory+city"
  bool building(const std::string& token, TableBuilding& b) {
    // The colon is searched for after the '@'. "corn@420,300:1+factory" therefore gives kind
    // "corn", place "420,300" and rest ["1", "factory"].
    const std::size_t at = token.find('@');
    const std::size_t colon = token.find(':', at == std::string::npos ? 0 : at);
    if (at == std::string::npos || colon == std::string::npos)
      return fail("building \"" + token + "\" is not KIND@X,Y:LEVEL[+MARKER...]");
    b.kind = token.substr(0, at);
    if (!buildingKind(b.kind)) return fail("unknown building kind \"" + b.kind + "\" in \"" + token + "\"");
    if (!parsePlace(token.substr(at + 1, colon - at - 1), b.x, b.y)) return fail("building \"" + token + "\" has no place X,Y");
    // split always returns at least one part, so rest[0] exists even when nothing follows the
    // colon.
    std::vector<std::string> rest = split(token.substr(colon + 1), '+');
    long level = 0;
    if (!wholeNumber(rest[0], 0, 4, level)) return fail("building \"" + token + "\" has a start level outside 0 to 4");
    b.startLevel = static_cast<int>(level);
    for (std::size_t i = 1; i < rest.size(); ++i) {
      if (std::find(std::begin(kMarkers), std::end(kMarkers), rest[i]) == std::end(kMarkers))
        return fail("unknown marker \"+" + rest[i] + "\" in \"" + token + "\" (factory, city or truck)");
      // Markers are lowercase in kMarkers, so making character 4 uppercase turns "withfactory"
      // into "withFactory".
      std::string marker = "with" + rest[i];
      marker[4] = static_cast<char>(marker[4] - 'a' + 'A');
      if (std::find(b.markers.begin(), b.markers.end(), marker) != b.markers.end())
        return fail("marker \"+" + rest[i] + "\" given twice in \"" + token + "\"");
      b.markers.push_back(marker);
    }
    return true;
  }

  bool site(const std::string& token, TableSite& s) {
    const std::size_t at = token.find('@');
    if (at == std::string::npos) return fail("site \"" + token + "\" is not KIND@X,Y");
    s.kind = token.substr(0, at);
    if (!siteGroup(s.kind)) return fail("unknown site kind \"" + s.kind + "\"");
    if (!parsePlace(token.substr(at + 1), s.x, s.y)) return fail("site \"" + token + "\" has no place X,Y");
    return true;
  }

  // Checks the columns in their fixed order and fills r as it goes; on false the caller throws r
  // away.
  bool row(const std::vector<std::string>& cols, LevelRow& r) {
    long number = 0;
    if (!wholeNumber(cols[kLevel], 1, 40, number)) return fail("level number \"" + cols[kLevel] + "\" is not 1 to 40");
    r.number = static_cast<int>(number);
    r.backdrop = cols[kBackdrop];
    if (!isName(r.backdrop))
      return fail("the backdrop must be one picture name");
    for (const std::string& token : words(cols[kBuildings])) {
      r.buildings.emplace_back();
      if (!building(token, r.buildings.back())) return false;
    }
    for (const std::string& token : words(cols[kSites])) {
      r.sites.emplace_back();
      if (!site(token, r.sites.back())) return false;
    }
    // Only one site each of factory, city and truck is allowed. City and Volcano share a group, so
    // a level with both is refused.
    for (const SiteGroup& g : siteGroups()) {
      if (!g.single) continue;
      const auto n = std::count_if(r.sites.begin(), r.sites.end(), [&](const TableSite& s) { return siteGroup(s.kind) == &g; });
      if (n > 1) return fail("more than one site of the group \"" + std::string(g.group) + "\": the level builds only the first");
    }
    // The level builds road sites only beside a truck, which counts their tasks: without one a
    // road site is left out and its task is met from the start.
    const bool truck = std::any_of(r.sites.begin(), r.sites.end(), [](const TableSite& s) { return s.kind == "Truck"; });
    // siteGroup cannot return null here, because site() has already accepted every kind.
    for (const TableSite& s : r.sites)
      if (!truck && std::string(siteGroup(s.kind)->group) == "roadQuest")
        return fail("road site \"" + s.kind + "\" without a Truck: the level leaves it out");
    r.money = cols[kMoney];
    r.energy = cols[kEnergy];
    if (!isNumber(r.money, false) || !isNumber(r.energy, false)) return fail("start money and energy must be numbers of 0 or more");
    // An item looks like "rain=3". A later item with the same name overwrites the earlier count.
    for (const std::string& item : words(cols[kStock])) {
      const std::size_t eq = item.find('=');
      const char* const* name = std::find(std::begin(kStockNames), std::end(kStockNames), item.substr(0, eq));
      long count = 0;
      if (eq == std::string::npos || name == std::end(kStockNames) ||
          !wholeNumber(item.substr(eq + 1), 0, game::kMaxStartWeatherCount, count))
        return fail("stock item \"" + item + "\" is not cloud|rain|lightning|sun|wind=COUNT (0 to " +
                    std::to_string(game::kMaxStartWeatherCount) + ")");
      r.stock[name - std::begin(kStockNames)] = static_cast<int>(count);
    }
    // Each shop item may appear once; the list later sets the button flags.
    for (const std::string& item : words(cols[kShop])) {
      if (item != "woodStonePanel" && std::find(std::begin(kShopButtons), std::end(kShopButtons), item) == std::end(kShopButtons))
        return fail("unknown shop item \"" + item + "\"");
      if (std::find(r.shop.begin(), r.shop.end(), item) != r.shop.end()) return fail("shop item \"" + item + "\" given twice");
      r.shop.push_back(item);
    }
    // "T=20:key" gives type T, value 20 and text key "key". The colon is searched for after the
    // '=', and an empty type or text key is refused.
    for (const std::string& token : words(cols[kObjectives])) {
      const std::size_t eq = token.find('=');
      const std::size_t colon = token.find(':', eq == std::string::npos ? 0 : eq);
      if (eq == std::string::npos || colon == std::string::npos || eq == 0 || colon + 1 == token.size())
        return fail("objective \"" + token + "\" is not TYPE=VALUE:TEXTKEY");
      TableObjective o{token.substr(0, eq), token.substr(eq + 1, colon - eq - 1), token.substr(colon + 1)};
      if (!isNumber(o.value, false)) return fail("objective \"" + token + "\" has no number of 0 or more as its value");
      // Raw-text kinds show their key as a dictionary tag between percent signs.
      const bool tag = o.info.size() > 2 && o.info.front() == '%' && o.info.back() == '%';
      if (!isName(o.type) || !isName(tag ? o.info.substr(1, o.info.size() - 2) : o.info)) return fail("objective \"" + token + "\": its type and text key (or %key%) are letters, digits and '_'");
      const game::ObjectiveKindKey* kind = game::findObjectiveKind(o.type);
      if (!kind) return fail("objective type \"" + o.type + "\" is none the game knows");
      // A kind that shows its key as written needs the tag form to show words; the others look
      // the key up themselves, where a tag is no key.
      if (game::showsInfoAsWritten(kind->text) != tag)
        return fail("objective \"" + token + "\": " + o.type +
                    (tag ? " looks its text key up itself: write it without percent signs"
                         : " shows its text key as written: write it between percent signs (%key%)"));
      r.objectives.push_back(o);
    }
    // Collected goods (crops, cans, milk, cheese, stones, wood) are counted in the truck's cargo:
    // without a truck such a task never counts a thing.
    for (const TableObjective& o : r.objectives)
      if (!truck && o.type.rfind("collect", 0) == 0)
        return fail("objective \"" + o.type + "\" counts the truck's cargo, and the level has no Truck");
    // The task panel has four lines; an empty list would finish the level at its first poll.
    if (r.objectives.empty() || r.objectives.size() > 4) return fail("a level has 1 to 4 objectives");
    // Seconds from 1 to 36000, written to the configuration times 1000, so at most 36000000 ms.
    const std::vector<std::string> medals = words(cols[kMedals]);
    if (medals.size() != 3) return fail("medals are three times in seconds: gold silver bronze");
    for (int i = 0; i < 3; ++i)
      if (!wholeNumber(medals[i], 1, 36000, r.medals[i])) return fail("medal time \"" + medals[i] + "\" is not 1 to 36000 seconds");
    if (!(r.medals[0] < r.medals[1] && r.medals[1] < r.medals[2])) return fail("medal times must grow: gold < silver < bronze");
    // A single "-" means no unlocks; otherwise only digits and ';' are allowed, as in "2;3".
    r.unlocks = cols[kUnlocks] == "-" ? std::string() : cols[kUnlocks];
    if (r.unlocks.find_first_not_of("0123456789;") != std::string::npos) return fail("unlocks are level numbers separated by ';'");
    return true;
  }

private:
  // References into parseLevelTable's state, not copies.
  const std::string& file_;
  int line_;
  std::vector<std::string>& errors_;
};

// A hidden ControlNode at depth 10 that takes its look from the named template.
std::string fieldChild(const std::string& name, const std::string& x, const std::string& y, const std::string& look,
                       const std::vector<std::string>& markers) {
  std::string s = "\t\t\t<SceneNode Type=\"ControlNode\">\n\t\t\t\t<Properties>\n";
  s += "\t\t\t\t\t<string Name=\"Name\" Value=\"" + name + "\" />\n";
  s += "\t\t\t\t\t<vector3d Name=\"Position\" Value=\"" + x + ";" + y + ";10\" />\n";
  s += "\t\t\t\t\t<string Name=\"TemplateName\" Value=\"" + look + "\" />\n";
  s += "\t\t\t\t\t<bool Name=\"Visible\" Value=\"false\" />\n\t\t\t\t</Properties>\n";
  // A marker is a child of that name; the building only asks whether it is there.
  for (const std::string& m : markers)
    s += "\t\t\t\t<SceneNode Type=\"ControlNode\">\n\t\t\t\t\t<Properties>\n\t\t\t\t\t\t<string Name=\"Name\" Value=\"" + m +
         "\" />\n\t\t\t\t\t\t<bool Name=\"Visible\" Value=\"false\" />\n\t\t\t\t\t</Properties>\n\t\t\t\t</SceneNode>\n";
  s += "\t\t\t</SceneNode>\n";
  return s;
}

// Opens a hidden group node; kGroupClose closes it after its children.
std::string groupOpen(const std::string& name) {
  return "\t\t<SceneNode Type=\"ControlNode\">\n\t\t\t<Properties>\n\t\t\t\t<string Name=\"Name\" Value=\"" + name +
         "\" />\n\t\t\t\t<bool Name=\"Visible\" Value=\"false\" />\n\t\t\t</Properties>\n";
}

const char* kGroupClose = "\t\t</SceneNode>\n";

// One property element at two tabs, the depth of the level's Properties block.
std::string property(const char* type, const std::string& name, const std::string& value) {
  return "\t\t<" + std::string(type) + " Name=\"" + name + "\" Value=\"" + value + "\" />\n";
}

// A sprite of the ship group with its "start" state: shown, then moved from one place to the other.
std::string shipSprite(const std::string& tabs, const std::string& name, const std::string& image, const std::string& from,
                       const std::string& to, int ms, bool visible, const std::string& children) {
  // The KeyFrame animator moves Position from "from" at t 0 to "to" at ms. The start state's
  // SetProps shows the node, so a hidden ship appears when it starts. Children are placed inside
  // before the closing tag.
  std::string s = tabs + "<SceneNode Type=\"SpriteNode\">\n" + tabs + "\t<Properties>\n";
  s += tabs + "\t\t<string Name=\"Name\" Value=\"" + name + "\" />\n";
  s += tabs + "\t\t<atlasTexture Name=\"AtlasTexture\" Value=\"images/" + image + ".png\" />\n";
  s += tabs + "\t\t<vector3d Name=\"Position\" Value=\"" + from + "\" />\n";
  s += tabs + "\t\t<bool Name=\"CanBeHit\" Value=\"false\" />\n";
  s += tabs + "\t\t<bool Name=\"Visible\" Value=\"" + (visible ? "true" : "false") + "\" />\n" + tabs + "\t</Properties>\n";
  s += tabs + "\t<States>\n" + tabs + "\t\t<State Name=\"start\"><StartAnimator Type=\"SetProps\"><bool Name=\"Visible\" Value=\"true\" />"
       "</StartAnimator><Animator Type=\"KeyFrame\"><Properties><vector3d Name=\"Position\" Value=\"" + from +
       "\" /></Properties><KeyFrame t=\"0\" Value0=\"" + from + "\" /><KeyFrame t=\"" + std::to_string(ms) + "\" i=\"0\" Value0=\"" +
       to + "\" /></Animator></State>\n" + tabs + "\t</States>\n";
  s += children + tabs + "</SceneNode>\n";
  return s;
}

// The ship's smoke: hidden until its ship starts, then it rises and fades.
std::string shipSmoke(const std::string& tabs) {
  // Sits at 96,-40 relative to its ship, and its tint goes from opaque white to transparent over
  // 4000 ms.
  return tabs + "<SceneNode Type=\"SpriteNode\">\n" + tabs + "\t<Properties>\n" + tabs +
         "\t\t<string Name=\"Name\" Value=\"smoke\" />\n" + tabs +
         "\t\t<atlasTexture Name=\"AtlasTexture\" Value=\"images/ship_smoke.png\" />\n" + tabs +
         "\t\t<vector3d Name=\"Position\" Value=\"96;-40;0.1\" />\n" + tabs + "\t\t<bool Name=\"CanBeHit\" Value=\"false\" />\n" +
         tabs + "\t\t<bool Name=\"Visible\" Value=\"false\" />\n" + tabs + "\t</Properties>\n" + tabs + "\t<States>\n" + tabs +
         "\t\t<State Name=\"start\"><StartAnimator Type=\"SetProps\"><bool Name=\"Visible\" Value=\"true\" /></StartAnimator>"
         "<Animator Type=\"KeyFrame\"><Properties><color Name=\"TintColor\" Value=\"ffffffff\" /></Properties>"
         "<KeyFrame t=\"0\" Value0=\"ffffffff\" /><KeyFrame t=\"4000\" i=\"0\" Value0=\"00ffffff\" /></Animator></State>\n" + tabs +
         "\t</States>\n" + tabs + "</SceneNode>\n";
}

// The ships of a port, which the finished port sends off: "ship1" sails away with the goods and
// "ship2" comes in with its horn, both with their smoke, on the water beside the port's quay.
std::string shipGroup(const TableSite& port) {
  // Ships sail 20 units below the port. A port at 700,400 gives berth "550;420;5", away
  // "1500;420;5", past the 1366-wide scene, and offstage "-260;420;5".
  const double x = std::atof(port.x.c_str()), y = std::atof(port.y.c_str()) + 20;
  auto at = [&](double px) {
    std::ostringstream out;
    out << px << ";" << y << ";5";
    return out.str();
  };
  const std::string berth = at(x - 150), away = at(1500), offstage = at(-260);
  std::string s = "\t\t<SceneNode Type=\"BaseNode\">\n\t\t\t<Properties>\n\t\t\t\t<string Name=\"Name\" Value=\"ship\" />\n"
                  "\t\t\t\t<vector3d Name=\"Position\" Value=\"0;0;0\" />\n\t\t\t</Properties>\n";
  // ship1 starts visible at the berth and sails away; ship2 starts hidden offstage and comes in to
  // the berth. Its sound node's default state sets Play, which sounds the horn.
  s += shipSprite("\t\t\t", "ship1", "ship", berth, away, 9000, true, shipSmoke("\t\t\t\t"));
  const std::string sound =
      "\t\t\t\t<SceneNode Type=\"SoundNode\">\n\t\t\t\t\t<Properties>\n\t\t\t\t\t\t<string Name=\"Name\" Value=\"sound\" />\n"
      "\t\t\t\t\t\t<string Name=\"SoundCueName\" Value=\"Ship_horn\" />\n\t\t\t\t\t\t<bool Name=\"Play\" Value=\"false\" />\n"
      "\t\t\t\t\t</Properties>\n\t\t\t\t\t<States>\n\t\t\t\t\t\t<State Name=\"default\"><StartAnimator Type=\"SetProps\">"
      "<bool Name=\"Play\" Value=\"true\" /></StartAnimator></State>\n\t\t\t\t\t</States>\n\t\t\t\t</SceneNode>\n";
  s += shipSprite("\t\t\t", "ship2", "ship", offstage, berth, 9000, false, sound + shipSmoke("\t\t\t\t"));
  s += kGroupClose;
  return s;
}

}  // namespace

// Adds to rows and errors without clearing them. Success means this call added no errors, and
// numbering goes on from any row already in rows.
bool parseLevelTable(const std::string& text, const std::string& file, std::vector<LevelRow>& rows,
                     std::vector<std::string>& errors) {
  std::istringstream in(text);
  std::string raw;
  int line = 0;
  const std::size_t before = errors.size();
  while (std::getline(in, raw)) {
    ++line;
    const std::string content = trim(raw);
    if (content.empty() || content[0] == '#') continue;
    RowReader reader(file, line, errors);
    std::vector<std::string> cols = split(content, '|');
    // A wrong column count is reported and the next line is read, so one run can report several
    // rows.
    if (cols.size() != kColumns) {
      reader.fail("a row has " + std::to_string(kColumns) + " columns separated by '|', this one has " + std::to_string(cols.size()));
      continue;
    }
    for (std::string& c : cols) c = trim(c);
    LevelRow r;
    r.line = line;
    if (!reader.row(cols, r)) continue;
    // A failed row never enters rows, so if level 3's row fails, row 4 is reported as "level 4
    // where level 3 comes next".
    const int expected = rows.empty() ? 1 : rows.back().number + 1;
    // Every level from 1 up is generated; a gap would leave a level the map offers without files.
    if (r.number != expected) {
      reader.fail("level " + std::to_string(r.number) + " where level " + std::to_string(expected) + " comes next");
      continue;
    }
    rows.push_back(std::move(r));
  }
  // A table of comments only still fails, with one error naming the file.
  if (rows.empty() && errors.size() == before) errors.push_back(file + ": no level rows");
  return errors.size() == before;
}

// The root scene loads the backdrop's atlas collection through Uses, is named "Scene<n>" and is
// 1366 by 768.
std::string levelSceneText(const LevelRow& row) {
  const std::string n = std::to_string(row.number);
  std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  s += "<!-- Level " + n + ", written by levelgen from the level table. -->\n";
  s += "<SceneNode Type=\"GMainGameScene\">\n\t<Uses>\n\t\t<AtlasTextureCollection Value=\"../atlasCollection/" + row.backdrop +
       ".xml\" />\n\t</Uses>\n";
  s += "\t<Properties>\n\t\t<string Name=\"Name\" Value=\"Scene" + n + "\" />\n\t\t<vector3d Name=\"Bounds\" Value=\"1366;768;0\" />\n\t</Properties>\n";
  s += "\t<SceneNode Type=\"SceneNode\">\n\t\t<Properties>\n\t\t\t<string Name=\"Name\" Value=\"Scene\" />\n"
       "\t\t\t<vector3d Name=\"Bounds\" Value=\"1366;768;0\" />\n\t\t</Properties>\n";
  // The backdrop in two frames: its sky column, every row drawn one to one and the middle
  // column stretched across the screen, and the ground over it.
  s += "\t\t<SceneNode Type=\"NineGridSpriteNode\">\n\t\t\t<Properties>\n\t\t\t\t<string Name=\"Name\" Value=\"Background\" />\n"
       "\t\t\t\t<atlasTexture Name=\"AtlasTexture\" Value=\"images/" + row.backdrop + "_sky.png\" />\n"
       "\t\t\t\t<vector3d Name=\"Position\" Value=\"0;0;0\" />\n\t\t\t\t<vector3d Name=\"Bounds\" Value=\"1366;768;0\" />\n"
       "\t\t\t\t<vector2d Name=\"TopLeftDelta\" Value=\"4;0\" />\n\t\t\t\t<vector2d Name=\"BottomRightDelta\" Value=\"4;768\" />\n"
       "\t\t\t\t<bool Name=\"CanBeHit\" Value=\"false\" />\n\t\t\t</Properties>\n\t\t</SceneNode>\n";
  // Listed after the sky, so the ground is drawn over it.
  s += "\t\t<SceneNode Type=\"SpriteNode\">\n\t\t\t<Properties>\n\t\t\t\t<string Name=\"Name\" Value=\"BackgroundGround\" />\n"
       "\t\t\t\t<atlasTexture Name=\"AtlasTexture\" Value=\"images/" + row.backdrop + "_ground.png\" />\n"
       "\t\t\t\t<vector3d Name=\"Position\" Value=\"0;0;0\" />\n\t\t\t\t<bool Name=\"CanBeHit\" Value=\"false\" />\n"
       "\t\t\t</Properties>\n\t\t</SceneNode>\n";
  std::string groups;
  // Groups follow kBuildingKinds order, and each kind's children are numbered in table order: two
  // corn farms become cornFarm1 and cornFarm2. A kind without buildings gets no group.
  for (const BuildingKind& k : kBuildingKinds) {
    int count = 0;
    std::string children;
    for (const TableBuilding& b : row.buildings) {
      if (b.kind != k.kind) continue;
      children += fieldChild(k.child + std::to_string(++count), b.x, b.y, k.look + std::to_string(b.startLevel), b.markers);
    }
    if (count) groups += groupOpen(k.group) + children + kGroupClose;
  }
  for (const SiteGroup& g : siteGroups()) {
    std::string children;
    std::vector<std::string> bases;  // one entry per site so far, for the numbering per base name
    for (const TableSite& site : row.sites) {
      if (siteGroup(site.kind) != &g) continue;
      // Named by kind without its look digits ("mine0" -> "mine1"), numbered within that name.
      std::string base = site.kind.substr(0, site.kind.find_last_not_of("0123456789") + 1);
      // Lowercases the first letter, so "Factory" becomes "factory1"; the cast keeps tolower
      // defined for any char.
      base[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(base[0])));
      bases.push_back(base);
      const auto n = std::count(bases.begin(), bases.end(), base);
      children += fieldChild(base + std::to_string(n), site.x, site.y, site.kind, {});
    }
    if (!bases.empty()) groups += groupOpen(g.group) + children + kGroupClose;
  }
  s += groups;
  // The port's objective sends its ships off; a level with a port has them.
  const auto port = std::find_if(row.sites.begin(), row.sites.end(), [](const TableSite& site) { return site.kind == "port"; });
  if (port != row.sites.end()) s += shipGroup(*port);
  s += "\t</SceneNode>\n</SceneNode>\n";
  return s;
}

// Values keep the table's text; shop flags are "1" or "0"; medal seconds become milliseconds, so
// 90 is written as "90000". Bronze uses the key LevelTiming.
std::string levelConfigurationText(const LevelRow& row) {
  auto has = [&](const char* item) { return std::find(row.shop.begin(), row.shop.end(), item) != row.shop.end(); };
  auto flag = [&](const char* item) { return std::string(has(item) ? "1" : "0"); };
  std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  s += "<!-- Level " + std::to_string(row.number) + ", written by levelgen from the level table. -->\n";
  s += "<Level>\n\t<Properties>\n";
  s += property("stringw", "Name", std::to_string(row.number));
  s += property("float", "StartMoney", row.money);
  s += property("float", "StartEnergy", row.energy);
  const char* stockKeys[5] = {"StartEmptyCloudCount", "StartRainCloudCount", "StartLightningCloudCount", "StartSunCount", "StartWindCount"};
  for (int i = 0; i < 5; ++i) s += property("int", stockKeys[i], std::to_string(row.stock[i]));
  s += property("int", "woodStonePanel", flag("woodStonePanel"));
  // Every button is written, 0 when missing from the level's shop, so each level lists the full
  // set.
  for (const char* button : kShopButtons) s += property("int", std::string(button) + "Button", flag(button));
  const char* medalKeys[3] = {"LevelTimingGold", "LevelTimingSilver", "LevelTiming"};
  for (int i = 0; i < 3; ++i) s += property("float", medalKeys[i], std::to_string(row.medals[i] * 1000));
  s += property("stringw", "UnlockLevels", row.unlocks);
  s += "\t</Properties>\n\t<Objectives>\n";
  // Written in table order with type, value and text key as written, percent signs included.
  for (const TableObjective& o : row.objectives)
    s += "\t\t<Objective Type=\"" + o.type + "\" Value=\"" + o.value + "\" InfoStr=\"" + o.info + "\" />\n";
  s += "\t</Objectives>\n</Level>\n";
  return s;
}

}  // namespace quarl::tools
