// The device states of the Direct3D drivers, one body for both APIs: materials through their
// renderers, the basic states every renderer ends with, the render modes, transforms, lights,
// fog, clip planes and the scissor rectangle. Included by D3D8RenderStates.cpp and
// D3D9RenderStates.cpp after their API's driver header, with QUARL_D3D_VERSION, the aliases
// CD3DDriver, D3DDevice, D3DMaterialValues and D3DLightValues, kThisDriverType, baseTextureOf
// and the macro QUARL_SAMPLER_STATE set.
#include <cstring>

#include "engine/core/Logger.h"
#include "engine/video/direct3d/D3DConversions_internal.h"

namespace quarl::video {

namespace {

D3DCOLORVALUE toColorValue(SColor color) {
  const SColorf c(color);
  return D3DCOLORVALUE{c.r, c.g, c.b, c.a};
}

const D3DMATRIX& identity() {
  static const D3DMATRIX matrix = toD3D(getIdentityMatrix());
  return matrix;
}

}  // namespace

IMaterialRenderer* CD3DDriver::rendererOf(s32 materialType) const {
  if (materialType < 0 || static_cast<u32>(materialType) >= materialRenderers.size()) return nullptr;
  return materialRenderers[static_cast<u32>(materialType)].renderer;
}

void CD3DDriver::setMaterial(const SMaterial& newMaterial) {
  material = newMaterial;
  for (u32 i = 0; i < material.getLayersInUse(); ++i) {
    const IImageTexture* layerTexture = material.textureLayers[i].texture;
    setActiveTexture(i, layerTexture ? layerTexture->getTexture() : nullptr);
  }
}

bool CD3DDriver::setActiveTexture(u32 stage, ITexture* texture) {
  if (stage >= kMaxTextureLayers) return false;
  if (currentTextures[stage] == texture) return true;
  if (texture && texture->getDriverType() != kThisDriverType) {
    CLogger::getInstance()->log("Fatal Error: Tried to set a texture not owned by this driver.", ELL_ERROR);
    return false;
  }
  // Held while bound: a texture dropped while bound must not let a new one at its address pass
  // the check above with the old one still on the device.
  if (texture) texture->grab();
  if (currentTextures[stage]) currentTextures[stage]->drop();
  currentTextures[stage] = texture;
  if (!device) return true;
  if (texture) {
    device->SetTexture(stage, baseTextureOf(texture));
  } else {
    device->SetTexture(stage, nullptr);
    device->SetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
  }
  return true;
}

void CD3DDriver::setTransform(TransformState state, const matrix4& matrix) {
  if (state < 0 || state >= ETS_COUNT) return;
  if (device) {
    if (state <= ETS_PROJECTION) {
      static constexpr D3DTRANSFORMSTATETYPE kinds[3] = {D3DTS_VIEW, D3DTS_WORLD, D3DTS_PROJECTION};
      const D3DMATRIX m = toD3D(matrix);
      device->SetTransform(kinds[state], &m);
    } else {
      const DWORD stage = static_cast<DWORD>(state - ETS_TEXTURE_0);
      device->SetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
      const D3DMATRIX m = matrix.isIdentity() ? identity() : toD3D(matrix);
      device->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + stage), &m);
    }
  }
  if (state <= ETS_PROJECTION) transformationChanged = true;
  transforms[state] = matrix;
}

