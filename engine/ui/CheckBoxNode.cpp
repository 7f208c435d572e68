// The check box node: toggling, the checked state family with its fallbacks, the property
// table and serialisation.
#include "engine/ui/CheckBoxNode.h"

#include "engine/core/PropertyData.h"

namespace quarl::scene {

namespace {

void setCheckedProperty(CCheckBoxNode& node, const PropertyHolder& v) { node.setIsChecked(propertyToBool(v)); }
void getCheckedProperty(PropertyHolder& out, const CCheckBoxNode& node) { makeBoolProperty(out, node.getIsChecked()); }

}  // namespace

CCheckBoxNode::CCheckBoxNode(const ContentKey* key, CBaseNode* parentNode, CSceneManager* manager)
    : CButtonNode(key, parentNode, manager), isChecked(false) {
  setIsFocusOnHover(true);
}

CCheckBoxNode::~CCheckBoxNode() {}

const stringw& CCheckBoxNode::staticTypeName() {
  static const stringw typeName(u"CheckBoxNode");
  return typeName;
}

// These are eight names for the checked states, built once on first call; the unchecked states
// come from the control's names.
const SCheckStateNames& CCheckBoxNode::checkStateNames() {
  static const SCheckStateNames names = {
      NameId(stringc("NormalCheck")),       NameId(stringc("FocusCheck")),
      NameId(stringc("NormalCheckDisable")), NameId(stringc("FocusCheckDisable")),
      NameId(stringc("NormalCheckHover")),  NameId(stringc("NormalCheckKillHover")),
      NameId(stringc("FocusCheckHover")),   NameId(stringc("FocusCheckKillHover")),
  };
  return names;
}

NameId& CCheckBoxNode::fallbackState(NameId& out, NameId requested) {
  struct Fallback {
    NameId requested;
    NameId instead;
  };
  const SCheckStateNames& n = checkStateNames();
  // The table is built once from those names, and each entry gives one step back. For example,
  // FocusCheckHover points to NormalCheckHover, whose own entry points to NormalCheck.
  static const Fallback table[] = {
      {n.focusCheck, n.normalCheck},
      {n.normalCheckDisable, n.normalCheck},
      {n.focusCheckDisable, n.focusCheck},
      {n.normalCheckHover, n.normalCheck},
      {n.normalCheckKillHover, n.normalCheck},
      {n.focusCheckHover, n.normalCheckHover},
      {n.focusCheckKillHover, n.focusCheck},
  };
  for (const Fallback& entry : table) {
    if (entry.requested == requested) {
      out = entry.instead;
      return out;
    }
  }
  // A name not in the table is left to the control's own fallback rules.
  return CControlNode::fallbackState(out, requested);
}

const stringw& CCheckBoxNode::getTypeName() const { return staticTypeName(); }
const stringw& CCheckBoxNode::getClassName() const { return staticTypeName(); }
s32 CCheckBoxNode::getTypeId() const { return NodeClassId::CheckBox; }
bool CCheckBoxNode::isKindOf(s32 classId) const {
  return classId == NodeClassId::CheckBox || CButtonNode::isKindOf(classId);
}

const array<PropertyDescriptor>& CCheckBoxNode::staticPropertyTable() {
  static const array<PropertyDescriptor> table = extendPropertyTable<CButtonNode>({
      propertyDescriptor<CCheckBoxNode, setCheckedProperty, getCheckedProperty>("IsChecked"),
  });
  return table;
}

CBaseNode* CCheckBoxNode::clone(CBaseNode* newParent, CSceneManager* manager) {
  if (!manager) manager = sceneManager;
  CCheckBoxNode* copy = new CCheckBoxNode(&getContentKey(), newParent, manager);
  copy->copyFrom(this, manager);
  copy->onLoaded();
  if (newParent) copy->drop();
  return copy;
}

void CCheckBoxNode::copyFrom(CBaseNode* source, CSceneManager* manager) {
  CButtonNode::copyFrom(source, manager);
  // Only the checked flag is added; the shown state is not replayed here.
  if (CCheckBoxNode* other = castToCheckBoxNode(source)) isChecked = other->isChecked;
}

void CCheckBoxNode::setIsChecked(bool value) {
  isChecked = value;
  updateCheckState();
}

void CCheckBoxNode::updateCheckState() {
  const SControlStateNames& c = stateNames();
  const SCheckStateNames& k = checkStateNames();
  NameId state;
  // Disabled wins over focus, and focus over hover. Example: checked, enabled, focused and not
  // hovered gives FocusCheck; unchecked, disabled and focused gives the control's focus-disable
  // state.
  if (isChecked) {
    if (!enabled)
      state = focused ? k.focusCheckDisable : k.normalCheckDisable;
    else if (focused)
      state = hovered ? k.focusCheckHover : k.focusCheck;
    else
      state = hovered ? k.normalCheckHover : k.normalCheck;
  } else {
    if (!enabled)
      state = focused ? c.focusDisable : c.normalDisable;
    else if (focused)
      state = hovered ? c.focusHover : c.focus;
    else
      state = hovered ? c.normalHover : c.normal;
  }
  // Passing the fallback lets a template without checked states still show a related one.
  playState(state, &CCheckBoxNode::fallbackState);
}

bool CCheckBoxNode::press() {
  // If the base press fails, nothing toggles and false is returned.
  if (!CButtonNode::press()) return false;
  isChecked = !isChecked;
  updateCheckState();
  CEventValueChanged* changed = new CEventValueChanged(this);
  // The value-changed event goes to this node and then up through its parents. This function's own
  // reference is released once the event is queued.
  queueEventToParent(SendMode::SelfThenParents, changed);
  changed->drop();
  return true;
}

void CCheckBoxNode::applyTemplate() {
  if (!sceneManager) return;
  CButtonNode::applyTemplate();
  // The state is replayed after the template step so the new template shows the current check
  // state.
  updateCheckState();
}

// The press state is the same whether the box is checked or not.
void CCheckBoxNode::showPressState() { playState(stateNames().press, &CCheckBoxNode::fallbackState); }

// These are empty overrides, so no state is played for a hover-press or for the pressed moment.
void CCheckBoxNode::showHoverPressState() {}

void CCheckBoxNode::showPressedState() {}

void CCheckBoxNode::showHoverState() {
  // A disabled box ignores hover changes.
  if (!enabled) return;
  const SControlStateNames& c = stateNames();
  const SCheckStateNames& k = checkStateNames();
  NameId state;
  // Example: checked, unfocused and the pointer leaving gives NormalCheckKillHover, whose table
  // entry falls back to NormalCheck.
  if (hovered)
    state = isChecked ? (focused ? k.focusCheckHover : k.normalCheckHover) : (focused ? c.focusHover : c.normalHover);
  else
    state = isChecked ? (focused ? k.focusCheckKillHover : k.normalCheckKillHover)
                      : (focused ? c.focusKillHover : c.normalKillHover);
  playState(state, &CCheckBoxNode::fallbackState);
}

// Focus changes recompute the whole state, so the check mark survives them.
void CCheckBoxNode::showFocusState() { updateCheckState(); }

void CCheckBoxNode::serialize(CPropertyCollection& collection) {
  CButtonNode::serialize(collection);
  // Only true is written, matching the constructor's unchecked default.
  if (isChecked) collection.setBool("IsChecked", true);
}

void CCheckBoxNode::deserialize(const CPropertyCollection& collection) {
  CButtonNode::deserialize(collection);
  if (collection.hasProperty("IsChecked")) {
    // The state is replayed only when the key is present.
    isChecked = propertyToBool(collection.getProperty("IsChecked"));
    updateCheckState();
  }
}

}  // namespace quarl::scene
