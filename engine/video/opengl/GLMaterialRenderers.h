// The OpenGL driver's fixed-function material renderers: one per built-in material type this
// driver draws (solid, two-layer, sphere and reflection maps, the transparent types, the
// one-texture blend and the sprite types of the 2D nodes). Each sets the texture environment,
// blending and alpha test of its type on top of the driver's base states.
#pragma once

#include "engine/core/Types.h"
#include "engine/video/Material.h"

namespace quarl::video {

class COpenGLDriver;

// Registers the fourteen renderers under their material types; the driver's list keeps the only
// reference. The types without a renderer here (the light-map, normal-map and parallax-map
// types, and the last two sprite types) stay without one. Called once, with the context current.
void addOpenGLMaterialRenderers(COpenGLDriver& driver);

// The GL blend factor of an engine blend-factor value (0 zero .. 10 source alpha saturate);
// GL_ZERO for anything else.
u32 getGLBlendFactor(u32 factor);

// The three bytes packed into onetexture_blend's first type parameter.
struct SOneTextureBlendParams {
  u32 sourceFactor = 0;
  u32 destinationFactor = 0;
  u32 modulation = 0;
};
SOneTextureBlendParams unpackOneTextureBlendParam(f32 param);

// The common base: holds the driver (not grabbed; the driver owns its renderers).
class COpenGLFixedMaterialRenderer : public CMaterialRenderer {
public:
  explicit COpenGLFixedMaterialRenderer(COpenGLDriver& driver) : driver(driver) {}

protected:
  COpenGLDriver& driver;
};

}  // namespace quarl::video
