// The check box: a button whose completed presses toggle IsChecked. While checked its parts play
// a second family of visual states ("NormalCheck", "FocusCheck" ...) in place of the control's,
// and every toggle made by a press is announced to the parent.
#pragma once

#include "engine/core/Types.h"
#include "engine/ui/ButtonNode.h"

namespace quarl::scene {

// The checked visual states, interned once.
struct SCheckStateNames {
  NameId normalCheck;
  NameId focusCheck;
  NameId normalCheckDisable;
  NameId focusCheckDisable;
  NameId normalCheckHover;
  NameId normalCheckKillHover;
  NameId focusCheckHover;
  NameId focusCheckKillHover;
};

class CCheckBoxNode : public CButtonNode {
public:
  QUARL_PROPERTY_TABLE

  CCheckBoxNode(const ContentKey* key, CBaseNode* parent, CSceneManager* manager);
  ~CCheckBoxNode() override;

  static const stringw& staticTypeName();
  static const SCheckStateNames& checkStateNames();
  // The checked states' fallbacks; other states go to the control's resolver.
  static NameId& fallbackState(NameId& out, NameId requested);

  CBaseNode* clone(CBaseNode* newParent, CSceneManager* manager) override;
  const stringw& getTypeName() const override;
  const stringw& getClassName() const override;
  s32 getTypeId() const override;
  bool isKindOf(s32 classId) const override;
  // IsChecked too; the look is not refreshed.
  void copyFrom(CBaseNode* source, CSceneManager* manager) override;
  // The control's press, then the toggle and its event; false while a press is running.
  bool press() override;
  void applyTemplate() override;
  void showPressState() override;
  // A check box shows nothing while the button is held down.
  void showHoverPressState() override;
  void showPressedState() override;
  void showHoverState() override;
  void showFocusState() override;

  void serialize(CPropertyCollection& collection) override;
  void deserialize(const CPropertyCollection& collection) override;

  bool getIsChecked() const { return isChecked; }
  // Stores and shows the state; no event.
  void setIsChecked(bool value);

  // Plays the state that IsChecked, Enabled, focus and hover select.
  virtual void updateCheckState();

private:
  bool isChecked;
};

template <typename T = CCheckBoxNode>
T* castToCheckBoxNode(CBaseNode* node) {
  return nodeCast<T>(node, NodeClassId::CheckBox);
}

}  // namespace quarl::scene
