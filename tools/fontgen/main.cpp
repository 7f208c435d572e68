// fontgen: renders a TrueType face with FreeType into glyph pages and writes the bitmap font
// (.qfnt) the engine draws text with: one glyph record per character, the face's kerning
// pairs, and always a space glyph, since characters a font lacks are drawn as its space.
//
// Glyph metrics: the top of a line is the face's ascender above the baseline, so a glyph's
// spacing before y is ascender - bitmap top; spacing before x + width + spacing after x is the
// glyph's advance; every glyph's vertical spacing adds up to the line height
// (ascender - descender).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "engine/video/Image.h"
#include "tools/common/RectPacker.h"
#include "tools/common/ToolSupport.h"

using namespace quarl;
using namespace quarl::tools;

namespace {

// Printed to standard output for --help, and to standard error after a missing value, an unknown
// argument or a missing required option.
const char* kUsage =
    "usage: fontgen --face FONT.ttf --size PIXELS -o FONT.qfnt [--chars SET] [--max-size N]\n"
    "               [--padding N] [--baseline PIXELS]\n"
    "  Renders the characters of SET from the face at PIXELS pixels per em into glyph pages\n"
    "  FONT_0.png, ... as large as what they hold (white, coverage in alpha) beside the font file.\n"
    "  --chars     comma-separated items: ascii (32-126), latin1 (160-255), a code point\n"
    "              (65 or U+0041) or a range of them (0x20-0x7E); default ascii,latin1.\n"
    "              The space (32) is always included.\n"
    "  --max-size  largest page side, a power of two from 16 to 2048 (default 512)\n"
    "  --padding   transparent pixels around every glyph (default 2)\n"
    "  --baseline  the font's GlobalBaseline, an extra downward shift when drawing (default 0)\n"
    "  --help      this text\n";

// One character of the font. bx and by are the spacing before the bitmap in x and y; ax and ay are
// the spacing after it, so bx + width + ax is the advance and by + height + ay is the line height.
// coverage holds the grey values row by row. index is the face's glyph index, 0 for a space the
// face lacks, and is what kerning is looked up by.
struct Glyph {
  std::uint32_t code = 0;
  int bx = 0, by = 0, ax = 0, ay = 0;
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> coverage;  // width x height
  FT_UInt index = 0;
  int item = -1;  // index into the packed items, -1 for an empty glyph
};

// Takes decimal, or hexadecimal after U+, u+, 0x or 0X; for example "U+0041" becomes digits "0041"
// in base 16, which is 65. A bare "0x" is too short to count as a prefix, so it is read in base 10
// and fails at the 'x'.
bool parseCodePoint(const std::string& text, std::uint32_t& value) {
  std::string digits = text;
  int base = 10;
  if (digits.size() > 2 && (digits.compare(0, 2, "U+") == 0 || digits.compare(0, 2, "u+") == 0 ||
                            digits.compare(0, 2, "0x") == 0 || digits.compare(0, 2, "0X") == 0)) {
    digits = digits.substr(2);
    base = 16;
  }
  if (digits.empty()) return false;
  char* end = nullptr;
  const unsigned long n = std::strtoul(digits.c_str(), &end, base);
  // A non-zero *end means characters followed the number; values above U+FFFF cannot be one UTF-16
  // unit.
  if (*end || n > 0xFFFF) return false;
  value = static_cast<std::uint32_t>(n);
  return true;
}

// Characters are single UTF-16 units in the engine's fonts, so code points stop at U+FFFF
// and surrogates are refused.
bool parseCharacterSet(const std::string& list, std::set<std::uint32_t>& codes, std::string& error) {
  // The <= lets an empty item after a trailing comma be read, so "ascii," and an empty list both
  // fail as a bad item instead of passing silently.
  std::size_t start = 0;
  while (start <= list.size()) {
    const std::size_t comma = list.find(',', start);
    const std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    std::uint32_t low = 0, high = 0;
    if (item == "ascii") {
      low = 32;
      high = 126;
    } else if (item == "latin1") {
      low = 160;
      high = 255;
    } else {
      const std::size_t dash = item.find('-');
      // A single code point becomes a range of one through the comma expression that sets high =
      // low. A range splits at the first dash, so "0x20-0x7E" gives 32 to 126, and a reversed
      // range is refused.
      const bool ok = dash == std::string::npos
                          ? parseCodePoint(item, low) && (high = low, true)
                          : parseCodePoint(item.substr(0, dash), low) && parseCodePoint(item.substr(dash + 1), high);
      if (!ok || high < low) {
        error = "bad character set item \"" + item + "\"";
        return false;
      }
    }
    // The set merges overlapping items; "ascii,65" adds nothing new. The checks below run for each
    // code point, so any range that crosses a surrogate or a control character fails as a whole.
    for (std::uint32_t c = low; c <= high; ++c) {
      if (c >= 0xD800 && c <= 0xDFFF) {
        error = "surrogate code points cannot be glyphs";
        return false;
      }
      if (c < 32) {
        error = "control characters cannot be glyphs";
        return false;
      }
      codes.insert(c);
    }
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return true;
}

// Code points never pass U+FFFF here, so at most three bytes are needed. For example 0xE9 gives
// 0xC0|3 = C3 and 0x80|0x29 = A9.
std::string utf8(std::uint32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

// %g writes the shortest form with six significant digits, so 2 gives "2" and 1.5 gives "1.5".
std::string formatNumber(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

}  // namespace

// Parses options, builds the character set and opens the face. It then renders each glyph, reads
// kerning pairs, packs the bitmaps into pages, draws them and writes the font. Any failure sets ok
// to false, and every later step is skipped.
int main(int argc, char** argv) {
  std::string facePath, output, charList = "ascii,latin1";
  std::uint32_t size = 0, maxSide = 512, padding = 2;
  double baseline = 0.0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // The options listed take the next argument as their value. The test against i + 1 < argc is
    // made before any argv[++i] below reads it.
    if (valueMissing("fontgen", arg, i + 1 < argc,
                     {"-o", "--output", "--face", "--chars", "--size", "--max-size", "--padding", "--baseline"})) {
      std::fputs(kUsage, stderr);
      return 2;
    }
    if (arg == "-h" || arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "-o" || arg == "--output") {
      output = argv[++i];
    } else if (arg == "--face") {
      facePath = argv[++i];
    } else if (arg == "--chars") {
      charList = argv[++i];
    } else if (arg == "--size") {
      if (!parseNumber(argv[++i], 4, 512, size)) {
        std::fprintf(stderr, "fontgen: --size must be a number of pixels from 4 to 512\n");
        return 2;
      }
    } else if (arg == "--max-size") {
      // n & (n - 1) is zero only for powers of two: 512 & 511 is 0, while 768 & 767 is 512, so 768
      // is refused.
      if (!parseNumber(argv[++i], 16, 2048, maxSide) || (maxSide & (maxSide - 1)) != 0) {
        std::fprintf(stderr, "fontgen: --max-size must be a power of two from 16 to 2048\n");
        return 2;
      }
    } else if (arg == "--padding") {
      if (!parseNumber(argv[++i], 0, 64, padding)) {
        std::fprintf(stderr, "fontgen: --padding must be a number from 0 to 64\n");
        return 2;
      }
    } else if (arg == "--baseline") {
      char* end = nullptr;
      const char* text = argv[++i];
      baseline = std::strtod(text, &end);
      // Refuses an empty value, trailing characters, infinity and NaN.
      if (!*text || *end || !std::isfinite(baseline)) {
        std::fprintf(stderr, "fontgen: --baseline must be a number\n");
        return 2;
      }
    } else {
      std::fprintf(stderr, "fontgen: unexpected argument %s\n%s", arg.c_str(), kUsage);
      return 2;
    }
  }
  // A size of 0 can only mean --size was never given, because its accepted range starts at 4.
  if (facePath.empty() || output.empty() || size == 0) {
    std::fputs(kUsage, stderr);
    return 2;
  }

  std::set<std::uint32_t> codes;
  std::string error;
  if (!parseCharacterSet(charList, codes, error)) {
    std::fprintf(stderr, "fontgen: %s\n", error.c_str());
    return 2;
  }
  // Added after parsing, so the space is present even when --chars leaves it out.
  codes.insert(32);

  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) != 0) {
    std::fprintf(stderr, "fontgen: FreeType cannot start\n");
    return 1;
  }
  if (FT_New_Face(library, facePath.c_str(), 0, &face) != 0) {
    std::fprintf(stderr, "fontgen: cannot read a font face from %s\n", facePath.c_str());
    FT_Done_FreeType(library);
    return 1;
  }
  if (FT_Set_Pixel_Sizes(face, 0, size) != 0) {
    std::fprintf(stderr, "fontgen: %s cannot be rendered at %u pixels\n", facePath.c_str(), size);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return 1;
  }

