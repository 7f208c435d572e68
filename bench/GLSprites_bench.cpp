// Textured, alpha-blended 32 x 32 sprites at 800 x 600 through the quad batch and the OpenGL
// driver, beside a bare loop of our own that draws the same quads in one call per frame on the
// same window. Both sides clear and swap through the driver, so they differ only in how the
// quads reach GL. Mip maps are off, as the game sets its texture flags. Needs a display (run it
// under xvfb-run); without one it reports an error and measures nothing.
//
// GL calls are counted by wrapping the entry points the driver uses: "draws/frame" are
// glDrawElements/glDrawArrays calls, "states/frame" every other state-setting call counted here.
// alternatingFrames/N times one frame of each side in turn with N sprites and gives their ratio;
// that is the figure to trust on a loaded machine; it also gives each side's page faults per
// frame (pages touched for the first time). spritesAt60fps searches, by measuring, the
// largest N each side draws at 60 frames per second. deviceLoop/N draws the engine's frames
// from the device's own loop, paced as the game sets it (15 ms minimum step, 1 ms sleep).
//
// Everything runs on the device's window and OpenGL driver, so all cases share one context.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <sys/resource.h>

#include <GL/gl.h>

#include <chrono>
#include <memory>
#include <vector>

#include "engine/core/Events.h"
#include "engine/core/EventHandler.h"
#include "engine/platform/CreationParameters.h"
#include "engine/platform/QuarlDeviceWin32.h"
#include "engine/video/Image.h"
#include "engine/video/QuadBatch.h"
#include "engine/video/Texture.h"
#include "engine/video/VideoDriver.h"
#include "engine/video/ImageIORegistry.h"
#include "engine/video/opengl/GLDriver.h"

