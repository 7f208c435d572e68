// A content object's identity: the content manager that made it and the interned path.
#pragma once

#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace quarl {

class IContentManager;

class ContentKey {
public:
  // No owner and the empty name: nodes and images built in code.
  ContentKey() : owner(nullptr), nameId(-1) {}
  // The owner is only recorded: the key never calls it, grabs it or compares it.
  ContentKey(IContentManager* owner, const stringw& path);

  IContentManager* getOwner() const { return owner; }
  s32 getNameId() const { return nameId; }
  // The path, or the shared empty wide string for an id never handed out.
  const stringw& getName() const;

private:
  IContentManager* owner;
  s32 nameId;
};

}  // namespace quarl
