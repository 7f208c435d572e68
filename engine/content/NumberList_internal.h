// The number lists of atlas and font files ("10,20,64,32", "2 3"): each number starts at a '-'
// or a digit, anything else separates; numbers that are missing read as 0.
#pragma once

#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace quarl::content {

// Fills out[0..count) from text; never reads past the text's end.
inline void parseNumberList(const stringw& text, f32* out, u32 count) {
  const wchar* p = text.c_str();
  for (u32 i = 0; i < count; ++i) {
    out[i] = 0.0f;
    while (*p && *p != u'-' && (*p < u'0' || *p > u'9')) ++p;
    if (!*p) continue;
    // Always moves on: a number starts with '-' or a digit, and both are consumed.
    p = parseFloat(p, out[i]);
  }
}

}  // namespace quarl::content
