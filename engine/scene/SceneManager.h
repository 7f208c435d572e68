// The scene manager: the root node of one screen layer. It holds that layer's scenes, moves
// between them with leaving and arriving transitions, opens message boxes, gives every shown
// scene a task scheduler of its own, delivers the events nodes queue at it and draws its scenes
// through one render list.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/EventHandler.h"
#include "engine/core/Events.h"
#include "engine/core/NameRegistry.h"
#include "engine/core/String.h"
#include "engine/core/Task.h"
#include "engine/core/Types.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/NodeEventQueue.h"

namespace quarl {
class CQuarlDeviceStub;
namespace core {
class ITaskScheduler;
}  // namespace core
}  // namespace quarl

namespace quarl::scene {

class CSceneNode;
class CMessageBoxNode;

// One participant's awaited state in a transition. Both scenes animating store two identical
// records, so each completion removes one. The manager holds a reference to each scene named.
struct SSceneTransition {
  CSceneNode* from = nullptr;
  NameId fromState;
  CSceneNode* to = nullptr;
  NameId toState;
  // True for setScene, navigateTo and message boxes; false for navigateBack.
  bool forward = true;
  // Keep the leaving scene visible once the transition ends.
  bool keep = false;
};

// The message box class lives with the UI nodes, above this library. They install these so the
// manager can open and close boxes without knowing the class; until then showMessageBox answers
// null. Every member must be set.
struct SMessageBoxHooks {
  // A new box (count 1) with an empty key, no parent and no manager.
  CMessageBoxNode* (*create)();
  // The box as the scene it is.
  CSceneNode* (*asScene)(CMessageBoxNode* box);
  void (*setButtonTexts)(CMessageBoxNode* box, const array<stringw>& captions);
  void (*setTitle)(CMessageBoxNode* box, const stringw& title);
  void (*setBody)(CMessageBoxNode* box, const stringw& body);
  // The value of the button the user pressed; box is a scene that is kind of MessageBox.
  s32 (*getResult)(CSceneNode* box);
};

// Returns the hooks installed before (null for none); null takes them out.
const SMessageBoxHooks* setMessageBoxHooks(const SMessageBoxHooks* hooks);

class CSceneManager : public CBaseNode, public core::ITask, public INodeEventQueue {
public:
  QUARL_DECLARE_EVENT_MAP()

  // The device's factory passes a null key, parent and manager.
  CSceneManager(const ContentKey* key, CBaseNode* parent, CSceneManager* manager);
  ~CSceneManager() override;

  CSceneManager(const CSceneManager&) = delete;
  CSceneManager& operator=(const CSceneManager&) = delete;

  static const stringw& staticTypeName();

  // --- base node parts ---

  CBaseNode* clone(CBaseNode* newParent, CSceneManager* manager) override;
  const stringw& getTypeName() const override;
  const stringw& getClassName() const override;
  s32 getTypeId() const override;
  bool isKindOf(s32 classId) const override;

  // A manager inside another tree is one item, drawn by its own render.
  void collectRenderItems(array<SRenderItem>& items) override;
  // Draws every scene through one quad-batch pass; flag is ignored.
  void render(video::IVideoDriver* driver, u32 flag) override;
  void render(video::IVideoDriver* driver) { render(driver, 0); }

  // Ends a transition when a scene has played the state it was waiting for. Always false.
  bool onStateCompleted(CEventNodeStateCompleted* event) override;

  // Input reaches only the current scene, and only outside a transition; everything else goes
  // to every scene, the bottom one first.
  bool sendEventToChildren(u32 mode, IEvent* event) override;
  // Without a matching parent an event bubbling up from a scene counts as handled here.
  bool sendEventToParent(u32 mode, IEvent* event) override;

  // The manager keeps nothing to save.
  void serialize(CPropertyCollection& collection) override;
  void deserialize(const CPropertyCollection& collection) override;

  bool sortsDrawList() const override { return sortDrawList; }
  // Forgets the current scene and the transition records of a subtree taken out of the tree;
  // a scene that was going back to a scene of the subtree goes too.
  void onNodeDetached(CBaseNode* subtreeRoot) override;

  // --- task part ---

  // Delivers the queue, then destroys the scenes scheduled for removal. Always true.
  bool run(u32 elapsedMs) override;
  // Moves the manager's task to s (null only detaches it).
  void setTaskScheduler(core::ITaskScheduler* s);
  core::ITaskScheduler* getTaskScheduler() const { return taskScheduler; }

  // --- event queue ---

