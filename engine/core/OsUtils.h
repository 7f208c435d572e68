// Operating-system helpers the engine shares: sleeping, and byte-order reversal for reading
// and writing data of the other endianness, and little-endian field reads.
#pragma once

#include "engine/core/Types.h"

namespace quarl {

// Suspends the calling thread for at least ms milliseconds; 0 just gives up the time slice.
void sleepMilliseconds(u32 ms);

constexpr u16 byteSwap16(u16 value) { return static_cast<u16>((value >> 8) | (value << 8)); }

constexpr u32 byteSwap32(u32 value) {
  return (value >> 24) | ((value >> 8) & 0x0000FF00u) | ((value << 8) & 0x00FF0000u) | (value << 24);
}

// The float whose bit pattern is value's with its four bytes reversed.
f32 byteSwapFloat(f32 value);

// Little-endian fields of files (archives, sounds), whatever the machine's own order.
inline u16 readLittleU16(const u8* p) { return static_cast<u16>(p[0] | (p[1] << 8)); }

inline u32 readLittleU32(const u8* p) {
  return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) |
         (static_cast<u32>(p[3]) << 24);
}

}  // namespace quarl