  // Size metrics are 26.6 fixed point. The ascender is rounded up and the descender, which is
  // negative, is floored by the shift, so the line height is never less than the face's. For
  // example 1000 and -300 give 16 and -5, a line height of 21.
  const int ascender = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
  const int descender = static_cast<int>(face->size->metrics.descender >> 6);  // below zero
  const int lineHeight = ascender - descender;

  bool ok = true;
  std::vector<Glyph> glyphs;
  std::vector<PackItem> items;
  // The set yields codes in ascending order, so glyph records, and the kerning pairs built from
  // them, come out in code order.
  for (std::uint32_t code : codes) {
    const FT_UInt index = FT_Get_Char_Index(face, code);
    // A character the face lacks is skipped with a warning; the space alone is kept without a
    // glyph index.
    if (index == 0 && code != 32) {
      std::fprintf(stderr, "fontgen: warning: the face has no glyph for U+%04X; it is left out\n", code);
      continue;
    }
    Glyph g;
    g.code = code;
    g.index = index;
    // FT_LOAD_RENDER leaves the bitmap in face->glyph. An index of 0 only reaches this point for
    // the space, which then takes the branch further down.
    if (index != 0 && FT_Load_Glyph(face, index, FT_LOAD_RENDER) == 0) {
      const FT_GlyphSlot slot = face->glyph;
      const FT_Bitmap& bitmap = slot->bitmap;
      // Only 8-bit grey bitmaps are copied; an empty bitmap passes whatever its mode. The break
      // leaves ok false, which stops every later step.
      if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.width > 0) {
        std::fprintf(stderr, "fontgen: U+%04X does not render as a grey-scale bitmap\n", code);
        ok = false;
        break;
      }
      g.width = bitmap.width;
      g.height = bitmap.rows;
      g.coverage.resize(static_cast<std::size_t>(g.width) * g.height);
      // Rows are read by pitch, because FreeType rows may be longer than the bitmap's width.
      for (std::uint32_t y = 0; y < g.height; ++y)
        for (std::uint32_t x = 0; x < g.width; ++x)
          g.coverage[y * g.width + x] = bitmap.buffer[static_cast<long>(y) * bitmap.pitch + x];
      // The advance is rounded to the nearest pixel, and ax makes the three spacings add up to it:
      // advance 10, bx 1 and width 7 give ax 2.
      const int advance = static_cast<int>((slot->advance.x + 32) >> 6);
      g.bx = slot->bitmap_left;
      g.by = ascender - slot->bitmap_top;
      g.ax = advance - g.bx - static_cast<int>(g.width);
    } else if (code == 32) {
      // A face without a space still gets one, a third of an em wide.
      g.ax = static_cast<int>(size / 3);
    } else {
      std::fprintf(stderr, "fontgen: U+%04X cannot be rendered\n", code);
      ok = false;
      break;
    }
    // A glyph without pixels is reduced to zero size and no coverage, with by 0, so ay becomes the
    // whole line height and no page space is used.
    if (g.width == 0 || g.height == 0) {
      g.width = g.height = 0;
      g.coverage.clear();
      g.by = 0;
    }
    // For example a line height of 21, by 4 and height 12 give ay 5, so by + height + ay is 21 for
    // every glyph.
    g.ay = lineHeight - g.by - static_cast<int>(g.height);
    if (g.width > 0) {
      g.item = static_cast<int>(items.size());
      PackItem item;
      item.width = g.width;
      item.height = g.height;
      items.push_back(item);
    }
    glyphs.push_back(std::move(g));
  }

  // Ordered by (left, right) code pair, so the kerning elements come out sorted.
  std::map<std::pair<std::uint32_t, std::uint32_t>, int> kerning;
  if (ok && FT_HAS_KERNING(face)) {
    // Every ordered pair is queried, so 191 glyphs (ascii plus latin1) make 36481 calls. A space
    // without a glyph index has no kerning.
    for (const Glyph& left : glyphs) {
      for (const Glyph& right : glyphs) {
        if (left.index == 0 || right.index == 0) continue;
        FT_Vector delta{0, 0};
        if (FT_Get_Kerning(face, left.index, right.index, FT_KERNING_DEFAULT, &delta) != 0) continue;
        // The delta is in 26.6 units and is rounded to whole pixels; pairs that round to 0 are not
        // written.
        const int pixels = static_cast<int>(std::lround(static_cast<double>(delta.x) / 64.0));
        if (pixels != 0) kerning[{left.code, right.code}] = pixels;
      }
    }
  }
  // Everything needed from the face has been copied into glyphs and kerning, so FreeType is
  // released before packing.
  FT_Done_Face(face);
  FT_Done_FreeType(library);

  std::vector<PackPage> pages;
  // Packing gives each item its page and position, which drawing and the font records read below.
  if (ok && !packRectangles(items, maxSide, padding, pages, error)) {
    std::fprintf(stderr, "fontgen: %s\n", error.c_str());
    ok = false;
  }
  // A font whose only glyphs are empty still gets one 16 by 16 page, so it names a texture.
  if (ok && pages.empty()) pages.push_back({16, 16});  // a font of spaces still names a page

  std::vector<std::string> pageFiles;
  std::vector<video::CImage*> pageImages;
  OutputSet outputs;
  if (ok) {
    // Pages start as transparent white, and glyph pixels are white with their coverage as alpha,
    // so the colour stays white and only alpha varies.
    createPages(pages, SColor(0x00FFFFFFu), output, pageImages, pageFiles);
    for (const Glyph& g : glyphs) {
      if (g.item < 0) continue;
      const PackItem& item = items[static_cast<std::size_t>(g.item)];
      for (std::uint32_t y = 0; y < g.height; ++y)
        for (std::uint32_t x = 0; x < g.width; ++x)
          pageImages[item.page]->setPixel(item.x + x, item.y + y,
                                          SColor(g.coverage[y * g.width + x], 255, 255, 255));
    }
    if (!addPages(outputs, output, pageImages, pageFiles, error)) {
      std::fprintf(stderr, "fontgen: %s\n", error.c_str());
      ok = false;
    }
  }

  if (ok) {
    // UTF-8 with a byte-order mark: without one the engine's XML reader takes bytes as Latin-1.
    std::string xml = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Font Type=\"Bitmap\">\n";
    // GlobalKerning stays zero; kerning is given per pair by the <k> elements.
    xml += "\t<Properties>\n\t\t<vector2d Name=\"GlobalKerning\" Value=\"0;0\" />\n";
    xml += "\t\t<float Name=\"GlobalBaseline\" Value=\"" + formatNumber(baseline) + "\" />\n\t</Properties>\n";
    // Pages are listed in page order, so a glyph's i value selects the i-th Texture.
    for (const std::string& page : pageFiles) xml += "\t<Texture Filename=\"" + xmlEscape(page) + "\" />\n";
    // r is x1,y1,x2,y2 on the page, with x2 and y2 one past the last pixel. Empty glyphs get
    // 0,0,0,0 on page 0 and are drawn only through their spacing.
    for (const Glyph& g : glyphs) {
      std::uint32_t x1 = 0, y1 = 0, page = 0;
      if (g.item >= 0) {
        const PackItem& item = items[static_cast<std::size_t>(g.item)];
        x1 = item.x;
        y1 = item.y;
        page = item.page;
      }
      xml += "\t<c c=\"" + xmlEscape(utf8(g.code)) + "\" r=\"" + std::to_string(x1) + "," + std::to_string(y1) + "," +
             std::to_string(x1 + g.width) + "," + std::to_string(y1 + g.height) + "\" b=\"" + std::to_string(g.bx) +
             "," + std::to_string(g.by) + "\" a=\"" + std::to_string(g.ax) + "," + std::to_string(g.ay) + "\" i=\"" +
             std::to_string(page) + "\" />\n";
    }
    // The c attribute is the left and right characters written together as one UTF-8 string.
    for (const auto& [pair, value] : kerning)
      xml += "\t<k c=\"" + xmlEscape(utf8(pair.first) + utf8(pair.second)) + "\" k=\"" + std::to_string(value) + "\" />\n";
    xml += "</Font>\n";
    // The font file last: it takes its place only after the pages it names.
    if (!outputs.addBytes(output, xml, error) || !outputs.commit(error)) {
      std::fprintf(stderr, "fontgen: %s\n", error.c_str());
      ok = false;
    }
  }
  // Runs on every path after the pages are made; when nothing was created the list is empty.
  for (video::CImage* image : pageImages) image->drop();
  return ok ? 0 : 1;
}
