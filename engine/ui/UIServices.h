// Makes the UI node types known to scene files: the node-type registry of the engine services
// (and every registry built later) creates the UI node types by their names ("TextNode", "ListNode" ...).
#pragma once

namespace quarl::scene {

class CNodeFactory;

// Registers this library's node types; a name registered before keeps its creator.
void registerUINodeTypes(CNodeFactory& factory);

// Installs the scene services with the UI node types added, the dictionary the text node
// expands its texts with, and the content services (every content processor of the libraries
// up to this one, the emitter factory the particle node asks for). Idempotent.
void installUIServices();

}  // namespace quarl::scene
