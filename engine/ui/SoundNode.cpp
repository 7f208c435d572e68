/*
 * Plays a named sound cue while the node is visible and its Play flag is set, and stops it with an
 * optional fade-out. setSoundCueName, setPlay and collectRenderItems all lead into updatePlayback,
 * which starts an instance from the cue player only when none is held. The held instance is
 * grabbed when taken and released through releaseInstance. Because collectRenderItems calls
 * updatePlayback on every pass, a node that was hidden or lacked a scene manager when Play was set
 * starts playing on a later pass. Property-table and deserialize values go through the setters.
 */
#include "engine/ui/SoundNode.h"

#include "engine/core/PropertyCollection.h"
#include "engine/core/PropertyData.h"
#include "engine/scene/NodeFactory.h"

namespace quarl::scene {

namespace {

// Goes through setSoundCueName, so a different name stops the old instance.
void setCueNameProperty(CSoundNode& node, const PropertyHolder& value) {
  NameId id;
  propertyToNameId(id, value);
  node.setSoundCueName(id);
}
void getCueNameProperty(PropertyHolder& out, const CSoundNode& node) {
  makeNamePropertyString(out, node.getSoundCueName());
}
void setPlayProperty(CSoundNode& node, const PropertyHolder& value) { node.setPlay(propertyToBool(value)); }
void getPlayProperty(PropertyHolder& out, const CSoundNode& node) { makeBoolProperty(out, node.getPlay()); }
void setFadeOutProperty(CSoundNode& node, const PropertyHolder& value) { node.setFadeOutTime(propertyToInt(value)); }
void getFadeOutProperty(PropertyHolder& out, const CSoundNode& node) { makeIntProperty(out, node.getFadeOutTime()); }

}  // namespace

const array<PropertyDescriptor>& CSoundNode::staticPropertyTable() {
  static const array<PropertyDescriptor> table = extendPropertyTable<CBaseNode>({
      propertyDescriptor<CSoundNode, setCueNameProperty, getCueNameProperty>("SoundCueName"),
      propertyDescriptor<CSoundNode, setPlayProperty, getPlayProperty>("Play"),
      propertyDescriptor<CSoundNode, setFadeOutProperty, getFadeOutProperty>("FadeOutTime"),
  });
  return table;
}

CSoundNode::CSoundNode(const ContentKey* key, CBaseNode* parent, CSceneManager* manager)
    : CBaseNode(key, parent, manager), cueInstance(nullptr), play(false), fadeOutTime(0) {}

// Stops the instance with its fade before dropping the node's reference to it.
CSoundNode::~CSoundNode() {
  if (cueInstance) cueInstance->stop(fadeOutTime);
  releaseInstance();
}

const stringw& CSoundNode::staticTypeName() {
  static const stringw typeName(u"SoundNode");
  return typeName;
}

const stringw& CSoundNode::getTypeName() const { return staticTypeName(); }
const stringw& CSoundNode::getClassName() const { return staticTypeName(); }
s32 CSoundNode::getTypeId() const { return NodeClassId::Sound; }
// Answers only for its own id and the Base id.
bool CSoundNode::isKindOf(s32 classId) const { return classId == NodeClassId::Sound || classId == NodeClassId::Base; }

// The reference from new is dropped only when a parent was given; without one, the caller keeps
// it.
CBaseNode* CSoundNode::clone(CBaseNode* newParent, CSceneManager* manager) {
  if (!manager) manager = getSceneManager();
  auto* copy = new CSoundNode(&getContentKey(), newParent, manager);
  copy->copyFrom(this, manager);
  copy->onLoaded();
  if (newParent) copy->drop();
  return copy;
}

// The name and fade time are copied first, so setPlay, the last step, starts or stops with the
// copied values.
void CSoundNode::copyFrom(CBaseNode* source, CSceneManager* manager) {
  CBaseNode::copyFrom(source, manager);
  if (!source || !source->isKindOf(NodeClassId::Sound)) return;
  auto* other = static_cast<CSoundNode*>(source);
  soundCueName = other->soundCueName;
  fadeOutTime = other->fadeOutTime;
  setPlay(other->play);
}

// Drops the node's reference and nulls it without stopping playback, so callers stop the instance
// first when needed.
void CSoundNode::releaseInstance() {
  if (!cueInstance) return;
  cueInstance->drop();
  cueInstance = nullptr;
}

// The same name is a no-op and leaves the current instance playing. A new name stops the old
// instance with its fade, and updatePlayback can then start the new cue.
void CSoundNode::setSoundCueName(NameId name) {
  if (name == soundCueName) return;
  if (cueInstance) cueInstance->stop(fadeOutTime);
  releaseInstance();
  soundCueName = name;
  updatePlayback();
}

// updatePlayback runs first and can start a fresh instance. The rest handles an instance that was
// already held.
void CSoundNode::setPlay(bool value) {
  play = value;
  updatePlayback();
  if (!isVisible() || !cueInstance) return;
  if (!play) {
    cueInstance->stop(fadeOutTime);
    return;
  }
  // An instance reporting state 2 is left as it is.
  if (cueInstance->getState() == 2) return;
  // A finished or stopped instance is replaced by a new one of the same cue.
  ISoundCueInstance* restarted = cueInstance->play(0);
  // The new instance is grabbed before the old one is released. If play returns null, the node
  // holds none, and updatePlayback can start one on a later pass.
  if (restarted) restarted->grab();
  releaseInstance();
  cueInstance = restarted;
}

// Values below 1 become 0: -5 and 0 give 0, and 250 stays 250.
void CSoundNode::setFadeOutTime(s32 ms) { fadeOutTime = ms < 1 ? 0 : ms; }

// Returns without a scene manager or while hidden. A stop does not release the instance, so a
// later start comes through setPlay's restart rather than through here.
void CSoundNode::updatePlayback() {
  if (!getSceneManager() || !isVisible()) return;
  if (!play) {
    if (cueInstance) cueInstance->stop(fadeOutTime);
    return;
  }
  // An id of -1 starts nothing, and serialize omits it as well.
  if (soundCueName.getId() == -1 || cueInstance) return;
  ISoundCuePlayer* player = getSoundCuePlayer();
  if (!player) return;
  cueInstance = player->play(soundCueName, false, 0);
  if (cueInstance) cueInstance->grab();
}

// Adds no items of its own. It refreshes its transform, drives playback, then lets each child
// collect its items.
void CSoundNode::collectRenderItems(array<SRenderItem>& items) {
  if (!isVisible()) return;
  if (isTransformDirty()) refreshWorldTransform();
  if (isColorDirty()) updateWorldColor();
  updatePlayback();
  for (u32 i = 0; i < getChildCount(); ++i) getChild(i)->collectRenderItems(items);
}

void CSoundNode::serialize(CPropertyCollection& collection) {
  CBaseNode::serialize(collection);
  // One holder is reused for every field. Play is always written, even when false.
  PropertyHolder value;
  if (soundCueName.getId() != -1) {
    makeNamePropertyString(value, soundCueName);
    collection.setProperty("SoundCueName", value);
  }
  if (fadeOutTime != 0) {
    makeIntProperty(value, fadeOutTime);
    collection.setProperty("FadeOutTime", value);
  }
  makeBoolProperty(value, play);
  collection.setProperty("Play", value);
}

// Play is applied before the name, so the updatePlayback run by setSoundCueName can start the
// loaded cue. The fade time is read last, so a stop caused by the name change uses the previous
// fade.
void CSoundNode::deserialize(const CPropertyCollection& collection) {
  CBaseNode::deserialize(collection);
  if (collection.hasProperty("Play")) setPlay(propertyToBool(collection.getProperty("Play")));
  if (collection.hasProperty("SoundCueName")) {
    NameId id;
    propertyToNameId(id, collection.getProperty("SoundCueName"));
    setSoundCueName(id);
  }
  if (collection.hasProperty("FadeOutTime")) setFadeOutTime(propertyToInt(collection.getProperty("FadeOutTime")));
}

// Registers creation of CSoundNode under its type name.
void registerSoundNode(CNodeFactory& factory) {
  factory.registerNodeType(CSoundNode::staticTypeName(), &CNodeFactory::createNodeOf<CSoundNode>);
}

}  // namespace quarl::scene
