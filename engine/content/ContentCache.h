// The content manager's cache of one content type: its objects by the name id of their key,
// kept in ascending name-id order (ids compared as unsigned) so passes over it run in a fixed
// order. A plain container: it never grabs or drops; the manager keeps one reference on every
// object it stores, and a processor that removes entries (on a driver change) drops them itself.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/ContentObject.h"
#include "engine/core/Types.h"

namespace quarl::content {

class CContentTypeCache {
public:
  struct Entry {
    u32 nameId;
    IContentObject* object;
  };

  CContentTypeCache(ContentType type) : type(type) {}

  ContentType getContentType() const { return type; }

  // Null when the name is not present.
  IContentObject* find(u32 nameId) const {
    const s32 index = indexOf(nameId);
    return index < 0 ? nullptr : entries[static_cast<u32>(index)].object;
  }
  // The index of the name's entry, or -1.
  s32 indexOf(u32 nameId) const;
  // False (nothing stored) when the name is present already.
  bool insert(u32 nameId, IContentObject* object);
  void erase(u32 index) { entries.erase(index); }
  // Drops every stored object once and empties the cache.
  void dropAll();

  u32 size() const { return entries.size(); }
  bool empty() const { return entries.empty(); }
  // In ascending name-id order.
  const Entry& operator[](u32 index) const { return entries[index]; }

private:
  // The first index whose id is not below nameId.
  u32 lowerBound(u32 nameId) const;

  ContentType type;
  array<Entry> entries;
};

}  // namespace quarl::content
