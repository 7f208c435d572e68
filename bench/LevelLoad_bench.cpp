// Level 1's load as a fresh player meets it, beside the bare decode of the images it loads.
//
// The load runs in a started game over the game's built data (OpenGL driver: the null driver
// makes no textures, so its atlas pages would be decoded but never uploaded and the level's
// frames would have no pages), each time in a child process of its own, so nothing of the level is
// loaded before: the map shown, then the press on level 1's button, the loading screen with the
// levels' atlas collections, the briefing and the press on its continue button, the level's
// file and its build, up to the end of the first frame drawn of the level. The frames are driven
// through the device's own update and render events; the clock jumps in steps of one second
// while the loading screen is shown, so its designed three seconds of bar pass in three frames
// and the time measured is the work. The briefing is left at once. The counters split the time
// at the first frame of the loading screen, the briefing and the level, and give the part spent
// inside the image decodes of the load, the CPU time of the load's process and main thread, and the
// part of it in the kernel with the page faults the load took.
//
// The bare decode decodes the same image files (every image the load asked the content manager
// for, whole or in bands of rows, as the child recorded them) from memory with the engine's PNG and JPEG decoders, one
// after another; it runs after each load, so "ratio" (wall times) and "cpu_ratio" (the load's
// process against the decoding thread) compare the two under the same load of the machine. The
// loader decodes the pages of the levels' atlas collections side by side, on one thread per core
// the program may use ("decode_in_load_ms" sums the decoding threads' times); the spread decode
// over every core is a reference only. Run the program with taskset -c 0,1 or
// taskset -c 0-7 for two or eight cores ("cores" says which it had); it needs an X display.
#include <benchmark/benchmark.h>

#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/content/ContentManager.h"
#include "engine/content/ContentProcessorsManager.h"
#include "engine/content/Profile.h"
#include "engine/content/ProfileManager.h"
#include "engine/core/Events.h"
#include "engine/platform/MemoryFile.h"
#include "engine/platform/QuarlDeviceWin32.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneNode.h"
#include "engine/video/Image.h"
#include "engine/video/ImageIORegistry.h"
#include "engine/video/ImageJPG.h"
#include "engine/video/ImagePNG.h"
#include "engine/video/VideoDriver.h"
#include "game/app/GameController.h"
#include "game/app/GameSceneRegistry.h"
#include "game/level/LevelScene.h"
#include "game/level/MainGameScene.h"
#include "game/objectives/Objectives.h"
#include "game/objectives/Tutorials.h"
#include "game/scenes/FrontEndScenes.h"
#include "game/world/WorldServices.h"

#include "bench/GameInChild.h"

