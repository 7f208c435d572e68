// Bitmap fonts and the text node: reading a font of 256 glyphs and 500 kerning pairs, measuring
// 1 KB of text (beside a plain table walk over the same widths), and setting a 2 KB paragraph
// with word wrap and justification, which breaks the lines and builds every glyph quad.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/SinglePageContent.h"
#include "engine/content/AtlasTexture.h"
#include "engine/content/BitmapFont.h"
#include "engine/core/ContentManager.h"
#include "engine/platform/MemoryFile.h"
#include "engine/platform/XMLReader.h"
#include "engine/ui/TextNode.h"
#include "engine/ui/UIServices.h"
#include "engine/video/Texture.h"

namespace quarl {
namespace {

constexpr u32 kGlyphs = 256;
constexpr u32 kKerningPairs = 500;

// Every atlas request gets one frame of a 1024x1024 page.
class BenchContent : public bench::SinglePageContent {
public:
  BenchContent() : SinglePageContent(1024) {}
};

// Glyphs for the units 32 to 287 (printable ASCII, Latin-1 and beyond), 16 per row of 64 x 64
// cells, and kerning pairs over the letters.
std::string fontXml() {
  std::string xml = "<?xml version=\"1.0\"?>\n<Font Type=\"Bitmap\">\n<Properties><vector2d Name=\"GlobalKerning\" "
                    "Value=\"1;2\"/></Properties>\n<Texture Filename=\"page.png\"/>\n";
  for (u32 i = 0; i < kGlyphs; ++i) {
    const u32 unit = 32 + i;
    std::string character;
    if (unit == '"') character = "&quot;";
    else if (unit == '&') character = "&amp;";
    else if (unit == '<') character = "&lt;";
    else if (unit < 0x80) character = std::string(1, static_cast<char>(unit));
    else if (unit < 0x800) {
      character += static_cast<char>(0xC0 | (unit >> 6));
      character += static_cast<char>(0x80 | (unit & 0x3F));
    }
    const u32 x = (i % 16) * 64, y = (i / 16) * 64;
    xml += "<c c=\"" + character + "\" r=\"" + std::to_string(x) + "," + std::to_string(y) + "," +
           std::to_string(x + 10 + i % 7) + "," + std::to_string(y + 18) + "\" b=\"1,3\" a=\"1,2\" i=\"0\"/>\n";
  }
  for (u32 k = 0; k < kKerningPairs; ++k) {
    const char first = static_cast<char>('A' + k % 26);
    const char second = static_cast<char>('a' + (k / 26) % 26);
    xml += std::string("<k c=\"") + first + second + "\" k=\"-" + std::to_string(1 + k % 3) + "\"/>\n";
  }
  return xml + "</Font>\n";
}

content::CBitmapFont* readFont(IContentManager* content, const std::string& xml) {
  io::IReadFile* file = io::createMemoryReadFile(const_cast<char*>(xml.data()), static_cast<s32>(xml.size()),
                                                 u"fonts/bench.qfnt", false);
  io::IXMLReader* reader = io::createXMLReader(file);
  content::CBitmapFont* font = new content::CBitmapFont(ContentKey(content, u"fonts/bench.qfnt"));
  font->loadFromXml(reader);
  reader->drop();
  file->drop();
  return font;
}

// Words of 2 to 9 letters with a comma or a full stop now and then, length units long.
stringw paragraph(u32 length) {
  stringw text;
  u32 seed = 12345;
  while (text.size() < length) {
    seed = seed * 1103515245u + 12345u;
    const u32 word = 2 + (seed >> 16) % 8;
    for (u32 i = 0; i < word && text.size() < length; ++i) text.append(static_cast<wchar>(u'a' + (seed >> (i + 3)) % 26));
    if ((seed >> 8) % 9 == 0 && text.size() < length) text.append(u',');
    if (text.size() < length) text.append(u' ');
  }
  return text;
}

void BM_FontLoad256Glyphs500Pairs(benchmark::State& state) {
  BenchContent content;
  const std::string xml = fontXml();
  u32 glyphs = 0;
  for (auto _ : state) {
    content::CBitmapFont* font = readFont(&content, xml);
    glyphs = font->getGlyphCount();
    benchmark::DoNotOptimize(font->getLineHeight());
    font->drop();
  }
  state.counters["glyphs"] = glyphs;
  state.counters["bytes"] = static_cast<double>(xml.size());
}
BENCHMARK(BM_FontLoad256Glyphs500Pairs)->Unit(benchmark::kMicrosecond);

void BM_TextExtent1KB(benchmark::State& state) {
  BenchContent content;
  content::CBitmapFont* font = readFont(&content, fontXml());
  const stringw text = paragraph(1024);
  for (auto _ : state) benchmark::DoNotOptimize(font->getTextExtent(text, vector2df()));
  state.SetItemsProcessed(state.iterations() * text.size());
  font->drop();
}
BENCHMARK(BM_TextExtent1KB)->Unit(benchmark::kMicrosecond);

// The reference: the same sum over a flat table of advances, no maps and no kerning.
void BM_TextExtent1KBFlatTableReference(benchmark::State& state) {
  BenchContent content;
  content::CBitmapFont* font = readFont(&content, fontXml());
  std::vector<f32> advance(65536, 0.0f);
  for (u32 unit = 0; unit < 65536; ++unit) advance[unit] = font->getCharDimension(static_cast<wchar>(unit), false).x;
  const stringw text = paragraph(1024);
  for (auto _ : state) {
    f32 width = 0.0f;
    for (u32 i = 0; i < text.size(); ++i) width += advance[static_cast<u16>(text[i])];
    benchmark::DoNotOptimize(width);
  }
  state.SetItemsProcessed(state.iterations() * text.size());
  font->drop();
}
BENCHMARK(BM_TextExtent1KBFlatTableReference)->Unit(benchmark::kMicrosecond);

// Two paragraphs set in turn, so every set is a new text with a full layout.
void BM_SetText2KBWordWrapJustify(benchmark::State& state) {
  scene::installUIServices();
  BenchContent content;
  content::CBitmapFont* font = readFont(&content, fontXml());
  scene::CTextNode* node = new scene::CTextNode(nullptr, nullptr, nullptr);
  node->setBounds(vector3df(600.0f, 2000.0f, 0.0f));
  node->setFont(font);
  node->setWordWrap(true);
  node->setTextHAlign(scene::TextAlign::Justify);
  const stringw texts[2] = {paragraph(2048), paragraph(2048) + u"."};
  u32 turn = 0;
  for (auto _ : state) {
    node->setText(texts[turn]);
    turn ^= 1u;
  }
  state.counters["quads"] = node->getQuads().size();
  state.counters["lines"] = node->getLines().size();
  node->drop();
  font->drop();
}
BENCHMARK(BM_SetText2KBWordWrapJustify)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quarl
