// The engine's general record: an ordered list of named property values with a lookup by name,
// read and written as typed-property XML (a Properties element with one child per value, named
// by the value's type). Settings, profiles, configurations and node files all use it.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Color.h"
#include "engine/core/Map.h"
#include "engine/core/PropertyData.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/core/Vector.h"

namespace quarl {

class IContentManager;

struct SPropertyEntry {
  stringc name;
  // May be empty: an element of an unknown type still leaves its name.
  PropertyHolder value;
};

class CPropertyCollection : public IReferenceCounted {
public:
  // Content-carrying values read by this collection load through contentManager (not grabbed:
  // the collection must not outlive it); null for plain settings.
  explicit CPropertyCollection(IContentManager* contentManager = nullptr);
  ~CPropertyCollection() override;

  CPropertyCollection(const CPropertyCollection&) = delete;
  CPropertyCollection& operator=(const CPropertyCollection&) = delete;

  IContentManager* getContentManager() const { return contentManager; }

  void clear();

  u32 getCount() const { return entries.size(); }
  // The name of entry index; the shared empty string past the end.
  const stringc& getNameAt(u32 index) const;

  // Several entries may share a name; lookups by name find the last of them.
  s32 findIndex(const stringc& name) const;
  bool hasProperty(const stringc& name) const { return findIndex(name) != -1; }
  // Empty when the name is absent or its entry has no value.
  PropertyHolder getProperty(const stringc& name) const;
  // Empty past the end.
  PropertyHolder getAt(u32 index) const;

  // Appends even when the name is present; the name then finds the new entry.
  void addProperty(const stringc& name, const PropertyHolder& value);
  // Replaces the value of the entry the name finds, keeping its position; appends otherwise.
  void setProperty(const stringc& name, const PropertyHolder& value);
  // Ignored past the end.
  void setPropertyAt(u32 index, const PropertyHolder& value);

  // Keeps the order of the rest; ignored past the end.
  void removeAt(u32 index);
  void removeProperty(const stringc& name);

  // A new collection (count 1) with the same content manager and a clone of every value.
  CPropertyCollection* clone() const;

  // The value when present and of that kind, else 0, 0.0 or false.
  s32 getInt(const stringc& name) const;
  f32 getFloat(const stringc& name) const;
  bool getBool(const stringc& name) const;
  // The text of a value of any kind; the empty text when absent.
  stringc getString(const stringc& name) const;
  stringw getStringW(const stringc& name) const;

  void setInt(const stringc& name, s32 value);
  void setFloat(const stringc& name, f32 value);
  void setBool(const stringc& name, bool value);
  void setString(const stringc& name, const stringc& value);
  void setStringW(const stringc& name, const stringw& value);
  void setColor(const stringc& name, SColor value);
  void setVector2d(const stringc& name, const vector2df& value);

  // Writes the entries that hold a value, each on its own line. elementName defaults to
  // "Properties" when empty; without writeElement only the children are written (a nested
  // collection inside the element its value writes). False for a null writer.
  bool writeToXml(io::IXMLWriter* writer, bool writeHeader, const stringw& elementName, bool writeElement) const;

  // Replaces the contents with the values of the element the reader stands on, reading up to
  // that element's end (or the end of the document). With checkName, an element of another
  // name gives false and an empty collection. False for a null reader, which changes nothing.
  // reserved is unused. Values nested more than kMaxPropertyNesting deep are refused with one
  // logged error: the read stops there and every level, the outermost included, gives false.
  bool readFromXml(io::IXMLReader* reader, bool checkName, const stringw& elementName, s32 reserved = 0);

  // Reads the value element the reader stands on and appends it under its Name attribute.
  // An unknown type leaves an entry without a value; an empty or missing Name adds nothing.
  void readProperty(io::IXMLReader* reader);

private:
  // Points the name at index, replacing an earlier index of the same name.
  void mapName(const stringc& name, u32 index);
  void rebuildNames();

  IContentManager* contentManager;
  // Each entry is allocated by itself, so growing the list never copies names or values.
  array<SPropertyEntry*> entries;
  map<stringc, s32> names;
};

// Nested "properties" values read inside one another; deeper ones would only exhaust the stack.
constexpr u32 kMaxPropertyNesting = 64;

// Lets a reader of its own files see the text each plain value was read from, for the checks the
// engine leaves to its callers: the number readers take "nan" or "abc" as 0 without a word.
// Called by readProperty on this thread, after it appended an entry, with the collection, the
// entry's index and the element's "Value" text as written (empty when it has none, as list and
// nested kinds).
struct SPropertyTextObserver {
  void (*observe)(void* context, const CPropertyCollection& collection, u32 index, const stringw& text) = nullptr;
  void* context = nullptr;
};

// Installs the observer for this thread (observe null for none); returns the one it replaces.
SPropertyTextObserver setPropertyTextObserver(const SPropertyTextObserver& observer);

// How many reads on this thread were refused for nesting too deep, so that a reader several
// levels up (a scene file reading animators inside states) can refuse its whole file.
u32 propertyNestingRefusals();

// Objects that copy their state into a collection and back (nodes, states, animators,
// emitters, fonts). Both operations do nothing here.
class ISerializableObject : public virtual IReferenceCounted {
public:
  virtual void serialize(CPropertyCollection& /*collection*/) {}
  virtual void deserialize(const CPropertyCollection& /*collection*/) {}
};

}  // namespace quarl