namespace {

unsigned long long drawCalls = 0;
unsigned long long stateCalls = 0;

template <typename F>
F realEntry(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

// Wrappers that count, then forward to the library's entry point.
#define COUNTED(counter, name, params, args)                                   \
  extern "C" void GLAPIENTRY name params {                                     \
    static const auto real = realEntry<void(GLAPIENTRY*) params>(#name);       \
    ++counter;                                                                 \
    real args;                                                                 \
  }

COUNTED(drawCalls, glDrawElements, (GLenum m, GLsizei c, GLenum t, const GLvoid* i), (m, c, t, i))
COUNTED(drawCalls, glDrawArrays, (GLenum m, GLint f, GLsizei c), (m, f, c))
COUNTED(stateCalls, glEnable, (GLenum c), (c))
COUNTED(stateCalls, glDisable, (GLenum c), (c))
COUNTED(stateCalls, glBindTexture, (GLenum t, GLuint n), (t, n))
COUNTED(stateCalls, glBlendFunc, (GLenum s, GLenum d), (s, d))
COUNTED(stateCalls, glDepthMask, (GLboolean f), (f))
COUNTED(stateCalls, glDepthFunc, (GLenum f), (f))
COUNTED(stateCalls, glTexEnvi, (GLenum t, GLenum p, GLint v), (t, p, v))
COUNTED(stateCalls, glTexEnvf, (GLenum t, GLenum p, GLfloat v), (t, p, v))
COUNTED(stateCalls, glTexParameteri, (GLenum t, GLenum p, GLint v), (t, p, v))
COUNTED(stateCalls, glEnableClientState, (GLenum a), (a))
COUNTED(stateCalls, glDisableClientState, (GLenum a), (a))
COUNTED(stateCalls, glVertexPointer, (GLint s, GLenum t, GLsizei d, const GLvoid* p), (s, t, d, p))
COUNTED(stateCalls, glColorPointer, (GLint s, GLenum t, GLsizei d, const GLvoid* p), (s, t, d, p))
COUNTED(stateCalls, glTexCoordPointer, (GLint s, GLenum t, GLsizei d, const GLvoid* p), (s, t, d, p))
COUNTED(stateCalls, glNormalPointer, (GLenum t, GLsizei d, const GLvoid* p), (t, d, p))
COUNTED(stateCalls, glMatrixMode, (GLenum m), (m))
COUNTED(stateCalls, glLoadMatrixf, (const GLfloat* m), (m))
COUNTED(stateCalls, glLoadIdentity, (void), ())
COUNTED(stateCalls, glShadeModel, (GLenum m), (m))
COUNTED(stateCalls, glAlphaFunc, (GLenum f, GLclampf r), (f, r))

namespace {

using namespace quarl;

constexpr u32 kWidth = 800;
constexpr u32 kHeight = 600;
// 16-bit indices in the bare loop's single draw hold at most 16,383 quads.
constexpr u32 kMaxSprites = 16000;
constexpr f32 kSize = 32.0f;

// The same vertex the bare loop hands to GL: position, colour, texture coordinates.
struct BareVertex {
  f32 x, y, z;
  u8 r, g, b, a;
  f32 u, v;
};

struct Stage {
  CQuarlDeviceWin32* device = nullptr;
  video::IVideoDriver* driver = nullptr;
  video::ITexture* texture = nullptr;
  GLuint textureName = 0;
  std::vector<vector2df> corners;  // four per sprite, clockwise from the top left
  std::vector<BareVertex> vertices;
  std::vector<u16> indices;
};

// A disc of soft alpha, so blending does real work on every sprite.
video::CImage* spriteImage() {
  auto* image = new video::CImage(ContentKey(), video::ECF_A8R8G8B8, dimension2d<u32>(32, 32));
  for (u32 y = 0; y < 32; ++y)
    for (u32 x = 0; x < 32; ++x) {
      const f32 dx = static_cast<f32>(x) - 15.5f;
      const f32 dy = static_cast<f32>(y) - 15.5f;
      const f32 d = (dx * dx + dy * dy) / (16.0f * 16.0f);
      const u32 alpha = d >= 1.0f ? 0u : static_cast<u32>(255.0f * (1.0f - d));
      image->setPixel(x, y, SColor((alpha << 24) | ((x * 8) << 16) | ((y * 8) << 8) | 0x80u));
    }
  return image;
}

Stage* stage() {
  static Stage* made = [] {
    auto* s = new Stage;
    video::installVideoServices();
    video::installOpenGLVideoDriver();
    SQuarlCreationParameters parameters;
    parameters.driverType = video::EDT_OPENGL;
    parameters.windowWidth = kWidth;
    parameters.windowHeight = kHeight;
    parameters.bits = 32;
    parameters.zBufferBits = 24;
    parameters.vsync = false;
    s->device = createQuarlDeviceWin32(parameters);
    if (!s->device) return s;
    s->driver = s->device->getVideoDriver();
    if (!s->driver) return s;

    s->driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, false);
    video::CImage* image = spriteImage();
    s->texture = s->driver->addTexture(image);
    image->drop();

    // The bare loop's own copy of the same texels, linear and without mip maps like the engine's.
    glGenTextures(1, &s->textureName);
    glBindTexture(GL_TEXTURE_2D, s->textureName);
    std::vector<u32> texels(32 * 32);
    video::CImage* again = spriteImage();
    for (u32 y = 0; y < 32; ++y)
      for (u32 x = 0; x < 32; ++x) {
        const u32 argb = again->getPixel(x, y).value;
        texels[y * 32 + x] = ((argb >> 16) & 0xFF) | (argb & 0xFF00FF00u) | ((argb & 0xFF) << 16);
      }
    again->drop();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 32, 32, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);

    // Sprites spread over the screen by a fixed sequence, the same for both sides.
    u32 seed = 12345;
    auto next = [&seed](u32 range) {
      seed = seed * 1664525u + 1013904223u;
      return static_cast<f32>((seed >> 8) % range);
    };
    for (u32 i = 0; i < kMaxSprites; ++i) {
      const f32 x = next(kWidth - 32);
      const f32 y = next(kHeight - 32);
      const vector2df c[4] = {{x, y}, {x + kSize, y}, {x + kSize, y + kSize}, {x, y + kSize}};
      const f32 uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
      for (u32 k = 0; k < 4; ++k) {
        s->corners.push_back(c[k]);
        s->vertices.push_back(BareVertex{c[k].x, c[k].y, 0.0f, 255, 255, 255, 255, uv[k][0], uv[k][1]});
      }
      const u16 base = static_cast<u16>(4 * i);
      for (u16 k : {0, 1, 2, 0, 2, 3}) s->indices.push_back(static_cast<u16>(base + k));
    }
    return s;
  }();
  return made;
}

// A material layer's texture object around the driver texture.
class LayerTexture : public video::IImageTexture {
public:
  explicit LayerTexture(video::ITexture* texture) : texture(texture) {}
  IContentObject* cloneContent() override { return nullptr; }
  video::ITexture* getTexture() const override { return texture; }

private:
  video::ITexture* texture;
};

u32 spriteCount(const benchmark::State& state) {
  const auto n = state.range(0);
  return n < 1 ? 1u : n > kMaxSprites ? kMaxSprites : static_cast<u32>(n);
}

void report(benchmark::State& state, u64 draws, u64 states) {
  const auto frames = static_cast<f64>(state.iterations());
  state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
  state.counters["sprites/s"] = benchmark::Counter(frames * spriteCount(state), benchmark::Counter::kIsRate);
  state.counters["draws/frame"] = static_cast<f64>(draws) / frames;
  state.counters["states/frame"] = static_cast<f64>(states) / frames;
}

// The sprite material as the 2D nodes give it.
struct SpriteMaterial {
  explicit SpriteMaterial(video::ITexture* texture) : layerTexture(texture) {
    material.materialType = video::EMT_SPRITE_COLOR_MODULATE;
    material.lighting = false;
    material.backFaceCulling = false;
    material.textureLayerCount = 1;
    material.textureLayers[0].texture = &layerTexture;
  }
  LayerTexture layerTexture;
  video::SMaterial material;
};

// Counts the calls made between the scene's clear and its swap.
struct Calls {
  unsigned long long draws = 0;
  unsigned long long states = 0;
};

// Pages the process touched for the first time since it started (minor faults): each costs a
// kernel entry and a cleared page, and a frame that frees and allocates its buffers anew
// keeps paying them.
long pageFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

void engineFrame(Stage* s, const video::SMaterial& material, Calls& calls, u32 sprites) {
  static const vector2df coords[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  video::IQuadBatch* batch = s->driver->getQuadBatch();
  s->driver->beginScene(true, true, SColor(0xFF203040u), nullptr, nullptr);
  const auto draws0 = drawCalls;
  const auto states0 = stateCalls;
  batch->begin();
  for (u32 i = 0; i < sprites; ++i) batch->addQuad(&material, &s->corners[4 * i], coords, 0.0f, SColor(0xFFFFFFFFu));
  batch->end();
  calls.draws += drawCalls - draws0;
  calls.states += stateCalls - states0;
  s->driver->endScene();
  glFinish();
}

void bareFrame(Stage* s, Calls& calls, u32 sprites) {
  s->driver->beginScene(true, true, SColor(0xFF203040u), nullptr, nullptr);
  const auto draws0 = drawCalls;
  const auto states0 = stateCalls;
  // Everything is put back afterwards, so the driver's cached state stays true.
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0, kWidth, kHeight, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_TEXTURE);
  glPushMatrix();
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  glDisable(GL_CULL_FACE);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, s->textureName);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  const BareVertex* v = s->vertices.data();
  glVertexPointer(3, GL_FLOAT, sizeof(BareVertex), &v->x);
  glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(BareVertex), &v->r);
  glTexCoordPointer(2, GL_FLOAT, sizeof(BareVertex), &v->u);
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(6 * sprites), GL_UNSIGNED_SHORT, s->indices.data());
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopClientAttrib();
  glPopAttrib();
  calls.draws += drawCalls - draws0;
  calls.states += stateCalls - states0;
  s->driver->endScene();
  glFinish();
}

