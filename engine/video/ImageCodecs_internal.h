// Internal to the image codecs: the checks every decoder makes on sizes read from a file
// before taking memory, their error lines, and format conversion with a fallback for the
// pairs the blitter has no kernel for.
#pragma once

#include "engine/core/ContentKey.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/video/ColorFormat.h"

namespace quarl::video {

class CImage;

// Log the file name with the text before or after it as an error.
void logCodecError(const char* text, const stringw& fileName);
void logCodecError(const stringw& fileName, const char* text);

// Sizes come from outside: a zero side, or a side or byte count above CImage's limits, is
// refused with an error naming the file, before anything is allocated.
bool checkDecodedImageSize(ColorFormat format, u64 width, u64 height, const stringw& fileName);

// A new image of the same size in format, carrying key. The blitter converts where it has a
// kernel; other pairs go pixel by pixel through SColor, so the result is never left blank.
CImage* convertImage(const CImage* source, ColorFormat format, const ContentKey& key);

// Little-endian fields of on-disk records, read byte by byte.
inline u16 readLE16(const u8* p) { return static_cast<u16>(p[0] | (p[1] << 8)); }
inline u32 readLE32(const u8* p) {
  return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) |
         (static_cast<u32>(p[3]) << 24);
}
inline void writeLE16(u8* p, u16 v) {
  p[0] = static_cast<u8>(v);
  p[1] = static_cast<u8>(v >> 8);
}
inline void writeLE32(u8* p, u32 v) {
  p[0] = static_cast<u8>(v);
  p[1] = static_cast<u8>(v >> 8);
  p[2] = static_cast<u8>(v >> 16);
  p[3] = static_cast<u8>(v >> 24);
}

}  // namespace quarl::video
