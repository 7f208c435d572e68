// Helpers the OpenGL driver's sources share: the video log calls, and the texture a material's
// layer shows (none for a layer the material does not use).
#pragma once

#include "engine/core/Types.h"
#include "engine/video/Material.h"
#include "engine/video/Texture.h"
#include "engine/video/VideoLog_internal.h"

namespace quarl::video {

inline ITexture* getLayerTexture(const SMaterial& material, u32 layer) {
  if (layer >= material.getLayersInUse()) return nullptr;
  const IImageTexture* object = material.textureLayers[layer].texture;
  return object ? object->getTexture() : nullptr;
}

}  // namespace quarl::video