bool ready(benchmark::State& state, Stage* s) {
  if (s->driver && s->texture) return true;
  state.SkipWithError("no OpenGL window (no display?)");
  return false;
}

void engineSprites(benchmark::State& state) {
  Stage* s = stage();
  if (!ready(state, s)) return;
  SpriteMaterial sprite(s->texture);
  Calls calls;
  const u32 sprites = spriteCount(state);
  for (auto _ : state) engineFrame(s, sprite.material, calls, sprites);
  report(state, calls.draws, calls.states);
}

void bareSprites(benchmark::State& state) {
  Stage* s = stage();
  if (!ready(state, s)) return;
  Calls calls;
  const u32 sprites = spriteCount(state);
  for (auto _ : state) bareFrame(s, calls, sprites);
  report(state, calls.draws, calls.states);
}

// One engine frame and one bare frame per iteration, each timed on its own, so both sides see
// the same load on a shared machine. "ratio" is the engine's frame rate over the bare loop's.
void alternatingFrames(benchmark::State& state) {
  Stage* s = stage();
  if (!ready(state, s)) return;
  SpriteMaterial sprite(s->texture);
  Calls engineCalls;
  Calls bareCalls;
  const u32 sprites = spriteCount(state);
  f64 engineSeconds = 0;
  f64 bareSeconds = 0;
  long engineFaults = 0;
  long bareFaults = 0;
  for (auto _ : state) {
    const long f0 = pageFaults();
    const auto t0 = std::chrono::steady_clock::now();
    engineFrame(s, sprite.material, engineCalls, sprites);
    const auto t1 = std::chrono::steady_clock::now();
    const long f1 = pageFaults();
    bareFrame(s, bareCalls, sprites);
    const auto t2 = std::chrono::steady_clock::now();
    engineFaults += f1 - f0;
    bareFaults += pageFaults() - f1;
    engineSeconds += std::chrono::duration<f64>(t1 - t0).count();
    bareSeconds += std::chrono::duration<f64>(t2 - t1).count();
  }
  const auto frames = static_cast<f64>(state.iterations());
  state.counters["engine fps"] = frames / engineSeconds;
  state.counters["bare fps"] = frames / bareSeconds;
  state.counters["engine sprites/s"] = frames * sprites / engineSeconds;
  state.counters["bare sprites/s"] = frames * sprites / bareSeconds;
  state.counters["ratio"] = bareSeconds / engineSeconds;
  state.counters["engine draws/frame"] = static_cast<f64>(engineCalls.draws) / frames;
  state.counters["engine states/frame"] = static_cast<f64>(engineCalls.states) / frames;
  state.counters["bare draws/frame"] = static_cast<f64>(bareCalls.draws) / frames;
  state.counters["bare states/frame"] = static_cast<f64>(bareCalls.states) / frames;
  state.counters["engine faults/frame"] = static_cast<f64>(engineFaults) / frames;
  state.counters["bare faults/frame"] = static_cast<f64>(bareFaults) / frames;
}

