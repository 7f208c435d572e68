// The question before the program ends: YesButton quits, NoButton and Escape go back to the
// scene below, which stays visible underneath.
#pragma once

#include "game/scenes/BaseScene.h"

namespace game {

class GQuitScene : public GBaseScene {
public:
  GQuitScene(const quarl::ContentKey* key, quarl::scene::CBaseNode* parent, quarl::scene::CSceneManager* manager);

  static const quarl::stringw& staticTypeName();

  quarl::scene::CBaseNode* clone(quarl::scene::CBaseNode* newParent, quarl::scene::CSceneManager* manager) override;
  const quarl::stringw& getTypeName() const override;
  const quarl::stringw& getClassName() const override;
  quarl::s32 getTypeId() const override;
  bool isKindOf(quarl::s32 classId) const override;

  // Escape answers no; Enter does nothing.
  bool OnEventKeyInputUp(quarl::CEventKeyInputUp* event) override;
  // Finds "Scene" and the two buttons again on every transition; handled when arriving.
  bool OnEventSceneTransitionStarted(quarl::CEventSceneTransitionStarted* event) override;
  bool OnEventNodePressed(quarl::CEventNodePressedNotify* event) override;
  // Focus follows the pointer over the two buttons.
  bool run(quarl::u32 elapsedMs) override;

  quarl::scene::CSceneNode* getSceneRoot() const { return sceneRoot; }
  const quarl::array<quarl::scene::CControlNode*>& getControls() const { return controls; }

private:
  void findAnswers();

  quarl::scene::CSceneNode* sceneRoot;
};

}  // namespace game
