// The built program from its start to the main menu, as a player sees it: a private Xvfb, the
// OpenGL driver, a copy of the test pack whose first logo waits ten minutes unless skipped, and
// a current player written by the game's own profile store under the test's data folder. The
// stages are read from the screen's pixels; a screenshot of each goes into the build folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "engine/content/ProfileManager.h"
#include "engine/platform/QuarlDeviceWin32.h"
#include "game/app/GameController.h"
#include "game/scenes/FrontEndScenes.h"
#include "tests/platform/os/XSession.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/EnvironmentGuard.h"
#include "tests/support/TestSupport.h"

// Last: Xlib's macros would clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace game {
namespace {

using namespace quarl;

const char16_t* const kPlayer = u"Rosalind Featherstonehaugh";

// The last guard of every wait on the game: each ends as soon as the game shows what it waits
// for, so only a game that never gets there takes this long, however loaded the machine.
constexpr int kGuardMs = 120000;

// Up to ms for the condition, polled.
bool eventually(const std::function<bool()>& condition, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

struct Rgb {
  int r, g, b;
};

// The game's window as the X server shows it, in the design canvas's coordinates.
class Screen {
public:
  Screen() : display(XOpenDisplay(nullptr)) {}
  ~Screen() {
    if (image) XDestroyImage(image);
    if (display) XCloseDisplay(display);
  }
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  // Reads the one viewable top-level window; false while there is none.
  bool grab() {
    if (image) XDestroyImage(image);
    image = nullptr;
    if (!display) return false;
    Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count)) return false;
    XWindowAttributes window{};
    bool found = false;
    for (unsigned i = 0; i < count && !found; ++i)
      found = XGetWindowAttributes(display, children[i], &window) && window.map_state == IsViewable;
    if (children) XFree(children);
    if (!found || window.width <= 0 || window.height <= 0) return false;
    originX = window.x;
    originY = window.y;
    fit = computeViewportFit(static_cast<u32>(window.width), static_cast<u32>(window.height), 1366.0f, 768.0f);
    image = XGetImage(display, root, window.x, window.y, static_cast<unsigned>(window.width),
                      static_cast<unsigned>(window.height), AllPlanes, ZPixmap);
    return image != nullptr;
  }

  // Where a design point is on the screen.
  int screenX(f32 x) const { return originX + static_cast<int>(std::lround(fit.offsetX + x * fit.scaleX)); }
  int screenY(f32 y) const { return originY + static_cast<int>(std::lround(y * fit.scaleY)); }

  // Pixels of the design rectangle within tolerance of the colour.
  int count(f32 x1, f32 y1, f32 x2, f32 y2, Rgb colour, int tolerance = 16) const {
    int n = 0;
    forEachPixel(x1, y1, x2, y2, [&](int, Rgb p) {
      n += std::abs(p.r - colour.r) <= tolerance && std::abs(p.g - colour.g) <= tolerance &&
           std::abs(p.b - colour.b) <= tolerance;
    });
    return n;
  }

  // The width, in design units, from the leftmost to the rightmost dark pixel of the rectangle.
  f32 darkExtent(f32 x1, f32 y1, f32 x2, f32 y2) const {
    int left = 1 << 30, right = -1;
    forEachPixel(x1, y1, x2, y2, [&](int x, Rgb p) {
      if (p.r + p.g + p.b >= 3 * 128) return;
      left = std::min(left, x);
      right = std::max(right, x);
    });
    return right < left ? 0.0f : static_cast<f32>(right - left + 1) / fit.scaleX;
  }

private:
  void forEachPixel(f32 x1, f32 y1, f32 x2, f32 y2, const std::function<void(int, Rgb)>& visit) const {
    if (!image) return;
    for (int y = screenY(y1) - originY; y < screenY(y2) - originY; ++y)
      for (int x = screenX(x1) - originX; x < screenX(x2) - originX; ++x) {
        if (x < 0 || y < 0 || x >= image->width || y >= image->height) continue;
        const unsigned long p = XGetPixel(image, x, y);
        visit(x, Rgb{static_cast<int>((p >> 16) & 0xff), static_cast<int>((p >> 8) & 0xff), static_cast<int>(p & 0xff)});
      }
  }

  Display* display;
  XImage* image = nullptr;
  int originX = 0;
  int originY = 0;
  SViewportFit fit{};
};

// The test pack, but for a logo list whose first, skippable logo lasts ten minutes.
void makeData(const quarl::test::TempDir& data) {
  const std::string pack = QUARL_TEST_DATA_DIR;
  for (const auto& entry : std::filesystem::directory_iterator(pack)) {
    const std::string name = entry.path().filename().string();
    if (name != "Rainholm") std::filesystem::create_symlink(entry.path(), data.file(name));
  }
  std::filesystem::create_directories(data.file("Rainholm/logo"));
  ASSERT_TRUE(quarl::test::writeFileBytes(data.file("Rainholm/logo/Logos.xml"),
                                          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Logos>\n"
                                          "\t<Logo Image=\"logos/quarl.png\" Time=\"600000\" Skippable=\"true\" />\n"
                                          "\t<Logo Image=\"logos/rainholm.png\" Time=\"1500\" Skippable=\"false\" />\n"
                                          "</Logos>\n"));
}

