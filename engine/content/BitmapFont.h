// Bitmap fonts: every character is a rectangle on one of a few page images, with spacing around
// it and kerning between pairs. Read from .qfnt files by the font processor, shared through the
// content manager's cache, and measured and drawn by the text node.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/ContentManager.h"
#include "engine/core/Map.h"
#include "engine/core/PropertyCollection.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/core/Vector.h"
#include "engine/content/ContentManager.h"

namespace quarl::io {
class IXMLReader;
}  // namespace quarl::io
namespace quarl::scene {
class SAtlasTexture;
}  // namespace quarl::scene

namespace quarl::content {

struct SFontGlyph {
  s32 page = 0;
  // The glyph image in pixels of the whole page image.
  f32 x1 = 0.0f, y1 = 0.0f, x2 = 0.0f, y2 = 0.0f;
  // x: space left of the image; y: from the top of the line to the top of the image.
  vector2df spacingBefore;
  // x: space right of the image; y: space below it.
  vector2df spacingAfter;
  f32 width = 0.0f;
  f32 height = 0.0f;
};

class CFontBase : public ISerializableObject, public IContentObject {
public:
  explicit CFontBase(const ContentKey& key);
  // Drops the pages.
  ~CFontBase() override;

  CFontBase(const CFontBase&) = delete;
  CFontBase& operator=(const CFontBase&) = delete;

  ContentType getContentType() const override { return ContentTypes::Font; }
  // Shared content: no clone.
  IContentObject* cloneContent() override { return nullptr; }

  // The font's serialisable part: GlobalKerning and GlobalBaseline.
  void serialize(CPropertyCollection& collection) override { writeAttributes(collection); }
  void deserialize(const CPropertyCollection& collection) override { readAttributes(collection); }
  // Writes only values that differ from 0.
  virtual void writeAttributes(CPropertyCollection& collection) const;
  // Names that are absent leave their field alone; a value of another kind reads as 0.
  virtual void readAttributes(const CPropertyCollection& collection);

  // (width, height) of the glyph; unless bare, the width is its advance without pair kerning.
  virtual vector2df getCharDimension(wchar character, bool bare) const;
  // The widest line without the spacing after its last character, and one line height plus
  // (line height + kerning y) per line break (CR LF counts once).
  virtual vector2df getTextExtent(const stringw& text, const vector2df& extraKerning) const;
  // The same over length units of text.
  vector2df getTextExtent(const wchar* text, u32 length, const vector2df& extraKerning) const;

  // Reads the content of a "Font" element, whose opening tag the caller has read.
  virtual bool loadFromXml(io::IXMLReader* reader) = 0;

  // The glyph of a character absent from the font is the default glyph (the space, else the
  // first glyph).
  s32 getGlyphIndex(wchar character) const;
  const SFontGlyph& getGlyph(wchar character) const;
  // 0 when the pair has no kerning.
  s32 getKerningPair(wchar first, wchar second) const;

  const vector2df& getGlobalKerning() const { return globalKerning; }
  void setGlobalKerning(const vector2df& value) { globalKerning = value; }
  f32 getGlobalBaseline() const { return globalBaseline; }
  void setGlobalBaseline(f32 value) { globalBaseline = value; }
  f32 getLineHeight() const { return lineHeight; }
  s32 getDefaultGlyphIndex() const { return defaultGlyph; }

  u32 getPageCount() const { return pages.size(); }
  // May be null: a page that did not load.
  scene::SAtlasTexture* getPage(u32 index) const { return index < pages.size() ? pages[index] : nullptr; }
  u32 getGlyphCount() const { return glyphs.size(); }
  const SFontGlyph& getGlyphAt(u32 index) const { return glyphs[index]; }
  u32 getKerningPairCount() const { return kerning.size(); }

protected:
  // Drops the pages and empties the glyphs and the character map (not the kerning).
  void clearGlyphs();
  void finishLoading();

  vector2df globalKerning;
  f32 globalBaseline;
  f32 lineHeight;
  // One reference each; entries may be null.
  array<scene::SAtlasTexture*> pages;
  array<SFontGlyph> glyphs;
  map<u32, s32> characters;
  // Key: first character in the high 16 bits, second in the low, so the order is by first,
  // then second.
  map<u32, s32> kerning;
  s32 defaultGlyph;
};

// The only font class (file type "Bitmap").
class CBitmapFont : public CFontBase {
public:
  explicit CBitmapFont(const ContentKey& key) : CFontBase(key) {}

  // Reads Properties, Texture, c and k elements to the end of the file.
  bool loadFromXml(io::IXMLReader* reader) override;
};

template <>
struct ContentClass<CFontBase> {
  static constexpr ContentType type = ContentTypes::Font;
};

}  // namespace quarl::content
