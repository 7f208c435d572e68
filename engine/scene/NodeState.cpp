// Node states: entering, finishing and stopping a state, its animator lists, and the "State"
// element of scene files.
#include "engine/scene/NodeState.h"

#include "engine/core/ContentKey.h"
#include "engine/core/EngineServices.h"
#include "engine/core/EventPool.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/IXMLWriter.h"
#include "engine/core/PropertyData.h"
#include "engine/core/TaskScheduler.h"
#include "engine/scene/Animator.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/XmlElementNames_internal.h"

namespace quarl::scene {

namespace {

// Node events from the animators, and the user category the state also listens to.
constexpr u32 kStateEventMask = EventCategory::Node | EventCategory::User;

const stringw& animatorElement() {
  static const stringw name(u"Animator");
  return name;
}
const stringw& startAnimatorElement() {
  static const stringw name(u"StartAnimator");
  return name;
}
const stringw& endAnimatorElement() {
  static const stringw name(u"EndAnimator");
  return name;
}

void setNameProperty(CNodeState& state, const PropertyHolder& value) {
  NameId id;
  propertyToNameId(id, value);
  state.setName(id);
}
void getNameProperty(PropertyHolder& out, const CNodeState& state) { makeNamePropertyString(out, state.getName()); }

}  // namespace

const array<PropertyDescriptor>& CNodeState::staticPropertyTable() {
  static const array<PropertyDescriptor> table = extendPropertyTable<IObjectWithProperties>({
      propertyDescriptor<CNodeState, setNameProperty, getNameProperty>("Name"),
  });
  return table;
}

QUARL_BEGIN_EVENT_MAP(CNodeState, IEventHandler)
  QUARL_EVENT_ENTRY_ID(EventTypeId::Reserved74, onEvent74)
  QUARL_EVENT_ENTRY(CEventAnimatorFinished, onAnimatorFinished)
QUARL_END_EVENT_MAP()

CNodeState::CNodeState(NameId stateName)
    : owner(nullptr), name(stateName), nextState(), enteredAs(), runningCount(0), endApplied(false) {
  addEventMask(kStateEventMask);
}

CNodeState::~CNodeState() { clearAnimators(); }

void CNodeState::setOwner(CBaseNode* node) {
  owner = node;
  for (CBaseAnimator* animator : animators) animator->setTarget(node);
  for (CBaseAnimator* animator : startAnimators) animator->setTarget(node);
  for (CBaseAnimator* animator : endAnimators) animator->setTarget(node);
}

// --- animators ---

CBaseAnimator* CNodeState::getAnimator(u32 index) const {
  return index < animators.size() ? animators[index] : nullptr;
}

void CNodeState::adopt(array<CBaseAnimator*>& list, CBaseAnimator* animator) {
  if (!animator) return;
  animator->grab();
  animator->setOwnerState(this);
  animator->setTarget(owner);
  list.push_back(animator);
}

void CNodeState::addAnimator(CBaseAnimator* animator) { adopt(animators, animator); }
void CNodeState::addStartAnimator(CBaseAnimator* animator) { adopt(startAnimators, animator); }
void CNodeState::addEndAnimator(CBaseAnimator* animator) { adopt(endAnimators, animator); }

bool CNodeState::removeAnimator(CBaseAnimator* animator) {
  if (!animator) return false;
  array<CBaseAnimator*>* lists[] = {&animators, &startAnimators, &endAnimators};
  for (array<CBaseAnimator*>* list : lists) {
    const s32 index = list->linear_search(animator);
    if (index < 0) continue;
    // The finish report reaches this state while it is still the owner state, so a running
    // state does not wait for an animator it no longer has.
    if (list == &animators) animator->stop(false, true);
    // Found again: the report may have changed the list.
    const s32 at = list->linear_search(animator);
    if (at >= 0) list->erase(static_cast<u32>(at));
    animator->setOwnerState(nullptr);
    animator->setTarget(nullptr);
    animator->drop();
    return true;
  }
  return false;
}

void CNodeState::releaseAll(array<CBaseAnimator*>& list) {
  for (CBaseAnimator* animator : list) {
    animator->setOwnerState(nullptr);
    animator->setTarget(nullptr);
    animator->drop();
  }
  list.clear();
}

void CNodeState::clearAnimators() {
  for (CBaseAnimator* animator : animators) animator->stop(false, false);
  releaseAll(animators);
  releaseAll(startAnimators);
  releaseAll(endAnimators);
}

CBaseAnimator* CNodeState::findIn(const array<CBaseAnimator*>& list, NameId animatorName) {
  for (CBaseAnimator* animator : list)
    if (animator->getName() == animatorName) return animator;
  return nullptr;
}

CBaseAnimator* CNodeState::findAnimator(NameId animatorName) const { return findIn(animators, animatorName); }
CBaseAnimator* CNodeState::findStartAnimator(NameId animatorName) const {
  return findIn(startAnimators, animatorName);
}
CBaseAnimator* CNodeState::findEndAnimator(NameId animatorName) const { return findIn(endAnimators, animatorName); }

// --- playing ---

void CNodeState::applyAll(const array<CBaseAnimator*>& list) {
  for (u32 i = 0; i < list.size(); ++i) list[i]->apply(0.0f, true);
}

void CNodeState::notifyLeft(bool aborted) {
  PooledEvent<CEventStateLeft> event(this, enteredAs, aborted);
  sendEventToParent(SendMode::Self, event.get());
}

void CNodeState::enter(core::ITaskScheduler* scheduler, NameId enteredAsName) {
  // The owner's handlers may release the state (a NextState chain, a state map cleared).
  grab();
  enteredAs = enteredAsName.getId() == -1 ? name : enteredAsName;

  {
    PooledEvent<CEventStateEntered> entered(this, enteredAs);
    sendEventToParent(SendMode::Self, entered.get());
  }

  endApplied = false;
  applyAll(startAnimators);
  applyAll(animators);

  if (!scheduler) {
    runningCount = 0;
  } else {
    runningCount = animators.size();
    for (u32 i = 0; i < animators.size(); ++i) animators[i]->start(scheduler);
    // Nothing to wait for: the state is over as soon as it began, and its end look is kept
    // for a later stop.
    if (runningCount == 0) notifyLeft(false);
  }
  drop();
}

void CNodeState::stop(bool toEnd) {
  grab();
  for (u32 i = 0; i < animators.size(); ++i) animators[i]->stop(toEnd, false);
  if (!endApplied) {
    endApplied = true;
    applyAll(endAnimators);
  }
  if (runningCount > 0) {
    runningCount = 0;
    notifyLeft(true);
  }
  drop();
}

bool CNodeState::onEvent74(IEvent* event) { return sendEventToParent(SendMode::Self, event); }

bool CNodeState::onAnimatorFinished(CEventAnimatorFinished* event) {
  grab();
  sendEventToParent(SendMode::Self, event);
  if (runningCount > 0 && --runningCount == 0) {
    // A looping animator reports each lap and keeps running, so the end look would be wrong.
    if (!event->isLooped()) {
      endApplied = true;
      applyAll(endAnimators);
    }
    notifyLeft(false);
  }
  drop();
  return false;
}

bool CNodeState::sendEventToParent(u32 mode, IEvent* event) {
  if (!owner || !owner->acceptsEvent(event)) return false;
  return owner->sendEvent(mode, event);
}

CNodeState* CNodeState::clone() const {
  CNodeState* copy = new CNodeState(name);
  copy->nextState = nextState;
  const array<CBaseAnimator*>* lists[] = {&animators, &startAnimators, &endAnimators};
  array<CBaseAnimator*>* copyLists[] = {&copy->animators, &copy->startAnimators, &copy->endAnimators};
  for (u32 l = 0; l < 3; ++l) {
    for (CBaseAnimator* animator : *lists[l]) {
      CBaseAnimator* animatorCopy = animator->clone();
      copy->adopt(*copyLists[l], animatorCopy);
      if (animatorCopy) animatorCopy->drop();
    }
  }
  return copy;
}

// --- scene files ---

void CNodeState::readXml(io::IXMLReader* reader, CSceneManager* /*manager*/, CBaseNode* /*ownerNode*/,
                         IContentManager* contentManager) {
  clearAnimators();
  if (!reader) return;
  // "<State Name=.../>" has no content and no end tag: reading on would take the next states.
  if (reader->getNodeType() == io::EXN_ELEMENT && reader->isEmptyElement() &&
      reader->getNodeName() == stateElement())
    return;

  const CNodeFactory* factory = EngineServices::get() ? EngineServices::get()->getNodeFactory() : nullptr;
  const ContentKey key(contentManager, stringw());
  const stringw typeAttribute(u"Type");
  const stringw nameAttribute(u"Name");

  while (reader->read()) {
    const io::XMLNodeType type = reader->getNodeType();
    if (type == io::EXN_ELEMENT_END) {
      if (reader->getNodeName() == stateElement()) break;
      continue;
    }
    if (type != io::EXN_ELEMENT) continue;

    const stringw& element = reader->getNodeName();
    array<CBaseAnimator*>* list = nullptr;
    if (element == animatorElement())
      list = &animators;
    else if (element == startAnimatorElement())
      list = &startAnimators;
    else if (element == endAnimatorElement())
      list = &endAnimators;
    if (!list || !factory) continue;

    // An unknown type leaves only this tag out; what is inside it is read as the state's own
    // content and ignored.
    CBaseAnimator* animator = factory->createAction(reader->getAttributeValue(typeAttribute), &key);
    if (!animator) continue;
    animator->setName(NameId(stringc(reader->getAttributeValue(nameAttribute))));
    // A copy: the reader's node name changes as the animator reads on.
    const stringw endElement(element);
    animator->readXml(reader, contentManager, endElement);
    adopt(*list, animator);
    animator->drop();
  }
}

void CNodeState::writeXml(io::IXMLWriter* writer, CSceneManager* /*manager*/,
                          IContentManager* /*contentManager*/) const {
  if (!writer) return;
  const stringw nameText(name.getName());
  if (nextState.getId() != -1) {
    const stringw nextText(nextState.getName());
    writer->writeElement(stateElement().c_str(), false, u"Name", nameText.c_str(), u"NextState", nextText.c_str());
  } else {
    writer->writeElement(stateElement().c_str(), false, u"Name", nameText.c_str());
  }
  writer->writeLineBreak();
  for (CBaseAnimator* animator : animators) animator->writeXml(writer, animatorElement());
  for (CBaseAnimator* animator : startAnimators) animator->writeXml(writer, startAnimatorElement());
  for (CBaseAnimator* animator : endAnimators) animator->writeXml(writer, endAnimatorElement());
  writer->writeClosingTag(stateElement().c_str());
  writer->writeLineBreak();
}

}  // namespace quarl::scene
