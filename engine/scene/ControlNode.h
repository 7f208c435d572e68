// The node that reacts to the player: hover, press and focus, arrow-key navigation between its
// children, twelve visual states played on its children, and a look copied from a shared
// template into a hidden template root. Every interactive node, scenes included, derives from it.
#pragma once

#include "engine/core/Events.h"
#include "engine/core/NameRegistry.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/scene/BaseNode.h"

namespace quarl::scene {

// When a press fires (CControlNode::setPressMode).
namespace ControlPressMode {
enum : u32 {
  OnRelease = 0,    // button down holds the press, button up on the control fires it
  OnDown = 1,       // button down holds and fires at once
  OnUpOnly = 2,     // only a button up on the control holds and fires
  OnDownAndUp = 3,  // fires on button down, and tries again on button up
};
}  // namespace ControlPressMode

// The visual state names a control plays, interned once.
struct SControlStateNames {
  NameId normal;
  NameId focus;
  NameId killFocus;
  NameId normalDisable;
  NameId focusDisable;
  NameId pressed;
  NameId killPressed;
  NameId press;
  NameId normalHover;
  NameId normalKillHover;
  NameId focusHover;
  NameId focusKillHover;
};

class CControlNode : public CBaseNode {
public:
  QUARL_PROPERTY_TABLE
  QUARL_DECLARE_EVENT_MAP()

  CControlNode(const ContentKey* key, CBaseNode* parent, CSceneManager* manager);
  // Drops the template root.
  ~CControlNode() override;

  static const SControlStateNames& stateNames();
  // The visual state tried when a node lacks the requested one; -1 when there is none. Applied
  // repeatedly, so "FocusKillHover" ends at "Normal" through "Focus".
  static NameId& fallbackState(NameId& out, NameId requested);
  static const stringw& staticTypeName();

  // --- base node parts ---

  CBaseNode* clone(CBaseNode* newParent, CSceneManager* manager) override;
  const stringw& getTypeName() const override;
  const stringw& getClassName() const override;
  s32 getTypeId() const override;
  bool isKindOf(s32 classId) const override;

  // The template root's items come before the children's.
  void collectRenderItems(array<SRenderItem>& items) override;
  void render(video::IVideoDriver* driver, u32 flag) override;
  // The control's own hit area is its template copy.
  bool hitTest(const vector3df& point) override;

  // The template root takes part when it has children.
  void playState(NameId state, StateResolver resolver) override;
  void stopChildStates(bool toEnd) override;
  void updateWorldTransform() override;
  void updateWorldColor() override;
  // Copies the control fields and the template root's content without applying the template.
  void copyFrom(CBaseNode* source, CSceneManager* manager) override;

  bool OnEventSceneManagerAttached(CEventSceneAttached* event) override;
  bool OnEventTemplateCollectionChanged(CEventTemplateCollectionChanged* event) override;
  // Forwards into the template root.
  bool OnEvent44(IEvent* event) override;
  bool OnEventStateEntered(CEventStateEntered* event) override;
  bool onStateCompleted(CEventNodeStateCompleted* event) override;

  // A disabled or hidden control keeps input from its children. The template root never gets
  // input: it is not among the children.
  bool sendEventToChildren(u32 mode, IEvent* event) override;
  // The base node's rule, with key input skipping an unfocused control parent.
  bool sendEventToParent(u32 mode, IEvent* event) override;

  void serialize(CPropertyCollection& collection) override;
  void deserialize(const CPropertyCollection& collection) override;

  // Forgets the focused child when it leaves the tree, so it is never read once released.
  void onNodeDetached(CBaseNode* subtreeRoot) override;

  // --- control operations ---

  virtual void setFocused(bool value);
  // Refreshes the look also when the value is unchanged.
  virtual void setEnabled(bool value);
  virtual void setHoverTrack(bool value);
  virtual void setHovered(bool value);
  virtual void setPressed(bool value);
  // Fires a press; false while one is running.
  virtual bool press();
  // Rebuilds the template root from the scene manager's template collection.
  virtual void applyTemplate();
  virtual void showPressState();
  virtual void showHoverPressState();
  virtual void showPressedState();
  virtual void showHoverState();
  virtual void showFocusState();
  virtual void refreshVisualState();
  virtual void focusDefaultChild();

