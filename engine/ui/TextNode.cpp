// The text node: construction, identity, the property table, serialisation, copying, drawing
// and the text and font setters. The layout passes are in TextLayout.cpp.
#include "engine/ui/TextNode.h"

#include <cmath>

#include "engine/content/BitmapFont.h"
#include "engine/content/ContentManager.h"
#include "engine/content/Dictionary.h"
#include "engine/core/ContentPropertyData.h"
#include "engine/core/EngineServices.h"
#include "engine/core/PropertyData.h"
#include "engine/ui/SpriteNode.h"
#include "engine/video/VideoDriver.h"

namespace quarl::scene {

namespace {

// Yields null for an empty holder, for a property that is not a font, and for a font object that
// is not a CFontBase; setFontProperty and deserialize pass that null on, which clears the node's
// font.
content::CFontBase* fontOfValue(const PropertyHolder& value) {
  if (value.isNull() || !value->isKindOf(EPDT_FONT)) return nullptr;
  return dynamic_cast<content::CFontBase*>(static_cast<CPropertyDataFont*>(value.get())->getFont());
}

void makeFontProperty(PropertyHolder& out, content::CFontBase* font) { out.reset(new CPropertyDataFont(font)); }

// Each getter and setter pair adapts one property-table entry to the node's public accessors, so a
// value set through the table relays out exactly as a direct setter call would.
void setKerningProperty(CTextNode& node, const PropertyHolder& value) { node.setKerning(propertyToVector2d(value)); }
void getKerningProperty(PropertyHolder& out, const CTextNode& node) { makeVector2dProperty(out, node.getKerning()); }

void setFontScaleProperty(CTextNode& node, const PropertyHolder& value) { node.setFontScale(propertyToFloat(value)); }
void getFontScaleProperty(PropertyHolder& out, const CTextNode& node) { makeFloatProperty(out, node.getFontScale()); }

void setHAlignProperty(CTextNode& node, const PropertyHolder& value) { node.setTextHAlign(propertyToInt(value)); }
void getHAlignProperty(PropertyHolder& out, const CTextNode& node) { makeIntProperty(out, node.getTextHAlign()); }

void setVAlignProperty(CTextNode& node, const PropertyHolder& value) { node.setTextVAlign(propertyToInt(value)); }
void getVAlignProperty(PropertyHolder& out, const CTextNode& node) { makeIntProperty(out, node.getTextVAlign()); }

void setWordWrapProperty(CTextNode& node, const PropertyHolder& value) { node.setWordWrap(propertyToBool(value)); }
void getWordWrapProperty(PropertyHolder& out, const CTextNode& node) { makeBoolProperty(out, node.getWordWrap()); }

// Goes through setText, so a value equal to the current text changes nothing and is not expanded
// again.
void setTextProperty(CTextNode& node, const PropertyHolder& value) { node.setText(propertyAsStringW(value)); }
void getTextProperty(PropertyHolder& out, const CTextNode& node) { makeStringWProperty(out, node.getText()); }

void setFontProperty(CTextNode& node, const PropertyHolder& value) { node.setFont(fontOfValue(value)); }
void getFontProperty(PropertyHolder& out, const CTextNode& node) { makeFontProperty(out, node.getFont()); }

// The shared font leaves the cache, so that the next request reads its file again.
void removeFromContentCache(IContentManager* manager, IContentObject* object) {
  // Only a CContentManager has a cache to remove from; with any other manager the object stays
  // cached and the reload may hand back the same font.
  if (content::CContentManager* cache = dynamic_cast<content::CContentManager*>(manager)) cache->removeFromCache(object);
}

}  // namespace

// With no engine services, no dictionary, or tag expansion switched off, the display text is a
// plain copy of Text, so a "%" tag is shown as typed.
void CTextNode::expandDisplayText() {
  EngineServices* services = EngineServices::get();
  content::CDictionary* dictionary = services ? services->getDictionary() : nullptr;
  if (dictionary && expandsTags)
    dictionary->expandInto(text, displayText);
  else
    displayText.assign(text);
}

// These defaults must match the ones serialize compares against, since it writes a field only when
// it differs from them. A new node has no font, no text and no lines, and no layout runs until a
// setter is called.
CTextNode::CTextNode(const ContentKey* key, CBaseNode* parentNode, CSceneManager* manager)
    : CBaseNode(key, parentNode, manager),
      font(nullptr),
      kerning(),
      fontScale(1.0f),
      textHAlign(TextAlign::Left),
      textVAlign(TextAlign::Top),
      wordWrap(false),
      expandsTags(true) {
  setUpFlatMaterial(glyphMaterial, video::ETW_CLAMP_TO_BORDER);
}

// The font was grabbed in setFont or copyFrom, so this drop balances that grab.
CTextNode::~CTextNode() {
  dropAndNull(font);
  clearPageMaterials();
}

// The static name is built on first use; UIServices registers the node type under this same
// string, so scene files name text nodes by it.
const stringw& CTextNode::staticTypeName() {
  static const stringw typeName(u"TextNode");
  return typeName;
}

const stringw& CTextNode::getTypeName() const { return staticTypeName(); }
const stringw& CTextNode::getClassName() const { return staticTypeName(); }
s32 CTextNode::getTypeId() const { return NodeClassId::Text; }
// Accepts its own class id and every id the base node accepts, which lets casts to a text node
// succeed.
bool CTextNode::isKindOf(s32 classId) const { return classId == NodeClassId::Text || CBaseNode::isKindOf(classId); }

const array<PropertyDescriptor>& CTextNode::staticPropertyTable() {
  // The base node's table is extended with these entries, which map property names to the adapter
  // functions above.
  static const array<PropertyDescriptor> table = extendPropertyTable<CBaseNode>({
      propertyDescriptor<CTextNode, setKerningProperty, getKerningProperty>("Kerning"),
      propertyDescriptor<CTextNode, setFontScaleProperty, getFontScaleProperty>("FontScale"),
      propertyDescriptor<CTextNode, setHAlignProperty, getHAlignProperty>("TextHAlign"),
      propertyDescriptor<CTextNode, setVAlignProperty, getVAlignProperty>("TextVAlign"),
      propertyDescriptor<CTextNode, setWordWrapProperty, getWordWrapProperty>("WordWrap"),
      propertyDescriptor<CTextNode, setTextProperty, getTextProperty>("Text"),
      propertyDescriptor<CTextNode, setFontProperty, getFontProperty>("Font"),
  });
  return table;
}

CBaseNode* CTextNode::clone(CBaseNode* newParent, CSceneManager* manager) {
  // Without a manager, the copy joins this node's scene manager.
  if (!manager) manager = sceneManager;
  CTextNode* copy = new CTextNode(&getContentKey(), newParent, manager);
  copy->copyFrom(this, manager);
  copy->onLoaded();
  // With a parent, the creation reference is dropped here; without one, the returned node still
  // carries it and the caller has to drop it.
  if (newParent) copy->drop();
  return copy;
}

void CTextNode::copyFrom(CBaseNode* source, CSceneManager* manager) {
  CBaseNode::copyFrom(source, manager);
  // If the source is not a text node, only the base fields are copied and no layout runs.
  CTextNode* other = castToTextNode(source);
  if (!other) return;
  kerning = other->kerning;
  fontScale = other->fontScale;
  textHAlign = other->textHAlign;
  textVAlign = other->textVAlign;
  wordWrap = other->wordWrap;
  expandsTags = other->expandsTags;
  glyphMaterial = other->glyphMaterial;
  text = other->text;
  // The display text is taken as it is, so the copy shows what the source showed even if the
  // dictionary has changed since.
  displayText = other->displayText;
  // The source's font is grabbed before the old one is dropped. The page materials are cleared
  // because they are keyed by the old font's page textures.
  if (other->font != font) {
    if (other->font) other->font->grab();
    content::CFontBase* old = font;
    font = other->font;
    if (old) old->drop();
    clearPageMaterials();
  }
  // Runs even when the font is unchanged, because kerning, scale and wrapping may differ from what
  // the copy's lines were broken with.
  relayout();
}

// --- setters ---

void CTextNode::relayout() {
  // Line breaking comes first because updateGeometry builds its quads from the lines and line ends
  // that breakLines leaves.
  breakLines();
  updateGeometry();
}

void CTextNode::setText(const stringw& value) {
  // With equal text nothing happens, so a changed dictionary is not picked up here; OnEvent44
  // expands the text directly for that case.
  if (value == text) return;
  text = value;
  expandDisplayText();
  relayout();
}

void CTextNode::setExpandsTags(bool value) {
  if (value == expandsTags) return;
  expandsTags = value;
  expandDisplayText();
  relayout();
}

void CTextNode::setFont(content::CFontBase* value) {
  // A null value leaves the node without a font, so collectRenderItems skips it and getTextHeight
  // counts only kerning.y.
  if (value == font) return;
  if (value) value->grab();
  content::CFontBase* old = font;
  font = value;
  if (old) old->drop();
  clearPageMaterials();
  relayout();
}

// With no content manager the current font is kept. An object that is not a font becomes
// setFont(nullptr) and clears the font. The reference getContent returned is dropped after setFont
// has taken its own.
void CTextNode::setFontFromFile(const stringw& path) {
  IContentManager* manager = getContentManager();
  if (!manager) return;
  IContentObject* object = manager->getContent(ContentTypes::Font, path, true);
  content::CFontBase* loaded = dynamic_cast<content::CFontBase*>(object);
  setFont(loaded);
  if (object) object->drop();
}

// These setters do not compare against the old value: every call breaks the lines and rebuilds the
// quads, including each present property in deserialize.
void CTextNode::setKerning(const vector2df& value) {
  kerning = value;
  relayout();
}

void CTextNode::setFontScale(f32 value) {
  fontScale = value;
  relayout();
}

void CTextNode::setWordWrap(bool value) {
  wordWrap = value;
  relayout();
}

// The lines do not depend on alignment, so only the quads are rebuilt.
void CTextNode::setTextHAlign(s32 value) {
  textHAlign = value;
  updateGeometry();
}

void CTextNode::setTextVAlign(s32 value) {
  textVAlign = value;
  updateGeometry();
}

f32 CTextNode::getTextHeight() const {
  // Example: 3 lines at scale 2 with line height 16, global kerning y 2 and kerning y 1 give 3 * 2
  // * (16 + 2 + 1) = 114.
  const f32 count = static_cast<f32>(lines.size());
  if (!font) return count * fontScale * kerning.y;
  return count * fontScale * (font->getLineHeight() + font->getGlobalKerning().y + kerning.y);
}

void CTextNode::clearPageMaterials() { pageMaterials.clear(); }

// --- events ---

bool CTextNode::OnEvent44(IEvent* /*event*/) {
  // Returns false on every path. Without a manager or a font, nothing is reloaded and the display
  // text is not expanded again.
  IContentManager* manager = getContentManager();
  if (!manager || !font) return false;
  // Expanding first means both branches below lay out the new display text.
  expandDisplayText();
  // The font is shared: take it out of the cache so the request reads its file again.
  const stringw path = font->getContentKey().getName();
  removeFromContentCache(manager, font);
  IContentObject* object = manager->getContent(ContentTypes::Font, path, true);
  content::CFontBase* loaded = dynamic_cast<content::CFontBase*>(object);
  // The same object comes back from a manager that could not let it go: lay out the new
  // display text all the same.
  if (loaded == font)
    relayout();
  else
    setFont(loaded);
  if (object) object->drop();
  return false;
}

// --- drawing ---

void CTextNode::collectRenderItems(array<SRenderItem>& items) {
  // An invisible node also skips its children.
  if (!visible) return;
  if (transformDirty) updateWorldTransform();
  if (colorDirty) updateWorldColor();
  // The test uses the raw text, not the display text. Children below are collected even when this
  // node itself draws nothing.
  if (font && !text.empty() && worldColor.getAlpha() != 0) {
    SRenderItem item;
    item.node = this;
    // The item's depth is the world z translation, the element that render later zeroes.
    item.depth = worldMatrix[14];
    items.push_back(item);
  }
  for (u32 i = 0; i < children.size(); ++i) children[i]->collectRenderItems(items);
}

void CTextNode::render(video::IVideoDriver* driver, u32 /*flag*/) {
  video::IQuadBatch* batch = driver->getQuadBatch();
  // This flush draws quads queued under the previous transform before the node's world matrix
  // replaces it.
  batch->flush();
  video::matrix4 world = worldMatrix;
  // Rounds half up to whole pixels: 10.4 becomes 10, 10.5 becomes 11, and -2.6 becomes floor(-2.1)
  // = -3.
  world[12] = std::floor(world[12] + 0.5f);
  world[13] = std::floor(world[13] + 0.5f);
  world[14] = 0.0f;
  driver->setTransform(video::ETS_WORLD, world);
  for (u32 i = 0; i < drawList.size(); ++i) batch->addQuad(*drawList[i]);
  // The quads are flushed while this transform is still set, then a default matrix is restored so
  // later batches are not moved by this node.
  batch->flush();
  driver->setTransform(video::ETS_WORLD, video::matrix4());
}

bool CTextNode::hitTest(const vector3df& point) { return visible && isPointInside(point); }

void CTextNode::updateWorldColor() {
  // The base call runs first so that worldColor is current. The draw list points into quads, so it
  // sees the new colours without being rebuilt.
  CBaseNode::updateWorldColor();
  for (u32 i = 0; i < quads.size(); ++i)
    for (u32 v = 0; v < 4; ++v) quads[i].vertices[v].color = worldColor;
}

// --- serialisation ---

void CTextNode::serialize(CPropertyCollection& collection) {
  CBaseNode::serialize(collection);
  // Each field is written only when it differs from the constructor default, so a default node
  // adds nothing here.
  if (kerning.x != 0.0f || kerning.y != 0.0f) collection.setVector2d("Kerning", kerning);
  if (fontScale != 1.0f) collection.setFloat("FontScale", fontScale);
  if (textHAlign != TextAlign::Left) collection.setInt("TextHAlign", textHAlign);
  if (textVAlign != TextAlign::Top) collection.setInt("TextVAlign", textVAlign);
  if (wordWrap) collection.setBool("WordWrap", true);
  if (font) {
    PropertyHolder value;
    makeFontProperty(value, font);
    collection.setProperty("Font", value);
  }
  // The raw text with its tags is written, not the expanded display text.
  if (!text.empty()) collection.setStringW("Text", text);
}

void CTextNode::deserialize(const CPropertyCollection& collection) {
  CBaseNode::deserialize(collection);
  // Text last, so it is laid out once with the font and alignment in place.
  if (collection.hasProperty("Kerning")) setKerning(propertyToVector2d(collection.getProperty("Kerning")));
  if (collection.hasProperty("FontScale")) setFontScale(propertyToFloat(collection.getProperty("FontScale")));
  if (collection.hasProperty("TextHAlign")) setTextHAlign(propertyToInt(collection.getProperty("TextHAlign")));
  if (collection.hasProperty("TextVAlign")) setTextVAlign(propertyToInt(collection.getProperty("TextVAlign")));
  if (collection.hasProperty("WordWrap")) setWordWrap(propertyToBool(collection.getProperty("WordWrap")));
  // A Font entry that holds no font clears the node's font rather than keeping it.
  if (collection.hasProperty("Font")) setFont(fontOfValue(collection.getProperty("Font")));
  if (collection.hasProperty("Text")) setText(propertyAsStringW(collection.getProperty("Text")));
}

}  // namespace quarl::scene
