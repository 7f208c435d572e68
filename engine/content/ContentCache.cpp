// The per-type cache: a sorted array, so lookups are binary searches on integers and erasing
// during a pass keeps the order of what is left.
#include "engine/content/ContentCache.h"

namespace quarl::content {

u32 CContentTypeCache::lowerBound(u32 nameId) const {
  u32 low = 0;
  u32 high = entries.size();
  while (low < high) {
    const u32 middle = low + (high - low) / 2;
    if (entries[middle].nameId < nameId)
      low = middle + 1;
    else
      high = middle;
  }
  return low;
}

s32 CContentTypeCache::indexOf(u32 nameId) const {
  const u32 index = lowerBound(nameId);
  if (index < entries.size() && entries[index].nameId == nameId) return static_cast<s32>(index);
  return -1;
}

bool CContentTypeCache::insert(u32 nameId, IContentObject* object) {
  const u32 index = lowerBound(nameId);
  if (index < entries.size() && entries[index].nameId == nameId) return false;
  entries.insert(Entry{nameId, object}, index);
  return true;
}

void CContentTypeCache::dropAll() {
  // Emptied first: a drop may free an object that reaches back into the manager.
  array<Entry> dropped = entries;
  entries.clear();
  for (const Entry& entry : dropped) entry.object->drop();
}

}  // namespace quarl::content
