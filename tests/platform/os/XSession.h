// A private X server for the tests that open windows. Input sent with xdotool moves the one
// pointer of a server and a window manager changes every window on it, so these tests never
// share a server with other test programs: each process starts its own Xvfb when it can, and
// falls back to the DISPLAY it was given.
#pragma once

#include <string>

namespace quarl::test {

// The process's display, started on first use (DISPLAY then names it). False when there is
// none at all.
bool ensureDisplay();

// Whether the display is this process's own Xvfb (1366 x 768 at 24 bits unless asked for
// another size), not the one given.
bool ownsDisplay();

// The size of the Xvfb screen this process starts; only before the first ensureDisplay.
void requestScreenSize(int width, int height);

// Starts jwm on the display (once); false when jwm is missing or never took over.
bool ensureWindowManager();

// Runs xdotool with the given arguments on the display; its exit status.
int xdotool(const std::string& arguments);

// The size of the X window with the id, as the server has it; false when the id names none.
bool xWindowSize(unsigned long window, unsigned& width, unsigned& height);

}  // namespace quarl::test