  // --- event handlers of the control's map ---

  virtual bool OnEventNodeHover(CEventNodeHover* event);
  virtual bool OnEventNodeUnhover(CEventNodeUnhover* event);
  virtual bool OnEventNodeFocus(CEventNodeFocus* event);
  virtual bool OnEventNodeUnfocus(CEventNodeUnfocus* event);
  virtual bool OnEventNodePress(CEventNodePress* event);
  virtual bool OnEventNodeRelease(CEventNodeRelease* event);
  // A completed press (66): queues the notification (67) scenes act on.
  virtual bool OnEventScenePress(CEventNodePressed* event);
  virtual bool OnEventMouseInputMove(CEventMouseInputMove* event);
  virtual bool OnEventMouseInputLMouseDown(CEventMouseInputLMouseDown* event);
  virtual bool OnEventMouseInputLMouseUp(CEventMouseInputLMouseUp* event);
  virtual bool OnEventKeyInputDown(CEventKeyInputDown* event);
  virtual bool OnEventKeyInputUp(CEventKeyInputUp* event);

  // --- accessors ---

  NameId getTemplateName() const { return templateName; }
  // Stores the name and applies the template.
  void setTemplateName(NameId name);
  // The name's text; empty for no name.
  stringc getTemplateNameText() const;
  CControlNode* getTemplateRoot() const { return templateRootNode; }

  u32 getPressMode() const { return pressMode; }
  // Values above 3 are ignored.
  void setPressMode(u32 mode);

  bool isEnabled() const { return enabled; }
  bool isFocused() const { return focused; }
  bool isHovered() const { return hovered; }
  bool isPressed() const { return pressed; }
  bool isPressRunning() const { return pressRunning; }
  bool getHoverTrack() const { return hoverTrack; }
  bool getWantFocus() const { return wantFocus; }
  void setWantFocus(bool value) { wantFocus = value; }
  bool getIsFocusOnHover() const { return isFocusOnHover; }
  void setIsFocusOnHover(bool value) { isFocusOnHover = value; }
  // The descendant that last took focus below this control; null when none or removed.
  CControlNode* getFocusedChild() const { return focusedChild; }

  NameId getDefaultFocusObject() const { return defaultFocusObject; }
  void setDefaultFocusObject(NameId name) { defaultFocusObject = name; }
  NameId getNavLeftObjectName() const { return navLeft; }
  NameId getNavRightObjectName() const { return navRight; }
  NameId getNavDownObjectName() const { return navDown; }
  NameId getNavUpObjectName() const { return navUp; }
  void setNavLeftObjectName(NameId name) { navLeft = name; }
  void setNavRightObjectName(NameId name) { navRight = name; }
  void setNavDownObjectName(NameId name) { navDown = name; }
  void setNavUpObjectName(NameId name) { navUp = name; }

protected:
  // The mask test of a walk from one node to the next. A handler's mask can only gain
  // categories, so the key-input category stays once a control was focused; an unfocused
  // control is skipped here for key input as if its mask had lost it.
  static bool takesWalkedEvent(CBaseNode* node, IEvent* event);
  // Whether the point falls on the control: the same test as hover and press use.
  bool isUnderPoint(s32 x, s32 y);
  // Creates the empty template root attached to this control.
  void createTemplateRoot();
  void dropTemplateRoot();
  // Queues a notification to this control, bubbling up from it.
  void queueNotify(IEvent* event);

  NameId defaultFocusObject;
  NameId navLeft;
  NameId navRight;
  NameId navDown;
  NameId navUp;
  NameId templateName;
  // One reference; its parent pointer is this control but it is not among the children.
  CControlNode* templateRootNode;
  // Plain pointer, cleared when the node leaves this subtree.
  CControlNode* focusedChild;
  bool wantFocus;
  bool focused;
  bool enabled;
  bool hoverTrack;
  bool hovered;
  bool isFocusOnHover;
  bool pressed;
  bool pressRunning;
  u32 pressMode;
};

}  // namespace quarl::scene