namespace {

using namespace quarl;
using bench::click;
using bench::frame;
using bench::showing;
using Clock = std::chrono::steady_clock;

// The built data of this build, or of another build given by RAINHOLM_DATA_DIR.
const std::string kData = std::getenv("RAINHOLM_DATA_DIR") ? std::getenv("RAINHOLM_DATA_DIR") : RAINHOLM_DATA_DIR;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// CPU seconds of the process (every thread: the GL rasteriser's and the audio mixer's too) or
// of the calling thread; beside the wall times they show how much a busy machine took away.
double cpuSeconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// --- the child: one cold load

// Every image file the content manager decodes while recording is on, and the time inside
// (summed over the threads that decode).
struct ImageRecord {
  std::atomic<bool> on{false};
  std::mutex mutex;
  std::vector<std::string> files;
  double seconds = 0.0;
};
ImageRecord gImages;
content::ContentProcessorCreator gEngineImageProcessor = nullptr;

class RecordingImageProcessor : public content::IContentProcessor {
public:
  explicit RecordingImageProcessor(content::IContentProcessor* engine) : engine(engine) {}
  ~RecordingImageProcessor() override { engine->drop(); }
  s32 getPriority() const override { return engine->getPriority(); }
  ContentType getContentType() const override { return engine->getContentType(); }
  // The batch loads decode on worker threads as they would without the recording.
  bool loadsConcurrently() const override { return engine->loadsConcurrently(); }
  IContentObject* load(content::CContentManager* manager, io::IReadFile* file, const ContentKey& key) override {
    if (!gImages.on) return engine->load(manager, file, key);
    const Clock::time_point start = Clock::now();
    IContentObject* image = engine->load(manager, file, key);
    const double seconds = secondsSince(start);
    const std::lock_guard<std::mutex> lock(gImages.mutex);
    gImages.seconds += seconds;
    gImages.files.push_back(stringc(file->getFileName()).c_str());
    return image;
  }
  bool save(content::CContentManager* manager, IContentObject* object, io::IWriteFile* file, void* parameter) override {
    return engine->save(manager, object, file, parameter);
  }
  // Files read a band of rows at a time are decodes of the load too: their bands' time counts.
  // A file counts once its rows are read: a page whose header alone was read (its rows come when
  // it is drawn) is no decode.
  bool openImageRows(io::IReadFile* file, std::unique_ptr<video::IImageRowReader>& rows) override {
    const bool taken = engine->openImageRows(file, rows);
    if (!taken || !rows || !gImages.on) return taken;
    rows = std::make_unique<TimedRows>(std::move(rows), stringc(file->getFileName()).c_str());
    return true;
  }
  void update(IEvent* event, content::CContentTypeCache& cache) override { engine->update(event, cache); }

private:
  class TimedRows : public video::IImageRowReader {
  public:
    TimedRows(std::unique_ptr<video::IImageRowReader> rows, std::string name)
        : rows(std::move(rows)), name(std::move(name)) {}
    dimension2d<u32> getSize() const override { return rows->getSize(); }
    video::ColorFormat getColorFormat() const override { return rows->getColorFormat(); }
    u32 getRowBytes() const override { return rows->getRowBytes(); }
    bool readsInBands() const override { return rows->readsInBands(); }
    bool readRows(u8* target, u32 rowCount, u32 pitch) override {
      const Clock::time_point start = Clock::now();
      const bool read = rows->readRows(target, rowCount, pitch);
      const double seconds = secondsSince(start);
      const std::lock_guard<std::mutex> lock(gImages.mutex);
      gImages.seconds += seconds;
      if (!name.empty()) {
        gImages.files.push_back(name);
        name.clear();
      }
      return read;
    }

  private:
    std::unique_ptr<video::IImageRowReader> rows;
    std::string name;
  };

  content::IContentProcessor* engine;
};

content::IContentProcessor* createRecordingImageProcessor(const content::SContentProcessorServices& services) {
  content::IContentProcessor* engine = gEngineImageProcessor ? gEngineImageProcessor(services) : nullptr;
  return engine ? new RecordingImageProcessor(engine) : nullptr;
}

// Distinct colours on a coarse grid of the frame: a level drawn with its pages has many, one
// drawn without textures a handful.
u32 coloursOnScreen(game::GGameController* controller) {
  video::IVideoDriver* driver = controller->getDevice()->getVideoDriver();
  video::CImage* shot = driver ? driver->takeScreenshot() : nullptr;
  if (!shot) return 0;
  std::vector<u32> seen;
  for (u32 y = 0; y < shot->getSize().height; y += 16)
    for (u32 x = 0; x < shot->getSize().width; x += 16) {
      const u32 c = shot->getPixel(x, y).value;
      bool known = false;
      for (u32 s : seen) known = known || s == c;
      if (!known) seen.push_back(c);
    }
  shot->drop();
  return static_cast<u32>(seen.size());
}

// The process's page faults that found no page (each one a fresh page cleared or read in) and
// the CPU seconds it spent in the kernel.
struct KernelWork {
  double faults = 0, systemSeconds = 0;
};

KernelWork kernelWork() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return {static_cast<double>(usage.ru_minflt + usage.ru_majflt),
          static_cast<double>(usage.ru_stime.tv_sec) + static_cast<double>(usage.ru_stime.tv_usec) * 1e-6};
}

