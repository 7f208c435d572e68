// Materials into GL state: the 2D and 3D set-ups and the switches between them, the material
// application through its renderer, the common states every renderer delegates, texture wrap
// modes, the texture bound on each unit, and the fixed states of the 2D image operations.
#include <GL/gl.h>
#include <GL/glext.h>

#include "engine/core/Logger.h"
#include "engine/video/opengl/GLDriver.h"
#include "engine/video/opengl/GLHelpers_internal.h"
#include "engine/video/opengl/GLTexture.h"

namespace quarl::video {

namespace {

// A layer's driver texture; null when the layer has no texture object or the object none yet.
const ITexture* layerTexture(const SMaterialLayer& layer) {
  // Yields null both when the layer holds no texture object and when that object reports no driver
  // texture, so callers need only one null check.
  return layer.texture ? layer.texture->getTexture() : nullptr;
}

// Leaves the given mode as the current matrix mode; callers that load the projection switch back
// to GL_MODELVIEW themselves.
void loadMatrix(GLenum mode, const f32* values) {
  glMatrixMode(mode);
  glLoadMatrixf(values);
}

void setEnabled(GLenum capability, bool enabled) {
  if (enabled)
    glEnable(capability);
  else
    glDisable(capability);
}

void setMaterialColor(GLenum which, SColor color) {
  // SColorf turns the 8-bit channels into floats, the form glMaterialfv takes.
  const SColorf value(color);
  const GLfloat components[4] = {value.r, value.g, value.b, value.a};
  glMaterialfv(GL_FRONT_AND_BACK, which, components);
}

void setTexParameter(GLenum name, GLenum value) {
  // Acts on whatever texture is bound to GL_TEXTURE_2D on the currently active unit, so the caller
  // must select the unit (and binding) first.
  glTexParameteri(GL_TEXTURE_2D, name, static_cast<GLint>(value));
}

}  // namespace

// --- modes

bool COpenGLDriver::set3DRenderStates() {
  // Only a switch from another mode resets the 2D leftovers (alpha combine, alpha test, blending)
  // and reloads the matrices; staying in 3D reuses them.
  if (renderMode != ERM_3D) {
    if (extensions.hasExtension(QGL_ARB_texture_env_combine)) setTexEnv(GL_COMBINE_ALPHA_ARB, GL_MODULATE);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_COLOR);

    // The fixed pipeline has one model-view matrix, so view and world are multiplied here, view on
    // the left so that world is applied to vertices first.
    const matrix4 modelView = transforms[ETS_VIEW] * transforms[ETS_WORLD];
    loadMatrix(GL_MODELVIEW, modelView.pointer());
    matrix4 projection = transforms[ETS_PROJECTION];
    // The loaded projection has its x translation negated.
    projection[12] = -projection[12];
    loadMatrix(GL_PROJECTION, projection.pointer());
    glMatrixMode(GL_MODELVIEW);
    // Forces the next material application to push every state, since the 2D path may have changed
    // any of them behind the last material's back.
    resetRenderStates = true;
  }
  applyMaterialForMode();
  // Set after the material is applied, so the renderers still see the previous mode during this
  // call.
  renderMode = ERM_3D;
  return true;
}

bool COpenGLDriver::set2DRenderStates() {
  if (renderMode != ERM_2D) {
    if (extensions.hasExtension(QGL_ARB_texture_env_combine)) setTexEnv(GL_COMBINE_ALPHA_ARB, GL_MODULATE);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_COLOR);
    renderMode = ERM_2D;
    resetRenderStates = true;
    // Entering 2D always rebuilds the 2D matrices below, even when no transform was changed.
    transformationChanged = true;
  }
  if (transformationChanged) {
    load2DProjection();
    loadMatrix(GL_MODELVIEW, transforms[ETS_WORLD].pointer());
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    texture2DFlipped = false;
    transformationChanged = false;
  }
  // Render targets are stored bottom row first: sprites sampling one read it flipped.
  const ITexture* texture =
      material.textureLayers[0].texture ? material.textureLayers[0].texture->getTexture() : nullptr;
  // Only a render target on layer 0 flips; a null or ordinary texture resets the texture matrix to
  // identity when it was flipped before.
  const bool flip = texture && texture->isRenderTarget();
  if (flip != texture2DFlipped) {
    // The texture matrix is per unit, so unit 0 must be active for the flip to reach the sampled
    // layer.
    if (extensions.isMultitextureEnabled()) extensions.extGlActiveTexture(GL_TEXTURE0);
    glMatrixMode(GL_TEXTURE);
    if (flip)
      glLoadMatrixf(textureFlipMatrix.pointer());
    else
      glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    texture2DFlipped = flip;
  }
  // 2D drawing is ordered by the painter, never by depth: a material's depth test would hide
  // sprites behind whatever depth an earlier frame left.
  material.depthTest = ECFN_OFF;
  applyMaterialForMode();
  return true;
}

