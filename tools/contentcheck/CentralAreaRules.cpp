#include "tools/contentcheck/CentralAreaRules.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

#include "game/app/HudLayout.h"
#include "game/world/HitBounds.h"
#include "tools/contentcheck/ContentFiles_internal.h"
#include "tools/contentcheck/RuleXmlReader.h"

namespace quarl::tools {

namespace {

// An open SceneNode element: where its parents put its origin, and its own properties so far.
struct OpenNode {
  std::string path;
  std::string type;
  bool decoration = false;
  int line = 0;
  double originX = 0.0;
  double x = 0.0;
  double width = 0.0;
};

// A vector property's first value.
double firstValue(const std::string& value) { return std::strtod(value.c_str(), nullptr); }

std::string number(double v) {
  char text[32];
  std::snprintf(text, sizeof(text), "%g", v);
  return text;
}

void checkScene(const std::string& folder, const std::string& file, std::vector<ContentProblem>& found) {
  // Kept only when the whole file is read: the game refuses a file nested too deeply.
  std::vector<ContentProblem> problems;
  std::vector<std::string> open;  // element names, outermost first
  std::vector<OpenNode> nodes;    // the open SceneNode elements
  bool skipped = false;
  const auto finish = [&] {
    const OpenNode node = nodes.back();
    nodes.pop_back();
    // The root is the scene's canvas; so are scene nodes within it, which hold the scene.
    if (nodes.empty() || node.type == "SceneNode" || node.decoration || node.width <= 0.0) return;
    const double left = node.originX + node.x, right = left + node.width;
    if (left >= game::hud::kSafeLeft && right <= game::hud::kSafeRight) return;
    problems.push_back({file, node.line,
                        "the node \"" + node.path + "\" spans x " + number(left) + " to " + number(right) +
                            ", outside the central 1024 units (" + number(game::hud::kSafeLeft) + " to " +
                            number(game::hud::kSafeRight) +
                            ") that every window shows; a picture the player neither reads nor presses is marked "
                            "Decoration=\"true\""});
  };
  const bool read = readRuleXml(folder, file, [&](RuleXmlEvent event, RuleXmlElement&& e) {
    if (skipped || event == RuleXmlEvent::Text) return;
    if (event == RuleXmlEvent::End) {
      if (open.empty()) return;
      if (open.back() == "SceneNode" && !nodes.empty()) finish();
      open.pop_back();
      return;
    }
    if (e.name == "SceneNode") {
      // Templates stand where their users place them; a level's field comes from the level table.
      if (nodes.empty() && (e.value("Type") == "TemplateCollectionNode" || e.value("Type") == "GMainGameScene")) {
        skipped = true;
        return;
      }
      OpenNode node;
      node.type = e.value("Type");
      node.decoration = e.value("Decoration") == "true";
      node.line = e.line;
      if (!nodes.empty()) {
        node.originX = nodes.back().originX + nodes.back().x;
        node.path = nodes.back().path;
      }
      nodes.push_back(node);
      if (event == RuleXmlEvent::EmptyElement) finish();
    } else if (open.size() >= 2 && open.back() == "Properties" && open[open.size() - 2] == "SceneNode" && !nodes.empty()) {
      // A property of the innermost node (not of a state's animator, which sets it later).
      const std::string key = e.value("Name");
      OpenNode& node = nodes.back();
      if (key == "Name") node.path = (nodes.size() > 1 ? nodes[nodes.size() - 2].path + "/" : std::string()) + e.value("Value");
      if (key == "Position") node.x = firstValue(e.value("Value"));
      if (key == "Bounds") node.width = firstValue(e.value("Value"));
    }
    if (event == RuleXmlEvent::Element) open.push_back(e.name);
  });
  if (read) found.insert(found.end(), problems.begin(), problems.end());
}

// The part of a level's field that every window shows.
struct Extent {
  double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;
  bool any = false;
  void add(double l, double t, double r, double b) {
    if (!any) {
      *this = {l, t, r, b, true};
      return;
    }
    left = std::min(left, l);
    top = std::min(top, t);
    right = std::max(right, r);
    bottom = std::max(bottom, b);
  }
};

bool hiddenNode(const RuleXmlNode& sceneNode) {
  const RuleXmlNode* p = sceneProperty(sceneNode, "Visible");
  return p && p->value("Value") == "false";
}

// Grows extent by the pictures of node placed from (ox, oy) and by those below it; hidden ones
// count only when hiddenToo (they show for a moment, or only while hovered).
// Walked without recursion: a file may nest its nodes many thousands deep.
void addPictures(const RuleXmlNode& top, double ox, double oy, bool hiddenToo, Extent& extent) {
  struct Placed {
    const RuleXmlNode* node;
    double ox, oy;
  };
  std::vector<Placed> pending = {{&top, ox, oy}};
  while (!pending.empty()) {
    const Placed placed = pending.back();
    pending.pop_back();
    const RuleXmlNode& node = *placed.node;
    if (!hiddenToo && hiddenNode(node)) continue;
    const auto [x, y] = vectorXY(node, "Position");
    const auto [w, h] = vectorXY(node, "Bounds");
    if (w > 0 && h > 0) extent.add(placed.ox + x, placed.oy + y, placed.ox + x + w, placed.oy + y + h);
    for (const auto& child : node.children)
      if (child->name == "SceneNode") pending.push_back({child.get(), placed.ox + x, placed.oy + y});
  }
}

// The template a level node's TemplateName shows: the name itself, or its kind without the
// digits ("mine0", "lighthouse01"), or that kind's first level for a farm or station locked
// until bought ("cornfarm0"), which then shows its fence too.
const RuleXmlNode* lookOf(const RuleXmlNode& templates, const std::string& name, bool& locked) {
  locked = false;
  if (const RuleXmlNode* look = sceneChild(templates, name)) return look;
  const std::string kind = name.substr(0, name.find_last_not_of("0123456789") + 1);
  if (const RuleXmlNode* look = sceneChild(templates, kind)) return look;
  locked = true;
  return sceneChild(templates, kind + "1");
}

// The rectangle the game tests presses and drops against, by the node's group or its look's kind.
bool hitSize(const std::string& group, const std::string& look, game::hit::Size& size) {
  static const std::map<std::string, game::hit::Size> byGroup = {
      {"cornFarms", game::hit::kSmallFarm},   {"grapeFarms", game::hit::kSmallFarm},  {"orangeFarms", game::hit::kSmallFarm},
      {"wheatFarms", game::hit::kLargeFarm},  {"melonFarms", game::hit::kLargeFarm},  {"bananaFarms", game::hit::kLargeFarm},
      {"ananasFarms", game::hit::kLargeFarm}, {"coffeFarms", game::hit::kLargeFarm},  {"factory", game::hit::kFactory},
  };
  static const std::map<std::string, game::hit::Size> byLook = {
      {"City", game::hit::kCity},
      {"Volcano", game::hit::kVolcano},
      {"swamp", game::hit::kSwamp},
      {"dam", game::hit::kDam},
      {"dam_of_stones", game::hit::kDamOfStones},
      {"broken_road", game::hit::kBrokenRoad},
      {"broken_bridge", game::hit::kBrokenBridge},
      {"port", game::hit::kPort},
      {"water_level", game::hit::kWaterLevel},
      {"storm_at_sea", game::hit::kStormAtSea},
      {"hurricane_on_the_road", game::hit::kHurricane},
      {"fire_on_the_road", game::hit::kFire},
      {"baking_sun", game::hit::kBakingSun},
      {"cow", game::hit::kCow},
      {"lighthouse", game::hit::kLighthouse},
      {"forest", game::hit::kForest},
      {"mine", game::hit::kMine},
  };
  const auto g = byGroup.find(group);
  if (g != byGroup.end()) {
    size = g->second;
    return true;
  }
  const auto l = byLook.find(look);
  if (l == byLook.end()) return false;
  size = l->second;
  return true;
}

void checkField(const std::string& file, const RuleXmlNode& level, const RuleXmlNode& templates,
                std::vector<ContentProblem>& problems) {
  const RuleXmlNode* field = sceneChild(level, "Scene");
  if (!field) return;
  const RuleXmlNode* filler = sceneChild(templates, "bubble");
  for (const auto& group : field->children) {
    if (group->name != "SceneNode") continue;
    const RuleXmlNode* groupName = sceneProperty(*group, "Name");
    const std::string groupText = groupName ? groupName->value("Value") : std::string();
    for (const auto& node : group->children) {
      const RuleXmlNode* templateName = node->name == "SceneNode" ? sceneProperty(*node, "TemplateName") : nullptr;
      if (!templateName) continue;
      bool locked = false;
      const RuleXmlNode* look = lookOf(templates, templateName->value("Value"), locked);
      if (!look) continue;  // the level content rules report looks that are missing
      const std::string lookName = sceneProperty(*look, "Name")->value("Value");
      const auto [x, y] = vectorXY(*node, "Position");
      Extent extent;
      for (const auto& part : look->children) {
        const RuleXmlNode* partName = part->name == "SceneNode" ? sceneProperty(*part, "Name") : nullptr;
        const bool fence = locked && partName && partName->value("Value") == "close";
        if (part->name != "SceneNode" || (hiddenNode(*part) && !fence)) continue;
        Extent own;
        addPictures(*part, x, y, fence, own);
        // A need bubble without pictures of its own is filled from the collection's "bubble".
        if (!own.any && filler && partName && partName->value("Value") == "bubble") {
          const auto [bx, by] = vectorXY(*part, "Position");
          for (const auto& piece : filler->children)
            if (piece->name == "SceneNode") addPictures(*piece, x + bx, y + by, true, own);
        }
        if (own.any) extent.add(own.left, own.top, own.right, own.bottom);
      }
      game::hit::Size hit{};
      const std::string kind = lookName.substr(0, lookName.find_last_not_of("0123456789") + 1);
      if (hitSize(groupText, kind, hit)) {
        extent.add(x, y, x + hit.width, y + hit.height);
      } else if (const RuleXmlNode* station = sceneChild(*look, "station")) {
        // A station is tested against its station picture's size, from its own position.
        const auto [w, h] = vectorXY(*station, "Bounds");
        extent.add(x, y, x + w, y + h);
      }
      if (!extent.any) continue;
      if (extent.left >= game::hud::kSafeLeft && extent.right <= game::hud::kSafeRight &&
          extent.top >= game::hud::kTopBarBottom && extent.bottom <= game::hud::kFieldBottom)
        continue;
      const RuleXmlNode* nodeName = sceneProperty(*node, "Name");
      problems.push_back({file, node->line,
                          "the field's \"" + groupText + "/" + (nodeName ? nodeName->value("Value") : std::string()) +
                              "\" (" + lookName + ") spans x " + number(extent.left) + " to " + number(extent.right) +
                              ", y " + number(extent.top) + " to " + number(extent.bottom) +
                              ", outside the field that every window shows (x " + number(game::hud::kSafeLeft) +
                              " to " + number(game::hud::kSafeRight) + ", y " + number(game::hud::kTopBarBottom) +
                              " to " + number(game::hud::kFieldBottom) + ", between the top bar and the bottom board)"});
    }
  }
}

}  // namespace

std::vector<ContentProblem> checkCentralArea(const std::string& folder) {
  std::vector<ContentProblem> problems;
  std::vector<std::string> files;
  for (std::string& file : listDataFolder(folder).files)
    if (std::filesystem::path(file).extension() == ".qscn") files.push_back(std::move(file));
  for (const std::string& file : files) runRule(file, problems, [&] { checkScene(folder, file, problems); });
  return problems;
}

std::vector<ContentProblem> checkLevelFields(const std::string& folder) {
  std::vector<ContentProblem> problems;
  const std::unique_ptr<RuleXmlNode> euro = readRuleXmlTree(folder, "scenes/TemplateCollectionEuro.qscn");
  const std::unique_ptr<RuleXmlNode> tropic = readRuleXmlTree(folder, "scenes/TemplateCollectionTropic.qscn");
  std::vector<std::pair<int, std::string>> levels;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator(folder + "/scenes", ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec)) {
    // SceneN.qscn, N from 1 without leading zeros.
    const std::string name = it->path().filename().string();
    const std::string number = name.size() > 10 ? name.substr(5, name.size() - 10) : std::string();
    if (number.empty() || name.compare(0, 5, "Scene") != 0 || name.compare(name.size() - 5, 5, ".qscn") != 0 ||
        number.size() > 4 || number[0] == '0' || number.find_first_not_of("0123456789") != std::string::npos)
      continue;
    levels.emplace_back(std::stoi(number), "scenes/" + name);
  }
  std::sort(levels.begin(), levels.end());
  for (const auto& numbered : levels) {
    const std::string& file = numbered.second;
    const RuleXmlNode* templates = numbered.first < kFirstTropicLevel ? euro.get() : tropic.get();
    const std::unique_ptr<RuleXmlNode> level = readRuleXmlTree(folder, file);
    if (templates && level && level->value("Type") == "GMainGameScene")
      runRule(file, problems, [&] { checkField(file, *level, *templates, problems); });
  }
  return problems;
}

}  // namespace quarl::tools
