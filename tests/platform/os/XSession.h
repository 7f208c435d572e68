// A private X server for the tests that open windows. Input sent with xdotool moves the one
// pointer of a server and a window manager changes every window on it, so these tests never
// share a server with other test programs: each process starts its own Xvfb when it can, and
// falls back to the DISPLAY it was given.
#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace quarl::test {

// The process's display, started on first use (DISPLAY then names it). False when there is
// none at all.
bool ensureDisplay();

// Whether the display is this process's own Xvfb (1366 x 768 at 24 bits unless asked for
// another size), not the one given.
bool ownsDisplay();

// The size of the Xvfb screen this process starts; only before the first ensureDisplay.
void requestScreenSize(int width, int height);

// A panel of this height along the screen's bottom edge, as a desktop's task bar: windows are
// to keep out of it. Only before the first ensureWindowManager.
void requestBottomPanel(int height);

// Starts jwm on the display (once); false when jwm is missing or never took over (or, with a
// panel asked for, never told the usable area without it).
bool ensureWindowManager();

// Runs xdotool with the given arguments on the display; its exit status.
int xdotool(const std::string& arguments);

// The size of the X window with the id, as the server has it; false when the id names none.
bool xWindowSize(unsigned long window, unsigned& width, unsigned& height);

// The colour (0xRRGGBB) the server shows at a point of the window; false when the id names no
// viewable window.
bool xWindowPixel(unsigned long window, int x, int y, unsigned long& rgb);

struct XRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const XRect&) const = default;
};

// The area the window manager leaves to windows (_NET_WORKAREA); false when it tells none.
bool xWorkArea(XRect& area);

// The window's whole frame on the screen: its area on the root grown by the frame the manager
// reports (_NET_FRAME_EXTENTS, none when it reports none); false when the id names no window.
bool xFrameRect(unsigned long window, XRect& frame, bool* extentsKnown = nullptr);

// What the server did to windows, from the recorder's making on: every top-level window made
// since then and mapped (a manager's frame included), and, for the windows watched, each map
// and each new size.
class XWindowRecorder {
public:
  enum class Kind { Map, Unmap, Configure };
  struct Change {
    Kind kind;
    unsigned long window;
    int width, height;
  };

  XWindowRecorder();
  ~XWindowRecorder();
  XWindowRecorder(const XWindowRecorder&) = delete;
  XWindowRecorder& operator=(const XWindowRecorder&) = delete;

  bool ready() const { return display != nullptr; }
  // Follows the window from now on; its size now comes first, as a Configure.
  void watch(unsigned long window);
  // Takes what the server has sent by now (a round trip first).
  void take();
  const std::vector<Change>& changes() const { return seen; }
  // The changes of one window, in order.
  std::vector<Change> of(unsigned long window) const;

private:
  bool isWatched(unsigned long window) const;
  bool isNew(unsigned long window) const;

  void* display = nullptr;
  std::vector<unsigned long> watched;
  std::vector<unsigned long> created;
  std::vector<Change> seen;
};

// The colours the screen shows at a few points, read over a connection of its own on a thread
// of its own as fast as the server answers: each point's colours in the order they came, a
// colour noted again only after another one.
class XScreenWatch {
public:
  struct Point {
    int x, y;
  };
  explicit XScreenWatch(std::vector<Point> points);
  ~XScreenWatch();
  XScreenWatch(const XScreenWatch&) = delete;
  XScreenWatch& operator=(const XScreenWatch&) = delete;

  bool ready() const { return display != nullptr; }
  // True once every point has been read at least once.
  bool started() const { return rounds.load() > 0; }
  // Whether each point shows its colour at the last reading.
  bool allShow(const std::vector<unsigned long>& rgb) const;
  // Reads the points that many more times, then stops.
  void stopAfter(unsigned readings);
  const std::vector<std::vector<unsigned long>>& colours() const { return seen; }

private:
  void run();

  void* display = nullptr;
  std::vector<Point> points;
  std::vector<std::vector<unsigned long>> seen;
  std::vector<std::atomic<unsigned long>> last;
  std::atomic<unsigned long> rounds{0};
  std::atomic<unsigned long> stopAt{~0ul};
  std::thread reader;
};

}  // namespace quarl::test
