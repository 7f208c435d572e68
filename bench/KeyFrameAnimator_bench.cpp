// 1,000 key-frame animators, each moving four properties of its own node through a looping
// eased cycle, run by the scene's task scheduler for 60 s of simulated 16 ms frames. The
// counter "allocations" is what one run of the 60 s allocates: it should stay 0.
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

CKeyFrameAnimator* loadCycle() {
  const size_t size = std::strlen(kCycle);
  u8* copy = new u8[size];
  std::memcpy(copy, kCycle, size);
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
  CKeyFrameAnimator* prototype = loadCycle();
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

}  // namespace
