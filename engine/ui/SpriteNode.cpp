// The sprite node: corners from the frame and the stretch modes, drawing, the alpha hit test,
// the property table and serialisation.
#include "engine/ui/SpriteNode.h"

#include "engine/content/AtlasTexture.h"
#include "engine/core/ContentPropertyData.h"
#include "engine/core/PropertyData.h"
#include "engine/ui/SpriteHit_internal.h"
#include "engine/video/Image.h"
#include "engine/video/QuadBatch.h"
#include "engine/video/VideoDriver.h"

namespace quarl::scene {

namespace {

// The stored int is reinterpreted as unsigned, and the setter keeps only its low four bits.
void setStretchXProperty(CSpriteNode& node, const PropertyHolder& value) {
  node.setImageStretchX(static_cast<u32>(propertyToInt(value)));
}
void getStretchXProperty(PropertyHolder& out, const CSpriteNode& node) {
  makeIntProperty(out, static_cast<s32>(node.getImageStretchX()));
}
void setStretchYProperty(CSpriteNode& node, const PropertyHolder& value) {
  node.setImageStretchY(static_cast<u32>(propertyToInt(value)));
}
void getStretchYProperty(PropertyHolder& out, const CSpriteNode& node) {
  makeIntProperty(out, static_cast<s32>(node.getImageStretchY()));
}
void setPivotProperty(CSpriteNode& node, const PropertyHolder& value) {
  node.setImagePivotPoint(propertyToVector2d(value));
}
void getPivotProperty(PropertyHolder& out, const CSpriteNode& node) {
  makeVector2dProperty(out, node.getImagePivotPoint());
}
void setWrapTypeProperty(CSpriteNode& node, const PropertyHolder& value) { node.setWrapType(propertyToInt(value)); }
void getWrapTypeProperty(PropertyHolder& out, const CSpriteNode& node) { makeIntProperty(out, node.getWrapType()); }
void setFlipXProperty(CSpriteNode& node, const PropertyHolder& value) { node.setFlipX(propertyToBool(value)); }
void getFlipXProperty(PropertyHolder& out, const CSpriteNode& node) { makeBoolProperty(out, node.getFlipX()); }
void setFlipYProperty(CSpriteNode& node, const PropertyHolder& value) { node.setFlipY(propertyToBool(value)); }
void getFlipYProperty(PropertyHolder& out, const CSpriteNode& node) { makeBoolProperty(out, node.getFlipY()); }
void setBlendTypeProperty(CSpriteNode& node, const PropertyHolder& value) { node.setBlendType(propertyToInt(value)); }
void getBlendTypeProperty(PropertyHolder& out, const CSpriteNode& node) { makeIntProperty(out, node.getBlendType()); }
void setAdditiveProperty(CSpriteNode& node, const PropertyHolder& value) {
  node.setAdditiveBlending(propertyToBool(value));
}
void getAdditiveProperty(PropertyHolder& out, const CSpriteNode& node) {
  makeBoolProperty(out, node.getAdditiveBlending());
}
// A value that is not an atlas frame sets the frame to null.
void setFrameProperty(CSpriteNode& node, const PropertyHolder& value) { node.setAtlasTexture(atlasFrameOfValue(value)); }
void getFrameProperty(PropertyHolder& out, const CSpriteNode& node) {
  // The value wraps the current frame, which may be null.
  out.reset(new CPropertyDataAtlasTexture(node.getAtlasTexture()));
}

// One axis of the stretch modes: the edges lo and hi and the texture range from uLo to uHi.
void stretchAxis(u32 mode, f32& lo, f32& hi, f32& uLo, f32& uHi, f32 frameSize, f32& boxSize, f32 marginBefore,
                 f32 marginAfter, bool repeat) {
  // Range is the width of the frame's texture span, used to move a texture coordinate in step with
  // a clipped edge.
  const f32 range = uHi - uLo;
  switch (mode) {
    // Stretch pulls the far edge to the box size less the after-margin, leaving the near edge at
    // the pivot offset.
    case ImageStretch::Stretch:
      hi = boxSize - marginAfter;
      // With repeat wrapping over a whole texture, the coordinate grows to box/frame. For example,
      // a 32-pixel frame in a 100-wide box gives uHi 3.125, so the image tiles about three times.
      if (repeat && uLo == 0.0f && uHi == 1.0f) uHi = boxSize / frameSize;
      break;
    case ImageStretch::FitBox:
      // FitBox leaves the edges alone and sets the box to the frame plus both margins, e.g. 2 + 32
      // + 2 = 36.
      boxSize = frameSize + marginBefore + marginAfter;
      break;
    case ImageStretch::Clip:
      if (lo < 0.0f) {
        // For lo = -8 on a 32-pixel frame spanning u 0 to 0.5, uLo becomes 0.125 and lo becomes 0.
        uLo = uLo - range * lo / frameSize;
        lo = 0.0f;
      }
      if (boxSize < hi) {
        // For hi = 40 in a 32 box with the same span, uHi drops to 0.375 and hi becomes 32.
        uHi = uHi + range * (boxSize - hi) / frameSize;
        hi = boxSize;
      }
      break;
    // Any other mode leaves the edges, the texture range and the box untouched.
    default:
      break;
  }
}

}  // namespace

// Returns null for an empty value, a value of another kind, or an atlas texture that is not an
// SAtlasTexture.
SAtlasTexture* atlasFrameOfValue(const PropertyHolder& value) {
  if (value.isNull() || !value->isKindOf(EPDT_ATLAS_TEXTURE)) return nullptr;
  return dynamic_cast<SAtlasTexture*>(static_cast<CPropertyDataAtlasTexture*>(value.get())->getAtlasTexture());
}

// Sets up a flat 2D material: one texture layer, color modulation, no lighting, no depth test or
// write, bilinear filtering only.
void setUpFlatMaterial(video::SMaterial& material, u8 wrapMode) {
  material.materialType = video::EMT_SPRITE_COLOR_MODULATE;
  material.textureLayerCount = 1;
  material.gouraudShading = false;
  material.lighting = false;
  material.depthTest = video::ECFN_OFF;
  material.depthWrite = false;
  material.additiveBlending = false;
  material.textureLayers[0].wrapMode = wrapMode;
  material.textureLayers[0].bilinearFilter = true;
  material.textureLayers[0].trilinearFilter = false;
  material.textureLayers[0].anisotropicFilter = 0;
}

// Both axes start in FitBox mode with clamp wrapping.
CSpriteNode::CSpriteNode(const ContentKey* key, CBaseNode* parentNode, CSceneManager* manager)
    : CBaseNode(key, parentNode, manager),
      frame(nullptr),
      blendType(0),
      imagePivot(),
      stretchX(ImageStretch::FitBox),
      stretchY(ImageStretch::FitBox),
      flipX(false),
      flipY(false) {
  setUpFlatMaterial(material, video::ETW_CLAMP);
  // The vertices start at zero with a zero color until a frame gives them geometry.
  for (video::S2DVertex& vertex : vertices) vertex = video::S2DVertex(0.0f, 0.0f, 1.0f, SColor(0u), 0.0f, 0.0f);
}

// Releases the reference held on the frame.
CSpriteNode::~CSpriteNode() { dropAndNull(frame); }

const stringw& CSpriteNode::staticTypeName() {
  static const stringw typeName(u"SpriteNode");
  return typeName;
}

const stringw& CSpriteNode::getTypeName() const { return staticTypeName(); }
const stringw& CSpriteNode::getClassName() const { return staticTypeName(); }
s32 CSpriteNode::getTypeId() const { return NodeClassId::Sprite; }
bool CSpriteNode::isKindOf(s32 classId) const {
  return classId == NodeClassId::Sprite || CBaseNode::isKindOf(classId);
}

const array<PropertyDescriptor>& CSpriteNode::staticPropertyTable() {
  static const array<PropertyDescriptor> table = extendPropertyTable<CBaseNode>({
      propertyDescriptor<CSpriteNode, setStretchXProperty, getStretchXProperty>("ImageStretchX"),
      propertyDescriptor<CSpriteNode, setStretchYProperty, getStretchYProperty>("ImageStretchY"),
      propertyDescriptor<CSpriteNode, setPivotProperty, getPivotProperty>("ImagePivotPoint"),
      propertyDescriptor<CSpriteNode, setWrapTypeProperty, getWrapTypeProperty>("WrapType"),
      propertyDescriptor<CSpriteNode, setFlipXProperty, getFlipXProperty>("FlipX"),
      propertyDescriptor<CSpriteNode, setFlipYProperty, getFlipYProperty>("FlipY"),
      propertyDescriptor<CSpriteNode, setBlendTypeProperty, getBlendTypeProperty>("BlendType"),
      propertyDescriptor<CSpriteNode, setAdditiveProperty, getAdditiveProperty>("AdditiveBlending"),
      propertyDescriptor<CSpriteNode, setFrameProperty, getFrameProperty>("AtlasTexture"),
  });
  return table;
}

// Follows the same pattern as the spawner clone: the manager defaults to this node's own, and the
// creation reference is dropped when a parent is given.
CBaseNode* CSpriteNode::clone(CBaseNode* newParent, CSceneManager* manager) {
  if (!manager) manager = sceneManager;
  CSpriteNode* copy = new CSpriteNode(&getContentKey(), newParent, manager);
  copy->copyFrom(this, manager);
  copy->onLoaded();
  if (newParent) copy->drop();
  return copy;
}

void CSpriteNode::copyFrom(CBaseNode* source, CSceneManager* manager) {
  CBaseNode::copyFrom(source, manager);
  CSpriteNode* other = castToSpriteNode(source);
  if (!other) return;
  stretchX = other->stretchX;
  stretchY = other->stretchY;
  // The wrap mode is copied straight into the material, bypassing the setter's range check.
  material.textureLayers[0].wrapMode = other->material.textureLayers[0].wrapMode;
  flipX = other->flipX;
  flipY = other->flipY;
  imagePivot = other->imagePivot;
  // The blend type goes through the setter so that the material type follows it.
  setBlendType(other->blendType);
  material.additiveBlending = other->material.additiveBlending;
  // The frame is set last among the copied values, so its rebuild uses the copied stretch, flip
  // and pivot.
  setAtlasTexture(other->frame);
  updateGeometry();
}

// --- setters ---

void CSpriteNode::setAtlasTexture(SAtlasTexture* newFrame) {
  // holdReference swaps the held frame for newFrame. When the new frame is null, the vertices and
  // material texture are left as they were.
  holdReference(frame, newFrame);
  if (!frame) return;
  // The page texture goes into the material used by render.
  if (material.textureLayerCount > 0) material.textureLayers[0].texture = frame->getPageTexture();
  updateGeometry();
}

void CSpriteNode::setImageStretchX(u32 mode) {
  // For example, 0x12 is stored as 2.
  stretchX = mode & 0xFu;
  updateGeometry();
}

void CSpriteNode::setImageStretchY(u32 mode) {
  stretchY = mode & 0xFu;
  updateGeometry();
}

void CSpriteNode::setImagePivotPoint(const vector2df& pivot) {
  imagePivot = pivot;
  // The geometry is rebuilt on the next collectRenderItems, through updateWorldTransform.
  transformDirty = true;
}

void CSpriteNode::setWrapType(s32 wrap) {
  // Values outside the REPEAT to MIRROR range are ignored, and the current wrap mode stays.
  if (wrap < video::ETW_REPEAT || wrap > video::ETW_MIRROR) return;
  material.textureLayers[0].wrapMode = static_cast<u8>(wrap);
}

void CSpriteNode::setBlendType(s32 type) {
  // Negative values count as above 1 too.
  blendType = static_cast<u32>(type) > 1u ? 0 : type;
  material.materialType = blendType == 1 ? video::EMT_SPRITE_COLOR_ADD : video::EMT_SPRITE_COLOR_MODULATE;
}

// --- geometry ---

void CSpriteNode::updateGeometry() {
  // Without a frame or a driver texture, the vertices keep their last positions.
  if (!frame) return;
  video::ITexture* texture = frame->getDriverTexture();
  if (!texture) return;

  const dimension2d<u32> size = texture->getSize();
  const f32 tw = static_cast<f32>(size.width);
  const f32 th = static_cast<f32>(size.height);
  // The rectangle is in normalized texture coordinates, so its width times the texture width gives
  // the frame width in pixels.
  const rectf& rect = frame->getTextureRect();
  const vector2df& before = frame->getMarginBefore();
  const vector2df& after = frame->getMarginAfter();
  f32 uL = rect.upperLeft.x;
  f32 vT = rect.upperLeft.y;
  f32 uR = rect.lowerRight.x;
  f32 vB = rect.lowerRight.y;
  const f32 fw = (uR - uL) * tw;
  const f32 fh = (vB - vT) * th;

  // The pivot is measured from the margin on the side that ends up first after flipping. For a
  // pivot of 10, a before-margin of 4 and a 32-pixel frame, left is -6 and right is 26.
  const f32 px = imagePivot.x - (flipX ? after.x : before.x);
  const f32 py = imagePivot.y - (flipY ? after.y : before.y);
  f32 left = -px;
  f32 right = fw - px;
  f32 top = -py;
  f32 bottom = fh - py;

  const bool repeat = material.textureLayers[0].wrapMode == video::ETW_REPEAT;
  // These calls can change the edges, the texture range and bounds; FitBox mode writes the box
  // size into bounds.
  stretchAxis(stretchX, left, right, uL, uR, fw, bounds.x, before.x, after.x, repeat);
  stretchAxis(stretchY, top, bottom, vT, vB, fh, bounds.y, before.y, after.y, repeat);

  // Only the 2D affine part of the world matrix is used: the x and y axes at indices 0, 1, 4 and 5
  // and the translation at 12 and 13.
  const video::matrix4& m = worldMatrix;
  // The corners go top-left, top-right, bottom-right, bottom-left, the order the triangle fan in
  // render expects.
  const f32 xs[4] = {left, right, right, left};
  const f32 ys[4] = {top, top, bottom, bottom};
  // Flipping swaps the texture coordinates at the two ends rather than moving the corners.
  const f32 us[4] = {flipX ? uR : uL, flipX ? uL : uR, flipX ? uL : uR, flipX ? uR : uL};
  const f32 vs[4] = {flipY ? vB : vT, flipY ? vB : vT, flipY ? vT : vB, flipY ? vT : vB};
  for (u32 i = 0; i < 4; ++i) {
    vertices[i].position.x = xs[i] * m[0] + ys[i] * m[4] + m[12];
    vertices[i].position.y = xs[i] * m[1] + ys[i] * m[5] + m[13];
    vertices[i].position.z = 1.0f;
    vertices[i].textureCoords = vector2df(us[i], vs[i]);
    vertices[i].color = worldColor;
  }
}

void CSpriteNode::updateWorldTransform() {
  // The vertex positions depend on the world matrix, so every transform update rebuilds them.
  CBaseNode::updateWorldTransform();
  updateGeometry();
}

void CSpriteNode::updateWorldColor() {
  CBaseNode::updateWorldColor();
  // A color change touches only the vertex colors, not their positions.
  for (video::S2DVertex& vertex : vertices) vertex.color = worldColor;
}

// --- drawing and hit test ---

void CSpriteNode::collectRenderItems(array<SRenderItem>& items) {
  if (!visible) return;
  // The dirty transform and color are refreshed before the visibility-of-content checks, so the
  // vertices are current when render draws them.
  if (transformDirty) updateWorldTransform();
  if (colorDirty) updateWorldColor();
  // A sprite with no texture or a fully transparent color adds no item.
  if (frame && frame->getDriverTexture() && worldColor.getAlpha() != 0) {
    SRenderItem item;
    item.node = this;
    item.textureKey = frame->getPageTexture();
    // The depth comes from the z translation of the world matrix.
    item.depth = worldMatrix[14];
    items.push_back(item);
  }
  // Children are visited even when this sprite adds no item, but not when it is hidden.
  for (u32 i = 0; i < children.size(); ++i) children[i]->collectRenderItems(items);
}

void CSpriteNode::render(video::IVideoDriver* driver, u32 /*flag*/) {
  // Quads queued in the batch are drawn first, so they are not drawn with this material.
  driver->getQuadBatch()->flush();
  driver->setMaterial(material);
  // Four vertices drawn as two triangles in a fan, with no index list.
  driver->drawVertexPrimitiveList(vertices, 4, nullptr, 2, video::EVT_STANDARD, video::EIT_16BIT,
                                  video::EPT_TRIANGLE_FAN);
}

bool CSpriteNode::hitTest(const vector3df& point) {
  // A tint alpha at or below kHitAlpha makes the whole sprite miss. A missing frame misses too.
  if (!visible || !canBeHit || tintColor.getAlpha() <= kHitAlpha || !frame) return false;
  video::ITexture* texture = frame->getDriverTexture();
  if (!texture) return false;

  vector3df local = point;
  video::matrix4 inverse;
  // When the matrix cannot be inverted, the point is used as given.
  if (worldMatrix.getInverse(inverse)) inverse.transformVect(local);

  const dimension2d<u32> size = texture->getSize();
  const f32 tw = static_cast<f32>(size.width);
  const f32 th = static_cast<f32>(size.height);
  const rectf& rect = frame->getTextureRect();
  const vector2df& before = frame->getMarginBefore();
  const vector2df& after = frame->getMarginAfter();
  const f32 fw = (rect.lowerRight.x - rect.upperLeft.x) * tw;
  const f32 fh = (rect.lowerRight.y - rect.upperLeft.y) * th;
  const f32 fullWidth = before.x + fw + after.x;
  const f32 fullHeight = before.y + fh + after.y;

  f32 x = local.x;
  f32 y = local.y;
  // Stretch mode maps the point back from the box to the unstretched image. For example, x = 50 in
  // a 100 box over a 36-pixel full width gives 18.
  if (stretchX == ImageStretch::Stretch) x = x * fullWidth / bounds.x;
  if (stretchY == ImageStretch::Stretch) y = y * fullHeight / bounds.y;
  f32 ix = x + imagePivot.x;
  f32 iy = y + imagePivot.y;
  // Flipping mirrors the point across the full width including margins, matching the swapped pivot
  // side in updateGeometry.
  if (flipX) ix = fullWidth - ix;
  if (flipY) iy = fullHeight - iy;
  const f32 cx = ix - before.x;
  const f32 cy = iy - before.y;
  // Points in the margins or outside the frame miss.
  if (!(cx >= 0.0f && cy >= 0.0f && cx < fw && cy < fh)) return false;

  const video::CImage* image = texture->getImage();
  // Without a kept image, any point inside the frame counts as a hit.
  if (!image) return true;
  // The frame-relative point is shifted by the frame's pixel origin in the page image.
  const f32 sx = cx + rect.upperLeft.x * tw;
  const f32 sy = cy + rect.upperLeft.y * th;
  const dimension2d<u32>& imageSize = image->getSize();
  // A frame rectangle reaching past the kept image has no pixels there to hit.
  if (!(sx >= 0.0f && sy >= 0.0f && sx < static_cast<f32>(imageSize.width) && sy < static_cast<f32>(imageSize.height)))
    return false;
  // A hit needs a pixel alpha above kHitAlpha, e.g. 21 or more with kHitAlpha at 20.
  return image->getPixel(static_cast<u32>(sx), static_cast<u32>(sy)).getAlpha() > kHitAlpha;
}

// --- serialisation ---

void CSpriteNode::serialize(CPropertyCollection& collection) {
  CBaseNode::serialize(collection);
  // Only values that differ from the constructor defaults are written. The defaults are FitBox, a
  // zero pivot, clamp wrapping, no flips, blend type 0 and no additive blending.
  if (stretchX != ImageStretch::FitBox) collection.setInt("ImageStretchX", static_cast<s32>(stretchX));
  if (stretchY != ImageStretch::FitBox) collection.setInt("ImageStretchY", static_cast<s32>(stretchY));
  if (imagePivot.x != 0.0f || imagePivot.y != 0.0f) collection.setVector2d("ImagePivotPoint", imagePivot);
  if (getWrapType() != video::ETW_CLAMP) collection.setInt("WrapType", getWrapType());
  if (flipX) collection.setBool("FlipX", true);
  if (flipY) collection.setBool("FlipY", true);
  if (blendType != 0) collection.setInt("BlendType", blendType);
  if (material.additiveBlending) collection.setBool("AdditiveBlending", true);
  // The frame is written in the same wrapped form as the property getter.
  if (frame) {
    PropertyHolder value;
    getFrameProperty(value, *this);
    collection.setProperty("AtlasTexture", value);
  }
}

void CSpriteNode::deserialize(const CPropertyCollection& collection) {
  CBaseNode::deserialize(collection);
  // The frame last, so its rebuild sees every other value.
  if (collection.hasProperty("ImageStretchX"))
    setImageStretchX(static_cast<u32>(propertyToInt(collection.getProperty("ImageStretchX"))));
  if (collection.hasProperty("ImageStretchY"))
    setImageStretchY(static_cast<u32>(propertyToInt(collection.getProperty("ImageStretchY"))));
  if (collection.hasProperty("ImagePivotPoint"))
    setImagePivotPoint(propertyToVector2d(collection.getProperty("ImagePivotPoint")));
  if (collection.hasProperty("WrapType")) {
    const PropertyHolder value = collection.getProperty("WrapType");
    // Another int out of range is ignored; a value of another kind gives 0.
    setWrapType(!value.isNull() && value->isKindOf(EPDT_INT) ? propertyToInt(value) : 0);
  }
  if (collection.hasProperty("FlipX")) setFlipX(propertyToBool(collection.getProperty("FlipX")));
  if (collection.hasProperty("FlipY")) setFlipY(propertyToBool(collection.getProperty("FlipY")));
  // The blend type goes through the setter, so out-of-range values load as 0.
  if (collection.hasProperty("BlendType")) setBlendType(propertyToInt(collection.getProperty("BlendType")));
  if (collection.hasProperty("AdditiveBlending"))
    setAdditiveBlending(propertyToBool(collection.getProperty("AdditiveBlending")));
  // A value that is not an atlas frame passes null to setAtlasTexture.
  if (collection.hasProperty("AtlasTexture")) setAtlasTexture(atlasFrameOfValue(collection.getProperty("AtlasTexture")));
}

}  // namespace quarl::scene
