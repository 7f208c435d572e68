// Small helpers the world's and the buildings' node sources share: setting the text of a child
// that may be missing or not a text node, and moving a position in the plane.
#pragma once

#include "engine/core/String.h"
#include "engine/core/Vector.h"
#include "engine/scene/BaseNode.h"
#include "engine/ui/TextNode.h"

namespace game {

// Nothing happens when node is null or not a text node.
inline void setText(quarl::scene::CBaseNode* node, const quarl::stringw& text) {
  if (quarl::scene::CTextNode* textNode = quarl::scene::castToTextNode(node)) textNode->setText(text);
}

// The depth is kept.
inline quarl::vector3df offsetBy(const quarl::vector3df& position, const quarl::vector2df& offset) {
  return quarl::vector3df(position.x + offset.x, position.y + offset.y, position.z);
}

}  // namespace game
