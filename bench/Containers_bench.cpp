// Cost of the engine's containers on their hot paths: appending to an array, and inserting into
// and looking up in an integer-keyed map (name ids and event type ids).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "engine/core/Array.h"
#include "engine/core/Map.h"

namespace {

// Returns count distinct keys in a fixed scrambled order; because the multiplier is odd,
// multiplying by it modulo 2^32 maps distinct i to distinct keys.
std::vector<quarl::u32> shuffledKeys(quarl::u32 count) {
  std::vector<quarl::u32> keys(count);
  // Wraps at 32 bits: i = 2 gives 5308871522 - 4294967296 = 1013904226.
  for (quarl::u32 i = 0; i < count; ++i) keys[i] = i * 2654435761u;  // spread, still unique
  // The fixed seed gives every run the same insertion order.
  std::shuffle(keys.begin(), keys.end(), std::mt19937(42));
  return keys;
}

void BM_ArrayPushBack(benchmark::State& state) {
  const auto count = static_cast<quarl::u32>(state.range(0));
  for (auto _ : state) {
    // A fresh array each iteration, so growth from empty is timed every time.
    quarl::array<quarl::u32> a;
    for (quarl::u32 i = 0; i < count; ++i) a.push_back(i);
    benchmark::DoNotOptimize(a.const_pointer());
  }
  // Items are elements pushed, so the reported rate is per element.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ArrayPushBack)->Arg(64)->Arg(4096)->Arg(65536);

void BM_MapInsert(benchmark::State& state) {
  const auto keys = shuffledKeys(static_cast<quarl::u32>(state.range(0)));
  for (auto _ : state) {
    // A new map per iteration, so every insert adds a new key.
    quarl::map<quarl::u32, quarl::u32> m;
    for (quarl::u32 k : keys) m.insert(k, k);
    benchmark::DoNotOptimize(m.getRoot());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MapInsert)->Arg(64)->Arg(4096)->Arg(65536);

void BM_MapFind(benchmark::State& state) {
  const auto keys = shuffledKeys(static_cast<quarl::u32>(state.range(0)));
  quarl::map<quarl::u32, quarl::u32> m;
  // Built once before the timed loop, so only lookups are measured.
  for (quarl::u32 k : keys) m.insert(k, k);
  for (auto _ : state) {
    quarl::u32 sum = 0;
    // Every key was inserted above, so find never misses here; summing makes each lookup's result
    // used.
    for (quarl::u32 k : keys) sum += m.find(k)->getValue();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MapFind)->Arg(64)->Arg(4096)->Arg(65536);

}  // namespace
