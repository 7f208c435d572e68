// A yes-or-no question over another scene: "YesButton" and "NoButton" under "Scene" take the
// focus under the pointer, and Escape answers no, going back to the scene below, which stays
// visible and arrives with "NoTransTo". What yes does is the question's own.
#pragma once

#include "game/scenes/BaseScene.h"

namespace game {

class GQuestionScene : public GBaseScene {
public:
  GQuestionScene(const quarl::ContentKey* key, quarl::scene::CBaseNode* parent, quarl::scene::CSceneManager* manager);

  // The way back answers no, which Escape takes; Enter does nothing.
  bool goBack() override;
  // Finds "Scene" and the two buttons again on every transition; handled when arriving.
  bool OnEventSceneTransitionStarted(quarl::CEventSceneTransitionStarted* event) override;
  // Focus follows the pointer over the two buttons.
  bool run(quarl::u32 elapsedMs) override;

  quarl::scene::CSceneNode* getSceneRoot() const { return sceneRoot; }
  const quarl::array<quarl::scene::CControlNode*>& getControls() const { return controls; }

private:
  void findAnswers();

  quarl::scene::CSceneNode* sceneRoot;
};

}  // namespace game
