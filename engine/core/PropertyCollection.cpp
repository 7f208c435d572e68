// Property collection: entries in insertion order, a name map that always points at the last
// entry of each name, and the typed-property XML form.
#include "engine/core/PropertyCollection.h"

#include "engine/core/EngineServices.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/IXMLWriter.h"
#include "engine/core/Logger.h"
#include "engine/core/PropertyDataFactory.h"

namespace quarl {

namespace {

// Built on first use and returned by reference, so every call compares against one shared string
// instead of building a new one.
const stringw& defaultElementName() {
  static const stringw name(u"Properties");
  return name;
}

const stringw& nameAttribute() {
  static const stringw name(u"Name");
  return name;
}

// The collections being read on this thread, one inside another's nested value.
struct SNestingState {
  u32 depth = 0;
  // Set by the level that hits the limit and seen by every enclosing loop on this thread, which
  // then stops; cleared only when an outermost read starts.
  bool refused = false;
  // Never cleared, so a caller compares it before and after a read to learn whether any level
  // below refused.
  u32 refusals = 0;
};

SNestingState& nestingState() {
  // thread_local: reads on different threads keep separate depths, flags and counts.
  thread_local SNestingState state;
  return state;
}

// Per thread as well; observe starts null, so readProperty copies no Value text until an observer
// is installed.
thread_local SPropertyTextObserver textObserver;

const stringw& valueAttribute() {
  static const stringw name(u"Value");
  return name;
}

// Raises depth for the read loop and lowers it on every way out of readFromXml, including the
// break and the final return.
class NestingScope {
public:
  explicit NestingScope(SNestingState& s) : state(s) { ++state.depth; }
  ~NestingScope() { --state.depth; }
  NestingScope(const NestingScope&) = delete;
  NestingScope& operator=(const NestingScope&) = delete;

private:
  SNestingState& state;
};

}  // namespace

u32 propertyNestingRefusals() { return nestingState().refusals; }

CPropertyCollection::CPropertyCollection(IContentManager* contentManager) : contentManager(contentManager) {}

// The collection owns its entries, and clear deletes each one, which destroys its holder.
CPropertyCollection::~CPropertyCollection() { clear(); }

// The map is cleared together with the list, since its indexes would otherwise point at deleted
// entries.
void CPropertyCollection::clear() {
  for (SPropertyEntry* entry : entries) delete entry;
  entries.clear();
  names.clear();
}

const stringc& CPropertyCollection::getNameAt(u32 index) const {
  return index < entries.size() ? entries[index]->name : emptyStringc();
}

// The map keeps the index of the last entry of each name, so with entries a, b, a this returns 2
// for a.
s32 CPropertyCollection::findIndex(const stringc& name) const {
  auto it = names.find(name);
  return it.atEnd() ? -1 : it->getValue();
}

PropertyHolder CPropertyCollection::getProperty(const stringc& name) const {
  const s32 index = findIndex(name);
  if (index < 0) return PropertyHolder();
  return entries[static_cast<u32>(index)]->value;
}

PropertyHolder CPropertyCollection::getAt(u32 index) const {
  if (index >= entries.size()) return PropertyHolder();
  return entries[index]->value;
}

// After the push the new entry's index is size - 1, and mapName points the name at it even when an
// earlier entry already has that name.
void CPropertyCollection::addProperty(const stringc& name, const PropertyHolder& value) {
  entries.push_back(new SPropertyEntry{name, value});
  mapName(name, entries.size() - 1);
}

// One walk of the tree: insert finds an existing node of the name as it goes.
void CPropertyCollection::mapName(const stringc& name, u32 index) {
  auto result = names.insert(name, static_cast<s32>(index));
  // Insert leaves an existing node as it was, so the later index has to be written over it here.
  if (!result.inserted) result.iterator->setValue(static_cast<s32>(index));
}

// With duplicates only the last entry of the name changes: for a, b, a, setting a rewrites index
// 2, and index 0 keeps its old value.
void CPropertyCollection::setProperty(const stringc& name, const PropertyHolder& value) {
  const s32 index = findIndex(name);
  if (index >= 0)
    entries[static_cast<u32>(index)]->value = value;
  else
    addProperty(name, value);
}

void CPropertyCollection::setPropertyAt(u32 index, const PropertyHolder& value) {
  if (index < entries.size()) entries[index]->value = value;
}

// Example: with a, b, a, removing index 2 leaves a, b, and rebuildNames maps a back to 0 and b to
// 1.
void CPropertyCollection::removeAt(u32 index) {
  if (index >= entries.size()) return;
  delete entries[index];
  entries.erase(index);
  // Indexes after the removed entry moved down, and a hidden duplicate may surface again.
  rebuildNames();
}

// Removes only the entry the name finds, which is the last of that name; an earlier duplicate then
// answers to the name.
void CPropertyCollection::removeProperty(const stringc& name) {
  const s32 index = findIndex(name);
  if (index >= 0) removeAt(static_cast<u32>(index));
}

// Walking upward lets each later duplicate overwrite the earlier index, which keeps the last-entry
// rule.
void CPropertyCollection::rebuildNames() {
  names.clear();
  for (u32 i = 0; i < entries.size(); ++i) mapName(entries[i]->name, i);
}

// Entries are appended directly and the names are built once at the end, which gives the same map
// as adding each entry one by one.
CPropertyCollection* CPropertyCollection::clone() const {
  CPropertyCollection* copy = new CPropertyCollection(contentManager);
  for (const SPropertyEntry* entry : entries)
    copy->entries.push_back(new SPropertyEntry{entry->name, entry->value.clone()});
  copy->rebuildNames();
  return copy;
}

// Reads through the kind test: an entry holding the float 2.5 gives 0 here, not 2.
s32 CPropertyCollection::getInt(const stringc& name) const { return propertyToInt(getProperty(name)); }

f32 CPropertyCollection::getFloat(const stringc& name) const { return propertyToFloat(getProperty(name)); }

bool CPropertyCollection::getBool(const stringc& name) const { return propertyToBool(getProperty(name)); }

// Unlike the numeric getters, a value of any kind answers through its text form; a list value
// gives the empty text.
stringc CPropertyCollection::getString(const stringc& name) const { return propertyAsString(getProperty(name)); }

stringw CPropertyCollection::getStringW(const stringc& name) const { return propertyAsStringW(getProperty(name)); }

// Each setter builds a new value, so setProperty swaps the whole holder: an entry that held a
// float holds an int afterwards.
void CPropertyCollection::setInt(const stringc& name, s32 value) {
  PropertyHolder holder;
  makeIntProperty(holder, value);
  setProperty(name, holder);
}

void CPropertyCollection::setFloat(const stringc& name, f32 value) {
  PropertyHolder holder;
  makeFloatProperty(holder, value);
  setProperty(name, holder);
}

void CPropertyCollection::setBool(const stringc& name, bool value) {
  PropertyHolder holder;
  makeBoolProperty(holder, value);
  setProperty(name, holder);
}

void CPropertyCollection::setString(const stringc& name, const stringc& value) {
  PropertyHolder holder;
  makeStringProperty(holder, value);
  setProperty(name, holder);
}

void CPropertyCollection::setStringW(const stringc& name, const stringw& value) {
  PropertyHolder holder;
  makeStringWProperty(holder, value);
  setProperty(name, holder);
}

void CPropertyCollection::setColor(const stringc& name, SColor value) {
  PropertyHolder holder;
  makeColorProperty(holder, value);
  setProperty(name, holder);
}

void CPropertyCollection::setVector2d(const stringc& name, const vector2df& value) {
  PropertyHolder holder;
  makeVector2dProperty(holder, value);
  setProperty(name, holder);
}

bool CPropertyCollection::writeToXml(io::IXMLWriter* writer, bool writeHeader, const stringw& elementName,
                                     bool writeElement) const {
  if (!writer) return false;
  if (writeHeader) writer->writeXMLHeader();
  // An empty elementName falls back to Properties for both the opening and the closing tag, so the
  // two match.
  const stringw& name = elementName.empty() ? defaultElementName() : elementName;
  if (writeElement) {
    writer->writeElement(name.c_str(), false);
    writer->writeLineBreak();
  }
  for (const SPropertyEntry* entry : entries) {
    // Entries without a value, such as elements of an unknown type, are skipped, so they do not
    // survive a write followed by a read.
    if (entry->value.isNull()) continue;
    // Each kind writes its own element carrying the entry name; the collection adds the line break
    // after it.
    entry->value->writeXml(*writer, entry->name);
    writer->writeLineBreak();
  }
  if (writeElement) {
    writer->writeClosingTag(name.c_str());
    writer->writeLineBreak();
  }
  return true;
}

bool CPropertyCollection::readFromXml(io::IXMLReader* reader, bool checkName, const stringw& elementName,
                                      s32 /*reserved*/) {
  if (!reader) return false;
  clear();
  const stringw& name = elementName.empty() ? defaultElementName() : elementName;
  if (checkName && reader->getNodeName() != name) return false;
  // An empty element returns before the nesting test, so an empty nested collection is never
  // refused, even past the limit.
  if (reader->isEmptyElement()) return true;

  SNestingState& nesting = nestingState();
  // Only an outermost read clears the flag, so a refusal from an earlier file does not stop this
  // one, while nested levels keep it set for their callers.
  if (nesting.depth == 0) nesting.refused = false;
  // With the limit at 64, levels entered at depths 0 through 63 read, and the 65th nested read is
  // the one refused.
  if (nesting.depth >= kMaxPropertyNesting) {
    CLogger::getInstance()->log("Property values nested too deeply.", ELL_ERROR);
    nesting.refused = true;
    ++nesting.refusals;
    return false;
  }
  NestingScope scope(nesting);
  // Testing refused on each pass lets every enclosing level stop right after the refusing child
  // returns, instead of reading on.
  while (!nesting.refused && reader->read()) {
    const io::XMLNodeType type = reader->getNodeType();
    // Only element starts are handled here: kinds with children read past them in readXml, so this
    // loop meets each value's start once.
    if (type == io::EXN_ELEMENT)
      readProperty(reader);
    else if (type == io::EXN_ELEMENT_END && reader->getNodeName() == name)
      break;
  }
  // A document that ends before the element's end still gives what was read.
  return !nesting.refused;
}

void CPropertyCollection::readProperty(io::IXMLReader* reader) {
  if (!reader) return;
  // Copied: list and nested values read on past this element, which replaces the reader's texts.
  const stringw entryName = reader->getAttributeValue(nameAttribute());

  PropertyHolder value;
  EngineServices* services = EngineServices::get();
  // Without engine services or a factory, every element becomes an entry with a name and no value,
  // the same as an unknown type.
  CPropertyDataFactory* factory = services ? services->getPropertyDataFactory() : nullptr;
  // reset adopts the new value's count of 1; create returns null for an unregistered type name,
  // which leaves value empty.
  if (factory) value.reset(factory->create(reader->getNodeName(), contentManager));
  // Copied before the value reads on, only when someone looks at it.
  const stringw text = textObserver.observe ? reader->getAttributeValue(valueAttribute()) : stringw();
  // Each kind reads its own attributes or children from the element the reader stands on.
  if (!value.isNull()) value->readXml(*reader);

  // The element has already been read, so a nameless value is dropped only after its content has
  // been consumed.
  if (entryName.empty()) return;
  // The wide name is narrowed to form the key; because the value is appended, a name repeated in
  // the file makes the later value the one that lookups find.
  addProperty(stringc(entryName), value);
  // size - 1 is the index of the entry just appended.
  if (textObserver.observe) textObserver.observe(textObserver.context, *this, entries.size() - 1, text);
}

SPropertyTextObserver setPropertyTextObserver(const SPropertyTextObserver& observer) {
  // Returning the previous observer lets a caller put it back after its read, so installations can
  // nest.
  const SPropertyTextObserver previous = textObserver;
  textObserver = observer;
  return previous;
}

}  // namespace quarl
