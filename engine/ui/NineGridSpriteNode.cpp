// The nine-grid sprite node: the grid from the frame, its trims and the deltas, drawing through
// the quad batch, the box hit test, the property table and serialisation.
#include "engine/ui/NineGridSpriteNode.h"

#include <cmath>

#include "engine/content/AtlasTexture.h"
#include "engine/core/ContentPropertyData.h"
#include "engine/core/PropertyData.h"
#include "engine/ui/SpriteHit_internal.h"
#include "engine/ui/SpriteNode.h"
#include "engine/video/VideoDriver.h"

namespace quarl::scene {

namespace {

// This is the default border width and height in pixels on each side. serialize writes a delta
// only when it differs from this value.
const vector2df kDefaultEdgeDelta(10.0f, 10.0f);

// The tolerance absorbs float noise, so a delta read back as 10.0000001 is still treated as the
// default.
bool differsFromDefault(const vector2df& delta) {
  return std::fabs(delta.x - kDefaultEdgeDelta.x) > 0.000001f || std::fabs(delta.y - kDefaultEdgeDelta.y) > 0.000001f;
}

void setFrameProperty(CNineGridSpriteNode& node, const PropertyHolder& value) {
  if (value.isNull() || !value->isKindOf(EPDT_ATLAS_TEXTURE)) return;
  node.setAtlasTexture(atlasFrameOfValue(value));
}
void getFrameProperty(PropertyHolder& out, const CNineGridSpriteNode& node) {
  out.reset(new CPropertyDataAtlasTexture(node.getAtlasTexture()));
}
void setTopLeftProperty(CNineGridSpriteNode& node, const PropertyHolder& value) {
  node.setTopLeftDelta(propertyToVector2d(value));
}
void getTopLeftProperty(PropertyHolder& out, const CNineGridSpriteNode& node) {
  makeVector2dProperty(out, node.getTopLeftDelta());
}
void setBottomRightProperty(CNineGridSpriteNode& node, const PropertyHolder& value) {
  node.setBottomRightDelta(propertyToVector2d(value));
}
void getBottomRightProperty(PropertyHolder& out, const CNineGridSpriteNode& node) {
  makeVector2dProperty(out, node.getBottomRightDelta());
}
// Writing "Reset" has no effect, and reading it always gives false.
void setResetProperty(CNineGridSpriteNode&, const PropertyHolder&) {}
void getResetProperty(PropertyHolder& out, const CNineGridSpriteNode&) { makeBoolProperty(out, false); }

// [from, to] moved half a texel inwards at both ends (either may be the larger); a span of at
// most one texel becomes its middle.
void insetToTexelCentres(f32 from, f32 to, f32 texels, f32 out[2]) {
  // half is half a texel in normalised coordinates. For example, with 256 texels it is 1/512. A
  // span wider than one texel, such as 0.1 to 0.5, becomes 0.1 + 1/512 to 0.5 − 1/512.
  const f32 half = texels > 0.0f ? 0.5f / texels : 0.0f;
  if (to - from > 2.0f * half) {
    out[0] = from + half;
    out[1] = to - half;
  } else if (from - to > 2.0f * half) {
    out[0] = from - half;
    out[1] = to + half;
  } else {
    // The span is too short to shrink from both ends, so both ends collapse to its midpoint
    // instead of crossing over.
    out[0] = out[1] = (from + to) * 0.5f;
  }
}

}  // namespace

CNineGridSpriteNode::CNineGridSpriteNode(const ContentKey* key, CBaseNode* parentNode, CSceneManager* manager)
    : CBaseNode(key, parentNode, manager),
      frame(nullptr),
      topLeftDelta(kDefaultEdgeDelta),
      bottomRightDelta(kDefaultEdgeDelta),
      rebuild(true) {
  // All nine quads point at this one member material, so setting its texture in setAtlasTexture
  // retextures the whole grid.
  setUpFlatMaterial(material, video::ETW_CLAMP);
  for (video::SQuad2D& quad : quads) {
    quad.material = &material;
    // The vertices start at zero with alpha 0. Until a frame and its texture exist, render adds
    // nine empty, invisible quads.
    for (video::S2DVertex& vertex : quad.vertices)
      vertex = video::S2DVertex(0.0f, 0.0f, 0.0f, SColor(0u), 0.0f, 0.0f);
  }
}

CNineGridSpriteNode::~CNineGridSpriteNode() { dropAndNull(frame); }

const stringw& CNineGridSpriteNode::staticTypeName() {
  static const stringw typeName(u"NineGridSpriteNode");
  return typeName;
}

const stringw& CNineGridSpriteNode::getTypeName() const { return staticTypeName(); }
const stringw& CNineGridSpriteNode::getClassName() const { return staticTypeName(); }
s32 CNineGridSpriteNode::getTypeId() const { return NodeClassId::NineGridSprite; }
bool CNineGridSpriteNode::isKindOf(s32 classId) const {
  return classId == NodeClassId::NineGridSprite || CBaseNode::isKindOf(classId);
}

const array<PropertyDescriptor>& CNineGridSpriteNode::staticPropertyTable() {
  static const array<PropertyDescriptor> table = extendPropertyTable<CBaseNode>({
      propertyDescriptor<CNineGridSpriteNode, setFrameProperty, getFrameProperty>("AtlasTexture"),
      propertyDescriptor<CNineGridSpriteNode, setTopLeftProperty, getTopLeftProperty>("TopLeftDelta"),
      propertyDescriptor<CNineGridSpriteNode, setBottomRightProperty, getBottomRightProperty>("BottomRightDelta"),
      propertyDescriptor<CNineGridSpriteNode, setResetProperty, getResetProperty>("Reset"),
  });
  return table;
}

CBaseNode* CNineGridSpriteNode::clone(CBaseNode* newParent, CSceneManager* manager) {
  if (!manager) manager = sceneManager;
  CNineGridSpriteNode* copy = new CNineGridSpriteNode(&getContentKey(), newParent, manager);
  copy->copyFrom(this, manager);
  copy->onLoaded();
  if (newParent) copy->drop();
  return copy;
}

void CNineGridSpriteNode::copyFrom(CBaseNode* source, CSceneManager* manager) {
  CBaseNode::copyFrom(source, manager);
  CNineGridSpriteNode* other = castToNineGridSpriteNode(source);
  if (!other) return;
  topLeftDelta = other->topLeftDelta;
  bottomRightDelta = other->bottomRightDelta;
  // The frame is set through setAtlasTexture so that it takes its own reference and updates the
  // material texture.
  setAtlasTexture(other->frame);
  rebuild = true;
}

void CNineGridSpriteNode::setAtlasTexture(SAtlasTexture* newFrame) {
  // A null frame is accepted, but it leaves the material and the rebuild flag untouched.
  holdReference(frame, newFrame);
  if (!frame) return;
  if (material.textureLayerCount > 0) material.textureLayers[0].texture = frame->getPageTexture();
  rebuild = true;
}

void CNineGridSpriteNode::setTopLeftDelta(const vector2df& delta) {
  topLeftDelta = delta;
  rebuild = true;
}

void CNineGridSpriteNode::setBottomRightDelta(const vector2df& delta) {
  bottomRightDelta = delta;
  rebuild = true;
}

// The geometry is rebuilt lazily by render. Positions are baked in world space, so a change of
// transform, bounds, deltas or frame needs a rebuild.
void CNineGridSpriteNode::updateGeometry() {
  if (!frame) return;
  video::ITexture* texture = frame->getDriverTexture();
  if (!texture) return;

  const dimension2d<u32> size = texture->getSize();
  const f32 tw = static_cast<f32>(size.width);
  const f32 th = static_cast<f32>(size.height);
  const rectf& rect = frame->getTextureRect();
  const vector2df& trimBefore = frame->getMarginBefore();
  const vector2df& trimAfter = frame->getMarginAfter();
  const f32 dL = topLeftDelta.x, dT = topLeftDelta.y, dR = bottomRightDelta.x, dB = bottomRightDelta.y;
  const f32 w = bounds.x, h = bounds.y;

  // The frame's trimmed margins are transparent pixels missing from the atlas rect. The grid spans
  // only the box minus those trims, and each border loses its trim.
  const f32 innerW = w - (trimBefore.x + trimAfter.x);
  const f32 innerH = h - (trimBefore.y + trimAfter.y);
  f32 bL = dL - trimBefore.x, bT = dT - trimBefore.y, bR = dR - trimAfter.x, bB = dB - trimAfter.y;
  // A box smaller than its two borders takes the overlap from both, in proportion.
  if (w < dL + dR) {
    const f32 overlap = (dL + dR) - w;
    bL -= overlap * dL / (dL + dR);
    bR -= overlap * dR / (dL + dR);
  }
  if (h < dT + dB) {
    const f32 overlap = (dT + dB) - h;
    bT -= overlap * dT / (dT + dB);
    bB -= overlap * dB / (dT + dB);
  }

  // These are the four grid lines on each axis. With w = 100, no trims and borders of 10, xs is 0,
  // 10, 90, 100.
  const f32 xs[4] = {trimBefore.x, trimBefore.x + bL, trimBefore.x + (innerW - bR), trimBefore.x + innerW};
  const f32 ys[4] = {trimBefore.y, trimBefore.y + bT, trimBefore.y + (innerH - bB), trimBefore.y + innerH};
  // The border pixels are divided by the texture size to become offsets into the rect's normalised
  // coordinates, measured inward from each edge of the rect.
  const f32 us[4] = {rect.upperLeft.x, rect.upperLeft.x + bL / tw, rect.lowerRight.x - bR / tw, rect.lowerRight.x};
  const f32 vs[4] = {rect.upperLeft.y, rect.upperLeft.y + bT / th, rect.lowerRight.y - bB / th, rect.lowerRight.y};
  // The stretched middle column and row start and end on texel centres: on the texel edges,
  // bilinear filtering would mix the corners' texels into the edges. Corners keep the edges,
  // drawn one to one they sample texel centres anyway.
  f32 innerU[2];
  f32 innerV[2];
  insetToTexelCentres(us[1], us[2], tw, innerU);
  insetToTexelCentres(vs[1], vs[2], th, innerV);

  const video::matrix4& m = worldMatrix;
  // Corner order of a quad: top-left, top-right, bottom-right, bottom-left.
  static constexpr u32 kCol[4] = {0, 1, 1, 0};
  static constexpr u32 kRow[4] = {0, 0, 1, 1};
  for (u32 r = 0; r < 3; ++r) {
    for (u32 c = 0; c < 3; ++c) {
      video::SQuad2D& quad = quads[r * 3 + c];
      for (u32 i = 0; i < 4; ++i) {
        const f32 x = xs[c + kCol[i]];
        const f32 y = ys[r + kRow[i]];
        video::S2DVertex& vertex = quad.vertices[i];
        // Only the 2D affine part of the world matrix is applied: x and y are transformed and z is
        // dropped.
        vertex.position.x = x * m[0] + y * m[4] + m[12];
        vertex.position.y = x * m[1] + y * m[5] + m[13];
        // Only the middle column and row use the inset coordinates. The corner and edge cells keep
        // the exact rect edges.
        const f32 u = c == 1 ? innerU[kCol[i]] : us[c + kCol[i]];
        const f32 v = r == 1 ? innerV[kRow[i]] : vs[r + kRow[i]];
        vertex.textureCoords = vector2df(u, v);
        vertex.color = worldColor;
      }
    }
  }
}

// Vertex positions hold the world transform, so any new transform forces a full rebuild.
void CNineGridSpriteNode::updateWorldTransform() {
  CBaseNode::updateWorldTransform();
  rebuild = true;
}

// Colour changes are written straight into the vertices, so no rebuild is needed.
void CNineGridSpriteNode::updateWorldColor() {
  CBaseNode::updateWorldColor();
  for (video::SQuad2D& quad : quads)
    for (video::S2DVertex& vertex : quad.vertices) vertex.color = worldColor;
}

void CNineGridSpriteNode::collectRenderItems(array<SRenderItem>& items) {
  if (!visible) return;
  if (transformDirty) updateWorldTransform();
  if (colorDirty) updateWorldColor();
  // The node is skipped when it has no frame, no page texture or full transparency, but its
  // children are still collected. The depth is the z translation of the world matrix.
  if (frame && frame->getPageTexture() && worldColor.getAlpha() != 0) {
    SRenderItem item;
    item.node = this;
    item.textureKey = frame->getPageTexture();
    item.depth = worldMatrix[14];
    items.push_back(item);
  }
  for (u32 i = 0; i < children.size(); ++i) children[i]->collectRenderItems(items);
}

void CNineGridSpriteNode::render(video::IVideoDriver* driver, u32 /*flag*/) {
  // The flag is cleared even when updateGeometry returns early without a frame or texture. A later
  // setAtlasTexture sets it again.
  if (rebuild) {
    updateGeometry();
    rebuild = false;
  }
  video::IQuadBatch* batch = driver->getQuadBatch();
  for (const video::SQuad2D& quad : quads) batch->addQuad(quad);
}

bool CNineGridSpriteNode::hitTest(const vector3df& point) {
  // The hit test is on the box only, not on texel alpha. It is gated on the tint alpha exceeding
  // kHitAlpha.
  return visible && canBeHit && tintColor.getAlpha() > kHitAlpha && isPointInside(point);
}

void CNineGridSpriteNode::serialize(CPropertyCollection& collection) {
  CBaseNode::serialize(collection);
  // Properties at their defaults are left out, so a missing frame or default delta produces no
  // entry.
  if (frame) {
    PropertyHolder value;
    getFrameProperty(value, *this);
    collection.setProperty("AtlasTexture", value);
  }
  if (differsFromDefault(topLeftDelta)) collection.setVector2d("TopLeftDelta", topLeftDelta);
  if (differsFromDefault(bottomRightDelta)) collection.setVector2d("BottomRightDelta", bottomRightDelta);
}

void CNineGridSpriteNode::deserialize(const CPropertyCollection& collection) {
  CBaseNode::deserialize(collection);
  // Absent keys keep the current values. The deltas come before the frame, and the rebuild flag is
  // forced at the end either way.
  if (collection.hasProperty("TopLeftDelta")) setTopLeftDelta(propertyToVector2d(collection.getProperty("TopLeftDelta")));
  if (collection.hasProperty("BottomRightDelta"))
    setBottomRightDelta(propertyToVector2d(collection.getProperty("BottomRightDelta")));
  if (collection.hasProperty("AtlasTexture")) setAtlasTexture(atlasFrameOfValue(collection.getProperty("AtlasTexture")));
  rebuild = true;
}

}  // namespace quarl::scene
