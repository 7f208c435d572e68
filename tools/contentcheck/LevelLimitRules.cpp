#include "tools/contentcheck/LevelLimitRules.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "engine/core/Math.h"
#include "game/app/ConfigurationLimits.h"
#include "game/objectives/ObjectiveKeys.h"
#include "tools/common/FileBytes.h"
#include "tools/contentcheck/ContentFiles_internal.h"
#include "tools/contentcheck/RuleXmlReader.h"

namespace quarl::tools {

namespace {

using Problems = std::vector<ContentProblem>;

// A path that is there (a dangling link too) but gives no bytes: the game would open nothing.
void checkReadable(const std::string& folder, const std::string& relative, Problems& problems) {
  const std::string full = folder + "/" + relative;
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::symlink_status(full, ec))) return;
  // One too large to check is reported by its size, unread.
  const std::uintmax_t size = std::filesystem::file_size(full, ec);
  if (!ec && size > kMaxDocumentBytes) return;
  std::string bytes, reason;
  if (!readFileBytes(full, bytes, reason)) problems.push_back({relative, 0, "cannot be read: " + reason});
}

// --- the level's buildings ---

// Farm groups are named after the crop, stations after their kind; a building's look is the
// group's prefix, "farm" or "station", and its start level.
struct BuildingGroup {
  const char* prefix;  // "corn": group "cornFarms", looks "cornfarm0" .. "cornfarm4"
  const char* objectiveName;  // "Corn": "upgradeCorn", "sellCorn", ...
  bool station;
};

constexpr BuildingGroup kBuildingGroups[] = {
    {"corn", "Corn", false},   {"grape", "Grape", false},   {"orange", "Orange", false}, {"wheat", "Wheat", false},
    {"melon", "Melon", false}, {"banana", "Banana", false}, {"ananas", "Ananas", false}, {"coffe", "Coffe", false},
    {"sun", "SunStation", true}, {"wind", "WindStation", true}, {"lightning", "LightningStation", true}};

std::string groupName(const BuildingGroup& g) { return std::string(g.prefix) + (g.station ? "Stations" : "Farms"); }
std::string lookName(const BuildingGroup& g, int level) {
  return std::string(g.prefix) + (g.station ? "station" : "farm") + std::to_string(level);
}

// The looks a building of the group starts from: its own at levels 0 to 4; a locked station
// may show any station's locked look, since it sells the kind that look names.
bool knownLook(const BuildingGroup& g, const std::string& look) {
  for (int level = 0; level <= 4; ++level)
    if (look == lookName(g, level)) return true;
  if (!g.station) return false;
  for (const BuildingGroup& other : kBuildingGroups)
    if (other.station && look == lookName(other, 0)) return true;
  return false;
}

std::set<std::string> checkBuildings(const std::string& file, const RuleXmlNode& root, Problems& problems) {
  std::set<std::string> present;
  const RuleXmlNode* field = sceneChild(root, "Scene");
  if (!field) return present;
  for (const BuildingGroup& g : kBuildingGroups) {
    const RuleXmlNode* group = sceneChild(*field, groupName(g));
    if (!group) continue;
    for (const auto& child : group->children) {
      if (child->name != "SceneNode") continue;
      present.insert(g.prefix);
      const RuleXmlNode* look = sceneProperty(*child, "TemplateName");
      if (look && !knownLook(g, look->value("Value")))
        problems.push_back({file, look->line,
                            "building template \"" + look->value("Value") + "\" in \"" + groupName(g) + "\" is none of " +
                                lookName(g, 0) + " to " + lookName(g, 4) +
                                ": the game builds a plain level-1 building instead"});
    }
  }
  return present;
}

// The building an objective needs on the field, or null when it needs none of them.
const BuildingGroup* neededBuilding(const std::string& key) {
  for (const BuildingGroup& g : kBuildingGroups) {
    const std::string name = g.objectiveName;
    if (key == "upgrade" + name) return &g;
    if (!g.station && (key == "sell" + name || key == "collect" + name || key == "collectConserv" + name)) return &g;
  }
  return nullptr;
}

// --- the level configuration ---

const char* const kStartCounts[] = {"StartEmptyCloudCount", "StartRainCloudCount", "StartLightningCloudCount",
                                    "StartSunCount", "StartWindCount"};

struct ReadObjective {
  std::string key;
  std::string info;
  std::string value;
  int line;
};

