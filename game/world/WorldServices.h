// Registers the node classes of the map's gameplay objects (weather, truck) with the engine's
// node factory, so scene files can create them by type name.
#pragma once

namespace quarl::scene {
class CNodeFactory;
}

namespace game {

void registerWorldNodeTypes(quarl::scene::CNodeFactory& factory);

// Installs the UI services when needed and registers the types in the engine's node factory.
// Idempotent.
void installWorldServices();

}  // namespace game
