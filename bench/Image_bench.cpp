// Costs of the two pixel loops that run on whole images: converting a texture-sized image
// for upload, and a translucent rectangle fill.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/video/Blitter.h"
#include "engine/video/ColorConverter.h"
#include "engine/video/Image.h"

namespace quarl::video {
namespace {

// 1,048,576 pixels per image, the unit of the items-processed counter.
constexpr u32 kSide = 1024;

// Returns a new image the caller must drop; channels wrap every 256 pixels.
CImage* makeGradient() {
  CImage* image = new CImage(ContentKey(), ECF_A8R8G8B8, dimension2d<u32>(kSide, kSide));
  for (u32 y = 0; y < kSide; ++y)
    for (u32 x = 0; x < kSide; ++x) image->setPixel(x, y, SColor(0xFF, x & 0xFF, y & 0xFF, (x ^ y) & 0xFF));
  return image;
}

void BM_ConvertA8R8G8B8ToR5G6B5(benchmark::State& state) {
  CImage* image = makeGradient();
  std::vector<u16> target(kSide * kSide);
  for (auto _ : state) {
    image->copyToBuffer(target.data(), kSide, kSide, ECF_R5G6B5);
    benchmark::DoNotOptimize(target.data());
    // Keeps the compiler from dropping or merging the conversion writes between iterations.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
  image->drop();
}
BENCHMARK(BM_ConvertA8R8G8B8ToR5G6B5);

void BM_BlendedFill(benchmark::State& state) {
  CImage* image = makeGradient();
  const recti area(0, 0, kSide, kSide);
  for (auto _ : state) {
    // Each iteration blends over the previous fill's result; 0x80 marks a half-translucent colour.
    image->fillRect(area, SColor(0x80336699));
    benchmark::DoNotOptimize(image->getData());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
  image->drop();
}
BENCHMARK(BM_BlendedFill);

}  // namespace
}  // namespace quarl::video
