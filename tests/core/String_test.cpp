// Strings: buffer sizes, width conversion, comparison and ordering, editing, and the exact
// number <-> text forms that stored properties and profiles depend on.
#include "engine/core/String.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <ostream>
#include <type_traits>

namespace quarl {

// gtest finds these PrintTo overloads by argument-dependent lookup, so failed expectations print
// the text instead of raw bytes.
void PrintTo(const stringc& s, std::ostream* os) { *os << '"' << s.c_str() << '"'; }

void PrintTo(const stringw& s, std::ostream* os) {
  *os << "u\"";
  for (u32 i = 0; i < s.size(); ++i) {
    const u32 unit = s[i];
    if (unit >= 0x20 && unit < 0x7F) {
      *os << static_cast<char>(unit);
    } else {
      static const char hex[] = "0123456789ABCDEF";
      *os << "\\u" << hex[unit >> 12 & 15] << hex[unit >> 8 & 15] << hex[unit >> 4 & 15] << hex[unit & 15];
    }
  }
  *os << '"';
}

namespace {

// --- buffers and capacity ---

TEST(StringBuffer, EmptyStringOwnsOneUnit) {
  // An empty string still owns one unit, the terminator, so c_str always points at terminated
  // text.
  const stringc c;
  const stringw w;
  EXPECT_EQ(c.capacity(), 1u);
  EXPECT_EQ(w.capacity(), 1u);
  EXPECT_EQ(c.size(), 0u);
  EXPECT_TRUE(c.empty());
  EXPECT_EQ(c.c_str()[0], 0);
  EXPECT_EQ(w.c_str()[0], 0);
}

TEST(StringBuffer, ConstructorsTakeExactlyTheNeededSize) {
  const stringc a("hello");
  // Capacity counts the terminator: five letters take 6 units, and 12345 has five digits, so it
  // also takes 6.
  EXPECT_EQ(a.capacity(), 6u);
  const stringc copy(a);
  EXPECT_EQ(copy.capacity(), 6u);
  EXPECT_NE(copy.c_str(), a.c_str());
  EXPECT_EQ(stringw(u"hi").capacity(), 3u);
  EXPECT_EQ(stringc(12345).capacity(), 6u);
  // Null text is taken as empty instead of being read.
  EXPECT_EQ(stringc(static_cast<const char*>(nullptr)).capacity(), 1u);
  EXPECT_TRUE(stringc(static_cast<const char*>(nullptr)).empty());
}

TEST(StringBuffer, SingleUnitAppendDoublesPlusOne) {
  stringc s;
  u32 seen[4] = {s.capacity(), 0, 0, 0};
  s.append('a');
  seen[1] = s.capacity();
  for (int i = 0; i < 3; ++i) s.append('b');
  seen[2] = s.capacity();
  for (int i = 0; i < 4; ++i) s.append('c');
  seen[3] = s.capacity();
  // Each growth by a single unit sets capacity to twice the old value plus one: 1, 3, 7, 15,
  // reached at 1, 3 and 7 letters.
  EXPECT_EQ(seen[0], 1u);
  EXPECT_EQ(seen[1], 3u);
  EXPECT_EQ(seen[2], 7u);
  EXPECT_EQ(seen[3], 15u);
  EXPECT_EQ(s, "abbbcccc");
}

TEST(StringBuffer, TextAppendGrowsToExactSize) {
  stringc s("ab");
  s.append("cde");
  // Appending text grows to exactly size plus terminator: "ab" plus "cde" is 5 letters, capacity
  // 6. Null or empty text appends nothing and keeps the capacity.
  EXPECT_EQ(s.capacity(), 6u);
  s.append(static_cast<const char*>(nullptr));
  s += "";
  EXPECT_EQ(s.capacity(), 6u);
  EXPECT_EQ(s, "abcde");
}

TEST(StringBuffer, AssignmentNeverShrinksAndGrowsExactly) {
  stringc s("longer text");
  const char* before = s.c_str();
  s = "ab";
  // Shorter text reuses the buffer: capacity stays 12 (eleven letters plus terminator) and the
  // pointer is unchanged. Longer text grows to exactly 19.
  EXPECT_EQ(s.capacity(), 12u);
  EXPECT_EQ(s.c_str(), before);
  EXPECT_EQ(s.size(), 2u);
  s = stringc("a much longer text");
  EXPECT_EQ(s.capacity(), 19u);
  EXPECT_EQ(s, "a much longer text");
  s = static_cast<const char*>(nullptr);
  EXPECT_TRUE(s.empty());
  EXPECT_EQ(s.capacity(), 19u);
}

TEST(StringBuffer, AssignWithLengthCopiesThatManyUnits) {
  stringc s;
  s.assign("abcdef", 3);
  EXPECT_EQ(s, "abc");
  // Only three units are copied, so capacity is exactly 4. With kWholeText the whole text is
  // taken.
  EXPECT_EQ(s.capacity(), 4u);
  s.assign("xyz", stringc::kWholeText);
  EXPECT_EQ(s, "xyz");
  stringw w;
  // A narrow source is widened into the wide string, two units here.
  w.assign("abcdef", 2);
  EXPECT_EQ(w, u"ab");
}

TEST(StringBuffer, AssigningFromItselfKeepsTheText) {
  stringc s("same");
  const stringc& alias = s;
  s = alias;
  EXPECT_EQ(s, "same");
  // A pointer to the string's own start leaves the text as it is even with a shorter length, while
  // a pointer into the middle is copied out.
  s.assign(s.c_str(), 2);  // its own buffer: nothing changes
  EXPECT_EQ(s, "same");
  s.assign(s.c_str() + 1, 2);
  EXPECT_EQ(s, "am");
}

TEST(StringBuffer, AppendingItselfDoublesTheText) {
  stringc s("abc");
  // Appending a string or its own c_str to itself gives the text twice, e.g. "abc" becomes
  // "abcabc".
  s.append(s);
  EXPECT_EQ(s, "abcabc");
  stringw w(u"xy");
  w += w.c_str();
  EXPECT_EQ(w, u"xyxy");
}

TEST(StringBuffer, ReserveAndReallocate) {
  stringc s("abc");
  // reserve never shrinks, so asking for 2 keeps the 4 units "abc" needs. reallocate sets the
  // capacity exactly, even below the text.
  s.reserve(2);
  EXPECT_EQ(s.capacity(), 4u);
  s.reserve(10);
  EXPECT_EQ(s.capacity(), 10u);
  EXPECT_EQ(s, "abc");
  s.reallocate(5);
  EXPECT_EQ(s.capacity(), 5u);
  EXPECT_EQ(s, "abc");
  // Clipping keeps the string terminated.
  s.reallocate(3);
  EXPECT_EQ(s.size(), 2u);
  EXPECT_EQ(s, "ab");
}

// --- width conversion ---

TEST(StringWidth, WideningSignExtendsAndNarrowingKeepsTheLowByte) {
  // 0xE9 as a char is negative and sign extends to 0xFFE9, while 0x7F stays 0x7F.
  const stringw w("a\xE9\x7F");
  ASSERT_EQ(w.size(), 3u);
  EXPECT_EQ(w[0], u'a');
  EXPECT_EQ(w[1], 0xFFE9);
  EXPECT_EQ(w[2], 0x7F);

  // Narrowing keeps only the low byte: 0x1234 becomes 0x34 and 0xFF80 becomes 0x80.
  const stringc c(u"A\u00E9\u1234\uFF80");
  ASSERT_EQ(c.size(), 4u);
  EXPECT_EQ(c[0], 'A');
  EXPECT_EQ(static_cast<u8>(c[1]), 0xE9);
  EXPECT_EQ(static_cast<u8>(c[2]), 0x34);
  EXPECT_EQ(static_cast<u8>(c[3]), 0x80);

  // A round trip restores every byte.
  EXPECT_EQ(stringc(stringw("x\x80\xFF")), "x\x80\xFF");

  stringw assigned;
  assigned = stringc("q\xE9");
  EXPECT_EQ(assigned[1], 0xFFE9);
  stringc narrowed;
  // 0x0141 narrows to 0x41, which is 'A'.
  narrowed = u"\u0141b";
  EXPECT_EQ(narrowed, "\x41" "b");
}

// True when s += c compiles. The static_asserts below use it to prove which appends exist.
template <typename S, typename C>
concept CanAppend = requires(S s, C c) { s += c; };

TEST(StringWidth, ConversionsThatCouldSurpriseAreNotImplicit) {
  // Numbers and the other width need an explicit constructor; a char never appends as digits
  // to a wide string.
  static_assert(std::is_convertible_v<const char*, stringc>);
  static_assert(!std::is_convertible_v<s32, stringc>);
  static_assert(!std::is_convertible_v<const char*, stringw>);
  static_assert(!std::is_convertible_v<stringc, stringw>);
  // A narrow char cannot be appended to a wide string, while the matching unit type can.
  static_assert(!CanAppend<stringw, char>);
  static_assert(CanAppend<stringw, wchar>);
  static_assert(CanAppend<stringc, char>);
  SUCCEED();
}

// --- comparison ---

TEST(StringCompare, EqualityAgainstStringsAndText) {
  EXPECT_TRUE(stringc("abc") == stringc("abc"));
  EXPECT_FALSE(stringc("abc") == stringc("abd"));
  EXPECT_FALSE(stringc("ab") == stringc("abc"));
  EXPECT_TRUE(stringw(u"x") != stringw(u"y"));
  EXPECT_TRUE(stringc("abc") == "abc");
  EXPECT_TRUE("abc" == stringc("abc"));
  EXPECT_FALSE(stringc("abc") == "ab");
  EXPECT_FALSE(stringc("ab") == "abc");
  EXPECT_TRUE(stringc("abc") != "abd");
  // A null pointer never equals a string, not even an empty one, though empty text does.
  EXPECT_FALSE(stringc() == static_cast<const char*>(nullptr));
  EXPECT_TRUE(stringc() != static_cast<const char*>(nullptr));
  EXPECT_TRUE(stringw(u"abc") == u"abc");
  EXPECT_TRUE(u"abc" == stringw(u"abc"));
  EXPECT_FALSE(stringw(u"abc") == u"abcd");
  EXPECT_FALSE(static_cast<const wchar*>(nullptr) == stringw());
  EXPECT_TRUE(stringc() == "");
}

TEST(StringCompare, NarrowOrderIsSignedAndWideOrderIsUnsigned) {
  struct Case {
    const char* a;
    const char* b;
    bool narrowLess;
    bool wideLess;
  };
  // Narrow order compares signed chars, so 0x80 (-128) is below 'a'. Wide order compares the
  // sign-extended units unsigned, so 0xFF80 is above 'a'. 0xFF and 0x80 keep the same order both
  // ways: -1 > -128 and 0xFFFF > 0xFF80.
  const Case cases[] = {
      {"ab", "abc", true, true},      {"abc", "ab", false, false}, {"b", "abc", false, false},
      {"abc", "abd", true, true},     {"abc", "abc", false, false}, {"", "a", true, true},
      {"\x80", "a", true, false},     {"a", "\x80", false, true},   {"\xFF", "\x80", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(stringc(c.a) < stringc(c.b), c.narrowLess) << c.a << " < " << c.b;
    EXPECT_EQ(stringw(c.a) < stringw(c.b), c.wideLess) << c.a << " < " << c.b;
  }
}

TEST(StringCompare, EqualsnComparesAtMostNCharacters) {
  struct Case {
    const char* s;
    const char* text;
    u32 n;
    bool expected;
  };
  const Case cases[] = {
      {"abcdef", "abcxyz", 3, true}, {"abcdef", "abcxyz", 4, false}, {"abc", "abc", 10, true},
      {"abc", "abcd", 10, false},    {"abcd", "abc", 10, false},     {"abc", "xyz", 0, true},
      {"", "", 5, true},             {"ab", "abc", 2, true},
  };
  // At most n units are compared, and the terminator counts. "ab" against "abc" matches for n = 2,
  // but "abc" against "abcd" fails for n = 10. n = 0 matches anything.
  for (const Case& c : cases) EXPECT_EQ(stringc(c.s).equalsn(c.text, c.n), c.expected) << c.s << " / " << c.text;
  // Null text never matches, even for n = 0.
  EXPECT_FALSE(stringc("abc").equalsn(nullptr, 0));
}

TEST(StringCompare, EqualsIgnoreCaseFoldsOnlyAsciiLetters) {
  EXPECT_TRUE(stringw(u"Hello World").equalsIgnoreCase(stringw(u"hELLO wORLD")));
  EXPECT_FALSE(stringw(u"Hello").equalsIgnoreCase(stringw(u"Hell")));
  // Accented letters are not folded. '[' and '{' differ by 0x20 like a case pair but are not
  // letters, so they stay unequal.
  EXPECT_FALSE(stringw(u"\u00C9").equalsIgnoreCase(stringw(u"\u00E9")));
  EXPECT_FALSE(stringw(u"[").equalsIgnoreCase(stringw(u"{")));
}

// --- search ---

TEST(StringSearch, FindNextScansUpToTheTerminator) {
  const stringc s("a,b,c");
  EXPECT_EQ(s.findNext(',', 0), 1);
  EXPECT_EQ(s.findNext(',', 2), 3);
  EXPECT_EQ(s.findNext(',', 4), -1);
  // The terminator itself is found, at index size().
  EXPECT_EQ(s.findNext('\0', 0), 5);
}

TEST(StringSearch, WideFindOfNarrowText) {
  const stringw w(u"path/to/file.txt");
  EXPECT_EQ(w.find("to/"), 5);
  EXPECT_EQ(w.find("path"), 0);
  EXPECT_EQ(w.find(".txt"), 12);
  EXPECT_EQ(w.find("txt."), -1);
  // Empty or null text gives -1 instead of a match at 0, and text longer than the string never
  // matches.
  EXPECT_EQ(w.find(""), -1);
  EXPECT_EQ(w.find(nullptr), -1);
  EXPECT_EQ(w.find("path/to/file.txt!"), -1);
  // A high byte is negative and never matches, even the unit it would widen to.
  const stringw high("a\xE9");
  EXPECT_EQ(high.find("\xE9"), -1);
  EXPECT_EQ(high.find("a"), 0);
}

TEST(StringSearch, FindLastClampsTheStart) {
  const stringw w(u"a/b/c");
  struct Case {
    s32 start;
    s32 expected;
  };
  // Negative starts and starts past the end begin at the last index. The start itself is checked,
  // so from 3 the slash at 3 is found, from 2 the search goes back to 1, and from 0 only 'a' is
  // left.
  const Case cases[] = {{-1, 3}, {2, 1}, {99, 3}, {3, 3}, {0, -1}, {-7, 3}};
  for (const Case& c : cases) EXPECT_EQ(w.findLast(u'/', c.start), c.expected) << "start " << c.start;
  EXPECT_EQ(w.findLast(u'a', 0), 0);
  EXPECT_EQ(stringw().findLast(u'/'), -1);
}

TEST(StringSearch, FindFirstAndLastNotOf) {
  const stringc s("  xay  ");
  // The second argument is how many set characters are read: " " with 1 skips spaces, and " x"
  // with 2 also skips the 'x' at 2.
  EXPECT_EQ(s.findFirstNotOf(" ", 1), 2);
  EXPECT_EQ(s.findLastNotOf(" ", 1), 4);
  EXPECT_EQ(s.findFirstNotOf(" x", 2), 3);
  EXPECT_EQ(s.findLastNotOf(" y", 2), 3);
  EXPECT_EQ(s.findFirstNotOf(" xay", 4), -1);
  EXPECT_EQ(s.findFirstNotOf(" ", 0), 0);  // an empty set excludes nothing
  EXPECT_EQ(s.findLastNotOf(" ", 0), 6);
  // An empty string gives -1 from both directions.
  EXPECT_EQ(stringc().findFirstNotOf(" ", 1), -1);
  EXPECT_EQ(stringc().findLastNotOf(" ", 1), -1);
}

TEST(StringSearch, FindFirstAndLastOf) {
  const stringw w(u"a/b\\c/d");
  EXPECT_EQ(w.findFirstOf(u"/\\", 2), 1);
  // Both '/' and '\\' are searched for; the last of either is the '/' at index 5.
  EXPECT_EQ(w.findLastOf(u"/\\", 2), 5);
  EXPECT_EQ(w.findFirstOf(u"\\", 1), 3);
  EXPECT_EQ(w.findLastOf(u"a", 1), 0);
  EXPECT_EQ(w.findLastOf(u"d", 1), 6);
  EXPECT_EQ(w.findFirstOf(u"xyz", 3), -1);
  EXPECT_EQ(w.findLastOf(u"xyz", 3), -1);
  EXPECT_EQ(w.findFirstOf(u"/", 0), -1);  // an empty set holds nothing
  EXPECT_EQ(stringw().findFirstOf(u"/", 1), -1);
  EXPECT_EQ(stringw().findLastOf(u"/", 1), -1);
}

// --- editing ---

TEST(StringEdit, SubStringClipsAndSizesExactly) {
  struct Case {
    u32 start;
    u32 length;
    const char* expected;
  };
  // Start and length are clipped: from 1 with length 5 gives "bc", and a start at or past the end
  // gives an empty piece.
  const Case cases[] = {{1, 5, "bc"}, {3, 1, ""}, {0, 0, ""}, {0, 3, "abc"}, {1, 1, "b"}, {7, 2, ""}};
  const stringc s("abc");
  for (const Case& c : cases) {
    const stringc piece = s.subString(c.start, c.length);
    EXPECT_EQ(piece, c.expected) << c.start << "," << c.length;
    // Each piece is sized exactly: capacity is its size plus the terminator.
    EXPECT_EQ(piece.capacity(), piece.size() + 1);
  }
  EXPECT_EQ(stringw(u"wide").subString(1, 2), u"id");
}

TEST(StringEdit, SubStringFromRunsToTheEnd) {
  const stringw w(u"levels/forest.xml");
  EXPECT_EQ(w.subStringFrom(7), stringw(u"forest.xml"));
  EXPECT_EQ(w.subStringFrom(0), w);
  EXPECT_EQ(w.subStringFrom(16), stringw(u"l"));
  // A start at or past the size gives an empty string.
  EXPECT_TRUE(w.subStringFrom(17).empty());
  EXPECT_TRUE(w.subStringFrom(99).empty());
  EXPECT_EQ(w.subStringFrom(16).size(), 1u);
}

TEST(StringEdit, ReplaceCharChangesEveryOccurrence) {
  stringw w(u"a\\b\\\\c");
  w.replaceChar(u'\\', u'/');
  EXPECT_EQ(w, stringw(u"a/b//c"));
  w.replaceChar(u'x', u'y');
  EXPECT_EQ(w, stringw(u"a/b//c"));
  stringw empty;
  empty.replaceChar(u'a', u'b');
  EXPECT_TRUE(empty.empty());
}

TEST(StringEdit, EraseClipsTheCount) {
  struct Case {
    u32 index;
    u32 count;
    const char* expected;
  };
  // The count is clipped at the end, so 0xFFFFFFFF erases just to the end, and an index at the
  // size erases nothing. Erasing never changes the capacity of 4.
  const Case cases[] = {{1, 3, "a"}, {0, 1, "bc"}, {3, 1, "abc"}, {1, 1, "ac"}, {0, 0xFFFFFFFFu, ""}};
  for (const Case& c : cases) {
    stringc s("abc");
    s.erase(c.index, c.count);
    EXPECT_EQ(s, c.expected) << c.index << "," << c.count;
    EXPECT_EQ(s.capacity(), 4u);
  }
  stringw w(u"wxyz");
  w.erase(1, 2);
  EXPECT_EQ(w, u"wz");
}

TEST(StringEdit, TrimRemovesBlanksAtBothEnds) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // Space, tab, CR and LF are trimmed from both ends; vertical tab and form feed are kept.
  const Case cases[] = {
      {" \t a b \r\n", "a b"}, {" \r\n", ""}, {"", ""}, {"x", "x"}, {"\vx\f", "\vx\f"}, {"  x", "x"}, {"x\t", "x"},
  };
  for (const Case& c : cases) {
    stringc s(c.text);
    s.trim();
    EXPECT_EQ(s, c.expected);
  }
}

TEST(StringEdit, ToLowerChangesOnlyAsciiCapitals) {
  stringw w(u"AbZ@[\u00C9\u0130");
  w.toLower();
  // '@' and '[' sit just outside 'A'..'Z', and 0x00C9 and 0x0130 are not ASCII, so all four stay
  // as they are.
  EXPECT_EQ(w, u"abz@[\u00C9\u0130");
}

// --- concatenation ---

TEST(StringConcat, OperatorsCopyTheLeftAndConvertTheRight) {
  const stringc c("ab");
  EXPECT_EQ(c + stringc("cd"), "abcd");
  EXPECT_EQ(c + "cd", "abcd");
  EXPECT_EQ("x" + c, "xab");
  // A wide right side is narrowed to low bytes: 0x0141 becomes 'A'.
  EXPECT_EQ(c + u"\u0141", "ab\x41");
  EXPECT_EQ(c, "ab");

  const stringw w(u"ab");
  EXPECT_EQ(w + stringw(u"cd"), u"abcd");
  EXPECT_EQ(w + u"cd", u"abcd");
  // A narrow right side is widened with sign extension: 0xE9 becomes 0xFFE9.
  EXPECT_EQ(w + "\xE9", u"ab\uFFE9");
  EXPECT_EQ(u"x" + w, u"xab");
  EXPECT_EQ("y" + w, u"yab");
  // Null text adds nothing.
  EXPECT_EQ(w + static_cast<const char*>(nullptr), u"ab");

  stringw built;
  built += u'a';
  built += u"bc";
  built += stringw(u"d");
  built.append(u"e");
  built.append(stringw(u"f"));
  EXPECT_EQ(built, u"abcdef");
}

// --- numbers to text ---

TEST(NumberText, Integers) {
  struct Case {
    s32 value;
    const char* expected;
  };
  // INT_MIN is included because its magnitude does not fit in s32.
  const Case cases[] = {{0, "0"}, {7, "7"}, {-7, "-7"}, {1234567890, "1234567890"}, {INT_MAX, "2147483647"},
                        {INT_MIN, "-2147483648"}};
  for (const Case& c : cases) {
    EXPECT_EQ(stringc(c.value), c.expected);
    EXPECT_EQ(stringc(stringw(c.value)), c.expected);
  }
  EXPECT_EQ(stringc(0u), "0");
  EXPECT_EQ(stringc(4294967295u), "4294967295");
  EXPECT_EQ(stringw(4000000000u), u"4000000000");
  EXPECT_EQ(stringc(5), "5");
}

TEST(NumberText, RealsTrimTrailingZerosAndBarePoint) {
  struct Case {
    f64 value;
    const char* expected;
  };
  // Six fraction digits are printed, then trailing zeros and a bare point are removed. 3.0 gives
  // "3", 1e-7 gives "0", 0.0000006 rounds up to "0.000001", and the float 0.1 (0.1000000015 in
  // double) gives "0.1". -0.0 keeps its sign.
  const Case cases[] = {
      {2.5, "2.5"},         {3.0, "3"},           {100.0, "100"},        {-0.0, "-0"},         {1e-7, "0"},
      {1234567.0, "1234567"}, {0.000001, "0.000001"}, {static_cast<f64>(0.1f), "0.1"}, {-1.25, "-1.25"},
      {1000000.5, "1000000.5"}, {0.0000006, "0.000001"}, {10.0, "10"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(stringc(c.value), c.expected) << c.value;
    EXPECT_EQ(stringc(stringw(c.value)), c.expected) << c.value;
  }
  EXPECT_EQ(stringc(INFINITY), "inf");
  EXPECT_EQ(stringc(-INFINITY), "-inf");
  EXPECT_EQ(stringc(std::nan("")), "nan");
  // The widest double still comes out in full.
  const stringc largest(1.7976931348623157e308);
  // DBL_MAX has 309 integer digits, and every one is printed.
  EXPECT_EQ(largest.size(), 309u);
  EXPECT_TRUE(largest.equalsn("17976931348623157", 17));
}

TEST(NumberText, AppendingFormsMatchTheConstructors) {
  stringc c("v=");
  // The append overloads give the same text as the number constructors, so 0.1f appends as "0.1"
  // and 2.0f as "2".
  c += -12;
  c += ';';
  c.append(34u);
  c += ';';
  c += 0.1f;
  c += ';';
  c += 2.0f;
  EXPECT_EQ(c, "v=-12;34;0.1;2");

  stringw w(u"w=");
  w += INT_MIN;
  w += u';';
  w += 4294967295u;
  w += u';';
  w += -0.5f;
  EXPECT_EQ(w, u"w=-2147483648;4294967295;-0.5");
}

// --- text to numbers ---

TEST(TextNumber, HexDigitValue) {
  EXPECT_EQ(hexDigitValue('0'), 0u);
  EXPECT_EQ(hexDigitValue('9'), 9u);
  EXPECT_EQ(hexDigitValue('A'), 10u);
  EXPECT_EQ(hexDigitValue('f'), 15u);
  // Any unit outside 0-9, a-f and A-F gives 0xFFFFFFFF, wide units included.
  EXPECT_EQ(hexDigitValue('g'), 0xFFFFFFFFu);
  EXPECT_EQ(hexDigitValue('G'), 0xFFFFFFFFu);
  EXPECT_EQ(hexDigitValue(u'\uFF10'), 0xFFFFFFFFu);
  EXPECT_EQ(hexDigitValue(' '), 0xFFFFFFFFu);
}

TEST(TextNumber, ParseHexSaturates) {
  struct Case {
    const char* text;
    u32 value;
    u32 consumed;
  };
  // Eight digits fill the u32. When a ninth digit follows, the value is held at 0xFFFFFFFF and end
  // still points after the eighth. Parsing stops at the first non-digit, and text with no digit
  // gives 0 with nothing read.
  const Case cases[] = {
      {"ffffffff", 0xFFFFFFFFu, 8},  {"1ffffffff", 0xFFFFFFFFu, 8}, {"ff00ff00", 0xFF00FF00u, 8},
      {"0FFFFFFFx", 0x0FFFFFFFu, 8}, {"10000000z", 0x10000000u, 8}, {"aBc", 0xABCu, 3},
      {"", 0, 0},                    {"x1", 0, 0},                  {"100000000", 0xFFFFFFFFu, 8},
  };
  for (const Case& c : cases) {
    const char* end = nullptr;
    EXPECT_EQ(parseHex(c.text, &end), c.value) << c.text;
    EXPECT_EQ(static_cast<u32>(end - c.text), c.consumed) << c.text;
  }
  const wchar* wend = nullptr;
  const wchar* wide = u"7fG";
  EXPECT_EQ(parseHex(wide, &wend), 0x7Fu);
  EXPECT_EQ(wend, wide + 2);
  EXPECT_EQ(parseHex(static_cast<const char*>(nullptr)), 0u);
}

TEST(TextNumber, ParseIntSaturatesTheMagnitude) {
  struct Case {
    const char* text;
    s32 value;
    u32 consumed;
  };
  // The magnitude is held at 2147483647 before the sign is applied, so "-2147483648" gives
  // -2147483647. '+' is accepted, a lone '-' is read with value 0, and a leading space stops the
  // parse at once.
  const Case cases[] = {
      {"2147483648", 2147483647, 10}, {"-2147483648", -2147483647, 11}, {"4294967296", 2147483647, 10},
      {"+12x", 12, 3},                {"-0", 0, 2},                     {"2147483647", 2147483647, 10},
      {"99999999999", 2147483647, 10}, {"x", 0, 0},                     {"-", 0, 1},
      {"007", 7, 3},                  {" 1", 0, 0},
  };
  for (const Case& c : cases) {
    const char* end = nullptr;
    EXPECT_EQ(parseInt(c.text, &end), c.value) << c.text;
    EXPECT_EQ(static_cast<u32>(end - c.text), c.consumed) << c.text;
  }
  const wchar* wide = u"-345;";
  const wchar* wend = nullptr;
  EXPECT_EQ(parseInt(wide, &wend), -345);
  EXPECT_EQ(*wend, u';');
  EXPECT_EQ(parseInt(static_cast<const wchar*>(nullptr)), 0);
}

TEST(TextNumber, ParseDigitsAsFloatStopsPastTheLargestFloat) {
  const char* end = nullptr;
  // Past nine digits each digit is applied in single precision, so the result is not the
  // nearest float to the text (123456790528).
  EXPECT_EQ(parseDigitsAsFloat("123456789012", &end), 123456798720.0f);
  EXPECT_EQ(*end, '\0');
  // 39 nines exceed the largest float: reading stops right after that digit.
  const char* nines = "9999999999999999999999999999999999999999";
  const f32 big = parseDigitsAsFloat(nines, &end);
  EXPECT_TRUE(std::isinf(big));
  EXPECT_EQ(end - nines, 39);
  EXPECT_EQ(parseDigitsAsFloat(static_cast<const char*>(nullptr)), 0.0f);
}

TEST(TextNumber, ParseFloat) {
  struct Case {
    const char* text;
    f32 value;
    u32 consumed;
  };
  // No '+' and no leading space are accepted: the value is 0 and nothing is read. A trailing '.'
  // and an 'e' without digits are consumed with the number, and a lone '-' gives -0 after one
  // character. The value is always written, so 99 never survives.
  const Case cases[] = {
      {"1.5e2", 150.0f, 5}, {"-.5", -0.5f, 3},  {"2.", 2.0f, 2},       {"+1", 0.0f, 0},    {"1e", 1.0f, 2},
      {" 1", 0.0f, 0},      {"0.25x", 0.25f, 4}, {"-3", -3.0f, 2},      {"1E-2", 0.01f, 4}, {"2.5e+1;", 25.0f, 6},
      {"", 0.0f, 0},        {"-", -0.0f, 1},     {"12.75", 12.75f, 5}, {".125", 0.125f, 4},
  };
  for (const Case& c : cases) {
    f32 value = 99.0f;
    const char* end = parseFloat(c.text, value);
    EXPECT_EQ(value, c.value) << c.text;
    EXPECT_EQ(static_cast<u32>(end - c.text), c.consumed) << c.text;
  }
  f32 value = 99.0f;
  // Null text returns null and still writes 0.
  EXPECT_EQ(parseFloat(static_cast<const char*>(nullptr), value), nullptr);
  EXPECT_EQ(value, 0.0f);

  const wchar* wide = u"-1.25e1 ";
  EXPECT_EQ(parseFloat(wide, value), wide + 7);
  EXPECT_EQ(value, -12.5f);
}

TEST(TextNumber, ParseFloatExponentsBeyondTheSinglePrecisionPower) {
  struct Case {
    const char* text;
    f32 value;
    u32 consumed;
  };
  const f32 inf = INFINITY;
  const Case cases[] = {
      // Zero stays zero however large the power.
      {"0e39", 0.0f, 4},
      {"-0e99", -0.0f, 5},
      {"0e99999999999", 0.0f, 13},
      // The power alone is beyond float; the product is not.
      {"0.1e39", 1e38f, 6},
      {"0.01e40", 1e38f, 7},
      {"1e39", inf, 4},
      {"1e-50", 0.0f, 5},
      // Every digit of an exponent that saturates is read.
      {"1e99999999999;2", inf, 13},
      {"1e-99999999999;2", 0.0f, 14},
  };
  // A starting value of 99 shows that each case writes its result.
  for (const Case& c : cases) {
    f32 value = 99.0f;
    const char* end = parseFloat(c.text, value);
    EXPECT_EQ(value, c.value) << c.text;
    // Sign is checked separately because -0 == 0 would pass the value check.
    EXPECT_EQ(std::signbit(value), std::signbit(c.value)) << c.text;
    EXPECT_EQ(static_cast<u32>(end - c.text), c.consumed) << c.text;
  }
}

TEST(TextNumber, ParseDigitsAsFloatIsExactUpToItsLimit) {
  // Below 429496719 a further digit is still added exactly in 32 bits; from it on the digit is
  // added to the single-precision value, which rounds differently.
  const char* end = nullptr;
  // "4294967189" is built exactly as an integer and rounds to the nearer float 2^32. For
  // "4294967195" the prefix 429496719 is at the limit, so it becomes the float 429496704; times 10
  // is 4294967040, and adding 5 leaves it there.
  EXPECT_EQ(parseDigitsAsFloat("4294967189", &end), 4294967296.0f);
  EXPECT_EQ(parseDigitsAsFloat("4294967195", &end), 4294967040.0f);
  EXPECT_EQ(*end, '\0');
}

TEST(TextNumber, ParseFloatFractionScaling) {
  f32 value = 0.0f;
  // The fraction is digits times one table entry, in single precision.
  parseFloat("0.1", value);
  // The expected value is the digit times the table entry for one fraction digit, multiplied in
  // single precision.
  EXPECT_EQ(value, 1.0f * 0.1f);
  parseFloat("3.0000000000000001", value);  // 16 fraction digits, the end of the table
  EXPECT_EQ(value, 3.0f);
  // Past the table the value stays close to the text.
  const char* text = "0.00000000000000000012345";
  const char* end = parseFloat(text, value);
  EXPECT_EQ(*end, '\0');
  EXPECT_NEAR(value, 1.2345e-19f, 1e-24f);
}

TEST(TextNumber, RealTextRoundTripsThroughParseFloat) {
  const f32 values[] = {0.5f, 2.25f, -17.125f, 1024.0f, 0.1f, 123.456f};
  for (f32 v : values) {
    f32 back = 0.0f;
    parseFloat(stringc(static_cast<f64>(v)).c_str(), back);
    // Printed text has six fraction digits, so the round trip is checked to a relative 1e-6
    // instead of exactly.
    EXPECT_NEAR(back, v, std::fabs(v) * 1e-6f) << v;
  }
}

// --- text functions ---

TEST(TextFunctions, TimeFormats) {
  const u32 h = 3600000, m = 60000, s = 1000;
  EXPECT_EQ(formatTimeHMS(0), u"00:00:00");
  // Milliseconds are truncated, so 999 ms past 01:02:03 still shows 01:02:03. Hours are not held
  // to two digits.
  EXPECT_EQ(formatTimeHMS(1 * h + 2 * m + 3 * s + 999), u"01:02:03");
  EXPECT_EQ(formatTimeHMS(100 * h), u"100:00:00");
  EXPECT_EQ(formatTimeHMS(10 * h + 59 * m + 59 * s), u"10:59:59");
  EXPECT_EQ(formatTimeMS(59999), u"00:59");
  // Hours are dropped: 1:02:03 shows as 02:03.
  EXPECT_EQ(formatTimeMS(1 * h + 2 * m + 3 * s), u"02:03");
  EXPECT_EQ(formatTimeMS(12 * m), u"12:00");
}

TEST(TextFunctions, FormatThousands) {
  struct Case {
    s32 value;
    wchar separator;
    const wchar* expected;
  };
  const Case cases[] = {
      {999, u',', u"999"},           {-999, u',', u"-999"},           {1000, u',', u"1,000"},
      {1000, 0, u"1000"},            {1234567, u',', u"1,234,567"},   {-1234, u'.', u"-1.234"},
      {123456, u' ', u"123 456"},    {INT_MIN, u',', u"-2,147,483,648"}, {INT_MAX, u',', u"2,147,483,647"},
      {-1000000, u'\u00A0', u"-1\u00A0000\u00A0000"},
  };
  for (const Case& c : cases) EXPECT_EQ(formatThousands(c.value, c.separator), c.expected) << c.value;
}

TEST(TextFunctions, SplitStringKeepsEmptyPieces) {
  struct Case {
    const char* text;
    std::initializer_list<const char*> pieces;
  };
  // Separators at either end or in a row give empty pieces, and empty text gives one empty piece,
  // so n separators give n + 1 pieces in every case here. Spaces around pieces are kept.
  const Case cases[] = {
      {"a;b;c", {"a", "b", "c"}}, {"", {""}}, {"a;", {"a", ""}}, {";a", {"", "a"}},
      {"a;;b", {"a", "", "b"}},   {" a ; b ", {" a ", " b "}},   {";", {"", ""}},
  };
  for (const Case& c : cases) {
    const array<stringc> pieces = splitString(stringc(c.text), ';');
    ASSERT_EQ(pieces.size(), c.pieces.size()) << c.text;
    u32 i = 0;
    for (const char* expected : c.pieces) EXPECT_EQ(pieces[i++], expected) << c.text;
  }
}

TEST(SharedEmptyStrings, AreEmptyAndShared) {
  EXPECT_TRUE(emptyStringc().empty());
  EXPECT_TRUE(getEmptyStringW().empty());
  // The same address on each call shows one shared instance, not a new string per call.
  EXPECT_EQ(&emptyStringc(), &emptyStringc());
  EXPECT_EQ(&getEmptyStringW(), &getEmptyStringW());
}

}  // namespace
}  // namespace quarl
