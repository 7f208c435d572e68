// The text node: a wide text drawn with a bitmap font inside the node's box. The stored text may
// hold dictionary tags; what is laid out is its expansion. Every setter of a layout input
// breaks the lines and rebuilds the glyph quads at once, so drawing only hands prepared quads
// to the 2D batch. The caret operations serve the edit node.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Map.h"
#include "engine/core/Rect.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/core/Vector.h"
#include "engine/scene/BaseNode.h"
#include "engine/video/Material.h"
#include "engine/video/QuadBatch.h"

namespace quarl::content {
class CFontBase;
}  // namespace quarl::content

namespace quarl::scene {

// TextHAlign and TextVAlign values; anything else lays out as Left / Top.
namespace TextAlign {
enum : s32 {
  Left = 1,
  Center = 2,
  Right = 3,
  Justify = 4,
  Top = 1,
  Middle = 2,
  Bottom = 3,
};
}  // namespace TextAlign

class CTextNode : public CBaseNode {
public:
  QUARL_PROPERTY_TABLE

  CTextNode(const ContentKey* key, CBaseNode* parent, CSceneManager* manager);
  // Drops the font.
  ~CTextNode() override;

  static const stringw& staticTypeName();

  // --- base node parts ---

  CBaseNode* clone(CBaseNode* newParent, CSceneManager* manager) override;
  const stringw& getTypeName() const override;
  const stringw& getClassName() const override;
  s32 getTypeId() const override;
  bool isKindOf(s32 classId) const override;
  // Collected only with a font, a text and a visible world alpha.
  void collectRenderItems(array<SRenderItem>& items) override;
  // Draws the quads with the node's world matrix, snapped to whole pixels.
  void render(video::IVideoDriver* driver, u32 flag) override;
  // Inside the bounds while visible.
  bool hitTest(const vector3df& point) override;
  // Also rewrites the colour of every quad, so fades need no new layout.
  void updateWorldColor() override;
  // Copies the text fields (the display text as it is, not expanded again) and lays out.
  void copyFrom(CBaseNode* source, CSceneManager* manager) override;
  // Expands the text again and reloads the font from its file.
  bool OnEvent44(IEvent* event) override;

  void serialize(CPropertyCollection& collection) override;
  void deserialize(const CPropertyCollection& collection) override;

  // --- text ---

  // Nothing when equal to the current text; else expands and lays out.
  void setText(const stringw& text);
  // Off, the text is shown as it is, "%" and all (what a player typed is no dictionary tag).
  void setExpandsTags(bool value);
  bool getExpandsTags() const { return expandsTags; }
  const stringw& getText() const { return text; }
  const stringw& getDisplayText() const { return displayText; }
  // Grabs the new font; nothing when it is the current one.
  void setFont(content::CFontBase* font);
  content::CFontBase* getFont() const { return font; }
  // Requests the font from the node's content manager (which the node must have).
  void setFontFromFile(const stringw& path);

  void setKerning(const vector2df& value);
  const vector2df& getKerning() const { return kerning; }
  void setFontScale(f32 value);
  f32 getFontScale() const { return fontScale; }
  void setWordWrap(bool value);
  bool getWordWrap() const { return wordWrap; }
  // Alignment changes rebuild the quads only; the trimming of centred and justified lines
  // follows at the next line break.
  void setTextHAlign(s32 value);
  s32 getTextHAlign() const { return textHAlign; }
  void setTextVAlign(s32 value);
  s32 getTextVAlign() const { return textVAlign; }

  // Lines times the line step.
  f32 getTextHeight() const;

  // --- layout results ---

  const array<stringw>& getLines() const { return lines; }
  // One per line: true when the line ended at a hard line break.
  const array<bool>& getLineEnds() const { return lineEnds; }
  // One quad per drawn character, in reading order.
  const array<video::SQuad2D>& getQuads() const { return quads; }
  // The quads grouped by material, in the order they are drawn.
  const array<const video::SQuad2D*>& getDrawList() const { return drawList; }
  const video::SMaterial& getGlyphMaterial() const { return glyphMaterial; }

  // --- placement and caret operations ---

  // Left edge of line k in whole units; 0 for left and justified lines.
  f32 getLineOffsetX(s32 line) const;
  // Top of line k in whole units.
  f32 getLineOffsetY(s32 line) const;
  // The quad of a character as {left, top, right, bottom}; past the quads, a point at the start
  // of the first line.
  rectf getCharRect(s32 line, s32 column) const;
  // The quad number under a local point, -1 without a font; line and column may be null.
  s32 getCharAt(const vector2df& point, s32* line, s32* column) const;
  // Edit Text at a line and column that follow the hard lines of Text; CR LF is one position.
  void insertChar(wchar character, s32 line, s32 column);
  void eraseChar(s32 line, s32 column);

  // The two layout passes, exposed for nodes that change the box.
  void breakLines();
  void updateGeometry();

private:
  // The display text from Text through the engine services' dictionary (a copy without one),
  // written into the display text's own buffer.
  void expandDisplayText();
  // The raw position in Text of a line and column (see insertChar).
  s32 textPosition(s32 line, s32 column) const;
  void relayout();
  const video::SMaterial* pageMaterial(video::IImageTexture* page);
  void clearPageMaterials();

  content::CFontBase* font;
  vector2df kerning;
  f32 fontScale;
  stringw text;
  s32 textHAlign;
  s32 textVAlign;
  bool wordWrap;
  bool expandsTags;
  stringw displayText;
  array<stringw> lines;
  array<bool> lineEnds;
  video::SMaterial glyphMaterial;
  array<video::SQuad2D> quads;
  array<const video::SQuad2D*> drawList;
  // Keyed by page texture; map nodes never move, so quads can point at the materials.
  map<const video::IImageTexture*, video::SMaterial> pageMaterials;

  // Reused by the layout passes (as are the display text, the lines and the quads): once they
  // have grown, a new text allocates nothing unless it has more lines than the one before.
  array<u32> lineStarts;
  array<u32> lineLengths;
  array<f32> pads;
  array<const video::SMaterial*> drawMaterials;
};

template <typename T = CTextNode>
T* castToTextNode(CBaseNode* node) {
  return nodeCast<T>(node, NodeClassId::Text);
}

}  // namespace quarl::scene
