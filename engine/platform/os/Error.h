// Why the platform layer's last failing call failed, as text for the caller's log line.
// The layer itself never logs: the device and the drivers decide what a failure means.
#pragma once

namespace quarl::os {

// The reason given by the most recent failure on the calling thread; empty when none.
const char* lastError();

}  // namespace quarl::os
