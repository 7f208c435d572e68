// fontgen: the font file carries every character asked for, a space glyph, the face's glyph
// images at their rectangles, its advances and its kerning pairs, so that the extent the
// engine's measuring rule gives from the file is the pen advance FreeType gives for the face.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "tests/tools/ToolTestSupport.h"

namespace quarl::test {
namespace {

namespace fs = std::filesystem;

// Holds the number lists parsed from a glyph's r, b and a attributes. The code reads r as a
// rectangle x0, y0, x1, y1, so width is r[2]-r[0] and height is r[3]-r[1]. Index 0 of b and a is
// the horizontal spacing before and after the glyph, and index 1 is the vertical spacing. page
// indexes FontFile::pages.
struct GlyphRecord {
  std::vector<long> r, b, a;
  long page = 0;
};

// Holds a parsed font file. Glyphs are keyed by the first UTF-16 unit of their c attribute, and
// kerning is keyed by the UTF-16 string of the pair. root and type come from the first element
// only.
struct FontFile {
  std::vector<std::string> pages;
  std::map<char16_t, GlyphRecord> glyphs;
  std::map<std::u16string, long> kerning;
  std::map<std::string, std::pair<std::string, std::string>> properties;  // name -> (type, value)
  std::string root, type;
};

// Returns 0 for an empty string, so a c record with no character lands under key 0.
char16_t firstUnit(const std::string& utf8) {
  const stringw w = utf8ToUtf16(utf8.c_str());
  return w.size() ? static_cast<char16_t>(w.c_str()[0]) : 0;
}

// Reads the elements in document order, and each kind of element is picked up wherever it appears.
FontFile readFont(const std::string& path) {
  FontFile font;
  bool inProperties = false;
  for (const XmlElement& e : readXmlElements(path)) {
    if (font.root.empty()) {
      font.root = e.name;
      font.type = e.attr("Type");
    }
    // Once a Properties element has been seen the flag stays set, so every later element that has
    // a Name attribute is stored as a property of type element name and value Value.
    if (e.name == "Properties") inProperties = true;
    else if (inProperties && e.attributes.count("Name")) font.properties[e.attr("Name")] = {e.name, e.attr("Value")};
    if (e.name == "Texture") font.pages.push_back(e.attr("Filename"));
    // emplace keeps the first record when a character repeats, while the kerning map below keeps
    // the last one.
    if (e.name == "c")
      font.glyphs.emplace(firstUnit(e.attr("c")), GlyphRecord{numbers(e.attr("r")), numbers(e.attr("b")),
                                                              numbers(e.attr("a")), std::atol(e.attr("i").c_str())});
    // The pair string is the key that lineWidth later builds with text.substr(i, 2).
    if (e.name == "k") {
      const stringw pair = utf8ToUtf16(e.attr("c").c_str());
      font.kerning[std::u16string(pair.c_str(), pair.size())] = std::atol(e.attr("k").c_str());
    }
  }
  return font;
}

// The engine's measuring rule for one line: every glyph's spacing before + width + spacing
// after, plus the kerning of each pair; a missing character measures as the space.
long lineWidth(const FontFile& font, const std::u16string& text) {
  // For example, a glyph with b[0]=1, r=[10,0,18,14] and a[0]=0 adds 1+8+0 = 9 pixels.
  long w = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto it = font.glyphs.find(text[i]);
    // The test asserts that a space glyph exists, which this fallback relies on.
    if (it == font.glyphs.end()) it = font.glyphs.find(u' ');
    const GlyphRecord& g = it->second;
    w += g.b[0] + (g.r[2] - g.r[0]) + g.a[0];
    if (i + 1 < text.size()) {
      // Kerning is added only between neighbours, never after the last character.
      const auto k = font.kerning.find(text.substr(i, 2));
      if (k != font.kerning.end()) w += k->second;
    }
  }
  return w;
}

class FontGen : public ::testing::Test {
protected:
  // A pixel width of 0 tells FreeType to use the height, so the face is set to 14 pixels square,
  // the same size the tool is run at.
  void SetUp() override {
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    ASSERT_EQ(FT_New_Face(library, QUARL_DEJAVU_SANS, 0, &face), 0);
    ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, 14), 0);
  }
  void TearDown() override {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
  // The pen advance FreeType gives for a line, kerning included.
  long faceWidth(const std::u16string& text) {
    long w = 0;
    FT_UInt previous = 0;
    for (char16_t c : text) {
      const FT_UInt index = FT_Get_Char_Index(face, c);
      // There is no previous glyph for the first character, so no kerning comes before it.
      if (previous) {
        FT_Vector delta{0, 0};
        FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &delta);
        // Kerning is in 26.6 fixed point and is rounded to the nearest pixel, so -70 becomes
        // lround(-1.09) = -1.
        w += std::lround(delta.x / 64.0);
      }
      EXPECT_EQ(FT_Load_Glyph(face, index, FT_LOAD_DEFAULT), 0);
      // Adding 32 before shifting rounds half up, so an advance of 520 (8.125 px) becomes 552>>6 =
      // 8.
      w += (face->glyph->advance.x + 32) >> 6;
      previous = index;
    }
    return w;
  }

  FT_Library library = nullptr;
  FT_Face face = nullptr;
};

