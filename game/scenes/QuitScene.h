// The question before the program ends: YesButton quits, NoButton and Escape go back to the
// scene below, which stays visible underneath.
#pragma once

#include "game/scenes/QuestionScene.h"

namespace game {

class GQuitScene : public GQuestionScene {
public:
  GQuitScene(const quarl::ContentKey* key, quarl::scene::CBaseNode* parent, quarl::scene::CSceneManager* manager);

  static const quarl::stringw& staticTypeName();

  quarl::scene::CBaseNode* clone(quarl::scene::CBaseNode* newParent, quarl::scene::CSceneManager* manager) override;
  const quarl::stringw& getTypeName() const override;
  const quarl::stringw& getClassName() const override;
  quarl::s32 getTypeId() const override;
  bool isKindOf(quarl::s32 classId) const override;

  bool OnEventNodePressed(quarl::CEventNodePressedNotify* event) override;
};

}  // namespace game