// --- the task texts ---

// The tags the game's dictionary holds, in either layout; false when it cannot be read.
bool readDictionaryTags(const std::string& folder, std::set<std::string>& tags) {
  return readRuleXml(folder, kDictionaryFile, [&](RuleXmlEvent event, RuleXmlElement&& e) {
    if (event != RuleXmlEvent::Element && event != RuleXmlEvent::EmptyElement) return;
    if (e.name == "s" && !e.value("n").empty()) tags.insert(e.value("n"));
    if (e.name == "phrase") tags.insert(e.value("tag"));
  });
}

// The task text is made from "InfoStr" by the kind's rule; a kind that shows it as written
// leaves the words to the text node, which turns each "%tag%" into the tag's dictionary text
// ("%%" is one '%'). So a bare key shows as the key itself and an unknown tag as "%tag%".
void checkTaskText(const std::string& file, const ReadObjective& o, const std::set<std::string>* tags, Problems& problems) {
  const game::ObjectiveKindKey* kind = game::findObjectiveKind(o.key);
  if (!kind) return;
  const std::string head = "objective \"" + o.key + "\" ";
  const std::string& info = o.info;
  if (!game::showsInfoAsWritten(kind->text)) {
    // The kind looks the key up itself: "%key%" is no key, and shows between percent signs.
    if (info.size() >= 2 && info.front() == '%' && info.back() == '%')
      problems.push_back({file, o.line, head + "looks its InfoStr up in the dictionary itself: write \"" +
                                            info.substr(1, info.size() - 2) + "\" without percent signs"});
    return;
  }
  if (!tags) return;
  std::string outside;  // the text outside the tags
  for (std::size_t i = 0; i < info.size(); ++i) {
    if (info[i] != '%') {
      outside += info[i];
      continue;
    }
    if (i + 1 < info.size() && info[i + 1] == '%') {
      outside += '%';
      ++i;
      continue;
    }
    const std::size_t close = info.find('%', i + 1);
    if (close == std::string::npos) {
      problems.push_back({file, o.line, head + "InfoStr \"" + info + "\": a single \"%\" drops the rest of the task text"});
      return;
    }
    const std::string tag = info.substr(i + 1, close - i - 1);
    if (!tags->count(tag))
      problems.push_back({file, o.line, head + "InfoStr \"" + info + "\": \"%" + tag + "%\" names no entry of " +
                                            kDictionaryFile + ", so the task shows \"%" + tag + "%\""});
    outside += ' ';
    i = close;
  }
  const std::size_t first = outside.find_first_not_of(" \t");
  const std::size_t last = outside.find_last_not_of(" \t");
  const std::string word = first == std::string::npos ? std::string() : outside.substr(first, last - first + 1);
  if (!word.empty() && word.find_first_of(" \t") == std::string::npos && tags->count(word))
    problems.push_back({file, o.line, head + "shows its InfoStr as written, and \"" + word +
                                          "\" is a dictionary key: the task would read \"" + word + "\"; write it as \"%" +
                                          word + "%\""});
}