void CD3DDriver::applyBaseStates(const SMaterial& m, const SMaterial& last, bool reset) {
  if (!device) return;
  D3DDevice* d = device;

  if (reset || m.ambientColor != last.ambientColor || m.diffuseColor != last.diffuseColor ||
      m.specularColor != last.specularColor || m.emissiveColor != last.emissiveColor || m.shininess != last.shininess) {
    D3DMaterialValues values{};
    values.Diffuse = toColorValue(m.diffuseColor);
    values.Ambient = toColorValue(m.ambientColor);
    values.Specular = toColorValue(m.specularColor);
    values.Emissive = toColorValue(m.emissiveColor);
    values.Power = m.shininess;
    d->SetMaterial(&values);
  }

  // Sent only on a change: a reset alone leaves the device's colour source as it was.
  if (m.colorMaterial != last.colorMaterial) {
    const u8 cm = m.colorMaterial;
    d->SetRenderState(D3DRS_COLORVERTEX, cm != ECM_NONE);
    d->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE,
                      cm == ECM_DIFFUSE || cm == ECM_DIFFUSE_AND_AMBIENT ? D3DMCS_COLOR1 : D3DMCS_MATERIAL);
    d->SetRenderState(D3DRS_AMBIENTMATERIALSOURCE,
                      cm == ECM_AMBIENT || cm == ECM_DIFFUSE_AND_AMBIENT ? D3DMCS_COLOR1 : D3DMCS_MATERIAL);
    d->SetRenderState(D3DRS_EMISSIVEMATERIALSOURCE, cm == ECM_EMISSIVE ? D3DMCS_COLOR1 : D3DMCS_MATERIAL);
    d->SetRenderState(D3DRS_SPECULARMATERIALSOURCE, cm == ECM_SPECULAR ? D3DMCS_COLOR1 : D3DMCS_MATERIAL);
  }

  if (reset || m.wireframe != last.wireframe || m.pointCloud != last.pointCloud)
    d->SetRenderState(D3DRS_FILLMODE, m.wireframe ? D3DFILL_WIREFRAME : m.pointCloud ? D3DFILL_POINT : D3DFILL_SOLID);
  if (reset || m.gouraudShading != last.gouraudShading)
    d->SetRenderState(D3DRS_SHADEMODE, m.gouraudShading ? D3DSHADE_GOURAUD : D3DSHADE_FLAT);
  if (reset || m.lighting != last.lighting) d->SetRenderState(D3DRS_LIGHTING, m.lighting);

  if (reset || m.depthTest != last.depthTest) {
    static constexpr D3DCMPFUNC functions[8] = {D3DCMP_NEVER,    D3DCMP_LESSEQUAL,    D3DCMP_EQUAL,   D3DCMP_LESS,
                                                D3DCMP_NOTEQUAL, D3DCMP_GREATEREQUAL, D3DCMP_GREATER, D3DCMP_ALWAYS};
    if (m.depthTest == ECFN_OFF) {
      d->SetRenderState(D3DRS_ZENABLE, FALSE);
    } else if (m.depthTest < 8) {
      d->SetRenderState(D3DRS_ZENABLE, TRUE);
      d->SetRenderState(D3DRS_ZFUNC, functions[m.depthTest]);
    }
  }
  if (reset || m.depthWrite != last.depthWrite) d->SetRenderState(D3DRS_ZWRITEENABLE, m.depthWrite);
  if (reset || m.backFaceCulling != last.backFaceCulling || m.frontFaceCulling != last.frontFaceCulling)
    d->SetRenderState(D3DRS_CULLMODE, m.frontFaceCulling ? D3DCULL_CW : m.backFaceCulling ? D3DCULL_CCW : D3DCULL_NONE);
  if (reset || m.fog != last.fog) d->SetRenderState(D3DRS_FOGENABLE, m.fog);
  if (reset || m.normalizeNormals != last.normalizeNormals)
    d->SetRenderState(D3DRS_NORMALIZENORMALS, m.normalizeNormals);
  if (hasFeature(25) && (reset || m.colorMask != last.colorMask)) {
    DWORD mask = 0;
    if (m.colorMask & ECP_ALPHA) mask |= D3DCOLORWRITEENABLE_ALPHA;
    if (m.colorMask & ECP_RED) mask |= D3DCOLORWRITEENABLE_RED;
    if (m.colorMask & ECP_GREEN) mask |= D3DCOLORWRITEENABLE_GREEN;
    if (m.colorMask & ECP_BLUE) mask |= D3DCOLORWRITEENABLE_BLUE;
    d->SetRenderState(D3DRS_COLORWRITEENABLE, mask);
  }
#if QUARL_D3D_VERSION == 9
  if (reset || m.antiAliasing != last.antiAliasing) applyAntiAliasing(m.antiAliasing, last.antiAliasing);
