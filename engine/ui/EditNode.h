// The edit field: a control in which the player types a text. It keeps its own copy of the
// text, shows it through the "Text" text node of its control template and marks the insertion
// point with that node's child "Cursor". Typed characters pass an input mask and a maximum
// length; the arrows, Home, End, Backspace, Delete and Enter edit and move the cursor, and a
// press puts the cursor at the character under the pointer. Every edit the player makes is
// announced to the parent; setters announce nothing.
#pragma once

#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/scene/ControlNode.h"

namespace quarl::scene {

class CTextNode;

// The classes an input mask selects, one bit per mask letter.
namespace EditMaskFlag {
enum : s32 {
  All = -1,            // the empty mask: every character that is not a control
  Digit = 1,           // "0"
  Letter = 2,          // "A"
  Blank = 4,           // "S": space, tab, the other spaces
  LineBreak = 16,      // "R": carriage return and line feed
  Tab = 32,            // "T"
};
}  // namespace EditMaskFlag

class CEditNode : public CControlNode {
public:
  QUARL_PROPERTY_TABLE

  CEditNode(const ContentKey* key, CBaseNode* parent, CSceneManager* manager);
  // Drops the text and cursor parts.
  ~CEditNode() override;

  static const stringw& staticTypeName();
  static NameId textChildName();
  static NameId cursorChildName();
  // Keys are ignored for this long after the text was last set.
  static constexpr u32 kKeyDelay = 100;

  CBaseNode* clone(CBaseNode* newParent, CSceneManager* manager) override;
  const stringw& getTypeName() const override;
  const stringw& getClassName() const override;
  s32 getTypeId() const override;
  bool isKindOf(s32 classId) const override;
  // The text (through setText), the maximum length and the mask.
  void copyFrom(CBaseNode* source, CSceneManager* manager) override;
  // The cursor shows exactly while the field has the focus.
  void setFocused(bool value) override;
  // The control's template step, then the parts found again and the text handed to them.
  void applyTemplate() override;

  // Puts the cursor at the character under the press.
  bool OnEventMouseInputLMouseDown(CEventMouseInputLMouseDown* event) override;
  bool OnEventKeyInputDown(CEventKeyInputDown* event) override;

  void serialize(CPropertyCollection& collection) override;
  void deserialize(const CPropertyCollection& collection) override;

  const stringw& getText() const { return text; }
  // Shows the text with the cursor after its last character and starts the key delay; no event.
  void setText(const stringw& value);
  const stringc& getInputMask() const { return inputMask; }
  void setInputMask(const stringc& mask);
  s32 getMaskFlags() const { return maskFlags; }
  // -1 = no limit.
  s32 getMaxTextLength() const { return maxTextLength; }
  void setMaxTextLength(s32 value) { maxTextLength = value; }
  // Whether a typed character passes the mask. Controls pass only a mask that names them
  // ("R", "T", "S"); the empty mask takes every other non-zero character.
  bool acceptsCharacter(wchar c) const;

  s32 getCursorLine() const { return cursorLine; }
  s32 getCursorColumn() const { return cursorColumn; }
  CTextNode* getTextChild() const { return textChild; }
  CBaseNode* getCursorChild() const { return cursorChild; }

private:
  // Moves the cursor node to (cursorLine, cursorColumn) in the text child's coordinates.
  void placeCursor();
  // True while keys are held back after the text was last set.
  bool keysHeldBack() const;
  // Characters of the text child's line, 0 for a line it does not have.
  s32 lineLength(s32 line) const;
  s32 lastLine() const;
  // Text follows the text child's after a raw edit; the cursor is placed and the parent told.
  void finishEdit();

  CTextNode* textChild;
  CBaseNode* cursorChild;
  s32 cursorLine;
  s32 cursorColumn;
  u32 lastTextSetTime;
  stringw text;
  s32 maxTextLength;
  stringc inputMask;
  s32 maskFlags;
};

template <typename T = CEditNode>
T* castToEditNode(CBaseNode* node) {
  return nodeCast<T>(node, NodeClassId::Edit);
}

}  // namespace quarl::scene
