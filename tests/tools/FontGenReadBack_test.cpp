// A fontgen font read back through the engine's content manager measures text as FreeType
// advances the pen for the same face and size, kerning included, and a text node lays out one
// quad per character where FreeType places that glyph's image.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "engine/content/AtlasFontProcessors.h"
#include "engine/content/AtlasTexture.h"
#include "engine/content/BitmapFont.h"
#include "engine/content/ContentManager.h"
#include "engine/core/EngineServices.h"
#include "engine/scene/NodeFactory.h"
#include "engine/ui/TextNode.h"
#include "engine/ui/UIServices.h"
#include "tests/content/ContentTestSupport.h"
#include "tests/support/RecordingVideoDriver.h"
#include "tests/tools/ToolTestSupport.h"

namespace quarl::test {
namespace {

// Where FreeType puts one glyph of a line: pen position, image offset and size, advance.
struct PlacedGlyph {
  long pen, left, top, width, rows, advance;
};

class FontGenReadBack : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    video::installVideoServices();
    content::installContentServices();
    scene::installUIServices();
  }
  void SetUp() override {
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    ASSERT_EQ(FT_New_Face(library, QUARL_DEJAVU_SANS, 0, &face), 0);
    ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, 14), 0);
    ascender = (face->size->metrics.ascender + 63) >> 6;
    lineHeight = ascender - (face->size->metrics.descender >> 6);
    driver = new CRecordingVideoDriver();
    bed = new ContentBed(driver, EngineServices::get()->getNodeFactory());
    const std::string path = std::string(QUARL_TEST_DATA_DIR) + "/scenes/fonts/DejaVuSans14.qfnt";
    font = content::createContent<content::CFontBase>(bed->manager, utf8ToUtf16(path.c_str()), false);
    ASSERT_NE(font, nullptr);
  }
  void TearDown() override {
    if (font) font->drop();
    delete bed;
    driver->drop();
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }

  // The glyphs of one line as FreeType lays them out: each pen position is the previous one plus
  // the previous glyph's rounded advance and the pair's kerning.
  std::vector<PlacedGlyph> place(const std::u16string& text) {
    std::vector<PlacedGlyph> glyphs;
    long pen = 0;
    FT_UInt previous = 0;
    for (char16_t c : text) {
      const FT_UInt index = FT_Get_Char_Index(face, c);
      if (previous) {
        FT_Vector delta{0, 0};
        FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &delta);
        pen += std::lround(delta.x / 64.0);
      }
      EXPECT_EQ(FT_Load_Glyph(face, index, FT_LOAD_RENDER), 0);
      const FT_GlyphSlot slot = face->glyph;
      const long advance = (slot->advance.x + 32) >> 6;
      glyphs.push_back({pen, slot->bitmap_left, slot->bitmap_top, static_cast<long>(slot->bitmap.width),
                        static_cast<long>(slot->bitmap.rows), advance});
      pen += advance;
      previous = index;
    }
    return glyphs;
  }

  static stringw wide16(const std::u16string& text) {
    return stringw(reinterpret_cast<const wchar*>(text.c_str()));
  }

  FT_Library library = nullptr;
  FT_Face face = nullptr;
  long ascender = 0;
  long lineHeight = 0;
  CRecordingVideoDriver* driver = nullptr;
  ContentBed* bed = nullptr;
  content::CFontBase* font = nullptr;
};

const std::u16string kTexts[] = {u"Hello, World!", u"ATAToYo Ty", u"LT\"Wa", u"\u00C6r\u00F8 & \u00DCberma\u00DF",
                                 u"x"};

TEST_F(FontGenReadBack, TextExtentIsTheFacePenAdvance) {
  EXPECT_EQ(font->getLineHeight(), static_cast<f32>(lineHeight));
  // The texts hold pairs the face kerns, so kerning that went missing shows.
  EXPECT_NE(font->getKerningPair(u'A', u'T'), 0);
  EXPECT_NE(font->getKerningPair(u'T', u'o'), 0);
  for (const std::u16string& text : kTexts) {
    SCOPED_TRACE(utf16ToUtf8(wide16(text).c_str()));
    const std::vector<PlacedGlyph> glyphs = place(text);
    const PlacedGlyph& last = glyphs.back();
    const vector2df extent = font->getTextExtent(wide16(text), vector2df());
    EXPECT_EQ(extent.x, static_cast<f32>(last.pen + last.advance));
    EXPECT_EQ(extent.y, static_cast<f32>(lineHeight));
    // Each character's advance is the face's.
    for (std::size_t i = 0; i + 1 < glyphs.size(); ++i) {
      const long kern = font->getKerningPair(text[i], text[i + 1]);
      EXPECT_EQ(font->getCharDimension(text[i], false).x + static_cast<f32>(kern),
                static_cast<f32>(glyphs[i + 1].pen - glyphs[i].pen))
          << i;
    }
  }
}

TEST_F(FontGenReadBack, TextNodeDrawsOneQuadPerCharacterWhereTheFacePlacesIt) {
  for (const std::u16string& text : kTexts) {
    SCOPED_TRACE(utf16ToUtf8(wide16(text).c_str()));
    const std::vector<PlacedGlyph> glyphs = place(text);
    scene::CTextNode* node = new scene::CTextNode(nullptr, nullptr, nullptr);
    node->setFont(font);
    node->setText(wide16(text));
    const array<video::SQuad2D>& quads = node->getQuads();
    ASSERT_EQ(quads.size(), text.size());
    for (u32 i = 0; i < quads.size(); ++i) {
      const PlacedGlyph& g = glyphs[i];
      // Quads reach half a pixel past the glyph image on every side.
      const vector3df& upperLeft = quads[i].vertices[0].position;
      const vector3df& lowerRight = quads[i].vertices[2].position;
      EXPECT_EQ(upperLeft.x + 0.5f, static_cast<f32>(g.pen + g.left)) << i;
      // The space has no image, so no height to place.
      if (text[i] == u' ') continue;
      EXPECT_EQ(upperLeft.y + 0.5f, static_cast<f32>(ascender - g.top)) << i;
      EXPECT_EQ(lowerRight.x - upperLeft.x - 1.0f, static_cast<f32>(g.width)) << i;
      EXPECT_EQ(lowerRight.y - upperLeft.y - 1.0f, static_cast<f32>(g.rows)) << i;
    }

    driver->draws.clear();
    node->render(driver, 0);
    u32 drawn = 0;
    for (u32 d = 0; d < driver->draws.size(); ++d) drawn += driver->getQuadCount(d);
    EXPECT_EQ(drawn, text.size());
    node->drop();
  }
}

}  // namespace
}  // namespace quarl::test
