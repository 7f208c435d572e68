// The game rules for the level's content: the level files, the Euro and Tropic templates, the
// HUD scene and the game configuration. Each rule guards a fault the game would show only in
// play: a second copy of a building, a highlight that never lights, a farm that never grows.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "game/app/ConfigurationLimits.h"
#include "game/world/RepairSiteBounds.h"
#include "tools/contentcheck/ContentFiles_internal.h"
#include "tools/contentcheck/GameContentRules.h"
#include "tools/contentcheck/RuleXmlReader.h"

namespace quarl::tools {

namespace {

using XmlNode = RuleXmlNode;

std::unique_ptr<XmlNode> readTree(const std::string& folder, const std::string& relative) {
  return readRuleXmlTree(folder, relative);
}

// --- scene nodes ---

std::string nodeName(const XmlNode& sceneNode) {
  const XmlNode* p = sceneProperty(sceneNode, "Name");
  return p ? p->value("Value") : std::string();
}

std::vector<const XmlNode*> sceneChildren(const XmlNode& sceneNode) {
  std::vector<const XmlNode*> out;
  for (const auto& child : sceneNode.children)
    if (child->name == "SceneNode") out.push_back(child.get());
  return out;
}

bool isHidden(const XmlNode& sceneNode) {
  const XmlNode* p = sceneProperty(sceneNode, "Visible");
  return p && p->name == "bool" && p->value("Value") == "false";
}

// Every scene node of the tree, in file order. Trees are walked without recursion here and
// below: a file may nest its nodes many thousands deep.
template <typename Visit>
void forEachSceneNode(const XmlNode& root, Visit&& visit) {
  std::vector<const XmlNode*> pending = {&root};
  while (!pending.empty()) {
    const XmlNode* node = pending.back();
    pending.pop_back();
    if (node->name == "SceneNode") visit(*node);
    for (auto child = node->children.rbegin(); child != node->children.rend(); ++child) pending.push_back(child->get());
  }
}

// A scene node with the origin its parents give it, and the path of names down to it.
struct PlacedNode {
  const XmlNode* node;
  double ox, oy;
  std::string path;
};

// Pushes the scene children of node in reverse, so that they come off pending in file order.
void pushChildren(const XmlNode& node, double ox, double oy, const std::string& path, std::vector<PlacedNode>& pending) {
  const auto& children = node.children;
  for (auto child = children.rbegin(); child != children.rend(); ++child)
    if ((*child)->name == "SceneNode") pending.push_back({child->get(), ox, oy, path});
}

// --- files of the folder ---

const std::string kEuroTemplates = "scenes/TemplateCollectionEuro.qscn";
const std::string kTropicTemplates = "scenes/TemplateCollectionTropic.qscn";

// The scene files of the folder, relative and '/'-separated, in name order.
std::vector<std::string> sceneFiles(const std::string& folder) {
  std::vector<std::string> files;
  for (std::string& file : listDataFolder(folder).files)
    if (std::filesystem::path(file).extension() == ".qscn") files.push_back(std::move(file));
  return files;
}

// --- the rules ---

using Problems = std::vector<ContentProblem>;

// The node groups of a level: the build makes one object from each child and leaves the child
// itself in the field, where a visible one would draw the template's look a second time.
void checkLevelGroups(const std::string& file, const XmlNode& root, Problems& problems) {
  const XmlNode* field = sceneChild(root, "Scene");
  if (!field) return;
  const std::vector<std::string>& groups = gameLevelNodeGroups();
  for (const XmlNode* group : sceneChildren(*field)) {
    const std::string name = nodeName(*group);
    if (std::find(groups.begin(), groups.end(), name) == groups.end()) continue;
    for (const XmlNode* child : sceneChildren(*group))
      if (!isHidden(*child))
        problems.push_back({file, child->line,
                            "level node \"" + nodeName(*child) + "\" of the group \"" + name +
                                "\" is visible: the level builds its object from it, so it would draw a second copy"});
  }
}

// States that the level enters on every update: a timed animator restarts each time and never
// gets past its first frame.
void checkStaticHighlights(const std::string& file, const XmlNode& root, Problems& problems) {
  static const std::set<std::string> states = {"Hit", "Move", "AutoMove", "Normal"};
  forEachSceneNode(root, [&](const XmlNode& node) {
    const std::string name = nodeName(node);
    if (name.rfind("hover", 0) != 0 && name != "bg") return;
    for (const auto& child : node.children) {
      if (child->name != "States") continue;
      for (const auto& state : child->children) {
        if (!states.count(state->value("Name"))) continue;
        for (const auto& animator : state->children)
          if (animator->name == "Animator")
            problems.push_back({file, animator->line,
                                "state \"" + state->value("Name") + "\" of \"" + name +
                                    "\" runs a timed animator: the level enters it again every 30 ms, so it must be "
                                    "static (SetProps or SetStates start animators)"});
      }
    }
  });
}

// The sites that take one weather show it in their need bubble; a bubble showing another
// weather sends the player to a drop the site refuses.
const std::map<std::string, std::string>& oneWeatherSites() {
  static const std::map<std::string, std::string> sites = {
      {"dam_of_stones", "lightning"}, {"forest", "wind"}, {"cow", "partlyCloudy"}};
  return sites;
}

void checkSiteBubble(const std::string& file, const XmlNode& look, const std::string& weather, Problems& problems) {
  const XmlNode* bubble = sceneChild(look, "bubble");
  if (!bubble) return;
  const std::string wanted = "need_" + weather + ".png";
  forEachSceneNode(*bubble, [&](const XmlNode& node) {
    const XmlNode* frame = sceneProperty(node, "AtlasTexture");
    if (!frame) return;
    const std::string value = frame->value("Value");
    const std::string base = value.substr(value.rfind('/') + 1);
    if (base.rfind("need_", 0) != 0 || base == wanted) return;
    problems.push_back({file, frame->line,
                        "the need bubble of site template \"" + nodeName(look) + "\" shows \"" + value +
                            "\", but the site takes only " + weather + " (" + wanted + ")"});
  });
}

// A node's depth: the third value of its Position; zero when it has none.
double depthOf(const XmlNode& sceneNode) {
  const XmlNode* p = sceneProperty(sceneNode, "Position");
  if (!p) return 0.0;
  const std::string v = p->value("Value");
  const std::size_t second = v.find(';', v.find(';') + 1);
  return second == std::string::npos ? 0.0 : std::strtod(v.c_str() + second + 1, nullptr);
}

struct Box {
  double left, top, right, bottom;
  bool overlaps(const Box& o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
  Box moved(double dx, double dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
  Box joined(const Box& o) const {
    return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right), std::max(bottom, o.bottom)};
  }
};

Box boxAt(const XmlNode& sceneNode, double x, double y) {
  const auto [w, h] = vectorXY(sceneNode, "Bounds");
  return {x, y, x + w, y + h};
}

// Grows box by the rectangle of node, placed at its Position from (ox, oy), and by its
// children's below it; hidden nodes count only when hiddenToo. Nodes without a size add nothing.
void growBox(const XmlNode& top, double ox, double oy, bool hiddenToo, Box& box, bool& any) {
  std::vector<PlacedNode> pending = {{&top, ox, oy, std::string()}};
  while (!pending.empty()) {
    const PlacedNode placed = std::move(pending.back());
    pending.pop_back();
    const XmlNode& node = *placed.node;
    if (!hiddenToo && isHidden(node)) continue;
    const auto [x, y] = vectorXY(node, "Position");
    const auto [w, h] = vectorXY(node, "Bounds");
    if (w > 0 && h > 0) {
      const Box b = boxAt(node, placed.ox + x, placed.oy + y);
      box = any ? box.joined(b) : b;
      any = true;
    }
    pushChildren(node, placed.ox + x, placed.oy + y, std::string(), pending);
  }
}

// The rectangle a look's part covers on the field: its place plus the places and sizes of its
// pictures, shown or not; false when nothing in it has a size.
bool partBox(const XmlNode& part, Box& box) {
  bool any = false;
  growBox(part, 0, 0, true, box, any);
  return any;
}

// The city's and the volcano's mood face stands beside their wish bubble: drawn over it, the face
// hides the weather the site asks for and the player drops weather after weather in vain.
void checkMoodFace(const std::string& file, const XmlNode& look, Problems& problems) {
  const XmlNode* bubble = sceneChild(look, "bubble");
  const XmlNode* face = sceneChild(look, "smile");
  if (!bubble || !face) return;
  Box b{}, f{};
  if (!partBox(*bubble, b) || !partBox(*face, f)) return;
  if (f.overlaps(b))
    problems.push_back({file, face->line, "the mood face of template \"" + nodeName(look) + "\" covers its wish bubble"});
}

// The pictures below node that are not hidden, with the node that names each.
void shownPictures(const XmlNode& node, std::vector<std::pair<std::string, const XmlNode*>>& out) {
  std::vector<PlacedNode> pending;
  pushChildren(node, 0, 0, std::string(), pending);
  while (!pending.empty()) {
    const XmlNode* child = pending.back().node;
    pending.pop_back();
    if (isHidden(*child)) continue;
    if (const XmlNode* picture = sceneProperty(*child, "AtlasTexture")) out.emplace_back(picture->value("Value"), child);
    pushChildren(*child, 0, 0, std::string(), pending);
  }
}

// The clouds drift across the sky told apart by their look alone: a picture that two of them
// show (a lightning cloud under a rain cloud's drops) makes one pass for the other.
void checkCloudLooks(const std::string& file, const XmlNode& root, Problems& problems) {
  std::vector<std::pair<std::string, std::string>> seen;  // picture, cloud
  for (const char* cloud : {"emptyCloud", "rainCloud", "lightningCloud"}) {
    const XmlNode* look = sceneChild(root, cloud);
    if (!look) continue;
    std::vector<std::pair<std::string, const XmlNode*>> pictures;
    shownPictures(*look, pictures);
    for (const auto& [picture, node] : pictures) {
      for (const auto& [other, owner] : seen)
        if (other == picture)
          problems.push_back({file, node->line,
                              "weather template \"" + std::string(cloud) + "\" shows \"" + picture + "\" as \"" + owner +
                                  "\" does: drifting, the two clouds look alike"});
    }
    for (const auto& [picture, node] : pictures) seen.emplace_back(picture, cloud);
  }
}

// The rectangle a template's look covers around its node: its shown parts (the hidden ones show
// only for a moment), or all of them.
bool lookBox(const XmlNode& look, Box& box, bool hiddenToo = false) {
  bool any = false;
  for (const XmlNode* part : sceneChildren(look)) {
    Box p{};
    if ((!hiddenToo && isHidden(*part)) || !partBox(*part, p)) continue;
    box = any ? box.joined(p) : p;
    any = true;
  }
  return any;
}

// A look's need bubble stands above every picture (sprite) of the look it overlaps: at equal
// depth the two draw in either order, and a farm's roof came out over the weather the farm asks
// for. A bubble without pictures of its own takes them from the collection's "bubble" template.
void checkBubbleDepth(const std::string& file, const XmlNode& look, const XmlNode* filler, Problems& problems) {
  const XmlNode* bubble = sceneChild(look, "bubble");
  Box b{};
  if (!bubble) return;
  if (!partBox(*bubble, b)) {
    if (!filler || !lookBox(*filler, b, true)) return;
    const auto [x, y] = vectorXY(*bubble, "Position");
    b = b.moved(x, y);
  }
  for (const XmlNode* part : sceneChildren(look)) {
    Box p{};
    if (part == bubble || part->value("Type") != "SpriteNode" || !partBox(*part, p) || !p.overlaps(b) ||
        depthOf(*part) < depthOf(*bubble))
      continue;
    problems.push_back({file, bubble->line,
                        "the need bubble of template \"" + nodeName(look) + "\" is not above its part \"" + nodeName(*part) +
                            "\", which it overlaps: either may be drawn over the other"});
    return;  // one report a bubble
  }
}

// A building or site is pressed where its pictures and texts are (over their whole boxes where
// the driver keeps no pixels, as in the game), but lit and dropped on by its rectangle: a part
// reaching out of the rectangle is pressed there but never lights up. A part that takes no press
// (the lighthouse's beam, a need bubble) may stand past it, and so may a button, which answers its
// press under its own name.

bool takesNoPress(const XmlNode& sceneNode) {
  const XmlNode* p = sceneProperty(sceneNode, "CanBeHit");
  return p && p->name == "bool" && p->value("Value") == "false";
}

struct LookRectangle {
  const char* kind;  // "site", "farm"
  double width, height;
};

// The rectangle a look answers the pointer with, by the look's name: the sites', the factory's,
// the town's, the volcano's and the farms' of every level; false for the looks that take theirs
// elsewhere (the stations, from their picture).
bool lookRectangle(const std::string& look, LookRectangle& out) {
  for (const game::repair_sites::SiteBounds& site : game::repair_sites::kAll)
    if (look == site.look) {
      out = {"site", site.width, site.height};
      return true;
    }
  static const std::map<std::string, game::hit::Size> others = {
      {"Factory", game::hit::kFactory}, {"City", game::hit::kCity}, {"Volcano", game::hit::kVolcano}};
  if (const auto other = others.find(look); other != others.end()) {
    out = {"site", other->second.width, other->second.height};
    return true;
  }
  const std::size_t at = look.size() > 5 ? look.size() - 5 : std::string::npos;
  if (at == std::string::npos || look.compare(at, 4, "farm") != 0 || look[at + 4] < '1' || look[at + 4] > '4') return false;
  for (const game::hit::CropFarm& farm : game::hit::kCropFarms)
    if (look.compare(0, at, farm.crop) == 0 && std::char_traits<char>::length(farm.crop) == at) {
      out = {"farm", farm.size.width, farm.size.height};
      return true;
    }
  return false;
}

using NamedBoxes = std::vector<std::pair<Box, std::pair<std::string, const XmlNode*>>>;

// The parts below node that take presses, shown or hidden (a hidden one shows at times), or
// only those shown with the look at rest (not its highlight): the pictures and the texts, with
// their boxes from the look's corner and their paths.
void pressableParts(const XmlNode& node, double ox, double oy, const std::string& prefix, bool atRest, NamedBoxes& out) {
  std::vector<PlacedNode> pending;
  pushChildren(node, ox, oy, prefix, pending);
  while (!pending.empty()) {
    const PlacedNode placed = std::move(pending.back());
    pending.pop_back();
    const XmlNode* child = placed.node;
    if (takesNoPress(*child) || child->value("Type") == "ControlNode") continue;
    if (atRest && (isHidden(*child) || nodeName(*child).rfind("hover", 0) == 0)) continue;
    const auto [x, y] = vectorXY(*child, "Position");
    const auto [w, h] = vectorXY(*child, "Bounds");
    const std::string path = placed.path.empty() ? nodeName(*child) : placed.path + "/" + nodeName(*child);
    const bool pressed = sceneProperty(*child, "AtlasTexture") || child->value("Type") == "TextNode";
    if (pressed && w > 0 && h > 0) out.push_back({boxAt(*child, placed.ox + x, placed.oy + y), {path, child}});
    pushChildren(*child, placed.ox + x, placed.oy + y, path, pending);
  }
}

void checkPressablePartsInBounds(const std::string& file, const XmlNode& look, Problems& problems) {
  LookRectangle r{};
  if (!lookRectangle(nodeName(look), r)) return;
  const auto at = [](double v) { return std::to_string(static_cast<int>(v)); };
  NamedBoxes parts;
  pressableParts(look, 0, 0, "", false, parts);
  bool inside = true;
  for (const auto& [b, named] : parts) {
    if (b.left >= 0 && b.top >= 0 && b.right <= r.width && b.bottom <= r.height) continue;
    inside = false;
    problems.push_back({file, named.second->line,
                        "the picture \"" + named.first + "\" of " + r.kind + " template \"" + nodeName(look) + "\" (" + at(b.left) +
                            "," + at(b.top) + " - " + at(b.right) + "," + at(b.bottom) + ") reaches out of the rectangle the " +
                            r.kind + " answers the pointer with (0,0 - " + at(r.width) + "," + at(r.height) + ")"});
  }
  // Inside it, what a site shows at rest reaches each of its edges: a strip left over would light
  // up and take a dropped weather but no press (the factory's hall once left its bottom bare).
  if (!inside || std::string(r.kind) != "site") return;
  NamedBoxes shown;
  pressableParts(look, 0, 0, "", true, shown);
  if (shown.empty()) return;
  Box b = shown.front().first;
  for (const auto& part : shown) b = b.joined(part.first);
  const struct {
    bool bare;
    const char* name;
  } sides[] = {{b.left > 0, "left"}, {b.top > 0, "top"}, {b.right < r.width, "right"}, {b.bottom < r.height, "bottom"}};
  std::string edges;
  for (const auto& side : sides)
    if (side.bare) edges += (edges.empty() ? "" : ", ") + std::string(side.name);
  if (edges.empty()) return;
  problems.push_back({file, look.line,
                      "the pictures " + std::string(r.kind) + " template \"" + nodeName(look) + "\" shows (" + at(b.left) + "," + at(b.top) +
                          " - " + at(b.right) + "," + at(b.bottom) + ") leave its rectangle (0,0 - " + at(r.width) + "," +
                          at(r.height) + ") bare at its " + edges + " edge: lit and dropped on there, it takes no press"});
}

// A look's need bubble shows what the building asks for and takes no press: the building is lit
// and takes a dropped weather over its rectangle only, and the bubble stands out of it, so a press
// there would select a building that never lit up and refuses the weather its bubble names.
void checkBubbleTakesNoPress(const std::string& file, const XmlNode& look, Problems& problems) {
  const XmlNode* bubble = sceneChild(look, "bubble");
  if (!bubble || takesNoPress(*bubble)) return;
  problems.push_back({file, bubble->line,
                      "the need bubble of template \"" + nodeName(look) +
                          "\" takes presses: it is no part of the rectangle the building is lit and dropped on by "
                          "(CanBeHit false)"});
}

void checkTemplateCollection(const std::string& file, const XmlNode& root, Problems& problems) {
  checkCloudLooks(file, root, problems);
  const std::vector<std::string>& sites = gameSiteTemplates();
  const std::vector<std::string>& stations = gameStationLooks();
  for (const XmlNode* look : sceneChildren(root)) {
    const std::string name = nodeName(*look);
    const auto oneWeather = oneWeatherSites().find(name);
    if (oneWeather != oneWeatherSites().end()) checkSiteBubble(file, *look, oneWeather->second, problems);
    if (name == "City" || name == "Volcano") checkMoodFace(file, *look, problems);
    checkPressablePartsInBounds(file, *look, problems);
    checkBubbleTakesNoPress(file, *look, problems);
    checkBubbleDepth(file, *look, sceneChild(root, "bubble"), problems);
    if (std::find(sites.begin(), sites.end(), name) != sites.end() && !sceneChild(*look, "hover"))
      problems.push_back({file, look->line, "site template \"" + name + "\" has no child \"hover\": the site cannot be highlighted or selected"});
    if (std::find(stations.begin(), stations.end(), name) != stations.end() && !sceneChild(*look, "indicator_close"))
      problems.push_back({file, look->line, "station template \"" + name + "\" has no child \"indicator_close\", which buying the station hides"});
  }
}

// The paths of a collection's named nodes below its templates ("Truck/bg", ...), in file order.
void namedPaths(const XmlNode& node, const std::string& prefix, std::vector<std::pair<std::string, const XmlNode*>>& out) {
  std::vector<PlacedNode> pending;
  pushChildren(node, 0, 0, prefix, pending);
  while (!pending.empty()) {
    const PlacedNode placed = std::move(pending.back());
    pending.pop_back();
    const std::string name = nodeName(*placed.node);
    if (name.empty()) continue;
    const std::string path = placed.path.empty() ? name : placed.path + "/" + name;
    out.emplace_back(path, placed.node);
    pushChildren(*placed.node, 0, 0, path, pending);
  }
}

// The tropical levels use the Tropic templates the way the Euro levels use the Euro ones: the
// code looks up the same names in both, and a name missing in one setting shows nothing there.
void checkSettingTemplates(const std::string& folder, Problems& problems) {
  const std::unique_ptr<XmlNode> euro = readTree(folder, kEuroTemplates);
  const std::unique_ptr<XmlNode> tropic = readTree(folder, kTropicTemplates);
  if (!tropic) {
    for (int n = kFirstTropicLevel; n <= kLevelCount; ++n)
      if (std::filesystem::exists(folder + "/" + levelScene(n))) {
        problems.push_back({kTropicTemplates, 0, "missing: level " + std::to_string(n) + " and the other levels from " +
                                                     std::to_string(kFirstTropicLevel) + " take their templates from it"});
        return;
      }
    return;
  }
  if (!euro) return;
  std::vector<std::pair<std::string, const XmlNode*>> wanted, have;
  namedPaths(*euro, "", wanted);
  namedPaths(*tropic, "", have);
  std::set<std::string> haveSet;
  for (const auto& h : have) haveSet.insert(h.first);
  std::string lastMissing;
  for (const auto& [path, node] : wanted) {
    if (haveSet.count(path)) continue;
    // One report for a missing node, none for what it would hold.
    if (!lastMissing.empty() && path.rfind(lastMissing + "/", 0) == 0) continue;
    lastMissing = path;
    problems.push_back({kTropicTemplates, tropic->line,
                        "no node \"" + path + "\" as in " + kEuroTemplates + ": the tropical levels look it up by that name"});
  }
}

// A mended port sends the ships of the level's scene off; without them the port's end shows nothing.
void checkPortShips(const std::string& file, const XmlNode& root, Problems& problems) {
  const XmlNode* field = sceneChild(root, "Scene");
  const XmlNode* quests = field ? sceneChild(*field, "roadQuest") : nullptr;
  if (!quests) return;
  const XmlNode* ship = sceneChild(*field, "ship");
  const XmlNode* ship1 = ship ? sceneChild(*ship, "ship1") : nullptr;
  const XmlNode* ship2 = ship ? sceneChild(*ship, "ship2") : nullptr;
  const bool complete = ship1 && ship2 && sceneChild(*ship1, "smoke") && sceneChild(*ship2, "smoke") && sceneChild(*ship2, "sound");
  if (complete) return;
  for (const XmlNode* site : sceneChildren(*quests)) {
    const XmlNode* look = sceneProperty(*site, "TemplateName");
    if (!look || look->value("Value") != "port") continue;
    problems.push_back({file, site->line,
                        "a port without its ships: \"Scene\" needs \"ship\" with \"ship1\" (and its \"smoke\") and \"ship2\" "
                        "(and its \"sound\" and \"smoke\"), which the mended port sends off"});
    return;
  }
}

// What a site gives or takes in stones and wood, by its template name. The mine gives a stone a
// run for as long as the level lasts.
struct SiteMaterials {
  const char* look;
  int stones, wood;
};
constexpr SiteMaterials kSiteMaterials[] = {
    {"dam_of_stones", 2, 0}, {"dam", 0, 2},           {"forest", 0, 1},         {"broken_road", -2, 0},
    {"broken_bridge", -3, -1}, {"port", 0, -2},        {"lighthouse0", -5, 0}, {"lighthouse01", -5, 0},
};
constexpr int kEndlessStones = 1 << 20;

// The repairs of a level are paid from what its own sites give: a site whose stones or wood no
// site of the level gives stays broken, and the task that asks for it is never done.
void checkSiteMaterials(const std::string& file, const XmlNode& root, Problems& problems) {
  const XmlNode* field = sceneChild(root, "Scene");
  if (!field) return;
  int stones = 0, wood = 0;
  const XmlNode* firstShort[2] = {nullptr, nullptr};  // the first site taking stones, wood
  for (const char* group : {"roadQuest", "buildResource"}) {
    const XmlNode* sites = sceneChild(*field, group);
    if (!sites) continue;
    for (const XmlNode* site : sceneChildren(*sites)) {
      const XmlNode* look = sceneProperty(*site, "TemplateName");
      const std::string name = look ? look->value("Value") : std::string();
      if (name == "mine" || name == "mine0") stones += kEndlessStones;
      for (const SiteMaterials& m : kSiteMaterials) {
        if (name != m.look) continue;
        stones += m.stones;
        wood += m.wood;
        if (m.stones < 0 && !firstShort[0]) firstShort[0] = site;
        if (m.wood < 0 && !firstShort[1]) firstShort[1] = site;
      }
    }
  }
  const struct {
    int balance;
    const XmlNode* site;
    const char* material;
  } checks[] = {{stones, firstShort[0], "stones"}, {wood, firstShort[1], "wood"}};
  for (const auto& c : checks)
    if (c.balance < 0 && c.site)
      problems.push_back({file, c.site->line,
                          "the repairs take " + std::to_string(-c.balance) + " " + c.material +
                              " more than the level's sites give (dam of stones 2 stones, mine 1 a run, dam 2 wood, forest 1)"});
}

// The building panel finds its icons by name; an unnamed icon answers an empty name.
void checkPanelIcons(const XmlNode& root, Problems& problems) {
  const XmlNode* panel = sceneChild(root, "upgrade");
  const XmlNode* icons = panel ? sceneChild(*panel, "icon") : nullptr;
  if (!icons) {
    problems.push_back({kInterfaceScene, panel ? panel->line : root.line, "no node \"upgrade\"/\"icon\" for the building panel's icons"});
    return;
  }
  for (const XmlNode* icon : sceneChildren(*icons))
    if (nodeName(*icon).empty()) problems.push_back({kInterfaceScene, icon->line, "a building panel icon without a name"});
}

// The task list at the bottom right of the interface: the bullets, texts, counts and marks of
// the level's tasks ("circleN", "taskN", "taskNRemain", "comlN"); false without any.
bool taskListBox(const XmlNode& hud, Box& box) {
  bool any = false;
  for (const XmlNode* node : sceneChildren(hud)) {
    const std::string name = nodeName(*node);
    for (const char* prefix : {"circle", "task", "coml"}) {
      const std::size_t length = std::char_traits<char>::length(prefix);
      if (name.size() > length && name.compare(0, length, prefix) == 0 && std::isdigit(static_cast<unsigned char>(name[length])))
        growBox(*node, 0, 0, true, box, any);
    }
  }
  return any;
}

// The interface's texts stay off the basket, whose picture covers what lies under it (the
// truck's load lines beside it); only the basket's own refund text rises from it.
void checkTextsClearOfBasket(const XmlNode& hud, Problems& problems) {
  const XmlNode* basket = sceneChild(hud, "korzina");
  if (!basket) return;
  const auto [bx, by] = vectorXY(*basket, "Position");
  const Box basketBox = boxAt(*basket, bx, by);
  std::vector<PlacedNode> pending;
  pushChildren(hud, 0, 0, std::string(), pending);
  while (!pending.empty()) {
    const PlacedNode placed = std::move(pending.back());
    pending.pop_back();
    const XmlNode* child = placed.node;
    if (child == basket) continue;
    const auto [x, y] = vectorXY(*child, "Position");
    const std::string name = placed.path.empty() ? nodeName(*child) : placed.path + "/" + nodeName(*child);
    if (child->value("Type") == "TextNode" && boxAt(*child, placed.ox + x, placed.oy + y).overlaps(basketBox))
      problems.push_back({kInterfaceScene, child->line, "the text \"" + name + "\" lies under the basket \"korzina\""});
    pushChildren(*child, placed.ox + x, placed.oy + y, name, pending);
  }
}

// The buildings and sites of a level stand clear of the task list: the interface lies under the
// field's looks, which would hide the tasks the level asks for. A look covers what its template's
// shown pictures cover, placed at the level node.
void checkLooksClearOfTasks(const std::string& file, const XmlNode& level, const XmlNode& templates, const Box& tasks,
                            Problems& problems) {
  const XmlNode* field = sceneChild(level, "Scene");
  if (!field) return;
  forEachSceneNode(*field, [&](const XmlNode& node) {
    const XmlNode* name = sceneProperty(node, "TemplateName");
    const XmlNode* look = name ? sceneChild(templates, name->value("Value")) : nullptr;
    if (!look) return;
    const auto [x, y] = vectorXY(node, "Position");
    Box box{};
    bool any = false;
    for (const XmlNode* part : sceneChildren(*look)) growBox(*part, x, y, false, box, any);
    if (any && box.overlaps(tasks))
      problems.push_back({file, node.line,
                          "the look of \"" + nodeName(node) + "\" (" + name->value("Value") + ") covers the task list of " +
                              kInterfaceScene});
  });
}

// The building panel's texts (the prices, the income, the names) and what they carry stay off
// the buy button, whose label they would cover.
void checkPanelTextsClearOfButton(const XmlNode& root, Problems& problems) {
  const XmlNode* panel = sceneChild(root, "upgrade");
  const XmlNode* button = sceneChild(root, "upgr_button");
  if (!panel || !button) return;
  const auto [bx, by] = vectorXY(*button, "Position");
  const Box buttonBox = boxAt(*button, bx, by);
  const auto [px, py] = vectorXY(*panel, "Position");
  for (const XmlNode* text : sceneChildren(*panel)) {
    if (text->value("Type") != "TextNode") continue;
    const auto [tx, ty] = vectorXY(*text, "Position");
    std::vector<const XmlNode*> parts = {text};
    for (const XmlNode* part : sceneChildren(*text)) parts.push_back(part);
    for (const XmlNode* part : parts) {
      const auto [ox, oy] = part == text ? std::pair<double, double>{0.0, 0.0} : vectorXY(*part, "Position");
      if (!boxAt(*part, px + tx + ox, py + ty + oy).overlaps(buttonBox)) continue;
      problems.push_back({kInterfaceScene, part->line,
                          "\"upgrade\"/\"" + nodeName(*text) + "\"" + (part == text ? "" : "/\"" + nodeName(*part) + "\"") +
                              " overlaps the button \"upgr_button\""});
    }
  }
}

// The repair, construction and mine panels show their costs in rows of the building panel's
// site area, each with its amount's text; without the rows they show a button and no price.
void checkPanelCostRows(const XmlNode& root, Problems& problems) {
  const XmlNode* panel = sceneChild(root, "upgrade");
  const XmlNode* area = panel ? sceneChild(*panel, "podl_weather") : nullptr;
  if (!area) {
    problems.push_back({kInterfaceScene, panel ? panel->line : root.line,
                        "no node \"upgrade\"/\"podl_weather\" for the building panel's needs and costs"});
    return;
  }
  for (const std::string& row : gameCostRows()) {
    const XmlNode* node = sceneChild(*area, row);
    const XmlNode* amount = node ? sceneChild(*node, "text") : nullptr;
    if (amount && amount->value("Type") == "TextNode") continue;
    problems.push_back({kInterfaceScene, area->line,
                        "no cost row \"upgrade\"/\"podl_weather\"/\"" + row +
                            "\" with its TextNode \"text\": the repair panels would not show what they cost"});
  }
}

// While the tutor speaks his box hides what lies under it; a level whose lesson talks about the
// field keeps its buildings and sites clear of it.
void checkTutorBox(const std::string& folder, const XmlNode& hud, Problems& problems) {
  const XmlNode* tutor = sceneChild(hud, "mr_tutorial");
  Box tutorBox{};
  if (!tutor || !partBox(*tutor, tutorBox)) return;
  const std::vector<std::string>& groups = gameLevelNodeGroups();
  for (int n : gameLessonLevels()) {
    const std::unique_ptr<XmlNode> level = readTree(folder, levelScene(n));
    const std::unique_ptr<XmlNode> looks = readTree(folder, n < kFirstTropicLevel ? kEuroTemplates : kTropicTemplates);
    const XmlNode* field = level ? sceneChild(*level, "Scene") : nullptr;
    if (!field || !looks) continue;
    for (const XmlNode* group : sceneChildren(*field)) {
      if (std::find(groups.begin(), groups.end(), nodeName(*group)) == groups.end()) continue;
      for (const XmlNode* site : sceneChildren(*group)) {
        const XmlNode* templateName = sceneProperty(*site, "TemplateName");
        const XmlNode* look = templateName ? sceneChild(*looks, templateName->value("Value")) : nullptr;
        Box b{};
        if (!look || !lookBox(*look, b)) continue;
        const auto [x, y] = vectorXY(*site, "Position");
        if (!b.moved(x, y).overlaps(tutorBox)) continue;
        problems.push_back({levelScene(n), site->line,
                            "the tutor's box (\"mr_tutorial\" in " + std::string(kInterfaceScene) + ") covers \"" + nodeName(*site) +
                                "\" while level " + std::to_string(n) + "'s lesson speaks"});
      }
    }
  }
}

// The properties of a configuration file by key (the last one of each key wins, as in the game).
std::map<std::string, const XmlNode*> configurationValues(const XmlNode& level) {
  std::map<std::string, const XmlNode*> values;
  for (const auto& child : level.children)
    if (child->name == "Properties")
      for (const auto& p : child->children) values[p->value("Name")] = p.get();
  return values;
}

int propertiesLine(const XmlNode& level) {
  for (const auto& child : level.children)
    if (child->name == "Properties") return child->line;
  return level.line;
}

struct CropList {
  std::string crop;     // "corn", as in the groups' names
  std::string key;      // "CornFarmWeather"
};

const std::vector<CropList>& cropLists() {
  static const std::vector<CropList> lists = {
      {"corn", "CornFarmWeather"},     {"orange", "OrangeFarmWeather"}, {"grape", "GrapeFarmWeather"},
      {"wheat", "WheatFarmWeather"},   {"melon", "MelonFarmWeather"},   {"banana", "BananaFarmWeather"},
      {"ananas", "AnanasFarmWeather"}, {"coffe", "CoffeFarmWeather"}};
  return lists;
}

// Blind rain (rain in sunshine) can be made from level index 8 on: level 9 is the first, and its
// lesson shows how.
constexpr int kFirstBlindRainLevel = 9;

// The level's group of farms of a crop when it places any, or null.
const XmlNode* placedFarms(const XmlNode* level, const std::string& crop) {
  const XmlNode* field = level ? sceneChild(*level, "Scene") : nullptr;
  const XmlNode* group = field ? sceneChild(*field, crop + "Farms") : nullptr;
  return group && !sceneChildren(*group).empty() ? group : nullptr;
}

void checkNeedLists(const std::string& folder, const XmlNode& config, Problems& problems) {
  const auto values = configurationValues(config);
  const std::vector<std::string>& words = gameNeedWords();
  std::vector<std::string> blindRainCrops;
  for (const CropList& list : cropLists()) {
    const auto it = values.find(list.key);
    if (it == values.end() || it->second->name != "stringwArray") {
      problems.push_back({kGameConfiguration, it == values.end() ? propertiesLine(config) : it->second->line,
                          "no stringwArray \"" + list.key + "\": the " + list.crop + " farm would never grow"});
      continue;
    }
    const int line = it->second->line;
    // The engine's stringwArray has no text form: it reads its words from stringw children only,
    // so a Value attribute leaves the list empty and the farm never asks for weather.
    if (it->second->has("Value")) {
      problems.push_back({kGameConfiguration, line,
                          "\"" + list.key + "\" holds its words in a Value attribute, which the game does not read: "
                          "write one <stringw Value=\"...\" /> child per word"});
      continue;
    }
    std::vector<std::string> need;
    for (const auto& word : it->second->children)
      if (word->name == "stringw") need.push_back(word->value("Value"));
    for (const std::string& word : need)
      if (std::find(words.begin(), words.end(), word) == words.end())
        problems.push_back({kGameConfiguration, line, "\"" + list.key + "\" asks for \"" + word + "\", which no weather meets"});
    std::string fault;
    if (list.crop == "corn") {
      // One application meets both words of a pair; the panel shows the first of each pair.
      const bool pairs = need.size() == 4 && need[0] == need[1] && need[2] == need[3];
      const bool rainOrSun = std::all_of(need.begin(), need.end(), [](const std::string& w) { return w == "rain" || w == "sun"; });
      if (!pairs || !rainOrSun) fault = "corn asks for four words in pairs of \"rain\" or \"sun\"";
    } else if (list.crop == "grape") {
      if (need.size() != 3) fault = "grape asks for exactly three words";
    } else if (need.size() < 4 || need[0] != need[1]) {
      // The panel shows entries 1 to 3 and marks entry 0 done with them.
      fault = list.crop + " asks for four words whose first two are the same";
    }
    if (!fault.empty()) problems.push_back({kGameConfiguration, line, "\"" + list.key + "\": " + fault});
    if (std::find(need.begin(), need.end(), "slepRain") == need.end()) continue;
    blindRainCrops.push_back(list.crop);
    for (int n = 1; n < kFirstBlindRainLevel; ++n) {
      const std::unique_ptr<XmlNode> level = readTree(folder, levelScene(n));
      if (const XmlNode* group = placedFarms(level.get(), list.crop))
        problems.push_back({levelScene(n), group->line,
                            "level " + std::to_string(n) + " places a " + list.crop + " farm, whose need list \"" + list.key +
                                "\" holds \"slepRain\", which can be made from level 9 on only"});
    }
  }
  // A lesson on blind rain with no farm that asks for it teaches nothing the player uses.
  const std::unique_ptr<XmlNode> lesson = readTree(folder, levelScene(kFirstBlindRainLevel));
  const XmlNode* field = lesson ? sceneChild(*lesson, "Scene") : nullptr;
  if (field && std::none_of(blindRainCrops.begin(), blindRainCrops.end(),
                            [&](const std::string& crop) { return placedFarms(lesson.get(), crop) != nullptr; }))
    problems.push_back({levelScene(kFirstBlindRainLevel), field->line,
                        "level 9 shows how blind rain is made but places no farm whose need list holds \"slepRain\""});
}

// Buying a weather and selling it back to the basket must not gain money.
void checkWeatherPrices(const XmlNode& config, Problems& problems) {
  struct Price {
    const char* key;
    int defaultPrice;
    int refund;
  };
  static const Price prices[] = {
      {"CloudPrice", 100, 150}, {"RainPrice", 150, 300}, {"SunPrice", 200, 200}, {"WindPrice", 300, 300}, {"PeremCloudyPrice", 100, 350}};
  const auto values = configurationValues(config);
  for (const Price& p : prices) {
    const auto it = values.find(p.key);
    int price = p.defaultPrice;
    int line = propertiesLine(config);
    if (it != values.end()) {
      line = it->second->line;
      // Another element type is taken as zero; a price the game passes over keeps the default.
      s32 read = 0;
      if (it->second->name != "int") price = 0;
      else if (takesAmount(it->second->value("Value"), game::kMaxPrice, read)) price = read;
    }
    if (price < p.refund)
      problems.push_back({kGameConfiguration, line,
                          std::string("\"") + p.key + "\" is " + std::to_string(price) + ", below the basket's refund of " +
                              std::to_string(p.refund) + ": buying and selling it back would make money"});
  }
}

void checkObjectives(const std::string& file, const XmlNode& level, Problems& problems) {
  const std::vector<std::string>& kept = gameObjectivesKeptOut();
  for (const auto& child : level.children) {
    if (child->name != "Objectives") continue;
    for (const auto& objective : child->children) {
      const std::string type = objective->value("Type");
      if (objective->name == "Objective" && std::find(kept.begin(), kept.end(), type) != kept.end())
        problems.push_back({file, objective->line, "objective \"" + type + "\" can never be completed by the player"});
    }
  }
}

// The snow button's default is 1, which shows a button that buys nothing.
void checkSnowButton(const std::string& file, const XmlNode& level, Problems& problems) {
  const auto values = configurationValues(level);
  const auto it = values.find("snowButton");
  if (it == values.end())
    problems.push_back({file, propertiesLine(level), "no int \"snowButton\" 0: the default 1 shows a shop button that buys nothing"});
  else if (it->second->name != "int" || it->second->value("Value") != "0")
    problems.push_back({file, it->second->line, "\"snowButton\" must be the int 0: the snow button buys nothing"});
}

// A scene file without collections of its own finds its frames only in collections that stay
// loaded; a frame of a collection loaded by another scene may be gone by then.
void checkKeptFrames(const std::string& file, const XmlNode& root,
                     const std::set<std::string>& kept, Problems& problems) {
  bool ownCollections = false;
  for (const auto& child : root.children)
    if (child->name == "Uses") ownCollections = true;
  if (ownCollections) return;
  const std::string dir = file.substr(0, file.rfind('/') + 1);
  forEachSceneNode(root, [&](const XmlNode& node) {
    const XmlNode* frame = sceneProperty(node, "AtlasTexture");
    if (!frame || frame->name != "atlasTexture") return;
    const std::string value = frame->value("Value");
    if (value.empty() || kept.count(dir + value)) return;
    problems.push_back({file, frame->line, "frame \"" + value + "\" is in no atlas collection that stays loaded"});
  });
}

// An emitter is found by the path of its file: the particle collection is loaded by no scene of
// the game, so a bare emitter name finds nothing.
void checkEmitters(const std::string& folder, const std::string& file, const XmlNode& root, Problems& problems) {
  const std::string dir = file.substr(0, file.rfind('/') + 1);
  forEachSceneNode(root, [&](const XmlNode& node) {
    const XmlNode* emitter = sceneProperty(node, "EmitterName");
    if (!emitter) return;
    const std::string value = emitter->value("Value");
    const std::unique_ptr<XmlNode> target = value.empty() ? nullptr : readTree(folder, dir + value);
    if (!target || (target->name != "ParticleEmitter" && target->name != "ParticleCollection"))
      problems.push_back({file, emitter->line, "EmitterName \"" + value + "\" names no emitter file"});
  });
}

std::set<std::string> keptFrames(const std::string& folder) {
  std::set<std::string> frames;
  std::vector<std::string> collections = gameKeptAtlasCollections();
  const std::vector<std::string>& late = gameLevelAtlasCollections();
  collections.insert(collections.end(), late.begin(), late.end());
  for (const std::string& collection : collections) {
    const std::unique_ptr<XmlNode> root = readTree(folder, collection);
    if (!root) continue;
    for (const auto& t : root->children)
      if (t->name == "t") frames.insert(t->value("n"));
  }
  return frames;
}

}  // namespace

const std::vector<std::string>& gameLevelNodeGroups() {
  static const std::vector<std::string> groups = {
      "cornFarms",   "orangeFarms",  "grapeFarms",        "wheatFarms", "melonFarms", "bananaFarms",
      "ananasFarms", "coffeFarms",   "sunStations",       "windStations", "lightningStations", "factory",
      "city",        "truck",        "roadQuest",         "buildResource"};
  return groups;
}

const std::vector<std::string>& gameSiteTemplates() {
  static const std::vector<std::string> sites = {
      "swamp",       "dam",       "dam_of_stones", "broken_road", "broken_bridge", "port", "water_level",
      "storm_at_sea", "hurricane_on_the_road", "fire_on_the_road", "baking_sun", "cow", "lighthouse",
      "forest",      "mine",      "City",          "Volcano"};
  return sites;
}

const std::vector<std::string>& gameStationLooks() {
  static const std::vector<std::string> looks = [] {
    std::vector<std::string> out;
    for (const char* kind : {"sunstation", "windstation", "lightningstation"})
      for (int level = 1; level <= 4; ++level) out.push_back(kind + std::to_string(level));
    return out;
  }();
  return looks;
}

const std::vector<std::string>& gameNeedWords() {
  static const std::vector<std::string> words = {"rain", "sun", "emptyCloud", "wind", "partlyCloudy", "slepRain"};
  return words;
}

const std::vector<std::string>& gameObjectivesKeptOut() {
  static const std::vector<std::string> kinds = {"sendProduct", "buyMine"};
  return kinds;
}

const std::vector<std::string>& gameCostRows() {
  static const std::vector<std::string> rows = {"stone", "wood", "money", "energy"};
  return rows;
}

const std::vector<int>& gameLessonLevels() {
  static const std::vector<int> levels = {1, 2, 3, 4, 5, 7, 9, 15};
  return levels;
}

const std::vector<std::string>& gameLevelAtlasCollections() {
  static const std::vector<std::string> collections = {"atlasCollection/animation.xml", "atlasCollection/other.xml"};
  return collections;
}

std::vector<ContentProblem> checkLevelContent(const std::string& folder) {
  Problems problems;
  const std::set<std::string> kept = keptFrames(folder);
  for (const std::string& file : sceneFiles(folder)) {
    const std::unique_ptr<XmlNode> root = readTree(folder, file);
    if (!root || root->name != "SceneNode") continue;
    runRule(file, problems, [&] {
      checkStaticHighlights(file, *root, problems);
      checkKeptFrames(file, *root, kept, problems);
      checkEmitters(folder, file, *root, problems);
      if (root->value("Type") == "TemplateCollectionNode") checkTemplateCollection(file, *root, problems);
    });
  }
  const std::unique_ptr<XmlNode> hud = readTree(folder, kInterfaceScene);
  Box tasks{};
  const bool hasTasks = hud && taskListBox(*hud, tasks);
  const std::unique_ptr<XmlNode> euro = readTree(folder, kEuroTemplates);
  const std::unique_ptr<XmlNode> tropic = readTree(folder, kTropicTemplates);
  for (int n = 1; n <= kLevelCount; ++n) {
    if (const std::unique_ptr<XmlNode> level = readTree(folder, levelScene(n))) {
      runRule(levelScene(n), problems, [&] {
        checkLevelGroups(levelScene(n), *level, problems);
        checkPortShips(levelScene(n), *level, problems);
        checkSiteMaterials(levelScene(n), *level, problems);
        const XmlNode* templates = n < kFirstTropicLevel ? euro.get() : tropic.get();
        if (hasTasks && templates) checkLooksClearOfTasks(levelScene(n), *level, *templates, tasks, problems);
      });
    }
    if (const std::unique_ptr<XmlNode> config = readTree(folder, levelConfiguration(n))) {
      runRule(levelConfiguration(n), problems, [&] {
        checkSnowButton(levelConfiguration(n), *config, problems);
        checkObjectives(levelConfiguration(n), *config, problems);
      });
    }
  }
  runRule(kTropicTemplates, problems, [&] { checkSettingTemplates(folder, problems); });
  if (hud) {
    runRule(kInterfaceScene, problems, [&] {
      checkPanelIcons(*hud, problems);
      checkPanelTextsClearOfButton(*hud, problems);
      checkTextsClearOfBasket(*hud, problems);
      checkPanelCostRows(*hud, problems);
      checkTutorBox(folder, *hud, problems);
    });
  } else {
    problems.push_back({kInterfaceScene, 0, "missing: every level shows its interface from it"});
  }
  if (const std::unique_ptr<XmlNode> config = readTree(folder, kGameConfiguration)) {
    runRule(kGameConfiguration, problems, [&] {
      checkNeedLists(folder, *config, problems);
      checkWeatherPrices(*config, problems);
      checkObjectives(kGameConfiguration, *config, problems);
    });
  } else {
    problems.push_back({kGameConfiguration, 0, "missing: every level takes its prices and need lists from it"});
  }
  return problems;
}

}  // namespace quarl::tools
