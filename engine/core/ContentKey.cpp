// Content keys intern their paths in the wide name registry.
#include "engine/core/ContentKey.h"

#include "engine/core/NameRegistry.h"

namespace quarl {

ContentKey::ContentKey(IContentManager* contentOwner, const stringw& path)
    : owner(contentOwner), nameId(WideNameRegistry::get().getId(path)) {}

const stringw& ContentKey::getName() const { return WideNameRegistry::get().getName(nameId); }

}  // namespace quarl
