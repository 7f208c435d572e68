// The built game tried as a new player tries it: the program with its built data (found beside
// itself), a fresh user folder, a private Xvfb with jwm, the OpenGL driver, and OpenAL Soft
// writing what it plays into a wave file. The pointer and the keyboard are xdotool's; every
// scene is checked by chosen pixels of the screen and kept as a screenshot in the build folder
// (screenshots/ beside this test), the profile file and the sound afterwards.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Utf.h"
#include "engine/platform/DiskFile.h"
#include "engine/video/Image.h"
#include "engine/video/ImagePNG.h"
#include "tests/platform/os/XSession.h"
#include "tests/support/TestSupport.h"

// Last: Xlib's macros would clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace quarl::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// --- the screen

struct Rgb {
  int r, g, b;
};

Rgb rgb(unsigned long pixel) {
  return {static_cast<int>((pixel >> 16) & 0xff), static_cast<int>((pixel >> 8) & 0xff), static_cast<int>(pixel & 0xff)};
}

std::string describe(Rgb c) {
  char text[16];
  std::snprintf(text, sizeof(text), "%02x%02x%02x", c.r, c.g, c.b);
  return text;
}

// A point of the 1366 x 768 canvas, which the full-screen game shows 1:1 on the Xvfb screen,
// and the colour the scene paints there (from the art's SVG sources and the scene's tint).
struct Probe {
  const char* what;
  int x, y;
  unsigned long color;
};

class Screen {
public:
  Screen() : display(XOpenDisplay(nullptr)) {}
  ~Screen() {
    if (display) XCloseDisplay(display);
  }
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;
  bool ok() const { return display != nullptr; }

  Rgb pixel(int x, int y) {
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return {-1, -1, -1};
    const Rgb c = rgb(XGetPixel(image, 0, 0));
    XDestroyImage(image);
    return c;
  }

  // Whether every probe holds its colour, each channel within tolerance (filtering at the
  // edges of pictures and the tint's rounding; the probes sit inside flat areas).
  bool shows(const std::vector<Probe>& probes, int tolerance, std::string* mismatch = nullptr) {
    for (const Probe& p : probes) {
      const Rgb want = rgb(p.color), got = pixel(p.x, p.y);
      if (std::abs(want.r - got.r) > tolerance || std::abs(want.g - got.g) > tolerance || std::abs(want.b - got.b) > tolerance) {
        if (mismatch)
          *mismatch = std::string(p.what) + " at " + std::to_string(p.x) + "," + std::to_string(p.y) + ": " +
                      describe(got) + " instead of " + describe(want);
        return false;
      }
    }
    return true;
  }

  // Polls for up to ms until the probes all hold; the last mismatch otherwise.
  ::testing::AssertionResult waitFor(const char* scene, const std::vector<Probe>& probes, int ms) {
    std::string mismatch;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
    do {
      if (shows(probes, 6, &mismatch)) return ::testing::AssertionSuccess();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (Clock::now() < end);
    return ::testing::AssertionFailure() << scene << ": " << mismatch;
  }

  // The whole screen as a PNG file.
  bool save(const std::string& path) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, DefaultRootWindow(display), &attributes)) return false;
    XImage* image = XGetImage(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image) return false;
    video::CImage* picture = new video::CImage(ContentKey(), video::ECF_R8G8B8,
                                               dimension2d<u32>(static_cast<u32>(attributes.width), static_cast<u32>(attributes.height)));
    for (int y = 0; y < attributes.height; ++y)
      for (int x = 0; x < attributes.width; ++x) {
        const Rgb c = rgb(XGetPixel(image, x, y));
        picture->setPixel(static_cast<u32>(x), static_cast<u32>(y), SColor(255, static_cast<u32>(c.r), static_cast<u32>(c.g), static_cast<u32>(c.b)));
      }
    XDestroyImage(image);
    io::IWriteFile* file = io::createWriteFile(utf8ToUtf16(path.c_str()), false);
    const bool ok = file && video::encodePNGImage(file, picture);
    if (file) file->drop();
    picture->drop();
    return ok;
  }

private:
  Display* display;
};

// --- the program

