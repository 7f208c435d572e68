// The level build of a stress level: 20 farms and stations, 16 quest sites with the city (and
// the factory and truck besides), 40 starting weathers and the full HUD of the test pack, in a
// started game over the test pack (null video and audio drivers; the window needs a display).
// Each build runs on a freshly loaded level scene; the load and the release are outside the
// timing. Beside it: the bare clones of the templates the build's objects are made from, and the
// loads of the HUD scene and of the template collection alone. The counters give the nodes a build adds to the level's tree.
#include <benchmark/benchmark.h>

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
#include "bench/StartedGame.h"

namespace {

using namespace quarl;
using bench::kStressLevel;
using bench::Placeholder;

constexpr int kWeathersPerKind = 8;  // five kinds: 40

game::GGameController* startedGame() {
  static game::GGameController* controller = [] {
    game::GGameController* started = bench::startGame(
        bench::stressFolder("levelbench", bench::stressConfiguration(kWeathersPerKind, 0)), "0", [] { game::installLevelScene(); });
    if (started) started->setLevelIndex(0);
    return started;
  }();
  return controller;
}

u32 countNodes(scene::CBaseNode* node) {
  u32 n = 1;
  for (scene::CBaseNode* child : node->getChildren()) n += countNodes(child);
  return n;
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
    game::GMainGameScene* level = bench::loadStressLevel(controller);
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
  game::GMainGameScene* level = controller ? bench::loadStressLevel(controller) : nullptr;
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
