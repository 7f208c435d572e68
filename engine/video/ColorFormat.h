// The engine's five pixel formats, their sizes and masks, and the one-pixel conversions to and
// from SColor that images, the blitter and the codecs share. 16- and 32-bit pixels are
// little-endian words; R8G8B8 is three bytes red, green, blue.
#pragma once

#include <bit>
#include <cstring>

#include "engine/core/Color.h"
#include "engine/core/Types.h"

namespace quarl::video {

static_assert(std::endian::native == std::endian::little, "pixel words are stored little-endian");

// Codes are stored in files and compared as numbers; other codes (a driver's depth format)
// may travel in a ColorFormat and then have no bits.
enum ColorFormat : s32 {
  ECF_A1R5G5B5 = 0,
  ECF_A4R4G4B4 = 1,
  ECF_R5G6B5 = 2,
  ECF_R8G8B8 = 3,
  ECF_A8R8G8B8 = 4,
};

constexpr bool isKnownColorFormat(ColorFormat format) { return format >= ECF_A1R5G5B5 && format <= ECF_A8R8G8B8; }

constexpr u32 getBitsPerPixel(ColorFormat format) {
  switch (format) {
    case ECF_A1R5G5B5:
    case ECF_A4R4G4B4:
    case ECF_R5G6B5:
      return 16;
    case ECF_R8G8B8:
      return 24;
    case ECF_A8R8G8B8:
      return 32;
  }
  return 0;
}

constexpr u32 getBytesPerPixel(ColorFormat format) { return getBitsPerPixel(format) / 8; }

// Channel masks of a pixel word. R8G8B8 reports the A8R8G8B8 masks without alpha.
struct ColorMasks {
  u32 red;
  u32 green;
  u32 blue;
  u32 alpha;
};

constexpr ColorMasks getColorMasks(ColorFormat format) {
  switch (format) {
    case ECF_A1R5G5B5:
      return {0x7C00, 0x03E0, 0x001F, 0x8000};
    case ECF_A4R4G4B4:
      return {0x0F00, 0x00F0, 0x000F, 0xF000};
    case ECF_R5G6B5:
      return {0xF800, 0x07E0, 0x001F, 0};
    case ECF_R8G8B8:
      return {0x00FF0000, 0x0000FF00, 0x000000FF, 0};
    case ECF_A8R8G8B8:
      return {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
  }
  return {0, 0, 0, 0};
}

// --- unaligned loads and stores: caller buffers (locked textures, file data) need not be
// aligned, and memcpy compiles to a plain move.

inline u16 loadU16(const void* p) {
  u16 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline u32 loadU32(const void* p) {
  u32 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline void storeU16(void* p, u16 v) { std::memcpy(p, &v, sizeof v); }
inline void storeU32(void* p, u32 v) { std::memcpy(p, &v, sizeof v); }

// --- SColor (A8R8G8B8 word) to the smaller formats: keep each channel's top bits.

constexpr u16 argbToA1R5G5B5(u32 argb) {
  return static_cast<u16>(((argb >> 16) & 0x8000) | ((argb >> 9) & 0x7C00) | ((argb >> 6) & 0x03E0) |
                          ((argb >> 3) & 0x001F));
}

constexpr u16 argbToA4R4G4B4(u32 argb) {
  return static_cast<u16>(((argb >> 16) & 0xF000) | ((argb >> 12) & 0x0F00) | ((argb >> 8) & 0x00F0) |
                          ((argb >> 4) & 0x000F));
}

constexpr u16 argbToR5G6B5(u32 argb) {
  return static_cast<u16>(((argb >> 8) & 0xF800) | ((argb >> 5) & 0x07E0) | ((argb >> 3) & 0x001F));
}

// --- the smaller formats back to an A8R8G8B8 word.

// Five bits spread over eight by repeating the top bits, so 31 becomes 255.
constexpr u32 expand5(u32 x) { return (x << 3) | (x >> 2); }

constexpr u32 a1r5g5b5ToArgb(u16 p) {
  const u32 a = (p & 0x8000) ? 0xFFu : 0u;
  return a << 24 | expand5((p >> 10) & 0x1F) << 16 | expand5((p >> 5) & 0x1F) << 8 | expand5(p & 0x1F);
}

// Low bits stay zero: 15 becomes 240.
constexpr u32 a4r4g4b4ToArgb(u16 p) {
  return static_cast<u32>((p >> 12) & 0xF) << 28 | static_cast<u32>((p >> 8) & 0xF) << 20 |
         static_cast<u32>((p >> 4) & 0xF) << 12 | static_cast<u32>(p & 0xF) << 4;
}

// Opaque; low bits stay zero: all ones gives 248, 252, 248.
constexpr u32 r5g6b5ToArgb(u16 p) {
  return 0xFF000000u | static_cast<u32>((p >> 11) & 0x1F) << 19 | static_cast<u32>((p >> 5) & 0x3F) << 10 |
         static_cast<u32>(p & 0x1F) << 3;
}

// --- between the 16-bit formats.

// Green drops its lowest bit; the pixel becomes opaque.
constexpr u16 r5g6b5ToA1R5G5B5(u16 p) { return static_cast<u16>(0x8000 | ((p & 0xFFC0) >> 1) | (p & 0x001F)); }

// Red and green move up a bit (green's new lowest bit 0); alpha is dropped.
constexpr u16 a1r5g5b5ToR5G6B5(u16 p) { return static_cast<u16>(((p & 0x7FE0) << 1) | (p & 0x001F)); }

// --- R8G8B8 memory: bytes red, green, blue.

inline u32 loadR8G8B8(const u8* p) {
  return 0xFF000000u | static_cast<u32>(p[0]) << 16 | static_cast<u32>(p[1]) << 8 | static_cast<u32>(p[2]);
}

inline void storeR8G8B8(u8* p, u32 argb) {
  p[0] = static_cast<u8>(argb >> 16);
  p[1] = static_cast<u8>(argb >> 8);
  p[2] = static_cast<u8>(argb);
}

// --- one pixel of any format in memory.

// 0 for a format without bits.
inline SColor readPixel(const void* pixel, ColorFormat format) {
  switch (format) {
    case ECF_A1R5G5B5:
      return SColor(a1r5g5b5ToArgb(loadU16(pixel)));
    case ECF_A4R4G4B4:
      return SColor(a4r4g4b4ToArgb(loadU16(pixel)));
    case ECF_R5G6B5:
      return SColor(r5g6b5ToArgb(loadU16(pixel)));
    case ECF_R8G8B8:
      return SColor(loadR8G8B8(static_cast<const u8*>(pixel)));
    case ECF_A8R8G8B8:
      return SColor(loadU32(pixel));
  }
  return SColor(0);
}

// Writes nothing for a format without bits.
inline void writePixel(void* pixel, ColorFormat format, SColor color) {
  switch (format) {
    case ECF_A1R5G5B5:
      storeU16(pixel, argbToA1R5G5B5(color.value));
      break;
    case ECF_A4R4G4B4:
      storeU16(pixel, argbToA4R4G4B4(color.value));
      break;
    case ECF_R5G6B5:
      storeU16(pixel, argbToR5G6B5(color.value));
      break;
    case ECF_R8G8B8:
      storeR8G8B8(static_cast<u8*>(pixel), color.value);
      break;
    case ECF_A8R8G8B8:
      storeU32(pixel, color.value);
      break;
  }
}

}  // namespace quarl::video
