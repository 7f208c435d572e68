// Focus of controls: it spreads up the parent chain (every control ancestor of the focused
// control is focused too) and down to a default child, and the arrow keys move it between the
// children of a control by the navigation names of the child that has it.
#include "engine/scene/ControlNode.h"
#include "engine/scene/KeyCodes.h"

namespace quarl::scene {

bool CControlNode::takesWalkedEvent(CBaseNode* node, IEvent* event) {
  if (!node->acceptsEvent(event)) return false;
  if (!(event->getCategory() & EventCategory::KeyInput)) return true;
  CControlNode* control = castToControlNode(node);
  return !control || control->isFocused();
}

void CControlNode::setFocused(bool value) {
  if (value == focused || (value && !wantFocus)) return;
  focused = value;
  if (!value) {
    // Only the focused control takes key input.
    removeEventMask(EventCategory::KeyInput);
    queueNotify(new CEventNodeUnfocusNotify(this, nullptr));
    showFocusState();
    return;
  }

  addEventMask(EventCategory::KeyInput);
  // The first control ancestor records this control and takes focus itself.
  CEventNodeFocus* request = new CEventNodeFocus(nullptr, this);
  sendEventToParent(SendMode::SelfThenParents, request);
  request->drop();
  queueNotify(new CEventNodeFocusNotify(nullptr, this));
  if (!focusedChild || children.linear_search(focusedChild) < 0) focusDefaultChild();
  showFocusState();
}

void CControlNode::focusDefaultChild() {
  CEventNodeFocus* request = new CEventNodeFocus(nullptr, nullptr);
  bool handled = false;
  if (defaultFocusObject.getId() != -1) {
    if (CBaseNode* child = findChild(defaultFocusObject, 1)) {
      child->grab();
      handled = child->onEvent(request);
      child->drop();
    }
  }
  // Children from the last: without a default the last control child decides.
  if (!handled) sendEventToChildren(SendMode::Self, request);
  request->drop();
}

bool CControlNode::OnEventNodeFocus(CEventNodeFocus* event) {
  CBaseNode* to = event->getTo();
  if (!to || to == this) {
    setFocused(true);
    return true;
  }
  if (to->isInSubtreeOf(this)) {
    focusedChild = castToControlNode(to);
    setFocused(true);
    CEventNodeUnfocus* unfocus = new CEventNodeUnfocus(nullptr, to);
    sendEventToChildren(SendMode::Self, unfocus);
    unfocus->drop();
  }
  // Handled either way, so a request climbs no further than the first control ancestor.
  return true;
}

bool CControlNode::OnEventNodeUnfocus(CEventNodeUnfocus* event) {
  if (event->getTo() != this && (event->getFrom() == this || !event->getFrom())) setFocused(false);
  return false;
}

bool CControlNode::OnEventKeyInputDown(CEventKeyInputDown* event) {
  if (!focusedChild) return false;
  NameId targetName;
  switch (event->getKeyCode()) {
    case kKeyLeft:
      targetName = focusedChild->navLeft;
      break;
    case kKeyUp:
      targetName = focusedChild->navUp;
      break;
    case kKeyRight:
      targetName = focusedChild->navRight;
      break;
    case kKeyDown:
      targetName = focusedChild->navDown;
      break;
    default:
      return false;
  }
  if (targetName.getId() == -1) return false;
  CControlNode* target = castToControlNode(findChild(targetName, 1));
  if (!target || !target->wantFocus) return false;
  // The target's request makes this control record it and unfocus the old child.
  target->setFocused(true);
  return true;
}

void CControlNode::onNodeDetached(CBaseNode* subtreeRoot) {
  // The subtree is still alive here; afterwards the pointer may dangle.
  // A subtree that moved within this control is still here.
  if (focusedChild && focusedChild->isInSubtreeOf(subtreeRoot) && !subtreeRoot->isInSubtreeOf(this))
    focusedChild = nullptr;
  CBaseNode::onNodeDetached(subtreeRoot);
}

}  // namespace quarl::scene
