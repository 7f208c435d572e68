#include "tools/contentcheck/InterfacePartRules.h"

#include <algorithm>
#include <cstdio>

#include "game/app/HudLayout.h"
#include "game/buildings/InterfaceParts.h"
#include "tools/contentcheck/ContentFiles_internal.h"
#include "tools/contentcheck/RuleXmlReader.h"

namespace quarl::tools {

namespace {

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

std::map<std::string, SceneNodeBox> sceneNodeBoxes(const std::string& folder, const std::string& relative) {
  // Every scene node below the root, named or not, with its parent's index (-1 below the root).
  struct Read {
    long parent;
    SceneNodeBox box;
  };
  std::vector<Read> read;
  std::vector<std::pair<std::string, std::size_t>> named;  // each named node's path and index
  // The open elements, and the names and indices of the open scene nodes below the root.
  std::vector<std::string> open;
  std::vector<std::pair<std::string, std::size_t>> nodes;
  const auto pathOfOpen = [&] {
    std::string path;
    for (const auto& node : nodes) path += (path.empty() ? "" : "/") + node.first;
    return path;
  };
  readRuleXml(folder, relative, [&](RuleXmlEvent event, RuleXmlElement&& e) {
    if (event == RuleXmlEvent::Element) {
      if (e.name == "SceneNode" && !open.empty()) {
        read.push_back({nodes.empty() ? -1L : static_cast<long>(nodes.back().second), SceneNodeBox()});
        read.back().box.line = e.line;
        nodes.emplace_back(std::string(), read.size() - 1);
      }
      open.push_back(e.name);
      return;
    }
    if (event == RuleXmlEvent::End) {
      if (open.empty()) return;
      if (open.back() == "SceneNode" && open.size() > 1) {
        if (!nodes.back().first.empty()) named.emplace_back(pathOfOpen(), nodes.back().second);
        nodes.pop_back();
      }
      open.pop_back();
      return;
    }
    // A scene node's own properties, below the root.
    if (event != RuleXmlEvent::EmptyElement || nodes.empty() || open.size() < 2 || open.back() != "Properties" ||
        open[open.size() - 2] != "SceneNode")
      return;
    const std::string key = e.value("Name");
    SceneNodeBox& box = read[nodes.back().second].box;
    if (key == "Name") nodes.back().first = e.value("Value");
    if (key == "Position") std::sscanf(e.value("Value").c_str(), "%f;%f;%f", &box.x, &box.y, &box.z);
    if (key == "Bounds") std::sscanf(e.value("Value").c_str(), "%f;%f", &box.width, &box.height);
  });
  // Placed once the whole file is read: a parent's properties may follow its children.
  std::map<std::string, SceneNodeBox> boxes;
  for (const auto& [path, index] : named) {
    SceneNodeBox box = read[index].box;
    for (long at = static_cast<long>(index); at >= 0; at = read[static_cast<std::size_t>(at)].parent) {
      const SceneNodeBox& part = read[static_cast<std::size_t>(at)].box;
      box.sceneX += part.x;
      box.sceneY += part.y;
      box.sceneZ += part.z;
    }
    boxes[path] = box;
  }
  return boxes;
}

std::set<std::string> sceneNodePaths(const std::string& folder, const std::string& relative) {
  std::set<std::string> paths;
  for (const auto& [path, box] : sceneNodeBoxes(folder, relative)) paths.insert(path);
  return paths;
}

// The pictures the tutor shows in his bubble lie inside its body, above the tail that takes the
// bottom of the bubble's picture.
void checkTutorPictures(const std::string& folder, std::vector<ContentProblem>& problems) {
  constexpr float kBubbleTail = 20.0f;
  const std::map<std::string, SceneNodeBox> boxes = sceneNodeBoxes(folder, kInterfaceScene);
  const auto board = boxes.find("mr_tutorial/bubble_board");
  if (board == boxes.end()) return;
  const SceneNodeBox& b = board->second;
  const float bottom = b.y + b.height - kBubbleTail;
  const std::string prefix = "mr_tutorial/";
  for (const auto& [path, box] : boxes) {
    // A picture: a part of one of the tutor's groups (two levels below him), with a size.
    if (path.rfind(prefix, 0) != 0 || std::count(path.begin(), path.end(), '/') != 2 || box.width <= 0) continue;
    // A group without a name is no group the tutor shows.
    const auto group = boxes.find(path.substr(0, path.rfind('/')));
    if (group == boxes.end()) continue;
    const float left = group->second.x + box.x, top = group->second.y + box.y;
    if (left >= b.x && top >= b.y && left + box.width <= b.x + b.width && top + box.height <= bottom) continue;
    problems.push_back({kInterfaceScene, box.line,
                        "the tutor's picture \"" + path + "\" (" + std::to_string(static_cast<int>(left)) + "," +
                            std::to_string(static_cast<int>(top)) + " - " + std::to_string(static_cast<int>(left + box.width)) +
                            "," + std::to_string(static_cast<int>(top + box.height)) +
                            ") sticks out of his bubble's body, which ends at " + std::to_string(static_cast<int>(bottom))});
  }
}

namespace {

std::string corners(float left, float top, float right, float bottom) {
  const auto n = [](float v) { return std::to_string(static_cast<int>(v)); };
  return "(" + n(left) + "," + n(top) + " - " + n(right) + "," + n(bottom) + ")";
}

// The building panel sets its weather icons side by side, each where the one before ends: a done
// mark that reaches out of its icon lies over the next one.
void checkDoneMarks(const std::string& folder, std::vector<ContentProblem>& problems) {
  const std::map<std::string, SceneNodeBox> boxes = sceneNodeBoxes(folder, kInterfaceScene);
  const std::string area = "upgrade/podl_weather/";
  const std::string mark = "/yes";
  for (const auto& [path, box] : boxes) {
    if (path.rfind(area, 0) != 0 || path.size() <= area.size() + mark.size() ||
        path.compare(path.size() - mark.size(), mark.size(), mark) != 0)
      continue;
    const auto icon = boxes.find(path.substr(0, path.size() - mark.size()));
    if (icon == boxes.end() || icon->first.find('/', area.size()) != std::string::npos) continue;
    const SceneNodeBox& i = icon->second;
    if (box.x >= 0 && box.y >= 0 && box.x + box.width <= i.width && box.y + box.height <= i.height) continue;
    problems.push_back({kInterfaceScene, box.line,
                        "the done mark \"" + path + "\" " + corners(box.x, box.y, box.x + box.width, box.y + box.height) +
                            " reaches out of its icon (0,0 - " + std::to_string(static_cast<int>(i.width)) + "," +
                            std::to_string(static_cast<int>(i.height)) + "): the panel's next icon starts where this one ends"});
  }
}

// Weather drifts over the whole field and the player takes it there: what of the interface lies
// over the field while the level runs stands under the weather, or a weather passes behind it
// unseen. The boards shown only while the level stands still (paused, won) cover it all.
void checkFieldDepths(const std::string& folder, std::vector<ContentProblem>& problems) {
  constexpr const char* kStillBoards[] = {"helpPanel", "helpPanelWeather", "pause_text", "salut"};
  const std::map<std::string, SceneNodeBox> boxes = sceneNodeBoxes(folder, kInterfaceScene);
  for (const auto& [path, box] : boxes) {
    const std::string top = path.substr(0, path.find('/'));
    if (std::find(std::begin(kStillBoards), std::end(kStillBoards), top) != std::end(kStillBoards)) continue;
    if (box.width <= 0 || box.height <= 0) continue;
    const float x = box.sceneX, y = box.sceneY, z = box.sceneZ;
    if (y + box.height <= game::hud::kTopBarBottom || y >= game::hud::kFieldBottom) continue;
    if (z < game::hud::kWeatherDepthFloor) continue;
    problems.push_back({kInterfaceScene, box.line,
                        "\"" + path + "\" " + corners(x, y, x + box.width, y + box.height) + " lies over the field at depth " +
                            std::to_string(static_cast<int>(z)) + ", over the weather (from " +
                            std::to_string(static_cast<int>(game::hud::kWeatherDepthFloor)) +
                            " up): a weather drifting there is hidden"});
  }
}

}  // namespace

void checkInterfaceParts(const std::string& folder, std::vector<ContentProblem>& problems) {
  runRule(kInterfaceScene, problems, [&] {
    checkPaths(folder, kInterfaceScene, game::interface_parts::kInterfacePaths, "the interface", problems);
  });
  runRule(kInterfaceScene, problems, [&] { checkTutorPictures(folder, problems); });
  runRule(kInterfaceScene, problems, [&] { checkDoneMarks(folder, problems); });
  runRule(kInterfaceScene, problems, [&] { checkFieldDepths(folder, problems); });
  for (const char* file : kTemplateCollections)
    runRule(file, problems, [&] { checkPaths(folder, file, game::interface_parts::kTemplatePaths, "the templates", problems); });
}

}  // namespace quarl::tools
