// The spawner: an invisible node that keeps cloning templates of the scene manager's template
// collection under itself, at a random rate, with a random position, rotation and lifetime in
// configured ranges. It runs as a task on its scene's scheduler, so it stands still with the
// scene; each spawned object is removed once the lifetime it was given has passed.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/NameRegistry.h"
#include "engine/core/Task.h"
#include "engine/core/Types.h"
#include "engine/core/Vector.h"
#include "engine/scene/BaseNode.h"

namespace quarl {
class CPropertyCollection;
}  // namespace quarl

namespace quarl::scene {

class CSpawnerNode : public CBaseNode, public core::ITask {
public:
  QUARL_PROPERTY_TABLE

  CSpawnerNode(const ContentKey* key, CBaseNode* parent, CSceneManager* manager);
  ~CSpawnerNode() override;

  static const stringw& staticTypeName();
  const stringw& getTypeName() const override { return staticTypeName(); }
  const stringw& getClassName() const override { return staticTypeName(); }
  s32 getTypeId() const override { return NodeClassId::Spawner; }
  bool isKindOf(s32 classId) const override { return classId == NodeClassId::Spawner || CBaseNode::isKindOf(classId); }

  CBaseNode* clone(CBaseNode* newParent, CSceneManager* manager) override;
  void copyFrom(CBaseNode* source, CSceneManager* manager) override;
  // Also joins the scene's scheduler when enabled and in none.
  void collectRenderItems(array<SRenderItem>& items) override;

  void serialize(CPropertyCollection& collection) override;
  void deserialize(const CPropertyCollection& collection) override;

  bool OnEventSceneManagerAttached(CEventSceneAttached* event) override;
  bool OnEventTemplateCollectionChanged(CEventTemplateCollectionChanged* event) override;

  // Ages the spawned objects, then, while enabled, spawns what the accumulated time pays for.
  // False only when disabled with nothing left to age.
  bool run(u32 elapsedMs) override;

  // Names cut at ';' and trimmed, empty ones left out; looked up again with a scene manager.
  void setObjTemplate(const stringc& text);
  stringw getObjTemplate() const { return joinNameIds(templateNames); }
  const array<NameId>& getTemplateNames() const { return templateNames; }
  const array<CBaseNode*>& getTemplates() const { return templates; }

  // Disabling stops the spawning only: objects already out still leave when their time is up.
  void setEnabled(bool value);
  bool isEnabled() const { return enabled; }
  void setSpawnedObjectGhost(bool value) { ghost = value; }
  bool isSpawnedObjectGhost() const { return ghost; }

  // (min, max) ranges.
  void setStartDelayRange(const vector2df& range) { startDelayRange = range; }
  const vector2df& getStartDelayRange() const { return startDelayRange; }
  void setObjectsPerSecRange(const vector2df& range) { perSecRange = range; }
  const vector2df& getObjectsPerSecRange() const { return perSecRange; }
  void setLifeTimeRange(const vector2df& range) { lifeTimeRange = range; }
  const vector2df& getLifeTimeRange() const { return lifeTimeRange; }
  void setXDeltaRange(const vector2df& range) { xRange = range; }
  const vector2df& getXDeltaRange() const { return xRange; }
  void setYDeltaRange(const vector2df& range) { yRange = range; }
  const vector2df& getYDeltaRange() const { return yRange; }
  void setRotationDeltaRange(const vector2df& range) { rotationRange = range; }
  const vector2df& getRotationDeltaRange() const { return rotationRange; }

  // Grabbed; set on the template before every spawn.
  void setObjectsProperties(CPropertyCollection* properties);
  CPropertyCollection* getObjectsProperties() const { return objectProperties; }

  // Spawns count objects at once; null for a count below 1 or without templates.
  CBaseNode* spawn(s32 count);

  // Negative while a start delay runs.
  f32 getAccumulatedTime() const { return accumulated; }
  // Objects spawned here that are still waiting for their lifetime to pass.
  u32 getLivingCount() const { return living.size(); }

  // Drops the old templates and looks the names up in the collection; nothing without one.
  void resolveTemplates(CBaseNode* collection);

private:
  struct SLiving {
    CBaseNode* node;  // grabbed
    s32 remainingMs;
  };

  core::ITaskScheduler* getSceneScheduler() const;
  void dropTemplates();
  void restartDelay();

  array<NameId> templateNames;
  array<CBaseNode*> templates;
  array<SLiving> living;
  f32 accumulated;
  bool enabled;
  bool ghost;
  vector2df startDelayRange;
  vector2df perSecRange;
  vector2df lifeTimeRange;
  vector2df xRange;
  vector2df yRange;
  vector2df rotationRange;
  CPropertyCollection* objectProperties;
};

template <typename T = CSpawnerNode>
T* castToSpawnerNode(CBaseNode* node) {
  return nodeCast<T>(node, NodeClassId::Spawner);
}

}  // namespace quarl::scene
