// The spawner node: templates by name, the spawning task, lifetimes, the property table and
// serialisation.
#include "engine/ui/SpawnerNode.h"

#include "engine/core/ContentPropertyData.h"
#include "engine/core/EngineServices.h"
#include "engine/core/PropertyCollection.h"
#include "engine/core/PropertyData.h"
#include "engine/core/Random.h"
#include "engine/core/TaskScheduler.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneNode.h"
#include "engine/scene/TemplateCollectionNode.h"

namespace quarl::scene {

namespace {

CMersenneTwister* randomSource() {
  EngineServices* services = EngineServices::get();
  return services ? services->getRandom() : nullptr;
}

// min + (max - min) x r; equal ends draw nothing.
f32 randomIn(const vector2df& range) {
  if (range.x == range.y) return range.x;
  CMersenneTwister* random = randomSource();
  const f32 r = random ? random->randomFloat01() : 0.0f;
  return range.x + (range.y - range.x) * r;
}

bool isDefault(const vector2df& value, f32 x, f32 y) { return value.x == x && value.y == y; }

void setTemplateProperty(CSpawnerNode& node, const PropertyHolder& value) {
  node.setObjTemplate(propertyAsString(value));
}
void getTemplateProperty(PropertyHolder& out, const CSpawnerNode& node) {
  makeStringProperty(out, stringc(node.getObjTemplate()));
}
void setEnabledProperty(CSpawnerNode& node, const PropertyHolder& value) { node.setEnabled(propertyToBool(value)); }
void getEnabledProperty(PropertyHolder& out, const CSpawnerNode& node) { makeBoolProperty(out, node.isEnabled()); }
void setGhostProperty(CSpawnerNode& node, const PropertyHolder& value) {
  node.setSpawnedObjectGhost(propertyToBool(value));
}
void getGhostProperty(PropertyHolder& out, const CSpawnerNode& node) {
  makeBoolProperty(out, node.isSpawnedObjectGhost());
}

#define QUARL_SPAWNER_RANGE(NAME, SETTER, GETTER)                                                                \
  void set##NAME(CSpawnerNode& node, const PropertyHolder& value) { node.SETTER(propertyToVector2d(value)); } \
  void get##NAME(PropertyHolder& out, const CSpawnerNode& node) { makeVector2dProperty(out, node.GETTER()); }
QUARL_SPAWNER_RANGE(DelayRange, setStartDelayRange, getStartDelayRange)
QUARL_SPAWNER_RANGE(PerSecRange, setObjectsPerSecRange, getObjectsPerSecRange)
QUARL_SPAWNER_RANGE(LifeRange, setLifeTimeRange, getLifeTimeRange)
QUARL_SPAWNER_RANGE(XRange, setXDeltaRange, getXDeltaRange)
QUARL_SPAWNER_RANGE(YRange, setYDeltaRange, getYDeltaRange)
QUARL_SPAWNER_RANGE(RotationRange, setRotationDeltaRange, getRotationDeltaRange)
#undef QUARL_SPAWNER_RANGE

}  // namespace

// The defaults set here are the same values that serialize leaves out, so a node saved with
// untouched settings writes none of these keys.
CSpawnerNode::CSpawnerNode(const ContentKey* key, CBaseNode* parentNode, CSceneManager* manager)
    : CBaseNode(key, parentNode, manager),
      accumulated(0.0f),
      enabled(true),
      ghost(true),
      startDelayRange(0.0f, 0.0f),
      perSecRange(1.0f, 1.0f),
      lifeTimeRange(1000.0f, 1000.0f),
      xRange(0.0f, 0.0f),
      yRange(0.0f, 0.0f),
      rotationRange(0.0f, 0.0f),
      objectProperties(nullptr) {
  interval = 30;
}

// Releases the grabbed templates, the reference held for each spawned object still counted as
// living, and the shared object-properties collection, then calls detach().
CSpawnerNode::~CSpawnerNode() {
  dropTemplates();
  // Each living entry holds its own grab taken in spawn, so each one is dropped here once.
  for (u32 i = 0; i < living.size(); ++i) living[i].node->drop();
  if (objectProperties) objectProperties->drop();
  detach();
}

const stringw& CSpawnerNode::staticTypeName() {
  // The name is built on first use and the same object is returned on every later call.
  static const stringw typeName(u"SpawnerNode");
  return typeName;
}

const array<PropertyDescriptor>& CSpawnerNode::staticPropertyTable() {
  // The entries are added after the base node's entries. Each string is the key that serialize and
  // deserialize use for the same value.
  static const array<PropertyDescriptor> table = extendPropertyTable<CBaseNode>({
      propertyDescriptor<CSpawnerNode, setTemplateProperty, getTemplateProperty>("ObjTemplate"),
      propertyDescriptor<CSpawnerNode, setEnabledProperty, getEnabledProperty>("Enabled"),
      propertyDescriptor<CSpawnerNode, setGhostProperty, getGhostProperty>("IsSpawnedObjectGhost"),
      propertyDescriptor<CSpawnerNode, setDelayRange, getDelayRange>("ObjectsSpawnStartDelayRange"),
      propertyDescriptor<CSpawnerNode, setPerSecRange, getPerSecRange>("ObjectsPerSecRange"),
      propertyDescriptor<CSpawnerNode, setLifeRange, getLifeRange>("ObjectsLifeTimeRange"),
      propertyDescriptor<CSpawnerNode, setXRange, getXRange>("ObjectsXDeltaRange"),
      propertyDescriptor<CSpawnerNode, setYRange, getYRange>("ObjectsYDeltaRange"),
      propertyDescriptor<CSpawnerNode, setRotationRange, getRotationRange>("ObjectsRotationDeltaRange"),
  });
  return table;
}

CBaseNode* CSpawnerNode::clone(CBaseNode* newParent, CSceneManager* manager) {
  // Without a manager the copy uses this node's own scene manager.
  if (!manager) manager = sceneManager;
  CSpawnerNode* copy = new CSpawnerNode(&getContentKey(), newParent, manager);
  copy->copyFrom(this, manager);
  // onLoaded runs only after every value has been copied.
  copy->onLoaded();
  // With a parent, the creation reference is dropped before returning. Without one, the caller
  // gets that reference and must drop it.
  if (newParent) copy->drop();
  return copy;
}

void CSpawnerNode::copyFrom(CBaseNode* source, CSceneManager* manager) {
  CBaseNode::copyFrom(source, manager);
  // A source that is not a spawner keeps only what the base node copied.
  CSpawnerNode* other = castToSpawnerNode(source);
  if (!other) return;
  ghost = other->ghost;
  startDelayRange = other->startDelayRange;
  // The copy draws its own start delay from the copied range instead of taking the source's
  // current accumulated time.
  restartDelay();
  perSecRange = other->perSecRange;
  lifeTimeRange = other->lifeTimeRange;
  xRange = other->xRange;
  yRange = other->yRange;
  rotationRange = other->rotationRange;
  // Only the names are copied. They are resolved again against this node's collection, so the
  // templates array holds this node's own grabs.
  templateNames = other->templateNames;
  if (sceneManager) resolveTemplates(sceneManager->getTemplateCollection());
  // Enabling comes after every range is copied, so the delay drawn by setEnabled uses the copied
  // start-delay range.
  setEnabled(other->enabled);
  // The copy shares the source's properties collection and takes its own grab on it.
  setObjectsProperties(other->objectProperties);
}

core::ITaskScheduler* CSpawnerNode::getSceneScheduler() const {
  // Without an owning scene there is no scheduler to join, and callers then leave the task
  // unscheduled.
  return owningScene ? owningScene->getTaskScheduler() : nullptr;
}

// A delay range of (200, 500) that draws 300 makes accumulated -300, so spawning waits until 300
// ms have been added in run.
void CSpawnerNode::restartDelay() { accumulated = -randomIn(startDelayRange); }

void CSpawnerNode::dropTemplates() {
  for (u32 i = 0; i < templates.size(); ++i) templates[i]->drop();
  templates.clear();
}

// A node that is not a template collection, null included, leaves the current templates untouched.
// Names not found are skipped, so templates can be shorter than templateNames and its indexes do
// not follow the name order.
void CSpawnerNode::resolveTemplates(CBaseNode* collectionNode) {
  CTemplateCollectionNode* collection = castToTemplateCollectionNode(collectionNode);
  if (!collection) return;
  dropTemplates();
  for (u32 i = 0; i < templateNames.size(); ++i) {
    if (CBaseNode* found = collection->findTemplate(templateNames[i])) {
      found->grab();
      templates.push_back(found);
    }
  }
}

void CSpawnerNode::setObjTemplate(const stringc& text) {
  // Without a scene manager the names are only stored, and the lookup waits for the scene-attached
  // event.
  templateNames = splitToNameIds(text, true);
  if (sceneManager) resolveTemplates(sceneManager->getTemplateCollection());
}

void CSpawnerNode::setEnabled(bool value) {
  enabled = value;
  if (value) {
    // Each enable draws a fresh start delay.
    restartDelay();
    core::ITaskScheduler* scheduler = getSceneScheduler();
    // The task moves to the scene's scheduler when it is in none or in another one.
    if (getScheduler() != scheduler) setScheduler(scheduler);
  } else {
    // Any leftover accumulated time is cleared, so re-enabling cannot spawn a backlog.
    accumulated = 0.0f;
    // Objects already out keep ageing; the task leaves once the last is gone.
    if (living.empty()) detach();
  }
}

void CSpawnerNode::setObjectsProperties(CPropertyCollection* properties) {
  // The grab comes before the drop, so passing the collection already held does not free it in
  // between.
  if (properties) properties->grab();
  if (objectProperties) objectProperties->drop();
  objectProperties = properties;
}

bool CSpawnerNode::OnEventSceneManagerAttached(CEventSceneAttached* event) {
  // Templates are looked up again in the newly attached manager's collection.
  if (CSceneManager* manager = event->getSceneManager()) resolveTemplates(manager->getTemplateCollection());
  return false;
}

bool CSpawnerNode::OnEventTemplateCollectionChanged(CEventTemplateCollectionChanged* event) {
  resolveTemplates(event->getCollection());
  return false;
}

void CSpawnerNode::collectRenderItems(array<SRenderItem>& items) {
  CBaseNode::collectRenderItems(items);
  // Joins the scheduler here when none was available at setEnabled time, for example before the
  // node was in a scene. A disabled spawner with living objects still joins so they can age out.
  if ((enabled || !living.empty()) && !getScheduler())
    if (core::ITaskScheduler* scheduler = getSceneScheduler()) setScheduler(scheduler);
}

bool CSpawnerNode::run(u32 elapsedMs) {
  // Objects whose lifetime has passed leave first (unless something else took them already).
  const s32 elapsed = static_cast<s32>(elapsedMs);
  for (u32 i = 0; i < living.size();) {
    living[i].remainingMs -= elapsed;
    if (living[i].remainingMs > 0) {
      ++i;
      continue;
    }
    CBaseNode* node = living[i].node;
    living.erase(i);
    // The object is detached only while this node is still its parent. The living reference is
    // dropped either way.
    if (node->getParent() == this) removeChild(node);
    node->drop();
  }

  // Disabled, the task only ages what is out, and stops with the last of it.
  if (!enabled) return !living.empty();
  // Accumulated time is in milliseconds and is negative during a start delay.
  accumulated += static_cast<f32>(elapsedMs);
  // The negated test also stops a NaN total from reaching the rate math.
  if (!(accumulated > 0.0f)) return true;
  // A new rate is drawn on every run, so the spawn rate varies from tick to tick within the range.
  const f32 rate = randomIn(perSecRange);
  if (!(rate > 0.0f)) return true;
  // At a rate of 4 per second the period is 250 ms. With 600 ms accumulated, count is 2 and 100 ms
  // carry over to the next run.
  const f32 period = 1000.0f / rate;
  // The cast truncates, so a total shorter than one period gives 0 and keeps waiting.
  const s32 count = static_cast<s32>(accumulated / period);
  if (count < 1) return true;
  accumulated -= static_cast<f32>(count) * period;
  spawn(count);
  return true;
}

CBaseNode* CSpawnerNode::spawn(s32 count) {
  // The null return is also the result when every clone fails.
  if (count < 1 || templates.empty()) return nullptr;
  CMersenneTwister* random = randomSource();
  CBaseNode* last = nullptr;
  PropertyHolder lifeValue;
  for (s32 n = 0; n < count; ++n) {
    // Without a random source every draw takes the first template.
    const u32 raw = random ? random->nextMwc() : 0u;
    // Each template has the same chance of being chosen, e.g. a raw value of 7 with 3 templates
    // picks index 1.
    CBaseNode* pattern = templates[raw % templates.size()];
    // The properties, lifetime, position and rotation are written onto the template itself before
    // cloning. The clone carries them, and the template keeps the last values written.
    if (objectProperties)
      for (u32 i = 0; i < objectProperties->getCount(); ++i)
        pattern->setProperty(objectProperties->getNameAt(i), objectProperties->getAt(i));
    // The cast truncates toward zero. A lifetime of 0 or below removes the object on the next run.
    const s32 lifetime = static_cast<s32>(randomIn(lifeTimeRange));
    makeIntProperty(lifeValue, lifetime);
    pattern->setProperty("LifeTime", lifeValue);
    // The draws are taken in this order from the shared generator, so reordering them changes
    // which number each range receives.
    const f32 y = randomIn(yRange);
    const f32 x = randomIn(xRange);
    // Only x and y come from the ranges. The template's own z is kept.
    pattern->setPosition(vector3df(x, y, pattern->getPosition().z));
    // Rotation is drawn only about the z axis. Any x or y rotation the template had is replaced by
    // 0.
    pattern->setRotation(vector3df(0.0f, 0.0f, randomIn(rotationRange)));

    CBaseNode* object = pattern->clone(this, pattern->getSceneManager());
    // A failed clone gets no living entry and does not change the returned node.
    if (!object) continue;
    if (ghost) object->setTemplateRoot(true);
    object->setVisible(true);
    // This is the living list's own reference, dropped when the lifetime ends in run or in the
    // destructor.
    object->grab();
    living.push_back(SLiving{object, lifetime});
    last = object;
  }
  return last;
}

void CSpawnerNode::serialize(CPropertyCollection& collection) {
  CBaseNode::serialize(collection);
  // Only values that differ from the constructor defaults are written.
  if (!templateNames.empty()) collection.setString("ObjTemplate", stringc(getObjTemplate()));
  if (!ghost) collection.setBool("IsSpawnedObjectGhost", false);
  if (!enabled) collection.setBool("Enabled", false);
  if (!isDefault(startDelayRange, 0.0f, 0.0f)) collection.setVector2d("ObjectsSpawnStartDelayRange", startDelayRange);
  if (!isDefault(perSecRange, 1.0f, 1.0f)) collection.setVector2d("ObjectsPerSecRange", perSecRange);
  if (!isDefault(lifeTimeRange, 1000.0f, 1000.0f)) collection.setVector2d("ObjectsLifeTimeRange", lifeTimeRange);
  if (!isDefault(xRange, 0.0f, 0.0f)) collection.setVector2d("ObjectsXDeltaRange", xRange);
  if (!isDefault(yRange, 0.0f, 0.0f)) collection.setVector2d("ObjectsYDeltaRange", yRange);
  if (!isDefault(rotationRange, 0.0f, 0.0f)) collection.setVector2d("ObjectsRotationDeltaRange", rotationRange);
  // The nested collection is written only when one is set.
  if (objectProperties) collection.setProperty("ObjectsProperties", PropertyHolder(new CPropertyDataProperties(objectProperties)));
}

void CSpawnerNode::deserialize(const CPropertyCollection& collection) {
  CBaseNode::deserialize(collection);
  if (collection.hasProperty("ObjectsSpawnStartDelayRange"))
    startDelayRange = propertyToVector2d(collection.getProperty("ObjectsSpawnStartDelayRange"));
  // The delay is drawn again even when the key is absent, so loading always restarts the wait.
  restartDelay();
  if (collection.hasProperty("ObjectsPerSecRange"))
    perSecRange = propertyToVector2d(collection.getProperty("ObjectsPerSecRange"));
  if (collection.hasProperty("ObjectsLifeTimeRange"))
    lifeTimeRange = propertyToVector2d(collection.getProperty("ObjectsLifeTimeRange"));
  if (collection.hasProperty("ObjectsXDeltaRange")) xRange = propertyToVector2d(collection.getProperty("ObjectsXDeltaRange"));
  if (collection.hasProperty("ObjectsYDeltaRange")) yRange = propertyToVector2d(collection.getProperty("ObjectsYDeltaRange"));
  if (collection.hasProperty("ObjectsRotationDeltaRange"))
    rotationRange = propertyToVector2d(collection.getProperty("ObjectsRotationDeltaRange"));
  if (collection.hasProperty("ObjectsProperties")) {
    const PropertyHolder value = collection.getProperty("ObjectsProperties");
    CPropertyCollection* nested = nullptr;
    // A value that is not a nested collection clears the properties instead of keeping the old
    // ones.
    if (!value.isNull() && value->isKindOf(EPDT_PROPERTIES))
      nested = static_cast<CPropertyDataProperties*>(value.get())->getCollection();
    setObjectsProperties(nested);
  }
  // Template names are set after the ranges. Enabled follows them, so the delay drawn by
  // setEnabled uses the loaded start-delay range.
  if (collection.hasProperty("ObjTemplate")) setObjTemplate(propertyAsString(collection.getProperty("ObjTemplate")));
  if (collection.hasProperty("Enabled")) setEnabled(propertyToBool(collection.getProperty("Enabled")));
  if (collection.hasProperty("IsSpawnedObjectGhost"))
    ghost = propertyToBool(collection.getProperty("IsSpawnedObjectGhost"));
}

}  // namespace quarl::scene
