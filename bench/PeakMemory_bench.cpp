// The game's peak resident memory (VmHWM) at the main menu and in level 1, beside a bare SDL2 +
// OpenGL program with a window of the same size that clears and shows a few frames. Each figure
// comes from a fresh child process: the bare program, and the game started over its built data
// (OpenGL driver, as a player's start) driven through the logos to the main menu, then through
// the map, the loading screen and the briefing into level 1, where it draws a second of frames.
// "menu_over_bare_MB" and "level_over_bare_MB" are what the game adds. "floor_MB" is a third
// program: the bare one that also opens OpenAL (null device, as the game's child here) with a
// context and the game's 64 sources, and draws one texture blended and filtered over the whole
// window each frame, as a 2D game must. It is what the libraries alone add, before any content;
// "menu_over_floor_MB" and "level_over_floor_MB" are then the game's own share. The other counters split
// the level's process: what is resident at the end as anonymous memory and on huge pages. Needs an X display (run
// under xvfb-run -s "-screen 0 1366x768x24"). With QUARL_SMAPS_DIR naming a folder, each child
// leaves its memory map there (bare.smaps, floor.smaps, menu.smaps, level.smaps) to see which mappings hold it.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <GL/gl.h>
#include <AL/al.h>
#include <AL/alc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "game/app/GameController.h"
#include "game/app/GameSceneRegistry.h"

#include "bench/GameInChild.h"

namespace {

using namespace quarl;

const std::string kData = std::getenv("RAINHOLM_DATA_DIR") ? std::getenv("RAINHOLM_DATA_DIR") : RAINHOLM_DATA_DIR;

constexpr int kWidth = 1366, kHeight = 768;

// A field of /proc/self/status or /proc/self/smaps_rollup in MB (the files count kB); 0 when absent.
double procField(const char* file, const char* name) {
  std::FILE* in = std::fopen(file, "r");
  if (!in) return 0;
  char line[256];
  double kb = 0;
  const size_t length = std::strlen(name);
  while (std::fgets(line, sizeof(line), in))
    if (std::strncmp(line, name, length) == 0 && line[length] == ':') kb = std::atof(line + length + 1);
  std::fclose(in);
  return kb / 1024.0;
}

double peakMB() { return procField("/proc/self/status", "VmHWM"); }

// With QUARL_SMAPS_DIR set, a copy of the process's memory map under that folder, to see where
// the memory went (as "<dir>/<name>.smaps").
void keepMemoryMap(const char* name) {
  const char* folder = std::getenv("QUARL_SMAPS_DIR");
  if (!folder || !*folder) return;
  std::FILE* in = std::fopen("/proc/self/smaps", "r");
  std::FILE* out = std::fopen((std::string(folder) + "/" + name + ".smaps").c_str(), "w");
  char buffer[4096];
  for (size_t n; in && out && (n = std::fread(buffer, 1, sizeof(buffer), in)) > 0;) std::fwrite(buffer, 1, n, out);
  if (in) std::fclose(in);
  if (out) std::fclose(out);
}

// --- the bare program: a window, a GL context, frames cleared and shown

// A window of the game's size with a GL context: empty, or why not.
std::string openGLWindow(const char* caption, SDL_Window*& window) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return "no video";
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  window = SDL_CreateWindow(caption, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWidth, kHeight, SDL_WINDOW_OPENGL);
  if (!window) return "no window";
  if (!SDL_GL_CreateContext(window)) return "no GL context";
  return std::string();
}

// Sixty frames, each cleared, drawn by `draw` and shown; then the answer with the peak, and the
// memory map kept under `name`.
template <class Draw>
std::string framesThenPeak(SDL_Window* window, const char* name, Draw draw) {
  for (int i = 0; i < 60; ++i) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    draw();
    SDL_GL_SwapWindow(window);
  }
  std::ostringstream out;
  out << "ok " << peakMB();
  keepMemoryMap(name);
  return out.str();
}

std::string bareWindow() {
  SDL_Window* window = nullptr;
  const std::string error = openGLWindow("bare", window);
  if (!error.empty()) return error;
  return framesThenPeak(window, "bare", [] {});
}

// --- the floor: the bare program with sound and one textured, blended quad drawn each frame

