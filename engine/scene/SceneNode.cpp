// The scene node: scene identity, the navigation calls it makes on its scene manager, and the
// link that lets the nodes of a scene run their states on the scene's task scheduler.
#include "engine/scene/SceneNode.h"

#include "engine/core/ContentManager.h"
#include "engine/core/Map.h"
#include "engine/scene/NodeEventQueue.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"

namespace quarl::scene {

namespace {

core::ITaskScheduler* taskSchedulerOfScene(CSceneNode* scene) { return scene ? scene->getTaskScheduler() : nullptr; }

// Nodes hold their scene as an incomplete class; this is where the conversion can be made. It is
// installed when this file is linked in, which any program that makes scenes does.
[[maybe_unused]] const bool schedulerOfSceneInstalled = (setSchedulerOfScene(&taskSchedulerOfScene), true);

}  // namespace

CSceneNode::CSceneNode(const ContentKey* key, CBaseNode* parent, CSceneManager* manager)
    : CControlNode(key, parent, manager), taskScheduler(nullptr), previousScene(nullptr) {}

CSceneNode::~CSceneNode() {}

const stringw& CSceneNode::staticTypeName() {
  static const stringw typeName(u"SceneNode");
  return typeName;
}

const stringw& CSceneNode::getTypeName() const { return staticTypeName(); }

const stringw& CSceneNode::getClassName() const {
  static const stringw className(u"SceneNode");
  return className;
}

s32 CSceneNode::getTypeId() const { return NodeClassId::Scene; }

bool CSceneNode::isKindOf(s32 classId) const { return classId == NodeClassId::Scene || CControlNode::isKindOf(classId); }

CBaseNode* CSceneNode::clone(CBaseNode* newParent, CSceneManager* manager) {
  if (!manager) manager = sceneManager;
  CSceneNode* copy = new CSceneNode(&getContentKey(), newParent, manager);
  copy->copyFrom(this, manager);
  copy->onLoaded();
  if (newParent) copy->drop();
  return copy;
}

bool CSceneNode::onStateCompleted(CEventNodeStateCompleted* event) {
  if (CControlNode::onStateCompleted(event)) return true;
  // The scene manager waits for this to end a transition, so it always travels up.
  return sendEventToParent(SendMode::SelfThenParents, event);
}

// --- navigation ---

CSceneNode* CSceneNode::navigateTo(const stringw& path, bool keep, NameId fromState, NameId toState) {
  if (path.empty()) return nullptr;
  IContentManager* contentManager = getContentManager();
  if (!contentManager) return nullptr;

  IContentObject* content = contentManager->getContent(ContentTypes::SceneNode, path, true);
  CBaseNode* node = contentToNode(content);
  if (!node) {
    if (content) content->drop();
    return nullptr;
  }
  CSceneNode* scene = castToSceneNode(node);
  if (!scene) {
    node->drop();
    return nullptr;
  }
  const bool accepted = navigateToNode(scene, keep, fromState, toState);
  // When accepted the scene manager holds the scene now.
  scene->drop();
  return accepted ? scene : nullptr;
}

bool CSceneNode::navigateToNode(CSceneNode* target, bool keep, NameId fromState, NameId toState) {
  if (!target || !sceneManager) return false;
  return sceneManager->navigateTo(sceneManager->getCurrentScene(), target, fromState, toState, keep);
}

bool CSceneNode::navigateBack(u32 steps, NameId fromState, NameId toState) {
  if (!sceneManager) return false;
  CSceneNode* target = previousScene;
  for (u32 i = 0; i < steps && target; ++i) target = target->previousScene;
  // The manager refuses a null target (a chain shorter than asked).
  return sceneManager->navigateBack(this, target, fromState, toState);
}

bool CSceneNode::navigateBackTo(CSceneNode* target, NameId fromState, NameId toState) {
  if (!sceneManager) return false;
  return sceneManager->navigateBack(this, target, fromState, toState);
}

bool CSceneNode::navigateBackToType(s32 typeId, NameId fromState, NameId toState) {
  for (CSceneNode* scene = previousScene; scene; scene = scene->previousScene) {
    if (scene->getTypeId() == typeId) return navigateBackTo(scene, fromState, toState);
  }
  return false;
}

CMessageBoxNode* CSceneNode::showMessageBox(const NameId* templateName, const array<stringw>* buttonTexts,
                                            const stringw* title, const stringw* body) {
  if (!sceneManager) return nullptr;
  return sceneManager->showMessageBox(this, templateName, buttonTexts, title, body);
}

void CSceneNode::abortState(NameId state) {
  if (CControlNode* root = getTemplateRoot()) {
    for (u32 i = 0; i < root->getChildCount(); ++i) root->getChild(i)->stopState(state, true);
  }
  for (u32 i = 0; i < getChildCount(); ++i) getChild(i)->stopState(state, true);
}

// --- state names ---

NameId CSceneNode::navToState() {
  static const NameId name(stringc("NavTo"));
  return name;
}

NameId CSceneNode::navFromState() {
  static const NameId name(stringc("NavFrom"));
  return name;
}

NameId CSceneNode::navBackToState() {
  static const NameId name(stringc("NavBackTo"));
  return name;
}

NameId CSceneNode::navBackFromState() {
  static const NameId name(stringc("NavBackFrom"));
  return name;
}

NameId& CSceneNode::fallbackState(NameId& out, NameId state) {
  static const struct Pairs {
    map<NameId, NameId> fallbacks;
    Pairs() {
      fallbacks.insert(navToState(), CControlNode::stateNames().normal);
      fallbacks.insert(navBackToState(), navToState());
      fallbacks.insert(navBackFromState(), navFromState());
    }
  } pairs;
  auto it = pairs.fallbacks.find(state);
  if (it.atEnd()) return CControlNode::fallbackState(out, state);
  out = it->getValue();
  return out;
}

}  // namespace quarl::scene
