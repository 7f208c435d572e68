// The root class of the scene graph: a named, placed, tinted node in a tree that is at the same
// time loadable content, an event handler, an object with a property table and a serialisable
// object. Every UI node, control, scene and game object derives from it.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Color.h"
#include "engine/core/ContentKey.h"
#include "engine/core/ContentObject.h"
#include "engine/core/EventHandler.h"
#include "engine/core/Events.h"
#include "engine/core/Map.h"
#include "engine/core/NameRegistry.h"
#include "engine/core/PropertyCollection.h"
#include "engine/core/PropertyTable.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/core/Vector.h"
#include "engine/video/Matrix4.h"

namespace quarl::io {
class IXMLReader;
class IXMLWriter;
}  // namespace quarl::io
namespace quarl::video {
class IVideoDriver;
}  // namespace quarl::video

namespace quarl::scene {

class CBaseNode;
class CNodeFactory;
class CControlNode;
class CTemplateCollectionNode;
class CMessageBoxNode;

// Class ids that getTypeId answers; the game's own node classes use 1000 and up.
namespace NodeClassId {
enum : s32 {
  Base = 0,
  Text = 2,
  Sprite = 3,
  NineGridSprite = 4,
  Control = 5,
  Scene = 6,
  MessageBox = 7,
  TabScene = 8,
  Button = 9,
  BackButton = 10,
  CheckBox = 11,
  Edit = 12,
  BaseList = 13,
  List = 14,
  BaseProgressBar = 15,
  ProgressBar = 16,
  Slider = 17,
  ParticleSystem = 18,
  Sound = 19,
  Spawner = 20,
  TemplateCollection = 21,
  SceneManager = 23,
};
}  // namespace NodeClassId

// One thing to draw, collected from the tree each frame. Sorted by depth, then by texture so
// that neighbours with the same texture batch together.
struct SRenderItem {
  CBaseNode* node = nullptr;
  // Only a sort key: the texture a drawing node uses, null for a clipped group.
  const void* textureKey = nullptr;
  // z of the node's world translation.
  f32 depth = 0.0f;

  bool operator<(const SRenderItem& other) const;
};

// Names a fallback for a state the node lacks: writes it to out (or -1 for none) and returns out.
using StateResolver = NameId& (*)(NameId& out, NameId requested);

// The layout word: six 4-bit hints that only files and the property table use.
namespace NodeLayoutShift {
enum : u32 {
  AlignmentX = 28,
  AlignmentY = 24,
  AnchorX = 20,
  AnchorY = 16,
  SizePolicyX = 12,
  SizePolicyY = 8,
};
}  // namespace NodeLayoutShift

class CBaseNode : public IObjectWithProperties, public IContentObject, public ISerializableObject {
public:
  QUARL_PROPERTY_TABLE
  QUARL_DECLARE_EVENT_MAP()

  // A null key means the empty key. With a parent the node is added to it at once, so both
  // the creator and the parent hold a reference afterwards.
  CBaseNode(const ContentKey* key, CBaseNode* parent, CSceneManager* manager);
  ~CBaseNode() override;

  CBaseNode(const CBaseNode&) = delete;
  CBaseNode& operator=(const CBaseNode&) = delete;

  // --- identity ---

  // A copy of this node and its subtree and states. With a parent the copy is the parent's
  // child and the returned pointer is borrowed; without one the caller owns the reference. A
  // null manager means this node's own.
  virtual CBaseNode* clone(CBaseNode* newParent, CSceneManager* manager);
  virtual const stringw& getTypeName() const;
  virtual const stringw& getClassName() const;
  virtual s32 getTypeId() const;
  virtual bool isKindOf(s32 classId) const;

  // --- drawing and hit testing (BaseNodeTree.cpp) ---

  // Appends what this subtree draws. Refreshes dirty transforms and colours on the way.
  virtual void collectRenderItems(array<SRenderItem>& items);
  // The base node draws only a clipped group of children; flag is 0 at every call.
  virtual void render(video::IVideoDriver* driver, u32 flag);
  // Strictly inside the bounds in the node's own space: the border is outside.
  virtual bool isPointInside(const vector3df& point);
  // The node's own hit area; the base node has none.
  virtual bool hitTest(const vector3df& point);

