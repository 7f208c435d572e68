// Starts Xvfb and jwm for the display tests and stops them at exit. Xlib stays in this file:
// its macros (None, Status, True) would clash with the engine's names elsewhere.
#include "tests/platform/os/XSession.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "engine/core/OsUtils.h"
#include "tests/support/TestSupport.h"

// The spawned Xvfb and jwm get this environment, so jwm inherits the DISPLAY that startServer
// sets.
extern char** environ;

namespace quarl::test {

namespace {

// Ends a child with SIGTERM and reaps it. A pid of zero or less means none was started, and the
// guard keeps kill from signalling the whole process group (0) or every process (-1).
void stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
}

// A zero exit status from the shell's command -v means the program was found on PATH.
bool onPath(const char* program) { return runCommand(std::string("command -v ") + program + " >/dev/null 2>&1") == 0; }

// Opens a fresh connection on each call, so the polling in startWindowManager sees the root's
// current property. With only_if_exists set, XInternAtom gives None while no client has named the
// atom, so no property request is made.
bool windowManagerRunning() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  // A manager announces itself on the root window.
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  bool found = false;
  if (check != None) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                           &after, &data) == Success) {
      // Counts as running only when exactly one window id came back.
      found = count == 1;
      if (data) XFree(data);
    }
  }
  XCloseDisplay(display);
  return found;
}

// Written by requestScreenSize and read once by startServer when the Session is first built, so
// later requests have no effect.
std::string& screenSize() {
  static std::string size = "1366x768";
  return size;
}

// Zero means no panel; startWindowManager reads it both for the config and for the wait.
int& panelHeight() {
  static int height = 0;
  return height;
}

// The usable area's height, or -1 while the manager tells none.
int workAreaHeight() {
  XRect area;
  return xWorkArea(area) ? area.height : -1;
}

// The one instance is built on first use by ensureDisplay, ownsDisplay or ensureWindowManager. It
// is destroyed at process exit, stopping whatever it spawned.
class Session {
public:
  static Session& instance() {
    static Session session;
    return session;
  }

  // True when this process runs its own server or was given a non-empty DISPLAY.
  bool displayReady = false;
  bool ownServer = false;
  // Set by ensureWindowManager after a successful start.
  bool windowManagerReady = false;

