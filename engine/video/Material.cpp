// Material copy, comparison and flags, and the names of the built-in material types.
#include "engine/video/Material.h"

namespace quarl::video {

namespace {

// Indexed by the MaterialType value, so the order must follow the enum. Because the array is sized
// by kBuiltInMaterialTypeCount, a shorter list would leave null entries at the end, and a longer
// one would not compile.
const char* const kMaterialTypeNames[kBuiltInMaterialTypeCount] = {
    "solid",
    "solid_2layer",
    "lightmap",
    "lightmap_add",
    "lightmap_m2",
    "lightmap_m4",
    "lightmap_light",
    "lightmap_light_m2",
    "lightmap_light_m4",
    "detail_map",
    "sphere_map",
    "reflection_2layer",
    "trans_add",
    "trans_alphach",
    "trans_alphach_ref",
    "trans_vertex_alpha",
    "trans_reflection_2layer",
    "normalmap_solid",
    "normalmap_trans_add",
    "normalmap_trans_vertexalpha",
    "parallaxmap_solid",
    "parallaxmap_trans_add",
    "parallaxmap_trans_vertexalpha",
    "onetexture_blend",
    "sprite_color_modulate",
    "sprite_color_add",
    "sprite_2t_alpha_modulate_color_modulate",
    "sprite_2t_alpha_modulate_color_add",
    "sprite_2t_alpha_modulate_color2",
};

// Indexed by the TextureWrap value. Its size comes from the five initializers, so only wraps 0 to
// 4 have a name.
const char* const kTextureWrapNames[] = {
    "texture_clamp_repeat",        "texture_clamp_clamp",  "texture_clamp_clamp_to_edge",
    "texture_clamp_clamp_to_border", "texture_clamp_mirror",
};

}  // namespace

const char* getMaterialTypeName(s32 type) {
  // Negative values and shader types added at run time (29 and up) get null. For example, 13 gives
  // "trans_alphach" and 29 gives null.
  if (type < 0 || type >= static_cast<s32>(kBuiltInMaterialTypeCount)) return nullptr;
  return kMaterialTypeNames[type];
}

const char* getTextureWrapName(u32 wrap) {
  // The argument is unsigned, so one upper bound covers every bad value. The element count is 5,
  // so wrap 5 gives null.
  if (wrap >= sizeof kTextureWrapNames / sizeof kTextureWrapNames[0]) return nullptr;
  return kTextureWrapNames[wrap];
}

// --- SMaterialLayer

SMaterialLayer::SMaterialLayer(const SMaterialLayer& other) { *this = other; }

// The copy constructor runs operator= on a default layer, whose matrix pointer is null. The
// destructor then frees only matrices this layer allocated itself.
SMaterialLayer::~SMaterialLayer() { delete textureMatrix; }

SMaterialLayer& SMaterialLayer::operator=(const SMaterialLayer& other) {
  if (this == &other) return *this;
  texture = other.texture;
  // There are three cases. If the source has no matrix, ours is freed, so null again means
  // identity. If both have one, the values are copied into our existing allocation. If only the
  // source has one, a copy is allocated. A layer never shares the source's matrix, so a layer
  // holding its own matrix compares unequal to its copy.
  if (!other.textureMatrix) {
    delete textureMatrix;
    textureMatrix = nullptr;
  } else if (textureMatrix) {
    *textureMatrix = *other.textureMatrix;
  } else {
    textureMatrix = new matrix4(*other.textureMatrix);
  }
  wrapMode = other.wrapMode;
  bilinearFilter = other.bilinearFilter;
  trilinearFilter = other.trilinearFilter;
  anisotropicFilter = other.anisotropicFilter;
  lodBias = other.lodBias;
  return *this;
}

bool SMaterialLayer::operator!=(const SMaterialLayer& other) const {
  return texture != other.texture || wrapMode != other.wrapMode || bilinearFilter != other.bilinearFilter ||
         trilinearFilter != other.trilinearFilter || anisotropicFilter != other.anisotropicFilter ||
         lodBias != other.lodBias || textureMatrix != other.textureMatrix;
}

const matrix4& SMaterialLayer::getTextureMatrix() const {
  // The const getter never allocates; a layer without a matrix lends the shared static identity.
  return textureMatrix ? *textureMatrix : getIdentityMatrix();
}

matrix4& SMaterialLayer::getTextureMatrix() {
  // Any call on a non-const layer leaves it owning a matrix, even if the caller only reads it.
  if (!textureMatrix) textureMatrix = new matrix4();
  return *textureMatrix;
}

void SMaterialLayer::setTextureMatrix(const matrix4& matrix) {
  // An existing allocation is reused; otherwise the layer takes ownership of a new copy.
  if (textureMatrix)
    *textureMatrix = matrix;
  else
    textureMatrix = new matrix4(matrix);
}

// --- SMaterial

SMaterial::SMaterial(const SMaterial& other) { *this = other; }

SMaterial& SMaterial::operator=(const SMaterial& other) {
  if (this == &other) return *this;
  materialType = other.materialType;
  ambientColor = other.ambientColor;
  diffuseColor = other.diffuseColor;
  emissiveColor = other.emissiveColor;
  specularColor = other.specularColor;
  shininess = other.shininess;
  materialTypeParam = other.materialTypeParam;
  materialTypeParam2 = other.materialTypeParam2;
  thickness = other.thickness;
  const u32 layers = other.getLayersInUse();
  // Each layer goes through SMaterialLayer::operator=, so texture matrices are copied by value.
  // The source's count bounds the loop and is then copied itself.
  for (u32 i = 0; i < layers; ++i) textureLayers[i] = other.textureLayers[i];
  textureLayerCount = other.textureLayerCount;
  colorMask = other.colorMask;
  colorMaterial = other.colorMaterial;
  wireframe = other.wireframe;
  pointCloud = other.pointCloud;
  gouraudShading = other.gouraudShading;
  lighting = other.lighting;
  depthWrite = other.depthWrite;
  backFaceCulling = other.backFaceCulling;
  frontFaceCulling = other.frontFaceCulling;
  fog = other.fog;
  normalizeNormals = other.normalizeNormals;
  additiveBlending = other.additiveBlending;
  depthTest = other.depthTest;
  antiAliasing = other.antiAliasing;
  return *this;
}

bool SMaterial::operator!=(const SMaterial& other) const {
  const bool differs =
      materialType != other.materialType || ambientColor != other.ambientColor ||
      diffuseColor != other.diffuseColor || emissiveColor != other.emissiveColor ||
      specularColor != other.specularColor || shininess != other.shininess ||
      materialTypeParam != other.materialTypeParam || materialTypeParam2 != other.materialTypeParam2 ||
      thickness != other.thickness || wireframe != other.wireframe || pointCloud != other.pointCloud ||
      gouraudShading != other.gouraudShading || lighting != other.lighting || depthTest != other.depthTest ||
      depthWrite != other.depthWrite || backFaceCulling != other.backFaceCulling ||
      frontFaceCulling != other.frontFaceCulling || fog != other.fog || normalizeNormals != other.normalizeNormals ||
      additiveBlending != other.additiveBlending || antiAliasing != other.antiAliasing ||
      colorMask != other.colorMask || textureLayerCount != other.textureLayerCount ||
      colorMaterial != other.colorMaterial;
  // The cheap field comparisons come first, and textureLayerCount is among them. The layer loop
  // therefore runs only when both counts are equal, so getLayersInUse gives the same bound for
  // either operand.
  if (differs) return true;
  const u32 layers = getLayersInUse();
  for (u32 i = 0; i < layers; ++i)
    if (textureLayers[i] != other.textureLayers[i]) return true;
  return false;
}

void SMaterial::setFlag(u32 flag, bool value) {
  switch (flag) {
    case EMF_WIREFRAME:
      wireframe = value;
      break;
    case EMF_POINT_CLOUD:
      pointCloud = value;
      break;
    case EMF_GOURAUD_SHADING:
      gouraudShading = value;
      break;
    case EMF_LIGHTING:
      lighting = value;
      break;
    case EMF_DEPTH_TEST:
      // True always selects ECFN_LESS_EQUAL, so any other comparison set earlier is replaced.
      // False switches the test off.
      depthTest = value ? ECFN_LESS_EQUAL : ECFN_OFF;
      break;
    case EMF_DEPTH_WRITE:
      depthWrite = value;
      break;
    case EMF_BACK_FACE_CULLING:
      backFaceCulling = value;
      break;
    case EMF_FRONT_FACE_CULLING:
      frontFaceCulling = value;
      break;
    case EMF_BILINEAR_FILTER:
      // Layers beyond the in-use count keep their filter setting.
      for (u32 i = 0; i < getLayersInUse(); ++i) textureLayers[i].bilinearFilter = value;
      break;
    case EMF_TRILINEAR_FILTER:
      for (u32 i = 0; i < getLayersInUse(); ++i) textureLayers[i].trilinearFilter = value;
      break;
    case EMF_ANISOTROPIC_FILTER:
      // All four layers, in use or not.
      for (SMaterialLayer& layer : textureLayers) layer.anisotropicFilter = value ? 255 : 0;
      break;
    case EMF_FOG:
      fog = value;
      break;
    case EMF_NORMALIZE_NORMALS:
      normalizeNormals = value;
      break;
    case EMF_TEXTURE_WRAP:
      // True clamps and false repeats. Layers beyond the in-use count keep their wrap mode.
      for (u32 i = 0; i < getLayersInUse(); ++i) textureLayers[i].wrapMode = value ? ETW_CLAMP : ETW_REPEAT;
      break;
    case EMF_ANTI_ALIASING:
      // True stores EAA_SIMPLE alone, so the default 5 (simple plus line smooth) becomes 1. False
      // clears every bit.
      antiAliasing = value ? EAA_SIMPLE : EAA_OFF;
      break;
    case EMF_COLOR_MASK:
      // All four planes (15) or none. Partial masks need a direct write to colorMask.
      colorMask = value ? ECP_ALL : ECP_NONE;
      break;
    case EMF_COLOR_MATERIAL:
      colorMaterial = value ? ECM_DIFFUSE : ECM_NONE;
      break;
    // A combination such as 0x9 (wireframe plus lighting) matches no single case and is ignored.
    default:
      break;
  }
}

}  // namespace quarl::video
