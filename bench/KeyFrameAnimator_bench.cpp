// 1,000 key-frame animators, each moving four properties of its own node through a looping
// eased cycle, run by the scene's task scheduler for 60 s of simulated 16 ms frames. The
// counter "allocations" is what one run of the 60 s allocates: it should stay 0.
// Beside it, hover highlights as a level refreshes them: every 30 ms run sets "Hit" or
// "Normal" on the highlight of each of seven buttons, whether or not it changed, and the
// states fade the tint. "allocs_per_change" should stay 0 once warm.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/IXMLReader.h"
#include "engine/core/TaskScheduler.h"
#include "engine/platform/MemoryFile.h"
#include "engine/platform/XMLReader.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/KeyFrameAnimator.h"
#include "engine/scene/NodeState.h"
#include "engine/scene/SceneNode.h"

#include "bench/AllocationCounter.h"

namespace {

using namespace quarl;
using namespace quarl::scene;

constexpr u32 kAnimators = 1000;
constexpr u32 kFrameMs = 16;
constexpr u32 kRunMs = 60000;

// Position, rotation, scale and tint through four eased segments and back to the start.
const char* const kCycle =
    "<Animator Type=\"KeyFrame\">"
    "<Properties><vector3d Name=\"Position\" Value=\"0;0;0\"/><vector3d Name=\"Rotation\" Value=\"0;0;0\"/>"
    "<vector3d Name=\"Scale\" Value=\"1;1;1\"/><color Name=\"TintColor\" Value=\"ffffffff\"/></Properties>"
    "<KeyFrame t=\"0\" Value0=\"0;0;0\" Value1=\"0;0;0\" Value2=\"1;1;1\" Value3=\"ffffffff\"/>"
    "<KeyFrame t=\"400\" i=\"0\" Value0=\"100;0;0\" Value1=\"0;0;90\" Value2=\"2;2;1\" Value3=\"80ff0000\"/>"
    "<KeyFrame t=\"300\" i=\"5\" Value0=\"100;80;0\" Value1=\"0;0;180\" Value2=\"1;1;1\" Value3=\"ff00ff00\"/>"
    "<KeyFrame t=\"500\" i=\"17\" Value0=\"0;80;0\" Value1=\"0;0;270\" Value2=\"0.5;0.5;1\" Value3=\"ff0000ff\"/>"
    "<KeyFrame t=\"300\" i=\"27\" g=\"0\" Value0=\"0;0;0\" Value1=\"0;0;360\" Value2=\"1;1;1\" Value3=\"ffffffff\"/>"
    "</Animator>";

CKeyFrameAnimator* loadAnimator(const char* xml) {
  const size_t size = std::strlen(xml);
  u8* copy = new u8[size];
  std::memcpy(copy, xml, size);
  io::IReadFile* file = io::createMemoryReadFile(copy, static_cast<s32>(size), stringw(u"cycle.xml"), true);
  io::IXMLReader* reader = io::createXMLReader(file);
  file->drop();
  while (reader->read() && reader->getNodeType() != io::EXN_ELEMENT) {
  }
  CKeyFrameAnimator* animator = new CKeyFrameAnimator();
  animator->readXml(reader, nullptr, reader->getNodeName());
  reader->drop();
  return animator;
}

void BM_KeyFrameAnimators60s(benchmark::State& state) {
  core::CTaskScheduler* scheduler = new core::CTaskScheduler();
  std::vector<CBaseNode*> nodes;
  std::vector<CKeyFrameAnimator*> animators;
  CKeyFrameAnimator* prototype = loadAnimator(kCycle);
  for (u32 i = 0; i < kAnimators; ++i) {
    nodes.push_back(new CBaseNode(nullptr, nullptr, nullptr));
    CKeyFrameAnimator* animator = static_cast<CKeyFrameAnimator*>(prototype->clone());
    // Spread over the cycle, so segments change on different frames.
    animator->setTimeShift(static_cast<s32>(i * 7 % 1500));
    animator->setTarget(nodes.back());
    animator->apply(0.0f, true);
    animator->start(scheduler);
    animators.push_back(animator);
  }
  prototype->drop();
  // One warm-up second grows whatever grows once.
  for (u32 t = 0; t < 1000; t += kFrameMs) scheduler->update(kFrameMs);

  unsigned long long allocations = 0;
  for (auto _ : state) {
    const unsigned long long before = benchAllocations.load();
    for (u32 t = 0; t < kRunMs; t += kFrameMs) scheduler->update(kFrameMs);
    allocations = benchAllocations.load() - before;
  }
  benchmark::DoNotOptimize(nodes.front()->getPosition());
  state.counters["allocations"] = static_cast<double>(allocations);
  state.counters["frames"] = benchmark::Counter(static_cast<double>(kRunMs / kFrameMs), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["animator_steps"] =
      benchmark::Counter(static_cast<double>(kRunMs / kFrameMs) * kAnimators, benchmark::Counter::kIsIterationInvariantRate);

  for (CKeyFrameAnimator* animator : animators) {
    animator->stop(false, false);
    animator->drop();
  }
  for (CBaseNode* node : nodes) node->drop();
  scheduler->drop();
}
BENCHMARK(BM_KeyFrameAnimators60s)->Unit(benchmark::kMillisecond);

constexpr u32 kButtons = 7;
constexpr u32 kHoverRunMs = 30;

// A state of the highlight that fades the tint to its colour over fadeMs (none for 0).
CNodeState* highlightState(const char* name, const char* color, u32 fadeMs) {
  CNodeState* state = new CNodeState(NameId(stringc(name)));
  if (fadeMs > 0) {
    const std::string xml = "<Animator Type=\"KeyFrame\"><Properties><color Name=\"TintColor\" Value=\"ffffffff\"/>"
                            "</Properties><KeyFrame t=\"0\" Value0=\"ffffffff\"/><KeyFrame t=\"" +
                            std::to_string(fadeMs) + "\" Value0=\"" + color + "\"/></Animator>";
    CKeyFrameAnimator* fade = loadAnimator(xml.c_str());
    state->addAnimator(fade);
    fade->drop();
  }
  return state;
}

// Argument: the fade in ms. 0: states without animators (entered and left at once); 20: the
// fade ends within the run; 100: the next run stops it midway.
void BM_HoverHighlightStatesEvery30ms(benchmark::State& state) {
  const u32 fadeMs = static_cast<u32>(state.range(0));
  core::CTaskScheduler* scheduler = new core::CTaskScheduler();
  CSceneNode* scene = new CSceneNode(nullptr, nullptr, nullptr);
  scene->setTaskScheduler(scheduler);
  std::vector<CBaseNode*> highlights;
  for (u32 i = 0; i < kButtons; ++i) {
    CBaseNode* button = new CBaseNode(nullptr, scene, nullptr);
    CBaseNode* bg = new CBaseNode(nullptr, button, nullptr);
    for (CNodeState* look : {highlightState("Hit", "ffffff80", fadeMs), highlightState("Normal", "ffffffff", fadeMs)}) {
      bg->addState(look);
      look->drop();
    }
    highlights.push_back(bg);
    bg->drop();
    button->drop();
  }
  scene->setSceneManager(nullptr, scene);
  const NameId hit(stringc("Hit"));
  const NameId normal(stringc("Normal"));
  // The cursor walks over the buttons, one per run.
  u32 run = 0;
  auto refresh = [&] {
    for (u32 i = 0; i < kButtons; ++i) highlights[i]->setState(i == run % kButtons ? hit : normal, nullptr, NameId());
    scheduler->update(kHoverRunMs);
    ++run;
  };
  for (u32 i = 0; i < 100; ++i) refresh();

  unsigned long long allocated = 0;
  unsigned long long changes = 0;
  for (auto _ : state) {
    const unsigned long long before = benchAllocations.load(std::memory_order_relaxed);
    refresh();
    allocated += benchAllocations.load(std::memory_order_relaxed) - before;
    changes += kButtons;
  }
  state.counters["allocs_per_change"] = static_cast<double>(allocated) / static_cast<double>(changes ? changes : 1);
  state.counters["changes"] = benchmark::Counter(static_cast<double>(changes), benchmark::Counter::kIsRate);
  scene->drop();
  scheduler->drop();
}
BENCHMARK(BM_HoverHighlightStatesEvery30ms)->ArgName("fadeMs")->Arg(0)->Arg(20)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
