// Materials: how a drawing call looks (which material renderer draws it, colours, up to four
// texture layers, depth, culling, fog, blending and colour-mask switches), and the interfaces of
// the renderers that apply a material type to the device. Drivers keep the last material they
// applied and compare with it to change only what differs.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/Types.h"
#include "engine/video/Matrix4.h"
#include "engine/video/Vertex.h"

namespace quarl::video {

class IImageTexture;
class IVideoDriver;

// An index into the driver's renderer list. The 29 built-in types come first; shader materials
// are added after them at run time.
enum MaterialType : s32 {
  EMT_SOLID = 0,
  EMT_SOLID_2_LAYER = 1,
  EMT_LIGHTMAP = 2,
  EMT_LIGHTMAP_ADD = 3,
  EMT_LIGHTMAP_M2 = 4,
  EMT_LIGHTMAP_M4 = 5,
  EMT_LIGHTMAP_LIGHTING = 6,
  EMT_LIGHTMAP_LIGHTING_M2 = 7,
  EMT_LIGHTMAP_LIGHTING_M4 = 8,
  EMT_DETAIL_MAP = 9,
  EMT_SPHERE_MAP = 10,
  EMT_REFLECTION_2_LAYER = 11,
  EMT_TRANSPARENT_ADD_COLOR = 12,
  EMT_TRANSPARENT_ALPHA_CHANNEL = 13,
  EMT_TRANSPARENT_ALPHA_CHANNEL_REF = 14,
  EMT_TRANSPARENT_VERTEX_ALPHA = 15,
  EMT_TRANSPARENT_REFLECTION_2_LAYER = 16,
  EMT_NORMAL_MAP_SOLID = 17,
  EMT_NORMAL_MAP_TRANSPARENT_ADD_COLOR = 18,
  EMT_NORMAL_MAP_TRANSPARENT_VERTEX_ALPHA = 19,
  EMT_PARALLAX_MAP_SOLID = 20,
  EMT_PARALLAX_MAP_TRANSPARENT_ADD_COLOR = 21,
  EMT_PARALLAX_MAP_TRANSPARENT_VERTEX_ALPHA = 22,
  EMT_ONETEXTURE_BLEND = 23,
  EMT_SPRITE_COLOR_MODULATE = 24,
  EMT_SPRITE_COLOR_ADD = 25,
  EMT_SPRITE_2T_ALPHA_MODULATE_COLOR_MODULATE = 26,
  EMT_SPRITE_2T_ALPHA_MODULATE_COLOR_ADD = 27,
  EMT_SPRITE_2T_ALPHA_MODULATE_COLOR2 = 28,
};

constexpr u32 kBuiltInMaterialTypeCount = 29;

// "solid" .. "sprite_2t_alpha_modulate_color2": the default names of the renderers; null for a
// type that is not built in.
const char* getMaterialTypeName(s32 type);

// The first argument of SMaterial::setFlag.
enum MaterialFlag : u32 {
  EMF_WIREFRAME = 0x1,
  EMF_POINT_CLOUD = 0x2,
  EMF_GOURAUD_SHADING = 0x4,
  EMF_LIGHTING = 0x8,
  EMF_DEPTH_TEST = 0x10,
  EMF_DEPTH_WRITE = 0x20,
  EMF_BACK_FACE_CULLING = 0x40,
  EMF_FRONT_FACE_CULLING = 0x80,
  EMF_BILINEAR_FILTER = 0x100,
  EMF_TRILINEAR_FILTER = 0x200,
  EMF_ANISOTROPIC_FILTER = 0x400,
  EMF_FOG = 0x800,
  EMF_NORMALIZE_NORMALS = 0x1000,
  EMF_TEXTURE_WRAP = 0x2000,
  EMF_ANTI_ALIASING = 0x4000,
  EMF_COLOR_MASK = 0x8000,
  EMF_COLOR_MATERIAL = 0x10000,
};

// Layer wrap modes; values beyond the table repeat.
enum TextureWrap : u8 {
  ETW_REPEAT = 0,
  ETW_CLAMP = 1,
  ETW_CLAMP_TO_EDGE = 2,
  ETW_CLAMP_TO_BORDER = 3,
  ETW_MIRROR = 4,
};

// "texture_clamp_repeat" .. "texture_clamp_mirror"; null beyond the table.
const char* getTextureWrapName(u32 wrap);

// Depth comparison of SMaterial::depthTest; 0 switches the test off.
enum ComparisonFunction : u8 {
  ECFN_OFF = 0,
  ECFN_LESS_EQUAL = 1,
  ECFN_EQUAL = 2,
  ECFN_LESS = 3,
  ECFN_NOT_EQUAL = 4,
  ECFN_GREATER_EQUAL = 5,
  ECFN_GREATER = 6,
  ECFN_ALWAYS = 7,
};

// Bits of SMaterial::colorMask.
enum ColorPlane : u8 {
  ECP_NONE = 0,
  ECP_ALPHA = 1,
  ECP_RED = 2,
  ECP_GREEN = 4,
  ECP_BLUE = 8,
  ECP_ALL = 15,
};

// Which material colour follows the vertex colour.
enum ColorMaterial : u8 {
  ECM_NONE = 0,
  ECM_DIFFUSE = 1,
  ECM_AMBIENT = 2,
  ECM_EMISSIVE = 3,
  ECM_SPECULAR = 4,
  ECM_DIFFUSE_AND_AMBIENT = 5,
};

// Bits of SMaterial::antiAliasing.
enum AntiAliasing : u8 {
  EAA_OFF = 0,
  EAA_SIMPLE = 1,
  EAA_QUALITY = 2,
  EAA_LINE_SMOOTH = 4,
  EAA_POINT_SMOOTH = 8,
  EAA_ALPHA_TO_COVERAGE = 16,
};

constexpr u32 kMaxTextureLayers = 4;

struct SMaterialLayer {
  SMaterialLayer() {}
  SMaterialLayer(const SMaterialLayer& other);
  ~SMaterialLayer();

