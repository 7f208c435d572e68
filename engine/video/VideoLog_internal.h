// The video drivers' one-line log calls.
#pragma once

#include "engine/core/Logger.h"
#include "engine/core/Types.h"

namespace quarl::video {

inline void logLine(const char* text, s32 level) { CLogger::getInstance()->log(text, level); }

inline void logError(const char* text) { CLogger::getInstance()->log(text, ELL_ERROR); }

}  // namespace quarl::video
