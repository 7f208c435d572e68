// Pixel-run conversions for raw buffers: between the five colour formats (locked textures,
// CImage::copyToBuffer) and to the byte layouts the image writers and loaders need. Buffers
// may be unaligned; 16- and 32-bit pixels are little-endian words.
#pragma once

#include "engine/core/Types.h"
#include "engine/video/ColorFormat.h"

namespace quarl::video {

class CColorConverter {
public:
  CColorConverter() = delete;

  // count pixels from source to target. Any format to itself is a copy; A4R4G4B4 converts
  // only from A8R8G8B8 and to itself; an unsupported pair writes nothing.
  static void convertPixels(const void* source, ColorFormat sourceFormat, u32 count, void* target,
                            ColorFormat targetFormat);

  // --- runs of n pixels by name of source and target layout. B8G8R8 is bytes blue, green, red;
  // R8G8B8A8, A8B8G8R8, R5G5B5A1, R4G4B4A4 and B5G6R5 are words like their A-first cousins.
  static void convertA1R5G5B5ToR8G8B8(const void* source, u32 n, void* target);
  static void convertA1R5G5B5ToB8G8R8(const void* source, u32 n, void* target);
  static void convertA1R5G5B5ToA8R8G8B8(const void* source, u32 n, void* target);
  static void convertA1R5G5B5ToR5G6B5(const void* source, u32 n, void* target);
  static void convertA1R5G5B5ToR5G5B5A1(const void* source, u32 n, void* target);
  static void convertA4R4G4B4ToR4G4B4A4(const void* source, u32 n, void* target);
  static void convertR5G6B5ToR8G8B8(const void* source, u32 n, void* target);
  static void convertR5G6B5ToB8G8R8(const void* source, u32 n, void* target);
  static void convertR5G6B5ToA8R8G8B8(const void* source, u32 n, void* target);
  static void convertR5G6B5ToA1R5G5B5(const void* source, u32 n, void* target);
  static void convertR5G6B5ToB5G6R5(const void* source, u32 n, void* target);
  static void convertR8G8B8ToA8R8G8B8(const void* source, u32 n, void* target);
  static void convertR8G8B8ToA1R5G5B5(const void* source, u32 n, void* target);
  static void convertR8G8B8ToR5G6B5(const void* source, u32 n, void* target);
  static void convertR8G8B8ToB8G8R8(const void* source, u32 n, void* target);
  static void convertB8G8R8ToA8R8G8B8(const void* source, u32 n, void* target);
  static void convertA8R8G8B8ToR8G8B8(const void* source, u32 n, void* target);
  static void convertA8R8G8B8ToB8G8R8(const void* source, u32 n, void* target);
  static void convertA8R8G8B8ToA1R5G5B5(const void* source, u32 n, void* target);
  static void convertA8R8G8B8ToA4R4G4B4(const void* source, u32 n, void* target);
  static void convertA8R8G8B8ToR5G6B5(const void* source, u32 n, void* target);
  static void convertA8R8G8B8ToA8B8G8R8(const void* source, u32 n, void* target);
  static void convertA8R8G8B8ToR8G8B8A8(const void* source, u32 n, void* target);
  static void convertA8R8G8B8ToR3G3B2(const void* source, u32 n, void* target);

  // --- whole images of width x height. Source rows are followed by linePad extra bytes; the
  // target is packed. With flip the first source row becomes the last target row.

  // One bit per pixel, most significant bit first, each row starting on a byte: set bits give
  // 0xFFFF, clear bits 0x8000.
  static void convert1BitTo16Bit(const void* source, void* target, u32 width, u32 height, u32 linePad, bool flip);
  // Palette indices (4 bits: high nibble first; or 8 bits) through A8R8G8B8 palette entries to
  // opaque A1R5G5B5.
  static void convert4BitTo16Bit(const void* source, void* target, u32 width, u32 height, const u32* palette,
                                 u32 linePad, bool flip);
  static void convert8BitTo16Bit(const void* source, void* target, u32 width, u32 height, const u32* palette,
                                 u32 linePad, bool flip);
  static void convert16BitTo16Bit(const void* source, void* target, u32 width, u32 height, u32 linePad, bool flip);
  // Three bytes per pixel, optionally with the first and third byte swapped.
  static void convert24BitTo24Bit(const void* source, void* target, u32 width, u32 height, u32 linePad, bool flip,
                                  bool swapRedBlue);
  static void convert32BitTo32Bit(const void* source, void* target, u32 width, u32 height, u32 linePad, bool flip);
  // A1R5G5B5 image of currentWidth x currentHeight into a packed A8R8G8B8 image of newWidth x
  // newHeight, nearest sampling.
  static void convert16BitToA8R8G8B8AndResize(const void* source, void* target, u32 newWidth, u32 newHeight,
                                              u32 currentWidth, u32 currentHeight);

  // --- in-place swaps over width x height pixels, rows pitch bytes apart.
  static void swapA1R5G5B5ToR5G5B5A1(void* pixels, u32 width, u32 height, u32 pitch);
  static void swapA4R4G4B4ToR4G4B4A4(void* pixels, u32 width, u32 height, u32 pitch);
  static void swapR5G6B5ToB5G6R5(void* pixels, u32 width, u32 height, u32 pitch);
  static void swapR8G8B8ToB8G8R8(void* pixels, u32 width, u32 height, u32 pitch);
  static void swapA8R8G8B8ToA8B8G8R8(void* pixels, u32 width, u32 height, u32 pitch);
};

}  // namespace quarl::video