  // --- states (BaseNodeEvents.cpp) ---

  // Plays the state on the children and reports 84 when all of them are done with it.
  virtual void playState(NameId state, StateResolver resolver);
  // Enters one of the node's own states; notifyState (-1: state) is the name reported back.
  virtual void setState(NameId state, StateResolver resolver, NameId notifyState);
  virtual void stopChildStates(bool toEnd);

  virtual vector3df getSize() const { return bounds; }

  // World matrix and colour of this node and everything below it (BaseNodeTree.cpp).
  virtual void updateWorldTransform();
  virtual void updateWorldColor();

  // --- scene files ---

  // Reads the content of this node's element, whose opening tag the caller has read.
  virtual void loadFromXml(io::IXMLReader* reader, CNodeFactory* factory);
  virtual void saveToXml(io::IXMLWriter* writer);

  // After loading and after cloning; scenes look up their named children here.
  virtual void onLoaded() {}
  // Copies the fields and then clones source's children and states into this node.
  virtual void copyFrom(CBaseNode* source, CSceneManager* manager);

  // --- event handlers of the node's map (BaseNodeEvents.cpp) ---

  virtual bool OnEventSceneManagerAttached(CEventSceneAttached* event);
  virtual bool OnEventTemplateCollectionChanged(CEventTemplateCollectionChanged* event);
  virtual bool OnEvent44(IEvent* event);
  virtual bool OnEvent74(IEvent* event);
  virtual bool onAnimatorFinished(CEventAnimatorFinished* event);
  virtual bool OnEventStateEntered(CEventStateEntered* event);
  virtual bool onStateLeft(CEventStateLeft* event);
  virtual bool onChildStateEnded(CEventNodeStateFinished* event);
  virtual bool onStateCompleted(CEventNodeStateCompleted* event);

  // --- event handler and content parts ---

  bool sendEventToParent(u32 mode, IEvent* event) override;
  // From the last child to the first; stops at the first that handles it.
  bool sendEventToChildren(u32 mode, IEvent* event) override;
  // Sends to one child that accepts the event, held meanwhile (its handlers may remove it).
  static bool sendEventToChild(CBaseNode* child, u32 mode, IEvent* event);
  // Sends to one node (none gives false), held meanwhile (its handlers may remove it).
  static bool sendEventHeld(CBaseNode* node, u32 mode, IEvent* event);
  // clone(no parent, no manager).
  IContentObject* cloneContent() override;
  ContentType getContentType() const override;

  // Only values that differ from the defaults are written.
  void serialize(CPropertyCollection& collection) override;
  // Only keys that are present are read; "DebugDataVisible" is not.
  void deserialize(const CPropertyCollection& collection) override;

  // --- hooks for the scene manager, which is the root of every tree it shows ---

  // Called on the former parent when subtreeRoot leaves it (removeChild, removeAllChildren),
  // before the parent's reference is dropped; the base passes it up to its own parent. The
  // scene manager overrides it to forget focus and other pointers into that subtree. When the
  // subtree moves to another parent it is called after the move, so an ancestor the subtree
  // stays under finds it still inside.
  virtual void onNodeDetached(CBaseNode* subtreeRoot);
  // Whether clipped groups sort their items: the node's scene manager's setSortDrawList flag
  // (false without a manager).
  virtual bool sortsDrawList() const;

  // --- tree (BaseNodeTree.cpp) ---

  // Moves child here from its old parent (to the end of the array when it is already ours).
  // A template root gets this node as parent but stays out of the children array.
  void addChild(CBaseNode* child);
  // At index 0 when after is null, behind after when it is a child, else at the end.
  void insertChildAfter(CBaseNode* child, CBaseNode* after);
  // False when child is not in the array. Clears the manager and scene of the whole subtree.
  bool removeChild(CBaseNode* child);
  void removeAllChildren();
  void setParent(CBaseNode* parent);
  void removeFromParent();
  // Hands both down the subtree, parent first; with a scene every node enters its default state.
  void setSceneManager(CSceneManager* manager, CSceneNode* scene);

