// The content part of every loadable object (nodes, images, textures, fonts, sounds): the flags
// that tell the content manager how to cache it and the key naming where it came from. The
// content subsystem implements the objects; the core only holds and names them.
#pragma once

#include "engine/core/ContentKey.h"
#include "engine/core/EventHandler.h"
#include "engine/core/Types.h"

namespace quarl {

// Four-character code of a content kind; the codes themselves are in ContentManager.h.
using ContentType = u32;

namespace ContentFlags {
enum : u32 {
  // The manager hands out the cached object itself, grabbed.
  Shared = 0x1,
  // Never kept in the cache. With neither bit the cached object is a prototype for clones.
  NotCached = 0x2,
};
}  // namespace ContentFlags

class IContentObject : public IEventHandler {
public:
  IContentObject() : contentFlags(0) {}
  IContentObject(const ContentKey& key, u32 flags) : contentFlags(flags), contentKey(key) {}
  ~IContentObject() override {}

  // A new object with count 1, used when a cached prototype is handed out.
  virtual IContentObject* cloneContent() = 0;
  virtual ContentType getContentType() const = 0;

  u32 getContentFlags() const { return contentFlags; }
  void setContentFlags(u32 flags) { contentFlags = flags; }

  const ContentKey& getContentKey() const { return contentKey; }
  void setContentKey(const ContentKey& key) { contentKey = key; }

private:
  u32 contentFlags;
  ContentKey contentKey;
};

}  // namespace quarl
