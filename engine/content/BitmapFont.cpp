// Bitmap fonts: the glyph and kerning tables, their file format and text measurement.
#include "engine/content/BitmapFont.h"

#include <cmath>

#include "engine/content/AtlasTexture.h"
#include "engine/content/NumberList_internal.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/PropertyData.h"

namespace quarl::content {

namespace {

// Example: 'A' and 'V' give 0x00410056. Only the low 16 bits of each character count.
constexpr u32 pairKey(wchar first, wchar second) {
  return (static_cast<u32>(static_cast<u16>(first)) << 16) | static_cast<u16>(second);
}

// What a glyph lookup answers for a font without any glyph.
const SFontGlyph& emptyGlyph() {
  // Default-constructed, so every field is 0; it is built on first use.
  static const SFontGlyph glyph;
  return glyph;
}

}  // namespace

CFontBase::CFontBase(const ContentKey& key)
    : IContentObject(key, ContentFlags::Shared), globalBaseline(0.0f), lineHeight(0.0f), defaultGlyph(0) {}

// The kerning map is emptied here because clearGlyphs leaves it alone.
CFontBase::~CFontBase() {
  clearGlyphs();
  kerning.clear();
}

void CFontBase::clearGlyphs() {
  for (u32 i = 0; i < pages.size(); ++i)
    if (pages[i]) pages[i]->drop();
  pages.clear();
  glyphs.clear();
  characters.clear();
}

void CFontBase::finishLoading() {
  auto space = characters.find(u' ');
  // With no space, the default is glyph 0 even when there are no glyphs; getGlyph then answers
  // emptyGlyph.
  defaultGlyph = space.atEnd() ? 0 : space->getValue();

  lineHeight = 0.0f;
  for (u32 i = 0; i < glyphs.size(); ++i) {
    const SFontGlyph& g = glyphs[i];
    // Example: height 20, spacing y 4 before and 2 after gives 26. The tallest such sum is the
    // line height; i == 0 lets the first glyph set it even when the sum is negative.
    const f32 height = g.height + g.spacingBefore.y + g.spacingAfter.y;
    if (i == 0 || height > lineHeight) lineHeight = height;
  }
}

void CFontBase::writeAttributes(CPropertyCollection& collection) const {
  // Kerning is compared exactly with 0; the baseline is compared within 1e-6.
  if (globalKerning.x != 0.0f || globalKerning.y != 0.0f) collection.setVector2d("GlobalKerning", globalKerning);
  if (std::fabs(globalBaseline) > 1e-6f) collection.setFloat("GlobalBaseline", globalBaseline);
}

void CFontBase::readAttributes(const CPropertyCollection& collection) {
  if (collection.hasProperty("GlobalKerning"))
    globalKerning = propertyToVector2d(collection.getProperty("GlobalKerning"));
  if (collection.hasProperty("GlobalBaseline"))
    globalBaseline = propertyToFloat(collection.getProperty("GlobalBaseline"));
}

s32 CFontBase::getGlyphIndex(wchar character) const {
  // The u16 key matches the key loadFromXml inserted.
  auto it = characters.find(static_cast<u16>(character));
  return it.atEnd() ? defaultGlyph : it->getValue();
}

const SFontGlyph& CFontBase::getGlyph(wchar character) const {
  const s32 index = getGlyphIndex(character);
  // Covers a font without glyphs and a default index outside the table.
  if (index < 0 || static_cast<u32>(index) >= glyphs.size()) return emptyGlyph();
  return glyphs[static_cast<u32>(index)];
}

s32 CFontBase::getKerningPair(wchar first, wchar second) const {
  auto it = kerning.find(pairKey(first, second));
  return it.atEnd() ? 0 : it->getValue();
}

vector2df CFontBase::getCharDimension(wchar character, bool bare) const {
  const SFontGlyph& g = getGlyph(character);
  if (bare) return vector2df(g.width, g.height);
  // Global kerning is added, but not pair kerning.
  return vector2df(g.spacingBefore.x + g.width + g.spacingAfter.x + globalKerning.x, g.height);
}

vector2df CFontBase::getTextExtent(const stringw& text, const vector2df& extra) const {
  return getTextExtent(text.c_str(), text.size(), extra);
}

// Example: for "ab" with two 10-wide glyphs, kx 1 and no pairs, w becomes 11, then 22, less kx
// gives 21. For "a\nb" the height is line height, plus ky, plus line height again.
vector2df CFontBase::getTextExtent(const wchar* text, u32 length, const vector2df& extra) const {
  const f32 kx = globalKerning.x + extra.x;
  const f32 ky = globalKerning.y + extra.y;
  vector2df extent(0.0f, lineHeight);
  f32 w = 0.0f;
  u32 n = 0;
  for (u32 i = 0; i < length; ++i) {
    const wchar c = text[i];
    if (c == 13 || c == 10) {
      // CR LF counts as one break.
      if (c == 13 && i + 1 < length && text[i + 1] == 10) ++i;
      extent.y += ky + lineHeight;
      // The last character's kerning is taken back at each line end.
      if (n > 0) w -= kx;
      if (w > extent.x) extent.x = w;
      w = 0.0f;
      n = 0;
      continue;
    }
    const SFontGlyph& g = getGlyph(c);
    w = w + g.spacingBefore.x + g.width + g.spacingAfter.x + kx;
    // The pair with whatever unit follows, a line break included.
    if (i + 1 < length) w += static_cast<f32>(getKerningPair(c, text[i + 1]));
    ++n;
  }
  if (n > 0) w -= kx;
  if (w > extent.x) extent.x = w;
  return extent;
}

// Reads to the end of the input, not only to the Font element's closing tag.
bool CBitmapFont::loadFromXml(io::IXMLReader* reader) {
  if (!reader) return false;
  static const stringw kFilename(u"Filename");
  static const stringw kC(u"c");
  static const stringw kR(u"r");
  static const stringw kB(u"b");
  static const stringw kA(u"a");
  static const stringw kI(u"i");
  static const stringw kK(u"k");
  static const stringw kPropertiesName(u"Properties");

  clearGlyphs();
  IContentManager* manager = getContentKey().getOwner();

  while (reader->read()) {
    if (reader->getNodeType() != io::EXN_ELEMENT) continue;
    const stringw& name = reader->getNodeName();

    if (name == u"c") {
      SFontGlyph glyph;
      f32 numbers[4];
      parseNumberList(reader->getAttributeValue(kR), numbers, 4);
      glyph.x1 = numbers[0];
      glyph.y1 = numbers[1];
      glyph.x2 = numbers[2];
      glyph.y2 = numbers[3];
      parseNumberList(reader->getAttributeValue(kB), numbers, 2);
      glyph.spacingBefore = vector2df(numbers[0], numbers[1]);
      parseNumberList(reader->getAttributeValue(kA), numbers, 2);
      glyph.spacingAfter = vector2df(numbers[0], numbers[1]);
      glyph.page = reader->getAttributeValueAsInt(kI, 0);
      // An inverted rectangle gives a negative width or height.
      glyph.width = glyph.x2 - glyph.x1;
      glyph.height = glyph.y2 - glyph.y1;
      const stringw& character = reader->getAttributeValue(kC);
      // A character met again keeps its first glyph; the later record stays unreachable.
      characters.insert(static_cast<u16>(character.empty() ? 0 : character[0]), static_cast<s32>(glyphs.size()));
      glyphs.push_back(glyph);
    } else if (name == u"k") {
      const stringw& pair = reader->getAttributeValue(kC);
      // Only two-unit strings count; a pair met again overwrites the earlier value.
      if (pair.size() != 2) continue;
      kerning[pairKey(pair[0], pair[1])] = reader->getAttributeValueAsInt(kK, 0);
    } else if (name == u"Texture") {
      // Without a manager the slot is null, but it is still pushed.
      IContentObject* object =
          manager ? manager->getContent(ContentTypes::AtlasTexture, reader->getAttributeValue(kFilename), true)
                  : nullptr;
      scene::SAtlasTexture* page = dynamic_cast<scene::SAtlasTexture*>(object);
      if (object && !page) object->drop();
      // Glyphs are drawn from the driver texture alone; its copy of the image is not needed.
      if (page && page->getDriverTexture()) page->getDriverTexture()->dropImage();
      // Null pages are pushed too, so a glyph's page index still matches the order of the Texture
      // elements.
      pages.push_back(page);
    } else if (name == u"Properties") {
      CPropertyCollection* properties = new CPropertyCollection(manager);
      properties->readFromXml(reader, false, kPropertiesName);
      readAttributes(*properties);
      properties->drop();
    }
  }
  // Runs after all glyphs are read, because the default glyph and line height depend on all of
  // them.
  finishLoading();
  return true;
}

}  // namespace quarl::content
