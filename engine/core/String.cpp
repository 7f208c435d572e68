// Number formatting and parsing, time and thousands formatting, splitting, and the shared
// empty strings. The number texts are what properties, configs and profiles store, so the
// formats here must not change, and nothing here may depend on the C locale.
#include "engine/core/String.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <type_traits>

namespace quarl {

namespace detail {

u32 formatUnsigned(char (&out)[kIntegerTextSize], u32 value) {
  char reversed[kIntegerTextSize];
  u32 n = 0;
  do {
    reversed[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  for (u32 i = 0; i < n; ++i) out[i] = reversed[n - 1 - i];
  out[n] = 0;
  return n;
}

u32 formatSigned(char (&out)[kIntegerTextSize], s32 value) {
  if (value >= 0) return formatUnsigned(out, static_cast<u32>(value));
  // The magnitude of the most negative value only fits unsigned.
  char digits[kIntegerTextSize];
  const u32 n = formatUnsigned(digits, 0u - static_cast<u32>(value));
  out[0] = '-';
  for (u32 i = 0; i <= n; ++i) out[i + 1] = digits[i];
  return n + 1;
}

u32 formatReal(char (&out)[kRealTextSize], f64 value) {
  // "%f" is fixed notation with six decimals; the buffer holds even the widest double.
  const int written = std::snprintf(out, kRealTextSize, "%f", value);
  u32 n = written < 0 ? 0 : static_cast<u32>(written);
  if (n > kRealTextSize - 1) n = kRealTextSize - 1;
  while (n > 0 && out[n - 1] == '0') --n;
  if (n > 0 && out[n - 1] == '.') --n;
  out[n] = 0;
  return n;
}

}  // namespace detail

const stringc& emptyStringc() {
  static const stringc empty;
  return empty;
}

const stringw& getEmptyStringW() {
  static const stringw empty;
  return empty;
}

namespace {

template <typename C>
bool isDigit(C c) {
  return c >= C('0') && c <= C('9');
}

template <typename C>
u32 digitValue(C c) {
  return static_cast<u32>(c - C('0'));
}

template <typename C>
void setEnd(const C** end, const C* position) {
  if (end) *end = position;
}

template <typename C>
u32 parseHexText(const C* text, const C** end) {
  if (!text) {
    setEnd(end, text);
    return 0;
  }
  u32 value = 0;
  for (u32 digit; (digit = hexDigitValue(static_cast<u32>(text[0]))) < 16; ++text) {
    if (value > 0x0FFFFFFFu) {
      value = 0xFFFFFFFFu;
      break;
    }
    value = value * 16 + digit;
  }
  setEnd(end, text);
  return value;
}

// Below this the next digit cannot overflow 32 bits (UINT_MAX / 10 - 10).
constexpr u32 kExactDigitLimit = 429496719u;
constexpr f32 kLargestFloat = 3.4028235e38f;

template <typename C>
f32 parseDigitsText(const C* text, const C** end) {
  if (!text) {
    setEnd(end, text);
    return 0.0f;
  }
  u32 exact = 0;
  while (isDigit(*text) && exact < kExactDigitLimit) {
    exact = exact * 10 + digitValue(*text);
    ++text;
  }
  f32 value = static_cast<f32>(exact);
  while (isDigit(*text)) {
    value = value * 10.0f + static_cast<f32>(digitValue(*text));
    ++text;
    if (value > kLargestFloat) break;
  }
  setEnd(end, text);
  return value;
}

template <typename C>
s32 parseIntText(const C* text, const C** end) {
  if (!text) {
    setEnd(end, text);
    return 0;
  }
  bool negative = false;
  if (*text == C('-')) {
    negative = true;
    ++text;
  } else if (*text == C('+')) {
    ++text;
  }
  u64 magnitude = 0;
  while (isDigit(*text)) {
    magnitude = magnitude * 10 + digitValue(*text);
    ++text;
    if (magnitude > 2147483647u) {
      magnitude = 2147483647u;
      break;
    }
  }
  setEnd(end, text);
  const s32 value = static_cast<s32>(magnitude);
  return negative ? -value : value;
}

// Scale of a fraction with k digits, k = 0..16.
constexpr f32 kFractionScale[17] = {0.0f,  0.1f,  0.01f,  0.001f,  1e-4f,  1e-5f,  1e-6f,  1e-7f, 1e-8f,
                                    1e-9f, 1e-10f, 1e-11f, 1e-12f, 1e-13f, 1e-14f, 1e-15f, 1e-16f};

template <typename C>
const C* parseFloatText(const C* text, f32& out) {
  out = 0.0f;
  if (!text) return nullptr;
  bool negative = false;
  if (*text == C('-')) {
    negative = true;
    ++text;
  }
  f32 value = parseDigitsText(text, &text);
  if (*text == C('.')) {
    const C* fraction = text + 1;
    const f32 digits = parseDigitsText(fraction, &text);
    const u32 count = static_cast<u32>(text - fraction);
    if (count <= 16) {
      value += digits * kFractionScale[count];
    } else {
      // Past the table the float accumulator may have overflowed: sum the digits one by
      // one in double precision instead.
      f64 sum = 0.0;
      f64 scale = 1.0;
      for (text = fraction; isDigit(*text); ++text) {
        scale *= 0.1;
        sum += static_cast<f64>(digitValue(*text)) * scale;
      }
      value += static_cast<f32>(sum);
    }
  }
  if (*text == C('e') || *text == C('E')) {
    const s32 exponent = parseIntText(text + 1, &text);
    // A saturated exponent leaves digits behind: they belong to this number, not the next.
    while (isDigit(*text)) ++text;
    static_assert(std::is_same_v<decltype(std::pow(10.0f, 1.0f)), f32>, "power taken in single precision");
    const f32 scale = std::pow(10.0f, static_cast<f32>(exponent));
    if (std::isnormal(scale)) {
      value *= scale;
    } else if (value != 0.0f) {
      // The power alone leaves the float range: scaled in double, a product inside the range
      // comes out right and zero stays zero.
      const f64 scaled = static_cast<f64>(value) * std::pow(10.0, static_cast<f64>(exponent));
      // Past the float range the product saturates to infinity (a plain conversion is undefined).
      if (std::fabs(scaled) > static_cast<f64>(kLargestFloat))
        value = scaled > 0.0 ? std::numeric_limits<f32>::infinity() : -std::numeric_limits<f32>::infinity();
      else
        value = static_cast<f32>(scaled);
    }
  }
  out = negative ? -value : value;
  return text;
}

// Two digits at least: a leading "0" below 10.
void appendPadded(stringw& text, u32 value) {
  if (value < 10) text.append(u'0');
  text.append(value);
}

}  // namespace

u32 hexDigitValue(u32 character) {
  if (character >= '0' && character <= '9') return character - '0';
  if (character >= 'A' && character <= 'F') return character - 'A' + 10;
  if (character >= 'a' && character <= 'f') return character - 'a' + 10;
  return 0xFFFFFFFFu;
}

u32 parseHex(const char* text, const char** end) { return parseHexText(text, end); }
u32 parseHex(const wchar* text, const wchar** end) { return parseHexText(text, end); }

f32 parseDigitsAsFloat(const char* text, const char** end) { return parseDigitsText(text, end); }
f32 parseDigitsAsFloat(const wchar* text, const wchar** end) { return parseDigitsText(text, end); }

s32 parseInt(const char* text, const char** end) { return parseIntText(text, end); }
s32 parseInt(const wchar* text, const wchar** end) { return parseIntText(text, end); }

const char* parseFloat(const char* text, f32& out) { return parseFloatText(text, out); }
const wchar* parseFloat(const wchar* text, f32& out) { return parseFloatText(text, out); }

stringw formatTimeHMS(u32 milliseconds) {
  stringw text;
  appendPadded(text, milliseconds / 3600000);
  text.append(u':');
  appendPadded(text, milliseconds / 60000 % 60);
  text.append(u':');
  appendPadded(text, milliseconds / 1000 % 60);
  return text;
}

stringw formatTimeMS(u32 milliseconds) {
  stringw text;
  appendPadded(text, milliseconds / 60000 % 60);
  text.append(u':');
  appendPadded(text, milliseconds / 1000 % 60);
  return text;
}

stringw formatThousands(s32 value, wchar separator) {
  if ((value >= -999 && value <= 999) || separator == 0) return stringw(value);
  char digits[detail::kIntegerTextSize];
  const u32 magnitude = value < 0 ? 0u - static_cast<u32>(value) : static_cast<u32>(value);
  const u32 count = detail::formatUnsigned(digits, magnitude);
  stringw text;
  text.reserve(count + count / 3 + 2);
  if (value < 0) text.append(u'-');
  for (u32 i = 0; i < count; ++i) {
    if (i > 0 && (count - i) % 3 == 0) text.append(separator);
    text.append(static_cast<wchar>(digits[i]));
  }
  return text;
}

array<stringc> splitString(const stringc& text, char separator) {
  array<stringc> pieces;
  u32 start = 0;
  for (u32 i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == separator) {
      pieces.push_back(text.subString(start, i - start));
      start = i + 1;
    }
  }
  return pieces;
}

}  // namespace quarl