void COpenGLDriver::load2DProjection() {
  const dimension2d<u32> size = getCurrentRenderTargetSize();
  // A target without area would give infinities; one pixel is as good as any.
  const f32 width = size.width ? static_cast<f32>(size.width) : 1.0f;
  const f32 height = size.height ? static_cast<f32>(size.height) : 1.0f;
  f32 m[16] = {};
  // Maps pixels to clip space with a top-left origin: for 800 x 600, x 0 gives -1 and x 800 gives
  // 1, y 0 gives 1 and y 600 gives -1 (the negative scale turns y downward).
  m[0] = 2.0f / width;
  m[5] = -2.0f / height;
  // Depth is scaled into a small range so 2D z values up to 20000 stay inside clip space.
  m[10] = 1.0f / 20000.0f;
  m[12] = -1.0f;
  m[13] = 1.0f;
  m[14] = 0.0f;
  m[15] = 1.0f;
  loadMatrix(GL_PROJECTION, m);
}

void COpenGLDriver::applyMaterialForMode() {
  // Material types index materialRenderers directly; negative or too-large types, and slots
  // without a renderer, simply get no renderer calls.
  const u32 count = materialRenderers.size();
  auto rendererOf = [&](s32 type) -> IMaterialRenderer* {
    return type >= 0 && static_cast<u32>(type) < count ? materialRenderers[static_cast<u32>(type)].renderer : nullptr;
  };

  // Nothing is re-applied when the material is unchanged and no reset is pending; prepareDraw
  // below still runs on every call.
  if (resetRenderStates || material != lastMaterial) {
    if (lastMaterial.materialType != material.materialType) {
      // The old renderer is released before the new one applies, so it can undo its own states
      // first; a same-type change skips the release and the new material is applied over the old
      // states.
      if (IMaterialRenderer* previous = rendererOf(lastMaterial.materialType)) previous->releaseMaterial();
    }
    if (IMaterialRenderer* renderer = rendererOf(material.materialType))
      renderer->applyMaterial(material, lastMaterial, resetRenderStates, this);
    // Remembered so the next call can compare against it and renderers receive it as their "last"
    // material.
    lastMaterial = material;
    resetRenderStates = false;
  }
  if (IMaterialRenderer* renderer = rendererOf(material.materialType)) renderer->prepareDraw(this, EVT_NORMALS);
}

void COpenGLDriver::begin2DMode() {
  // Repeated calls inside 2D are cheap: set-up runs only on the first call or after a transform
  // changed.
  if (renderMode != ERM_2D || transformationChanged) {
    if (renderMode == ERM_3D) {
      const s32 type = material.materialType;
      // Leaving 3D releases the active renderer, then a plain unlit, depth-test-off material is
      // pushed with reset so every base state matches it.
      if (type >= 0 && static_cast<u32>(type) < materialRenderers.size() &&
          materialRenderers[static_cast<u32>(type)].renderer)
        materialRenderers[static_cast<u32>(type)].renderer->releaseMaterial();
      SMaterial plain;
      plain.lighting = false;
      plain.depthTest = ECFN_OFF;
      applyBaseStates(plain, plain, true);
      // Later material application compares against this plain material, not the 3D one just left.
      lastMaterial = plain;
    }
    load2DProjection();
    // Pixel centres: integer coordinates land in the middle of their pixels.
    matrix4 modelView;
    // The 0.375 translation nudges integer coordinates toward pixel centres so rasterisation
    // rounds them consistently.
    modelView[12] = 0.375f;
    modelView[13] = 0.375f;
    loadMatrix(GL_MODELVIEW, modelView.pointer());
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    texture2DFlipped = false;
    transformationChanged = false;

    // These are set directly, outside the material path; lastMaterial does not record them beyond
    // what the plain material carries.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_FOG);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_ALPHA_TEST);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glCullFace(GL_BACK);
  }
  // A render-target sprite drawn just before left its flip: images set their own coordinates.
  if (texture2DFlipped) {
    if (extensions.isMultitextureEnabled()) extensions.extGlActiveTexture(GL_TEXTURE0);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    texture2DFlipped = false;
  }
  // Unlike set2DRenderStates, this leaves resetRenderStates untouched.
  renderMode = ERM_2D;
}

