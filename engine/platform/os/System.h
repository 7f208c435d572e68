// Facts about and services of the operating system: its name and version, the processor
// clock, memory, the clipboard and opening web addresses in the user's browser.
#pragma once

#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace quarl::os {

// The kernel's name, release, build and machine, as uname gives them, separated by spaces
// (for example "Linux 6.1.0-18-amd64 #1 SMP ... x86_64"); empty when they cannot be read.
stringw operatingSystemVersion();

// The first processor's highest clock (its current clock where the highest is not known), in
// MHz. False when neither can be read. mhz may be null.
bool processorSpeedMHz(u32* mhz);

// The processors this process may run on (its affinity mask, as taskset sets it); at least 1.
u32 processorsAvailable();

// Physical memory and the memory available to programs, in KiB. Either may be null.
bool systemMemory(u32* totalKiB, u32* availableKiB);

// Puts the text on the clipboard; an empty text does nothing. False when there is no display.
// On X11 the content is served by this process for as long as it runs.
bool copyToClipboard(const stringw& text);
// The clipboard's text; empty when there is none or no display.
stringw textFromClipboard();

// Whether openURL would accept the address: "http://" or "https://" (any case) followed by a
// host, and nothing but printable ASCII (no spaces, no control characters).
bool isOpenableURL(const char* url);
// Hands an acceptable address to the desktop's opener (xdg-open, started directly with the
// address as its one argument, never through a shell). False when the address is refused or
// the opener cannot be started; true says nothing about the browser.
bool openURL(const char* url);

// Tells the C library to keep the memory the process frees for its next allocations instead
// of handing it back to the kernel at once: a page the kernel hands out again is faulted in
// (and cleared) on its first touch, and the GL library frees and allocates its per-frame
// buffers every frame. Blocks from 32 MiB on are still mapped and unmapped on their own. Every
// thread then allocates from the one heap, whose next 128 MiB are taken at once (address space
// only) with huge pages asked for, so fresh memory is faulted in 2 MiB at a time.
void keepFreedMemoryForReuse();

// Hands every page of the heap's freed memory back to the kernel, whatever keepFreedMemoryForReuse
// keeps: for the moments after much is dropped at once (a driver's start-up objects, a scene's
// content), never per frame, as the next allocations fault their pages in again.
void returnFreedMemory();

// True once for each request to end the process that the system sent since the last call
// (SIGTERM or SIGINT, which SDL turns into a quit event). Only a program without a window
// asks: a window's own event loop reads these requests as close requests.
bool takeQuitRequest();

}  // namespace quarl::os
