// The built game tried as a new player tries it: the program with its built data (found beside
// itself), a fresh user folder, a private Xvfb with jwm, the OpenGL driver, and OpenAL Soft
// writing what it plays into a wave file. The pointer and the keyboard are xdotool's; every
// scene is checked by chosen pixels of the screen and kept as a screenshot in the build folder
// (screenshots/ beside this test), the profile file and the sound afterwards. The first level is
// played by its input script (data/levels/Level1.script), the same the headless player follows.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
#include "tests/game/level/LevelScript.h"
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

  // The middle of the pixels within tolerance of colour in the box around (x, y), when at
  // least count of them are there.
  bool findColour(unsigned long colour, int x, int y, int reach, int count, int& foundX, int& foundY) {
    const int left = std::max(0, x - reach), top = std::max(0, y - reach);
    const int width = std::min(1366, x + reach) - left, height = std::min(768, y + reach) - top;
    if (width <= 0 || height <= 0) return false;
    XImage* image = XGetImage(display, DefaultRootWindow(display), left, top, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image) return false;
    const Rgb want = rgb(colour);
    long sumX = 0, sumY = 0, hits = 0;
    for (int j = 0; j < height; ++j)
      for (int i = 0; i < width; ++i) {
        const Rgb c = rgb(XGetPixel(image, i, j));
        if (std::abs(c.r - want.r) > 10 || std::abs(c.g - want.g) > 10 || std::abs(c.b - want.b) > 10) continue;
        sumX += i;
        sumY += j;
        ++hits;
      }
    XDestroyImage(image);
    if (hits < count) return false;
    foundX = left + static_cast<int>(sumX / hits);
    foundY = top + static_cast<int>(sumY / hits);
    return true;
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
// The main menu with a player: the bare house and the welcome plate over the sky; the sky as
// its picture has it just above the roofs and at the screen's edge (a column stretched across),
// and a cloud over it.
const std::vector<Probe> kMainMenu = {{"house", 165, 600, kHouse},
                                      {"welcome plate", 683, 300, 0x37577d},
                                      {"sky over the roofs", 1340, 510, 0x9dc5e6},
                                      {"sky at the edge", 1364, 200, 0x75a4d3},
                                      {"cloud", 250, 100, 0xdbe6f1}};
// The options over the main menu: the board and the effects switch, on.
const std::vector<Probe> kOptions = {
    {"board", 340, 630, kBoard}, {"effects switch", 530, 246, 0x3571c3}, {"house", 165, 600, kHouseUnderDialog}};
const std::vector<Probe> kAuthors = {
    {"board", 340, 630, kBoard}, {"no switch", 530, 246, kBoard}, {"house", 165, 600, kHouseUnderDialog}};
// The map of a new player: a tree, level 1's stop (selected), no stop for level 2 on the road.
const std::vector<Probe> kMap = {
    {"tree", 60, 260, 0x4f8f3a}, {"level 1", 200, 175, 0xdeb33c}, {"road without level 2", 352, 190, 0xd9c08a}};
const std::vector<Probe> kLoading = {{"sky", 340, 600, 0x7aa3c4}, {"field", 683, 720, 0x5f9e45}};
// The level: the shop's sun button, the menu button, the task panel and the corn field.
const std::vector<Probe> kLevel = {
    {"shop sun", 390, 37, 0xf4c542}, {"menu button", 716, 30, 0xd3aa39}, {"task panel", 1300, 700, kBoard}, {"corn field", 520, 390, 0x8a5a3c}};
// The results of a won level: the board, the title plate, the ribbon. Which medal hangs on it
// depends on how fast the level was played: on a loaded machine the script plays slower.
const std::vector<Probe> kResults = {{"board", 450, 450, kBoard},
                                     {"title plate", 400, 150, 0x2b4c7e},
                                     {"ribbon", 880, 412, 0xc8423b},
                                     {"field", 683, 720, 0x3d5d3c}};
// The medal's face on the results, by the value the profile keeps for it (gold 1, silver 2,
// bronze 3).
constexpr int kResultsMedalX = 895, kResultsMedalY = 292;
const std::vector<std::pair<int, unsigned long>> kMedalFaces = {{1, 0xf2c230}, {2, 0xd6dde3}, {3, 0xd08a4c}};
// The first level's briefing shows the medal times its results grade against: the gold medal's
// face above its star.
const std::vector<Probe> kBriefing = {
    {"board", 340, 630, kBoard}, {"gold medal", 419, 426, 0xf2c230}, {"field", 683, 720, 0x5f9e45}};

// The last guard of every wait for a scene: the waits end as soon as the game shows it, so only
// a game that never gets there takes this long, however slow and loaded the machine is.
constexpr int kSceneGuardMs = 120000;

// Canvas points of the controls the player uses.
struct Point {
  int x, y;
};
constexpr Point kMenuPlay{683, 398}, kMenuOptions{683, 478}, kMenuAuthors{683, 638};
constexpr Point kDialogBack{683, 578};  // the options' Back, the credits' OK
constexpr Point kMapLevel1{200, 175};
constexpr Point kBriefingContinue{683, 576};

void click(Point p) { xdotool("mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1"); }

// --- the level, played by its script as a hand plays it

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The flat colour of each weather's picture that the rest of the field lacks near where the
// script expects it; clouds are taken where the script says (they are just bought there).
unsigned long weatherColour(const std::string& weather) {
  if (weather == "rain") return 0xc9d6e3;
  if (weather == "sun") return 0xf4c542;
  return 0;
}

// Plays the script's steps on the screen: presses and drags by xdotool, a named weather
// found by its colour near the script's point, waits in real time (the level's clock follows
// the wall clock). What went wrong, empty when every step was made.
std::string playScript(Screen& screen, const game::test::LevelScript& script) {
  // A weather the script names is waited for: on a slow machine the game shows it later than
  // the script's level time says.
  auto place = [&](const game::test::ScriptPlace& p, int& x, int& y) {
    const unsigned long colour = weatherColour(p.weather);
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(kSceneGuardMs);
    do {
      x = static_cast<int>(p.x);
      y = static_cast<int>(p.y);
      // Below the shop, whose sun button is as yellow as the sun.
      if (colour == 0 || screen.findColour(colour, x, std::max(y, 235), 120, 200, x, y)) return true;
      pause(50);
    } while (Clock::now() < end);
    return false;
  };
  auto at = [](int x, int y) { return std::to_string(x) + " " + std::to_string(y); };
  for (const game::test::ScriptStep& step : script.steps) {
    int x = 0, y = 0;
    switch (step.kind) {
      case game::test::ScriptStep::Wait:
        pause(static_cast<int>(step.ms));
        break;
      case game::test::ScriptStep::Press:
        place(step.from, x, y);
        // Held a moment, as a hand holds it.
        xdotool("mousemove " + at(x, y) + " mousedown 1");
        pause(120);
        xdotool("mouseup 1");
        pause(250);
        break;
      case game::test::ScriptStep::Drag: {
        if (!place(step.from, x, y)) return "line " + std::to_string(step.line) + ": no " + step.from.weather + " on the screen";
        xdotool("mousemove " + at(x, y) + " mousedown 1");
        pause(120);
        int toX = 0, toY = 0;
        place(step.to, toX, toY);
        for (int i = 1; i <= 4; ++i) {
          xdotool("mousemove " + at(x + (toX - x) * i / 4, y + (toY - y) * i / 4));
          pause(40);
        }
        pause(120);
        xdotool("mouseup 1");
        pause(250);
        break;
      }
    }
  }
  return "";
}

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
// credits opened and closed, the map, level 1's briefing, level 1 played by its script to the
// results; then profile.dat and the sound.
TEST_F(GameEndToEnd, FirstStartFromTheLogosThroughTheFirstLevel) {
  const std::string wave = configureWaveOutput(home.path());
  Screen screen;
  ASSERT_TRUE(screen.ok());
  Game game(home.path(), home.file("log.txt"));

  ASSERT_TRUE(screen.waitFor("first logo", kLogo, kSceneGuardMs)) << log();
  shot(screen, "01-logo");
  // Both logos are skippable: a click moves on to the next one. Clicked where the main menu
  // has no button: on a slow machine the second click may come when the menu is already shown.
  xdotool("mousemove 683 40 click 1");
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  xdotool("click 1");

  // Without a player the main menu opens the player selection and the name entry over itself.
  ASSERT_TRUE(screen.waitFor("name entry", kNameEntry, kSceneGuardMs)) << log();
  // The main menu started its music as it came in, before it opened the name entry.
  const Clock::time_point musicPlaying = Clock::now();
  shot(screen, "02-name-entry");
  xdotool("type --delay 60 Tess");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  xdotool("key Return");
  ASSERT_TRUE(screen.waitFor("player selection", kPlayerSelection, kSceneGuardMs)) << log();
  shot(screen, "03-player-selection");
  // The new player is the selected one: Enter makes her current.
  xdotool("key Return");
  ASSERT_TRUE(screen.waitFor("main menu", kMainMenu, kSceneGuardMs)) << log();
  shot(screen, "04-main-menu");

  click(kMenuOptions);
  ASSERT_TRUE(screen.waitFor("options", kOptions, kSceneGuardMs)) << log();
  shot(screen, "05-options");
  click(kDialogBack);
  ASSERT_TRUE(screen.waitFor("main menu after the options", kMainMenu, kSceneGuardMs)) << log();

  click(kMenuAuthors);
  ASSERT_TRUE(screen.waitFor("authors", kAuthors, kSceneGuardMs)) << log();
  shot(screen, "06-authors");
  click(kDialogBack);
  ASSERT_TRUE(screen.waitFor("main menu after the authors", kMainMenu, kSceneGuardMs)) << log();

  click(kMenuPlay);
  // Off the stops, so level 1 keeps its selected look.
  xdotool("mousemove 683 600");
  ASSERT_TRUE(screen.waitFor("map", kMap, kSceneGuardMs)) << log();
  shot(screen, "07-map");
  // Level 1 is the selected one: one press starts it, and stops the music.
  const double menuSeconds = std::chrono::duration<double>(Clock::now() - musicPlaying).count();
  click(kMapLevel1);
  ASSERT_TRUE(screen.waitFor("loading", kLoading, kSceneGuardMs)) << log();
  shot(screen, "08-loading");
  ASSERT_TRUE(screen.waitFor("briefing", kBriefing, kSceneGuardMs)) << log();
  shot(screen, "09-briefing");

  // The briefing's button starts the level; its tutor asks for one step after another, which
  // the level's script follows.
  click(kBriefingContinue);
  ASSERT_TRUE(screen.waitFor("level", kLevel, kSceneGuardMs)) << log();
  pause(500);
  shot(screen, "10-level");
  const game::test::LevelScript script = game::test::readLevelScript(RAINHOLM_LEVELS_DIR, 1);
  ASSERT_EQ(script.error, "");
  ASSERT_FALSE(script.steps.empty());
  EXPECT_EQ(playScript(screen, script), "") << log();
  // The last harvest wins the level: the field celebrates, then the results open.
  ASSERT_TRUE(screen.waitFor("results", kResults, kSceneGuardMs)) << log();
  pause(300);
  shot(screen, "11-results");
  int x = 0, y = 0;
  EXPECT_TRUE(screen.findColour(0xffffff, 683, 169, 30, 150, x, y)) << "no title text on the results' plate";
  int shownMedal = 0;
  for (const auto& [medal, face] : kMedalFaces)
    if (screen.shows({{"medal", kResultsMedalX, kResultsMedalY, face}}, 6)) shownMedal = medal;
  EXPECT_NE(shownMedal, 0) << "no medal on the results";

  ASSERT_EQ(game.end(kSceneGuardMs), 0) << log();

  // The new player, current, with the fresh progress.
  const std::string bytes = readFileBytes(home.path() + "/Rainholm/Rainholm/profile.dat");
  ASSERT_GE(bytes.size(), 2u);
  const std::string text = utf16ToUtf8(reinterpret_cast<const wchar*>(bytes.data() + 2), static_cast<u32>(bytes.size() / 2 - 1));
  EXPECT_NE(text.find("<Profile Name=\"Tess\" Active=\"true\">"), std::string::npos) << text;
  // Level 1 won with the medal the results showed, level 2 open, level 1's time.
  EXPECT_NE(text.find("<int Name=\"Level1\" Value=\"" + std::to_string(shownMedal) + "\" />"), std::string::npos) << text;
  EXPECT_NE(text.find("<int Name=\"Level2\" Value=\"-1\" />"), std::string::npos) << text;
  EXPECT_NE(text.find("<int Name=\"Level3\" Value=\"0\" />"), std::string::npos) << text;
  const std::string timeKey = "<float Name=\"timeLevel1\" Value=\"";
  const std::size_t time = text.find(timeKey);
  ASSERT_NE(time, std::string::npos) << text;
  const float ms = std::stof(text.substr(time + timeKey.size()));
  EXPECT_GT(ms, 50000.0f);
  // The gold medal's time is three minutes: the script wins it unless the machine slowed it.
  EXPECT_EQ(shownMedal == 1, ms <= 180000.0f) << ms;

  // The menu music played from the main menu to the level start: through the time the menus
  // were seen, however short a fast machine makes it (the output is written at the pace it is
  // played). A quarter second with a click in it does not count as music, and the menus' few
  // presses can take a good share of a short stay. The presses clicked and the level's cues
  // (purchases, weather, harvests, the win) sounded, far more than the menus' few clicks.
  const std::vector<float> sound = leftChannel(readFileBytes(wave));
  const double music = musicSeconds(sound);
  std::printf("music %.2f s of %.2f s in the menus, click stretches %d\n", music, menuSeconds, clickStretches(sound));
  EXPECT_GE(music, 0.5 * menuSeconds) << "samples: " << sound.size();
  EXPECT_GE(music, 1.0) << "samples: " << sound.size();
  EXPECT_GE(clickStretches(sound), 100);
}

}  // namespace
}  // namespace quarl::test
