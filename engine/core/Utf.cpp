// Ill-formed UTF-8 is replaced the way the Unicode standard recommends: one U+FFFD for each
// maximal subpart of a broken sequence, so a truncated character costs one replacement and
// the byte that broke it starts afresh.
#include "engine/core/Utf.h"

#include <cstring>
#include <vector>

namespace quarl {

namespace {

constexpr u32 kReplacement = 0xFFFD;

// Picks the 1 to 4 byte form by range. For example, U+20AC becomes E2 82 AC.
void appendUtf8(std::string& out, u32 cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool isHighSurrogate(u32 unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(u32 unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Code points above the BMP become a surrogate pair. For U+1F600 the offset 0xF600 splits into
// D83D and DE00.
void appendUtf16(std::vector<wchar>& out, u32 cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<wchar>(cp));
  } else {
    cp -= 0x10000;
    out.push_back(static_cast<wchar>(0xD800 | (cp >> 10)));
    out.push_back(static_cast<wchar>(0xDC00 | (cp & 0x3FF)));
  }
}

}  // namespace

std::string utf16ToUtf8(const wchar* text, u32 length) {
  std::string out;
  if (!text) return out;
  out.reserve(length);
  for (u32 i = 0; i < length; ++i) {
    u32 unit = text[i];
    // A pair combines only when the low unit follows within length. A lone or reversed surrogate
    // gives one U+FFFD per unit.
    if (isHighSurrogate(unit) && i + 1 < length && isLowSurrogate(text[i + 1])) {
      u32 low = text[++i];
      appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
    } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
      appendUtf8(out, kReplacement);
    } else {
      appendUtf8(out, unit);
    }
  }
  return out;
}

std::string utf16ToUtf8(const wchar* text) {
  if (!text) return std::string();
  u32 length = 0;
  while (text[length]) ++length;
  return utf16ToUtf8(text, length);
}

stringw utf8ToUtf16(const char* text, u32 length) {
  stringw result;
  if (!text) return result;
  const u8* bytes = reinterpret_cast<const u8*>(text);
  std::vector<wchar> out;
  out.reserve(length);
  u32 i = 0;
  while (i < length) {
    u32 lead = bytes[i];
    if (lead < 0x80) {
      out.push_back(static_cast<wchar>(lead));
      ++i;
      continue;
    }
    // Number of continuation bytes, and the allowed range of the first one: the narrower
    // ranges after E0, ED, F0 and F4 shut out overlong forms, surrogates and values above
    // U+10FFFF.
    u32 extra = 0;
    u32 low = 0x80;
    u32 high = 0xBF;
    u32 cp = 0;
    // C0, C1, F5 to FF and bare continuation bytes 80 to BF fall to the final branch and become
    // one replacement each.
    if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1;
      cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2;
      cp = lead & 0x0F;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3;
      cp = lead & 0x07;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      out.push_back(static_cast<wchar>(kReplacement));
      ++i;
      continue;
    }
    ++i;
    bool complete = true;
    for (u32 k = 0; k < extra; ++k) {
      // A failing byte is left unconsumed, so the next pass reads it as a new lead. E2 82 41 gives
      // U+FFFD then 'A', and a sequence cut off by length gives one replacement.
      if (i >= length || bytes[i] < low || bytes[i] > high) {
        complete = false;
        break;
      }
      cp = (cp << 6) | (bytes[i] & 0x3F);
      ++i;
      // Only the first continuation byte has the narrowed range. Later ones take the full 80 to
      // BF.
      low = 0x80;
      high = 0xBF;
    }
    appendUtf16(out, complete ? cp : kReplacement);
  }
  // Empty output leaves the result as a default stringw.
  if (!out.empty()) result.assign(out.data(), static_cast<u32>(out.size()));
  return result;
}

stringw utf8ToUtf16(const char* text) {
  if (!text) return stringw();
  // The strlen count stops before the terminator.
  return utf8ToUtf16(text, static_cast<u32>(std::strlen(text)));
}

}  // namespace quarl
