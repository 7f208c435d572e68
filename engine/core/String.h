// The engine's own text type in two widths: stringc holds 8-bit characters, stringw 16-bit
// units. Every string owns an exactly sized heap buffer (no small-string buffer), and the
// number <-> text conversions here are the ones stored in properties, configs and profiles.
#pragma once

#include <cassert>
#include <type_traits>

#include "engine/core/Allocator.h"
#include "engine/core/Array.h"
#include "engine/core/Types.h"

namespace quarl {

namespace detail {

// Byte-to-unit widening sign-extends (0xE9 -> 0xFFE9); narrowing keeps the low byte. This is
// not a text decoder: UTF-8 from the system goes through Utf.h instead.
template <typename To, typename From>
constexpr To convertUnit(From c) {
  if constexpr (sizeof(To) == sizeof(From)) {
    return static_cast<To>(c);
  } else if constexpr (sizeof(From) == 1) {
    return static_cast<To>(static_cast<signed char>(c));
  } else {
    return static_cast<To>(static_cast<u8>(c & 0xFF));
  }
}

template <typename C>
u32 textLength(const C* text) {
  u32 n = 0;
  while (text[n]) ++n;
  return n;
}

// Room for any s32/u32 in decimal with its sign and terminator.
constexpr u32 kIntegerTextSize = 16;
// Room for the widest double in fixed notation (309 digits, sign, point, six decimals).
constexpr u32 kRealTextSize = 320;

// Write the decimal text into out and return its length.
u32 formatSigned(char (&out)[kIntegerTextSize], s32 value);
u32 formatUnsigned(char (&out)[kIntegerTextSize], u32 value);
// "%0f" with trailing zeros, and then a bare point, removed.
u32 formatReal(char (&out)[kRealTextSize], f64 value);

}  // namespace detail

template <typename T>
class string {
  static_assert(std::is_same_v<T, char> || std::is_same_v<T, wchar>, "strings hold char or wchar units");

public:
  // The unit type of the other width.
  using Other = std::conditional_t<std::is_same_v<T, char>, wchar, char>;

  // Length argument of assign meaning "up to the terminator".
  static constexpr u32 kWholeText = 0xFFFFFFFFu;

  string() : data(nullptr), allocated(1), used(1) {
    data = alloc.allocate(1);
    data[0] = 0;
  }

  string(const string& other) : string(NoBuffer{}) { assign(other); }

  string(const T* text) : string(NoBuffer{}) { assign(text, kWholeText); }

  // Cross-width conversions are explicit so that a literal passed to overloads taking either
  // width is never ambiguous and never silently widened.
  explicit string(const Other* text) : string(NoBuffer{}) { assign(text, kWholeText); }

  explicit string(const string<Other>& other) : string(NoBuffer{}) { assign(other.c_str(), other.size()); }

  // Numbers are explicit so an integer never turns into a string behind a call's back.
  explicit string(s32 value) : string(NoBuffer{}) {
    char text[detail::kIntegerTextSize];
    assign(text, detail::formatSigned(text, value));
  }

  explicit string(u32 value) : string(NoBuffer{}) {
    char text[detail::kIntegerTextSize];
    assign(text, detail::formatUnsigned(text, value));
  }

  explicit string(f64 value) : string(NoBuffer{}) {
    char text[detail::kRealTextSize];
    assign(text, detail::formatReal(text, value));
  }

  ~string() { alloc.deallocate(data); }

  // --- assignment ---

  // A null text gives the empty string; kWholeText counts the units up to the terminator.
  void assign(const T* text, u32 length) { assignUnits(text, length); }
  void assign(const Other* text, u32 length) { assignUnits(text, length); }

  void assign(const string& other) {
    if (this == &other) return;
    used = other.used;
    if (allocated < used) {
      alloc.deallocate(data);
      data = alloc.allocate(used);
      allocated = used;
    }
    for (u32 i = 0; i < used; ++i) data[i] = other.data[i];
  }

  string& operator=(const string& other) {
    assign(other);
    return *this;
  }
  string& operator=(const T* text) {
    assign(text, kWholeText);
    return *this;
  }
  string& operator=(const Other* text) {
    assign(text, kWholeText);
    return *this;
  }
  string& operator=(const string<Other>& other) {
    assign(other.c_str(), other.size());
    return *this;
  }

  // --- access ---

  u32 size() const { return used - 1; }
  u32 capacity() const { return allocated; }
  bool empty() const { return used < 2; }
  const T* c_str() const { return data; }

  T& operator[](u32 index) {
    assert(index < used);
    return data[index];
  }
  const T& operator[](u32 index) const {
    assert(index < used);
    return data[index];
  }

  // --- comparison ---

