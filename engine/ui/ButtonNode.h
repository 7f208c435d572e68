// The push button: a control whose label and picture live in the button and are pushed into
// the "Text" and "Image" children of whatever template it wears, so they survive template
// changes. Pressing, hover and focus are the control node's.
#pragma once

#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/scene/ControlNode.h"

namespace quarl::scene {

class SAtlasTexture;
class CTextNode;
class CSpriteNode;

class CButtonNode : public CControlNode {
public:
  QUARL_PROPERTY_TABLE

  CButtonNode(const ContentKey* key, CBaseNode* parent, CSceneManager* manager);
  // Drops the image and both child references.
  ~CButtonNode() override;

  static const stringw& staticTypeName();
  // The interned child names "Text" and "Image".
  static NameId textChildName();
  static NameId imageChildName();

  CBaseNode* clone(CBaseNode* newParent, CSceneManager* manager) override;
  const stringw& getTypeName() const override;
  const stringw& getClassName() const override;
  s32 getTypeId() const override;
  bool isKindOf(s32 classId) const override;
  void copyFrom(CBaseNode* source, CSceneManager* manager) override;
  // The control's handler first; unless it handled the event, the label is passed on again.
  bool OnEvent44(IEvent* event) override;
  // After the control's template step, finds the "Text" and "Image" children of the template
  // root (of the right kinds) and gives them the label and the picture.
  void applyTemplate() override;

  void serialize(CPropertyCollection& collection) override;
  void deserialize(const CPropertyCollection& collection) override;

  // Stores the label and passes it to the text child.
  void setText(const stringw& text);
  const stringw& getText() const { return text; }
  // Grabs a new picture; passes it to the image child even when unchanged.
  void setImage(SAtlasTexture* image);
  SAtlasTexture* getImage() const { return image; }

  CTextNode* getTextChild() const { return textChild; }
  CSpriteNode* getImageChild() const { return imageChild; }

private:
  stringw text;
  SAtlasTexture* image;
  CTextNode* textChild;
  CSpriteNode* imageChild;
};

template <typename T = CButtonNode>
T* castToButtonNode(CBaseNode* node) {
  return nodeCast<T>(node, NodeClassId::Button);
}

}  // namespace quarl::scene
