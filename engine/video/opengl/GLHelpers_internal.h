// Helpers the OpenGL driver's sources share: logging a line, and the texture a material's
// layer shows (none for a layer the material does not use).
#pragma once

#include "engine/core/Logger.h"
#include "engine/core/Types.h"
#include "engine/video/Material.h"
#include "engine/video/Texture.h"

namespace quarl::video {

inline void logLine(const char* text, s32 level) { CLogger::getInstance()->log(text, level); }

inline void logError(const char* text) { CLogger::getInstance()->log(text, ELL_ERROR); }

inline ITexture* getLayerTexture(const SMaterial& material, u32 layer) {
  if (layer >= material.getLayersInUse()) return nullptr;
  const IImageTexture* object = material.textureLayers[layer].texture;
  return object ? object->getTexture() : nullptr;
}

}  // namespace quarl::video
