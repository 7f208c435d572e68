// Pixel-run conversions. Every run goes through one small per-pixel function, so each rule is
// written once; the loops are simple enough for the compiler to unroll.
#include "engine/video/ColorConverter.h"

#include <cstring>

namespace quarl::video {

namespace {

// Reads a pixel of In bytes and writes one of Out bytes, n times.
template <u32 In, u32 Out, typename Convert>
void convertRun(const void* source, u32 n, void* target, Convert convert) {
  // The run is packed on both sides: n pixels read n * In bytes and write n * Out bytes, so a
  // 2-to-4-byte run of 10 pixels reads 20 bytes and needs 40 bytes of target.
  const u8* in = static_cast<const u8*>(source);
  u8* out = static_cast<u8*>(target);
  for (u32 i = 0; i < n; ++i, in += In, out += Out) convert(in, out);
}

// Used to move the leading alpha byte to the end: 0xAARRGGBB rotated by 8 becomes 0xRRGGBBAA.
u32 rotateLeft32(u32 v, u32 bits) { return (v << bits) | (v >> (32 - bits)); }
// A rotation by 1 moves the A1R5G5B5 alpha bit from bit 15 to bit 0 (0x8000 becomes 0x0001); a
// rotation by 4 turns 0xF123 into 0x123F.
u16 rotateLeft16(u16 v, u32 bits) { return static_cast<u16>((v << bits) | (v >> (16 - bits))); }

// Each value is cut to its low byte, so callers can pass a shifted 32-bit word such as p >> 8 and
// get that byte.
void storeBytes(u8* out, u32 first, u32 second, u32 third) {
  out[0] = static_cast<u8>(first);
  out[1] = static_cast<u8>(second);
  out[2] = static_cast<u8>(third);
}

// Five-bit channels of an A1R5G5B5 word.
u32 red5(u16 p) { return (p >> 10) & 0x1F; }
// Green sits in bits 5..9 and blue in bits 0..4; the alpha bit 15 is read by none of these.
u32 green5(u16 p) { return (p >> 5) & 0x1F; }
u32 blue5(u16 p) { return p & 0x1F; }

// The writers want the bare five-bit value shifted up, without the low-bit fill of getPixel.
void a1r5g5b5ToBytes(const u8* in, u8* out, bool blueFirst) {
  const u16 p = loadU16(in);
  // Each channel is only shifted up, so full white 0xFFFF gives 248, 248, 248 rather than 255; the
  // alpha bit is dropped.
  const u32 r = red5(p) << 3, g = green5(p) << 3, b = blue5(p) << 3;
  // blueFirst picks the byte order, giving the B8G8R8 layout when true and R8G8B8 when false.
  blueFirst ? storeBytes(out, b, g, r) : storeBytes(out, r, g, b);
}

void r5g6b5ToBytes(const u8* in, u8* out, bool blueFirst) {
  const u16 p = loadU16(in);
  // Green has six bits and so shifts by 2: 0xFFFF gives 248, 252, 248.
  const u32 r = ((p >> 11) & 0x1F) << 3, g = ((p >> 5) & 0x3F) << 2, b = (p & 0x1F) << 3;
  blueFirst ? storeBytes(out, b, g, r) : storeBytes(out, r, g, b);
}

u16 r8g8b8ToA1R5G5B5(const u8* in) {
  // Each byte keeps its top five bits and alpha is always set: bytes 255, 128, 0 give 0x8000 |
  // 0x7C00 | 0x0200 = 0xFE00.
  return static_cast<u16>(0x8000 | (in[0] >> 3) << 10 | (in[1] >> 3) << 5 | (in[2] >> 3));
}

// Green keeps six bits, the others five, with no alpha: bytes 255, 255, 255 give 0xFFFF.
u16 r8g8b8ToR5G6B5(const u8* in) { return static_cast<u16>((in[0] >> 3) << 11 | (in[1] >> 2) << 5 | (in[2] >> 3)); }

// Palette entries are A8R8G8B8; the 16-bit result is always opaque.
u16 paletteToA1R5G5B5(u32 entry) { return static_cast<u16>(argbToA1R5G5B5(entry) | 0x8000); }

// The target row for source row y of height rows.
u8* targetRow(void* target, u32 y, u32 height, u32 rowBytes, bool flip) {
  // With flip, source row 0 of a 4-row image lands in target row 3 and row 3 in row 0.
  const u32 row = flip ? height - 1 - y : y;
  // The row index is widened to size_t before multiplying, so the byte offset is not computed in
  // 32 bits.
  return static_cast<u8*>(target) + static_cast<size_t>(row) * rowBytes;
}

// Calls swap(pixel) on width pixels of each of height rows.
template <u32 Bytes, typename Swap>
void swapArea(void* pixels, u32 width, u32 height, u32 pitch, Swap swap) {
  // Rows step by pitch, not by width * Bytes, so padding bytes at the end of each row are left
  // untouched.
  u8* row = static_cast<u8*>(pixels);
  for (u32 y = 0; y < height; ++y, row += pitch) {
    u8* p = row;
    for (u32 x = 0; x < width; ++x, p += Bytes) swap(p);
  }
}

}  // namespace

void CColorConverter::convertPixels(const void* source, ColorFormat sourceFormat, u32 count, void* target,
                                    ColorFormat targetFormat) {
  // Null buffers or a zero count write nothing.
  if (!source || !target || count == 0) return;
  if (sourceFormat == targetFormat) {
    // memmove lets source and target overlap for same-format copies; an unknown format writes
    // nothing, since its pixel size is not trusted.
    if (isKnownColorFormat(sourceFormat))
      std::memmove(target, source, static_cast<size_t>(count) * getBytesPerPixel(sourceFormat));
    return;
  }
  // Dispatch is on the source format first, then the target; every pair without a case falls to a
  // default that returns without writing, and same-format pairs never get here.
  switch (sourceFormat) {
    case ECF_A1R5G5B5:
      switch (targetFormat) {
        case ECF_R5G6B5:
          return convertA1R5G5B5ToR5G6B5(source, count, target);
        case ECF_R8G8B8:
          return convertA1R5G5B5ToR8G8B8(source, count, target);
        case ECF_A8R8G8B8:
          return convertA1R5G5B5ToA8R8G8B8(source, count, target);
        default:
          return;
      }
    case ECF_R5G6B5:
      switch (targetFormat) {
        case ECF_A1R5G5B5:
          return convertR5G6B5ToA1R5G5B5(source, count, target);
        case ECF_R8G8B8:
          return convertR5G6B5ToR8G8B8(source, count, target);
        case ECF_A8R8G8B8:
          return convertR5G6B5ToA8R8G8B8(source, count, target);
        default:
          return;
      }
    case ECF_R8G8B8:
      switch (targetFormat) {
        case ECF_A1R5G5B5:
          return convertR8G8B8ToA1R5G5B5(source, count, target);
        case ECF_R5G6B5:
          return convertR8G8B8ToR5G6B5(source, count, target);
        case ECF_A8R8G8B8:
          return convertR8G8B8ToA8R8G8B8(source, count, target);
        default:
          return;
      }
    case ECF_A8R8G8B8:
      switch (targetFormat) {
        case ECF_A1R5G5B5:
          return convertA8R8G8B8ToA1R5G5B5(source, count, target);
        case ECF_A4R4G4B4:
          return convertA8R8G8B8ToA4R4G4B4(source, count, target);
        case ECF_R5G6B5:
          return convertA8R8G8B8ToR5G6B5(source, count, target);
        case ECF_R8G8B8:
          return convertA8R8G8B8ToR8G8B8(source, count, target);
        default:
          return;
      }
    default:
      return;
  }
}

// --- runs

void CColorConverter::convertA1R5G5B5ToR8G8B8(const void* source, u32 n, void* target) {
  convertRun<2, 3>(source, n, target, [](const u8* in, u8* out) { a1r5g5b5ToBytes(in, out, false); });
}

void CColorConverter::convertA1R5G5B5ToB8G8R8(const void* source, u32 n, void* target) {
  convertRun<2, 3>(source, n, target, [](const u8* in, u8* out) { a1r5g5b5ToBytes(in, out, true); });
}

void CColorConverter::convertA1R5G5B5ToA8R8G8B8(const void* source, u32 n, void* target) {
  convertRun<2, 4>(source, n, target, [](const u8* in, u8* out) { storeU32(out, a1r5g5b5ToArgb(loadU16(in))); });
}

void CColorConverter::convertA1R5G5B5ToR5G6B5(const void* source, u32 n, void* target) {
  convertRun<2, 2>(source, n, target, [](const u8* in, u8* out) { storeU16(out, a1r5g5b5ToR5G6B5(loadU16(in))); });
}

void CColorConverter::convertA1R5G5B5ToR5G5B5A1(const void* source, u32 n, void* target) {
  // The rotation moves alpha from the top bit to the bottom one, keeping red, green and blue in
  // order.
  convertRun<2, 2>(source, n, target, [](const u8* in, u8* out) { storeU16(out, rotateLeft16(loadU16(in), 1)); });
}

void CColorConverter::convertA4R4G4B4ToR4G4B4A4(const void* source, u32 n, void* target) {
  convertRun<2, 2>(source, n, target, [](const u8* in, u8* out) { storeU16(out, rotateLeft16(loadU16(in), 4)); });
}

void CColorConverter::convertR5G6B5ToR8G8B8(const void* source, u32 n, void* target) {
  convertRun<2, 3>(source, n, target, [](const u8* in, u8* out) { r5g6b5ToBytes(in, out, false); });
}

void CColorConverter::convertR5G6B5ToB8G8R8(const void* source, u32 n, void* target) {
  convertRun<2, 3>(source, n, target, [](const u8* in, u8* out) { r5g6b5ToBytes(in, out, true); });
}

void CColorConverter::convertR5G6B5ToA8R8G8B8(const void* source, u32 n, void* target) {
  convertRun<2, 4>(source, n, target, [](const u8* in, u8* out) { storeU32(out, r5g6b5ToArgb(loadU16(in))); });
}

void CColorConverter::convertR5G6B5ToA1R5G5B5(const void* source, u32 n, void* target) {
  convertRun<2, 2>(source, n, target, [](const u8* in, u8* out) { storeU16(out, r5g6b5ToA1R5G5B5(loadU16(in))); });
}

void CColorConverter::convertR5G6B5ToB5G6R5(const void* source, u32 n, void* target) {
  convertRun<2, 2>(source, n, target, [](const u8* in, u8* out) {
    const u16 p = loadU16(in);
    // Red and blue trade places while green stays in bits 5..10: 0xF800 becomes 0x001F. The whole
    // word is loaded before the store, so the swaps below can pass the same pointer as source and
    // target.
    storeU16(out, static_cast<u16>((p & 0x1F) << 11 | (p & 0x07E0) | (p >> 11)));
  });
}

void CColorConverter::convertR8G8B8ToA8R8G8B8(const void* source, u32 n, void* target) {
  convertRun<3, 4>(source, n, target, [](const u8* in, u8* out) { storeU32(out, loadR8G8B8(in)); });
}

void CColorConverter::convertR8G8B8ToA1R5G5B5(const void* source, u32 n, void* target) {
  convertRun<3, 2>(source, n, target, [](const u8* in, u8* out) { storeU16(out, r8g8b8ToA1R5G5B5(in)); });
}

void CColorConverter::convertR8G8B8ToR5G6B5(const void* source, u32 n, void* target) {
  convertRun<3, 2>(source, n, target, [](const u8* in, u8* out) { storeU16(out, r8g8b8ToR5G6B5(in)); });
}

void CColorConverter::convertR8G8B8ToB8G8R8(const void* source, u32 n, void* target) {
  // Read all three bytes first: source and target may be the same run.
  convertRun<3, 3>(source, n, target, [](const u8* in, u8* out) { storeBytes(out, in[2], in[1], in[0]); });
}

void CColorConverter::convertB8G8R8ToA8R8G8B8(const void* source, u32 n, void* target) {
  convertRun<3, 4>(source, n, target, [](const u8* in, u8* out) {
    // in[2], the red byte, goes to bits 16..23 and in[0], the blue byte, to bits 0..7; alpha is
    // always 0xFF.
    storeU32(out, 0xFF000000u | static_cast<u32>(in[2]) << 16 | static_cast<u32>(in[1]) << 8 | in[0]);
  });
}

void CColorConverter::convertA8R8G8B8ToR8G8B8(const void* source, u32 n, void* target) {
  convertRun<4, 3>(source, n, target, [](const u8* in, u8* out) { storeR8G8B8(out, loadU32(in)); });
}

void CColorConverter::convertA8R8G8B8ToB8G8R8(const void* source, u32 n, void* target) {
  convertRun<4, 3>(source, n, target, [](const u8* in, u8* out) {
    const u32 p = loadU32(in);
    // The low bytes of p, p >> 8 and p >> 16 are blue, green and red, so the bytes come out blue,
    // green, red and alpha is dropped.
    storeBytes(out, p, p >> 8, p >> 16);
  });
}

void CColorConverter::convertA8R8G8B8ToA1R5G5B5(const void* source, u32 n, void* target) {
  convertRun<4, 2>(source, n, target, [](const u8* in, u8* out) { storeU16(out, argbToA1R5G5B5(loadU32(in))); });
}

void CColorConverter::convertA8R8G8B8ToA4R4G4B4(const void* source, u32 n, void* target) {
  convertRun<4, 2>(source, n, target, [](const u8* in, u8* out) { storeU16(out, argbToA4R4G4B4(loadU32(in))); });
}

void CColorConverter::convertA8R8G8B8ToR5G6B5(const void* source, u32 n, void* target) {
  convertRun<4, 2>(source, n, target, [](const u8* in, u8* out) { storeU16(out, argbToR5G6B5(loadU32(in))); });
}

void CColorConverter::convertA8R8G8B8ToA8B8G8R8(const void* source, u32 n, void* target) {
  convertRun<4, 4>(source, n, target, [](const u8* in, u8* out) {
    const u32 p = loadU32(in);
    // Red and blue swap while alpha and green stay: 0xFF112233 becomes 0xFF332211.
    storeU32(out, (p & 0xFF00FF00u) | (p & 0x00FF0000u) >> 16 | (p & 0x000000FFu) << 16);
  });
}

void CColorConverter::convertA8R8G8B8ToR8G8B8A8(const void* source, u32 n, void* target) {
  convertRun<4, 4>(source, n, target, [](const u8* in, u8* out) { storeU32(out, rotateLeft32(loadU32(in), 8)); });
}

void CColorConverter::convertA8R8G8B8ToR3G3B2(const void* source, u32 n, void* target) {
  convertRun<4, 1>(source, n, target, [](const u8* in, u8* out) {
    const u32 p = loadU32(in);
    // Red's top three bits land in bits 5..7, green's in bits 2..4 and blue's top two in bits
    // 0..1; alpha is dropped, and 0xFFFFFFFF gives 0xFF.
    out[0] = static_cast<u8>(((p >> 16) & 0xE0) | ((p >> 11) & 0x1C) | ((p >> 6) & 0x03));
  });
}

// --- whole images

void CColorConverter::convert1BitTo16Bit(const void* source, void* target, u32 width, u32 height, u32 linePad,
                                         bool flip) {
  if (!source || !target) return;
  const u8* in = static_cast<const u8*>(source);
  for (u32 y = 0; y < height; ++y) {
    u8* out = targetRow(target, y, height, width * 2, flip);
    for (u32 x = 0; x < width; ++x) {
      // Bits are read most significant first: for x = 9 this is byte 1, bit 6.
      const bool set = (in[x >> 3] >> (7 - (x & 7))) & 1;
      // Both values have the top bit set, so every pixel is opaque, white when the bit is set and
      // black otherwise.
      storeU16(out + x * 2, set ? 0xFFFF : 0x8000);
    }
    in += (width + 7) / 8 + linePad;
  }
}

void CColorConverter::convert4BitTo16Bit(const void* source, void* target, u32 width, u32 height,
                                         const u32* palette, u32 linePad, bool flip) {
  if (!source || !target || !palette) return;
  const u8* in = static_cast<const u8*>(source);
  for (u32 y = 0; y < height; ++y) {
    u8* out = targetRow(target, y, height, width * 2, flip);
    for (u32 x = 0; x < width; ++x) {
      // Even x takes the high nibble and odd x the low one: x = 3 reads the low nibble of byte 1.
      // The palette must hold every index the data uses, up to 16 entries.
      const u32 index = (x & 1) ? (in[x >> 1] & 0x0F) : (in[x >> 1] >> 4);
      storeU16(out + x * 2, paletteToA1R5G5B5(palette[index]));
    }
    in += (width + 1) / 2 + linePad;
  }
}

void CColorConverter::convert8BitTo16Bit(const void* source, void* target, u32 width, u32 height,
                                         const u32* palette, u32 linePad, bool flip) {
  if (!source || !target || !palette) return;
  const u8* in = static_cast<const u8*>(source);
  for (u32 y = 0; y < height; ++y) {
    u8* out = targetRow(target, y, height, width * 2, flip);
    // Each byte is a palette index, so the palette must cover every index present, up to 256
    // entries.
    for (u32 x = 0; x < width; ++x) storeU16(out + x * 2, paletteToA1R5G5B5(palette[in[x]]));
    in += width + linePad;
  }
}

void CColorConverter::convert16BitTo16Bit(const void* source, void* target, u32 width, u32 height, u32 linePad,
                                          bool flip) {
  if (!source || !target) return;
  const u8* in = static_cast<const u8*>(source);
  const u32 rowBytes = width * 2;
  for (u32 y = 0; y < height; ++y) {
    // memcpy requires that source and target rows do not overlap.
    std::memcpy(targetRow(target, y, height, rowBytes, flip), in, rowBytes);
    in += rowBytes + linePad;
  }
}

void CColorConverter::convert24BitTo24Bit(const void* source, void* target, u32 width, u32 height, u32 linePad,
                                          bool flip, bool swapRedBlue) {
  if (!source || !target) return;
  const u8* in = static_cast<const u8*>(source);
  const u32 rowBytes = width * 3;
  for (u32 y = 0; y < height; ++y) {
    u8* out = targetRow(target, y, height, rowBytes, flip);
    // The swap goes through the run converter row by row, writing straight into the target row.
    if (swapRedBlue)
      convertR8G8B8ToB8G8R8(in, width, out);
    else
      std::memcpy(out, in, rowBytes);
    in += rowBytes + linePad;
  }
}

void CColorConverter::convert32BitTo32Bit(const void* source, void* target, u32 width, u32 height, u32 linePad,
                                          bool flip) {
  if (!source || !target) return;
  const u8* in = static_cast<const u8*>(source);
  const u32 rowBytes = width * 4;
  for (u32 y = 0; y < height; ++y) {
    std::memcpy(targetRow(target, y, height, rowBytes, flip), in, rowBytes);
    in += rowBytes + linePad;
  }
}

void CColorConverter::convert16BitToA8R8G8B8AndResize(const void* source, void* target, u32 newWidth,
                                                      u32 newHeight, u32 currentWidth, u32 currentHeight) {
  // Any zero dimension or null buffer leaves the target unwritten, which also keeps the divisions
  // below from dividing by zero.
  if (!source || !target || newWidth == 0 || newHeight == 0 || currentWidth == 0 || currentHeight == 0) return;
  const u8* in = static_cast<const u8*>(source);
  u8* out = static_cast<u8*>(target);
  // Integer nearest sampling: x * current / new stays below current for every x < new.
  for (u32 y = 0; y < newHeight; ++y) {
    // The product is taken in 64 bits so y * currentHeight cannot wrap. Shrinking 3 rows to 5: y =
    // 0..4 read rows 0, 0, 1, 1, 2.
    const u64 sy = static_cast<u64>(y) * currentHeight / newHeight;
    // The source is packed at two bytes per pixel, with no line padding.
    const u8* row = in + sy * currentWidth * 2;
    for (u32 x = 0; x < newWidth; ++x, out += 4) {
      const u64 sx = static_cast<u64>(x) * currentWidth / newWidth;
      storeU32(out, a1r5g5b5ToArgb(loadU16(row + sx * 2)));
    }
  }
}

// --- in-place swaps

void CColorConverter::swapA1R5G5B5ToR5G5B5A1(void* pixels, u32 width, u32 height, u32 pitch) {
  if (!pixels) return;
  // Each pixel is loaded before it is stored, so rotating in place is sound.
  swapArea<2>(pixels, width, height, pitch, [](u8* p) { storeU16(p, rotateLeft16(loadU16(p), 1)); });
}

void CColorConverter::swapA4R4G4B4ToR4G4B4A4(void* pixels, u32 width, u32 height, u32 pitch) {
  if (!pixels) return;
  swapArea<2>(pixels, width, height, pitch, [](u8* p) { storeU16(p, rotateLeft16(loadU16(p), 4)); });
}

void CColorConverter::swapR5G6B5ToB5G6R5(void* pixels, u32 width, u32 height, u32 pitch) {
  if (!pixels) return;
  // This runs the converter on a single pixel with source equal to target, relying on it loading
  // the word before storing.
  swapArea<2>(pixels, width, height, pitch, [](u8* p) { convertR5G6B5ToB5G6R5(p, 1, p); });
}

void CColorConverter::swapR8G8B8ToB8G8R8(void* pixels, u32 width, u32 height, u32 pitch) {
  if (!pixels) return;
  swapArea<3>(pixels, width, height, pitch, [](u8* p) {
    const u8 first = p[0];
    p[0] = p[2];
    // Only the first and third bytes trade places; the middle green byte stays.
    p[2] = first;
  });
}

void CColorConverter::swapA8R8G8B8ToA8B8G8R8(void* pixels, u32 width, u32 height, u32 pitch) {
  if (!pixels) return;
  // This is a single-pixel in-place call: alpha and green stay, and red and blue swap.
  swapArea<4>(pixels, width, height, pitch, [](u8* p) { convertA8R8G8B8ToA8B8G8R8(p, 1, p); });
}

}  // namespace quarl::video