  // Writes a jwm config into the temp dir, spawns jwm, then polls for up to 400 × 25 ms = 10 s.
  // With a 768-pixel screen and a 40-pixel panel, it waits until the work area is 728 high.
  bool startWindowManager() {
    if (!onPath("jwm")) return false;
    // No panel or tray unless asked for: the whole screen belongs to the test's windows.
    const std::string configFile = config.file("jwmrc");
    std::string rc = "<?xml version=\"1.0\"?>\n<JWM><FocusModel>click</FocusModel>";
    if (panelHeight() > 0)
      rc += "<Tray x=\"0\" y=\"-1\" height=\"" + std::to_string(panelHeight()) + "\" autohide=\"off\"><Spacer/></Tray>";
    rc += "</JWM>\n";
    if (!writeFileBytes(configFile, rc)) return false;
    // Read before jwm starts. If the display cannot be opened it stays 0, no work area can match,
    // and a panel request then times out.
    int screenHeight = 0;
    if (Display* display = XOpenDisplay(nullptr)) {
      screenHeight = DisplayHeight(display, DefaultScreen(display));
      XCloseDisplay(display);
    }
    const char* arguments[] = {"jwm", "-f", configFile.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 2 in the child is /dev/null, so jwm's messages stay out of the test output.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int error =
        posix_spawnp(&windowManagerPid, "jwm", &actions, nullptr, const_cast<char**>(arguments), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
      // Zeroed so the destructor's stop skips it.
      windowManagerPid = 0;
      return false;
    }
    for (int attempt = 0; attempt < 400; ++attempt) {
      const bool panelDone = panelHeight() <= 0 || workAreaHeight() == screenHeight - panelHeight();
      if (windowManagerRunning() && panelDone) return true;
      sleepMilliseconds(25);
    }
    return false;
  }

private:
  // DISPLAY is read before startServer, which overwrites it; the given value is only a fallback
  // when no Xvfb could start.
  Session() {
    const char* given = std::getenv("DISPLAY");
    ownServer = startServer();
    displayReady = ownServer || (given && *given);
  }

  // The manager is stopped before the server it is connected to.
  ~Session() {
    stop(windowManagerPid);
    stop(serverPid);
  }

  // With -displayfd, Xvfb chooses a free display number and writes it to the pipe's write end.
  bool startServer() {
    if (!onPath("Xvfb")) return false;
    int ready[2];
    if (pipe(ready) != 0) return false;
    const std::string fd = std::to_string(ready[1]);
    const std::string screen = screenSize() + "x24";
    const char* arguments[] = {"Xvfb",      "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
                               "-nolisten", "tcp",        "-noreset", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child does not need the read end, so it is closed there.
    posix_spawn_file_actions_addclose(&actions, ready[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int error = posix_spawnp(&serverPid, "Xvfb", &actions, nullptr, const_cast<char**>(arguments), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end right after the spawn. Once Xvfb exits or closes the pipe,
    // read returns 0 rather than blocking forever.
    close(ready[1]);
    if (error != 0) {
      serverPid = 0;
      close(ready[0]);
      return false;
    }
    // The server writes its display number once it accepts connections.
    std::string number;
    char c = 0;
    while (read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    close(ready[0]);
    // Nothing was written: the server never came up.
    if (number.empty()) {
      stop(serverPid);
      serverPid = 0;
      return false;
    }
    // Overwrites DISPLAY, so later XOpenDisplay(nullptr) calls and spawned jwm and xdotool all
    // reach this server.
    setenv("DISPLAY", (":" + number).c_str(), 1);
    return true;
  }

  pid_t serverPid = 0;
  pid_t windowManagerPid = 0;
  // Holds the jwmrc written by startWindowManager.
  TempDir config;
};

}  // namespace

// Xlib ends the process on any protocol error, and a window a test found in the tree can be gone
// by its next request (the program under test remakes its window when its driver changes): such a
// request then just fails, as the tests' reads of windows expect.
static int ignoreProtocolError(Display*, XErrorEvent*) { return 0; }

bool ensureDisplay() {
  // The static initialiser installs the handler once, on the first call, before the Session may
  // start a server.
  static const bool tolerant = (XSetErrorHandler(&ignoreProtocolError), true);
  (void)tolerant;
  return Session::instance().displayReady;
}

bool ownsDisplay() { return Session::instance().ownServer; }

// For example, (1024, 600) gives "1024x600", and startServer turns it into "1024x600x24".
void requestScreenSize(int width, int height) { screenSize() = std::to_string(width) + "x" + std::to_string(height); }

void requestBottomPanel(int height) { panelHeight() = height; }

// A failed start leaves windowManagerReady false, so the next call tries to start jwm again.
bool ensureWindowManager() {
  Session& session = Session::instance();
  if (!session.displayReady) return false;
  if (!session.windowManagerReady) session.windowManagerReady = session.startWindowManager();
  return session.windowManagerReady;
}

// xdotool's output is discarded; only the status from runCommand is returned.
int xdotool(const std::string& arguments) { return runCommand("xdotool " + arguments + " >/dev/null 2>&1"); }

// Opens a connection of its own for each call; window 0 is refused without a request.
bool xWindowSize(unsigned long window, unsigned& width, unsigned& height) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  // An id that names no window is an X error, reported to this handler and not fatal.
  XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  XWindowAttributes attributes{};
  const bool found = window != 0 && XGetWindowAttributes(display, window, &attributes) != 0;
  // The round trip delivers any error from the request to the temporary handler before the
  // previous one comes back.
  XSync(display, False);
  XSetErrorHandler(previous);
  XCloseDisplay(display);
  if (!found) return false;
  width = static_cast<unsigned>(attributes.width);
  height = static_cast<unsigned>(attributes.height);
  return true;
}

namespace {

// Up to count longs of a property of the window; empty when it has none.
std::vector<long> longProperty(Display* display, Window window, const char* name, Atom type, long count) {
  std::vector<long> values;
  Atom actual = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, count, False, type, &actual, &format,
                         &items, &after, &data) == Success &&
      data && format == 32) {
    const long* longs = reinterpret_cast<const long*>(data);
    values.assign(longs, longs + items);
  }
  if (data) XFree(data);
  return values;
}

}  // namespace

// Only viewable windows are read, since XGetImage fails on unmapped ones. The mask keeps the low
// 24 bits: 0xFF336699 becomes 0x336699.
bool xWindowPixel(unsigned long window, int x, int y, unsigned long& rgb) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  XWindowAttributes attributes{};
  bool found = window != 0 && XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
  if (found) {
    XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    found = image != nullptr;
    if (image) {
      rgb = XGetPixel(image, 0, 0) & 0xFFFFFFul;
      XDestroyImage(image);
    }
  }
  XSync(display, False);
  XCloseDisplay(display);
  return found;
}

// Takes the first four values, which give x, y, width and height; fewer than four means no answer.
bool xWorkArea(XRect& area) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  const std::vector<long> values = longProperty(display, DefaultRootWindow(display), "_NET_WORKAREA", XA_CARDINAL, 4);
  XCloseDisplay(display);
  if (values.size() < 4) return false;
  area = XRect{int(values[0]), int(values[1]), int(values[2]), int(values[3])};
  return true;
}