struct LoadReport {
  std::string error;
  double total = 0, loadingFrame = 0, briefingFrame = 0, decodeInLoad = 0, processCpu = 0, mainThreadCpu = 0;
  double faults = 0, systemCpu = 0;
  u32 frames = 0, buildings = 0, colours = 0;
  std::vector<std::string> images;
};

LoadReport failed(std::string why) {
  LoadReport report;
  report.error = std::move(why);
  return report;
}

LoadReport loadLevelOne() {
  LoadReport report;
  const std::string unprepared = bench::prepareGameProcess(kData, "quarl-levelload");
  if (!unprepared.empty()) return failed(unprepared);
  gEngineImageProcessor = content::CContentProcessorsManager::getInstalledProcessor(ContentTypes::Image);
  content::CContentProcessorsManager::installProcessor(ContentTypes::Image, &createRecordingImageProcessor);

  auto* controller = new game::GGameController();
  if (!controller->init()) return failed("the game did not start (no display?)");
  if (!bench::addPlayer(controller, u"Bench")) return failed("no player");

  scene::CBaseNode* levelOne = bench::showMap(controller);
  if (!levelOne) return failed("no level 1 button on the map");

  gImages.on = true;
  const KernelWork kernelStart = kernelWork();
  const double processCpuStart = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
  const double threadCpuStart = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
  const Clock::time_point start = Clock::now();
  std::string error;
  game::GMainGameScene* level = bench::playIntoLevelOne(
      controller, levelOne,
      [&](s32 shown) {
        ++report.frames;
        if (shown == game::GameSceneClassId::LoadingLevelScene && report.loadingFrame == 0)
          report.loadingFrame = secondsSince(start);
        if (shown == game::GameSceneClassId::StartLevelScene && report.briefingFrame == 0)
          report.briefingFrame = secondsSince(start);
      },
      error);
  if (level) {
    report.total = secondsSince(start);
    report.processCpu = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processCpuStart;
    report.mainThreadCpu = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - threadCpuStart;
    const KernelWork kernelEnd = kernelWork();
    report.faults = kernelEnd.faults - kernelStart.faults;
    report.systemCpu = kernelEnd.systemSeconds - kernelStart.systemSeconds;
    report.buildings = level->Buildings.size();
  }
  gImages.on = false;
  if (!level) return failed(error);
  report.decodeInLoad = gImages.seconds;
  report.images = gImages.files;
  report.colours = coloursOnScreen(controller);
  return report;
}

// The report travels as text: the numbers on the first line, then one image file per line.
std::string toText(const LoadReport& r) {
  std::ostringstream out;
  out.precision(9);
  out << "ok " << r.total << ' ' << r.loadingFrame << ' ' << r.briefingFrame << ' ' << r.decodeInLoad << ' '
      << r.processCpu << ' ' << r.mainThreadCpu << ' ' << r.faults << ' ' << r.systemCpu << ' ' << r.frames
      << ' ' << r.buildings << ' ' << r.colours << '\n';
  for (const std::string& file : r.images) out << file << '\n';
  return out.str();
}

LoadReport fromText(const std::string& text) {
  std::istringstream in(text);
  std::string tag;
  LoadReport r;
  in >> tag;
  if (tag != "ok") {
    r.error = text.empty() ? "the load's process ended without a word" : text;
    return r;
  }
  in >> r.total >> r.loadingFrame >> r.briefingFrame >> r.decodeInLoad >> r.processCpu >> r.mainThreadCpu >> r.faults >> r.systemCpu >> r.frames >> r.buildings >> r.colours;
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line))
    if (!line.empty()) r.images.push_back(line);
  return r;
}

LoadReport coldLoadInChild() {
  bool failedChild = false;
  const std::string text = bench::runInChild(
      [] {
        const LoadReport report = loadLevelOne();
        return report.error.empty() ? toText(report) : report.error;
      },
      failedChild);
  LoadReport report = fromText(text);
  if (report.error.empty() && failedChild) report.error = "the load's process failed";
  return report;
}

