// Interned names: each distinct text gets one integer id, so names that are compared often
// (node, state, cue and template names) compare as integers. Ids live as long as the process
// and are never written anywhere; files carry the text.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Map.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace quarl {

// One registry of one text width. The empty text is entered at construction with id -1, so it
// never takes a positive id; new texts get lastId + 1, without gaps, never reused.
template <typename S>
class BasicNameRegistry {
public:
  s32 getId(const S& text) {
    auto result = nameToId.insert(text, lastId + 1);
    if (!result.inserted) return result.iterator->getValue();
    ++lastId;
    idToName.insert(lastId, text);
    return lastId;
  }

  // Null for an id that was never handed out.
  const S* findName(s32 id) const {
    auto it = idToName.find(id);
    return it.atEnd() ? nullptr : &it->getValue();
  }

  s32 getLastId() const { return lastId; }

  BasicNameRegistry(const BasicNameRegistry&) = delete;
  BasicNameRegistry& operator=(const BasicNameRegistry&) = delete;

protected:
  BasicNameRegistry() : lastId(0) {
    nameToId.insert(S(), -1);
    idToName.insert(-1, S());
  }
  ~BasicNameRegistry() {}

private:
  map<S, s32> nameToId;
  map<s32, S> idToName;
  s32 lastId;
};

// 8-bit names: node, state, event, cue, owner and template names.
class NameRegistry : public BasicNameRegistry<stringc> {
public:
  // Built on first use (often during static initialisation), destroyed at exit.
  static NameRegistry& get();
  // The text of an id, or the shared empty string for an id never handed out.
  const stringc& getName(s32 id) const;

private:
  NameRegistry() {}
};

// Wide names: content paths, the second half of a content key.
class WideNameRegistry : public BasicNameRegistry<stringw> {
public:
  static WideNameRegistry& get();
  const stringw& getName(s32 id) const;

private:
  WideNameRegistry() {}
};

// The id of an interned 8-bit name; -1 is the empty name and stands for "no name".
class NameId {
public:
  NameId() : id(-1) {}
  NameId(const stringc& name) : id(NameRegistry::get().getId(name)) {}
  // For ids that were already handed out, e.g. kept in a table.
  explicit NameId(s32 rawId) : id(rawId) {}
  NameId(const NameId& other) : id(other.id) {}
  NameId& operator=(const NameId& other) {
    id = other.id;
    return *this;
  }

  bool operator==(const NameId& other) const { return id == other.id; }
  bool operator!=(const NameId& other) const { return id != other.id; }
  // Map order of integer keys: unsigned, so -1 sorts after every real id.
  bool operator<(const NameId& other) const { return static_cast<u32>(id) < static_cast<u32>(other.id); }

  s32 getId() const { return id; }
  const stringc& getName() const { return NameRegistry::get().getName(id); }

private:
  s32 id;
};

// The names of the ids, widened, separated by ';'. Unregistered ids give empty names.
stringw joinNameIds(const array<NameId>& ids);

// Cuts the text at every ';', trims each piece and interns it; empty pieces give -1, or are
// left out when skipEmpty is set.
array<NameId> splitToNameIds(const stringc& text, bool skipEmpty);

}  // namespace quarl
