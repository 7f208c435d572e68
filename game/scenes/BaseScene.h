// The base of every game scene: an update task on the scene's own scheduler while it is shown,
// the scene events mapped to handlers the scenes override, the one rule for Escape (it takes a
// screen's way back) and Enter, a focus pass over a list of controls, and the click sound of
// buttons and list items.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Events.h"
#include "engine/core/Math.h"
#include "engine/core/String.h"
#include "engine/core/Task.h"
#include "engine/core/Types.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/SceneNode.h"

namespace game {

class GBaseScene : public quarl::scene::CSceneNode, public quarl::core::ITask {
public:
  QUARL_DECLARE_EVENT_MAP()

  GBaseScene(const quarl::ContentKey* key, quarl::scene::CBaseNode* parent, quarl::scene::CSceneManager* manager);
  // Leaves the scheduler before the scene part goes.
  ~GBaseScene() override;

  static const quarl::stringw& staticTypeName();

  quarl::scene::CBaseNode* clone(quarl::scene::CBaseNode* newParent, quarl::scene::CSceneManager* manager) override;
  const quarl::stringw& getTypeName() const override;
  const quarl::stringw& getClassName() const override;
  quarl::s32 getTypeId() const override;
  bool isKindOf(quarl::s32 classId) const override;

  // A scene never takes the pressed state, never reports itself pressed, and swallows the
  // mouse its children leave.
  bool OnEventNodePress(quarl::CEventNodePress* event) override;
  bool OnEventScenePress(quarl::CEventNodePressed* event) override;
  bool OnEventMouseInputMove(quarl::CEventMouseInputMove* event) override;
  bool OnEventMouseInputLMouseDown(quarl::CEventMouseInputLMouseDown* event) override;
  bool OnEventMouseInputLMouseUp(quarl::CEventMouseInputLMouseUp* event) override;
  // On its release, Escape takes the scene's way back (goBack) on every screen that has one;
  // Enter too where back navigation is on or the scene says Enter leaves it the same way.
  bool OnEventKeyInputUp(quarl::CEventKeyInputUp* event) override;
  // The scene's way back, which Escape takes. The base goes back to the scene below when back
  // navigation is on, and has none otherwise (false: the key is left unhandled). Scenes whose
  // way back is a button of their own do what that button does.
  virtual bool goBack();

  virtual bool OnEventSystemFlowClose(quarl::CEventSystemFlowClose* event);
  virtual bool OnEventSystemFlowActivate(quarl::CEventSystemFlowWindowActivate* event);
  virtual bool OnEventMessageBoxResult(quarl::CEventMessageBoxResult* event);
  // The scene being left detaches its update task; overrides call this first.
  virtual bool OnEventSceneTransitionStarted(quarl::CEventSceneTransitionStarted* event);
  // The arriving scene registers its update task; overrides call this first.
  virtual bool OnEventSceneTransitionFinished(quarl::CEventSceneTransitionFinished* event);
  virtual bool OnEventTabChanged(quarl::CEventTabChanged* event);
  virtual bool OnEventTabSelected(quarl::CEventTabSelected* event);
  // "ButtonClick" when the control whose press started is a button (back buttons and check
  // boxes included).
  virtual bool OnEventNodePressStarted(quarl::CEventNodeClickNotify* event);
  virtual bool OnEventNodePressed(quarl::CEventNodePressedNotify* event);
  virtual bool OnEventNodeHovered(quarl::CEventNodeHoverNotify* event);
  virtual bool OnEventNodeUnhovered(quarl::CEventNodeUnhoverNotify* event);
  virtual bool OnEventNodeFocused(quarl::CEventNodeFocusNotify* event);
  virtual bool OnEventNodeUnfocused(quarl::CEventNodeUnfocusNotify* event);
  virtual bool OnEventValueChanged(quarl::CEventValueChanged* event);
  // Every pressed list item clicks.
  virtual bool OnEventListItemPressed(quarl::CEventListItemPressed* event);
  virtual bool OnEventListItemHovered(quarl::CEventListItemHovered* event);
  virtual bool OnEventMouseInputLDoubleClick(quarl::IEvent* event);
  virtual bool OnEventMouseInputRMouseUp(quarl::CEventMouseInputRMouseUp* event);
  // Focuses each control of the list whose hit test finds a node at the point, unfocuses the
  // others.
  virtual void focusNodesUnderPoint(const quarl::array<quarl::scene::CControlNode*>& list, const quarl::vector3df& point);

  // The update task; the base does nothing and stays registered.
  bool run(quarl::u32 elapsedMs) override;

  // Replaces every scene of this scene's manager by the level loading scene; false, with
  // nothing changed, when the file does not load as one.
  bool showLoadingLevelScene();
  // The same with the intro scene, which gets the load mode and the scene to open after it;
  // the level layer's templates are dropped first.
  bool showIntroScene(quarl::s32 loadMode, const quarl::stringw& nextScene);

  bool isBackNavigationEnabled() const { return backNavigationEnabled; }

protected:
  // The scene file loaded through this scene's content manager when its root is a scene of the
  // class; one reference for the caller. Null, with nothing kept, otherwise.
  quarl::scene::CSceneNode* loadSceneOfClass(const quarl::stringw& path, quarl::s32 classId) const;
  // Where the pointer is, in the scene's coordinates; off every control without a cursor.
  virtual quarl::vector3df pointerPosition() const;

  // Appends a control to the control list, which holds a reference to it until the scene
  // goes. Null keeps its position empty (a name the scene file lacks); the focus pass skips it.
  void appendControl(quarl::scene::CControlNode* control);
  // Drops every listed control and empties the list.
  void releaseControls();

  bool backNavigationEnabled;
  // Enter takes the way back too: the screen's one answer is to leave.
  bool enterGoesBack;
  quarl::array<quarl::scene::CControlNode*> controls;
};

// Plays a sound by name through the installed sound player; nothing without one.
void playSceneSound(const quarl::NameId& name);
// The click every button press and list item press plays.
const quarl::NameId& buttonClickSound();

}  // namespace game