// --- the bare decode

struct EncodedImage {
  std::string name;
  std::string bytes;
};

// The files one cold load decoded, read into memory once per program.
const std::vector<EncodedImage>& levelImages(std::string& error) {
  static std::string firstError;
  static const std::vector<EncodedImage> images = [] {
    std::vector<EncodedImage> read;
    const LoadReport report = coldLoadInChild();
    if (!report.error.empty()) {
      firstError = report.error;
      return read;
    }
    for (const std::string& file : report.images) {
      std::ifstream in(file[0] == '/' ? file : kData + "/" + file, std::ios::binary);
      read.push_back({file, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())});
    }
    return read;
  }();
  error = firstError;
  return images;
}

bool endsWith(const std::string& text, const char* end) {
  const size_t n = std::strlen(end);
  return text.size() >= n && text.compare(text.size() - n, n, end) == 0;
}

// One image through the engine's decoder for its kind (others through the image registry);
// the pixels it gave, 0 when it did not decode.
u64 decode(const EncodedImage& image) {
  io::IReadFile* file = io::createMemoryReadFile(const_cast<char*>(image.bytes.data()), static_cast<s32>(image.bytes.size()),
                                                 stringw(image.name.c_str()), false);
  video::CImage* decoded = nullptr;
  if (endsWith(image.name, ".png")) {
    decoded = video::decodePNGImage(file, ContentKey());
  } else if (endsWith(image.name, ".jpg") || endsWith(image.name, ".jpeg")) {
    decoded = video::decodeJPEGImage(file, ContentKey());
  } else {
    static const video::CImageIORegistry* registry = new video::CImageIORegistry();
    decoded = registry->createImageFromFile(file, nullptr, ContentKey());
  }
  file->drop();
  if (!decoded) return 0;
  const u64 pixels = static_cast<u64>(decoded->getSize().width) * decoded->getSize().height;
  decoded->drop();
  return pixels;
}

// Every image in turn; the pixels, 0 when one did not decode.
u64 decodeAll(const std::vector<EncodedImage>& images) {
  u64 pixels = 0;
  for (const EncodedImage& image : images) {
    const u64 n = decode(image);
    if (n == 0) return 0;
    pixels += n;
  }
  return pixels;
}

// The images shared out over the threads, each taking the next one not yet taken.
u64 decodeSpread(const std::vector<EncodedImage>& images, u32 threads) {
  std::atomic<u32> next{0};
  std::atomic<u64> pixels{0};
  std::atomic<bool> broken{false};
  auto work = [&] {
    for (u32 i; (i = next.fetch_add(1)) < images.size();) {
      const u64 n = decode(images[i]);
      if (n == 0) broken = true;
      pixels += n;
    }
  };
  std::vector<std::thread> pool;
  for (u32 t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
  return broken ? 0 : pixels.load();
}

u32 coresAllowed() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) != 0) return 1;
  return static_cast<u32>(CPU_COUNT(&set));
}

bool haveDisplay(benchmark::State& state) {
  const char* display = std::getenv("DISPLAY");
  if (display && *display) return true;
  state.SkipWithError("no X display (run under xvfb-run)");
  return false;
}

// --- the benchmarks

// The level's images, or null with the benchmark skipped and why.
const std::vector<EncodedImage>* imagesOrSkip(benchmark::State& state) {
  if (!haveDisplay(state)) return nullptr;
  std::string error;
  const std::vector<EncodedImage>& images = levelImages(error);
  if (!error.empty()) {
    state.SkipWithError(error.c_str());
    return nullptr;
  }
  return &images;
}

