// The scene manager: scenes and their transitions, message boxes, per-scene task schedulers,
// the node event queue, input routing and drawing.
#include "engine/scene/SceneManager.h"

#include "engine/core/TaskScheduler.h"
#include "engine/platform/CursorControl.h"
#include "engine/platform/DeviceFactories.h"
#include "engine/platform/QuarlDeviceStub.h"
#include "engine/scene/SceneNode.h"
#include "engine/scene/TemplateCollectionNode.h"
#include "engine/video/QuadBatch.h"
#include "engine/video/VideoDriver.h"

namespace quarl::scene {

namespace {

// Key, mouse and node events on top of what every node takes.
constexpr u32 kManagerEventMask = EventCategory::KeyInput | EventCategory::MouseInput | EventCategory::Node;
// Scene schedulers come after every engine and game handler.
constexpr s32 kSceneSchedulerPriority = 1000;
constexpr u32 kRenderPhaseIdle = 4;
constexpr u32 kRenderPhaseDrawing = 2;

// Constant-initialised, so a static initialiser elsewhere may install hooks before this file's.
const SMessageBoxHooks* messageBoxHooks = nullptr;

// Nodes hold their manager as an incomplete class: let them reach its queue.
INodeEventQueue* queueOfManager(CSceneManager* manager) { return manager; }
[[maybe_unused]] const bool queueOfManagerInstalled = (setEventQueueOfManager(&queueOfManager), true);

CSceneManager* createSceneManager() { return new CSceneManager(nullptr, nullptr, nullptr); }

// A started event goes to the scene and, when it does not take it, up from it.
void sendStarted(CSceneNode* scene, CEventSceneTransitionStarted* started) {
  if (!scene->onEvent(started)) scene->sendEventToParent(SendMode::SelfThenParents, started);
}

// A record holds a reference to each scene it names: a scene that goes while named would leave
// its address in the record, and a new scene made at that address would count as in transition.
void grabScenes(const SSceneTransition& record) {
  if (record.from) record.from->grab();
  if (record.to) record.to->grab();
}

void dropScenes(const SSceneTransition& record) {
  if (record.from) record.from->drop();
  if (record.to) record.to->drop();
}

// A removed record's scenes, kept until the caller is done with them.
class HeldScenes {
public:
  explicit HeldScenes(const SSceneTransition& record) : record(record) {}
  ~HeldScenes() { dropScenes(record); }
  HeldScenes(const HeldScenes&) = delete;
  HeldScenes& operator=(const HeldScenes&) = delete;

private:
  SSceneTransition record;
};

}  // namespace

const SMessageBoxHooks* setMessageBoxHooks(const SMessageBoxHooks* hooks) {
  const SMessageBoxHooks* previous = messageBoxHooks;
  messageBoxHooks = hooks;
  return previous;
}

void installSceneManagerFactory() {
  setEventQueueOfManager(&queueOfManager);
  DeviceFactories::installSceneManager(&createSceneManager);
}

// --- construction and identity ---

QUARL_BEGIN_EVENT_MAP(CSceneManager, CBaseNode)
  QUARL_EVENT_ENTRY(CEventNodeStateCompleted, onStateCompleted)
QUARL_END_EVENT_MAP()

CSceneManager::CSceneManager(const ContentKey* key, CBaseNode* parentNode, CSceneManager* manager)
    : CBaseNode(key, parentNode, manager),
      templateCollection(nullptr),
      taskScheduler(nullptr),
      currentScene(nullptr),
      sortDrawList(false),
      renderPhase(kRenderPhaseIdle),
      queueHead(nullptr),
      queueTail(nullptr),
      queueCount(0),
      freeEntries(nullptr),
      dispatching(false),
      schedulerDevice(nullptr) {
  addEventMask(kManagerEventMask);
  // The queue is delivered on every update of the scheduler.
  interval = 0;
}

CSceneManager::~CSceneManager() {
  dropAndNull(templateCollection);
  clearTransitions();
  renderList.clear();
  for (u32 i = 0; i < removals.size(); ++i) removals[i]->drop();
  removals.clear();
  clearQueue();
  while (!sceneSchedulers.empty()) {
    SceneScheduler& entry = sceneSchedulers.getLast();
    if (schedulerDevice) schedulerDevice->removeEventHandler(entry.scheduler);
    entry.scheduler->drop();
    sceneSchedulers.erase(sceneSchedulers.size() - 1);
  }
  sceneSchedulers.clear();
  currentScene = nullptr;
  removeAllChildren();
  detach();
}

const stringw& CSceneManager::staticTypeName() {
  static const stringw typeName(u"SceneManager");
  return typeName;
}

const stringw& CSceneManager::getTypeName() const { return staticTypeName(); }

const stringw& CSceneManager::getClassName() const { return staticTypeName(); }

s32 CSceneManager::getTypeId() const { return NodeClassId::SceneManager; }

bool CSceneManager::isKindOf(s32 classId) const {
  return classId == NodeClassId::SceneManager || classId == NodeClassId::Base;
}

CBaseNode* CSceneManager::clone(CBaseNode* newParent, CSceneManager* manager) {
  if (!manager) manager = sceneManager;
  CSceneManager* copy = new CSceneManager(&getContentKey(), newParent, manager);
  copy->copyFrom(this, manager);
  copy->onLoaded();
  if (newParent) copy->drop();
  return copy;
}

void CSceneManager::serialize(CPropertyCollection& /*collection*/) {}

void CSceneManager::deserialize(const CPropertyCollection& /*collection*/) {}

void CSceneManager::onNodeDetached(CBaseNode* subtreeRoot) {
  // Whoever takes a scene out of the manager takes its transition with it: a record naming a
  // scene that is gone would refuse navigation to its partner forever.
  if (currentScene && currentScene->isInSubtreeOf(subtreeRoot)) currentScene = nullptr;
  for (u32 i = transitions.size(); i > 0;) {
    --i;
    const SSceneTransition record = transitions[i];
    const bool fromLeaves = record.from && record.from->isInSubtreeOf(subtreeRoot);
    if (!fromLeaves && !(record.to && record.to->isInSubtreeOf(subtreeRoot))) continue;
    transitions.erase(i);
    // The scene going back no longer waits for anyone: it goes as its own end would have
    // taken it. Scheduled once, when the last record naming it is gone.
    if (!record.forward && record.from && !fromLeaves && !isInTransition(record.from)) scheduleRemoval(record.from);
    // The subtree is still held by its former parent, the others by the manager.
    dropScenes(record);
  }
  CBaseNode::onNodeDetached(subtreeRoot);
}

// --- task part ---

void CSceneManager::setTaskScheduler(core::ITaskScheduler* s) {
  taskScheduler = s;
  if (s != getScheduler()) setScheduler(s);
}

// --- scene schedulers ---

CQuarlDeviceStub* CSceneManager::device() {
  if (!schedulerDevice) schedulerDevice = getDevice();
  return schedulerDevice;
}

core::ITaskScheduler* CSceneManager::getSceneTaskScheduler(const CSceneNode* scene) const {
  for (u32 i = 0; i < sceneSchedulers.size(); ++i)
    if (sceneSchedulers[i].scene == scene) return sceneSchedulers[i].scheduler;
  return nullptr;
}

void CSceneManager::createSceneTaskScheduler(CSceneNode* scene) {
  CQuarlDeviceStub* owner = device();
  if (!owner) return;
  core::ITaskScheduler* scheduler = owner->createTaskScheduler();
  if (!scheduler) return;
  // A scene shown a second time gets a fresh scheduler; the old one would otherwise stay
  // registered with nobody to remove it.
  removeSceneTaskScheduler(scene);
  owner->addEventHandler(scheduler, kSceneSchedulerPriority);
  sceneSchedulers.push_back({scene, scheduler});
  scene->setTaskScheduler(scheduler);
}

void CSceneManager::removeSceneTaskScheduler(const CBaseNode* scene) {
  for (u32 i = 0; i < sceneSchedulers.size(); ++i) {
    if (sceneSchedulers[i].scene != scene) continue;
    core::ITaskScheduler* scheduler = sceneSchedulers[i].scheduler;
    sceneSchedulers.erase(i);
    if (schedulerDevice) schedulerDevice->removeEventHandler(scheduler);
    scheduler->drop();
    return;
  }
}

void CSceneManager::scheduleRemoval(CBaseNode* node) {
  if (!node) return;
  // Held until processed, so a scene someone else takes out meanwhile is not read once freed.
  node->grab();
  removals.push_back(node);
}

void CSceneManager::processRemovals() {
  // Removing a scene can run handlers that schedule more: take them in the same pass.
  for (u32 i = 0; i < removals.size(); ++i) {
    CBaseNode* scene = removals[i];
    removeSceneTaskScheduler(scene);
    // The scene under it may go too; shown again from the cache, it must not lead back there.
    if (CSceneNode* leaving = castToSceneNode(scene)) leaving->setPreviousScene(nullptr);
    removeChild(scene);
    scene->drop();
  }
  removals.setUsed(0);
}

// --- transition records ---

s32 CSceneManager::findTransition(const CBaseNode* scene) const {
  if (!scene) return -1;
  for (u32 i = 0; i < transitions.size(); ++i)
    if (transitions[i].from == scene || transitions[i].to == scene) return static_cast<s32>(i);
  return -1;
}

void CSceneManager::addTransition(const SSceneTransition& record) {
  grabScenes(record);
  transitions.push_back(record);
}

void CSceneManager::removeTransition(const CBaseNode* scene) {
  const s32 index = findTransition(scene);
  if (index < 0) return;
  const SSceneTransition erased = transitions[static_cast<u32>(index)];
  transitions.eraseFast(static_cast<u32>(index));
  dropScenes(erased);
}

void CSceneManager::clearTransitions() {
  // Last first, so that a scene freed by its drop finds the array already without its record.
  while (!transitions.empty()) {
    const SSceneTransition erased = transitions.getLast();
    transitions.erase(transitions.size() - 1);
    dropScenes(erased);
  }
}

bool CSceneManager::isInTransition(const CBaseNode* node) const { return findTransition(node) >= 0; }

// --- navigation ---

void CSceneManager::sendArrivalEvents(CSceneNode* scene, CEventSceneTransition* transition,
                                      CEventSceneTransitionStarted* started) {
  CEventSceneAttached* attached = new CEventSceneAttached(this);
  if (!scene->onEvent(attached)) scene->sendEventToChildren(SendMode::SelfThenChildren, attached);
  attached->drop();
  scene->onEvent(transition);
  sendStarted(scene, started);
}

bool CSceneManager::setScene(CSceneNode* scene, NameId toState) {
  if (isInTransition(scene)) return false;
  if (toState.getId() == -1) toState = CSceneNode::navToState();

  for (u32 i = 0; i < children.size(); ++i) {
    CBaseNode* child = children[i];
    scheduleRemoval(child);
    CSceneNode* leaving = castToSceneNode(child);
    if (!leaving) continue;
    CEventSceneTransition* transition = new CEventSceneTransition(leaving, nullptr, true);
    leaving->onEvent(transition);
    transition->drop();
    CEventSceneTransitionStarted* started = new CEventSceneTransitionStarted(leaving, nullptr, true);
    leaving->onEvent(started);
    started->drop();
  }
  clearTransitions();
  currentScene = nullptr;
  if (!scene) return true;

  createSceneTaskScheduler(scene);
  addChild(scene);
  scene->setSceneManager(this, scene);
  scene->setFocused(false);

  CEventSceneTransition* transition = new CEventSceneTransition(nullptr, scene, true);
  CEventSceneTransitionStarted* started = new CEventSceneTransitionStarted(nullptr, scene, true);
  sendArrivalEvents(scene, transition, started);
  transition->drop();
  started->drop();

  currentScene = scene;
  SSceneTransition record;
  record.to = scene;
  record.toState = toState;
  addTransition(record);
  scene->playState(toState, nullptr);
  return true;
}

bool CSceneManager::navigateTo(CSceneNode* from, CSceneNode* to, NameId fromState, NameId toState, bool keep) {
  if (!to || isInTransition(to)) return false;
  if (fromState.getId() == -1) fromState = CSceneNode::navFromState();
  if (toState.getId() == -1) toState = CSceneNode::navToState();

  // An interrupted transition ends first: its animations jump to their end, which completes it.
  s32 index = findTransition(from);
  if (index >= 0) {
    const SSceneTransition record = transitions[static_cast<u32>(index)];
    from->abortState(record.from == from ? record.fromState : record.toState);
    index = findTransition(from);
    if (index >= 0) {
      const SSceneTransition again = transitions[static_cast<u32>(index)];
      if (again.to == from && again.from) again.from->abortState(again.fromState);
    }
  }

  CEventSceneTransition* transition = new CEventSceneTransition(from, to, true);
  CEventSceneTransitionStarted* started = new CEventSceneTransitionStarted(from, to, true);

  CBaseNode* insertParent = this;
  CBaseNode* insertAfter = children.empty() ? nullptr : children.getLast();
  if (from) {
    insertParent = from->getParent();
    insertAfter = from;
    from->setFocused(false);
    from->onEvent(transition);
    sendStarted(from, started);
  }

  createSceneTaskScheduler(to);
  to->setPreviousScene(from);
  // A from that its own handlers took out of the tree leaves the new scene with the manager.
  if (!insertParent) insertParent = this;
  insertParent->insertChildAfter(to, insertAfter);
  to->setFocused(false);
  to->setSceneManager(this, to);

  sendArrivalEvents(to, transition, started);
  transition->drop();
  started->drop();

  if (from) currentScene = to;

  SSceneTransition record;
  record.from = from;
  record.fromState = fromState;
  record.to = to;
  record.toState = toState;
  record.forward = true;
  record.keep = keep;
  addTransition(record);
  // A from that its own handlers took out of the manager plays nothing here: its end would
  // never reach this manager, and its record would hold the new scene in transition for good.
  if (from && from->getSceneManager() == this) {
    addTransition(record);
    from->playState(fromState, nullptr);
  }
  to->playState(toState, nullptr);
  return true;
}

bool CSceneManager::navigateBack(CSceneNode* from, CSceneNode* target, NameId fromState, NameId toState) {
  if (!from || !target || isInTransition(from) || isInTransition(target)) return false;
  bool onChain = false;
  for (CSceneNode* scene = from->getPreviousScene(); scene; scene = scene->getPreviousScene()) {
    if (scene == target) {
      onChain = true;
      break;
    }
  }
  if (!onChain) return false;
  if (fromState.getId() == -1) fromState = CSceneNode::navBackFromState();
  if (toState.getId() == -1) toState = CSceneNode::navBackToState();

  for (CSceneNode* scene = from->getPreviousScene(); scene != target; scene = scene->getPreviousScene())
    scheduleRemoval(scene);
  from->setPreviousScene(target);

  from->setFocused(false);
  target->setFocused(false);
  target->setVisible(true);
  if (core::ITaskScheduler* scheduler = target->getTaskScheduler()) scheduler->setEnabled(true);

  SSceneTransition record;
  record.from = from;
  record.fromState = fromState;
  record.to = target;
  record.toState = toState;
  record.forward = false;
  record.keep = false;

  // A box closes without transition events, and its owner plays nothing.
  if (from->isKindOf(NodeClassId::MessageBox)) {
    currentScene = target;
    addTransition(record);
    from->playState(fromState, nullptr);
    return true;
  }

  CEventSceneTransition* transition = new CEventSceneTransition(from, target, false);
  from->onEvent(transition);
  target->onEvent(transition);
  transition->drop();
  CEventSceneTransitionStarted* started = new CEventSceneTransitionStarted(from, target, false);
  sendStarted(from, started);
  sendStarted(target, started);
  started->drop();

  currentScene = target;
  addTransition(record);
  addTransition(record);
  from->playState(fromState, nullptr);
  target->playState(toState, nullptr);
  return true;
}

CMessageBoxNode* CSceneManager::showMessageBox(CSceneNode* owner, const NameId* templateName,
                                               const array<stringw>* buttonTexts, const stringw* title,
                                               const stringw* body) {
  if (!owner || isInTransition(owner) || !templateName) return nullptr;
  CTemplateCollectionNode* collection = castToTemplateCollectionNode(templateCollection);
  CBaseNode* boxTemplate = collection ? collection->findTemplate(*templateName) : nullptr;
  if (!boxTemplate || !messageBoxHooks) return nullptr;

  CMessageBoxNode* messageBox = messageBoxHooks->create();
  if (!messageBox) return nullptr;
  CSceneNode* box = messageBoxHooks->asScene(messageBox);
  box->setBounds(boxTemplate->getBounds());
  box->setTemplateName(*templateName);
  if (buttonTexts) messageBoxHooks->setButtonTexts(messageBox, *buttonTexts);
  if (title) messageBoxHooks->setTitle(messageBox, *title);
  if (body) messageBoxHooks->setBody(messageBox, *body);

  // Centred on the owner's rectangle, in the owner's parent's space.
  const vector3df& ownerPosition = owner->getPosition();
  const vector3df& ownerSize = owner->getBounds();
  const vector3df& boxSize = box->getBounds();
  box->setPosition(vector3df(ownerPosition.x + (ownerSize.x - boxSize.x) / 2.0f,
                             ownerPosition.y + (ownerSize.y - boxSize.y) / 2.0f, ownerPosition.z));

  owner->setFocused(false);
  createSceneTaskScheduler(box);
  box->setPreviousScene(owner);
  CBaseNode* ownerParent = owner->getParent() ? owner->getParent() : this;
  ownerParent->insertChildAfter(box, owner);
  box->setFocused(false);
  box->setSceneManager(this, box);

  CEventSceneAttached* attached = new CEventSceneAttached(this);
  if (!box->onEvent(attached)) box->sendEventToChildren(SendMode::SelfThenChildren, attached);
  attached->drop();

  currentScene = box;
  SSceneTransition record;
  record.from = owner;
  record.to = box;
  record.toState = CSceneNode::navToState();
  record.forward = true;
  record.keep = true;
  addTransition(record);
  box->playState(record.toState, nullptr);
  // The parent's reference keeps the box.
  box->drop();
  return messageBox;
}

bool CSceneManager::onStateCompleted(CEventNodeStateCompleted* event) {
  CSceneNode* scene = castToSceneNode(event->getNode());
  if (!scene || scene->getSceneManager() != this) return false;

  const s32 index = findTransition(scene);
  if (index < 0) return false;
  const SSceneTransition record = transitions[static_cast<u32>(index)];
  const bool isTo = record.to == scene;
  const NameId awaited = isTo ? record.toState : record.fromState;
  if (event->getStateName() != awaited) return false;
  // The record's references go with it; the scenes are used below.
  grabScenes(record);
  HeldScenes held(record);

  if (isTo) {
    removeTransition(scene);
    // A scene that went back and has played its part waited for this arrival to end.
    if (!record.forward && record.from && !isInTransition(record.from)) scheduleRemoval(record.from);
    CEventSceneTransitionFinished* finished = new CEventSceneTransitionFinished(record.from, record.to, record.forward);
    queueEvent(scene, SendMode::SelfThenParents, finished);
    finished->drop();
    scene->setFocused(true);
    CQuarlDeviceStub* owner = device();
    if (ICursorControl* cursor = owner ? owner->getCursorControl() : nullptr) {
      // Hover follows the pointer into the new scene.
      const vector2di at = cursor->getPosition();
      CEventMouseInputMove* move = new CEventMouseInputMove(at.x, at.y);
      queueEvent(scene, SendMode::ChildrenThenSelf, move);
      move->drop();
    }
    return false;
  }

  removeTransition(scene);
  if (scene->isKindOf(NodeClassId::MessageBox)) {
    const s32 result = messageBoxHooks ? messageBoxHooks->getResult(scene) : 0;
    CEventMessageBoxResult* answer = new CEventMessageBoxResult(result);
    if (record.to) queueEvent(record.to, SendMode::Self, answer);
    answer->drop();
  } else {
    CEventSceneTransitionFinished* finished = new CEventSceneTransitionFinished(record.from, record.to, record.forward);
    queueEvent(scene, SendMode::SelfThenParents, finished);
    finished->drop();
  }

  if (!record.forward) {
    // Gone at the next update, the arrival it takes part in still names it: that record would
    // be dropped with it, and the scene going back to would never hear its arrival end. The
    // arrival's end removes it then.
    if (!isInTransition(scene)) scheduleRemoval(scene);
  } else if (record.keep) {
    scene->setVisible(true);
  } else {
    for (CSceneNode* below = scene; below; below = below->getPreviousScene()) {
      below->setVisible(false);
      if (core::ITaskScheduler* scheduler = below->getTaskScheduler()) scheduler->setEnabled(false);
    }
  }
  return false;
}

// --- event queue ---

CSceneManager::QueueEntry* CSceneManager::takeFreeEntry() {
  QueueEntry* entry = freeEntries;
  if (entry)
    freeEntries = entry->next;
  else
    entry = new QueueEntry();
  entry->prev = nullptr;
  entry->next = nullptr;
  return entry;
}

void CSceneManager::releaseEntry(QueueEntry* entry) {
  entry->target = nullptr;
  entry->event = nullptr;
  entry->prev = nullptr;
  entry->next = freeEntries;
  freeEntries = entry;
}

void CSceneManager::queueEvent(IEventHandler* target, u32 mode, IEvent* event) {
  if (!target || !event) return;
  target->grab();
  event->grab();
  QueueEntry* entry = takeFreeEntry();
  entry->target = target;
  entry->mode = mode;
  entry->event = event;
  if (!dispatching) {
    // Delivery takes the tail, so the head is the newest of those waiting.
    entry->next = queueHead;
    if (queueHead) queueHead->prev = entry;
    queueHead = entry;
    if (!queueTail) queueTail = entry;
  } else {
    // Raised by a handler of a delivered event: delivered next, before older entries.
    entry->prev = queueTail;
    if (queueTail) queueTail->next = entry;
    queueTail = entry;
    if (!queueHead) queueHead = entry;
  }
  ++queueCount;
}

void CSceneManager::clearQueue() {
  while (queueTail) {
    QueueEntry* entry = queueTail;
    queueTail = entry->prev;
    entry->event->drop();
    entry->target->drop();
    delete entry;
  }
  queueHead = nullptr;
  queueCount = 0;
  while (freeEntries) {
    QueueEntry* entry = freeEntries;
    freeEntries = entry->next;
    delete entry;
  }
}

bool CSceneManager::run(u32 /*elapsedMs*/) {
  // A handler may drop the last outside reference to the manager.
  grab();
  dispatching = true;
  while (queueTail) {
    QueueEntry* entry = queueTail;
    queueTail = entry->prev;
    if (queueTail)
      queueTail->next = nullptr;
    else
      queueHead = nullptr;
    --queueCount;
    IEventHandler* target = entry->target;
    const u32 mode = entry->mode;
    IEvent* event = entry->event;
    releaseEntry(entry);
    target->sendEvent(mode, event);
    event->drop();
    target->drop();
  }
  dispatching = false;
  processRemovals();
  drop();
  return true;
}

// --- routing ---

bool CSceneManager::sendEventToChildren(u32 mode, IEvent* event) {
  if (event->isKindOf(EventTypeId::IEventGenericInput)) {
    CSceneNode* scene = currentScene;
    if (!scene || scene->getParent() != this || isInTransition(scene)) return false;
    scene->grab();
    bool handled = scene->sendEventToChildren(SendMode::ChildrenThenSelf, event);
    if (!handled) handled = scene->onEvent(event);
    scene->drop();
    return handled;
  }

  if (sceneManager) {
    const u32 type = event->getType();
    if (type == EventTypeId::CEventSceneAttached || type == EventTypeId::CEventTemplateCollectionChanged ||
        type == EventTypeId::Reserved44)
      return false;
  }
  // Handlers may add or remove scenes meanwhile: re-check the index and hold the child.
  for (u32 i = 0; i < children.size(); ++i)
    if (sendEventToChild(children[i], mode, event)) return true;
  return false;
}

bool CSceneManager::sendEventToParent(u32 mode, IEvent* event) {
  if (parent && parent->acceptsEvent(event)) return parent->sendEvent(mode, event);
  return true;
}

// --- template collection ---

void CSceneManager::setTemplateCollection(CBaseNode* collection) {
  if (collection) collection->grab();
  CBaseNode* previous = templateCollection;
  templateCollection = collection;
  if (previous) previous->drop();
  if (!collection) return;
  CEventTemplateCollectionChanged* changed = new CEventTemplateCollectionChanged(collection);
  sendEventToChildren(SendMode::ChildrenThenSelf, changed);
  changed->drop();
}

// --- drawing ---

void CSceneManager::collectRenderItems(array<SRenderItem>& items) {
  if (!visible) return;
  if (transformDirty) updateWorldTransform();
  if (colorDirty) updateWorldColor();
  SRenderItem item;
  item.node = this;
  item.depth = worldMatrix[14];
  items.push_back(item);
}

void CSceneManager::render(video::IVideoDriver* driver, u32 /*flag*/) {
  if (!driver) return;
  if (transformDirty) updateWorldTransform();
  if (colorDirty) updateWorldColor();
  for (u32 i = 0; i < children.size(); ++i) children[i]->collectRenderItems(renderList);
  renderPhase = kRenderPhaseDrawing;
  if (sortDrawList) renderList.sort();

  video::IQuadBatch* batch = driver->getQuadBatch();
  batch->flush();
  batch->begin();
  for (u32 i = 0; i < renderList.size(); ++i) renderList[i].node->render(driver, 0);
  batch->end();

  renderList.setUsed(0);
  renderPhase = kRenderPhaseIdle;
}

}  // namespace quarl::scene