// Reads the configuration as the game does: the objective list reads the "Objective" elements
// from an "Objectives" element up to its end tag; each "Objectives" element starts the list
// anew, and one written empty leaves it empty.
void checkConfiguration(const std::string& folder, int n, const std::set<std::string>* buildings,
                        const std::set<std::string>* tags, Problems& problems) {
  const std::string file = levelConfiguration(n);
  std::vector<std::string> open;
  bool inList = false;
  int listLine = 0, levelLine = 0;
  std::vector<ReadObjective> objectives;
  const bool read = readRuleXml(
      folder, file,
      [&](RuleXmlEvent event, RuleXmlElement&& e) {
        if (event == RuleXmlEvent::Text) return;
        if (event == RuleXmlEvent::End) {
          if (open.empty()) return;
          if (inList && open.back() == "Objectives") inList = false;
          open.pop_back();
          return;
        }
        if (event == RuleXmlEvent::Element) open.push_back(e.name);
        if (e.name == "Level" && !levelLine) levelLine = e.line;
        if (e.name == "Objectives") {
          inList = event == RuleXmlEvent::Element;
          listLine = e.line;
          objectives.clear();
          return;
        }
        if (inList) {
          if (e.name == "Objective") objectives.push_back({e.value("Type"), e.value("InfoStr"), e.value("Value"), e.line});
          return;
        }
        if (e.name != "int" || open.size() < 2 || open[open.size() - (event == RuleXmlEvent::Element ? 2 : 1)] != "Properties")
          return;
        const std::string key = e.value("Name");
        if (std::find(std::begin(kStartCounts), std::end(kStartCounts), key) == std::end(kStartCounts)) return;
        const long long count = std::strtoll(e.value("Value").c_str(), nullptr, 10);
        if (count > game::kMaxStartWeatherCount)
          problems.push_back({file, e.line,
                              "\"" + key + "\" is " + e.value("Value") + ", above the " +
                                  std::to_string(game::kMaxStartWeatherCount) + " weathers a level may start with"});
      });
  if (!read) return;
  std::size_t known = 0;
  for (const ReadObjective& o : objectives) {
    if (!game::isObjectiveKey(o.key)) {
      problems.push_back({file, o.line, "objective type \"" + o.key + "\" is none the game knows: it would be dropped"});
      continue;
    }
    // Refused as an unknown key is; the objective rules of every data folder name it.
    f32 goal = 0.0f;
    if (refusesObjectiveGoal(o.key, o.value, goal)) continue;
    ++known;
    checkTaskText(file, o, tags, problems);
    const BuildingGroup* needed = neededBuilding(o.key);
    if (needed && buildings && !buildings->count(needed->prefix))
      problems.push_back({file, o.line,
                          "objective \"" + o.key + "\" can never be completed: " + levelScene(n) + " places no building in \"" +
                              groupName(*needed) + "\""});
  }
  if (!known)
    problems.push_back({file, listLine ? listLine : levelLine,
                        "no objective the game knows with a goal it can use: the level does not open"});
}

// --- the game configuration ---

// Each row's money price, energy price and income must lie in the range the game takes them in.
void checkBuildingRows(const std::string& folder, Problems& problems) {
  const std::unique_ptr<RuleXmlNode> root = readRuleXmlTree(folder, kGameConfiguration);
  if (!root) return;
  static const char* const kRows[] = {"CornFarm",  "GrapeFarm",  "OrangeFarm", "WheatFarm",  "AnanasFarm",      "BananaFarm",
                                      "MelonFarm", "CoffeFarm", "SunStation", "WindStation", "LightningStation"};
  std::set<std::string> keys;
  for (const char* row : kRows)
    for (int level = 1; level <= 4; ++level) keys.insert(row + std::to_string(level));
  for (const auto& props : root->children) {
    if (props->name != "Properties") continue;
    for (const auto& p : props->children) {
      if (p->name != "vector3d" || !keys.count(p->value("Name"))) continue;
      // Read as the game reads it.
      const vector3df row = parseVector3d(stringc(p->value("Value").c_str()));
      for (const f32 v : {row.x, row.y, row.z})
        if (!game::isBuildingRowValue(v)) {
          problems.push_back({kGameConfiguration, p->line,
                              "building row \"" + p->value("Name") + "\" is \"" + p->value("Value") +
                                  "\": prices and incomes are amounts from 0 to " +
                                  std::to_string(static_cast<long long>(game::kMaxBuildingRowValue))});
          break;
        }
    }
  }
}

}  // namespace

std::vector<ContentProblem> checkLevelLimits(const std::string& folder) {
  Problems problems;
  // Without the dictionary only the texts that need none are judged; its absence is reported
  // with the game's other texts.
  std::set<std::string> tags;
  const bool haveTags = readDictionaryTags(folder, tags);
  for (int n = 1; n <= kLevelCount; ++n) {
    checkReadable(folder, levelScene(n), problems);
    checkReadable(folder, levelConfiguration(n), problems);
    const std::unique_ptr<RuleXmlNode> scene = readRuleXmlTree(folder, levelScene(n));
    std::set<std::string> buildings;
    bool placed = false;
    if (scene) runRule(levelScene(n), problems, [&] { buildings = checkBuildings(levelScene(n), *scene, problems), placed = true; });
    runRule(levelConfiguration(n), problems,
            [&] { checkConfiguration(folder, n, placed ? &buildings : nullptr, haveTags ? &tags : nullptr, problems); });
  }
  checkReadable(folder, kGameConfiguration, problems);
  runRule(kGameConfiguration, problems, [&] { checkBuildingRows(folder, problems); });
  return problems;
}

}  // namespace quarl::tools
