// The sprite node: one frame of an atlas texture as one textured quad. Its corners are kept in
// screen space and rebuilt on every transform change; the hit test reads the alpha of the
// frame's image where the driver still keeps it.
#pragma once

#include "engine/core/Types.h"
#include "engine/core/Vector.h"
#include "engine/scene/BaseNode.h"
#include "engine/video/Material.h"
#include "engine/video/Vertex.h"

namespace quarl::scene {

class SAtlasTexture;

// ImageStretchX and ImageStretchY values; 0 and 4 to 15 place the frame at its natural size.
namespace ImageStretch {
enum : u32 {
  Natural = 0,
  // From the natural leading edge to the box edge minus the trailing margin; tiled with wrap
  // mode repeat when the frame covers its whole page.
  Stretch = 1,
  // Natural, and the box takes the full image size.
  FitBox = 2,
  // Natural, cut at 0 and at the box size.
  Clip = 3,
};
}  // namespace ImageStretch

class CSpriteNode : public CBaseNode {
public:
  QUARL_PROPERTY_TABLE

  CSpriteNode(const ContentKey* key, CBaseNode* parent, CSceneManager* manager);
  // Drops the frame.
  ~CSpriteNode() override;

  static const stringw& staticTypeName();

  CBaseNode* clone(CBaseNode* newParent, CSceneManager* manager) override;
  const stringw& getTypeName() const override;
  const stringw& getClassName() const override;
  s32 getTypeId() const override;
  bool isKindOf(s32 classId) const override;
  // Collected with a drawable frame and a visible world alpha; sorted by its page texture.
  void collectRenderItems(array<SRenderItem>& items) override;
  // The four screen-space corners as one triangle fan with the sprite's material.
  void render(video::IVideoDriver* driver, u32 flag) override;
  // Against the alpha of the frame's pixels; the whole frame when the image was dropped.
  bool hitTest(const vector3df& point) override;
  // Also rebuilds the corners.
  void updateWorldTransform() override;
  // Also rewrites the corners' colour.
  void updateWorldColor() override;
  void copyFrom(CBaseNode* source, CSceneManager* manager) override;

  void serialize(CPropertyCollection& collection) override;
  void deserialize(const CPropertyCollection& collection) override;

  // Grabs the frame; with none the sprite is neither drawn nor hit (the old corners stay).
  void setAtlasTexture(SAtlasTexture* frame);
  SAtlasTexture* getAtlasTexture() const { return frame; }

  // Only the low four bits are kept.
  void setImageStretchX(u32 mode);
  u32 getImageStretchX() const { return stretchX; }
  void setImageStretchY(u32 mode);
  u32 getImageStretchY() const { return stretchY; }
  void setImagePivotPoint(const vector2df& pivot);
  const vector2df& getImagePivotPoint() const { return imagePivot; }
  // Values 0 to 4 (a TextureWrap); others are ignored. Shows at the next rebuild.
  void setWrapType(s32 wrap);
  s32 getWrapType() const { return material.textureLayers[0].wrapMode; }
  // Shows at the next rebuild.
  void setFlipX(bool value) { flipX = value; }
  bool getFlipX() const { return flipX; }
  void setFlipY(bool value) { flipY = value; }
  bool getFlipY() const { return flipY; }
  // 0 colour modulate, 1 colour add; other values become 0.
  void setBlendType(s32 type);
  s32 getBlendType() const { return blendType; }
  void setAdditiveBlending(bool value) { material.additiveBlending = value; }
  bool getAdditiveBlending() const { return material.additiveBlending; }

  const video::SMaterial& getMaterial() const { return material; }
  // Top-left, top-right, bottom-right, bottom-left in screen space.
  const video::S2DVertex* getVertices() const { return vertices; }

  // Rebuilds the corners from the frame, the modes and the world matrix.
  void updateGeometry();

private:
  SAtlasTexture* frame;
  video::SMaterial material;
  s32 blendType;
  video::S2DVertex vertices[4];
  vector2df imagePivot;
  u32 stretchX;
  u32 stretchY;
  bool flipX;
  bool flipY;
};

// The frame an atlasTexture property value holds; none for a null value or another kind.
SAtlasTexture* atlasFrameOfValue(const PropertyHolder& value);

// The material flat atlas-drawn nodes start with: one filtered layer with the given wrap, colour
// modulate, no lighting, no depth test or write.
void setUpFlatMaterial(video::SMaterial& material, u8 wrapMode);

template <typename T = CSpriteNode>
T* castToSpriteNode(CBaseNode* node) {
  return nodeCast<T>(node, NodeClassId::Sprite);
}

}  // namespace quarl::scene
