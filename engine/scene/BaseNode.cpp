// The base node's data: construction with its defaults, class identity, cloning and copying,
// the property table, serialisation and the layout word.
#include "engine/scene/BaseNode.h"

#include "engine/core/ContentManager.h"
#include "engine/core/PropertyData.h"
#include "engine/scene/NodeState.h"
#include "engine/scene/SceneManager.h"

namespace quarl::scene {

namespace {

// Added to the node's event mask in the constructor, after every member is initialised.
constexpr u32 kBaseEventMask = EventCategory::Device | EventCategory::SystemFlow | EventCategory::Node |
                               EventCategory::User;
// Default of both worldColor and tintColor; serialize writes TintColor only when it differs from
// this value.
constexpr u32 kOpaqueWhite = 0xFFFFFFFFu;
// Shared by the constructor and serialize, so a node whose scale is still the default writes no
// Scale property.
const vector3df kDefaultScale(1.0f, 1.0f, 1.0f);
// Default bounds of 100 by 100 with zero depth; like the scale, serialize leaves Bounds out while
// they are equal to this.
const vector3df kDefaultBounds(100.0f, 100.0f, 0.0f);

}  // namespace

// Orders draw items by depth first and, within one depth, by the address of their texture key, so
// items sharing a texture sit next to each other. For example, depths 1 and 2 order by depth
// alone, while two items of depth 1 order by their key pointers. Items with equal depth and key
// compare as neither less.
bool SRenderItem::operator<(const SRenderItem& other) const {
  if (depth != other.depth) return depth < other.depth;
  return reinterpret_cast<uintptr_t>(textureKey) < reinterpret_cast<uintptr_t>(other.textureKey);
}

// A null key gives the node a default-constructed ContentKey. Transform and colour start flagged
// dirty. The parent pointer is left null here; joining parentNode happens at the end of the body.
CBaseNode::CBaseNode(const ContentKey* key, CBaseNode* parentNode, CSceneManager* manager)
    : IContentObject(key ? *key : ContentKey(), 0),
      name(),
      worldMatrix(),
      position(),
      rotation(),
      scale(kDefaultScale),
      bounds(kDefaultBounds),
      pivotPoint(),
      worldColor(kOpaqueWhite),
      tintColor(kOpaqueWhite),
      nodeLayout(0),
      transformDirty(true),
      colorDirty(true),
      parent(nullptr),
      defaultState(),
      currentState(nullptr),
      sceneManager(manager),
      owningScene(nullptr),
      visible(true),
      canBeHit(true),
      debugDataVisible(false),
      bubbleAnimStateEvents(false),
      templateRoot(false),
      childrenClipped(false),
      attachedObject(nullptr) {
  // Done in the body so the mask is added on top of whatever the base part holds.
  addEventMask(kBaseEventMask);
  // Last, so the parent only ever sees a fully initialised child.
  if (parentNode) parentNode->addChild(this);
}

// Children and states are removed through their own calls before the containers are emptied. The
// attached object is dropped and its pointer nulled, so nothing can reach a released object.
CBaseNode::~CBaseNode() {
  removeAllChildren();
  removeAllStates();
  dropAndNull(attachedObject);
  pendingChildren.clear();
  states.clear();
  children.clear();
}

// A function-local static built on first use; getTypeName returns the same object.
const stringw& CBaseNode::staticTypeName() {
  static const stringw typeName(u"BaseNode");
  return typeName;
}

const stringw& CBaseNode::getTypeName() const { return staticTypeName(); }

const stringw& CBaseNode::getClassName() const {
  static const stringw className(u"BaseNode");
  return className;
}

s32 CBaseNode::getTypeId() const { return NodeClassId::Base; }

// Only the base id matches here.
bool CBaseNode::isKindOf(s32 classId) const { return classId == NodeClassId::Base; }

ContentType CBaseNode::getContentType() const { return ContentTypes::SceneNode; }

// A content clone has no parent and keeps this node's scene manager.
IContentObject* CBaseNode::cloneContent() { return clone(nullptr, nullptr); }

// A null manager falls back to this node's own. The copy joins newParent in its constructor, takes
// the settings, children and states through copyFrom, and is told it has loaded. Without a parent,
// the caller owns the single reference that new gave it.
CBaseNode* CBaseNode::clone(CBaseNode* newParent, CSceneManager* manager) {
  if (!manager) manager = sceneManager;
  CBaseNode* copy = new CBaseNode(&getContentKey(), newParent, manager);
  copy->copyFrom(this, manager);
  copy->onLoaded();
  // The parent's reference is the one that keeps the copy.
  if (newParent) copy->drop();
  return copy;
}

// Copies the settings field by field. worldColor, the dirty flags, parent, owner scene, current
// state, templateRoot and the attached object stay as the new node set them. Children and states
// are cloned last, once the fields are in place.
void CBaseNode::copyFrom(CBaseNode* source, CSceneManager* /*manager*/) {
  name = source->name;
  visible = source->visible;
  worldMatrix = source->worldMatrix;
  position = source->position;
  rotation = source->rotation;
  scale = source->scale;
  bounds = source->bounds;
  pivotPoint = source->pivotPoint;
  tintColor = source->tintColor;
  nodeLayout = source->nodeLayout;
  canBeHit = source->canBeHit;
  childrenClipped = source->childrenClipped;
  defaultState = source->defaultState;
  debugDataVisible = source->debugDataVisible;
  bubbleAnimStateEvents = source->bubbleAnimStateEvents;
  source->cloneChildrenAndStatesInto(this);
}

// Children flagged as template roots are skipped. Each other child is cloned under target with
// target's scene manager. A state whose clone comes back null is passed over.
void CBaseNode::cloneChildrenAndStatesInto(CBaseNode* target) {
  // Cloning into a node of our own subtree would visit the copies as well: walk a fixed count.
  const u32 childCount = children.size();
  // For example, with three children and target inside this subtree, copies appended to children
  // during the loop lie past index 2 and are never cloned again.
  for (u32 i = 0; i < childCount; ++i) {
    CBaseNode* child = children[i];
    if (!child->templateRoot) child->clone(target, target->sceneManager);
  }
  for (auto& entry : states) {
    CNodeState* copy = entry.getValue()->clone();
    if (!copy) continue;
    // addState keeps the first state of a name; the clone's own reference goes either way.
    target->addState(copy);
    copy->drop();
  }
  // Entered only once every cloned state has been added, so the state named by defaultState can be
  // among them.
  target->enterDefaultState();
}

// Setting the same object again returns early, so its count is never dropped and regrabbed. The
// new object is grabbed before the old one is dropped. Passing null just releases the current
// object.
void CBaseNode::setAttachedObject(IReferenceCounted* object) {
  if (object == attachedObject) return;
  if (object) object->grab();
  IReferenceCounted* old = attachedObject;
  attachedObject = object;
  if (old) old->drop();
}

// Forwards the notice up the parent chain; at a node with no parent the walk ends with nothing
// done.
void CBaseNode::onNodeDetached(CBaseNode* subtreeRoot) {
  if (parent) parent->onNodeDetached(subtreeRoot);
}

// False when the node has no scene manager.
bool CBaseNode::sortsDrawList() const { return sceneManager && sceneManager->getSortDrawList(); }

// --- layout word ---

void CBaseNode::setLayoutField(u32 shift, s32 value) {
  // Each field is four bits wide, and only the value's low four bits are kept; the rest of the
  // word is untouched. For example, at shift 8 a value of 0x13 stores 0x3 in bits 8 to 11, and -1
  // stores 0xF.
  const u32 fieldMask = 0xFu << shift;
  nodeLayout = (nodeLayout & ~fieldMask) | ((static_cast<u32>(value) & 0xFu) << shift);
}

s32 CBaseNode::getLayoutField(u32 shift) const {
  // The top field comes out of an arithmetic shift of the whole word, hence its sign.
  if (shift == NodeLayoutShift::AlignmentX) return static_cast<s32>(nodeLayout) >> shift;
  // The other fields read 0 to 15, so -1 written to one of them reads back as 15.
  return static_cast<s32>((nodeLayout >> shift) & 0xFu);
}

// --- property table ---

namespace {

// The property's string becomes the node's NameId through propertyToNameId.
void setNameProperty(CBaseNode& node, const PropertyHolder& value) {
  NameId id;
  propertyToNameId(id, value);
  node.setName(id);
}
void getNameProperty(PropertyHolder& out, const CBaseNode& node) { makeNamePropertyString(out, node.getName()); }

void setVisibleProperty(CBaseNode& node, const PropertyHolder& value) { node.setVisible(propertyToBool(value)); }
void getVisibleProperty(PropertyHolder& out, const CBaseNode& node) { makeBoolProperty(out, node.isVisible()); }

void setPositionProperty(CBaseNode& node, const PropertyHolder& value) {
  node.setPosition(propertyToVector3d(value));
}
void getPositionProperty(PropertyHolder& out, const CBaseNode& node) {
  makeVector3dProperty(out, node.getPosition());
}

void setRotationProperty(CBaseNode& node, const PropertyHolder& value) {
  node.setRotation(propertyToVector3d(value));
}
void getRotationProperty(PropertyHolder& out, const CBaseNode& node) {
  makeVector3dProperty(out, node.getRotation());
}

void setScaleProperty(CBaseNode& node, const PropertyHolder& value) { node.setScale(propertyToVector3d(value)); }
void getScaleProperty(PropertyHolder& out, const CBaseNode& node) { makeVector3dProperty(out, node.getScale()); }

void setBoundsProperty(CBaseNode& node, const PropertyHolder& value) { node.setBounds(propertyToVector3d(value)); }
void getBoundsProperty(PropertyHolder& out, const CBaseNode& node) { makeVector3dProperty(out, node.getBounds()); }

void setPivotPointProperty(CBaseNode& node, const PropertyHolder& value) {
  node.setPivotPoint(propertyToVector2d(value));
}
void getPivotPointProperty(PropertyHolder& out, const CBaseNode& node) {
  makeVector2dProperty(out, node.getPivotPoint());
}

void setTintColorProperty(CBaseNode& node, const PropertyHolder& value) {
  node.setTintColor(propertyToColor(value));
}
void getTintColorProperty(PropertyHolder& out, const CBaseNode& node) { makeColorProperty(out, node.getTintColor()); }

// One setter and getter pair is instantiated per field shift. Values go through setLayoutField, so
// out-of-range integers keep only their low four bits.
template <u32 Shift>
void setLayoutProperty(CBaseNode& node, const PropertyHolder& value) {
  node.setLayoutField(Shift, propertyToInt(value));
}
template <u32 Shift>
void getLayoutProperty(PropertyHolder& out, const CBaseNode& node) {
  makeIntProperty(out, node.getLayoutField(Shift));
}

// Only the name is stored: the state is entered when the node joins a scene.
void setDefaultStateProperty(CBaseNode& node, const PropertyHolder& value) {
  NameId id;
  propertyToNameId(id, value);
  node.setDefaultState(id);
}
void getDefaultStateProperty(PropertyHolder& out, const CBaseNode& node) {
  makeNamePropertyString(out, node.getDefaultState());
}

void setChildrenClippedProperty(CBaseNode& node, const PropertyHolder& value) {
  node.setChildrenClipped(propertyToBool(value));
}
void getChildrenClippedProperty(PropertyHolder& out, const CBaseNode& node) {
  makeBoolProperty(out, node.isChildrenClipped());
}

void setCanBeHitProperty(CBaseNode& node, const PropertyHolder& value) { node.setCanBeHit(propertyToBool(value)); }
void getCanBeHitProperty(PropertyHolder& out, const CBaseNode& node) { makeBoolProperty(out, node.getCanBeHit()); }

void setDebugDataVisibleProperty(CBaseNode& node, const PropertyHolder& value) {
  node.setDebugDataVisible(propertyToBool(value));
}
void getDebugDataVisibleProperty(PropertyHolder& out, const CBaseNode& node) {
  makeBoolProperty(out, node.isDebugDataVisible());
}

void setBubbleProperty(CBaseNode& node, const PropertyHolder& value) {
  node.setBubbleAnimStateEvents(propertyToBool(value));
}
void getBubbleProperty(PropertyHolder& out, const CBaseNode& node) {
  makeBoolProperty(out, node.getBubbleAnimStateEvents());
}

}  // namespace

// Built once, on first call, as an extension of IObjectWithProperties' table. The layout word is
// exposed as six separate four-bit fields here, while serialize writes the whole word under
// NodeLayout.
const array<PropertyDescriptor>& CBaseNode::staticPropertyTable() {
  namespace L = NodeLayoutShift;
  static const array<PropertyDescriptor> table = extendPropertyTable<IObjectWithProperties>({
      propertyDescriptor<CBaseNode, setNameProperty, getNameProperty>("Name"),
      propertyDescriptor<CBaseNode, setVisibleProperty, getVisibleProperty>("Visible"),
      propertyDescriptor<CBaseNode, setPositionProperty, getPositionProperty>("Position"),
      propertyDescriptor<CBaseNode, setRotationProperty, getRotationProperty>("Rotation"),
      propertyDescriptor<CBaseNode, setScaleProperty, getScaleProperty>("Scale"),
      propertyDescriptor<CBaseNode, setBoundsProperty, getBoundsProperty>("Bounds"),
      propertyDescriptor<CBaseNode, setPivotPointProperty, getPivotPointProperty>("PivotPoint"),
      propertyDescriptor<CBaseNode, setTintColorProperty, getTintColorProperty>("TintColor"),
      propertyDescriptor<CBaseNode, setLayoutProperty<L::AlignmentX>, getLayoutProperty<L::AlignmentX>>("AlignmentX"),
      propertyDescriptor<CBaseNode, setLayoutProperty<L::AlignmentY>, getLayoutProperty<L::AlignmentY>>("AlignmentY"),
      propertyDescriptor<CBaseNode, setLayoutProperty<L::AnchorX>, getLayoutProperty<L::AnchorX>>("AnchorX"),
      propertyDescriptor<CBaseNode, setLayoutProperty<L::AnchorY>, getLayoutProperty<L::AnchorY>>("AnchorY"),
      propertyDescriptor<CBaseNode, setLayoutProperty<L::SizePolicyX>, getLayoutProperty<L::SizePolicyX>>(
          "SizePolicyX"),
      propertyDescriptor<CBaseNode, setLayoutProperty<L::SizePolicyY>, getLayoutProperty<L::SizePolicyY>>(
          "SizePolicyY"),
      propertyDescriptor<CBaseNode, setDefaultStateProperty, getDefaultStateProperty>("DefaultState"),
      propertyDescriptor<CBaseNode, setChildrenClippedProperty, getChildrenClippedProperty>("ChildrenClipped"),
      propertyDescriptor<CBaseNode, setCanBeHitProperty, getCanBeHitProperty>("CanBeHit"),
      propertyDescriptor<CBaseNode, setDebugDataVisibleProperty, getDebugDataVisibleProperty>("DebugDataVisible"),
      propertyDescriptor<CBaseNode, setBubbleProperty, getBubbleProperty>("BubbleAnimStateEvents"),
  });
  return table;
}

// --- serialisation ---

void CBaseNode::serialize(CPropertyCollection& collection) {
  // A single holder is reused, each make call refilling it before its setProperty. Only values
  // that differ from the constructor's defaults are written, so a default node writes nothing. A
  // name id of -1 means unset.
  PropertyHolder value;
  if (name.getId() != -1) {
    makeNamePropertyString(value, name);
    collection.setProperty("Name", value);
  }
  if (!visible) {
    makeBoolProperty(value, false);
    collection.setProperty("Visible", value);
  }
  if (!position.equals(vector3df())) {
    makeVector3dProperty(value, position);
    collection.setProperty("Position", value);
  }
  if (!rotation.equals(vector3df())) {
    makeVector3dProperty(value, rotation);
    collection.setProperty("Rotation", value);
  }
  if (!scale.equals(kDefaultScale)) {
    makeVector3dProperty(value, scale);
    collection.setProperty("Scale", value);
  }
  if (!bounds.equals(kDefaultBounds)) {
    makeVector3dProperty(value, bounds);
    collection.setProperty("Bounds", value);
  }
  if (pivotPoint.x != 0.0f || pivotPoint.y != 0.0f) {
    makeVector2dProperty(value, pivotPoint);
    collection.setProperty("PivotPoint", value);
  }
  if (tintColor.value != kOpaqueWhite) {
    makeColorProperty(value, tintColor);
    collection.setProperty("TintColor", value);
  }
  // The whole word goes out as one signed integer, its bits unchanged.
  if (nodeLayout != 0) {
    makeIntProperty(value, static_cast<s32>(nodeLayout));
    collection.setProperty("NodeLayout", value);
  }
  if (defaultState.getId() != -1) {
    makeNamePropertyString(value, defaultState);
    collection.setProperty("DefaultState", value);
  }
  if (childrenClipped) {
    makeBoolProperty(value, true);
    collection.setProperty("ChildrenClipped", value);
  }
  if (!canBeHit) {
    makeBoolProperty(value, false);
    collection.setProperty("CanBeHit", value);
  }
  if (debugDataVisible) {
    makeBoolProperty(value, true);
    collection.setProperty("DebugDataVisible", value);
  }
  if (bubbleAnimStateEvents) {
    makeBoolProperty(value, true);
    collection.setProperty("BubbleAnimStateEvents", value);
  }
}

// Absent keys leave the current values as they are. Transform, bounds, pivot and tint go through
// their setters, while names and flags are assigned directly.
void CBaseNode::deserialize(const CPropertyCollection& collection) {
  // A present key of another kind (or without a value) reads as the kind's zero.
  if (collection.hasProperty("Name")) propertyToNameId(name, collection.getProperty("Name"));
  if (collection.hasProperty("Visible")) visible = propertyToBool(collection.getProperty("Visible"));
  if (collection.hasProperty("Position")) setPosition(propertyToVector3d(collection.getProperty("Position")));
  if (collection.hasProperty("Rotation")) setRotation(propertyToVector3d(collection.getProperty("Rotation")));
  if (collection.hasProperty("Scale")) setScale(propertyToVector3d(collection.getProperty("Scale")));
  if (collection.hasProperty("Bounds")) setBounds(propertyToVector3d(collection.getProperty("Bounds")));
  if (collection.hasProperty("PivotPoint")) setPivotPoint(propertyToVector2d(collection.getProperty("PivotPoint")));
  if (collection.hasProperty("TintColor")) setTintColor(propertyToColor(collection.getProperty("TintColor")));
  // The whole word is cast back to unsigned, undoing serialize's signed cast bit for bit.
  if (collection.hasProperty("NodeLayout"))
    nodeLayout = static_cast<u32>(propertyToInt(collection.getProperty("NodeLayout")));
  // Only the name is restored here; no state is entered.
  if (collection.hasProperty("DefaultState")) propertyToNameId(defaultState, collection.getProperty("DefaultState"));
  if (collection.hasProperty("CanBeHit")) canBeHit = propertyToBool(collection.getProperty("CanBeHit"));
  if (collection.hasProperty("BubbleAnimStateEvents"))
    bubbleAnimStateEvents = propertyToBool(collection.getProperty("BubbleAnimStateEvents"));
  if (collection.hasProperty("ChildrenClipped"))
    childrenClipped = propertyToBool(collection.getProperty("ChildrenClipped"));
}

}  // namespace quarl::scene