  // Grabs target and event until delivery. Outside a delivery entries arrive oldest first;
  // entries queued during one arrive next, newest first, in the same run. No checks: a node's
  // queueing operations make theirs before they get here.
  void queueEvent(IEventHandler* target, u32 mode, IEvent* event);
  void queueNodeEvent(IEventHandler* target, u32 mode, IEvent* event) override { queueEvent(target, mode, event); }
  u32 getQueuedEventCount() const { return queueCount; }

  // --- scenes and navigation ---

  CSceneNode* getCurrentScene() const { return currentScene; }

  // Replaces every scene by scene (null empties the manager). A -1 state means "NavTo".
  bool setScene(CSceneNode* scene, NameId toState = NameId());
  // Opens to over from (null from: to goes on top, and the current scene stays). -1 states
  // mean "NavFrom" and "NavTo". keep leaves from visible once the transition ends.
  bool navigateTo(CSceneNode* from, CSceneNode* to, NameId fromState, NameId toState, bool keep);
  // Returns from from to target, which must lie down from's previous-scene chain; the scenes in
  // between go at the next update, from when its state has ended. -1 states mean "NavBackFrom"
  // and "NavBackTo".
  bool navigateBack(CSceneNode* from, CSceneNode* target, NameId fromState, NameId toState);
  // Opens a box made from the named template over owner, centred on it. Null pointers for the
  // texts leave the box's own.
  CMessageBoxNode* showMessageBox(CSceneNode* owner, const NameId* templateName, const array<stringw>* buttonTexts,
                                  const stringw* title, const stringw* body);
  // Whether a transition record names node (false for null).
  bool isInTransition(const CBaseNode* node) const;
  const array<SSceneTransition>& getTransitions() const { return transitions; }
  // The scheduler the manager gave scene; null when it has none.
  core::ITaskScheduler* getSceneTaskScheduler(const CSceneNode* scene) const;

  // --- template collection and drawing ---

  // Keeps one reference; a new non-null collection is announced to every scene, children
  // before the scene itself.
  void setTemplateCollection(CBaseNode* collection);
  CBaseNode* getTemplateCollection() const { return templateCollection; }
  void setSortDrawList(bool value) { sortDrawList = value; }
  bool getSortDrawList() const { return sortDrawList; }
  // 2 while drawing, 4 otherwise.
  u32 getRenderPhase() const { return renderPhase; }

private:
  struct QueueEntry {
    IEventHandler* target;
    u32 mode;
    IEvent* event;
    QueueEntry* prev;
    QueueEntry* next;
  };

  struct SceneScheduler {
    const CBaseNode* scene;
    core::ITaskScheduler* scheduler;
  };

  // The device the manager registers scene schedulers with: the current device at first use,
  // which must outlive the manager (its handler list keeps the schedulers).
  CQuarlDeviceStub* device();

  void createSceneTaskScheduler(CSceneNode* scene);
  void removeSceneTaskScheduler(const CBaseNode* scene);
  // Any child may be scheduled, scenes or not.
  void scheduleRemoval(CBaseNode* node);
  void processRemovals();

  // Index of the first record naming scene as from or to, -1 when none.
  s32 findTransition(const CBaseNode* scene) const;
  // Records hold one reference to each scene they name, so no other scene can take the address
  // of a scene named in one.
  void addTransition(const SSceneTransition& record);
  void removeTransition(const CBaseNode* scene);
  void clearTransitions();

  // The attach, transition and started events the arriving scene of a navigation gets.
  void sendArrivalEvents(CSceneNode* scene, CEventSceneTransition* transition, CEventSceneTransitionStarted* started);

  QueueEntry* takeFreeEntry();
  void releaseEntry(QueueEntry* entry);
  void clearQueue();

  CBaseNode* templateCollection;
  core::ITaskScheduler* taskScheduler;
  array<SceneScheduler> sceneSchedulers;
  // Not owned: the scene is one of the children (or a child's box) while it is current.
  CSceneNode* currentScene;
  array<SSceneTransition> transitions;
  bool sortDrawList;
  // Kept between frames so that drawing allocates nothing once it has grown.
  array<SRenderItem> renderList;
  // One reference each until processed.
  array<CBaseNode*> removals;
  u32 renderPhase;
  // The queue: delivery takes from the tail.
  QueueEntry* queueHead;
  QueueEntry* queueTail;
  u32 queueCount;
  // Delivered entries, kept for reuse.
  QueueEntry* freeEntries;
  bool dispatching;
  CQuarlDeviceStub* schedulerDevice;
};

// Makes the device's createSceneManager answer new managers. Called by installSceneServices.
void installSceneManagerFactory();

}  // namespace quarl::scene
