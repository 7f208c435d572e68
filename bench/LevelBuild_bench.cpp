// The level build of a stress level: 20 farms and stations, 16 quest sites with the city (and
// the factory and truck besides), 40 starting weathers and the full HUD of the test pack, in a
// started game over the test pack (null video and audio drivers; the window needs a display).
// Each build runs on a freshly loaded level scene; the load and the release are outside the
// timing. Beside it: the bare clones of the templates the build's objects are made from, and the
// loads of the HUD scene and of the template collection alone. The counters give the nodes a build adds to the level's tree.
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/content/ContentManager.h"
#include "engine/core/ContentObject.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"
#include "game/app/GameController.h"
#include "game/app/GameSceneRegistry.h"
#include "game/level/LevelScene.h"
#include "game/level/MainGameScene.h"
#include "game/scenes/FrontEndScenes.h"
#include "game/world/WeatherNode.h"

#include "bench/AllocationCounter.h"

namespace {

using namespace quarl;

struct Placeholder {
  const char* group;
  const char* templateName;
  int count;
};

// 20 buildings; 16 sites with the city: city, 12 road sites, the cow, the forest and the mine.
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

constexpr int kWeathersPerKind = 8;  // five kinds: 40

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

std::string stressConfiguration() {
  std::string xml = "<?xml version=\"1.0\"?>\n<Level>\n<Properties>\n<float Name=\"StartMoney\" Value=\"5000\" />\n"
                    "<int Name=\"woodStonePanel\" Value=\"1\" />\n";
  for (const char* key : {"StartEmptyCloudCount", "StartRainCloudCount", "StartLightningCloudCount", "StartSunCount", "StartWindCount"})
    xml += std::string("<int Name=\"") + key + "\" Value=\"" + std::to_string(kWeathersPerKind) + "\" />\n";
  return xml + "</Properties>\n</Level>\n";
}

// The test pack with the stress level as level 1: the pack's files linked one by one.
std::string stressFolder() {
  static char dir[] = "/tmp/quarl-levelbench-XXXXXX";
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
    setenv("RAINHOLM_VIDEO_DRIVER", "0", 1);
    setenv("RAINHOLM_AUDIO_DRIVER", "0", 1);
    const std::string folder = stressFolder();
    if (folder.empty() || chdir(folder.c_str()) != 0) return static_cast<game::GGameController*>(nullptr);
    game::installGameServices();
    game::installFrontEndScenes();
    game::installLevelScene();
    auto* started = new game::GGameController();
    if (!started->init()) return static_cast<game::GGameController*>(nullptr);
    started->setLevelIndex(0);
    return started;
  }();
  return controller;
}

u32 countNodes(scene::CBaseNode* node) {
  u32 n = 1;
  for (scene::CBaseNode* child : node->getChildren()) n += countNodes(child);
  return n;
}

game::GMainGameScene* loadLevel(game::GGameController* controller) {
  IContentObject* object = controller->getContentManager()->getContent(ContentTypes::SceneNode, stringw(u"scenes/Scene1.qscn"), true);
  scene::CBaseNode* node = scene::contentToNode(object);
  if (!node || !node->isKindOf(game::GameSceneClassId::MainGameScene)) {
    if (object) object->drop();
    return nullptr;
  }
  return static_cast<game::GMainGameScene*>(node);
}

