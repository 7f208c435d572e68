// The instant animators: fixed property values and named states, applied when a state enters
// or ends.
#include "engine/scene/PropertyAnimators.h"

#include "engine/core/IXMLReader.h"
#include "engine/core/IXMLWriter.h"
#include "engine/scene/BaseNode.h"

namespace quarl::scene {

namespace {

// Their task has nothing to do: it leaves the scheduler on its first run.
constexpr u32 kInstantPeriod = 1;

// findChild's depth for the whole subtree.
constexpr s32 kAnyDepth = -1;

}  // namespace

// --- CSetPropsAnimator ---

CSetPropsAnimator::CSetPropsAnimator() : properties(new CPropertyCollection()) { interval = kInstantPeriod; }

// Drops the set the animator holds one reference on; the constructor, setProperties, readXml and
// clone all leave that reference in place.
CSetPropsAnimator::~CSetPropsAnimator() { dropAndNull(properties); }

const stringw& CSetPropsAnimator::getTypeName() const {
  static const stringw name(u"SetProps");
  return name;
}

const stringw& CSetPropsAnimator::getClassName() const { return getTypeName(); }

// An empty set has nothing to resolve, and apply writes nothing for it whatever the index map
// holds.
void CSetPropsAnimator::setTarget(CBaseNode* node) {
  target = node;
  if (target && properties->getCount() > 0) rebuildIndexMap();
}

// Cleared first so the map's length always matches the current set. Without a target the map stays
// empty and apply writes nothing until a target is set.
void CSetPropsAnimator::rebuildIndexMap() {
  indexMap.clear();
  if (!target) return;
  const IObjectWithProperties* object = target;
  for (u32 i = 0; i < properties->getCount(); ++i)
    indexMap.push_back(object->findPropertyIndex(properties->getNameAt(i)));
}

// Bounded by both lengths, so a map built for an older set can never index past either array;
// names the target has no property for (-1) are skipped.
void CSetPropsAnimator::apply(f32 /*timeMs*/, bool set) {
  if (!set || !target) return;
  IObjectWithProperties* object = target;
  for (u32 i = 0; i < properties->getCount() && i < indexMap.size(); ++i) {
    if (indexMap[i] < 0) continue;
    object->setPropertyAt(static_cast<u32>(indexMap[i]), properties->getAt(i));
  }
}

// The grab comes before the drop so that passing the animator's own current set does not free it
// in between. A new empty set already has its count of 1, so it is not grabbed again.
void CSetPropsAnimator::setProperties(CPropertyCollection* collection) {
  CPropertyCollection* replacement = collection ? collection : new CPropertyCollection();
  if (collection) collection->grab();
  dropAndNull(properties);
  properties = replacement;
  rebuildIndexMap();
}

void CSetPropsAnimator::readXml(io::IXMLReader* reader, IContentManager* contentManager,
                                const stringw& endElement) {
  // A copy: callers may pass the reader's own node name, which changes as it reads on.
  const stringw end(endElement);
  // The new set is bound to the content manager. With a null reader the animator is left with an
  // empty set and an empty map.
  dropAndNull(properties);
  properties = new CPropertyCollection(contentManager);
  indexMap.clear();
  if (!reader) return;
  // The set reads up to the closing tag of the animator's element, then its names are resolved
  // against the current target.
  properties->readFromXml(reader, false, end);
  rebuildIndexMap();
}

// Mirrors readXml: the opening tag with the common attributes, the bare property values, then the
// closing tag.
void CSetPropsAnimator::writeXml(io::IXMLWriter* writer, const stringw& elementName) const {
  if (!writer) return;
  array<stringw> names;
  array<stringw> values;
  appendCommonAttributes(names, values);
  writer->writeElement(elementName.c_str(), false, names, values);
  writer->writeLineBreak();
  properties->writeToXml(writer, false, elementName, false);
  writer->writeClosingTag(elementName.c_str());
  writer->writeLineBreak();
}

// The copy's own empty set is dropped before it takes the cloned one. The copy has no target, so
// its index map stays empty until setTarget is called.
CBaseAnimator* CSetPropsAnimator::clone() const {
  CSetPropsAnimator* copy = new CSetPropsAnimator();
  copy->Name = Name;
  dropAndNull(copy->properties);
  copy->properties = properties->clone();
  return copy;
}

// --- CSetStatesAnimator ---

CSetStatesAnimator::CSetStatesAnimator() { interval = kInstantPeriod; }

CSetStatesAnimator::~CSetStatesAnimator() {}

const stringw& CSetStatesAnimator::getTypeName() const {
  static const stringw name(u"SetStates");
  return name;
}

const stringw& CSetStatesAnimator::getClassName() const { return getTypeName(); }

// Rejecting -1 here keeps every stored entry valid; readXml also skips states without a name
// before calling this.
void CSetStatesAnimator::addEntry(NameId state, const array<NameId>& children) {
  if (state.getId() == -1) return;
  SStateSetting entry;
  entry.state = state;
  entry.children = children;
  entries.push_back(entry);
}

// Entries run in order. With no child names the target plays the state itself; otherwise each name
// is searched in the whole subtree, and names with no match are skipped.
void CSetStatesAnimator::apply(f32 /*timeMs*/, bool set) {
  if (!set || !target) return;
  for (const SStateSetting& entry : entries) {
    if (entry.state.getId() == -1) continue;
    if (entry.children.empty()) {
      target->playState(entry.state, nullptr);
      continue;
    }
    for (const NameId& childName : entry.children) {
      CBaseNode* child = target->findChild(childName, kAnyDepth);
      if (child) child->setState(entry.state, nullptr, NameId());
    }
  }
}

void CSetStatesAnimator::readXml(io::IXMLReader* reader, IContentManager* /*contentManager*/,
                                 const stringw& endElement) {
  // A copy: callers may pass the reader's own node name, which changes as it reads on.
  const stringw end(endElement);
  // Cleared first, so reading replaces the entries instead of adding to them.
  entries.clear();
  // An empty animator element has no content: reading on would eat the state's next elements.
  if (!reader || reader->isEmptyElement()) return;
  const stringw stateElement(u"State");
  const stringw nameAttribute(u"Name");
  const stringw childrenAttribute(u"Children");
  while (reader->read()) {
    const io::XMLNodeType type = reader->getNodeType();
    // Only the animator's own end tag stops the loop; other elements and "State" elements without
    // a name are passed over.
    if (type == io::EXN_ELEMENT_END && reader->getNodeName() == end) break;
    if (type != io::EXN_ELEMENT || reader->getNodeName() != stateElement) continue;
    const stringc stateName(reader->getAttributeValue(nameAttribute));
    if (stateName.empty()) continue;
    addEntry(NameId(stateName), splitToNameIds(stringc(reader->getAttributeValue(childrenAttribute)), true));
  }
}

void CSetStatesAnimator::writeXml(io::IXMLWriter* writer, const stringw& elementName) const {
  if (!writer) return;
  array<stringw> names;
  array<stringw> values;
  appendCommonAttributes(names, values);
  writer->writeElement(elementName.c_str(), false, names, values);
  writer->writeLineBreak();
  // Entries are written as empty "State" elements, the form readXml reads back.
  for (const SStateSetting& entry : entries) {
    if (entry.state.getId() == -1) continue;
    const stringw stateText(entry.state.getName());
    const stringw childrenText = joinNameIds(entry.children);
    writer->writeElement(u"State", true, u"Name", stateText.c_str(), u"Children", childrenText.c_str());
    writer->writeLineBreak();
  }
  writer->writeClosingTag(elementName.c_str());
  writer->writeLineBreak();
}

CBaseAnimator* CSetStatesAnimator::clone() const {
  CSetStatesAnimator* copy = new CSetStatesAnimator();
  copy->Name = Name;
  copy->entries = entries;
  return copy;
}

}  // namespace quarl::scene
