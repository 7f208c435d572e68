// One run of the level's update task on a stress level: 20 farms and stations, the factory,
// the city, the truck, 13 road sites, the forest and the mine, 30 weathers drifting, 4 open
// objectives, and the pointer resting over the forest, in a started game over the test pack
// (OpenGL on the display's window, so the pointer is real; null audio). Each iteration is one
// run of 30 ms; its time is taken by hand so that the median and the 99th percentile can be
// given beside the mean. The counters give the allocations per run in steady state (after a
// warm-up of 200 runs) and the names interned anew per run.
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/content/ContentManager.h"
#include "engine/core/ContentObject.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/NameRegistry.h"
#include "engine/platform/CursorControl.h"
#include "engine/platform/QuarlDeviceWin32.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"
#include "game/app/GameController.h"
#include "game/app/GameSceneRegistry.h"
#include "game/app/LevelObjectives.h"
#include "game/level/LevelScene.h"
#include "game/level/MainGameScene.h"
#include "game/scenes/FrontEndScenes.h"
#include "game/world/ResourceSiteNodes.h"
#include "game/world/WeatherNode.h"

#include "bench/AllocationCounter.h"

namespace {

using namespace quarl;

struct Placeholder {
  const char* group;
  const char* templateName;
  int count;
};

const Placeholder kStressLevel[] = {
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

constexpr int kWeathersPerKind = 6;  // five kinds: 30
constexpr u32 kWarmUpRuns = 200;

std::string stressScene() {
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

// Four objectives that stay open: the level keeps running.
std::string stressConfiguration() {
  std::string xml = "<?xml version=\"1.0\"?>\n<Level>\n<Properties>\n<float Name=\"StartMoney\" Value=\"5000\" />\n"
                    "<int Name=\"woodStonePanel\" Value=\"1\" />\n";
  for (const char* key : {"StartEmptyCloudCount", "StartRainCloudCount", "StartLightningCloudCount", "StartSunCount", "StartWindCount"})
    xml += std::string("<int Name=\"") + key + "\" Value=\"" + std::to_string(kWeathersPerKind) + "\" />\n";
  xml += "</Properties>\n<Objectives>\n";
  for (int i = 0; i < 4; ++i) xml += "<Objective Type=\"Open\" />\n";
  return xml + "</Objectives>\n</Level>\n";
}

// Whether the objectives write a progress text (the money) or an empty one: the text is a
// string returned by value, one allocation per objective and poll.
bool progressTexts = true;

class OpenObjective : public game::ILevelObjective {
public:
  bool isCompleted(game::GMainGameScene*) override { return false; }
  stringw getTaskText() override { return stringw(u"Open"); }
  stringw getProgressText(game::GMainGameScene* scene) override {
    return progressTexts ? stringw(scene->getMoney()) : stringw();
  }
};

game::ILevelObjective* createOpenObjective(const stringw&, io::IXMLReader&) { return new OpenObjective(); }

std::string stressFolder() {
  static char dir[] = "/tmp/quarl-updatebench-XXXXXX";
  if (!mkdtemp(dir)) return std::string();
  const std::string pack = QUARL_TEST_DATA_DIR;
  const std::string root = dir;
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
    if (name != "scenes") (void)symlink((pack + "/" + name).c_str(), (root + "/" + name).c_str());
  mkdir((root + "/scenes").c_str(), 0700);
  for (const std::string& name : entries(pack + "/scenes"))
    if (name != "Scene1.qscn" && name != "LevelConfiguration1.xml")
      (void)symlink((pack + "/scenes/" + name).c_str(), (root + "/scenes/" + name).c_str());
  std::ofstream(root + "/scenes/Scene1.qscn") << stressScene();
  std::ofstream(root + "/scenes/LevelConfiguration1.xml") << stressConfiguration();
  return root;
}

game::GGameController* startedGame() {
  static game::GGameController* controller = [] {
    static char home[] = "/tmp/quarl-bench-XXXXXX";
    if (!mkdtemp(home)) return static_cast<game::GGameController*>(nullptr);
    setenv("XDG_DATA_HOME", home, 1);
    setenv("XDG_RUNTIME_DIR", home, 1);
    setenv("RAINHOLM_VIDEO_DRIVER", "3", 1);
    setenv("RAINHOLM_AUDIO_DRIVER", "0", 1);
    const std::string folder = stressFolder();
    if (folder.empty() || chdir(folder.c_str()) != 0) return static_cast<game::GGameController*>(nullptr);
    game::installGameServices();
    game::installFrontEndScenes();
    game::installLevelScene();
    game::GLevelObjectives::installCreator(&createOpenObjective);
    auto* started = new game::GGameController();
    if (!started->init()) return static_cast<game::GGameController*>(nullptr);
    started->setLevelIndex(0);
    return started;
  }();
  return controller;
}

// The stress level shown and built, its update task left to the benchmark.
game::GMainGameScene* shownLevel(game::GGameController* controller) {
  IContentObject* object = controller->getContentManager()->getContent(ContentTypes::SceneNode, stringw(u"scenes/Scene1.qscn"), true);
  scene::CBaseNode* node = scene::contentToNode(object);
  if (!node || !node->isKindOf(game::GameSceneClassId::MainGameScene)) {
    if (object) object->drop();
    return nullptr;
  }
  auto* level = static_cast<game::GMainGameScene*>(node);
  controller->getSceneManager()->setScene(level);
  level->drop();
  for (int i = 0; i < 4; ++i) {
    CEventSystemFlowUpdate* update = new CEventSystemFlowUpdate(16u);
    controller->getDevice()->dispatchEvent(SendMode::SelfThenChildren, update);
    update->drop();
  }
  return level->NeedsBuild ? nullptr : level;
}

// Argument 1: the objectives write their progress; 0: they write nothing.
void BM_LevelUpdateRun(benchmark::State& state) {
  progressTexts = state.range(0) != 0;
  game::GGameController* controller = startedGame();
  game::GMainGameScene* level = controller ? shownLevel(controller) : nullptr;
  if (!level) {
    state.SkipWithError("the stress level did not start (no display?)");
    return;
  }
  // The pointer rests over the forest.
  if (level->Forest && level->Forest->getBuildingNode()) {
    scene::CBaseNode* forest = level->Forest->getBuildingNode();
    const vector3df& p = forest->getPosition();
    const vector3df& b = forest->getBounds();
    const scene::CSceneManager* manager = controller->getLevelSceneManager();
    const vector3df& at = manager->getPosition();
    const vector3df& scale = manager->getScale();
    controller->injectMouseMove(static_cast<s32>((p.x + b.x / 2) * scale.x + at.x), static_cast<s32>((p.y + b.y / 2) * scale.y));
  }
  const bool overForest = level->Forest && level->isCursorOverNode(level->Forest->getBuildingNode());
  for (u32 i = 0; i < kWarmUpRuns; ++i) level->run(30);

  std::vector<double> micros;
  micros.reserve(1u << 20);
  const unsigned long long allocationsBefore = benchAllocations.load(std::memory_order_relaxed);
  const s32 namesBefore = NameRegistry::get().getLastId();
  u64 runs = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    level->run(30);
    const auto end = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(end - start).count();
    state.SetIterationTime(seconds);
    if (micros.size() < micros.capacity()) micros.push_back(seconds * 1e6);
    ++runs;
  }
  const unsigned long long allocations = benchAllocations.load(std::memory_order_relaxed) - allocationsBefore;
  const s32 namesAdded = NameRegistry::get().getLastId() - namesBefore;
  std::sort(micros.begin(), micros.end());
  auto percentile = [&micros](double q) {
    return micros.empty() ? 0.0 : micros[std::min(micros.size() - 1, static_cast<size_t>(q * static_cast<double>(micros.size())))];
  };
  state.counters["median_us"] = percentile(0.5);
  state.counters["p99_us"] = percentile(0.99);
  // Only the first million samples are kept; the allocations of the vector itself are made before.
  state.counters["allocs/run"] = runs ? static_cast<double>(allocations) / static_cast<double>(runs) : 0.0;
  state.counters["new_names/run"] = runs ? static_cast<double>(namesAdded) / static_cast<double>(runs) : 0.0;
  state.counters["weathers"] = level->Weathers.size();
  state.counters["buildings"] = level->Buildings.size();
  state.counters["quests"] = level->Quests.size();
  state.counters["cursor_over_forest"] = overForest ? 1 : 0;
  state.counters["objectives"] = level->getObjectiveCount();
}
BENCHMARK(BM_LevelUpdateRun)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
