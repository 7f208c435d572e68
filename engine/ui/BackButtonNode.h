// The back button: a button that, once pressed, sends the scene on top of its scene manager back
// to the scene under it, so a scene file offers the way back without code of its own.
#pragma once

#include "engine/ui/ButtonNode.h"

namespace quarl::scene {

class CBackButtonNode : public CButtonNode {
public:
  QUARL_DECLARE_EVENT_MAP()

  CBackButtonNode(const ContentKey* key, CBaseNode* parent, CSceneManager* manager);
  ~CBackButtonNode() override;

  static const stringw& staticTypeName();

  CBaseNode* clone(CBaseNode* newParent, CSceneManager* manager) override;
  const stringw& getTypeName() const override;
  const stringw& getClassName() const override;
  s32 getTypeId() const override;
  bool isKindOf(s32 classId) const override;

  // Its own completed press or one bubbling up from below: the top scene goes back one step.
  // Never handled, so the scene still sees the press.
  virtual bool onBackPressed(CEventNodePressedNotify* event);
};

template <typename T = CBackButtonNode>
T* castToBackButtonNode(CBaseNode* node) {
  return nodeCast<T>(node, NodeClassId::BackButton);
}

}  // namespace quarl::scene