void COpenGLDriver::set2DImageRenderStates(bool alpha, bool texture, bool alphaChannel) {
  // Without a texture the unit's filters and wrap modes are left alone.
  if (texture) {
    // These go to the texture bound before the image's own is bound (see the image operations).
    setTexParameter(GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    setTexParameter(GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    setTexParameter(GL_TEXTURE_WRAP_S, GL_REPEAT);
    setTexParameter(GL_TEXTURE_WRAP_T, GL_REPEAT);
  }
  // Four cases: texture with alpha channel, texture without, and no texture, each with or without
  // alpha blending.
  if (texture && alphaChannel) {
    if (alpha) {
      // With vertex alpha on: alpha is texture alpha times vertex alpha.
      setTexEnv(GL_COMBINE_ALPHA_ARB, GL_MODULATE);
      setTexEnv(GL_SOURCE0_ALPHA_ARB, GL_TEXTURE);
      setTexEnv(GL_SOURCE1_ALPHA_ARB, GL_PRIMARY_COLOR_ARB);
    } else {
      // With vertex alpha off: only the texture's alpha is kept.
      setTexEnv(GL_COMBINE_ALPHA_ARB, GL_REPLACE);
      setTexEnv(GL_SOURCE0_ALPHA_ARB, GL_TEXTURE);
    }
    // Blending is always on for a texture with an alpha channel, so its transparency shows even
    // without vertex alpha.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    setTexEnv(GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
    setTexEnv(GL_COMBINE_RGB_ARB, GL_MODULATE);
    setTexEnv(GL_SOURCE0_RGB_ARB, GL_TEXTURE);
    setTexEnv(GL_SOURCE1_RGB_ARB, GL_PRIMARY_COLOR_ARB);
  } else if (texture) {
    if (alpha) {
      // Texture without alpha channel but with vertex alpha: colour comes from the default
      // combine, alpha only from the vertex colour.
      setTexEnv(GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
      setTexEnv(GL_COMBINE_ALPHA_ARB, GL_REPLACE);
      setTexEnv(GL_SOURCE0_ALPHA_ARB, GL_PRIMARY_COLOR_ARB);
      glDisable(GL_ALPHA_TEST);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glEnable(GL_BLEND);
    } else {
      // Opaque textured image: plain modulate, no blending.
      setTexEnv(GL_TEXTURE_ENV_MODE, GL_MODULATE);
      glDisable(GL_ALPHA_TEST);
      glDisable(GL_BLEND);
    }
  } else {
    if (alpha) {
      // No texture: blending with vertex alpha only when alpha is requested.
      setTexEnv(GL_COMBINE_ALPHA_ARB, GL_REPLACE);
      setTexEnv(GL_SOURCE0_ALPHA_ARB, GL_PRIMARY_COLOR_ARB);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glEnable(GL_BLEND);
      setTexEnv(GL_TEXTURE_ENV_MODE, GL_MODULATE);
    } else {
      setTexEnv(GL_TEXTURE_ENV_MODE, GL_MODULATE);
      glDisable(GL_BLEND);
    }
    glDisable(GL_ALPHA_TEST);
  }
}

// --- base states

void COpenGLDriver::applyBaseStates(const SMaterial& m, const SMaterial& last, bool reset) {
  // Queried once; the texture loop and the final unit reset both depend on it.
  const bool multiTexture = extensions.isMultitextureEnabled();

  if (reset || m.colorMaterial != last.colorMaterial) {
    // Enabled before glColorMaterial is chosen; ECM_NONE only disables and keeps the old tracked
    // colour.
    if (m.colorMaterial != ECM_NONE) glEnable(GL_COLOR_MATERIAL);
    switch (m.colorMaterial) {
      case ECM_NONE: glDisable(GL_COLOR_MATERIAL); break;
      case ECM_DIFFUSE: glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE); break;
      case ECM_AMBIENT: glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT); break;
      case ECM_EMISSIVE: glColorMaterial(GL_FRONT_AND_BACK, GL_EMISSION); break;
      case ECM_SPECULAR: glColorMaterial(GL_FRONT_AND_BACK, GL_SPECULAR); break;
      case ECM_DIFFUSE_AND_AMBIENT: glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE); break;
      default: break;
    }
  }

  // A colour that follows the vertex colour is not set from the material.
  if (reset || m.ambientColor != last.ambientColor || m.diffuseColor != last.diffuseColor ||
      m.emissiveColor != last.emissiveColor || m.colorMaterial != last.colorMaterial) {
    // Each colour is sent unless the vertex colour drives it; ambient is skipped for both
    // ECM_AMBIENT and ECM_DIFFUSE_AND_AMBIENT.
    if (m.colorMaterial != ECM_AMBIENT && m.colorMaterial != ECM_DIFFUSE_AND_AMBIENT)
      setMaterialColor(GL_AMBIENT, m.ambientColor);
    if (m.colorMaterial != ECM_DIFFUSE && m.colorMaterial != ECM_DIFFUSE_AND_AMBIENT)
      setMaterialColor(GL_DIFFUSE, m.diffuseColor);
    if (m.colorMaterial != ECM_EMISSIVE) setMaterialColor(GL_EMISSION, m.emissiveColor);
  }

  if (reset || m.specularColor != last.specularColor || m.shininess != last.shininess ||
      m.colorMaterial != last.colorMaterial) {
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, m.shininess);
    const bool separateSpecular = extensions.hasExtension(QGL_EXT_separate_specular_color);
    GLfloat color[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // Zero shininess or a vertex-driven specular leaves the material specular black (0,0,0,1) and,
    // where separate specular exists, selects single-colour lighting.
    if (m.shininess != 0.0f && m.colorMaterial != ECM_SPECULAR) {
      const SColorf specular(m.specularColor);
      color[0] = specular.r;
      color[1] = specular.g;
      color[2] = specular.b;
      color[3] = specular.a;
      if (separateSpecular) glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
    } else if (separateSpecular) {
      glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SINGLE_COLOR);
    }
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, color);
  }

  // Filters on every call: the textures bound may have changed without the material changing.
  for (u32 i = 0; i < m.getLayersInUse(); ++i) {
    const SMaterialLayer& layer = m.textureLayers[i];
    if (!layer.texture) continue;
    if (multiTexture) {
      if (i >= extensions.getTextureUnitCount()) break;
      extensions.extGlActiveTexture(GL_TEXTURE0_ARB + i);
    } else if (i > 0) {
      break;
    }
    const bool smooth = layer.bilinearFilter || layer.trilinearFilter;
    const GLenum magnify = smooth ? GL_LINEAR : GL_NEAREST;
    setTexParameter(GL_TEXTURE_MAG_FILTER, magnify);
    const ITexture* texture = layerTexture(layer);
    if (texture && texture->hasMipMaps()) {
      // Trilinear wins over bilinear: trilinear gives LINEAR_MIPMAP_LINEAR, bilinear
      // LINEAR_MIPMAP_NEAREST, neither NEAREST_MIPMAP_NEAREST; a texture without mipmaps uses the
      // magnify filter.
      setTexParameter(GL_TEXTURE_MIN_FILTER, layer.trilinearFilter   ? GL_LINEAR_MIPMAP_LINEAR
                                             : layer.bilinearFilter ? GL_LINEAR_MIPMAP_NEAREST
                                                                    : GL_NEAREST_MIPMAP_NEAREST);
    } else {
      setTexParameter(GL_TEXTURE_MIN_FILTER, magnify);
    }
    if (extensions.hasExtension(QGL_EXT_texture_filter_anisotropic)) {
      u8 degree = layer.anisotropicFilter;
      // Clamped to the hardware maximum and to at least 1: a layer asking 16 on a maximum of 8
      // gets 8, and 0 gets 1 (no anisotropy).
      if (degree > extensions.getMaxAnisotropy()) degree = extensions.getMaxAnisotropy();
      if (degree == 0) degree = 1;
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, degree);
    }
  }

  if (reset || m.wireframe != last.wireframe || m.pointCloud != last.pointCloud)
    glPolygonMode(GL_FRONT_AND_BACK, m.wireframe ? GL_LINE : m.pointCloud ? GL_POINT : GL_FILL);

  if (reset || m.gouraudShading != last.gouraudShading) glShadeModel(m.gouraudShading ? GL_SMOOTH : GL_FLAT);

  if (reset || m.lighting != last.lighting) setEnabled(GL_LIGHTING, m.lighting);

  if (reset || m.depthTest != last.depthTest) {
    static const GLenum kDepthFunctions[] = {GL_LEQUAL,  GL_EQUAL,   GL_LESS,  GL_NOTEQUAL,
                                             GL_GEQUAL, GL_GREATER, GL_ALWAYS};
    // ECFN_OFF disables the test; values up to ECFN_ALWAYS index the table one below their value,
    // so value 1 selects GL_LEQUAL; larger values leave the depth state as it was.
    if (m.depthTest == ECFN_OFF) {
      glDisable(GL_DEPTH_TEST);
    } else if (m.depthTest <= ECFN_ALWAYS) {
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(kDepthFunctions[m.depthTest - 1]);
    }
  }

  // Depth writes are masked separately from the test, so a material can test without writing.
  if (reset || m.depthWrite != last.depthWrite) glDepthMask(m.depthWrite ? GL_TRUE : GL_FALSE);

  // Front-face culling is a Direct3D notion here: GL culls back faces or nothing.
  if (reset || m.backFaceCulling != last.backFaceCulling) setEnabled(GL_CULL_FACE, m.backFaceCulling);

  if (reset || m.fog != last.fog) setEnabled(GL_FOG, m.fog);

  if (reset || m.normalizeNormals != last.normalizeNormals) setEnabled(GL_NORMALIZE, m.normalizeNormals);

  // Each channel is written only when its bit is in colorMask.
  if (reset || m.colorMask != last.colorMask)
    glColorMask((m.colorMask & ECP_RED) ? GL_TRUE : GL_FALSE, (m.colorMask & ECP_GREEN) ? GL_TRUE : GL_FALSE,
                (m.colorMask & ECP_BLUE) ? GL_TRUE : GL_FALSE, (m.colorMask & ECP_ALPHA) ? GL_TRUE : GL_FALSE);

  if (reset || m.thickness != last.thickness) {
    // One thickness serves both point size and line width.
    glPointSize(m.thickness);
    glLineWidth(m.thickness);
  }

  if (reset || m.antiAliasing != last.antiAliasing) {
    if (extensions.hasExtension(QGL_ARB_multisample)) {
      // Alpha-to-coverage is turned off only when the previous material had it, so other states
      // stay untouched.
      if (m.antiAliasing & EAA_ALPHA_TO_COVERAGE)
        glEnable(GL_SAMPLE_ALPHA_TO_COVERAGE_ARB);
      else if (last.antiAliasing & EAA_ALPHA_TO_COVERAGE)
        glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE_ARB);

      // Multisampling needs both an antiAlias setting of at least 2 and the material asking for
      // simple or quality antialiasing; otherwise it is disabled.
      if (antiAlias >= 2 && (m.antiAliasing & (EAA_SIMPLE | EAA_QUALITY))) {
        glEnable(GL_MULTISAMPLE_ARB);
        if (extensions.hasExtension(QGL_NV_multisample_filter_hint))
          glHint(GL_MULTISAMPLE_FILTER_HINT_NV, GL_NICEST);
      } else {
        glDisable(GL_MULTISAMPLE_ARB);
      }
    }
    // Line and point smoothing follow the same rule as alpha-to-coverage: enabled when asked,
    // disabled only if the last material had it.
    if (antiAlias >= 2) {
      if (m.antiAliasing & EAA_LINE_SMOOTH)
        glEnable(GL_LINE_SMOOTH);
      else if (last.antiAliasing & EAA_LINE_SMOOTH)
        glDisable(GL_LINE_SMOOTH);
      if (m.antiAliasing & EAA_POINT_SMOOTH)
        glEnable(GL_POINT_SMOOTH);
      else if (last.antiAliasing & EAA_POINT_SMOOTH)
        glDisable(GL_POINT_SMOOTH);
    }
  }

  // Wrap modes are applied on every call, regardless of reset or material change.
  setTextureWrapModes(m);

  // Ends with unit 0 active, which later single-unit calls expect.
  if (multiTexture) extensions.extGlActiveTexture(GL_TEXTURE0_ARB);
}

