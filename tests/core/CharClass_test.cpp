// The character classes of text input: the same answers on every machine, far beyond Latin-1,
// with no help from the C library's locale.
#include "engine/core/CharClass.h"

#include <gtest/gtest.h>

using namespace quarl;

namespace {

struct Case {
  char16_t c;
  bool letter;
  bool digit;
  bool blank;
  bool control;
};

TEST(CharClass, ClassesOfSampleCharacters) {
  const Case cases[] = {
      // ASCII
      {u'a', true, false, false, false},
      {u'Z', true, false, false, false},
      {u'0', false, true, false, false},
      {u'9', false, true, false, false},
      {u' ', false, false, true, false},
      {u'\t', false, false, true, true},
      {u'\n', false, false, false, true},
      {u'-', false, false, false, false},
      {u'@', false, false, false, false},
      {u'[', false, false, false, false},
      {u'`', false, false, false, false},
      {u'{', false, false, false, false},
      {0x00, false, false, false, true},
      {0x1B, false, false, false, true},
      {0x1F, false, false, false, true},
      {0x7F, false, false, false, true},
      // Latin-1: letters around the two signs that are not letters
      {0x0080, false, false, false, true},
      {0x009F, false, false, false, true},
      {0x00A0, false, false, true, false},
      {0x00AA, true, false, false, false},
      {0x00B2, false, false, false, false},  // superscript two: a number, not a decimal digit
      {0x00BD, false, false, false, false},
      {0x00C0, true, false, false, false},
      {0x00D7, false, false, false, false},  // multiplication sign
      {0x00DF, true, false, false, false},
      {0x00E9, true, false, false, false},
      {0x00F7, false, false, false, false},  // division sign
      {0x00FF, true, false, false, false},
      // beyond Latin-1
      {0x0100, true, false, false, false},
      {0x03A9, true, false, false, false},  // Greek
      {0x0416, true, false, false, false},  // Cyrillic
      {0x05D0, true, false, false, false},  // Hebrew
      {0x0628, true, false, false, false},  // Arabic
      {0x0663, false, true, false, false},  // Arabic-Indic three
      {0x0966, false, true, false, false},  // Devanagari zero
      {0x0915, true, false, false, false},  // Devanagari ka
      {0x0E01, true, false, false, false},  // Thai
      {0x2160, false, false, false, false}, // Roman numeral one: a letter number, neither class
      {0x3000, false, false, true, false},  // ideographic space
      {0x2003, false, false, true, false},  // em space
      {0x200B, false, false, false, false}, // zero-width space is a format character
      {0x3042, true, false, false, false},  // Hiragana
      {0x4E2D, true, false, false, false},  // CJK
      {0xAC00, true, false, false, false},  // Hangul
      {0xFF10, false, true, false, false},  // full-width zero
      {0xFF21, true, false, false, false},  // full-width A
      {0xD800, false, false, false, false}, // half a surrogate pair is no character
      {0xDC00, false, false, false, false},
      {0xE000, false, false, false, false}, // private use
      {0xFFFD, false, false, false, false},
      {0xFFFF, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<u32>(c.c));
    EXPECT_EQ(isLetterChar(c.c), c.letter);
    EXPECT_EQ(isDigitChar(c.c), c.digit);
    EXPECT_EQ(isBlankChar(c.c), c.blank);
    EXPECT_EQ(isControlChar(c.c), c.control);
  }
}

// The search finds both ends of every range: counted over the whole plane, the classes hold
// the numbers of characters the Unicode 14 categories give.
TEST(CharClass, CountsOverTheWholePlane) {
  u32 letters = 0;
  u32 digits = 0;
  u32 blanks = 0;
  u32 controls = 0;
  for (u32 c = 0; c <= 0xFFFF; ++c) {
    letters += isLetterChar(static_cast<wchar>(c));
    digits += isDigitChar(static_cast<wchar>(c));
    blanks += isBlankChar(static_cast<wchar>(c));
    controls += isControlChar(static_cast<wchar>(c));
  }
  EXPECT_EQ(letters, 48965u);
  EXPECT_EQ(digits, 370u);
  EXPECT_EQ(blanks, 18u);
  EXPECT_EQ(controls, 65u);
}

}  // namespace
