// The message box: a small scene put over another to ask the player something. Its template
// gives it a "TitleText", a "BodyText" and the "Button" children; pressing button i closes the
// box, and once the box has left, the scene under it gets the result event with i.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/scene/SceneNode.h"

namespace quarl::scene {

class CTextNode;
class CButtonNode;

class CMessageBoxNode : public CSceneNode {
public:
  QUARL_DECLARE_EVENT_MAP()

  CMessageBoxNode(const ContentKey* key, CBaseNode* parent, CSceneManager* manager);
  ~CMessageBoxNode() override;

  static const stringw& staticTypeName();
  // The interned child names "TitleText", "BodyText" and "Button".
  static NameId titleChildName();
  static NameId bodyChildName();
  static NameId buttonChildName();

  CBaseNode* clone(CBaseNode* newParent, CSceneManager* manager) override;
  const stringw& getTypeName() const override;
  const stringw& getClassName() const override;
  s32 getTypeId() const override;
  bool isKindOf(s32 classId) const override;
  // After the control's template step, finds the text children and the buttons and gives them
  // the texts. Only with a scene manager.
  void applyTemplate() override;
  // The control's rule first; then each button in turn, since they live in the template root.
  bool sendEventToChildren(u32 mode, IEvent* event) override;

  // A press of button i: the result becomes i and the box navigates back. Other presses are
  // not handled.
  virtual bool onButtonPressed(CEventNodePressedNotify* event);

  void setTitle(const stringw& text);
  const stringw& getTitle() const { return title; }
  void setBody(const stringw& text);
  const stringw& getBody() const { return body; }
  // Caption i to button i; buttons beyond the captions get the empty text.
  void setButtonTexts(const array<stringw>& captions);
  const array<stringw>& getButtonTexts() const { return captions; }

  s32 getResult() const { return result; }
  const array<CButtonNode*>& getButtons() const { return buttons; }
  CTextNode* getTitleChild() const { return titleChild; }
  CTextNode* getBodyChild() const { return bodyChild; }

private:
  void releaseParts();
  void passTexts();

  s32 result;
  stringw title;
  stringw body;
  array<stringw> captions;
  CTextNode* titleChild;
  CTextNode* bodyChild;
  array<CButtonNode*> buttons;
};

// Lets the scene manager create and fill boxes; installed by installUIServices.
void installMessageBoxHooks();

}  // namespace quarl::scene