// XTranslateCoordinates gives the window's origin on the root. A window at (100, 50), 300 × 200,
// with extents 2, 2, 20, 2 has the frame (98, 30, 304, 222).
bool xFrameRect(unsigned long window, XRect& frame, bool* extentsKnown) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  XWindowAttributes attributes{};
  int x = 0, y = 0;
  Window child = 0;
  bool found = window != 0 && XGetWindowAttributes(display, window, &attributes) != 0 &&
               XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
  // left, right, top, bottom
  const std::vector<long> extents = found ? longProperty(display, window, "_NET_FRAME_EXTENTS", XA_CARDINAL, 4)
                                          : std::vector<long>();
  XSync(display, False);
  XCloseDisplay(display);
  if (!found) return false;
  const bool known = extents.size() == 4;
  if (extentsKnown) *extentsKnown = known;
  const long left = known ? extents[0] : 0, right = known ? extents[1] : 0;
  const long top = known ? extents[2] : 0, bottom = known ? extents[3] : 0;
  frame = XRect{int(x - left), int(y - top), int(attributes.width + left + right),
                int(attributes.height + top + bottom)};
  return true;
}

// SubstructureNotify on the root reports creation, map, unmap and configure of the root's
// children. The XSync puts the selection in force before the constructor returns. If no connection
// opens, display stays null and ready() is false.
XWindowRecorder::XWindowRecorder() {
  Display* own = XOpenDisplay(nullptr);
  if (!own) return;
  display = own;
  XSelectInput(own, DefaultRootWindow(own), SubstructureNotifyMask);
  XSync(own, False);
}

XWindowRecorder::~XWindowRecorder() {
  if (display) XCloseDisplay(static_cast<Display*>(display));
}

void XWindowRecorder::watch(unsigned long window) {
  Display* own = static_cast<Display*>(display);
  if (!own) return;
  // Selected before the size is read: no change falls between the two.
  XSelectInput(own, window, StructureNotifyMask);
  watched.push_back(window);
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(own, window, &attributes))
    seen.push_back({Kind::Configure, window, attributes.width, attributes.height});
}

