// The particle-system node: emitter set-up, the update task, quads, drawing and scene files.
#include "engine/ui/ParticleSystemNode.h"

#include <cmath>

#include "engine/content/AtlasTexture.h"
#include "engine/content/ContentManager.h"
#include "engine/core/ContentPropertyData.h"
#include "engine/core/Logger.h"
#include "engine/core/PropertyDataTypes.h"
#include "engine/core/Scalar.h"
#include "engine/core/TaskScheduler.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/SceneNode.h"
#include "engine/video/VideoDriver.h"

namespace quarl::scene {

using content::CBaseEmitter;
using content::SParticle;

namespace {

// Milliseconds each pregeneration step passes to both the emitter and the node. With
// kMaxPregenerationMs at 60000 the loop runs at most 300 steps, and any remainder rounds up: 250
// ms left runs two steps, 250 → 50 → -150.
constexpr s32 kPregenerationStep = 200;

// The frame the node draws: a real atlas texture of the content library, else nothing.
const SAtlasTexture* frameOf(IAtlasTexture* atlas) { return dynamic_cast<const SAtlasTexture*>(atlas); }

// The wide text of a stringw value; any other kind reads as the empty text.
stringw wideTextOf(const PropertyHolder& value) {
  // The holder is checked for null and for its type before propertyAsStringW reads it, so only a
  // real stringw value is converted.
  if (!value.get() || value->getTypeId() != EPDT_STRINGW) return stringw();
  return propertyAsStringW(value);
}

// The atlas of an atlasTexture value; none for any other kind.
IAtlasTexture* atlasOf(const PropertyHolder& value) {
  if (!value.get() || value->getTypeId() != EPDT_ATLAS_TEXTURE) return nullptr;
  return static_cast<CPropertyDataAtlasTexture*>(value.get())->getAtlasTexture();
}

void setEmitterNameProperty(CParticleSystemNode& node, const PropertyHolder& value) {
  // A value of another kind still reaches setEmitterName as an empty name, and setEmitterName
  // always releases the current emitter before any lookup.
  node.setEmitterName(wideTextOf(value));
}
void getEmitterNameProperty(PropertyHolder& out, const CParticleSystemNode& node) {
  makeStringWProperty(out, node.getEmitterName());
}
// A value that is not an atlasTexture passes null on, and setAtlasTexture then returns before
// touching the material or the texture coordinates.
void setAtlasProperty(CParticleSystemNode& node, const PropertyHolder& value) { node.setAtlasTexture(atlasOf(value)); }
void getAtlasProperty(PropertyHolder& out, const CParticleSystemNode& node) {
  // Without an atlas the getter still yields an atlasTexture-typed value, built from the content
  // manager, so the property keeps one type whether or not a frame is set.
  out.reset(node.getAtlasTexture() ? new CPropertyDataAtlasTexture(node.getAtlasTexture())
                                   : new CPropertyDataAtlasTexture(node.getContentManager()));
}
void setAdditiveProperty(CParticleSystemNode& node, const PropertyHolder& value) {
  node.setAdditiveBlending(propertyToBool(value));
}
void getAdditiveProperty(PropertyHolder& out, const CParticleSystemNode& node) {
  makeBoolProperty(out, node.getAdditiveBlending());
}
void setEnabledProperty(CParticleSystemNode& node, const PropertyHolder& value) { node.setEnabled(propertyToBool(value)); }
void getEnabledProperty(PropertyHolder& out, const CParticleSystemNode& node) { makeBoolProperty(out, node.isEnabled()); }
void setEmitterEnabledProperty(CParticleSystemNode& node, const PropertyHolder& value) {
  node.setEmitterEnabled(propertyToBool(value));
}
void getEmitterEnabledProperty(PropertyHolder& out, const CParticleSystemNode& node) {
  makeBoolProperty(out, node.isEmitterEnabled());
}
// Goes through setPregenTime, which also resets pregenerationLeft, so editing the value makes the
// next collectRenderItems pregenerate again.
void setPregenProperty(CParticleSystemNode& node, const PropertyHolder& value) { node.setPregenTime(propertyToInt(value)); }
void getPregenProperty(PropertyHolder& out, const CParticleSystemNode& node) { makeIntProperty(out, node.getPregenTime()); }
void setGlobalProperty(CParticleSystemNode& node, const PropertyHolder& value) { node.setGlobal(propertyToBool(value)); }
void getGlobalProperty(PropertyHolder& out, const CParticleSystemNode& node) { makeBoolProperty(out, node.isGlobal()); }
void setGlobalParentProperty(CParticleSystemNode& node, const PropertyHolder& value) {
  NameId name;
  // setGlobalParentName also forgets the cached ancestor, so getEmissionOrigin searches the
  // ancestors again by the new name.
  propertyToNameId(name, value);
  node.setGlobalParentName(name);
}
void getGlobalParentProperty(PropertyHolder& out, const CParticleSystemNode& node) {
  makeNamePropertyString(out, node.getGlobalParentName());
}

// Built with the content key alone, with no parent and no scene manager.
CBaseNode* createParticleSystemNode(const ContentKey* key) { return new CParticleSystemNode(key, nullptr, nullptr); }

}  // namespace

const array<PropertyDescriptor>& CParticleSystemNode::staticPropertyTable() {
  // Built once, on the first call, as CBaseNode's table extended by these eight entries.
  static const array<PropertyDescriptor> table = extendPropertyTable<CBaseNode>({
      propertyDescriptor<CParticleSystemNode, setEmitterNameProperty, getEmitterNameProperty>("EmitterName"),
      propertyDescriptor<CParticleSystemNode, setAtlasProperty, getAtlasProperty>("AtlasTexture"),
      propertyDescriptor<CParticleSystemNode, setAdditiveProperty, getAdditiveProperty>("AdditiveBlending"),
      propertyDescriptor<CParticleSystemNode, setEnabledProperty, getEnabledProperty>("Enabled"),
      propertyDescriptor<CParticleSystemNode, setEmitterEnabledProperty, getEmitterEnabledProperty>("EmitterEnabled"),
      propertyDescriptor<CParticleSystemNode, setPregenProperty, getPregenProperty>("PregenTime"),
      propertyDescriptor<CParticleSystemNode, setGlobalProperty, getGlobalProperty>("Global"),
      propertyDescriptor<CParticleSystemNode, setGlobalParentProperty, getGlobalParentProperty>("GlobalParentName"),
  });
  return table;
}

const stringw& CParticleSystemNode::staticTypeName() {
  static const stringw typeName(u"ParticleSystemNode");
  return typeName;
}

void registerParticleSystemNode(CNodeFactory& factory) {
  factory.registerNodeType(CParticleSystemNode::staticTypeName(), &createParticleSystemNode);
}

CParticleSystemNode::CParticleSystemNode(const ContentKey* key, CBaseNode* parent, CSceneManager* manager)
    : CBaseNode(key, parent, manager),
      atlasTexture(nullptr),
      emitter(nullptr),
      globalParent(nullptr),
      enabled(true),
      emitterEnabled(true),
      pregenTime(0),
      pregenerationLeft(0),
      global(false),
      capacity(kDefaultCapacity),
      mesh(new video::CMeshBuffer2D()) {
  interval = 30;
  // No depth test or depth write, so particles are drawn in submission order. Blending starts
  // non-additive until the AdditiveBlending property sets it.
  material.materialType = video::EMT_SPRITE_COLOR_MODULATE;
  material.textureLayerCount = 1;
  material.gouraudShading = false;
  material.lighting = false;
  material.depthTest = video::ECFN_OFF;
  material.depthWrite = false;
  material.additiveBlending = false;
  material.textureLayers[0].trilinearFilter = true;
  mesh->primitiveType = video::EPT_TRIANGLES;
  // The emitter appends into this array through the pointer set in attachEmitter. The array
  // member's address never changes, so that pointer stays valid even when its storage grows.
  particles.reallocate(capacity);
}

CParticleSystemNode::~CParticleSystemNode() {
  // The emitter is taken off the scheduler before its reference is dropped. detach() comes last
  // and takes the node's own update task off.
  mesh->drop();
  releaseEmitter();
  if (atlasTexture) atlasTexture->drop();
  // The layers are cleared by plain assignment, so no texture is dropped here.
  for (u32 i = 0; i < video::kMaxTextureLayers; ++i) material.textureLayers[i].texture = nullptr;
  detach();
}

CBaseNode* CParticleSystemNode::clone(CBaseNode* newParent, CSceneManager* manager) {
  // A null manager falls back to this node's scene manager.
  if (!manager) manager = sceneManager;
  CParticleSystemNode* copy = new CParticleSystemNode(&getContentKey(), newParent, manager);
  copy->copyFrom(this, manager);
  // onLoaded runs only after every setting has been copied.
  copy->onLoaded();
  // The parent's reference is the one that keeps the copy.
  if (newParent) copy->drop();
  return copy;
}

void CParticleSystemNode::copyFrom(CBaseNode* source, CSceneManager* manager) {
  CBaseNode::copyFrom(source, manager);
  CParticleSystemNode* other = nodeCast<CParticleSystemNode>(source, NodeClassId::ParticleSystem);
  // For a source of another class, or the node itself, only the base part is copied.
  if (!other || other == this) return;
  releaseEmitter();
  if (other->emitter) {
    // The source's emitter is cloned, not shared, and the clone is cast straight to CBaseEmitter.
    emitter = static_cast<CBaseEmitter*>(other->emitter->cloneContent());
    // The origin follows on the next update.
    emitter->setParticleArray(&particles);
  }
  material = other->material;
  // The material was copied whole just above. setAtlasTexture then takes a reference to the
  // source's atlas and rewrites layer 0 and the coordinates of quads already in the mesh.
  setAtlasTexture(other->atlasTexture);
  material.additiveBlending = other->material.additiveBlending;
  // These go through the setters so the update task and the emitter get attached to or detached
  // from the scene's scheduler.
  setEnabled(other->enabled);
  setEmitterEnabled(other->emitterEnabled);
  pregenTime = other->pregenTime;
  // The copy starts with the full pregeneration time, not with what the source has left.
  pregenerationLeft = other->pregenTime;
  global = other->global;
  globalParentName = other->globalParentName;
  // The cached ancestor belongs to the source's tree, so the copy looks its own up again.
  globalParent = nullptr;
  colorStops = other->colorStops;
}

bool CParticleSystemNode::hitTest(const vector3df& /*point*/) { return false; }

// --- emitter

core::ITaskScheduler* CParticleSystemNode::getSceneScheduler() const {
  return owningScene ? owningScene->getTaskScheduler() : nullptr;
}

void CParticleSystemNode::releaseEmitter() {
  if (!emitter) return;
  emitter->detachFromScheduler();
  emitter->drop();
  emitter = nullptr;
}

void CParticleSystemNode::attachEmitter(CBaseEmitter* newEmitter) {
  // Takes over the reference the caller holds: a fresh clone or content object from
  // setEmitterName, or the extra grab in setEmitter. The origin set here can be stale until
  // collectRenderItems sets it again.
  emitter = newEmitter;
  if (!emitter) return;
  emitter->setParticleArray(&particles);
  const vector3df origin = getEmissionOrigin();
  emitter->setOrigin(vector2df(origin.x, origin.y));
  colorStops = emitter->getColorsRange();
}

void CParticleSystemNode::setEmitterName(const stringw& name) {
  releaseEmitter();
  IContentManager* manager = getContentManager();
  if (!manager) return;
  IContentObject* object = nullptr;
  // Emitters of a particle collection wait in the cache under their names.
  if (auto* contentManager = dynamic_cast<content::CContentManager*>(manager)) {
    // The cached prototype is cloned, so each node runs its own emitter and the cached one is left
    // untouched.
    if (IContentObject* prototype =
            contentManager->findCached(ContentTypes::ParticleEmitter, ContentKey(manager, name)))
      object = prototype->cloneContent();
  }
  if (!object) object = manager->getContent(ContentTypes::ParticleEmitter, name, true);
  CBaseEmitter* loaded = dynamic_cast<CBaseEmitter*>(object);
  // An object that is not an emitter is dropped, and the node is left without an emitter.
  if (!loaded && object) object->drop();
  attachEmitter(loaded);
}

void CParticleSystemNode::setEmitter(CBaseEmitter* newEmitter) {
  // The grab comes before the release, so passing the emitter already held does not let its count
  // reach zero in between.
  if (newEmitter) newEmitter->grab();
  releaseEmitter();
  attachEmitter(newEmitter);
}

stringw CParticleSystemNode::getEmitterName() const {
  if (!emitter) return stringw();
  const ContentKey& key = emitter->getContentKey();
  // A key without a name, id -1, falls back to the emitter's own Name.
  if (key.getNameId() == -1) return stringw(emitter->getName());
  if (!key.getOwner()) return key.getName();
  stringw relative;
  key.getOwner()->makeRelativePath(relative, key.getName());
  return relative;
}

void CParticleSystemNode::setEnabled(bool value) {
  enabled = value;
  if (!value) {
    detach();
    return;
  }
  // With no scene scheduler yet, collectRenderItems attaches the task once one exists.
  if (core::ITaskScheduler* scheduler = getSceneScheduler()) setScheduler(scheduler);
}

void CParticleSystemNode::setEmitterEnabled(bool value) {
  // The flag is kept even without an emitter; collectRenderItems honours it once an emitter is
  // set.
  emitterEnabled = value;
  if (!emitter) return;
  const vector3df origin = getEmissionOrigin();
  emitter->setOrigin(vector2df(origin.x, origin.y));
  if (value)
    emitter->attachToScheduler(getSceneScheduler());
  else
    emitter->detachFromScheduler();
}

void CParticleSystemNode::setPregenTime(s32 ms) {
  pregenTime = ms;
  // pregenerationLeft counts down in pregenerate while pregenTime keeps the configured value for
  // serialization and copies.
  pregenerationLeft = ms;
}

void CParticleSystemNode::setGlobalParentName(NameId value) {
  globalParentName = value;
  globalParent = nullptr;
}

void CParticleSystemNode::setMaxParticles(u32 count) {
  // More quads than 16-bit indices can address would wrap the indices.
  capacity = count < kMaxCapacity ? count : kMaxCapacity;
  // Storage only ever grows; lowering the count keeps the larger allocation.
  if (particles.allocated_size() < capacity) particles.reallocate(capacity);
}

vector3df CParticleSystemNode::getEmissionOrigin() {
  // A non-global system keeps its particles in the node's own space, so new particles start at (0,
  // 0, 0) there.
  if (!global) return vector3df();
  // The search runs from the parent upward and caches the first match. If no ancestor matches, it
  // repeats on every call.
  if (globalParentName.getId() != -1 && !globalParent) {
    for (CBaseNode* ancestor = parent; ancestor; ancestor = ancestor->getParent()) {
      if (ancestor->getName() == globalParentName) {
        globalParent = ancestor;
        break;
      }
    }
  }
  if (globalParent) {
    video::matrix4 inverse;
    // A parent that cannot be inverted gives the zero matrix, so the origin is (0, 0, 0).
    if (!globalParent->getWorldMatrix().getInverse(inverse)) {
      static const f32 zero[16] = {};
      inverse = video::matrix4(zero);
    }
    // This is the node's position within the global parent's space, the same space render draws in
    // when a global parent is set.
    return (inverse * worldMatrix).getTranslation();
  }
  // A global system without a global parent keeps its particles in world coordinates, and render
  // then draws with the identity matrix.
  return worldMatrix.getTranslation();
}

// --- atlas and mesh

void CParticleSystemNode::setAtlasTexture(IAtlasTexture* atlas) {
  holdReference(atlasTexture, atlas);
  if (!atlas) return;
  // Layer 0 only changes while the material has a layer in use. An atlas that is not an
  // SAtlasTexture clears it.
  if (material.getLayersInUse() > 0) {
    const SAtlasTexture* frame = frameOf(atlas);
    material.textureLayers[0].texture = frame ? frame->getPageTexture() : nullptr;
  }
  // growMesh writes coordinates only for quads it adds, so quads already in the mesh are rewritten
  // for the new frame here.
  writeTextureCoords(0, mesh->vertices.size() / 4);
}

void CParticleSystemNode::writeTextureCoords(u32 first, u32 last) {
  const SAtlasTexture* frame = frameOf(atlasTexture);
  if (!frame) return;
  const rectf& r = frame->getTextureRect();
  video::S2DVertex* v = mesh->vertices.pointer();
  for (u32 q = first; q < last; ++q) {
    // Corners go top-left, top-right, bottom-right, bottom-left, matching the index pattern in
    // growMesh and the corner order in writeQuads.
    v[4 * q + 0].textureCoords = vector2df(r.upperLeft.x, r.upperLeft.y);
    v[4 * q + 1].textureCoords = vector2df(r.lowerRight.x, r.upperLeft.y);
    v[4 * q + 2].textureCoords = vector2df(r.lowerRight.x, r.lowerRight.y);
    v[4 * q + 3].textureCoords = vector2df(r.upperLeft.x, r.lowerRight.y);
  }
}

void CParticleSystemNode::growMesh(u32 quadCount) {
  const u32 oldQuads = mesh->vertices.size() / 4;
  // The mesh never shrinks. A smaller count only lowers primitiveCount in writeQuads, and the
  // extra quads stay unused.
  if (mesh->vertices.size() >= 4 * quadCount && mesh->indices.size() >= 6 * quadCount) return;
  mesh->vertices.setUsed(4 * quadCount);
  mesh->indices.setUsed(6 * quadCount);
  video::S2DVertex* v = mesh->vertices.pointer();
  u16* index = mesh->indices.pointer();
  for (u32 q = oldQuads; q < quadCount; ++q) {
    for (u32 corner = 0; corner < 4; ++corner) {
      v[4 * q + corner].position = vector3df();
      v[4 * q + corner].color = SColor(0u);
      v[4 * q + corner].textureCoords = vector2df();
    }
    const u16 base = static_cast<u16>(4 * q);
    u16* quad = index + 6 * q;
    // Two triangles per quad sharing the diagonal from corner 0 to corner 2: quad 2 gives indices
    // 8, 9, 10 and 8, 10, 11.
    quad[0] = base;
    quad[1] = static_cast<u16>(base + 1);
    quad[2] = static_cast<u16>(base + 2);
    quad[3] = base;
    quad[4] = static_cast<u16>(base + 2);
    quad[5] = static_cast<u16>(base + 3);
  }
  writeTextureCoords(oldQuads, quadCount);
}

// --- update

void CParticleSystemNode::updateParticle(SParticle& p, u32 elapsedMs, f32 seconds, s32 stopSegments, f32 stopStep) {
  // Velocity is updated first, so the position moves with the new velocity in the same step.
  p.velocity = p.velocity + p.acceleration * seconds;
  p.position = p.position + p.velocity * seconds;
  p.angularVelocity += p.angularAcceleration * seconds;
  p.angle += p.angularVelocity * seconds;

  // With fewer than two colour stops the colour drifts linearly by colorSpeed; otherwise it
  // follows the stops by the fraction of life spent.
  if (stopSegments < 1) {
    p.color.r += p.colorSpeed.r * seconds;
    p.color.g += p.colorSpeed.g * seconds;
    p.color.b += p.colorSpeed.b * seconds;
    p.color.a += p.colorSpeed.a * seconds;
  } else {
    const f32 lifeFraction = static_cast<f32>(p.age) / static_cast<f32>(p.lifeTime);
    const s32 segment = static_cast<s32>(std::floor(lifeFraction / stopStep));
    // Past the last stop the colour stays.
    if (segment < stopSegments) {
      // With three stops, stopSegments is 2 and stopStep 0.5. At a life fraction of 0.75, segment
      // is 1 and t = (0.75 - 0.5) * 2 = 0.5, blending stops 1 and 2.
      const f32 t = (lifeFraction - static_cast<f32>(segment) * stopStep) * static_cast<f32>(stopSegments);
      const u32 j = static_cast<u32>(segment);
      p.color = SColorf(colorStops[j + 1].getInterpolated(colorStops[j], t));
    }
  }

  if (p.growTimeLeft > 0.0f && p.growTime > 0.0f) {
    // Scale ramps from zero to startScale as growTimeLeft counts down in milliseconds. With
    // growTime 400 and 100 left, scale is 0.75 * startScale; it is set before the subtraction and
    // snaps to startScale once the time runs out.
    p.scale = (1.0f - p.growTimeLeft / p.growTime) * p.startScale;
    p.growTimeLeft -= static_cast<f32>(elapsedMs);
    if (p.growTimeLeft <= 0.0f) p.scale = p.startScale;
  } else {
    // scaleSpeed applies only once the growth phase is over or was never set.
    p.scale += p.scaleSpeed * seconds;
  }
}

bool CParticleSystemNode::run(u32 elapsedMs) {
  if (particles.empty() || !atlasTexture) return false;
  if (emitter) {
    const vector3df origin = getEmissionOrigin();
    emitter->setOrigin(vector2df(origin.x, origin.y));
  }

  const f32 seconds = static_cast<f32>(elapsedMs) * 0.001f;
  // Zero or one stop gives fewer than one segment, and stopStep is then unused.
  const s32 stopSegments = static_cast<s32>(colorStops.size()) - 1;
  const f32 stopStep = stopSegments < 1 ? 1.0f : 1.0f / static_cast<f32>(stopSegments);

  u32 i = 0;
  while (i < particles.size()) {
    SParticle& p = particles[i];
    p.age += elapsedMs;
    if (p.age < p.lifeTime) {
      updateParticle(p, elapsedMs, seconds, stopSegments, stopStep);
      ++i;
      continue;
    }
    // Dead: the last particle takes its place and is updated in this pass.
    const u32 last = particles.size() - 1;
    // Removal does not keep particle order. With three particles and the first one dead, the third
    // is copied into slot 0, the size becomes 2, and slot 0 is examined again; its age has not
    // been advanced yet in this pass.
    if (i != last) particles[i] = particles[last];
    particles.setUsed(last);
  }

  // The quads are written after the removals, so the mesh matches the survivors.
  writeQuads();
  return true;
}

void CParticleSystemNode::writeQuads() {
  const u32 count = particles.size();
  // Only the first count quads are drawn, even when the mesh holds more from an earlier, larger
  // frame.
  mesh->primitiveCount = 2 * count;
  growMesh(count);

  // The frame's size in the source image's pixels, not the (possibly padded) texture's.
  f32 frameWidth = 0.0f;
  f32 frameHeight = 0.0f;
  if (const SAtlasTexture* frame = frameOf(atlasTexture)) {
    if (const video::ITexture* texture = frame->getDriverTexture()) {
      const dimension2d<u32> imageSize = texture->getImageSize();
      const rectf& r = frame->getTextureRect();
      // For example, a rect 0.25 wide over a 256-pixel image gives 64; at scale 1, half is 0.5 and
      // the corners sit 32 pixels either side of the particle. Without a frame or driver texture
      // both sizes stay zero and every quad collapses to its particle's position.
      frameWidth = (r.lowerRight.x - r.upperLeft.x) * static_cast<f32>(imageSize.width);
      frameHeight = (r.lowerRight.y - r.upperLeft.y) * static_cast<f32>(imageSize.height);
    }
  }

  video::S2DVertex* v = mesh->vertices.pointer();
  for (u32 q = 0; q < count; ++q) {
    const SParticle& p = particles[q];
    const f32 half = p.scale * 0.5f;
    vector2df a(-half * frameWidth, -half * frameHeight);
    vector2df b(half * frameWidth, -half * frameHeight);
    // The angle is truncated to whole degrees before rotating the two corner offsets.
    const s32 degrees = truncateToInt(p.angle);
    a.rotateBy(degrees);
    b.rotateBy(degrees);
    // Multiplying by the node's world colour lets the node's tint and alpha fade every particle.
    const SColor color = p.color.toSColor().multiply(worldColor);
    const vector2df corners[4] = {p.position + a, p.position + b, p.position - a, p.position - b};
    for (u32 corner = 0; corner < 4; ++corner) {
      video::S2DVertex& vertex = v[4 * q + corner];
      vertex.position.x = corners[corner].x;
      vertex.position.y = corners[corner].y;
      vertex.color = color;
    }
  }
}

// --- drawing

void CParticleSystemNode::collectRenderItems(array<SRenderItem>& items) {
  // An invisible node neither schedules its tasks nor pregenerates.
  if (!visible) return;
  CBaseNode::collectRenderItems(items);

  core::ITaskScheduler* scheduler = getSceneScheduler();
  // Attaches the update task lazily, once the node belongs to a scene that has a scheduler.
  if (enabled && !getScheduler() && scheduler) setScheduler(scheduler);
  if (emitterEnabled && emitter) {
    // The transforms are current only now: an origin taken when the emitter was set (while a
    // scene file was read) would start a global effect's first particles at the world origin.
    const vector3df origin = getEmissionOrigin();
    emitter->setOrigin(vector2df(origin.x, origin.y));
    if (!emitter->getScheduler() && scheduler) emitter->attachToScheduler(scheduler);
    // pregenerate leaves pregenerationLeft at zero, so this runs once per pregeneration time set.
    if (pregenTime > 0 && pregenerationLeft > 0) pregenerate();
  }

  const SAtlasTexture* frame = frameOf(atlasTexture);
  // A system with no particles yields no render item.
  if (frame && frame->getPageTexture() && !particles.empty()) {
    SRenderItem item;
    item.node = this;
    item.textureKey = frame->getPageTexture();
    // Element 14 is the same element render clears for a local system.
    item.depth = worldMatrix[14];
    items.push_back(item);
  }
}

void CParticleSystemNode::pregenerate() {
  // Logged at level 2 before being clamped.
  if (pregenerationLeft > kMaxPregenerationMs) {
    CLogger::getInstance()->log(stringc("Particle system: PregenTime ") + stringc(pregenerationLeft) +
                                    stringc(" ms simulated as ") + stringc(kMaxPregenerationMs) + stringc(" ms"),
                                2);
    pregenerationLeft = kMaxPregenerationMs;
  }
  do {
    // The emitter runs first in each step, so the node's run, which returns early on an empty
    // array, has particles from the first step on.
    emitter->run(kPregenerationStep);
    run(kPregenerationStep);
    pregenerationLeft -= kPregenerationStep;
  } while (pregenerationLeft > 0);
  // The last step can overshoot below zero, so the count is reset to exactly zero.
  pregenerationLeft = 0;
}

void CParticleSystemNode::render(video::IVideoDriver* driver, u32 /*flag*/) {
  if (!driver) return;
  // Flushed first so sprites already batched draw before this mesh and its material.
  driver->getQuadBatch()->flush();
  if (global) {
    driver->setTransform(video::ETS_WORLD, globalParent ? globalParent->getWorldMatrix() : video::matrix4());
  } else {
    video::matrix4 world = worldMatrix;
    // The z translation is cleared here; it goes into the render item's depth instead.
    world[14] = 0.0f;
    driver->setTransform(video::ETS_WORLD, world);
  }
  driver->setMaterial(material);
  driver->drawMeshBuffer(mesh);
  // Resets the world transform to identity so later draws are not affected.
  driver->setTransform(video::ETS_WORLD, video::matrix4());
}

// --- scene files

void CParticleSystemNode::serialize(CPropertyCollection& collection) {
  CBaseNode::serialize(collection);
  PropertyHolder value;
  // Only values that differ from the constructor's defaults are written.
  if (emitter) {
    makeStringWProperty(value, getEmitterName());
    collection.setProperty("EmitterName", value);
  }
  if (atlasTexture) {
    value.reset(new CPropertyDataAtlasTexture(atlasTexture));
    // Written under "ParticleTexture", the key deserialize reads, not under the property's name.
    collection.setProperty("ParticleTexture", value);
  }
  if (material.additiveBlending) collection.setBool("AdditiveBlending", true);
  if (!enabled) collection.setBool("Enabled", false);
  if (!emitterEnabled) collection.setBool("EmitterEnabled", false);
  if (pregenTime != 0) collection.setInt("PregenTime", pregenTime);
  if (global) collection.setBool("Global", true);
  if (globalParentName.getId() != -1) {
    makeNamePropertyString(value, globalParentName);
    collection.setProperty("GlobalParentName", value);
  }
}

void CParticleSystemNode::deserialize(const CPropertyCollection& collection) {
  CBaseNode::deserialize(collection);
  // The file calls the image "ParticleTexture"; "AtlasTexture" is only the property's name.
  if (collection.hasProperty("ParticleTexture")) setAtlasTexture(atlasOf(collection.getProperty("ParticleTexture")));
  if (collection.hasProperty("AdditiveBlending"))
    material.additiveBlending = propertyToBool(collection.getProperty("AdditiveBlending"));
  // Loading Enabled or EmitterEnabled can attach tasks at once if the node already has a scene
  // with a scheduler.
  if (collection.hasProperty("Enabled")) setEnabled(propertyToBool(collection.getProperty("Enabled")));
  if (collection.hasProperty("EmitterEnabled"))
    setEmitterEnabled(propertyToBool(collection.getProperty("EmitterEnabled")));
  if (collection.hasProperty("PregenTime")) setPregenTime(propertyToInt(collection.getProperty("PregenTime")));
  // Set directly, so the origin is only recomputed on the next update or collection.
  if (collection.hasProperty("Global")) global = propertyToBool(collection.getProperty("Global"));
  if (collection.hasProperty("GlobalParentName")) {
    NameId name;
    propertyToNameId(name, collection.getProperty("GlobalParentName"));
    setGlobalParentName(name);
  }
  // Last, so the emitter starts from the settings above.
  if (collection.hasProperty("EmitterName")) setEmitterName(propertyAsStringW(collection.getProperty("EmitterName")));
}

}  // namespace quarl::scene
