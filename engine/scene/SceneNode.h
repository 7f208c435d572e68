// The root node of a scene: a control that the scene manager shows, stacks and animates in and
// out. It keeps the task scheduler its nodes' states run on while it is shown, the scene it was
// opened over, and offers the navigation with which one scene opens another or goes back.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/NameRegistry.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/scene/ControlNode.h"

namespace quarl::core {
class ITaskScheduler;
}  // namespace quarl::core

namespace quarl::scene {

class CMessageBoxNode;

class CSceneNode : public CControlNode {
public:
  CSceneNode(const ContentKey* key, CBaseNode* parent, CSceneManager* manager);
  ~CSceneNode() override;

  CBaseNode* clone(CBaseNode* newParent, CSceneManager* manager) override;
  const stringw& getTypeName() const override;
  const stringw& getClassName() const override;
  s32 getTypeId() const override;
  bool isKindOf(s32 classId) const override;

  // What the control does not handle goes up to the parent (the scene manager, which ends a
  // transition with it) whatever BubbleAnimStateEvents says.
  bool onStateCompleted(CEventNodeStateCompleted* event) override;

  // --- navigation; a state of -1 lets the scene manager pick its default ---

  // Loads the scene file (relative to the current search path) through this node's content
  // manager and navigates to it. The new scene, or null when nothing loads, the file's root is
  // not a scene or the manager refuses.
  CSceneNode* navigateTo(const stringw& path, bool keep = false, NameId fromState = NameId(),
                         NameId toState = NameId());
  // keep leaves this scene visible under the new one. False without target or scene manager.
  bool navigateToNode(CSceneNode* target, bool keep = false, NameId fromState = NameId(), NameId toState = NameId());
  // Back to the scene steps links below the previous one (0: the scene directly under this).
  bool navigateBack(u32 steps = 0, NameId fromState = NameId(), NameId toState = NameId());
  bool navigateBackTo(CSceneNode* target, NameId fromState = NameId(), NameId toState = NameId());
  // Back to the nearest scene below whose getTypeId is typeId; false when there is none.
  bool navigateBackToType(s32 typeId, NameId fromState = NameId(), NameId toState = NameId());

  // Opens a message box over this scene; null without a scene manager.
  CMessageBoxNode* showMessageBox(const NameId* templateName, const array<stringw>* buttonTexts,
                                  const stringw* title, const stringw* body);

  // Stops the state with toEnd on every child of the template root and of the scene, so that
  // key-frame animations jump to their end. Used on a scene interrupted in a transition.
  void abortState(NameId state);

  // --- set by the scene manager ---

  CSceneNode* getPreviousScene() const { return previousScene; }
  void setPreviousScene(CSceneNode* scene) { previousScene = scene; }
  core::ITaskScheduler* getTaskScheduler() const { return taskScheduler; }
  void setTaskScheduler(core::ITaskScheduler* scheduler) { taskScheduler = scheduler; }

  // State resolver: "NavTo" -> "Normal", "NavBackTo" -> "NavTo", "NavBackFrom" -> "NavFrom";
  // other names go to the control's resolver.
  static NameId& fallbackState(NameId& out, NameId state);

  // The navigation state names, interned on first use.
  static NameId navToState();
  static NameId navFromState();
  static NameId navBackToState();
  static NameId navBackFromState();

  static const stringw& staticTypeName();

private:
  // Not owned: the scene manager creates it while the scene is shown.
  core::ITaskScheduler* taskScheduler;
  // Not a reference.
  CSceneNode* previousScene;
};

}  // namespace quarl::scene
