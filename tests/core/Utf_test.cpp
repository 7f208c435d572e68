/*
 * Tests for utf8ToUtf16 and utf16ToUtf8 on well-formed text, ill-formed text, null pointers,
 * explicit lengths and terminators. A final test round-trips every code point except the
 * surrogates.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Utf.h"

namespace quarl {
namespace {

// Copies exactly size() units, so an embedded zero would not shorten the comparison.
std::u16string units(const stringw& s) { return std::u16string(s.c_str(), s.size()); }

TEST(Utf8ToUtf16, DecodesWellFormedText) {
  struct Case {
    const char* utf8;
    std::u16string expected;
  };
  const Case cases[] = {
      {"", u""},
      {"plain/path.txt", u"plain/path.txt"},
      {"\xC3\xA9", u"\u00E9"},                                   // not the widened FFC3 FFA9
      {"\xE2\x82\xAC", u"\u20AC"},
      {"\xEF\xBF\xBF", u"\uFFFF"},
      {"\xF0\x9F\x98\x80", std::u16string{0xD83D, 0xDE00}},      // a pair
      {"\xF4\x8F\xBF\xBF", std::u16string{0xDBFF, 0xDFFF}},      // U+10FFFF
      {"a\xC2\x80z", std::u16string{u'a', 0x80, u'z'}},
  };
  for (const Case& c : cases) EXPECT_EQ(units(utf8ToUtf16(c.utf8)), c.expected) << c.utf8;
}

// One U+FFFD per maximal broken subpart; the byte that broke a sequence starts afresh.
TEST(Utf8ToUtf16, ReplacesIllFormedInput) {
  const char16_t R = 0xFFFD;
  struct Case {
    const char* name;
    const char* utf8;
    std::u16string expected;
  };
  // A lead byte that can never begin a valid sequence, such as an overlong or surrogate start,
  // yields one replacement per byte, and each following continuation byte also stands alone.
  const Case cases[] = {
      {"lone continuation", "a\x80" "b", {u'a', R, u'b'}},
      {"overlong two-byte lead", "\xC0\xAF", {R, R}},
      {"overlong three-byte", "\xE0\x80\xAF", {R, R, R}},
      {"encoded surrogate", "\xED\xA0\x80", {R, R, R}},
      {"above U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
      {"lead F5", "\xF5\x80", {R, R}},
      {"byte FF", "\xFF", {R}},
      {"truncated at the end", "x\xE2\x82", {u'x', R}},
      {"truncated by ASCII", "\xE2\x82" "A", {R, u'A'}},
      {"truncated four-byte then lead", "\xF0\x9F\x98\xC3\xA9", {R, 0xE9}},
  };
  // Cases are labelled by name, because printing the raw bytes would not show where they fail.
  for (const Case& c : cases) EXPECT_EQ(units(utf8ToUtf16(c.utf8)), c.expected) << c.name;
}

TEST(Utf8ToUtf16, NullAndExplicitLength) {
  EXPECT_TRUE(utf8ToUtf16(nullptr).empty());
  // With a null pointer the result is empty even when a length is given.
  EXPECT_TRUE(utf8ToUtf16(nullptr, 4).empty());
  // A length that cuts a character in two leaves a replacement, not a read past it.
  EXPECT_EQ(units(utf8ToUtf16("ab\xC3\xA9", 3)), (std::u16string{u'a', u'b', 0xFFFD}));
  // The length is honoured even with a terminator further on, so only "ab" is decoded.
  EXPECT_EQ(units(utf8ToUtf16("abc", 2)), u"ab");
}

TEST(Utf16ToUtf8, EncodesAndReplacesLoneSurrogates) {
  struct Case {
    const char* name;
    std::u16string utf16;
    std::string expected;
  };
  const Case cases[] = {
      {"ascii", u"INF: x\r", "INF: x\r"},
      {"two bytes", {0xE9}, "\xC3\xA9"},
      {"three bytes", {0x20AC}, "\xE2\x82\xAC"},
      {"pair", {0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
      {"lone high at end", {u'a', 0xD83D}, "a\xEF\xBF\xBD"},
      {"high then non-low", {0xD83D, u'A'}, "\xEF\xBF\xBD" "A"},
      {"lone low", {0xDE00, u'b'}, "\xEF\xBF\xBD" "b"},
      {"reversed pair", {0xDE00, 0xD83D}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    // Each case is run through both the length-taking and the terminator-scanning overloads, and
    // both must agree.
    EXPECT_EQ(utf16ToUtf8(c.utf16.data(), static_cast<u32>(c.utf16.size())), c.expected) << c.name;
    EXPECT_EQ(utf16ToUtf8(c.utf16.c_str()), c.expected) << c.name;
  }
}

TEST(Utf16ToUtf8, LengthAndTerminator) {
  // The zero in the middle ends the terminator-scanning form before u'z'.
  const char16_t text[] = {u'a', 0xD83D, 0xDE00, 0, u'z', 0};
  EXPECT_EQ(utf16ToUtf8(text, 2), "a\xEF\xBF\xBD");  // the pair is cut by the length
  EXPECT_EQ(utf16ToUtf8(text), "a\xF0\x9F\x98\x80");
  EXPECT_EQ(utf16ToUtf8(nullptr), "");
  EXPECT_EQ(utf16ToUtf8(nullptr, 3), "");
}

TEST(Utf, EveryCodePointRoundTrips) {
  std::u16string all;
  // The loop starts at 1 because a zero unit would end the c_str() scan used when decoding back.
  for (u32 cp = 1; cp <= 0x10FFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    if (cp < 0x10000) {
      all += static_cast<char16_t>(cp);
    } else {
      // For U+1F600, 0xF600 >> 10 = 0x3D gives 0xD83D and 0xF600 & 0x3FF = 0x200 gives 0xDE00.
      all += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      all += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
  }
  std::string utf8 = utf16ToUtf8(all.data(), static_cast<u32>(all.size()));
  // 127 one-byte, 1920 two-byte, 61440 three-byte (no surrogates), 1048576 four-byte.
  EXPECT_EQ(utf8.size(), 127u + 1920u * 2 + 61440u * 3 + 1048576u * 4);
  // Decoding the whole UTF-8 result must give back every unit that went in.
  EXPECT_TRUE(units(utf8ToUtf16(utf8.c_str())) == all);
}

}  // namespace
}  // namespace quarl
