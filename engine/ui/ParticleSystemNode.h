// The particle-system node: shows a particle effect (sparks, smoke, rain) from an emitter named
// in a particle collection, drawn with one atlas frame. Two tasks on the scheduler of the scene
// that shows it drive it: the emitter's appends particles, the node's own ages, moves, colours
// and scales them, removes the dead ones and rewrites its quads. All quads draw as one mesh.
#pragma once

#include "engine/content/ParticleEmitter.h"
#include "engine/core/Array.h"
#include "engine/core/ContentManager.h"
#include "engine/core/NameRegistry.h"
#include "engine/core/Task.h"
#include "engine/core/Types.h"
#include "engine/scene/BaseNode.h"
#include "engine/video/Material.h"
#include "engine/video/QuadBatch.h"

namespace quarl::core {
class ITaskScheduler;
}  // namespace quarl::core

namespace quarl::scene {

class CParticleSystemNode : public CBaseNode, public core::ITask {
public:
  QUARL_PROPERTY_TABLE

  // Particles reserved at construction.
  static constexpr u32 kDefaultCapacity = 500;
  // 16-bit indices reach four vertices of at most this many quads.
  static constexpr u32 kMaxCapacity = 16383;
  // The most time one pregeneration simulates, in 200 ms steps: far beyond any particle's life,
  // and short enough that the first frame is not held up.
  static constexpr s32 kMaxPregenerationMs = 60000;

  CParticleSystemNode(const ContentKey* key, CBaseNode* parent, CSceneManager* manager);
  ~CParticleSystemNode() override;

  static const stringw& staticTypeName();
  const stringw& getTypeName() const override { return staticTypeName(); }
  const stringw& getClassName() const override { return staticTypeName(); }
  s32 getTypeId() const override { return NodeClassId::ParticleSystem; }
  bool isKindOf(s32 classId) const override {
    return classId == NodeClassId::ParticleSystem || CBaseNode::isKindOf(classId);
  }

  CBaseNode* clone(CBaseNode* newParent, CSceneManager* manager) override;
  // Particles are not copied; the copy gets its own clone of the emitter and pregenerates again.
  void copyFrom(CBaseNode* source, CSceneManager* manager) override;

  // Also puts the tasks on the scene's scheduler and runs the pregeneration once.
  void collectRenderItems(array<SRenderItem>& items) override;
  void render(video::IVideoDriver* driver, u32 flag) override;
  // The node itself is never hit, wherever its particles lie.
  bool hitTest(const vector3df& point) override;

  void serialize(CPropertyCollection& collection) override;
  void deserialize(const CPropertyCollection& collection) override;

  // The update task: ages, moves, colours and scales the particles and rewrites the quads.
  // False (off the scheduler) while there are no particles or no atlas texture.
  bool run(u32 elapsedMs) override;

  // A clone of the emitter cached under the name (registered by a particle collection), else
  // of an emitter file of that name, relative to the search path. Without a content manager
  // the node keeps no emitter.
  void setEmitterName(const stringw& name);
  // Holds the emitter itself (one reference); null removes the current one.
  void setEmitter(content::CBaseEmitter* emitter);
  content::CBaseEmitter* getEmitter() const { return emitter; }
  // The emitter's Name for collection emitters, the file's relative path for file emitters.
  stringw getEmitterName() const;

  IAtlasTexture* getAtlasTexture() const { return atlasTexture; }
  void setAtlasTexture(IAtlasTexture* atlas);

  bool isEnabled() const { return enabled; }
  // False freezes the particles (still drawn); true puts the update task on the scene's scheduler.
  void setEnabled(bool value);
  bool isEmitterEnabled() const { return emitterEnabled; }
  void setEmitterEnabled(bool value);

  s32 getPregenTime() const { return pregenTime; }
  // Simulated in 200 ms steps before the node is first drawn.
  void setPregenTime(s32 ms);
  s32 getPregenerationLeft() const { return pregenerationLeft; }

  bool isGlobal() const { return global; }
  void setGlobal(bool value) { global = value; }
  NameId getGlobalParentName() const { return globalParentName; }
  void setGlobalParentName(NameId value);

  bool getAdditiveBlending() const { return material.additiveBlending; }
  void setAdditiveBlending(bool value) { material.additiveBlending = value; }

  // Room for count particles (never less than there is); at most kMaxCapacity.
  void setMaxParticles(u32 count);
  u32 getMaxParticles() const { return capacity; }

  // Where the emitter places new particles, in the coordinates the particles live in.
  vector3df getEmissionOrigin();

  const array<content::SParticle>& getParticles() const { return particles; }
  array<content::SParticle>& getParticles() { return particles; }
  const video::CMeshBuffer2D& getMeshBuffer() const { return *mesh; }
  const video::SMaterial& getMaterial() const { return material; }
  const array<SColor>& getColorStops() const { return colorStops; }

private:
  // The scheduler of the scene that owns the node, or null.
  core::ITaskScheduler* getSceneScheduler() const;
  // Points the emitter at the particles and the origin, and copies its colour stops.
  void attachEmitter(content::CBaseEmitter* newEmitter);
  void releaseEmitter();
  // Writes the frame's texture coordinates into quads [first, last).
  void writeTextureCoords(u32 first, u32 last);
  void growMesh(u32 quadCount);
  void updateParticle(content::SParticle& particle, u32 elapsedMs, f32 seconds, s32 stopSegments, f32 stopStep);
  void writeQuads();
  // Runs the emitter and the update in 200 ms steps over what is left, at most kMaxPregenerationMs.
  void pregenerate();

  IAtlasTexture* atlasTexture;
  video::SMaterial material;
  content::CBaseEmitter* emitter;
  // Found by GlobalParentName among the ancestors; not counted.
  CBaseNode* globalParent;
  array<SColor> colorStops;
  bool enabled;
  bool emitterEnabled;
  s32 pregenTime;
  s32 pregenerationLeft;
  bool global;
  NameId globalParentName;
  u32 capacity;
  array<content::SParticle> particles;
  video::CMeshBuffer2D* mesh;
};

// "ParticleSystemNode" in scene files.
void registerParticleSystemNode(CNodeFactory& factory);

}  // namespace quarl::scene
