// Cost of a content request answered from the cache: 100,000 requests spread over 1,000 cached
// names, for shared objects (the cached object, grabbed) and prototypes (a clone each). Beside
// them, the same lookups in a plain std::map keyed by the path text, as a reference. Allocations
// are counted: a shared hit must allocate nothing.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "engine/content/ContentManager.h"
#include "engine/core/ContentManager.h"
#include "engine/core/String.h"

#include "bench/AllocationCounter.h"

namespace {

using namespace quarl;

constexpr u32 kNames = 1000;
constexpr u32 kRequests = 100000;
constexpr ContentType kType = fourcc('f', 'o', 'n', 't');

class BenchContent : public IContentObject {
public:
  BenchContent(const ContentKey& key, u32 flags) : IContentObject(key, flags) {}
  IContentObject* cloneContent() override { return new BenchContent(getContentKey(), getContentFlags()); }
  ContentType getContentType() const override { return kType; }
};

std::vector<stringw> makePaths() {
  std::vector<stringw> paths;
  for (u32 i = 0; i < kNames; ++i) {
    stringw path(u"scenes/fonts/font");
    path.append(i);
    path += u".qfnt";
    paths.push_back(path);
  }
  return paths;
}

// Requests visit the names in a scattered order, each name a hundred times.
u32 nameOf(u32 request) { return (request * 7919u) % kNames; }

void runCacheHits(benchmark::State& state, u32 flags) {
  const std::vector<stringw> paths = makePaths();
  content::CContentManager* manager = new content::CContentManager(nullptr, nullptr, nullptr);
  for (const stringw& path : paths) {
    BenchContent* object = new BenchContent(ContentKey(manager, path), flags);
    manager->addToCache(object);
    object->drop();
  }
  const bool relative = state.range(0) != 0;

  unsigned long long allocated = 0;
  for (auto _ : state) {
    const unsigned long long before = benchAllocations.load(std::memory_order_relaxed);
    for (u32 r = 0; r < kRequests; ++r) {
      IContentObject* object = manager->getContent(kType, paths[nameOf(r)], relative);
      benchmark::DoNotOptimize(object);
      object->drop();
    }
    allocated += benchAllocations.load(std::memory_order_relaxed) - before;
  }
  const double requests = static_cast<double>(state.iterations()) * kRequests;
  state.SetItemsProcessed(static_cast<int64_t>(requests));
  state.counters["ns_per_request"] =
      benchmark::Counter(requests, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_request"] = static_cast<double>(allocated) / requests;
  manager->drop();
}

void BM_ContentCacheHitShared(benchmark::State& state) { runCacheHits(state, ContentFlags::Shared); }
BENCHMARK(BM_ContentCacheHitShared)->ArgName("relative")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ContentCacheHitCloned(benchmark::State& state) { runCacheHits(state, 0); }
BENCHMARK(BM_ContentCacheHitCloned)->ArgName("relative")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Reference: the same requests as lookups of the path text in a std::map.
void BM_ReferenceStdMapLookup(benchmark::State& state) {
  const std::vector<stringw> paths = makePaths();
  std::map<std::u16string, BenchContent*> cache;
  for (const stringw& path : paths)
    cache[std::u16string(path.c_str())] = new BenchContent(ContentKey(), ContentFlags::Shared);
  std::vector<std::u16string> keys;
  for (const stringw& path : paths) keys.emplace_back(path.c_str());
  for (auto _ : state) {
    for (u32 r = 0; r < kRequests; ++r) {
      BenchContent* object = cache.find(keys[nameOf(r)])->second;
      object->grab();
      benchmark::DoNotOptimize(object);
      object->drop();
    }
  }
  const double requests = static_cast<double>(state.iterations()) * kRequests;
  state.SetItemsProcessed(static_cast<int64_t>(requests));
  state.counters["ns_per_request"] =
      benchmark::Counter(requests, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  for (auto& entry : cache) entry.second->drop();
}
BENCHMARK(BM_ReferenceStdMapLookup)->Unit(benchmark::kMillisecond);

}  // namespace
