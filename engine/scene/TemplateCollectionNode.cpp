// The template collection: its children by name, and copying a template into a node.
#include "engine/scene/TemplateCollectionNode.h"

#include "engine/core/ContentObject.h"

namespace quarl::scene {

CTemplateCollectionNode::CTemplateCollectionNode(const ContentKey* key, CBaseNode* parent, CSceneManager* manager)
    : CBaseNode(key, parent, manager) {
  // Every user of one collection file shares the one collection.
  setContentFlags(ContentFlags::Shared);
}

CTemplateCollectionNode::~CTemplateCollectionNode() {
  for (auto it = templates.begin(); !it.atEnd(); ++it) it->getValue()->drop();
  templates.clear();
}

const stringw& CTemplateCollectionNode::staticTypeName() {
  static const stringw typeName(u"TemplateCollectionNode");
  return typeName;
}

const stringw& CTemplateCollectionNode::getTypeName() const { return staticTypeName(); }

const stringw& CTemplateCollectionNode::getClassName() const {
  static const stringw className(u"TemplateCollectionNode");
  return className;
}

s32 CTemplateCollectionNode::getTypeId() const { return NodeClassId::TemplateCollection; }

bool CTemplateCollectionNode::isKindOf(s32 classId) const {
  return classId == NodeClassId::TemplateCollection || CBaseNode::isKindOf(classId);
}

CBaseNode* CTemplateCollectionNode::clone(CBaseNode* newParent, CSceneManager* manager) {
  if (!manager) manager = sceneManager;
  CTemplateCollectionNode* copy = new CTemplateCollectionNode(&getContentKey(), newParent, manager);
  copy->copyFrom(this, manager);
  // Fills the copy's map from its copied children.
  copy->onLoaded();
  if (newParent) copy->drop();
  return copy;
}

void CTemplateCollectionNode::onLoaded() {
  for (CBaseNode* child : children) {
    // A later child of a name already entered stays a child but is never found.
    if (templates.insert(child->getName(), child).inserted) child->grab();
  }
}

CBaseNode* CTemplateCollectionNode::findTemplate(NameId templateName) const {
  auto it = templates.find(templateName);
  return it.atEnd() ? nullptr : it->getValue();
}

bool CTemplateCollectionNode::addTemplate(CBaseNode* node) {
  if (!node) return false;
  if (!templates.insert(node->getName(), node).inserted) return false;
  node->grab();
  return true;
}

bool CTemplateCollectionNode::applyTemplate(NameId templateName, CBaseNode* target) {
  if (!target) return false;

  // Emptied first, so applying twice leaves one copy, not two.
  // By index: a stopped state's notice runs handlers that may change the children.
  for (u32 i = 0; i < target->getChildCount(); ++i) target->getChild(i)->stopAllStates(false);
  target->stopAllStates(false);
  target->removeAllChildren();
  target->removeAllStates();

  if (templateName.getId() == -1) return true;
  CBaseNode* templateNode = findTemplate(templateName);
  if (!templateNode) return false;

  // Children, states and size come from the template; the target keeps its name and place.
  templateNode->cloneChildrenAndStatesInto(target);
  target->setBounds(templateNode->getBounds());
  return true;
}

}  // namespace quarl::scene
