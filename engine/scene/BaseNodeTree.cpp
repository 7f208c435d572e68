// The base node as a member of a tree: children and parents, search by name, world transforms
// and colours, hit tests, and the drawing of clipped groups.
#include <cmath>

#include "engine/core/Rect.h"
#include "engine/core/Scalar.h"
#include "engine/scene/BaseNode.h"
#include "engine/video/QuadBatch.h"
#include "engine/video/VideoDriver.h"

namespace quarl::scene {

namespace {

// pi / 180 as the single-precision constant the transforms are defined with.
constexpr f32 kDegreesToRadians = 0.017453292f;

}  // namespace

// --- tree ---

void CBaseNode::addChild(CBaseNode* child) {
  if (!child || child == this) return;
  child->grab();
  CBaseNode* formerParent = child->parent;
  const bool moved = formerParent && formerParent->unlinkChild(child);
  if (!child->templateRoot) children.push_back(child);
  child->parent = this;
  child->setSceneManager(sceneManager, owningScene);
  // After the move: a control keeps a focused child that only moved within it.
  if (moved) formerParent->onNodeDetached(child);
}

void CBaseNode::insertChildAfter(CBaseNode* child, CBaseNode* after) {
  if (!child || child == this) return;
  child->grab();
  CBaseNode* formerParent = child->parent;
  const bool moved = formerParent && formerParent->unlinkChild(child);
  child->parent = this;
  child->setSceneManager(sceneManager, owningScene);
  if (!child->templateRoot) {
    const s32 index = after ? children.linear_search(after) : -1;
    if (!after)
      children.insert(child, 0);
    else if (index < 0)
      children.push_back(child);
    else
      children.insert(child, static_cast<u32>(index) + 1);
  }
  if (moved) formerParent->onNodeDetached(child);
}

bool CBaseNode::unlinkChild(CBaseNode* child) {
  const s32 index = children.linear_search(child);
  if (index < 0) return false;
  children.erase(static_cast<u32>(index));
  child->parent = nullptr;
  child->drop();
  return true;
}

bool CBaseNode::removeChild(CBaseNode* child) {
  const s32 index = children.linear_search(child);
  if (index < 0) return false;
  child->parent = nullptr;
  child->setSceneManager(nullptr, nullptr);
  // Still alive here: whoever keeps pointers into the subtree forgets them first.
  onNodeDetached(child);
  children.erase(static_cast<u32>(index));
  child->drop();
  return true;
}

void CBaseNode::removeAllChildren() {
  for (u32 i = 0; i < children.size(); ++i) {
    CBaseNode* child = children[i];
    child->parent = nullptr;
    child->sceneManager = nullptr;
    onNodeDetached(child);
    child->drop();
  }
  children.clear();
}

void CBaseNode::setParent(CBaseNode* newParent) {
  // addChild moves the node from its old parent.
  if (newParent) {
    newParent->addChild(this);
    return;
  }
  // The old parent's reference may be the last one.
  grab();
  removeFromParent();
  drop();
}

void CBaseNode::removeFromParent() {
  if (parent) parent->removeChild(this);
}

void CBaseNode::setSceneManager(CSceneManager* manager, CSceneNode* scene) {
  sceneManager = manager;
  owningScene = scene;
  if (scene) enterDefaultState();
  for (u32 i = 0; i < children.size(); ++i) children[i]->setSceneManager(manager, scene);
}

bool CBaseNode::isInSubtreeOf(const CBaseNode* root) const {
  for (const CBaseNode* node = this; node; node = node->parent)
    if (node == root) return true;
  return false;
}

// --- search ---

CBaseNode* CBaseNode::findChild(NameId wanted, s32 depth) {
  for (u32 i = 0; i < children.size(); ++i)
    if (children[i]->name == wanted) return children[i];

  // -1 and 0 mean no limit; 1 (and anything below -1) stops at the direct children.
  s32 nextDepth = -1;
  if (depth != -1) {
    const s32 remaining = depth - 1;
    if (remaining > 0)
      nextDepth = remaining;
    else if (remaining != -1)
      return nullptr;
  }
  for (u32 i = 0; i < children.size(); ++i) {
    CBaseNode* found = children[i]->findChild(wanted, nextDepth);
    if (found) return found;
  }
  return nullptr;
}

// --- transforms ---

video::matrix4 CBaseNode::getLocalMatrix() const {
  video::matrix4 local;
  if (rotation.x != 0.0f || rotation.y != 0.0f || rotation.z != 0.0f) {
    const f32 rx = rotation.x * kDegreesToRadians;
    const f32 ry = rotation.y * kDegreesToRadians;
    const f32 rz = rotation.z * kDegreesToRadians;
    const f32 cx = std::cos(rx), sx = std::sin(rx);
    const f32 cy = std::cos(ry), sy = std::sin(ry);
    const f32 cz = std::cos(rz), sz = std::sin(rz);
    local[0] = cy * cz;
    local[1] = cy * sz;
    local[2] = -sy;
    local[4] = sx * sy * cz - cx * sz;
    local[5] = sx * sy * sz + cx * cz;
    local[6] = sx * cy;
    local[8] = cx * sy * cz + sx * sz;
    local[9] = cx * sy * sz - sx * cz;
    local[10] = cx * cy;
  }
  local.setTranslation(position);

  // A * B applies B first: scale before rotating, and move the pivot to the origin before that.
  if (!scale.equals(vector3df(1.0f, 1.0f, 1.0f))) {
    video::matrix4 scaling;
    scaling.setScale(scale);
    local = local * scaling;
  }
  if (pivotPoint.x != 0.0f || pivotPoint.y != 0.0f) {
    video::matrix4 toPivot;
    toPivot.setTranslation(vector3df(-pivotPoint.x, -pivotPoint.y, 0.0f));
    local = local * toPivot;
  }
  return local;
}

void CBaseNode::updateWorldTransform() {
  const video::matrix4 local = getLocalMatrix();
  if (!parent) {
    worldMatrix = local;
  } else {
    const video::matrix4& p = parent->worldMatrix;
    if (p.isIdentity()) {
      worldMatrix = local;
    } else if (local.isIdentity()) {
      worldMatrix = p;
    } else {
      // A 2D affine product: the parent's x and y rotations never reach the children, and
      // depth is the sum of the z positions from the root. Other elements keep their values.
      video::matrix4& w = worldMatrix;
      w[0] = local[0] * p[0] + local[1] * p[4];
      w[1] = local[0] * p[1] + local[1] * p[5];
      w[4] = local[4] * p[0] + local[5] * p[4];
      w[5] = local[4] * p[1] + local[5] * p[5];
      w[12] = local[12] * p[0] + local[13] * p[4] + p[12];
      w[13] = local[12] * p[1] + local[13] * p[5] + p[13];
      w[14] = local[14] + p[14];
    }
  }
  for (u32 i = 0; i < children.size(); ++i) children[i]->updateWorldTransform();
  transformDirty = false;
}

// --- colours ---

void CBaseNode::updateWorldColor() {
  worldColor = parent ? parent->worldColor.multiply(tintColor) : tintColor;
  for (u32 i = 0; i < children.size(); ++i) children[i]->updateWorldColor();
  colorDirty = false;
}

// --- hit tests ---

bool CBaseNode::isPointInside(const vector3df& point) {
  vector3df local = point;
  video::matrix4 inverse;
  // A degenerate matrix has no inverse: the point is then taken as it is.
  if (worldMatrix.getInverse(inverse)) inverse.transformVect(local);
  return local.x > 0.0f && local.x < bounds.x && local.y > 0.0f && local.y < bounds.y;
}

bool CBaseNode::hitTest(const vector3df& /*point*/) { return false; }

CBaseNode* CBaseNode::getNodeAt(const vector3df& point) {
  if (!visible || !canBeHit) return nullptr;
  if (hitTest(point)) return this;
  for (u32 i = 0; i < children.size(); ++i) {
    CBaseNode* child = children[i];
    if (!child->visible || !child->canBeHit) continue;
    CBaseNode* found = child->getNodeAt(point);
    if (found) return found;
  }
  return nullptr;
}

CBaseNode* CBaseNode::getChildAt(const vector3df& point) {
  for (u32 i = children.size(); i-- > 0;)
    if (children[i]->getNodeAt(point)) return children[i];
  return nullptr;
}

// --- drawing ---

void CBaseNode::collectRenderItems(array<SRenderItem>& items) {
  if (!visible) return;
  if (transformDirty) updateWorldTransform();
  if (colorDirty) updateWorldColor();
  if (childrenClipped && !children.empty()) {
    // The group draws its children itself, inside its scissor rectangle.
    SRenderItem item;
    item.node = this;
    item.depth = worldMatrix[14];
    items.push_back(item);
    return;
  }
  for (u32 i = 0; i < children.size(); ++i) children[i]->collectRenderItems(items);
}

void CBaseNode::render(video::IVideoDriver* driver, u32 /*flag*/) {
  if (!childrenClipped) return;
  clippedItems.setUsed(0);
  for (u32 i = 0; i < children.size(); ++i) children[i]->collectRenderItems(clippedItems);
  drawClippedItems(driver);
}

void CBaseNode::drawClippedItems(video::IVideoDriver* driver) {
  if (clippedItems.empty()) return;
  if (sortsDrawList() && clippedItems.size() > 1) clippedItems.sort();

  vector3df upperLeft(0.0f, 0.0f, 0.0f);
  vector3df lowerRight = bounds;
  worldMatrix.transformVect(upperLeft);
  worldMatrix.transformVect(lowerRight);
  const recti scissor(static_cast<s32>(upperLeft.x), static_cast<s32>(upperLeft.y), static_cast<s32>(lowerRight.x),
                      static_cast<s32>(lowerRight.y));

  video::IQuadBatch* batch = driver->getQuadBatch();
  batch->flush();
  driver->setScissorRect(scissor);
  driver->enableScissor(true);
  for (u32 i = 0; i < clippedItems.size(); ++i) clippedItems[i].node->render(driver, 0);
  // Quads the children left in the batch belong inside the scissor too.
  batch->flush();
  driver->enableScissor(false);
  clippedItems.setUsed(0);
}

}  // namespace quarl::scene
