#include "tools/contentcheck/InterfacePartRules.h"

#include "game/buildings/InterfaceParts.h"
#include "tools/contentcheck/RuleXmlReader.h"

namespace quarl::tools {

namespace {

const char* kInterfaceScene = "scenes/GameInterfaceScene.qscn";
const char* kTemplateCollections[] = {"scenes/TemplateCollectionEuro.qscn", "scenes/TemplateCollectionTropic.qscn"};

template <typename Paths>
void checkPaths(const std::string& folder, const char* file, const Paths& wanted, const char* what,
                std::vector<ContentProblem>& problems) {
  const std::set<std::string> paths = sceneNodePaths(folder, file);
  if (paths.empty()) return;  // a missing or unreadable file is reported by the file rules
  for (std::string_view path : wanted)
    if (!paths.count(std::string(path)))
      problems.push_back({file, 0, "no node \"" + std::string(path) + "\", which the game looks up in " + what +
                                       ": that part would never show"});
}

}  // namespace

std::set<std::string> sceneNodePaths(const std::string& folder, const std::string& relative) {
  std::set<std::string> paths;
  // The open elements, and the names of the open scene nodes below the root.
  std::vector<std::string> open;
  std::vector<std::string> names;
  readRuleXml(folder, relative, [&](RuleXmlEvent event, RuleXmlElement&& e) {
    if (event == RuleXmlEvent::Element) {
      if (e.name == "SceneNode" && !open.empty()) names.emplace_back();
      open.push_back(e.name);
      return;
    }
    if (event == RuleXmlEvent::End) {
      if (open.empty()) return;
      if (open.back() == "SceneNode" && open.size() > 1) names.pop_back();
      open.pop_back();
      return;
    }
    // A scene node's own "Name" property, below the root.
    if (event != RuleXmlEvent::EmptyElement || names.empty() || open.size() < 2 || open.back() != "Properties" ||
        open[open.size() - 2] != "SceneNode" || e.value("Name") != "Name")
      return;
    names.back() = e.value("Value");
    std::string path;
    for (const std::string& name : names) path += (path.empty() ? "" : "/") + name;
    paths.insert(path);
  });
  return paths;
}

void checkInterfaceParts(const std::string& folder, std::vector<ContentProblem>& problems) {
  checkPaths(folder, kInterfaceScene, game::interface_parts::kInterfacePaths, "the interface", problems);
  for (const char* file : kTemplateCollections)
    checkPaths(folder, file, game::interface_parts::kTemplatePaths, "the templates", problems);
}

}  // namespace quarl::tools