TEST_F(FontGen, TestPackFontMeasuresTextAsTheFaceAdvances) {
  const std::string path = std::string(QUARL_TEST_DATA_DIR) + "/scenes/fonts/DejaVuSans14.qfnt";
  const FontFile font = readFont(path);
  EXPECT_EQ(font.root, "Font");
  EXPECT_EQ(font.type, "Bitmap");
  ASSERT_TRUE(font.glyphs.count(u' '));
  // Checks the printable ASCII range 32 to 126 and the Latin-1 range 160 to 255.
  for (char16_t c = 32; c < 127; ++c) EXPECT_TRUE(font.glyphs.count(c)) << static_cast<int>(c);
  for (char16_t c = 160; c < 256; ++c) EXPECT_TRUE(font.glyphs.count(c)) << static_cast<int>(c);
  EXPECT_FALSE(font.kerning.empty());
  EXPECT_EQ(font.properties.at("GlobalKerning"), (std::pair<std::string, std::string>{"vector2d", "0;0"}));
  EXPECT_EQ(font.properties.at("GlobalBaseline").first, "float");

  // These strings hold kerned pairs, non-ASCII letters and a lone space, and each must measure the
  // same by the file and by the face.
  for (const std::u16string& text : {std::u16string(u"Hello, World!"), std::u16string(u"AT AV Ty Yo"),
                                     std::u16string(u"Ærø & Übermaß"), std::u16string(u" ")})
    EXPECT_EQ(lineWidth(font, text), faceWidth(text)) << utf16ToUtf8(reinterpret_cast<const wchar*>(text.c_str()));

  // Every glyph's vertical spacing adds up to the face's line height.
  const long lineHeight = ((face->size->metrics.ascender + 63) >> 6) - (face->size->metrics.descender >> 6);
  // The line height rounds the ascender up and the descender down. An ascender of 13.2 px gives 14
  // and a descender of -3.3 px gives -4, so the line height is 18.
  for (const auto& [c, g] : font.glyphs) EXPECT_EQ(g.b[1] + (g.r[3] - g.r[1]) + g.a[1], lineHeight) << int(c);
}

TEST_F(FontGen, GlyphImagesAreTheFaceCoverageInAlpha) {
  TempDir dir;
  // The character list mixes a decimal range with a hex code point.
  const ToolRun run = runTool(QUARL_FONTGEN, {"--face", QUARL_DEJAVU_SANS, "--size", "14", "--chars", "65-70,0x20AC",
                                              "--max-size", "64", "-o", dir.file("Small.qfnt")});
  ASSERT_EQ(run.status, 0) << run.err;
  const FontFile font = readFont(dir.file("Small.qfnt"));
  EXPECT_EQ(font.glyphs.size(), 8u);  // A-F, the euro sign and the space always
  ASSERT_FALSE(font.pages.empty());
  std::vector<video::CImage*> pages;
  for (const std::string& p : font.pages) {
    pages.push_back(loadPng(dir.file(p)));
    ASSERT_NE(pages.back(), nullptr) << p;
  }
  for (char16_t c : {u'A', u'F', u'\u20AC'}) {
    const GlyphRecord& g = font.glyphs.at(c);
    // FT_LOAD_RENDER fills the slot's bitmap with 8-bit coverage, which is compared byte for byte
    // with the page's alpha.
    ASSERT_EQ(FT_Load_Char(face, c, FT_LOAD_RENDER), 0);
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    ASSERT_EQ(g.r[2] - g.r[0], static_cast<long>(bitmap.width));
    ASSERT_EQ(g.r[3] - g.r[1], static_cast<long>(bitmap.rows));
    EXPECT_EQ(g.b[0], face->glyph->bitmap_left);
    for (u32 y = 0; y < bitmap.rows; ++y)
      for (u32 x = 0; x < bitmap.width; ++x) {
        // The glyph's pixels start at its rectangle's corner on the page named by g.page.
        const SColor p = pages[static_cast<std::size_t>(g.page)]->getPixel(static_cast<u32>(g.r[0]) + x, static_cast<u32>(g.r[1]) + y);
        // pitch is the byte stride of one bitmap row, which can differ from the width.
        ASSERT_EQ(p.getAlpha(), bitmap.buffer[y * bitmap.pitch + x]) << int(c) << " at " << x << "," << y;
      }
  }
  for (video::CImage* p : pages) p->drop();
}