void BM_LevelBuild(benchmark::State& state) {
  game::GGameController* controller = startedGame();
  if (!controller) {
    state.SkipWithError("the game did not start (no display?)");
    return;
  }
  u32 nodesAdded = 0;
  u32 buildings = 0, sites = 0, weathers = 0;
  unsigned long long allocated = 0;
  for (auto _ : state) {
    state.PauseTiming();
    game::GMainGameScene* level = loadLevel(controller);
    if (!level) {
      state.SkipWithError("the stress level did not load");
      break;
    }
    const u32 before = countNodes(level);
    const unsigned long long allocsBefore = benchAllocations.load(std::memory_order_relaxed);
    state.ResumeTiming();
    level->buildLevel();
    state.PauseTiming();
    allocated += benchAllocations.load(std::memory_order_relaxed) - allocsBefore;
    nodesAdded = countNodes(level) - before;
    buildings = level->Buildings.size();
    sites = level->Quests.size();
    weathers = level->Weathers.size();
    level->drop();
    state.ResumeTiming();
  }
  state.counters["nodes"] = nodesAdded;
  state.counters["buildings"] = buildings;
  state.counters["quests"] = sites;
  state.counters["weathers"] = weathers;
  state.counters["allocs/build"] = benchmark::Counter(static_cast<double>(allocated), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LevelBuild)->Unit(benchmark::kMillisecond);

// Reference: one bare clone of each template the build's objects take their looks from (every
// placeholder's own, each starting weather's kind, the cursor, breaker and effect), into fresh
// nodes, nothing else built.
void BM_TemplateClonesOnly(benchmark::State& state) {
  game::GGameController* controller = startedGame();
  game::GMainGameScene* level = controller ? loadLevel(controller) : nullptr;
  if (!level) {
    state.SkipWithError("no level");
    return;
  }
  // A build leaves the Euro templates with the level scene manager.
  level->buildLevel();
  scene::CBaseNode* templates = controller->getLevelSceneManager()->getTemplateCollection();
  std::vector<scene::CBaseNode*> sources;
  for (const Placeholder& p : kStressLevel)
    for (int i = 0; i < p.count; ++i)
      if (scene::CBaseNode* t = templates->findChild(NameId(stringc(p.templateName)), 1)) sources.push_back(t);
  for (s32 kind = 0; kind < 5; ++kind)
    for (int i = 0; i < kWeathersPerKind; ++i)
      if (scene::CBaseNode* t = templates->findChild(NameId(stringc(game::weatherTemplateName(kind))), 1)) sources.push_back(t);
  for (const char* name : {"animCur", "hummer", "combiEffect"})
    if (scene::CBaseNode* t = templates->findChild(NameId(stringc(name)), 1)) sources.push_back(t);
  u32 nodes = 0;
  for (auto _ : state) {
    scene::CBaseNode* root = new scene::CBaseNode(nullptr, nullptr, controller->getLevelSceneManager());
    for (scene::CBaseNode* source : sources) {
      scene::CControlNode* copy = new scene::CControlNode(nullptr, root, controller->getLevelSceneManager());
      source->cloneChildrenAndStatesInto(copy);
      copy->drop();
    }
    state.PauseTiming();
    nodes = countNodes(root) - 1;
    root->drop();
    state.ResumeTiming();
  }
  state.counters["templates"] = static_cast<double>(sources.size());
  state.counters["nodes"] = nodes;
  level->drop();
}
BENCHMARK(BM_TemplateClonesOnly)->Unit(benchmark::kMillisecond);

// Reference: the HUD scene's load (the build's step 4) or the Euro template collection's load
// (its step 1) alone; range(0) = 1 picks the templates.
void BM_SceneFileLoad(benchmark::State& state) {
  game::GGameController* controller = startedGame();
  if (!controller) {
    state.SkipWithError("the game did not start (no display?)");
    return;
  }
  const stringw path(state.range(0) ? u"scenes/TemplateCollectionEuro.qscn" : u"scenes/GameInterfaceScene.qscn");
  u32 nodes = 0;
  for (auto _ : state) {
    IContentObject* object = controller->getContentManager()->getContent(ContentTypes::SceneNode, path, true);
    scene::CBaseNode* loaded = scene::contentToNode(object);
    if (!loaded) {
      state.SkipWithError("the scene file did not load");
      if (object) object->drop();
      break;
    }
    state.PauseTiming();
    nodes = countNodes(loaded);
    state.ResumeTiming();
    loaded->drop();
  }
  state.counters["nodes"] = nodes;
}
BENCHMARK(BM_SceneFileLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
