// The fixed-function renderers. Each applyMaterial follows one frame: switch off the texture
// units the type does not use, bind the used layers, let the driver apply the common states,
// then set the type's own texture environment and blending, but only when they may have changed
// (another type was applied before, the driver asks for a full reset, or a field the type reads
// changed). Some states are set on every call because applyBaseStates may have undone them.
#include "engine/video/opengl/GLMaterialRenderers.h"

#include <cmath>

#include "engine/video/Texture.h"
#include "engine/video/opengl/GLDriver.h"
#include "engine/video/opengl/GLHelpers_internal.h"

namespace quarl::video {

namespace {

// Renderers that turn depth writes off behind the driver's last material give them back as that
// material asked on release, so that the next material's comparison with it holds for GL too.
void restoreDepthWrites(COpenGLDriver& driver) {
  glDepthMask(driver.getLastMaterial().depthWrite ? GL_TRUE : GL_FALSE);
}

bool typeChanged(const SMaterial& material, const SMaterial& lastMaterial, bool reset) {
  return reset || material.materialType != lastMaterial.materialType;
}

// Selects a texture unit when the driver has the entry point for it; without it everything
// happens on the one unit there is.
void selectUnit(const COpenGLDriver& driver, u32 unit) {
  driver.getExtensions().extGlActiveTexture(GL_TEXTURE0_ARB + unit);
}

// The modulating combiners of the sprite types: texture times vertex colour for alpha, and for
// colour too unless the type adds the vertex colour.
void setSpriteStates(const SMaterial& material, GLint colorCombine) {
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, material.additiveBlending ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
  setTexEnv(GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
  setTexEnv(GL_COMBINE_RGB_ARB, colorCombine);
  setTexEnv(GL_SOURCE0_RGB_ARB, GL_TEXTURE);
  setTexEnv(GL_SOURCE1_RGB_ARB, GL_PRIMARY_COLOR_ARB);
  setTexEnv(GL_COMBINE_ALPHA_ARB, GL_MODULATE);
  setTexEnv(GL_SOURCE0_ALPHA_ARB, GL_TEXTURE);
  setTexEnv(GL_SOURCE1_ALPHA_ARB, GL_PRIMARY_COLOR_ARB);
}

// The renderers that use texture layer 0 only.
class COneLayerRenderer : public COpenGLFixedMaterialRenderer {
public:
  using COpenGLFixedMaterialRenderer::COpenGLFixedMaterialRenderer;

  void applyMaterial(const SMaterial& material, const SMaterial& lastMaterial, bool reset,
                     IMaterialRendererServices* services) override {
    driver.unbindTexturesFrom(1);
    driver.bindTexture(0, getLayerTexture(material, 0));
    beforeBaseStates(material);
    services->applyBaseStates(material, lastMaterial, reset);
    applyOwnStates(material, lastMaterial, reset);
  }

protected:
  virtual void beforeBaseStates(const SMaterial&) {}
  virtual void applyOwnStates(const SMaterial& material, const SMaterial& lastMaterial, bool reset) = 0;
};

// The renderers that use layers 0 and 1.
class CTwoLayerRenderer : public COpenGLFixedMaterialRenderer {
public:
  CTwoLayerRenderer(COpenGLDriver& driver, bool unitZeroFirst)
      : COpenGLFixedMaterialRenderer(driver), unitZeroFirst(unitZeroFirst) {}

  void applyMaterial(const SMaterial& material, const SMaterial& lastMaterial, bool reset,
                     IMaterialRendererServices* services) override {
    driver.unbindTexturesFrom(2);
    if (unitZeroFirst) {
      driver.bindTexture(0, getLayerTexture(material, 0));
      driver.bindTexture(1, getLayerTexture(material, 1));
    } else {
      driver.bindTexture(1, getLayerTexture(material, 1));
      driver.bindTexture(0, getLayerTexture(material, 0));
    }
    services->applyBaseStates(material, lastMaterial, reset);
    applyOwnStates(material, lastMaterial, reset);
  }

protected:
  virtual void applyOwnStates(const SMaterial& material, const SMaterial& lastMaterial, bool reset) = 0;

  bool hasMultitexture() const { return driver.hasFeature(EVDF_MULTITEXTURE); }

private:
  bool unitZeroFirst;
};

class CSolidRenderer : public COneLayerRenderer {
public:
  using COneLayerRenderer::COneLayerRenderer;

protected:
  void applyOwnStates(const SMaterial& material, const SMaterial& lastMaterial, bool reset) override {
    if (typeChanged(material, lastMaterial, reset)) setTexEnv(GL_TEXTURE_ENV_MODE, GL_MODULATE);
  }
};

class CSolid2LayerRenderer : public CTwoLayerRenderer {
public:
  explicit CSolid2LayerRenderer(COpenGLDriver& driver) : CTwoLayerRenderer(driver, false) {}

protected:
  void applyOwnStates(const SMaterial& material, const SMaterial& lastMaterial, bool reset) override {
    if (!typeChanged(material, lastMaterial, reset)) return;
    if (hasMultitexture()) {
      selectUnit(driver, 1);
      setTexEnv(GL_TEXTURE_ENV_MODE, GL_REPLACE);
      selectUnit(driver, 0);
    }
    setTexEnv(GL_TEXTURE_ENV_MODE, GL_MODULATE);
  }
};

class CDetailMapRenderer : public CTwoLayerRenderer {
public:
  explicit CDetailMapRenderer(COpenGLDriver& driver) : CTwoLayerRenderer(driver, false) {}

protected:
  void applyOwnStates(const SMaterial& material, const SMaterial& lastMaterial, bool reset) override {
    if (!typeChanged(material, lastMaterial, reset)) return;
    setTexEnv(GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
    setTexEnv(GL_COMBINE_RGB_ARB, GL_MODULATE);
    if (hasMultitexture()) {
      selectUnit(driver, 1);
      setTexEnv(GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
      setTexEnv(GL_COMBINE_RGB_ARB, GL_ADD_SIGNED_ARB);
      setTexEnv(GL_SOURCE0_RGB_ARB, GL_PREVIOUS_ARB);
      setTexEnv(GL_OPERAND0_RGB_ARB, GL_SRC_COLOR);
      setTexEnv(GL_SOURCE1_RGB_ARB, GL_TEXTURE);
      setTexEnv(GL_OPERAND1_RGB_ARB, GL_SRC_COLOR);
      selectUnit(driver, 0);
    }
  }
};

class CSphereMapRenderer : public COneLayerRenderer {
public:
  using COneLayerRenderer::COneLayerRenderer;

  void releaseMaterial() override {
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
  }

protected:
  // Turns v of GL's sphere-map coordinates the engine's way round. The flip is made on every
  // application, so whoever keeps a texture transform sets it again before such a draw.
  void beforeBaseStates(const SMaterial&) override {
    matrix4 flipped = driver.getTransform(ETS_TEXTURE_0);
    flipped[5] = -flipped[5];
    driver.setTransform(ETS_TEXTURE_0, flipped);
  }

  void applyOwnStates(const SMaterial& material, const SMaterial& lastMaterial, bool reset) override {
    if (!typeChanged(material, lastMaterial, reset)) return;
    setTexEnv(GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
  }
};

// Base map times vertex colour on unit 0, times a sphere-mapped second texture on unit 1.
class CReflection2LayerRenderer : public CTwoLayerRenderer {
public:
  explicit CReflection2LayerRenderer(COpenGLDriver& driver) : CTwoLayerRenderer(driver, false) {}

  void releaseMaterial() override {
    if (hasMultitexture()) {
      selectUnit(driver, 1);
      setTexEnv(GL_TEXTURE_ENV_MODE, GL_MODULATE);
    }
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    if (hasMultitexture()) {
      selectUnit(driver, 0);
      setTexEnv(GL_TEXTURE_ENV_MODE, GL_MODULATE);
    }
  }

protected:
  void applyOwnStates(const SMaterial& material, const SMaterial& lastMaterial, bool reset) override {
    if (!typeChanged(material, lastMaterial, reset)) return;
    if (hasMultitexture()) {
      setTexEnv(GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
      setTexEnv(GL_COMBINE_RGB_ARB, GL_MODULATE);
      setTexEnv(GL_SOURCE0_RGB_ARB, GL_TEXTURE);
      setTexEnv(GL_SOURCE1_RGB_ARB, GL_PRIMARY_COLOR_ARB);
      // Unit 1 stays selected: the texture generation below belongs to it.
      selectUnit(driver, 1);
      setTexEnv(GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
      setTexEnv(GL_COMBINE_RGB_ARB, GL_MODULATE);
      setTexEnv(GL_SOURCE0_RGB_ARB, GL_PREVIOUS_ARB);
      setTexEnv(GL_OPERAND0_RGB_ARB, GL_SRC_COLOR);
      setTexEnv(GL_SOURCE1_RGB_ARB, GL_TEXTURE);
      setTexEnv(GL_OPERAND1_RGB_ARB, GL_SRC_COLOR);
    }
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
  }
};

class CTransparentReflection2LayerRenderer : public CReflection2LayerRenderer {
public:
  using CReflection2LayerRenderer::CReflection2LayerRenderer;

  void releaseMaterial() override {
    CReflection2LayerRenderer::releaseMaterial();
    glDisable(GL_BLEND);
  }
  bool isTransparent() const override { return true; }

protected:
  void applyOwnStates(const SMaterial& material, const SMaterial& lastMaterial, bool reset) override {
    CReflection2LayerRenderer::applyOwnStates(material, lastMaterial, reset);
    if (!typeChanged(material, lastMaterial, reset)) return;
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_COLOR);
    glEnable(GL_BLEND);
  }
};

class CTransparentAddColorRenderer : public COneLayerRenderer {
public:
  using COneLayerRenderer::COneLayerRenderer;

  void releaseMaterial() override { glDisable(GL_BLEND); }
  bool isTransparent() const override { return true; }

protected:
  void applyOwnStates(const SMaterial& material, const SMaterial& lastMaterial, bool reset) override {
    if (!typeChanged(material, lastMaterial, reset)) return;
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_COLOR);
    setTexEnv(GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_BLEND);
  }
};

// Alpha from the texture, blended, with fragments at or below the reference (the first type
// parameter, 0.5 when it is 0) dropped.
class CTransparentAlphaChannelRenderer : public COneLayerRenderer {
public:
  using COneLayerRenderer::COneLayerRenderer;

  void releaseMaterial() override {
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
  }
  bool isTransparent() const override { return true; }

protected:
  void applyOwnStates(const SMaterial& material, const SMaterial& lastMaterial, bool reset) override {
    if (!typeChanged(material, lastMaterial, reset) && material.materialTypeParam == lastMaterial.materialTypeParam)
      return;
    setTexEnv(GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
    setTexEnv(GL_COMBINE_RGB_ARB, GL_MODULATE);
    setTexEnv(GL_SOURCE0_RGB_ARB, GL_TEXTURE);
    setTexEnv(GL_SOURCE1_RGB_ARB, GL_PREVIOUS_ARB);
    setTexEnv(GL_COMBINE_ALPHA_ARB, GL_REPLACE);
    setTexEnv(GL_SOURCE0_ALPHA_ARB, GL_TEXTURE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, material.materialTypeParam != 0.0f ? material.materialTypeParam : 0.5f);
  }
};

// Alpha-tested, not blended: drawn with the opaque geometry.
class CTransparentAlphaChannelRefRenderer : public COneLayerRenderer {
public:
  using COneLayerRenderer::COneLayerRenderer;

  void releaseMaterial() override { glDisable(GL_ALPHA_TEST); }

protected:
  void applyOwnStates(const SMaterial& material, const SMaterial& lastMaterial, bool reset) override {
    if (!typeChanged(material, lastMaterial, reset)) return;
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.5f);
    setTexEnv(GL_TEXTURE_ENV_MODE, GL_REPLACE);
  }
};

class CTransparentVertexAlphaRenderer : public COneLayerRenderer {
public:
  using COneLayerRenderer::COneLayerRenderer;

  void releaseMaterial() override {
    restoreDepthWrites(driver);
    setTexEnv(GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
    setTexEnv(GL_COMBINE_ALPHA_ARB, GL_MODULATE);
    setTexEnv(GL_SOURCE0_ALPHA_ARB, GL_TEXTURE);
    setTexEnv(GL_SOURCE1_ALPHA_ARB, GL_PREVIOUS_ARB);
    setTexEnv(GL_COMBINE_RGB_ARB, GL_MODULATE);
    setTexEnv(GL_SOURCE0_RGB_ARB, GL_TEXTURE);
    setTexEnv(GL_SOURCE1_RGB_ARB, GL_PREVIOUS_ARB);
    glDisable(GL_BLEND);
  }
  bool isTransparent() const override { return true; }

protected:
  void applyOwnStates(const SMaterial& material, const SMaterial& lastMaterial, bool reset) override {
    if (typeChanged(material, lastMaterial, reset)) {
      setTexEnv(GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
      setTexEnv(GL_COMBINE_ALPHA_ARB, GL_REPLACE);
      setTexEnv(GL_SOURCE0_ALPHA_ARB, GL_PRIMARY_COLOR_ARB);
      setTexEnv(GL_COMBINE_RGB_ARB, GL_MODULATE);
      setTexEnv(GL_SOURCE0_RGB_ARB, GL_PRIMARY_COLOR_ARB);
      setTexEnv(GL_SOURCE1_RGB_ARB, GL_TEXTURE);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glEnable(GL_BLEND);
    }
    // The base states may have turned depth writes back on.
    glDepthMask(GL_FALSE);
  }
};

// Blend factors and colour scale packed into the first type parameter; set on every call, since
// two materials of this type differ in nothing the driver compares but that parameter.
class COneTextureBlendRenderer : public COneLayerRenderer {
public:
  using COneLayerRenderer::COneLayerRenderer;

  void releaseMaterial() override {
    glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE_ARB, 1.0f);
    setTexEnv(GL_SOURCE1_RGB_ARB, GL_PREVIOUS_ARB);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
  }

protected:
  void applyOwnStates(const SMaterial& material, const SMaterial&, bool) override {
    const SOneTextureBlendParams params = unpackOneTextureBlendParam(material.materialTypeParam);
    setTexEnv(GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
    setTexEnv(GL_COMBINE_RGB_ARB, GL_MODULATE);
    setTexEnv(GL_SOURCE0_RGB_ARB, GL_TEXTURE);
    setTexEnv(GL_SOURCE1_RGB_ARB, GL_PREVIOUS_ARB);
    glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE_ARB, static_cast<f32>(params.modulation));
    glBlendFunc(getGLBlendFactor(params.sourceFactor), getGLBlendFactor(params.destinationFactor));
    glEnable(GL_ALPHA_TEST);
    glEnable(GL_BLEND);
    if (isAlphaFactor(params.sourceFactor) || isAlphaFactor(params.destinationFactor)) {
      setTexEnv(GL_COMBINE_ALPHA_ARB, GL_REPLACE);
      setTexEnv(GL_SOURCE0_ALPHA_ARB, GL_TEXTURE);
      setTexEnv(GL_SOURCE1_RGB_ARB, GL_PRIMARY_COLOR_ARB);
    }
  }

private:
  static bool isAlphaFactor(u32 factor) { return factor >= 6 && factor <= 10; }
};

// The 2D nodes' types: texture times vertex colour (or plus it), blended by alpha, normally or
// additively, never writing depth.
class CSpriteRenderer : public COpenGLFixedMaterialRenderer {
public:
  CSpriteRenderer(COpenGLDriver& driver, GLint colorCombine, bool twoLayers)
      : COpenGLFixedMaterialRenderer(driver), colorCombine(colorCombine), twoLayers(twoLayers) {}

  void applyMaterial(const SMaterial& material, const SMaterial& lastMaterial, bool reset,
                     IMaterialRendererServices* services) override {
    driver.unbindTexturesFrom(twoLayers ? 2 : 1);
    driver.bindTexture(0, getLayerTexture(material, 0));
    if (twoLayers) driver.bindTexture(1, getLayerTexture(material, 1));
    services->applyBaseStates(material, lastMaterial, reset);

    // Two sprites differing only in their blending keep the same type: the flag counts too.
    if (typeChanged(material, lastMaterial, reset) || material.additiveBlending != lastMaterial.additiveBlending)
      setSpriteStates(material, colorCombine);
    // The base states may have turned depth writes back on.
    glDepthMask(GL_FALSE);
  }

  void releaseMaterial() override {
    restoreDepthWrites(driver);
    glDisable(GL_BLEND);
  }
  bool isTransparent() const override { return true; }

private:
  GLint colorCombine;
  bool twoLayers;
};

}  // namespace

u32 getGLBlendFactor(u32 factor) {
  switch (factor) {
    case 0: return GL_ZERO;
    case 1: return GL_ONE;
    case 2: return GL_DST_COLOR;
    case 3: return GL_ONE_MINUS_DST_COLOR;
    case 4: return GL_SRC_COLOR;
    case 5: return GL_ONE_MINUS_SRC_COLOR;
    case 6: return GL_SRC_ALPHA;
    case 7: return GL_ONE_MINUS_SRC_ALPHA;
    case 8: return GL_DST_ALPHA;
    case 9: return GL_ONE_MINUS_DST_ALPHA;
    case 10: return GL_SRC_ALPHA_SATURATE;
    default: return GL_ZERO;
  }
}

SOneTextureBlendParams unpackOneTextureBlendParam(f32 param) {
  // Truncation toward zero; values no integer can hold (NaN, infinities, beyond 64 bits) give 0
  // instead of undefined behaviour, and negative ones wrap as two's complement.
  u32 packed = 0;
  if (std::isfinite(param) && std::fabs(param) < 9.2e18f) packed = static_cast<u32>(static_cast<s64>(param));
  SOneTextureBlendParams params;
  params.sourceFactor = (packed >> 8) & 0xFFu;
  params.destinationFactor = packed & 0xFFu;
  params.modulation = (packed >> 16) & 0xFFu;
  return params;
}

void addOpenGLMaterialRenderers(COpenGLDriver& driver) {
  driver.addAndDropMaterialRenderer(EMT_SOLID, new CSolidRenderer(driver));
  driver.addAndDropMaterialRenderer(EMT_SOLID_2_LAYER, new CSolid2LayerRenderer(driver));
  driver.addAndDropMaterialRenderer(EMT_DETAIL_MAP, new CDetailMapRenderer(driver));
  driver.addAndDropMaterialRenderer(EMT_SPHERE_MAP, new CSphereMapRenderer(driver));
  driver.addAndDropMaterialRenderer(EMT_REFLECTION_2_LAYER, new CReflection2LayerRenderer(driver));
  driver.addAndDropMaterialRenderer(EMT_TRANSPARENT_ADD_COLOR, new CTransparentAddColorRenderer(driver));
  driver.addAndDropMaterialRenderer(EMT_TRANSPARENT_ALPHA_CHANNEL, new CTransparentAlphaChannelRenderer(driver));
  driver.addAndDropMaterialRenderer(EMT_TRANSPARENT_ALPHA_CHANNEL_REF,
                                    new CTransparentAlphaChannelRefRenderer(driver));
  driver.addAndDropMaterialRenderer(EMT_TRANSPARENT_VERTEX_ALPHA, new CTransparentVertexAlphaRenderer(driver));
  driver.addAndDropMaterialRenderer(EMT_TRANSPARENT_REFLECTION_2_LAYER,
                                    new CTransparentReflection2LayerRenderer(driver));
  driver.addAndDropMaterialRenderer(EMT_ONETEXTURE_BLEND, new COneTextureBlendRenderer(driver));
  driver.addAndDropMaterialRenderer(EMT_SPRITE_COLOR_MODULATE, new CSpriteRenderer(driver, GL_MODULATE, false));
  driver.addAndDropMaterialRenderer(EMT_SPRITE_COLOR_ADD, new CSpriteRenderer(driver, GL_ADD, false));
  driver.addAndDropMaterialRenderer(EMT_SPRITE_2T_ALPHA_MODULATE_COLOR_MODULATE,
                                    new CSpriteRenderer(driver, GL_MODULATE, true));
}

}  // namespace quarl::video
