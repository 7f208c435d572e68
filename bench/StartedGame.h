// The game started for a benchmark program over the test pack, and the stress level that the
// level benchmarks play in it: the pack's files linked into a folder of its own, with the stress
// level as level 1.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/content/ContentManager.h"
#include "engine/core/ContentObject.h"
#include "engine/scene/SceneFile.h"
#include "game/app/GameController.h"
#include "game/app/GameSceneRegistry.h"
#include "game/level/MainGameScene.h"
#include "game/scenes/FrontEndScenes.h"

namespace quarl::bench {

struct Placeholder {
  const char* group;
  const char* templateName;
  int count;
};

// 20 farms and stations, the factory, the city, the truck, 13 road sites, the forest and the mine.
inline constexpr Placeholder kStressLevel[] = {
    {"cornFarms", "cornfarm2", 3},         {"orangeFarms", "orangefarm1", 2}, {"grapeFarms", "grapefarm3", 2},
    {"wheatFarms", "wheatfarm1", 2},       {"melonFarms", "melonfarm4", 2},   {"bananaFarms", "bananafarm1", 2},
    {"ananasFarms", "ananasfarm2", 2},     {"coffeFarms", "coffefarm0", 2},   {"sunStations", "sunstation1", 1},
    {"windStations", "windstation2", 1},   {"lightningStations", "lightningstation1", 1},
    {"factory", "Factory", 1},             {"city", "City", 1},                {"truck", "Truck", 1},
    {"roadQuest", "swamp", 1},             {"roadQuest", "dam", 1},            {"roadQuest", "dam_of_stones", 1},
    {"roadQuest", "broken_road", 1},       {"roadQuest", "broken_bridge", 1},  {"roadQuest", "port", 1},
    {"roadQuest", "water_level", 1},       {"roadQuest", "storm_at_sea", 1},   {"roadQuest", "hurricane_on_the_road", 1},
    {"roadQuest", "fire_on_the_road", 1},  {"roadQuest", "baking_sun", 1},     {"roadQuest", "lighthouse0", 1},
    {"roadQuest", "cow", 1},               {"buildResource", "forest", 1},     {"buildResource", "mine", 1},
};

// The stress level's scene: each group a node under "Scene", its placeholders in a grid.
inline std::string stressScene() {
  std::string xml =
      "<?xml version=\"1.0\"?>\n<SceneNode Type=\"GMainGameScene\">\n<Properties><string Name=\"Name\" Value=\"Stress\" /></Properties>\n"
      "<SceneNode Type=\"SceneNode\"><Properties><string Name=\"Name\" Value=\"Scene\" /></Properties>\n";
  int n = 0;
  std::string open;
  for (const Placeholder& p : kStressLevel) {
    if (open != p.group) {
      if (!open.empty()) xml += "</SceneNode>\n";
      xml += std::string("<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"") + p.group + "\" /></Properties>\n";
      open = p.group;
    }
    for (int i = 0; i < p.count; ++i, ++n)
      xml += "<SceneNode Type=\"ControlNode\"><Properties><string Name=\"Name\" Value=\"n" + std::to_string(n) +
             "\" /><vector3d Name=\"Position\" Value=\"" + std::to_string(60 * (n % 20)) + ";" + std::to_string(120 * (n / 20)) +
             ";2\" /><string Name=\"TemplateName\" Value=\"" + p.templateName + "\" /></Properties></SceneNode>\n";
  }
  return xml + "</SceneNode>\n</SceneNode>\n</SceneNode>\n";
}

// The stress level's configuration: money, the wood and stone panel, the starting weathers of
// each of the five kinds and, when there are any, open counter objectives of the game's own kinds.
inline std::string stressConfiguration(int weathersPerKind, int openObjectives) {
  std::string xml = "<?xml version=\"1.0\"?>\n<Level>\n<Properties>\n<float Name=\"StartMoney\" Value=\"5000\" />\n"
                    "<int Name=\"woodStonePanel\" Value=\"1\" />\n";
  for (const char* key : {"StartEmptyCloudCount", "StartRainCloudCount", "StartLightningCloudCount", "StartSunCount", "StartWindCount"})
    xml += std::string("<int Name=\"") + key + "\" Value=\"" + std::to_string(weathersPerKind) + "\" />\n";
  xml += "</Properties>\n";
  if (openObjectives > 0) {
    xml += "<Objectives>\n";
    static const char* const kinds[] = {"money", "energy", "collectCorn", "collectGrape"};
    for (int i = 0; i < openObjectives; ++i)
      xml += std::string("<Objective Type=\"") + kinds[i % 4] + "\" Value=\"1000000\" InfoStr=\"Open\" />\n";
    xml += "</Objectives>\n";
  }
  return xml + "</Level>\n";
}

// A fresh folder under /tmp named after the program: the test pack with the stress level of
// the configuration as level 1, the pack's files linked one by one. Empty when it cannot be made.
inline std::string stressFolder(const char* program, const std::string& configuration) {
  std::string dir = std::string("/tmp/quarl-") + program + "-XXXXXX";
  if (!mkdtemp(dir.data())) return std::string();
  const std::string pack = QUARL_TEST_DATA_DIR;
  auto entries = [](const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
      while (dirent* e = readdir(d))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
      closedir(d);
    }
    return names;
  };
  for (const std::string& name : entries(pack))
    if (name != "scenes") (void)symlink((pack + "/" + name).c_str(), (dir + "/" + name).c_str());
  mkdir((dir + "/scenes").c_str(), 0700);
  for (const std::string& name : entries(pack + "/scenes"))
    if (name != "Scene1.qscn" && name != "LevelConfiguration1.xml")
      (void)symlink((pack + "/scenes/" + name).c_str(), (dir + "/scenes/" + name).c_str());
  std::ofstream(dir + "/scenes/Scene1.qscn") << stressScene();
  std::ofstream(dir + "/scenes/LevelConfiguration1.xml") << configuration;
  return dir;
}

// The game over the data folder with the video driver of the number (0 null, 3 OpenGL on the
// display's window) and null audio, its player data in a fresh folder. The game services and the
// front-end scenes are installed, then what install adds, before the controller is made. Null
// when the folder is empty or the game does not start (no display?).
template <typename Install>
game::GGameController* startGame(const std::string& folder, const char* videoDriver, Install install) {
  static char home[] = "/tmp/quarl-bench-XXXXXX";
  if (!mkdtemp(home)) return nullptr;
  setenv("XDG_DATA_HOME", home, 1);
  setenv("XDG_RUNTIME_DIR", home, 1);
  setenv("RAINHOLM_VIDEO_DRIVER", videoDriver, 1);
  setenv("RAINHOLM_AUDIO_DRIVER", "0", 1);
  if (folder.empty() || chdir(folder.c_str()) != 0) return nullptr;
  game::installGameServices();
  game::installFrontEndScenes();
  install();
  auto* started = new game::GGameController();
  if (!started->init()) return nullptr;
  return started;
}

// A fresh load of the stress level's scene, not yet built; null when it is not a level scene.
inline game::GMainGameScene* loadStressLevel(game::GGameController* controller) {
  IContentObject* object =
      controller->getContentManager()->getContent(ContentTypes::SceneNode, stringw(u"scenes/Scene1.qscn"), true);
  scene::CBaseNode* node = scene::contentToNode(object);
  if (!node || !node->isKindOf(game::GameSceneClassId::MainGameScene)) {
    if (object) object->drop();
    return nullptr;
  }
  return static_cast<game::GMainGameScene*>(node);
}

}  // namespace quarl::bench
