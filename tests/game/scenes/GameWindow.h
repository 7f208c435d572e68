// The built game's window as a player sees it on a private X server: found by its caption, read
// back in the design canvas's coordinates through the same fit the game applies, with a player
// written beforehand by the game's own profile store. Include it after every engine and game
// header: Xlib's macros would clash with their names. Its end takes back the macros whose names
// the engine and the game use, for the sources that come after it.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "engine/content/Profile.h"
#include "engine/content/ProfileManager.h"
#include "engine/platform/QuarlDeviceWin32.h"
#include "game/app/GameController.h"
#include "game/scenes/FrontEndScenes.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestSupport.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace game::test {

// Up to ms for the condition, polled: the game's own progress as the screen shows it, with the
// wall clock only as the last guard.
inline bool eventually(const std::function<bool()>& condition, int ms) {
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

inline Rgb rgbOf(unsigned long pixel) {
  return Rgb{static_cast<int>((pixel >> 16) & 0xff), static_cast<int>((pixel >> 8) & 0xff), static_cast<int>(pixel & 0xff)};
}

// The game's window as the X server shows it, in the design canvas's coordinates.
class GameWindow {
public:
  GameWindow() : display(XOpenDisplay(nullptr)) {}
  ~GameWindow() {
    if (image) XDestroyImage(image);
    if (display) XCloseDisplay(display);
  }
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;

  // Reads the game's viewable window (under a window manager's frame too); false while there is
  // none.
  bool grab() {
    if (image) XDestroyImage(image);
    image = nullptr;
    if (!display) return false;
    Window root = DefaultRootWindow(display);
    // Without a caption to go by (a data folder whose dictionary names none), the one window.
    Window window = find(root, true);
    if (!window) window = find(root, false);
    if (!window) return false;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.width <= 0 || attributes.height <= 0) return false;
    Window child = 0;
    if (!XTranslateCoordinates(display, window, root, 0, 0, &originX, &originY, &child)) return false;
    width = attributes.width;
    height = attributes.height;
    fit = computeViewportFit(static_cast<quarl::u32>(width), static_cast<quarl::u32>(height), 1366.0f, 768.0f);
    image = XGetImage(display, root, originX, originY, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes,
                      ZPixmap);
    return image != nullptr;
  }

  int windowWidth() const { return width; }
  int windowHeight() const { return height; }

  // Where a design point is on the screen.
  int screenX(quarl::f32 x) const { return originX + static_cast<int>(std::lround(fit.offsetX + x * fit.scaleX)); }
  int screenY(quarl::f32 y) const { return originY + static_cast<int>(std::lround(y * fit.scaleY)); }

  // Pixels of the design rectangle within tolerance of the colour.
  int count(quarl::f32 x1, quarl::f32 y1, quarl::f32 x2, quarl::f32 y2, Rgb colour, int tolerance = 16) const {
    int n = 0;
    forEachPixel(x1, y1, x2, y2, [&](int, int, Rgb p) {
      n += std::abs(p.r - colour.r) <= tolerance && std::abs(p.g - colour.g) <= tolerance && std::abs(p.b - colour.b) <= tolerance;
    });
    return n;
  }

  // The share (0 to 1) of the design rectangle's pixels within tolerance of the colour; 0 when
  // the rectangle is off the window.
  double share(quarl::f32 x1, quarl::f32 y1, quarl::f32 x2, quarl::f32 y2, Rgb colour, int tolerance = 16) const {
    int all = 0;
    forEachPixel(x1, y1, x2, y2, [&](int, int, Rgb) { ++all; });
    return all == 0 ? 0.0 : static_cast<double>(count(x1, y1, x2, y2, colour, tolerance)) / all;
  }

  // The width, in design units, from the leftmost to the rightmost dark pixel of the rectangle.
  quarl::f32 darkExtent(quarl::f32 x1, quarl::f32 y1, quarl::f32 x2, quarl::f32 y2) const {
    int left = 1 << 30, right = -1;
    forEachPixel(x1, y1, x2, y2, [&](int x, int, Rgb p) {
      if (p.r + p.g + p.b >= 3 * 128) return;
      left = std::min(left, x);
      right = std::max(right, x);
    });
    return right < left ? 0.0f : static_cast<quarl::f32>(right - left + 1) / fit.scaleX;
  }

  // The middle, in design units, of the pixels within tolerance of the colour in the design
  // rectangle, when at least count of them are there.
  bool find(quarl::f32 x1, quarl::f32 y1, quarl::f32 x2, quarl::f32 y2, Rgb colour, int count, quarl::f32& x, quarl::f32& y) const {
    long sumX = 0, sumY = 0, hits = 0;
    forEachPixel(x1, y1, x2, y2, [&](int px, int py, Rgb p) {
      if (std::abs(p.r - colour.r) > 10 || std::abs(p.g - colour.g) > 10 || std::abs(p.b - colour.b) > 10) return;
      sumX += px;
      sumY += py;
      ++hits;
    });
    if (hits < count) return false;
    x = (static_cast<quarl::f32>(sumX) / static_cast<quarl::f32>(hits) - fit.offsetX) / fit.scaleX;
    y = static_cast<quarl::f32>(sumY) / static_cast<quarl::f32>(hits) / fit.scaleY;
    return true;
  }

  // The colours of the design rectangle as one text, to tell two moments of it apart.
  std::string pixels(quarl::f32 x1, quarl::f32 y1, quarl::f32 x2, quarl::f32 y2) const {
    std::string out;
    forEachPixel(x1, y1, x2, y2, [&](int, int, Rgb p) {
      out += static_cast<char>(p.r);
      out += static_cast<char>(p.g);
      out += static_cast<char>(p.b);
    });
    return out;
  }

private:
  // The viewable window below parent that carries the game's caption, or (byCaption false) the
  // first viewable top-level window.
  Window find(Window parent, bool byCaption) {
    Window root = 0, up = 0, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &n)) return 0;
    Window found = 0;
    for (unsigned i = n; i-- > 0 && !found;) {
      XWindowAttributes a{};
      if (!XGetWindowAttributes(display, children[i], &a) || a.map_state != IsViewable) continue;
      if (!byCaption) {
        found = children[i];
        break;
      }
      char* name = nullptr;
      if (XFetchName(display, children[i], &name) && name) {
        if (std::strstr(name, "Rainholm")) found = children[i];
        XFree(name);
      }
      if (!found) found = find(children[i], true);
    }
    if (children) XFree(children);
    return found;
  }

  // Visits the window's pixels in the design rectangle with their place in the window.
  void forEachPixel(quarl::f32 x1, quarl::f32 y1, quarl::f32 x2, quarl::f32 y2,
                    const std::function<void(int, int, Rgb)>& visit) const {
    if (!image) return;
    for (int y = screenY(y1) - originY; y < screenY(y2) - originY; ++y)
      for (int x = screenX(x1) - originX; x < screenX(x2) - originX; ++x) {
        if (x < 0 || y < 0 || x >= image->width || y >= image->height) continue;
        visit(x, y, rgbOf(XGetPixel(image, x, y)));
      }
  }

  Display* display;
  XImage* image = nullptr;
  int originX = 0;
  int originY = 0;
  int width = 0;
  int height = 0;
  SViewportFit fit{};
};

