// The nine-grid sprite: one atlas frame drawn over the node's box as a 3 x 3 grid, the corners
// at their texel size, the edges stretched along one axis and the centre along both, so one
// small image frames panels of any size. Hit by its box alone.
#pragma once

#include "engine/core/Types.h"
#include "engine/core/Vector.h"
#include "engine/scene/BaseNode.h"
#include "engine/video/Material.h"
#include "engine/video/QuadBatch.h"

namespace quarl::scene {

class SAtlasTexture;

class CNineGridSpriteNode : public CBaseNode {
public:
  QUARL_PROPERTY_TABLE

  CNineGridSpriteNode(const ContentKey* key, CBaseNode* parent, CSceneManager* manager);
  // Drops the frame.
  ~CNineGridSpriteNode() override;

  static const stringw& staticTypeName();

  CBaseNode* clone(CBaseNode* newParent, CSceneManager* manager) override;
  const stringw& getTypeName() const override;
  const stringw& getClassName() const override;
  s32 getTypeId() const override;
  bool isKindOf(s32 classId) const override;
  // Collected with a frame on a page texture and a visible world alpha.
  void collectRenderItems(array<SRenderItem>& items) override;
  // Rebuilds the grid when flagged, then hands the nine quads to the batch.
  void render(video::IVideoDriver* driver, u32 flag) override;
  // The box, whatever the image's transparency.
  bool hitTest(const vector3df& point) override;
  // Also flags the grid for a rebuild.
  void updateWorldTransform() override;
  // Also rewrites the colour of every vertex.
  void updateWorldColor() override;
  void copyFrom(CBaseNode* source, CSceneManager* manager) override;

  void serialize(CPropertyCollection& collection) override;
  void deserialize(const CPropertyCollection& collection) override;

  void setAtlasTexture(SAtlasTexture* frame);
  SAtlasTexture* getAtlasTexture() const { return frame; }
  void setTopLeftDelta(const vector2df& delta);
  const vector2df& getTopLeftDelta() const { return topLeftDelta; }
  void setBottomRightDelta(const vector2df& delta);
  const vector2df& getBottomRightDelta() const { return bottomRightDelta; }

  const video::SMaterial& getMaterial() const { return material; }
  // Row by row from the top-left corner; screen space.
  const video::SQuad2D* getQuads() const { return quads; }
  bool needsRebuild() const { return rebuild; }

  // Computes the nine quads; nothing without a frame on a page texture.
  void updateGeometry();

private:
  SAtlasTexture* frame;
  video::SMaterial material;
  video::SQuad2D quads[9];
  vector2df topLeftDelta;
  vector2df bottomRightDelta;
  bool rebuild;
};

template <typename T = CNineGridSpriteNode>
T* castToNineGridSpriteNode(CBaseNode* node) {
  return nodeCast<T>(node, NodeClassId::NineGridSprite);
}

}  // namespace quarl::scene
