// The button node: the label and picture, their hand-over to the template's children, the
// property table and serialisation.
#include "engine/ui/ButtonNode.h"

#include "engine/content/AtlasTexture.h"
#include "engine/core/ContentPropertyData.h"
#include "engine/core/PropertyData.h"
#include "engine/ui/SpriteNode.h"
#include "engine/ui/TextNode.h"

namespace quarl::scene {

namespace {

// These adapt the property table to the accessors. Reading Image wraps the current picture in a
// new atlas property value.
void setTextProperty(CButtonNode& node, const PropertyHolder& value) { node.setText(propertyAsStringW(value)); }
void getTextProperty(PropertyHolder& out, const CButtonNode& node) { makeStringWProperty(out, node.getText()); }
void setImageProperty(CButtonNode& node, const PropertyHolder& value) { node.setImage(atlasFrameOfValue(value)); }
void getImageProperty(PropertyHolder& out, const CButtonNode& node) {
  out.reset(new CPropertyDataAtlasTexture(node.getImage()));
}

}  // namespace

CButtonNode::CButtonNode(const ContentKey* key, CBaseNode* parentNode, CSceneManager* manager)
    : CControlNode(key, parentNode, manager), image(nullptr), textChild(nullptr), imageChild(nullptr) {}

CButtonNode::~CButtonNode() {
  dropAndNull(image);
  dropAndNull(textChild);
  dropAndNull(imageChild);
}

const stringw& CButtonNode::staticTypeName() {
  static const stringw typeName(u"ButtonNode");
  return typeName;
}

NameId CButtonNode::textChildName() {
  static const NameId name(stringc("Text"));
  return name;
}

NameId CButtonNode::imageChildName() {
  static const NameId name(stringc("Image"));
  return name;
}

const stringw& CButtonNode::getTypeName() const { return staticTypeName(); }
const stringw& CButtonNode::getClassName() const { return staticTypeName(); }
s32 CButtonNode::getTypeId() const { return NodeClassId::Button; }
bool CButtonNode::isKindOf(s32 classId) const {
  return classId == NodeClassId::Button || CControlNode::isKindOf(classId);
}

const array<PropertyDescriptor>& CButtonNode::staticPropertyTable() {
  static const array<PropertyDescriptor> table = extendPropertyTable<CControlNode>({
      propertyDescriptor<CButtonNode, setTextProperty, getTextProperty>("Text"),
      propertyDescriptor<CButtonNode, setImageProperty, getImageProperty>("Image"),
  });
  return table;
}

CBaseNode* CButtonNode::clone(CBaseNode* newParent, CSceneManager* manager) {
  if (!manager) manager = sceneManager;
  CButtonNode* copy = new CButtonNode(&getContentKey(), newParent, manager);
  copy->copyFrom(this, manager);
  copy->onLoaded();
  // A given parent holds the copy, so the creation reference is dropped; without one the caller
  // owns the returned reference.
  if (newParent) copy->drop();
  return copy;
}

void CButtonNode::copyFrom(CBaseNode* source, CSceneManager* manager) {
  CControlNode::copyFrom(source, manager);
  // A source that is not a button has only its control part copied.
  CButtonNode* other = castToButtonNode(source);
  if (!other) return;
  text = other->text;
  // The label goes to the text child right away. setImage grabs the source's picture and pushes it
  // to the image child.
  if (textChild) textChild->setText(text);
  setImage(other->image);
}

void CButtonNode::setText(const stringw& value) {
  text = value;
  if (textChild) textChild->setText(text);
}

void CButtonNode::setImage(SAtlasTexture* value) {
  // Skipping an unchanged picture leaves its reference count as it was.
  if (value != image) holdReference(image, value);
  if (imageChild) imageChild->setAtlasTexture(image);
}

void CButtonNode::applyTemplate() {
  if (!sceneManager) return;
  // The control's template step runs first because it sets the template root the children are
  // looked up in.
  CControlNode::applyTemplate();
  dropAndNull(textChild);
  if (CControlNode* root = getTemplateRoot()) {
    // A child of the wrong kind casts to null, so the button then holds no text or image child.
    holdReference(textChild, castToTextNode(root->findChild(textChildName(), 1)));
    holdReference(imageChild, castToSpriteNode(root->findChild(imageChildName(), 1)));
  }
  // The stored label and picture are pushed to the new children. setImage(image) changes no
  // reference, since the value equals the current one.
  if (textChild) textChild->setText(text);
  setImage(image);
}

bool CButtonNode::OnEvent44(IEvent* event) {
  if (CControlNode::OnEvent44(event)) return true;
  if (textChild) textChild->setText(text);
  return false;
}

void CButtonNode::serialize(CPropertyCollection& collection) {
  CControlNode::serialize(collection);
  // An empty label and a null picture are left out. The picture is written through the property
  // getter, so the saved value has the same form as the Image property.
  if (!text.empty()) collection.setStringW("Text", text);
  if (image) {
    PropertyHolder value;
    getImageProperty(value, *this);
    collection.setProperty("Image", value);
  }
}

void CButtonNode::deserialize(const CPropertyCollection& collection) {
  CControlNode::deserialize(collection);
  // Missing keys leave the current label and picture as they are.
  if (collection.hasProperty("Text")) setText(propertyAsStringW(collection.getProperty("Text")));
  if (collection.hasProperty("Image")) setImage(atlasFrameOfValue(collection.getProperty("Image")));
}

}  // namespace quarl::scene