  // depth 1: direct children only; n: n levels; 0 and -1: the whole subtree. All direct
  // children are compared before any grandchild; the node itself never is.
  CBaseNode* findChild(NameId name, s32 depth);
  // This node or the first hittable node below it (children in array order) under the point.
  CBaseNode* getNodeAt(const vector3df& point);
  // The last child whose subtree has a node under the point.
  CBaseNode* getChildAt(const vector3df& point);
  // True when this node is root or lies below it (through parent pointers).
  bool isInSubtreeOf(const CBaseNode* root) const;

  // Clones every child that is not a template root into target, then the states, and lets
  // target enter its default state.
  void cloneChildrenAndStatesInto(CBaseNode* target);

  // --- events and states (BaseNodeEvents.cpp) ---

  void queueEvent(IEventHandler* target, u32 mode, IEvent* event);
  void queueEventToParent(u32 mode, IEvent* event);
  void queueEventToChildren(u32 mode, IEvent* event);
  void stopState(NameId state, bool toEnd);
  void stopAllStates(bool toEnd);
  CNodeState* getState(NameId state) const;
  void addState(CNodeState* state);
  bool addAnimator(NameId state, CBaseAnimator* animator);
  void removeAllStates();
  void enterDefaultState();
  // toSelf: 82 and 84 to this node; otherwise 78 and 80 to the parent.
  void reportStateDone(NameId state, bool toSelf);

  // --- scene-file parts ---

  void loadUses(io::IXMLReader* reader);
  void loadStates(io::IXMLReader* reader);
  void saveStates(io::IXMLWriter* writer);

  // --- accessors ---

  NameId getName() const { return name; }
  void setName(NameId newName) { name = newName; }

  const vector3df& getPosition() const { return position; }
  void setPosition(const vector3df& value) {
    position = value;
    transformDirty = true;
  }
  void setPositionZ(f32 z) {
    position.z = z;
    transformDirty = true;
  }
  const vector3df& getRotation() const { return rotation; }
  void setRotation(const vector3df& value) {
    rotation = value;
    transformDirty = true;
  }
  const vector3df& getScale() const { return scale; }
  void setScale(const vector3df& value) {
    scale = value;
    transformDirty = true;
  }
  const vector3df& getBounds() const { return bounds; }
  void setBounds(const vector3df& value) {
    bounds = value;
    transformDirty = true;
  }
  const vector2df& getPivotPoint() const { return pivotPoint; }
  void setPivotPoint(const vector2df& value) {
    pivotPoint = value;
    transformDirty = true;
  }
  SColor getTintColor() const { return tintColor; }
  void setTintColor(SColor value) {
    tintColor = value;
    colorDirty = true;
  }

  bool isVisible() const { return visible; }
  void setVisible(bool value) { visible = value; }
  bool getCanBeHit() const { return canBeHit; }
  void setCanBeHit(bool value) { canBeHit = value; }
  bool isChildrenClipped() const { return childrenClipped; }
  void setChildrenClipped(bool value) { childrenClipped = value; }
  bool isDebugDataVisible() const { return debugDataVisible; }
  void setDebugDataVisible(bool value) { debugDataVisible = value; }
  bool getBubbleAnimStateEvents() const { return bubbleAnimStateEvents; }
  void setBubbleAnimStateEvents(bool value) { bubbleAnimStateEvents = value; }
  bool isTemplateRoot() const { return templateRoot; }
  void setTemplateRoot(bool value) { templateRoot = value; }

  u32 getNodeLayout() const { return nodeLayout; }
  void setNodeLayout(u32 word) { nodeLayout = word; }
  // Replaces the four bits at shift (a NodeLayoutShift) with the low four bits of value.
  void setLayoutField(u32 shift, s32 value);
  // The field at shift; the top field (AlignmentX) reads back sign-extended.
  s32 getLayoutField(u32 shift) const;

  NameId getDefaultState() const { return defaultState; }
  void setDefaultState(NameId state) { defaultState = state; }
  CNodeState* getCurrentState() const { return currentState; }