  // Equal used counts, then units up to the first terminator of either.
  bool operator==(const string& other) const {
    if (used != other.used) return false;
    for (u32 i = 0; data[i] && other.data[i]; ++i) {
      if (data[i] != other.data[i]) return false;
    }
    return true;
  }
  bool operator!=(const string& other) const { return !(*this == other); }

  // The ordered maps' order: narrow characters compare as signed, wide units as unsigned,
  // and a prefix orders before the longer string.
  bool operator<(const string& other) const {
    for (u32 i = 0; data[i] && other.data[i]; ++i) {
      const s32 a = orderKey(data[i]);
      const s32 b = orderKey(other.data[i]);
      if (a != b) return a < b;
    }
    return used < other.used;
  }

  // True when the first n units match, or both texts end together before n.
  bool equalsn(const T* text, u32 n) const {
    if (!text) return false;
    u32 i = 0;
    for (; i < n && data[i] && text[i]; ++i) {
      if (data[i] != text[i]) return false;
    }
    return i == n || (data[i] == 0 && text[i] == 0);
  }
  bool equalsn(const string& other, u32 n) const { return equalsn(other.c_str(), n); }

  // Folds only 'A'-'Z'.
  bool equalsIgnoreCase(const string& other) const {
    if (used != other.used) return false;
    for (u32 i = 0; i < used; ++i) {
      if (lowerUnit(data[i]) != lowerUnit(other.data[i])) return false;
    }
    return true;
  }

  // --- search ---

  // Scans up to and including the terminator's index, so findNext(0, start) finds the end.
  s32 findNext(T c, u32 start) const {
    for (u32 i = start; i < used; ++i) {
      if (data[i] == c) return static_cast<s32>(i);
    }
    return -1;
  }

  // Finds 8-bit text. On a wide string a byte 0x80-0xFF is negative and never matches a unit.
  s32 find(const char* text) const {
    if (!text || !*text) return -1;
    const u32 length = detail::textLength(text);
    if (length > size()) return -1;
    for (u32 i = 0; i + length <= size(); ++i) {
      u32 j = 0;
      while (j < length && unitMatchesByte(data[i + j], text[j])) ++j;
      if (j == length) return static_cast<s32>(i);
    }
    return -1;
  }

  // A negative start means the end; the scan runs backwards from start down to 0.
  s32 findLast(T c, s32 start = -1) const {
    const s32 last = static_cast<s32>(size());
    if (start < 0 || start > last) start = last;
    for (s32 i = start; i >= 0; --i) {
      if (data[i] == c) return i;
    }
    return -1;
  }

  // Index of the first/last unit that is one of the first count units of set; -1 if none.
  s32 findFirstOf(const T* set, u32 count) const {
    for (u32 i = 0; i < size(); ++i) {
      if (inSet(data[i], set, count)) return static_cast<s32>(i);
    }
    return -1;
  }
  s32 findLastOf(const T* set, u32 count) const {
    for (u32 i = size(); i > 0; --i) {
      if (inSet(data[i - 1], set, count)) return static_cast<s32>(i - 1);
    }
    return -1;
  }

  // Index of the first/last unit that is none of the first count units of set; -1 if none.
  s32 findFirstNotOf(const T* set, u32 count) const {
    for (u32 i = 0; i < size(); ++i) {
      if (!inSet(data[i], set, count)) return static_cast<s32>(i);
    }
    return -1;
  }
  s32 findLastNotOf(const T* set, u32 count) const {
    for (u32 i = size(); i > 0; --i) {
      if (!inSet(data[i - 1], set, count)) return static_cast<s32>(i - 1);
    }
    return -1;
  }

  // --- editing ---

  // The length is clipped to the end; an empty range or a start at or past the end gives "".
  string subString(u32 start, u32 length) const {
    if (length == 0 || start >= size()) return string();
    if (length > size() - start) length = size() - start;
    string result(NoBuffer{});
    result.assign(data + start, length);
    return result;
  }

  // From start to the end; "" when start is at or past the end.
  string subStringFrom(u32 start) const { return start >= size() ? string() : subString(start, size() - start); }

  // Every from unit becomes to.
  void replaceChar(T from, T to) {
    for (u32 i = 0; i < size(); ++i) {
      if (data[i] == from) data[i] = to;
    }
  }

  // The count is clipped to the end; the index must not pass the end.
  void erase(u32 index, u32 count) {
    assert(index <= size());
    if (count > size() - index) count = size() - index;
    for (u32 i = index; i + count < used; ++i) data[i] = data[i + count];
    used -= count;
  }