TEST_F(FontGen, HelpGoesToStandardOutput) {
  const ToolRun run = runTool(QUARL_FONTGEN, {"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("usage: fontgen"), std::string::npos);
}

// Each case must exit with its status, 2 for argument errors and 1 for failures found while
// running, and print its message on stderr. Old.qfnt must still read "old" after every case.
TEST_F(FontGen, BadInputFailsAndLeavesNoPartialOutput) {
  TempDir dir;
  ASSERT_TRUE(writeFileBytes(dir.file("Old.qfnt"), "old"));
  ASSERT_TRUE(writeFileBytes(dir.file("bad.ttf"), "not a face"));
  fs::create_directories(dir.file("Out"));
  const std::string out = dir.file("Old.qfnt");
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* message;
  } cases[] = {
      {{"--face", QUARL_DEJAVU_SANS, "-o", out}, 2, "usage"},
      {{"--face", QUARL_DEJAVU_SANS, "--size", "14", "--chars", "65-60", "-o", out}, 2, "bad character set"},
      {{"--face", QUARL_DEJAVU_SANS, "--size", "14", "--chars", "0xD800", "-o", out}, 2, "surrogate"},
      {{"--face", QUARL_DEJAVU_SANS, "--size", "14", "--chars", "0x10000", "-o", out}, 2, "bad character set"},
      {{"--face", dir.file("bad.ttf"), "--size", "14", "-o", out}, 1, "cannot read a font face"},
      {{"--face", dir.file("missing.ttf"), "--size", "14", "-o", out}, 1, "cannot read a font face"},
      {{"--face", QUARL_DEJAVU_SANS, "--size", "200", "--max-size", "64", "-o", out}, 1, "does not fit"},
      {{"--face", QUARL_DEJAVU_SANS, "--size", "14", "-o"}, 2, "-o needs a value"},
      {{"--size", "14", "-o", out, "--face"}, 2, "--face needs a value"},
      {{"--face", QUARL_DEJAVU_SANS, "--size", "14", "-o", dir.file("Out")}, 1, "is a folder"},
  };
  // Every case points -o at Old.qfnt, so any partial write would show in the check below.
  for (const Case& c : cases) {
    const ToolRun run = runTool(QUARL_FONTGEN, c.args);
    EXPECT_EQ(run.status, c.status) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(readFileBytes(out), "old");
  }
  // Only the three starting entries may remain, so no page or temporary file was left behind.
  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir.path())) left.insert(entry.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"Old.qfnt", "bad.ttf", "Out"}));
  EXPECT_TRUE(fs::is_empty(dir.file("Out")));
}

// The disk fills up while the font file is written, after its page: the old font and its page
// stay as they were, with nothing new beside them.
TEST_F(FontGen, FailedWriteLeavesTheOldOutputsUntouched) {
  TempDir dir;
  const std::string out = dir.file("F.qfnt");
  // This first run creates F.qfnt and its page F_0.png, which form the baseline.
  const ToolRun first = runTool(QUARL_FONTGEN, {"--face", QUARL_DEJAVU_SANS, "--size", "14", "--chars", "65-70", "-o", out});
  ASSERT_EQ(first.status, 0) << first.err;
  const std::map<std::string, std::string> before = folderFiles(dir.path());

  // Small glyphs: a page far below the limit and a font file of every glyph above it.
  const std::vector<std::string> args = {"--face", QUARL_DEJAVU_SANS, "--size", "4", "--chars", "ascii,latin1", "-o", out};
  // Runs with kFileSizeLimit8K. The size checks after the unlimited run show the page stays under
  // 8192 bytes and the font file exceeds it, so the failure happens on the font file after the
  // page.
  const ToolRun full = runTool(QUARL_FONTGEN, args, kFileSizeLimit8K);
  EXPECT_EQ(full.status, 1);
  EXPECT_NE(full.err.find("cannot write"), std::string::npos) << full.err;
  // The folder must match the baseline exactly, so neither the old font nor the old page was
  // replaced and nothing new remains.
  EXPECT_EQ(folderFiles(dir.path()), before);

  // Running again without the limit confirms that the two sizes fall on either side of 8192 bytes.
  const ToolRun run = runTool(QUARL_FONTGEN, args);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_GT(fs::file_size(out), 8192u);
  EXPECT_LT(fs::file_size(dir.file("F_0.png")), 8192u);
}

}  // namespace
}  // namespace quarl::test