// Seconds per frame of each side with n sprites, frames alternating as above; the mean of
// kFrames after a short warm-up.
struct FrameTimes {
  f64 engine = 0;
  f64 bare = 0;
};

FrameTimes measureFrames(Stage* s, const video::SMaterial& material, u32 sprites) {
  constexpr u32 kWarm = 3;
  constexpr u32 kFrames = 40;
  Calls calls;
  FrameTimes times;
  for (u32 i = 0; i < kWarm + kFrames; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    engineFrame(s, material, calls, sprites);
    const auto t1 = std::chrono::steady_clock::now();
    bareFrame(s, calls, sprites);
    const auto t2 = std::chrono::steady_clock::now();
    if (i < kWarm) continue;
    times.engine += std::chrono::duration<f64>(t1 - t0).count();
    times.bare += std::chrono::duration<f64>(t2 - t1).count();
  }
  times.engine /= kFrames;
  times.bare /= kFrames;
  return times;
}

// The largest sprite count, to 50 sprites, whose measured frame time stays within 1/60 s.
// Frame time grows with the count, so a bisection over measured counts finds it.
template <typename Side>
u32 largestAt60(Side side) {
  constexpr f64 kBudget = 1.0 / 60.0;
  u32 low = 0;
  u32 high = kMaxSprites;
  if (side(high) <= kBudget) return high;
  while (high - low > 50) {
    const u32 middle = (low + high) / 2;
    if (side(middle) <= kBudget)
      low = middle;
    else
      high = middle;
  }
  return low;
}