  // Removes spaces, tabs, LF and CR from both ends.
  void trim() {
    if (empty()) return;
    u32 first = 0;
    while (first < size() && isBlank(data[first])) ++first;
    if (first == size()) {
      assign(static_cast<const T*>(nullptr), 0);
      return;
    }
    u32 last = size() - 1;
    while (isBlank(data[last])) --last;
    *this = subString(first, last - first + 1);
  }

  // Only 'A'-'Z' change: the engine never switches to a locale with wider folding.
  void toLower() {
    for (u32 i = 0; i < size(); ++i) data[i] = lowerUnit(data[i]);
  }

  // --- appending ---

  // One unit: a full buffer grows to 2 * used + 1, the only growth with slack.
  void append(T c) {
    if (used + 1 > allocated) reallocate(2 * used + 1);
    data[used - 1] = c;
    data[used] = 0;
    ++used;
  }

  // Null appends nothing.
  void append(const T* text) {
    if (text) appendUnits(text, detail::textLength(text));
  }
  void append(const string& other) { appendUnits(other.data, other.size()); }

  void append(u32 value) {
    char text[detail::kIntegerTextSize];
    appendUnits(text, detail::formatUnsigned(text, value));
  }

  string& operator+=(T c) {
    append(c);
    return *this;
  }
  // On a wide string a char would otherwise promote to s32 and append its code as digits.
  string& operator+=(char c)
    requires(!std::is_same_v<T, char>)
  = delete;
  string& operator+=(const T* text) {
    append(text);
    return *this;
  }
  string& operator+=(const string& other) {
    append(other);
    return *this;
  }
  string& operator+=(s32 value) {
    char text[detail::kIntegerTextSize];
    appendUnits(text, detail::formatSigned(text, value));
    return *this;
  }
  string& operator+=(u32 value) {
    append(value);
    return *this;
  }
  string& operator+=(f32 value) {
    char text[detail::kRealTextSize];
    appendUnits(text, detail::formatReal(text, static_cast<f64>(value)));
    return *this;
  }

  string operator+(const string& other) const {
    string result(*this);
    result.append(other);
    return result;
  }
  string operator+(const T* text) const {
    string result(*this);
    result.append(text);
    return result;
  }
  // Text of the other width is converted to this string's width.
  string operator+(const Other* text) const {
    string result(*this);
    if (text) result.appendUnits(text, detail::textLength(text));
    return result;
  }

  // --- capacity ---

  // Reallocates to exactly n units when n is at least the current capacity.
  void reserve(u32 n) {
    if (n >= allocated) reallocate(n);
  }

  // Takes a buffer of exactly n units (n >= 1) and keeps what fits. A clipped string gets its
  // last kept unit replaced by the terminator so it stays a valid string.
  void reallocate(u32 n) {
    assert(n >= 1);
    T* old = data;
    data = alloc.allocate(n);
    allocated = n;
    const u32 keep = used < n ? used : n;
    for (u32 i = 0; i < keep; ++i) data[i] = old[i];
    if (used > n) {
      used = n;
      data[used - 1] = 0;
    }
    alloc.deallocate(old);
  }

private:
  template <typename>
  friend class string;

  // Starts with no buffer; the constructors assign right after, ending with an exact buffer.
  struct NoBuffer {};
  explicit string(NoBuffer) : data(nullptr), allocated(0), used(0) {}

  template <typename C>
  void assignUnits(const C* text, u32 length) {
    if (!text) {
      if (!data) {
        data = alloc.allocate(1);
        allocated = 1;
      }
      used = 1;
      data[0] = 0;
      return;
    }
    if constexpr (std::is_same_v<C, T>) {
      if (text == data) return;
    }
    if (length == kWholeText) length = detail::textLength(text);
    // The count with its terminator must not wrap round.
    if (length >= kWholeText) length = kWholeText - 1;
    used = length + 1;
    // The old buffer lives until the copy is done: the text may lie inside it.
    T* target = data;
    if (allocated < used) {
      target = alloc.allocate(used);
      allocated = used;
    }
    for (u32 i = 0; i < length; ++i) target[i] = detail::convertUnit<T>(text[i]);
    target[length] = 0;
    if (target != data) {
      alloc.deallocate(data);
      data = target;
    }
  }

  // Grows to exactly the needed size. Copies into the new buffer before freeing the old one,
  // so appending a string to itself works.
  template <typename C>
  void appendUnits(const C* text, u32 length) {
    const u32 newUsed = used + length;
    T* target = data;
    if (allocated < newUsed) {
      target = alloc.allocate(newUsed);
      for (u32 i = 0; i + 1 < used; ++i) target[i] = data[i];
    }
    for (u32 i = 0; i < length; ++i) target[used - 1 + i] = detail::convertUnit<T>(text[i]);
    target[newUsed - 1] = 0;
    if (target != data) {
      alloc.deallocate(data);
      data = target;
      allocated = newUsed;
    }
    used = newUsed;
  }

