// Helpers the OpenGL driver's sources share: the video log calls, the texture a material's
// layer shows (none for a layer the material does not use), and the texture environment's values.
#pragma once

#include <GL/gl.h>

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

// Set as integers, like every environment value.
inline void setTexEnv(GLenum name, GLenum value) { glTexEnvi(GL_TEXTURE_ENV, name, static_cast<GLint>(value)); }

}  // namespace quarl::video