  // Copies the texture pointer and the filter and wrap bytes; reuses, allocates or frees the
  // texture matrix so that it follows the source's.
  SMaterialLayer& operator=(const SMaterialLayer& other);

  // Compares pointers (texture, texture matrix), not what they point at.
  bool operator!=(const SMaterialLayer& other) const;
  bool operator==(const SMaterialLayer& other) const { return !(*this != other); }

  // The shared identity matrix while the layer has none of its own.
  const matrix4& getTextureMatrix() const;
  // Creates the layer's own matrix (identity) on first use.
  matrix4& getTextureMatrix();
  void setTextureMatrix(const matrix4& matrix);

  // Not grabbed: the node that owns the material keeps the texture alive.
  IImageTexture* texture = nullptr;
  // Owned; null means identity.
  matrix4* textureMatrix = nullptr;
  u8 wrapMode = ETW_REPEAT;
  bool bilinearFilter = true;
  bool trilinearFilter = false;
  // 0 off, else the wanted degree; 255 asks for the driver's maximum.
  u8 anisotropicFilter = 0;
  s8 lodBias = 0;
};

struct SMaterial {
  SMaterial() {}
  // A default material, then assignment: layers beyond the source's count stay default.
  SMaterial(const SMaterial& other);

  // Copies the first textureLayerCount layers of the source only; the target's other layers
  // keep their contents.
  SMaterial& operator=(const SMaterial& other);

  // What decides whether a driver re-applies its state: every field, and the first
  // textureLayerCount layers of the left operand.
  bool operator!=(const SMaterial& other) const;
  bool operator==(const SMaterial& other) const { return !(*this != other); }

  // See MaterialFlag; any other value (several bits included) changes nothing.
  void setFlag(u32 flag, bool value);

  // The layer count limited to the four layers there are.
  u32 getLayersInUse() const { return textureLayerCount < kMaxTextureLayers ? textureLayerCount : kMaxTextureLayers; }

