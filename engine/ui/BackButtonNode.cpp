// The back button node.
#include "engine/ui/BackButtonNode.h"

#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneNode.h"

namespace quarl::scene {

// Only the press notification is mapped here; every other event goes through the button node's
// map.
QUARL_BEGIN_EVENT_MAP(CBackButtonNode, CButtonNode)
  QUARL_EVENT_ENTRY(CEventNodePressedNotify, onBackPressed)
QUARL_END_EVENT_MAP()

CBackButtonNode::CBackButtonNode(const ContentKey* key, CBaseNode* parentNode, CSceneManager* manager)
    : CButtonNode(key, parentNode, manager) {}

CBackButtonNode::~CBackButtonNode() {}

const stringw& CBackButtonNode::staticTypeName() {
  static const stringw typeName(u"BackButtonNode");
  return typeName;
}

const stringw& CBackButtonNode::getTypeName() const { return staticTypeName(); }
const stringw& CBackButtonNode::getClassName() const { return staticTypeName(); }
s32 CBackButtonNode::getTypeId() const { return NodeClassId::BackButton; }
bool CBackButtonNode::isKindOf(s32 classId) const {
  return classId == NodeClassId::BackButton || CButtonNode::isKindOf(classId);
}

// Without a new parent, the caller owns the copy's only reference. With a parent, the creation
// reference is dropped so the parent's children array holds the copy.
CBaseNode* CBackButtonNode::clone(CBaseNode* newParent, CSceneManager* manager) {
  if (!manager) manager = sceneManager;
  CBackButtonNode* copy = new CBackButtonNode(&getContentKey(), newParent, manager);
  copy->copyFrom(this, manager);
  // onLoaded runs after copyFrom so the copy finishes its load steps with the copied data already
  // in place.
  copy->onLoaded();
  if (newParent) copy->drop();
  return copy;
}

bool CBackButtonNode::onBackPressed(CEventNodePressedNotify* /*event*/) {
  // With no scene manager there is no scene to send back, and the press still goes on unhandled.
  if (!sceneManager) return false;
  // The top scene, wherever this button sits: only it takes input.
  if (CSceneNode* top = sceneManager->getCurrentScene())
    top->navigateBack(0, CSceneNode::navBackFromState(), CSceneNode::navBackToState());
  return false;
}

}  // namespace quarl::scene
