// Shared use of SDL's video subsystem by the window, display, clipboard and GL parts of the
// layer. SDL counts initialisations, so each user holds one reference for as long as it
// needs the display connection; once made, the connection stays open until the process ends.
#pragma once

#include <SDL.h>

#include "engine/core/Types.h"

namespace quarl::os::detail {

// Sets the layer's hints (first time only) and starts the video subsystem; false, with
// lastError() set, when there is no display to talk to.
bool acquireVideo();
void releaseVideo();

// The user-event type that wakes a blocked event wait; registered on first use.
u32 wakeEventType();

}  // namespace quarl::os::detail