void COpenGLDriver::setTextureWrapModes(const SMaterial& m) {
  const u16 version = extensions.getVersion();
  // Each wrap mode falls back when neither the reported version reaches the compared value nor the
  // extension exists: edge and border clamp to GL_CLAMP, mirror to GL_REPEAT.
  const bool edgeClamp = version >= 102 || extensions.hasExtension(QGL_SGIS_texture_edge_clamp);
  const bool borderClamp = version >= 103 || extensions.hasExtension(QGL_ARB_texture_border_clamp) ||
                           extensions.hasExtension(QGL_SGIS_texture_border_clamp);
  const bool mirror = version >= 104 || extensions.hasExtension(QGL_ARB_texture_mirrored_repeat);

  const bool multiTexture = extensions.isMultitextureEnabled();
  const u32 units = multiTexture ? extensions.getTextureUnitCount() : 1;
  // Runs over every available unit up to kMaxTextureLayers, even layers without textures, setting
  // the texture currently bound on each unit.
  for (u32 i = 0; i < units && i < kMaxTextureLayers; ++i) {
    if (multiTexture) extensions.extGlActiveTexture(GL_TEXTURE0_ARB + i);
    GLenum mode = GL_REPEAT;
    switch (m.textureLayers[i].wrapMode) {
      case ETW_CLAMP: mode = GL_CLAMP; break;
      case ETW_CLAMP_TO_EDGE: mode = edgeClamp ? GL_CLAMP_TO_EDGE : GL_CLAMP; break;
      case ETW_CLAMP_TO_BORDER: mode = borderClamp ? GL_CLAMP_TO_BORDER : GL_CLAMP; break;
      case ETW_MIRROR: mode = mirror ? GL_MIRRORED_REPEAT : GL_REPEAT; break;
      default: break;
    }
    setTexParameter(GL_TEXTURE_WRAP_S, mode);
    setTexParameter(GL_TEXTURE_WRAP_T, mode);
  }
}