void spritesAt60fps(benchmark::State& state) {
  Stage* s = stage();
  if (!ready(state, s)) return;
  SpriteMaterial sprite(s->texture);
  u32 engineN = 0;
  u32 bareN = 0;
  for (auto _ : state) {
    engineN = largestAt60([&](u32 n) { return measureFrames(s, sprite.material, n).engine; });
    bareN = largestAt60([&](u32 n) { return measureFrames(s, sprite.material, n).bare; });
  }
  state.counters["engine N"] = engineN;
  state.counters["bare N"] = bareN;
  state.counters["N ratio"] = bareN ? static_cast<f64>(engineN) / bareN : 0.0;
  // Both sides at the engine's count, to show how close the rates are there.
  const FrameTimes at = measureFrames(s, sprite.material, engineN ? engineN : 1);
  state.counters["engine fps at engine N"] = 1.0 / at.engine;
  state.counters["bare fps at engine N"] = 1.0 / at.bare;
}

// Draws the engine's frame on the device's render event, as the game's controller does.
class SpriteRenderer : public IEventHandler {
public:
  SpriteRenderer(Stage* s, const video::SMaterial& material, u32 sprites) : s(s), material(material), sprites(sprites) {
    addEventMask(EventCategory::SystemFlow);
  }
  bool onEvent(IEvent* event) override {
    if (event->getType() != CEventSystemFlowRender::getStaticType()) return false;
    engineFrame(s, material, calls, sprites);
    ++frames;
    return false;
  }
  u64 frames = 0;
  Calls calls;

private:
  Stage* s;
  const video::SMaterial& material;
  u32 sprites;
};

// The device's own loop: every run() call takes one step (window records, update, render,
// sleep), paced by the game's 15 ms minimum update step. One iteration is one rendered frame.
void deviceLoop(benchmark::State& state) {
  Stage* s = stage();
  if (!ready(state, s)) return;
  SpriteMaterial sprite(s->texture);
  auto* renderer = new SpriteRenderer(s, sprite.material, spriteCount(state));
  s->device->setMinimumUpdateStep(15);
  s->device->setFixedUpdateStep(1000);
  s->device->setRunInBackground(true);
  s->device->addEventHandler(renderer, 0);
  u64 runs = 0;
  for (auto _ : state) {
    const u64 before = renderer->frames;
    while (renderer->frames == before && s->device->run()) ++runs;
  }
  s->device->removeEventHandler(renderer);
  const auto frames = static_cast<f64>(state.iterations());
  state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
  state.counters["sprites/s"] = benchmark::Counter(frames * spriteCount(state), benchmark::Counter::kIsRate);
  state.counters["runs/frame"] = static_cast<f64>(runs) / frames;
  renderer->drop();
}

constexpr s64 kDefaultSprites = 5000;

BENCHMARK(engineSprites)->Arg(kDefaultSprites)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(bareSprites)->Arg(kDefaultSprites)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(alternatingFrames)
    ->Arg(1000)
    ->Arg(2500)
    ->Arg(kDefaultSprites)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(4.0);
BENCHMARK(spritesAt60fps)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(deviceLoop)->Arg(100)->Arg(2400)->Arg(kDefaultSprites)->Arg(6400)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace
