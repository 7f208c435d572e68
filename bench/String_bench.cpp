// Costs of the string operations that run per frame or per loaded value: single-unit
// appends (the only growth with slack), assignment into an existing buffer, and parseFloat.
#include <benchmark/benchmark.h>

#include "engine/core/String.h"

namespace quarl {
namespace {

void BM_AppendUnits(benchmark::State& state) {
  const u32 count = static_cast<u32>(state.range(0));
  for (auto _ : state) {
    stringc s;
    for (u32 i = 0; i < count; ++i) s.append('x');
    benchmark::DoNotOptimize(s.c_str());
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_AppendUnits)->Arg(16)->Arg(1024);

void BM_AssignReusesBuffer(benchmark::State& state) {
  stringw target(u"a text long enough to hold every source below");
  const stringw sources[] = {stringw(u"short"), stringw(u"a somewhat longer value"), stringw(u"x")};
  u32 i = 0;
  for (auto _ : state) {
    target = sources[i++ % 3];
    benchmark::DoNotOptimize(target.c_str());
  }
}
BENCHMARK(BM_AssignReusesBuffer);

void BM_ParseFloat(benchmark::State& state) {
  const char* texts[] = {"1.5", "-1234.5678", "3.25e-2", "0.000125", "42"};
  u32 i = 0;
  for (auto _ : state) {
    f32 value = 0.0f;
    benchmark::DoNotOptimize(parseFloat(texts[i++ % 5], value));
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(BM_ParseFloat);

}  // namespace
}  // namespace quarl