#endif
  if (reset || m.thickness != last.thickness) d->SetRenderState(D3DRS_POINTSIZE, floatBits(m.thickness));

  for (u32 i = 0; i < m.getLayersInUse(); ++i) {
    const SMaterialLayer& layer = m.textureLayers[i];
    const SMaterialLayer& lastLayer = last.textureLayers[i];
    if (reset || layer.lodBias != lastLayer.lodBias)
      QUARL_SAMPLER_STATE(d, i, MIPMAPLODBIAS, floatBits(static_cast<f32>(layer.lodBias) * 0.125f));
    if (reset || layer.wrapMode != lastLayer.wrapMode) {
      DWORD address = D3DTADDRESS_WRAP;
      if (layer.wrapMode == ETW_CLAMP || layer.wrapMode == ETW_CLAMP_TO_EDGE) address = D3DTADDRESS_CLAMP;
      if (layer.wrapMode == ETW_CLAMP_TO_BORDER) address = D3DTADDRESS_BORDER;
      if (layer.wrapMode == ETW_MIRROR) address = D3DTADDRESS_MIRROR;
      QUARL_SAMPLER_STATE(d, i, ADDRESSU, address);
      QUARL_SAMPLER_STATE(d, i, ADDRESSV, address);
    }
    if (reset || layer.bilinearFilter != lastLayer.bilinearFilter ||
        layer.trilinearFilter != lastLayer.trilinearFilter || layer.anisotropicFilter != lastLayer.anisotropicFilter) {
      if (!layer.bilinearFilter && !layer.trilinearFilter && !layer.anisotropicFilter) {
        QUARL_SAMPLER_STATE(d, i, MINFILTER, D3DTEXF_POINT);
        QUARL_SAMPLER_STATE(d, i, MIPFILTER, D3DTEXF_NONE);
        QUARL_SAMPLER_STATE(d, i, MAGFILTER, D3DTEXF_POINT);
      } else {
        const DWORD mag = (caps.TextureFilterCaps & D3DPTFILTERCAPS_MAGFANISOTROPIC) && layer.anisotropicFilter
                              ? D3DTEXF_ANISOTROPIC
                              : D3DTEXF_LINEAR;
        const DWORD min = (caps.TextureFilterCaps & D3DPTFILTERCAPS_MINFANISOTROPIC) && layer.anisotropicFilter
                              ? D3DTEXF_ANISOTROPIC
                              : D3DTEXF_LINEAR;
        if (mag == D3DTEXF_ANISOTROPIC || min == D3DTEXF_ANISOTROPIC) {
          const DWORD level = layer.anisotropicFilter;
          QUARL_SAMPLER_STATE(d, i, MAXANISOTROPY, level < caps.MaxAnisotropy ? level : caps.MaxAnisotropy);
        }
        QUARL_SAMPLER_STATE(d, i, MAGFILTER, mag);
        QUARL_SAMPLER_STATE(d, i, MINFILTER, min);
        QUARL_SAMPLER_STATE(d, i, MIPFILTER, layer.trilinearFilter ? D3DTEXF_LINEAR : D3DTEXF_POINT);
      }
    }
  }
}

#if QUARL_D3D_VERSION == 9
void CD3DDriver::setVertexShaderConstant(const f32* data, s32 startRegister, s32 constantCount) {
  if (data && device) device->SetVertexShaderConstantF(static_cast<UINT>(startRegister), data, static_cast<UINT>(constantCount));
}

void CD3DDriver::setPixelShaderConstant(const f32* data, s32 startRegister, s32 constantCount) {
  if (data && device) device->SetPixelShaderConstantF(static_cast<UINT>(startRegister), data, static_cast<UINT>(constantCount));
}

bool CD3DDriver::setVertexShaderConstant(const char* name, const f32* floats, s32 count) {
  CD3D9MaterialRenderer* renderer = d3d9RendererOf(material.materialType);
  return renderer ? renderer->setVariable(true, name, floats, count) : false;
}

bool CD3DDriver::setPixelShaderConstant(const char* name, const f32* floats, s32 count) {
  CD3D9MaterialRenderer* renderer = d3d9RendererOf(material.materialType);
  return renderer ? renderer->setVariable(false, name, floats, count) : false;
}
#else
void CD3DDriver::setVertexShaderConstant(const f32* data, s32 startRegister, s32 constantCount) {
  if (data && device)
    device->SetVertexShaderConstant(static_cast<DWORD>(startRegister), data, static_cast<DWORD>(constantCount));
}

void CD3DDriver::setPixelShaderConstant(const f32* data, s32 startRegister, s32 constantCount) {
  if (data && device)
    device->SetPixelShaderConstant(static_cast<DWORD>(startRegister), data, static_cast<DWORD>(constantCount));
}

bool CD3DDriver::setVertexShaderConstant(const char*, const f32*, s32) {
  CLogger::getInstance()->log("Cannot set constant, no HLSL supported in D3D8", ELL_INFORMATION);
  return false;
}

