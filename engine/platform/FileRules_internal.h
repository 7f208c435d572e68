// Small rules the file and path sources of the platform library share: which characters
// separate path segments, and the largest size a file may reach (positions are 32-bit).
#pragma once

#include "engine/core/Types.h"

namespace quarl::io {

inline bool isSeparator(wchar c) { return c == u'/' || c == u'\\'; }

inline constexpr s64 maxFileSize = 0x7FFFFFFF;

}  // namespace quarl::io
