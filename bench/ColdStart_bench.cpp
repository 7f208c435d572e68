// The game's cold start: from the process start to the first frame on which the first logo is
// drawn, with the program held to 2 and to 8 cores, beside the bare decode of the images start-up
// loads (the kept atlas pages, the font pages and the cursor) with the engine's PNG decoder.
// Each start runs the built program with its built data on a private Xvfb (jwm managing it, as
// the player's desktop would) with a fresh user folder, and watches the screen's pixels: the
// start ends when the logo's centre leaves the logo scene's backdrop colour.
#include <benchmark/benchmark.h>

#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/MemoryFile.h"
#include "engine/video/Image.h"
#include "engine/video/ImagePNG.h"

// Last: Xlib's macros would clash with the engine's names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string kProgram = RAINHOLM_PROGRAM;
const std::string kData = RAINHOLM_DATA_DIR;

// Canvas points of the logo scene at 1366 x 768: the centre of the first logo's mark and a
// corner of the backdrop, whose colour (f4f7fb) the scene draws before the logo fades in.
constexpr int kLogoX = 533, kLogoY = 384;
constexpr unsigned long kBackdrop = 0xf4f7fb;

pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, int cores) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  if (cores > 0) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int c = 0; c < cores; ++c) CPU_SET(c, &set);
    sched_setaffinity(0, sizeof(set), &set);
  }
  for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
  std::freopen("/dev/null", "w", stdout);
  std::freopen("/dev/null", "w", stderr);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(127);
}

void stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// A private Xvfb with jwm, for the whole benchmark run.
class Screen {
public:
  static Screen& get() {
    static Screen screen;
    return screen;
  }
  bool ok() const { return display != nullptr; }
  const std::string& name() const { return displayName; }

  unsigned long pixel(int x, int y) {
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0;
    const unsigned long value = XGetPixel(image, 0, 0) & 0xffffff;
    XDestroyImage(image);
    return value;
  }

private:
  Screen() {
    int fds[2];
    if (pipe(fds) != 0) return;
    server = fork();
    if (server == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      std::freopen("/dev/null", "w", stderr);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1366x768x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    char number[16] = {};
    const ssize_t n = read(fds[0], number, sizeof(number) - 1);
    close(fds[0]);
    if (n <= 0) return;
    displayName = ":" + std::string(number, std::strcspn(number, "\n"));
    display = XOpenDisplay(displayName.c_str());
    const std::string config = fs::temp_directory_path() / ("coldstart-jwmrc-" + std::to_string(getpid()));
    std::ofstream(config) << "<?xml version=\"1.0\"?>\n<JWM><FocusModel>click</FocusModel></JWM>\n";
    manager = spawn({"jwm", "-f", config}, {"DISPLAY=" + displayName}, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  ~Screen() {
    if (display) XCloseDisplay(display);
    stop(manager);
    stop(server);
  }

  Display* display = nullptr;
  std::string displayName;
  pid_t server = 0, manager = 0;
};

bool near(unsigned long a, unsigned long b, int tolerance) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int d = static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff);
    if (d > tolerance || d < -tolerance) return false;
  }
  return true;
}

// Seconds from the start to the first logo frame, or a negative value when it never came.
double coldStart(int cores, double& sceneSeconds) {
  Screen& screen = Screen::get();
  const std::string home = fs::temp_directory_path() / ("coldstart-home-" + std::to_string(getpid()));
  fs::remove_all(home);
  fs::create_directories(home);
  fs::permissions(home, fs::perms::owner_all);
  const std::vector<std::string> env = {"DISPLAY=" + screen.name(), "HOME=" + home, "XDG_DATA_HOME=" + home,
                                        "XDG_RUNTIME_DIR=" + home, "ALSOFT_DRIVERS=null"};
  const Clock::time_point start = Clock::now();
  const pid_t game = spawn({kProgram}, env, cores);
  double logo = -1.0;
  sceneSeconds = -1.0;
  while (Clock::now() - start < std::chrono::seconds(30)) {
    const double now = std::chrono::duration<double>(Clock::now() - start).count();
    if (sceneSeconds < 0 && screen.pixel(20, 20) == kBackdrop) sceneSeconds = now;
    if (sceneSeconds >= 0 && !near(screen.pixel(kLogoX, kLogoY), kBackdrop, 6)) {
      logo = now;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  stop(game);
  fs::remove_all(home);
  return logo;
}

void BM_ColdStartToFirstLogoFrame(benchmark::State& state) {
  if (!Screen::get().ok()) {
    state.SkipWithError("no Xvfb");
    return;
  }
  const int cores = static_cast<int>(state.range(0));
  if (cores > static_cast<int>(std::thread::hardware_concurrency())) {
    state.SkipWithError("fewer cores on this machine");
    return;
  }
  double sceneTotal = 0.0;
  for (auto _ : state) {
    double scene = 0.0;
    const double seconds = coldStart(cores, scene);
    if (seconds < 0) {
      state.SkipWithError("the first logo never showed");
      return;
    }
    sceneTotal += scene;
    state.SetIterationTime(seconds);
  }
  state.counters["first_scene_frame_ms"] = benchmark::Counter(sceneTotal * 1000.0 / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_ColdStartToFirstLogoFrame)->Arg(2)->Arg(8)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// The images start-up decodes before the first logo: every atlas page of the four kept
// collections, every font page and the cursor. The loading screen's collections come later.
std::vector<std::string> startupImages() {
  std::vector<std::string> bytes;
  std::vector<fs::path> files = {fs::path(kData) / "Mistvale/cursor.png"};
  for (const char* collection : {"menu", "map", "interface", "ress"})
    for (const auto& e : fs::directory_iterator(fs::path(kData) / "atlasCollection"))
      if (e.path().filename().string().rfind(std::string(collection) + "_", 0) == 0 && e.path().extension() == ".png")
        files.push_back(e.path());
  for (const auto& e : fs::directory_iterator(fs::path(kData) / "scenes/fonts"))
    if (e.path().extension() == ".png") files.push_back(e.path());
  for (const fs::path& f : files) {
    std::ifstream in(f, std::ios::binary);
    bytes.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return bytes;
}

void BM_DecodeStartUpImages(benchmark::State& state) {
  const std::vector<std::string> images = startupImages();
  std::int64_t pixels = 0;
  for (auto _ : state) {
    pixels = 0;
    for (const std::string& png : images) {
      quarl::io::IReadFile* file = quarl::io::createMemoryReadFile(const_cast<char*>(png.data()),
                                                                   static_cast<quarl::s32>(png.size()), u"startup.png", false);
      quarl::video::CImage* image = quarl::video::decodePNGImage(file, quarl::ContentKey());
      file->drop();
      if (!image) {
        state.SkipWithError("a start-up image does not decode");
        return;
      }
      pixels += static_cast<std::int64_t>(image->getSize().width) * image->getSize().height;
      image->drop();
    }
  }
  state.counters["images"] = static_cast<double>(images.size());
  state.counters["megapixels"] = static_cast<double>(pixels) / 1e6;
}
BENCHMARK(BM_DecodeStartUpImages)->Unit(benchmark::kMillisecond);

}  // namespace
