// The level map as the player meets it: every visit loads "scenes/MapScene.qscn" anew (game
// scenes are never cached), 40 level buttons with their marks from the player's progress; while
// it is shown its update task runs the focus pass over its 42 controls every 30 ms. Measured in
// a started game over the test pack (null video and audio drivers; the window needs a display).
// Beside the load, a plain reference reads the same file with the XML reader alone. The focus
// pass is measured with a still pointer (the common case) and with a pointer that moves to
// another button on every pass; allocations are counted per pass.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/content/ContentManager.h"
#include "engine/content/Profile.h"
#include "engine/content/ProfileManager.h"
#include "engine/core/ContentObject.h"
#include "engine/core/IXMLReader.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/QuarlDeviceWin32.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"
#include "game/app/GameController.h"
#include "game/app/GameSceneRegistry.h"
#include "game/scenes/FrontEndScenes.h"
#include "game/scenes/MapScene.h"

#include "bench/AllocationCounter.h"
#include "bench/StartedGame.h"

namespace {

using namespace quarl;

// The game, started once for the program over the test pack, with a player who has finished
// levels 1 to 12 with mixed medals and has level 13 open.
game::GGameController* startedGame() {
  static game::GGameController* controller = [] {
    game::GGameController* started = bench::startGame(QUARL_TEST_DATA_DIR, "0", [] {});
    if (!started) return started;
    content::CProfileManager* profiles = started->getDevice()->getProfileManager();
    profiles->addUserProfile(stringw(u"Bench"));
    profiles->setActiveUserProfileByName(stringw(u"Bench"));
    content::CProfile* player = profiles->getCurrentProfile();
    for (int level = 1; level <= 13; ++level)
      player->setInt(stringc(("Level" + std::to_string(level)).c_str()), level == 13 ? -1 : 1 + level % 4);
    return started;
  }();
  return controller;
}

game::GMapScene* loadMap(game::GGameController* controller) {
  IContentObject* object =
      controller->getContentManager()->getContent(ContentTypes::SceneNode, stringw(u"scenes/MapScene.qscn"), true);
  game::GMapScene* map = game::castToMapScene(scene::contentToNode(object));
  if (!map && object) object->drop();
  return map;
}

void BM_MapSceneLoad(benchmark::State& state) {
  game::GGameController* controller = startedGame();
  if (!controller) {
    state.SkipWithError("the game did not start (no display?)");
    return;
  }
  unsigned long long allocated = 0;
  for (auto _ : state) {
    const unsigned long long before = benchAllocations.load(std::memory_order_relaxed);
    game::GMapScene* map = loadMap(controller);
    allocated += benchAllocations.load(std::memory_order_relaxed) - before;
    if (!map || map->getControls().size() != 42) {
      state.SkipWithError("the map did not load with its 42 controls");
      break;
    }
    map->drop();
  }
  state.counters["allocs/load"] = benchmark::Counter(static_cast<double>(allocated), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MapSceneLoad)->Unit(benchmark::kMillisecond);

// Reference: the same file read element by element, nothing built.
void BM_MapSceneXmlReadOnly(benchmark::State& state) {
  game::GGameController* controller = startedGame();
  if (!controller) {
    state.SkipWithError("the game did not start (no display?)");
    return;
  }
  io::IFileSystem* files = controller->getDevice()->getFileSystem();
  for (auto _ : state) {
    io::IXMLReader* reader = files->createXMLReader(stringw(u"scenes/MapScene.qscn"));
    u32 nodes = 0;
    while (reader && reader->read()) ++nodes;
    benchmark::DoNotOptimize(nodes);
    if (reader) reader->drop();
  }
}
BENCHMARK(BM_MapSceneXmlReadOnly)->Unit(benchmark::kMillisecond);

// The shown map's focus pass; range(0) = 1 moves the pointer to another button each pass.
void BM_MapFocusPass(benchmark::State& state) {
  game::GGameController* controller = startedGame();
  game::GMapScene* map = controller ? loadMap(controller) : nullptr;
  if (!map) {
    state.SkipWithError("no map");
    return;
  }
  scene::CSceneManager* scenes = controller->getSceneManager();
  scenes->setScene(map);
  map->drop();
  map->refreshWorldTransform();
  const bool moving = state.range(0) != 0;
  // The centres of levels 2 and 3 (finished, not selected), in window coordinates.
  vector3df points[2];
  for (u32 i = 0; i < 2; ++i) {
    points[i] = vector3df(50.0f, 40.0f, 0.0f);
    map->getControls()[1 + i]->getWorldMatrix().transformVect(points[i]);
  }
  // Warm: the first passes settle hover and focus.
  for (u32 i = 0; i < 4; ++i) map->focusNodesUnderPoint(map->getControls(), points[i % 2]);
  map->focusNodesUnderPoint(map->getControls(), points[0]);

  unsigned long long allocated = 0;
  u32 pass = 0;
  for (auto _ : state) {
    const vector3df& point = points[moving ? (++pass) % 2 : 0];
    const unsigned long long before = benchAllocations.load(std::memory_order_relaxed);
    map->focusNodesUnderPoint(map->getControls(), point);
    allocated += benchAllocations.load(std::memory_order_relaxed) - before;
    // The scene manager delivers the queued notifications on its updates; without them the
    // queue would only grow. Untimed, and outside the count.
    if (moving && pass % 256 == 0) {
      state.PauseTiming();
      scenes->run(0);
      state.ResumeTiming();
    }
  }
  state.counters["allocs/pass"] = benchmark::Counter(static_cast<double>(allocated), benchmark::Counter::kAvgIterations);
  // Leaves the notifications the moves queued to the scene manager's next update.
  scenes->setScene(nullptr);
}
BENCHMARK(BM_MapFocusPass)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The whole update task of the shown map: pointer, focus pass and the change-login label.
void BM_MapUpdateTask(benchmark::State& state) {
  game::GGameController* controller = startedGame();
  game::GMapScene* map = controller ? loadMap(controller) : nullptr;
  if (!map) {
    state.SkipWithError("no map");
    return;
  }
  scene::CSceneManager* scenes = controller->getSceneManager();
  scenes->setScene(map);
  map->drop();
  for (u32 i = 0; i < 4; ++i) map->run(30);
  unsigned long long allocated = 0;
  for (auto _ : state) {
    const unsigned long long before = benchAllocations.load(std::memory_order_relaxed);
    map->run(30);
    allocated += benchAllocations.load(std::memory_order_relaxed) - before;
  }
  state.counters["allocs/pass"] = benchmark::Counter(static_cast<double>(allocated), benchmark::Counter::kAvgIterations);
  scenes->setScene(nullptr);
}
BENCHMARK(BM_MapUpdateTask)->Unit(benchmark::kMicrosecond);

}  // namespace
