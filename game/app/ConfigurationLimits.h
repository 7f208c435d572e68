// The ranges in which the game takes the numbers of its configuration files. Header-only and
// free of the game's classes, so that the content tools refuse exactly what the game cuts or
// passes over.
#pragma once

#include <string_view>

#include "engine/core/Types.h"

namespace game {

// A level starts with at most this many weather objects of each kind; a larger start count is
// cut to it (each one is a node of the level, and a huge count never finishes the build).
constexpr quarl::s32 kMaxStartWeatherCount = 20;

// Each of a building row's money price, energy price and income is an amount from 0 to this:
// far above any balance of the game, and within the range of every integer type the game
// turns these amounts into.
constexpr quarl::f32 kMaxBuildingRowValue = 100000000.0f;

// False for NaN too.
constexpr bool isBuildingRowValue(quarl::f32 value) { return value >= 0.0f && value <= kMaxBuildingRowValue; }

// A price of the game configuration (weather, mine energy) is a whole amount from 0 to this, as
// a building row's amounts are.
constexpr quarl::s32 kMaxPrice = 100000000;

// Whether the game takes a price, count or time read as an int: a whole amount from 0 to most.
constexpr bool isAmountUpTo(quarl::s32 value, quarl::s32 most) { return value >= 0 && value <= most; }

// The longest time in ms that a weather timing or a medal time mark may give: one day, far above
// any level's marks, and held exactly by every type the game turns times into.
constexpr quarl::s32 kMaxTimingMs = 86400000;

// False for NaN too.
constexpr bool isTimeMark(quarl::f32 value) { return value >= 0.0f && value <= static_cast<quarl::f32>(kMaxTimingMs); }

// A medal's time mark and whether its file gave it (present and taken).
struct TimeMark {
  quarl::f32 ms;
  bool given;
};

// A mark the file does not give keeps its default, but never above the file's own marks for
// lower medals: a broken gold mark beside silver 1 and bronze 2 would otherwise give gold to a
// win the file's marks give nothing for. Marks the file gives stay as written, in any order.
constexpr void holdKeptMarksBelowLowerOnes(TimeMark& gold, TimeMark& silver, const TimeMark& bronze) {
  if (!silver.given && bronze.given && bronze.ms < silver.ms) silver.ms = bronze.ms;
  if (gold.given) return;
  if (silver.given && silver.ms < gold.ms) gold.ms = silver.ms;
  if (bronze.given && bronze.ms < gold.ms) gold.ms = bronze.ms;
}

// Neither NaN nor infinite.
constexpr bool isFiniteNumber(quarl::f32 value) { return value >= -3.40282347e38f && value <= 3.40282347e38f; }

// Whether the engine's float reader finds a number at the start of text: an optional '-', then a
// digit, or a '.' and a digit. Without one ("nan", "inf", "abc") it reads 0 without a word. The
// empty text stands for a missing value and reads as 0 by rule, so it counts as a number.
template <typename C>
constexpr bool readsAsFloat(std::basic_string_view<C> text) {
  if (text.empty()) return true;
  std::size_t at = text[0] == C('-') ? 1 : 0;
  if (at < text.size() && text[at] == C('.')) ++at;
  return at < text.size() && text[at] >= C('0') && text[at] <= C('9');
}

// Whether each of the first count pieces of a vector's text (split at ';') that are present
// holds a float where the vector reader looks for it: that reader skips to the next '-' or digit,
// so a piece must start on one ("nan;5" would read as 5 and 0, ".5" as 5). Missing pieces read
// as 0 by rule.
template <typename C>
constexpr bool readsAsFloats(std::basic_string_view<C> text, quarl::u32 count) {
  for (quarl::u32 i = 0; i < count && !text.empty(); ++i) {
    const std::size_t end = text.find(C(';'));
    const std::basic_string_view<C> piece = text.substr(0, end);
    if (piece.empty() || !readsAsFloat(piece)) return false;
    if (piece[0] != C('-') && (piece[0] < C('0') || piece[0] > C('9'))) return false;
    if (end == std::basic_string_view<C>::npos) break;
    text.remove_prefix(end + 1);
  }
  return true;
}

// Whether the engine's int reader finds a number that an s32 holds at the start of text: blanks,
// an optional sign, then digits whose value is within the s32 range (larger ones are held at
// its ends without a word). The empty text counts as a number, as for readsAsFloat.
template <typename C>
constexpr bool readsAsInt(std::basic_string_view<C> text) {
  if (text.empty()) return true;
  std::size_t at = 0;
  while (at < text.size() && (text[at] == C(' ') || text[at] == C('\t') || text[at] == C('\n') || text[at] == C('\v') ||
                              text[at] == C('\f') || text[at] == C('\r')))
    ++at;
  const bool negative = at < text.size() && text[at] == C('-');
  if (at < text.size() && (text[at] == C('-') || text[at] == C('+'))) ++at;
  if (at >= text.size() || text[at] < C('0') || text[at] > C('9')) return false;
  quarl::s64 magnitude = 0;
  for (; at < text.size() && text[at] >= C('0') && text[at] <= C('9'); ++at) {
    magnitude = magnitude * 10 + (text[at] - C('0'));
    if (magnitude > 2147483648LL) return false;
  }
  return magnitude <= (negative ? 2147483648LL : 2147483647LL);
}

}  // namespace game
