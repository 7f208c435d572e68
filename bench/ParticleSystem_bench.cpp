// One 30 ms step of ten particle-system nodes holding 500 particles each: the emitters' runs and
// the nodes' updates with their vertex rewrite, through the scene's task scheduler. Beside it a
// plain loop doing the same particle arithmetic and vertex writes, for the ratio. Allocations
// inside the timed steps are counted: once warm, a step allocates nothing.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/content/AtlasTexture.h"
#include "engine/content/ImageTexture.h"
#include "engine/content/ParticleEmitter.h"
#include "engine/core/TaskScheduler.h"
#include "engine/scene/SceneNode.h"
#include "engine/ui/ParticleSystemNode.h"
#include "engine/video/Texture.h"
#include "engine/video/Vertex.h"

#include "bench/AllocationCounter.h"

namespace quarl::scene {
namespace {

constexpr u32 kNodes = 10;
constexpr u32 kStepMs = 30;

// Only the image size matters to the node.
class SizeOnlyTexture : public video::ITexture {
public:
  void* lock(bool) override { return nullptr; }
  void unlock() override {}
  dimension2d<u32> getImageSize() const override { return dimension2d<u32>(256, 256); }
  dimension2d<u32> getSize() const override { return dimension2d<u32>(256, 256); }
  u32 getDriverType() const override { return 0; }
  video::ColorFormat getColorFormat() const override { return video::ECF_A8R8G8B8; }
  u32 getPitch() const override { return 1024; }
  void rebuildMipMaps() override {}
  video::CImage* getImage() const override { return nullptr; }
  void dropImage() override {}
};

struct ParticleScene {
  core::CTaskScheduler* scheduler;
  CSceneNode* scene;
  content::CImageTexture* page;
  SAtlasTexture* atlas;
  CParticleSystemNode* nodes[kNodes];
  array<SRenderItem> items;

  ParticleScene() {
    SizeOnlyTexture* texture = new SizeOnlyTexture();
    page = new content::CImageTexture(ContentKey(), u"page.png", texture);
    texture->drop();
    atlas = new SAtlasTexture(ContentKey(), page, rectf(0, 0, 0.125f, 0.125f), vector2df(), vector2df());
    scheduler = new core::CTaskScheduler();
    scene = new CSceneNode(nullptr, nullptr, nullptr);
    scene->setTaskScheduler(scheduler);
    scene->setSceneManager(nullptr, scene);
    for (u32 i = 0; i < kNodes; ++i) {
      CParticleSystemNode* node = new CParticleSystemNode(nullptr, scene, nullptr);
      node->drop();
      node->setAtlasTexture(atlas);
      node->setPosition(vector3df(static_cast<f32>(100 * i), 300, 0));
      // More than 500 would live at once (250 per second for 2 to 3 s), so the array stays full.
      content::CRectangleEmitter* emitter = new content::CRectangleEmitter(ContentKey());
      emitter->setPPSRange(vector2df(250, 250));
      emitter->setXRange(vector2df(10, 40));
      emitter->setYRange(vector2df(5, 20));
      content::SEmitterSettings& s = emitter->getSettings();
      s.velocityXRange = vector2df(-20, 20);
      s.velocityYRange = vector2df(-60, -30);
      s.velocityRotationAngleRange = vector2df(-15, 15);
      s.accelYRange = vector2df(10, 20);
      s.angleRange = vector2df(0, 360);
      s.angVelocityRange = vector2df(-90, 90);
      s.colorEnd = SColor(0x00FFFFFFu);
      s.scaleRange = vector2df(0.5f, 1.5f);
      s.startScaleTimeRange = vector2df(100, 300);
      emitter->getColorsRange().push_back(SColor(0xFFFFFFFFu));
      emitter->getColorsRange().push_back(SColor(0xFFFF8000u));
      emitter->getColorsRange().push_back(SColor(0x00400000u));
      node->setEmitter(emitter);
      emitter->drop();
      nodes[i] = node;
    }
    scene->refreshWorldTransform();
    collect();
  }
  // What every drawn frame does first: puts the tasks back on the scheduler.
  void collect() {
    items.setUsed(0);
    scene->collectRenderItems(items);
  }
  ~ParticleScene() {
    scene->drop();
    scheduler->drop();
    atlas->drop();
    page->drop();
  }
  u32 liveParticles() const {
    u32 total = 0;
    for (CParticleSystemNode* node : nodes) total += node->getParticles().size();
    return total;
  }
};

void BM_ParticleNodesStep(benchmark::State& state) {
  ParticleScene scene;
  // Warm up: arrays full, meshes at their largest, scheduler lists settled.
  for (u32 i = 0; i < 200; ++i) {
    scene.scheduler->update(kStepMs);
    scene.collect();
  }
  const unsigned long long before = benchAllocations.load();
  for (auto _ : state) {
    scene.scheduler->update(kStepMs);
    benchmark::ClobberMemory();
  }
  const unsigned long long allocations = benchAllocations.load() - before;
  state.counters["particles"] = static_cast<double>(scene.liveParticles());
  state.counters["allocs_per_step"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations() ? state.iterations() : 1);
}
BENCHMARK(BM_ParticleNodesStep)->Unit(benchmark::kMicrosecond);

// The same arithmetic on 5,000 particles and 20,000 vertices without nodes, emitters or scheduler.
void BM_PlainParticleLoopReference(benchmark::State& state) {
  constexpr u32 kCount = kNodes * 500;
  array<content::SParticle> particles;
  particles.setUsed(kCount);
  array<video::S2DVertex> vertices;
  vertices.setUsed(4 * kCount);
  for (u32 i = 0; i < kCount; ++i) {
    content::SParticle& p = particles[i];
    p = content::SParticle{};
    p.velocity = vector2df(static_cast<f32>(i % 40) - 20.0f, -40.0f);
    p.acceleration = vector2df(0, 15);
    p.color = SColorf(1, 1, 1, 1);
    p.colorSpeed = SColorf(0, -0.2f, -0.4f, -0.4f);
    p.scale = 1.0f;
    p.lifeTime = 0xFFFFFFFFu;
  }
  const f32 s = kStepMs * 0.001f;
  for (auto _ : state) {
    for (u32 i = 0; i < kCount; ++i) {
      content::SParticle& p = particles[i];
      p.age += kStepMs;
      p.velocity = p.velocity + p.acceleration * s;
      p.position = p.position + p.velocity * s;
      p.angle += p.angularVelocity * s;
      p.color.r += p.colorSpeed.r * s;
      p.color.g += p.colorSpeed.g * s;
      p.color.b += p.colorSpeed.b * s;
      p.color.a += p.colorSpeed.a * s;
      p.scale += p.scaleSpeed * s;
      const f32 h = p.scale * 16.0f;
      vector2df a(-h, -h);
      vector2df b(h, -h);
      a.rotateBy(static_cast<s32>(p.angle));
      b.rotateBy(static_cast<s32>(p.angle));
      const SColor color = p.color.toSColor();
      const vector2df corners[4] = {p.position + a, p.position + b, p.position - a, p.position - b};
      for (u32 c = 0; c < 4; ++c) {
        vertices[4 * i + c].position.x = corners[c].x;
        vertices[4 * i + c].position.y = corners[c].y;
        vertices[4 * i + c].color = color;
      }
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlainParticleLoopReference)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quarl::scene
