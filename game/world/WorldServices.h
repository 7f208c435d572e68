// Registers the node classes of the map's gameplay objects (weather, truck, buildings) with the
// engine's node factory, so scene files can create them by type name.
#pragma once

#include "engine/core/String.h"

namespace quarl::scene {
class CNodeFactory;
}

namespace game {

void registerWorldNodeTypes(quarl::scene::CNodeFactory& factory);

// Installs the UI services when needed and registers the types in the engine's node factory.
// Idempotent.
void installWorldServices();

// The dictionary's plain text of a key (no parameters); without a dictionary the key between
// percent signs, as the dictionary shows a missing key.
quarl::stringw dictionaryText(const char* key);
// The same with the key's first "#p" replaced by the parameter and the next three removed.
quarl::stringw dictionaryText(const quarl::stringc& key, const quarl::stringw& parameter);

}  // namespace game