std::string floorWindow() {
  // The same driver paths the game takes (see the platform layer and the bench's game child).
  setenv("LP_PERF", "no_linear", 0);
  setenv("ALSOFT_DRIVERS", "null", 1);
  SDL_Window* window = nullptr;
  const std::string error = openGLWindow("floor", window);
  if (!error.empty()) return error;
  ALCdevice* device = alcOpenDevice(nullptr);
  ALCcontext* sound = device ? alcCreateContext(device, nullptr) : nullptr;
  if (!sound || !alcMakeContextCurrent(sound)) return "no OpenAL context";
  ALuint sources[64];
  alGenSources(64, sources);

  constexpr int kSide = 64;
  static unsigned char pixels[kSide * kSide * 4];
  for (int i = 0; i < kSide * kSide; ++i) {
    pixels[i * 4 + 0] = static_cast<unsigned char>(i);
    pixels[i * 4 + 1] = static_cast<unsigned char>(i / kSide * 4);
    pixels[i * 4 + 2] = 200;
    pixels[i * 4 + 3] = static_cast<unsigned char>(128 + i % 128);
  }
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSide, kSide, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  return framesThenPeak(window, "floor", [] {
    glBegin(GL_QUADS);
    glColor4f(1.0f, 1.0f, 1.0f, 0.9f);
    glTexCoord2f(0, 0);
    glVertex2f(-1, -1);
    glTexCoord2f(1, 0);
    glVertex2f(1, -1);
    glTexCoord2f(1, 1);
    glVertex2f(1, 1);
    glTexCoord2f(0, 1);
    glVertex2f(-1, 1);
    glEnd();
  });
}

// --- the game: the main menu, then level 1

struct GamePeaks {
  double menu = 0, level = 0, levelAnon = 0, levelHuge = 0;
};

std::string gameToLevelOne() {
  const std::string unprepared = bench::prepareGameProcess(kData, "quarl-peakmemory");
  if (!unprepared.empty()) return unprepared;
  auto* controller = new game::GGameController();
  if (!controller->init()) return "the game did not start (no display?)";
  if (!bench::addPlayer(controller, u"Bench")) return "no player";

  // The logos pass in steps of 200 ms, as a window in the background runs them.
  for (u32 n = 0; n < 600 && !bench::showing(controller, game::GameSceneClassId::ChoiceLevelScene); ++n)
    bench::frame(controller, 200);
  if (!bench::showing(controller, game::GameSceneClassId::ChoiceLevelScene)) return "the main menu never came";
  for (int i = 0; i < 60; ++i) bench::frame(controller, 16);
  GamePeaks peaks;
  peaks.menu = peakMB();
  keepMemoryMap("menu");

  scene::CBaseNode* levelOne = bench::showMap(controller);
  if (!levelOne) return "no level 1 button on the map";
  std::string error;
  game::GMainGameScene* level = bench::playIntoLevelOne(controller, levelOne, [](s32) {}, error);
  if (!level) return error;
  for (int i = 0; i < 60; ++i) bench::frame(controller, 16);
  peaks.level = peakMB();
  keepMemoryMap("level");
  peaks.levelAnon = procField("/proc/self/smaps_rollup", "Anonymous");
  peaks.levelHuge = procField("/proc/self/smaps_rollup", "AnonHugePages");

  std::ostringstream out;
  out << "ok " << peaks.menu << ' ' << peaks.level << ' ' << peaks.levelAnon << ' ' << peaks.levelHuge;
  return out.str();
}

bool haveDisplay(benchmark::State& state) {
  const char* display = std::getenv("DISPLAY");
  if (display && *display) return true;
  state.SkipWithError("no X display (run under xvfb-run)");
  return false;
}

// One child's answer after "ok", or false with the benchmark skipped.
bool childAnswer(benchmark::State& state, std::string (*work)(), std::istringstream& answer) {
  bool failed = false;
  const std::string text = bench::runInChild(work, failed);
  if (failed || text.compare(0, 3, "ok ") != 0) {
    state.SkipWithError(text.empty() ? "the child ended without a word" : text.c_str());
    return false;
  }
  answer.str(text.substr(3));
  return true;
}

void BM_PeakMemory(benchmark::State& state) {
  if (!haveDisplay(state)) return;
  double bare = 0, floor = 0;
  GamePeaks sum;
  for (auto _ : state) {
    std::istringstream bareAnswer, floorAnswer, gameAnswer;
    if (!childAnswer(state, &bareWindow, bareAnswer) || !childAnswer(state, &floorWindow, floorAnswer) ||
        !childAnswer(state, &gameToLevelOne, gameAnswer))
      return;
    double b = 0, f = 0;
    GamePeaks g;
    bareAnswer >> b;
    floorAnswer >> f;
    floor += f;
    gameAnswer >> g.menu >> g.level >> g.levelAnon >> g.levelHuge;
    bare += b;
    sum.menu += g.menu;
    sum.level += g.level;
    sum.levelAnon += g.levelAnon;
    sum.levelHuge += g.levelHuge;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["bare_MB"] = bare / n;
  state.counters["menu_MB"] = sum.menu / n;
  state.counters["level_MB"] = sum.level / n;
  state.counters["menu_over_bare_MB"] = (sum.menu - bare) / n;
  state.counters["level_over_bare_MB"] = (sum.level - bare) / n;
  state.counters["floor_MB"] = floor / n;
  state.counters["menu_over_floor_MB"] = (sum.menu - floor) / n;
  state.counters["level_over_floor_MB"] = (sum.level - floor) / n;
  state.counters["level_anon_MB"] = sum.levelAnon / n;
  state.counters["level_hugepages_MB"] = sum.levelHuge / n;
}
BENCHMARK(BM_PeakMemory)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
