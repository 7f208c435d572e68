// Fixed-width number names used across the engine, and the four-character code helper.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quarl {

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;
using s8 = std::int8_t;
using s16 = std::int16_t;
using s32 = std::int32_t;
using s64 = std::int64_t;
using f32 = float;
using f64 = double;

// Wide text is made of 16-bit units everywhere, whatever the platform's wchar_t is.
using wchar = char16_t;
static_assert(sizeof(wchar) == 2, "wide text units are 16 bits");
static_assert(sizeof(f32) == 4 && sizeof(f64) == 8, "IEEE single and double precision expected");

// Content and chunk codes: the first letter sits in the low byte.
constexpr u32 fourcc(char a, char b, char c, char d) {
  return static_cast<u32>(static_cast<u8>(a)) | (static_cast<u32>(static_cast<u8>(b)) << 8) |
         (static_cast<u32>(static_cast<u8>(c)) << 16) | (static_cast<u32>(static_cast<u8>(d)) << 24);
}

}  // namespace quarl
