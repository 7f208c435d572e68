// One run of the level's update task on a stress level: 20 farms and stations, the factory,
// the city, the truck, 13 road sites, the forest and the mine, 30 weathers drifting, 4 open
// objectives, and the pointer resting over the forest, in a started game over the test pack
// (OpenGL on the display's window, so the pointer is real; null audio). Each iteration is one
// run of 30 ms; its time is taken by hand so that the median and the 99th percentile can be
// given beside the mean. The counters give the allocations per run in steady state (after a
// warm-up of 200 runs) and the names interned anew per run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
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
#include "game/level/LevelScene.h"
#include "game/level/MainGameScene.h"
#include "game/objectives/Objectives.h"
#include "game/scenes/FrontEndScenes.h"
#include "game/world/ResourceSiteNodes.h"
#include "game/world/WeatherNode.h"

#include "bench/AllocationCounter.h"
#include "bench/StartedGame.h"

namespace {

using namespace quarl;

constexpr int kWeathersPerKind = 6;  // five kinds: 30
constexpr u32 kWarmUpRuns = 200;

// Four of the game's own objectives that stay open (counters far from their goals, each writing
// its progress): the level keeps running.
game::GGameController* startedGame() {
  static game::GGameController* controller = [] {
    game::GGameController* started =
        bench::startGame(bench::stressFolder("updatebench", bench::stressConfiguration(kWeathersPerKind, 4)), "3", [] {
          game::installLevelScene();
          game::installObjectives();
        });
    if (started) started->setLevelIndex(0);
    return started;
  }();
  return controller;
}

// The stress level shown and built, its update task left to the benchmark.
game::GMainGameScene* shownLevel(game::GGameController* controller) {
  game::GMainGameScene* level = bench::loadStressLevel(controller);
  if (!level) return nullptr;
  controller->getSceneManager()->setScene(level);
  level->drop();
  for (int i = 0; i < 4; ++i) {
    CEventSystemFlowUpdate* update = new CEventSystemFlowUpdate(16u);
    controller->getDevice()->dispatchEvent(SendMode::SelfThenChildren, update);
    update->drop();
  }
  return level->NeedsBuild ? nullptr : level;
}

void BM_LevelUpdateRun(benchmark::State& state) {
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
BENCHMARK(BM_LevelUpdateRun)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