  s32 materialType = EMT_SOLID;
  SColor ambientColor{0xFFFFFFFFu};
  SColor diffuseColor{0xFFFFFFFFu};
  SColor emissiveColor{0u};
  SColor specularColor{0xFFFFFFFFu};
  // Non-zero switches specular lighting on.
  f32 shininess = 0.0f;
  // Parameters read by the material type's renderer.
  f32 materialTypeParam = 0.0f;
  f32 materialTypeParam2 = 0.0f;
  // Line width and point size.
  f32 thickness = 1.0f;
  SMaterialLayer textureLayers[kMaxTextureLayers];
  // How many layers are in use: the per-layer flags, the copy, the comparison and the drivers'
  // texture set-up cover only these.
  u32 textureLayerCount = kMaxTextureLayers;
  u8 colorMask = ECP_ALL;
  u8 colorMaterial = ECM_DIFFUSE;
  bool wireframe = false;
  // Wireframe wins when both are set.
  bool pointCloud = false;
  bool gouraudShading = true;
  bool lighting = true;
  bool depthWrite = true;
  bool backFaceCulling = true;
  bool frontFaceCulling = false;
  bool fog = false;
  bool normalizeNormals = false;
  // The sprite types blend source x alpha + destination instead of the usual alpha blend.
  bool additiveBlending = false;
  u8 depthTest = ECFN_LESS_EQUAL;
  u8 antiAliasing = EAA_SIMPLE | EAA_LINE_SMOOTH;
};

// What every concrete driver offers its renderers. Not reference counted: it is a second face
// of the driver (or of a shader renderer) and lives as long as that object.
class IMaterialRendererServices {
public:
  virtual ~IMaterialRendererServices() {}

  // Applies every field of material that differs from lastMaterial; all of them with reset.
  virtual void applyBaseStates(const SMaterial& material, const SMaterial& lastMaterial,
                               bool resetAllRenderStates) = 0;
  // constantCount registers of four floats each, from startRegister.
  virtual void setVertexShaderConstant(const f32* data, s32 startRegister, s32 constantCount) = 0;
  // False when the driver has no constant of that name.
  virtual bool setVertexShaderConstant(const char* name, const f32* floats, s32 count) = 0;
  virtual void setPixelShaderConstant(const f32* data, s32 startRegister, s32 constantCount) = 0;
  virtual bool setPixelShaderConstant(const char* name, const f32* floats, s32 count) = 0;
  virtual IVideoDriver* getVideoDriver() = 0;
};

// Applies one material type to the device.
class IMaterialRenderer : public virtual IReferenceCounted {
public:
  ~IMaterialRenderer() override {}

  // Called when the type changes or the material differs from the last one applied.
  virtual void applyMaterial(const SMaterial& material, const SMaterial& lastMaterial, bool resetAllRenderStates,
                             IMaterialRendererServices* services) = 0;
  // Called on the previous type's renderer when the type changes.
  virtual void releaseMaterial() = 0;
  // Before every draw with the material; the answer says whether the renderer is ready.
  virtual bool prepareDraw(IMaterialRendererServices* services, VertexType vertexType) = 0;
  // A second per-draw hook that no renderer uses; kept so renderers written against it fit.
  virtual bool prepareDrawReserved(u32 first, u32 second) = 0;
  // Transparent renderers answer true.
  virtual bool isTransparent() const = 0;
  // 0 when the renderer works on this device.
  virtual s32 getSupportLevel() const = 0;
};

// Defaults for every operation: nothing to set or unset, ready to draw, opaque, supported. The
// null driver's placeholder renderers are plain instances of it.
class CMaterialRenderer : public IMaterialRenderer {
public:
  ~CMaterialRenderer() override {}

  void applyMaterial(const SMaterial&, const SMaterial&, bool, IMaterialRendererServices*) override {}
  void releaseMaterial() override {}
  bool prepareDraw(IMaterialRendererServices*, VertexType) override { return true; }
  bool prepareDrawReserved(u32, u32) override { return true; }
  bool isTransparent() const override { return false; }
  s32 getSupportLevel() const override { return 0; }
};

}  // namespace quarl::video