bool CD3DDriver::setPixelShaderConstant(const char*, const f32*, s32) {
  CLogger::getInstance()->log("Cannot set constant, no HLSL supported in D3D8", ELL_INFORMATION);
  return false;
}

#endif

IVideoDriver* CD3DDriver::getVideoDriver() { return this; }

// --- render modes

bool CD3DDriver::set3DRenderStates() {
  if (!device) return false;
  if (renderMode != ED3DRM_3D) {
    const D3DMATRIX view = toD3D(transforms[ETS_VIEW]);
    const D3DMATRIX world = toD3D(transforms[ETS_WORLD]);
    const D3DMATRIX projection = toD3D(transforms[ETS_PROJECTION]);
    device->SetTransform(D3DTS_VIEW, &view);
    device->SetTransform(D3DTS_WORLD, &world);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    resetRenderStates = true;
    fixed2DTransforms = false;
  }
  if (resetRenderStates || material != lastMaterial) {
    if (renderMode == ED3DRM_3D && material.materialType != lastMaterial.materialType) {
      if (IMaterialRenderer* previous = rendererOf(lastMaterial.materialType)) previous->releaseMaterial();
    }
    if (resetRenderStates || material.materialType != lastMaterial.materialType) dropVertexProgram();
    if (IMaterialRenderer* renderer = rendererOf(material.materialType))
      renderer->applyMaterial(material, lastMaterial, resetRenderStates, this);
  }
  IMaterialRenderer* renderer = rendererOf(material.materialType);
  const bool result = renderer ? renderer->prepareDraw(this, static_cast<VertexType>(lastVertexType)) : true;
  lastMaterial = material;
  resetRenderStates = false;
  renderMode = ED3DRM_3D;
  return result;
}

void CD3DDriver::load2DTransforms() {
  device->SetTransform(D3DTS_VIEW, &identity());
  const dimension2d<u32> size = getCurrentRenderTargetSize();
  const f32 w = static_cast<f32>(size.width);
  const f32 h = static_cast<f32>(size.height);
  // ortho(w, -h, -10000, 10000) with the translation moved half a pixel, so pixel positions
  // land on pixel centres.
  matrix4 projection;
  projection[0] = 2.0f / w;
  projection[5] = -2.0f / h;
  projection[10] = 1.0f / 20000.0f;
  projection[14] = 0.0f;
  projection[12] = -1.0f - 1.0f / w;
  projection[13] = 1.0f + 1.0f / h;
  projection[15] = 1.0f;
  const D3DMATRIX m = toD3D(projection);
  device->SetTransform(D3DTS_PROJECTION, &m);
}

bool CD3DDriver::set2DRenderStates() {
  if (!device) return false;
  if (renderMode != ED3DRM_2D) {
    device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    resetRenderStates = true;
    transformationChanged = true;
    renderMode = ED3DRM_2D;
  }
  if (transformationChanged || fixed2DTransforms) {
    load2DTransforms();
    if (fixed2DTransforms) {
      const D3DMATRIX world = toD3D(transforms[ETS_WORLD]);
      device->SetTransform(D3DTS_WORLD, &world);
      fixed2DTransforms = false;
    }
    transformationChanged = false;
  }
  if (resetRenderStates || material != lastMaterial) {
    if (resetRenderStates || material.materialType != lastMaterial.materialType) dropVertexProgram();
    if (IMaterialRenderer* renderer = rendererOf(material.materialType))
      renderer->applyMaterial(material, lastMaterial, resetRenderStates, this);
    lastMaterial = material;
    resetRenderStates = false;
  }
  IMaterialRenderer* renderer = rendererOf(material.materialType);
  return renderer ? renderer->prepareDraw(this, static_cast<VertexType>(lastVertexType)) : true;
}

