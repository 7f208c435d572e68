// The credits: what its scene file shows, and back to the scene below with the OK button or the
// release of Escape or Enter. The help and the full-screen notice are such panels too: their
// files name this class, so that they go back the same ways.
#pragma once

#include "game/scenes/BaseScene.h"

namespace game {

class GAuthorsScene : public GBaseScene {
public:
  GAuthorsScene(const quarl::ContentKey* key, quarl::scene::CBaseNode* parent, quarl::scene::CSceneManager* manager);
  ~GAuthorsScene() override;

  static const quarl::stringw& staticTypeName();

  quarl::scene::CBaseNode* clone(quarl::scene::CBaseNode* newParent, quarl::scene::CSceneManager* manager) override;
  const quarl::stringw& getTypeName() const override;
  const quarl::stringw& getClassName() const override;
  quarl::s32 getTypeId() const override;
  bool isKindOf(quarl::s32 classId) const override;
  // Lists "OkButton" under "Scene" for the focus pass.
  void onLoaded() override;

  // Back to the scene below, which arrives with its "NavBackToSlide" state: the OK button's way
  // back, which Escape and Enter take too, with or without an OK button.
  bool goBack() override;
  bool OnEventSceneTransitionStarted(quarl::CEventSceneTransitionStarted* event) override;
  bool OnEventNodePressed(quarl::CEventNodePressedNotify* event) override;

  // Focuses the OK button while the pointer is over it.
  bool run(quarl::u32 elapsedMs) override;

  quarl::scene::CControlNode* getOkButton() const { return okButton; }
  const quarl::array<quarl::scene::CControlNode*>& getControls() const { return controls; }

private:
  quarl::scene::CControlNode* okButton;
};

}  // namespace game