  static s32 orderKey(T c) {
    if constexpr (sizeof(T) == 1) {
      return static_cast<signed char>(c);
    } else {
      return static_cast<s32>(static_cast<u16>(c));
    }
  }

  static bool unitMatchesByte(T unit, char byte) {
    if constexpr (sizeof(T) == 1) {
      return unit == byte;
    } else {
      return static_cast<s32>(unit) == static_cast<s32>(static_cast<signed char>(byte));
    }
  }

  static T lowerUnit(T c) { return (c >= T('A') && c <= T('Z')) ? static_cast<T>(c + ('a' - 'A')) : c; }

  static bool isBlank(T c) { return c == T(' ') || c == T('\t') || c == T('\n') || c == T('\r'); }

  static bool inSet(T c, const T* set, u32 count) {
    for (u32 j = 0; j < count; ++j) {
      if (set[j] == c) return true;
    }
    return false;
  }

  T* data;
  u32 allocated;
  u32 used;
  [[no_unique_address]] allocator<T> alloc;
};

using stringc = string<char>;
using stringw = string<wchar>;

// --- comparisons with zero-terminated text: null never matches; both must end together ---

namespace detail {
template <typename T>
bool equalsText(const string<T>& s, const T* text) {
  if (!text) return false;
  const T* own = s.c_str();
  u32 i = 0;
  for (; own[i] && text[i]; ++i) {
    if (own[i] != text[i]) return false;
  }
  return own[i] == 0 && text[i] == 0;
}
}  // namespace detail

inline bool operator==(const stringc& s, const char* text) { return detail::equalsText(s, text); }
inline bool operator==(const char* text, const stringc& s) { return detail::equalsText(s, text); }
inline bool operator!=(const stringc& s, const char* text) { return !detail::equalsText(s, text); }
inline bool operator!=(const char* text, const stringc& s) { return !detail::equalsText(s, text); }
inline bool operator==(const stringw& s, const wchar* text) { return detail::equalsText(s, text); }
inline bool operator==(const wchar* text, const stringw& s) { return detail::equalsText(s, text); }
inline bool operator!=(const stringw& s, const wchar* text) { return !detail::equalsText(s, text); }
inline bool operator!=(const wchar* text, const stringw& s) { return !detail::equalsText(s, text); }

// --- concatenation with the text on the left; the result has the string's width ---

inline stringc operator+(const char* text, const stringc& s) {
  stringc result(text);
  result.append(s);
  return result;
}
inline stringw operator+(const wchar* text, const stringw& s) {
  stringw result(text);
  result.append(s);
  return result;
}
inline stringw operator+(const char* text, const stringw& s) {
  stringw result(text);
  result.append(s);
  return result;
}

// Shared empty strings for lookups that have nothing to give; built on first use.
const stringc& emptyStringc();
const stringw& getEmptyStringW();

// --- text to numbers; `end`, when given, receives the first unread position ---

// 0-15 for a hexadecimal digit of either case, 0xFFFFFFFF for anything else.
u32 hexDigitValue(u32 character);

// Saturates at 0xFFFFFFFF, leaving the digit that would overflow unread.
u32 parseHex(const char* text, const char** end = nullptr);
u32 parseHex(const wchar* text, const wchar** end = nullptr);

// Digits only (no sign or point), exact in integers up to 429496719, then in single precision.
f32 parseDigitsAsFloat(const char* text, const char** end = nullptr);
f32 parseDigitsAsFloat(const wchar* text, const wchar** end = nullptr);

// Optional sign, then digits; the magnitude saturates at 2147483647, so the most negative
// value reads as -2147483647.
s32 parseInt(const char* text, const char** end = nullptr);
s32 parseInt(const wchar* text, const wchar** end = nullptr);

// [-]digits[.digits][(e|E)[sign]digits], no blanks skipped and no '+' in front. Sets out
// (0 when nothing is read) and returns the first unread position, null for a null text.
const char* parseFloat(const char* text, f32& out);
const wchar* parseFloat(const wchar* text, f32& out);

// --- text functions ---

// "hh:mm:ss", hours not wrapped (100 h gives "100:00:00").
stringw formatTimeHMS(u32 milliseconds);
// "mm:ss", whole hours dropped.
stringw formatTimeMS(u32 milliseconds);
// Groups of three digits from the right; a zero separator or |value| <= 999 gives plain digits.
stringw formatThousands(s32 value, wchar separator);

// The pieces between separators, untrimmed, empty ones kept: "" gives one empty piece.
array<stringc> splitString(const stringc& text, char separator);

}  // namespace quarl
