#include "tools/contentcheck/CentralAreaRules.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "game/app/HudLayout.h"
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

void checkScene(const std::string& folder, const std::string& file, std::vector<ContentProblem>& problems) {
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
  readRuleXml(folder, file, [&](RuleXmlEvent event, RuleXmlElement&& e) {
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
}

}  // namespace

std::vector<ContentProblem> checkCentralArea(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec); !ec && it != std::filesystem::recursive_directory_iterator();
       it.increment(ec))
    if (it->is_regular_file(ec) && it->path().extension() == ".qscn")
      files.push_back(it->path().lexically_relative(folder).generic_string());
  std::sort(files.begin(), files.end());
  std::vector<ContentProblem> problems;
  for (const std::string& file : files) checkScene(folder, file, problems);
  return problems;
}

}  // namespace quarl::tools