void CD3DDriver::enter2DMode(bool alpha, bool texture, bool alphaChannel) {
  if (!device) return;
  D3DDevice* d = device;
  if (renderMode != ED3DRM_2D || transformationChanged || !fixed2DTransforms) {
    dropVertexProgram();
    d->SetTransform(D3DTS_VIEW, &identity());
    d->SetTransform(D3DTS_WORLD, &identity());
    d->SetTransform(D3DTS_PROJECTION, &identity());
    d->SetRenderState(D3DRS_ZENABLE, FALSE);
    d->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    d->SetRenderState(D3DRS_FOGENABLE, FALSE);
#if QUARL_D3D_VERSION == 9
    d->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
#endif
    for (DWORD stage = 1; stage < 4; ++stage) {
      d->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
      d->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    }
    d->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
#if QUARL_D3D_VERSION == 9
    // The sampler holds the addressing: only the one the 2D draws use.
    constexpr DWORD kAddressedStages = 1;
#else
    constexpr DWORD kAddressedStages = 4;
#endif
    for (DWORD stage = 0; stage < kAddressedStages; ++stage) {
      QUARL_SAMPLER_STATE(d, stage, ADDRESSU, D3DTADDRESS_WRAP);
      QUARL_SAMPLER_STATE(d, stage, ADDRESSV, D3DTADDRESS_WRAP);
    }
    d->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    d->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    d->SetTransform(D3DTS_TEXTURE0, &identity());
    transformationChanged = false;
    fixed2DTransforms = true;
    if (renderMode == ED3DRM_3D) {
      if (IMaterialRenderer* renderer = rendererOf(material.materialType)) renderer->releaseMaterial();
    }
    // The fixed set replaced the material's states.
    resetRenderStates = true;
    renderMode = ED3DRM_2D;
  }

  auto modulate = [d] {
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  };
  bool blend = true;
  if (texture) {
#if QUARL_D3D_VERSION == 9
    QUARL_SAMPLER_STATE(d, 0, MINFILTER, D3DTEXF_LINEAR);
    QUARL_SAMPLER_STATE(d, 0, MIPFILTER, D3DTEXF_POINT);
    QUARL_SAMPLER_STATE(d, 0, MAGFILTER, D3DTEXF_LINEAR);
#else
    QUARL_SAMPLER_STATE(d, 0, MINFILTER, D3DTEXF_POINT);
    QUARL_SAMPLER_STATE(d, 0, MIPFILTER, D3DTEXF_NONE);
    QUARL_SAMPLER_STATE(d, 0, MAGFILTER, D3DTEXF_POINT);
#endif
    if (alphaChannel) {
      modulate();
      if (alpha) {
        d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
      } else {
        d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
      }
    } else if (alpha) {
      d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
      d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    } else {
      modulate();
      d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
      blend = false;
    }
  } else {
    modulate();
    if (alpha) {
      d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
      d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    } else {
      d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
      blend = false;
    }
  }
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, blend);
  if (blend) {
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  }
  renderMode = ED3DRM_2D;
}

void CD3DDriver::enterStencilFillMode(bool alpha) {
  if (!device) return;
  D3DDevice* d = device;
  if (renderMode != ED3DRM_STENCIL_FILL || transformationChanged) {
    dropVertexProgram();
    d->SetTransform(D3DTS_VIEW, &identity());
    d->SetTransform(D3DTS_WORLD, &identity());
    d->SetTransform(D3DTS_PROJECTION, &identity());
    d->SetRenderState(D3DRS_ZENABLE, FALSE);
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    d->SetRenderState(D3DRS_FOGENABLE, FALSE);
    for (DWORD stage = 1; stage < 4; ++stage) {
      d->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
      d->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    }
    d->SetRenderState(D3DRS_STENCILREF, 1);
    d->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_LESSEQUAL);
    d->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    d->SetRenderState(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
    d->SetRenderState(D3DRS_STENCILMASK, 0xFFFFFFFF);
    d->SetRenderState(D3DRS_STENCILWRITEMASK, 0xFFFFFFFF);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    transformationChanged = false;
    fixed2DTransforms = true;
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    if (alpha) {
      d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
      d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
      d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
      d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
      d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    } else {
      d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
      d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    }
  }
  renderMode = ED3DRM_STENCIL_FILL;
}