// The game's own profile store, run from the data folder, writes the player and makes it
// current; fullScreen is the common profile's "FullScreen", more changes the player's values.
inline int writeCurrentPlayer(const std::string& data, const char16_t* player, bool fullScreen = true,
                              const std::function<void(quarl::content::CProfile&)>& more = {}) {
  return quarl::test::runChild([&] {
    if (chdir(data.c_str()) != 0) return 10;
    installGameServices();
    installFrontEndScenes();
    GGameController* controller = new GGameController();
    int result = 11;
    if (controller->init()) {
      quarl::content::CProfileManager* profiles = controller->getDevice()->getProfileManager();
      result = 12;
      if (profiles->addUserProfile(quarl::stringw(player)) && profiles->setActiveUserProfile(0)) {
        quarl::content::CProfile* common = profiles->getCommonProfile();
        if (common) common->setBool("FullScreen", fullScreen);
        if (more && profiles->getCurrentProfile()) more(*profiles->getCurrentProfile());
        result = profiles->saveUserProfiles() ? 0 : 13;
      }
    }
    controller->drop();
    return result;
  });
}

// The program started with its output in logFile, killed and reaped when this goes.
class RunningGame {
public:
  RunningGame(const char* program, const std::string& logFile) {
    pid = quarl::test::spawnChild([&] {
      const int fd = open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (fd >= 0) {
        dup2(fd, 1);
        dup2(fd, 2);
      }
      execl(program, "rainholm", static_cast<char*>(nullptr));
      return 127;
    });
  }
  ~RunningGame() {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  RunningGame(const RunningGame&) = delete;
  RunningGame& operator=(const RunningGame&) = delete;

  // Whether it still runs.
  bool running() const { return pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0; }

  pid_t pid = -1;
};

// The whole screen into the build folder, as a player would see it.
inline bool screenshot(const std::string& name) {
  const std::string path = std::filesystem::current_path().string() + "/" + name;
  return quarl::test::runCommand("import -window root '" + path + "'") == 0;
}

}  // namespace game::test

// Words the engine's and the game's enums and types use too.
#undef None
#undef Bool
#undef Status
#undef True
#undef False
#undef Success
#undef Always
#undef Above
#undef Below
