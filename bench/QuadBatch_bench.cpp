// CPU cost per quad of the 2D quad batch: collecting, the material comparison and the flushes
// into the null driver, for a frame of 5,000 quads over 20 materials. Sorted by material is how
// the scene manager hands them over; interleaved is the worst case, a draw per quad.
#include <benchmark/benchmark.h>

#include "engine/platform/CreationParameters.h"
#include "engine/video/NullDriver.h"
#include "engine/video/QuadBatch.h"

namespace quarl::video {
namespace {

constexpr u32 kQuads = 5000;
constexpr u32 kMaterials = 20;

// Materials tell textures apart by pointer only.
class StubImageTexture : public IImageTexture {
public:
  IContentObject* cloneContent() override { return nullptr; }
  ITexture* getTexture() const override { return nullptr; }
};

struct Scene {
  Scene() {
    for (u32 m = 0; m < kMaterials; ++m) {
      materials[m].materialType = EMT_SPRITE_COLOR_MODULATE;
      materials[m].textureLayers[0].texture = &textures[m];
    }
  }
  StubImageTexture textures[kMaterials];
  SMaterial materials[kMaterials];
};

void runFrames(benchmark::State& state, bool sorted) {
  IVideoDriver* driver = createNullVideoDriver(SQuarlCreationParameters(), nullptr);
  IQuadBatch* batch = driver->getQuadBatch();
  Scene scene;
  const vector2df coords[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (auto _ : state) {
    batch->begin();
    for (u32 q = 0; q < kQuads; ++q) {
      const u32 m = sorted ? q * kMaterials / kQuads : q % kMaterials;
      const f32 x = static_cast<f32>(q % 100) * 10.0f;
      const f32 y = static_cast<f32>(q / 100) * 10.0f;
      const vector2df corners[4] = {{x, y}, {x + 8, y}, {x + 8, y + 8}, {x, y + 8}};
      batch->addQuad(&scene.materials[m], corners, coords, 0.0f, SColor(0xFFFFFFFFu));
    }
    batch->end();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kQuads);
  driver->drop();
}

void BM_QuadBatchSortedByMaterial(benchmark::State& state) { runFrames(state, true); }
BENCHMARK(BM_QuadBatchSortedByMaterial);

void BM_QuadBatchInterleavedMaterials(benchmark::State& state) { runFrames(state, false); }
BENCHMARK(BM_QuadBatchInterleavedMaterials);

}  // namespace
}  // namespace quarl::video
