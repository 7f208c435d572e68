// The text node's layout: line breaking with word wrap, the placement of lines in the box, the
// glyph quads, and the caret operations of the edit node. All of it runs in the setters.
#include <cmath>

#include "engine/content/AtlasTexture.h"
#include "engine/content/BitmapFont.h"
#include "engine/content/Dictionary.h"
#include "engine/core/EngineServices.h"
#include "engine/ui/TextNode.h"

namespace quarl::scene {

namespace {

constexpr wchar kCR = 13;
constexpr wchar kLF = 10;

bool isTrimmed(wchar c) { return c == u' ' || c == u'\t' || c == kLF || c == kCR; }

// What the dictionary says about wrapping: whether any character may end a line, and the
// characters after which a line may break (the dictionary's own text or the default).
struct SWrapRules {
  // With charWrap set, every character is a break candidate.
  bool charWrap = false;
  const stringw* marks = nullptr;

  bool isMark(wchar c) const {
    // A linear scan; marks must be set, as readWrapRules always does.
    for (u32 i = 0; i < marks->size(); ++i)
      if ((*marks)[i] == c) return true;
    return false;
  }
};

// Read on every break pass, so a dictionary change shows at the next layout; the stored
// texts are only pointed at, so reading builds no string.
void readWrapRules(SWrapRules& rules) {
  static const stringc kCharWrapTag("IsCharWrapOn");
  static const stringc kMarksTag("PunctuationMarks");
  static const stringw kMissingMarks(u"%PunctuationMarks%");
  static const stringw kDefaultMarks(u"-.,;:!?");
  rules.charWrap = false;
  rules.marks = &kDefaultMarks;
  // Without services or a dictionary the defaults stand: no character wrap and the built-in marks.
  EngineServices* services = EngineServices::get();
  content::CDictionary* dictionary = services ? services->getDictionary() : nullptr;
  if (!dictionary) return;
  // A missing tag would be answered "%IsCharWrapOn%" (not "true") or "%PunctuationMarks%"
  // (the default marks); a stored "%PunctuationMarks%" means the default too.
  const stringw* charWrap = dictionary->findText(kCharWrapTag);
  // Only the exact text "true" turns character wrap on; any other stored text leaves it off.
  rules.charWrap = charWrap && *charWrap == u"true";
  const stringw* marks = dictionary->findText(kMarksTag);
  if (marks && *marks != kMissingMarks) rules.marks = marks;
}

// A floating value truncated towards zero into an s32; NaN and values out of range saturate.
s32 truncateToInt(f32 value) {
  // Only NaN compares unequal to itself.
  if (!(value == value)) return 0;
  // The float nearest 2147483647 is 2^31, so any value from there up is out of range and gets the
  // s32 maximum.
  if (value >= 2147483647.0f) return 0x7FFFFFFF;
  if (value <= -2147483648.0f) return -0x7FFFFFFF - 1;
  return static_cast<s32>(value);
}

}  // namespace

// --- line breaking ---

void CTextNode::breakLines() {
  // Lines are runs of the display text: a line's characters are always consecutive in it.
  lineStarts.setUsed(0);
  lineLengths.setUsed(0);
  lineEnds.setUsed(0);
  lineStarts.push_back(0);
  lineLengths.push_back(0);
  lineEnds.push_back(false);

  SWrapRules rules;
  readWrapRules(rules);

  const u32 length = displayText.size();
  const wchar* chars = displayText.c_str();
  // Without word wrap or a font nothing is measured, and lines end only at CR or LF.
  const bool measuring = wordWrap && font;
  const f32 boxWidth = bounds.x;

  f32 width = 0.0f;
  // The break candidate: how many characters the line keeps at a wrap, minus one (0 = none).
  s32 candidate = 0;
  u32 candidatePosition = 0;
  u32 i = 0;
  while (i < length) {
    const u32 line = lineLengths.size() - 1;
    bool hardBreak = false;
    // A CR followed by LF is one break: i skips to the LF, and the next line starts after it.
    if (chars[i] == kCR) {
      lineEnds[line] = true;
      if (i + 1 < length && chars[i + 1] == kLF) ++i;
      hardBreak = true;
    } else if (chars[i] == kLF) {
      lineEnds[line] = true;
      hardBreak = true;
    }

    if (measuring) {
      // The width counts the current character. When it makes the line too wide, that character is
      // not added, and the line is cut back to the candidate.
      width += (kerning.x + font->getCharDimension(chars[i], false).x) * fontScale;
      if (boxWidth < width && candidate != 0) {
        // Example "ab cd": the space at i=2 comes with length 2, so candidate=1. When 'd'
        // overflows, the line keeps 2 chars ("ab"), i goes back to 2, and the next line starts at
        // 3 ('c').
        lineLengths[line] = static_cast<u32>(candidate + 1);
        i = candidatePosition;
      } else if (!hardBreak) {
        const s32 current = static_cast<s32>(lineLengths[line]);
        if (chars[i] == u' ') {
          // A space gives current - 1, so the line ends before the space. A space after one
          // character gives 0 and is no candidate.
          candidate = current - 1;
          candidatePosition = i;
        } else if (rules.charWrap || rules.isMark(chars[i])) {
          // A mark or any character under charWrap stays on the line it ends: "ab-" keeps 3
          // characters.
          candidate = current;
          candidatePosition = i;
        }
        // The start is taken from the first character actually added, overriding the i+1 guess
        // made when the line was opened.
        if (lineLengths[line] == 0) lineStarts[line] = i;
        ++lineLengths[line];
        ++i;
        continue;
      }
    } else if (!hardBreak) {
      if (lineLengths[line] == 0) lineStarts[line] = i;
      ++lineLengths[line];
      ++i;
      continue;
    }

    // A new line; a space right after the break is dropped.
    lineStarts.push_back(i + 1);
    lineLengths.push_back(0);
    lineEnds.push_back(false);
    width = 0.0f;
    candidate = 0;
    // Only one space is dropped. For a wrap back to a space, i is that space, so a following space
    // is dropped as well.
    if (i + 1 < length && chars[i + 1] == u' ') ++i;
    ++i;
  }

  const u32 count = lineLengths.size();
  // Only centred and justified lines lose leading and trailing blanks and line breaks; their
  // starts and lengths shrink in place.
  if (textHAlign == TextAlign::Center || textHAlign == TextAlign::Justify) {
    for (u32 k = 0; k < count; ++k) {
      u32 start = lineStarts[k];
      u32 end = start + lineLengths[k];
      while (start < end && isTrimmed(chars[start])) ++start;
      while (end > start && isTrimmed(chars[end - 1])) --end;
      lineStarts[k] = start;
      lineLengths[k] = end - start;
    }
  }

  // Strings already in the array keep their buffers.
  for (u32 k = 0; k < count; ++k) {
    if (k == lines.size()) lines.push_back(stringw());
    // Each line string is a copy of its run of the display text.
    lines[k].assign(chars + lineStarts[k], lineLengths[k]);
  }
  while (lines.size() > count) lines.erase(lines.size() - 1);
}

// --- placement ---

f32 CTextNode::getLineOffsetY(s32 line) const {
  f32 step;
  f32 lineHeight;
  if (font) {
    step = fontScale * (font->getLineHeight() + font->getGlobalKerning().y + kerning.y);
    lineHeight = fontScale * font->getLineHeight();
  } else {
    step = kerning.y;
    lineHeight = 0.0f;
  }
  const u32 count = lines.size();
  f32 total = 0.0f;
  if (textVAlign == TextAlign::Middle || textVAlign == TextAlign::Bottom)
    total = count <= 1 ? lineHeight : lineHeight + static_cast<f32>(count - 1) * step;
  f32 top = 0.0f;
  if (textVAlign == TextAlign::Middle)
    top = (bounds.y - total) * 0.5f;
  else if (textVAlign == TextAlign::Bottom)
    top = bounds.y - total;
  if (line >= 0 && static_cast<u32>(line) < count) return std::floor(top + static_cast<f32>(line) * step + 0.5f);
  // A line outside the range gets the block's top.
  return std::floor(top + 0.5f);
}

f32 CTextNode::getLineOffsetX(s32 line) const {
  f32 extent = 0.0f;
  const bool isLine = line >= 0 && static_cast<u32>(line) < lines.size();
  if ((textHAlign == TextAlign::Center || textHAlign == TextAlign::Right) && font && isLine)
    extent = fontScale * font->getTextExtent(lines[static_cast<u32>(line)], kerning).x;
  f32 start = 0.0f;
  if (textHAlign == TextAlign::Center)
    start = (bounds.x - extent) * 0.5f;
  else if (textHAlign == TextAlign::Right)
    start = bounds.x - extent;
  return std::floor(start + 0.5f);
}

// --- glyph quads ---

const video::SMaterial* CTextNode::pageMaterial(video::IImageTexture* page) {
  // One material per page texture, made the first time the page is used. It starts as a copy of
  // glyphMaterial with that page bound.
  video::SMaterial& material = pageMaterials[page];
  if (material.textureLayerCount == 0 || !material.textureLayers[0].texture) {
    material = glyphMaterial;
    material.textureLayers[0].texture = page;
  }
  return &material;
}

void CTextNode::updateGeometry() {
  quads.setUsed(0);
  drawList.setUsed(0);
  // Without a font there are no quads, so nothing is drawn.
  if (!font) return;

  const f32 s = fontScale;
  const f32 baseline = font->getGlobalBaseline();
  const vector2df& global = font->getGlobalKerning();
  const f32 step = s * (font->getLineHeight() + global.y + kerning.y);
  const u32 pageCount = font->getPageCount();
  const u32 lineCount = lines.size();

  f32 y = getLineOffsetY(0);
  for (u32 k = 0; k < lineCount; ++k) {
    const stringw& line = lines[k];
    const u32 length = line.size();
    f32 x = getLineOffsetX(static_cast<s32>(k));

    // Justified lines that ended by wrapping spread the free width over their spaces.
    pads.setUsed(0);
    u32 nextPad = 0;
    if (textHAlign == TextAlign::Justify && k + 1 != lineCount && !lineEnds[k]) {
      u32 spaces = 0;
      for (u32 j = 0; j < length; ++j)
        if (line[j] == u' ') ++spaces;
      if (spaces > 0) {
        // The free width is measured without the node's kerning. Example: free 11 over 2 spaces
        // gives a pad of floor(5.5 + 0.5) = 6; after two pads free is -1, so the last pad becomes
        // 5.
        f32 free = bounds.x - s * font->getTextExtent(line, vector2df()).x;
        const f32 pad = std::floor(free / static_cast<f32>(spaces) + 0.5f);
        for (u32 j = 0; j < spaces; ++j) {
          pads.push_back(pad);
          free -= pad;
          if (free <= 0.0f) {
            pads[pads.size() - 1] += free;
            break;
          }
        }
      }
    }

    for (u32 j = 0; j < length; ++j) {
      const wchar c = line[j];
      const content::SFontGlyph& glyph = font->getGlyph(c);
      // Glyphs whose page is missing or has no texture get no quad.
      if (static_cast<u32>(glyph.page) >= pageCount) continue;
      SAtlasTexture* page = font->getPage(static_cast<u32>(glyph.page));
      video::IImageTexture* pageTexture = page ? page->getPageTexture() : nullptr;
      video::ITexture* texture = pageTexture ? pageTexture->getTexture() : nullptr;
      if (!texture) continue;

      const dimension2d<u32> size = texture->getSize();
      const f32 tw = static_cast<f32>(size.width);
      const f32 th = static_cast<f32>(size.height);
      // The texture coordinates reach half a texel past the glyph's cell, matching the half pixel
      // the quad is widened by on each side.
      const f32 uL = (glyph.x1 - 0.5f) / tw;
      const f32 vT = (glyph.y1 - 0.5f) / th;
      const f32 uR = (glyph.x2 + 0.5f) / tw;
      const f32 vB = (glyph.y2 + 0.5f) / th;

      x = x + s * glyph.spacingBefore.x;
      const f32 left = x - 0.5f;
      const f32 right = x + s * glyph.width + 0.5f;
      // The global baseline is added to every glyph's top and bottom.
      const f32 top = y + s * glyph.spacingBefore.y - 0.5f + baseline;
      const f32 bottom = y + s * glyph.spacingBefore.y + s * glyph.height + 0.5f + baseline;

      video::SQuad2D quad;
      quad.material = pageMaterial(pageTexture);
      quad.vertices[0] = video::S2DVertex(left, top, 0.0f, worldColor, uL, vT);
      quad.vertices[1] = video::S2DVertex(right, top, 0.0f, worldColor, uR, vT);
      quad.vertices[2] = video::S2DVertex(right, bottom, 0.0f, worldColor, uR, vB);
      quad.vertices[3] = video::S2DVertex(left, bottom, 0.0f, worldColor, uL, vB);

      // The kerning pair with the next character of the same line; the last character has none.
      const f32 pair = j + 1 < length ? static_cast<f32>(font->getKerningPair(c, line[j + 1])) : 0.0f;
      x = x + s * (glyph.spacingAfter.x + glyph.width + global.x + kerning.x + pair);
      // Each space of a justified line takes the next pad; spaces beyond the pad list get none.
      if (c == u' ' && textHAlign == TextAlign::Justify && nextPad < pads.size()) x = x + pads[nextPad++];
      quads.push_back(quad);
    }
    y = y + step;
  }

  // One run per page material, so each page costs one material change.
  drawMaterials.setUsed(0);
  // Materials are kept in the order they first appear, and quads of one material keep their text
  // order within its run.
  for (u32 q = 0; q < quads.size(); ++q)
    if (drawMaterials.linear_search(quads[q].material) < 0) drawMaterials.push_back(quads[q].material);
  for (u32 m = 0; m < drawMaterials.size(); ++m)
    for (u32 q = 0; q < quads.size(); ++q)
      if (quads[q].material == drawMaterials[m]) drawList.push_back(&quads[q]);
}

// --- caret operations ---

rectf CTextNode::getCharRect(s32 line, s32 column) const {
  // Counts one quad per character of the earlier lines, then adds the column.
  s64 q = column;
  for (s32 k = 0; k < line && static_cast<u32>(k) < lines.size(); ++k) q += lines[static_cast<u32>(k)].size();
  if (q >= 0 && q < static_cast<s64>(quads.size())) {
    const video::SQuad2D& quad = quads[static_cast<u32>(q)];
    return rectf(quad.vertices[0].position.x, quad.vertices[0].position.y, quad.vertices[2].position.x,
                 quad.vertices[2].position.y);
  }
  const f32 x0 = getLineOffsetX(0);
  const f32 y0 = getLineOffsetY(0);
  return rectf(x0, y0, x0, y0);
}

s32 CTextNode::getCharAt(const vector2df& point, s32* outLine, s32* outColumn) const {
  if (!font) return -1;
  const u32 count = lines.size();
  const f32 pitch = fontScale * font->getLineHeight();
  // Lines are taken as centred in the box, without the gap between them.
  const s32 k = pitch != 0.0f
                    ? truncateToInt((point.y - (bounds.y - static_cast<f32>(count) * pitch) * 0.5f) / pitch)
                    : 0;
  s32 line;
  s32 column;
  if (k < 0 || count == 0) {
    line = 0;
    column = -1;
    if (outLine) *outLine = line;
    if (outColumn) *outColumn = column;
    return -1;
  }
  if (static_cast<u32>(k) >= count) {
    line = static_cast<s32>(count - 1);
    // Below the last line, the caret goes after that line's last character.
    column = static_cast<s32>(lines[count - 1].size()) - 1;
  } else {
    line = k;
    u32 base = 0;
    for (u32 l = 0; l < static_cast<u32>(k); ++l) base += lines[l].size();
    const u32 length = lines[static_cast<u32>(k)].size();
    u32 left = 0;
    for (; left < length && base + left < quads.size(); ++left) {
      const video::SQuad2D& quad = quads[base + left];
      const f32 l = quad.vertices[0].position.x;
      const f32 r = quad.vertices[2].position.x;
      // Counts the characters whose midpoint lies left of the point. Column = count - 1, so -1
      // means before the first character.
      if (!(l + (r - l) * 0.5f < point.x)) break;
    }
    column = static_cast<s32>(left) - 1;
  }
  if (outLine) *outLine = line;
  if (outColumn) *outColumn = column;
  s32 base = 0;
  for (s32 l = 0; l < line; ++l) base += static_cast<s32>(lines[static_cast<u32>(l)].size());
  // The result is a flat index over the lines' characters, with no line breaks counted.
  return base + column;
}

s32 CTextNode::textPosition(s32 line, s32 column) const {
  const u32 length = text.size();
  s64 base = 0;
  for (s32 k = 0; k < line && static_cast<u32>(k) < lines.size(); ++k) {
    base += lines[static_cast<u32>(k)].size();
    // After each earlier line, one CR and then one LF of the text are skipped, so a CR LF pair
    // counts once as a break.
    if (base < length && text[static_cast<u32>(base)] == kCR) ++base;
    if (base < length && text[static_cast<u32>(base)] == kLF) ++base;
  }
  const s64 position = base + column;
  // Positions from -1 to length + 1 are returned; anything else gives -1.
  if (position < -1 || position > static_cast<s64>(length) + 1) return -1;
  return static_cast<s32>(position);
}

void CTextNode::insertChar(wchar character, s32 line, s32 column) {
  const s32 p = textPosition(line, column);
  const u32 length = text.size();
  // A position outside 0 to length leaves the text as it is, but the display text and the layout
  // are still rebuilt.
  if (p >= 0 && static_cast<u32>(p) <= length) {
    stringw edited = text.subString(0, static_cast<u32>(p));
    edited.append(character);
    edited.append(text.subString(static_cast<u32>(p), length - static_cast<u32>(p)));
    text = edited;
  }
  expandDisplayText();
  relayout();
}

void CTextNode::eraseChar(s32 line, s32 column) {
  const s32 p = textPosition(line, column);
  const u32 length = text.size();
  if (p >= 0 && static_cast<u32>(p) < length) {
    const u32 at = static_cast<u32>(p);
    // A CR LF pair is erased as one character.
    const bool pair = text[at] == kCR && at + 1 < length && text[at + 1] == kLF;
    text.erase(at, pair ? 2 : 1);
  }
  expandDisplayText();
  relayout();
}

}  // namespace quarl::scene