void BM_LevelOneLoadCold(benchmark::State& state) {
  const std::vector<EncodedImage>* found = imagesOrSkip(state);
  if (!found) return;
  const std::vector<EncodedImage>& images = *found;
  double load = 0, loading = 0, briefing = 0, inLoad = 0, bare = 0, loadCpu = 0, mainCpu = 0, bareCpu = 0;
  double faults = 0, systemCpu = 0;
  LoadReport last;
  for (auto _ : state) {
    last = coldLoadInChild();
    if (!last.error.empty()) {
      state.SkipWithError(last.error.c_str());
      return;
    }
    state.SetIterationTime(last.total);
    load += last.total;
    loading += last.loadingFrame;
    briefing += last.briefingFrame;
    inLoad += last.decodeInLoad;
    loadCpu += last.processCpu;
    mainCpu += last.mainThreadCpu;
    faults += last.faults;
    systemCpu += last.systemCpu;
    // The fork left this process's heap shared with the child: the first writes to it fault.
    // A decode that settles it first keeps those faults out of the one measured.
    const bool settled = decodeAll(images) != 0;
    const double cpuStart = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    const Clock::time_point start = Clock::now();
    const bool decoded = decodeAll(images) != 0;
    bare += secondsSince(start);
    bareCpu += cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - cpuStart;
    if (!settled || !decoded) {
      state.SkipWithError("an image of the level does not decode");
      return;
    }
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["cores"] = coresAllowed();
  state.counters["to_loading_frame_ms"] = loading * 1000 / n;
  state.counters["to_briefing_frame_ms"] = briefing * 1000 / n;
  state.counters["decode_in_load_ms"] = inLoad * 1000 / n;
  state.counters["bare_decode_ms"] = bare * 1000 / n;
  state.counters["ratio"] = bare > 0 ? load / bare : 0;
  state.counters["load_cpu_ms"] = loadCpu * 1000 / n;
  state.counters["load_main_thread_cpu_ms"] = mainCpu * 1000 / n;
  state.counters["load_kernel_cpu_ms"] = systemCpu * 1000 / n;
  state.counters["load_page_faults"] = faults / n;
  state.counters["bare_decode_cpu_ms"] = bareCpu * 1000 / n;
  state.counters["cpu_ratio"] = bareCpu > 0 ? loadCpu / bareCpu : 0;
  std::string files;
  for (const std::string& file : last.images) files += (files.empty() ? "" : " ") + file.substr(file.rfind('/') + 1);
  state.SetLabel(files);
  state.counters["images"] = static_cast<double>(last.images.size());
  state.counters["frames"] = last.frames;
  state.counters["buildings"] = last.buildings;
  state.counters["colours"] = last.colours;
}
BENCHMARK(BM_LevelOneLoadCold)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

// The bare decode alone, sequential as the loader decodes.
void BM_LevelOneImagesDecode(benchmark::State& state) {
  const std::vector<EncodedImage>* found = imagesOrSkip(state);
  if (!found) return;
  const std::vector<EncodedImage>& images = *found;
  u64 pixels = 0;
  u64 bytes = 0;
  for (const EncodedImage& image : images) bytes += image.bytes.size();
  for (auto _ : state) {
    pixels = decodeAll(images);
    if (pixels == 0) {
      state.SkipWithError("an image of the level does not decode");
      return;
    }
  }
  state.counters["cores"] = coresAllowed();
  state.counters["images"] = static_cast<double>(images.size());
  state.counters["megapixels"] = static_cast<double>(pixels) / 1e6;
  state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_LevelOneImagesDecode)->Unit(benchmark::kMillisecond);

// Reference: the same decodes spread over every core the program may use.
void BM_LevelOneImagesDecodeSpread(benchmark::State& state) {
  const std::vector<EncodedImage>* found = imagesOrSkip(state);
  if (!found) return;
  const std::vector<EncodedImage>& images = *found;
  const u32 threads = coresAllowed();
  for (auto _ : state) {
    if (decodeSpread(images, threads) == 0) {
      state.SkipWithError("an image of the level does not decode");
      return;
    }
  }
  state.counters["threads"] = threads;
}
BENCHMARK(BM_LevelOneImagesDecodeSpread)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