// XSync queues everything the server sent before it, and XPending then lets the loop drain the
// queue without blocking.
void XWindowRecorder::take() {
  Display* own = static_cast<Display*>(display);
  if (!own) return;
  XSync(own, False);
  while (XPending(own) > 0) {
    XEvent event;
    XNextEvent(own, &event);
    switch (event.type) {
      // Every child of the root made since the constructor, used by isNew.
      case CreateNotify: created.push_back(event.xcreatewindow.window); break;
      case MapNotify:
        // A watched window below the root hears of it twice: kept once, from its own notice.
        // Of the others, only those made since the recording began.
        if (event.xmap.event == event.xmap.window ||
            (!isWatched(event.xmap.window) && isNew(event.xmap.window)))
          seen.push_back({Kind::Map, event.xmap.window, 0, 0});
        break;
      case UnmapNotify:
        if (event.xunmap.event == event.xunmap.window ||
            (!isWatched(event.xunmap.window) && isNew(event.xunmap.window)))
          seen.push_back({Kind::Unmap, event.xunmap.window, 0, 0});
        break;
      case ConfigureNotify:
        // Only the window's own StructureNotify notice is kept. The root's notice for the same
        // change would duplicate it, and root notices for unwatched windows are ignored.
        if (event.xconfigure.event == event.xconfigure.window)
          seen.push_back({Kind::Configure, event.xconfigure.window, event.xconfigure.width, event.xconfigure.height});
        break;
      default: break;
    }
  }
}

bool XWindowRecorder::isNew(unsigned long window) const {
  for (unsigned long w : created)
    if (w == window) return true;
  return false;
}

bool XWindowRecorder::isWatched(unsigned long window) const {
  for (unsigned long w : watched)
    if (w == window) return true;
  return false;
}

// Filtering keeps the order of seen.
std::vector<XWindowRecorder::Change> XWindowRecorder::of(unsigned long window) const {
  std::vector<Change> result;
  for (const Change& change : seen)
    if (change.window == window) result.push_back(change);
  return result;
}

XScreenWatch::XScreenWatch(std::vector<Point> points)
    : points(std::move(points)), seen(this->points.size()), last(this->points.size()) {
  display = XOpenDisplay(nullptr);
  // Started last, once every member exists. Without a connection no thread runs.
  if (display) reader = std::thread([this] { run(); });
}

// stopAfter(0) ends the loop after the current round. The thread is joined before the connection
// it uses is closed.
XScreenWatch::~XScreenWatch() {
  stopAfter(0);
  if (reader.joinable()) reader.join();
  if (display) XCloseDisplay(static_cast<Display*>(display));
}

// The bound is re-read every round; the default ~0ul keeps the loop going until stopAfter lowers
// it. Pixels are read from the root, so whatever window covers a point is seen.
void XScreenWatch::run() {
  auto* x = static_cast<Display*>(display);
  const ::Window root = DefaultRootWindow(x);
  for (unsigned long round = 0; round < stopAt.load(); ++round) {
    for (size_t i = 0; i < points.size(); ++i) {
      XImage* image = XGetImage(x, root, points[i].x, points[i].y, 1, 1, AllPlanes, ZPixmap);
      if (!image) continue;
      const unsigned long rgb = XGetPixel(image, 0, 0) & 0xFFFFFFul;
      XDestroyImage(image);
      // Red, red, blue, red is recorded as red, blue, red.
      if (seen[i].empty() || seen[i].back() != rgb) seen[i].push_back(rgb);
      last[i].store(rgb);
    }
    // Stored after all points of the round, so started() means each point was read once.
    rounds.store(round + 1);
  }
}

bool XScreenWatch::allShow(const std::vector<unsigned long>& rgb) const {
  if (!started() || rgb.size() != last.size()) return false;
  for (size_t i = 0; i < last.size(); ++i)
    if (last[i].load() != rgb[i]) return false;
  return true;
}

// stopAt is only lowered, never raised. With rounds at 10 and readings 3, the loop ends once
// rounds reaches 13; the round under way counts. A nonzero count waits by joining the thread.
void XScreenWatch::stopAfter(unsigned readings) {
  const unsigned long until = rounds.load() + readings;
  if (until < stopAt.load()) stopAt.store(until);
  if (readings == 0 || !reader.joinable()) return;
  reader.join();
}

}  // namespace quarl::test