void CD3DDriver::enterShadowVolumeMode(bool zFail) {
  if (!device) return;
  D3DDevice* d = device;
  if ((renderMode != ED3DRM_SHADOW_VOLUME_ZFAIL && renderMode != ED3DRM_SHADOW_VOLUME_ZPASS) ||
      transformationChanged) {
    const D3DMATRIX view = toD3D(transforms[ETS_VIEW]);
    const D3DMATRIX world = toD3D(transforms[ETS_WORLD]);
    const D3DMATRIX projection = toD3D(transforms[ETS_PROJECTION]);
    d->SetTransform(D3DTS_VIEW, &view);
    d->SetTransform(D3DTS_WORLD, &world);
    d->SetTransform(D3DTS_PROJECTION, &projection);
    transformationChanged = false;
    fixed2DTransforms = false;
    for (u32 stage = 0; stage < kMaxTextureLayers; ++stage) setActiveTexture(stage, nullptr);
    dropVertexProgram();
    for (DWORD stage = 0; stage < 4; ++stage) {
      d->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
      d->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    }
#if QUARL_D3D_VERSION == 9
    d->SetFVF(D3DFVF_XYZ);
#else
    d->SetVertexShader(D3DFVF_XYZ);
#endif
    lastVertexType = -1;
    d->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    d->SetRenderState(D3DRS_STENCILENABLE, TRUE);
    d->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
    if (renderMode == ED3DRM_3D) {
      if (IMaterialRenderer* renderer = rendererOf(material.materialType)) renderer->releaseMaterial();
    }
  }
  const D3DRenderMode target = zFail ? ED3DRM_SHADOW_VOLUME_ZFAIL : ED3DRM_SHADOW_VOLUME_ZPASS;
  if (renderMode != target) {
    d->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    d->SetRenderState(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
    d->SetRenderState(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
    if (zFail) d->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    d->SetRenderState(D3DRS_STENCILREF, zFail ? 0 : 1);
    d->SetRenderState(D3DRS_STENCILMASK, 0xFFFFFFFF);
    d->SetRenderState(D3DRS_STENCILWRITEMASK, 0xFFFFFFFF);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  }
  renderMode = target;
}

// --- fog, ambient light, lights

void CD3DDriver::setFog(SColor color, bool linearFog, f32 start, f32 end, f32 density, bool pixelFog, bool rangeFog) {
  CNullVideoDriver::setFog(color, linearFog, start, end, density, pixelFog, rangeFog);
  if (!device) return;
  device->SetRenderState(D3DRS_FOGCOLOR, color.value);
  device->SetRenderState(pixelFog ? D3DRS_FOGTABLEMODE : D3DRS_FOGVERTEXMODE, linearFog ? D3DFOG_LINEAR : D3DFOG_EXP);
  if (linearFog) {
    device->SetRenderState(D3DRS_FOGSTART, floatBits(start));
    device->SetRenderState(D3DRS_FOGEND, floatBits(end));
  } else {
    device->SetRenderState(D3DRS_FOGDENSITY, floatBits(density));
  }
  if (!pixelFog) device->SetRenderState(D3DRS_RANGEFOGENABLE, rangeFog);
}

void CD3DDriver::setAmbientLight(const SColorf& color) {
  if (!device) return;
  ambientLight = color;
  device->SetRenderState(D3DRS_AMBIENT, color.toSColor().value);
}

s32 CD3DDriver::addLight(const SLight& light) {
  CNullVideoDriver::addLight(light);
  D3DLightValues values{};
  values.Type = light.type == ELT_SPOT          ? D3DLIGHT_SPOT
                : light.type == ELT_DIRECTIONAL ? D3DLIGHT_DIRECTIONAL
                                                : D3DLIGHT_POINT;
  values.Diffuse =
      D3DCOLORVALUE{light.diffuseColor.r, light.diffuseColor.g, light.diffuseColor.b, light.diffuseColor.a};
  values.Specular =
      D3DCOLORVALUE{light.specularColor.r, light.specularColor.g, light.specularColor.b, light.specularColor.a};
  values.Ambient =
      D3DCOLORVALUE{light.ambientColor.r, light.ambientColor.g, light.ambientColor.b, light.ambientColor.a};
  values.Position = D3DVECTOR{light.position.x, light.position.y, light.position.z};
  values.Direction = D3DVECTOR{light.direction.x, light.direction.y, light.direction.z};
  values.Range = light.radius < maxLightRange ? light.radius : maxLightRange;
  values.Falloff = light.falloff;
  values.Attenuation0 = light.attenuation.x;
  values.Attenuation1 = light.attenuation.y;
  values.Attenuation2 = light.attenuation.z;
  values.Theta = light.innerCone * 2.0f * 0.017453292f;
  values.Phi = light.outerCone * 2.0f * 0.017453292f;
  ++lastLightIndex;
  if (!device || !SUCCEEDED(device->SetLight(static_cast<DWORD>(lastLightIndex), &values))) return -1;
  device->LightEnable(static_cast<DWORD>(lastLightIndex), TRUE);
  return lastLightIndex;
}

void CD3DDriver::removeAllLights() {
  if (device) {
    for (s32 i = 0; i <= lastLightIndex; ++i) device->LightEnable(static_cast<DWORD>(i), FALSE);
  }
  lastLightIndex = -1;
  CNullVideoDriver::removeAllLights();
}

void CD3DDriver::setLightEnabled(u32 index, bool enabled) {
  if (device && static_cast<s32>(index) <= lastLightIndex) device->LightEnable(index, enabled);
}

u32 CD3DDriver::getLightLimit() const { return caps.MaxActiveLights; }

void CD3DDriver::setTextureCreationFlag(u32 flag, bool enabled) {
  if (flag == ETCF_CREATE_MIP_MAPS && !hasFeature(4)) enabled = false;
  CNullVideoDriver::setTextureCreationFlag(flag, enabled);
}

// --- clip planes and the scissor rectangle

bool CD3DDriver::setClipPlane(u32 index, const SPlane& plane, bool enable) {
  if (index >= userClipPlanes || !device) return false;
  if (enable) {
    const matrix4& world = transforms[ETS_WORLD];
    vector3df point(plane.normal.x * -plane.distance, plane.normal.y * -plane.distance,
                    plane.normal.z * -plane.distance);
    world.transformVect(point);
    matrix4 inverse;
    matrix4 normalMatrix;
    for (u32 i = 0; i < 16; ++i) normalMatrix[i] = 0.0f;
    if (world.getInverse(inverse)) normalMatrix = inverse.getTransposed();
    // Normals are directions: no translation.
    vector3df normal(
        plane.normal.x * normalMatrix[0] + plane.normal.y * normalMatrix[4] + plane.normal.z * normalMatrix[8],
        plane.normal.x * normalMatrix[1] + plane.normal.y * normalMatrix[5] + plane.normal.z * normalMatrix[9],
        plane.normal.x * normalMatrix[2] + plane.normal.y * normalMatrix[6] + plane.normal.z * normalMatrix[10]);
    const f32 distance = -(normal.x * point.x + normal.y * point.y + normal.z * point.z);
    const f32 values[4] = {normal.x, normal.y, normal.z, distance};
    device->SetClipPlane(index, values);
  }
  enableClipPlane(index, enable);
  return true;
}

void CD3DDriver::enableClipPlane(u32 index, bool enable) {
  if (index >= userClipPlanes || !device) return;
  DWORD planes = 0;
  device->GetRenderState(D3DRS_CLIPPLANEENABLE, &planes);
  if (enable)
    planes |= 1u << index;
  else
    planes &= ~(1u << index);
  device->SetRenderState(D3DRS_CLIPPLANEENABLE, planes);
}

#if QUARL_D3D_VERSION == 9
// Direct3D 9 has a scissor test: the rectangle goes to the device at once, negative sides at 0.
void CD3DDriver::setScissorRect(const recti& area) {
  if (!device) return;
  RECT rect{area.upperLeft.x < 0 ? 0 : area.upperLeft.x, area.upperLeft.y < 0 ? 0 : area.upperLeft.y,
            area.lowerRight.x < 0 ? 0 : area.lowerRight.x, area.lowerRight.y < 0 ? 0 : area.lowerRight.y};
  device->SetScissorRect(&rect);
}

void CD3DDriver::enableScissor(bool enable) {
  if (device) device->SetRenderState(D3DRS_SCISSORTESTENABLE, enable);
}
#else
void CD3DDriver::setScissorRect(const recti& area) { scissorRect = area; }

void CD3DDriver::enableScissor(bool enable) {
  if (!enable) {
    for (u32 i = 0; i < 4; ++i) enableClipPlane(i, false);
    return;
  }
  // Direct3D 8 has no scissor test: four clip planes keep top <= y <= bottom, left <= x <= right.
  const f32 left = static_cast<f32>(scissorRect.upperLeft.x);
  const f32 top = static_cast<f32>(scissorRect.upperLeft.y);
  const f32 right = static_cast<f32>(scissorRect.lowerRight.x);
  const f32 bottom = static_cast<f32>(scissorRect.lowerRight.y);
  const SPlane planes[4] = {{vector3df(0, 1, 0), -top},
                            {vector3df(-1, 0, 0), right},
                            {vector3df(0, -1, 0), bottom},
                            {vector3df(1, 0, 0), -left}};
  for (u32 i = 0; i < 4; ++i) setClipPlane(i, planes[i], true);
}

#endif

}  // namespace quarl::video