  CBaseNode* getParent() const { return parent; }
  // For callers that may hold a null node.
  static CBaseNode* getParentOf(const CBaseNode* node) { return node ? node->parent : nullptr; }
  u32 getChildCount() const { return children.size(); }
  // No range check: index must be below getChildCount.
  CBaseNode* getChild(u32 index) const { return children[index]; }
  const array<CBaseNode*>& getChildren() const { return children; }

  CSceneManager* getSceneManager() const { return sceneManager; }
  CSceneNode* getOwningScene() const { return owningScene; }

  const video::matrix4& getWorldMatrix() const { return worldMatrix; }
  vector3df getWorldPosition() const { return vector3df(worldMatrix[12], worldMatrix[13], worldMatrix[14]); }
  void refreshWorldTransform() { updateWorldTransform(); }
  SColor getWorldColor() const { return worldColor; }
  bool isTransformDirty() const { return transformDirty; }
  bool isColorDirty() const { return colorDirty; }
  // The transform built from position, rotation, scale and pivot alone.
  video::matrix4 getLocalMatrix() const;

  // Keeps one reference-counted object alive as long as the node (or until replaced).
  void setAttachedObject(IReferenceCounted* object);
  IReferenceCounted* getAttachedObject() const { return attachedObject; }

  // The content manager this node was loaded by (its key's owner), or null.
  IContentManager* getContentManager() const { return getContentKey().getOwner(); }

  // The static type name, built on first use.
  static const stringw& staticTypeName();

protected:
  // Takes child out of the array without calling the detach hook; false when it is not there.
  bool unlinkChild(CBaseNode* child);

  // Send mode of state notices to the parent: bubbling when BubbleAnimStateEvents is set.
  u32 getStateNoticeMode() const { return bubbleAnimStateEvents ? SendMode::SelfThenParents : SendMode::Self; }

  NameId name;
  video::matrix4 worldMatrix;
  vector3df position;
  vector3df rotation;
  vector3df scale;
  vector3df bounds;
  vector2df pivotPoint;
  SColor worldColor;
  SColor tintColor;
  u32 nodeLayout;
  bool transformDirty;
  bool colorDirty;
  CBaseNode* parent;
  // One reference per child.
  array<CBaseNode*> children;
  // One reference per state.
  map<NameId, CNodeState*> states;
  NameId defaultState;
  CNodeState* currentState;
  // Children still to finish each played state.
  map<NameId, u32> pendingChildren;
  CSceneManager* sceneManager;
  CSceneNode* owningScene;
  bool visible;
  bool canBeHit;
  bool debugDataVisible;
  bool bubbleAnimStateEvents;
  bool templateRoot;
  bool childrenClipped;
  IReferenceCounted* attachedObject;

  // Draws the items gathered in clippedItems (sorted when the tree sorts) inside this node's
  // bounds, then empties the list.
  void drawClippedItems(video::IVideoDriver* driver);
  // Reused by render so that a clipped group allocates nothing per frame.
  array<SRenderItem> clippedItems;
};

// The node itself when it is non-null and of that class (isKindOf), else null. T must be
// complete where this is instantiated, and derive from CBaseNode as its primary base.
template <typename T>
T* nodeCast(CBaseNode* node, s32 classId) {
  return node && node->isKindOf(classId) ? static_cast<T*>(node) : nullptr;
}

// Safe casts of the engine classes the game tests for. Templates so that only callers need the
// class's header; call them without template arguments.
template <typename T = CControlNode>
T* castToControlNode(CBaseNode* node) {
  return nodeCast<T>(node, NodeClassId::Control);
}
template <typename T = CSceneNode>
T* castToSceneNode(CBaseNode* node) {
  return nodeCast<T>(node, NodeClassId::Scene);
}
template <typename T = CMessageBoxNode>
T* castToMessageBoxNode(CBaseNode* node) {
  return nodeCast<T>(node, NodeClassId::MessageBox);
}
template <typename T = CTemplateCollectionNode>
T* castToTemplateCollectionNode(CBaseNode* node) {
  return nodeCast<T>(node, NodeClassId::TemplateCollection);
}
template <typename T = CSceneManager>
T* castToSceneManager(CBaseNode* node) {
  return nodeCast<T>(node, NodeClassId::SceneManager);
}

}  // namespace quarl::scene