// --- texture units

bool COpenGLDriver::bindTexture(u32 stage, const ITexture* texture) {
  // Stages past the unit count are refused with false and change nothing.
  if (stage >= extensions.getTextureUnitCount()) return false;
  // The cache in currentTexture skips redundant binds; it is only valid while every bind goes
  // through here.
  if (currentTexture[stage] == texture) return true;
  if (extensions.isMultitextureEnabled()) extensions.extGlActiveTexture(GL_TEXTURE0_ARB + stage);
  currentTexture[stage] = texture;
  // A null texture turns texturing off for the stage and counts as success.
  if (!texture) {
    glDisable(GL_TEXTURE_2D);
    return true;
  }
  if (texture->getDriverType() != EDT_OPENGL) {
    // Nothing of it is bound, so nothing of it is remembered either.
    currentTexture[stage] = nullptr;
    glDisable(GL_TEXTURE_2D);
    CLogger::getInstance()->log("Fatal Error: Tried to set a texture not owned by this driver.", ELL_ERROR);
    return false;
  }
  const COpenGLTexture* glTexture = static_cast<const COpenGLTexture*>(texture);
  // Its pixels are read the first time it is drawn; the fetch puts the unit's binding back.
  if (glTexture->hasRowsPending()) const_cast<COpenGLTexture*>(glTexture)->fetchRows();
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, glTexture->getOpenGLTextureName());
  return true;
}

bool COpenGLDriver::unbindTexturesFrom(u32 first) {
  const bool multiTexture = extensions.isMultitextureEnabled();
  // Stages already empty are skipped, so the active unit only changes for stages that held a
  // texture.
  for (u32 stage = first; stage < extensions.getTextureUnitCount(); ++stage) {
    if (!currentTexture[stage]) continue;
    if (multiTexture) extensions.extGlActiveTexture(GL_TEXTURE0_ARB + stage);
    currentTexture[stage] = nullptr;
    glDisable(GL_TEXTURE_2D);
  }
  // Always succeeds; stages at or past the unit count are never touched.
  return true;
}

}  // namespace quarl::video