// The game's own profile store writes the player and makes it current.
int writeCurrentPlayer(const std::string& data) {
  return quarl::test::runChild([&] {
    if (chdir(data.c_str()) != 0) return 10;
    installGameServices();
    installFrontEndScenes();
    GGameController* controller = new GGameController();
    int result = 11;
    if (controller->init()) {
      content::CProfileManager* profiles = controller->getDevice()->getProfileManager();
      result = profiles->addUserProfile(stringw(kPlayer)) && profiles->setActiveUserProfile(0) && profiles->saveUserProfiles()
                   ? 0
                   : 12;
    }
    controller->drop();
    return result;
  });
}

void screenshot(const std::string& name) {
  const std::string path = std::filesystem::current_path().string() + "/" + name;
  EXPECT_EQ(quarl::test::runCommand("import -window root '" + path + "'"), 0) << path;
}

TEST(FrontEndProgram, TwoLogosAClickSkipsTheFirstAndTheMainMenuWelcomesThePlayer) {
  if (!quarl::test::ensureDisplay()) GTEST_SKIP() << "no X display";
  // The click and the screenshots take the whole screen.
  if (!quarl::test::ownsDisplay()) GTEST_SKIP() << "needs a private display";
  quarl::test::TempDir home;
  quarl::test::TempDir data;
  makeData(data);
  quarl::test::ScopedEnv xdg("XDG_DATA_HOME", home.path());
  quarl::test::ScopedEnv homeVar("HOME", home.path());
  quarl::test::ScopedEnv runtime("XDG_RUNTIME_DIR", home.path());
  quarl::test::ScopedEnv folder("RAINHOLM_DATA", data.path());
  quarl::test::ScopedEnv audio("RAINHOLM_AUDIO_DRIVER", "0");
  quarl::test::ScopedEnv video("RAINHOLM_VIDEO_DRIVER", "3");
  ASSERT_EQ(writeCurrentPlayer(data.path()), 0);

  const std::string log = home.file("log.txt");
  const pid_t program = quarl::test::spawnChild([&] {
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
    }
    execl(RAINHOLM_PROGRAM, "rainholm", static_cast<char*>(nullptr));
    return 127;
  });
  ASSERT_GT(program, 0);
  struct Ender {
    pid_t pid;
    ~Ender() {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  } ender{program};

  Screen screen;
  // Logo colours: the first logo's box, the second one's rain strokes; the menu's buttons.
  const Rgb firstLogo{0x2b, 0x5d, 0x8c}, secondLogo{0x3b, 0x7d, 0xd8}, button{0x4c, 0xaf, 0x50};
  auto logoPixels = [&](Rgb colour) { return screen.count(683, 384, 683 + 256, 384 + 128, colour); };

  ASSERT_TRUE(eventually([&] { return screen.grab() && logoPixels(firstLogo) > 2000; }, kGuardMs))
      << quarl::test::readFileBytes(log);
  screenshot("frontend_1_first_logo.png");
  EXPECT_EQ(logoPixels(secondLogo), 0);

  // The first logo would stay ten minutes: only the click can bring the second.
  ASSERT_EQ(quarl::test::xdotool("mousemove " + std::to_string(screen.screenX(800)) + " " + std::to_string(screen.screenY(440)) +
                                 " click 1"),
            0);
  ASSERT_TRUE(eventually([&] { return screen.grab() && logoPixels(secondLogo) > 300 && logoPixels(firstLogo) < 50; }, kGuardMs))
      << quarl::test::readFileBytes(log);
  screenshot("frontend_2_second_logo.png");

  // After the second logo and its swap-out, the main menu: its buttons and the welcome with
  // the player's name, centred in its box. "Welcome, !" alone is about 80 wide; with the name
  // it is well over 200.
  ASSERT_TRUE(eventually([&] { return screen.grab() && screen.count(583, 300, 783, 340, button) > 2000; }, kGuardMs))
      << quarl::test::readFileBytes(log);
  EXPECT_EQ(logoPixels(secondLogo), 0);
  ASSERT_TRUE(eventually([&] { return screen.grab() && screen.darkExtent(383, 100, 983, 140) > 200.0f; }, kGuardMs))
      << "welcome " << screen.darkExtent(383, 100, 983, 140);
  screenshot("frontend_3_main_menu.png");
  const f32 width = screen.darkExtent(383, 100, 983, 140);
  EXPECT_LT(width, 400.0f);
  // Still running: nothing asked it to end.
  EXPECT_EQ(waitpid(program, nullptr, WNOHANG), 0);
}

}  // namespace
}  // namespace game
