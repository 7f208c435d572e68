// The control node: identity, fields and property table, hover, press, the visual states and
// the template root. Focus and keyboard navigation are in ControlNodeFocus.cpp.
#include "engine/scene/ControlNode.h"

#include "engine/core/ContentManager.h"
#include "engine/core/EventPool.h"
#include "engine/core/PropertyData.h"
#include "engine/core/Rect.h"
#include "engine/scene/NodeState.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/TemplateCollectionNode.h"
#include "engine/video/QuadBatch.h"
#include "engine/video/VideoDriver.h"

namespace quarl::scene {

namespace {

// Mouse input and node events are added to the node's event mask. The mask decides which walked
// events can reach a control.
constexpr u32 kControlEventMask = EventCategory::MouseInput | EventCategory::Node;

}  // namespace

// --- event map ---

QUARL_BEGIN_EVENT_MAP(CControlNode, CBaseNode)
  QUARL_EVENT_ENTRY(CEventNodeHover, OnEventNodeHover)
  QUARL_EVENT_ENTRY(CEventNodeUnhover, OnEventNodeUnhover)
  QUARL_EVENT_ENTRY(CEventNodeFocus, OnEventNodeFocus)
  QUARL_EVENT_ENTRY(CEventNodeUnfocus, OnEventNodeUnfocus)
  QUARL_EVENT_ENTRY(CEventNodePress, OnEventNodePress)
  QUARL_EVENT_ENTRY(CEventNodeRelease, OnEventNodeRelease)
  QUARL_EVENT_ENTRY(CEventNodePressed, OnEventScenePress)
  QUARL_EVENT_ENTRY(CEventMouseInputMove, OnEventMouseInputMove)
  QUARL_EVENT_ENTRY(CEventMouseInputLMouseDown, OnEventMouseInputLMouseDown)
  QUARL_EVENT_ENTRY(CEventMouseInputLMouseUp, OnEventMouseInputLMouseUp)
  QUARL_EVENT_ENTRY(CEventKeyInputDown, OnEventKeyInputDown)
  QUARL_EVENT_ENTRY(CEventKeyInputUp, OnEventKeyInputUp)
QUARL_END_EVENT_MAP()

// --- construction and identity ---

CControlNode::CControlNode(const ContentKey* key, CBaseNode* parentNode, CSceneManager* manager)
    : CBaseNode(key, parentNode, manager),
      defaultFocusObject(),
      navLeft(),
      navRight(),
      navDown(),
      navUp(),
      templateName(),
      templateRootNode(nullptr),
      focusedChild(nullptr),
      wantFocus(true),
      focused(false),
      enabled(true),
      hoverTrack(true),
      hovered(false),
      isFocusOnHover(false),
      pressed(false),
      pressRunning(false),
      pressMode(ControlPressMode::OnRelease) {
  // Without these categories, mouse moves, button events and node hover or press events could not
  // reach this control on a walk.
  addEventMask(kControlEventMask);
}

// dropTemplateRoot also clears a focused child inside the copy, and cuts the root's links back to
// this control before the release.
CControlNode::~CControlNode() { dropTemplateRoot(); }

const SControlStateNames& CControlNode::stateNames() {
  // Built once, on the first call. The initialisers are positional, so their order must match the
  // field order of SControlStateNames.
  static const SControlStateNames names = {
      NameId(stringc("Normal")),        NameId(stringc("Focus")),          NameId(stringc("KillFocus")),
      NameId(stringc("NormalDisable")), NameId(stringc("FocusDisable")),   NameId(stringc("Pressed")),
      NameId(stringc("KillPressed")),   NameId(stringc("Press")),          NameId(stringc("NormalHover")),
      NameId(stringc("NormalKillHover")), NameId(stringc("FocusHover")),   NameId(stringc("FocusKillHover")),
  };
  return names;
}

// The table maps a state to the one tried next. Normal, NormalHover and Press-free names such as
// Normal have no entry, so every chain ends. Example: FocusDisable gives NormalDisable, then
// Normal, then none. FocusHover gives NormalHover, then none.
NameId& CControlNode::fallbackState(NameId& out, NameId requested) {
  struct Fallback {
    NameId requested;
    NameId instead;
  };
  static const Fallback table[] = {
      {stateNames().focus, stateNames().normal},
      {stateNames().killFocus, stateNames().normal},
      {stateNames().normalDisable, stateNames().normal},
      {stateNames().focusDisable, stateNames().normalDisable},
      {stateNames().pressed, stateNames().focus},
      {stateNames().killPressed, stateNames().focus},
      {stateNames().press, stateNames().focus},
      {stateNames().normalKillHover, stateNames().normal},
      {stateNames().focusHover, stateNames().normalHover},
      {stateNames().focusKillHover, stateNames().focus},
  };
  // Reset first, so a state with no entry returns an empty name instead of whatever out held
  // before.
  out = NameId();
  for (const Fallback& entry : table) {
    if (entry.requested == requested) {
      out = entry.instead;
      break;
    }
  }
  // Returning out by reference gives this the shape playState expects of a StateResolver.
  return out;
}

const stringw& CControlNode::staticTypeName() {
  static const stringw typeName(u"ControlNode");
  return typeName;
}

const stringw& CControlNode::getTypeName() const { return staticTypeName(); }
const stringw& CControlNode::getClassName() const { return staticTypeName(); }
s32 CControlNode::getTypeId() const { return NodeClassId::Control; }
// The base check keeps a control answering for every class the base node answers for.
bool CControlNode::isKindOf(s32 classId) const { return classId == NodeClassId::Control || CBaseNode::isKindOf(classId); }

CBaseNode* CControlNode::clone(CBaseNode* newParent, CSceneManager* manager) {
  // A null manager means the copy joins this node's scene manager.
  if (!manager) manager = sceneManager;
  CControlNode* copy = new CControlNode(&getContentKey(), newParent, manager);
  // Fields are copied before onLoaded, so the loaded hook sees the source's values.
  copy->copyFrom(this, manager);
  copy->onLoaded();
  // The parent's reference is the one that keeps the copy.
  if (newParent) copy->drop();
  // With no parent, the reference from new goes to the caller, who must release it.
  return copy;
}

void CControlNode::copyFrom(CBaseNode* source, CSceneManager* manager) {
  CBaseNode::copyFrom(source, manager);
  // A source that is not a control has only its base fields copied.
  CControlNode* control = castToControlNode(source);
  if (!control) return;
  // Stored directly: the copy neither refreshes its look nor applies the template here.
  enabled = control->enabled;
  pressMode = control->pressMode;
  wantFocus = control->wantFocus;
  hoverTrack = control->hoverTrack;
  isFocusOnHover = control->isFocusOnHover;
  defaultFocusObject = control->defaultFocusObject;
  navLeft = control->navLeft;
  navRight = control->navRight;
  navDown = control->navDown;
  navUp = control->navUp;
  templateName = control->templateName;

  // The old root goes first: createTemplateRoot overwrites the pointer without releasing it. A
  // source without a root leaves the copy without one.
  dropTemplateRoot();
  if (control->templateRootNode) {
    // The new root starts empty and is filled from the source root's children and states. No
    // template collection is consulted.
    createTemplateRoot();
    control->templateRootNode->cloneChildrenAndStatesInto(templateRootNode);
  }
}

// --- template root ---

void CControlNode::createTemplateRoot() {
  // The root's key is named "TemplateRoot" in this control's content manager.
  const ContentKey key(getContentManager(), stringw(u"TemplateRoot"));
  CControlNode* root = new CControlNode(&key, nullptr, sceneManager);
  // The flag must be set before setParent, or the root would attach as an ordinary child.
  root->setTemplateRoot(true);
  // Attaching takes the reference the control keeps; the flag keeps it out of the children.
  root->setParent(this);
  // This releases the reference from new. The one taken by attaching stays and is owned through
  // templateRootNode.
  root->drop();
  // Callers must release any earlier root before this point. copyFrom does so explicitly, and
  // applyTemplate only gets here when there is none.
  templateRootNode = root;
}

// Both the field and a focused child inside the root are cleared before the release. After it,
// neither can point at a released node.
void CControlNode::dropTemplateRoot() {
  CControlNode* root = templateRootNode;
  if (!root) return;
  templateRootNode = nullptr;
  if (focusedChild && focusedChild->isInSubtreeOf(root)) focusedChild = nullptr;
  // Whoever else still holds the copy must not reach this control through it.
  root->parent = nullptr;
  // The copy loses its scene manager and scene too, so a holder that keeps it running does not act
  // on this control's scene.
  root->setSceneManager(nullptr, nullptr);
  root->drop();
}

// Called on setTemplateName, on load, on attaching to a scene manager and when the template
// collection changes.
void CControlNode::applyTemplate() {
  // Without a manager, or when the manager's collection is not a template collection, the current
  // root is kept untouched and no state is replayed.
  if (!sceneManager) return;
  CBaseNode* collectionNode = sceneManager->getTemplateCollection();
  CTemplateCollectionNode* collection = castToTemplateCollectionNode(collectionNode);
  if (!collection) return;

  if (!templateRootNode) {
    createTemplateRoot();
  } else {
    // Passing the manager and scene down the tree never reaches the template root, so the
    // root may still hold those of an earlier tree. The copies made below inherit them.
    templateRootNode->sceneManager = sceneManager;
    templateRootNode->owningScene = owningScene;
  }
  // The collection fills the root with the named template's content. The empty-name case is the
  // collection's to handle.
  collection->applyTemplate(templateName, templateRootNode);
  // The newly copied nodes get their world transform and colour from this control before anything
  // draws or hit-tests them.
  templateRootNode->updateWorldTransform();
  templateRootNode->updateWorldColor();

  // Controls inside the copy apply their own templates in turn.
  CEventTemplateCollectionChanged* changed = new CEventTemplateCollectionChanged(collectionNode);
  // The event is grabbed by its creator and released after the walk.
  templateRootNode->sendEventToChildren(SendMode::SelfThenChildren, changed);
  changed->drop();

  // Replays the look for the current enabled, focus and hover flags on the freshly copied
  // children.
  refreshVisualState();
}

// The template is applied again even when the name is unchanged.
void CControlNode::setTemplateName(NameId name) {
  templateName = name;
  applyTemplate();
}

stringc CControlNode::getTemplateNameText() const {
  // An id of -1 marks a name that was never set, and gives an empty string.
  if (templateName.getId() == -1) return stringc();
  return templateName.getName();
}

// Returns false, so the attach event is not treated as handled by this control.
bool CControlNode::OnEventSceneManagerAttached(CEventSceneAttached* /*event*/) {
  applyTemplate();
  return false;
}

bool CControlNode::OnEventTemplateCollectionChanged(CEventTemplateCollectionChanged* /*event*/) {
  applyTemplate();
  return false;
}

// Grabbing the root keeps it alive if a handler drops the template. The root's children only see
// the event when the root itself does not handle it. The result is false whatever happens inside.
bool CControlNode::OnEvent44(IEvent* event) {
  if (CControlNode* root = templateRootNode) {
    root->grab();
    if (!root->onEvent(event)) root->sendEventToChildren(SendMode::SelfThenChildren, event);
    root->drop();
  }
  return false;
}

// --- drawing, hit test, transforms ---

void CControlNode::collectRenderItems(array<SRenderItem>& items) {
  // A hidden control adds nothing, including its template copy and children.
  if (!visible) return;
  // Dirty transform and colour are recomputed lazily here, before any item reads the world matrix.
  if (transformDirty) updateWorldTransform();
  if (colorDirty) updateWorldColor();
  // A clipped control enters the list as a single item, and render draws its content later. It
  // adds no item when there is nothing to draw.
  if (childrenClipped) {
    if (templateRootNode || !children.empty()) {
      SRenderItem item;
      item.node = this;
      item.depth = worldMatrix[14];
      items.push_back(item);
    }
    return;
  }
  // The template root's items come before the children's, so the template look is listed first.
  if (templateRootNode) templateRootNode->collectRenderItems(items);
  for (u32 i = 0; i < children.size(); ++i) children[i]->collectRenderItems(items);
}

// Only clipped controls draw here. Otherwise their content was already listed as separate items by
// collectRenderItems.
void CControlNode::render(video::IVideoDriver* driver, u32 /*flag*/) {
  if (!childrenClipped) return;
  // The reused list is emptied, then refilled in the same order as collectRenderItems.
  clippedItems.setUsed(0);
  if (templateRootNode) templateRootNode->collectRenderItems(clippedItems);
  for (u32 i = 0; i < children.size(); ++i) children[i]->collectRenderItems(clippedItems);
  drawClippedItems(driver);
}

// Only the template copy counts. A control without a template root never hits, and its own
// children are not tested here.
bool CControlNode::hitTest(const vector3df& point) {
  return visible && canBeHit && templateRootNode && templateRootNode->getNodeAt(point) != nullptr;
}

// The template root is not among the children, so the base walk would not reach it. It is updated
// explicitly here.
void CControlNode::updateWorldTransform() {
  CBaseNode::updateWorldTransform();
  if (templateRootNode) templateRootNode->updateWorldTransform();
}

// The same applies to colour: the root is not reached by the base walk, so it is updated
// explicitly.
void CControlNode::updateWorldColor() {
  CBaseNode::updateWorldColor();
  if (templateRootNode) templateRootNode->updateWorldColor();
}

// --- states ---

void CControlNode::playState(NameId state, StateResolver resolver) {
  // A root with no children counts as absent. Example: three children and a filled root make four
  // participants.
  CControlNode* root = templateRootNode && templateRootNode->getChildCount() > 0 ? templateRootNode : nullptr;
  const u32 participants = children.size() + (root ? 1u : 0u);
  // With no participants the state is reported done at once, as completed, so waiting code is not
  // left hanging.
  if (participants == 0) {
    reportStateDone(state, true);
    return;
  }
  // The control's own handlers hear of the request before any participant starts.
  onEvent(PooledEvent<CEventNodeStateRequest>(this, state).get());

  // Set before anyone is asked: a participant without the state answers at once.
  pendingChildren[state] = participants;
  // Each participant is grabbed for the call, because a handler may detach it meanwhile.
  if (root) {
    root->grab();
    root->playState(state, resolver);
    root->drop();
  }
  for (u32 i = 0; i < children.size(); ++i) {
    CBaseNode* child = children[i];
    child->grab();
    child->setState(state, resolver, NameId());
    child->drop();
  }
}

void CControlNode::stopChildStates(bool toEnd) {
  // The root's state is detached before stopping, so anything stop triggers finds no current state
  // on the root.
  if (templateRootNode && templateRootNode->getChildCount() > 0 && templateRootNode->currentState) {
    CNodeState* state = templateRootNode->currentState;
    templateRootNode->currentState = nullptr;
    state->stop(toEnd);
  }
  CBaseNode::stopChildStates(toEnd);
}

// Always reports the event as handled.
bool CControlNode::OnEventStateEntered(CEventStateEntered* /*event*/) { return true; }

// Reports from the template root become a state-finished report for this control. Other
// completions matter only when the Press state ends a running press.
bool CControlNode::onStateCompleted(CEventNodeStateCompleted* event) {
  const NameId state = event->getStateName();
  if (templateRootNode && event->getNode() == templateRootNode) {
    // The template root counts as one participant, like a child's report.
    onEvent(PooledEvent<CEventNodeStateFinished>(templateRootNode, state).get());
    return true;
  }
  // Any other state, or a Press completion with no press running, is left to other handlers.
  if (state != stateNames().press || !pressRunning) return false;

  // A scene acting on the press may let go of this control.
  grab();
  // pressRunning is cleared before the hover or press look is played. Otherwise showHoverState and
  // showPressedState would still refuse.
  pressRunning = false;
  showHoverPressState();
  CEventNodePressed* pressedEvent = new CEventNodePressed(this);
  if (!onEvent(pressedEvent)) sendEventToParent(SendMode::SelfThenParents, pressedEvent);
  pressedEvent->drop();
  drop();
  return true;
}

// When a node lacks Press, it falls back to Focus, then Normal.
void CControlNode::showPressState() { playState(stateNames().press, &CControlNode::fallbackState); }

// The Pressed flag wins over hover. Example: not pressed, hovered and focused plays FocusHover, or
// NormalHover where a node lacks it.
void CControlNode::showHoverPressState() {
  const SControlStateNames& n = stateNames();
  NameId state;
  if (pressed)
    state = n.pressed;
  else if (hovered)
    state = focused ? n.focusHover : n.normalHover;
  else
    state = focused ? n.focusKillHover : n.normalKillHover;
  playState(state, &CControlNode::fallbackState);
}

// Pressed is shown only while no Press animation runs, so a running press is not cut short.
void CControlNode::showPressedState() {
  if (pressed && !pressRunning) playState(stateNames().pressed, &CControlNode::fallbackState);
}

// A disabled control or a running press keeps its current look. Example: leaving while pressed
// plays KillPressed, which falls back to Focus, then Normal.
void CControlNode::showHoverState() {
  if (!enabled || pressRunning) return;
  const SControlStateNames& n = stateNames();
  NameId state;
  if (hovered)
    state = pressed ? n.pressed : focused ? n.focusHover : n.normalHover;
  else
    state = pressed ? n.killPressed : focused ? n.focusKillHover : n.normalKillHover;
  playState(state, &CControlNode::fallbackState);
}

// Disabled wins over everything. When enabled, pressed or pressing, the look is left alone.
// Unfocused and not hovered plays KillFocus, which falls back to Normal.
void CControlNode::showFocusState() {
  const SControlStateNames& n = stateNames();
  NameId state;
  if (!enabled)
    state = focused ? n.focusDisable : n.normalDisable;
  else if (pressRunning || pressed)
    return;
  else if (focused)
    state = hovered ? n.focusHover : n.focus;
  else
    state = hovered ? n.normalHover : n.killFocus;
  playState(state, &CControlNode::fallbackState);
}

// The focus state covers the enabled, focus and hover flags together, so it serves as the general
// refresh.
void CControlNode::refreshVisualState() { showFocusState(); }

// --- plain setters ---

void CControlNode::setEnabled(bool value) {
  // The hover and press flags are kept, only the look changes.
  enabled = value;
  refreshVisualState();
}

void CControlNode::setHoverTrack(bool value) { hoverTrack = value; }

// Out-of-range modes leave the current one. Example: a property value of -1 cast to u32 is
// 4294967295, which is above 3 and ignored.
void CControlNode::setPressMode(u32 mode) {
  if (mode <= ControlPressMode::OnDownAndUp) pressMode = mode;
}

// Consumes the caller's reference: callers pass a freshly created event and must not release it
// themselves.
void CControlNode::queueNotify(IEvent* event) {
  queueEvent(this, SendMode::SelfThenParents, event);
  event->drop();
}

// --- hover ---

bool CControlNode::isUnderPoint(s32 x, s32 y) {
  // Screen coordinates are tested at z 0 through getNodeAt.
  return getNodeAt(vector3df(static_cast<f32>(x), static_cast<f32>(y), 0.0f)) != nullptr;
}

// With tracking off, moves are ignored and the hovered flag keeps its value. A move counts as
// handled only when the pointer is over the control.
bool CControlNode::OnEventMouseInputMove(CEventMouseInputMove* event) {
  if (!hoverTrack) return false;
  const bool over = isUnderPoint(event->getX(), event->getY());
  setHovered(over);
  return over;
}

// Unchanged values return early, so enter and leave notifications are never duplicated.
void CControlNode::setHovered(bool value) {
  if (hovered == value) return;
  hovered = value;
  if (value) {
    CEventNodeHover* hover = new CEventNodeHover(nullptr, this);
    sendEventToParent(SendMode::SelfThenParents, hover);
    hover->drop();
    queueNotify(new CEventNodeHoverNotify(nullptr, this));
    if (isFocusOnHover) setFocused(true);
  } else {
    queueNotify(new CEventNodeUnhoverNotify(this, nullptr));
  }
  showHoverState();
}

// Always reports the event as handled.
bool CControlNode::OnEventNodeHover(CEventNodeHover* event) {
  CBaseNode* to = event->getTo();
  if (to == this) {
    setHovered(true);
    return true;
  }
  // A hovered descendant makes this control hovered too, whatever its own hover tracking.
  if (to && to->isInSubtreeOf(this)) {
    setHovered(true);
    // Only the new target's branch stays hovered.
    CEventNodeUnhover* unhover = new CEventNodeUnhover(nullptr, to);
    sendEventToChildren(SendMode::Self, unhover);
    unhover->drop();
  }
  return true;
}

// The event's own target ignores it. Others act only when the event comes from this control or
// from no node.
bool CControlNode::OnEventNodeUnhover(CEventNodeUnhover* event) {
  if (event->getTo() != this && (event->getFrom() == this || !event->getFrom())) setHovered(false);
  return false;
}

// --- press ---

void CControlNode::setPressed(bool value) {
  // As with hover, repeated values send no notification.
  if (pressed == value) return;
  pressed = value;
  if (value)
    queueNotify(new CEventNodePressNotify(nullptr, this));
  else
    queueNotify(new CEventNodeReleaseNotify(this, nullptr));
  showPressedState();
}

// A second press is refused while the Press state plays. pressed is cleared so the look after the
// press does not show Pressed. onStateCompleted ends the press.
bool CControlNode::press() {
  if (pressRunning) return false;
  pressRunning = true;
  pressed = false;
  queueNotify(new CEventNodeClickNotify(this));
  showPressState();
  return true;
}

// Example by mode. Mode 0 marks pressed and focuses without firing. Modes 1 and 3 also fire. Mode
// 2 only claims the down.
bool CControlNode::OnEventMouseInputLMouseDown(CEventMouseInputLMouseDown* event) {
  if (!enabled || !isUnderPoint(event->getX(), event->getY())) return false;
  // Mode 2 waits for the button up, but the down is still ours.
  if (pressMode == ControlPressMode::OnUpOnly) return true;
  // While a press runs, the Pressed flag is not raised again.
  if (!pressRunning) setPressed(true);
  setFocused(true);
  if (pressMode != ControlPressMode::OnRelease) press();
  return true;
}

// Mode 1 leaves button up to others. A miss or a disabled control drops the pressed flag.
bool CControlNode::OnEventMouseInputLMouseUp(CEventMouseInputLMouseUp* event) {
  if (pressMode == ControlPressMode::OnDown) return false;
  if (!enabled || !isUnderPoint(event->getX(), event->getY())) {
    setPressed(false);
    return false;
  }
  // Mode 0 fires only if the matching down on this control left it pressed.
  if (pressMode == ControlPressMode::OnRelease) {
    if (pressed) press();
    return false;
  }
  // Modes 2 and 3 get here. In mode 3, press returns false when the down's press is still running.
  setPressed(true);
  setFocused(true);
  press();
  return true;
}

// Only the addressed target marks itself pressed, but the event counts as handled by any control
// that sees it.
bool CControlNode::OnEventNodePress(CEventNodePress* event) {
  if (event->getTo() == this) setPressed(true);
  return true;
}

// Mirrors unhover: the target ignores it, and others act only when it comes from this control or
// from no node.
bool CControlNode::OnEventNodeRelease(CEventNodeRelease* event) {
  if (event->getTo() != this && (event->getFrom() == this || !event->getFrom())) setPressed(false);
  return false;
}

// Queued, so the notification reaches this control and its parents after the current dispatch.
bool CControlNode::OnEventScenePress(CEventNodePressed* /*event*/) {
  queueNotify(new CEventNodePressedNotify(this));
  return true;
}

// Key release is never handled here.
bool CControlNode::OnEventKeyInputUp(CEventKeyInputUp* /*event*/) { return false; }

// --- walks ---

bool CControlNode::sendEventToChildren(u32 mode, IEvent* event) {
  // Only input events are held back. Other events still reach the children of a disabled or hidden
  // control.
  if ((!enabled || !visible) && event->isKindOf(EventTypeId::IEventGenericInput)) return false;
  // Handlers may add or remove children meanwhile: re-check the index and hold the child.
  for (u32 i = children.size(); i > 0;) {
    --i;
    if (i >= children.size()) continue;
    CBaseNode* child = children[i];
    if (!takesWalkedEvent(child, event)) continue;
    child->grab();
    const bool handled = child->sendEvent(mode, event);
    child->drop();
    if (handled) return true;
  }
  return false;
}

// With no parent, or a parent the mask test refuses, the event is reported as unhandled.
bool CControlNode::sendEventToParent(u32 mode, IEvent* event) {
  if (!parent || !takesWalkedEvent(parent, event)) return false;
  return parent->sendEvent(mode, event);
}

// --- property table ---

namespace {

template <NameId (CControlNode::*Get)() const, void (CControlNode::*Set)(NameId)>
void setNameProp(CControlNode& node, const PropertyHolder& value) {
  NameId id;
  propertyToNameId(id, value);
  (node.*Set)(id);
}
template <NameId (CControlNode::*Get)() const, void (CControlNode::*Set)(NameId)>
void getNameProp(PropertyHolder& out, const CControlNode& node) {
  makeNamePropertyString(out, (node.*Get)());
}

// Builds one property row from a getter and setter pair of name accessors.
template <NameId (CControlNode::*Get)() const, void (CControlNode::*Set)(NameId)>
PropertyDescriptor nameRow(const char* key) {
  return propertyDescriptor<CControlNode, setNameProp<Get, Set>, getNameProp<Get, Set>>(key);
}

void setEnabledProp(CControlNode& node, const PropertyHolder& value) { node.setEnabled(propertyToBool(value)); }
void getEnabledProp(PropertyHolder& out, const CControlNode& node) { makeBoolProperty(out, node.isEnabled()); }

// A negative value casts to a large u32 and is dropped by setPressMode.
void setPressModeProp(CControlNode& node, const PropertyHolder& value) {
  node.setPressMode(static_cast<u32>(propertyToInt(value)));
}
void getPressModeProp(PropertyHolder& out, const CControlNode& node) {
  makeIntProperty(out, static_cast<s32>(node.getPressMode()));
}

void setWantFocusProp(CControlNode& node, const PropertyHolder& value) { node.setWantFocus(propertyToBool(value)); }
void getWantFocusProp(PropertyHolder& out, const CControlNode& node) { makeBoolProperty(out, node.getWantFocus()); }

void setFocusOnHoverProp(CControlNode& node, const PropertyHolder& value) {
  node.setIsFocusOnHover(propertyToBool(value));
}
void getFocusOnHoverProp(PropertyHolder& out, const CControlNode& node) {
  makeBoolProperty(out, node.getIsFocusOnHover());
}

void setHoverTrackProp(CControlNode& node, const PropertyHolder& value) { node.setHoverTrack(propertyToBool(value)); }
void getHoverTrackProp(PropertyHolder& out, const CControlNode& node) { makeBoolProperty(out, node.getHoverTrack()); }

}  // namespace

// Built once. The base node's rows are followed by these. The rows go through the setters, so
// setting TemplateName applies the template and setting Enabled refreshes the look.
const array<PropertyDescriptor>& CControlNode::staticPropertyTable() {
  using C = CControlNode;
  static const array<PropertyDescriptor> table = extendPropertyTable<CBaseNode>({
      nameRow<&C::getDefaultFocusObject, &C::setDefaultFocusObject>("DefaultFocusObject"),
      nameRow<&C::getNavLeftObjectName, &C::setNavLeftObjectName>("NavLeftObjectName"),
      nameRow<&C::getNavRightObjectName, &C::setNavRightObjectName>("NavRightObjectName"),
      nameRow<&C::getNavDownObjectName, &C::setNavDownObjectName>("NavDownObjectName"),
      nameRow<&C::getNavUpObjectName, &C::setNavUpObjectName>("NavUpObjectName"),
      nameRow<&C::getTemplateName, &C::setTemplateName>("TemplateName"),
      propertyDescriptor<C, setEnabledProp, getEnabledProp>("Enabled"),
      propertyDescriptor<C, setPressModeProp, getPressModeProp>("PressMode"),
      propertyDescriptor<C, setWantFocusProp, getWantFocusProp>("WantFocus"),
      propertyDescriptor<C, setFocusOnHoverProp, getFocusOnHoverProp>("IsFocusOnHover"),
      propertyDescriptor<C, setHoverTrackProp, getHoverTrackProp>("HoverTrack"),
  });
  return table;
}

// --- serialisation ---

namespace {

// Unset names are not written. On load, a missing key leaves the field as it is.
void writeName(CPropertyCollection& collection, const char* key, NameId name) {
  if (name.getId() == -1) return;
  PropertyHolder value;
  makeNamePropertyString(value, name);
  collection.setProperty(key, value);
}

void writeBool(CPropertyCollection& collection, const char* key, bool flag) {
  PropertyHolder value;
  makeBoolProperty(value, flag);
  collection.setProperty(key, value);
}

void readName(const CPropertyCollection& collection, const char* key, NameId& out) {
  if (collection.hasProperty(key)) propertyToNameId(out, collection.getProperty(key));
}

}  // namespace

// Only values that differ from the constructor's defaults are written. The defaults are enabled,
// press mode 0, wanting focus, no focus on hover, and hover tracking on.
void CControlNode::serialize(CPropertyCollection& collection) {
  CBaseNode::serialize(collection);
  // The file calls the default focus "DefaultFocusObjectName", the property table does not.
  writeName(collection, "DefaultFocusObjectName", defaultFocusObject);
  writeName(collection, "NavLeftObjectName", navLeft);
  writeName(collection, "NavRightObjectName", navRight);
  writeName(collection, "NavDownObjectName", navDown);
  writeName(collection, "NavUpObjectName", navUp);
  writeName(collection, "TemplateName", templateName);
  if (!enabled) writeBool(collection, "Enabled", false);
  if (pressMode != ControlPressMode::OnRelease) {
    PropertyHolder value;
    makeIntProperty(value, static_cast<s32>(pressMode));
    collection.setProperty("PressMode", value);
  }
  if (!wantFocus) writeBool(collection, "WantFocus", false);
  if (isFocusOnHover) writeBool(collection, "IsFocusOnHover", true);
  if (!hoverTrack) writeBool(collection, "HoverTrack", false);
}

// The flags come first and the template last, so the look refreshed at the end of applyTemplate
// already reflects the loaded enabled state. Navigation names are stored without resolving them.
void CControlNode::deserialize(const CPropertyCollection& collection) {
  CBaseNode::deserialize(collection);
  readName(collection, "DefaultFocusObjectName", defaultFocusObject);
  readName(collection, "NavLeftObjectName", navLeft);
  readName(collection, "NavRightObjectName", navRight);
  readName(collection, "NavDownObjectName", navDown);
  readName(collection, "NavUpObjectName", navUp);
  if (collection.hasProperty("WantFocus")) wantFocus = propertyToBool(collection.getProperty("WantFocus"));
  if (collection.hasProperty("IsFocusOnHover"))
    isFocusOnHover = propertyToBool(collection.getProperty("IsFocusOnHover"));
  if (collection.hasProperty("HoverTrack")) hoverTrack = propertyToBool(collection.getProperty("HoverTrack"));
  if (collection.hasProperty("Enabled")) setEnabled(propertyToBool(collection.getProperty("Enabled")));
  // Text or any other kind reads as 0; ints above 3 are ignored.
  if (collection.hasProperty("PressMode"))
    setPressMode(static_cast<u32>(propertyToInt(collection.getProperty("PressMode"))));
  if (collection.hasProperty("TemplateName")) {
    propertyToNameId(templateName, collection.getProperty("TemplateName"));
    applyTemplate();
  }
}

}  // namespace quarl::scene