class Game {
public:
  Game(const std::string& home, const std::string& logFile) {
    pid = fork();
    if (pid == 0) {
      const int fd = open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (fd >= 0) {
        dup2(fd, 1);
        dup2(fd, 2);
      }
      setenv("HOME", home.c_str(), 1);
      setenv("XDG_DATA_HOME", home.c_str(), 1);
      setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
      // The program finds the data built beside it.
      unsetenv("RAINHOLM_DATA");
      unsetenv("RAINHOLM_VIDEO_DRIVER");
      unsetenv("RAINHOLM_AUDIO_DRIVER");
      execl(RAINHOLM_PROGRAM, "rainholm", static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~Game() {
    if (pid > 0 && !ended) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // Asks the program to end, as the desktop does, and waits: its exit code, or -1.
  int end(int ms) {
    kill(pid, SIGTERM);
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(ms);
    do {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        ended = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (Clock::now() < until);
    return -1;
  }

  pid_t pid = -1;

private:
  bool ended = false;
};

// OpenAL Soft's configuration: everything the program plays goes to one wave file.
std::string configureWaveOutput(const std::string& folder) {
  const std::string wave = folder + "/output.wav";
  const std::string conf = folder + "/alsoft.conf";
  std::ofstream(conf) << "[general]\ndrivers = wave\nchannels = stereo\nsample-type = int16\nfrequency = 44100\n"
                         "output-limiter = false\ndither = false\nhrtf = false\nstereo-mode = speakers\n"
                         "[wave]\nfile = "
                      << wave << "\n";
  setenv("ALSOFT_CONF", conf.c_str(), 1);
  setenv("ALSOFT_LOGLEVEL", "0", 1);
  return wave;
}

// --- the sound

// The left channel of a 16-bit stereo wave file as floats (-1 to 1), from its "data" chunk.
std::vector<float> leftChannel(const std::string& bytes) {
  std::vector<float> samples;
  std::size_t at = bytes.find("data");
  if (at == std::string::npos) return samples;
  at += 8;
  for (; at + 4 <= bytes.size(); at += 4) {
    const auto lo = static_cast<unsigned char>(bytes[at]), hi = static_cast<unsigned char>(bytes[at + 1]);
    samples.push_back(static_cast<float>(static_cast<int16_t>(lo | (hi << 8))) / 32768.0f);
  }
  return samples;
}

// The strength of one frequency in a stretch of samples (Goertzel), as an amplitude.
double toneAmplitude(const std::vector<float>& s, std::size_t from, std::size_t count, double hz) {
  const double w = 2.0 * M_PI * hz / 44100.0, k = 2.0 * std::cos(w);
  double a = 0.0, b = 0.0;
  for (std::size_t i = from; i < from + count; ++i) {
    const double c = s[i] + k * a - b;
    b = a;
    a = c;
  }
  return std::sqrt(a * a + b * b - k * a * b) * 2.0 / static_cast<double>(count);
}

// Seconds of the menu music: quarter seconds whose strongest chord tone (220 Hz) stands far
// above a frequency the music lacks.
double musicSeconds(const std::vector<float>& s) {
  const std::size_t step = 11025;
  int quarters = 0;
  for (std::size_t from = 0; from + step <= s.size(); from += step)
    if (toneAmplitude(s, from, step, 220.0) > 0.005 && toneAmplitude(s, from, step, 220.0) > 10 * toneAmplitude(s, from, step, 1900.0))
      ++quarters;
  return quarters / 4.0;
}

// Clicks: 10 ms stretches whose sample-to-sample change carries far more of their energy than
// the low chords can (a square wave's edges), above a floor of silence.
int clickStretches(const std::vector<float>& s) {
  const std::size_t step = 441;
  int count = 0;
  for (std::size_t from = 1; from + step <= s.size(); from += step) {
    double energy = 0.0, change = 0.0;
    for (std::size_t i = from; i < from + step; ++i) {
      energy += static_cast<double>(s[i]) * s[i];
      const double d = s[i] - s[i - 1];
      change += d * d;
    }
    if (energy / step > 1e-4 && change > 0.05 * energy) ++count;
  }
  return count;
}

// --- the scenes' probes

// The main menu's house wall as each scene leaves it: bare, under one dialog's veil, under two.
constexpr unsigned long kHouse = 0xf1e3c6, kHouseUnderDialog = 0x73726e, kHouseUnderTwoDialogs = 0x3a3f47;
constexpr unsigned long kBoard = 0xf7f1e1;  // the face of a dialog's board

// The logo scene's backdrop and the centre of the engine logo's mark, fully faded in.
const std::vector<Probe> kLogo = {{"backdrop", 40, 40, 0xf4f7fb}, {"logo mark", 533, 384, 0x2b4c7e}};
// The name entry over the player selection over the main menu: the empty field, the board.
const std::vector<Probe> kNameEntry = {
    {"name field", 683, 372, 0xffffff}, {"board", 400, 520, kBoard}, {"house", 165, 600, kHouseUnderTwoDialogs}};
const std::vector<Probe> kPlayerSelection = {{"board", 340, 630, kBoard}, {"house", 165, 600, kHouseUnderDialog}};
// The main menu with a player: the bare house and the welcome plate over the sky.
const std::vector<Probe> kMainMenu = {{"house", 165, 600, kHouse}, {"welcome plate", 683, 300, 0x37577d}};
// The options over the main menu: the board and the effects switch, on.
const std::vector<Probe> kOptions = {
    {"board", 340, 630, kBoard}, {"effects switch", 530, 246, 0x3571c3}, {"house", 165, 600, kHouseUnderDialog}};
const std::vector<Probe> kAuthors = {
    {"board", 340, 630, kBoard}, {"no switch", 530, 246, kBoard}, {"house", 165, 600, kHouseUnderDialog}};
// The map of a new player: a tree, level 1's stop (selected), no stop for level 2 on the road.
const std::vector<Probe> kMap = {
    {"tree", 60, 260, 0x4f8f3a}, {"level 1", 200, 175, 0xdeb33c}, {"road without level 2", 352, 190, 0xd9c08a}};
const std::vector<Probe> kLoading = {{"sky", 340, 600, 0x7aa3c4}, {"field", 683, 720, 0x5f9e45}};
// The first level's briefing shows no medal times: the board where the gold medal would be.
const std::vector<Probe> kBriefing = {
    {"board", 340, 630, kBoard}, {"no gold medal", 419, 436, kBoard}, {"field", 683, 720, 0x5f9e45}};

// Canvas points of the controls the player uses.
struct Point {
  int x, y;
};
constexpr Point kMenuPlay{683, 398}, kMenuOptions{683, 478}, kMenuAuthors{683, 638};
constexpr Point kDialogBack{683, 578};  // the options' Back, the credits' OK
constexpr Point kMapLevel1{200, 175};

void click(Point p) { xdotool("mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1"); }

class GameEndToEnd : public ::testing::Test {
protected:
  void SetUp() override {
    if (!ensureDisplay()) GTEST_SKIP() << "no X display";
    if (!ownsDisplay() || !ensureWindowManager()) GTEST_SKIP() << "no private display with a window manager";
    fs::create_directories("screenshots");
  }

  void shot(Screen& screen, const char* name) {
    EXPECT_TRUE(screen.save(std::string("screenshots/") + name + ".png")) << name;
  }

  std::string log() { return readFileBytes(home.file("log.txt")); }

  TempDir home;
};

// A first start: the logos, the new player's name, the main menu with the welcome, options and
// credits opened and closed, the map, level 1 and its briefing; then profile.dat and the sound.
TEST_F(GameEndToEnd, FirstStartFromTheLogosToTheFirstBriefing) {
  const std::string wave = configureWaveOutput(home.path());
  Screen screen;
  ASSERT_TRUE(screen.ok());
  Game game(home.path(), home.file("log.txt"));

  ASSERT_TRUE(screen.waitFor("first logo", kLogo, 30000)) << log();
  shot(screen, "01-logo");
  // Both logos are skippable: a click moves on to the next one.
  xdotool("mousemove 683 700 click 1");
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  xdotool("click 1");

  // Without a player the main menu opens the player selection and the name entry over itself.
  ASSERT_TRUE(screen.waitFor("name entry", kNameEntry, 15000)) << log();
  shot(screen, "02-name-entry");
  xdotool("type --delay 60 Tess");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  xdotool("key Return");
  ASSERT_TRUE(screen.waitFor("player selection", kPlayerSelection, 5000)) << log();
  shot(screen, "03-player-selection");
  // The new player is the selected one: Enter makes her current.
  xdotool("key Return");
  ASSERT_TRUE(screen.waitFor("main menu", kMainMenu, 5000)) << log();
  shot(screen, "04-main-menu");

  click(kMenuOptions);
  ASSERT_TRUE(screen.waitFor("options", kOptions, 5000)) << log();
  shot(screen, "05-options");
  click(kDialogBack);
  ASSERT_TRUE(screen.waitFor("main menu after the options", kMainMenu, 5000)) << log();

  click(kMenuAuthors);
  ASSERT_TRUE(screen.waitFor("authors", kAuthors, 5000)) << log();
  shot(screen, "06-authors");
  click(kDialogBack);
  ASSERT_TRUE(screen.waitFor("main menu after the authors", kMainMenu, 5000)) << log();

  click(kMenuPlay);
  // Off the stops, so level 1 keeps its selected look.
  xdotool("mousemove 683 600");
  ASSERT_TRUE(screen.waitFor("map", kMap, 5000)) << log();
  shot(screen, "07-map");
  // Level 1 is the selected one: one press starts it.
  click(kMapLevel1);
  ASSERT_TRUE(screen.waitFor("loading", kLoading, 5000)) << log();
  shot(screen, "08-loading");
  ASSERT_TRUE(screen.waitFor("briefing", kBriefing, 10000)) << log();
  shot(screen, "09-briefing");

  ASSERT_EQ(game.end(15000), 0) << log();

  // The new player, current, with the fresh progress.
  const std::string bytes = readFileBytes(home.path() + "/Rainholm/Rainholm/profile.dat");
  ASSERT_GE(bytes.size(), 2u);
  const std::string text = utf16ToUtf8(reinterpret_cast<const wchar*>(bytes.data() + 2), static_cast<u32>(bytes.size() / 2 - 1));
  EXPECT_NE(text.find("<Profile Name=\"Tess\" Active=\"true\">"), std::string::npos) << text;
  EXPECT_NE(text.find("<int Name=\"Level1\" Value=\"-1\" />"), std::string::npos) << text;

  // The menu music played from the main menu to the level start, and every press clicked.
  const std::vector<float> sound = leftChannel(readFileBytes(wave));
  EXPECT_GT(musicSeconds(sound), 2.0) << "samples: " << sound.size();
  EXPECT_GE(clickStretches(sound), 5);
}

}  // namespace
}  // namespace quarl::test
